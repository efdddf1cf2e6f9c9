/*
 * Exercises the tender list kept by TProjectManagerData against real files: opening or replacing
 * the list database, adding, totalling, deleting, exporting and backing up. A test builds a small
 * tree of folders and tenders, acts on it through the list, then compares what the list holds in
 * memory with what a separate database connection or a plain file read finds on disk. Where
 * messages or the trash matter, ScriptedInteraction and TestTrash are set up before the list is
 * opened, so that they are in place for all it does. Expected IDs rest on a fresh list numbering
 * its rows from 1 in the order they are added.
 */
#include "project/manager/TProjectManagerData.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "platform/QmError.h"
#include "platform/SqlDatabase.h"
#include "project/manager/TenderListFile.h"
#include "project/storage/EmptyDatabase.h"
#include "project/storage/TEncryptConnection.h"
#include "project/storage/TenderCipher.h"
#include "project/util/AppPaths.h"
#include "project/util/FileUtils.h"
#include "tests/project/ManagerFixtures.h"
#include "tests/project/TenderFixtures.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestFiles.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

using Kind = IUserInteraction::Kind;

// An unknown ID and an unknown field both end as an invalid QVariant, so a missing row shows up as
// a failed comparison and not as a crash.
QVariant value(TProjectManagerData& list, int id, const char* field)
{
    const TndDataRecord* record = list.FindRecord(id);
    const TndValue* v = record ? record->ValueByName(QString::fromLatin1(field)) : nullptr;
    return v ? v->AsVariant() : QVariant();
}

// Writes to the record in memory only through its TndValue, without the list's own methods, so
// folder totals stay as they were until UpdateFolderTotals is called.
void setValue(TProjectManagerData& list, int id, const char* field, const QVariant& v)
{
    TndDataRecord* record = list.FindRecord(id);
    // A fatal assertion leaves only this helper; the calling test goes on with the value unset.
    // The field name is not checked, so it must be a real column.
    ASSERT_NE(record, nullptr);
    record->ValueByName(QString::fromLatin1(field))->SetAsVariant(v);
}

// Counts through a second, read-only connection, so the result is what has reached the file and
// not what the open list holds in memory.
int rowCount()
{
    SqlDatabase db = SqlDatabase::open(TProjectManagerData::ListDatabasePath(), SqlDatabase::Mode::ReadOnly);
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ProjectsInfo"))->toInt();
}

// ---- opening ---------------------------------------------------------------------

TEST(TProjectManagerData, AMissingListStartsEmptyWithEveryTable)
{
    // Stands ready before Open, so that a message raised while opening would be found in
    // messages() below.
    ScriptedInteraction ui;
    TProjectManagerData list;
    list.Open();
    EXPECT_FALSE(list.HasRecords());
    EXPECT_EQ(list.NextID(), 1);
    SqlDatabase db = SqlDatabase::open(TProjectManagerData::ListDatabasePath(), SqlDatabase::Mode::ReadOnly);
    // QStringList compares element by element, so the order matters as well as the names, and an
    // additional table would fail too.
    EXPECT_EQ(db.tableNames(), QStringList({ "ProjectsInfo", "TenderBackup", "TenderProperty" }));
    EXPECT_TRUE(ui.messages().isEmpty());
}

// Files that stand where the list should be but are no list: each is set
// aside unchanged (renamed, never deleted or written), the user is told, and
// a new empty list takes its place.
TEST(TProjectManagerData, AFileThatIsNoListIsSetAsideAndTheUserTold)
{
    installBaseDat();
    const QString path = TProjectManagerData::ListDatabasePath();
    // Builds a database file with the given SQL and returns its bytes. The temporary connection is
    // destroyed at the end of its statement, before the file is read.
    const auto sqliteFile = [&](const QString& name, const QString& sql) {
        const QString file = GetExePath() + name;
        SqlDatabase::open(file).exec(sql);
        return readFile(file);
    };
    // The application_id is what marks this file as a tender's database. The Contacts database
    // below is given none and must be reported with a different reason.
    const QByteArray mainDat = sqliteFile(QStringLiteral("Main.dat"),
        QStringLiteral("PRAGMA application_id = %1; CREATE TABLE Bills (ID INTEGER); INSERT INTO Bills VALUES (1);")
            .arg(kEmptyDatabaseMark));
    const QString storedMain = GetExePath() + QStringLiteral("Main.stored");
    // The same database in its stored form, behind a tender header. Its case expects the same
    // reason as the plain one, so the header alone must not decide the answer.
    AutoEncryptFile(GetExePath() + QStringLiteral("Main.dat"), storedMain,
        TenderFileHeader::makeDefault(QStringLiteral("1.0.1.23")).bytes());
    // The bytes are laid down where the list belongs; reason is a fragment that the warning must
    // contain, not its whole text.
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* reason;
    };
    // The cut file is 15 characters of signature, one zero byte and 84 filler bytes: 100 in all,
    // the length of an SQLite file header. It starts like a database, so a check of the signature
    // alone would accept it.
    const Case cases[] = {
        { "an empty file", {}, "空的" },
        { "a file cut to its first bytes", QByteArray("SQLite format 3").append('\0').append(84, 'x'), "已损坏" },
        { "no database at all", QByteArray(4096, 'q'), "已损坏" },
        { "another program's database",
            sqliteFile(QStringLiteral("other.db"), QStringLiteral("CREATE TABLE Contacts (Name TEXT)")), "其他程序" },
        { "a tender's main database, plain", mainDat, "标段的数据库" },
        { "a tender's main database as stored", readFile(storedMain), "标段的数据库" },
        { "the empty database template", readFile(GetBaseDatPath()), "标段的数据库" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what the previous case left, set-aside copies included; otherwise the count of
        // exactly one set-aside file below would fail from the second case on.
        for (const QString& old : QDir(GetDataPath()).entryList({ QStringLiteral("ProjectManager*") }, QDir::Files))
            QFile::remove(GetDataPath() + old);
        writeFile(path, c.bytes);
        // A new one for each case, so the warning counted below can only come from this case.
        ScriptedInteraction ui;
        {
            // The block ends the list's life before its files are examined. Adding a folder shows
            // that the replacement can be written to, not merely opened.
            TProjectManagerData list;
            list.Open();
            EXPECT_FALSE(list.HasRecords());
            list.AddFolder(QStringLiteral("路基"), nullptr);
        }
        const QStringList setAside
            = QDir(GetDataPath()).entryList({ QStringLiteral("ProjectManager(已损坏 *).dat") }, QDir::Files);
        // On failure the folder's whole content is printed, which shows under what name the file
        // went, if it went at all.
        ASSERT_EQ(setAside.size(), 1) << QDir(GetDataPath()).entryList().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(readFile(GetDataPath() + setAside.front()), c.bytes) << "set aside as it was";
        const QStringList warnings = ui.texts(Kind::Warning);
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings.front().contains(QString::fromUtf8(c.reason))) << warnings.front().toStdString();
        // The warning must also name the set-aside file, so the user can find it again.
        EXPECT_TRUE(warnings.front().contains(setAside.front())) << warnings.front().toStdString();
        EXPECT_EQ(rowCount(), 1) << "the new list works";
        SqlDatabase db = SqlDatabase::open(path, SqlDatabase::Mode::ReadOnly);
        // The replacement carries the list's own mark from the start, so the next opening can tell
        // it from a foreign database.
        EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA application_id"))->toInt(), kTenderListMark);
    }
}

