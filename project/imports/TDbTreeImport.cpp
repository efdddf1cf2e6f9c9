/*
 * Builds a new list of bills from the ledger template and a take-off tree and puts it in place of
 * the tender's bills. Import deciphers the file to a temporary copy, opens it through TDbTreeData
 * and then runs LoadTemplate, ChooseInsertionPoint, Graft and BillsOf, in this order, on one cache
 * tree. The tender's bills are not touched until that list is complete; the data hooks then take
 * the trees down, replace the bills, rebuild and calculate.
 */
#include "project/imports/TDbTreeImport.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "platform/FileCipher.h"
#include "platform/UserInteraction.h"
#include "project/cache/TBillsCacheTree.h"
#include "project/imports/TDbTreeData.h"
#include "project/records/BillsTreeLevels.h"
#include "project/storage/BillsTemplateReader.h"
#include "project/storage/StorageFiles.h"
#include "project/storage/TenderCipher.h"
#include "project/tender/ITenderDataHooks.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "project/util/TLogUtils.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace
{

// Used on both sides: in the template it marks where nodes are put in, in the take-off it marks
// where copying stops.
const QString kInsertionCode = QStringLiteral("1-10");

QString textOf(const TndDataRecord* record, const char* field)
{
    // A null record, no value and a null value all read as empty text here, and as 0 in numberOf.
    const TndValue* value = record ? record->ValueByName(QLatin1String(field)) : nullptr;
    return value && !value->IsNull() ? value->AsString() : QString();
}

double numberOf(const TndDataRecord* record, const char* field)
{
    const TndValue* value = record ? record->ValueByName(QLatin1String(field)) : nullptr;
    return value && !value->IsNull() ? value->AsFloat() : 0.0;
}

TBillsCacheNode* billsNode(TCacheNode* node)
{
    // Unchecked, so it may be used only on nodes of a TBillsCacheTree.
    return static_cast<TBillsCacheNode*>(node);
}

// The template's nodes of one parent in sibling order: from the child no
// other child names as its next sibling along the chain; children the chain
// misses follow in the order the template lists them.
std::vector<const BillsTemplateNode*> siblingsInOrder(const std::vector<const BillsTemplateNode*>& children)
{
    // Children 5, 7 and 9 with next siblings 9, -1 and 7 put 9, -1 and 7 into named; 5 is named by
    // none, starts the chain, and the order becomes 5, 9, 7.
    QHash<int, const BillsTemplateNode*> byId;
    QSet<int> named;
    for (const BillsTemplateNode* child : children) {
        byId.insert(child->id, child);
        named.insert(child->nextSiblingId);
    }
    std::vector<const BillsTemplateNode*> ordered;
    QSet<int> taken;
    for (const BillsTemplateNode* first : children) {
        if (named.contains(first->id))
            continue;
        // An unknown next ID gives a null pointer and ends the chain; the taken set ends one that
        // runs back into itself.
        for (const BillsTemplateNode* node = first; node && !taken.contains(node->id);
             node = byId.value(node->nextSiblingId)) {
            ordered.push_back(node);
            taken.insert(node->id);
        }
        // Only the first unnamed child starts a chain. Children of a second chain, or all of them
        // when each is named by another, are left to the loop below.
        break;
    }
    for (const BillsTemplateNode* child : children)
        if (!taken.contains(child->id))
            ordered.push_back(child);
    return ordered;
}

TBillsCacheNode* importOne(TBillsCacheTree& tree, const TndIDTreeNode& source, TCacheNode* parent, TCacheNode* before)
{
    // The -1 stands for no given ID, so the tree numbers the node itself; the take-off's own IDs
    // are not carried over and cannot clash with the template's.
    TBillsCacheNode* node = tree.AddBillsNode(parent, before, -1);
    const TndDataRecord* record = source.GetRecord();
    node->Code = textOf(record, "Code");
    node->B_Code = textOf(record, "B_Code");
    node->Name = textOf(record, "Name");
    node->Units = textOf(record, "Units");
    node->Price = numberOf(record, "UnitPrice");
    node->Quantity = numberOf(record, "Quantity");
    node->DgnQuantity1 = numberOf(record, "DesignQuantity");
    node->DgnQuantity2 = numberOf(record, "DesignQuantity2");
    node->DrawingCode = textOf(record, "DrawingCode");
    return node;
}

// The source node with its subtree, depth first, each node before its
// children and these in order: the new nodes get their IDs in that order. A
// stack of its own, as a take-off tree may be deep.
void importBranch(TBillsCacheTree& tree, const TndIDTreeNode& source, TCacheNode* parent, TCacheNode* before)
{
    struct Pending {
        const TndIDTreeNode* source;
        TCacheNode* parent;
    };
    std::vector<Pending> stack;
    // The null parent marks the root of the branch, the one node placed before the given sibling.
    // The others are appended under a node made earlier in the loop.
    stack.push_back({ &source, nullptr });
    while (!stack.empty()) {
        const Pending pending = stack.back();
        stack.pop_back();
        TCacheNode* node = pending.parent ? importOne(tree, *pending.source, pending.parent, nullptr)
                                          : importOne(tree, *pending.source, parent, before);
        const std::vector<TndIDTreeNode*>& children = pending.source->Children();
        // Pushed in reverse because the stack hands back the last one first: with children A and
        // B, A is popped next and its whole subtree is done before B.
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            stack.push_back({ *child, node });
    }
}

} // namespace

