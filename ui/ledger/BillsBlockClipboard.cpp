#include "ui/ledger/BillsBlockClipboard.h"

#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TBillsData.h"
#include "platform/QmError.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

QString BillsBlockMimeType()
{
    return QStringLiteral("application/x-qt-windows-mime;value=\"Dl.BillsBlock\"");
}

bool HasBillsBlock()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(BillsBlockMimeType());
}

void CopyBillsBlock(TBillsData& bills, const TndIDTreeNode* node, int rowCount)
{
    const QByteArray document = TBillsClipboard(bills).CopyBlock(node, rowCount);
    auto data = std::make_unique<QMimeData>();
    data->setData(BillsBlockMimeType(), document);
    QGuiApplication::clipboard()->setMimeData(data.release());
}

TndIDTreeNode* PasteBillsBlock(TBillsData& bills, TndIDTreeNode* target, BillsPasteMode mode)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(BillsBlockMimeType()))
        return nullptr;
    TndIDTreeNode* first = TBillsClipboard(bills).Paste(target, mode, data->data(BillsBlockMimeType()));
    if (TBillsCompileData* compile = bills.CompileData())
        compile->CalculateAll();
    return first;
}
