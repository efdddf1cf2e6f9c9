/*
 * Fills a gather tree with the items of the base file. Load unpacks the archive into a temporary
 * folder, opens the bills ledger found there and copies its nodes depth first, each parent ahead
 * of its children. The sub tenders are merged against these nodes, so the load has to come before
 * them.
 */
#include "gather/subcontract/TstgSumBaseFileLoader.h"

#include "dataset/TndValue.h"
#include "exchange/ExchangeArchive.h"
#include "gather/subcontract/TstgGatherTree.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TLedgerModules.h"
#include "platform/QmError.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "project/util/FileUtils.h"

#include <QDir>

namespace
{

QString textOf(const TndValue* value)
{
    return value && !value->IsNull() ? value->AsString() : QString();
}

double numberOf(const TndValue* value)
{
    return value && !value->IsNull() ? value->AsFloat() : 0.0;
}

// The main tender recalculates a leaf's contract amount as price times
// quantity only for a leaf with a price that is calculated by quantity
// (CalcType 0); any other keeps the amount it was given.
bool pricesQuantity(const TBillsRecord& bills, bool isLeaf)
{
    // A leaf with price 12.5 and CalcType 0 gives true. A null price reads as 0 and gives false,
    // while a null CalcType also reads as 0 and so counts as calculated by quantity.
    return isLeaf && numberOf(bills.Price()) != 0 && numberOf(bills.CalcType()) == 0;
}

// Removes the unpacked archive when the load ends.
struct FolderGuard {
    QString path;
    ~FolderGuard() { DeleteToRecycleBin(path); }
};

void addBaseNode(TstgGatherTree& tree, const TndIDTreeNode& source, TstgGatherTreeNode* parent)
{
    // Keeps the ID of the base file, which the ".sgf" import later uses to find the bill in the
    // tender.
    TstgGatherTreeNode* node = tree.AddSumBaseNode(parent, source.ID());
    node->IsLeaf = !source.GetHasChildren();
    if (const TBillsRecord* bills = static_cast<const TBillsIDTreeNode&>(source).GetBillsRecord()) {
        node->Code = textOf(bills->Code());
        node->B_Code = textOf(bills->B_Code());
        node->Name = textOf(bills->Name());
        node->Units = textOf(bills->Units());
        node->PricesQuantity = pricesQuantity(*bills, node->IsLeaf);
    }
    for (const TndIDTreeNode* child : source.Children())
        addBaseNode(tree, *child, node);
}

} // namespace

TstgSumBaseFileLoader::TstgSumBaseFileLoader(TstgGatherTree& tree, const QString& baseFile)
    : m_tree(tree)
    , m_baseFile(baseFile)
{
}

void TstgSumBaseFileLoader::Load()
{
    // Declared ahead of tender because locals are destroyed in reverse order: the tender goes
    // first, then the folder its file lies in. It also removes the folder when unpacking or
    // opening throws.
    const FolderGuard folder { CreateUniqueSubDir(GetAppTempPath()) };
    const QString fileName = UnpackExchangeFile(m_baseFile, folder.path);
    TProjectData tender;
    tender.OpenBillsCompile(QDir(folder.path).filePath(fileName));
    TLedgerModules* ledger = TLedgerModules::Of(tender);
    if (!ledger)
        throw EQmError(QStringLiteral("总包基准文件[%1]中没有台账，无法汇总。").arg(m_baseFile));
    for (const TndIDTreeNode* top : ledger->CompileData().Tree().Root()->Children())
        addBaseNode(m_tree, *top, nullptr);
    // Left until the whole tree is copied, since it concerns the children of nodes, which are not
    // complete earlier.
    m_tree.MarkOnlyBillsChildren();
}
