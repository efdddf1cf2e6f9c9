/*
 * Moves records between a data set and one SQLite table. Loading matches the data set's fields to
 * the table's columns, selects them in field order and fills one record per row. Saving walks the
 * deleted and then the changed records inside one transaction, through a writer that builds,
 * caches and binds one statement for each shape of change. Both halves share the map from record
 * to rowid: Load fills it, a save extends it after the commit, and a new connection or table
 * empties it. Connection and table name must be set before loading, saving or reading definitions.
 */
#include "dataset/TndADOProvider.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndField.h"
#include "dataset/TndValue.h"
#include "platform/DayNumber.h"
#include "platform/SqlDatabase.h"
#include "platform/SqlFilter.h"

#include <exception>
#include <limits>
#include <map>
#include <vector>

namespace
{

// The result points into the list passed in, so that list must outlive it. Names match without
// regard to case, as SQLite treats column names; nullptr means no such column.
const SqlColumnInfo* findColumn(const QList<SqlColumnInfo>& columns, const QString& name)
{
    for (const SqlColumnInfo& column : columns) {
        if (column.name.compare(name, Qt::CaseInsensitive) == 0)
            return &column;
    }
    return nullptr;
}

QStringList columnNames(const QList<SqlColumnInfo>& columns)
{
    QStringList names;
    names.reserve(columns.size());
    for (const SqlColumnInfo& column : columns)
        names.append(column.name);
    return names;
}

// SQLite offers the rowid under three names; a column may hide any of them.
QString rowIdName(const QList<SqlColumnInfo>& columns)
{
    for (const char* name : { "rowid", "_rowid_", "oid" }) {
        if (!findColumn(columns, QString::fromLatin1(name)))
            return QString::fromLatin1(name);
    }
    throw EndProvider(QStringLiteral("Table has no reachable rowid"));
}

// The field type of a declaration this program did not write, by SQLite's
// own affinity rules.
TndFieldType fieldTypeByAffinity(const QString& declared)
{
    // The first match wins, so the order of the tests matters: BIGINT becomes Integer and
    // VARCHAR(20) becomes Memo through CHAR, but CHARINT would count as Integer because INT is
    // looked for first.
    const QString type = declared.toUpper();
    if (type.contains(QLatin1String("INT")))
        return TndFieldType::Integer;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB"))
        || type.contains(QLatin1String("TEXT")))
        return TndFieldType::Memo;
    // AssignFieldDef refuses Unknown, so a column declared as a blob or without a type gets no
    // field definition.
    if (type.isEmpty() || type.contains(QLatin1String("BLOB")))
        return TndFieldType::Unknown;
    return TndFieldType::Float; // REAL, FLOAT, DOUBLE, NUMERIC and the rest
}

struct FieldTypeAndSize {
    TndFieldType type = TndFieldType::Unknown;
    int size = 0; // 0: the type's default
};

FieldTypeAndSize fieldTypeOf(const SqlColumnInfo& column)
{
    // A recognised Jet declaration keeps its finer type, which affinity would lose: by affinity
    // alone DATETIME comes out as Float.
    const std::optional<JetColumnType> jet = jetTypeFromDeclared(column.declaredType);
    if (!jet)
        return { fieldTypeByAffinity(column.declaredType), 0 };
    switch (jet->type) {
    case JetType::Text:
        // Sizes count characters, as the wide-text fields do.
        return { TndFieldType::WideString, jet->size };
    case JetType::Memo:
        return { TndFieldType::Memo, 0 };
    case JetType::Bit:
        return { TndFieldType::Boolean, 0 };
    case JetType::Byte:
        return { TndFieldType::Word, 0 };
    case JetType::Smallint:
        return { TndFieldType::Smallint, 0 };
    case JetType::Integer:
        return { TndFieldType::Integer, 0 };
    case JetType::Single:
    case JetType::Double:
        return { TndFieldType::Float, 0 };
    case JetType::Currency:
        return { TndFieldType::Currency, 0 };
    case JetType::DateTime:
        return { TndFieldType::DateTime, 0 };
    // Leaves the switch for the Unknown below, on which AssignFieldDef throws.
    case JetType::OLEObject:
        break;
    }
    return { TndFieldType::Unknown, 0 };
}

