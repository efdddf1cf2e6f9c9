// What the open tender takes from other files: the ledger of a tender inside
// an exchange file (all four tables or none), the contract quantities of
// another tender's period with the list of what could not be matched, and
// the ledger of a quantity take-off file.

#include "dataset/TndDataSet.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "measure/measurement/TStageData.h"
#include "platform/QmError.h"
#include "platform/SqlDatabase.h"
#include "platform/ZipArchive.h"
#include "project/imports/ImportDialogRules.h"
#include "project/properties/TProjProperties.h"
#include "project/records/BillsTreeLevels.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/storage/EmptyDatabase.h"
#include "project/storage/StorageFiles.h"
#include "project/storage/TEncryptConnection.h"
#include "project/storage/TenderCipher.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tests/measure/PartialTenderFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QHash>
#include <functional>

using Kind = IUserInteraction::Kind;

namespace
{

// Two Bills tables count as equal when these columns agree: the three tree links plus the texts,
// price and quantity typed in for a bill. Calculated amounts such as TotalPrice are not in the
// list, so a recalculation after an import does not upset a comparison.
const QString kLedgerColumns
    = QStringLiteral("ID, ParentID, NextSiblingID, Code, B_Code, Name, Units, Price, OrgQuantity");

// Opens Main.dat through a connection of its own that ends with the call. The file is opened
// without a key, so a stored tender has to be deciphered first, as the ImportProject constructor
// does for {B}.
QString mainTableText(const QString& folder, const QString& table, const QString& columns)
{
    SqlDatabase db = SqlDatabase::open(folder + QStringLiteral("/Main.dat"), SqlDatabase::Mode::ReadOnly);
    return tableText(db, table, columns);
}

// ---- the ledger of another tender ----------------------------------------------------

class ImportProject : public PartialTender
{
protected:
    // Order matters here: writeTender refills generated, so {B} is written and everything needed
    // from it is taken before {A} is written. After the constructor, generated describes {A}.
    ImportProject()
    {
        TenderSpec other = threePeriods(11);
        other.bills = 250;
        other.paymentItems = 4;
        other.stored = true;
        exchange = writeExchangeFile(writeTender(QStringLiteral("{B}"), other));
        // The other tender's tables as they are stored, deciphered for the
        // comparisons.
        otherFolder = scratch.filePath(QStringLiteral("plain-{B}"));
        QDir().mkpath(otherFolder);
        // Despite the function's name a second path is given, and that target is what
        // mainTableText reads later.
        DecipherFileInPlace(
            scratch.filePath(QStringLiteral("gen-{B}/Main.dat")), otherFolder + QStringLiteral("/Main.dat"));
        // Has to be read before the next writeTender, after which generated.bills would hold the
        // bills of {A} instead.
        otherBills = int(generated.bills.size());
        writeTender(QStringLiteral("{A}"), threePeriods(7));
    }
    // Path of the exchange file holding {B}, the source for the tests that import an intact
    // tender.
    QString exchange;
    QString otherFolder;
    int otherBills = 0;
};

// Throws from the copy hook once Bills has been copied, the point where the open tender is half
// replaced, then checks tables, properties and modules, and finally a save and a second opening.
TEST_F(ImportProject, AFailedCopyLeavesTheTenderAsItWasAndItStillSavesAndOpens)
{
    auto tender = openFull(QStringLiteral("{A}"));
    SqlDatabase& db = tender->GetConnection();
    const QString bills = tableText(db, QStringLiteral("Bills"), kLedgerColumns);
    const QString properties = tableText(db, QStringLiteral("ProjProperties"), QStringLiteral("Name, PropValue"));
    const QString payment = tableText(db, QStringLiteral("DealPayment"), QStringLiteral("ID, Name, Formula"));
    const int records = TLedgerModules::Of(*tender)->BillsData().nddBills().RecordCount();

    QStringList copied;
    // The hook is called with the name of a table and notes it before throwing, so the list shows
    // how far the import got.
    tender->ImportCopyHook = [&copied](const QString& table) {
        copied << table;
        if (table == QLatin1String("Bills"))
            throw EQmError(QStringLiteral("注入的失败"));
    };
    EXPECT_THROW(tender->ImportProjectFile(exchange), EQmError);
    // Exactly one entry proves two things: Bills is the first table reported, and no other table
    // is copied after the failure.
    EXPECT_EQ(copied, QStringList { QStringLiteral("Bills") }) << "the failure came after the first copy";

    EXPECT_EQ(tableText(db, QStringLiteral("Bills"), kLedgerColumns), bills);
    EXPECT_EQ(tableText(db, QStringLiteral("ProjProperties"), QStringLiteral("Name, PropValue")), properties);
    EXPECT_EQ(tableText(db, QStringLiteral("DealPayment"), QStringLiteral("ID, Name, Formula")), payment);
    // A completed import sets the period count to 0, so 3 shows that this reset did not survive
    // the failure either.
    EXPECT_EQ(tender->Properties().PhaseCount(), 3);
    TLedgerModules& ledger = *TLedgerModules::Of(*tender);
    // The modules must be open again after the failed import, not merely hold the right data.
    // ASSERT stops the test here because the next line reads the dataset.
    ASSERT_TRUE(ledger.BillsData().IsOpen());
    EXPECT_EQ(ledger.BillsData().nddBills().RecordCount(), records);
    EXPECT_TRUE(ledger.CompileData().Tree().Active());
    EXPECT_TRUE(TMeasureModule::Of(*tender)->MeasureData()->Tree().Active());

    // The hook holds a reference to the local list and would throw on a further import, so it is
    // taken out before the tender is used again.
    tender->ImportCopyHook = nullptr;
    tender->SaveProject();
    // The first instance is released before the same tender is opened again, so the comparison
    // below reads what SaveProject wrote and not what was still in memory.
    tender.reset();
    auto reopened = openFull(QStringLiteral("{A}"));
    EXPECT_EQ(tableText(reopened->GetConnection(), QStringLiteral("Bills"), kLedgerColumns), bills);
    EXPECT_EQ(reopened->PhaseCount(), 3);
}

// Compares the imported tables with the deciphered Main.dat of {B}, then checks that period count
// and password are reset instead of being carried over or kept.
TEST_F(ImportProject, TheFourTablesComeFromTheOtherTenderWithoutItsStatus)
{
    auto tender = openFull(QStringLiteral("{A}"));
    // Set before the import so that the later check for no password proves it was cleared; without
    // this line it could pass on a tender that never had one.
    tender->Properties().SetUnlockInfoPassword(QStringLiteral("abc12345"));
    tender->ImportProjectFile(exchange);

    SqlDatabase& db = tender->GetConnection();
    EXPECT_EQ(tableText(db, QStringLiteral("Bills"), kLedgerColumns),
        mainTableText(otherFolder, QStringLiteral("Bills"), kLedgerColumns));
    EXPECT_EQ(tableText(db, QStringLiteral("DealPayment"), QStringLiteral("ID, Name, Formula")),
        mainTableText(otherFolder, QStringLiteral("DealPayment"), QStringLiteral("ID, Name, Formula")));
    // Both tenders were written with three periods, so 0 can come neither from {A} nor from {B}:
    // the import resets the count.
    EXPECT_EQ(tender->Properties().PhaseCount(), 0);
    EXPECT_FALSE(tender->Properties().HasUnlockInfoPassword());
    EXPECT_EQ(tender->Properties().UpdateFlag(), 1);
    // The modules hold the new ledger, calculated.
    TLedgerModules& ledger = *TLedgerModules::Of(*tender);
    EXPECT_EQ(ledger.BillsData().nddBills().RecordCount(), otherBills);
    // Only a total above zero is asked for: it shows that the new ledger was calculated, without
    // tying the test to the generated prices.
    EXPECT_GT(ledger.BillsData().GetNode1Value(BillsAmount::TotalPrice), 0.0);
    EXPECT_TRUE(ledger.CompileData().Tree().Active());
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
}

// Tries a parent path, an absolute path and a subfolder as the tender's file name in Info.xml.
// Each must raise EQmError and leave the open ledger as it was.
TEST_F(ImportProject, AnExchangeFileNamingAPathOutsideItIsRefused)
{
    for (const QString& name :
        { QStringLiteral("../x.mtf"), QStringLiteral("/tmp/x.mtf"), QStringLiteral("sub/x.mtf") }) {
        SCOPED_TRACE(name.toStdString());
        const QString folder = scratch.filePath(QStringLiteral("evil"));
        // Folder and archive are reused in each round, so both are cleared first and nothing from
        // the previous name remains in the next archive.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder + QStringLiteral("/sub"));
        // Puts a real tender at sub/x.mtf. For the third name the file is therefore in the
        // archive, and the refusal has to come from the path itself, not from a file that cannot
        // be found.
        QFile::copy(GetProjectsPath() + QStringLiteral("{B}"), folder + QStringLiteral("/sub/x.mtf"));
        writeFile(folder + QStringLiteral("/Info.xml"),
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><ProjectInfo FileName=\"%1\"/></Root>")
                .arg(name)
                .toUtf8());
        const QString evil = scratch.filePath(QStringLiteral("evil.rmf"));
        QFile::remove(evil);
        zipFolder(folder, evil);
        auto tender = openFull(QStringLiteral("{A}"));
        const QString bills = tableText(tender->GetConnection(), QStringLiteral("Bills"), kLedgerColumns);
        EXPECT_THROW(tender->ImportProjectFile(evil), EQmError);
        EXPECT_EQ(tableText(tender->GetConnection(), QStringLiteral("Bills"), kLedgerColumns), bills);
        EXPECT_TRUE(TLedgerModules::Of(*tender)->BillsData().IsOpen());
    }
}

