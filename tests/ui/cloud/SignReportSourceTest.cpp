#include "ui/cloud/TSignOnlineReportsForm.h"
#include "ui/cloud/TSignReportSource.h"

#include "exchange/cloud/TPHPWeb.h"
#include "measure/TenderModules.h"
#include "platform/ProgramFolder.h"
#include "printcom/template/TPrintCom.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "reports/TMemoryReportManager.h"
#include "reports/TReportArchiver.h"
#include "reports/TReportConfig.h"
#include "reports/TTemplateManager.h"
#include "reports/TemplatePacker.h"
#include "reports/memory/MemoryReportProgram.h"
#include "tests/reports/CancelledTenderPickers.h"
#include "tests/support/ListedTender.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/Shots.h"
#include "tests/ui/cloud/SignCommandScene.h"
#include "tools/TenderGenerator.h"
#include "tools/webstandin/WebStandIn.h"
#include "ui/cloud/TPrintComRenderer.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace
{

const QString kReportName = QStringLiteral("工程量清单汇总表");

// Waits at most 30 seconds and returns standard output alone. A tool that is missing gives an
// empty text, which the callers' searches then report as a failure.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A generated tender of two periods opened for its reports at period 2, the
// program's report machinery over it, and a template folder holding one
// template of the bills gathered by number (data type 7), packed as the
// program ships its templates.
class SignRealReport : public ::testing::Test
{
protected:
    // Order matters: the folders exist before the tender file is written, the file before the
    // tender is opened from it, and the template is packed before the manager is made over its
    // folder. The source comes after all of these because it is built from them.
    void SetUp() override
    {
        PrepareTenderFolders();
        InstallTenderModules();
        TenderSpec spec;
        spec.bills = 240;
        spec.seed = 41;
        spec.periods = 2;
        spec.auditRounds = 1;
        writeTenderFile(GetProjectsPath() + QStringLiteral("一标段.tdr"), spec);
        // Names the file just written; WebID 22 is the cloud tender number that the window is also
        // given in openWindow().
        TTenderListRecord record;
        record.ID = 1;
        record.Name = QStringLiteral("一标段");
        record.FileName = QStringLiteral("一标段.tdr");
        record.WebID = 22;
        tender = std::make_unique<TProjectData>();
        tender->OpenForReport(record, 2);

        folder = programFolder() + QStringLiteral("ReportTemplates/");
        QDir().mkpath(folder);
        PackTemplateTo(QStringLiteral(QM_CLOUD_DATA "/bills_gather.xml"), folder + kReportName + ".srt");
        templates = std::make_unique<TTemplateManager>(folder);
        config = std::make_unique<TReportConfig>(programFolder() + QStringLiteral("Report.ini"));
        RegisterProgramReportModules(reports);
        source = std::make_unique<TSignReportSource>(*tender, reports, *config, templates.get());

        FreePHPWeb();
        ASSERT_TRUE(standIn.start());
        standIn.writeCloudIni(programFolder() + QStringLiteral("Cloud.ini"));
        PHPWeb().SetUser(7, QStringLiteral("张工"));
    }
    void TearDown() override
    {
        standIn.stop();
        FreePHPWeb();
        // The source goes before the tender it was made over, and the modules are uninstalled once
        // the tender is gone.
        source.reset();
        tender.reset();
        UninstallTenderModules();
    }

    std::unique_ptr<TSignOnlineReportsForm> openWindow() { return openWindow(*templates, *source, kReportName); }
    // The window over the list of templates, laid out by the source, the
    // named report shown.
    std::unique_ptr<TSignOnlineReportsForm> openWindow(
        TTemplateManager& list, TSignReportSource& from, const QString& shown)
    {
        auto form = std::make_unique<TSignOnlineReportsForm>(PHPWeb());
        // Project 11, cloud tender 22, period 2: the last two come back as the "tender" and
        // "phaseno" fields of the request.
        form->Init({ 11, 22, 2 }, SignTemplatesOf(list), from.Opener());
        form->SetSignMode();
        form->show();
        const auto found = form->tvReports->findItems(shown, Qt::MatchExactly | Qt::MatchRecursive);
        // A name that is not in the list leaves the selection as it was, and the click handler
        // runs all the same; callers notice by the page count.
        if (!found.isEmpty())
            form->tvReports->setCurrentItem(found.first());
        form->tvReportsClick();
        return form;
    }

    // Members are destroyed from the bottom up, so the source goes before the managers and the
    // tender above it.
    ScriptedInteraction ui;
    WebStandIn standIn;
    std::unique_ptr<TProjectData> tender;
    QString folder;
    std::unique_ptr<TTemplateManager> templates;
    std::unique_ptr<TReportConfig> config;
    TMemoryReportManager reports;
    std::unique_ptr<TSignReportSource> source;
};

TEST_F(SignRealReport, TheTemplateIsLaidOutOverTheTendersBillsAndSigned)
{
    auto form = openWindow();
    ASSERT_TRUE(ui.texts(IUserInteraction::Kind::Info).isEmpty())
        << ui.texts(IUserInteraction::Kind::Info).join(u'\n').toStdString();
    ASSERT_GE(form->PageCount(), 2) << "the generated ledger fills more than a page";
    // Showing the report also made its template the manager's current one; the test on cancelling
    // relies on this to see that the choice is kept.
    EXPECT_EQ(templates->Current, templates->GetTemplate(0));
    EXPECT_EQ(form->lblPages->text(), QStringLiteral("1/%1").arg(form->PageCount()));

    // The engine's rows are the memory report's rows of the tender.
    const std::unique_ptr<IReportRenderer> opened = source->Open(*templates->GetTemplate(0), false);
    auto* renderer = dynamic_cast<TPrintComRenderer*>(opened.get());
    ASSERT_TRUE(renderer);
    const TFieldRec* code = renderer->Report().FindFieldByID(1);
    ASSERT_TRUE(code);
    // More than 30 of the 240 generated bills have to arrive as rows, so a layout over a few
    // sample rows would not pass.
    EXPECT_GT(code->ValueCount, 30);
    EXPECT_FALSE(code->Values.first().toString().isEmpty());
    saveShot(*form, QStringLiteral("sign_window_real_report"));
    form->btnNextClick();
    saveShot(*form, QStringLiteral("sign_window_real_report_page2"));

    form->pbGenerateClick();
    const WebStandIn::Request& sent = standIn.requests().last();
    ASSERT_EQ(sent.path, QStringLiteral("sign/create"));
    EXPECT_EQ(sent.field(QStringLiteral("name")), kReportName);
    EXPECT_EQ(sent.field(QStringLiteral("tender")), QStringLiteral("22"));
    EXPECT_EQ(sent.field(QStringLiteral("phaseno")), QStringLiteral("2"));
    EXPECT_EQ(sent.field(QStringLiteral("widhei")), QStringLiteral("210_297"));
    QByteArray pdf;
    // The upload carries the report twice: the PDF is kept for the checks below, and the page
    // images have to begin with "PK", the signature of a zip file.
    for (const WebStandIn::Part& part : sent.parts) {
        if (part.name == QLatin1String("upspdf"))
            pdf = part.data;
        if (part.name == QLatin1String("upfile")) {
            EXPECT_TRUE(part.data.startsWith("PK")) << "the pages go as a zip";
        }
    }
    const QString pdfFile = programFolder() + QStringLiteral("sent.pdf");
    QFile file(pdfFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    file.close();
    // The PDF has to have as many pages as the window shows, so a page lost on the way to the
    // service is noticed.
    EXPECT_TRUE(run(QStringLiteral("pdfinfo"), { pdfFile })
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(form->PageCount()))));
    const QString text = run(QStringLiteral("pdftotext"), { pdfFile, QStringLiteral("-") });
    // (The CJK face maps a few characters of the title to radicals in the
    // PDF's text layer, so a column head is looked for.)
    EXPECT_TRUE(text.contains(QStringLiteral("清单编号"))) << text.left(400).toStdString();
    EXPECT_EQ(standIn.signs().last().name, kReportName);
    EXPECT_TRUE(form->lblAlreadyUpload->isVisible());
}

