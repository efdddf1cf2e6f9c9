/*
 * Tests how the updater brings the tables of an SQLite file to the field definitions it is given.
 * A test builds an old or empty database, queues definitions with AddTable after Prepare, and lets
 * Execute compare and change the file. The steps taken are read back from the OnUpdateData
 * callback, the outcome from the schema and the rows, and user warnings from ScriptedInteraction.
 * The cases cover creating, adding columns, rebuilding, failing and leaving alone, and later ones
 * add version checks and files that hold views.
 */
#include "project/storage/TQvUpdater.h"

#include "platform/SqlDatabase.h"
#include "project/schema/MainSchema.h"
#include "project/schema/SchemaCatalog.h"
#include "project/util/AppPaths.h"
#include "tests/project/UpgradeFixtures.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace
{

// The catalog must know this table, since the result is dereferenced at once, during static
// initialisation. The order of the fields matters as well: one test below takes the first six by
// index.
const TQvFieldDefs kStaff = findKnownTable(SchemaFamily::Main, u"Staff")->fields;

// Collects what an updater reports. The callback keeps a pointer to this object, so it has to stay
// in place, neither moved nor destroyed, until Execute has returned.
struct Steps {
    QStringList log; // "table:step:operation"
    void attach(TQvUpdater& updater)
    {
        // Entries are appended in the order the steps run. In the logs expected below, step 0 adds
        // columns, step 1 rebuilds the table and step 2 creates it, whether for the first time or
        // anew. Modify therefore covers two different steps, and only the number tells them apart.
        updater.OnUpdateData = [this](const QString& table, int step, TQvUpdater::Operation operation, SqlDatabase&) {
            log.append(QStringLiteral("%1:%2:%3").arg(table).arg(step).arg(TQvUpdater::operationName(operation)));
        };
    }
};

// Runs one table through a fresh updater, without file versions, so no version comparison holds
// the upgrade back. A true result means that nothing failed, not that something was changed: a
// table that already matches also gives true, with an empty log.
bool runOne(SqlDatabase& db, const QString& table, TQvFieldDefs fields, bool alterAll = true, Steps* steps = nullptr,
    bool reCreate = false, bool rebuildKey = false)
{
    TQvUpdater updater;
    updater.SetAlterAllColumns(alterAll);
    updater.Prepare(db);
    if (steps)
        steps->attach(updater);
    // Prepare has to come before Execute, which throws otherwise. The callback is attached before
    // Execute too, or the steps would go unrecorded.
    updater.AddTable(table, fields, reCreate, rebuildKey);
    return updater.Execute();
}

} // namespace