// Each entry damages Main.dat in a different way before the tender is packed. The import must then
// fail with the damaged-file message while the Bills and ProjProperties tables and the loaded
// records stay unchanged.
TEST_F(ImportProject, AnEmptyOrForeignMainDatabaseIsRefusedAsDamagedBeforeAnyTableChanges)
{
    // Pairs a label for the failure trace with a function that receives the path of the Main.dat
    // to spoil.
    const QList<std::pair<const char*, std::function<void(const QString&)>>> damages {
        { "0 bytes", [](const QString& mainDat) { writeFile(mainDat, {}); } },
        { "random bytes", [](const QString& mainDat) { writeFile(mainDat, QByteArray(4096, '\x5a')); } },
        { "another program's database",
            [](const QString& mainDat) {
                // Without the removal, open would find the generated database, and Customers would
                // merely be added beside the real tables.
                QFile::remove(mainDat);
                SqlDatabase db = SqlDatabase::open(mainDat);
                db.execute(QStringLiteral("CREATE TABLE Customers (ID INTEGER, Name TEXT)"));
            } },
        { "the empty template",
            [](const QString& mainDat) {
                // QFile::copy does not overwrite an existing file, so the generated database has
                // to go first or the template would never take its place.
                QFile::remove(mainDat);
                QFile::copy(QStringLiteral(QM_BASE_DAT), mainDat);
            } },
        { "another program's database under the program's mark",
            [](const QString& mainDat) {
                QFile::remove(mainDat);
                SqlDatabase db = SqlDatabase::open(mainDat);
                db.execute(QStringLiteral("CREATE TABLE Customers (ID INTEGER, Name TEXT)"));
                db.exec(QStringLiteral("PRAGMA application_id = %1").arg(kEmptyDatabaseMark));
            } },
        { "Bills and ProjProperties of another program",
            [](const QString& mainDat) {
                QFile::remove(mainDat);
                SqlDatabase db = SqlDatabase::open(mainDat);
                // Here the table names are right but columns such as ParentID are missing, so a
                // check by table name alone would let the file through. The one row in Bills keeps
                // it from being refused merely as an empty ledger.
                db.exec(QStringLiteral("CREATE TABLE Bills (ID INTEGER, Name TEXT);"
                                       "CREATE TABLE ProjProperties (ID INTEGER, Name TEXT, PropValue TEXT);"
                                       "INSERT INTO Bills VALUES (1, 'x')"));
            } },
    };
    for (const auto& [what, damage] : damages) {
        SCOPED_TRACE(what);
        // The callback gets the folder of the generated files, so the damage is inside the tender
        // file by the time it is wrapped in an exchange file. {C} is written anew for each kind of
        // damage.
        const QString tenderFile = writeTender(QStringLiteral("{C}"), threePeriods(5),
            [&](const QString& folder) { damage(folder + QStringLiteral("/Main.dat")); });
        const QString damaged = writeExchangeFile(tenderFile);
        auto tender = openFull(QStringLiteral("{A}"));
        SqlDatabase& db = tender->GetConnection();
        const QString bills = tableText(db, QStringLiteral("Bills"), kLedgerColumns);
        const QString properties = tableText(db, QStringLiteral("ProjProperties"), QStringLiteral("Name, PropValue"));
        const int records = TLedgerModules::Of(*tender)->BillsData().nddBills().RecordCount();
        // A try block instead of EXPECT_THROW, because the message is checked too: it must say
        // that the file is damaged and name the exchange file the user picked, not a file inside
        // it.
        try {
            tender->ImportProjectFile(damaged);
            ADD_FAILURE() << "the import went through";
        } catch (const EQmError& error) {
            EXPECT_TRUE(error.userMessage().contains(QStringLiteral("已损坏"))) << error.userMessage().toStdString();
            EXPECT_TRUE(error.userMessage().contains(QFileInfo(damaged).fileName()))
                << error.userMessage().toStdString();
        }
        EXPECT_EQ(tableText(db, QStringLiteral("Bills"), kLedgerColumns), bills);
        EXPECT_EQ(tableText(db, QStringLiteral("ProjProperties"), QStringLiteral("Name, PropValue")), properties);
        EXPECT_EQ(TLedgerModules::Of(*tender)->BillsData().nddBills().RecordCount(), records);
    }
}

