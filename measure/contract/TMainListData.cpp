/*
 * Keeps a row of totals for each period in a dataset loaded through a provider. Writing totals
 * finds the period's row through the index that Open ensures, adds a row if there is none, and
 * copies the figures into columns named by the tables below. Saving is a separate call.
 */
#include "measure/contract/TMainListData.h"

#include "dataset/TndADOProvider.h"
#include "dataset/TndDataSet.h"
#include "project/records/TMeasureBaseRecord.h"

namespace
{

const QString kIdxPhaseID = QStringLiteral("idxPhaseID");
const QString kPhaseID = QStringLiteral("PhaseID");

// The bills columns by period (current, End, Pre) and kind.
const char* const kBillsColumns[3][4] = {
    { "DealTotalPrice", "QcTotalPrice", "PcTotalPrice", "GatherTotalPrice" },
    { "EndDealTotalPrice", "EndQcTotalPrice", "EndPcTotalPrice", "EndGatherTotalPrice" },
    { "PreDealTotalPrice", "PreQcTotalPrice", "PrePcTotalPrice", "PreGatherTotalPrice" },
};
// Both lists follow the period order of kBillsColumns, because one loop index serves all three;
// reordering one alone would put figures under the wrong period.
const char* const kPayColumns[3] = { "PhasePay", "EndPhasePay", "PrePhasePay" };
const char* const kJctzColumns[3] = { "JCTZ", "EndJCTZ", "PreJCTZ" };

void put(TndDataRecord& row, const char* column, double value)
{
    TMeasureBaseRecord::UpdateFloatValue(row.ValueByName(QLatin1String(column)), value);
}

} // namespace

TMainListData::TMainListData()
    : m_provider(std::make_unique<TndADOProvider>())
    , m_rows(std::make_unique<TndDataSet>(QStringLiteral("nddMainDataList")))
{
    m_provider->SetTableName(QStringLiteral("MainDataList"));
    m_rows->SetProvider(m_provider.get());
}

TMainListData::~TMainListData()
{
    // The dataset holds a plain pointer to the provider, so it goes first.
    m_rows.reset();
    m_provider.reset();
}

void TMainListData::Open(SqlDatabase& connection)
{
    m_provider->SetConnection(&connection);
    m_rows->Open();
    if (!m_rows->FindIndex(kIdxPhaseID))
        m_rows->AddIndex(kIdxPhaseID, kPhaseID);
}

void TMainListData::Close()
{
    m_rows->Close();
}

bool TMainListData::IsOpen() const
{
    return m_rows->Active();
}

void TMainListData::Save()
{
    m_rows->Save();
}

TndDataRecord* TMainListData::GetPhaseRecord(int phaseID)
{
    if (TndDataRecord* row = m_rows->FindKey(kIdxPhaseID, phaseID))
        return row;
    TndDataRecord* row = m_rows->AddRecord(true);
    // Adding can fail, so callers have to expect a null row.
    if (!row)
        return nullptr;
    // The key is set before EndUpdate, so the new row already carries its PhaseID when the update
    // ends.
    row->ValueByName(kPhaseID)->SetAsInteger(phaseID);
    row->EndUpdate();
    return row;
}

void TMainListData::WritePhaseTotals(int phaseID, const TPhaseTotals& totals)
{
    TndDataRecord* row = GetPhaseRecord(phaseID);
    if (!row)
        return;
    for (int period = 0; period < 3; ++period) {
        // Array position picks the column: period 1 with kind 2 goes to EndPcTotalPrice.
        for (int kind = 0; kind < 4; ++kind)
            put(*row, kBillsColumns[period][kind], totals.bills[period][kind]);
        put(*row, kPayColumns[period], totals.pay[period]);
        put(*row, kJctzColumns[period], totals.jctz[period]);
    }
}