// An unmarked database that has the list's table must be taken as a list and marked silently,
// unlike the unmarked Contacts database above, which is set aside.
TEST(TProjectManagerData, AListFromBeforeTheMarkOpensAndGetsTheMark)
{
    {
        TProjectManagerData list;
        list.Open();
        list.AddFolder(QStringLiteral("一期工程"), nullptr);
    }
    const QString path = TProjectManagerData::ListDatabasePath();
    // 0 is what SQLite reports when no application_id was ever set, so this turns a present-day
    // list into an unmarked one.
    SqlDatabase::open(path).exec(QStringLiteral("PRAGMA application_id = 0"));

    ScriptedInteraction ui;
    TProjectManagerData list;
    list.Open();
    // The folder was the first row of a fresh list, hence ID 1.
    EXPECT_EQ(value(list, 1, "Name"), QStringLiteral("一期工程"));
    EXPECT_TRUE(ui.messages().isEmpty());
    // Asked through the list's own connection while it is still open: the mark is set by Open
    // itself and does not wait for closing.
    EXPECT_EQ(
        list.Connection().GetConnection().scalar(QStringLiteral("PRAGMA application_id"))->toInt(), kTenderListMark);
}

TEST(TProjectManagerData, AListWithTheStoredHeaderIsDecipheredInPlaceOnceAndStaysPlain)
{
    {
        TProjectManagerData list;
        list.Open();
        list.AddFolder(QStringLiteral("一期工程"), nullptr);
    }
    const QString path = TProjectManagerData::ListDatabasePath();
    const QString stored = path + QStringLiteral(".stored");
    // The stored form is written to a second file and then renamed over the list, since the source
    // is still needed while it is being converted.
    AutoEncryptFile(path, stored, TenderFileHeader::makeDefault(QStringLiteral("1.0.1.23")).bytes());
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(stored, path));
    // Guards the setup: without the header in place the loop would pass on a plain file and prove
    // nothing.
    ASSERT_TRUE(HasTenderFileHeader(path));

    // The first pass meets the stored header and deciphers the file; the second meets the plain
    // file that the first one left and must read the same row from it.
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open);
        TProjectManagerData list;
        list.Open();
        ASSERT_TRUE(list.HasRecords());
        EXPECT_EQ(value(list, 1, "Name"), QStringLiteral("一期工程"));
        // Reads the file on disk, not the connection: plain contents here mean that the list file
        // itself was replaced, not just a deciphered copy opened.
        EXPECT_TRUE(readFile(path).startsWith("SQLite format 3"));
    }
}

TEST(TProjectManagerData, CloudRowsAreLoadedButShownInNeitherView)
{
    {
        // Opening and closing a list once creates the database and its tables, which the direct
        // inserts below need.
        TProjectManagerData list;
        list.Open();
    }
    const QString file = TProjectManagerData::ListDatabasePath();
    insertListRow(file, 1, -1, 2, QStringLiteral("本地标段"), 1);
    insertListRow(file, 2, -1, -1, QStringLiteral("云端标段"), 1);
    // A WebUserID on row 2 is what makes it a cloud row; row 1 is left without one and stays
    // visible.
    SqlDatabase::open(file).execute(QStringLiteral("UPDATE ProjectsInfo SET WebUserID = 5 WHERE ID = 2"));

    TProjectManagerData list;
    list.Open();
    // Both rows are in the data set, but each view and the tree hold only the local one.
    EXPECT_EQ(list.nddProjectsInfo().RecordCount(), 2);
    EXPECT_EQ(list.ndvProjectsInfo().RecordCount(), 1);
    EXPECT_EQ(list.ndvProjectsSpare().RecordCount(), 1);
    EXPECT_EQ(list.Tree().GetCount(), 1);
    // The highest ID is 2, on the hidden row, so the next is 3. Counting visible rows would give 2
    // and collide with it.
    EXPECT_EQ(list.NextID(), 3) << "hidden rows still hold their IDs";
}

