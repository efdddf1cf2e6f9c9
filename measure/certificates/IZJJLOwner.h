#pragma once

#include "project/util/RoundUtils.h"

#include <QString>

class TBillsMeasureData;
class TPhaseProperties;

// The period as its intermediate certificates see it: the tender's
// measurement (the tree of bills, each node linked to its record of the
// viewed stage), the digits, the number prefixes, the period's properties
// and whether the period may be changed.
class IZJJLOwner
{
public:
    virtual ~IZJJLOwner() = default;

    // The measurement module of the tender; nullptr when there is none.
    virtual TBillsMeasureData* MeasureData() const = 0;
    // The tender's digits for quantities, prices and amounts.
    virtual RoundingDigits Digits() const = 0;
    // The tender's certificate number prefix (ZJJLPreText of the tender).
    virtual QString TenderZJJLPreText() const = 0;
    // The period's properties (ZJJLType, ZjjlVersion, ZJJLPreText).
    virtual TPhaseProperties& PhaseProperties() const = 0;
    // The number of the viewed period.
    virtual int PhaseIndex() const = 0;
    // The viewed stage is not the latest, or the period is finally approved.
    virtual bool IsPhaseReadOnly() const = 0;
};
