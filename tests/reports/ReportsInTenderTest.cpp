// The report data side over a generated tender opened as a user would: the
// preparation tables hold the rows of the tender's own bills gather, and a
// comparison opens another tender file of the tender folder lightly.
#include "gather/project/TrpgGatherControl.h"
#include "measure/TenderModules.h"
#include "measure/gathers/TGclGatherModel.h"
#include "platform/QmError.h"
#include "platform/SeamContext.h"
#include "platform/SqlDatabase.h"
#include "platform/SqlQueryGuard.h"
#include "printcom/data/PrintComData.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "reports/IReportGatherControl.h"
#include "reports/ReportGatherControls.h"
#include "reports/TMemoryReportManager.h"
#include "reports/TReportArchiver.h"
#include "reports/TReportConnection.h"
#include "reports/TReportPrepare.h"
#include "reports/TTemplateNode.h"
#include "tests/support/ListedTender.h"
#include "tests/support/QtPrinters.h"
#include "tools/TenderGenerator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace
{

class ReportsInTender : public testing::Test
{
protected:
    ReportsInTender()
    {
        InstallTenderModules();
        PrepareTenderFolders();
        TenderSpec spec;
        spec.bills = 300;
        spec.periods = 1;
        spec.auditRounds = 1;
        spec.measuredShare = 0.5;
        writeTenderFile(GetProjectsPath() + QStringLiteral("{R}"), spec);
        tender = OpenListedTender(QStringLiteral("{R}"), QStringLiteral("报表标段"));
    }
    ~ReportsInTender() override
    {
        tender.reset();
        TProjectData::SetModuleInstaller(nullptr);
    }

    int count(const QString& table)
    {
        return tender->GetConnection().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table))->toInt();
    }

    std::unique_ptr<TProjectData> tender;
};

TEST_F(ReportsInTender, ThePreparationTablesHoldTheRowsOfTheTendersGather)
{
    size_t groups = 0, details = 0, deals = 0, changes = 0, leaves = 0;
    // The gather of the lists of bills: with the priced leaves without a
    // bill code too, each in a group of its own.
    TGclGatherModel model(*tender);
    model.DealDetails = true;
    model.ChangeDetails = true;
    model.UncodedLeaves = true;
    model.OnGathered
        = [&](const std::vector<TGclNode*>& items, const std::vector<TLeafXmjNode*>& leafItems, const TGatherNode&) {
              groups = items.size();
              leaves = leafItems.size();
              for (const TGclNode* item : items) {
                  details += item->DetailGcl.size();
                  deals += item->DetailDeal.size();
                  changes += item->DetailBGL.size();
              }
          };
    model.Execute();
    ASSERT_GT(groups, 10u);

    {
        TReportPrepare prepare(*tender);
        ASSERT_TRUE(prepare.Prepare(1));
        EXPECT_EQ(count(QStringLiteral("rdp_GclBills")), int(groups));
        EXPECT_EQ(count(QStringLiteral("rdp_DetailGclBills")), int(details));
        EXPECT_EQ(count(QStringLiteral("rdp_DetailDealBills")), int(deals));
        EXPECT_EQ(count(QStringLiteral("rdp_DetailBGLBills")), int(changes));
        EXPECT_EQ(count(QStringLiteral("rdp_LeafXmjs")), int(leaves));
    }
    EXPECT_FALSE(tender->GetConnection().hasTable(QStringLiteral("rdp_GclBills")));
}

TEST_F(ReportsInTender, AComparisonOpensAnotherTenderFileLightly)
{
    writeTenderFile(GetProjectsPath() + QStringLiteral("{S}"), TenderSpec {});
    TMemoryReportManager manager;
    manager.FindOpenTender = [](int) { return nullptr; };
    TMemoryReportManager::OpenedTender opened
        = manager.OpenSelectedTender({ 2, QStringLiteral("对比"), QStringLiteral("{S}") });
    ASSERT_NE(opened.Tender, nullptr);
    EXPECT_TRUE(opened.Tender->IsPartOpen(TenderPart::Ledger));
    EXPECT_GT(opened.Tender->GetConnection().scalar(QStringLiteral("SELECT COUNT(*) FROM Bills"))->toInt(), 0);
    const QString workDir = opened.Tender->GetWorkDir();
    TMemoryReportManager::ReleaseTender(opened);
    EXPECT_FALSE(QDir(workDir).exists());
}

// The expression of a text of n letters a (n even).
QString letters(int n)
{
    return QStringLiteral("replace(hex(zeroblob(%1)), '0', 'a')").arg(n / 2);
}

