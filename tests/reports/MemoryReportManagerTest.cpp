// The memory-report manager: every data type dispatched to its module with
// its arguments, the tender dialogs and their remembered choices, the
// two-tender comparison opening and releasing tenders, and template queries
// that may only read.
#include "dataset/TndDataSet.h"
#include "platform/SqlDatabase.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "reports/TMemoryReportManager.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>
#include <map>
#include <sqlite3.h>

namespace
{

// What one module saw in one GetDataSet call, copied out so that a test can look at it after the
// manager has returned. The two tender pointers are kept for comparing addresses only: the tender
// opened for a comparison is freed before the test reads the record.
struct RecordedRequest {
    QString module;
    int dataType = 0;
    QList<int> args;
    TProjectData* tender = nullptr;
    TProjectData* compareTender = nullptr;
    // Project IDs of the request's selection, in the order the module received them.
    QList<int> selection;
    // Sampled during the call, because the working folder of a tender opened for one request is
    // gone once the request ends.
    bool compareTenderWorkDirExisted = false;
};

// A module that can be registered under any name. It reports each request to the test's log and
// its own destruction to the freed list; both are held by reference and must outlive it.
class FakeModule final : public TMemoryReportModule
{
public:
    FakeModule(QString name, std::vector<RecordedRequest>& log, QStringList& freed)
        : m_name(std::move(name))
        , m_dataSet(m_name)
        , m_log(log)
        , m_freed(freed)
    {
    }
    ~FakeModule() override { m_freed.append(m_name); }
    QString ModuleName() const override { return m_name; }
    TndDataSet* GetDataSet(const TMemoryReportRequest& request) override
    {
        // Fills the first five fields in their order of declaration; selection and the folder flag
        // keep their defaults until the lines below set them.
        RecordedRequest recorded { m_name, request.DataType, request.Args, request.Tender, request.CompareTender };
        for (const TSelectProject* entry : request.Selection)
            recorded.selection.append(entry->ProjectID);
        if (request.CompareTender != nullptr)
            recorded.compareTenderWorkDirExisted = QDir(request.CompareTender->GetWorkDir()).exists();
        // The record is stored before the throw, so a failing call is logged too.
        m_log.push_back(recorded);
        if (Throw)
            throw EQmError(QStringLiteral("模块出错"));
        // The data set is a member, so the pointer handed out is good only as long as the module
        // lives.
        return &m_dataSet;
    }
    // Set by a test before the module is moved into the manager; from then on GetDataSet ends in
    // an EQmError.
    bool Throw = false;

private:
    // Must stay declared before m_dataSet, which is constructed from it: members are initialised
    // in order of declaration, whatever the initialiser list says.
    QString m_name;
    TndDataSet m_dataSet;
    std::vector<RecordedRequest>& m_log;
    QStringList& m_freed;
};

// The order matters as well as the names: registerAll registers in this order, and the test on
// freeing expects exactly the reverse.
const char* const kModules[] = { "TrmGridHeaderData", "TrmGclBillsBGData", "TrmGclBillsCompareData",
    "TrmFxBillsCompareData", "TrmBGLExecutionData", "TrmGclBillsAddData", "TrmFxBillsAddData", "TrmBillsGatherData",
    "TrmGclBillsAuditCompareData", "TrmDealInfosData", "TrmXmjBGLDetailData", "TrmOtherReport1Data",
    "TrmGcl_XmjBillsData", "TrmGclBillsPlaneData", "TrmZivuveCustomized1Data", "TrmCustomized2Data",
    "TrmFenwyCustomizedData", "TrmParvoZjjlGatherData", "TrmLormacData", "TrmDelgoZqzfGatherData",
    "TrmBGBillsGatherData", "TrmBillsPhaseGatherData" };

// Gives each test a manager whose dialogs, tender list and file opening are lambdas that record
// their calls and answer from the fields below. A test steers the manager by changing those fields
// between calls.
class MemoryReportManager : public testing::Test
{
protected:
    MemoryReportManager()
    {
        // Starts without modules, so that a test can choose between registerAll, a single module
        // of its own and none.
        manager = std::make_unique<TMemoryReportManager>();
        manager->SelectTendersDialog = [this](QList<TSelectProject>& selection, int lastPick, int mode) {
            shownModes.push_back(mode);
            // Copied before the selection is overwritten: this is the list the dialog opens with,
            // that is, the choice the manager remembered.
            shownSelections.push_back(selection);
            shownLastPick = lastPick;
            // A cancelled dialog leaves the list as it was handed in.
            if (!confirmSelection)
                return false;
            selection = nextSelection;
            return true;
        };
        // An empty pickAnswer plays the part of a cancelled dialog.
        manager->PickTenderDialog = [this](const QList<TSelectProject>&, int lastPick) -> std::optional<int> {
            shownLastPick = lastPick;
            ++picks;
            return pickAnswer;
        };
        manager->FindTenderRecord = [this](int id) -> std::optional<TTenderListRecord> {
            const auto found = records.find(id);
            return found == records.end() ? std::nullopt : std::optional<TTenderListRecord>(found->second);
        };
        // Knows one open tender only. For another ID the null answer sends the manager on to
        // OpenTenderFile, unless the ID is that of the window's tender.
        manager->FindOpenTender = [this](int id) { return id == openTenderID ? &openTender : nullptr; };
        // Notes the path and returns a new tender without reading a file, so the names in the
        // records need not exist on disk.
        manager->OpenTenderFile = [this](const QString& file) {
            openedFiles.append(file);
            return std::make_unique<TProjectData>();
        };
        records[window.ID()] = { window.ID(), QStringLiteral("本标段"), QStringLiteral("本标段.mtf") };
        records[7] = { 7, QStringLiteral("对比标段"), QStringLiteral("对比标段.mtf") };
        records[8] = { 8, QStringLiteral("已打开"), QStringLiteral("已打开.mtf") };
    }

