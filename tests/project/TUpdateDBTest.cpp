/*
 * Runs the database upgraders on files made to look like those of older programs and compares the
 * result with the schema catalog. The usual path is to build a table with columns or its key left
 * out, insert rows, run the upgrader once and then check both the schema and the rows. Other tests
 * start from an empty database, where the same upgraders create the tables of their family, or
 * from a fake versioned database whose answer decides whether an upgrade runs at all. The messages
 * gathered by ScriptedInteraction show whether an upgrade was silent.
 */
#include "project/storage/TUpdateDB.h"

#include "platform/SqlDatabase.h"
#include "project/schema/PhaseSchema.h"
#include "project/schema/SchemaCatalog.h"
#include "project/util/AppPaths.h"
#include "tests/project/UpgradeFixtures.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace
{

// One row per schema family. make gives a fresh upgrader on each call, so the second run in a test
// can't lean on what the first one remembered.
struct Upgrader {
    const char* name;
    SchemaFamily family;
    std::function<std::unique_ptr<TUpdateDB>()> make;
};

const Upgrader kUpgraders[] = {
    { "main", SchemaFamily::Main, [] { return std::make_unique<TUpdateProjectDB>(); } },
    { "period", SchemaFamily::Phase, [] { return std::make_unique<TUpdatePhaseDB>(); } },
    { "tender list", SchemaFamily::ProjectList, [] { return std::make_unique<TUpdateManagerDB>(); } },
    { "library", SchemaFamily::Library, [] { return std::make_unique<TStandBillsUpdateDB>(); } },
};

TQvFieldDefs fieldsOf(SchemaFamily family, const char* table)
{
    // The table has to be in the catalog of this family: the lookup result is dereferenced at
    // once.
    return findKnownTable(family, QString::fromLatin1(table))->fields;
}

SqlDatabase openFile(const QString& name)
{
    return SqlDatabase::open(GetAppTempPath() + name);
}

// A database that answers for its stored format version.
class FakeVersionedDatabase : public IFormatVersionedDatabase
{
public:
    // The database lives in memory and starts without tables; older is the answer IsFormatOlder
    // gives until the version is stamped.
    explicit FakeVersionedDatabase(bool older)
        : m_db(SqlDatabase::openMemory())
        , m_older(older)
    {
    }
    SqlDatabase& GetConnection() override { return m_db; }
    bool IsFormatOlder() const override { return m_older; }
    // Stamping makes the format current and is counted, so a test can tell no stamp from one and
    // one from two.
    void SetCurrentFormatVersion() override
    {
        m_older = false;
        ++stamps;
    }
    int stamps = 0;

private:
    SqlDatabase m_db;
    bool m_older;
};

} // namespace

TEST(TUpdateDB, EachUpgraderCreatesItsDatabaseAndThenLeavesItAlone)
{
    for (const Upgrader& upgrader : kUpgraders) {
        SCOPED_TRACE(upgrader.name);
        ScriptedInteraction ui;
        SqlDatabase db = openFile(QString::fromLatin1(upgrader.name) + QStringLiteral(".dat"));
        ASSERT_TRUE(upgrader.make()->Update(db));
        QStringList expected;
        for (const TQvTableSchema& table : schemaTables(upgrader.family)) {
            expectTableMatches(db, table.Name(), table.fields);
            expected.append(table.Name());
        }
        // Sorted to compare with tableNames. Equality also rules out extra tables, which the loop
        // above can't see.
        expected.sort();
        EXPECT_EQ(db.tableNames(), expected);

        // The snapshot and version are taken after the first run, so a schema change made by the
        // second shows as a difference.
        const QStringList snapshot = schemaSnapshot(db);
        const qint64 version = schemaVersion(db);
        ASSERT_TRUE(upgrader.make()->Update(db));
        EXPECT_EQ(schemaSnapshot(db), snapshot);
        EXPECT_EQ(schemaVersion(db), version);
        EXPECT_TRUE(ui.messages().isEmpty());
    }
}

