/*
 * Ties the bills and the compile view over them into a tender's open, save and event sequences,
 * and answers their questions from the tender's state. The bills are built and opened first and
 * destroyed last, because the compile view works on their data set.
 */
#include "measure/ledger/TLedgerModules.h"

#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TBillsData.h"
#include "project/properties/TDecimalManager.h"
#include "project/properties/TProjProperties.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/tender/TenderListSummary.h"
#include "project/util/AppPaths.h"

#include <QSettings>

// Members are built in the order the class declares them, so m_bills must stay declared before
// m_compile, which takes a reference to it.
TLedgerModules::TLedgerModules(TProjectData& tender)
    : m_tender(tender)
    , m_bills(std::make_unique<TBillsData>(*this))
    , m_compile(std::make_unique<TBillsCompileData>(*this, *m_bills))
{
}

TLedgerModules::~TLedgerModules()
{
    // The compile view stands on the bills' data set.
    m_compile.reset();
    m_bills.reset();
}

void TLedgerModules::Install(TProjectData& tender)
{
    tender.AddModule(std::make_unique<TLedgerModules>(tender), kOpenProgress, kSaveProgress);
}

TLedgerModules* TLedgerModules::Of(const TProjectData& tender)
{
    return tender.FindModule<TLedgerModules>();
}

void TLedgerModules::openModule()
{
    m_bills->Open(m_tender.GetConnection());
    // The template goes in before the compile view opens, so the view starts on a filled ledger.
    if (m_tender.IsNewFile())
        m_bills->LoadTemplate();
    m_compile->Open();
    BindDecimalColumns();
}

void TLedgerModules::BindDecimalColumns()
{
    const TProjProperties& properties = m_tender.Properties();
    m_compile->BindDecimalColumns(properties.QuantityFormat(), properties.TotalPriceFormat(), properties.PriceFormat());
}

void TLedgerModules::saveModule()
{
    // Runs ahead of Save so that the flags it sets reach the table with this save.
    m_compile->FixLockFlags();
    m_bills->Save();
}

void TLedgerModules::tenderEvent(TenderEvent event)
{
    if (!m_bills->IsOpen())
        return;
    if (event == TenderEvent::PhaseAdded)
        m_bills->LockForNewPhase();
    else if (event == TenderEvent::LocksWritten)
        m_bills->TakeOverLocks();
}

RoundingDigits TLedgerModules::LedgerDigits() const
{
    return m_tender.Properties().DecimalManager().GetRoundingDigits();
}

int TLedgerModules::PhaseCount() const
{
    return m_tender.PhaseCount();
}

int TLedgerModules::OpenPhaseNumber() const
{
    // Without connected period data the tender's index is not used and 0 stands for no open
    // period.
    return m_tender.PhaseData().IsConnected() ? m_tender.PhaseIndex() : 0;
}

bool TLedgerModules::Unlocked() const
{
    return m_tender.Unlocked;
}

int TLedgerModules::GatherZJJLSelect() const
{
    return ReadGatherZJJLSelectOption();
}

void TLedgerModules::fillListSummary(TTenderListSummary& summary) const
{
    if (!m_bills->IsOpen())
        return;
    const double total = m_bills->GetBillsTotal(BillsAmount::TotalPrice);
    // The deal total is set but the second sum is added to: with a ledger total of 1000 and 200
    // already there, the summary ends with 1000 and 1200.
    summary.DealTotalPrice = total;
    summary.Deal_BGLTotalPrice += total;
}

int ReadGatherZJJLSelectOption()
{
    // The file name is appended directly, so GetExePath has to end with a separator. Text that is
    // no number reads as 0.
    const QSettings options(GetExePath() + QStringLiteral("ZazuveDor.ini"), QSettings::IniFormat);
    return options.value(QStringLiteral("Options/GatherZJJLSelect"), 0).toInt();
}
