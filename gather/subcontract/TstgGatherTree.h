#pragma once

#include "gather/subcontract/TstgStageData.h"
#include "project/cache/TCacheTree.h"

#include <QString>

// One node of the sub-contract gather: a work-breakdown item (empty B_Code)
// or a bills item, from the main contract's base file or added by a sub
// tender, with what each sub tender contributed to it.
class TstgGatherTreeNode : public TCacheNode
{
public:
    using TCacheNode::TCacheNode;

    QString Code;
    QString B_Code;
    QString Name;
    QString Units;
    // Loaded from the base file.
    bool IsSumBase = false;
    // Every child has a B_Code (true without children); set once after the
    // base file is loaded.
    bool HasOnlyBillsChildren = false;
    // The item that created the node had no children.
    bool IsLeaf = false;
    // Created by a sub tender: the base file has no such item.
    bool IsSubTender = false;
    // A base leaf whose amount the main tender computes from its quantity
    // (a unit price, calculated by quantity): only there does a gathered
    // contract quantity bring its amount along.
    bool PricesQuantity = false;
    // The node's own contributions summed (not carried up the tree).
    TstgStageData StageData;
    TstgSubTenderStages SubTenderStages;

    bool IsBills() const { return !B_Code.isEmpty(); }
    TstgGatherTreeNode* ParentNode() const;
    TstgGatherTreeNode* ChildNode(int index) const;
};

// The gather tree: new IDs start at 100, the fixed items of the bills
// template (IDs below 100) are also listed apart, as every tender has them
// under the same ID.
class TstgGatherTree : public TCacheTree
{
public:
    TstgGatherTree();

    // A node with that ID (-1: the next free one), listed but not placed.
    TstgGatherTreeNode* CreateNodeWithID(int id);
    // A base node appended under parent (the top level when nullptr).
    TstgGatherTreeNode* AddSumBaseNode(TstgGatherTreeNode* parent, int id);
    // A sub-tender node placed before nextSibling, else appended under parent.
    TstgGatherTreeNode* AddSubTenderNode(TstgGatherTreeNode* parent, TstgGatherTreeNode* nextSibling, int id);
    // nullptr when no node has that fixed ID.
    TstgGatherTreeNode* FindFixedNode(int id) const;
    // Sets HasOnlyBillsChildren of every node.
    void MarkOnlyBillsChildren();
    // Every node's totals: the sum of its own contributions.
    void CalculateTotals();

    TstgGatherTreeNode* NodeAt(int index) const { return static_cast<TstgGatherTreeNode*>(Nodes().GetItem(index)); }

protected:
    std::unique_ptr<TCacheNode> NewNode(int id) override;

private:
    std::vector<TstgGatherTreeNode*> m_fixedNodes;
};