TEST(TQvUpdater, CreatesAMissingTableWithItsKeyInOneStep)
{
    ScriptedInteraction ui;
    SqlDatabase db = SqlDatabase::openMemory();
    Steps steps;
    ASSERT_TRUE(runOne(db, QStringLiteral("Staff"), kStaff, true, &steps));
    // A single entry shows that the key is made along with the table. A key added afterwards would
    // need a rebuild and would log a Modify as well.
    EXPECT_EQ(steps.log, QStringList({ "Staff:2:Create" }));
    expectTableMatches(db, QStringLiteral("Staff"), kStaff);
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST(TQvUpdater, KeepsColumnsAndTablesItWasNotToldAbout)
{
    ScriptedInteraction ui;
    SqlDatabase db = SqlDatabase::openMemory();
    db.exec(QStringLiteral("CREATE TABLE P_Work (A INT); INSERT INTO P_Work VALUES (7);"));
    // The empty list leaves no column out, so Staff matches its definition from the start and only
    // the extra column and the extra table are unusual.
    createTableWithout(db, QStringLiteral("Staff"), kStaff, {});
    db.exec(QStringLiteral("ALTER TABLE Staff ADD COLUMN Extra TEXT(5) COLLATE NOCASE;"
                           "INSERT INTO Staff (PhaseID, StageID, Name, Extra) VALUES (1, 0, 'a', 'x')"));
    // Taken after the ALTER, so that Extra and P_Work belong to the state that must survive.
    const QStringList before = schemaSnapshot(db);

    Steps steps;
    ASSERT_TRUE(runOne(db, QStringLiteral("Staff"), kStaff, true, &steps));
    // An extra column alone is no difference: no step may run, and the schema must come out the
    // same.
    EXPECT_TRUE(steps.log.isEmpty());
    EXPECT_EQ(schemaSnapshot(db), before);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Extra FROM Staff")).value(), QVariant(QStringLiteral("x")));
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST(TQvUpdater, AddsMissingColumnsAndGivesNotNullOnesTheirDefault)
{
    ScriptedInteraction ui;
    SqlDatabase db = SqlDatabase::openMemory();
    createTableWithout(db, QStringLiteral("Staff"), kStaff, { "Role", "Enable" });
    // Two rows are present before the upgrade, because a NOT NULL column added to a filled table
    // needs a value for the rows already there.
    db.exec(QStringLiteral("INSERT INTO Staff (PhaseID, StageID, Name) VALUES (1, 0, 'a'), (1, 1, 'b')"));

    // A definition of the same table that also wants Enable as NOT NULL and a
    // NOT NULL date and text column.
    const TQvFieldDef fields[] = {
        kStaff[0],
        kStaff[1],
        kStaff[2],
        kStaff[3],
        kStaff[4],
        kStaff[5],
        { "Enable", JetType::Bit, 0, 0, true, false },
        { "Signed", JetType::DateTime, 0, 0, true, false },
        { "Note", JetType::Text, 30, 0, true, false },
    };
    Steps steps;
    ASSERT_TRUE(runOne(db, QStringLiteral("Staff"), fields, true, &steps));
    // Role, Enable, Signed and Note are all missing, yet they are added in one step 0. No rebuild
    // follows, since the columns already present agree with the definition.
    EXPECT_EQ(steps.log, QStringList({ "Staff:0:Modify" }));
    // SQLite appends an added column at the end of the table, so Role cannot return to its defined
    // place and the order is not compared.
    expectTableMatches(db, QStringLiteral("Staff"), fields, ColumnOrder::Anywhere);
    // The filling goes by type: 0 for the Bit, 36526.5 for the DateTime and an empty string for
    // the Text. Role may be null and stays so. The count is 2 only if both rows meet every
    // condition.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Staff WHERE Enable = 0 AND Signed = 36526.5 "
                                       "AND Note = '' AND Role IS NULL"))
                  .value(),
        QVariant(qint64(2)));
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST(TQvUpdater, RebuildKeepsEveryRowExtraColumnIndexAndTrigger)
{
    ScriptedInteraction ui;
    SqlDatabase db = SqlDatabase::openMemory();
    // An older Staff keyed by PhaseID only, with a shorter Role, without
    // Enable, and with a column and an index the program does not define.
    db.exec(QStringLiteral(
        "CREATE TABLE Staff (PhaseID INT NOT NULL, StageID INT NOT NULL, Company TEXT(50) COLLATE NOCASE, "
        "Role TEXT(10) COLLATE NOCASE, Name TEXT(20) COLLATE NOCASE, Locked BIT, Own TEXT(8) COLLATE NOCASE "
        "NOT NULL DEFAULT 'z', CONSTRAINT PrimaryKey PRIMARY KEY (PhaseID));"
        "CREATE INDEX StaffByName ON Staff (Name);"
        "CREATE TRIGGER StaffLocks AFTER UPDATE ON Staff BEGIN SELECT 1; END;"
        "INSERT INTO Staff (PhaseID, StageID, Company, Role, Name, Locked, Own) VALUES "
        "(1, 0, '甲公司', '监理', '张三', 1, 'a'), (2, 1, 'B', 'Role', 'Li', NULL, 'b');"));

    Steps steps;
    ASSERT_TRUE(runOne(db, QStringLiteral("Staff"), kStaff, true, &steps));
    // SQLite has no ALTER TABLE form that changes a primary key, so the table is rebuilt. The
    // longer Role and the missing Enable are settled by the same rebuild, which is why no step 0
    // shows up beside it.
    EXPECT_EQ(steps.log, QStringList({ "Staff:1:Modify" }));
    EXPECT_TRUE(ui.messages().isEmpty());

    expectTableMatches(db, QStringLiteral("Staff"), kStaff, ColumnOrder::Anywhere);
    // A helper table left behind by the rebuild would appear in this list.
    EXPECT_EQ(db.tableNames(), QStringList({ "Staff" }));
    // Nulls are copied as nulls where the definition allows them: Locked of the second row stays
    // null, and the new Enable is null in both rows rather than 0.
    EXPECT_EQ(tableRows(db,
                  QStringLiteral("SELECT PhaseID, StageID, Company, Role, Name, Locked, Own, Enable "
                                 "FROM Staff ORDER BY PhaseID")),
        QStringList({ "1|0|甲公司|监理|张三|1|a|<null>", "2|1|B|Role|Li|<null>|b|<null>" }));
    // The kept column keeps its declaration; the index is there again.
    const QList<SqlColumnInfo> columns = db.columns(QStringLiteral("Staff"));
    // Own was the seventh column of the old table and keeps index 6, in the midst of the defined
    // ones. That is why the match above ignores column order.
    EXPECT_EQ(columns[6].name, QStringLiteral("Own"));
    EXPECT_TRUE(columns[6].notNull);
    // SQLite reports a default as the SQL text of its expression, so the quotes are part of the
    // value.
    EXPECT_EQ(columns[6].defaultValue, QVariant(QStringLiteral("'z'")));
    // The index that SQLite makes by itself for the primary key has no SQL text, and the condition
    // on sql keeps it out. What remains is the table, and the index and trigger that a plain drop
    // of the old table would have taken away.
    EXPECT_EQ(tableRows(db,
                  QStringLiteral("SELECT type, name FROM sqlite_schema WHERE name LIKE 'Staff%' "
                                 "AND sql NOT NULL ORDER BY name")),
        QStringList({ "table|Staff", "index|StaffByName", "trigger|StaffLocks" }));
    // The defined key holds: (1, 0) is taken.
    EXPECT_THROW(db.exec(QStringLiteral("INSERT INTO Staff (PhaseID, StageID) VALUES (1, 0)")), ESqlError);
}