// A tender written before some columns existed imports: the upgrader gives
// its copy the columns it lacks.
TEST_F(ImportProject, AnOlderTenderWithoutTheColumnsAddedSinceImports)
{
    // The connection ends with the callback, so the changed database is closed before the tender
    // is packed.
    const QString tenderFile = writeTender(QStringLiteral("{D}"), threePeriods(5), [](const QString& folder) {
        SqlDatabase db = SqlDatabase::open(folder + QStringLiteral("/Main.dat"));
        // SQLite drops one column per ALTER TABLE, and a column name cannot be a bound parameter,
        // so each gets its own statement text.
        for (const char* column : { "CurHasMeasure", "ApprovalCode", "Alias" })
            db.exec(QStringLiteral("ALTER TABLE Bills DROP COLUMN %1").arg(QString::fromLatin1(column)));
    });
    const QString older = writeExchangeFile(tenderFile);
    auto tender = openFull(QStringLiteral("{A}"));
    tender->ImportProjectFile(older);
    // {D} was the last tender written, so generated describes it here and not {A}, which the
    // constructor wrote earlier.
    EXPECT_EQ(TLedgerModules::Of(*tender)->BillsData().nddBills().RecordCount(), int(generated.bills.size()));
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
}

// ---- the quantities of another tender's period ---------------------------------------

