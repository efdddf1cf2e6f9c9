/*
 * Fills the fields of a report level with column values taken from SQL queries, host data sets or
 * host data views. RunAdoQueries and the two Fetch functions walk their sources in order with a
 * running column offset, and a FieldSink per source writes the values by position and sets the
 * counts at the end. Query text must pass a check of its first word and a check of the compiled
 * statement before runRows steps it under a guard. Values go through ConvertForField, while blobs
 * from queries and data sets are saved as files and the field holds the file name. Query errors
 * leave as exceptions; data set errors end in a message.
 */
#include "printcom/data/PrintComData.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndField.h"
#include "dataset/TndValue.h"
#include "dataset/TndViewColumn.h"
#include "platform/SqlDatabase.h"
#include "platform/SqlQueryGuard.h"
#include "platform/StepClock.h"
#include "platform/UserInteraction.h"
#include "printcom/template/PrintComUtils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <sqlite3.h>

namespace PrintComData
{
namespace
{
const QString kDataError = QStringLiteral("数据有错误,请检查是否被0除或其他问题。");

// Writes the rows of one source into the fields from an offset on, growing
// their value arrays as the rows come.
class FieldSink
{
public:
    // The column count is clamped to the fields left after the offset. With 5 fields, offset 3 and
    // 4 source columns, 2 columns are written; an offset past the last field gives 0 and the sink
    // does nothing.
    FieldSink(const QList<TFieldRec*>& fields, int offset, int sourceColumns, int expectedRows)
        : m_columns(std::max(0, std::min(sourceColumns, int(fields.size()) - offset)))
        , m_expected(std::max(0, expectedRows))
    {
        // Room for the expected rows at once: the values are then written in
        // place, row after row.
        for (int column = 0; column < m_columns; ++column) {
            TFieldRec* f = fields.at(offset + column);
            if (f->Values.size() < m_expected)
                f->Values.resize(m_expected + 100);
            m_fields.push_back(f);
        }
    }

    int columns() const { return m_columns; }
    TFieldRec& field(int column) const { return *m_fields[size_t(column)]; }

    // An invalid variant is not stored: the array still grows to cover the row, but the slot keeps
    // what it held. Growth goes 100 past the larger of the expected count and the row, so late
    // rows do not resize one by one.
    void put(int column, int row, QVariant value)
    {
        TFieldRec& f = field(column);
        if (row >= f.Values.size())
            f.Values.resize(std::max(m_expected, row) + 100);
        if (value.isValid())
            f.Values[row] = std::move(value);
    }
    // Must follow the last put, because only here do the fields learn their row count. The surplus
    // stays allocated and is reported as spare: 250 expected rows resize a smaller array to 350,
    // leaving ValueCount 250 and SpareCount 100.
    void finish(int rows)
    {
        for (int column = 0; column < m_columns; ++column) {
            TFieldRec& f = field(column);
            if (f.Values.size() < rows)
                f.Values.resize(rows);
            f.ValueCount = rows;
            f.SpareCount = int(f.Values.size()) - rows;
        }
    }

private:
    std::vector<TFieldRec*> m_fields;
    int m_columns;
    int m_expected;
};

// An unlisted stream type keeps the extension of the picture before it, which is empty for the
// first picture of a source.
QString pictureExtension(int streamType, const QString& previous)
{
    switch (streamType) {
    case 0:
        return QStringLiteral(".bmp");
    case 1:
        return QStringLiteral(".jpg");
    case 2:
        return QStringLiteral(".jpeg");
    case 3:
        return QStringLiteral(".ico");
    case 4:
        return QStringLiteral(".wmf");
    case 5:
        return QStringLiteral(".emf");
    case 100:
        return QStringLiteral(".ole");
    default:
        return previous;
    }
}

// Saves a picture of a blob value and gives the file name.
QString savePicture(const QByteArray& bytes, TFetchContext& context, int source, int row, QString& extension)
{
    // Type 0 stands when no handler is set, so such pictures are written as .bmp. The bytes
    // themselves are not inspected or converted.
    int streamType = 0;
    if (context.Handlers.OnSetStreamType)
        context.Handlers.OnSetStreamType(source, row, streamType);
    extension = pictureExtension(streamType, extension);
    if (context.TempFolder.isEmpty())
        throw EPrintComError(QStringLiteral("无法创建报表图片的临时文件夹。"));
    // The name is appended straight to the folder text, which is why TempFolder has to end with a
    // separator. An existing file of the same name is overwritten.
    QDir().mkpath(context.TempFolder);
    const QString name = context.TempFolder + QStringLiteral("帐单式流数据") + QString::number(source)
        + QLatin1Char('_') + QString::number(row) + extension;
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw EPrintComError(QStringLiteral("无法写入报表图片文件“%1”。").arg(name));
    return name;
}

// Turns a parameter into one of the variant types bindOne knows. Text that does not parse as a
// number becomes 0; an unlisted data type gives an invalid variant, which is bound as NULL.
QVariant bindValue(const TParamRec& param)
{
    const QString text = param.Value.toString();
    switch (param.DataType) {
    case 0:
    case 1:
    case 2:
    case 3:
        return text.trimmed().toLongLong();
    case 4:
    case 5:
        return text.trimmed().toDouble();
    case 6:
        return YesWord(text) ? 1 : 0;
    case 7:
    case 8:
        return text;
    case 9:
    case 10: {
        // SQLite has no date type, so dates are bound as text in a fixed order of parts, which
        // also sorts by time. A value that yields no valid date is bound as NULL.
        const QDateTime dt = param.Value.typeId() == QMetaType::QDateTime ? param.Value.toDateTime()
                                                                          : QDateTime::fromString(text, Qt::ISODate);
        return dt.isValid() ? QVariant(dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))) : QVariant();
    }
    default:
        return {};
    }
}