// ---- adding ------------------------------------------------------------------------

TEST(TProjectManagerData, DuplicateNamesAreRefusedBeforeAnythingChanges)
{
    // The tree is 路基 (ID 1), 第一合同段 (2) inside it and K0-K5 (3) inside that. Each refused add must
    // leave the database, the data set and the tender files as they were.
    OpenList fixture;
    TProjectManagerData& list = fixture.list();
    TndIDTreeNode* road = list.AddFolder(QStringLiteral("路基"), nullptr);
    TndIDTreeNode* section = list.AddSubFolder(QStringLiteral("第一合同段"), road);
    list.AddTender(QStringLiteral("K0-K5"), section);
    const int rows = rowCount();
    // Taken after the first tender exists, so its file is part of the baseline and only a further
    // one would show.
    const QStringList files = QDir(GetProjectsPath()).entryList(QDir::Files);

    struct Case {
        const char* what;
        // Wrapped in a function so that the add runs inside the try block below and not while the
        // table is being built.
        std::function<void()> add;
        const char* message;
    };
    // The node passed to AddFolder is a sibling, the one passed to AddSubFolder or AddTender a
    // parent. So the first case, beside section, competes with the children of road just as the
    // second does. The message follows what is being added: a tender that clashes with a folder is
    // still told about a tender of that name.
    const Case cases[] = {
        { "a folder beside a folder of that name", [&] { list.AddFolder(QStringLiteral("第一合同段"), section); },
            "存在同名类别！" },
        { "a sub-folder under a folder holding that name",
            [&] { list.AddSubFolder(QStringLiteral("第一合同段"), road); }, "存在同名类别！" },
        { "a tender named like a tender", [&] { list.AddTender(QStringLiteral("K0-K5"), section); }, "存在同名标段！" },
        { "a tender named like a folder", [&] { list.AddTender(QStringLiteral("第一合同段"), road); },
            "存在同名标段！" },
        { "an empty name", [&] { list.AddFolder(QString(), nullptr); }, "名称不能为空！" },
        { "a blank name", [&] { list.AddTender(QStringLiteral("  "), section); }, "名称不能为空！" },
        { "a dot", [&] { list.AddSubFolder(QStringLiteral("."), road); }, "名称不能为“.”！" },
        { "two dots", [&] { list.AddTender(QStringLiteral(".."), section); }, "名称不能为“..”！" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.add();
            // Reached only when the add did not throw; an exception of another type is not caught
            // here and fails the test.
            ADD_FAILURE() << "accepted";
        } catch (const EQmError& error) {
            EXPECT_EQ(error.userMessage(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(rowCount(), rows);
        // The data set is compared with the same number as the file, so a row that was added in
        // memory but not saved is noticed too.
        EXPECT_EQ(list.nddProjectsInfo().RecordCount(), rows);
        EXPECT_EQ(QDir(GetProjectsPath()).entryList(QDir::Files), files) << "no tender file was made";
    }

    // Names compare exactly, and the top level is not compared at all.
    EXPECT_NO_THROW(list.AddTender(QStringLiteral("k0-k5"), section));
    EXPECT_NO_THROW(list.AddFolder(QStringLiteral("路基"), nullptr));
    // IDs 1 to 3 were given out before the refused adds, and this tender still gets 4: a refusal
    // uses up no ID.
    EXPECT_EQ(list.FindChildIDByName(QStringLiteral("k0-k5"), section), 4);
    EXPECT_EQ(list.FindChildIDByName(QStringLiteral("K9"), section), -1);
    EXPECT_EQ(list.FindChildIDByName(QStringLiteral("K0-K5"), nullptr), -1);
}

// Covers the position of new nodes, the starting values of a tender's row, and the file made for
// it.
TEST(TProjectManagerData, FoldersAndTendersArePlacedAsAsked)
{
    OpenList fixture;
    TProjectManagerData& list = fixture.list();
    TndIDTreeNode* a = list.AddFolder(QStringLiteral("A"), nullptr);
    TndIDTreeNode* c = list.AddFolder(QStringLiteral("C"), nullptr);
    // C already follows A, so placing B after A must yield A, B, C; appending at the end would
    // yield A, C, B.
    TndIDTreeNode* b = list.AddFolder(QStringLiteral("B"), a);
    EXPECT_EQ(a->GetNextSibling(), b) << "right after the given node";
    EXPECT_EQ(b->GetNextSibling(), c);
    TndIDTreeNode* sub = list.AddSubFolder(QStringLiteral("A1"), a);
    TndIDTreeNode* tender = list.AddTender(QStringLiteral("一标段"), a);
    // Children are appended in the order they are added, sub-folder and tender alike.
    EXPECT_EQ(a->GetChild(0), sub);
    EXPECT_EQ(a->GetChild(1), tender);

    const std::optional<TTenderListRow> row = list.GetRow(tender->ID());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Type, 1);
    EXPECT_EQ(row->PhaseCount, 0);
    EXPECT_EQ(row->AuditStatus, 0);
    EXPECT_EQ(row->CreateDate, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // The file is named by a braced 36-character identifier and not by the tender's name, so equal
    // names in different folders cannot share a file.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9a-fA-F-]{36}\\}$")).match(row->FileName).hasMatch())
        << row->FileName.toStdString();
    // The new tender file holds a plain, table-less Main.dat.
    const QString file = GetProjectsPath() + row->FileName;
    ASSERT_TRUE(QFileInfo(file).isFile());
    QTemporaryDir unpacked;
    ASSERT_TRUE(UnzipFile(file, unpacked.path()));
    // Reading the unpacked copy leaves the tender file itself untouched.
    SqlDatabase main = SqlDatabase::open(unpacked.filePath(QStringLiteral("Main.dat")), SqlDatabase::Mode::ReadOnly);
    EXPECT_TRUE(main.tableNames().isEmpty());

    TProjectManagerData reopened;
    reopened.Open();
    // The second list reads from disk while the first is still open. Its five nodes are A, B, C,
    // A1 and 一标段.
    EXPECT_EQ(reopened.Tree().GetCount(), 5) << "every add was saved";
}

// ---- texts ------------------------------------------------------------------------

TEST(TProjectManagerData, StatusTextsAndAmountsFollowTheRowsDigits)
{
    // Display text is worked out from other fields of the same row: the status from AuditStatus
    // and PhaseCount, the amounts from the digit fields.
    OpenList fixture;
    TProjectManagerData& list = fixture.list();
    TndIDTreeNode* folder = list.AddFolder(QStringLiteral("项目"), nullptr);
    struct Case {
        int auditStatus;
        int phaseCount;
        const char* text;
    };
    // Status 0 reads 原报 whatever the phase count. Status -1 reads 批复 only once there is a phase,
    // so {-1, 0} is 原报 and {-1, 2} is 批复. A positive status n reads "n 审".
    const Case cases[] = { { 0, 0, "原报" }, { 0, 3, "原报" }, { -1, 0, "原报" }, { -1, 2, "批复" }, { 1, 1, "1 审" },
        { 12, 4, "12 审" } };
    int n = 0;
    for (const Case& c : cases) {
        const int id = list.AddTender(QStringLiteral("标段%1").arg(++n), folder)->ID();
        setValue(list, id, "AuditStatus", c.auditStatus);
        setValue(list, id, "PhaseCount", c.phaseCount);
    }
    // The folder gets the very values that read 批复 on a tender, so its empty text below can only
    // come from its being a folder.
    setValue(list, folder->ID(), "AuditStatus", -1);
    setValue(list, folder->ID(), "PhaseCount", 2);

    TndDataView& view = list.ndvProjectsInfo();
    const int status = view.FindColumn(QStringLiteral("AuditStatus"))->Index();
    EXPECT_EQ(view.GetDisplayText(view.IndexOfRecord(list.FindRecord(folder->ID())), status), QString())
        << "a folder shows no status";
    n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The tenders were added one after another behind the folder, so the nth has the folder's
        // ID plus n.
        const int row = view.IndexOfRecord(list.FindRecord(folder->ID() + ++n));
        EXPECT_EQ(view.GetDisplayText(row, status), QString::fromUtf8(c.text));
        // Uses the row index found in the main view, which holds only while both views list the
        // rows in the same order.
        EXPECT_EQ(list.ndvProjectsSpare().GetDisplayText(row, status), QString::fromUtf8(c.text));
    }

    // The first tender, whose digit fields have not been set yet.
    const int id = folder->ID() + 1;
    const int row = view.IndexOfRecord(list.FindRecord(id));
    const int deal = view.FindColumn(QStringLiteral("DealTotalPrice"))->Index();
    const int end = view.FindColumn(QStringLiteral("EndChangeTotalPrice"))->Index();
    const int pay = view.FindColumn(QStringLiteral("PhasePay"))->Index();
    setValue(list, id, "DealTotalPrice", 1234567.125);
    setValue(list, id, "EndChangeTotalPrice", -20.5);
    setValue(list, id, "PhasePay", 88.456);
    EXPECT_EQ(view.GetDisplayText(row, deal), QStringLiteral("1234567.125")) << "no digits: as stored";
    // CommonDigit governs the two total prices and DealPayDigit governs PhasePay, hence two
    // different settings.
    setValue(list, id, "CommonDigit", 2);
    setValue(list, id, "DealPayDigit", 1);
    // 1234567.125 lies exactly halfway at two digits and goes up to .13, not to the even .12.
    EXPECT_EQ(view.GetDisplayText(row, deal), QStringLiteral("1234567.13"));
    // The digits are an upper limit, not a fixed width: -20.5 at two digits is not padded to
    // -20.50.
    EXPECT_EQ(view.GetDisplayText(row, end), QStringLiteral("-20.5"));
    EXPECT_EQ(view.GetDisplayText(row, pay), QStringLiteral("88.5"));
    setValue(list, id, "CommonDigit", 0);
    // A digit setting of 0 rounds to a whole number, whereas an unset one shows the stored value
    // in full.
    EXPECT_EQ(view.GetDisplayText(row, deal), QStringLiteral("1234567"));
}

// ---- folder totals ------------------------------------------------------------------

TEST(TProjectManagerData, FolderTotalsRiseFromADeepLeafWithTheLargestDigits)
{
    // Checks how sums and digits pass upwards: a folder takes the largest digits among its
    // children, adds up their amounts and rounds the sum, and its parent then works with the
    // rounded figure.
    OpenList fixture;
    TProjectManagerData& list = fixture.list();
    // 工程 > 一期 > 路基 > 合同段, with tenders at the bottom and one beside.
    TndIDTreeNode* top = list.AddFolder(QStringLiteral("工程"), nullptr);
    TndIDTreeNode* phase = list.AddSubFolder(QStringLiteral("一期"), top);
    TndIDTreeNode* road = list.AddSubFolder(QStringLiteral("路基"), phase);
    TndIDTreeNode* section = list.AddSubFolder(QStringLiteral("合同段"), road);
    const int a = list.AddTender(QStringLiteral("A"), section)->ID();
    const int b = list.AddTender(QStringLiteral("B"), section)->ID();
    const int c = list.AddTender(QStringLiteral("C"), phase)->ID();

    struct Tender {
        int id;
        int commonDigit;
        int dealPayDigit;
        double deal;
        double phasePay;
    };
    // No tender holds both maxima: A has the larger CommonDigit (2) and B the larger DealPayDigit
    // (2), so copying the digits of a single child would not give the expected 2 and 2.
    const Tender tenders[] = { { a, 2, 0, 100.104, 10.4 }, { b, 1, 2, 200.203, 20.125 }, { c, 0, 1, 50.5, 5.05 } };
    for (const Tender& t : tenders) {
        setValue(list, t.id, "CommonDigit", t.commonDigit);
        setValue(list, t.id, "DealPayDigit", t.dealPayDigit);
        setValue(list, t.id, "DealTotalPrice", t.deal);
        setValue(list, t.id, "EndTotalPrice", t.deal * 2);
        setValue(list, t.id, "PhasePay", t.phasePay);
    }
    // Called for the lowest folder only; the expected values of the three folders above it show
    // that the update climbs to the top by itself.
    list.UpdateFolderTotals(section->ID());

    struct Expected {
        int id;
        int commonDigit;
        int dealPayDigit;
        double deal;
        double end;
        double phasePay;
    };
    // For section, 100.104 + 200.203 = 300.307 gives 300.31. The end price is summed separately:
    // 600.614 gives 600.61, not twice 300.31. PhasePay 30.525 goes up to 30.53. At phase, C joins
    // in: 300.31 + 50.5 = 350.81 and 30.53 + 5.05 = 35.58.
    const Expected expected[] = {
        { section->ID(), 2, 2, 300.31, 600.61, 30.53 }, // 300.307, 600.614, 30.525
        { road->ID(), 2, 2, 300.31, 600.61, 30.53 },
        { phase->ID(), 2, 2, 350.81, 701.61, 35.58 }, // the sums of 路基 and C, rounded again
        { top->ID(), 2, 2, 350.81, 701.61, 35.58 },
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.id);
        EXPECT_EQ(value(list, e.id, "CommonDigit").toInt(), e.commonDigit);
        EXPECT_EQ(value(list, e.id, "DealPayDigit").toInt(), e.dealPayDigit);
        EXPECT_DOUBLE_EQ(value(list, e.id, "DealTotalPrice").toDouble(), e.deal);
        EXPECT_DOUBLE_EQ(value(list, e.id, "EndTotalPrice").toDouble(), e.end);
        EXPECT_DOUBLE_EQ(value(list, e.id, "PhasePay").toDouble(), e.phasePay);
        EXPECT_DOUBLE_EQ(value(list, e.id, "PreTotalPrice").toDouble(), 0) << "null children count as 0";
    }

    // A tender, -1 and an unknown ID change nothing.
    const QVariant before = value(list, top->ID(), "DealTotalPrice");
    // If the call for C climbed from the tender, the total of phase would become 300.31 + 1000 and
    // reach top as well, so an unchanged top shows that it did nothing.
    setValue(list, c, "DealTotalPrice", 1000);
    for (int id : { c, -1, 999 })
        list.UpdateFolderTotals(id);
    EXPECT_EQ(value(list, top->ID(), "DealTotalPrice"), before);
}

// ---- deleting ----------------------------------------------------------------------

// Whatever machine and account the test runs on, the test's own home has a
// trash: one whose data folder exists, and a fresh one whose data folder is
// not made yet.
class DeletingWithATrash : public testing::TestWithParam<TestTrash::Home>
{
};

// Deletes the middle folder of three, with one tender directly in it and one a level deeper, while
// a tender beside it must survive.
TEST_P(DeletingWithATrash, DeletingAFolderSendsItsTendersFilesToTheTrash)
{
    ScriptedInteraction ui;
    // The trash is chosen by the parameter, and must be in place before the first deletion.
    TestTrash trash(GetParam());
    OpenList fixture;
    TProjectManagerData& list = fixture.list();
    TndIDTreeNode* top = list.AddFolder(QStringLiteral("项目"), nullptr);
    TndIDTreeNode* folder = list.AddSubFolder(QStringLiteral("一期"), top);
    TndIDTreeNode* sub = list.AddSubFolder(QStringLiteral("路基"), folder);
    const int a = list.AddTender(QStringLiteral("A"), folder)->ID();
    const int b = list.AddTender(QStringLiteral("B"), sub)->ID();
    const int keep = list.AddTender(QStringLiteral("留下"), top)->ID();
    QStringList files;
    QStringList backups;
    for (int id : { a, b }) {
        const QString fileName = list.GetRow(id)->FileName;
        files << fileName;
        writeFile(GetProjectsPath() + QStringLiteral("Attachment/") + fileName + QStringLiteral("/图纸.pdf"), "pdf");
        // GetBackupFolder makes the folder on its first call, so this also creates the backups
        // that the deletion has to find. QDir drops the trailing slash, which leaves the folder's
        // own name.
        backups << QDir(list.GetBackupFolder(id)).dirName();
    }
    setValue(list, a, "DealTotalPrice", 10);
    setValue(list, keep, "DealTotalPrice", 5);
    setValue(list, keep, "CommonDigit", 3);
    // Brings the totals up to date before deleting: 10 in folder and 10 + 5 = 15 in top. The 5
    // expected later therefore needs a new computation.
    list.UpdateFolderTotals(folder->ID());

    EXPECT_EQ(list.DeleteQuestion(folder), QStringLiteral("确定要删除[一期]吗？"));
    // DeleteNode without an argument acts on the tree's selected node, so the selection must be
    // set first.
    list.Tree().SetSelectedIndex(list.Tree().IndexOf(folder));
    list.DeleteNode();

    for (const QString& fileName : files) {
        SCOPED_TRACE(fileName.toStdString());
        EXPECT_FALSE(QFileInfo::exists(GetProjectsPath() + fileName));
        EXPECT_FALSE(QFileInfo::exists(GetProjectsPath() + QStringLiteral("Attachment/") + fileName));
        EXPECT_TRUE(trash.holds(fileName));
    }
    for (const QString& backup : backups) {
        EXPECT_FALSE(QFileInfo::exists(GetExePath() + QStringLiteral("FileBackup/TenderBackup/") + backup));
        EXPECT_TRUE(trash.holds(backup));
    }
    EXPECT_TRUE(QFileInfo::exists(GetProjectsPath() + list.GetRow(keep)->FileName));
    // Of three folders and three tenders only 项目 and 留下 remain; sub and its tender went along with
    // folder.
    EXPECT_EQ(rowCount(), 2);
    EXPECT_EQ(value(list, top->ID(), "DealTotalPrice").toDouble(), 5) << "the parent's totals were recomputed";
    // DeleteNode asks nothing itself: the question is only text from DeleteQuestion, and it is up
    // to the caller to put it.
    EXPECT_TRUE(ui.messages().isEmpty());

    // The last tender of a folder goes: its totals and digits are 0.
    list.DeleteNode(list.Tree().FindNode(keep));
    EXPECT_EQ(value(list, top->ID(), "DealTotalPrice").toDouble(), 0);
    EXPECT_EQ(value(list, top->ID(), "CommonDigit").toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Homes, DeletingWithATrash, testing::Values(TestTrash::Home::WithDataFolder, TestTrash::Home::Fresh));

// With no trash the tender file is deleted for good, while its backup folder is moved to
// RecycleBackup so that the copies survive.
TEST(TProjectManagerData, WithoutATrashTheQuestionSaysSoAndBackupsAreKept)
{
    ScriptedInteraction ui;
    TestTrash trash(TestTrash::Home::NoTrash);
    OpenList fixture;
    TProjectManagerData& list = fixture.list();
    TndIDTreeNode* tender = list.AddTender(QStringLiteral("一标段"), nullptr);
    // A copy, because the row is gone from the list by the time its file name is checked; the
    // backup name is fetched early for the same reason.
    const TTenderListRow row = *list.GetRow(tender->ID());
    const QString backup = QDir(list.GetBackupFolder(tender->ID())).dirName();

    // The second line of the question appears only without a trash; the test above expects the
    // first line alone.
    EXPECT_EQ(list.DeleteQuestion(tender),
        QStringLiteral("确定要删除[一标段]吗？\n此电脑没有可用的回收站，其中的标段文件将被永久删除，无法恢复。"));
    list.DeleteNode(tender);
    EXPECT_FALSE(QFileInfo::exists(GetProjectsPath() + row.FileName));
    // Qt, finding no trash, would put it into "files" of the working folder.
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + QStringLiteral("/files/") + row.FileName))
        << "deleted, as the question said, not moved into the working folder";
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + QStringLiteral("/files/") + backup));
    // The note inside is checked, not just the folder, to show that the contents moved along with
    // it.
    EXPECT_TRUE(
        QFileInfo(GetExePath() + QStringLiteral("FileBackup/RecycleBackup/") + backup + QStringLiteral("/说明.txt"))
            .isFile());
    EXPECT_FALSE(list.HasRecords());
}

