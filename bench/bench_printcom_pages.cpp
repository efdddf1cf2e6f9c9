// The report engine's page plan and page drawing:
// - report.paginate: Paginate of 10,000 flow rows with two group objects,
//   against one loop that sums the same values group by group. Goal: at
//   most 3.
// - report.render: every page of 10,000 rows × 4 columns drawn on a QImage,
//   against QPainter::drawText of the same strings at the same places.
//   Goal: at most 2.
#include "bench/BenchReport.h"
#include "printcom/draw/ReportFonts.h"
#include "printcom/template/TPrintComXML.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace
{

constexpr int kRows = 10000;

// Fields have the IDs 1 to 4 and column heads 11 to 14; flow object i joins field i + 1 to head 11
// + i. `grouped` adds the two group objects for the pagination, and without it the pages hold
// plain rows.
QByteArray flowTemplate(bool grouped)
{
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<报表模板 名称=\"基准\">\n"
        "<主表信息 页面信息=\"[A4][纵]\" 单位=\"厘米\" 页边距=\"[1][1][1][1]\" 数据库信息=\"[驱动^5]\"/>\n"
        "<查询语句><流水查询对象 SQL语句=\"x\">"
        "<指标对象 内容=\"[名称^编号][ID^1][数据类型^8]\"/><指标对象 内容=\"[名称^章][ID^2][数据类型^8]\"/>"
        "<指标对象 内容=\"[名称^节][ID^3][数据类型^8]\"/><指标对象 内容=\"[名称^金额][ID^4][数据类型^5]\"/>"
        "</流水查询对象></查询语句>\n<栏头信息 高度=\"1\" 层数=\"1\">\n");
    const QString names[4]
        = { QStringLiteral("编号"), QStringLiteral("章"), QStringLiteral("节"), QStringLiteral("金额") };
    for (int i = 0; i < 4; ++i) {
        // Each head takes a quarter of the width: 0 to 25, 25 to 50, 50 to 75 and 75 to 100.
        xml += QStringLiteral("<栏头信息 内容=\"[名称^%1][ID^%2][内容^%1][上下层^1|1][左右位置^%3|%4]"
                              "[边框^1,0,0|1,0,0|1,0,0|1,0,0]\"/>\n")
                   .arg(names[i])
                   .arg(11 + i)
                   .arg(i * 25)
                   .arg(i * 25 + 25);
    }
    xml += QStringLiteral("</栏头信息>\n<流水显示对象信息 层高=\"0.6\">\n");
    for (int i = 0; i < 4; ++i) {
        // Only the last column, the amount, is right-aligned and gets precision and thousands
        // settings. For the others %5 becomes an empty string, so the attribute simply goes on.
        xml += QStringLiteral("<显示对象 内容=\"[名称^%1][指标ID^%2][表栏ID^%3][合并^F][对齐^%4]%5"
                              "[边框^1,0,0|1,0,0|1,0,0|1,0,0]\"/>\n")
                   .arg(names[i])
                   .arg(i + 1)
                   .arg(11 + i)
                   .arg(i == 3 ? QStringLiteral("右") : QStringLiteral("左"))
                   .arg(i == 3 ? QStringLiteral("[精度^2][千分位^,]") : QString());
    }
    if (grouped) {
        // Both objects sum field 4. The first closes a group when field 2 changes, the second when
        // field 3 does.
        xml += QStringLiteral(
            "<分组汇总对象 内容=\"[名称^章计][ID^1][判断指标ID^2][汇总指标ID^4][分组内容^章小计]\"/>\n"
            "<分组汇总对象 内容=\"[名称^节计][ID^2][判断指标ID^3][汇总指标ID^4][分组内容^节小计]\"/>\n");
    }
    xml += QStringLiteral("</流水显示对象信息>\n</报表模板>\n");
    return xml.toUtf8();
}

void fillRows(TPrintCom& report)
{
    TFieldRec* fields[4];
    for (int i = 0; i < 4; ++i) {
        fields[i] = report.FindFieldByID(i + 1);
        // The value list has to have its full length before the loop below writes to it by index.
        SetValueCount(*fields[i], kRows);
    }
    for (int r = 0; r < kRows; ++r) {
        // Row 1049 gets "210-50", chapter 2 and section 21. Chapters change every 1,000 rows and
        // sections every 50, and section numbers do not start again in a new chapter. That makes
        // 10 chapter runs and 200 section runs.
        fields[0]->Values[r] = QStringLiteral("%1-%2").arg(200 + r / 100).arg(r % 100 + 1);
        fields[1]->Values[r] = QStringLiteral("第%1章").arg(r / 1000 + 1);
        fields[2]->Values[r] = QStringLiteral("第%1节").arg(r / 50 + 1);
        fields[3]->Values[r] = 1234.5 + r;
    }
}

