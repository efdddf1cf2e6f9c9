// Printing a paginated report through QPrinter (into PDF files read back by
// poppler-utils) and its multi-page preview.
#include "printcom/print/TReportPrinter.h"
#include "tests/printcom/ReportFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/Shots.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace
{

// Runs pdfinfo and takes the rest of the line that starts with the field's name and a colon; a
// missing field gives an empty string. The name goes into the pattern unescaped, so it must not
// hold regular expression characters.
QString pdfField(const QString& pdf, const QString& field)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), { pdf });
    const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(field), QRegularExpression::MultilineOption);
    return line.match(info).captured(1).trimmed();
}

// Each test gets its own three-page report and a printer that writes printed.pdf into a temporary
// folder. Members are destroyed in reverse order, so the printer and the report are gone before
// the folder is deleted.
class ReportPrinter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // folder or a loaded report.
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_report.load()) << m_report.LastError().toStdString();
        m_report.fillPages(3);
        // With PDF output the job goes to a file the tests can read back, even on a machine that
        // has a real printer.
        m_printer.setOutputFormat(QPrinter::PdfFormat);
        m_printer.setOutputFileName(m_dir.filePath(QStringLiteral("printed.pdf")));
    }

    QString printed() const { return m_printer.outputFileName(); }

    QTemporaryDir m_dir;
    FlowListReport m_report;
    QPrinter m_printer { QPrinter::HighResolution };
};

TEST(PreviewLayout, PagesFitTheirCellsCentred)
{
    const TPreviewLayout layout = PreviewLayout(794, 1123, QRectF(0, 0, 1000, 700), 1, 2);
    // Cells of 500 × 700: the height binds.
    EXPECT_DOUBLE_EQ(layout.Scale, 660.0 / 1123);
    // Must stop the test here if the count is wrong, because the corners are indexed below.
    ASSERT_EQ(layout.Corners.size(), 2u);
    const double s = layout.Scale;
    // Corners are in unscaled page units, so the cell is divided by the scale. With s ≈ 0.5877 a
    // cell is about 851 × 1191 units, which puts the first page at (851 - 794) / 2 ≈ 28 and (1191
    // - 1123) / 2 ≈ 34. The second page lies one cell width further right, at about 879. The
    // tolerance of 1 absorbs rounding.
    EXPECT_NEAR(layout.Corners[0].x(), qRound((500 / s - 794) / 2), 1);
    EXPECT_NEAR(layout.Corners[0].y(), qRound((700 / s - 1123) / 2), 1);
    EXPECT_NEAR(layout.Corners[1].x(), 500 / s + qRound((500 / s - 794) / 2), 1);
    // A cell too small for a page gives no corners at all, so a caller must not index them
    // unchecked.
    EXPECT_TRUE(PreviewLayout(794, 1123, QRectF(0, 0, 30, 30), 1, 1).Corners.empty());
}

TEST_F(ReportPrinter, ScaleAndPageSizeComeFromThePrinter)
{
    m_printer.setResolution(600);
    // The scale is the printer's resolution over 96 dpi: 600 / 96 = 6.25.
    EXPECT_DOUBLE_EQ(GetPrinterScale(&m_printer), 6.25);
    EXPECT_DOUBLE_EQ(GetPrinterScale(nullptr), 1.0);
    // Unprintable margins of 100 device pixels (12 points at 600 dpi).
    m_printer.setPageMargins(QMarginsF(12, 24, 12, 12), QPageLayout::Point);
    // Offsets are device pixels divided by the scale: 100 / 6.25 = 16 on the left, and at the top
    // 24 points are 200 pixels, 200 / 6.25 = 32.
    EXPECT_EQ(GetPrinterOffsetX(&m_printer), 16);
    EXPECT_EQ(GetPrinterOffsetY(&m_printer), 32);
    EXPECT_EQ(GetPrinterOffsetX(nullptr), 0);
    EXPECT_EQ(GetPrinterPageWidth(m_report, nullptr), m_report.Settings.PageWidth);
    EXPECT_NEAR(GetPrinterPageWidth(m_report, &m_printer), 794, 1);
    EXPECT_NEAR(GetPrinterPageHeight(m_report, &m_printer), 1123, 1);
    EXPECT_EQ(m_printer.pageLayout().orientation(), QPageLayout::Portrait);

    FlowListReport wide;
    ASSERT_TRUE(wide.load(true));
    // Asking for the page size also turns the printer to the report's orientation: it was portrait
    // just above and is landscape after this call. The height is then the short side of the paper.
    EXPECT_NEAR(GetPrinterPageHeight(wide, &m_printer), 794, 1);
    EXPECT_EQ(m_printer.pageLayout().orientation(), QPageLayout::Landscape);
}