// Rows whose file names lead out of their folder, or are empty, as a damaged
// or foreign list may hold them.
class UnsafeRows : public testing::TestWithParam<const char*>
{
protected:
    // Plants files that a bad name could reach, then writes the bad row straight into the
    // database, past the checks that adding through the list would make.
    void SetUp() override
    {
        {
            TProjectManagerData list;
            list.Open();
        }
        m_victim = GetExePath() + QStringLiteral("x");
        writeFile(m_victim, "victim");
        // Lies in a temporary folder of its own, away from the program's folders, and serves the
        // case with an absolute path.
        m_absolute = m_outside.filePath(QStringLiteral("victim"));
        writeFile(m_absolute, "victim");
        // These neighbours guard against names such as "" and ".", which lead to the containing
        // folder itself: deleting that folder would take them with it.
        writeFile(GetProjectsPath() + QStringLiteral("{OTHER}"), "another tender");
        writeFile(GetProjectsPath() + QStringLiteral("Attachment/keep.txt"), "attachment");
        writeFile(GetExePath() + QStringLiteral("FileBackup/TenderBackup/keep.txt"), "backup");
        QString fileName = QString::fromUtf8(GetParam());
        // The temporary folder's path is known only at run time, so the parameter carries a marker
        // that is replaced here.
        fileName.replace(QStringLiteral("<absolute>"), m_absolute);
        const QString listFile = TProjectManagerData::ListDatabasePath();
        // The tender's display name leads upwards too, since names of exported files are built
        // from it.
        insertListRow(listFile, 1, -1, -1, QStringLiteral("../坏名"), 1, fileName);
        // The same bad name goes into BackupFolder, so the backup path is tried as well as the
        // tender file's path.
        SqlDatabase::open(listFile).execute(
            QStringLiteral("UPDATE ProjectsInfo SET BackupFolder = ? WHERE ID = 1"), { fileName });
    }

