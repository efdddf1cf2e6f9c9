/*
 * Wraps SQLite connections, prepared statements, attached files and transactions in owning
 * objects, and maps logical column types to declared ones and back. SQL text goes through utf8Sql
 * and then to sqlite3_exec or to a SqlStatement, whose rows are read column by column while step()
 * returns true. Failures leave as ESqlError, filled from the connection's last error before
 * another SQLite call can replace it. SqlTransaction and SqlAttachment issue their SQL through a
 * SqlDatabase they hold by reference, so that object must outlive them and stay in place.
 */
#include "platform/SqlDatabase.h"

#include "platform/DayNumber.h"
#include "platform/SqlTempBudget.h"
#include "platform/SqlTextFunctions.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QtDebug>
#include <atomic>
#include <cmath>
#include <limits>
#include <sqlite3.h>
#include <utility>

namespace
{

QString errorText(sqlite3* db)
{
    // SQLite leaves the handle null when it cannot allocate the connection, hence the fixed text
    // here and SQLITE_NOMEM in errorCode().
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

int errorCode(sqlite3* db)
{
    return db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM;
}

int systemErrno(sqlite3* db)
{
    return db ? sqlite3_system_errno(db) : 0;
}

QString databasePath(sqlite3* db)
{
    // Names the main file even when the failing statement worked on an attached one. A database in
    // memory has no file name, so the path is then empty.
    const char* name = db ? sqlite3_db_filename(db, "main") : nullptr;
    return name ? QFile::decodeName(name) : QString();
}

[[noreturn]] void throwStatementError(sqlite3* db, const QString& sql)
{
    // Copied into a QString at once, because the text belongs to the connection and the next
    // SQLite call may overwrite it.
    const QString message = errorText(db);
    throw ESqlError(QStringLiteral("数据库操作失败：%1").arg(message), message + QStringLiteral("\r\n") + sql,
        errorCode(db), systemErrno(db), databasePath(db));
}

[[noreturn]] void throwUsageError(const QString& what, const QString& sql = {})
{
    // Result code, errno and path keep their defaults, which tells a fault found by this layer
    // from one SQLite reported.
    throw ESqlError(
        QStringLiteral("数据库操作失败：%1").arg(what), sql.isEmpty() ? what : what + QStringLiteral("\r\n") + sql);
}

QByteArray utf8Sql(const QString& sql)
{
    // SQLite reads statement text up to the first NUL, which could cut a
    // statement short at a place the caller never chose.
    if (sql.contains(QChar(0)))
        throwUsageError(QStringLiteral("statement text holds a NUL character"), sql);
    return sql.toUtf8();
}

// A connection belongs to the thread that uses it, so SQLite need not lock
// it around every call (a lock per column read costs a fifth of a load).
int openFlags(SqlDatabase::Mode mode)
{
    switch (mode) {
    case SqlDatabase::Mode::ReadWriteCreate:
        return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    case SqlDatabase::Mode::ReadWrite:
        return SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    case SqlDatabase::Mode::ReadOnly:
        return SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
    }
    // Reached only by a value outside the enum; it falls back to the mode that writes nothing.
    return SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
}

// Every database this program opens may have come from another party (a
// received exchange file, an imported tender, a template's database): its
// schema must not run code of its own. The program makes no triggers or
// views, so a connection fires no trigger, reads through no view, runs no
// function a schema names unless it is harmless, and lets no statement
// write the schema's records directly.
void refuseSchemaCode(sqlite3* db)
{
    // sqlite3_db_config takes variable arguments, so the null pointer needs its type spelled out.
    // Options the SQLite header does not define are left out by the #ifdefs.
    const auto set = [db](int option, int value) { sqlite3_db_config(db, option, value, static_cast<int*>(nullptr)); };
#ifdef SQLITE_DBCONFIG_ENABLE_TRIGGER
    set(SQLITE_DBCONFIG_ENABLE_TRIGGER, 0);
#endif
#ifdef SQLITE_DBCONFIG_ENABLE_VIEW
    set(SQLITE_DBCONFIG_ENABLE_VIEW, 0);
#endif
#ifdef SQLITE_DBCONFIG_TRUSTED_SCHEMA
    set(SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0);
#endif
#ifdef SQLITE_DBCONFIG_DEFENSIVE
    set(SQLITE_DBCONFIG_DEFENSIVE, 1);
#endif
}

// Gives every savepoint of the process a name of its own.
QString nextSavepointName()
{
    // Shared by all connections and threads, hence atomic. The names are plain identifiers and go
    // into SQL without quoting.
    static std::atomic<quint64> counter { 0 };
    return QStringLiteral("qm_sp_%1").arg(++counter);
}

bool onlyBlanksAndSemicolons(const char* tail)
{
    // An empty tail passes. A trailing comment does not: after "SELECT 1;" the text " -- x" stops
    // at the first dash and prepare() refuses it.
    for (; *tail; ++tail) {
        const char c = *tail;
        if (c != ';' && c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- type map

QString sqlDeclaredType(JetType type, int size)
{
    switch (type) {
    case JetType::Text:
        // A missing size is written out as 255, so reading the declaration back gives 255 and not
        // 0.
        return QStringLiteral("TEXT(%1) COLLATE NOCASE").arg(size > 0 ? size : 255);
    case JetType::Memo:
        return QStringLiteral("LONGTEXT COLLATE NOCASE");
    case JetType::Bit:
        return QStringLiteral("BIT");
    case JetType::Byte:
        return QStringLiteral("TINYINT");
    case JetType::Smallint:
        return QStringLiteral("SMALLINT");
    // INT and not INTEGER: SQLite makes a single-column primary key an alias of the rowid only for
    // the exact word INTEGER.
    case JetType::Integer:
        return QStringLiteral("INT");
    case JetType::Single:
        return QStringLiteral("FLOAT");
    case JetType::Double:
        return QStringLiteral("DOUBLE");
    case JetType::Currency:
        return QStringLiteral("MONEY");
    // DATETIME, like MONEY and BIT, has numeric affinity in SQLite: a real without a fraction is
    // stored as an integer. A day number at midnight therefore comes back from value() as a
    // qint64, one at noon as a double.
    case JetType::DateTime:
        return QStringLiteral("DATETIME");
    case JetType::OLEObject:
        return QStringLiteral("BLOB");
    }
    return {};
}

std::optional<JetColumnType> jetTypeFromDeclared(const QString& declared)
{
    QString text = declared.simplified().toUpper();
    static const QString kNoCase = QStringLiteral(" COLLATE NOCASE");
    // The collation has to go before the blanks do, since the suffix is matched with its blanks.
    // Afterwards "text( 50 ) collate nocase" is down to TEXT(50).
    if (text.endsWith(kNoCase))
        text.chop(kNoCase.size());
    text.remove(QChar(' '));

    if (text.startsWith(QStringLiteral("TEXT(")) && text.endsWith(QChar(')'))) {
        bool ok = false;
        // Five characters stand before the number and one after it: TEXT(50) has 8, so 2 are taken
        // from position 5. TEXT() leaves an empty string, fails toInt and gives nullopt.
        const int size = text.mid(5, text.size() - 6).toInt(&ok);
        if (!ok || size <= 0)
            return std::nullopt;
        return JetColumnType { JetType::Text, size };
    }
    static const struct {
        const char* name;
        JetType type;
    } kPlain[] = {
        { "LONGTEXT", JetType::Memo },
        { "BIT", JetType::Bit },
        { "TINYINT", JetType::Byte },
        { "SMALLINT", JetType::Smallint },
        { "INT", JetType::Integer },
        { "FLOAT", JetType::Single },
        { "DOUBLE", JetType::Double },
        { "MONEY", JetType::Currency },
        { "DATETIME", JetType::DateTime },
        { "BLOB", JetType::OLEObject },
    };
    // The whole word must match, so INTEGER or VARCHAR(20) gives nullopt rather than a near type.
    // Size 0 means the type has none.
    for (const auto& entry : kPlain) {
        if (text == QLatin1String(entry.name))
            return JetColumnType { entry.type, 0 };
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- SqlDatabase

SqlDatabase::~SqlDatabase()
{
    close();
}

SqlDatabase::SqlDatabase(SqlDatabase&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
    , m_path(std::move(other.m_path))
{
}

SqlDatabase& SqlDatabase::operator=(SqlDatabase&& other) noexcept
{
    if (this != &other) {
        // The connection held so far is closed before the new one is taken over. The self test
        // above matters: without it, assigning an object to itself would close its own connection.
        close();
        m_db = std::exchange(other.m_db, nullptr);
        m_path = std::move(other.m_path);
    }
    return *this;
}

SqlDatabase SqlDatabase::open(const QString& path, Mode mode)
{
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    // Through the layer that can hold a template query's temporary files.
    const int rc = sqlite3_open_v2(name.constData(), &db, openFlags(mode), SqlTempBudget::VfsName());
    // A failed open usually still yields a handle, which carries the message. It must be read
    // first and then closed, or the handle leaks; for a null handle rc is the one code there is.
    if (rc != SQLITE_OK) {
        const QString message = errorText(db);
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        const int error = systemErrno(db);
        sqlite3_close_v2(db);
        throw ESqlError(QStringLiteral("无法打开数据库文件[%1]").arg(path), message, code, error, path);
    }
    // From here on result owns the handle, so a throw below closes it.
    SqlDatabase result(db, path);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Set before the first statement reads the schema, so the limits already hold for that read.
    refuseSchemaCode(db);
    // The engine's own trim takes hours over long texts inside one call.
    if (const int registered = registerTrimFunctions(db); registered != SQLITE_OK)
        throw ESqlError(QStringLiteral("无法打开数据库文件[%1]").arg(path), errorText(db), registered, 0, path);
    try {
        // SQLite reads a file lazily; reading the schema here makes a file
        // that is no database fail at open rather than at first use.
        result.exec(QStringLiteral("PRAGMA foreign_keys = OFF; SELECT count(*) FROM sqlite_schema;"));
    } catch (const ESqlError& e) {
        // Raised again with the wording of a failed open and the caller's path; detail and codes
        // stay those of the failed read.
        throw ESqlError(
            QStringLiteral("无法打开数据库文件[%1]").arg(path), e.detail(), e.resultCode(), e.systemErrno(), path);
    }
    return result;
}

SqlDatabase SqlDatabase::openMemory()
{
    // Each call gives a separate, empty database that is gone when its connection closes.
    return open(QStringLiteral(":memory:"));
}

void SqlDatabase::close()
{
    if (m_db) {
        // The v2 form tolerates statements that are still alive: SQLite keeps the connection until
        // the last one is finalized, so a SqlStatement may be destroyed after its SqlDatabase. A
        // transaction still open is rolled back. m_path is kept.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void SqlDatabase::exec(const QString& sql)
{
    if (!m_db)
        throwUsageError(QStringLiteral("database is not open"), sql);
    const QByteArray text = utf8Sql(sql);
    char* message = nullptr;
    // Statements run one after another and stop at the first failure. Those before it keep their
    // effect unless the caller wrapped the text in a transaction.
    const int rc = sqlite3_exec(m_db, text.constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString detail = message ? QString::fromUtf8(message) : errorText(m_db);
        // The message was allocated by SQLite and must go back through sqlite3_free, after the
        // copy above and before the throw.
        sqlite3_free(message);
        throw ESqlError(QStringLiteral("数据库操作失败：%1").arg(detail), detail + QStringLiteral("\r\n") + sql,
            sqlite3_extended_errcode(m_db), systemErrno(m_db), databasePath(m_db));
    }
}

SqlStatement SqlDatabase::prepare(const QString& sql)
{
    if (!m_db)
        throwUsageError(QStringLiteral("database is not open"), sql);
    const QByteArray text = utf8Sql(sql);
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    // The length counts the closing NUL, which lets SQLite read the text in place instead of
    // copying it. tail points into the local byte array, so that array must live until the tail is
    // checked.
    if (sqlite3_prepare_v2(m_db, text.constData(), static_cast<int>(text.size()) + 1, &stmt, &tail) != SQLITE_OK)
        throwStatementError(m_db, sql);
    // Owned before the checks below, so that their throws finalize the statement.
    SqlStatement result(stmt, m_db);
    // Blanks or a comment alone compile without error but give no statement.
    if (!stmt)
        throwUsageError(QStringLiteral("statement text is empty"), sql);
    if (tail && !onlyBlanksAndSemicolons(tail))
        throwUsageError(QStringLiteral("statement text holds more than one statement"), sql);
    return result;
}

int SqlDatabase::execute(const QString& sql, const QVariantList& params)
{
    SqlStatement statement = prepare(sql);
    statement.bindAll(params);
    return statement.execute();
}

std::optional<QVariant> SqlDatabase::scalar(const QString& sql, const QVariantList& params)
{
    SqlStatement statement = prepare(sql);
    statement.bindAll(params);
    // No row gives nullopt, while a row holding NULL gives an optional with a null QVariant;
    // callers must tell the two apart. Later rows are not read.
    if (!statement.step())
        return std::nullopt;
    return statement.value(0);
}

qint64 SqlDatabase::lastInsertRowId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

int SqlDatabase::changes() const
{
    // Still holds the count of an earlier data change after DDL or a SELECT; execute() returns a
    // count for its own statement instead.
    return m_db ? sqlite3_changes(m_db) : 0;
}

bool SqlDatabase::inTransaction() const
{
    // SQLite itself is asked, so a BEGIN or SAVEPOINT sent through exec() counts as well.
    // SqlTransaction relies on this to choose how to start and whether a rollback is still due.
    return m_db && !sqlite3_get_autocommit(m_db);
}

QStringList SqlDatabase::tableNames(const QString& schema)
{
    // The underscore is escaped because LIKE takes it for any one character; unescaped, a table
    // named sqliteXdata would be hidden too. A schema name cannot be a bound parameter, so it is
    // quoted.
    SqlStatement statement = prepare(QStringLiteral("SELECT name FROM %1.sqlite_schema WHERE type = 'table' "
                                                    "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name")
                                         .arg(quoteIdentifier(schema)));
    QStringList names;
    while (statement.step())
        names.append(statement.text(0));
    return names;
}

bool SqlDatabase::hasTable(const QString& table, const QString& schema)
{
    // The collation is stated because the name column of the schema table compares byte by byte by
    // default.
    return scalar(QStringLiteral("SELECT 1 FROM %1.sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE")
                      .arg(quoteIdentifier(schema)),
        { table })
        .has_value();
}

QList<SqlColumnInfo> SqlDatabase::columns(const QString& table, const QString& schema)
{
    SqlStatement statement = prepare(
        QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?, ?) ORDER BY cid"));
    statement.bind(1, table).bind(2, schema);
    QList<SqlColumnInfo> result;
    while (statement.step()) {
        SqlColumnInfo info;
        info.name = statement.text(0);
        info.declaredType = statement.text(1);
        info.notNull = statement.int64(2) != 0;
        info.defaultValue = statement.value(3);
        info.primaryKeyPosition = static_cast<int>(statement.int64(4));
        result.append(info);
    }
    return result;
}

void SqlDatabase::attach(const QString& path, const QString& alias)
{
    // On a connection opened with ReadWriteCreate, attaching a missing file creates it.
    execute(QStringLiteral("ATTACH DATABASE ? AS %1").arg(quoteIdentifier(alias)), { path });
}

void SqlDatabase::detach(const QString& alias)
{
    exec(QStringLiteral("DETACH DATABASE %1").arg(quoteIdentifier(alias)));
}

SqlAttachment::SqlAttachment(SqlDatabase& db, const QString& path, const QString& alias)
    : m_db(db)
    , m_alias(alias)
{
    // If this throws, the object was never built and its destructor does not run, so nothing is
    // detached that was not attached.
    m_db.attach(path, alias);
}

SqlAttachment::~SqlAttachment()
{
    try {
        // SQLite refuses to detach a database that a transaction or an unfinished statement still
        // uses. Such scopes and statements must end before this one.
        m_db.detach(m_alias);
    } catch (const std::exception& error) {
        qWarning("Detach %s --> Error: %s", qUtf8Printable(m_alias), error.what());
    }
}

QString SqlDatabase::quoteIdentifier(const QString& name)
{
    QString quoted = name;
    // A name a"b becomes "a""b", so a quote inside cannot end the identifier early.
    quoted.replace(QChar('"'), QStringLiteral("\"\""));
    return QChar('"') + quoted + QChar('"');
}

// ---------------------------------------------------------------- SqlStatement

SqlStatement::~SqlStatement()
{
    // Finalizing null does nothing, so a moved-from or default statement can be destroyed.
    sqlite3_finalize(m_stmt);
}

SqlStatement::SqlStatement(SqlStatement&& other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr))
    , m_db(std::exchange(other.m_db, nullptr))
{
}

SqlStatement& SqlStatement::operator=(SqlStatement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

QString SqlStatement::sql() const
{
    // This is the text as prepared, with its placeholders and not the bound values.
    return m_stmt ? QString::fromUtf8(sqlite3_sql(m_stmt)) : QString();
}

// SQLite rejects binding once a statement has been stepped and not reset since. After a step()
// loop call reset() first; execute() and a failed step() leave the statement reset.
SqlStatement& SqlStatement::bind(int index, const QVariant& value)
{
    if (!m_stmt)
        throwUsageError(QStringLiteral("statement is not prepared"));
    int rc = SQLITE_OK;
    // Null means a QVariant without a value. An empty, non-null QString goes on to the text case
    // and is stored as empty text.
    if (value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(m_stmt, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::ULong:
        case QMetaType::ULongLong: {
            const qulonglong v = value.toULongLong();
            // SQLite integers are signed with 64 bits. 9223372036854775807 still fits; one more
            // would turn negative in the cast, so it is refused.
            if (v > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
                throwUsageError(QStringLiteral("integer parameter %1 out of range").arg(index), sql());
            rc = sqlite3_bind_int64(m_stmt, index, static_cast<qint64>(v));
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QString:
        case QMetaType::QChar: {
            const QByteArray text = value.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy, needed because the byte array dies
            // at the end of this case. The length is given, so the text is not measured up to a
            // NUL.
            rc = sqlite3_bind_text64(m_stmt, index, text.constData(), static_cast<sqlite3_uint64>(text.size()),
                SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(
                m_stmt, index, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDate:
            rc = sqlite3_bind_double(m_stmt, index, toDayNumber(value.toDate()));
            break;
        case QMetaType::QDateTime:
            rc = sqlite3_bind_double(m_stmt, index, toDayNumber(value.toDateTime()));
            break;
        // Refused rather than converted, so that a list, for example, is not stored as some text
        // nobody asked for.
        default:
            throwUsageError(QStringLiteral("parameter %1 has a type without storage class (%2)")
                                .arg(index)
                                .arg(QString::fromLatin1(value.typeName())),
                sql());
        }
    }
    if (rc != SQLITE_OK)
        throwStatementError(m_db, sql());
    return *this;
}

SqlStatement& SqlStatement::bindReal(int index, double value)
{
    if (!m_stmt)
        throwUsageError(QStringLiteral("statement is not prepared"));
    const int rc = std::isnan(value) ? sqlite3_bind_null(m_stmt, index) : sqlite3_bind_double(m_stmt, index, value);
    if (rc != SQLITE_OK)
        throwStatementError(m_db, sql());
    return *this;
}

SqlStatement& SqlStatement::bindAll(const QVariantList& values)
{
    // List positions count from 0, parameters from 1. Too many values raise an error from bind();
    // with too few, the remaining parameters keep what they had, which is NULL on a fresh
    // statement.
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
    return *this;
}

void SqlStatement::reset()
{
    if (m_stmt)
        sqlite3_reset(m_stmt);
}

void SqlStatement::clearBindings()
{
    if (m_stmt)
        sqlite3_clear_bindings(m_stmt);
}

bool SqlStatement::step()
{
    if (!m_stmt)
        throwUsageError(QStringLiteral("statement is not prepared"));
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    // After false the run is over. Calling step() again without a reset starts the statement anew,
    // so a loop must stop here.
    if (rc == SQLITE_DONE)
        return false;
    // Message, codes and text are gathered before the reset, which is another call on the same
    // connection.
    const QString message = errorText(m_db);
    const int code = sqlite3_extended_errcode(m_db);
    const int error = systemErrno(m_db);
    const QString text = sql();
    sqlite3_reset(m_stmt); // ready for another run with other bindings
    throw ESqlError(QStringLiteral("数据库操作失败：%1").arg(message), message + QStringLiteral("\r\n") + text, code,
        error, databasePath(m_db));
}

int SqlStatement::execute()
{
    if (!m_stmt)
        throwUsageError(QStringLiteral("statement is not prepared"));
    // Drops a run left halfway, so the loop below starts at the first row.
    sqlite3_reset(m_stmt);
    const qint64 totalBefore = sqlite3_total_changes64(m_db);
    // Rows are discarded; the loop serves to run the statement to its end.
    while (step()) { }
    // sqlite3_changes() keeps the count of the last data change; a statement
    // that changed nothing (DDL, SELECT) leaves the total as it was.
    const int changed = sqlite3_total_changes64(m_db) != totalBefore ? sqlite3_changes(m_db) : 0;
    // Ends the run, so that the statement holds no read lock and accepts new bindings.
    sqlite3_reset(m_stmt);
    return changed;
}

int SqlStatement::columnCount() const
{
    // Columns count from 0, unlike parameters. The readers below need a current row: they are
    // valid after step() returned true and until the next step or reset.
    return sqlite3_column_count(m_stmt);
}

QString SqlStatement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

SqlStatement::StorageClass SqlStatement::storageClass(int column) const
{
    // The class belongs to the value in this row, not to the column's declaration. Ask before
    // text() or another converting read of the same column, since SQLite leaves the type undefined
    // after a conversion.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return StorageClass::Integer;
    case SQLITE_FLOAT:
        return StorageClass::Real;
    case SQLITE_TEXT:
        return StorageClass::Text;
    case SQLITE_BLOB:
        return StorageClass::Blob;
    default:
        return StorageClass::Null;
    }
}

bool SqlStatement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QVariant SqlStatement::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qint64>(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT:
        return QVariant(text(column));
    case SQLITE_BLOB:
        return QVariant(blob(column));
    default:
        return QVariant();
    }
}

qint64 SqlStatement::int64(int column) const
{
    // SQLite converts where the class differs: NULL reads as 0, as it does in real(). Use isNull()
    // where that matters.
    return sqlite3_column_int64(m_stmt, column);
}

double SqlStatement::real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

QString SqlStatement::text(int column) const
{
    // The text is fetched before its size, because this call may convert the value to UTF-8 and
    // the size must be that of the result. An integer 42 gives "42" and 2 bytes. NULL gives a null
    // pointer and size 0, thus an empty string.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    return QString::fromUtf8(data, size);
}

QByteArray SqlStatement::blob(int column) const
{
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    // Copied, as SQLite's buffer is good only until the next step or reset. An empty blob comes as
    // a null pointer with size 0 and gives an empty array.
    return QByteArray(data, size);
}

// ---------------------------------------------------------------- SqlTransaction

SqlTransaction::SqlTransaction(SqlDatabase& db, Nesting nesting)
    : m_db(db)
{
    if (!m_db.inTransaction()) {
        // A plain BEGIN takes no lock yet; the first read or write does, so a busy database shows
        // up there and not here.
        m_db.exec(QStringLiteral("BEGIN"));
    } else if (nesting == Nesting::Join) {
        m_joined = true;
    } else {
        m_savepoint = nextSavepointName();
        m_db.exec(QStringLiteral("SAVEPOINT %1").arg(m_savepoint));
    }
    // Set last: if BEGIN or SAVEPOINT throws, no scope exists and no destructor runs.
    m_active = true;
}

SqlTransaction::~SqlTransaction()
{
    // A joined scope left without commit() undoes nothing by itself. Its work stands or falls with
    // the outer owner, who must learn of the failure another way.
    if (!m_active || m_joined)
        return;
    try {
        rollback();
    } catch (...) {
        // A scope that ends by an exception must not raise a second one; the
        // transaction is then rolled back by the outer scope or by close.
    }
}

void SqlTransaction::commit()
{
    if (!m_active)
        return;
    // If this throws, m_active stays true: the caller may try again, or the destructor rolls back.
    // A released savepoint is not final, as its changes still go if the outer transaction is
    // rolled back.
    if (!m_joined)
        m_db.exec(m_savepoint.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE %1").arg(m_savepoint));
    m_active = false;
}

void SqlTransaction::rollback()
{
    if (!m_active)
        return;
    // Cleared first, so that a rollback that throws is not repeated by the destructor.
    m_active = false;
    // SQLite ends the whole transaction by itself after some failures (a
    // full disk, an I/O error); there is then nothing left to undo.
    if (m_joined || !m_db.inTransaction())
        return;
    // ROLLBACK TO undoes the changes but leaves the savepoint open; the RELEASE after it removes
    // it. Scopes must end innermost first, since ending an outer savepoint also ends those inside
    // it.
    if (m_savepoint.isEmpty())
        m_db.exec(QStringLiteral("ROLLBACK"));
    else
        m_db.exec(QStringLiteral("ROLLBACK TO %1; RELEASE %1").arg(m_savepoint));
}