// How a column reaches its value: the common pairs of field type and storage
// class go straight to the value's load functions (typed setters outside a
// load); every other pair takes the record's general conversion.
enum class ColumnRoute { General, Text, Float, Integer, Boolean, DateTime };

// Load calls this once per field before the first row, so the type is not examined again for each
// cell.
ColumnRoute routeOf(TndFieldType type)
{
    if (ndIsTextType(type))
        return ColumnRoute::Text;
    if (ndIsIntegerType(type))
        return ColumnRoute::Integer;
    switch (type) {
    case TndFieldType::Float:
        return ColumnRoute::Float;
    case TndFieldType::Boolean:
        return ColumnRoute::Boolean;
    case TndFieldType::DateTime:
        return ColumnRoute::DateTime;
    default:
        return ColumnRoute::General;
    }
}

// Sets a freshly created value from its column.
void loadColumn(TndDataRecord& record, int index, ColumnRoute route, const SqlStatement& statement)
{
    TndValue* value = record.Values(index);
    using Storage = SqlStatement::StorageClass;
    const Storage storage = statement.storageClass(index);
    if (storage == Storage::Null) {
        // Empties a value that already holds something, so that it does not survive a NULL in the
        // column.
        if (value && !value->IsNull())
            value->Clear();
        return;
    }
    // The direct load functions are used only on a value that is still null. Whatever leaves the
    // switch by a break goes to the general conversion at the end, for example text in an integer
    // field, which SQLite allows in a row.
    if (value && value->IsNull()) {
        const bool number = storage == Storage::Integer || storage == Storage::Real;
        switch (route) {
        case ColumnRoute::Text:
            if (storage == Storage::Text) {
                value->LoadString(statement.text(index));
                return;
            }
            break;
        case ColumnRoute::Float:
            // Both number classes are accepted because SQLite stores 5.0 as the integer 5 in a
            // column of NUMERIC affinity.
            if (number) {
                value->LoadFloat(statement.real(index));
                return;
            }
            break;
        case ColumnRoute::Integer:
            if (storage == Storage::Integer) {
                const qint64 integer = statement.int64(index);
                // SQLite integers have up to 64 bits. One outside the 32-bit range, such as
                // 3000000000 against a maximum of 2147483647, would be mangled by the cast and
                // goes to the general conversion instead.
                if (integer >= std::numeric_limits<qint32>::min() && integer <= std::numeric_limits<qint32>::max()) {
                    value->LoadInteger(static_cast<qint32>(integer));
                    return;
                }
            }
            break;
        case ColumnRoute::Boolean:
            if (storage == Storage::Integer) {
                value->LoadBoolean(statement.int64(index) != 0);
                return;
            }
            break;
        case ColumnRoute::DateTime:
            if (number) {
                value->LoadDateTime(statement.real(index));
                return;
            }
            break;
        case ColumnRoute::General:
            break;
        }
    }
    record.LoadFieldValue(index, statement.value(index));
}

} // namespace

// ---------------------------------------------------------------- writing

// Writes the records of one save. Statements are prepared once per shape (the
// kind, the assigned fields, the null keys) and reused for every record of
// that shape.
class TndADOProvider::RecordWriter
{
public:
    // m_quotedNames gets one entry per field in field order, so a value's FieldIndex() picks its
    // column name. How rows are found is settled once here, so that shape, SQL text and bound
    // parameters agree for the whole save.
    RecordWriter(TndADOProvider& provider, SqlDatabase& db, TndDataSet& dataSet, const QString& table)
        : m_provider(provider)
        , m_db(db)
        , m_table(SqlDatabase::quoteIdentifier(table))
        , m_tableName(table)
        , m_byRowId(provider.WritesByRowId())
    {
        for (int i = 0; i < dataSet.FieldCount(); ++i) {
            TndField* field = dataSet.Fields().Items(i);
            m_quotedNames.append(SqlDatabase::quoteIdentifier(field->FieldName()));
            if (field->IsKey())
                m_keyFields.push_back(i);
        }
    }

