/*
 * Runs the SQLite wrapper against real databases, held in memory or in a folder that lives as long
 * as one test. A SqlDatabase owns the connection and prepares SqlStatement objects, which are
 * bound, stepped and reset before they are bound again; failures surface as ESqlError with a
 * result code and a message. SqlTransaction scopes nest on one connection and roll back unless
 * committed. Later tests cover attached databases and files whose schema carries triggers and
 * views.
 */
#include "platform/SqlDatabase.h"

#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QPoint>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace
{

class SqlDatabaseTest : public testing::Test
{
protected:
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // Dereferencing the result without a check is fine here, because count(*) gives one row even
    // for an empty table. The table name is quoted into the text since SQLite cannot bind an
    // identifier as a parameter.
    static qint64 count(SqlDatabase& db, const QString& table)
    {
        return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(SqlDatabase::quoteIdentifier(table)))
            ->toLongLong();
    }

    // Outlives the databases a test body opens as locals, so they are closed before the folder is
    // removed; some platforms refuse to delete an open file.
    QTemporaryDir m_dir;
};

// Returns a copy of the error so that a test can look at it after the call. If nothing is thrown
// it records a failure and returns an empty error, so calls that drop the result still check that
// an error was raised. Exceptions of other types pass through.
template <typename Fn> ESqlError catchSqlError(Fn&& fn)
{
    try {
        fn();
    } catch (const ESqlError& e) {
        return e;
    }
    ADD_FAILURE() << "no ESqlError raised";
    return ESqlError(QString());
}

} // namespace

TEST_F(SqlDatabaseTest, CreatesAFileAndReopensItInEachMode)
{
    const QString path = filePath(QStringLiteral("Main.dat"));
    {
        // The block closes this connection before the file is opened again, so the counts below
        // come from what was stored in the file.
        SqlDatabase db = SqlDatabase::open(path);
        EXPECT_TRUE(db.isOpen());
        EXPECT_EQ(db.path(), path);
        db.exec(QStringLiteral("CREATE TABLE t (id INT); INSERT INTO t VALUES (1);"));
    }
    ASSERT_TRUE(QFile::exists(path));

    SqlDatabase rw = SqlDatabase::open(path, SqlDatabase::Mode::ReadWrite);
    EXPECT_EQ(count(rw, QStringLiteral("t")), 1);
    rw.close();
    EXPECT_FALSE(rw.isOpen());

    SqlDatabase ro = SqlDatabase::open(path, SqlDatabase::Mode::ReadOnly);
    EXPECT_EQ(count(ro, QStringLiteral("t")), 1);
    const ESqlError e = catchSqlError([&] { ro.exec(QStringLiteral("INSERT INTO t VALUES (2)")); });
    // Extended result codes keep the primary code in their low byte, so the mask accepts any
    // variant of SQLITE_READONLY.
    EXPECT_EQ(e.resultCode() & 0xff, SQLITE_READONLY);
}

