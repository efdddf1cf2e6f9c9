#include "reports/memory/TReportTable.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndField.h"
#include "dataset/TndMemoryProvider.h"
#include "dataset/TndValue.h"

TReportTable::TReportTable(const QString& name, std::span<const TReportField> fields)
    : m_provider(std::make_unique<TndMemoryProvider>())
    , m_dataSet(std::make_unique<TndDataSet>(name))
{
    m_provider->SetName(name);
    AddFieldDefs(*m_dataSet, fields);
    m_dataSet->SetProvider(m_provider.get());
}

TReportTable::~TReportTable()
{
    m_dataSet->SetProvider(nullptr);
}

void TReportTable::Reset(const QString& filter, bool filtered)
{
    // Closing a data set over a memory provider drops every row at once.
    m_dataSet->Close();
    m_dataSet->SetFilter(filter);
    m_dataSet->SetFiltered(filtered);
    m_dataSet->Open();
}

TndDataRecord* TReportTable::Append()
{
    TndDataRecord* row = m_dataSet->AddRecord();
    if (!row)
        throw EQmError(QStringLiteral("报表数据表“%1”无法添加记录").arg(m_dataSet->Name()));
    return row;
}

void TReportTable::Fill(const std::function<void()>& fill)
{
    try {
        TndDataSet::ControlsGuard controls(*m_dataSet);
        TndDataSet::UpdateGuard update(*m_dataSet);
        fill();
    } catch (...) {
        Reset();
        throw;
    }
}

void TReportTable::SetIndexFieldNames(const QString& fieldNames)
{
    m_indexFieldNames = fieldNames;
    if (!fieldNames.isEmpty() && !m_dataSet->FindIndex(fieldNames))
        m_dataSet->AddIndex(fieldNames, fieldNames);
}

const QString& TReportTable::Filter() const
{
    return m_dataSet->Filter();
}

bool TReportTable::Filtered() const
{
    return m_dataSet->Filtered();
}

int TReportTable::FieldIndex(const char* name) const
{
    const auto known = m_fieldIndexes.constFind(name);
    if (known != m_fieldIndexes.constEnd())
        return *known;
    const TndField* field = m_dataSet->FindField(QLatin1String(name));
    const int index = field ? field->Index() : -1;
    m_fieldIndexes.insert(name, index);
    return index;
}

void TReportTable::SetFloat(TndDataRecord* row, int field, double value)
{
    if (TndValue* v = row->Values(field))
        v->SetAsFloat(value);
}

void TReportTable::SetInt(TndDataRecord* row, int field, int value)
{
    if (TndValue* v = row->Values(field))
        v->SetAsInteger(value);
}

void TReportTable::SetText(TndDataRecord* row, int field, const QString& value)
{
    if (TndValue* v = row->Values(field))
        v->SetAsString(value);
}

double FloatOf(const TndValue* value)
{
    return value && !value->IsNull() ? value->AsFloat() : 0.0;
}

QString TextOf(const TndValue* value)
{
    return value && !value->IsNull() ? value->AsString() : QString();
}
