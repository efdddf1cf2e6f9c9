#pragma once

// The one thin database layer of the program: SQLite stands in for the Jet
// engine. Every value travels as a bound parameter; only names chosen by the
// code are pasted into SQL, always through quoteIdentifier().

#include "platform/QmError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// A failed open, prepare, bind or step. detail() holds SQLite's message and
// the statement text; resultCode() SQLite's extended result code (0 when the
// fault was found before SQLite was asked); systemErrno() the error of the
// system call behind an I/O failure (0 when none) and path() the database
// file (empty when unknown), so that a full disk is told from a damaged file.
class ESqlError : public EQmError
{
public:
    explicit ESqlError(const QString& userMessage, const QString& detail = {}, int resultCode = 0, int systemErrno = 0,
        QString path = {})
        : EQmError(userMessage, detail)
        , m_resultCode(resultCode)
        , m_systemErrno(systemErrno)
        , m_path(std::move(path))
    {
    }
    int resultCode() const { return m_resultCode; }
    int systemErrno() const { return m_systemErrno; }
    const QString& path() const { return m_path; }

private:
    int m_resultCode;
    int m_systemErrno;
    QString m_path;
};

// The column types of the stored databases, as the field definitions name
// them. Each maps to a declared SQLite type that keeps the logical type and
// size readable from the schema and gives the right storage affinity:
//   Text(n) "TEXT(n) COLLATE NOCASE", Memo "LONGTEXT COLLATE NOCASE",
//   Bit "BIT", Byte "TINYINT", Smallint "SMALLINT", Integer "INT",
//   Single "FLOAT", Double "DOUBLE", Currency "MONEY", DateTime "DATETIME"
//   (a day number), OLEObject "BLOB".
// Texts compare ignoring ASCII letter case, as the original engine did, in
// keys, joins and look-ups alike.
enum class JetType { Text, Memo, Bit, Byte, Smallint, Integer, Single, Double, Currency, DateTime, OLEObject };

// The declared type for a column (size counts for Text only; 0 means 255).
QString sqlDeclaredType(JetType type, int size = 0);
// The logical type and size read back from a declared type; nullopt for a
// declaration this program did not write.
struct JetColumnType {
    JetType type;
    int size = 0;
};
std::optional<JetColumnType> jetTypeFromDeclared(const QString& declared);

// One column of a table as the database reports it.
struct SqlColumnInfo {
    QString name;
    QString declaredType; // without the collation: TEXT(50) for TEXT(50) COLLATE NOCASE
    bool notNull = false;
    QVariant defaultValue; // the default's SQL text, null when none
    int primaryKeyPosition = 0; // 1-based position in the key, 0 when not part of it
};

class SqlStatement;

class SqlDatabase
{
public:
    enum class Mode { ReadWriteCreate, ReadWrite, ReadOnly };

    SqlDatabase() = default;
    ~SqlDatabase();
    SqlDatabase(SqlDatabase&& other) noexcept;
    SqlDatabase& operator=(SqlDatabase&& other) noexcept;
    SqlDatabase(const SqlDatabase&) = delete;
    SqlDatabase& operator=(const SqlDatabase&) = delete;

    // Opens the file and proves it is a database by reading its schema.
    // Foreign keys stay off; a busy database is waited for up to
    // kBusyTimeoutMs before SQLITE_BUSY is raised. A connection and its
    // statements are used by one thread at a time (SQLite does not lock them).
    // The file's schema runs nothing of its own: triggers do not fire, views
    // cannot be read and its records cannot be written directly.
    static SqlDatabase open(const QString& path, Mode mode = Mode::ReadWriteCreate);
    static SqlDatabase openMemory();
    static constexpr int kBusyTimeoutMs = 5000;

    void close();
    bool isOpen() const { return m_db != nullptr; }
    const QString& path() const { return m_path; }
    sqlite3* handle() const { return m_db; }

    // Runs SQL without parameters (may hold several statements).
    void exec(const QString& sql);
    // One statement; trailing text other than blanks and ';' is refused.
    SqlStatement prepare(const QString& sql);
    // Prepares, binds params in order, runs to the end; returns the changed rows.
    int execute(const QString& sql, const QVariantList& params = {});
    // The first column of the first row; nullopt when there is no row.
    std::optional<QVariant> scalar(const QString& sql, const QVariantList& params = {});

