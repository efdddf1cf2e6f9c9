/*
 * Resolves a view's cells to values or text and carries edits made through the view down to the
 * data set. A cell's value belongs either to the row's own record or, for a lookup column, to a
 * record located in another data set. The text getters format that value and then let OnGetText
 * replace the result. Typing, inserting and deleting hold a Routing on the stack, which outlives
 * the call only while the record's edit bracket is open.
 */
#include "dataset/TndDataView.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndFormat.h"
#include "dataset/TndIndex.h"
#include "dataset/TndValue.h"

#include "dataset/TndDataViewRouting.h"

#include <algorithm>
#include <climits>

// Cells, and the edits that go through the view: typed texts, inserted,
// deleted and exchanged records.

// ---------------------------------------------------------------- cells

TndValue* TndDataView::GetCellValue(int row, int col, bool& notFound) const
{
    notFound = false;
    TndDataRecord* record = Records(row);
    const TndViewColumn* column = GetColumn(col);
    if (!record || !column)
        return nullptr;
    if (!column->IsLookup()) {
        const TndField* field = column->Field();
        if (!field)
            return nullptr;
        TndValue* value = record->Values(field->Index());
        // The slot at the field's index counts only if it belongs to that very field. A record
        // laid out by an earlier field list can hold another field there, and then the name
        // decides.
        return value && value->Field() == field ? value : record->ValueByName(column->FieldName());
    }
    const TndDataSet* lookup = column->LookupDataSet();
    if (!lookup || !lookup->Active())
        return nullptr;
    const QVariant keys = record->GetFieldValues(column->KeyFields());
    const TndDataRecord* found = lookup->Locate(column->LookupKeyFields(), keys);
    if (!found) {
        // Set only when an active lookup data set has no record for the row's keys. Other null
        // results leave it false, and SetCellText depends on that difference before raising
        // OnNeedLookupRecord.
        notFound = true;
        return nullptr;
    }
    const TndField* result = column->LookupResult();
    TndValue* value = found->Values(result->Index());
    return value && value->Field() == result ? value : found->ValueByName(result->FieldName());
}

QString TndDataView::FormatValue(const TndViewColumn* column, const TndValue* value, bool display) const
{
    if (!value || value->IsNull())
        return QString();
    const QString& pattern = display ? column->DisplayFormat() : column->EditFormat();
    if (pattern.isEmpty())
        return value->AsString();
    switch (value->DataType()) {
    case TndFieldType::Smallint:
    case TndFieldType::Integer:
    case TndFieldType::Word:
        return TndFormat::formatFloat(pattern, value->AsInteger());
    case TndFieldType::Float:
        return TndFormat::formatFloat(pattern, value->AsFloat());
    case TndFieldType::Currency:
    case TndFieldType::BCD:
        return TndFormat::formatCurrency(pattern, value->AsCurrency().scaled);
    case TndFieldType::DateTime:
        return TndFormat::formatDateTime(pattern, value->AsDateTime());
    case TndFieldType::FMTBcd:
        // The decimal reaches the formatter as text, without passing through a floating-point
        // number.
        return TndFormat::formatDecimalText(pattern, value->AsBCD().toString());
    default:
        return value->AsString();
    }
}

QString TndDataView::GetDisplayText(int row, int col) const
{
    TndViewColumn* column = GetColumn(col);
    if (!column)
        return QString();
    bool notFound = false;
    TndValue* value = GetCellValue(row, col, notFound);
    QString text = FormatValue(column, value, true);
    TndDataRecord* record = Records(row);
    // The handler also runs for a null value, so it can supply text for an empty cell or an
    // unmatched lookup.
    if (record && !record->IsEventLocked() && OnGetText)
        OnGetText(text, record, value, column, true);
    return text;
}

QString TndDataView::GetEditText(int row, int col) const
{
    TndViewColumn* column = GetColumn(col);
    if (!column)
        return QString();
    bool notFound = false;
    TndValue* value = GetCellValue(row, col, notFound);
    QString text = FormatValue(column, value, false);
    TndDataRecord* record = Records(row);
    if (record && !record->IsEventLocked() && OnGetText)
        OnGetText(text, record, value, column, false);
    return text;
}

void TndDataView::SetCellText(int row, int col, const QString& text)
{
    if (!m_dataSet)
        return;
    // Starts without a record because the record to route is known only once the cell is resolved.
    // If there is no value, the routing ends with this call.
    Routing routing(m_dataSet, this, nullptr);
    bool notFound = false;
    TndValue* value = GetCellValue(row, col, notFound);
    if (value) {
        routing.setRecord(value->DataRecord());
        routing.keepWhileOpen(value->DataRecord());
    }
    TndDataRecord* rowRecord = Records(row);
    TndViewColumn* column = GetColumn(col);
    // A copy, because OnSetText may rewrite it; OnNeedLookupRecord then gets the rewritten text.
    QString typed = text;
    setText(value, rowRecord, column, typed);
    if (!value && notFound && column && column->IsLookup() && OnNeedLookupRecord)
        OnNeedLookupRecord(rowRecord, column, typed);
}