// Owns one compiled SQLite statement and finalizes it on destruction. Copying is deleted because
// two owners would finalize the same handle.
class Statement
{
public:
    Statement(sqlite3* db, const QString& sql)
    {
        const QByteArray text = sql.toUtf8();
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_stmt, &tail) != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(db));
            return;
        }
        // SQLite compiles only the first statement and points tail at the rest. For "SELECT 1;
        // DELETE FROM t" the rest is not empty, so the text does not count as single; a lone
        // leftover semicolon is tolerated.
        m_single = tail == nullptr || QByteArray(tail).trimmed().isEmpty() || QByteArray(tail).trimmed() == ";";
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Also false when compiling failed or the text held no statement, since there is no handle
    // then.
    bool readOnly() const { return m_stmt && m_single && sqlite3_stmt_readonly(m_stmt) != 0; }
    const QString& error() const { return m_error; }
    sqlite3_stmt* get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
    bool m_single = false;
    QString m_error;
};

// Needed beside Statement::readOnly, as SQLite also reports statements such as BEGIN as read-only.
// The reverse holds too: WITH may introduce an INSERT or DELETE, which only the compiled check
// finds. Text that begins with a comment does not match.
bool startsAsQuery(const QString& sql)
{
    static const QRegularExpression head(
        QStringLiteral("^\\s*(SELECT|WITH)\\b"), QRegularExpression::CaseInsensitiveOption);
    return head.match(sql).hasMatch();
}

// The index is 1-based, as SQLite counts placeholders. A variant of a type not listed here, an
// invalid one included, is bound as NULL.
void bindOne(sqlite3_stmt* stmt, int index, const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        sqlite3_bind_int64(stmt, index, v.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(stmt, index, v.toDouble());
        break;
    case QMetaType::QString: {
        const QByteArray text = v.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy; the local byte array is gone before the
        // statement is stepped.
        sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        break;
    }
    default:
        sqlite3_bind_null(stmt, index);
        break;
    }
}

// Goes by the storage type of the value in the current row, which in SQLite may differ from row to
// row within a column. Text and blobs are copied, because SQLite's pointers do not outlive the
// next step. NULL gives an invalid variant.
QVariant columnValue(sqlite3_stmt* stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, column);
    case SQLITE_TEXT:
        return QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)), sqlite3_column_bytes(stmt, column));
    case SQLITE_BLOB:
        return QByteArray(
            static_cast<const char*>(sqlite3_column_blob(stmt, column)), sqlite3_column_bytes(stmt, column));
    default:
        return {};
    }
}

[[noreturn]] void refuse(const QString& templateName, const QString& sql)
{
    throw EPrintComError(
        QStringLiteral("报表模板“%1”中的查询不是单条只读的SELECT语句，已拒绝执行。").arg(templateName), sql);
}

