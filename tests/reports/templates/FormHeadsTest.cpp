// The heads of the shipped forms as a user prints them: the period summary
// (计量支付汇总表) carries the number, deadline and round of the other main
// payment forms, and forms that need no period print no period or round
// line for a tender without an open period. The forms are written as PDF
// and read back by poppler; a PNG of the summary's head goes under
// build/shots/.
#include "printcom/output/TReportPdf.h"
#include "printcom/template/TPrintComXML.h"
#include "project/properties/TProjProperties.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/tender/TStaffData.h"
#include "reports/TMemoryReportManager.h"
#include "reports/TReportArchiver.h"
#include "reports/TReportPrepare.h"
#include "reports/TTemplateNode.h"
#include "reports/memory/MemoryReportProgram.h"
#include "tests/reports/memory/ReportTenderFixture.h"
#include "tests/reports/templates/TemplateCheck.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

namespace
{

class FormHeads : public ReportTender
{
protected:
    // The shipped form laid out for the tender as the report window shows
    // it (its report tables prepared); its text as pdftotext reads the PDF
    // the engine writes.
    QString printedText(TProjectData& tender, const QString& name)
    {
        TMemoryReportManager manager;
        RegisterProgramReportModules(manager);
        TReportPrepare prepare(tender);
        TemplateCheckContext context { tender, manager, prepare, ui };
        const QString file = QStringLiteral(QM_PACKED_TEMPLATES "/") + name + QStringLiteral(".srt");
        TReportArchiver archiver;
        archiver.OpenArchive(file);
        EXPECT_EQ(
            CheckTemplate(archiver.ExtractDocument(), TTemplateNode(file).HeaderText, context, report), QStringList());
        const QString pdf = scratch.filePath(name + QStringLiteral(".pdf"));
        EXPECT_TRUE(SaveReportPdf(report, pdf, 1, report.GetPageCount()));
        return runTool(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    }

    // The top of page 1 (title, head and column heads) as build/shots/<name>.png.
    QImage shootHead(const QString& name)
    {
        QImage page(report.Settings.PageWidth, report.Settings.PageHeight, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        EXPECT_GT(report.DrawPage(1, painter), 0);
        painter.end();
        const QImage head = page.copy(0, 0, page.width(), page.height() * 2 / 7);
        QDir().mkpath(QStringLiteral(QM_SHOTS_DIR));
        EXPECT_TRUE(head.save(QStringLiteral(QM_SHOTS_DIR "/") + name + QStringLiteral(".png")));
        return head;
    }

    TPrintComXML report;
};

// The text after a label (编号 not that of 合同编号) up to the next wide gap
// on the line, or a note.
QString valueAfter(const QString& text, const QString& label)
{
    const QRegularExpression pattern(
        QStringLiteral("(?<!合同)") + QRegularExpression::escape(label) + QStringLiteral("(\\S*(?: \\S+)*)"));
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(1) : QStringLiteral("no ") + label;
}

const char* const kPeriodlessForms[] = { "0号台账清单分解表", "0号台账工程量清单" };

TEST_F(FormHeads, APaymentSummaryHeadsLikeTheCertificate)
{
    auto tender = openTender();
    tender->Properties().Contract().DealIndex = QStringLiteral("YJ3");
    tender->Properties().SetDeadline(QStringLiteral("2026-11-25"));
    tender->PrepareReportData(true);
    const QString certificate = printedText(*tender, QStringLiteral("中期支付证书"));
    const QString summary = printedText(*tender, QStringLiteral("计量支付汇总表"));
    shootHead(QStringLiteral("template_计量支付汇总表_head"));
    const QString round = tender->StaffData().RoundText(tender->PhaseIndex(), tender->PhaseData().StageIndex());
    ASSERT_FALSE(round.isEmpty());
    EXPECT_EQ(valueAfter(summary, QStringLiteral("审核：")), round) << summary.left(1500).toStdString();
    EXPECT_EQ(valueAfter(summary, QStringLiteral("审核：")), valueAfter(certificate, QStringLiteral("审核：")));
    EXPECT_EQ(valueAfter(summary, QStringLiteral("截止日期：")), QStringLiteral("2026-11-25"));
    EXPECT_EQ(valueAfter(summary, QStringLiteral("截止日期：")), valueAfter(certificate, QStringLiteral("截止日期：")));
    EXPECT_EQ(valueAfter(summary, QStringLiteral("编号：")), QStringLiteral("YJ3-HZ-03"));
    EXPECT_EQ(valueAfter(summary, QStringLiteral("合同编号：")), QStringLiteral("YJ3"));
    EXPECT_EQ(valueAfter(summary, QStringLiteral("期数：")), QStringLiteral("3"));
    EXPECT_TRUE(summary.contains(QStringLiteral("单位：元")));
}

// Without a contract number the summary's number is its letters and the
// period's, "HZ-03" for period 3: a text, printed as it stands.
TEST_F(FormHeads, APaymentSummaryWithoutContractNumberKeepsItsNumbersZero)
{
    auto tender = openTender();
    tender->Properties().Contract().DealIndex.clear();
    tender->PrepareReportData(true);
    const QString summary = printedText(*tender, QStringLiteral("计量支付汇总表"));
    EXPECT_EQ(valueAfter(summary, QStringLiteral("编号：")), QStringLiteral("HZ-03"))
        << summary.left(1500).toStdString();
}

TEST_F(FormHeads, FormsWithoutPeriodPrintNoPeriodOrRoundLineWhenNoneIsOpen)
{
    auto tender = openTender(0, false);
    ASSERT_EQ(tender->PhaseIndex(), 0);
    tender->PrepareReportData(true);
    for (const char* name : kPeriodlessForms) {
        SCOPED_TRACE(name);
        const QString text = printedText(*tender, QString::fromUtf8(name));
        EXPECT_TRUE(text.contains(QStringLiteral("建设项目名称："))) << text.left(800).toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("期数"))) << text.left(800).toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("审核："))) << text.left(800).toStdString();
    }
}

TEST_F(FormHeads, FormsWithoutPeriodPrintTheOpenPeriodAndRound)
{
    auto tender = openTender();
    tender->PrepareReportData(true);
    const QString round = tender->StaffData().RoundText(tender->PhaseIndex(), tender->PhaseData().StageIndex());
    for (const char* name : kPeriodlessForms) {
        SCOPED_TRACE(name);
        const QString text = printedText(*tender, QString::fromUtf8(name));
        EXPECT_EQ(valueAfter(text, QStringLiteral("期数：")), QStringLiteral("3")) << text.left(800).toStdString();
        EXPECT_EQ(valueAfter(text, QStringLiteral("审核：")), round);
    }
}

} // namespace