    void registerAll()
    {
        for (const char* name : kModules)
            manager->RegisterModule(std::make_unique<FakeModule>(QString::fromLatin1(name), log, freed));
    }

    // A selection entry with just the two fields these tests depend on: the ID and whether it is a
    // tender or a project above one.
    static TSelectProject entry(int id, bool isTender)
    {
        TSelectProject project;
        project.ProjectID = id;
        project.IsTender = isTender;
        return project;
    }

    // Before the manager: its modules write into them as they are freed.
    std::vector<RecordedRequest> log;
    QStringList freed;
    TProjectData window;
    TProjectData openTender;
    int openTenderID = 8;
    // Held by pointer so that a test can destroy the manager early and still read the freed list.
    std::unique_ptr<TMemoryReportManager> manager;
    std::map<int, TTenderListRecord> records;
    // Entry 100 is no tender: the dialog's choice holds three entries, while the modules are
    // expected to receive only 5 and 6.
    QList<TSelectProject> nextSelection { entry(100, false), entry(5, true), entry(6, true) };
    bool confirmSelection = true;
    // ID 7 is in the records but not open, so by default a comparison has to open its file. 8
    // would find openTender, and an ID without a record ends the comparison.
    std::optional<int> pickAnswer = 7;
    std::vector<int> shownModes;
    std::vector<QList<TSelectProject>> shownSelections;
    // Written by both dialog lambdas, so it shows the last pick as passed to whichever dialog ran
    // last.
    int shownLastPick = -2;
    int picks = 0;
    QStringList openedFiles;
};

TEST_F(MemoryReportManager, EveryDataTypeReachesItsModuleWithItsArguments)
{
    registerAll();
    // kind: T the window's tender, C a comparison, M a tender selection (with
    // its dialog mode), S the summary of the last build.
    struct Case {
        int type;
        const char* module;
        QList<int> args;
        char kind;
        // The mode expected by the selection dialog; it is compared only for kind M, and rows that
        // leave it out expect 0.
        int mode = 0;
    };
    // One row for each data type from 1 to 62. The order counts for type 51: it asks for the
    // summary of the last build and therefore has to follow 50, which builds with the same first
    // argument, 5.
    const QList<Case> cases = {
        { 1, "TrmGridHeaderData", {}, 'T' },
        { 2, "TrmGclBillsBGData", { 3, 0 }, 'T' },
        { 3, "TrmGclBillsCompareData", {}, 'C' },
        { 4, "TrmFxBillsCompareData", { 0 }, 'C' },
        { 5, "TrmBGLExecutionData", {}, 'T' },
        { 6, "TrmGclBillsBGData", { 7, 0 }, 'T' },
        { 7, "TrmGclBillsAddData", {}, 'T' },
        { 8, "TrmFxBillsAddData", {}, 'T' },
        { 9, "TrmBillsGatherData", { 0 }, 'M' },
        { 10, "TrmBillsGatherData", { 1 }, 'M' },
        { 11, "TrmBillsGatherData", { 2 }, 'M' },
        { 12, "TrmBillsGatherData", { 3 }, 'M' },
        { 13, "TrmBillsGatherData", { 4 }, 'M', 1 },
        { 14, "TrmGclBillsBGData", { 0, 0 }, 'T' },
        { 15, "TrmGclBillsBGData", { 1, 0 }, 'T' },
        { 16, "TrmGclBillsBGData", { 2, 0 }, 'T' },
        { 17, "TrmGclBillsBGData", { 4, 0 }, 'T' },
        { 18, "TrmGclBillsBGData", { 5, 0 }, 'T' },
        { 19, "TrmGclBillsBGData", { 6, 0 }, 'T' },
        { 20, "TrmBillsGatherData", { 5 }, 'M', 2 },
        { 21, "TrmBillsGatherData", { 6 }, 'M' },
        { 22, "TrmBillsGatherData", { 7 }, 'M' },
        { 23, "TrmBillsGatherData", { 8 }, 'M' },
        { 24, "TrmBillsGatherData", { 9 }, 'M' },
        { 25, "TrmBillsGatherData", { 10 }, 'M' },
        { 26, "TrmBillsGatherData", { 11 }, 'M' },
        { 27, "TrmBillsGatherData", { 12 }, 'M' },
        { 28, "TrmBillsGatherData", { 13 }, 'M' },
        { 29, "TrmBillsGatherData", { 14 }, 'M' },
        { 30, "TrmGclBillsBGData", { 1, 1 }, 'T' },
        { 31, "TrmGclBillsAuditCompareData", { 3 }, 'T' },
        { 32, "TrmDealInfosData", {}, 'M', 3 },
        { 33, "TrmBillsGatherData", { 15 }, 'M', 1 },
        { 34, "TrmXmjBGLDetailData", {}, 'T' },
        { 35, "TrmBillsGatherData", { 16 }, 'M' },
        { 36, "TrmOtherReport1Data", {}, 'M', 2 },
        { 37, "TrmGcl_XmjBillsData", { 0 }, 'T' },
        { 38, "TrmGclBillsPlaneData", {}, 'T' },
        { 39, "TrmZivuveCustomized1Data", { 0 }, 'M' },
        { 40, "TrmZivuveCustomized1Data", { 1 }, 'M', 4 },
        { 41, "TrmFxBillsCompareData", { 1 }, 'C' },
        { 42, "TrmGcl_XmjBillsData", { 1 }, 'T' },
        { 43, "TrmGcl_XmjBillsData", { 2 }, 'T' },
        { 44, "TrmCustomized2Data", {}, 'M' },
        { 45, "TrmFenwyCustomizedData", { 0, 1 }, 'M' },
        { 46, "TrmFenwyCustomizedData", { 1, 1 }, 'M' },
        { 47, "TrmFenwyCustomizedData", { 2, 1 }, 'M' },
        { 48, "TrmFenwyCustomizedData", { 3, 1 }, 'M' },
        { 49, "TrmFenwyCustomizedData", { 4, 1 }, 'M' },
        { 50, "TrmFenwyCustomizedData", { 5, 1 }, 'M' },
        { 51, "TrmFenwyCustomizedData", { 5, kFenwySummaryCall }, 'S' },
        { 52, "TrmFenwyCustomizedData", { 0, 0 }, 'M' },
        { 53, "TrmFenwyCustomizedData", { 1, 0 }, 'M' },
        { 54, "TrmFenwyCustomizedData", { 3, 0 }, 'M' },
        { 55, "TrmFenwyCustomizedData", { 4, 0 }, 'M' },
        { 56, "TrmParvoZjjlGatherData", {}, 'T' },
        { 57, "TrmLormacData", { 0 }, 'M' },
        { 58, "TrmLormacData", { 1 }, 'M' },
        { 59, "TrmDelgoZqzfGatherData", {}, 'T' },
        { 60, "TrmBGBillsGatherData", {}, 'M' },
        { 61, "TrmBillsPhaseGatherData", {}, 'M', 5 },
        { 62, "TrmBillsGatherData", { 17 }, 'M', 6 },
    };
    ASSERT_EQ(cases.size(), 62);
    // All rows run against one manager, so the choices remembered from one row are still there in
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        log.clear();
        shownModes.clear();
        // The pick counter is never reset, so each row is judged by the difference.
        const int picksBefore = picks;
        TndDataSet* dataSet = manager->GetDataSet(c.type, window);
        // Has to be an ASSERT, since front() on an empty log would be undefined.
        ASSERT_EQ(log.size(), 1u);
        const RecordedRequest& request = log.front();
        EXPECT_NE(dataSet, nullptr);
        EXPECT_EQ(request.module, QString::fromLatin1(c.module));
        EXPECT_EQ(request.dataType, c.type);
        EXPECT_EQ(request.args, c.args);
        EXPECT_EQ(request.tender, &window);
        // Compares the whole list: kind M opens exactly one dialog in the expected mode, the other
        // kinds open none. Type 13, for example, must leave { 1 }, and type 9 { 0 }.
        EXPECT_EQ(shownModes, (c.kind == 'M' ? std::vector<int> { c.mode } : std::vector<int> {}));
        // The summary call, kind S, gets no selection either, although the rows before it had one.
        EXPECT_EQ(request.selection, (c.kind == 'M' ? QList<int> { 5, 6 } : QList<int> {}));
        EXPECT_EQ(picks - picksBefore, c.kind == 'C' ? 1 : 0);
        EXPECT_EQ(request.compareTender != nullptr, c.kind == 'C');
    }
    log.clear();
    // 0 and 63 lie directly outside the valid range of 1 to 62.
    for (int type : { 0, 63, 100, -1 })
        EXPECT_EQ(manager->GetDataSet(type, window), nullptr) << type;
    EXPECT_TRUE(log.empty());
}