    // Compares contents rather than mere existence, so a file that was overwritten is noticed as
    // well as one that was removed.
    void expectNothingOutsideTouched() const
    {
        EXPECT_EQ(readFile(m_victim), "victim");
        EXPECT_EQ(readFile(m_absolute), "victim");
        EXPECT_EQ(readFile(GetProjectsPath() + QStringLiteral("{OTHER}")), "another tender");
        EXPECT_EQ(readFile(GetProjectsPath() + QStringLiteral("Attachment/keep.txt")), "attachment");
        EXPECT_EQ(readFile(GetExePath() + QStringLiteral("FileBackup/TenderBackup/keep.txt")), "backup");
    }

    QTemporaryDir m_outside;
    QString m_victim;
    QString m_absolute;
};

TEST_P(UnsafeRows, DeleteExportAndBackupsTouchNothingOutsideTheirFolders)
{
    ScriptedInteraction ui;
    TestTrash trash;
    OpenList fixture;
    TProjectManagerData& list = fixture.list();
    // A bad file name gives an empty answer, not an exception, and the exporter is not called, as
    // the count of 0 below confirms.
    EXPECT_EQ(list.ExportTender(1), QString());
    list.BackupTenderOnOpen(1);
    list.BackupTenderAfterSave(1);
    EXPECT_EQ(fixture.exports, 0);
    expectNothingOutsideTouched();
    EXPECT_TRUE(ui.messages().isEmpty());

    list.DeleteNode(fixture.node(1));
    // A row with a bad name can still be removed from the list; only the file operations are
    // skipped.
    EXPECT_FALSE(list.HasRecords()) << "the row itself goes";
    expectNothingOutsideTouched();
    // The trash's folder was not even created, so nothing was moved there under another name
    // either.
    EXPECT_FALSE(QFileInfo::exists(trash.filesFolder())) << "nothing went to the trash";
}

