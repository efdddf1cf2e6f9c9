#pragma once

#include "dataset/TndTypes.h"

#include <QString>
#include <QVariant>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

class SqlDatabase;
class TndADOProvider;
class TndDataRecord;
class TndDataSet;
class TndMemoryProvider;

// The rows that a record set and its clones share: a table of a SQLite
// database loaded whole, or rows held in memory only. The rows live in an
// in-memory data set, which keeps its own account of added, changed and
// deleted rows; applying writes that account to the table by primary key.
class TRecordStore
{
public:
    explicit TRecordStore(const QString& name);
    ~TRecordStore();
    TRecordStore(const TRecordStore&) = delete;
    TRecordStore& operator=(const TRecordStore&) = delete;

    const QString& Name() const { return m_name; }
    TndDataSet& Data() const { return *m_data; }

    // ---- where the rows come from (before opening)
    // A table of a database: its columns become the fields.
    void SetTable(SqlDatabase* connection, const QString& tableName);
    SqlDatabase* Connection() const { return m_connection; }
    const QString& TableName() const { return m_tableName; }
    bool InMemory() const { return m_connection == nullptr; }
    // A field of a store held in memory.
    void AddFieldDef(const QString& name, TndFieldType type, int size);

    // ---- open state
    // Loads the table (a memory store starts empty).
    void Open();
    // Drops every row and every change.
    void Close();
    bool Active() const;
    // Every row goes without a trace (a memory store's "empty").
    void Clear();

    // The name of an index of the store ordered by the ";"-separated fields,
    // made when the store has none yet.
    QString IndexForFields(const QString& fieldNames);
    // A named index; an index of that name must not exist yet. Made when the
    // store opens when its fields are not known before.
    void AddIndex(const QString& name, const QString& fieldNames);
    // The index of the table's key ("" when the table has no key).
    const QString& KeyIndexName() const { return m_keyIndex; }
    // The store's data fields that form the table's key (known once open).
    const std::vector<int>& KeyFields() const { return m_keyFields; }
    bool KeyIsField(int field) const
    {
        return std::find(m_keyFields.begin(), m_keyFields.end(), field) != m_keyFields.end();
    }

    // ---- rows
    // Adds a row with the given field values (index in the field list,
    // canonical value); nullptr when the store refused it.
    TndDataRecord* AddRecord(const std::vector<std::pair<int, QVariant>>& values);
    // Writes values into a stored row: one value goes in alone, several in one
    // bracket, so that indexes and views see the row once, complete.
    void WriteRecord(TndDataRecord* record, const std::vector<std::pair<int, QVariant>>& values);
    // One value of a stored row.
    void WriteValue(TndDataRecord* record, int field, const QVariant& value);
    bool Contains(const TndDataRecord* record) const;

    // Changes whenever rows may have been freed: bookmarks of an older
    // generation are no longer valid.
    quint64 Generation() const { return m_generation; }

    // ---- applying
    bool HasChanges() const;
    int ChangeCount() const;
    // Writes the pending changes to the table inside the caller's transaction
    // (nothing for a memory store); nothing is marked yet.
    void WriteChanges();
    // After the caller's transaction committed: the rows count as stored and
    // the account starts afresh.
    void MarkApplied();

private:
    void makeKeyIndex();

    QString m_name;
    SqlDatabase* m_connection = nullptr;
    QString m_tableName;
    std::unique_ptr<TndADOProvider> m_sqlProvider;
    std::unique_ptr<TndMemoryProvider> m_memoryProvider;
    std::unique_ptr<TndDataSet> m_data;
    QString m_keyIndex;
    std::vector<int> m_keyFields;
    std::vector<std::pair<QString, QString>> m_pendingIndexes;
    quint64 m_generation = 1;
    int m_fieldIndexCount = 0;
};
