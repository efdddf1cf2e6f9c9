/*
 * Lists ledger leaves with gaps in their data and deletes nodes by ID. The two steps share nothing
 * but the compile tree: the search hands out IDs and copied values, so the deletion looks its
 * nodes up afresh and asks the tree again.
 */
#include "measure/ledger/TBillsCheckAndClear.h"

#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "measure/ledger/TBillsCompileData.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"

namespace
{

QString textOf(const TndValue* value)
{
    return value && !value->IsNull() ? value->AsString() : QString();
}

double floatOf(const TndValue* value)
{
    return value && !value->IsNull() ? value->AsFloat() : 0;
}

} // namespace

TBillsCheckAndClear::TBillsCheckAndClear(TBillsCompileData& compile)
    : m_compile(compile)
{
}

std::vector<TBillsCheckAndClear::TNodeData> TBillsCheckAndClear::Search(const Criteria& criteria) const
{
    std::vector<TNodeData> found;
    if (!criteria.any())
        return found;
    TCompileBillsIDTree& tree = m_compile.Tree();
    for (int i = 0; i < tree.GetCount(); ++i) {
        TndIDTreeNode* node = tree.GetItem(i);
        const auto* record = static_cast<const TBillsRecord*>(node->GetRecord());
        if (node->GetHasChildren() || !record)
            continue;
        TNodeData data { node->ID(), textOf(record->B_Code()), textOf(record->Name()), textOf(record->Units()),
            floatOf(record->Price()), floatOf(record->Quantity()) };
        // A ticked criterion rejects a leaf that has the value, so ticks combine as "and": with
        // unit and price ticked, a leaf without a unit is passed over at price 5 and listed at
        // price 0. Null counts as empty or 0.
        if ((criteria.emptyUnits && !data.units.isEmpty()) || (criteria.zeroPrice && data.price != 0)
            || (criteria.zeroQuantity && data.quantity != 0) || !tree.CanDelete(node))
            continue;
        found.push_back(std::move(data));
    }
    return found;
}

std::vector<int> TBillsCheckAndClear::Delete(const std::vector<int>& ids)
{
    std::vector<int> deleted;
    TCompileBillsIDTree& tree = m_compile.Tree();
    for (const int id : ids) {
        TndIDTreeNode* node = tree.FindNode(id);
        // An ID that finds no node is skipped and raises no error.
        if (node && tree.CanDelete(node) && tree.DeleteNode(node))
            deleted.push_back(id);
    }
    return deleted;
}