// In "a/../../x" the first ".." cancels "a" and the second leaves the folder, so it leads to the
// same place as "../x"; a check of the first characters alone would miss it.
INSTANTIATE_TEST_SUITE_P(FileNames, UnsafeRows, testing::Values("../x", "<absolute>", "", ".", "..", "a/../../x"));

// ---- exports and backup folders --------------------------------------------------

TEST(TProjectManagerData, SafetyExportsAreNamedByTheTenderAndTheTime)
{
    // Single-digit parts show the zero padding: 3 becomes 03 and 9 becomes 09. The time is written
    // with commas because Windows allows no colon in a file name.
    const QDateTime time(QDate(2020, 3, 3), QTime(14, 5, 9));
    struct Case {
        const char* name;
        const char* file;
    };
    // Separators and characters that Windows forbids become one underscore each, as in "a:b*c?" to
    // "a_b_c_". The leading dots of "../x" are dropped, and ".." alone still yields "_", so the
    // part before the bracket is never empty here.
    const Case cases[] = {
        { "A", "A[2020-03-03 14,05,09].mtf" },
        { "一标段", "一标段[2020-03-03 14,05,09].mtf" },
        { "../x", "_x[2020-03-03 14,05,09].mtf" },
        { "/etc/passwd", "_etc_passwd[2020-03-03 14,05,09].mtf" },
        { "a:b*c?", "a_b_c_[2020-03-03 14,05,09].mtf" },
        { "..", "_[2020-03-03 14,05,09].mtf" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            TProjectManagerData::ExportTenderFileName(QString::fromUtf8(c.name), time), QString::fromUtf8(c.file));
    }

    OpenList fixture;
    TProjectManagerData& list = fixture.list();
    // Adding refuses only the exact names "." and "..", so a name with a path in it can get into
    // the list and must be cleaned when exporting.
    const int id = list.AddTender(QStringLiteral("../一标段"), nullptr)->ID();
    const QString target = list.ExportTender(id);
    ASSERT_FALSE(target.isEmpty());
    // absolutePath gives no trailing slash while GetTenderBackupPath ends with one, hence the
    // added character.
    EXPECT_EQ(QFileInfo(target).absolutePath() + QLatin1Char('/'), GetTenderBackupPath());
    EXPECT_TRUE(QFileInfo(target).fileName().startsWith(QStringLiteral("_一标段[")));
    EXPECT_EQ(fixture.exports, 1);

    QFile::remove(GetProjectsPath() + list.GetRow(id)->FileName);
    EXPECT_EQ(list.ExportTender(id), QString()) << "a tender without its file is not exported";
    // Still 1: the missing file is noticed before the exporter is called.
    EXPECT_EQ(fixture.exports, 1);
}

