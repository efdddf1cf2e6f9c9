// Output of laid-out report pages:
// - report.pdf: 100 pages of the flow-list test template written as a PDF
//   file, against drawing the same pages on QImages of the page's size.
//   Goal: at most 3.
// - report.xlsx: 10,000 rows of 6 text cells on one sheet (250 pages of 40
//   rows, each with a merged heading) written by ExportPagesToXlsx from the
//   output data, against libxlsxwriter writing the same cells, row heights
//   and merges in a bare loop. Goal: at most 1.5.
// - report.xlsx_20k: the same export of 20,000 rows against that of 10,000.
//   Goal: at most 2.2.
#include "bench/BenchReport.h"
#include "printcom/output/TPrintComOutputData.h"
#include "printcom/output/TReportPdf.h"
#include "printcom/output/XlsxPagesWriter.h"
#include "printcom/template/TPrintComXML.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <xlsxwriter.h>

namespace
{

// The grid these constants give is 6 * 110 = 660 wide, from x 60 to 720, and 40 * 24 = 960 high,
// from y 60 to 1020.
constexpr int kRowsPerPage = 40;
constexpr int kColumns = 6;
constexpr int kRowHeight = 24;
constexpr int kColumnWidth = 110;
constexpr int kLeft = 60;
constexpr int kTop = 60;

// The text depends on row and column alone, so the report pages and the bare writer get the same
// cells. Row 31 gives "401-31" in column 0, and row 10 gives "140.00" in column 3 (137 + 3).
QString cellText(int row, int col)
{
    switch (col) {
    case 0:
        return QStringLiteral("%1-%2").arg(400 + row % 30).arg(row);
    case 1:
        return QStringLiteral("路基挖方第%1段").arg(row);
    case 2:
        return QStringLiteral("m3");
    default:
        return QString::number(row * 13.7 + col, 'f', 2);
    }
}

// The pages of a report of `rows` flow rows.
void fillPages(TPrintComOutputData& data, int rows)
{
    data.ClearPages();
    data.SetPaperSize(21.0, 29.7);
    TBorderRec lines;
    for (double& w : lines.Width)
        w = 1;
    const TShowInfoRec show;
    const TCellPadding padding;
    TFontRec heading;
    heading.Weight = 700;
    heading.Size = 20;
    const TFontRec body;
    // Rounds up, so a started page counts as a page: 10,000 rows give 250 pages, 10,001 give 251
    // and 0 give none.
    const int pages = (rows + kRowsPerPage - 1) / kRowsPerPage;
    for (int p = 0; p < pages; ++p) {
        // Page numbers start at 1, while AddCell below takes the page's index, which starts at 0.
        data.AddPage(p + 1);
        // The heading spans all six columns and ends at kTop, where the first row begins. It is
        // the cell that becomes a merge on the sheet.
        data.AddCell(nullptr, p, QStringLiteral("工程量清单 第%1页").arg(p + 1),
            { kLeft, kTop - 40, kLeft + kColumns * kColumnWidth, kTop }, heading, show, {}, 4, padding);
        // The second condition ends a last page that is not full: with 50 rows, page index 1 gets
        // only rows 40 to 49.
        for (int r = 0; r < kRowsPerPage && p * kRowsPerPage + r < rows; ++r) {
            const int row = p * kRowsPerPage + r;
            const int top = kTop + r * kRowHeight;
            for (int c = 0; c < kColumns; ++c) {
                // Each cell's right edge is exactly the next one's left edge, and likewise from
                // row to row, so the edges line up as one grid over the page.
                const int left = kLeft + c * kColumnWidth;
                data.AddCell(nullptr, p, cellText(row, c), { left, top, left + kColumnWidth, top + kRowHeight }, body,
                    show, lines, c < 2 ? 3 : 5, padding);
            }
        }
    }
}

// The same cells, heights and merges straight through libxlsxwriter.
void writeBare(const QString& path, int rows)
{
    // The sheet and the formats belong to the workbook and are not freed one by one.
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "全部页");
    lxw_format* format = workbook_add_format(book);
    format_set_border(format, LXW_BORDER_THIN);
    lxw_format* headingFormat = workbook_add_format(book);
    format_set_bold(headingFormat);
    for (int c = 0; c < kColumns; ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), 13.8, nullptr);
    // Runs ahead of `row` by one for each heading written so far. Rows 0 to 39 go to sheet rows 1
    // to 40, the second heading to 41 and row 40 to 42.
    int sheetRow = 0;
    for (int row = 0; row < rows; ++row) {
        if (row % kRowsPerPage == 0) {
            worksheet_set_row(sheet, lxw_row_t(sheetRow), 30, nullptr);
            // Held in a variable so that the pointer passed to the merge stays valid during the
            // call.
            const QByteArray title = QStringLiteral("工程量清单 第%1页").arg(row / kRowsPerPage + 1).toUtf8();
            // The last column of the range is included, hence kColumns - 1.
            worksheet_merge_range(
                sheet, lxw_row_t(sheetRow), 0, lxw_row_t(sheetRow), kColumns - 1, title.constData(), headingFormat);
            ++sheetRow;
        }
        // Heights are in points: 18 matches kRowHeight of 24 pixels at 96 dpi, as 30 above matches
        // the heading's 40 pixels.
        worksheet_set_row(sheet, lxw_row_t(sheetRow), 18, nullptr);
        for (int c = 0; c < kColumns; ++c)
            worksheet_write_string(
                sheet, lxw_row_t(sheetRow), lxw_col_t(c), cellText(row, c).toUtf8().constData(), format);
        ++sheetRow;
    }
    // Closing is what assembles and writes the file, so it belongs in the measured time. It also
    // frees the workbook, after which none of the pointers above may be used.
    workbook_close(book);
}

