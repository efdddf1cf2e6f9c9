// The report engine's template model and text wrapping:
// - report.load_template: a template of 300 objects read into the model
//   (parse, key lists, band geometry), against QDomDocument::setContent of
//   the same bytes alone. Goal: at most 3.
// - report.wrap: WrapLines of 10,000 texts of 40 CJK characters into cells
//   200 pixels wide, against one horizontalAdvance of each whole text.
//   Goal: at most 5.
#include "bench/BenchReport.h"
#include "printcom/draw/PrintComDraw.h"
#include "printcom/draw/ReportFonts.h"
#include "printcom/template/TPrintComXML.h"

#include <QDomDocument>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <random>

namespace
{

// A flow list of 100 columns with their flow objects, 50 table heads and
// 50 totals: 300 objects with fonts, places and borders.
QByteArray templateOf300Objects()
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<报表模板 名称=\"基准\">\n"
                                 "<主表信息 页面信息=\"[A3][横]\" 单位=\"厘米\" 页边距=\"[1][1][1][1]\"/>\n"
                                 "<独立字段信息>\n");
    for (int i = 1; i <= 100; ++i)
        xml += QStringLiteral("<指标对象 内容=\"[名称^字段%1][ID^%1][数据类型^5]\"/>\n").arg(i);
    // Sections follow the order fields, heads, column heads, totals, flow objects. The objects
    // that point at others by ID thus come after the field or column head they name.
    xml += QStringLiteral("</独立字段信息>\n<表头信息 高度=\"2\" 层数=\"5\">\n");
    for (int i = 1; i <= 50; ++i) {
        // arg replaces the lowest numbered marker wherever it occurs, so one call fills all the %1
        // places. For i = 7 the layer is 1 + 7 % 5 = 3 and the left and right places are 70 and
        // 80, so the 50 heads spread over five layers and ten places.
        xml += QStringLiteral("<表头信息 内容=\"[名称^表头%1][ID^%1][前缀^第%1项：][默认值^值][字体^宋体|12|0|400]"
                              "[对齐^左][上下层^%2|1][左右位置^%3|%4][缩放^T][精度^2]\"/>\n")
                   .arg(i)
                   .arg(1 + i % 5)
                   .arg((i % 10) * 10)
                   .arg((i % 10) * 10 + 10);
    }
    xml += QStringLiteral("</表头信息>\n<栏头信息 高度=\"1.5\" 层数=\"2\">\n");
    for (int i = 1; i <= 100; ++i) {
        // Column head i takes the span from i - 1 to i, so the 100 heads lie side by side from 0
        // to 100 without gaps or overlaps.
        xml += QStringLiteral("<栏头信息 内容=\"[名称^栏%1][ID^%1][内容^第%1栏][字体^黑体|12|0|700][对齐^中]"
                              "[上下层^1|2][左右位置^%2|%3][边框^1,0,0|1,0,0|1,0,0|1,0,0][分栏^F]\"/>\n")
                   .arg(i)
                   .arg(i - 1)
                   .arg(i);
    }
    xml += QStringLiteral("</栏头信息>\n<合计信息 高度=\"2\" 层数=\"2\">\n");
    for (int i = 1; i <= 50; ++i) {
        // Total i refers to field i. The types run through 0, 1 and 2 and the layers through 1 and
        // 2: i = 4 gives type 1, layer 1 and the span from 3 to 4.
        xml += QStringLiteral("<合计 内容=\"[名称^合计%1][ID^%1][指标ID^%1][类型^%2][上下层^%3|1][左右位置^%4|%5]"
                              "[精度^2][千分位^,][边框^1,0,0|1,0,0|1,0,0|1,0,0]\"/>\n")
                   .arg(i)
                   .arg(i % 3)
                   .arg(1 + i % 2)
                   .arg(i - 1)
                   .arg(i);
    }
    xml += QStringLiteral("</合计信息>\n<流水显示对象信息 层高=\"0.6\">\n");
    for (int i = 1; i <= 100; ++i) {
        // Flow object i names both field i and column head i, so the ID ranges of the three loops
        // have to stay equal.
        xml += QStringLiteral("<显示对象 内容=\"[名称^流水%1][指标ID^%1][表栏ID^%1][字体^宋体|10][对齐^右][精度^2]"
                              "[千分位^,][合并^F][边框^1,0,0|1,0,0|1,0,0|1,0,0]\"/>\n")
                   .arg(i);
    }
    xml += QStringLiteral("</流水显示对象信息>\n</报表模板>\n");
    // The bytes must be UTF-8, as the XML declaration at the top of the text says.
    return xml.toUtf8();
}

QStringList cjkTexts(int count, int length)
{
    // The fixed seed gives the same texts on each run, so timings of two runs compare like with
    // like.
    std::mt19937 random(20241215);
    // Both ends are included. All these code points fit in one UTF-16 unit, so one QChar is one
    // character and `length` counts characters.
    std::uniform_int_distribution<int> character(0x4E00, 0x9FA5);
    QStringList texts;
    texts.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString text;
        for (int j = 0; j < length; ++j)
            text += QChar(character(random));
        texts << text;
    }
    return texts;
}

void benchLoad()
{
    const QByteArray bytes = templateOf300Objects();
    TPrintComXML report;
    // A trial load outside the timing shows that the template really yields its flow objects. A
    // failure is only noted, and the timing still runs.
    if (!report.LoadFromStream(bytes) || report.Lists().FlowObjects.size() != 100)
        noteBench("report.load_template", "the template did not load: " + report.LastError().toStdString());
    // Writing to a volatile keeps the compiler from dropping work whose result nobody reads.
    volatile size_t sink = 0;
    const BenchTimes times = bestAlternating({ [&] {
        // A new report in each round, so its construction and destruction count as part of the
        // load.
        TPrintComXML loaded;
        loaded.LoadFromStream(bytes);
        sink = sink + loaded.Lists().ColumnHeads.size();
    } },
        { [&] {
            QDomDocument doc;
            doc.setContent(bytes);
            sink = sink + size_t(doc.documentElement().childNodes().size());
        } },
        7);
    reportBench("report.load_template", times.ours, times.base);
    noteBench("report.load_template", "goal: at most 3");
}

void benchWrap()
{
    // The texts and the font metrics are made before the timing and shared by both sides, which
    // leaves only wrapping and measuring inside it.
    const QStringList texts = cjkTexts(10000, 40);
    TFontRec font;
    font.Size = 16;
    const QFontMetricsF metrics(ReportFont(font, 16));
    // With characters about 16 pixels wide a text is some 640 pixels long, so it needs at least
    // four lines in this cell.
    const TPixelRect cell { 0, 0, 200, 400 };
    const TCellPadding padding;
    volatile qsizetype sink = 0;
    const BenchTimes times = bestAlternating({ [&] {
        qsizetype lines = 0;
        for (const QString& text : texts)
            lines += WrapLines(cell, padding, false, metrics, text).size();
        sink = sink + lines;
    } },
        { [&] {
            double width = 0;
            // Each text is measured once as a whole, without looking for line breaks; the summed
            // width goes into the sink.
            for (const QString& text : texts)
                width += metrics.horizontalAdvance(text);
            sink = sink + qsizetype(width);
        } },
        5);
    reportBench("report.wrap", times.ours, times.base);
    noteBench("report.wrap", "goal: at most 5");
}

} // namespace

int main(int argc, char** argv)
{
    // This has to come before QGuiApplication, which picks its platform plugin when constructed. A
    // value set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchLoad();
    benchWrap();
    return 0;
}