    // The SQL is built only when no statement of this shape exists yet; a later record with the
    // same pattern of null keys binds its own values to the same statement.
    void remove(const TndDataRecord& record)
    {
        QByteArray shape("D");
        appendWhereShape(shape, record);
        SqlStatement& statement
            = cached(shape, [&] { return QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_table, whereSql(record)); });
        int index = 1;
        bindWhere(statement, record, index);
        runOnOneRow(statement);
    }

    // Names only the assigned columns and leaves the others to the table's defaults. With nothing
    // assigned there is no column list to write, and the throw ends the save.
    void insert(const TndDataRecord& record)
    {
        const std::vector<TndValue*> assigned = record.AssignedValues();
        if (assigned.empty())
            throw EndProvider(QStringLiteral("Please assign one field at least"));
        QByteArray shape("I");
        appendFieldShape(shape, assigned);
        SqlStatement& statement = cached(shape, [&] {
            QStringList names;
            for (const TndValue* value : assigned)
                names.append(m_quotedNames[value->FieldIndex()]);
            QStringList markers(assigned.size(), QStringLiteral("?"));
            return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(m_table, names.join(QStringLiteral(", ")), markers.join(QStringLiteral(", ")));
        });
        int index = 1;
        for (const TndValue* value : assigned)
            statement.bind(index++, sqlParam(*value, value->AsVariant()));
        run(statement);
        // Read straight after the INSERT, because the next one overwrites the connection's last
        // rowid.
        if (m_byRowId)
            m_insertedRowIds.emplace_back(&record, m_db.lastInsertRowId());
    }

    void update(const TndDataRecord& record)
    {
        const std::vector<TndValue*> assigned = record.AssignedValues();
        if (assigned.empty())
            return; // nothing of it differs from the stored row
        QByteArray shape("U");
        appendFieldShape(shape, assigned);
        appendWhereShape(shape, record);
        SqlStatement& statement = cached(shape, [&] {
            QStringList sets;
            for (const TndValue* value : assigned)
                sets.append(m_quotedNames[value->FieldIndex()] + QStringLiteral(" = ?"));
            return QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                .arg(m_table, sets.join(QStringLiteral(", ")), whereSql(record));
        });
        // Parameters count from 1 in the order of the markers: with two assigned fields and one
        // key, the new values take 1 and 2 and bindWhere goes on with 3. The key is bound by its
        // stored value, so a record whose key was edited still finds its old row.
        int index = 1;
        for (const TndValue* value : assigned)
            statement.bind(index++, sqlParam(*value, value->AsVariant()));
        bindWhere(statement, record, index);
        runOnOneRow(statement);
    }

    const std::vector<std::pair<const TndDataRecord*, qint64>>& insertedRowIds() const { return m_insertedRowIds; }