TEST(TQvUpdater, RebuildFillsNullsWhereAColumnBecomesNotNull)
{
    ScriptedInteraction ui;
    SqlDatabase db = SqlDatabase::openMemory();
    // SQLite accepts NULL in a primary key column that is not declared NOT NULL, so an old file
    // can hold such a row. Copied unchanged, it would violate the NOT NULL of the new StageID.
    db.exec(QStringLiteral("CREATE TABLE Staff (PhaseID INT NOT NULL, StageID INT, "
                           "CONSTRAINT PrimaryKey PRIMARY KEY (PhaseID, StageID));"
                           "INSERT INTO Staff VALUES (1, NULL), (2, 3);"));
    ASSERT_TRUE(runOne(db, QStringLiteral("Staff"), kStaff));
    expectTableMatches(db, QStringLiteral("Staff"), kStaff);
    // The null StageID becomes 0, the same filling an added number column gets, while the 3 of the
    // other row is left alone.
    EXPECT_EQ(tableRows(db, QStringLiteral("SELECT PhaseID, StageID FROM Staff ORDER BY PhaseID")),
        QStringList({ "1|0", "2|3" }));
}

TEST(TQvUpdater, AFailedRebuildLeavesTheTableAsItWasAndGoesOn)
{
    ScriptedInteraction ui;
    SqlDatabase db = SqlDatabase::openMemory();
    // Two rows that the defined key (PhaseID, StageID) cannot tell apart.
    db.exec(QStringLiteral("CREATE TABLE Staff (PhaseID INT NOT NULL, StageID INT NOT NULL, Name TEXT(20));"
                           "INSERT INTO Staff VALUES (1, 0, 'a'), (1, 0, 'b');"));
    const QStringList before = schemaSnapshot(db);

    TQvUpdater updater;
    updater.SetAlterAllColumns(true);
    updater.Prepare(db);
    updater.AddTable(QStringLiteral("Staff"), kStaff);
    // Queued after the table that fails, to show that Execute carries on with the remaining tables
    // although it returns false in the end.
    updater.AddTable(QStringLiteral("ProjProperties"), findKnownTable(SchemaFamily::Main, u"ProjProperties")->fields);
    EXPECT_FALSE(updater.Execute());

    // The first snapshot was taken when Staff was the only table. ProjProperties has been created
    // since, so the new snapshot is narrowed to the Staff entries before the two are compared.
    EXPECT_EQ(schemaSnapshot(db).filter(QStringLiteral("Staff")), before);
    EXPECT_EQ(tableRows(db, QStringLiteral("SELECT PhaseID, StageID, Name FROM Staff ORDER BY Name")),
        QStringList({ "1|0|a", "1|0|b" }));
    EXPECT_TRUE(db.hasTable(QStringLiteral("ProjProperties")));
    // One failing table gives one warning. ProjProperties succeeded and adds none.
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0].kind, IUserInteraction::Kind::Warning);
    EXPECT_EQ(ui.messages()[0].title, QStringLiteral("警告"));
    EXPECT_EQ(ui.messages()[0].text,
        QStringLiteral("升级文件时发生错误，无法完成升级。\n错误信息：\n"
                       "Update operation [Modify] on table [Staff] can not be executed!"));
}