TEST_F(MemoryReportManager, ModulesAreFreedInReverseOrderOfRegistration)
{
    registerAll();
    // Destroys the modules now, while the freed list can still be examined.
    manager.reset();
    QStringList expected;
    // Prepending turns the order of registration round, so the module registered last is expected
    // first.
    for (const char* name : kModules)
        expected.prepend(QString::fromLatin1(name));
    EXPECT_EQ(freed, expected);
}

TEST_F(MemoryReportManager, AModuleNotRegisteredOrADialogNotGivenYieldsNothing)
{
    // Nothing is registered yet. Type 2 needs only the window's tender, while type 9 would first
    // ask for a selection.
    EXPECT_EQ(manager->GetDataSet(2, window), nullptr);
    EXPECT_EQ(manager->GetDataSet(9, window), nullptr);
    EXPECT_TRUE(shownModes.empty()) << "no dialog for a module that is not there";

    registerAll();
    // With the modules in place, the missing callback alone must end the request: type 9 needs the
    // selection dialog, type 3 the pick dialog.
    manager->SelectTendersDialog = nullptr;
    manager->PickTenderDialog = nullptr;
    EXPECT_EQ(manager->GetDataSet(9, window), nullptr);
    EXPECT_EQ(manager->GetDataSet(3, window), nullptr);
    EXPECT_TRUE(log.empty());
}