class ImportStage : public PartialTender
{
};

// Both tenders come from one spec, so their ledgers agree bill for bill until two bills of {B} are
// renamed. Those two must be listed in the warning, and the other measured leaves must take the
// quantities of {B}.
TEST_F(ImportStage, MatchedLeavesTakeTheirQuantitiesAndRenamedOnesAreListed)
{
    const TenderSpec spec = threePeriods(7);
    writeTender(QStringLiteral("{A}"), spec);
    // Bills measured in period 2 by role 1 are picked for renaming, so each has a quantity to
    // lose. At least four are needed because index 3 is read below.
    const QList<int> measured = measuredBillIds(generated, spec, 2, 1);
    ASSERT_GE(measured.size(), 4);
    const int renamed1 = measured[1];
    const int renamed2 = measured[3];
    const QString otherFile = writeTender(QStringLiteral("{B}"), spec, [&](const QString& folder) {
        SqlDatabase db = SqlDatabase::open(folder + QStringLiteral("/Main.dat"));
        // Only the name changes while the ID stays, so these two show that an equal ID is not
        // enough for a match.
        db.execute(
            QStringLiteral("UPDATE Bills SET Name = Name || '（改）' WHERE ID IN (?, ?)"), { renamed1, renamed2 });
    });
    QHash<int, double> otherQuantities;
    {
        // The expected quantities are read directly from the generated files of {B}, independently
        // of the import. Phase2.dat and its table Audit1 correspond to the answer { 2, 1 } given
        // below.
        SqlDatabase phase
            = SqlDatabase::open(scratch.filePath(QStringLiteral("gen-{B}/Phase2.dat")), SqlDatabase::Mode::ReadOnly);
        SqlStatement rows = phase.prepare(QStringLiteral("SELECT BillsID, DealQuantity FROM Audit1"));
        while (rows.step())
            otherQuantities.insert(rows.value(0).toInt(), rows.value(1).toDouble());
    }
    const QString exchange = writeExchangeFile(otherFile);

    auto tender = openFull(QStringLiteral("{A}"));
    ASSERT_FALSE(tender->IsMeasureReadOnly());
    // Answers the question for period and role in place of the dialog. The object has to stay
    // alive until the import has run, so it is a named local and not a temporary.
    const PeriodRoleInputScope answer([] { return TPeriodRole { 2, 1 }; });
    tender->ImportStageFromTenderFile(exchange);

    const QStringList warnings = ui.texts(Kind::Warning);
    ASSERT_EQ(warnings.size(), 1);
    // The warning is one text: a heading, then a line "ID: n" for each bill without a match,
    // separated by CR LF. Both lists are sorted as text, so the order of the lines does not
    // matter.
    QStringList lines = warnings[0].split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.takeFirst(), QStringLiteral("未能导入的清单："));
    lines.sort();
    QStringList expected { QStringLiteral("ID: %1").arg(renamed1), QStringLiteral("ID: %1").arg(renamed2) };
    expected.sort();
    EXPECT_EQ(lines, expected);

    TStageData& stage = *TMeasureModule::Of(*tender)->StageData();
    int imported = 0;
    for (const GeneratedBill& bill : generated.bills) {
        if (!bill.isLeaf)
            continue;
        const TStageRecord* record = stage.FindRecord(bill.id);
        // A leaf is expected to be filled when {B} has a row for it and it was not renamed; the
        // remaining leaves go to the second branch.
        const bool taken = otherQuantities.contains(bill.id) && bill.id != renamed1 && bill.id != renamed2;
        SCOPED_TRACE(bill.id);
        if (taken) {
            // A leaf with an imported quantity must have a stage record. For the others a missing
            // record is accepted, since it holds no quantity either.
            ASSERT_NE(record, nullptr);
            EXPECT_DOUBLE_EQ(record->DealQuantity()->AsFloat(), otherQuantities.value(bill.id));
            ++imported;
        } else if (record) {
            // Leaves that took nothing end with 0 for this period, even if {A} had measured them.
            // The end quantity then equals the previous one, for example 40 + 0 = 40.
            EXPECT_EQ(record->DealQuantity()->AsFloat(), 0.0);
            EXPECT_EQ(record->DealTotalPrice()->AsFloat(), 0.0);
            EXPECT_EQ(record->EndDealQuantity()->AsFloat(), record->PreDealQuantity()->AsFloat());
        }
    }
    // Keeps the test from passing when no leaf was filled and the loop only went through its
    // second branch.
    EXPECT_GT(imported, 0);
}