TEST(TProjectManagerData, ASafetyExportNeverReplacesAnotherOfTheSameSecond)
{
    OpenList fixture;
    TProjectManagerData& list = fixture.list();
    const int id = list.AddTender(QStringLiteral("一标段"), nullptr)->ID();
    const QString tenderFile = GetProjectsPath() + list.GetRow(id)->FileName;
    // QFile creates no folders, so the backup folder must exist before the earlier copies can be
    // written.
    QDir().mkpath(GetTenderBackupPath());

    // Copies already written this second and the next: a new copy takes
    // neither name.
    QStringList earlier;
    const QDateTime now = QDateTime::currentDateTime();
    // Taking the next second's name too keeps the test meaningful when the clock ticks before the
    // export; otherwise the export could find a free name without any clash.
    for (int second = 0; second < 2; ++second) {
        const QString name = GetTenderBackupPath()
            + TProjectManagerData::ExportTenderFileName(QStringLiteral("一标段"), now.addSecs(second));
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier copy");
        earlier << name;
    }
    // Two exports in a row are likely to fall within one second, so the second must avoid the
    // first as well as the earlier copies.
    const QString first = list.ExportTender(id);
    const QString second = list.ExportTender(id);
    EXPECT_FALSE(earlier.contains(first));
    EXPECT_NE(first, second);
    for (const QString& name : earlier)
        EXPECT_EQ(readFile(name), QByteArray("earlier copy")) << qPrintable(name);
    // Equal contents show that the new names hold real copies of the tender, not just reserved
    // empty files.
    EXPECT_EQ(readFile(first), readFile(tenderFile));
    EXPECT_EQ(readFile(second), readFile(tenderFile));
    EXPECT_EQ(fixture.exports, 2);

    // An exporter that writes nothing leaves the caller without a copy: that
    // is a failure, not an empty answer.
    TProjectManagerData::SetTenderExporter([](const TTenderListRow&, const QString&) {});
    // The exporter returned normally here, so ExportTender has to look at the result itself to
    // notice the failure.
    EXPECT_THROW(list.ExportTender(id), EQmError);
    // Nor does it leave an empty file under the name it had taken.
    TProjectManagerData::SetTenderExporter(
        [](const TTenderListRow&, const QString&) { throw EQmError(QStringLiteral("磁盘已满")); });
    EXPECT_THROW(list.ExportTender(id), EQmError);
    // Two earlier copies and two successful exports make four. Hidden files are counted too, so a
    // leftover temporary file from the failed exports would show.
    EXPECT_EQ(QDir(GetTenderBackupPath()).entryList(QDir::Files | QDir::Hidden).size(), earlier.size() + 2);
}

