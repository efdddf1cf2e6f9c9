#pragma once

#include "dataset/TndCustomProvider.h"

#include <QString>
#include <QStringList>
#include <unordered_map>

class SqlDatabase;
class TndDataRecord;
class TndField;
struct SqlColumnInfo;

// The provider of a table in one of the program's databases. Loading reads
// the whole table (optionally filtered) with its column definitions and key;
// saving writes the deleted, then the changed records, one statement each,
// in one transaction (or in the caller's, when one is open).
//
// Every value travels as a bound parameter and every name is quoted. A stored
// row is found by the key fields' values as loaded or last saved; a table
// without a key (or with UpdateByKey off) by SQLite's rowid, which the
// provider keeps for each record it loaded or inserted. An UPDATE or DELETE
// that finds no row fails the save.
class TndADOProvider : public TndCustomProvider
{
public:
    TndADOProvider();
    ~TndADOProvider() override;

    // The database to load from and write to: a link that the owner clears
    // (SetConnection(nullptr)) before the database goes away.
    SqlDatabase* Connection() const { return m_connection; }
    void SetConnection(SqlDatabase* connection);
    // The table. Another name (letter case aside) closes the bound data set.
    // The name must be one of the database's tables when it is used.
    const QString& TableName() const { return m_tableName; }
    void SetTableName(const QString& tableName);
    bool UpdateByKey() const { return m_updateByKey; }
    void SetUpdateByKey(bool byKey) { m_updateByKey = byKey; }
    // Writes date-times as text (yyyy-MM-dd hh:mm:ss) instead of day numbers.
    bool DateTimeAsString() const { return m_dateTimeAsString; }
    void SetDateTimeAsString(bool asString) { m_dateTimeAsString = asString; }
    // The filter of the next Load, in the condition syntax of SqlFilter.
    const QString& FilterText() const { return m_filter; }

    void GetFieldNames(QStringList& list) override;
    // Nothing without a connection.
    void GetTableNames(QStringList& list) override;
    // Copies name, type, size and key flag of the column into the data set's
    // field definition of that name (none: nothing happens). EndProvider
    // "Can not find field "<name>"" for a column the table lacks.
    void FetchFieldDef(const QString& fieldName) override;
    void SetFilter(const QString& text) override { m_filter = text; }
    bool Load() override;

    // Copies the column's definition into the field definition.
    static void AssignFieldDef(TndField& field, const SqlColumnInfo& column);

protected:
    TndSaveResult InternalSave() override;

private:
    class RecordWriter;

    SqlDatabase& CheckConnection() const;
    // The table's name as the database spells it; EndProvider when the
    // database has no such table.
    QString CheckedTableName(SqlDatabase& db) const;
    bool WritesByRowId() const;

    SqlDatabase* m_connection = nullptr;
    QString m_tableName;
    bool m_updateByKey = true;
    bool m_dateTimeAsString = false;
    QString m_filter;
    // The rowid of each record loaded or inserted, for tables written by rowid.
    std::unordered_map<const TndDataRecord*, qint64> m_rowIds;
};
