/*
 * Joins the measurement to a tender and the viewed stage to a period. The tender's module owns the
 * measurement built on the ledger's bills and tree, and reacts to tender events by linking,
 * unlinking or recalculating. The period's module owns the open stage and replaces it when another
 * stage is viewed. The tender side looks the stage up anew through StageData on each use instead
 * of keeping a pointer, so a replaced stage is not reached through an old one.
 */
#include "measure/TMeasureModules.h"

#include "dataset/TndIDTree.h"
#include "measure/TBillsCompileData.h"
#include "measure/TBillsData.h"
#include "measure/TBillsMeasureData.h"
#include "measure/TLedgerModules.h"
#include "measure/TPaymentModules.h"
#include "measure/TStageData.h"
#include "project/CommonUtils.h"
#include "project/TBillsIDTree.h"
#include "project/TDecimalManager.h"
#include "project/TPhaseData.h"
#include "project/TProjProperties.h"
#include "project/TProjectData.h"

// ---- the tender's measurement --------------------------------------------------

TMeasureModule::TMeasureModule(TProjectData& tender)
    : m_tender(tender)
{
    // A tender without a ledger leaves m_measure null, which is why opening, events and the
    // recalculation check test it first.
    if (TLedgerModules* ledger = TLedgerModules::Of(tender))
        m_measure
            = std::make_unique<TBillsMeasureData>(*this, ledger->BillsData().nddBills(), ledger->CompileData().Tree());
}

TMeasureModule::~TMeasureModule() = default;

TMeasureModule* TMeasureModule::Of(const TProjectData& tender)
{
    return tender.FindModule<TMeasureModule>();
}

void TMeasureModule::openModule()
{
    if (m_measure)
        m_measure->Open();
}

void TMeasureModule::tenderEvent(TenderEvent event)
{
    // Events that arrive before openModule has opened the measurement are dropped, so the handlers
    // below may use m_measure without a test.
    if (!m_measure || !m_measure->IsOpen())
        return;
    switch (event) {
    case TenderEvent::ViewsRelink:
    case TenderEvent::NewPhaseInitialised:
        linkStage();
        break;
    case TenderEvent::PhaseClosing:
        unlinkStage();
        break;
    case TenderEvent::RecalculateAll:
        RecalculateAll();
        break;
    case TenderEvent::RecalculationCheck:
        recalculateIfNeeded();
        break;
    default:
        break;
    }
}

void TMeasureModule::linkStage()
{
    TStageData* stage = StageData();
    TLedgerModules* ledger = TLedgerModules::Of(m_tender);
    TStageModule* module = m_tender.PhaseData().FindModule<TStageModule>();
    // Set before the early return, so that without an open stage the ledger gets nullptr instead
    // of keeping a former link.
    if (ledger)
        ledger->SetStageLink(stage ? module : nullptr);
    if (!stage)
        return;
    m_measure->LinkStage();
    m_measure->LinkStageRecords();
}

void TMeasureModule::unlinkStage()
{
    // Undoes linkStage while the period is closing, so that neither the tree nodes nor the ledger
    // keep pointing into its stage.
    m_measure->ClearStageRecordLinks();
    if (TLedgerModules* ledger = TLedgerModules::Of(m_tender))
        ledger->SetStageLink(nullptr);
}

void TMeasureModule::RecalculateAll()
{
    // The order follows the data: the ledger's figures first, then the stage's totals, then the
    // added values. Payments come last because their formulas can draw on the stage's totals.
    if (TLedgerModules* ledger = TLedgerModules::Of(m_tender))
        ledger->CompileData().CalculateAll();
    // The materials' price margin ("价差计算") joins here.
    if (TStageData* stage = StageData())
        stage->CalculateXmjTotals();
    m_measure->CalculateAddValues();
    if (IPhasePayHook* pay = PhasePay())
        pay->CalculateAll();
    // The other measured items join here.
}

bool TMeasureModule::NeedsRecalculation() const
{
    if (!m_measure || !StageData())
        return false;
    const TndIDTreeNode* root = m_measure->Tree().Root();
    // Only the top-level nodes are tested, and the first one whose totals disagree settles the
    // answer. Without an open stage there is nothing to compare.
    for (const TndIDTreeNode* node : root->Children())
        if (!m_measure->CheckNodeTotals(node))
            return true;
    return false;
}

void TMeasureModule::recalculateIfNeeded()
{
    if (!NeedsRecalculation())
        return;
    // The progress window closes also when the calculation fails.
    struct ProgressHint {
        ProgressHint() { ShowProgressHint(QStringLiteral("检查到有需要计算的清单，请稍候..."), 0, QString(), 0); }
        ~ProgressHint() { CloseProgressHint(); }
    } hint;
    m_tender.RecalculateAll();
}

