/*
 * Loads the contract bills through a provider into a dataset and shows them in a view ordered by
 * ID. Two callbacks set up by the constructor act on edits: one numbers a new record, the other
 * rounds and range-checks a typed figure. Open has to come before records are numbered, because it
 * makes sure of the index that the numbering reads. Saving first refreshes the sort keys derived
 * from the codes.
 */
#include "measure/contract/TDealBillsData.h"

#include "dataset/TndADOProvider.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndValue.h"
#include "measure/RecordKeys.h"
#include "platform/UserInteraction.h"
#include "project/properties/TCalcDecimal.h"
#include "project/util/RoundUtils.h"
#include "project/util/UtilityLib.h"

#include <optional>

namespace
{

const QString kIdxID = QStringLiteral("idxID");
const QString kID = QStringLiteral("ID");
const QString kB_Code = QStringLiteral("B_Code");
const QString kIndexCode = QStringLiteral("IndexCode");

const char* const kViewColumns[] = { "B_Code", "Name", "Units", "Price", "Quantity", "TotalPrice" };

// Ignores case, so a column spelled differently only in case is still recognised. The value must
// not be null; setText checks that first.
bool isField(const TndValue* value, const char* name)
{
    return value->FieldName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

TDealBillsData::TDealBillsData(const TCalcDecimal& decimal)
    : m_decimal(decimal)
    , m_provider(std::make_unique<TndADOProvider>())
    , m_bills(std::make_unique<TndDataSet>(QStringLiteral("nddDealBills")))
    , m_view(std::make_unique<TndDataView>(QStringLiteral("ndvDealBills")))
{
    m_provider->SetTableName(QStringLiteral("DealBills"));
    m_bills->SetProvider(m_provider.get());
    m_view->SetDataSet(m_bills.get());
    EnableAutoID();
    m_view->OnSetText = [this](QString& text, TndDataRecord*, TndValue* value, TndViewColumn*, bool& allow) {
        setText(text, value, allow);
    };
}

TDealBillsData::~TDealBillsData()
{
    // The view refers to the dataset and the dataset to the provider, so each one goes before what
    // it uses.
    m_view.reset();
    m_bills.reset();
    m_provider.reset();
}

void TDealBillsData::Open(SqlDatabase& connection)
{
    m_provider->SetConnection(&connection);
    m_bills->Open();
    if (!m_bills->FindIndex(kIdxID))
        m_bills->AddIndex(kIdxID, kID);
    // Columns survive a Close, so they are added only the first time; a second Open would
    // otherwise show all six twice.
    if (m_view->ColumnCount() == 0) {
        for (const char* name : kViewColumns)
            m_view->Columns().Add()->SetFieldName(QLatin1String(name));
        m_view->Columns().ResolveFields();
    }
    // Names the index ensured above, so this cannot move ahead of that step.
    m_view->SetIndexName(kIdxID);
    m_view->Open();
}

void TDealBillsData::Close()
{
    m_view->Close();
    m_bills->Close();
}

bool TDealBillsData::IsOpen() const
{
    return m_bills->Active();
}

void TDealBillsData::Save()
{
    for (TndDataRecord* record : m_bills->GetRecordList()) {
        TndValue* indexCode = record->ValueByName(kIndexCode);
        const TndValue* code = record->ValueByName(kB_Code);
        if (!indexCode || !code)
            continue;
        const QString key = MakeCodeSortKey(code->AsString());
        // Writes only a key that differs, so a bill whose code is unchanged is not touched here.
        if (indexCode->AsString() != key)
            indexCode->SetAsString(key);
    }
    m_bills->Save();
}

int TDealBillsData::GetNextID() const
{
    // Gaps are not refilled: with IDs 1, 2 and 7 the next one is 8.
    return LargestKeyValue(*m_bills, kIdxID, kID) + 1;
}

void TDealBillsData::DisableAutoID()
{
    // Stays off until EnableAutoID is called; neither Open nor ClearAll turns numbering back on.
    m_bills->BeforeAddRecord = nullptr;
}

void TDealBillsData::EnableAutoID()
{
    // The flag is left unnamed and untouched, so numbering never refuses a record.
    m_bills->BeforeAddRecord = [this](TndDataRecord* record, bool&) { beforeAddRecord(record); };
}

void TDealBillsData::beforeAddRecord(TndDataRecord* record)
{
    if (TndValue* id = record->ValueByName(kID))
        id->SetAsInteger(GetNextID());
}

void TDealBillsData::ClearAll()
{
    // At once: one by one, each delete would move every record after it.
    m_bills->DeleteAll();
}

// Walks the records one by one with an exact, case-sensitive comparison, so the cost grows with
// the list.
TndDataRecord* TDealBillsData::LocateByB_Code(const QString& code) const
{
    for (int i = 0; i < m_bills->RecordCount(); ++i) {
        TndDataRecord* record = m_bills->Records(i);
        const TndValue* value = record->ValueByName(kB_Code);
        if (value && value->AsString() == code)
            return record;
    }
    return nullptr;
}

void TDealBillsData::setText(QString& text, TndValue* value, bool& allow)
{
    if (!value)
        return;
    value->CheckTypedNumber(text);
    const RoundingDigits digits = m_decimal.GetRoundingDigits();
    // Text that yields no number counts as 0.
    const double number = ParseNumberText(text).value_or(0);
    std::optional<TenderFigure> figure;
    double rounded = number;
    if (isField(value, "Price")) {
        figure = TenderFigure::Price;
        rounded = RoundPrice(digits, number);
    } else if (isField(value, "Quantity")) {
        figure = TenderFigure::Quantity;
        rounded = RoundQuantity(digits, number);
    } else if (isField(value, "TotalPrice")) {
        figure = TenderFigure::Amount;
        rounded = RoundTotalPrice(digits, number);
    }
    // Code, name and unit columns match none of the three names, so their text stays as typed.
    if (!figure)
        return;
    // The same range as every other list of the tender: a figure the digits
    // cannot hold is never stored.
    if (const QString error = FigureRangeError(*figure, digits, rounded); !error.isEmpty()) {
        RejectWithError(allow, error);
        // Leaves before the text is replaced by the rounded figure.
        return;
    }
    // Hands back the same rounded figure that passed the range check. With two price digits, a
    // typed 12.344 becomes 12.34.
    text = FloatToText(rounded);
}