// Template queries run on the tender's own connection. Each is stopped in
// time and within the bytes allowed, whatever it calls, and the connection
// is as it was: its limits back, no interrupt waiting, later queries run and
// the tender saves.
TEST_F(ReportsInTender, ATemplateQueryIsStoppedInTimeAndTheTenderWorksOn)
{
    SqlDatabase& db = tender->GetConnection();
    const int length = sqlite3_limit(db.handle(), SQLITE_LIMIT_LENGTH, -1);
    const int likePattern = sqlite3_limit(db.handle(), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
    const int workerThreads = sqlite3_limit(db.handle(), SQLITE_LIMIT_WORKER_THREADS, -1);
    const int bills = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Bills"))->toInt();
    const SqlQueryBounds halfASecond { .maxMilliseconds = 500 };
    // Values up to 16 MiB within the time.
    const SqlQueryBounds anHour { .maxMilliseconds = 3'600'000 };
    const QString hundredRows
        = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 100) ");
    const struct {
        const char* what;
        SqlQueryBounds bounds;
        QString sql;
        const char* told;
    } cases[] = {
        // One call of instr, a 2 MB needle over 8 M letters: it ran for
        // minutes past a limit of seconds.
        { "one long call", halfASecond,
            QStringLiteral("SELECT instr(%1, %2 || 'b')").arg(letters(8'000'000), letters(2'000'000)), "过大" },
        // Calls each shorter than the time, together far longer.
        { "long calls one after another", halfASecond,
            QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 100000) "
                           "SELECT x FROM c WHERE instr(%1, %2 || 'b' || x) > 0")
                .arg(letters(96'000), letters(32'000)),
            "秒" },
        { "a long LIKE", halfASecond,
            QStringLiteral("SELECT %1 LIKE '%' || %2 || 'b'").arg(letters(190'000), letters(49'998)), "过长" },
        // Two calls of trim over a text of 880,000 letters b with a set of
        // 74,000 characters, b the last (within ten seconds values may hold
        // 894,427 bytes, and the engine's trim takes sets of a twelfth of
        // that). Comparing each letter with the whole set, one call took
        // minutes; now both end and the row bound stops the query.
        { "long trim calls", SqlQueryBounds { .maxRows = 1, .maxMilliseconds = 10'000 },
            QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2) "
                           "SELECT trim(replace(%1, 'a', 'b') || x, %2 || 'ab') FROM c")
                .arg(letters(880'000), letters(73'998)),
            "行" },
        { "values of 16 MiB under the usual bounds", SqlQueryBounds {},
            hundredRows + QStringLiteral("SELECT zeroblob(16777215) FROM c"), "过大" },
        { "values of 16 MiB beyond the bytes", anHour, hundredRows + QStringLiteral("SELECT zeroblob(16777215) FROM c"),
            "行" },
        // Some 30 MB of temporary files for one row.
        { "temporary files beyond their disk", SqlQueryBounds { .maxTempBytes = 4 * 1024 * 1024 },
            hundredRows + QStringLiteral("SELECT count(*) FROM (SELECT DISTINCT randomblob(300000) FROM c)"),
            "临时存储超过 4 MB" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QElapsedTimer clock;
        clock.start();
        try {
            PrintComData::RunQueryColumns(db, c.sql, {}, QStringLiteral("清单汇总表"), c.bounds);
            ADD_FAILURE() << "the query ran to an end";
        } catch (const EQmError& error) {
            EXPECT_TRUE(error.userMessage().contains(QStringLiteral("报表[清单汇总表]")))
                << error.userMessage().toStdString();
            EXPECT_TRUE(error.userMessage().contains(QString::fromUtf8(c.told))) << error.userMessage().toStdString();
        }
        // Stopped by its bound, far from running its course (minutes or an
        // hour): the margin leaves room for a loaded machine.
        EXPECT_LT(clock.elapsed(), 10 * std::min(c.bounds.maxMilliseconds, 3000));
        EXPECT_EQ(sqlite3_limit(db.handle(), SQLITE_LIMIT_LENGTH, -1), length);
        EXPECT_EQ(sqlite3_limit(db.handle(), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1), likePattern);
        EXPECT_EQ(sqlite3_limit(db.handle(), SQLITE_LIMIT_WORKER_THREADS, -1), workerThreads);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Bills"))->toInt(), bills);
    }
    EXPECT_NO_THROW(tender->SaveProject());
    EXPECT_EQ(tender->GetConnection().scalar(QStringLiteral("SELECT COUNT(*) FROM Bills"))->toInt(), bills);
}

} // namespace

// The program's gather controls stand behind the report connection: a
// template of the project gather gets a gather database of its own, and the
// gathers read their matching rules from Report.ini.
TEST_F(ReportsInTender, ProjectGatherTemplatesGetTheGatherDatabase)
{
    QFile ini(GetExePath() + QStringLiteral("Report.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[汇总]\r\n项目节规则=1\r\n清单规则=2\r\n").toUtf8());
    ini.close();
    InstallReportGatherControls();
    int dialogs = 0;
    TGatherControlHooks::SelectProjects = [&](TGatherSelection&) { return ++dialogs, false; };

    QDir().mkpath(GetReportTemplatesPath());
    const QString file = GetReportTemplatesPath() + QStringLiteral("gather.srt");
    SrtFile::WriteTemplateFile(file, QStringLiteral("名称=汇总表\r\n数据库=1\r\n"), QStringLiteral("t.xml"), "<报表/>");
    TReportConnection connection(*tender);
    connection.SelectConnection(TTemplateNode(file));

    EXPECT_EQ(dialogs, 1);
    ASSERT_NE(connection.Connection(), &tender->GetConnection());
    EXPECT_TRUE(connection.Connection()->hasTable(QStringLiteral("ProjProperties")));
    const TGatherRules rules = TGatherControlHooks::Rules();
    EXPECT_EQ(rules.XmjRule, 1);
    EXPECT_EQ(rules.BillsRule, 2);

    TGatherControlHooks::SelectProjects = nullptr;
    TGatherControlHooks::Rules = nullptr;
    SeamContext::Install<TReportGatherControlFactory>(nullptr);
}