void benchXlsx()
{
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.xlsx"));
    const QString bare = dir.filePath(QStringLiteral("bare.xlsx"));
    TPrintComOutputData rows10k, rows20k;
    // The pages are filled before the timing, so that only the export is measured.
    fillPages(rows10k, 10000);
    fillPages(rows20k, 20000);
    const BenchTimes times
        = bestAlternating({ [&] { ExportPagesToXlsx(rows10k, QStringLiteral("A4"), true, {}, ours); } },
            { [&] { writeBare(bare, 10000); } }, 3);
    reportBench("report.xlsx", times.ours, times.base);
    noteBench("report.xlsx", "goal: at most 1.5");
    // The baseline here is our own export of half the rows. Time that grows in step with the rows
    // gives a ratio of 2; the goal leaves a tenth on top for other growth.
    const BenchTimes scaling
        = bestAlternating({ [&] { ExportPagesToXlsx(rows20k, QStringLiteral("A4"), true, {}, ours); } },
            { [&] { ExportPagesToXlsx(rows10k, QStringLiteral("A4"), true, {}, bare); } }, 3);
    reportBench("report.xlsx_20k", scaling.ours, scaling.base);
    noteBench("report.xlsx_20k", "20,000 rows against 10,000; goal: at most 2.2");
}

// The flow-list test template with rows for `pages` pages.
bool loadFlowList(TPrintComXML& report, int pages)
{
    // QM_PRINTCOM_DATA has to be a string literal from the build, since it is joined to the file
    // name at compile time.
    QFile file(QStringLiteral(QM_PRINTCOM_DATA "/flow_list.xml"));
    if (!file.open(QIODevice::ReadOnly) || !report.LoadFromStream(file.readAll()))
        return false;
    // Sizes the three fields, writes their values and then paginates, so the plan is made from the
    // new rows. The template must declare fields 1, 2 and 3.
    auto fill = [&](int rows) {
        TFieldRec* fields[3] = { report.FindFieldByID(1), report.FindFieldByID(2), report.FindFieldByID(3) };
        for (TFieldRec* field : fields)
            SetValueCount(*field, rows);
        for (int i = 0; i < rows; ++i) {
            fields[0]->Values[i] = i + 1;
            // The width of 4 is a minimum: row 0 gives "BG-0001", and row 9999 gives "BG-10000".
            fields[1]->Values[i] = QStringLiteral("BG-%1").arg(i + 1, 4, 10, QLatin1Char('0'));
            fields[2]->Values[i] = 1000.0 + i * 12.5;
        }
        report.MarkDataFetched();
        report.Paginate();
    };
    // One row is paginated first so that GetRowsPerPage can be asked of a laid-out report. The
    // second fill then takes exactly the rows for the pages wanted: 30 rows per page in one column
    // would make 3,000 rows for 100 pages.
    fill(1);
    fill(report.GetRowsPerPage() * std::max(1, report.Settings.ColumnsPerPage) * pages);
    // A template whose layout gives another page count counts as a failure, as the timed loops
    // rely on the exact number.
    return report.GetPageCount() == pages;
}

void benchPdf()
{
    TPrintComXML report;
    if (!loadFlowList(report, 100)) {
        noteBench("report.pdf", "the flow-list template did not give 100 pages");
        return;
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    const BenchTimes times = bestAlternating({ [&] { SaveReportPdf(report, pdf, 1, 100); } }, { [&] {
        for (int page = 1; page <= 100; ++page) {
            // A new QImage holds uninitialised pixels, so it is filled before drawing. The painter
            // is declared after the image and therefore ends before the image is destroyed.
            QImage image(report.Settings.PageWidth, report.Settings.PageHeight, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            report.DrawPage(page, painter);
        }
    } },
        3);
    reportBench("report.pdf", times.ours, times.base);
    noteBench("report.pdf", "goal: at most 3");
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QGuiApplication is constructed, because the platform plugin is loaded there.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchPdf();
    benchXlsx();
    return 0;
}
