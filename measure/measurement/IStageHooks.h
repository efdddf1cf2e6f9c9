#pragma once

// The seams through which the neighbours of the measurement join it: the
// period's payment items, the material price adjustment, the change orders
// and the intermediate certificates. Each is a narrow view of its module.
//
// How a module plugs in: it implements its hook and the measurement's owner
// (IMeasureOwner: TMeasureModule for an open tender) answers it from the
// matching accessor (PhasePay, Materials, ChangeOrders, Certificates); an
// owner answers nullptr for a module that is not there, and the call is then
// left out. The measured change reaches the hooks only through the
// conductor (TMeasureConductor), in its fixed order: ledger, price margin,
// certificates, payment, materials. A hook must not store a measured value
// of the viewed stage itself: that would start the rules again from inside.

#include <optional>

class TBGLSelectInfo;
struct TStageValueChange;

// The period's payment items (TPhasePayData).
class IPhasePayHook
{
public:
    virtual ~IPhasePayHook() = default;
    // "计算本期合同支付": recalculates every payment item of the viewed stage.
    virtual void CalculateAll() = 0;
    // A measured value changed: recalculates the items whose amount reads a
    // total that moved, with the results a full calculation would give.
    virtual void StageValueChanged(const TStageValueChange& change) = 0;
};

// The material price adjustment (TProjectGLData with TDetailGLData).
class IMaterialHook
{
public:
    virtual ~IMaterialHook() = default;
    // The sum over the bill's material rows of the row's Quantity times the
    // ValidDeltaPrice of its material, unrounded; 0 for a bill without
    // materials. The price margin of a measured change reads it.
    virtual double BillsMaterialDeltaSum(int billsID) const = 0;
    // The bill's measured Deal or Qc quantity was stored: its materials are
    // recalculated (RecalculateMaterials over GetBillsMaterials) and the
    // material gather rows rebuilt (BuildGatherRows); the conductor then
    // carries their adjustment into node 54. Last of a change's consequences
    // but the ledger's measured flags.
    virtual void BillsQuantityChanged(int billsID) = 0;
    // The materials' adjustment of the viewed stage (the sum of their
    // PM_TotalPrice), unrounded, which the material adjustment node (54)
    // carries; nullopt while the tender has no materials.
    virtual std::optional<double> MaterialAdjustmentTotal() const = 0;
    // "价差计算": the materials' price differences, the stage's sums with
    // every bill's price margin and the materials' adjustment, which node 54
    // then carries. The first step of "全部计算" after the ledger's.
    virtual void CalculatePriceMargin() = 0;
};

// The change orders (TBGLData). Called while a typed Qc or Pc quantity is
// checked, before it is stored, not by the conductor.
class IChangeOrderHook
{
public:
    virtual ~IChangeOrderHook() = default;
    // Moves the quantities drawn on change bills from the old selection
    // (released) to the new one (taken).
    virtual void ApplySelection(const TBGLSelectInfo& oldInfo, const TBGLSelectInfo& newInfo) = 0;
};

// The intermediate measurement certificates (TZJJLData).
class ICertificateHook
{
public:
    virtual ~ICertificateHook() = default;
    // The bill has a certificate of its own (FindByBills finds one).
    virtual bool HasCertificate(int billsID) const = 0;
    // A measured value of the bill changed, after the ledger and the price
    // margin and before the payment.
    virtual void StageValueChanged(const TStageValueChange& change) = 0;
};