// When a column counts as different, and so makes the table be rebuilt.
TEST(TQvUpdater, RebuildsOnlyWhereAColumnReallyDiffers)
{
    // Each case is a table with the single column C. The declared text is what the file holds, def
    // is what the program wants, and alterAll selects the strict comparison or the lenient one.
    struct Case {
        const char* declared; // the existing column
        TQvFieldDef def;
        bool alterAll;
        bool rebuilt;
    };
    // Strict comparison also looks at the collation, the exact type word and NOT NULL in both
    // directions: FLOAT for a Double or a missing NOCASE causes a rebuild. Lenient comparison lets
    // those pass but still rebuilds for a different text length, such as 20 against 30, or for
    // another kind of type, such as INT against Double. A Text without a size counts as 255, so
    // TEXT(255) matches it and TEXT(20) does not. Sizes given for Memo and Double play no part.
    const Case cases[] = {
        { "TEXT(20) COLLATE NOCASE", { "C", JetType::Text, 20 }, true, false },
        { "TEXT(20) COLLATE NOCASE", { "C", JetType::Text, 30 }, true, true },
        { "TEXT(20) COLLATE NOCASE", { "C", JetType::Text, 30 }, false, true },
        { "TEXT(20)", { "C", JetType::Text, 20 }, true, true },
        { "TEXT(20)", { "C", JetType::Text, 20 }, false, false },
        // Spelled otherwise than this program writes it: read all the same.
        { "text(20) collate nocase", { "C", JetType::Text, 20 }, true, false },
        { "TEXT( 20 )  COLLATE NOCASE", { "C", JetType::Text, 20 }, true, false },
        { "TEXT(020) COLLATE NOCASE", { "C", JetType::Text, 20 }, true, false },
        { "TEXT(255) COLLATE NOCASE", { "C", JetType::Text }, true, false },
        { "TEXT(20) COLLATE NOCASE", { "C", JetType::Text }, true, true },
        { "TEXT(-20) COLLATE NOCASE", { "C", JetType::Text, 20 }, true, true },
        { "LONGTEXT COLLATE NOCASE", { "C", JetType::Memo, 60535 }, true, false },
        { "FLOAT", { "C", JetType::Double }, true, true },
        { "FLOAT", { "C", JetType::Double }, false, false },
        { "DOUBLE", { "C", JetType::Double, 200 }, true, false },
        { "INT", { "C", JetType::Double }, false, true },
        { "INTEGER", { "C", JetType::Integer }, true, true },
        { "INT NOT NULL", { "C", JetType::Integer }, true, true },
        { "INT NOT NULL", { "C", JetType::Integer }, false, false },
        { "INT", { "C", JetType::Integer, 0, 0, true }, true, true },
        { "INT", { "C", JetType::Integer, 0, 0, true, false, true }, false, true },
        { "DATETIME", { "C", JetType::DateTime }, true, false },
        { "MONEY", { "C", JetType::Currency }, true, false },
        { "BLOB", { "C", JetType::OLEObject }, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.declared) + (c.alterAll ? " strict" : " lenient"));
        ScriptedInteraction ui;
        SqlDatabase db = SqlDatabase::openMemory();
        // The row gives a rebuild something to copy, and 5 is a value that the column types in the
        // table of cases can all store.
        db.exec(QStringLiteral("CREATE TABLE T (C %1); INSERT INTO T VALUES (5)").arg(QLatin1StringView(c.declared)));
        Steps steps;
        const TQvFieldDef fields[] = { c.def };
        ASSERT_TRUE(runOne(db, QStringLiteral("T"), fields, c.alterAll, &steps));
        // The column exists in every case, so the outcome is either one rebuild or nothing at all;
        // a step 0 would be wrong here.
        EXPECT_EQ(steps.log, c.rebuilt ? QStringList({ "T:1:Modify" }) : QStringList());
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM T")).value(), QVariant(qint64(1)));
    }
}