private:
    // Returns a reference into the map, which stays valid when further shapes are added because
    // std::map does not move its elements. The text from makeSql must depend on nothing that the
    // shape leaves out, or a record would get a statement built for another.
    template <typename MakeSql> SqlStatement& cached(const QByteArray& shape, MakeSql&& makeSql)
    {
        auto it = m_statements.find(shape);
        if (it == m_statements.end()) {
            const QString sql = makeSql();
            try {
                it = m_statements.emplace(shape, m_db.prepare(sql)).first;
            } catch (const ESqlError& e) {
                std::throw_with_nested(failure(e, sql));
            }
        }
        return it->second;
    }

    // Each index goes in as raw bytes of fixed width, so fields 1 and 12 cannot be mistaken for 11
    // and 2.
    static void appendFieldShape(QByteArray& shape, const std::vector<TndValue*>& values)
    {
        for (const TndValue* value : values) {
            const int index = value->FieldIndex();
            shape.append(reinterpret_cast<const char*>(&index), sizeof index);
        }
        shape.append('|');
    }

    // Null keys change the WHERE text and its number of markers, so they belong to the shape: two
    // keys of which the second is stored as null give "vn". By rowid the condition is the same for
    // every record and adds nothing.
    void appendWhereShape(QByteArray& shape, const TndDataRecord& record) const
    {
        if (m_byRowId)
            return;
        for (int field : m_keyFields)
            shape.append(ndIsNull(record.Values(field)->StoredValue()) ? 'n' : 'v');
    }

    // Must test the keys for null just as bindWhere does, because it writes one marker per
    // non-null key. In SQL an = never matches NULL, hence the IS NULL forms. A stored key A of 5
    // and a null text key B give: A = ? AND (B IS NULL OR B = '').
    QString whereSql(const TndDataRecord& record) const
    {
        if (m_byRowId)
            return QStringLiteral("rowid = ?");
        QStringList terms;
        for (int field : m_keyFields) {
            const TndValue* value = record.Values(field);
            const QString& name = m_quotedNames[field];
            if (!ndIsNull(value->StoredValue()))
                terms.append(name + QStringLiteral(" = ?"));
            else if (ndIsTextType(value->DataType())) // texts are written as '' for null
                terms.append(QStringLiteral("(%1 IS NULL OR %1 = '')").arg(name));
            else
                terms.append(name + QStringLiteral(" IS NULL"));
        }
        return terms.join(QStringLiteral(" AND "));
    }

    // Moves index past what it binds, so the caller can bind other parameters first. Null keys
    // have no marker and are skipped.
    void bindWhere(SqlStatement& statement, const TndDataRecord& record, int& index) const
    {
        if (m_byRowId) {
            // An entry exists only after Load or a committed insert by rowid. Without one the row
            // cannot be named, and the save stops.
            const auto it = m_provider.m_rowIds.find(&record);
            if (it == m_provider.m_rowIds.end())
                throw EndProvider(QStringLiteral("Can not locate a record of table '%1': it was not loaded from it")
                                      .arg(m_tableName));
            statement.bind(index++, it->second);
            return;
        }
        for (int field : m_keyFields) {
            const TndValue* value = record.Values(field);
            const QVariant stored = value->StoredValue();
            if (!ndIsNull(stored))
                statement.bind(index++, sqlParam(*value, stored));
        }
    }

    // Serves new values and stored key values alike, so a key is looked up in the form this
    // provider writes. A changed conversion here also changes which existing rows a key finds.
    QVariant sqlParam(const TndValue& value, const QVariant& data) const
    {
        const TndFieldType type = value.DataType();
        if (ndIsTextType(type)) {
            // Texts are never written as NULL.
            if (ndIsNull(data))
                return QString(QLatin1String(""));
            const QString text = data.toString();
            // A text of one NUL character is written as the empty text.
            return text == QString(QChar(0)) ? QString(QLatin1String("")) : text;
        }
        if (ndIsNull(data))
            return {};
        switch (type) {
        case TndFieldType::DateTime:
            if (m_provider.m_dateTimeAsString)
                return fromDayNumber(data.toDouble()).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            return data.toDouble();
        case TndFieldType::FMTBcd:
            // Goes out as decimal text, since a double keeps only about 15 to 17 significant
            // digits.
            return data.value<TndBcd>().toString();
        default:
            return data;
        }
    }

    // The ESqlError stays nested inside the EndProvider, so a handler can still reach the
    // original.
    void run(SqlStatement& statement) const
    {
        try {
            statement.execute();
        } catch (const ESqlError& e) {
            std::throw_with_nested(failure(e, statement.sql()));
        }
    }

    // For UPDATE and DELETE, where the count of changed rows tells whether the WHERE clause found
    // anything. An exception from here leaves InternalSave before its commit.
    void runOnOneRow(SqlStatement& statement) const
    {
        int changed = 0;
        try {
            changed = statement.execute();
        } catch (const ESqlError& e) {
            std::throw_with_nested(failure(e, statement.sql()));
        }
        // A row that is gone or whose key changed underneath would otherwise
        // lose this write without a word.
        if (changed == 0)
            throw EndProvider(QStringLiteral("Record not found in table '%1'\r\n%2").arg(m_tableName, statement.sql()),
                QStringLiteral("the statement changed no row"));
    }

    // Joins the first line of the database's detail with the SQL for the message and passes the
    // whole detail along as the second argument.
    static EndProvider failure(const ESqlError& e, const QString& sql)
    {
        const QString message = e.detail().section(QStringLiteral("\r\n"), 0, 0);
        return EndProvider(message + QStringLiteral("\r\n") + sql, e.detail());
    }

    TndADOProvider& m_provider;
    SqlDatabase& m_db;
    QString m_table;
    // The unquoted name, for messages; m_table is the quoted form for SQL.
    QString m_tableName;
    bool m_byRowId;
    QStringList m_quotedNames;
    // Indexes of the key fields in field order, which the shape, the WHERE text and the binding
    // all follow.
    std::vector<int> m_keyFields;
    std::map<QByteArray, SqlStatement> m_statements;
    // Kept apart from the provider's map until the commit, so that a failed save adds no rowids of
    // rows that were rolled back.
    std::vector<std::pair<const TndDataRecord*, qint64>> m_insertedRowIds;
};

