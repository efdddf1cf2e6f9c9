/*
 * Finds out why parts of the merged tree do not fit the base file. One pass over the nodes takes
 * two branches: base items are tested for contributions that would be lost, and the topmost node
 * of each sub-tender subtree is compared with the base items under the same parent. Findings are
 * written to the cache through AddError, so the check has to run after the sub tenders are merged
 * and before the result tables are filled from the cache.
 */
#include "gather/subcontract/TstgErrorChecker.h"

#include "gather/subcontract/TstgGatherCacheData.h"

#include <vector>

namespace
{

std::vector<const TstgGatherTreeNode*> baseSiblingsOf(const TstgGatherTreeNode& node, const TstgGatherTree& tree)
{
    // A node without a parent is compared with the children of the tree's root, which are its
    // siblings at the top level.
    const TCacheNode* parent = node.Parent() ? node.Parent() : tree.Root();
    std::vector<const TstgGatherTreeNode*> siblings;
    for (const TCacheNode* item : parent->Children()) {
        const auto* sibling = static_cast<const TstgGatherTreeNode*>(item);
        if (sibling->IsSumBase)
            siblings.push_back(sibling);
    }
    return siblings;
}

template <class Test> bool anyOf(const std::vector<const TstgGatherTreeNode*>& nodes, Test test)
{
    for (const TstgGatherTreeNode* node : nodes) {
        if (test(*node))
            return true;
    }
    return false;
}

// The first matching test decides, so their order is part of the result. For a node "203-1", a
// base sibling "203-1-a" gives GclMoreLevels and a base sibling "203" gives GclFewerLevels; when
// no test matches, the bill is new.
int billsErrorType(const TstgGatherTreeNode& node, const std::vector<const TstgGatherTreeNode*>& base)
{
    // The trailing dash limits the prefix match to whole levels: "203-1-" matches "203-1-a" but
    // not the neighbour "203-10".
    const QString dividedFurther = node.B_Code + u'-';
    if (anyOf(base, [](const TstgGatherTreeNode& b) { return b.B_Code.isEmpty(); }))
        return stg::XmjFewerLevels;
    if (anyOf(base, [&](const TstgGatherTreeNode& b) { return b.B_Code.startsWith(dividedFurther); }))
        return stg::GclMoreLevels;
    if (anyOf(base, [&](const TstgGatherTreeNode& b) { return node.B_Code.startsWith(b.B_Code + u'-'); }))
        return stg::GclFewerLevels;
    // A base bill equal in code, name and units would also pass the code-only test below, so it
    // has to be caught first. What reaches that test differs in name or units.
    if (anyOf(base, [&](const TstgGatherTreeNode& b) {
            return b.Code == node.Code && b.B_Code == node.B_Code && b.Name == node.Name && b.Units == node.Units;
        }))
        return stg::GclMoreLevels;
    if (anyOf(base, [&](const TstgGatherTreeNode& b) { return b.Code == node.Code && b.B_Code == node.B_Code; }))
        return stg::GclSameCodeOtherName;
    return stg::GclNew;
}

// The type of a base item holding contributions that do not reach the main
// tender; 0 when all of them do.
int lostMeasureType(const TstgGatherTreeNode& base)
{
    // The type depends on the base item alone, so the first losing contribution settles it and the
    // rest need not be looked at.
    for (const auto& entry : base.SubTenderStages.Items()) {
        for (const TstgSubTenderDetailData& detail : entry->Details) {
            if (!TstgErrorChecker::LosesContractMeasure(base, detail.StageData))
                continue;
            if (!base.IsLeaf)
                return stg::BaseParentMeasured;
            return base.PricesQuantity ? stg::AmountWithoutQuantity : stg::BaseLeafNotPriced;
        }
    }
    return 0;
}

// Top is passed down unchanged because AddError groups by it: all leaves of the subtree end up in
// one finding, depth first, with the type worked out for top.
void recordLeaves(TstgGatherCacheData& cache, TstgGatherTreeNode& top, TstgGatherTreeNode& node, int type)
{
    for (TCacheNode* item : node.Children()) {
        auto* child = static_cast<TstgGatherTreeNode*>(item);
        if (child->Children().GetCount() == 0)
            cache.AddError(&top, child, type);
        else
            recordLeaves(cache, top, *child, type);
    }
}

} // namespace

QString ErrorTypeText(int errorType)
{
    switch (errorType) {
    case stg::XmjNew:
    case stg::GclNew:
        return QStringLiteral("新增");
    case stg::XmjSameCodeOtherName:
    case stg::GclSameCodeOtherName:
        return QStringLiteral("存在同号不同名（单位）");
    case stg::XmjFewerLevels:
        return QStringLiteral("父项项目节，层次少于总包");
    case stg::GclMoreLevels:
        return QStringLiteral("工程量清单，层次多于总包");
    case stg::GclFewerLevels:
        return QStringLiteral("工程量清单，层次少于总包");
    case stg::BaseParentMeasured:
        return QStringLiteral("计入总包父项，未能导入");
    case stg::BaseLeafNotPriced:
        return QStringLiteral("总包不按单价计价，金额未能导入");
    case stg::AmountWithoutQuantity:
        return QStringLiteral("只有金额没有数量，金额未能导入");
    default:
        return {};
    }
}

int TstgErrorChecker::ErrorTypeOf(const TstgGatherTreeNode& node, const TstgGatherCacheData& cache)
{
    const std::vector<const TstgGatherTreeNode*> base = baseSiblingsOf(node, cache.Tree());
    if (node.IsBills())
        return billsErrorType(node, base);
    // Levels are not compared for a node that is not a bill; equal codes alone separate a renamed
    // item from a new one.
    const bool sameCode
        = anyOf(base, [&](const TstgGatherTreeNode& b) { return b.Code == node.Code && b.B_Code == node.B_Code; });
    return sameCode ? stg::XmjSameCodeOtherName : stg::XmjNew;
}

bool TstgErrorChecker::LosesContractMeasure(const TstgGatherTreeNode& base, const TstgStageData& contribution)
{
    if (!base.IsLeaf)
        return contribution.DealQuantity != 0 || contribution.DealTotalPrice != 0;
    // On a base leaf priced by quantity, an amount of 500 with quantity 0 is lost, while the same
    // amount with quantity 10 is not. Without PricesQuantity the 500 is lost whatever the
    // quantity. A zero amount is no loss here.
    return contribution.DealTotalPrice != 0 && (!base.PricesQuantity || contribution.DealQuantity == 0);
}

void TstgErrorChecker::Check(TstgGatherCacheData& cache)
{
    TstgGatherTree& tree = cache.Tree();
    for (int i = 0; i < tree.Nodes().GetCount(); ++i) {
        TstgGatherTreeNode* node = tree.NodeAt(i);
        if (node->IsSumBase) {
            if (const int type = lostMeasureType(*node))
                cache.AddError(node, node, type);
            continue;
        }
        const TstgGatherTreeNode* parent = node->ParentNode();
        // Nodes below another sub-tender node are skipped because recordLeaves reaches them from
        // the top of their subtree; classifying them again would record the same leaves twice.
        if (!node->IsSubTender || (parent && parent->IsSubTender))
            continue;
        const int type = ErrorTypeOf(*node, cache);
        // A node without children is its own leaf; recordLeaves looks only at children and would
        // record nothing for it.
        if (node->Children().GetCount() == 0)
            cache.AddError(node, node, type);
        else
            recordLeaves(cache, *node, *node, type);
    }
}
