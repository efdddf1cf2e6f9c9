#pragma once

#include <functional>
#include <optional>

class SqlDatabase;
class TCalcDecimal;
class TDetailGLData;
class TPriceMarginBillsData;
class TProjectGLData;
class TProjectData;

// The open tender as the material price adjustment sees it: the digits of
// the materials, the main database, the state of the viewed period and
// stage, the viewed stage's measured quantities and the three material
// modules. Every open tender answers for itself.
class IMaterialOwner
{
public:
    virtual ~IMaterialOwner() = default;

    // GLDecimal of the tender's digit manager: quantities with the tender's
    // quantity digits, prices with 3 and amounts with its amount digits.
    virtual const TCalcDecimal& MaterialDecimal() const = 0;
    // The main database (Main.dat), where GLPrice lives.
    virtual SqlDatabase& MainConnection() = 0;

    virtual int PhaseCount() const = 0;
    // The viewed period (0 without one) and its viewed audit stage.
    virtual int PhaseIndex() const = 0;
    virtual int StageIndex() const = 0;
    // The contractor may no longer edit the last period's report: no period
    // is connected, an earlier one is viewed, it has audit rounds, or it was
    // finally approved.
    virtual bool IsDraftPhaseLocked() const = 0;
    // No period is connected, or its viewed stage is not the latest, or it was
    // finally approved.
    virtual bool IsPhaseReadOnly() const = 0;
    // IsPhaseReadOnly, or an earlier period is viewed.
    virtual bool IsMeasureReadOnly() const = 0;

    // The gather quantity of the bill in the viewed stage: 0 when it has no
    // stage record there (or no stage is viewed); nullopt when the bill is no
    // node of the measurement tree.
    virtual std::optional<double> BillsGatherQuantity(int billsID) const = 0;
    // Every bill of the measurement tree with its gather quantity in the
    // viewed stage (0 without a stage record), for a calculation of all
    // materials.
    virtual void ForEachMeasuredBill(const std::function<void(int billsID, double gatherQuantity)>& visit) const = 0;
    // The bill's price margin of the viewed stage (PM_TotalPrice of its stage
    // record); 0 without one.
    virtual double BillsPriceMargin(int billsID) const = 0;
    // The stage's price margin of the bill, made again from its materials and
    // carried to its ancestors and the ledger. Nothing while the measurement
    // is read-only.
    virtual void RecalculateBillsPriceMargin(int billsID) = 0;
    // The viewed stage's sums (TStageData.CalculateXmjTotals), which give
    // every bill its price margin. Nothing while no stage is viewed.
    virtual void CalculateStageTotals() = 0;

    // The period's material adjustment may have changed (a recalculation of
    // materials ran); nothing by default.
    virtual void MaterialTotalChanged() { }

    // The three modules of the price adjustment; nullptr for one that is not
    // there.
    virtual TProjectGLData* ProjectGLData() const = 0;
    virtual TDetailGLData* DetailGLData() const = 0;
    virtual TPriceMarginBillsData* PriceMarginBillsData() const = 0;
    // The open tender for the bills gather; nullptr without one.
    virtual TProjectData* Tender() const { return nullptr; }
};