// An empty optional stands for a cancelled dialog. The path names a file that is not there, so
// ending without any message shows that the command stops at the answer, before the file matters.
TEST_F(ImportStage, CancellingTheQuestionChangesNothing)
{
    writeTender(QStringLiteral("{A}"), threePeriods(7));
    auto tender = openFull(QStringLiteral("{A}"));
    const PeriodRoleInputScope answer([] { return std::optional<TPeriodRole>(); });
    TStageData& stage = *TMeasureModule::Of(*tender)->StageData();
    // Compared with its own earlier value and not with false, so the test does not depend on
    // whether opening a tender leaves changes in the dataset.
    const bool changed = stage.nddStage().HasChanges();
    tender->ImportStageFromTenderFile(QStringLiteral("/nonexistent.rmf"));
    EXPECT_EQ(stage.nddStage().HasChanges(), changed);
    EXPECT_TRUE(ui.messages().isEmpty());
}

// Both tenders have three periods, so the answer 5 names one that {B} lacks, and the command must
// end with exactly this message.
TEST_F(ImportStage, APeriodTheOtherTenderLacksEndsTheCommand)
{
    const QString otherFile = writeTender(QStringLiteral("{B}"), threePeriods(7));
    writeTender(QStringLiteral("{A}"), threePeriods(7));
    auto tender = openFull(QStringLiteral("{A}"));
    const PeriodRoleInputScope answer([] { return TPeriodRole { 5, 0 }; });
    try {
        tender->ImportStageFromTenderFile(writeExchangeFile(otherFile));
        ADD_FAILURE() << "no error";
    } catch (const EQmError& error) {
        EXPECT_EQ(error.userMessage(), QStringLiteral("输入的期数不存在"));
    }
}

