#pragma once

#include "project/util/RoundUtils.h"

class IChangeOrderHook;
class ICertificateHook;
class IMaterialHook;
class IPhasePayHook;
class TBillsMeasureData;
class TndIDTree;
class TndIDTreeNode;
class TProjectData;
class TStageData;

// The open tender as its measurement modules see it: its digits, the state
// of the viewed period, the two measurement modules, and the neighbours a
// measured change reaches. Every open tender answers for itself, so two
// tenders open side by side round with their own digits.
class IMeasureOwner
{
public:
    virtual ~IMeasureOwner() = default;

    // The tender's digits for measured quantities, unit prices and amounts
    // (ProjectDecimal of its digit manager), read when a calculation starts.
    virtual RoundingDigits MeasureDigits() const = 0;
    // Two amounts agree within the tolerance of the tender's amount setting.
    virtual bool SameTotalPrice(double a, double b) const = 0;

    // A period database is connected.
    virtual bool IsPhaseConnected() const = 0;
    // The viewed stage is the latest audit round of its period.
    virtual bool IsLatestStage() const = 0;
    // No period is connected, an earlier period is viewed, or the viewed
    // stage is read-only (not the latest, or the period finally approved).
    virtual bool IsMeasureReadOnly() const = 0;
    // An earlier period is viewed: history, which is never saved again.
    virtual bool IsHistoryPeriod() const = 0;

    // The viewed round's stage module; nullptr while none is open.
    virtual TStageData* StageData() const = 0;
    // The measurement module; nullptr when there is none (a stage read
    // outside an open tender).
    virtual TBillsMeasureData* MeasureData() const = 0;

    // The neighbours; nullptr for a module that is not there.
    virtual IPhasePayHook* PhasePay() const { return nullptr; }
    virtual IMaterialHook* Materials() const { return nullptr; }
    virtual IChangeOrderHook* ChangeOrders() const { return nullptr; }
    virtual ICertificateHook* Certificates() const { return nullptr; }

    // Spreads the IsGatherZJJL tick of a node as the ledger does
    // (TBillsData.SpreadGatherZJJL); nothing by default.
    virtual void SpreadGatherZJJL(TndIDTreeNode* node, TndIDTree& tree)
    {
        (void)node;
        (void)tree;
    }
    // The open tender, handed to the change-order picker; nullptr without one.
    virtual TProjectData* Tender() const { return nullptr; }
};
