#include "gather/TtpGatherTree.h"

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
