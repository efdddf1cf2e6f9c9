#pragma once

#include "project/cache/TCacheTree.h"

#include <QHash>
#include <QString>
#include <vector>

// A ledger row with what each period gathered of it.
class TAllPhaseCacheNode : public TCacheNode
{
public:
    // The per-period values hold periods 0 .. phaseCount (callers use 1 ..
    // phaseCount).
    TAllPhaseCacheNode(TCacheTree* tree, int id, int phaseCount);

    QString Code;
    QString B_Code;
    QString Name;
    QString Units;
    double Price = 0;
    double Quantity = 0;
    double TotalPrice = 0;

    int PhaseCount() const { return m_phaseCount; }
    // The gathered quantity and amount of a period; 0 outside 0 ..
    // PhaseCount, where setting changes nothing.
    double PhaseGatherQuantity(int phase) const;
    double PhaseGatherTotalPrice(int phase) const;
    void SetPhaseGatherQuantity(int phase, double value);
    void SetPhaseGatherTotalPrice(int phase, double value);

private:
    int m_phaseCount;
    std::vector<double> m_gatherQuantity;
    std::vector<double> m_gatherTotalPrice;
};

// The ledger tree of a report over every period of a tender, its nodes
// keeping the IDs of the ledger's bills.
class TAllPhaseCacheTree : public TCacheTree
{
public:
    // phaseCount: the tender's number of periods.
    explicit TAllPhaseCacheTree(int phaseCount);
    ~TAllPhaseCacheTree() override;

    int PhaseCount() const { return m_phaseCount; }
    // A node with the given ID before nextSibling, else last under parent
    // (the top level when nullptr).
    TAllPhaseCacheNode* AddNodeWithID(int id, TCacheNode* parent, TCacheNode* nextSibling);
    // The node made first among those with that ID; nullptr when none.
    TAllPhaseCacheNode* FindNodeByID(int id) const;

protected:
    std::unique_ptr<TCacheNode> NewNode(int id) override;
    void NodeAdopted(TCacheNode* node) override;
    void NodeFreeing(TCacheNode* node) override;
    void Clearing() override;

private:
    int m_phaseCount;
    // ID -> the node made first with it.
    QHash<int, TAllPhaseCacheNode*> m_byID;
};