void benchPaginate()
{
    TPrintComXML report;
    if (!report.LoadFromStream(flowTemplate(true)))
        noteBench("report.paginate", "the template did not load: " + report.LastError().toStdString());
    fillRows(report);
    // The baseline's field pointers are looked up once here, outside the timed loop.
    const TFieldRec* chapter = report.FindFieldByID(2);
    const TFieldRec* section = report.FindFieldByID(3);
    const TFieldRec* amount = report.FindFieldByID(4);
    volatile double sink = 0;
    // MarkDataFetched is handed over beside Paginate as a separate function. The baseline needs no
    // such partner, as it only reads the values.
    const BenchTimes times = bestAlternating({ [&] { report.Paginate(); }, [&] { report.MarkDataFetched(); } }, { [&] {
        double sums[2] = { 0, 0 };
        double closed = 0;
        const TFieldRec* judges[2] = { chapter, section };
        for (int r = 0; r < kRows; ++r) {
            const double value = amount->Values.at(r).toDouble();
            // Sections (g = 1) are handled before the chapters that contain them.
            for (int g = 1; g >= 0; --g) {
                // Row 0 has no row before it to compare with. When the value changes, the finished
                // sum is put away before this row's amount is added, so the row opens the new
                // group. At row 50 the section sum put away is 62950, while the chapter sum runs
                // on.
                if (r > 0 && judges[g]->Values.at(r) != judges[g]->Values.at(r - 1)) {
                    closed += sums[g];
                    sums[g] = 0;
                }
                sums[g] += value;
            }
        }
        // The last section and the last chapter meet no further change, so their sums are added
        // here.
        sink = sink + closed + sums[0] + sums[1];
    } },
        7);
    // One layout row is expected for each flow row, plus a total for each of the 10 chapters and
    // 200 sections: 10,210. Another count means that the pagination did different work from the
    // baseline, and it is noted.
    if (report.Plan().RowLayout.size() != size_t(kRows + 10 + 200))
        noteBench("report.paginate", "unexpected layout rows: " + std::to_string(report.Plan().RowLayout.size()));
    reportBench("report.paginate", times.ours, times.base);
    noteBench("report.paginate", "goal: at most 3");
}

// What the pages show, as the output data gets it.
struct Collect : TPageCellSink {
    void AddCell(const TPageCell& cell) override { cells.push_back(cell); }
    // Moving the vector into `pages` leaves `cells` empty, so the next page starts with none of
    // this page's cells.
    void EndPage(int, int) override { pages.push_back(std::move(cells)); }
    std::vector<TPageCell> cells;
    std::vector<std::vector<TPageCell>> pages;
};

void benchRender()
{
    TPrintComXML report;
    if (!report.LoadFromStream(flowTemplate(false)))
        noteBench("report.render", "the template did not load: " + report.LastError().toStdString());
    fillRows(report);
    // The order matters: values first, then the mark, then the plan, from which the page count and
    // the drawing below take their pages.
    report.MarkDataFetched();
    report.Paginate();
    const int pages = report.GetPageCount();
    Collect collect;
    // The cells are recorded before the timing, so the baseline draws ready texts at known places
    // and pays nothing for layout.
    for (int page = 1; page <= pages; ++page)
        report.DrawPage(page, TDrawMode::OutputData, collect);
    // One image serves all pages on both sides, which keeps its allocation out of the times.
    QImage image(report.Settings.PageWidth, report.Settings.PageHeight, QImage::Format_RGB32);
    TFontRec font;
    const QFont qfont = ReportFont(font, font.Size);
    const BenchTimes times = bestAlternating({ [&] {
        for (int page = 1; page <= pages; ++page) {
            image.fill(Qt::white);
            // The painter lives only for this page, so it has ended before the image is filled for
            // the next one.
            QPainter painter(&image);
            report.DrawPage(page, painter);
        }
    } },
        { [&] {
            for (const auto& cells : collect.pages) {
                image.fill(Qt::white);
                QPainter painter(&image);
                painter.setFont(qfont);
                // Given a point, drawText puts the left end of the text's baseline there, without
                // wrapping or aligning. The text starts 2 pixels inside the cell and stands 4
                // above its bottom.
                for (const TPageCell& cell : cells)
                    painter.drawText(QPoint(cell.Rect.Left + 2, cell.Rect.Bottom - 4), cell.Text);
            }
        } },
        3);
    noteBench("report.render", std::to_string(pages) + " pages");
    reportBench("report.render", times.ours, times.base);
    noteBench("report.render", "goal: at most 2");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object must exist before the benchmarks, since fonts and text drawing depend
    // on it.
    QGuiApplication app(argc, argv);
    benchPaginate();
    benchRender();
    return 0;
}