TEST_F(SignRealReport, ATemplateWhoseDocumentCannotBeReadShowsNoReport)
{
    // Only the header record: the enciphered document is missing.
    QFile broken(folder + kReportName + ".srt");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The header text comes from the manager that read the intact file in SetUp, so the template
    // is still listed under its name and the failure comes when it is opened.
    broken.write(SrtFile::MakeHeader(templates->GetTemplate(0)->HeaderText));
    broken.close();
    auto form = openWindow();
    EXPECT_EQ(form->PageCount(), 0);
    EXPECT_TRUE(ui.texts(IUserInteraction::Kind::Info).contains(QStringLiteral("报表无数据,请选择其他报表。")));
    // With no page to turn to, the page controls are hidden as well.
    EXPECT_FALSE(form->pnlPageControl->isVisible());
}

// 取消 in the tender picker of a form of several tenders (its gather's
// picker or the tender selection of its data set) lays nothing out and says
// nothing: the report shown before stays, its template selected, and it is
// the one sent; with none shown before, none is shown.
TEST_F(SignRealReport, CancellingTheTenderPickerOfAFormOfSeveralTendersKeepsTheReportShown)
{
    // Counts how often a tender picker was asked for, and answers each with 取消.
    const CancelledTenderPickers pickers(reports);
    // The shipped forms, laid out by a source made with the gather controls.
    TTemplateManager shipped(QStringLiteral(QM_SHIPPED_DIR "/ReportTemplates/"));
    TSignReportSource gathering(*tender, reports, *config, &shipped);
    // The window opens straight on a form of several tenders, so the cancel happens with no report
    // shown before it: one picker, no message and no pages.
    auto form = openWindow(shipped, gathering, QStringLiteral("项目工程量清单汇总表"));
    EXPECT_EQ(pickers.calls, 1);
    for (const ScriptedInteraction::Message& message : ui.messages())
        ADD_FAILURE() << "said after 取消: " << message.text.toStdString();
    EXPECT_EQ(form->PageCount(), 0);
    EXPECT_FALSE(form->pnlPageControl->isVisible());

    // From here on there is a report to fall back to, an ordinary ledger form that needs no
    // picker.
    const QString shown = QStringLiteral("0号台账工程量清单");
    ClickSignTemplate(*form, shown);
    ASSERT_TRUE(ui.messages().isEmpty()) << ui.messages().first().text.toStdString();
    const int pages = form->PageCount();
    ASSERT_GT(pages, 0);
    const TTemplateNode* shownTemplate = shipped.Current;
    // Moves off the first page where there is another, so a cancelled form that laid the old
    // report out again from page 1 would show in the label.
    form->btnNextClick();
    const QString page = form->lblPages->text();

    QStringList forms;
    // Goes through the shipped forms of category "07" one after the other in the same window, so
    // each cancel starts from the state the last one left.
    for (int i = 0; i < shipped.GetCount(); ++i) {
        const TTemplateNode& node = *shipped.GetTemplate(i);
        if (node.Category != QStringLiteral("07"))
            continue;
        SCOPED_TRACE(node.Name.toStdString());
        forms << node.Name;
        ui.clear();
        // Compared with the count before the click, because the counter runs on over all the
        // forms.
        const int asked = pickers.calls;
        ClickSignTemplate(*form, node.Name);
        EXPECT_GT(pickers.calls, asked) << "the tender picker shows";
        for (const ScriptedInteraction::Message& message : ui.messages())
            ADD_FAILURE() << "said after 取消: " << message.text.toStdString();
        for (const ScriptedInteraction::Progress& progress : ui.progress())
            EXPECT_NE(progress.what, QStringLiteral("show")) << "nothing is gathered: " << progress.text.toStdString();
        EXPECT_EQ(form->PageCount(), pages) << "the report shown before stays";
        EXPECT_EQ(form->lblPages->text(), page);
        ASSERT_NE(form->tvReports->currentItem(), nullptr);
        // The click moved the selection to the form of several tenders, so the window has to put
        // it back on the report that is still shown.
        EXPECT_EQ(form->tvReports->currentItem()->text(0), shown);
        EXPECT_EQ(shipped.Current, shownTemplate);
        EXPECT_TRUE(form->pbGenerate->isVisible());
        EXPECT_TRUE(form->pnlPageControl->isVisible());
    }
    // Makes sure the loop really met these five forms: were the category to match nothing, its
    // checks would pass without having run.
    for (const char* name : { "项目工程量清单汇总表", "项目计量支付汇总表（按标段）", "区间计量汇总表（按标段）",
             "各标段工程量清单对比表", "多标段分项工程量汇总表" })
        EXPECT_TRUE(forms.contains(QString::fromUtf8(name))) << name;

    ui.clear();
    // After all the cancels the send has to take the report on view, not the form clicked last.
    QTest::mouseClick(form->pbGenerate, Qt::LeftButton);
    EXPECT_TRUE(ui.texts(IUserInteraction::Kind::Error).isEmpty());
    ASSERT_FALSE(standIn.signs().isEmpty());
    EXPECT_EQ(standIn.signs().last().name, shown);
}

} // namespace