TEST_F(SqlDatabaseTest, OpenFailsForAMissingFileOrAFileThatIsNoDatabase)
{
    const QString missing = filePath(QStringLiteral("nope.dat"));
    // ReadWrite must not create the file, unlike the default mode used above; the check on the
    // path afterwards makes sure no empty file was left behind.
    const ESqlError e1 = catchSqlError([&] { SqlDatabase::open(missing, SqlDatabase::Mode::ReadWrite); });
    EXPECT_TRUE(e1.userMessage().contains(missing));
    EXPECT_FALSE(QFile::exists(missing));

    const QString junk = filePath(QStringLiteral("junk.dat"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    // SQLite opens files lazily and would notice the wrong header only at the first read, so open
    // has to touch the content for the error to surface here.
    const ESqlError e2 = catchSqlError([&] { SqlDatabase::open(junk); });
    EXPECT_EQ(e2.resultCode(), SQLITE_NOTADB);
    EXPECT_TRUE(e2.userMessage().contains(junk));
}

TEST_F(SqlDatabaseTest, MovingHandsTheConnectionOver)
{
    SqlDatabase a = SqlDatabase::openMemory();
    a.exec(QStringLiteral("CREATE TABLE t (x)"));
    // An in-memory database lives and dies with its connection, so finding t through b shows that
    // the connection itself moved and was not opened anew.
    SqlDatabase b = std::move(a);
    EXPECT_FALSE(a.isOpen()); // NOLINT(bugprone-use-after-move): moved-from state is specified
    EXPECT_TRUE(b.hasTable(QStringLiteral("t")));
    // Move assignment is tried separately from move construction, with a target that holds no
    // connection yet.
    SqlDatabase c;
    c = std::move(b);
    EXPECT_TRUE(c.hasTable(QStringLiteral("t")));
}

TEST_F(SqlDatabaseTest, BindsAndReadsBackEveryStorageClass)
{
    SqlDatabase db = SqlDatabase::openMemory();
    // The column has no declared type, so SQLite applies no affinity and typeof reports the
    // storage class that bind chose.
    db.exec(QStringLiteral("CREATE TABLE t (v)"));
    SqlStatement insert = db.prepare(QStringLiteral("INSERT INTO t VALUES (?)"));
    SqlStatement select = db.prepare(QStringLiteral("SELECT v, typeof(v) FROM t"));

    // Whole numbers come back as qint64 whatever type went in, and true comes back as 1. Dates are
    // stored as day counts from 1899-12-30: 2000-01-01 is 36526, and noon adds 0.5. A null QString
    // is bound as empty text, while an invalid QVariant becomes NULL.
    struct Case {
        const char* name;
        QVariant in;
        QVariant out;
        const char* storage;
    } cases[] = {
        { "null", QVariant(), QVariant(), "null" },
        { "bool", QVariant(true), QVariant(qint64(1)), "integer" },
        { "int", QVariant(-42), QVariant(qint64(-42)), "integer" },
        { "int64", QVariant(qint64(1) << 53), QVariant(qint64(1) << 53), "integer" },
        { "uint", QVariant(4000000000u), QVariant(qint64(4000000000LL)), "integer" },
        { "double", QVariant(0.1), QVariant(0.1), "real" },
        { "text", QVariant(QStringLiteral("O'Brien \"清单\" ;--")), QVariant(QStringLiteral("O'Brien \"清单\" ;--")),
            "text" },
        { "empty text", QVariant(QString()), QVariant(QString()), "text" },
        { "blob", QVariant(QByteArray("\0\1\2\xff", 4)), QVariant(QByteArray("\0\1\2\xff", 4)), "blob" },
        { "date", QVariant(QDate(2000, 1, 1)), QVariant(36526.0), "real" },
        { "date-time", QVariant(QDateTime(QDate(2000, 1, 1), QTime(12, 0))), QVariant(36526.5), "real" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.exec(QStringLiteral("DELETE FROM t"));
        insert.bind(1, c.in);
        EXPECT_EQ(insert.execute(), 1);
        ASSERT_TRUE(select.step());
        EXPECT_EQ(select.text(1), QString::fromLatin1(c.storage));
        EXPECT_EQ(select.isNull(0), !c.out.isValid());
        const QVariant got = select.value(0);
        // QVariant compares numbers across types, so an int 1 would equal a qint64 1; the type
        // needs a check of its own.
        EXPECT_EQ(got.typeId(), c.out.typeId());
        EXPECT_EQ(got, c.out);
        EXPECT_FALSE(select.step());
        // Both statements are prepared once and serve all the cases, so the select has to be
        // rewound before the next round.
        select.reset();
    }
}

TEST_F(SqlDatabaseTest, TypedAccessorsAndColumnNames)
{
    SqlDatabase db = SqlDatabase::openMemory();
    SqlStatement s = db.prepare(QStringLiteral("SELECT 7 AS n, 2.5 AS r, 'abc' AS s, x'0a0b' AS b"));
    ASSERT_TRUE(s.step());
    // Columns are counted from 0, whereas parameters in bind are counted from 1.
    EXPECT_EQ(s.columnCount(), 4);
    EXPECT_EQ(s.columnName(2), QStringLiteral("s"));
    EXPECT_EQ(s.int64(0), 7);
    EXPECT_DOUBLE_EQ(s.real(1), 2.5);
    EXPECT_EQ(s.text(2), QStringLiteral("abc"));
    EXPECT_EQ(s.blob(3), QByteArray("\x0a\x0b"));
}

TEST_F(SqlDatabaseTest, BindRealBindsNullForNaN)
{
    SqlDatabase db = SqlDatabase::openMemory();
    // The bare marker takes number 1 and ?2 names the second, so the statement has two parameters
    // and index 3 is out of range.
    SqlStatement s = db.prepare(QStringLiteral("SELECT typeof(?), ?2"));
    s.bindReal(1, 1.25).bindReal(2, 1.25);
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.text(0), QStringLiteral("real"));
    EXPECT_DOUBLE_EQ(s.real(1), 1.25);
    // SQLite refuses to bind while a statement is in the middle of a run, so each new round of
    // values comes after a reset.
    s.reset();
    s.bindReal(1, std::numeric_limits<double>::quiet_NaN()).bindReal(2, 0);
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.text(0), QStringLiteral("null"));
    s.reset();
    const ESqlError e = catchSqlError([&] { s.bindReal(3, 1); });
    EXPECT_EQ(e.resultCode(), SQLITE_RANGE);
}

TEST_F(SqlDatabaseTest, RefusesParametersWithoutAStorageClass)
{
    SqlDatabase db = SqlDatabase::openMemory();
    SqlStatement s = db.prepare(QStringLiteral("SELECT ?"));
    // A QPoint matches none of SQLite's storage classes, so bind must raise an error and not store
    // some text form or NULL.
    catchSqlError([&] { s.bind(1, QVariant(QPoint(1, 2))); });
    // SQLite integers are signed 64-bit, so 2^64 - 1 does not fit; a plain cast would store it as
    // -1.
    catchSqlError([&] { s.bind(1, QVariant(std::numeric_limits<qulonglong>::max())); });
    const ESqlError e = catchSqlError([&] { s.bind(2, 1); });
    EXPECT_EQ(e.resultCode(), SQLITE_RANGE);
}

TEST_F(SqlDatabaseTest, ExecuteCountsOnlyTheRowsItsOwnStatementChanged)
{
    SqlDatabase db = SqlDatabase::openMemory();
    db.exec(QStringLiteral("CREATE TABLE t (id INT, v INT); INSERT INTO t VALUES (1, 0), (2, 0), (3, 0);"));
    // Rows 2 and 3 match, so the count is 2.
    EXPECT_EQ(db.execute(QStringLiteral("UPDATE t SET v = 1 WHERE id >= ?"), { 2 }), 2);
    EXPECT_EQ(db.changes(), 2);
    // Neither a statement matching no row nor DDL reports the earlier count.
    EXPECT_EQ(db.execute(QStringLiteral("UPDATE t SET v = 1 WHERE id = ?"), { 99 }), 0);
    EXPECT_EQ(db.execute(QStringLiteral("UPDATE t SET v = 2 WHERE id = ?"), { 1 }), 1);
    // The update just before changed one row, and SQLite's own change counter keeps that 1 across
    // DDL; execute must report 0 all the same.
    EXPECT_EQ(db.execute(QStringLiteral("CREATE TABLE u (x)")), 0);
    EXPECT_EQ(db.execute(QStringLiteral("INSERT INTO u VALUES (?)"), { 5 }), 1);
    // Row ids are counted per table: this is the first row of u, although t already holds three.
    EXPECT_EQ(db.lastInsertRowId(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT x FROM u WHERE x = ?"), { 5 }), QVariant(qint64(5)));
    // A query that finds no row gives an empty optional, not an optional holding an invalid
    // QVariant.
    EXPECT_FALSE(db.scalar(QStringLiteral("SELECT x FROM u WHERE x = ?"), { 6 }).has_value());
}

TEST_F(SqlDatabaseTest, QuotesIdentifiersHoldingQuotes)
{
    EXPECT_EQ(SqlDatabase::quoteIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));

    SqlDatabase db = SqlDatabase::openMemory();
    db.exec(QStringLiteral("CREATE TABLE victim (x)"));
    // The third name would close its own quotes and drop victim if the inner quote were not
    // doubled. That is why victim is looked for again after the loop.
    const QString names[] = {
        QStringLiteral("plain"),
        QStringLiteral("with \"quotes\""),
        QStringLiteral("t\"; DROP TABLE victim; --"),
        QStringLiteral("O'Brien [x]"),
        QStringLiteral("清单"),
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString table = SqlDatabase::quoteIdentifier(name);
        const QString column = SqlDatabase::quoteIdentifier(name + QStringLiteral(" col"));
        // The arg overload with two strings fills both places in one pass, so nothing inside the
        // first name can be taken for a placeholder of the second.
        db.exec(QStringLiteral("CREATE TABLE %1 (%2 INT)").arg(table, column));
        db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, column), { 3 });
        EXPECT_TRUE(db.hasTable(name));
        const QList<SqlColumnInfo> cols = db.columns(name);
        ASSERT_EQ(cols.size(), 1);
        EXPECT_EQ(cols[0].name, name + QStringLiteral(" col"));
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT %2 FROM %1").arg(table, column)), QVariant(qint64(3)));
    }
    EXPECT_TRUE(db.hasTable(QStringLiteral("victim")));
    // Both lists are sorted before they are compared, so the test does not depend on the order in
    // which tableNames reports.
    QStringList expected(std::begin(names), std::end(names));
    expected.append(QStringLiteral("victim"));
    expected.sort();
    QStringList got = db.tableNames();
    got.sort();
    EXPECT_EQ(got, expected);
}

