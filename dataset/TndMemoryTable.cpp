/*
 * Keeps an open data set over a memory provider, with an optional view, and lets code empty it,
 * fill it in bulk and write rows by field name or position. Rows come from the data set, while
 * names are turned into positions through a cache that Value and the row writer share. Bulk
 * filling runs inside guards on the data set, and emptying for a refill happens within them.
 * Provider, data set and view are built in that order and destroyed in reverse.
 */
#include "dataset/TndMemoryTable.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndField.h"
#include "dataset/TndMemoryProvider.h"
#include "dataset/TndValue.h"
#include "platform/QmError.h"

namespace
{
// Upper limit of the name cache. Reaching it drops all entries, which costs only fresh lookups.
constexpr qsizetype kMaxNamesAt = 4096;

[[noreturn]] void refused(const TndDataSet& dataSet)
{
    throw EQmError(QStringLiteral("数据表“%1”无法添加记录").arg(dataSet.Name()));
}
} // namespace

TndMemoryTable::TndMemoryTable(const QString& name, std::span<const TndFieldDef> fields, const QString& viewName)
    : m_provider(std::make_unique<TndMemoryProvider>())
    , m_dataSet(std::make_unique<TndDataSet>(name))
{
    m_provider->SetName(name);
    AddFieldDefs(*m_dataSet, fields);
    m_dataSet->SetProvider(m_provider.get());
    m_dataSet->Open();
    if (!viewName.isEmpty()) {
        m_view = std::make_unique<TndDataView>(viewName);
        m_view->SetDataSet(m_dataSet.get());
    }
}

TndMemoryTable::~TndMemoryTable()
{
    // The view goes before its data set, the data set before its provider.
    m_view.reset();
    // The provider follows as a member once this body has ended.
    m_dataSet.reset();
}

void TndMemoryTable::Reset(const QString& filter, bool filtered)
{
    // Closing a data set over a memory provider drops every row at once; it
    // closes the view too, which opens again with it.
    const bool viewOpen = m_view && m_view->Active();
    // viewOpen has to be read before this call, because closing the data set closes the view as
    // well.
    m_dataSet->Close();
    m_dataSet->SetFilter(filter);
    m_dataSet->SetFiltered(filtered);
    m_dataSet->Open();
    if (viewOpen)
        m_view->Open();
}

void TndMemoryTable::Fill(const std::function<void()>& fill)
{
    try {
        // Both guards live inside the try block, so on an error they are released, update first
        // and controls second, before the handler refreshes the table.
        const TndDataSet::ControlsGuard controls(*m_dataSet);
        const TndDataSet::UpdateGuard update(*m_dataSet);
        fill();
    } catch (...) {
        // Emptied, not closed: a closed data set would close its view too.
        m_dataSet->Refresh();
        throw;
    }
}

void TndMemoryTable::Refill(const std::function<void()>& fill)
{
    Fill([&] {
        m_dataSet->Refresh(); // a table held in memory comes back empty
        fill();
    });
}

TndDataRecord* TndMemoryTable::Append()
{
    TndDataRecord* row = m_dataSet->AddRecord();
    if (!row)
        refused(*m_dataSet);
    return row;
}

void TndMemoryTable::Append(const std::function<void(TndRowWriter&)>& set)
{
    TndDataRecord* row = m_dataSet->AddRecord(true);
    if (!row)
        refused(*m_dataSet);
    // The row arrives with its edit bracket open, so EndUpdate has to run on both ways out; an
    // exception from set still reaches the caller.
    try {
        TndRowWriter writer(*this, row);
        set(writer);
    } catch (...) {
        row->EndUpdate();
        throw;
    }
    row->EndUpdate();
}

void TndMemoryTable::SetIndexFieldNames(const QString& fieldNames)
{
    m_indexFieldNames = fieldNames;
    // The field list doubles as the index name, so setting the same list again finds the existing
    // index and adds no second one. An empty list only clears the stored name; indexes already
    // added stay.
    if (!fieldNames.isEmpty() && !m_dataSet->FindIndex(fieldNames))
        m_dataSet->AddIndex(fieldNames, fieldNames);
}

const QString& TndMemoryTable::Filter() const
{
    return m_dataSet->Filter();
}

bool TndMemoryTable::Filtered() const
{
    return m_dataSet->Filtered();
}

int TndMemoryTable::FieldIndex(QByteArrayView name) const
{
    // The hash works on the pointer, not the characters, so the stored text must be compared too.
    // If a buffer held "Qty" and now holds "Sum", the address is found but the text differs, and
    // the insert below replaces the entry.
    const auto seen = m_namesAt.constFind(name.data());
    if (seen != m_namesAt.constEnd() && QByteArrayView(seen->text) == name)
        return seen->index;
    const TndField* field = m_dataSet->FindField(QString::fromLatin1(name));
    if (!field)
        throw EQmError(QStringLiteral("数据表“%1”没有字段“%2”").arg(m_dataSet->Name(), QString::fromLatin1(name)));
    if (m_namesAt.size() >= kMaxNamesAt)
        m_namesAt.clear(); // names built anew at ever other addresses
    // toByteArray makes a copy, so the entry keeps the old text even when the caller's buffer
    // changes.
    m_namesAt.insert(name.data(), { name.toByteArray(), field->Index() });
    return field->Index();
}

TndValue* TndMemoryTable::Value(const TndDataRecord* row, QByteArrayView field) const
{
    return row->Values(FieldIndex(field));
}

void TndMemoryTable::SetFloat(TndDataRecord* row, int field, double value)
{
    // A null value makes the write do nothing, without an error; the other three setters behave
    // alike.
    if (TndValue* v = row->Values(field))
        v->SetAsFloat(value);
}

void TndMemoryTable::SetInt(TndDataRecord* row, int field, int value)
{
    if (TndValue* v = row->Values(field))
        v->SetAsInteger(value);
}

void TndMemoryTable::SetText(TndDataRecord* row, int field, const QString& value)
{
    if (TndValue* v = row->Values(field))
        v->SetAsString(value);
}

void TndMemoryTable::SetBool(TndDataRecord* row, int field, bool value)
{
    if (TndValue* v = row->Values(field))
        v->SetAsBoolean(value);
}
