#pragma once

#include "measure/ledger/BillsComponent.h"

class TBillsCompileData;
class TBillsRecord;
class TndIDTreeNode;

// The calculations of the contract ledger: one component after an edit (its
// amount's change carried up through every ancestor once), one branch after a
// structural change, the whole ledger bottom-up ("台账计算"), the amount per
// design quantity (经济指标) and the lock flags before a save. Every amount is
// rounded to the tender's digits at every step.
class TBillsCompileCalc
{
public:
    explicit TBillsCompileCalc(TBillsCompileData& compile);
    TBillsCompileCalc(const TBillsCompileCalc&) = delete;
    TBillsCompileCalc& operator=(const TBillsCompileCalc&) = delete;

    void CalculateAll();
    void RecalculateNode(int id);
    void RecalculateComponent(BillsComponent component, int id);
    void FixLockFlags();
    void UpdateDgnPrice(TBillsRecord& record) const;
    // The amounts each leaf has passed to its ancestors are its current
    // ones: of every record, of one record.
    void RememberAmounts() const;
    static void RememberAmounts(TBillsRecord& record);

private:
    void recalculateLeafComponent(const TndIDTreeNode& node, BillsComponent component);
    void addToAncestors(int id, BillsComponent component, double change);
    void calculateLeaf(TBillsRecord& record) const;
    void calculateParent(const TndIDTreeNode& node) const;
    // The nodes at the flat positions first .. last, bottom-up.
    void calculateRange(int first, int last) const;
    void calculateBranch(const TndIDTreeNode& node) const;
    void rememberBranch(const TndIDTreeNode& node) const;

    TBillsCompileData& m_compile;
};