// ---- the ledger of a take-off file ---------------------------------------------------

class ImportTakeoff : public PartialTender
{
protected:
    // Writes a tender with a ledger but no periods, the starting point of each take-off test.
    ImportTakeoff()
    {
        TenderSpec spec = threePeriods(5);
        spec.periods = 0;
        writeTender(QStringLiteral("{T}"), spec);
    }

    // Builds a small take-off tree: node 1 has the chapters 2, 3 and 4; items 5 and 6 lie under 2,
    // and item 7 under 3. Sibling order comes from NextSiblingID (2 to 3 to 4), where -1 ends a
    // chain; -1 as ParentID marks the top. The inner block closes the database before
    // AutoEncryptFile reads it.
    QString writeDmf()
    {
        const QString plain = scratch.filePath(QStringLiteral("takeoff.db"));
        {
            SqlDatabase db = SqlDatabase::open(plain);
            db.execute(QStringLiteral(
                "CREATE TABLE Bills (ID INTEGER PRIMARY KEY, ParentID INTEGER, NextSiblingID INTEGER, Code TEXT, "
                "B_Code TEXT, Name TEXT, Units TEXT, UnitPrice REAL, Quantity REAL, DesignQuantity REAL, "
                "DesignQuantity2 REAL, DrawingCode TEXT)"));
            const QString insert = QStringLiteral("INSERT INTO Bills (ID, ParentID, NextSiblingID, Code, B_Code, Name, "
                                                  "Units, UnitPrice, Quantity, DesignQuantity, DesignQuantity2, "
                                                  "DrawingCode) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            db.execute(insert,
                { 1, -1, -1, QStringLiteral("1"), QStringLiteral(""), QStringLiteral("第100章至700章清单合计"),
                    QStringLiteral(""), 0, 0, 0, 0, QStringLiteral("") });
            db.execute(insert,
                { 2, 1, 3, QStringLiteral("1-1"), QStringLiteral(""), QStringLiteral("总则"), QStringLiteral(""), 0, 0,
                    12.5, 3, QStringLiteral("S-01") });
            db.execute(insert,
                { 3, 1, 4, QStringLiteral("1-2"), QStringLiteral(""), QStringLiteral("路基"), QStringLiteral(""), 0, 0,
                    0, 0, QStringLiteral("") });
            // The chapter "1-10" is there to be left out: its name says it should not be imported,
            // and the test expects only "1-1" and "1-2".
            db.execute(insert,
                { 4, 1, -1, QStringLiteral("1-10"), QStringLiteral(""), QStringLiteral("不应导入"), QStringLiteral(""),
                    0, 0, 0, 0, QStringLiteral("") });
            db.execute(insert,
                { 5, 2, 6, QStringLiteral(""), QStringLiteral("101-1"), QStringLiteral("保险费"),
                    QStringLiteral("总额"), 20000, 1, 0, 0, QStringLiteral("") });
            db.execute(insert,
                { 6, 2, -1, QStringLiteral(""), QStringLiteral("102-1"), QStringLiteral("临时道路"),
                    QStringLiteral("km"), 1234.5, 2.5, 0, 0, QStringLiteral("S-02") });
            db.execute(insert,
                { 7, 3, -1, QStringLiteral(""), QStringLiteral("203-1"), QStringLiteral("挖土方"), QStringLiteral("m3"),
                    12.34, 1000, 0, 0, QStringLiteral("") });
        }
        const QString dmf = scratch.filePath(QStringLiteral("ledger.dmf"));
        AutoEncryptFile(plain, dmf);
        return dmf;
    }

