/*
 * Ties the payment data objects to the life of a tender and its periods. Each module owns one data
 * object, passes open, save and events on to it, and answers its questions from the tender or the
 * period. The tender's items are the base: the period module looks them up when it opens and
 * calculates its rows against them, and the final amounts are joined only if the items module is
 * found. Until a data object is open, saves and events leave it alone, so a partly opened tender
 * can pass through the same calls.
 */
#include "measure/payment/TPaymentModules.h"

#include "dataset/TndDataSet.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/payment/PaymentColumns.h"
#include "measure/payment/PaymentValues.h"
#include "measure/payment/TDealPayFinalData.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPhasePayData.h"
#include "platform/UserInteraction.h"
#include "project/properties/TDecimalManager.h"
#include "project/properties/TProjProperties.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/util/DealPaymentText.h"

using namespace PaymentValues;

// ---- the tender's payment items ------------------------------------------------

TDealPaymentModule::TDealPaymentModule(TProjectData& tender)
    : m_tender(tender)
    , m_data(std::make_unique<TDealPaymentData>(*this))
{
}

TDealPaymentModule::~TDealPaymentModule() = default;

void TDealPaymentModule::openModule()
{
    m_data->Open(m_tender.GetConnection());
    // The amount columns show the payment digits (and follow their changes).
    TDecimalColumnViews views;
    views.dealPayment = &m_data->ndvDealPayment();
    m_tender.Properties().DecimalManager().BindColumns(views);
    // An existing tender whose item table is empty stays empty; the default items are offered to a
    // new file only.
    if (!m_tender.IsNewFile())
        return;
    try {
        m_data->LoadDefaultsIfEmpty();
    } catch (const EDealPaymentFile& error) {
        // A new tender opens without default items; they can be added by hand.
        m_tender.Log(QStringLiteral("Load Deal Payment --> Error: %1").arg(error.detail()));
        ShowWarning(error.userMessage() + QStringLiteral("\n新标段暂无默认合同支付项，可手工添加。"));
    }
}

void TDealPaymentModule::EnsureItemsOpen()
{
    // Items already loaded are kept, so this may be called before each use. It only opens the
    // data: unlike openModule it binds no columns and loads no defaults.
    if (!m_data->IsOpen())
        m_data->Open(m_tender.GetConnection());
}

void TDealPaymentModule::saveModule()
{
    if (m_data->IsOpen())
        m_data->Save();
}

void TDealPaymentModule::tenderEvent(TenderEvent event)
{
    // Both events handled below work on loaded items. An event that comes earlier is dropped, not
    // kept for later.
    if (!m_data->IsOpen())
        return;
    if (event == TenderEvent::ViewsRelink)
        m_data->LinkPhasePay();
    else if (event == TenderEvent::LocksWritten)
        takeOverLocks();
}

void TDealPaymentModule::takeOverLocks()
{
    for (TndDataRecord* item : m_data->nddDealPayment().GetRecordList()) {
        valueOf(*item, DealPaymentColumns::kLocked).SetAsBoolean(true);
        // The formula flag is set only where there is a formula; an item without one keeps the
        // flag it had. Neither flag is ever cleared here.
        if (!textOf(*item, DealPaymentColumns::kFormula).isEmpty())
            valueOf(*item, DealPaymentColumns::kLockedFormula).SetAsBoolean(true);
    }
}

double TDealPaymentModule::ContractPrice() const
{
    return m_tender.Properties().ContractPrice();
}

double TDealPaymentModule::StartedSubsist() const
{
    return m_tender.Properties().StartedSubsist();
}

double TDealPaymentModule::MaterialSubsist() const
{
    return m_tender.Properties().MaterialSubsist();
}

int TDealPaymentModule::PhaseCount() const
{
    return m_tender.PhaseCount();
}

int TDealPaymentModule::AuditStatus() const
{
    return m_tender.Properties().GetAuditStatus();
}

int TDealPaymentModule::PhaseIndex() const
{
    return m_tender.PhaseIndex();
}

bool TDealPaymentModule::IsHistoryPhase() const
{
    return m_tender.IsHistoryPhase();
}

bool TDealPaymentModule::IsMeasureReadOnly() const
{
    return m_tender.IsMeasureReadOnly();
}

const TCalcDecimal& TDealPaymentModule::DealPayDecimal() const
{
    return m_tender.Properties().DecimalManager().DealPayDecimal();
}

double TDealPaymentModule::LedgerBillsTotal(BillsAmount kind)
{
    const TLedgerModules* ledger = TLedgerModules::Of(m_tender);
    // A tender without the ledger module has a total of 0 instead of an error.
    return ledger ? ledger->BillsData().GetBillsTotal(kind) : 0;
}

IPaymentPeriod* TDealPaymentModule::ViewedPeriod()
{
    TPhaseData& phase = m_tender.PhaseData();
    // Callers must expect nullptr, both while the viewed period is not connected and when it has
    // no payment module.
    if (!phase.IsConnected())
        return nullptr;
    return phase.FindModule<TPhasePayModule>();
}

TPhasePayData* TDealPaymentModule::PhasePayData()
{
    TPhaseData& phase = m_tender.PhaseData();
    const TPhasePayModule* module = phase.IsConnected() ? phase.FindModule<TPhasePayModule>() : nullptr;
    // There are three ways to nullptr: the period is not connected, it has no payment module, or
    // that module has not made its data yet.
    return module ? module->Data() : nullptr;
}

