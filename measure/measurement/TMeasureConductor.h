#pragma once

#include "measure/measurement/MeasureKind.h"
#include "project/util/RoundUtils.h"

#include <optional>

class IMeasureOwner;
class TBillsMeasureData;
class TBillsRecord;
class TMeasureBillsIDTreeNode;
struct TStageValueChange;

// The one place where the consequences of a measured change are run, in a
// fixed order. The stage's rules (TStageRules) turn a stored quantity into
// its amount (AmountOfQuantity below), carry the differences through the
// stage table and announce one TStageValueChange; the conductor then runs,
// in this order:
//   1. the ledger's accumulated columns (latest round only),
//   2. the price margin, stage and ledger (Deal and Qc),
//   3. the gather of the material adjustment node 54 (Deal and Qc),
//   4. the intermediate certificates,
//   5. the period's payment items (only those that read a moved total),
//   6. the bill's materials (a stored Deal or Qc quantity), and node 54
//      then carries their adjustment,
//   7. the ledger's measured flags (latest round only; also for values that
//      are no quantity, formula or amount).
// Owned by the measurement module; the neighbours come from its owner.
class TMeasureConductor
{
public:
    TMeasureConductor(IMeasureOwner& owner, TBillsMeasureData& measure);
    TMeasureConductor(const TMeasureConductor&) = delete;
    TMeasureConductor& operator=(const TMeasureConductor&) = delete;

    // Where a stored quantity becomes the kind's amount: Deal and Qc at the
    // contract unit price while the bill is calculated from its quantities
    // (CalcType 0), the unit-price change on the difference of the prices
    // while CalcType is 0 or 1. nullopt when the amount stays as it is: it
    // was typed (flag 2), or the bill's amounts are typed.
    static std::optional<double> AmountOfQuantity(
        MeasureKind kind, const TBillsRecord* bills, double quantity, int flag, const RoundingDigits& digits);

    // Runs the consequences of one stored value of a leaf in the viewed
    // stage, in the order above.
    void StageValueChanged(const TStageValueChange& change);

    // The bill's price margin from its gather quantity and its materials'
    // valid price differences: its stage record and ancestors, and in the
    // latest round the ledger's accumulated margin. The materials module
    // calls it when a material's price difference changes.
    void CalculatePriceMargin(int billsID);

    // Node 54 (材料调差) of the viewed stage takes the materials' adjustment
    // as its contract amount, stored as a typed amount (the stage's sums keep
    // it) through the stage's rules, which announce it: the conductor runs
    // again for node 54, carrying it to its End value, its ancestors, the
    // gather, the ledger and the payment. Nothing while the measurement is
    // read-only, while the tender has no materials (node 54 keeps what was
    // measured into it), when node 54 has children or while its own rules
    // run.
    void ApplyMaterialAdjustment();

private:
    void accumulateLedger(const TStageValueChange& change);
    void rebuildMaterialNodeGather(const TStageValueChange& change);
    void notifyCertificates(const TStageValueChange& change);
    void recalculatePayment(const TStageValueChange& change);
    void recalculateMaterials(const TStageValueChange& change);
    void updateMeasuredFlags(const TStageValueChange& change);

    IMeasureOwner& m_owner;
    TBillsMeasureData& m_measure;
};