void TMeasureModule::SpreadGatherZJJL(TndIDTreeNode* node, TndIDTree& tree)
{
    if (TLedgerModules* ledger = TLedgerModules::Of(m_tender))
        ledger->BillsData().SpreadGatherZJJL(node, tree);
}

RoundingDigits TMeasureModule::MeasureDigits() const
{
    return m_tender.Properties().DecimalManager().GetRoundingDigits();
}

bool TMeasureModule::SameTotalPrice(double a, double b) const
{
    return m_tender.Properties().DecimalManager().ProjectDecimal().TotalPrice().SameValue(a, b);
}

bool TMeasureModule::IsPhaseConnected() const
{
    return m_tender.PhaseData().IsConnected();
}

bool TMeasureModule::IsLatestStage() const
{
    return m_tender.PhaseData().IsLatestStage();
}

bool TMeasureModule::IsMeasureReadOnly() const
{
    return m_tender.IsMeasureReadOnly();
}

TStageData* TMeasureModule::StageData() const
{
    TPhaseData& phase = m_tender.PhaseData();
    // Null covers every unusable case, namely no connected period, no stage module, or a stage not
    // yet open, so callers need a single test.
    const TStageModule* module = phase.IsConnected() ? phase.FindModule<TStageModule>() : nullptr;
    TStageData* stage = module ? module->Data() : nullptr;
    return stage && stage->IsOpen() ? stage : nullptr;
}

IPhasePayHook* TMeasureModule::PhasePay() const
{
    TPhaseData& phase = m_tender.PhaseData();
    return phase.IsConnected() ? phase.FindModule<TPhasePayModule>() : nullptr;
}

// ---- a period's viewed stage ---------------------------------------------------

TStageModule::TStageModule(TPhaseData& phase)
    : m_phase(phase)
{
}

TStageModule::~TStageModule() = default;

void TStageModule::openModule(bool basic)
{
    // A basic open leaves the stage out, and saveModule skips it in the same way.
    if (!basic)
        openViewedStage();
}

void TStageModule::openViewedStage()
{
    TMeasureModule* owner = TMeasureModule::Of(m_phase.Owner());
    if (!owner)
        return;
    // The old stage is released before the new one is built, so the two are never held together.
    // Unsaved edits must be written beforehand, as stageChanged does.
    m_stage.reset();
    m_stage = std::make_unique<TStageData>(*owner);
    m_stage->SetTableName(TPhaseData::GetStageTableName(m_phase.StageIndex()));
    m_stage->Open(m_phase.GetConnection());
}

void TStageModule::saveModule(bool basic)
{
    if (!basic && m_stage && m_stage->IsOpen())
        m_stage->Save();
}

void TStageModule::stageChanged()
{
    // Saves the stage under the table name it was opened with; openViewedStage then takes the name
    // from the current StageIndex.
    if (m_stage && m_stage->IsOpen())
        m_stage->Save();
    openViewedStage();
}

void TStageModule::initFromPreviousPhase(const QString&, int previousAuditCount)
{
    // The period object keeps the previous period attached as "prevphase"
    // while this runs.
    if (m_stage && m_stage->IsOpen())
        m_stage->CopyFromPreviousPhase(TPhaseData::GetStageTableName(previousAuditCount), QStringLiteral("prevphase"));
}

double TStageModule::GetBillsTotal(int period, int kind) const
{
    // 0 also stands for a stage that is not open, so a caller cannot tell that case from a real
    // total of zero.
    return m_stage && m_stage->IsOpen() ? m_stage->GetBillsTotal(period, kind) : 0;
}

double TStageModule::GetChapterGatherTotal(int chapter) const
{
    return m_stage && m_stage->IsOpen() ? m_stage->GetChapterGatherTotal(chapter) : 0;
}

void TStageModule::DeleteBillsRecord(int billsID)
{
    if (m_stage && m_stage->IsOpen())
        m_stage->DeleteBillsRecord(billsID);
}

// ---- joining -------------------------------------------------------------------

void AddMeasureModule(TProjectData& tender)
{
    // The measurement is built on the ledger's bills and tree, so the ledger module has to be in
    // the tender before this call.
    if (TLedgerModules::Of(tender))
        tender.AddModule(std::make_unique<TMeasureModule>(tender), TLedgerModules::kOpenProgress, -1);
}

void AddStageModule(TPhaseData& phase)
{
    phase.AddModule(std::make_unique<TStageModule>(phase), 140, 80);
}