// ---------------------------------------------------------------- provider

TndADOProvider::TndADOProvider() = default;

TndADOProvider::~TndADOProvider() = default;

// A rowid means nothing in another database, so the map is emptied. Records that are written by
// rowid must then be loaded again before they can be updated or deleted.
void TndADOProvider::SetConnection(SqlDatabase* connection)
{
    if (connection == m_connection)
        return;
    m_connection = connection;
    m_rowIds.clear();
}

// The data set is closed while the old name still stands. A name that differs only in case keeps
// the old spelling, and CheckedTableName finds the table either way.
void TndADOProvider::SetTableName(const QString& tableName)
{
    if (tableName.compare(m_tableName, Qt::CaseInsensitive) == 0)
        return;
    if (DataSet())
        DataSet()->Close();
    m_tableName = tableName;
    m_rowIds.clear();
}

// Throws when no connection is set, whereas GetTableNames then leaves the list as it was.
void TndADOProvider::GetFieldNames(QStringList& list)
{
    SqlDatabase& db = CheckConnection();
    list = columnNames(db.columns(CheckedTableName(db)));
}

void TndADOProvider::GetTableNames(QStringList& list)
{
    if (m_connection)
        list = m_connection->tableNames();
}

void TndADOProvider::FetchFieldDef(const QString& fieldName)
{
    // Looked up before the connection is checked, so a call without a data set or a matching field
    // returns quietly even when no database is set.
    TndField* field = DataSet() ? DataSet()->FindField(fieldName) : nullptr;
    if (!field)
        return;
    SqlDatabase& db = CheckConnection();
    const QList<SqlColumnInfo> columns = db.columns(CheckedTableName(db));
    const SqlColumnInfo* column = findColumn(columns, fieldName);
    if (!column)
        throw EndProvider(QStringLiteral("Can not find field \"%1\"").arg(fieldName));
    AssignFieldDef(*field, *column);
}

// The type is tested before the first setter, so a refused column leaves the field definition
// untouched. Each column of a compound key has a position above 0 and is flagged.
void TndADOProvider::AssignFieldDef(TndField& field, const SqlColumnInfo& column)
{
    const FieldTypeAndSize type = fieldTypeOf(column);
    if (type.type == TndFieldType::Unknown)
        throw EndProvider(
            QStringLiteral("Do not support column type '%1' of field '%2'").arg(column.declaredType, column.name));
    field.SetFieldName(column.name);
    field.SetDataType(type.type);
    if (type.size > 0)
        field.SetDataSize(type.size);
    field.SetIsKey(column.primaryKeyPosition > 0);
}

