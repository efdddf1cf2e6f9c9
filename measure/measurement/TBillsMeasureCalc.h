#pragma once

#include "measure/measurement/MeasureKind.h"

class IMeasureOwner;
class TMeasureBillsIDTree;
class TndIDTreeNode;

// The ledger's accumulated columns (累计, the Add columns) as the measurement
// keeps them: the differences of one measured change carried to the bill and
// its ancestors, "全部计算" copying them from the latest round's End values,
// the completion rate (累计完成率), the design-quantity indicator (经济指标)
// and the measured flags.
class TBillsMeasureCalc
{
public:
    TBillsMeasureCalc(IMeasureOwner& owner, TMeasureBillsIDTree& tree);
    TBillsMeasureCalc(const TBillsMeasureCalc&) = delete;
    TBillsMeasureCalc& operator=(const TBillsMeasureCalc&) = delete;

    // The kind's accumulated columns of the bill and its ancestors grow by
    // the changes (the quantities on the bill itself only), and so do the
    // gather's (the unit-price change adds no quantity to the gather).
    void AddKindChange(int id, MeasureKind kind, double amountChange, double quantityChange);
    // PM_AddTotalPrice of the bill and every ancestor grows by change,
    // unrounded.
    void AddPriceMarginChange(int id, double change);
    void UpdateAddCompleteRate(TndIDTreeNode* node);
    void UpdateAddDgnPrice(TndIDTreeNode* node);
    // CurHasMeasure of the node and each ancestor: a leaf is measured when
    // its stage record holds a current quantity or amount, a parent when a
    // child is.
    void UpdateCurHasMeasure(TndIDTreeNode& node);
    // Part of "全部计算": every bill's accumulated columns copied from its
    // stage record's End values (cleared without a record).
    void CalculateAddValues();

private:
    IMeasureOwner& m_owner;
    TMeasureBillsIDTree& m_tree;
};