    // A take-off tree of one chain: node n (1 .. levels) is the only child of
    // n - 1.
    QString writeChainDmf(int levels)
    {
        // The depth is part of the file name, so chains of different depths in one test do not
        // overwrite each other.
        const QString plain = scratch.filePath(QStringLiteral("chain%1.db").arg(levels));
        {
            SqlDatabase db = SqlDatabase::open(plain);
            db.execute(QStringLiteral(
                "CREATE TABLE Bills (ID INTEGER PRIMARY KEY, ParentID INTEGER, NextSiblingID INTEGER, Code TEXT, "
                "B_Code TEXT, Name TEXT, Units TEXT, UnitPrice REAL, Quantity REAL, DesignQuantity REAL, "
                "DesignQuantity2 REAL, DrawingCode TEXT)"));
            // The recursive query counts from 1 to levels and inserts every node in one statement.
            // For levels = 3 the ID and ParentID pairs are (1, -1), (2, 1), (3, 2), with codes
            // 1-1, 1-2, 1-3. INSERT names no columns, so the SELECT must keep the order of CREATE
            // TABLE. Every node, parents included, has price 1 and quantity 1.
            db.execute(
                QStringLiteral("WITH RECURSIVE chain(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM chain WHERE n < "
                               "?) INSERT INTO Bills SELECT n, CASE WHEN n = 1 THEN -1 ELSE n - 1 END, -1, "
                               "'1-' || n, '', '层' || n, '', 1, 1, 0, 0, '' FROM chain"),
                { levels });
        }
        const QString dmf = scratch.filePath(QStringLiteral("chain%1.dmf").arg(levels));
        AutoEncryptFile(plain, dmf);
        return dmf;
    }
};

TEST_F(ImportTakeoff, TheTakeoffTreeReplacesTheChaptersAndIsCalculated)
{
    const QString dmf = writeDmf();
    auto tender = openFull(QStringLiteral("{T}"));
    ASSERT_TRUE(tender->ImportBillsFromFile(dmf));

    TLedgerModules& ledger = *TLedgerModules::Of(*tender);
    const TndIDTree& tree = ledger.CompileData().Tree();
    ASSERT_TRUE(tree.Active());
    // Root() stands above the ledger's top rows; its first child is the part whose chapters the
    // import replaces.
    const TndIDTreeNode* top = tree.Root()->GetFirstChild();
    QStringList codes;
    for (const TndIDTreeNode* child = top->GetFirstChild(); child; child = child->GetNextSibling())
        codes << child->GetRecord()->ValueByName(QStringLiteral("Code"))->AsString();
    // The template has no "1-10" under its first part: every chapter of it
    // gives way to the imported ones; the take-off's "1-10" stays out.
    EXPECT_EQ(codes, (QStringList { QStringLiteral("1-1"), QStringLiteral("1-2") }));
    // The template's other parts stay.
    EXPECT_GE(tree.Root()->GetChildCount(), 10);

    const TndIDTreeNode* item = top->GetFirstChild();
    const auto* itemRecord = static_cast<const TBillsRecord*>(item->GetRecord());
    EXPECT_EQ(itemRecord->DgnQuantity1()->AsFloat(), 12.5);
    EXPECT_EQ(itemRecord->DrawingCode()->AsString(), QStringLiteral("S-01"));
    EXPECT_GE(item->ID(), 100) << "imported nodes get new IDs";
    // Child indexes start at 0, so this is the second item under "1-1", the row 102-1.
    const auto* road = static_cast<const TBillsRecord*>(item->GetChild(1)->GetRecord());
    EXPECT_EQ(road->B_Code()->AsString(), QStringLiteral("102-1"));
    EXPECT_EQ(road->Price()->AsFloat(), 1234.5);
    EXPECT_EQ(road->OrgQuantity()->AsFloat(), 2.5);
    // The ledger was calculated: 1234.5 * 2.5 = 3086.25, at the tender's amount digits.
    EXPECT_EQ(road->OrgTotalPrice()->AsFloat(), 3086.0);
    // The parent adds up amounts already rounded: 20000 x 1 = 20000 for 101-1 plus 3086 for 102-1
    // gives 23086.
    EXPECT_EQ(itemRecord->OrgTotalPrice()->AsFloat(), 23086.0);
    EXPECT_TRUE(ledger.BillsData().DesignQuantityCheckEnabled());
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
}