TEST_F(SqlDatabaseTest, AFailingStatementRaisesSQLitesMessage)
{
    SqlDatabase db = SqlDatabase::openMemory();
    db.exec(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, name TEXT NOT NULL)"));

    const QString bad = QStringLiteral("SELEKT * FROM t");
    const ESqlError syntax = catchSqlError([&] { db.prepare(bad); });
    EXPECT_TRUE(syntax.detail().contains(QStringLiteral("syntax error"))) << syntax.detail().toStdString();
    // The detail carries the failing SQL after SQLite's message, which tells a reader of the error
    // which statement was meant.
    EXPECT_TRUE(syntax.detail().endsWith(bad));
    EXPECT_EQ(syntax.resultCode(), SQLITE_ERROR);

    SqlStatement insert = db.prepare(QStringLiteral("INSERT INTO t VALUES (?, ?)"));
    insert.bindAll({ 1, QStringLiteral("a") }).execute();
    // Nothing is bound in between: bindings survive execute, so this inserts key 1 a second time.
    const ESqlError unique = catchSqlError([&] { insert.execute(); });
    EXPECT_TRUE(unique.detail().contains(QStringLiteral("UNIQUE constraint failed: t.id"))) << unique.what();
    EXPECT_TRUE(unique.userMessage().contains(QStringLiteral("UNIQUE constraint failed")));
    // This is an extended code, so the connection must report those and not just the general
    // SQLITE_CONSTRAINT.
    EXPECT_EQ(unique.resultCode(), SQLITE_CONSTRAINT_PRIMARYKEY);
    // The statement stays usable after a failure.
    EXPECT_EQ(insert.bindAll({ 2, QStringLiteral("b") }).execute(), 1);

    const ESqlError notNull = catchSqlError([&] { db.execute(QStringLiteral("INSERT INTO t VALUES (3, NULL)")); });
    EXPECT_TRUE(notNull.detail().contains(QStringLiteral("NOT NULL constraint failed: t.name")));
    EXPECT_EQ(notNull.resultCode(), SQLITE_CONSTRAINT_NOTNULL);

    catchSqlError([&] { db.exec(QStringLiteral("INSERT INTO nowhere VALUES (1)")); });
    // Only the rows with keys 1 and 2 went in; the failed inserts left nothing behind.
    EXPECT_EQ(count(db, QStringLiteral("t")), 2);
}

