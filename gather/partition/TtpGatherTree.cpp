/*
 * Merges ledger rows into one code tree and makes a reduced copy without the chainage rows.
 * GatherRow looks only among the direct children of the given parent, so equal rows merge only
 * where their ancestors merged too; the caller passes the returned node as parent for the next
 * level. CopyNoPegRows copies from the top down, then recomputes amounts from the bottom up. The
 * static casts rely on NewNode making the gather nodes; the hidden root must never be cast this
 * way.
 */
#include "gather/partition/TtpGatherTree.h"

#include "project/cache/CacheCodeOrder.h"

#include <cmath>

namespace
{
constexpr double kRowPriceTolerance = 0.001;

bool sameRowText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool sameRow(const TtpGatherTreeNode& node, const TtpGatherRow& row)
{
    // The node keeps the price of the row that created it: a node begun at 10 takes a row at
    // 10.0009, while one at 10.0015 gets its own node.
    return sameRowText(node.Code, row.Code) && sameRowText(node.B_Code, row.B_Code) && sameRowText(node.Name, row.Name)
        && sameRowText(node.Units, row.Units) && std::abs(node.Price - row.Price) < kRowPriceTolerance;
}
} // namespace

TtpGatherTreeNode* TtpGatherTreeNode::ParentNode() const
{
    // The hidden root is a plain node; it is no gather row.
    return dynamic_cast<TtpGatherTreeNode*>(Parent());
}

TtpGatherTreeNode* TtpGatherTreeNode::ChildNode(int index) const
{
    return static_cast<TtpGatherTreeNode*>(Children().GetItem(index));
}

TtpGatherTreeNode* TtpGatherTree::AddGatherNode(TtpGatherTreeNode* parent, TtpGatherTreeNode* nextSibling)
{
    return static_cast<TtpGatherTreeNode*>(AddNode(parent, nextSibling));
}

std::unique_ptr<TCacheNode> TtpGatherTree::NewNode(int id)
{
    return std::make_unique<TtpGatherTreeNode>(this, id);
}

TtpGatherTreeNode* TtpGatherTree::GatherRow(TtpGatherTreeNode* parent, const TtpGatherRow& row)
{
    TtpGatherTreeNode* node = nullptr;
    for (TCacheNode* child : CacheChildren::containerOf(*this, parent)->Children()) {
        auto* candidate = static_cast<TtpGatherTreeNode*>(child);
        if (sameRow(*candidate, row)) {
            node = candidate;
            break;
        }
    }
    if (!node) {
        // The new node goes in before the sibling found by code, which keeps the children in order
        // without a later sort.
        node = AddGatherNode(
            parent, CacheChildren::FindNextSibling<TtpGatherTreeNode>(*this, parent, row.Code, row.B_Code));
        node->Code = row.Code;
        node->B_Code = row.B_Code;
        node->Name = row.Name;
        node->Units = row.Units;
        node->Price = row.Price;
        // Rows that join later leave the texts, price and drawing code as the first row set them.
        node->DrawingCode = row.DrawingCode;
    }
    // A new node starts from zero, so the same two additions serve new and found nodes.
    node->Quantity += row.Quantity;
    node->TotalPrice += row.TotalPrice;
    return node;
}

namespace
{

void copyNoPegChildren(const TCacheNode* from, TtpGatherTree& tree, TtpGatherTreeNode* parent)
{
    for (TCacheNode* child : from->Children()) {
        const auto* source = static_cast<const TtpGatherTreeNode*>(child);
        // Leaves out the whole subtree, whatever the flags further down.
        if (source->InPeg)
            continue;
        TtpGatherTreeNode* copy = tree.AddGatherNode(parent);
        // InPeg is not copied; the copies keep its default of false.
        copy->Code = source->Code;
        copy->B_Code = source->B_Code;
        copy->Name = source->Name;
        copy->Units = source->Units;
        copy->Price = source->Price;
        copy->Quantity = source->Quantity;
        copy->TotalPrice = source->TotalPrice;
        copy->DgnQuantity1 = source->DgnQuantity1;
        copy->DgnQuantity2 = source->DgnQuantity2;
        copy->DrawingCode = source->DrawingCode;
        copyNoPegChildren(source, tree, copy);
    }
}

// Bottom-up: a parent's amount becomes the sum of its children's.
void sumChildren(TtpGatherTreeNode* node)
{
    // A row without copied children keeps the amount it was copied with.
    if (node->Children().GetCount() == 0)
        return;
    double total = 0;
    for (int i = 0; i < node->Children().GetCount(); ++i) {
        sumChildren(node->ChildNode(i));
        total += node->ChildNode(i)->TotalPrice;
    }
    // A parent of 100 with children of 60 and 40, where the 40 lies in a chainage, ends at 60. Its
    // quantity stays as copied.
    node->TotalPrice = total;
}

} // namespace

void TtpGatherTree::CopyNoPegRows(const TtpGatherTree& source)
{
    // The source must be another tree, as this would empty it before the copy.
    Clear();
    copyNoPegChildren(source.Root(), *this, nullptr);
    for (TCacheNode* top : Root()->Children())
        sumChildren(static_cast<TtpGatherTreeNode*>(top));
}