TEST_F(ReportPrinter, PageRangeIsOneJobTitledWithTheTemplate)
{
    // Both ends of the range are printed, so pages 2 to 3 give two pages in one file.
    PrintPageRange(m_report, m_printer, 2, 3);
    EXPECT_EQ(pdfField(printed(), QStringLiteral("Pages")), QStringLiteral("2"));
    EXPECT_EQ(pdfField(printed(), QStringLiteral("Title")), QStringLiteral("变更令清单"));
    // Printing must hand the report back at its normal scale and no longer marked as printing.
    EXPECT_EQ(m_report.Scaling(), 1.0);
    EXPECT_FALSE(m_report.Printing);
    const QString text = runTool(QStringLiteral("pdftotext"), { printed(), QStringLiteral("-") });
    // The title stands once on each page, so two hits show that both pages were really drawn.
    EXPECT_EQ(text.count(QStringLiteral("变更令清单")), 2);
}

TEST_F(ReportPrinter, OnePageInCopiesIsOneJobTitledWithThePage)
{
    // Prints page 3 twice; the copies come out as two pages of the same file.
    PrintPage(m_report, m_printer, 3, 2);
    EXPECT_EQ(pdfField(printed(), QStringLiteral("Pages")), QStringLiteral("2"));
    EXPECT_EQ(pdfField(printed(), QStringLiteral("Title")), QStringLiteral("标题 : 第3页"));
    // The title is built from the number alone: the report has three pages, yet 5 is accepted.
    EXPECT_EQ(PageJobTitle(m_report, 5), QStringLiteral("标题 : 第5页"));
}

TEST_F(ReportPrinter, CopiesPrintTheWholeReport)
{
    PrintCopies(m_report, m_printer, 2);
    // Two copies of three pages still read as three pages here, unlike PrintPage, whose copies are
    // pages of the file.
    EXPECT_EQ(pdfField(printed(), QStringLiteral("Pages")), QStringLiteral("3"));
}

TEST_F(ReportPrinter, LandscapeTemplatePrintsLandscapePages)
{
    FlowListReport wide;
    ASSERT_TRUE(wide.load(true));
    wide.fillPages(2);
    PrintPageRange(wide, m_printer, 1, 2);
    // A4 is 297 × 210 mm, or 842 × 595 points when turned. Only the start is compared, since
    // pdfinfo may add a paper name.
    EXPECT_TRUE(pdfField(printed(), QStringLiteral("Page size")).startsWith(QStringLiteral("842 x 595 pts")));
}

// Every print path turns the printer and sets its paper like the template
// before the first page, whatever the printer was left with.
TEST_F(ReportPrinter, EveryPrintPathTakesTheTemplatesPaperAndOrientation)
{
    FlowListReport wide;
    ASSERT_TRUE(wide.load(true)); // A4 landscape
    wide.fillPages(2);
    FlowListReport a3;
    ASSERT_TRUE(a3.load());
    // 29.7 × 42 cm is 842 × 1191 points, the size expected in the last case.
    a3.Settings.PageWidthCm = 29.7; // A3 portrait
    a3.Settings.PageHeightCm = 42;
    a3.fillPages(1);
    const struct {
        const char* path;
        FlowListReport& report;
        std::function<void()> print;
        const char* pageSize;
    } cases[] = {
        { "打印本页", wide, [&] { PrintPage(wide, m_printer, 2, 1); }, "842 x 595 pts" },
        { "打印", wide, [&] { PrintPageRange(wide, m_printer, 1, 2); }, "842 x 595 pts" },
        { "批量打印", wide, [&] { PrintCopies(wide, m_printer, 1); }, "842 x 595 pts" },
        { "A3 打印本页", a3, [&] { PrintPage(a3, m_printer, 1, 1); }, "842 x 1191 pts" },
    };
    ScriptedInteraction ui;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A5 portrait matches none of the cases, so each path has to set paper and orientation
        // itself and cannot profit from what the previous case left behind.
        m_printer.setPageSize(QPageSize(QPageSize::A5));
        m_printer.setPageOrientation(QPageLayout::Portrait);
        // Without this, a path that printed nothing would pass on the file of the case before.
        QFile::remove(printed());
        c.print();
        EXPECT_TRUE(pdfField(printed(), QStringLiteral("Page size")).startsWith(QString::fromUtf8(c.pageSize)))
            << pdfField(printed(), QStringLiteral("Page size")).toStdString();
    }
    EXPECT_TRUE(ui.messages().isEmpty());
}