TEST_F(SqlDatabaseTest, PrepareRefusesASecondStatementOrANulCharacter)
{
    SqlDatabase db = SqlDatabase::openMemory();
    db.exec(QStringLiteral("CREATE TABLE t (x)"));
    // SQLite compiles just the first statement of a text and hands back the rest, so without a
    // check of its own prepare would drop the second one silently.
    catchSqlError([&] { db.prepare(QStringLiteral("SELECT 1; DROP TABLE t")); });
    // SQLite's text ends at a NUL, so it would see a DELETE without its WHERE clause and empty the
    // table.
    catchSqlError([&] { db.execute(QStringLiteral("DELETE FROM t") + QChar(0) + QStringLiteral(" WHERE x = 1")); });
    // Blank text compiles to no statement at all, which SQLite itself does not report as an error.
    catchSqlError([&] { db.prepare(QStringLiteral("  ")); });
    EXPECT_TRUE(db.hasTable(QStringLiteral("t")));
    // A closing semicolon followed by white space is not a second statement and has to pass.
    EXPECT_NO_THROW(db.prepare(QStringLiteral("SELECT 1; \r\n")));
}

TEST_F(SqlDatabaseTest, TextComparesIgnoringCaseInLookUpsAndJoins)
{
    SqlDatabase db = SqlDatabase::openMemory();
    // The declared types for Text and Memo bring COLLATE NOCASE with them, so the columns
    // themselves make the comparisons ignore case and the queries need no extra clause. NOCASE
    // folds ASCII letters only.
    db.exec(QStringLiteral("CREATE TABLE bills (code %1, unit %2); CREATE TABLE units (unit %1);")
                .arg(sqlDeclaredType(JetType::Text, 20), sqlDeclaredType(JetType::Memo)));
    db.exec(QStringLiteral("INSERT INTO bills VALUES ('a-101', 'M3'); INSERT INTO units VALUES ('m3');"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM bills WHERE code = ?"), { QStringLiteral("A-101") }),
        QVariant(qint64(1)));
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT count(*) FROM bills b JOIN units u ON u.unit = b.unit")), QVariant(qint64(1)));
    EXPECT_TRUE(db.hasTable(QStringLiteral("BILLS")));
}

TEST_F(SqlDatabaseTest, ListsColumnsWithTypesNullabilityDefaultsAndKey)
{
    SqlDatabase db = SqlDatabase::openMemory();
    // The key lists Code before PhaseID, the reverse of the column order. This tells the position
    // within the key, counted from 1, from the position in the table; a column outside the key has
    // position 0.
    db.exec(QStringLiteral("CREATE TABLE t (PhaseID %1 NOT NULL, Code %2, Memo %3 DEFAULT 'x', Price %4, "
                           "PRIMARY KEY (Code, PhaseID))")
                .arg(sqlDeclaredType(JetType::Integer), sqlDeclaredType(JetType::Text, 50),
                    sqlDeclaredType(JetType::Memo), sqlDeclaredType(JetType::Currency)));
    const QList<SqlColumnInfo> cols = db.columns(QStringLiteral("T"));
    ASSERT_EQ(cols.size(), 4);
    EXPECT_EQ(cols[0].name, QStringLiteral("PhaseID"));
    EXPECT_EQ(cols[0].declaredType, QStringLiteral("INT"));
    EXPECT_TRUE(cols[0].notNull);
    EXPECT_EQ(cols[0].primaryKeyPosition, 2);
    EXPECT_EQ(cols[1].declaredType, QStringLiteral("TEXT(50)")); // SQLite keeps the collation apart
    EXPECT_EQ(cols[1].primaryKeyPosition, 1);
    EXPECT_FALSE(cols[2].defaultValue.isNull());
    // The default is the SQL expression as it was declared, so a text keeps its quotes; a column
    // without a default gives a null value instead.
    EXPECT_EQ(cols[2].defaultValue.toString(), QStringLiteral("'x'"));
    EXPECT_EQ(cols[2].primaryKeyPosition, 0);
    EXPECT_TRUE(cols[3].defaultValue.isNull());
    EXPECT_EQ(jetTypeFromDeclared(cols[3].declaredType)->type, JetType::Currency);

    // Asking for the columns of a missing table is not an error; the list is just empty.
    EXPECT_TRUE(db.columns(QStringLiteral("missing")).isEmpty());
}

TEST(SqlTypeMap, EveryTypeMapsBothWays)
{
    // The declared text has to survive a round trip through both functions. Size matters for Text
    // alone and is 0 for the other types.
    struct Case {
        JetType type;
        int size;
        const char* declared;
    } cases[] = {
        { JetType::Text, 50, "TEXT(50) COLLATE NOCASE" },
        { JetType::Text, 255, "TEXT(255) COLLATE NOCASE" },
        { JetType::Memo, 0, "LONGTEXT COLLATE NOCASE" },
        { JetType::Bit, 0, "BIT" },
        { JetType::Byte, 0, "TINYINT" },
        { JetType::Smallint, 0, "SMALLINT" },
        { JetType::Integer, 0, "INT" },
        { JetType::Single, 0, "FLOAT" },
        { JetType::Double, 0, "DOUBLE" },
        { JetType::Currency, 0, "MONEY" },
        { JetType::DateTime, 0, "DATETIME" },
        { JetType::OLEObject, 0, "BLOB" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declared);
        EXPECT_EQ(sqlDeclaredType(c.type, c.size), QString::fromLatin1(c.declared));
        const std::optional<JetColumnType> back = jetTypeFromDeclared(QString::fromLatin1(c.declared));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->type, c.type);
        EXPECT_EQ(back->size, c.size);
    }
    // A Text type given no size falls back to 255.
    EXPECT_EQ(sqlDeclaredType(JetType::Text), QStringLiteral("TEXT(255) COLLATE NOCASE"));
}

