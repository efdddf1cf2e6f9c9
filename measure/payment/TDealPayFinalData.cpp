/*
 * Keeps a table of amounts keyed by period and payment item, and refreshes the rows of the last
 * period. Open connects the provider and makes sure of the index FindRecord searches; until then
 * FindRecord gives nullptr and UpdateCurrentPhase does nothing. UpdateCurrentPhase copies amounts
 * from the viewed period's payment rows into this table, and leaves calling Save to its caller.
 */
#include "measure/payment/TDealPayFinalData.h"

#include "dataset/TndADOProvider.h"
#include "dataset/TndDataSet.h"
#include "measure/payment/IPaymentOwner.h"
#include "measure/payment/PaymentColumns.h"
#include "measure/payment/PaymentValues.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPhasePayData.h"

using namespace PaymentValues;

using namespace DealPayFinalColumns;

namespace
{

const QString kIndexKey = QStringLiteral("idxKey");

} // namespace

TDealPayFinalData::TDealPayFinalData(IPaymentOwner& tender)
    : m_tender(tender)
    , m_provider(std::make_unique<TndADOProvider>())
    , m_rows(std::make_unique<TndDataSet>(QStringLiteral("nddDealPayFinal")))
{
    m_provider->SetTableName(DealPayFinalColumns::kTable);
    m_rows->SetProvider(m_provider.get());
}

// The data set was given a raw pointer to the provider, so it has to go first.
TDealPayFinalData::~TDealPayFinalData()
{
    m_rows.reset();
    m_provider.reset();
}

void TDealPayFinalData::Open(SqlDatabase& connection)
{
    m_provider->SetConnection(&connection);
    m_rows->Open();
    // The column order of the index is the order in which FindRecord passes its key values: period
    // first, then item. Change both together.
    if (!m_rows->FindIndex(kIndexKey))
        m_rows->AddIndex(kIndexKey, kPhaseID + QLatin1Char(';') + kDealID);
}

bool TDealPayFinalData::IsOpen() const
{
    return m_rows->Active();
}

void TDealPayFinalData::Save()
{
    m_rows->Save();
}

void TDealPayFinalData::Close()
{
    m_rows->Close();
}

TndDataRecord* TDealPayFinalData::FindRecord(int phaseID, int dealID) const
{
    if (!m_rows->Active())
        return nullptr;
    return m_rows->FindKey(kIndexKey, QVariantList { phaseID, dealID });
}

void TDealPayFinalData::UpdateCurrentPhase()
{
    const int phase = m_tender.PhaseIndex();
    IPaymentPeriod* period = m_tender.ViewedPeriod();
    TPhasePayData* pay = m_tender.PhasePayData();
    // Period indexes count from 1 here, so with 4 periods only index 4 passes. An earlier period,
    // or an earlier stage of the last one, leaves the stored rows untouched.
    if (!m_rows->Active() || m_tender.PhaseCount() <= 0 || phase != m_tender.PhaseCount() || !period || !pay
        || !pay->IsOpen() || period->StageIndex() != period->GetAuditCount())
        return;
    const int stage = period->GetAuditCount();
    // The stage picks the column names below, so it must lie in 0 to kStageCount - 1.
    if (stage < 0 || stage >= TPhasePayData::kStageCount)
        return;
    for (const TndDataRecord* item : m_tender.DealPaymentData().nddDealPayment().GetRecordList()) {
        const int dealID = intOf(*item, DealPaymentColumns::kID);
        TndDataRecord* row = FindRecord(phase, dealID);
        if (!row) {
            row = m_rows->AddRecord(true);
            valueOf(*row, kPhaseID).SetAsInteger(phase);
            valueOf(*row, kDealID).SetAsInteger(dealID);
            row->EndUpdate();
        }
        // An item without a row in the period's payment table keeps the amounts its final row
        // already has; a row just added stays without amounts.
        if (const TndDataRecord* payRow = pay->FindRecord(dealID)) {
            valueOf(*row, kTotalPrice).SetAsFloat(floatOf(*payRow, TPhasePayData::TotalPriceField(stage)));
            valueOf(*row, kEndTotalPrice).SetAsFloat(floatOf(*payRow, TPhasePayData::EndTotalPriceField(stage)));
            valueOf(*row, kPreTotalPrice).SetAsFloat(floatOf(*payRow, TPhasePayData::PreTotalPriceField(stage)));
        }
    }
}