    qint64 lastInsertRowId() const;
    int changes() const;
    bool inTransaction() const;

    // Tables of a schema (SQLite's own excluded), in name order.
    QStringList tableNames(const QString& schema = QStringLiteral("main"));
    // Table names compare ignoring ASCII letter case, as SQLite's do.
    bool hasTable(const QString& table, const QString& schema = QStringLiteral("main"));
    // Columns in table order; empty when the table does not exist.
    QList<SqlColumnInfo> columns(const QString& table, const QString& schema = QStringLiteral("main"));

    // ATTACH DATABASE ? AS alias, with the path bound as a parameter.
    void attach(const QString& path, const QString& alias);
    void detach(const QString& alias);

    // "name" with embedded double quotes doubled.
    static QString quoteIdentifier(const QString& name);

private:
    explicit SqlDatabase(sqlite3* db, QString path)
        : m_db(db)
        , m_path(std::move(path))
    {
    }

    sqlite3* m_db = nullptr;
    QString m_path;
};

class SqlStatement
{
public:
    SqlStatement() = default;
    ~SqlStatement();
    SqlStatement(SqlStatement&& other) noexcept;
    SqlStatement& operator=(SqlStatement&& other) noexcept;
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    bool isValid() const { return m_stmt != nullptr; }
    sqlite3_stmt* handle() const { return m_stmt; }
    QString sql() const;

    // Parameters count from 1. A null QVariant binds NULL; bool binds 0/1;
    // QDateTime and QDate bind day numbers; QByteArray binds a blob; a type
    // without a storage class here raises ESqlError.
    SqlStatement& bind(int index, const QVariant& value);
    SqlStatement& bindAll(const QVariantList& values);
    // A real, or NULL for NaN, without a QVariant: for bulk writes.
    SqlStatement& bindReal(int index, double value);
    void reset(); // ready to step again, bindings kept
    void clearBindings();

    bool step(); // true while a row is ready
    // Steps to the end and resets; returns the rows the statement itself
    // changed (0 for one that changes none, such as DDL).
    int execute();

    int columnCount() const;
    QString columnName(int column) const;
    enum class StorageClass { Null, Integer, Real, Text, Blob };
    StorageClass storageClass(int column) const;
    bool isNull(int column) const;
    QVariant value(int column) const; // by storage class: null, qint64, double, QString, QByteArray
    qint64 int64(int column) const;
    double real(int column) const;
    QString text(int column) const;
    QByteArray blob(int column) const;

private:
    friend class SqlDatabase;
    SqlStatement(sqlite3_stmt* stmt, sqlite3* db)
        : m_stmt(stmt)
        , m_db(db)
    {
    }

    sqlite3_stmt* m_stmt = nullptr;
    sqlite3* m_db = nullptr;
};

// Attaches a database file under an alias for as long as it lives; the
// detach on leaving never throws (a failure is reported as a warning).
class SqlAttachment
{
public:
    SqlAttachment(SqlDatabase& db, const QString& path, const QString& alias);
    ~SqlAttachment();
    SqlAttachment(const SqlAttachment&) = delete;
    SqlAttachment& operator=(const SqlAttachment&) = delete;

private:
    SqlDatabase& m_db;
    QString m_alias;
};

// A transaction scope: rolls back unless committed.
//   Nesting::Savepoint: inside an open transaction it becomes a savepoint.
//   Nesting::Join: inside an open transaction it does nothing; the outer
//   owner commits or rolls back.
class SqlTransaction
{
public:
    enum class Nesting { Savepoint, Join };

    explicit SqlTransaction(SqlDatabase& db, Nesting nesting = Nesting::Savepoint);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;

    // Both do nothing once the scope is no longer active; a joined scope
    // leaves both to the outer owner.
    void commit();
    void rollback();
    bool isActive() const { return m_active; }
    bool isJoined() const { return m_joined; }

private:
    SqlDatabase& m_db;
    QString m_savepoint; // empty for a top-level transaction
    bool m_joined = false;
    bool m_active = false;
};