// Runs one checked query within its bounds; rows of values. A query stopped
// at a bound hands out none of its rows.
std::vector<QVariantList> runRows(SqlDatabase& db, const QString& sql, const QVariantList& params,
    const QString& templateName, const SqlQueryBounds& bounds, int* columnCount)
{
    if (!startsAsQuery(sql))
        refuse(templateName, sql);
    // Declared before the statement, so it exists while the text is compiled and is destroyed
    // after the statement is finalized.
    SqlQueryGuard guard(db.handle(), bounds, SqlQueryGuard::ShownName(templateName));
    Statement statement(db.handle(), sql);
    if (!statement.error().isEmpty())
        throw EPrintComError(QStringLiteral("报表模板“%1”中的查询有误：%2").arg(templateName, statement.error()), sql);
    if (!statement.readOnly())
        refuse(templateName, sql);
    sqlite3_stmt* stmt = statement.get();
    const int placeholders = sqlite3_bind_parameter_count(stmt);
    // Too few values is an error, whereas surplus values are ignored.
    if (placeholders > params.size())
        throw EPrintComError(QStringLiteral("报表模板“%1”中的查询缺少参数。").arg(templateName), sql);
    for (int k = 0; k < placeholders; ++k)
        bindOne(stmt, k + 1, params.at(k));
    *columnCount = sqlite3_column_count(stmt);
    // Rows are gathered here and returned only after the last step succeeded, so an exception
    // midway leaves the caller with nothing partly read.
    std::vector<QVariantList> rows;
    // The temporary file counting object lives for exactly one step, ending when the lambda
    // returns.
    const auto stepCounted = [&guard, stmt] {
        const auto counting = guard.CountTemporaryFiles();
        return sqlite3_step(stmt);
    };
    int rc = SQLITE_ROW;
    while ((rc = stepCounted()) == SQLITE_ROW) {
        guard.CountRow(stmt, sql);
        QVariantList row;
        for (int c = 0; c < *columnCount; ++c)
            row.push_back(columnValue(stmt, c));
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        // The message is read before anything else can use the connection and replace it. The
        // guard then gets the first chance to raise its own error; what it lets through is
        // reported as a data error with the SQLite text as detail.
        const QString detail = QString::fromUtf8(sqlite3_errmsg(db.handle()));
        guard.RaiseIfBeyond(rc, detail);
        throw EPrintComError(kDataError, detail);
    }
    return rows;
}

// Compiles the text just to count its placeholders, without stepping it. Text that does not
// compile gives 0, and runRows, called next, compiles it again and reports the error.
int placeholderCount(SqlDatabase& db, const QString& sql)
{
    Statement statement(db.handle(), sql);
    return statement.get() ? sqlite3_bind_parameter_count(statement.get()) : 0;
}

