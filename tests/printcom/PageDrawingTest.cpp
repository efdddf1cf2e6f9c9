// Drawing pages: the canvas page of the flow-list template, page numbers,
// grand totals, wrapped cells split across pages, the cell grid, pictures,
// chart scales, and shots of a page of each test template.
#include "printcom/TPrintComXML.h"
#include "printcom/TStatisticGraphic.h"
#include "tests/support/ScriptedInteraction.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace
{

// Pictures of the drawn pages to look at, under build/shots/.
void saveShot(const QImage& image, const QString& name)
{
    QDir().mkpath(QStringLiteral(QM_SHOTS_DIR));
    EXPECT_TRUE(image.save(QStringLiteral(QM_SHOTS_DIR "/") + name + QStringLiteral(".png")));
}

QByteArray readTemplate(const QString& name)
{
    QFile file(QStringLiteral(QM_PRINTCOM_DATA "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// The flow-list template with further sections before its end.
QByteArray flowListWith(const QString& sections, const QString& flowAttributes = {})
{
    QString xml = QString::fromUtf8(readTemplate(QStringLiteral("flow_list.xml")));
    xml.replace(QStringLiteral("</报表模板>"), sections + QStringLiteral("</报表模板>"));
    if (!flowAttributes.isEmpty())
        xml.replace(QStringLiteral("<流水显示对象信息 层高=\"0.7\">"),
            QStringLiteral("<流水显示对象信息 层高=\"0.7\" %1>").arg(flowAttributes));
    return xml.toUtf8();
}

// Records the cells of the output-data mode per page.
class RecordingSink : public TPageCellSink
{
public:
    void AddCell(const TPageCell& cell) override { cells.push_back(cell); }
    void EndPage(int pageIndex, int heightLeft) override
    {
        pages.push_back(cells);
        cells.clear();
        lastIndex = pageIndex;
        lastHeightLeft = heightLeft;
    }
    QStringList texts(int page) const
    {
        QStringList list;
        for (const TPageCell& cell : pages.at(size_t(page)))
            list << cell.Text;
        return list;
    }
    std::vector<TPageCell> cells;
    std::vector<std::vector<TPageCell>> pages;
    int lastIndex = -1;
    int lastHeightLeft = -1;
};

class PageDrawingTest : public ::testing::Test
{
protected:
    PageDrawingTest()
        : scope(ui)
    {
    }

    void load(const QByteArray& xml) { ASSERT_TRUE(report.LoadFromStream(xml)) << report.LastError().toStdString(); }
    // Flow rows of the flow-list template: 序号, 变更令号, 变更金额.
    void fillRows(int rows, const std::function<QString(int)>& code = {})
    {
        TFieldRec* serial = report.FindFieldByID(1);
        TFieldRec* codes = report.FindFieldByID(2);
        TFieldRec* amount = report.FindFieldByID(3);
        for (TFieldRec* f : { serial, codes, amount })
            SetValueCount(*f, rows);
        for (int i = 0; i < rows; ++i) {
            serial->Values[i] = i + 1;
            codes->Values[i] = code ? code(i) : QStringLiteral("BG-%1").arg(i + 1, 3, 10, QLatin1Char('0'));
            amount->Values[i] = 1000.5 * (i + 1);
        }
        report.MarkDataFetched();
        report.Paginate();
    }
    QImage render(int page)
    {
        QImage image(report.Settings.PageWidth, report.Settings.PageHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        report.DrawPage(page, painter);
        return image;
    }
    RecordingSink output()
    {
        RecordingSink sink;
        for (int page = 1; page <= report.GetPageCount(); ++page)
            report.DrawPage(page, TDrawMode::OutputData, sink);
        return sink;
    }
    static bool inkInside(const QImage& image, const TPixelRect& r)
    {
        for (int y = r.Top + 2; y < r.Bottom - 1; ++y) {
            for (int x = r.Left + 2; x < r.Right - 1; ++x) {
                if (qGray(image.pixel(x, y)) < 128)
                    return true;
            }
        }
        return false;
    }

    ScriptedInteraction ui;
    UserInteractionScope scope;
    TPrintComXML report;
};

TEST_F(PageDrawingTest, FlowListPageOneHasItsColumnHeads)
{
    load(readTemplate(QStringLiteral("flow_list.xml")));
    fillRows(40);
    ASSERT_EQ(report.GetPageCount(), 2);
    const QImage image = render(1);
    EXPECT_EQ(image.size(), QSize(794, 1123));
    for (const auto& head : report.Lists().ColumnHeads)
        EXPECT_TRUE(inkInside(image, head->Rect)) << head->Content.toStdString();
    // The last row of page 1 is drawn inside the flow band.
    const TFlowBand& flow = report.Bands.Flow;
    EXPECT_TRUE(inkInside(image, { flow.Rect.Left, flow.Rect.Bottom - 26, flow.Rect.Right, flow.Rect.Bottom }));
    EXPECT_EQ(report.DrawPage(3, *std::make_unique<QPainter>(const_cast<QImage*>(&image))), -1);
    saveShot(image, QStringLiteral("report_flow_list"));
}

TEST_F(PageDrawingTest, PageNumbersCountFromTheStartPage)
{
    load(flowListWith(
        QStringLiteral("<页码信息>"
                       "<页码 内容=\"[名称^总页][ID^1][所属区域^表尾|T|0,50,0,100][类型^0][前缀^前缀][后缀^后缀]\"/>"
                       "<页码 内容=\"[名称^页][ID^2][所属区域^表尾|T|50,100,0,100][类型^1][启始页码^10]\"/>"
                       "</页码信息>")));
    const int rows = report.Bands.Flow.RowsPerPage;
    fillRows(rows * 12);
    ASSERT_EQ(report.GetPageCount(), 12);
    const RecordingSink sink = output();
    EXPECT_TRUE(sink.texts(2).contains(QStringLiteral("前缀 12 后缀")));
    EXPECT_TRUE(sink.texts(2).contains(QStringLiteral(" 13 ")));
    EXPECT_EQ(sink.lastIndex, 11);
}

TEST_F(PageDrawingTest, GrandTotalOnlyOnTheLastPage)
{
    load(flowListWith(
        QStringLiteral("<合计信息 高度=\"1\" 层数=\"1\">"
                       "<合计 内容=\"[名称^总计][指标ID^3][类型^1][上下层^1|1][左右位置^60.125|100][精度^2]\"/>"
                       "<合计 内容=\"[名称^本页][指标ID^3][类型^0][上下层^1|1][左右位置^0|60.125][精度^2]\"/>"
                       "</合计信息>")));
    const int rows = report.Bands.Flow.RowsPerPage;
    fillRows(rows + 2);
    ASSERT_EQ(report.GetPageCount(), 2);
    const RecordingSink sink = output();
    // 1000.5 × (1 + 2 + … + n)
    const auto total = [](int n) { return QString::number(1000.5 * n * (n + 1) / 2, 'f', 2); };
    EXPECT_FALSE(sink.texts(0).contains(total(rows + 2)));
    EXPECT_TRUE(sink.texts(1).contains(total(rows + 2)));
    EXPECT_TRUE(sink.texts(0).contains(total(rows)));
    EXPECT_TRUE(sink.texts(1).contains(QString::number(1000.5 * (2 * rows + 3), 'f', 2)));
}

TEST_F(PageDrawingTest, AWrappedCellIsSplitAcrossPages)
{
    load(flowListWith({}, QStringLiteral("行高自动调整=\"是\" 调整判断指标=\"2\"")));
    int rows = 0;
    {
        TPrintComXML probe;
        ASSERT_TRUE(probe.LoadFromStream(flowListWith({})));
        rows = probe.Bands.Flow.RowsPerPage;
    }
    // Rows 0 .. R-3 take one line each; row R-2 five lines from slot R-2 on.
    fillRows(rows, [rows](int i) {
        return i == rows - 2 ? QStringLiteral("第一|第二|第三|第四|第五") : QStringLiteral("BG-%1").arg(i);
    });
    ASSERT_EQ(report.GetPageCount(), 2);
    const RecordingSink sink = output();
    EXPECT_TRUE(sink.texts(0).contains(QStringLiteral("第一|第二")));
    EXPECT_TRUE(sink.texts(1).contains(QStringLiteral("第三|第四|第五")));
}

TEST_F(PageDrawingTest, TheCellGridOfAPage)
{
    load(readTemplate(QStringLiteral("flow_list.xml")));
    fillRows(3);
    QList<int> rows;
    QList<int> columns;
    ASSERT_GT(report.CollectPageGrid(1, rows, columns), 0);
    for (const auto& head : report.Lists().ColumnHeads) {
        EXPECT_TRUE(columns.contains(head->Rect.Left));
        EXPECT_TRUE(columns.contains(head->Rect.Right));
        EXPECT_TRUE(rows.contains(head->Rect.Top));
    }
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
    EXPECT_EQ(columns.first(), report.Settings.PageRect.Left);
}

TEST_F(PageDrawingTest, AMissingPictureDrawsARedCrossAndWarnsOnce)
{
    load(flowListWith(QStringLiteral("<图形信息><图形对象 内容=\"[名称^图片][ID^1][所属区域^表题|T|0,20,0,100]"
                                     "[类型^0][图形^/nonexistent/logo.png]\"/></图形信息>")));
    const int rows = report.Bands.Flow.RowsPerPage;
    fillRows(rows * 2);
    const QImage first = render(1);
    render(2);
    EXPECT_EQ(ui.messages().size(), 1);
    const TPixelRect r = report.Lists().Shapes.front()->Rect;
    const QRgb centre = first.pixel((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    EXPECT_GT(qRed(centre), 200);
    EXPECT_LT(qGreen(centre), 80);
}

TEST_F(PageDrawingTest, TheLayoutOfATemplateWithoutPages)
{
    load(readTemplate(QStringLiteral("flow_list.xml")));
    QImage image(report.Settings.PageWidth, report.Settings.PageHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    EXPECT_GT(report.DrawPage(1, painter, 0, 0, TDrawMode::Layout), 0);
    painter.end();
    EXPECT_TRUE(inkInside(image, report.Lists().Titles.front()->Rect));
    saveShot(image, QStringLiteral("report_layout"));
}

TEST(ChartScale, AxisMaximumAndStep)
{
    const struct {
        double largest;
        int maximum;
        int step;
    } cases[] = { { 12.3, 16, 4 }, { 55, 60, 20 }, { 80, 90, 10 }, { 45, 50, 10 }, { 0, 1, 1 } };
    for (const auto& c : cases) {
        const TChartScale scale = ChartScale({ { c.largest } });
        EXPECT_EQ(scale.Maximum, c.maximum) << c.largest;
        EXPECT_EQ(scale.Step, c.step) << c.largest;
    }
    EXPECT_EQ(ChartScale({}).Maximum, 1);
}

TEST(ChartValues, CountsGrowAndOutsideReadsZero)
{
    TBarStatGraphic chart;
    chart.SetValue(1, 2, 5.0);
    EXPECT_EQ(chart.GetSeriesCount(), 2);
    EXPECT_EQ(chart.GetCategoryCount(), 3);
    EXPECT_EQ(chart.GetValue(1, 2), 5.0);
    EXPECT_EQ(chart.GetValue(0, 2), 0.0);
    EXPECT_EQ(chart.GetValue(5, 0), 0.0);
    chart.SetSeriesCount(0);
    EXPECT_EQ(chart.GetSeriesCount(), 2);
}

} // namespace

namespace
{

int colourPixels(const QImage& image, QRgb colour, int left, int right)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = std::max(0, left); x < std::min(image.width(), right); ++x)
            count += image.pixel(x, y) == colour ? 1 : 0;
    return count;
}

TEST(BarChart, TwoSeriesOverThreeCategories)
{
    TBarStatGraphic chart;
    chart.Settings.YTitle = QStringLiteral("Amount");
    chart.Settings.LegendPosition = 2;
    for (int c = 0; c < 3; ++c) {
        chart.SetValue(0, c, 10.0 + c);
        chart.SetValue(1, c, 5.0 + c);
    }
    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    chart.Draw(painter, { 0, 0, 600, 400 });
    painter.end();
    const auto& g = chart.geometry();
    EXPECT_EQ(g.Columns, 3);
    EXPECT_EQ(g.Axis.Maximum, 12);
    // Each column holds the first series in slot 1 and the second in slot 2 of four.
    const int slot = g.ColumnWidth / 4 + 1;
    for (int c = 0; c < 3; ++c) {
        const int left = g.X0 + c * g.ColumnWidth;
        EXPECT_GT(colourPixels(image, qRgb(251, 130, 0), left + slot + 1, left + 2 * slot - 1), 50) << c;
        EXPECT_EQ(colourPixels(image, qRgb(251, 130, 0), left + 2 * slot + 1, left + 3 * slot - 1), 0) << c;
        EXPECT_GT(colourPixels(image, qRgb(128, 0, 128), left + 2 * slot + 1, left + 3 * slot - 1), 50) << c;
    }
    QDir().mkpath(QStringLiteral(QM_SHOTS_DIR));
    image.save(QStringLiteral(QM_SHOTS_DIR "/report_bar_chart.png"));
}

TEST(LineChart, PointsAndLinesInTheSeriesColours)
{
    TLineStatGraphic chart;
    chart.Settings.YTitle = QStringLiteral("金额");
    chart.Settings.ShowTable = true;
    chart.SeriesNames = QStringLiteral("计划|完成");
    for (int c = 0; c < 4; ++c) {
        chart.SetValue(0, c, 20.0 + 5 * c);
        chart.SetValue(1, c, 18.0 + 7 * c);
    }
    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    chart.Draw(painter, { 0, 0, 600, 400 });
    painter.end();
    EXPECT_GT(colourPixels(image, qRgb(251, 130, 0), 0, 600), 100);
    EXPECT_GT(colourPixels(image, qRgb(128, 0, 128), 0, 600), 100);
    image.save(QStringLiteral(QM_SHOTS_DIR "/report_line_chart.png"));
}

} // namespace

namespace
{

TEST(PageSheet, WhiteSheetWithShadow)
{
    TPrintComXML report;
    report.Settings.PageWidth = 200;
    report.Settings.PageHeight = 300;
    report.SetScaling(0.5);
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPainter painter(&image);
    report.DrawPageSheet(painter, 10, 20);
    painter.end();
    EXPECT_EQ(image.pixel(60, 90), qRgb(255, 255, 255)); // inside the 100 × 150 sheet
    EXPECT_EQ(image.pixel(112, 100), qRgb(0, 0, 0)); // the right shadow, 5 wide
    EXPECT_EQ(image.pixel(60, 172), qRgb(0, 0, 0)); // the bottom shadow
    EXPECT_EQ(image.pixel(5, 5), QColor(Qt::gray).rgb());
}

// Above the table, at the right: the table foot holds the approvers' opinions.
TEST_F(PageDrawingTest, TheWatermarkStandsAtTheTopRight)
{
    load(readTemplate(QStringLiteral("flow_list.xml")));
    fillRows(1);
    const QImage plain = render(1);
    report.WatermarkOn = true;
    report.WatermarkText = QStringLiteral("仅供审核");
    const QImage marked = render(1);
    int right = 0;
    int elsewhere = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            if (plain.pixel(x, y) != marked.pixel(x, y))
                (x >= plain.width() / 2 && y < report.Bands.ColumnHead.Rect.Top ? right : elsewhere) += 1;
        }
    }
    EXPECT_GT(right, 500);
    EXPECT_EQ(elsewhere, 0);
}

} // namespace
