/*
 * Keeps the rows in a TndDataSet that loads through one of two providers, chosen at Open by
 * whether a connection was set. The table and the field definitions must be settled while the data
 * set is closed; Open then loads the rows, collects the key fields and makes the key index and the
 * indexes asked for earlier. Applying takes two steps, WriteChanges inside the caller's
 * transaction and MarkApplied after its commit. The generation rises wherever rows may have been
 * freed, which is what outdates bookmarks.
 */
#include "dataset/recordset/TRecordStore.h"

#include "dataset/TndADOProvider.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndField.h"
#include "dataset/TndIndex.h"
#include "dataset/TndMemoryProvider.h"
#include "dataset/TndValue.h"

#include <QStringList>
#include <climits>
#include <utility>

namespace
{

// Stores one canonical value into a row's value.
void storeValue(TndValue* value, const QVariant& data)
{
    if (ndIsNull(data))
        value->Clear();
    else
        value->SetAsVariant(data);
}

} // namespace

TRecordStore::TRecordStore(const QString& name)
    : m_name(name)
    , m_data(std::make_unique<TndDataSet>(name))
{
}

TRecordStore::~TRecordStore()
{
    // The data set goes first: it forgets its provider on the way.
    m_data.reset();
}

void TRecordStore::SetTable(SqlDatabase* connection, const QString& tableName)
{
    if (m_data->Active())
        throw EndDataSet(QStringLiteral("Can not change the table of an open record set"));
    m_connection = connection;
    m_tableName = tableName;
}

void TRecordStore::AddFieldDef(const QString& name, TndFieldType type, int size)
{
    if (m_data->Active())
        throw EndDataSet(QStringLiteral("Can not add a field on a active dataset"));
    TndField* field = m_data->Fields().Add();
    field->SetFieldName(name);
    field->SetDataType(type);
    // A size of 0 or less leaves the field's size as the data type set it up.
    if (size > 0)
        field->SetDataSize(size);
}

void TRecordStore::Open()
{
    if (m_data->Active())
        return;
    // Each provider is made on first use and kept for later openings, while the data set gets only
    // a plain pointer to it. Connection and table name are handed over each time, since SetTable
    // may have changed them while closed.
    if (m_connection) {
        if (!m_sqlProvider)
            m_sqlProvider = std::make_unique<TndADOProvider>();
        m_sqlProvider->SetConnection(m_connection);
        m_sqlProvider->SetTableName(m_tableName);
        m_data->SetProvider(m_sqlProvider.get());
    } else {
        if (!m_memoryProvider)
            m_memoryProvider = std::make_unique<TndMemoryProvider>();
        m_data->SetProvider(m_memoryProvider.get());
    }
    m_data->Open();
    // Needs the loaded fields, as a table's columns are not known before.
    makeKeyIndex();
    // Emptied while being taken, so a second Open does not add the same indexes again. A waiting
    // index whose name exists by now is passed over.
    const auto pending = std::exchange(m_pendingIndexes, {});
    for (const auto& [name, fields] : pending)
        if (!m_data->FindIndex(name))
            m_data->AddIndex(name, fields);
}

void TRecordStore::Close()
{
    if (!m_data->Active())
        return;
    m_data->Close();
    // The rows are gone, so bookmarks taken before must fail even after the store is opened again.
    ++m_generation;
}

bool TRecordStore::Active() const
{
    return m_data->Active();
}

void TRecordStore::Clear()
{
    if (!m_data->Active())
        return;
    // Reloading from a memory provider gives no rows and no account; a table
    // is read again.
    m_data->Refresh();
    ++m_generation;
}

void TRecordStore::makeKeyIndex()
{
    // Collected afresh at every opening, while the index itself is made once and its name kept.
    m_keyFields.clear();
    for (int i = 0; i < m_data->FieldCount(); ++i)
        if (m_data->Fields().Items(i)->IsKey())
            m_keyFields.push_back(i);
    if (!m_keyIndex.isEmpty() || m_data->FindIndex(QStringLiteral("__key")))
        return;
    QStringList names;
    for (int field : m_keyFields)
        names.append(m_data->Fields().Items(field)->FieldName());
    // Without a key m_keyIndex stays empty, and no search plan counts as unique.
    if (names.isEmpty())
        return;
    // The key fields keep their order in the field list: fields 0 and 2 named A and B give "A;B".
    m_data->AddIndex(QStringLiteral("__key"), names.join(QLatin1Char(';')));
    m_keyIndex = QStringLiteral("__key");
}

