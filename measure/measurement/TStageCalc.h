#pragma once

#include "project/util/RoundUtils.h"

class TMeasureBillsIDTreeNode;
class TStageData;
class TStageRecord;

// The stage's share of "全部计算": every measured leaf recalculated from its
// quantities (formulas evaluated again, amounts from the prices, End values,
// the gather and the price margin), every parent summed from its children
// with a rounding at every step, bottom-up, with the change rules detached.
// Nothing unless the stage is the viewed one and the measurement tree is
// active.
class TStageCalc
{
public:
    explicit TStageCalc(TStageData& stage);

    void CalculateXmjTotals();

private:
    void calculateLeaf(TMeasureBillsIDTreeNode& node, TStageRecord& record);
    void calculateParent(TMeasureBillsIDTreeNode& node);

    TStageData& m_stage;
    RoundingDigits m_digits;
};
