/*
 * Builds and owns the nodes of the gather tree, which base items and sub-tender items share. Both
 * add methods go through CreateNodeWithID, which settles the ID and lists the node, and then give
 * it its place. Nodes with an ID below 100 are also kept in a list of their own for lookup.
 * Marking and totalling are separate passes over the nodes present at that moment.
 */
#include "gather/subcontract/TstgGatherTree.h"

#include <algorithm>

namespace
{

constexpr int kFirstFreeID = 100;

} // namespace

TstgGatherTreeNode* TstgGatherTreeNode::ParentNode() const
{
    TCacheNode* parent = Parent();
    // A parent with ID -1 is not handed out, so a top-level node gives nullptr just like a node
    // without a parent.
    return parent && parent->ID() != -1 ? static_cast<TstgGatherTreeNode*>(parent) : nullptr;
}

TstgGatherTreeNode* TstgGatherTreeNode::ChildNode(int index) const
{
    return static_cast<TstgGatherTreeNode*>(Children().GetItem(index));
}

TstgGatherTree::TstgGatherTree()
{
    AdjustNewID(kFirstFreeID);
}

std::unique_ptr<TCacheNode> TstgGatherTree::NewNode(int id)
{
    // The casts to TstgGatherTreeNode in this class rely on nodes being made here.
    return std::make_unique<TstgGatherTreeNode>(this, id);
}

TstgGatherTreeNode* TstgGatherTree::CreateNodeWithID(int id)
{
    const int nodeID = id == -1 ? GetNewID() : id;
    // Moves the counter past an ID passed in, so that a later -1 does not give it again.
    AdjustNewID(nodeID + 1);
    auto* node = static_cast<TstgGatherTreeNode*>(Adopt(NewNode(nodeID)));
    if (nodeID < kFirstFreeID)
        m_fixedNodes.push_back(node);
    return node;
}

TstgGatherTreeNode* TstgGatherTree::AddSumBaseNode(TstgGatherTreeNode* parent, int id)
{
    TstgGatherTreeNode* node = CreateNodeWithID(id);
    node->IsSumBase = true;
    Place(node, parent, nullptr);
    return node;
}

TstgGatherTreeNode* TstgGatherTree::AddSubTenderNode(
    TstgGatherTreeNode* parent, TstgGatherTreeNode* nextSibling, int id)
{
    TstgGatherTreeNode* node = CreateNodeWithID(id);
    node->IsSubTender = true;
    Place(node, parent, nextSibling);
    return node;
}

TstgGatherTreeNode* TstgGatherTree::FindFixedNode(int id) const
{
    // An ID of 100 or more gives nullptr even when the tree has such a node.
    const auto it = std::find_if(
        m_fixedNodes.begin(), m_fixedNodes.end(), [id](const TstgGatherTreeNode* node) { return node->ID() == id; });
    return it == m_fixedNodes.end() ? nullptr : *it;
}

void TstgGatherTree::MarkOnlyBillsChildren()
{
    for (TCacheNode* item : Nodes()) {
        auto* node = static_cast<TstgGatherTreeNode*>(item);
        const TCacheNodeList& children = node->Children();
        node->HasOnlyBillsChildren = std::all_of(children.begin(), children.end(),
            [](const TCacheNode* child) { return static_cast<const TstgGatherTreeNode*>(child)->IsBills(); });
    }
}

void TstgGatherTree::CalculateTotals()
{
    for (TCacheNode* item : Nodes()) {
        auto* node = static_cast<TstgGatherTreeNode*>(item);
        node->StageData = node->SubTenderStages.CalculateTotals();
    }
}
