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

// The values one ledger row brings into the gather.
struct TtpGatherRow {
    QString Code;
    QString B_Code;
    QString Name;
    QString Units;
    double Price = 0;
    double Quantity = 0;
    double TotalPrice = 0;
    QString DrawingCode;
};

class TtpGatherTree : public TCacheTree
{
public:
    // Adds the row's quantity and amount to the child of parent (the top
    // level when nullptr) with the same codes, name and units in any letter
    // case and a price within 0.001; a new child in code order when none.
    TtpGatherTreeNode* GatherRow(TtpGatherTreeNode* parent, const TtpGatherRow& row);
    // Replaces this tree by a copy of the rows of source that do not lie in
    // chainages, with new IDs; a copied parent's amount is the sum of its
    // copied children's.
    void CopyNoPegRows(const TtpGatherTree& source);

    // A new gather node placed as AddNode places it.
    TtpGatherTreeNode* AddGatherNode(TtpGatherTreeNode* parent, TtpGatherTreeNode* nextSibling = nullptr);

protected:
    std::unique_ptr<TCacheNode> NewNode(int id) override;
};
