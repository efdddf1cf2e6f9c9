#pragma once

#include "project/cache/TCacheTree.h"

#include <QString>

// One row of the tree that gathers the ledgers of several tenders into one
// code tree for the tender partition tool.
class TtpGatherTreeNode : public TCacheNode
{
public:
    using TCacheNode::TCacheNode;

    QString Code;
    QString B_Code;
    QString Name;
    QString Units;
    double Price = 0;
    double Quantity = 0;
    double TotalPrice = 0;
    double DgnQuantity1 = 0;
    double DgnQuantity2 = 0;
    // Set on bills lying below a chainage item, and on parents whose
    // children all lie there.
    bool InPeg = false;
    QString DrawingCode;

    TtpGatherTreeNode* ParentNode() const;
    TtpGatherTreeNode* ChildNode(int index) const;
};

class TtpGatherTree : public TCacheTree
{
public:
    // A new gather node placed as AddNode places it.
    TtpGatherTreeNode* AddGatherNode(TtpGatherTreeNode* parent, TtpGatherTreeNode* nextSibling = nullptr);

protected:
    std::unique_ptr<TCacheNode> NewNode(int id) override;
};