TEST_F(MemoryReportManager, ACancelledSelectionYieldsNothingAndKeepsThePreviousChoice)
{
    registerAll();
    // Types 13 and 33 share group A, so the choice confirmed here is the one that 33 opens with
    // below.
    ASSERT_NE(manager->GetDataSet(13, window), nullptr);
    confirmSelection = false;
    // Would shrink the remembered choice to one entry if the manager took it over in spite of the
    // cancel.
    nextSelection = { entry(9, true) };
    log.clear();
    EXPECT_EQ(manager->GetDataSet(33, window), nullptr);
    EXPECT_TRUE(log.empty());
    ASSERT_EQ(shownSelections.size(), 2u);
    // Three, not two: the remembered choice keeps the project entry 100, which is left out only of
    // what the module gets.
    EXPECT_EQ(shownSelections[1].size(), 3) << "group A opens with the first choice";
    // The stored list is unchanged after the cancel as well, not just the copy shown in the
    // dialog.
    EXPECT_EQ(manager->SelectionList(TMemoryReportDispatch::Group::A).size(), 3);
}

TEST_F(MemoryReportManager, EachGroupOpensWithItsOwnPreviousChoice)
{
    registerAll();
    nextSelection = { entry(1, true) };
    // Stores { 1 } for group A. The dialog itself opens empty, as nothing was chosen before.
    manager->GetDataSet(13, window); // group A
    nextSelection = { entry(2, true), entry(3, true) };
    manager->GetDataSet(9, window); // default group
    // Opens with { 1 } although the default group has chosen { 2, 3 } in between. Its answer is
    // now { 2, 3 } too, but only the lists shown at opening are checked.
    manager->GetDataSet(33, window); // group A again
    manager->GetDataSet(10, window); // default again
    manager->GetDataSet(61, window); // group D: never chosen yet
    // One dialog per call, in the order of the calls; the sizes expected are 0, 0, 1, 2 and 0.
    ASSERT_EQ(shownSelections.size(), 5u);
    EXPECT_TRUE(shownSelections[0].isEmpty());
    EXPECT_TRUE(shownSelections[1].isEmpty());
    ASSERT_EQ(shownSelections[2].size(), 1);
    EXPECT_EQ(shownSelections[2][0].ProjectID, 1);
    EXPECT_EQ(shownSelections[3].size(), 2);
    EXPECT_TRUE(shownSelections[4].isEmpty());
}

