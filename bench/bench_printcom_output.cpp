// Output of laid-out report pages:
// - report.xlsx: 10,000 rows of 6 text cells on one sheet (250 pages of 40
//   rows, each with a merged heading) written by ExportPagesToXlsx from the
//   output data, against libxlsxwriter writing the same cells, row heights
//   and merges in a bare loop. Goal: at most 1.5.
// - report.xlsx_20k: the same export of 20,000 rows against that of 10,000.
//   Goal: at most 2.2.
#include "bench/BenchReport.h"
#include "printcom/TPrintComOutputData.h"
#include "printcom/XlsxPagesWriter.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <xlsxwriter.h>

namespace
{

constexpr int kRowsPerPage = 40;
constexpr int kColumns = 6;
constexpr int kRowHeight = 24;
constexpr int kColumnWidth = 110;
constexpr int kLeft = 60;
constexpr int kTop = 60;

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
    const int pages = (rows + kRowsPerPage - 1) / kRowsPerPage;
    for (int p = 0; p < pages; ++p) {
        data.AddPage(p + 1);
        data.AddCell(nullptr, p, QStringLiteral("工程量清单 第%1页").arg(p + 1),
            { kLeft, kTop - 40, kLeft + kColumns * kColumnWidth, kTop }, heading, show, {}, 4, padding);
        for (int r = 0; r < kRowsPerPage && p * kRowsPerPage + r < rows; ++r) {
            const int row = p * kRowsPerPage + r;
            const int top = kTop + r * kRowHeight;
            for (int c = 0; c < kColumns; ++c) {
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
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "全部页");
    lxw_format* format = workbook_add_format(book);
    format_set_border(format, LXW_BORDER_THIN);
    lxw_format* headingFormat = workbook_add_format(book);
    format_set_bold(headingFormat);
    for (int c = 0; c < kColumns; ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), 13.8, nullptr);
    int sheetRow = 0;
    for (int row = 0; row < rows; ++row) {
        if (row % kRowsPerPage == 0) {
            worksheet_set_row(sheet, lxw_row_t(sheetRow), 30, nullptr);
            const QByteArray title = QStringLiteral("工程量清单 第%1页").arg(row / kRowsPerPage + 1).toUtf8();
            worksheet_merge_range(
                sheet, lxw_row_t(sheetRow), 0, lxw_row_t(sheetRow), kColumns - 1, title.constData(), headingFormat);
            ++sheetRow;
        }
        worksheet_set_row(sheet, lxw_row_t(sheetRow), 18, nullptr);
        for (int c = 0; c < kColumns; ++c)
            worksheet_write_string(
                sheet, lxw_row_t(sheetRow), lxw_col_t(c), cellText(row, c).toUtf8().constData(), format);
        ++sheetRow;
    }
    workbook_close(book);
}

void benchXlsx()
{
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.xlsx"));
    const QString bare = dir.filePath(QStringLiteral("bare.xlsx"));
    TPrintComOutputData rows10k, rows20k;
    fillPages(rows10k, 10000);
    fillPages(rows20k, 20000);
    const BenchTimes times
        = bestAlternating({ [&] { ExportPagesToXlsx(rows10k, QStringLiteral("A4"), true, {}, ours); } },
            { [&] { writeBare(bare, 10000); } }, 3);
    reportBench("report.xlsx", times.ours, times.base);
    noteBench("report.xlsx", "goal: at most 1.5");
    const BenchTimes scaling
        = bestAlternating({ [&] { ExportPagesToXlsx(rows20k, QStringLiteral("A4"), true, {}, ours); } },
            { [&] { ExportPagesToXlsx(rows10k, QStringLiteral("A4"), true, {}, bare); } }, 3);
    reportBench("report.xlsx_20k", scaling.ours, scaling.base);
    noteBench("report.xlsx_20k", "20,000 rows against 10,000; goal: at most 2.2");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchXlsx();
    return 0;
}