TEST(TQvUpdater, ATableFoundMatchingIsReadAgainOnceAnotherStepWrote)
{
    // Two definitions of one table: the file matches the second, the first
    // rebuilds it; the second must then bring it back.
    ScriptedInteraction ui;
    SqlDatabase db = SqlDatabase::openMemory();
    db.exec(QStringLiteral("CREATE TABLE T (C TEXT(30) COLLATE NOCASE); INSERT INTO T VALUES ('x')"));
    const TQvFieldDef narrow[] = { { "C", JetType::Text, 20 } };
    const TQvFieldDef wide[] = { { "C", JetType::Text, 30 } };
    TQvUpdater updater;
    updater.SetAlterAllColumns(true);
    updater.Prepare(db);
    Steps steps;
    steps.attach(updater);
    // The order matters. The file holds TEXT(30), and narrow comes first and rebuilds it as
    // TEXT(20). If wide were judged by a reading made before that, TEXT(30) would seem to match,
    // the log would have one entry and the column would stay at 20.
    updater.AddTable(QStringLiteral("T"), narrow);
    updater.AddTable(QStringLiteral("T"), wide);
    ASSERT_TRUE(updater.Execute());
    EXPECT_EQ(steps.log, QStringList({ "T:1:Modify", "T:1:Modify" }));
    // The declared type is reported without its collation, so the text ends at the length.
    EXPECT_EQ(db.columns(QStringLiteral("T")).value(0).declaredType, QStringLiteral("TEXT(30)"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT C FROM T")).value(), QVariant(QStringLiteral("x")));
}

TEST(TQvUpdater, RebuildKeyAndReCreateFlags)
{
    ScriptedInteraction ui;
    SqlDatabase db = SqlDatabase::openMemory();
    createTableWithout(db, QStringLiteral("Staff"), kStaff, {});
    db.exec(QStringLiteral("INSERT INTO Staff (PhaseID, StageID) VALUES (1, 0)"));

    Steps steps;
    // The last two arguments are reCreate and rebuildKey. The table already matches, so without a
    // flag nothing would run; rebuildKey forces the rebuild of step 1, which keeps the row.
    ASSERT_TRUE(runOne(db, QStringLiteral("Staff"), kStaff, true, &steps, false, true));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Staff")).value(), QVariant(qint64(1)));
    // With reCreate the table is made anew and its rows are lost, hence the count of 0 below. Both
    // runs write to the same log although each has its own updater.
    ASSERT_TRUE(runOne(db, QStringLiteral("Staff"), kStaff, true, &steps, true, false));
    EXPECT_EQ(steps.log, QStringList({ "Staff:1:Modify", "Staff:2:ReCreate" }));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Staff")).value(), QVariant(qint64(0)));
    expectTableMatches(db, QStringLiteral("Staff"), kStaff);
}

TEST(TQvUpdater, VersionsDecideWhetherToUpgrade)
{
    struct Case {
        const char* fileVersion;
        const char* currentVersion;
        bool upgrades;
        bool warns;
    };
    const Case cases[] = {
        { "", "", true, false },
        { "1.0.0.0", "1.0.1.23", true, false },
        { "1.0.1.23", "1.0.1.23", false, false },
        { "1.0.2.0", "1.0.1.23", false, false },
        { "1.0.1", "1.0.1.23", true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileVersion);
        ScriptedInteraction ui;
        SqlDatabase db = SqlDatabase::openMemory();
        TQvUpdater updater;
        updater.Prepare(db, QString::fromLatin1(c.fileVersion), QString::fromLatin1(c.currentVersion));
        updater.AddTable(QStringLiteral("Staff"), kStaff);
        // Execute also returns false when the version makes it skip the work. False without a
        // warning is therefore no error, unlike the failed rebuild above.
        EXPECT_EQ(updater.Execute(), c.upgrades);
        EXPECT_EQ(db.hasTable(QStringLiteral("Staff")), c.upgrades);
        EXPECT_EQ(
            ui.texts(IUserInteraction::Kind::Warning), c.warns ? QStringList({ "无法比较文件版本！" }) : QStringList());
    }
}

TEST(TQvUpdater, ExecuteBeforePrepareIsRefused)
{
    TQvUpdater updater;
    // A missing Prepare is reported by an exception, not by the false that stands for a skipped or
    // failed upgrade.
    EXPECT_THROW(updater.Execute(), EQvUpdater);
}

namespace
{

// A database file as another program may leave it: built through SQLite's
// own interface, which makes views as any program would.
QString databaseWith(const QString& name, const char* sql)
{
    const QString path = GetAppTempPath() + name;
    // The same name is used for several databases in turn, and the statements expect an empty
    // file. The database opened on the previous one must be closed by then. If there is no file,
    // remove just returns false.
    QFile::remove(path);
    sqlite3* raw = nullptr;
    // EXPECT is used here and not ASSERT, because a fatal assertion can only stand in a function
    // that returns void.
    EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // The message is allocated by SQLite and must be given back through its own function. After
    // success the pointer is null, which sqlite3_free accepts.
    sqlite3_free(error);
    // Closed before returning, so that the caller's SqlDatabase is the only connection to the
    // file.
    sqlite3_close(raw);
    return path;
}

} // namespace

// The program makes and reads no views; a view in an older file, on the
// table being changed or on another view, does not stop the upgrade.
TEST(TQvUpdater, ViewsInTheFileGoBeforeTheFirstChange)
{
    // An older Staff keyed by PhaseID only (a rebuild), and one lacking two
    // columns (columns added).
    const char* const olderStaff[] = {
        "CREATE TABLE Staff (PhaseID INT NOT NULL, StageID INT NOT NULL, Company TEXT(50) COLLATE NOCASE, "
        "Role TEXT(10) COLLATE NOCASE, Name TEXT(20) COLLATE NOCASE, Locked BIT, "
        "CONSTRAINT PrimaryKey PRIMARY KEY (PhaseID));",
        "CREATE TABLE Staff (PhaseID INT NOT NULL, StageID INT NOT NULL, Company TEXT(50) COLLATE NOCASE, "
        "Name TEXT(20) COLLATE NOCASE, CONSTRAINT PrimaryKey PRIMARY KEY (PhaseID, StageID));",
    };
    // The views reach Staff directly, through another view, and in a join with a table that is not
    // upgraded. SQLite can refuse to rename or alter a table while a view refers to something that
    // no longer resolves, so each of these could stop a change.
    const char* const views[] = {
        "CREATE VIEW vStaff AS SELECT Name FROM Staff;",
        "CREATE VIEW vStaff AS SELECT Name FROM Staff; CREATE VIEW vOther AS SELECT * FROM vStaff;",
        "CREATE TABLE Other (A INT); CREATE VIEW vOther AS SELECT A FROM Other JOIN Staff ON A = PhaseID;",
    };
    for (const char* staff : olderStaff) {
        for (const char* view : views) {
            SCOPED_TRACE(std::string(staff) + " / " + view);
            ScriptedInteraction ui;
            // The rows are inserted last and name only columns that both older forms of Staff
            // have; Role and Locked are missing from the second.
            const std::string sql = std::string(staff) + view
                + "INSERT INTO Staff (PhaseID, StageID, Company, Name) VALUES (1, 0, '甲', '张三'), (2, 1, 'B', 'Li');";
            SqlDatabase db = SqlDatabase::open(databaseWith(QStringLiteral("views.dat"), sql.c_str()));

            // All six pairs must succeed: the rebuild and the adding of columns, each with every
            // set of views.
            EXPECT_TRUE(runOne(db, QStringLiteral("Staff"), kStaff));
            EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().value(0).text.toStdString();
            expectTableMatches(db, QStringLiteral("Staff"), kStaff, ColumnOrder::Anywhere);
            EXPECT_EQ(
                tableRows(db, QStringLiteral("SELECT PhaseID, StageID, Company, Name FROM Staff ORDER BY PhaseID")),
                QStringList({ "1|0|甲|张三", "2|1|B|Li" }));
            // The views are not made again after the change, including the one that reads only
            // from another view.
            EXPECT_TRUE(tableRows(db, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'view'")).isEmpty());
        }
    }
}

// A file whose tables already match is not written to: its views stay.
TEST(TQvUpdater, AFileThatNeedsNoChangeKeepsItsViews)
{
    ScriptedInteraction ui;
    // The empty script leaves a database without tables, so the updater itself creates Staff below
    // and the match is certain.
    const QString path = databaseWith(QStringLiteral("current.dat"), "");
    {
        // The inner block closes this connection before the file is opened through SQLite's own
        // interface.
        SqlDatabase db = SqlDatabase::open(path);
        ASSERT_TRUE(runOne(db, QStringLiteral("Staff"), kStaff));
    }
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "CREATE VIEW vStaff AS SELECT Name FROM Staff", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);

    SqlDatabase db = SqlDatabase::open(path);
    // The snapshot now includes the view. If views were dropped before it is known that a change
    // is needed, the comparison after the run would fail.
    const QStringList before = schemaSnapshot(db);
    ASSERT_TRUE(runOne(db, QStringLiteral("Staff"), kStaff));
    EXPECT_EQ(schemaSnapshot(db), before);
    EXPECT_TRUE(ui.messages().isEmpty());
}