TEST_F(MemoryReportManager, AComparisonOpensThePickedTenderForTheRequestOnly)
{
    registerAll();
    EXPECT_NE(manager->GetDataSet(3, window), nullptr);
    ASSERT_EQ(log.size(), 1u);
    // The file name from the tender record is appended to the projects folder.
    EXPECT_EQ(openedFiles, QStringList { GetProjectsPath() + QStringLiteral("对比标段.mtf") });
    // The folder existed while the module was working, so the tender is not released before the
    // data set is built.
    EXPECT_TRUE(log[0].compareTenderWorkDirExisted);
    // Compares addresses only; the object behind compareTender no longer exists here.
    EXPECT_NE(log[0].compareTender, &window);
    EXPECT_EQ(manager->LastPickID(), 7);

    // The picked tender was freed with its working folder.
    const int tempFolders = int(QDir(GetAppTempPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
    // A second comparison opens and frees another tender. The folder count is the same before and
    // after, so none was left behind.
    manager->GetDataSet(4, window);
    EXPECT_EQ(int(QDir(GetAppTempPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()), tempFolders);
    EXPECT_EQ(shownLastPick, 7) << "the dialog opens with the last pick";
}

TEST_F(MemoryReportManager, AComparisonUsesTendersOpenInTheProgramAndFreesNeither)
{
    registerAll();
    // The ID for which FindOpenTender hands out openTender.
    pickAnswer = 8;
    manager->GetDataSet(41, window);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].compareTender, &openTender);
    EXPECT_TRUE(openedFiles.isEmpty());
    // The working folder is still there, so the manager did not free a tender it had not opened
    // itself.
    EXPECT_TRUE(QDir(openTender.GetWorkDir()).exists());

    // FindOpenTender answers only for openTenderID, so the manager has to recognise the window's
    // tender by its own ID. No file is opened, and both sides of the request are the same object.
    pickAnswer = window.ID(); // the window's tender against itself
    log.clear();
    manager->GetDataSet(3, window);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].compareTender, &window);
    EXPECT_TRUE(openedFiles.isEmpty());
    EXPECT_TRUE(QDir(window.GetWorkDir()).exists());
}

