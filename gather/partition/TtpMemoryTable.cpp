/*
 * Builds a table held in memory from a provider, a data set on it and a view on that, and reads
 * and writes its fields by name. The constructor binds and opens them from the provider up, and
 * the destructor takes them down the other way. To replace the rows, a caller gives Refill a
 * function that calls Append for each row, and Append hands the new record to a callback that uses
 * the setters.
 */
#include "gather/partition/TtpMemoryTable.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndMemoryProvider.h"
#include "dataset/TndValue.h"

TtpMemoryTable::TtpMemoryTable(const QString& dataSetName, const QString& viewName, std::initializer_list<Field> fields)
    : m_provider(std::make_unique<TndMemoryProvider>())
    , m_dataSet(std::make_unique<TndDataSet>())
    , m_view(std::make_unique<TndDataView>(viewName))
{
    m_provider->SetName(dataSetName);
    AddFieldDefs(*m_dataSet, std::span<const Field>(fields.begin(), fields.size()));
    m_dataSet->SetProvider(m_provider.get());
    m_dataSet->Open();
    m_view->SetDataSet(m_dataSet.get());
    m_view->Open();
}

TtpMemoryTable::~TtpMemoryTable()
{
    // The view goes before its data set, the data set before its provider.
    m_view.reset();
    m_dataSet.reset();
}

void TtpMemoryTable::Clear()
{
    // An empty fill leaves only the refresh, which drops the rows.
    Refill([] {});
}

void TtpMemoryTable::Refill(const std::function<void()>& fill)
{
    // The guards go in reverse order, the update guard first, and also when fill throws.
    const TndDataSet::ControlsGuard controls(*m_dataSet);
    const TndDataSet::UpdateGuard update(*m_dataSet);
    m_dataSet->Refresh(); // a table held in memory comes back empty
    fill();
}

void TtpMemoryTable::Append(const std::function<void(TndDataRecord*)>& set)
{
    // When no record comes back, set is not called and the row is dropped without an error.
    TndDataRecord* record = m_dataSet->AddRecord(true);
    if (!record)
        return;
    try {
        set(record);
    } catch (...) {
        // Ends the update on the failing path too, before the error reaches the caller.
        record->EndUpdate();
        throw;
    }
    record->EndUpdate();
}

namespace
{
TndValue* valueOf(const TndDataRecord* record, const char* field)
{
    // A null record gives a null value, so the setters and getters need only one check for both
    // cases.
    return record ? record->ValueByName(QLatin1String(field)) : nullptr;
}
} // namespace

void SetRecordInt(TndDataRecord* record, const char* field, int value)
{
    if (TndValue* v = valueOf(record, field))
        v->SetAsInteger(value);
}

void SetRecordFloat(TndDataRecord* record, const char* field, double value)
{
    if (TndValue* v = valueOf(record, field))
        v->SetAsFloat(value);
}

void SetRecordText(TndDataRecord* record, const char* field, const QString& value)
{
    if (TndValue* v = valueOf(record, field))
        v->SetAsString(value);
}

int RecordInt(const TndDataRecord* record, const char* field, int fallback)
{
    const TndValue* v = valueOf(record, field);
    // The fallback lets a caller tell an empty field from a stored 0; RecordFloat reads both as 0.
    return v && !v->IsNull() ? v->AsInteger() : fallback;
}

double RecordFloat(const TndDataRecord* record, const char* field)
{
    const TndValue* v = valueOf(record, field);
    return v && !v->IsNull() ? v->AsFloat() : 0.0;
}

QString RecordText(const TndDataRecord* record, const char* field)
{
    const TndValue* v = valueOf(record, field);
    return v && !v->IsNull() ? v->AsString() : QString();
}