// The database file a template's connection text names ("Data Source=…" or a
// plain path).
QString connectionPath(const QString& text)
{
    // "Data Source = a.db;Mode=Read" gives "a.db"; text without that key is taken whole, trimmed,
    // as the path.
    static const QRegularExpression source(
        QStringLiteral("Data Source\\s*=\\s*([^;]+)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = source.match(text);
    return (match.hasMatch() ? match.captured(1) : text).trimmed();
}
} // namespace

// Empty input becomes zero, false or empty text for most types, so the sink stores a real value
// for it. For dates it stays invalid, and the sink then leaves the slot alone. fromView changes
// the result for types 3 and 15 only.
QVariant ConvertForField(int dataType, const QVariant& v, bool fromView)
{
    const bool empty = !v.isValid() || v.isNull();
    switch (dataType) {
    case 0:
    case 1:
    case 2:
        return empty ? 0 : int(v.toLongLong());
    case 3:
        // A view delivers this type as text, a data set or query as an integer.
        if (fromView)
            return empty ? QString() : v.toString();
        return empty ? 0 : int(v.toLongLong());
    case 4:
    case 5:
        return empty ? 0.0 : v.toDouble();
    case 6:
        // Text is read as a yes word here, since QVariant's own conversion of text to bool follows
        // other rules.
        if (v.typeId() == QMetaType::QString)
            return YesWord(v.toString());
        return empty ? false : v.toBool();
    case 7:
    case 8:
        return empty ? QString() : v.toString();
    case 9:
    case 10: {
        if (empty)
            return {};
        if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
            return v.toDateTime();
        QDateTime dt = QDateTime::fromString(v.toString(), Qt::ISODate);
        if (!dt.isValid())
            dt = QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        return dt;
    }
    case 15:
        return fromView ? QVariant() : QVariant(empty ? 0.0 : v.toDouble());
    default:
        return {};
    }
}

// Text that does not compile gives false rather than an exception, unlike running it.
bool IsReadOnlyQuery(SqlDatabase& db, const QString& sql)
{
    if (!startsAsQuery(sql))
        return false;
    Statement statement(db.handle(), sql);
    return statement.readOnly();
}

// The result may refer to owned, so the caller must keep owned alive as long as it uses the
// connection. When the host supplies one, owned is left untouched.
SqlDatabase& QueryConnection(const TDBInfoRec& dbInfo, const TDataSourceHandlers& handlers, SqlDatabase& owned)
{
    SqlDatabase* connection = nullptr;
    if (handlers.OnGetConnection)
        handlers.OnGetConnection(connection);
    if (connection)
        return *connection;
    owned = SqlDatabase::open(connectionPath(dbInfo.AdoConnection), SqlDatabase::Mode::ReadOnly);
    return owned;
}

QList<QVariantList> RunQueryColumns(SqlDatabase& db, const QString& sql, const QVariantList& params,
    const QString& templateName, const SqlQueryBounds& bounds)
{
    int columns = 0;
    const std::vector<QVariantList> rows = runRows(db, sql, params, templateName, bounds, &columns);
    // Turns rows into columns: (1, a), (2, b) become [1, 2] and [a, b]. A query without rows still
    // returns one empty list per column, as the column count comes from the statement and not from
    // a row.
    QList<QVariantList> out(columns);
    for (const QVariantList& row : rows)
        for (int c = 0; c < columns; ++c)
            out[c].push_back(row.at(c));
    return out;
}

void RunBdeQueries(const TDBInfoRec& dbInfo, const QList<TParamRec*>&, const QList<TSQLRec*>& queries,
    const QList<TFieldRec*>&, TFetchContext& context)
{
    if (queries.isEmpty())
        return;
    ShowWarning(QStringLiteral("报表模板“%1”使用的数据库引擎（类型%2）在本程序中不可用，未取得数据。")
                    .arg(context.TemplateName)
                    .arg(dbInfo.DataKind));
}

void RunAdoQueries(const TDBInfoRec& dbInfo, const QList<TParamRec*>& params, const QList<TSQLRec*>& queries,
    const QList<TFieldRec*>& fields, TFetchContext& context)
{
    if (queries.isEmpty())
        return;
    SqlDatabase owned;
    // One connection serves all queries of the call; owned sits outside the loop to keep it alive
    // until the end.
    SqlDatabase* connection = &QueryConnection(dbInfo, context.Handlers, owned);
    int paramCursor = 0;
    int columnOffset = 0;
    for (int i = 0; i < queries.size(); ++i) {
        const TSQLRec& query = *queries.at(i);
        if (query.OpenType != 0)
            refuse(context.TemplateName, query.SQL);
        QVariantList values;
        const int wanted = placeholderCount(*connection, query.SQL);
        // The cursor runs on across the queries: if the first has 2 placeholders and the second 1,
        // they take parameters 0 and 1, then 2. When the parameters run out, the list stays short
        // and runRows raises the error.
        for (int k = 0; k < wanted && paramCursor < params.size(); ++k, ++paramCursor) {
            const TParamRec& param = *params.at(paramCursor);
            if (context.Handlers.OnSetParam)
                context.Handlers.OnSetParam(param.ConditionType, param.DataType, param.Value.toString());
            values.push_back(bindValue(param));
        }
        int columns = 0;
        // All rows are in memory before the sink touches a field, so a failing query leaves its
        // own fields as they were. Fields filled by earlier queries keep their values.
        const std::vector<QVariantList> rows
            = runRows(*connection, query.SQL, values, context.TemplateName, context.QueryBounds, &columns);
        FieldSink sink(fields, columnOffset, columns, int(rows.size()));
        // Kept across the rows of this query and started afresh for the next, so an inherited
        // picture extension does not cross from one query to another.
        QString extension;
        for (int r = 0; r < int(rows.size()); ++r)
            for (int c = 0; c < sink.columns(); ++c) {
                const int type = sink.field(c).DataType;
                const QVariant& v = rows[size_t(r)].at(c);
                sink.put(c, r,
                    type == ValueType::Blob ? QVariant(savePicture(v.toByteArray(), context, i, r, extension))
                                            : ConvertForField(type, v, false));
            }
        sink.finish(int(rows.size()));
        // Advances by the full column count, including columns the sink dropped, which keeps later
        // queries from filling fields out of turn.
        columnOffset += columns;
    }
}

bool ReadDataSetIntoFields(
    TndDataSet& dataSet, const QList<TFieldRec*>& fields, TFetchContext& context, int sourceIndex, int& columnOffset)
{
    try {
        // A data set the host has already opened is read as it is, but it is closed after a
        // successful read all the same.
        if (!dataSet.Active()) {
            const StepClock::Step step(QStringLiteral("open"));
            dataSet.Open();
        }
        const int n = dataSet.RecordCount();
        FieldSink sink(fields, columnOffset, dataSet.FieldCount(), n);
        {
            const StepClock::Step step(QStringLiteral("read"));
            // The field types are looked up once per column rather than for each cell.
            std::vector<int> types(size_t(sink.columns()));
            for (int c = 0; c < sink.columns(); ++c)
                types[size_t(c)] = sink.field(c).DataType;
            QString extension;
            for (int r = 0; r < n; ++r) {
                const TndDataRecord* record = dataSet.Records(r);
                for (int c = 0; c < sink.columns(); ++c) {
                    // Values are taken by position here, while a view is read by field name. A
                    // null value becomes an invalid variant, which ConvertForField then turns into
                    // the type's empty value.
                    const TndValue* value = record->Values(c);
                    QVariant v = value && !value->IsNull() ? value->AsVariant() : QVariant();
                    const int type = types[size_t(c)];
                    if ((type == 4 || type == 5) && v.typeId() == QMetaType::Double)
                        sink.put(c, r, std::move(v)); // a real already: no conversion
                    else if (type == ValueType::Blob)
                        sink.put(c, r, QVariant(savePicture(v.toByteArray(), context, sourceIndex, r, extension)));
                    else
                        sink.put(c, r, ConvertForField(type, v, false));
                }
            }
            sink.finish(n);
        }
        // Reached only after a complete read. After a failed one the offset stays, so the next
        // data set fills the same fields.
        columnOffset += dataSet.FieldCount();
        const StepClock::Step step(QStringLiteral("close"));
        dataSet.Close();
        return true;
    } catch (const std::exception&) {
        // Covers opening, reading and saving pictures alike. If the read was cut short, finish was
        // not called, so the fields keep their former counts.
        ShowWarning(kDataError);
        return false;
    }
}

bool ReadDataViewIntoFields(TndDataView& view, const QList<TFieldRec*>& fields, int columnOffset)
{
    const int n = view.RecordCount();
    FieldSink sink(fields, columnOffset, view.ColumnCount(), n);
    for (int r = 0; r < n; ++r) {
        const TndDataRecord* record = view.Records(r);
        for (int c = 0; c < sink.columns(); ++c) {
            const TndValue* value = record ? record->ValueByName(view.GetColumn(c)->FieldName()) : nullptr;
            // finish is skipped on this path, so the counts of the fields stay as they were before
            // the call.
            if (!value)
                return true; // a record without the column's field ends the reading
            const int type = sink.field(c).DataType;
            // Pictures are not taken from views; the slot is left as it is.
            if (type == ValueType::Blob)
                continue;
            sink.put(c, r, ConvertForField(type, value->IsNull() ? QVariant() : value->AsVariant(), true));
        }
    }
    sink.finish(n);
    return true;
}

void FetchFromDataSets(const QList<TDatasetInfoRec*>& bindings, const QList<TFieldRec*>& fields, TFetchContext& context)
{
    int columnOffset = 0;
    // The binding's index becomes the source number in picture file names and counts skipped
    // bindings too. A binding without a data set takes up no fields, so the next one moves up. A
    // failed data set does not stop the loop.
    for (int i = 0; i < bindings.size(); ++i) {
        TndDataSet* dataSet = nullptr;
        if (context.Handlers.OnGetDataSet)
            context.Handlers.OnGetDataSet(*bindings.at(i), dataSet);
        if (dataSet)
            ReadDataSetIntoFields(*dataSet, fields, context, i, columnOffset);
    }
}

void FetchFromDataViews(
    const QList<TDatasetInfoRec*>& bindings, const QList<TFieldRec*>& fields, TFetchContext& context)
{
    int columnOffset = 0;
    for (int i = 0; i < bindings.size(); ++i) {
        TndDataView* view = nullptr;
        if (context.Handlers.OnGetDataView)
            context.Handlers.OnGetDataView(*bindings.at(i), view);
        if (!view)
            continue;
        ReadDataViewIntoFields(*view, fields, columnOffset);
        // Advances whether or not the view was read to its end, unlike a failed data set; only a
        // binding without a view leaves the offset in place.
        columnOffset += view->ColumnCount();
    }
}
} // namespace PrintComData