TEST(TProjectManagerData, TheBackupFolderIsMadeOnceWithItsNote)
{
    OpenList fixture;
    TProjectManagerData& list = fixture.list();
    TndIDTreeNode* project = list.AddFolder(QStringLiteral("高速公路"), nullptr);
    TndIDTreeNode* phase = list.AddSubFolder(QStringLiteral("一期"), project);
    const int id = list.AddTender(QStringLiteral("一标段"), phase)->ID();
    const int top = list.AddTender(QStringLiteral("独立标段"), nullptr)->ID();

    const QString folder = list.GetBackupFolder(id);
    EXPECT_TRUE(folder.startsWith(GetExePath() + QStringLiteral("FileBackup/TenderBackup/{")));
    EXPECT_TRUE(folder.endsWith(QLatin1Char('/')));
    // The second call returns the name stored by the first instead of making another folder.
    EXPECT_EQ(list.GetBackupFolder(id), folder);
    const QStringList note
        = QString::fromUtf8(readFile(folder + QStringLiteral("说明.txt"))).split(QStringLiteral("\r\n"));
    // Four lines, each closed by a carriage return and line feed, split into five parts.
    ASSERT_EQ(note.size(), 5);
    EXPECT_EQ(note[0], QStringLiteral("项目备份文件夹"));
    EXPECT_EQ(note[1], QStringLiteral("项目名称：一标段"));
    // The folders above the tender are joined from the outermost inwards with "--"; the tender's
    // own name is not among them.
    EXPECT_EQ(note[2], QStringLiteral("所属项目：高速公路--一期"));
    EXPECT_TRUE(note[3].startsWith(QStringLiteral("创建时间：")));
    // A tender at the top level has no folders above it, so the label stands with nothing after
    // it, but the line is still written.
    EXPECT_EQ(QString::fromUtf8(readFile(list.GetBackupFolder(top) + QStringLiteral("说明.txt")))
                  .split(QStringLiteral("\r\n"))[2],
        QStringLiteral("所属项目："));

    TProjectManagerData reopened;
    reopened.Open();
    EXPECT_EQ(reopened.GetBackupFolder(id), folder) << "the folder's name was saved";
    // An unknown ID gives an empty path, which callers must check before appending a file name to
    // it.
    EXPECT_EQ(reopened.GetBackupFolder(99), QString());
}

} // namespace
