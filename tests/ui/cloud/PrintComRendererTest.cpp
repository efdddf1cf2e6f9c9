// The signing window over the report engine: pages of a paginated template
// drawn into the preview, cut into JPEG files and written as a PDF that
// poppler-utils reads back.
#include "ui/cloud/TPrintComRenderer.h"

#include "platform/ProgramFolder.h"
#include "printcom/template/TPrintComXML.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/Shots.h"

#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QProcess>
#include <gtest/gtest.h>

namespace
{

// The engine's change-order list template with rows of 序号, 变更令号 and
// 变更金额, paginated.
std::unique_ptr<TPrintComXML> changeOrderList(int rows)
{
    QFile file(QStringLiteral(QM_PRINTCOM_DATA "/flow_list.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    auto report = std::make_unique<TPrintComXML>();
    if (!report->LoadFromStream(file.readAll()))
        return nullptr;
    TFieldRec* serial = report->FindFieldByID(1);
    TFieldRec* codes = report->FindFieldByID(2);
    TFieldRec* amounts = report->FindFieldByID(3);
    // The lists get their length before the loop below writes them by index, so each has one entry
    // per row.
    for (TFieldRec* field : { serial, codes, amounts })
        SetValueCount(*field, rows);
    for (int i = 0; i < rows; ++i) {
        serial->Values[i] = i + 1;
        codes->Values[i] = QStringLiteral("BG-%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        // Row 40 comes to 1250.5 × 40 = 50020, the "50,020.00" the test looks for in the PDF.
        amounts->Values[i] = 1250.5 * (i + 1);
    }
    // The values are written by hand here, so the data is marked as fetched before the pages are
    // laid out over it.
    report->MarkDataFetched();
    report->Paginate();
    return report;
}

// Returns what the program wrote to standard output, waiting at most 30 seconds. A program that
// cannot start gives an empty text, so it is the caller's search for a phrase that fails.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

TEST(PrintComRenderer, EnginePagesBecomeJpegFilesAndAPdf)
{
    ScriptedInteraction ui;
    // Shown before any page is painted, as in the program.
    QLabel view;
    view.show();
    auto report = changeOrderList(40);
    ASSERT_TRUE(report);
    TPrintComRenderer renderer(std::move(report));
    ASSERT_EQ(renderer.PageCount(), 2);
    // A4 at 96 dots per inch: 210 / 25.4 × 96 = 793.7 and 297 / 25.4 × 96 = 1122.5, in whole
    // pixels.
    EXPECT_EQ(renderer.PageSizePixels(), QSize(794, 1123));

    TRenderedReportPages pages(renderer);
    EXPECT_EQ(TSignOnlineUpload::WidthHeight(pages.PageSizeMM()), QStringLiteral("210_297"));
    const QString jpeg = programFolder() + QStringLiteral("1.jpg");
    pages.RenderPageToJpeg(1, jpeg);
    QImageReader reader(jpeg);
    EXPECT_EQ(reader.size(), QSize(786, 1111));
    const QImage page = reader.read();
    int ink = 0;
    // Samples every third pixel both ways, 262 × 371 points of a 786 × 1111 page; a blank white
    // page would count none.
    for (int y = 0; y < page.height(); y += 3) {
        for (int x = 0; x < page.width(); x += 3)
            ink += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
    }
    EXPECT_GT(ink, 500) << "the engine drew the page";
    view.setPixmap(QPixmap::fromImage(page));
    view.resize(page.size());
    saveShot(view, QStringLiteral("sign_engine_page"));

    const QString pdf = programFolder() + QStringLiteral("report.pdf");
    pages.ExportAllPages(pdf);
    const QString info = run(QStringLiteral("pdfinfo"), { pdf });
    // The word boundary keeps a count such as 20 from matching.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 842"))))
        << info.toStdString();
    // Reading starts at page 2, so finding the last row's amount shows that the rows ran on to
    // that page; "-" sends the text to standard output, where run() picks it up.
    const QString text
        = run(QStringLiteral("pdftotext"), { QStringLiteral("-f"), QStringLiteral("2"), pdf, QStringLiteral("-") });
    EXPECT_TRUE(text.contains(QStringLiteral("50,020.00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("变更令清单"))) << text.toStdString();
}