TEST(SqlTypeMap, ReadsLooseSpellingAndRefusesForeignDeclarations)
{
    EXPECT_EQ(jetTypeFromDeclared(QStringLiteral("text( 20 )  collate nocase"))->size, 20);
    EXPECT_EQ(jetTypeFromDeclared(QStringLiteral("double"))->type, JetType::Double);
    // INTEGER, REAL and a bare TEXT are all valid in SQLite but are not names that sqlDeclaredType
    // writes, so they yield nothing. A text length must be present, numeric and above zero.
    for (const char* foreign : { "", "INTEGER", "VARCHAR(10)", "TEXT", "TEXT(0)", "TEXT(x)", "REAL", "NUMERIC" }) {
        SCOPED_TRACE(foreign);
        EXPECT_FALSE(jetTypeFromDeclared(QString::fromLatin1(foreign)).has_value());
    }
}

TEST_F(SqlDatabaseTest, RollsBackOnScopeExit)
{
    SqlDatabase db = SqlDatabase::openMemory();
    db.exec(QStringLiteral("CREATE TABLE t (x)"));
    // The exception leaves the block before any commit, so the rollback happens in the destructor
    // of tx while the stack unwinds.
    EXPECT_THROW(
        {
            SqlTransaction tx(db);
            db.execute(QStringLiteral("INSERT INTO t VALUES (1)"));
            throw EQmError(QStringLiteral("interrupted"));
        },
        EQmError);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(count(db, QStringLiteral("t")), 0);

    {
        SqlTransaction tx(db);
        EXPECT_TRUE(tx.isActive());
        db.execute(QStringLiteral("INSERT INTO t VALUES (1)"));
        tx.commit();
        EXPECT_FALSE(tx.isActive());
        tx.commit(); // a second commit is harmless
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(count(db, QStringLiteral("t")), 1);
}

TEST_F(SqlDatabaseTest, SavepointRolledBackInsideACommittedOuterTransaction)
{
    // The database is a file so that a second connection can confirm below what the outer commit
    // stored.
    const QString path = filePath(QStringLiteral("nest.dat"));
    SqlDatabase db = SqlDatabase::open(path);
    db.exec(QStringLiteral("CREATE TABLE t (x)"));
    {
        SqlTransaction outer(db);
        db.execute(QStringLiteral("INSERT INTO t VALUES (1)"));
        {
            SqlTransaction inner(db);
            EXPECT_FALSE(inner.isJoined());
            db.execute(QStringLiteral("INSERT INTO t VALUES (2)"));
            {
                SqlTransaction innermost(db);
                db.execute(QStringLiteral("INSERT INTO t VALUES (3)"));
                // Committing a nested scope only releases its savepoint into the scope around it,
                // so row 3 now shares the fate of row 2.
                innermost.commit();
            }
            inner.rollback(); // takes the released innermost savepoint with it
        }
        {
            SqlTransaction kept(db);
            db.execute(QStringLiteral("INSERT INTO t VALUES (4)"));
            kept.commit();
        }
        {
            SqlTransaction dropped(db); // leaves scope uncommitted
            db.execute(QStringLiteral("INSERT INTO t VALUES (5)"));
        }
        // One inner scope rolled back explicitly and another by leaving uncommitted, yet the outer
        // transaction must still be open for its own commit.
        EXPECT_TRUE(db.inTransaction());
        outer.commit();
    }
    EXPECT_FALSE(db.inTransaction());
    SqlDatabase other = SqlDatabase::open(path, SqlDatabase::Mode::ReadOnly);
    SqlStatement s = other.prepare(QStringLiteral("SELECT group_concat(x) FROM (SELECT x FROM t ORDER BY x)"));
    ASSERT_TRUE(s.step());
    // Rows 2 and 3 went with inner and row 5 with dropped, which leaves 1 from the outer scope and
    // 4 from kept.
    EXPECT_EQ(s.text(0), QStringLiteral("1,4"));
}

TEST_F(SqlDatabaseTest, CommittedSavepointIsUndoneWithItsOuterTransaction)
{
    SqlDatabase db = SqlDatabase::openMemory();
    db.exec(QStringLiteral("CREATE TABLE t (x)"));
    {
        // Locals are destroyed in reverse order, so inner ends before outer. As outer is never
        // committed, its rollback also undoes the insert that inner had committed.
        SqlTransaction outer(db);
        SqlTransaction inner(db);
        db.execute(QStringLiteral("INSERT INTO t VALUES (1)"));
        inner.commit();
    }
    EXPECT_EQ(count(db, QStringLiteral("t")), 0);
}

TEST_F(SqlDatabaseTest, JoinedScopeLeavesTheOutcomeToTheOuterOwner)
{
    SqlDatabase db = SqlDatabase::openMemory();
    db.exec(QStringLiteral("CREATE TABLE t (x)"));
    {
        SqlTransaction outer(db);
        {
            // A joining scope opens no savepoint when a transaction is already running. Leaving it
            // uncommitted therefore undoes nothing, and row 1 stays for the outer owner to decide
            // on.
            SqlTransaction joined(db, SqlTransaction::Nesting::Join);
            EXPECT_TRUE(joined.isJoined());
            db.execute(QStringLiteral("INSERT INTO t VALUES (1)"));
            // Neither its commit nor leaving scope ends the outer transaction.
        }
        EXPECT_TRUE(db.inTransaction());
        {
            SqlTransaction joined(db, SqlTransaction::Nesting::Join);
            db.execute(QStringLiteral("INSERT INTO t VALUES (2)"));
            joined.commit();
        }
        EXPECT_TRUE(db.inTransaction());
        outer.commit();
    }
    // Row 1 counts although its joined scope never committed, because the outer commit covered
    // both rows.
    EXPECT_EQ(count(db, QStringLiteral("t")), 2);

    {
        SqlTransaction outer(db);
        SqlTransaction joined(db, SqlTransaction::Nesting::Join);
        db.execute(QStringLiteral("INSERT INTO t VALUES (3)"));
        joined.commit();
    } // the outer owner rolls back, taking the joined work with it
    EXPECT_EQ(count(db, QStringLiteral("t")), 2);

    {
        // Outside any transaction a joining scope is a transaction of its own.
        SqlTransaction alone(db, SqlTransaction::Nesting::Join);
        EXPECT_FALSE(alone.isJoined());
        db.execute(QStringLiteral("INSERT INTO t VALUES (4)"));
    }
    // Row 4 is gone: with no transaction to join, this scope owned one and rolled it back on
    // leaving without a commit.
    EXPECT_EQ(count(db, QStringLiteral("t")), 2);
}

TEST_F(SqlDatabaseTest, AttachesAPathHoldingQuotes)
{
    const QString folder = filePath(QStringLiteral("it's a \"folder\""));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString other = folder + QStringLiteral("/Phase1'.dat");
    {
        SqlDatabase src = SqlDatabase::open(other);
        src.exec(QStringLiteral("CREATE TABLE Audit1 (ID INT); INSERT INTO Audit1 VALUES (9);"));
    }
    SqlDatabase db = SqlDatabase::openMemory();
    // The path and the alias both hold quote characters but reach SQLite by different routes: a
    // path is a string value, where the apostrophe matters, and an alias is an identifier, where
    // the double quote does.
    const QString alias = QStringLiteral("src'\"x");
    db.attach(other, alias);
    EXPECT_EQ(db.tableNames(alias), QStringList { QStringLiteral("Audit1") });
    EXPECT_TRUE(db.hasTable(QStringLiteral("audit1"), alias));
    EXPECT_EQ(db.columns(QStringLiteral("Audit1"), alias).size(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ID FROM %1.Audit1").arg(SqlDatabase::quoteIdentifier(alias))),
        QVariant(qint64(9)));
    // Without a schema name hasTable looks in the main database alone, even while the attached one
    // holds the table.
    EXPECT_FALSE(db.hasTable(QStringLiteral("Audit1")));
    db.detach(alias);
    catchSqlError(
        [&] { db.scalar(QStringLiteral("SELECT ID FROM %1.Audit1").arg(SqlDatabase::quoteIdentifier(alias))); });
}

namespace
{

// A database as another program may write one: a ledger whose schema holds
// triggers (one that doubles every updated price, one that refuses every
// insert) and a view.
void writeDatabaseWithSchemaCode(const QString& path)
{
    // The raw C API writes this file, so none of the settings that SqlDatabase applies to its
    // connections take part in creating it.
    sqlite3* raw = nullptr;
    // A failed ASSERT returns from this helper only, which is why it must return void; the calling
    // test carries on.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
    const char* sql = "CREATE TABLE Bills (ID INT PRIMARY KEY, Name TEXT, Price DOUBLE);"
                      "INSERT INTO Bills VALUES (1, 'a', 10.5), (2, 'b', 20.25);"
                      "CREATE TRIGGER DoublePrice AFTER UPDATE ON Bills "
                      "BEGIN UPDATE Bills SET Price = Price * 2 WHERE ID = NEW.ID; END;"
                      "CREATE TRIGGER RefuseInsert BEFORE INSERT ON Bills "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                      "CREATE VIEW Cheap AS SELECT * FROM Bills WHERE Price < 15;";
    char* message = nullptr;
    const int rc = sqlite3_exec(raw, sql, nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
    // SQLite allocates the message, so it has to be released with sqlite3_free, which accepts null
    // when there was no error.
    sqlite3_free(message);
    sqlite3_close(raw);
}

} // namespace

// A database from another party runs nothing of its own through any of our
// connections, its own or one it is attached to.
TEST_F(SqlDatabaseTest, TheSchemaOfADatabaseRunsNoCodeOfItsOwn)
{
    const QString path = filePath(QStringLiteral("Main.dat"));
    writeDatabaseWithSchemaCode(path);
    // Rows come out as "ID:Price". The schema name goes into the text unquoted, so it must be a
    // plain identifier.
    const auto prices = [](SqlDatabase& db, const QString& schema) {
        QStringList rows;
        SqlStatement query = db.prepare(QStringLiteral("SELECT ID, Price FROM %1.Bills ORDER BY ID").arg(schema));
        while (query.step())
            rows << QStringLiteral("%1:%2").arg(query.int64(0)).arg(query.real(1));
        return rows;
    };

    SqlDatabase db = SqlDatabase::open(path, SqlDatabase::Mode::ReadWrite);
    // Had the trigger run, the prices would now read 21 and 40.5 instead of 10.5 and 20.25.
    EXPECT_EQ(db.execute(QStringLiteral("UPDATE Bills SET Name = 'x'")), 2);
    EXPECT_EQ(prices(db, QStringLiteral("main")), QStringList({ "1:10.5", "2:20.25" })) << "no trigger doubled a price";
    EXPECT_EQ(db.execute(QStringLiteral("INSERT INTO Bills VALUES (3, 'c', 1)")), 1) << "no trigger refused the insert";

    // Reading through the view has to fail, and the message must name the view so that the cause
    // can be found.
    const ESqlError view = catchSqlError([&] { db.scalar(QStringLiteral("SELECT count(*) FROM Cheap")); });
    EXPECT_TRUE(view.detail().contains(QStringLiteral("Cheap"))) << view.detail().toStdString();
    db.exec(QStringLiteral("PRAGMA writable_schema = ON"));
    catchSqlError([&] { db.execute(QStringLiteral("DELETE FROM sqlite_schema WHERE type = 'trigger'")); });
    db.close();

    SqlDatabase host = SqlDatabase::openMemory();
    host.attach(path, QStringLiteral("other"));
    EXPECT_EQ(host.execute(QStringLiteral("UPDATE other.Bills SET Name = 'y' WHERE ID = 1")), 1);
    // The attached database must be held to the same rule, so row 1 keeps its price after the
    // update. Row 3 is the one inserted through the first connection.
    EXPECT_EQ(prices(host, QStringLiteral("other")), QStringList({ "1:10.5", "2:20.25", "3:1" }));
}
