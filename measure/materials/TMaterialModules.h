#pragma once

#include "measure/materials/IMaterialOwner.h"
#include "measure/measurement/IStageHooks.h"
#include "project/tender/ITenderModule.h"

#include <memory>

class TMeasureConductor;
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
    std::optional<double> MaterialAdjustmentTotal() const override;
    void CalculatePriceMargin() override;

private:
    // The viewed stage, or nullptr while none is open.
    TStageData* stage() const;
    // The viewed period's prices, the stage's adjustment and the summary.
    void loadPeriod();
    // LockedPhaseID of every material and material row as the main
    // database holds it after the lock statements.
    void takeOverLocks();

    // The measurement's conductor, which runs a change of the stage;
    // nullptr while the measurement is not open.
    TMeasureConductor* conductor() const;

    TProjectData& m_tender;
    // A measured quantity is being followed: the conductor carries the
    // materials' adjustment into node 54 itself afterwards.
    bool m_inQuantityChange = false;
    std::unique_ptr<TProjectGLData> m_projectGL;
    std::unique_ptr<TDetailGLData> m_detailGL;
    std::unique_ptr<TPriceMarginBillsData> m_priceMarginBills;
};

// Where the price adjustment joins the tender: open at 140, save at 80.
void AddMaterialModule(TProjectData& tender);
