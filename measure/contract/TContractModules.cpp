/*
 * Ties two lists of the main database, the contract bills and the totals per period, to the
 * opening and saving of a tender. Each module owns its data object, loads it over the tender's
 * connection and saves it only while it is open. The bills module also copies its rows into plain
 * structs for the gather. The totals module answers an event of the tender by collecting figures
 * from the viewed phase's stage and payment modules and passing them to that period's row. The
 * functions at the end attach both modules to a tender.
 */
#include "measure/contract/TContractModules.h"

#include "dataset/TndDataSet.h"
#include "measure/contract/TDealBillsData.h"
#include "measure/contract/TMainListData.h"
#include "measure/measurement/MeasureKind.h"
#include "measure/measurement/TMeasureModules.h"
#include "measure/measurement/TStageData.h"
#include "measure/payment/TPaymentModules.h"
#include "measure/payment/TPhasePayData.h"
#include "project/properties/TDecimalManager.h"
#include "project/properties/TProjProperties.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"

// ---- the signed-contract bills ---------------------------------------------------

TDealBillsModule::TDealBillsModule(TProjectData& tender)
    : m_tender(tender)
    , m_data(std::make_unique<TDealBillsData>(tender.Properties().DecimalManager().ProjectDecimal()))
{
}

TDealBillsModule::~TDealBillsModule() = default;

TDealBillsModule* TDealBillsModule::Of(const TProjectData& tender)
{
    return tender.FindModule<TDealBillsModule>();
}

void TDealBillsModule::openModule()
{
    m_data->Open(m_tender.GetConnection());
}

void TDealBillsModule::saveModule()
{
    // A list that is not open has nothing to write, so saving the tender passes it by.
    if (m_data->IsOpen())
        m_data->Save();
}

std::vector<TGatherDealBill> TDealBillsModule::GatherDealBills() const
{
    std::vector<TGatherDealBill> bills;
    if (!m_data->IsOpen())
        return bills;
    const TndDataSet& rows = m_data->nddDealBills();
    bills.reserve(static_cast<size_t>(rows.RecordCount()));
    for (int i = 0; i < rows.RecordCount(); ++i) {
        const TndDataRecord& row = *rows.Records(i);
        const auto text = [&row](const char* field) { return textOf(row.ValueByName(QLatin1String(field))); };
        const auto number = [&row](const char* field) { return floatOf(row.ValueByName(QLatin1String(field))); };
        // The braces fill the struct by position, so this order has to match the order of its
        // members. Swapping two of the numbers would still compile and would mix up, say, price
        // and quantity.
        bills.push_back(
            { text("B_Code"), text("Name"), text("Units"), number("Price"), number("Quantity"), number("TotalPrice") });
    }
    return bills;
}

// ---- the period totals -----------------------------------------------------------

TMainListModule::TMainListModule(TProjectData& tender)
    : m_tender(tender)
    , m_data(std::make_unique<TMainListData>())
{
}

TMainListModule::~TMainListModule() = default;

TMainListModule* TMainListModule::Of(const TProjectData& tender)
{
    return tender.FindModule<TMainListModule>();
}

void TMainListModule::openModule()
{
    m_data->Open(m_tender.GetConnection());
}

void TMainListModule::saveModule()
{
    if (m_data->IsOpen())
        m_data->Save();
}

void TMainListModule::tenderEvent(TenderEvent event)
{
    // The tender raises it only for the last period at its latest stage.
    if (event == TenderEvent::PhaseTotalsDue && m_data->IsOpen())
        m_data->WritePhaseTotals(m_tender.PhaseIndex(), ViewedPhaseTotals());
}

// Starts from all zeros and fills in what is available. A stage or payment module that is absent
// or closed leaves its part at 0, and tenderEvent passes those zeros on with the rest.
TPhaseTotals TMainListModule::ViewedPhaseTotals() const
{
    TPhaseTotals totals;
    TPhaseData& phase = m_tender.PhaseData();
    if (!phase.IsConnected())
        return totals;
    const TStageModule* stageModule = phase.FindModule<TStageModule>();
    const TStageData* stage = stageModule ? stageModule->Data() : nullptr;
    const TPhasePayModule* payModule = phase.FindModule<TPhasePayModule>();
    TPhasePayData* pay = payModule ? payModule->Data() : nullptr;
    // Rows by period (current, End, Pre), columns by kind (contract ... gather).
    for (const StagePeriod period : { StagePeriod::Current, StagePeriod::End, StagePeriod::Pre }) {
        // The array rows start at 0 while the enum values start at 1, so Current, End and Pre land
        // in rows 0, 1 and 2. The kinds are shifted the same way into columns 0 to 3.
        const int row = int(period) - 1;
        if (stage && stage->IsOpen()) {
            for (const MeasureKind kind : { MeasureKind::Deal, MeasureKind::Qc, MeasureKind::Pc, MeasureKind::Gather })
                totals.bills[row][int(kind) - 1] = stage->GetBillsTotal(period, kind);
            totals.jctz[row] = stage->GetNode54Value(period, MeasureKind::Gather);
        }
        // Checked apart from the stage, so payments are still taken when no stage is open. The
        // call gets the period's own number, not the shifted row.
        if (pay && pay->IsOpen())
            totals.pay[row] = pay->GetPayTotal(int(period));
    }
    return totals;
}

// ---- joining -------------------------------------------------------------------

void AddDealBillsModule(TProjectData& tender)
{
    tender.AddModule(std::make_unique<TDealBillsModule>(tender), 70, 70);
}

void AddMainListModule(TProjectData& tender)
{
    // Open and save positions differ here, 180 and 40, so the two arguments must not be swapped.
    tender.AddModule(std::make_unique<TMainListModule>(tender), 180, 40);
}