void TndDataView::setText(TndValue* value, TndDataRecord* rowRecord, TndViewColumn* column, QString& text)
{
    const bool handlerMayRun = OnSetText && !(rowRecord && rowRecord->IsEventLocked());
    bool allow = true;
    if (!value) {
        if (handlerMayRun)
            OnSetText(text, rowRecord, nullptr, column, allow);
        return;
    }
    // Copied before the handler runs, since the handler may change the value itself and the
    // assignment below compares with the data from before the edit.
    const TndValueData before = value->CurrentData();
    // A lookup cell edits a record of the lookup data set: its events come to
    // this view as well for the duration.
    TndDataRecord* valueRecord = value->DataRecord();
    TndDataSet* lookupDataSet = valueRecord != rowRecord ? valueRecord->DataSet() : nullptr;
    std::unique_ptr<Routing> lookupRouting;
    // When the lookup data set is the view's own, the routing made by SetCellText already covers
    // the value's record, so a second one is not needed.
    if (lookupDataSet && lookupDataSet != m_dataSet) {
        lookupRouting = std::make_unique<Routing>(lookupDataSet, this, valueRecord);
        lookupRouting->keepWhileOpen(valueRecord);
    }
    value->KeepStoredValue();
    if (handlerMayRun)
        OnSetText(text, rowRecord, value, column, allow);
    // A refusal only stops the typed text from being assigned; what the handler wrote to the value
    // itself is not undone here.
    if (!allow)
        return;
    value->CheckTypedNumber(text);
    value->AssignTextComparedTo(text, before);
}

// ---------------------------------------------------------------- inserting and deleting

TndDataRecord* TndDataView::InsertRecord(int index, bool beginUpdate)
{
    if (!m_dataSet)
        return nullptr;
    Routing routing(m_dataSet, this, nullptr);
    std::unique_ptr<TndDataRecord> created = m_dataSet->CreateRecord();
    TndDataRecord* record = created.get();
    routing.setRecord(record);
    // With beginUpdate the pending level is one above the present one, so level 0 gives 1.
    // Otherwise INT_MAX holds the place until the bracket closes below and the level returns to 0.
    record->SetPendingNewLevel(beginUpdate ? record->UpdateLevel() + 1 : INT_MAX);
    record->BeginUpdate();
    m_dataSet->InitNewRecord(record);
    if (m_dataSet->InternalAddRecord(std::move(created), false) < 0)
        return nullptr; // refused: the record is gone
    // Set only after the record was accepted. Any earlier, a refusal would make the Routing
    // destructor call InUpdate on a destroyed record.
    routing.keepWhileOpen(record);

    m_insertRow = m_currentIndex;
    m_insertRecord = Current();
    if (m_active) {
        // The requested position counts only with an index; without one the record goes to the
        // end.
        if (m_index)
            m_rows.Insert(index, record);
        else
            m_rows.Append(record);
    }
    if (!record->IsEventLocked() && BeforeSortAddedRecord)
        BeforeSortAddedRecord(record);
    // With beginUpdate true the record is returned with its bracket open, and the caller must
    // close it with EndUpdate.
    if (!beginUpdate) {
        record->EndUpdate();
        record->SetPendingNewLevel(0);
        // The bracket closed: any re-placement has happened.
        m_insertRow = -1;
        m_insertRecord = nullptr;
    }
    return record;
}

bool TndDataView::DeleteRecord(TndDataRecord* record)
{
    if (!m_dataSet)
        return false;
    // No keepWhileOpen here: the record may not survive the deletion, so the destructor must clear
    // the routing without touching it.
    Routing routing(m_dataSet, this, record);
    return m_dataSet->InternalDeleteRecord(record, false);
}

int TndDataView::ExchangeRecords(int row1, int row2)
{
    if (!m_index)
        return -1;
    TndDataRecord* a = Records(row1);
    TndDataRecord* b = Records(row2);
    if (!a || !b)
        return -1;
    const int result = m_index->ExchangeRecords(a, b);
    // The current index follows its record. For rows 2 and 5, a current 2 becomes 5 and a current
    // 5 becomes 2; without the else, 2 would turn into 5 and straight back.
    if (m_currentIndex == row1)
        m_currentIndex = row2;
    else if (m_currentIndex == row2)
        m_currentIndex = row1;
    currentChanged();
    return result;
}

void TndDataView::SetNewRecordValues(const QString& fieldNames, const QVariant& values)
{
    if (m_dataSet)
        m_dataSet->SetNewRecordValues(fieldNames, values);
}
