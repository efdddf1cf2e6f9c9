// The project gather over generated tender files, opened as the program
// opens them, and the gather controls that serve the reports.

#include "gather/project/TProjGather.h"
#include "gather/project/TProjGatherTender.h"
#include "gather/project/TrpgGatherControl.h"
#include "gather/project/TrpgGatherData.h"
#include "measure/TenderModules.h"
#include "platform/SqlDatabase.h"
#include "project/tender/TOpenProjectManager.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProgramContext.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tests/support/ListedTender.h"
#include "tests/support/TempProgramFolder.h"
#include "tools/TenderGenerator.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace
{

// Checks the project gather against real tender files. A generator writes each tender twice from
// one specification, once as the program's own file and once as plain databases; the gather opens
// the first and hands its result to a callback that writes the report database, while the expected
// sums are read straight from the second. Later tests drive the gather controls through static
// hooks that answer in place of the selection dialogs, and tell a new gather from a reused one by
// the name of its database file. Listings of the temporary folder before and after a run show what
// working copies remain.
class GatherTendersTest : public testing::Test
{
protected:
    // The member home is built before this body runs and is destroyed after the destructor's body,
    // so the folders and modules are set up and taken down while it exists.
    GatherTendersTest()
    {
        PrepareTenderFolders();
        InstallTenderModules();
    }
    ~GatherTendersTest() override
    {
        // The hooks are static and outlive a test, and the derived fixture sets them to lambdas
        // that capture its this pointer. Left in place, they would call into a destroyed fixture
        // in a later test.
        TGatherControlHooks::SelectProjects = nullptr;
        TGatherControlHooks::SelectZoneProjects = nullptr;
        UninstallTenderModules();
    }

    // A tender file under "我的项目" and the same databases, plain, in a
    // folder of their own for the test to read.
    TGatherProjInfo makeTender(int id, const QString& name, unsigned seed, double contractPrice = 1e6)
    {
        // The one specification feeds both writes below, so the expected values read from the
        // plain copy belong to the same ledger, periods and prices as the file the gather opens.
        TenderSpec spec;
        spec.bills = 300;
        spec.seed = seed;
        spec.periods = 2;
        spec.auditRounds = 1;
        spec.paymentItems = 4;
        spec.contractPrice = contractPrice;
        writeTenderFile(GetProjectsPath() + name + QStringLiteral(".dat"), spec);
        const QString plain = home.filePath(QStringLiteral("plain/") + name);
        QDir().mkpath(plain);
        writeTenderFolder(plain, spec);
        TGatherProjInfo info;
        info.ID = id;
        info.Name = name;
        info.FileName = name + QStringLiteral(".dat");
        // Has to agree with spec.periods above; the tests take period 2 as the tender's last.
        info.PhaseCount = 2;
        return info;
    }

    // The sum of a stage column over the tender's leaf bills in period p
    // (its latest audit round).
    double stageSum(const QString& name, int period, const QString& column)
    {
        // The stage values lie in the period's own database, but the leaf flag lies in Main.dat,
        // so that one is attached as m for the subquery.
        const QString folder = home.filePath(QStringLiteral("plain/") + name + QLatin1Char('/'));
        SqlDatabase db = SqlDatabase::open(folder + QStringLiteral("Phase%1.dat").arg(period));
        db.attach(folder + QStringLiteral("Main.dat"), QStringLiteral("m"));
        // Audit1 is the table of the one audit round that makeTender asks for; another value of
        // auditRounds would need another table here. SQLite's total() gives 0.0 over no rows where
        // sum() would give NULL.
        return db
            .scalar(QStringLiteral("SELECT total(%1) FROM Audit1 WHERE BillsID IN (SELECT ID FROM m.Bills WHERE "
                                   "IsLeaf = 1)")
                        .arg(column))
            .value_or(QVariant())
            .toDouble();
    }

    // Adds a column of a gather table over the leaves of the gathered tree, which r_Bills knows,
    // not the tender. The result equals stageSum only while the tender's leaves are leaves of the
    // gather too. Table and column are put into the text because SQL cannot bind identifiers.
    static double gatheredLeafSum(SqlDatabase& db, const QString& table, const QString& column)
    {
        return db
            .scalar(QStringLiteral("SELECT total(t.%1) FROM %2 t JOIN r_Bills b ON b.ID = t.ID WHERE b.IsLeaf = 1")
                        .arg(column, table))
            .value_or(QVariant())
            .toDouble();
    }

    // What lies in the program's temporary folder: working folders and
    // files, also those in the private folder made there on demand.
    static QStringList tempEntries()
    {
        QStringList entries;
        const QDir temp(GetAppTempPath());
        for (const QString& name : temp.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            // A private folder is replaced by its contents, one level deep, as in
            // "private-x/file". The folder itself is not listed, so one that was made on demand
            // and is empty again leaves the list unchanged.
            if (!name.startsWith(QStringLiteral("private-"))) {
                entries << name;
                continue;
            }
            for (const QString& inner : QDir(temp.filePath(name)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
                entries << name + QLatin1Char('/') + inner;
        }
        return entries;
    }

    TempProgramFolder home;
};

// Compares the three kinds of period columns on three tables: Cur on the first tender's, End on
// the second's and Pre on the sum of both, each against period 2 of the plain copies.
TEST_F(GatherTendersTest, TenderFilesAreGatheredWithTheirPeriodValues)
{
    // One ledger in both, so that each tender's leaves are the gather's.
    const TGatherProjInfo first = makeTender(1, QStringLiteral("一标"), 3, 3e6);
    const TGatherProjInfo second = makeTender(2, QStringLiteral("二标"), 3, 5e6);
    // Taken before data exists, so that the gather database counts as the one new entry in the
    // last check.
    const QStringList before = tempEntries();
    TrpgGatherData data;
    // The gather hands itself to this callback when it has read the tenders; the database is
    // filled there, and the queries below read it after Run has returned.
    TProjGather run(0, 0, [&](TProjGather& done) { data.WriteGather(done); });
    run.Run({ first, second }, std::nullopt);
    SqlDatabase& db = data.Connection();

    // The gather's Cur column answers to the stage column without a prefix. The tolerance allows
    // for rounding, as the two sums may add the leaves in different orders.
    EXPECT_NEAR(gatheredLeafSum(db, QStringLiteral("r_Bills_Proj1"), QStringLiteral("CurDealTotalPrice")),
        stageSum(first.Name, 2, QStringLiteral("DealTotalPrice")), 1e-6);
    EXPECT_NEAR(gatheredLeafSum(db, QStringLiteral("r_Bills_Proj2"), QStringLiteral("EndGatherTotalPrice")),
        stageSum(second.Name, 2, QStringLiteral("EndGatherTotalPrice")), 1e-6);
    EXPECT_NEAR(gatheredLeafSum(db, QStringLiteral("r_Bills_Gather"), QStringLiteral("PreDealTotalPrice")),
        stageSum(first.Name, 2, QStringLiteral("PreDealTotalPrice"))
            + stageSum(second.Name, 2, QStringLiteral("PreDealTotalPrice")),
        1e-6);
    EXPECT_GT(db.scalar(QStringLiteral("SELECT count(*) FROM r_DealPay_Proj2")).value_or(QVariant()).toInt(), 0);
    // The contract prices given to makeTender are added up: 3 000 000 + 5 000 000 = 8 000 000.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT PropValue FROM r_ProjProperties_Gather WHERE Name = 'CONTRACTPRICE'"))
                  .value_or(QVariant())
                  .toDouble(),
        8e6);
    EXPECT_GT(db.scalar(QStringLiteral("SELECT count(*) FROM r_ProjProperties_TransProj WHERE ProjID = 1"))
                  .value_or(QVariant())
                  .toInt(),
        0);
    // Every tender opened for the gather was freed with its working folder;
    // what is left is the gather database, in the private folder.
    EXPECT_EQ(tempEntries(), before + QStringList { QDir(GetAppTempPath()).relativeFilePath(data.FileName()) });
}

TEST_F(GatherTendersTest, ZoneReadsTheBeginAndEndPeriods)
{
    const TGatherProjInfo tender = makeTender(1, QStringLiteral("一标"), 4);
    // The zone runs from before the begin period to the end of the end period. 2..2 is therefore
    // period 2's own amount, and 1..2 equals 0..2, since nothing comes before period 1.
    const struct {
        int begin;
        int end;
        double expected;
    } cases[] = {
        { 0, 2, stageSum(tender.Name, 2, QStringLiteral("EndDealTotalPrice")) },
        { 2, 2, stageSum(tender.Name, 2, QStringLiteral("DealTotalPrice")) },
        { 1, 1, stageSum(tender.Name, 1, QStringLiteral("DealTotalPrice")) },
        { 1, 2, stageSum(tender.Name, 2, QStringLiteral("EndDealTotalPrice")) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.begin << ".." << c.end);
        // A new database and a new gather for each range, so that no case can read the rows of the
        // one before.
        TrpgGatherData data;
        TZoneProjGather run(0, 0, [&](TProjGather& done) { data.WriteGather(done); });
        run.Run({ tender }, c.begin, c.end);
        EXPECT_NEAR(
            gatheredLeafSum(data.Connection(), QStringLiteral("r_Bills_Proj1"), QStringLiteral("ZoneDealTotalPrice")),
            c.expected, 1e-6);
    }
}

// The good tender stands first in the list, so it has been opened by the time the second one
// fails. The unchanged temporary folder shows that its working copy was released on the error path
// as well.
TEST_F(GatherTendersTest, TenderThatCannotBeOpenedIsNamedAndLeavesNothingBehind)
{
    const TGatherProjInfo good = makeTender(1, QStringLiteral("一标"), 3);
    TGatherProjInfo broken = good;
    broken.ID = 2;
    broken.Name = QStringLiteral("损坏标段");
    broken.FileName = QStringLiteral("损坏标段.dat");
    QFile file(GetProjectsPath() + broken.FileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Plain text under the name of a tender file: the file exists, so the failure comes from its
    // content and not from a missing path.
    file.write("no zip archive");
    file.close();
    const QStringList before = tempEntries();
    // Stays false only if the callback is not reached; a gather that fails part of the way must
    // not be written out.
    bool written = false;
    TProjGather run(0, 0, [&](TProjGather&) { written = true; });
    try {
        run.Run({ good, broken }, std::nullopt);
        // Reached only when Run returns without throwing. FAIL leaves the test at once, so the
        // checks after the catch block are then skipped.
        FAIL() << "no error";
    } catch (const EProjGatherError& error) {
        EXPECT_TRUE(error.userMessage().contains(QStringLiteral("损坏标段"))) << error.userMessage().toStdString();
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(tempEntries(), before);
}

TEST_F(GatherTendersTest, TenderOpenInTheProgramIsReadAndNotFreed)
{
    const TGatherProjInfo info = makeTender(1, QStringLiteral("一标"), 3);
    std::unique_ptr<TProjectData> open = OpenListedTender(info.FileName, info.Name);
    int rows = 0;
    {
        // Built on a tender that is already open, the reader borrows it. The inner scope destroys
        // the reader before the checks below, which then show that the tender is still connected
        // and can be queried.
        TProjGatherTender reader(*open);
        EXPECT_FALSE(reader.OwnsTender());
        reader.WalkBills(
            [&](const TGatherBillsRow&, void*) -> void* {
                ++rows;
                return nullptr;
            },
            nullptr);
        EXPECT_NE(reader.Period(1), nullptr);
    }
    // A loose lower bound: the specification asks for 300 bills, and the test needs to know that
    // the walk went through the ledger, not the exact count.
    EXPECT_GT(rows, 100);
    EXPECT_TRUE(open->PhaseData().IsConnected());
    EXPECT_GT(open->GetConnection().scalar(QStringLiteral("SELECT count(*) FROM Bills")).value_or(0).toInt(), 100);
}

// ---- the controls --------------------------------------------------------------------

class GatherControlTest : public GatherTendersTest
{
protected:
    // The two tenders have different seeds, 3 and 5, and the report is opened from the first one's
    // file. Tests change answer and zone between calls to act as the user's next choice in the
    // dialog.
    GatherControlTest()
    {
        first = makeTender(1, QStringLiteral("一标"), 3);
        second = makeTender(2, QStringLiteral("二标"), 5);
        report = OpenListedTender(first.FileName, first.Name);
        TGatherControlHooks::SelectProjects = [this](TGatherSelection& selection) {
            ++dialogs;
            shownTypes = selection.SpecialTypes;
            // No answer plays the cancelled dialog: the hook returns false and leaves the
            // selection as it was. The call has been counted and the offered types noted by then.
            if (!answer)
                return false;
            selection.Tenders = *answer;
            return true;
        };
        TGatherControlHooks::SelectZoneProjects = [this](TGatherSelection& selection) {
            ++dialogs;
            if (!answer)
                return false;
            selection.Tenders = *answer;
            selection.BeginPhase = zone.first;
            selection.EndPhase = zone.second;
            return true;
        };
    }

    TGatherProjInfo first;
    TGatherProjInfo second;
    std::unique_ptr<TProjectData> report;
    std::optional<QList<TGatherProjInfo>> answer;
    // What the control offered in the last project dialog; it has no value when the template
    // brings no special types.
    std::optional<QStringList> shownTypes;
    // Begin and end period that the zone hook fills in; a begin of 0 measures from the start of
    // the tender.
    std::pair<int, int> zone { 0, 2 };
    int dialogs = 0;
};

TEST_F(GatherControlTest, SameSelectionGathersOnceAndAChangedTypeGathersAgain)
{
    TrpgGatherControl control(*report);
    // The report's own tables are there as soon as the control is made, before a gather has been
    // asked for.
    EXPECT_TRUE(control.Data().Connection().hasTable(QStringLiteral("ProjProperties")));
    EXPECT_TRUE(control.Data().Connection().hasTable(QStringLiteral("DealBills")));
    const TGatherTemplateInfo templ { true, true, { QStringLiteral("概算"), QStringLiteral("设计") } };

    TGatherProjInfo special = second;
    special.ProjType = 1;
    answer = QList<TGatherProjInfo> { first, special };
    SqlDatabase* connection = control.GetConnection(templ);
    // A new gather comes with a new file name, so comparing names tells whether one ran. The
    // connection's address cannot tell, as it stays the same throughout this test.
    const QString gathered = control.Data().FileName();
    ASSERT_TRUE(connection->hasTable(QStringLiteral("r_Bills_SProj2")));
    EXPECT_EQ(shownTypes, templ.SpecialGatherTypes);

    EXPECT_EQ(control.GetConnection(templ), connection);
    EXPECT_EQ(control.Data().FileName(), gathered); // no second gather

    // The tenders are the same and only the type of the second differs, which has to count as
    // another selection.
    special.ProjType = 2;
    answer = QList<TGatherProjInfo> { first, special };
    control.GetConnection(templ);
    EXPECT_NE(control.Data().FileName(), gathered);
    EXPECT_EQ(control.LastGathered()[1].ProjType, 2);

    const QString again = control.Data().FileName();
    answer.reset(); // cancelled
    EXPECT_EQ(control.GetConnection(templ), connection);
    EXPECT_EQ(control.Data().FileName(), again);
    // One dialog for each GetConnection call, also for the one that reused the gather and the one
    // that was cancelled: the choice has to be known before it can be compared.
    EXPECT_EQ(dialogs, 4);
}

TEST_F(GatherControlTest, TemplateWithoutExtrasGivesEveryTenderTypeZero)
{
    TrpgGatherControl control(*report);
    TGatherProjInfo special = second;
    special.ProjType = 1;
    answer = QList<TGatherProjInfo> { first, special };
    // The answer still carries type 1 for the second tender. Since the template has no special
    // types, the control sets it to 0, and the tender gets the table of an ordinary one.
    SqlDatabase* db = control.GetConnection({ false, false, {} });
    EXPECT_FALSE(shownTypes.has_value());
    EXPECT_TRUE(db->hasTable(QStringLiteral("r_Bills_Proj2")));
    EXPECT_EQ(control.LastGathered()[1].ProjType, 0);
}

TEST_F(GatherControlTest, FailingGatherKeepsTheLastGatherAndTriesAgainNextTime)
{
    TrpgGatherControl control(*report);
    answer = QList<TGatherProjInfo> { first };
    control.GetConnection({});
    const QString gathered = control.Data().FileName();
    TGatherProjInfo missing = second;
    missing.FileName = QStringLiteral("不存在.dat");
    answer = QList<TGatherProjInfo> { first, missing };
    // The error reaches the caller, and the selection that failed is not remembered: the file name
    // and the list of one tender still belong to the first gather.
    EXPECT_THROW(control.GetConnection({}), EProjGatherError);
    EXPECT_EQ(control.Data().FileName(), gathered);
    EXPECT_EQ(control.LastGathered().size(), 1);
    answer = QList<TGatherProjInfo> { first, second };
    control.GetConnection({});
    EXPECT_NE(control.Data().FileName(), gathered);
}

TEST_F(GatherControlTest, ZoneControlGathersAgainWhenTheRangeChanges)
{
    TrpgZoneGatherControl control(*report);
    answer = QList<TGatherProjInfo> { first, second };
    control.GetConnection({});
    const QString gathered = control.Data().FileName();
    control.GetConnection({});
    EXPECT_EQ(control.Data().FileName(), gathered);
    // Same tenders, but the range goes from 0..2 to 1..2. The range is part of what the zone
    // control compares, so the earlier gather may not be used again.
    zone = { 1, 2 };
    control.GetConnection({});
    EXPECT_NE(control.Data().FileName(), gathered);
    EXPECT_EQ(control.LastBeginPhase(), 1);
    EXPECT_TRUE(control.Data().Connection().hasTable(QStringLiteral("r_Bills_Proj2")));
}

TEST_F(GatherControlTest, TenderOpenInTheProgramServesTheGatherAndTheReportProperties)
{
    // Declared first and so destroyed last, after the control and the references into the open
    // tenders are gone.
    TProgramContext context;
    TTenderListRecord record;
    record.ID = second.ID;
    record.Name = second.Name;
    record.FileName = second.FileName;
    TProjectData& open = GetOpenProjectManager().OpenProject(record);
    {
        // Opening by list entry finds the tender that the manager already holds, so the reader
        // refers to that very object and must not free it when the scope ends.
        const std::unique_ptr<TProjGatherTender> reader = TProjGatherTender::Open(second);
        EXPECT_FALSE(reader->OwnsTender());
        EXPECT_EQ(&reader->Tender(), &open);
    }
    EXPECT_TRUE(open.PhaseData().IsConnected());

    // The report's own tender is the open one: its properties follow the gather.
    TrpgGatherControl control(open);
    answer = QList<TGatherProjInfo> { first, second };
    SqlDatabase* db = control.GetConnection({});
    EXPECT_TRUE(db->hasTable(QStringLiteral("r_ProjProperties")));
    // The value is the report tender's own contract price, makeTender's default of 1 000 000, and
    // not the sum of the two gathered tenders.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT PropValue FROM r_ProjProperties WHERE Name = 'CONTRACTPRICE'"))
                  .value_or(QVariant())
                  .toDouble(),
        1e6);
    // The first tender was opened for the gather without being left in the manager, and the second
    // was not closed by it.
    EXPECT_EQ(GetOpenProjectManager().GetCount(), 1);
}

} // namespace
