// The catalogue window and the history window over the stand-in of the
// report template service.
#include "exchange/cloud/TPHPWeb.h"
#include "platform/ProgramFolder.h"
#include "project/util/AppPaths.h"
#include "reports/TReportArchiver.h"
#include "reports/catalogue/TReports.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/Shots.h"
#include "tools/webstandin/WebStandIn.h"
#include "ui/reports/TReportHistoryForm.h"
#include "ui/reports/TReportManagerForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace
{
QByteArray documentOf(int id, const QString& version)
{
    // The first arg fills both places of %1 with the ID and the second fills %2, so the document
    // of each template version differs from the others.
    return QStringLiteral("<报表 名称=\"模板%1\" 报表ID=\"%1\" 版本=\"%2\"><页/></报表>").arg(id).arg(version).toUtf8();
}

// The versions keep the order they are given in. The note of each version contains its version
// text, which lets the tests tell from a tooltip or a notes field which version is shown.
WebStandIn::ReportTemplate offered(int id, const QString& name, const QString& category, const QStringList& versions)
{
    WebStandIn::ReportTemplate entry { id, name, category, {}, {}, {} };
    for (const QString& version : versions)
        entry.versions.append({ version, QStringLiteral("%1 的更新说明").arg(version), documentOf(id, version) });
    return entry;
}

// Rows are looked up by template ID, so the tests do not depend on the order of the grid; -1 means
// the ID is not listed.
int rowOf(QTableWidget* grid, int id)
{
    for (int row = 0; row < grid->rowCount(); ++row) {
        if (grid->item(row, TReportManagerForm::colID)->text() == QString::number(id))
            return row;
    }
    return -1;
}

class ReportManagerFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Any web client left over from before is dropped first, so that the program connects anew
        // with the ini written below.
        FreePHPWeb();
        ASSERT_TRUE(standIn.start());
        standIn.writeCloudIni(programFolder() + QStringLiteral("Cloud.ini"));
        // Templates left by another test would count as downloaded and break the expectation that
        // the local list starts empty.
        QDir(GetReportTemplatesPath()).removeRecursively();
        auto& offer = standIn.reportTemplates();
        // The three templates lie in three categories. Only 12 has two versions, listed newest
        // first, which the history test relies on.
        offer.append(offered(11, QStringLiteral("中期支付证书"), QStringLiteral("计量支付"), { "2016-08-01" }));
        offer.append(
            offered(12, QStringLiteral("工程变更一览表"), QStringLiteral("变更"), { "2017-02-01", "2017-01-01" }));
        offer.append(offered(13, QStringLiteral("清单汇总表"), QStringLiteral("清单"), { "2018-03-01" }));
    }
    void TearDown() override
    {
        standIn.stop();
        FreePHPWeb();
    }

    ScriptedInteraction user;
    WebStandIn standIn;
};
} // namespace

TEST_F(ReportManagerFormTest, DownloadsFromTheLibraryAndReloadsTheReportWindowWhenClosed)
{
    int reloads = 0;
    // The form lives on the heap so that the test can destroy it at a chosen moment and then count
    // the calls of the reload callback.
    auto form = std::make_unique<TReportManagerForm>([&reloads] { ++reloads; });
    form->show();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("报表模板"));
    EXPECT_TRUE(form->pnlEmpty->isVisible()) << "no local template yet";
    EXPECT_FALSE(form->pnlFilter->isVisible());
    ASSERT_EQ(form->zgOnline->rowCount(), 3);
    // The three categories on offer and one further entry.
    EXPECT_EQ(form->cbCategory->count(), 4);

    const int row = rowOf(form->zgOnline, 12);
    ASSERT_GE(row, 0);
    EXPECT_EQ(form->zgOnline->item(row, TReportManagerForm::colState)->text(), QStringLiteral("下载"));
    EXPECT_EQ(form->zgOnline->item(row, TReportManagerForm::colState)->foreground().color(), QColor(Qt::blue));
    EXPECT_TRUE(
        form->zgOnline->item(row, TReportManagerForm::colNewestVer)->toolTip().contains("2017-02-01 的更新说明"));
    // The handler is called directly with the state cell, as a click would do. The download must
    // be complete when it returns, since the file is checked right after.
    form->GridCellClicked(form->zgOnline, row, TReportManagerForm::colState);

    EXPECT_TRUE(QFile::exists(GetReportTemplatesPath() + QStringLiteral("工程变更一览表.srt")));
    // The row is looked up again, so the check holds even if the download has rebuilt or reordered
    // the grid.
    EXPECT_EQ(form->zgOnline->item(rowOf(form->zgOnline, 12), TReportManagerForm::colState)->text(),
        QStringLiteral("已下载"));
    ASSERT_EQ(form->zgLoacl->rowCount(), 1);
    EXPECT_FALSE(form->pnlEmpty->isVisible());
    EXPECT_TRUE(user.messages().isEmpty());

    // A second click on 已下载 sends nothing.
    standIn.clearRequests();
    // The requests of the download were cleared just before, so any request found now would come
    // from this click.
    form->GridCellClicked(form->zgLoacl, 0, TReportManagerForm::colState);
    EXPECT_TRUE(standIn.requests().isEmpty());

    form->pcReport->setCurrentIndex(1);
    EXPECT_FALSE(saveShot(*form, QStringLiteral("TReportManagerForm_online")).isEmpty());
    // Destroying the form must run the callback exactly once; the download before it must not have
    // caused a reload of its own.
    form.reset();
    EXPECT_EQ(reloads, 1);
}

TEST_F(ReportManagerFormTest, TheHistoryWindowMarksTheVersionInUse)
{
    TReportManagerForm form({});
    TReport* entry = form.Reports().FindReport(12);
    ASSERT_TRUE(entry);
    // The older version is fetched on purpose, so that the history has one version in use and a
    // newer one to offer.
    ASSERT_TRUE(entry->Download(QStringLiteral("2017-01-01")));
    entry->LoadHistory();
    TReportHistoryForm history(*entry);
    history.show();
    ASSERT_EQ(history.tcHistory->count(), 2);
    EXPECT_EQ(history.btnDown->text(), QStringLiteral("下载此版本"));
    EXPECT_TRUE(history.btnDown->isEnabled());
    // The tabs run from new to old: tab 0 is 2017-02-01 and tab 1 is 2017-01-01, the version just
    // downloaded.
    history.tcHistory->setCurrentIndex(1);
    EXPECT_EQ(history.btnDown->text(), QStringLiteral("正在使用"));
    EXPECT_FALSE(history.btnDown->isEnabled());
    EXPECT_EQ(history.mmoNotes->toPlainText(), QStringLiteral("2017-01-01 的更新说明"));

    // The button acts on the selected tab, so the newer version is selected first. LocalVer then
    // moves to 2017-02-01 and the button of the same tab changes without the window being
    // reopened.
    history.tcHistory->setCurrentIndex(0);
    history.btnDownClick();
    EXPECT_EQ(entry->LocalVer, QStringLiteral("2017-02-01"));
    EXPECT_EQ(history.btnDown->text(), QStringLiteral("正在使用"));
    EXPECT_FALSE(history.btnDown->isEnabled());
    EXPECT_FALSE(saveShot(history, QStringLiteral("TReportHistoryForm")).isEmpty());
}
