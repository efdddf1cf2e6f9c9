#pragma once

#include "project/util/RoundUtils.h"

// The tender as its other measurement items see it: the amount digits, the
// viewed period and stage, the number of periods and whether the viewed stage
// may be measured.
class IOtherMeasureOwner
{
public:
    virtual ~IOtherMeasureOwner() = default;
    virtual RoundingDigits Digits() const = 0;
    // The viewed period (0 without one) and its viewed stage.
    virtual int PhaseIndex() const = 0;
    virtual int StageIndex() const = 0;
    virtual int PhaseCount() const = 0;
    // The last period is viewed at its latest stage and is not approved.
    virtual bool IsMeasureEditable() const = 0;
};