TDbTreeImport::TDbTreeImport(TProjectData& tender)
    : m_tender(tender)
{
}

TDbTreeImport::~TDbTreeImport() = default;

void TDbTreeImport::LoadTemplate(TBillsCacheTree& tree, const QString& templateFile)
{
    const BillsTemplateReader reader(templateFile);
    QHash<int, std::vector<const BillsTemplateNode*>> children;
    QSet<int> ids;
    int maxId = 0;
    for (const BillsTemplateNode& node : reader.nodes()) {
        ids.insert(node.id);
        maxId = std::max(maxId, node.id);
    }
    // A node whose parent ID is not in the template is filed under -1 and so becomes a top-level
    // node instead of being lost. This needs the full set of IDs, hence the separate loop before.
    for (const BillsTemplateNode& node : reader.nodes())
        children[ids.contains(node.parentId) ? node.parentId : -1].push_back(&node);
    // A highest template ID of 57 lets new IDs start at 101, one of 250 at 251.
    tree.AdjustNewID(std::max(maxId + 1, BillsTemplateReader::FirstNewID));
    // The lambda gets itself as an argument, as it cannot name itself in its own body. Each node
    // is appended last under its parent, so the order of siblingsInOrder becomes the order in the
    // tree.
    const auto place = [&](auto& self, int parentId, TCacheNode* parent) -> void {
        for (const BillsTemplateNode* source : siblingsInOrder(children.value(parentId))) {
            TBillsCacheNode* node = tree.AddBillsNode(parent, nullptr, source->id);
            node->Code = source->code;
            node->B_Code = source->bCode;
            node->Name = source->name;
            node->Units = source->units;
            self(self, source->id, node);
        }
    };
    place(place, -1, nullptr);
}

TBillsCacheNode* TDbTreeImport::ChooseInsertionPoint(TBillsCacheTree& tree)
{
    TCacheNode* parent = tree.Root()->GetFirstChild();
    if (!parent)
        return nullptr;
    // The first child is fetched anew on each pass, as the former one has been deleted. With
    // "1-1", "1-5", "1-10" and "1-20" the first two go, and "1-10" is returned with "1-20" still
    // behind it.
    while (TCacheNode* child = parent->GetFirstChild()) {
        if (billsNode(child)->Code == kInsertionCode)
            return billsNode(child);
        tree.DeleteNode(child);
    }
    return nullptr;
}

void TDbTreeImport::Graft(TBillsCacheTree& tree, const TndIDTree& takeoff, TBillsCacheNode* insertBefore)
{
    TCacheNode* parent = tree.Root()->GetFirstChild();
    const TndIDTreeNode* top = takeoff.Root()->GetFirstChild();
    if (!parent || !top)
        return;
    for (const TndIDTreeNode* child : top->Children()) {
        // Only direct children of the top node are compared; a "1-10" deeper in a branch is copied
        // like any other node.
        if (textOf(child->GetRecord(), "Code") == kInsertionCode)
            break;
        // Putting each branch before the same fixed node keeps their order: A and then B before X
        // gives A, B, X.
        importBranch(tree, *child, parent, insertBefore);
    }
}

