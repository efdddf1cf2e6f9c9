#pragma once

// The neighbours the measurement of a period calls when a measured value
// changes: the period's payment items, the material price adjustment, the
// change orders and the intermediate certificates. Each is a narrow view of
// its module; the owner of the measurement answers nullptr for a module that
// is not there, and the call is then left out.

class TBGLSelectInfo;

// The period's payment items (TPhasePayData).
class IPhasePayHook
{
public:
    virtual ~IPhasePayHook() = default;
    // "计算本期合同支付": recalculates every payment item of the viewed stage.
    virtual void CalculateAll() = 0;
};

// The material price adjustment (TProjectGLData with TDetailGLData).
class IMaterialHook
{
public:
    virtual ~IMaterialHook() = default;
    // The sum over the bill's material rows of the row's Quantity times the
    // ValidDeltaPrice of its material, unrounded; 0 for a bill without
    // materials.
    virtual double BillsMaterialDeltaSum(int billsID) const = 0;
    // The bill's measured quantity changed: its materials are recalculated
    // (RecalculateMaterials over GetBillsMaterials) and the material gather
    // rows rebuilt (BuildGatherRows).
    virtual void BillsQuantityChanged(int billsID) = 0;
    // "价差计算": the materials' price differences, the stage's sums with
    // every bill's price margin and the materials' adjustment, which the
    // material adjustment node (54) then carries. The first step of "全部计算"
    // after the ledger's.
    virtual void CalculatePriceMargin() = 0;
};

// The change orders (TBGLData).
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
};
