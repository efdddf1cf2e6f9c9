#pragma once

class TBillsMeasureData;

// The tender as its bookmark lists see it: whether it has a period, whether
// the viewed period's database is connected, and the measurement whose tree
// links every bill to its record of the viewed stage.
class IBookmarkOwner
{
public:
    virtual ~IBookmarkOwner() = default;
    virtual bool HasPhase() const = 0;
    virtual bool IsPhaseConnected() const = 0;
    // nullptr when the tender has no measurement.
    virtual TBillsMeasureData* MeasureData() const = 0;
};
