#pragma once

#include "measure/materials/IMaterialOwner.h"
#include "measure/measurement/IStageHooks.h"
#include "project/tender/ITenderModule.h"

#include <memory>

class TProjectData;
class TStageData;

// The material price adjustment of an open tender as one of its modules: the
// materials (TProjectGLData), the materials of each bill (TDetailGLData) and
// the price-margin lists (TPriceMarginBillsData), created in this order and
// freed in reverse. They open and save with the main data, reload the prices
// and adjustments of the viewed period and stage as these change, and take
// over the locks written into the main database. Joins after the
// measurement, whose viewed stage it reads, and answers the stage's
// price-margin hook.
class TMaterialModule final : public ITenderModule, public IMaterialOwner, public IMaterialHook
{
public:
    explicit TMaterialModule(TProjectData& tender);
    ~TMaterialModule() override;

    static TMaterialModule* Of(const TProjectData& tender);

    TProjectGLData& ProjectGL() const { return *m_projectGL; }
    TDetailGLData& DetailGL() const { return *m_detailGL; }
    TPriceMarginBillsData& PriceMarginBills() const { return *m_priceMarginBills; }

    // ITenderModule
    void openModule() override;
    void saveModule() override;
    void tenderEvent(TenderEvent event) override;

    // IMaterialOwner
    const TCalcDecimal& MaterialDecimal() const override;
    SqlDatabase& MainConnection() override;
    int PhaseCount() const override;
    int PhaseIndex() const override;
    int StageIndex() const override;
    bool IsDraftPhaseLocked() const override;
    bool IsPhaseReadOnly() const override;
    bool IsMeasureReadOnly() const override;
    std::optional<double> BillsGatherQuantity(int billsID) const override;
    void ForEachMeasuredBill(const std::function<void(int billsID, double gatherQuantity)>& visit) const override;
    double BillsPriceMargin(int billsID) const override;
    void RecalculateBillsPriceMargin(int billsID) override;
    void CalculateStageTotals() override;
    TProjectGLData* ProjectGLData() const override { return m_projectGL.get(); }
    TDetailGLData* DetailGLData() const override { return m_detailGL.get(); }
    TPriceMarginBillsData* PriceMarginBillsData() const override { return m_priceMarginBills.get(); }
    TProjectData* Tender() const override { return &m_tender; }
    void MaterialTotalChanged() override;

    // IMaterialHook
    double BillsMaterialDeltaSum(int billsID) const override;
    void BillsQuantityChanged(int billsID) override;
    void CalculatePriceMargin() override;

    // The material adjustment node (54) of the viewed stage takes the
    // period's adjustment of all materials as its contract amount (typed
    // amount, so the stage's sums keep it), carried through the stage's
    // change rules to its End value, its ancestors, the gather, the ledger
    // and the payment. Only while the measurement is editable and the tender
    // has materials: without any, node 54 keeps what was measured into it.
    void ApplyMaterialAdjustment();

private:
    // The viewed stage, or nullptr while none is open.
    TStageData* stage() const;
    // The viewed period's prices, the stage's adjustment and the summary.
    void loadPeriod();
    // LockedPhaseID of every material and material row as the main
    // database holds it after the lock statements.
    void takeOverLocks();

    TProjectData& m_tender;
    std::unique_ptr<TProjectGLData> m_projectGL;
    std::unique_ptr<TDetailGLData> m_detailGL;
    std::unique_ptr<TPriceMarginBillsData> m_priceMarginBills;
};

// Where the price adjustment joins the tender: open at 140, save at 80.
void AddMaterialModule(TProjectData& tender);