TEST(TUpdateDB, MainDatabaseOfAnOlderProgramGetsItsNewColumnsAndKeys)
{
    ScriptedInteraction ui;
    SqlDatabase db = openFile(QStringLiteral("Main.dat"));
    const TQvFieldDefs bills = fieldsOf(SchemaFamily::Main, "Bills");
    const TQvFieldDefs attachments = fieldsOf(SchemaFamily::Main, "AttachmentInfo");
    // NextSiblingID comes back with 0 in the old rows, while CurHasMeasure and Alias come back as
    // null, as the rows read below show.
    createTableWithout(db, QStringLiteral("Bills"), bills, { "CurHasMeasure", "NextSiblingID", "Alias" });
    db.exec(QStringLiteral("INSERT INTO Bills (ID, ParentID, Code, Name, Price, Quantity, TotalPrice) VALUES "
                           "(1, -1, '1', '第100章', NULL, NULL, 1500), (101, 1, '1-1', '清单', 12.5, 3, 37.5)"));
    // Keyed by ID alone, as before the machine address joined the key.
    db.exec(QStringLiteral("CREATE TABLE AttachmentInfo (ID INT NOT NULL, Mac TEXT(50) COLLATE NOCASE NOT NULL, "
                           "UserID INT NOT NULL, Path TEXT(255) COLLATE NOCASE NOT NULL, PRIMARY KEY (ID));"
                           "INSERT INTO AttachmentInfo VALUES (1, 'AA-BB', 7, '/home/u/附件'), (2, 'CC', 8, '/x');"));

    ASSERT_TRUE(TUpdateProjectDB().Update(db));
    EXPECT_TRUE(ui.messages().isEmpty());
    // A column added to an old table need not stand where the catalog has it, so the order is left
    // open.
    for (const TQvTableSchema& table : schemaTables(SchemaFamily::Main))
        expectTableMatches(db, table.Name(), table.fields, ColumnOrder::Anywhere);
    EXPECT_EQ(tableRows(db,
                  QStringLiteral("SELECT ID, ParentID, NextSiblingID, Code, Name, Price, TotalPrice, "
                                 "CurHasMeasure, Alias FROM Bills ORDER BY ID")),
        QStringList({ "1|-1|0|1|第100章|<null>|1500|<null>|<null>", "101|1|0|1-1|清单|12.5|37.5|<null>|<null>" }));
    // Both rows keep their four values through the change of key. The insert after this would
    // break a key on ID alone, because ID 1 is taken.
    EXPECT_EQ(tableRows(db, QStringLiteral("SELECT * FROM AttachmentInfo ORDER BY ID")),
        QStringList({ "1|AA-BB|7|/home/u/附件", "2|CC|8|/x" }));
    // A new row fits the new key beside an old one.
    db.exec(QStringLiteral("INSERT INTO AttachmentInfo VALUES (1, 'DD', 7, '/y')"));
}