QString TRecordStore::IndexForFields(const QString& fieldNames)
{
    QStringList names = fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Trimmed so that "A; B" finds an index made for "A;B".
    for (QString& name : names)
        name = name.trimmed();
    const QString wanted = names.join(QLatin1Char(';'));
    // An index with exactly these fields serves; one with more does not, as
    // equal keys would then follow the further fields.
    for (int i = 0; i < m_data->IndexList().Count(); ++i) {
        TndIndex* index = m_data->IndexList().Items(i);
        // A descending index is passed over as well, as the caller counts on ascending order.
        if (index->KeyCount() == names.size() && index->MatchesFields(wanted) && !index->Descend())
            return index->Name();
    }
    // The counter keeps made-up names apart: "__fields1", "__fields2" and so on.
    const QString name = QStringLiteral("__fields%1").arg(++m_fieldIndexCount);
    m_data->AddIndex(name, wanted);
    return name;
}

void TRecordStore::AddIndex(const QString& name, const QString& fieldNames)
{
    // A table's fields exist once it is loaded.
    if (!m_data->Active() && m_data->FieldCount() == 0) {
        // Kept until Open has loaded the fields.
        m_pendingIndexes.emplace_back(name, fieldNames);
        return;
    }
    m_data->AddIndex(name, fieldNames);
}

TndDataRecord* TRecordStore::AddRecord(const std::vector<std::pair<int, QVariant>>& values)
{
    TndDataSet& data = *m_data;
    data.CheckActive();
    std::unique_ptr<TndDataRecord> owned = data.CreateRecord();
    // The plain pointer is taken before ownership moves to the data set, and is what the caller
    // gets back.
    TndDataRecord* record = owned.get();
    // The row is complete before the store takes it: indexes, views and
    // the account see it once.
    record->SetPendingNewLevel(INT_MAX);
    data.InitNewRecord(record);
    // Written after InitNewRecord, so the given values win over whatever it filled in.
    for (const auto& [field, value] : values)
        storeValue(record->Values(field), value);
    // After a refusal the record must not be touched any more, since its ownership was given away
    // in the call.
    if (data.InternalAddRecord(std::move(owned), false) < 0)
        return nullptr;
    // Lowered from INT_MAX only once the data set has taken the row.
    record->SetPendingNewLevel(0);
    return record;
}

void TRecordStore::WriteRecord(TndDataRecord* record, const std::vector<std::pair<int, QVariant>>& values)
{
    if (values.empty())
        return;
    if (values.size() == 1) {
        storeValue(record->Values(values.front().first), values.front().second);
        return;
    }
    record->BeginUpdate();
    try {
        for (const auto& [field, value] : values)
            storeValue(record->Values(field), value);
    } catch (...) {
        // A failed value ends the bracket with Cancel instead of EndUpdate, and the caller still
        // gets the exception.
        record->Cancel();
        throw;
    }
    record->EndUpdate();
}

void TRecordStore::WriteValue(TndDataRecord* record, int field, const QVariant& value)
{
    storeValue(record->Values(field), value);
}

bool TRecordStore::Contains(const TndDataRecord* record) const
{
    return record && m_data->IndexOfRecord(record) >= 0;
}

bool TRecordStore::HasChanges() const
{
    return m_data->HasChanges();
}

int TRecordStore::ChangeCount() const
{
    // Three changed and two deleted rows count as 5.
    return static_cast<int>(m_data->ChangedRecords().size() + m_data->DeletedRecords().size());
}

void TRecordStore::WriteChanges()
{
    if (!m_data->Active() || !m_data->HasChanges() || InMemory())
        return;
    m_data->Provider()->Save();
}

void TRecordStore::MarkApplied()
{
    if (!m_data->Active())
        return;
    // The rows are marked before ClearChanged empties the list walked here.
    for (TndDataRecord* record : m_data->ChangedRecords())
        record->MarkSaved();
    // Asked before ClearDeleted empties the list. Only deleted rows are freed here, so bookmarks
    // outlive an apply that had none.
    const bool freed = !m_data->DeletedRecords().empty();
    m_data->ClearDeleted();
    m_data->ClearChanged();
    if (freed)
        ++m_generation;
}