bool TndADOProvider::Load()
{
    TndDataSet& dataSet = CheckDataSet();
    SqlDatabase& db = CheckConnection();
    const QString table = CheckedTableName(db);
    const QList<SqlColumnInfo> columns = db.columns(table);

    // A data set without definitions gets one per column; the key flags come
    // from the table in every case.
    if (dataSet.FieldCount() == 0) {
        for (const SqlColumnInfo& column : columns)
            AssignFieldDef(*dataSet.Fields().Add(), column);
    }
    QStringList selected;
    // The select list follows the data set's fields, not the table's columns, so that column i of
    // a row belongs to field i in loadColumn.
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        TndField* field = dataSet.Fields().Items(i);
        const SqlColumnInfo* column = findColumn(columns, field->FieldName());
        if (!column)
            throw EndProvider(
                QStringLiteral("Can not find field '%1' in table '%2'").arg(field->FieldName(), m_tableName));
        field->SetIsKey(column->primaryKeyPosition > 0);
        selected.append(SqlDatabase::quoteIdentifier(column->name));
    }
    // Asked only now because the answer depends on the key flags just set. The rowid is selected
    // last, at index fieldCount, behind the columns that belong to fields.
    const bool byRowId = WritesByRowId();
    if (byRowId)
        selected.append(rowIdName(columns));

    // The parser gets all the table's column names, not just the selected ones, so a filter can
    // use a column that no field shows.
    const SqlFilter filter = SqlFilter::parse(m_filter, columnNames(columns));
    QString sql = QStringLiteral("SELECT %1 FROM %2")
                      .arg(selected.join(QStringLiteral(", ")), SqlDatabase::quoteIdentifier(table));
    if (!filter.condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + filter.condition;
    SqlStatement statement = db.prepare(sql);
    statement.bindAll(filter.params);

    // Must happen before the rows are read: the map is keyed by record address, and the emplace
    // below would not replace an old entry if a new record got the address of a freed one.
    m_rowIds.clear();
    const int fieldCount = dataSet.FieldCount();
    std::vector<ColumnRoute> routes;
    routes.reserve(fieldCount);
    for (int i = 0; i < fieldCount; ++i)
        routes.push_back(routeOf(dataSet.Fields().Items(i)->DataType()));
    while (statement.step()) {
        TndDataRecord* record = dataSet.AddRecord(false);
        for (int i = 0; i < fieldCount; ++i)
            loadColumn(*record, i, routes[i], statement);
        record->MarkStored();
        if (byRowId)
            m_rowIds.emplace(record, statement.int64(fieldCount));
    }
    // Failures leave as exceptions, so this provider does not return false.
    return true;
}

TndSaveResult TndADOProvider::InternalSave()
{
    TndDataSet& dataSet = CheckDataSet();
    SqlDatabase& db = CheckConnection();
    const QString table = CheckedTableName(db);

    // Joins a transaction the caller opened: the caller then commits, or
    // rolls back when this throws.
    SqlTransaction transaction(db, SqlTransaction::Nesting::Join);
    // Declared after the transaction, so the writer and its prepared statements are destroyed
    // first, also when an exception unwinds.
    RecordWriter writer(*this, db, dataSet, table);
    // Deletions go first so that a new record can take over a deleted one's key: if key 7 is
    // deleted and added again in one save, an INSERT ahead of the DELETE would violate the primary
    // key.
    for (const auto& record : dataSet.DeletedRecords())
        writer.remove(*record);
    for (const TndDataRecord* record : dataSet.ChangedRecords()) {
        if (record->IsNew())
            writer.insert(*record);
        else
            writer.update(*record);
    }
    transaction.commit();
    // Assigns instead of calling emplace, because a deleted record's entry is not removed and its
    // address may come back for a new record. An exception above skips this step and leaves the
    // map as it was.
    for (const auto& [record, rowId] : writer.insertedRowIds())
        m_rowIds[record] = rowId;
    return TndSaveResult::Written;
}

SqlDatabase& TndADOProvider::CheckConnection() const
{
    if (!m_connection)
        throw EndProvider(QStringLiteral("No connection assigned"));
    return *m_connection;
}

// Callers put the returned spelling, not m_tableName, into their SQL, so a table name reaches a
// statement only if the database lists it.
QString TndADOProvider::CheckedTableName(SqlDatabase& db) const
{
    for (const QString& name : db.tableNames()) {
        if (name.compare(m_tableName, Qt::CaseInsensitive) == 0)
            return name;
    }
    throw EndProvider(QStringLiteral("Can not find table '%1'").arg(m_tableName));
}

// False only when UpdateByKey is on, a data set is bound and it has key fields. Load and the
// writer both ask, so UpdateByKey has to be set before Load: a record loaded by key has no rowid
// for a later save.
bool TndADOProvider::WritesByRowId() const
{
    return !(m_updateByKey && DataSet() && DataSet()->HasKeyFields());
}
