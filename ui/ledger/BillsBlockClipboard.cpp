/*
 * Copies a block of bills rows to the clipboard and pastes it back, with one format name shared by
 * copying, checking and pasting.
 */
#include "ui/ledger/BillsBlockClipboard.h"

#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TBillsData.h"
#include "ui/common/BlockClipboard.h"

namespace
{

const QString kFormat = QStringLiteral("Dl.BillsBlock");

} // namespace

QString BillsBlockMimeType()
{
    return BlockMimeType(kFormat);
}

bool HasBillsBlock()
{
    return ClipboardHasBlock(kFormat);
}

void CopyBillsBlock(TBillsData& bills, const TndIDTreeNode* node, int rowCount)
{
    PutBlockOnClipboard(kFormat, TBillsClipboard(bills).CopyBlock(node, rowCount));
}

TndIDTreeNode* PasteBillsBlock(TBillsData& bills, TndIDTreeNode* target, BillsPasteMode mode)
{
    const std::optional<QByteArray> document = BlockOnClipboard(kFormat);
    // Without a block on the clipboard the bills stay untouched.
    if (!document)
        return nullptr;
    TndIDTreeNode* first = TBillsClipboard(bills).Paste(target, mode, *document);
    // Runs after the paste so that the pasted rows are included; bills without compile data skip
    // it.
    if (TBillsCompileData* compile = bills.CompileData())
        compile->CalculateAll();
    return first;
}