TEST_F(MemoryReportManager, AComparisonWithoutItsTenderRecordsOrCancelledYieldsNothing)
{
    registerAll();
    // First the user cancels, then picks an ID without a record. Both end with a null data set,
    // before a file is opened or the module is called.
    pickAnswer = std::nullopt;
    EXPECT_EQ(manager->GetDataSet(3, window), nullptr);
    pickAnswer = 99; // not in the tender list
    EXPECT_EQ(manager->GetDataSet(3, window), nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(openedFiles.isEmpty());
}

TEST_F(MemoryReportManager, AModuleErrorReachesTheCallerAfterTheTenderWasReleased)
{
    auto module = std::make_unique<FakeModule>(QStringLiteral("TrmGclBillsCompareData"), log, freed);
    // Set while the test still owns the module; after the move below it can no longer reach it.
    module->Throw = true;
    manager->RegisterModule(std::move(module));
    // Counted before the call, as the temporary folder may already hold working folders of other
    // tenders.
    const int tempFolders = int(QDir(GetAppTempPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
    EXPECT_THROW(manager->GetDataSet(3, window), EQmError);
    // Shows that a tender really was opened, without which the folder count below would prove
    // nothing.
    EXPECT_EQ(openedFiles.size(), 1);
    EXPECT_EQ(int(QDir(GetAppTempPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()), tempFolders);
}

TEST_F(MemoryReportManager, ATenderFileOutsideTheTenderFolderIsRefused)
{
    // One name that climbs out of the tender folder, one absolute path and one empty name.
    for (const QString& name : { QStringLiteral("../Data/Base.dat"), QStringLiteral("/etc/passwd"), QString() }) {
        EXPECT_THROW(manager->OpenSelectedTender({ 7, QStringLiteral("x"), name }), EQmError) << name.toStdString();
    }
    // The refusal comes before OpenTenderFile is called.
    EXPECT_TRUE(openedFiles.isEmpty());
    // A name in a subfolder stays inside the tender folder and is accepted.
    TMemoryReportManager::OpenedTender opened
        = manager->OpenSelectedTender({ 7, QStringLiteral("x"), QStringLiteral("子/甲.mtf") });
    EXPECT_NE(opened.Tender, nullptr);
    // Takes the opened tender by reference and clears its pointer, so the caller is not left with
    // a dangling one.
    TMemoryReportManager::ReleaseTender(opened);
    EXPECT_EQ(opened.Tender, nullptr);
}

// Runs template queries against a small database file of two rows, which is created anew for each
// test.
class TemplateQuery : public testing::Test
{
protected:
    TemplateQuery()
    {
        // A local connection, closed when the constructor ends, so it holds no lock while the
        // manager's queries run.
        SqlDatabase db = SqlDatabase::open(path);
        db.exec(QStringLiteral(
            "CREATE TABLE Bills (ID INT, Name TEXT); INSERT INTO Bills VALUES (1, '挖方'), (2, '填方');"));
    }
    // Counts through a connection of its own, so the result shows what is in the file and not what
    // the manager's connection sees.
    int rowCount()
    {
        SqlDatabase db = SqlDatabase::open(path, SqlDatabase::Mode::ReadOnly);
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Bills"))->toInt();
    }
    QString path = GetExePath() + QStringLiteral("Main.dat");
    TMemoryReportManager manager;
};

TEST_F(TemplateQuery, ReadsRowsAndHandsOutThePreviousQueryForAnEmptyText)
{
    SqlStatement* query = manager.OpenQuery(QStringLiteral("SELECT Name FROM Bills WHERE ID = 2"), path);
    ASSERT_NE(query, nullptr);
    ASSERT_TRUE(query->step());
    EXPECT_EQ(query->text(0), QStringLiteral("填方"));
    // An empty text compiles nothing and returns the statement already open. The tests below use
    // this to read the columns of the row that StepQuery has reached.
    EXPECT_EQ(manager.OpenQuery(QString(), path), query);
}

TEST_F(TemplateQuery, AStatementThatWouldChangeTheDatabaseIsRefused)
{
    const QString attached = GetExePath() + QStringLiteral("other.dat");
    // The statement starting with WITH looks like a query by its first word but deletes, and BEGIN
    // changes no row but would start a transaction. Each must be refused on opening, before a step
    // is made.
    for (const QString& sql : { QStringLiteral("DELETE FROM Bills"), QStringLiteral("UPDATE Bills SET Name = 'x'"),
             QStringLiteral("DROP TABLE Bills"), QStringLiteral("ATTACH DATABASE '%1' AS o").arg(attached),
             QStringLiteral("WITH d AS (SELECT 1) DELETE FROM Bills"), QStringLiteral("BEGIN") }) {
        EXPECT_THROW(manager.OpenQuery(sql, path), EQmError) << sql.toStdString();
    }
    EXPECT_EQ(rowCount(), 2);
    // The ATTACH left no new database file behind.
    EXPECT_FALSE(QFile::exists(attached));
}

TEST_F(TemplateQuery, AQueryWithoutEndIsStoppedWithAMessageNamingTheTemplate)
{
    // Counts 1, 2, 3 and so on without a limit; a query built on it ends only through its own
    // LIMIT or one of the manager's bounds.
    const QString endless = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) ");
    // Each query is meant to run into one particular bound, and told is the piece of the message
    // that shows which. A condition such as x < 0 never yields a row, so only the clock can end
    // it. hex() doubles the length: 30000 bytes become 60000 characters, over the 50000 allowed,
    // while 24000 become 48000 and pass.
    const struct {
        const char* what;
        QString sql;
        const char* told;
    } cases[] = {
        { "rows without end", endless + QStringLiteral("SELECT x FROM c"), "行" },
        { "work without a row", endless + QStringLiteral("SELECT x FROM c WHERE x < 0"), "秒" },
        { "a value beyond its size", QStringLiteral("SELECT zeroblob(100000)"), "过大" },
        { "a text beyond its size", QStringLiteral("SELECT hex(zeroblob(30000))"), "过大" },
        { "fewer rows beyond the bytes", endless + QStringLiteral("SELECT zeroblob(40000) FROM c LIMIT 900"), "行" },
        // Calls of instr of some 20 ms each, following one another within
        // few steps of the engine.
        { "long calls one after another",
            endless
                + QStringLiteral("SELECT x FROM c WHERE instr(replace(hex(zeroblob(24000)), '0', 'a'), "
                                 "replace(hex(zeroblob(8000)), '0', 'a') || 'b' || x) > 0"),
            "秒" },
        { "a long LIKE pattern",
            QStringLiteral("SELECT replace(hex(zeroblob(24000)), '0', 'a') "
                           "LIKE '%' || replace(hex(zeroblob(9000)), '0', 'a') || 'b'"),
            "过长" },
    };
    const int milliseconds = 200;
    // The 40000-byte rows show the bound on bytes: 26 rows make 1040000, and the 27th passes
    // 1048576, long before the 900 rows of its LIMIT or the 1000 rows allowed.
    manager.SetQueryBounds(
        { .maxRows = 1000, .maxMilliseconds = milliseconds, .maxValueBytes = 50000, .maxFetchedBytes = 1024 * 1024 });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QElapsedTimer clock;
        clock.start();
        // Opening succeeds even for a query that cannot finish; the bounds take effect while
        // stepping.
        ASSERT_NE(manager.OpenQuery(c.sql, path, QStringLiteral("清单汇总表")), nullptr);
        try {
            // StepQuery returns false at the regular end, which none of these queries may reach.
            while (manager.StepQuery()) { }
            ADD_FAILURE() << "the query ran to an end";
        } catch (const EQmError& error) {
            // The template name passed to OpenQuery has to appear in the message, so that the user
            // knows which report to look at.
            EXPECT_TRUE(error.userMessage().contains(QStringLiteral("报表[清单汇总表]")))
                << error.userMessage().toStdString();
            EXPECT_TRUE(error.userMessage().contains(QString::fromUtf8(c.told))) << error.userMessage().toStdString();
        }
        // Ten times the time bound, 2 seconds, leaves room for a slow machine and still catches a
        // query that is not interrupted.
        EXPECT_LT(clock.elapsed(), 10 * milliseconds);
    }
    // Within its bounds a query reads to its end.
    ASSERT_NE(manager.OpenQuery(endless + QStringLiteral("SELECT x FROM c LIMIT 1000"), path), nullptr);
    // Exactly as many rows as maxRows allows: the bound itself may be reached, and the step after
    // the last row returns false instead of throwing.
    int rows = 0;
    while (manager.StepQuery())
        ++rows;
    EXPECT_EQ(rows, 1000);
}

// Whether another connection can write the database at once, as a save of
// the tender must.
bool writableAtOnce(const QString& path)
{
    SqlDatabase db = SqlDatabase::open(path, SqlDatabase::Mode::ReadWrite);
    // With no busy timeout SQLite reports a lock at once instead of waiting for it to go away, so
    // even a short-lived lock is noticed.
    sqlite3_busy_timeout(db.handle(), 0);
    try {
        // Writes the name back unchanged: this needs the write lock but leaves the data as the
        // other checks expect it.
        db.execute(QStringLiteral("UPDATE Bills SET Name = Name || '' WHERE ID = 1"));
        return true;
    } catch (const ESqlError& error) {
        // Adds SQLite's own reason to the test output, which the plain false would not show.
        ADD_FAILURE() << error.detail().toStdString();
        return false;
    }
}

// A query that is stopped, fails or is left unread holds no lock on the
// database afterwards.
TEST_F(TemplateQuery, AQueryThatStopsOrIsClosedLetsGoOfTheDatabase)
{
    const QString endless = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) ");
    // Reads the real table, so that a lock on the file is involved at all; the recursive part
    // alone would not touch it. Three times 2 bills and 100 numbers give 2 * 2 * 2 * 100 = 800
    // rows.
    const QString bills = QStringLiteral("SELECT a.ID FROM Bills a, Bills b, Bills c, (") + endless
        + QStringLiteral("SELECT x FROM c LIMIT 100) ");
    const struct {
        const char* what;
        QString sql;
        int rowsRead; // -1: to the stop
    } cases[] = {
        { "stopped at its rows", bills, -1 },
        { "stopped at its bytes",
            QStringLiteral("SELECT a.ID, zeroblob(5000) FROM Bills a, Bills b, Bills c, (") + endless
                + QStringLiteral("SELECT x FROM c LIMIT 100)"),
            -1 },
        { "stopped at its time",
            QStringLiteral("SELECT a.ID FROM Bills a, (") + endless + QStringLiteral("SELECT x FROM c) WHERE x < 0"),
            -1 },
        { "failing at a value",
            QStringLiteral("SELECT a.ID, CASE WHEN a.ID = 2 THEN zeroblob(100000) END FROM Bills a"), -1 },
        { "left after its first row", bills, 1 },
    };
    // The 800 rows run past the 300 allowed. With 5000 bytes each, the byte bound is passed at row
    // 210 (1050000 bytes), before the row bound. The failing query gives NULL for bill 1 and a
    // value over 50000 bytes for bill 2.
    manager.SetQueryBounds(
        { .maxRows = 300, .maxMilliseconds = 200, .maxValueBytes = 50000, .maxFetchedBytes = 1024 * 1024 });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(manager.OpenQuery(c.sql, path, QStringLiteral("清单汇总表")), nullptr);
        if (c.rowsRead < 0) {
            // There is no CloseQuery here: the stop itself has to let go of the database.
            EXPECT_THROW(while (manager.StepQuery()) {}, EQmError);
        } else {
            for (int row = 0; row < c.rowsRead; ++row)
                ASSERT_TRUE(manager.StepQuery());
            // An unread query has no end or error to close it, so the caller does.
            manager.CloseQuery();
        }
        EXPECT_TRUE(writableAtOnce(path));
    }
    // A query read to its end is closed; stepping it again runs it again.
    ASSERT_NE(manager.OpenQuery(QStringLiteral("SELECT ID FROM Bills ORDER BY ID"), path), nullptr);
    // The second pass steps on without opening anew. Reading ID 1 again shows that the query
    // started from the beginning.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_TRUE(manager.StepQuery());
        EXPECT_EQ(manager.OpenQuery(QString(), path)->int64(0), 1);
        ASSERT_TRUE(manager.StepQuery());
        // The step that finds no more row also releases the lock, which the next check relies on.
        EXPECT_FALSE(manager.StepQuery());
        EXPECT_TRUE(writableAtOnce(path));
    }
}