// A failure while printing aborts the job and says so.
TEST_F(ReportPrinter, AFailedPrintTellsTheUserWhy)
{
    ScriptedInteraction ui;
    // Throws from the middle of drawing a page. Both calls below must catch it themselves, or the
    // exception would end the test.
    m_report.OnFlowDataPrintEvent = [](QString&, TFontRec&, int, const TPixelRect&, QPainter*) {
        throw EPrintComError(QStringLiteral("数据库连接已断开。"));
    };
    PrintPageRange(m_report, m_printer, 1, 2);
    PrintPage(m_report, m_printer, 1, 1);
    // One message per failed call, made of a fixed prefix and the exception's own text.
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Error), QStringList(2, QStringLiteral("打印失败：数据库连接已断开。")));
    EXPECT_EQ(m_report.Scaling(), 1.0);
    EXPECT_FALSE(m_report.Printing);

    // A printer that cannot start the job.
    m_report.OnFlowDataPrintEvent = nullptr;
    // The folder in this path is never created, so the output file cannot be opened.
    m_printer.setOutputFileName(m_dir.filePath(QStringLiteral("无此文件夹/printed.pdf")));
    PrintPage(m_report, m_printer, 1, 1);
    // The list still holds the two earlier errors, hence 3.
    ASSERT_EQ(ui.texts(IUserInteraction::Kind::Error).size(), 3);
    EXPECT_TRUE(ui.texts(IUserInteraction::Kind::Error).last().startsWith(QStringLiteral("打印失败：")));
}

// A report without data previews its template's layout.
TEST_F(ReportPrinter, PreviewOfAReportWithoutDataShowsTheTemplatesLayout)
{
    ScriptedInteraction ui;
    // Zero rows leave the report with zero pages, yet both calls below must draw something.
    m_report.fill(0);
    ASSERT_EQ(m_report.GetPageCount(), 0);
    // The pairs are page and page set; the one that is not 0 chooses what is shown, so both ways
    // into the preview are tried.
    for (const auto& [page, pageSet] : { std::pair { 0, 1 }, std::pair { 1, 0 } }) {
        QImage image(1000, 1200, QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            // The painter lives in its own block because it must be finished before the image is
            // saved and read.
            QPainter painter(&image);
            DrawPreview(m_report, m_printer, page, pageSet, false, painter, QRectF(0, 0, 1000, 1200));
        }
        saveShot(image, QStringLiteral("report_preview_layout_without_data"));
        int dark = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 800; ++x)
                dark += QColor(image.pixel(x, y)).lightness() < 160;
        EXPECT_GT(dark, 200) << "the title, heads and frames of the layout";
    }
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(ReportPrinter, WithoutAPrinterNothingIsPrintedAndTheUserIsTold)
{
    QPrinter nowhere; // no printer installed: Qt falls back to PDF output without a file
    if (nowhere.outputFormat() != QPrinter::PdfFormat)
        GTEST_SKIP() << "this machine has a printer";
    ScriptedInteraction ui;
    PrintCopies(m_report, nowhere, 1);
    PrintPage(m_report, nowhere, 1, 1);
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        DrawPreview(m_report, nowhere, 1, 0, false, painter, QRectF(0, 0, 100, 100));
    }
    // The image is still black, so the preview gave up before even filling its background.
    EXPECT_EQ(image.pixel(50, 50), qRgb(0, 0, 0)); // nothing drawn
    // One warning from each of the three calls: copies, single page and preview.
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Warning), QStringList(3, QStringLiteral("请先安装打印机!")));
}

// The share of the image's pixels in the rectangle that are not the
// background.
double inked(const QImage& image, const QRect& rect, QRgb background)
{
    int count = 0;
    // QRect's bottom and right are the last pixels inside, so the inclusive loops visit exactly
    // width × height pixels. The rectangle must not be empty and must lie within the image.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += image.pixel(x, y) != background;
    }
    return double(count) / (rect.width() * rect.height());
}

TEST_F(ReportPrinter, PreviewOfAPageSetShowsItsPagesSideBySide)
{
    ScriptedInteraction ui;
    m_report.SetPreviewRows(1);
    m_report.SetPreviewCols(2);
    QImage image(1000, 700, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        DrawPreview(m_report, m_printer, 0, 1, true, painter, QRectF(0, 0, 1000, 700));
    }
    saveShot(image, QStringLiteral("report_preview_pageset"));
    // Samples the margin: with the numbers of the PreviewLayout test the first page starts about
    // 17 pixels from the left and 20 from the top, so (2, 2) is background.
    const QRgb face = image.pixel(2, 2);
    EXPECT_NE(face, qRgb(0, 0, 0)); // the background was filled
    EXPECT_GT(inked(image, QRect(0, 0, 500, 700), face), 0.3); // a page in each half
    EXPECT_GT(inked(image, QRect(500, 0, 500, 700), face), 0.3);
    // Drawing the preview must leave the report's grid and scale as they were.
    EXPECT_EQ(m_report.PreviewCols(), 2);
    EXPECT_EQ(m_report.Scaling(), 1.0);
    EXPECT_TRUE(ui.messages().isEmpty());

    // Blackens the image again so that nothing from the first preview can satisfy the check below.
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        DrawPreview(m_report, m_printer, 2, 0, false, painter, QRectF(0, 0, 1000, 700));
    }
    saveShot(image, QStringLiteral("report_preview_page"));
    EXPECT_EQ(image.pixel(2, 2), qRgb(255, 255, 255));
}

} // namespace
