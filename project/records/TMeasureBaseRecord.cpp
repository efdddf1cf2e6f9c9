/*
 * Writes record values only on a difference, and turns column names into value pointers. Resolve
 * asks entryFor for the data set's column positions, and entryFor reuses a remembered entry that
 * matches accepts or builds one by name. The entries are a cache that const calls reorder and
 * replace, so a reference from entryFor holds only until the next lookup on the same map.
 */
#include "project/records/TMeasureBaseRecord.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndField.h"
#include "dataset/TndValue.h"

#include <algorithm>

namespace
{

// How many data sets a column map remembers at once.
constexpr size_t kRememberedDataSets = 4;

bool sameText(const QString& a, const QString& b)
{
    // Field names are copied from the field definitions, so an unchanged
    // name shares its buffer with the copy.
    return a.constData() == b.constData() || a == b;
}

} // namespace

// ---- TMeasureBaseRecord

void TMeasureBaseRecord::UpdateBooleanValue(TndValue* value, bool b)
{
    if (value && value->AsBoolean() != b)
        value->SetAsBoolean(b);
}

void TMeasureBaseRecord::UpdateFloatValue(TndValue* value, double x)
{
    // The comparison is exact, without tolerance: 0.1 + 0.2 replaces a stored 0.3, and a NaN is
    // written on every call.
    if (value && value->AsFloat() != x)
        value->SetAsFloat(x);
}

void TMeasureBaseRecord::UpdateIntegerValue(TndValue* value, int n)
{
    if (value && value->AsInteger() != n)
        value->SetAsInteger(n);
}

void TMeasureBaseRecord::UpdateStringValue(TndValue* value, const QString& s)
{
    if (value && value->AsString() != s)
        value->SetAsString(s);
}

// ---- TRecordColumnMap

TRecordColumnMap::TRecordColumnMap(std::span<const char* const> names)
{
    m_names.reserve(names.size());
    for (const char* name : names)
        m_names.push_back(QString::fromLatin1(name));
}

void TRecordColumnMap::Resolve(const TndDataRecord& record, std::span<TndValue*> refs) const
{
    const TndDataSet* dataSet = record.DataSet();
    if (!dataSet) {
        std::fill(refs.begin(), refs.end(), nullptr);
        return;
    }
    const Entry& entry = entryFor(*dataSet);
    // The shorter of the two lists sets the end; references beyond the known names keep what they
    // held.
    for (size_t k = 0; k < refs.size() && k < entry.indexes.size(); ++k) {
        const int index = entry.indexes[k];
        refs[k] = index >= 0 ? record.Values(index) : nullptr;
    }
}

// The address alone proves nothing, since a new data set can take a freed one's address and fields
// can change. Field count and names by position must agree too, or the stored indexes could point
// at other columns.
bool TRecordColumnMap::matches(const Entry& entry, const TndDataSet& dataSet)
{
    if (entry.dataSet != &dataSet)
        return false;
    const TndFieldList& fields = dataSet.Fields();
    if (static_cast<size_t>(fields.Count()) != entry.fieldNames.size())
        return false;
    for (int i = 0; i < fields.Count(); ++i) {
        if (!sameText(fields.Items(i)->FieldName(), entry.fieldNames[static_cast<size_t>(i)]))
            return false;
    }
    return true;
}

const TRecordColumnMap::Entry& TRecordColumnMap::entryFor(const TndDataSet& dataSet) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (matches(m_entries[i], dataSet)) {
            // Moves the hit to the front and keeps the others in order: A B C D with a hit at i =
            // 2 becomes C A B D.
            std::rotate(m_entries.begin(), m_entries.begin() + static_cast<std::ptrdiff_t>(i),
                m_entries.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return m_entries.front();
        }
    }
    // Resolved by name, once for this data set and these fields.
    Entry entry;
    entry.dataSet = &dataSet;
    const TndFieldList& fields = dataSet.Fields();
    entry.fieldNames.reserve(static_cast<size_t>(fields.Count()));
    for (int i = 0; i < fields.Count(); ++i)
        entry.fieldNames.push_back(fields.Items(i)->FieldName());
    entry.indexes.reserve(m_names.size());
    for (const QString& name : m_names) {
        const TndField* field = fields.FindField(name);
        entry.indexes.push_back(field ? field->Index() : -1);
    }
    // A data set that changed its fields replaces its old entry.
    std::erase_if(m_entries, [&dataSet](const Entry& e) { return e.dataSet == &dataSet; });
    m_entries.insert(m_entries.begin(), std::move(entry));
    // With four data sets remembered, a fifth drops the last entry, the one unused for longest.
    if (m_entries.size() > kRememberedDataSets)
        m_entries.pop_back();
    return m_entries.front();
}