// ---- final amounts per period ----------------------------------------------------

TDealPayFinalModule::TDealPayFinalModule(TProjectData& tender, IPaymentOwner& payment)
    : m_tender(tender)
    , m_data(std::make_unique<TDealPayFinalData>(payment))
{
}

TDealPayFinalModule::~TDealPayFinalModule() = default;

void TDealPayFinalModule::openModule()
{
    m_data->Open(m_tender.GetConnection());
}

void TDealPayFinalModule::saveModule()
{
    if (m_data->IsOpen())
        m_data->Save();
}

void TDealPayFinalModule::tenderEvent(TenderEvent event)
{
    // The amounts are written only if the data is open when the event comes; nothing makes up for
    // a missed event.
    if (event == TenderEvent::DealPayFinalDue && m_data->IsOpen())
        m_data->UpdateCurrentPhase();
}

// ---- a period's payment items ----------------------------------------------------

TPhasePayModule::TPhasePayModule(TPhaseData& phase)
    : m_phase(phase)
{
}

TPhasePayModule::~TPhasePayModule() = default;

void TPhasePayModule::openModule(bool)
{
    // The data object is made at the first open and used again at later ones. In a tender without
    // the items module it stays null, which is why the other methods test m_data before they use
    // it.
    if (!m_data) {
        TDealPaymentModule* items = m_phase.Owner().FindModule<TDealPaymentModule>();
        if (!items)
            return;
        // Without its payment rows a period opened by an exchange would add
        // an audit round whose payment is empty.
        items->EnsureItemsOpen();
        // The module serves the data as its period and the items module as its tender, so both
        // must outlive the data object.
        m_data = std::make_unique<TPhasePayData>(*this, *items);
    }
    m_data->Open(m_phase.GetConnection());
}

void TPhasePayModule::saveModule(bool)
{
    if (m_data && m_data->IsOpen())
        m_data->Save();
}

void TPhasePayModule::auditAdded()
{
    if (m_data && m_data->IsOpen())
        m_data->CopyPreviousStage();
}

void TPhasePayModule::initFromPreviousPhase(const QString& plainCopy, int previousAuditCount)
{
    if (!m_data || !m_data->IsOpen())
        return;
    // The order matters: the copy brings in the previous amounts and formulas that the calculation
    // reads. If the copy throws, nothing is calculated.
    m_data->CopyFromPreviousPhase(plainCopy, previousAuditCount);
    m_data->CalculateAll();
}

void TPhasePayModule::CalculateAll()
{
    if (m_data && m_data->IsOpen())
        m_data->CalculateAll();
}

void TPhasePayModule::StageValueChanged(const TStageValueChange&)
{
    // The change itself is not looked at. CalculateDependents compares the totals with those it
    // read last and finds out by itself which have moved.
    if (m_data && m_data->IsOpen())
        m_data->CalculateDependents();
}

SqlDatabase& TPhasePayModule::GetConnection()
{
    return m_phase.GetConnection();
}

bool TPhasePayModule::IsConnected() const
{
    return m_phase.IsConnected();
}

int TPhasePayModule::StageIndex() const
{
    return m_phase.StageIndex();
}

int TPhasePayModule::GetAuditCount() const
{
    return m_phase.GetAuditCount();
}

bool TPhasePayModule::IsReadOnly() const
{
    return m_phase.IsReadOnly();
}

bool TPhasePayModule::IsViewedPeriod() const
{
    // Compares the objects, not period numbers: a second object opened for the same period does
    // not count as the viewed one.
    return &m_phase.Owner().PhaseData() == &m_phase;
}

double TPhasePayModule::StageBillsTotal(StagePeriod period, MeasureKind kind)
{
    const IStageTotals* stage = stageTotals();
    return stage ? stage->GetBillsTotal(period, kind) : 0;
}

double TPhasePayModule::ChapterGatherTotal(int chapter)
{
    const IStageTotals* stage = stageTotals();
    return stage ? stage->GetChapterGatherTotal(chapter) : 0;
}

// The period's stage module joins it before this one and leaves after it:
// once found it stays.
const IStageTotals* TPhasePayModule::stageTotals()
{
    // A search that finds nothing is repeated at the next call; until it succeeds the totals above
    // are 0.
    if (!m_stageTotals)
        m_stageTotals = m_phase.FindModule<IStageTotals>();
    return m_stageTotals;
}

// ---- joining -------------------------------------------------------------------

void AddDealPaymentModule(TProjectData& tender)
{
    tender.AddModule(std::make_unique<TDealPaymentModule>(tender), 80, 40);
}

void AddDealPayFinalModule(TProjectData& tender)
{
    TDealPaymentModule* payment = tender.FindModule<TDealPaymentModule>();
    // AddDealPaymentModule must have run for this tender before; otherwise the final amounts are
    // left out without a message.
    if (!payment)
        return;
    tender.AddModule(std::make_unique<TDealPayFinalModule>(tender, *payment), 180, 40);
}

void AddPhasePayModule(TPhaseData& phase)
{
    phase.AddModule(std::make_unique<TPhasePayModule>(phase), 160, 150);
}