// The bytes this process has handed to write() and pwrite() so far, as the
// system counts them.
qint64 bytesWritten()
{
    QFile io(QStringLiteral("/proc/self/io"));
    // Without this file, which is specific to Linux, there is no count; the caller checks for the
    // -1.
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// Sorts, DISTINCT and GROUP BY over large values write temporary files: the
// disk those take is bounded, a query past it is stopped, and the
// connection works on.
TEST_F(TemplateQuery, TheTemporaryFilesOfAQueryStayWithinTheirBound)
{
    // The argument is the number of rows: with 200 the recursion yields 1 to 200.
    const QString rows
        = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) ");
    const qint64 bound = 4 * 1024 * 1024;
    // Each would write some 60 MB of temporary files.
    const struct {
        const char* what;
        QString sql;
    } cases[] = {
        { "DISTINCT",
            rows.arg(200) + QStringLiteral("SELECT count(*) FROM (SELECT DISTINCT randomblob(300000) FROM c)") },
        { "ORDER BY",
            rows.arg(200) + QStringLiteral("SELECT x FROM (SELECT x, zeroblob(300000) AS v FROM c) ORDER BY v, x") },
        { "GROUP BY",
            rows.arg(200)
                + QStringLiteral("SELECT count(*) FROM (SELECT zeroblob(300000) || x AS v FROM c) GROUP BY v") },
    };
    // Names only the bound on temporary files; the others go back to the defaults of the
    // structure.
    manager.SetQueryBounds({ .maxTempBytes = bound });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter runs for the whole process and never restarts, so each query is measured by
        // the difference.
        const qint64 before = bytesWritten();
        ASSERT_GE(before, 0);
        ASSERT_NE(manager.OpenQuery(c.sql, path, QStringLiteral("清单汇总表")), nullptr);
        try {
            while (manager.StepQuery()) { }
            ADD_FAILURE() << "the query ran to an end";
        } catch (const EQmError& error) {
            // The whole message is compared, including the bound given in MB: 4 * 1024 * 1024
            // bytes appear as 4 MB.
            EXPECT_EQ(error.userMessage(),
                QStringLiteral("报表[清单汇总表]的查询使用的临时存储超过 4 MB，已停止。请检查报表模板的查询语句。"));
        }
        // The extra 512 KB leave room for writes of the process other than the query's temporary
        // files, which the counter includes.
        EXPECT_LT(bytesWritten() - before, bound + 512 * 1024);
        // The connection works on.
        ASSERT_NE(manager.OpenQuery(QStringLiteral("SELECT Name FROM Bills WHERE ID = 2"), path), nullptr);
        ASSERT_TRUE(manager.StepQuery());
        EXPECT_EQ(manager.OpenQuery(QString(), path)->text(0), QStringLiteral("填方"));
        EXPECT_FALSE(manager.StepQuery());
        EXPECT_TRUE(writableAtOnce(path));
    }
    // Within the bound a query sorts through its temporary files to the end.
    ASSERT_NE(
        manager.OpenQuery(
            rows.arg(10) + QStringLiteral("SELECT count(*) FROM (SELECT DISTINCT randomblob(300000) FROM c)"), path),
        nullptr);
    // Ten values of 300000 bytes are 3000000 bytes, under the bound of 4194304. Random values are
    // all different, so DISTINCT keeps all ten.
    ASSERT_TRUE(manager.StepQuery());
    EXPECT_EQ(manager.OpenQuery(QString(), path)->int64(0), 10);
}

TEST_F(TemplateQuery, TheTokenizerFunctionIsNotOffered)
{
    // Refused on opening, whether called directly or, in capitals, inside another function.
    EXPECT_THROW(manager.OpenQuery(QStringLiteral("SELECT fts3_tokenizer('simple')"), path), EQmError);
    EXPECT_THROW(manager.OpenQuery(QStringLiteral("SELECT hex(FTS3_TOKENIZER('porter'))"), path), EQmError);
    SqlStatement* query = manager.OpenQuery(QStringLiteral("SELECT upper(Name) FROM Bills WHERE ID = 1"), path);
    ASSERT_NE(query, nullptr);
    EXPECT_TRUE(manager.StepQuery()) << "other functions still run";
}

} // namespace