// Unlike ImportProjectFile, this command reports the failure itself: it shows one error and
// returns false instead of throwing.
TEST_F(ImportTakeoff, AFileThatCannotBeDecipheredLeavesTheLedgerAlone)
{
    const QString bad = scratch.filePath(QStringLiteral("bad.dmf"));
    writeFile(bad, QByteArray(4096, 'x'));
    auto tender = openFull(QStringLiteral("{T}"));
    const QString bills = tableText(tender->GetConnection(), QStringLiteral("Bills"), kLedgerColumns);
    const int records = TLedgerModules::Of(*tender)->BillsData().nddBills().RecordCount();
    // The folder's content is noted beforehand because the open tender may have files of its own
    // there; only a difference would point to a leftover of the import.
    const QStringList privateFiles = QDir(privateTempPath()).entryList(QDir::Files);

    EXPECT_FALSE(tender->ImportBillsFromFile(bad));
    EXPECT_EQ(ui.texts(Kind::Error), QStringList { QStringLiteral("无法打开文件。") });
    EXPECT_EQ(TLedgerModules::Of(*tender)->BillsData().nddBills().RecordCount(), records);
    EXPECT_EQ(tableText(tender->GetConnection(), QStringLiteral("Bills"), kLedgerColumns), bills);
    // No plain copy is left behind.
    EXPECT_EQ(QDir(privateTempPath()).entryList(QDir::Files), privateFiles);
}

// Tries one level above the limit, 101, and then 50000, which shows that measuring the depth also
// copes with a chain far beyond it. One tender serves both rounds, so a change left by the first
// would show in the second.
TEST_F(ImportTakeoff, ATreeDeeperThanALedgerMayGoIsRefusedBeforeAnythingChanges)
{
    auto tender = openFull(QStringLiteral("{T}"));
    const QString bills = tableText(tender->GetConnection(), QStringLiteral("Bills"), kLedgerColumns);
    const int records = TLedgerModules::Of(*tender)->BillsData().nddBills().RecordCount();
    for (const int levels : { kMaxBillsTreeLevels + 1, 50000 }) {
        SCOPED_TRACE(levels);
        // Drops the error of the previous round, since the check below expects exactly one message
        // with the depth of this round.
        ui.clear();
        EXPECT_FALSE(tender->ImportBillsFromFile(writeChainDmf(levels)));
        EXPECT_EQ(ui.texts(Kind::Error),
            QStringList {
                QStringLiteral("算量文件中的清单深达%1层，超过了台账最多100层的限制，未导入。").arg(levels) });
        EXPECT_EQ(TLedgerModules::Of(*tender)->BillsData().nddBills().RecordCount(), records);
        EXPECT_EQ(tableText(tender->GetConnection(), QStringLiteral("Bills"), kLedgerColumns), bills);
    }
}

// The counterpart of the refusal: a chain of exactly the limit passes, so the limit itself is an
// allowed depth.
TEST_F(ImportTakeoff, ATreeAsDeepAsALedgerMayGoIsImportedWhole)
{
    auto tender = openFull(QStringLiteral("{T}"));
    ASSERT_TRUE(tender->ImportBillsFromFile(writeChainDmf(kMaxBillsTreeLevels)));
    const TndIDTree& tree = TLedgerModules::Of(*tender)->CompileData().Tree();
    // Starts at 1 because node already stands on the first level. A chain of 100 takes 99 steps
    // down and gives 100; node stays on the deepest bill for the check of its code.
    int levels = 1;
    const TndIDTreeNode* node = tree.Root()->GetFirstChild();
    for (; node->GetFirstChild(); node = node->GetFirstChild())
        ++levels;
    EXPECT_EQ(levels, kMaxBillsTreeLevels);
    EXPECT_EQ(node->GetRecord()->ValueByName(QStringLiteral("Code"))->AsString(), QStringLiteral("1-100"));
    // Calculated up the whole chain: 1 x 1 at the bottom.
    EXPECT_EQ(tree.Root()->GetFirstChild()->GetRecord()->ValueByName(QStringLiteral("TotalPrice"))->AsFloat(), 1.0);
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
}

} // namespace
