// The report data side over a generated tender opened as a user would: the
// preparation tables hold the rows of the tender's own bills gather, and a
// comparison opens another tender file of the tender folder lightly.
#include "gather/project/TrpgGatherControl.h"
#include "measure/TenderModules.h"
#include "measure/gathers/TGclGatherModel.h"
#include "platform/SeamContext.h"
#include "platform/SqlDatabase.h"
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
#include <QFile>
#include <gtest/gtest.h>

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
    TGclGatherModel model(*tender);
    model.DealDetails = true;
    model.ChangeDetails = true;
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
