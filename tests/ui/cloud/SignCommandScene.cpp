/*
 * Writes a generated tender file and a packed template into the program's folders, and fills a
 * list row that points at that file, so a command given the row finds real data behind it. The
 * folders are prepared before anything is written to them, and the destructor uninstalls the
 * tender modules again.
 */
#include "tests/ui/cloud/SignCommandScene.h"

#include "measure/TenderModules.h"
#include "project/util/AppPaths.h"
#include "reports/TemplatePacker.h"
#include "tests/support/ListedTender.h"
#include "tools/TenderGenerator.h"
#include "ui/cloud/TSignOnlineReportsForm.h"

#include <QDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

const QString SignCommandScene::ReportName = QStringLiteral("工程量清单汇总表");

SignCommandScene::SignCommandScene()
{
    PrepareTenderFolders();
    InstallTenderModules();
    TenderSpec spec;
    spec.bills = 160;
    spec.seed = 43;
    spec.periods = 3;
    spec.auditRounds = 1;
    writeTenderFile(GetProjectsPath() + QStringLiteral("二标段.tdr"), spec);
    m_tender.ID = 5;
    m_tender.Type = 1;
    m_tender.Name = QStringLiteral("二标段");
    m_tender.FileName = QStringLiteral("二标段.tdr");
    // Agrees with spec.periods above: the row describes the file just generated.
    m_tender.PhaseCount = 3;
    m_tender.AuditStatus = 2; // period 3 still under audit
    m_tender.WebID = 22;
    QDir().mkpath(GetReportTemplatesPath());
    PackTemplateTo(QStringLiteral(QM_CLOUD_DATA "/bills_gather.xml"), GetReportTemplatesPath() + ReportName + ".srt");
}

SignCommandScene::~SignCommandScene()
{
    UninstallTenderModules();
}

void ClickSignTemplate(TSignOnlineReportsForm& form, const QString& name)
{
    const auto found = form.tvReports->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(found.isEmpty()) << name.toStdString();
    // Scrolled into view first, because the click below goes to a position in the viewport, where
    // an item further down would not be.
    form.tvReports->scrollToItem(found.first());
    QTest::mouseClick(
        form.tvReports->viewport(), Qt::LeftButton, {}, form.tvReports->visualItemRect(found.first()).center());
}