std::vector<TImportedBill> TDbTreeImport::BillsOf(const TBillsCacheTree& tree)
{
    std::vector<TImportedBill> bills;
    bills.reserve(size_t(tree.Nodes().GetCount()));
    for (TCacheNode* item : tree.Nodes()) {
        const TBillsCacheNode* node = billsNode(item);
        TImportedBill bill;
        // The links go over as IDs, not pointers, so the list stays usable after Import has freed
        // the cache tree.
        bill.ID = node->ID();
        bill.ParentID = node->GetParentID();
        bill.NextSiblingID = node->GetNextSiblingID();
        bill.Code = node->Code;
        bill.B_Code = node->B_Code;
        bill.Name = node->Name;
        bill.Units = node->Units;
        bill.Price = node->Price;
        bill.OrgQuantity = node->Quantity;
        bill.DgnQuantity1 = node->DgnQuantity1;
        bill.DgnQuantity2 = node->DgnQuantity2;
        bill.DrawingCode = node->DrawingCode;
        bills.push_back(std::move(bill));
    }
    return bills;
}

bool TDbTreeImport::Import(const QString& file, const QString& table)
{
    ITenderDataHooks* hooks = m_tender.DataHooks();
    if (!hooks)
        throw EQmError(QStringLiteral("当前标段没有打开台账，无法导入。"));
    // The plain copy of the take-off file, private and gone on every way out.
    TempFileGuard plain(makePrivateTempFileName());
    // Declared after the guard so that it is destroyed first: the database is closed before its
    // temporary file is deleted.
    std::unique_ptr<TDbTreeData> takeoff;
    try {
        AutoDecryptFile(file, plain.path());
        restrictToOwner(plain.path());
        takeoff = std::make_unique<TDbTreeData>(plain.path(), table);
    } catch (const EQmError& error) {
        // The log takes the full reason while the user sees only the short message. Exceptions of
        // other types are not caught here and go on to the caller.
        m_tender.Log(QStringLiteral("Import Bills --> Error: %1 %2").arg(error.userMessage(), error.detail()));
        ShowError(QStringLiteral("无法打开文件。"));
        return false;
    }
    // A tree deeper than a ledger may go is refused before anything changes.
    if (const int levels = DeepestLevel(takeoff->Tree()); levels > kMaxBillsTreeLevels) {
        // A tree exactly at the limit passes. Grafting does not deepen it, since the second level
        // of the take-off becomes the second level of the ledger.
        m_tender.Log(QStringLiteral("Import Bills --> Error: %1 levels").arg(levels));
        ShowError(QStringLiteral("算量文件中的清单深达%1层，超过了台账最多%2层的限制，未导入。")
                      .arg(levels)
                      .arg(kMaxBillsTreeLevels));
        return false;
    }

    // Everything is read before the tender is touched.
    m_cacheTree = std::make_unique<TBillsCacheTree>();
    LoadTemplate(*m_cacheTree, GetTemplateXlsPath());
    m_parent = billsNode(m_cacheTree->Root()->GetFirstChild());
    m_insertBefore = ChooseInsertionPoint(*m_cacheTree);
    Graft(*m_cacheTree, takeoff->Tree(), m_insertBefore);
    // The nodes hold their own copies of the fields by now, so the take-off can be closed before
    // the bills are replaced.
    takeoff.reset();
    const std::vector<TImportedBill> bills = BillsOf(*m_cacheTree);
    m_cacheTree.reset();
    m_parent = m_insertBefore = nullptr;

    // From here on each path has to reach RebuildBillsTrees, or the trees would stay inactive.
    hooks->DeactivateBillsTrees();
    try {
        hooks->ReplaceBills(bills, {});
    } catch (...) {
        // The trees follow the bills again whatever the replacement left.
        try {
            hooks->RebuildBillsTrees();
            hooks->CalculateLedger();
        } catch (const std::exception& error) {
            // Logged and not passed on, so that the rethrow below still gives the caller the error
            // of the replacement itself.
            WriteLog(QStringLiteral("Import Bills --> Error: %1").arg(QString::fromLocal8Bit(error.what())));
        }
        throw;
    }
    // Outside the try block, so a failure here goes straight to the caller without a second
    // rebuild.
    hooks->RebuildBillsTrees();
    hooks->CalculateLedger();
    return true;
}