TEST(TUpdateDB, PeriodDatabaseUpgradesEveryAuditTableItHolds)
{
    ScriptedInteraction ui;
    SqlDatabase db = openFile(QStringLiteral("Phase1.dat"));
    const TQvFieldDefs stage = stageTableFields();
    for (const char* table : { "Refer", "Audit1", "Audit2" }) {
        createTableWithout(db, QString::fromLatin1(table), stage, { "MarkMemo", "PM_TotalPrice" });
        db.exec(QStringLiteral("INSERT INTO %1 (BillsID, DealQuantity, QcBGLCode) VALUES (101, 2.5, 'BG-1;BG-2')")
                    .arg(QLatin1StringView(table)));
    }
    // The name starts with Audit but has no round number, so the upgrade must not take it for an
    // audit table; its single column is checked below.
    db.exec(QStringLiteral("CREATE TABLE AuditLog (Line TEXT)"));
    // The detail table keyed by ID alone, as an older program made it.
    db.exec(QStringLiteral("CREATE TABLE ZJJL_Detail (ID INT NOT NULL, BillsID INT NOT NULL, PRIMARY KEY (ID));"
                           "INSERT INTO ZJJL_Detail VALUES (1, 101), (2, 101);"));

    TUpdatePhaseDB upgrader;
    ASSERT_TRUE(upgrader.Update(db));
    EXPECT_TRUE(ui.messages().isEmpty());
    // Only the numbered tables are listed; Refer is upgraded too but is no audit table.
    EXPECT_EQ(upgrader.AuditTables(), QStringList({ "Audit1", "Audit2" }));
    for (const char* table : { "Refer", "Audit1", "Audit2" }) {
        expectTableMatches(db, QString::fromLatin1(table), stage, ColumnOrder::Anywhere);
        EXPECT_EQ(tableRows(db,
                      QStringLiteral("SELECT BillsID, DealQuantity, QcBGLCode, MarkMemo FROM %1")
                          .arg(QLatin1StringView(table))),
            QStringList({ "101|2.5|BG-1;BG-2|<null>" }));
    }
    EXPECT_FALSE(db.hasTable(QStringLiteral("Audit3")));
    EXPECT_EQ(db.columns(QStringLiteral("AuditLog")).size(), 1);
    expectTableMatches(db, QStringLiteral("ZJJL_Detail"), fieldsOf(SchemaFamily::Phase, "ZJJL_Detail"));
    EXPECT_EQ(
        tableRows(db, QStringLiteral("SELECT * FROM ZJJL_Detail ORDER BY ID")), QStringList({ "1|101", "2|101" }));

    // A third audit round gets its table with the stage columns.
    ASSERT_TRUE(TUpdatePhaseDB::CreateAuditTable(db, 3));
    expectTableMatches(db, QStringLiteral("Audit3"), stage);
    // Round 1 is a valid number, as Audit1 shows; 0 is refused with an exception.
    EXPECT_THROW(TUpdatePhaseDB::CreateAuditTable(db, 0), EQmError);
}

TEST(TUpdateDB, TenderListGetsNotNullColumnsWithTheirDefault)
{
    ScriptedInteraction ui;
    SqlDatabase db = openFile(QStringLiteral("ProjectManager.dat"));
    // PropID is missing from the old table and a row is already there, so a NOT NULL column can
    // only be added with a default; the row then reads 0.
    createTableWithout(
        db, QStringLiteral("TenderProperty"), fieldsOf(SchemaFamily::ProjectList, "TenderProperty"), { "PropID" });
    db.exec(
        QStringLiteral("INSERT INTO TenderProperty (ID, ProjectID, PropName, PropValue) VALUES (1, 5, '业主', 'A')"));
    // No key at all: the rebuild gives the list its key and keeps the rows.
    db.exec(QStringLiteral("CREATE TABLE ProjectsInfo (ID INT NOT NULL, ParentID INT NOT NULL, "
                           "NextSiblingID INT NOT NULL, Name TEXT(100) COLLATE NOCASE, Type INT);"
                           "INSERT INTO ProjectsInfo VALUES (1, -1, -1, '我的项目', 0), (2, 1, -1, '一标', 1);"));

    ASSERT_TRUE(TUpdateManagerDB().UpdateCommon(db));
    EXPECT_TRUE(ui.messages().isEmpty());
    for (const TQvTableSchema& table : schemaTables(SchemaFamily::ProjectList))
        expectTableMatches(db, table.Name(), table.fields, ColumnOrder::Anywhere);
    EXPECT_EQ(tableRows(db, QStringLiteral("SELECT ID, ProjectID, PropID, PropName, PropValue FROM TenderProperty")),
        QStringList({ "1|5|0|业主|A" }));
    EXPECT_EQ(
        tableRows(db, QStringLiteral("SELECT ID, ParentID, Name, Type, PhaseCount FROM ProjectsInfo ORDER BY ID")),
        QStringList({ "1|-1|我的项目|0|<null>", "2|1|一标|1|<null>" }));
    // The old file had no TenderBackup; the count shows that it was created, and empty.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM TenderBackup")).value(), QVariant(qint64(0)));
}

TEST(TUpdateDB, LibraryKeepsItsOwnColumnsAndKey)
{
    ScriptedInteraction ui;
    SqlDatabase db = openFile(QStringLiteral("Library.dat"));
    // The library's own columns, and IsLeaf as a plain integer.
    db.exec(QStringLiteral(
        "CREATE TABLE BillsTree (ID INT NOT NULL, ParentID INT, NextID INT, Code TEXT(50) COLLATE NOCASE, "
        "B_Code TEXT(50) COLLATE NOCASE, Name TEXT(200) COLLATE NOCASE, Unit TEXT(20) COLLATE NOCASE, "
        "BillsOrder INT, BillsLevel INT, IsLeaf INTEGER, PRIMARY KEY (ID));"
        "INSERT INTO BillsTree (ID, ParentID, NextID, Code, Name, Unit, IsLeaf) VALUES "
        "(1, -1, -1, '1', '路基', NULL, 0), (2, 1, -1, '1-1', '挖方', 'm3', 1);"));

    ASSERT_TRUE(TStandBillsUpdateDB().Update(db));
    EXPECT_TRUE(ui.messages().isEmpty());
    // Positions matter here: the ten old columns keep their order and FullPath comes after them,
    // which is why columns[9] is IsLeaf and columns[10] is FullPath below.
    const QList<SqlColumnInfo> columns = db.columns(QStringLiteral("BillsTree"));
    QStringList names;
    for (const SqlColumnInfo& column : columns)
        names.append(column.name);
    EXPECT_EQ(names,
        QStringList({ "ID", "ParentID", "NextID", "Code", "B_Code", "Name", "Unit", "BillsOrder", "BillsLevel",
            "IsLeaf", "FullPath" }));
    EXPECT_EQ(columns[0].primaryKeyPosition, 1);
    // A plain integer has become a bit column, with the values 0 and 1 kept.
    EXPECT_EQ(jetTypeFromDeclared(columns[9].declaredType)->type, JetType::Bit);
    EXPECT_EQ(jetTypeFromDeclared(columns[10].declaredType)->size, 255);
    EXPECT_EQ(tableRows(db, QStringLiteral("SELECT ID, Code, Name, Unit, IsLeaf, FullPath FROM BillsTree ORDER BY ID")),
        QStringList({ "1|1|路基|<null>|0|<null>", "2|1-1|挖方|m3|1|<null>" }));
}

TEST(TUpdateDB, EncipheredDatabasesUpgradeOnlyWhenTheirFormatIsOlder)
{
    ScriptedInteraction ui;
    // The format is not older, so nothing is created: the empty database stays empty and gets no
    // stamp.
    FakeVersionedDatabase current(false);
    ASSERT_TRUE(TUpdateProjectDB().UpdateEncrypted(current));
    EXPECT_TRUE(current.GetConnection().tableNames().isEmpty());
    EXPECT_EQ(current.stamps, 0);

    // The same empty database with an older format gets its tables and exactly one stamp.
    FakeVersionedDatabase older(true);
    ASSERT_TRUE(TUpdateProjectDB().UpdateEncrypted(older));
    EXPECT_TRUE(older.GetConnection().hasTable(QStringLiteral("Bills")));
    EXPECT_EQ(older.stamps, 1);

    // A failed upgrade leaves the format version as it was, so the next open
    // tries again.
    FakeVersionedDatabase broken(true);
    // Both rows are equal in both columns, so no unique key over PhaseID and StageID can hold them
    // and the upgrade fails.
    broken.GetConnection().exec(QStringLiteral("CREATE TABLE Staff (PhaseID INT NOT NULL, StageID INT NOT NULL);"
                                               "INSERT INTO Staff VALUES (1, 0), (1, 0);"));
    EXPECT_FALSE(TUpdateProjectDB().UpdateEncrypted(broken));
    EXPECT_EQ(broken.stamps, 0);
    // ui covers all three upgrades, so the count would also show a warning too many from the first
    // two.
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Warning).size(), 1);
}
