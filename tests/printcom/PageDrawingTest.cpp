// Drawing pages: the canvas page of the flow-list template, page numbers,
// grand totals, wrapped cells split across pages, the cell grid, pictures,
// chart scales, and shots of a page of each test template.
#include "printcom/draw/TStatisticGraphic.h"
#include "printcom/output/TReportPdf.h"
#include "printcom/template/PrintComUtils.h"
#include "printcom/template/TPrintComXML.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TextRecordingDevice.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <numeric>

namespace
{

// Pictures of the drawn pages to look at, under build/shots/.
void saveShot(const QImage& image, const QString& name)
{
    // mkpath also creates the parent folders and succeeds when the folder is already there, so a
    // test can take a shot without any setup of its own.
    QDir().mkpath(QStringLiteral(QM_SHOTS_DIR));
    // A picture that cannot be written fails the test but does not end it, so the remaining checks
    // still run.
    EXPECT_TRUE(image.save(QStringLiteral(QM_SHOTS_DIR "/") + name + QStringLiteral(".png")));
}

// Reads a template from the test data folder. If the file cannot be opened the test is marked as
// failed with the file's name, yet the function still returns, with empty bytes, and the caller
// goes on to load those.
QByteArray readTemplate(const QString& name)
{
    QFile file(QStringLiteral(QM_PRINTCOM_DATA "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// The flow-list template with further sections before its end.
QByteArray flowListWith(const QString& sections, const QString& flowAttributes = {})
{
    // The template is edited as text, not as a document tree. The tags are matched literally, so a
    // template that writes one of them differently passes through unchanged and without an error.
    QString xml = QString::fromUtf8(readTemplate(QStringLiteral("flow_list.xml")));
    xml.replace(QStringLiteral("</报表模板>"), sections + QStringLiteral("</报表模板>"));
    // The match includes the row height 0.7, so the extra attributes are added only while the
    // template's flow section opens with exactly this text.
    if (!flowAttributes.isEmpty())
        xml.replace(QStringLiteral("<流水显示对象信息 层高=\"0.7\">"),
            QStringLiteral("<流水显示对象信息 层高=\"0.7\" %1>").arg(flowAttributes));
    return xml.toUtf8();
}

// Records the cells of the output-data mode per page.
class RecordingSink : public TPageCellSink
{
public:
    // Cells are copied into the page under construction. They belong to no page until EndPage
    // arrives.
    void AddCell(const TPageCell& cell) override { cells.push_back(cell); }
    void EndPage(int pageIndex, int heightLeft) override
    {
        // Closes the page by storing the cells gathered since the last EndPage and emptying the
        // buffer. Without the clear, each later page would also contain the cells of the pages
        // before it.
        pages.push_back(cells);
        cells.clear();
        lastIndex = pageIndex;
        lastHeightLeft = heightLeft;
    }
    // The index counts from 0 in the order the pages were ended, whereas DrawPage counts from 1:
    // after a run from page 1, texts(2) holds the third page. A page that was not recorded makes
    // at() throw.
    QStringList texts(int page) const
    {
        QStringList list;
        for (const TPageCell& cell : pages.at(size_t(page)))
            list << cell.Text;
        return list;
    }
    std::vector<TPageCell> cells;
    std::vector<std::vector<TPageCell>> pages;
    // Both values start at -1, which differs from any page index, so a sink that received no page
    // can be told from one that received page 0.
    int lastIndex = -1;
    int lastHeightLeft = -1;
};

// Fixture around one report. A test loads a template, fills its three fields with fillRows, which
// also paginates, and then draws with render for pixels or output for cell texts. The order
// matters, because the page count and the drawn rows come from the pagination.
class PageDrawingTest : public ::testing::Test
{
protected:
    PageDrawingTest()
        : scope(ui)
    {
    }

    // ASSERT_TRUE leaves only this function when loading fails. The calling test continues with
    // its next line, so the recorded loader message is the first thing to read when later checks
    // fail as well.
    void load(const QByteArray& xml) { ASSERT_TRUE(report.LoadFromStream(xml)) << report.LastError().toStdString(); }
    // Flow rows of the flow-list template: 序号, 变更令号, 变更金额.
    void fillRows(int rows, const std::function<QString(int)>& code = {})
    {
        // The fields are found by the IDs the template gives them, and these same IDs appear as
        // 指标ID in the sections the tests add.
        TFieldRec* serial = report.FindFieldByID(1);
        TFieldRec* codes = report.FindFieldByID(2);
        TFieldRec* amount = report.FindFieldByID(3);
        // The value lists are sized before the loop because the rows are written by index.
        for (TFieldRec* f : { serial, codes, amount })
            SetValueCount(*f, rows);
        for (int i = 0; i < rows; ++i) {
            serial->Values[i] = i + 1;
            // Without a callback the code is padded to three digits, so row 0 reads BG-001. A
            // callback can return a text with | in it to make the row wrap.
            codes->Values[i] = code ? code(i) : QStringLiteral("BG-%1").arg(i + 1, 3, 10, QLatin1Char('0'));
            // Amounts rise in steps of 1000.5, giving 1000.5, 2001, 3001.5 and so on. Each row
            // therefore has its own figure, and the sum over n rows is 1000.5 × n × (n + 1) / 2,
            // which the total tests rely on.
            amount->Values[i] = 1000.5 * (i + 1);
        }
        // The data is marked as fetched once the values are in place, and pagination follows
        // because it lays out those values.
        report.MarkDataFetched();
        report.Paginate();
    }
    QImage render(int page)
    {
        QImage image(report.Settings.PageWidth, report.Settings.PageHeight, QImage::Format_RGB32);
        // A new QImage has undefined pixels. The white fill gives the ink and colour checks a
        // known background.
        image.fill(Qt::white);
        QPainter painter(&image);
        report.DrawPage(page, painter);
        return image;
    }
    RecordingSink output()
    {
        RecordingSink sink;
        // Pages are drawn in ascending order into one sink, so page n ends up at index n - 1 of
        // its pages.
        for (int page = 1; page <= report.GetPageCount(); ++page)
            report.DrawPage(page, TDrawMode::OutputData, sink);
        return sink;
    }
    static bool inkInside(const QImage& image, const TPixelRect& r)
    {
        // The loops stay clear of the rectangle's border, so a ruled line along the edge does not
        // count as content. A rectangle with Top 10 and Bottom 20 is searched from y = 12 to y =
        // 18.
        for (int y = r.Top + 2; y < r.Bottom - 1; ++y) {
            for (int x = r.Left + 2; x < r.Right - 1; ++x) {
                if (qGray(image.pixel(x, y)) < 128)
                    return true;
            }
        }
        return false;
    }

    // Every object written back into the document, then the document saved.
    QByteArray writeBack()
    {
        // Saving the objects first brings their current state into the document, so a value that
        // drawing had changed in an object would show up in the saved bytes. Tests call this twice
        // and compare the results.
        QByteArray saved;
        for (const auto& title : report.Lists().Titles)
            report.SaveTitleObject(title.get());
        for (const auto& object : report.Lists().FlowObjects)
            report.SaveFlowObject(object.get());
        for (const auto& sum : report.Lists().Sums)
            report.SaveSumObject(sum.get());
        for (const auto& head : report.Lists().TableHeads)
            report.SaveHeadFootObject(0, head.get());
        for (const auto& column : report.Lists().ColumnHeads)
            report.SaveColumnObject(0, column.get());
        EXPECT_TRUE(report.SaveToStream(saved));
        return saved;
    }
    // Draws every page in every mode (canvas, cell grid, workbook, layout,
    // PDF, read back into pdfText) and returns the output-data pages.
    RecordingSink drawInEveryMode()
    {
        // The workbook cells are collected but not examined. This pass is here for the effect it
        // might have on the template.
        RecordingSink workbook;
        for (int page = 1; page <= report.GetPageCount(); ++page) {
            render(page);
            QList<int> rows;
            QList<int> columns;
            report.CollectPageGrid(page, rows, columns);
            report.DrawPage(page, TDrawMode::Workbook, workbook);
        }
        {
            // The pixels of the layout drawing are not looked at either, so the image gets no
            // background fill.
            QImage image(report.Settings.PageWidth, report.Settings.PageHeight, QImage::Format_RGB32);
            QPainter painter(&image);
            report.DrawPage(1, painter, 0, 0, TDrawMode::Layout);
        }
        // The folder and the PDF in it are deleted when the function returns, so the text has to
        // be extracted before that. The tool's argument - sends the text to standard output
        // instead of a file.
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("drawn.pdf"));
        EXPECT_TRUE(SaveReportPdf(report, pdf, 1, report.GetPageCount()));
        pdfText = runTool(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") });
        // The output data is drawn last. Anything the other modes left behind in the report would
        // therefore show in the pages returned here.
        return output();
    }

    // Members are constructed in the order of declaration and destroyed in reverse. The scope is
    // built from ui, so ui has to come first, and the report goes away before both of them.
    ScriptedInteraction ui;
    UserInteractionScope scope;
    TPrintComXML report;
    QString pdfText;
};

TEST_F(PageDrawingTest, FlowListPageOneHasItsColumnHeads)
{
    load(readTemplate(QStringLiteral("flow_list.xml")));
    fillRows(40);
    ASSERT_EQ(report.GetPageCount(), 2);
    const QImage image = render(1);
    EXPECT_EQ(image.size(), QSize(794, 1123));
    // Each column head is checked by itself, so a single blank head fails with its own text in the
    // message.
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
    // Two page number objects share the table foot. Type 0 prints the number of pages and type 1
    // the number of the current page, here with a start page of 10.
    load(flowListWith(
        QStringLiteral("<页码信息>"
                       "<页码 内容=\"[名称^总页][ID^1][所属区域^表尾|T|0,50,0,100][类型^0][前缀^前缀][后缀^后缀]\"/>"
                       "<页码 内容=\"[名称^页][ID^2][所属区域^表尾|T|50,100,0,100][类型^1][启始页码^10]\"/>"
                       "</页码信息>")));
    // The rows per page are read from the loaded template, so twelve times that number fills
    // twelve pages whatever the template's row height is.
    const int rows = report.Bands.Flow.RowsPerPage;
    fillRows(rows * 12);
    ASSERT_EQ(report.GetPageCount(), 12);
    const RecordingSink sink = output();
    // The number is set between spaces, with the prefix before and the suffix after them. On the
    // third page the total reads 12, and the current page reads 13, the start page 10 plus 3. The
    // second object has neither prefix nor suffix, so its text keeps just the spaces.
    EXPECT_TRUE(sink.texts(2).contains(QStringLiteral("前缀 12 后缀")));
    EXPECT_TRUE(sink.texts(2).contains(QStringLiteral(" 13 ")));
    // The sink is given an index counted from 0, so the twelfth page arrives as 11.
    EXPECT_EQ(sink.lastIndex, 11);
}

TEST_F(PageDrawingTest, GrandTotalOnlyOnTheLastPage)
{
    load(flowListWith(
        QStringLiteral("<合计信息 高度=\"1\" 层数=\"1\">"
                       "<合计 内容=\"[名称^总计][指标ID^3][类型^1][上下层^1|1][左右位置^60.125|100][精度^2]\"/>"
                       "<合计 内容=\"[名称^本页][指标ID^3][类型^0][上下层^1|1][左右位置^0|60.125][精度^2]\"/>"
                       "</合计信息>")));
    // Two rows more than a page holds leave exactly two rows for page 2, which keeps its subtotal
    // easy to state.
    const int rows = report.Bands.Flow.RowsPerPage;
    fillRows(rows + 2);
    ASSERT_EQ(report.GetPageCount(), 2);
    const RecordingSink sink = output();
    // 1000.5 × (1 + 2 + … + n)
    const auto total = [](int n) { return QString::number(1000.5 * n * (n + 1) / 2, 'f', 2); };
    // The grand total must be missing from page 1 and present on page 2. The subtotal of page 1 is
    // the sum of its own rows, total(rows).
    EXPECT_FALSE(sink.texts(0).contains(total(rows + 2)));
    EXPECT_TRUE(sink.texts(1).contains(total(rows + 2)));
    EXPECT_TRUE(sink.texts(0).contains(total(rows)));
    // Page 2 holds the rows numbered rows + 1 and rows + 2, whose amounts add up to 1000.5 × (2 ×
    // rows + 3).
    EXPECT_TRUE(sink.texts(1).contains(QString::number(1000.5 * (2 * rows + 3), 'f', 2)));
}

// What the rows of one page print in the amount column, read back from the
// cells the page emits, with its subtotal and (last page) grand total.
struct PageFigures {
    QList<double> amounts;
    // -1 stands for a total that was not found on the page. The amounts in these tests are not
    // negative, so it cannot be mistaken for a printed figure.
    double pageTotal = -1;
    double grandTotal = -1;
    QStringList texts;
};

// Turns a printed figure back into a number, for example 742,500.00 into 742500. Text that is not
// a number, including empty text, gives -1. The parameter is taken by value because remove changes
// the string.
double amountOf(QString text)
{
    bool ok = false;
    const double value = text.remove(QLatin1Char(',')).toDouble(&ok);
    return ok ? value : -1;
}

// Sorts the cells of each page into subtotal, grand total and row amounts. Totals are known by
// their prefix, row amounts by the left edge of the amount column. A column head with the same
// left edge is dropped because its text does not read as a number.
std::vector<PageFigures> figuresOf(const RecordingSink& sink, int amountLeft)
{
    std::vector<PageFigures> pages;
    for (const std::vector<TPageCell>& cells : sink.pages) {
        PageFigures page;
        for (const TPageCell& cell : cells) {
            page.texts << cell.Text;
            // The prefix 本页小计： has five characters and 合计： has three, colon included, and mid
            // skips exactly that many. A changed prefix in kPageTotals needs a change here too.
            if (cell.Text.startsWith(QStringLiteral("本页小计：")))
                page.pageTotal = amountOf(cell.Text.mid(5));
            else if (cell.Text.startsWith(QStringLiteral("合计：")))
                page.grandTotal = amountOf(cell.Text.mid(3));
            else if (cell.Rect.Left == amountLeft && amountOf(cell.Text) >= 0)
                page.amounts << amountOf(cell.Text);
        }
        pages.push_back(page);
    }
    return pages;
}

// The page subtotal (type 0) stands on the first layer and the grand total (type 1) on the second,
// both summing field 3. Their prefixes are what figuresOf looks for.
const QString kPageTotals = QStringLiteral(
    "<合计信息 高度=\"1.4\" 层数=\"2\">"
    "<合计 内容=\"[名称^本页][指标ID^3][类型^0][上下层^1|1][左右位置^0|60.125][精度^2][千分位^,][前缀^本页小计：]\"/>"
    "<合计 内容=\"[名称^总计][指标ID^3][类型^1][上下层^2|1][左右位置^0|60.125][精度^2][千分位^,][前缀^合计：]\"/>"
    "</合计信息>");

// A row of several lines never crosses a page end: it moves whole to the next
// page, so each amount prints once and the page subtotals and the grand total
// add up to exactly the amounts printed.
TEST_F(PageDrawingTest, WrappedRowsMoveWholeAndTheTotalsAddUpToThePage)
{
    // The rows per page are taken from a probe report that has the same totals section, since the
    // cases below are written relative to this number.
    int r = 0;
    {
        TPrintComXML probe;
        ASSERT_TRUE(probe.LoadFromStream(flowListWith(kPageTotals)));
        r = probe.Bands.Flow.RowsPerPage;
    }
    ASSERT_GT(r, 6);
    // Builds a text of count lines separated by |, the mark at which a cell breaks: lines(3) gives
    // 第1行|第2行|第3行.
    auto lines = [](int count) {
        QStringList parts;
        for (int i = 1; i <= count; ++i)
            parts << QStringLiteral("第%1行").arg(i);
        return parts.join(QLatin1Char('|'));
    };
    // In the first case rows 0 to r - 3 use r - 2 slots of page 1. Row r - 2 needs five and finds
    // two, so it opens page 2 with the four rows after it, which makes 5 amounts.
    const struct {
        const char* name;
        int rows;
        // Rows are counted from 0. In the second case rows r - 2 and r - 1 take 3 + 4 = 7 slots of
        // page 2. The other r - 7 slots hold single rows, so that page prints r - 5 amounts and
        // the last 5 of the 2r - 2 rows go to page 3.
        std::map<int, QString> longRows; // row → its wrapped text
        // Amounts expected on each page, whose number is also the expected page count. A text of r
        // + 4 lines in row 2 gets a page of its own, giving 2, 1 and 3. A text of exactly r lines
        // leaves no room for a neighbour, giving 1, 1 and 1.
        std::vector<int> amountsPerPage;
    } cases[] = {
        { "five lines two slots before the page end", r + 3, { { r - 2, lines(5) } }, { r - 2, 5 } },
        { "rows of three and four lines across the end", 2 * r - 2, { { r - 2, lines(3) }, { r - 1, lines(4) } },
            { r - 2, r - 5, 5 } },
        { "a row taller than a page", 6, { { 2, lines(r + 4) } }, { 2, 1, 3 } },
        { "a row that fills a page exactly", 3, { { 1, lines(r) } }, { 1, 1, 1 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case loads a report of its own, so no pagination or field value carries over from
        // the case before.
        TPrintComXML one;
        ASSERT_TRUE(
            one.LoadFromStream(flowListWith(kPageTotals, QStringLiteral("行高自动调整=\"是\" 调整判断指标=\"2\""))));
        TFieldRec* serial = one.FindFieldByID(1);
        TFieldRec* codes = one.FindFieldByID(2);
        TFieldRec* amount = one.FindFieldByID(3);
        for (TFieldRec* f : { serial, codes, amount })
            SetValueCount(*f, c.rows);
        QList<double> expected;
        for (int i = 0; i < c.rows; ++i) {
            serial->Values[i] = i + 1;
            const auto found = c.longRows.find(i);
            codes->Values[i] = found != c.longRows.end() ? found->second : QStringLiteral("BG-%1").arg(i);
            // Multiples of 1000.25 are exact in a double and have at most two decimals, so a
            // printed figure reads back as the same value and the lists can be compared with ==.
            amount->Values[i] = 1000.25 * (i + 1);
            expected << 1000.25 * (i + 1);
        }
        one.MarkDataFetched();
        one.Paginate();
        RecordingSink sink;
        for (int page = 1; page <= one.GetPageCount(); ++page)
            one.DrawPage(page, TDrawMode::OutputData, sink);
        // The third flow object is the amount column. Its left edge tells figuresOf which cells
        // hold row amounts.
        const std::vector<PageFigures> pages = figuresOf(sink, one.Lists().FlowObjects.at(2)->Rect.Left);
        // This check has to end the test on failure, because the loop below indexes the expected
        // counts by page.
        ASSERT_EQ(pages.size(), c.amountsPerPage.size());
        QList<double> printed;
        double pageTotals = 0;
        for (size_t p = 0; p < pages.size(); ++p) {
            SCOPED_TRACE(p + 1);
            EXPECT_EQ(pages[p].amounts.size(), c.amountsPerPage[p]);
            double drawn = 0;
            for (double value : pages[p].amounts)
                drawn += value;
            // The subtotal is compared with the amounts actually read from the page, not with a
            // figure worked out from the data, so a row counted on one page and printed on another
            // is caught. Half a cent covers rounding to two decimals.
            EXPECT_NEAR(pages[p].pageTotal, drawn, 0.005);
            pageTotals += pages[p].pageTotal;
            printed << pages[p].amounts;
        }
        EXPECT_EQ(printed, expected); // every amount once, in order
        const double total = std::accumulate(expected.begin(), expected.end(), 0.0);
        EXPECT_NEAR(pages.back().grandTotal, total, 0.005);
        EXPECT_NEAR(pageTotals, total, 0.005);
        // Each long text is printed whole in one cell.
        for (const auto& [row, text] : c.longRows) {
            // The count compares whole cell texts, so a row split over two pages would give 0 and
            // a repeated one 2.
            int cells = 0;
            for (const PageFigures& page : pages)
                cells += int(page.texts.count(text));
            EXPECT_EQ(cells, 1) << row;
        }
    }
}

// A group subtotal prints in the format of the column it totals.
TEST_F(PageDrawingTest, GroupSubtotalsTakeTheirColumnsFormat)
{
    QString xml = QString::fromUtf8(flowListWith({}));
    // The group object is inserted as the last child of the flow section. It watches field 1 for a
    // change of value and sums field 3, and it states no number format of its own.
    xml.replace(QStringLiteral("</流水显示对象信息>"),
        QStringLiteral("<分组汇总对象 内容=\"[名称^小计][ID^1][判断指标ID^1][汇总指标ID^3][分组内容^本章小计]"
                       "[分组左右位置^0|60.125][左右位置^60.125|100][对齐^右]\"/></流水显示对象信息>"));
    load(xml.toUtf8());
    TFieldRec* chapter = report.FindFieldByID(1);
    TFieldRec* amount = report.FindFieldByID(3);
    TFieldRec* codes = report.FindFieldByID(2);
    for (TFieldRec* f : { chapter, amount, codes })
        SetValueCount(*f, 5);
    // The first three amounts add up to 993,500.75 and the last two to 1,234,667.55. The figures
    // are large enough to need thousands separators, which is what shows the column's format.
    const double amounts[] = { 742500, 1000.5, 250000.25, 99.75, 1234567.8 };
    for (int i = 0; i < 5; ++i) {
        // The value changes once, from 100 to 200 at the fourth row, which makes two groups.
        chapter->Values[i] = i < 3 ? 100 : 200;
        codes->Values[i] = QStringLiteral("BG-%1").arg(i);
        amount->Values[i] = amounts[i];
    }
    report.MarkDataFetched();
    report.Paginate();
    const QStringList texts = output().texts(0);
    EXPECT_TRUE(texts.contains(QStringLiteral("993,500.75"))) << texts.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("1,234,667.55")));
    // A plain row amount is checked as well, to show that the subtotals and their column really
    // print alike.
    EXPECT_TRUE(texts.contains(QStringLiteral("742,500.00")));
}

// 显示0 off leaves an area's zero total blank; a non-zero total prints.
TEST_F(PageDrawingTest, AreaTotalsHonourShowZero)
{
    // The marker %1 at the end takes T or F for 显示0. The rest of the section is the same in both
    // runs.
    const QString area = QStringLiteral(
        "<活动区域信息><区域 类型=\"0\" ID=\"1\" 名称=\"小计区\" 上接壤区域=\"\" 下接壤区域=\"合计\" "
        "高度=\"1\" 层数=\"1\"><合计 内容=\"[名称^零][指标ID^3][类型^0][上下层^1|1][左右位置^0|50][精度^2]"
        "[前缀^小计：][显示0^%1]\"/></区域></活动区域信息>");
    for (const bool showZero : { false, true }) {
        SCOPED_TRACE(showZero);
        TPrintComXML one;
        ASSERT_TRUE(one.LoadFromStream(flowListWith(area.arg(showZero ? QStringLiteral("T") : QStringLiteral("F")))))
            << one.LastError().toStdString();
        ASSERT_EQ(one.Lists().Areas.size(), 1u);
        TFieldRec* amount = one.FindFieldByID(3);
        // All three fields get two rows, though just the amounts are given values, because the
        // total under test sums field 3 alone.
        for (TFieldRec* f : { one.FindFieldByID(1), one.FindFieldByID(2), amount })
            SetValueCount(*f, 2);
        amount->Values[0] = 0.0;
        amount->Values[1] = 0.0;
        one.MarkDataFetched();
        one.Paginate();
        RecordingSink sink;
        one.DrawPage(1, TDrawMode::OutputData, sink);
        // One comparison covers both runs: the cell must be there with 显示0 on and missing with it
        // off.
        EXPECT_EQ(sink.texts(0).contains(QStringLiteral("小计：0.00")), showZero);
    }
}

// 显示0 off leaves a totals object's zero blank (page and grand totals) in
// the cells and the PDF; with it on, or for a total that is not zero, the
// total prints.
TEST_F(PageDrawingTest, TotalsHonourShowZero)
{
    // The marker %1 occurs twice, and one arg call replaces both, so the page total and the grand
    // total get the same setting.
    const QString totals
        = QStringLiteral("<合计信息 高度=\"1.4\" 层数=\"2\">"
                         "<合计 内容=\"[名称^本页][指标ID^3][类型^0][上下层^1|1][左右位置^0|60.125][精度^2][千分位^,]"
                         "[前缀^本页小计：][显示0^%1]\"/>"
                         "<合计 内容=\"[名称^总计][指标ID^3][类型^1][上下层^2|1][左右位置^0|60.125][精度^2][千分位^,]"
                         "[前缀^累计合计：][显示0^%1]\"/></合计信息>");
    // The last case adds up to -0.002, which is 0.00 at two decimals. It counts as zero and stays
    // blank, so the decision goes by the printed figure and not by the raw sum. The third case
    // adds up to 2,501.00 and prints although 显示0 is off.
    const struct {
        bool showZero;
        double amount; // each of the two rows
        bool printed;
    } cases[] = { { false, 0.0, false }, { true, 0.0, true }, { false, 1250.5, true }, { false, -0.001, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.showZero << " " << c.amount);
        TPrintComXML one;
        ASSERT_TRUE(
            one.LoadFromStream(flowListWith(totals.arg(c.showZero ? QStringLiteral("T") : QStringLiteral("F")))))
            << one.LastError().toStdString();
        ASSERT_EQ(one.Lists().Sums.size(), 2u);
        TFieldRec* serial = one.FindFieldByID(1);
        TFieldRec* codes = one.FindFieldByID(2);
        TFieldRec* amount = one.FindFieldByID(3);
        for (TFieldRec* f : { serial, codes, amount })
            SetValueCount(*f, 2);
        for (int i = 0; i < 2; ++i) {
            serial->Values[i] = i + 1;
            codes->Values[i] = QStringLiteral("BG-%1").arg(i + 1);
            amount->Values[i] = c.amount;
        }
        one.MarkDataFetched();
        one.Paginate();
        ASSERT_EQ(one.GetPageCount(), 1);
        // The figure is searched for in the blank cases too, where it must be missing together
        // with its prefix.
        const QString figure = c.amount > 0 ? QStringLiteral("2,501.00") : QStringLiteral("0.00");
        RecordingSink sink;
        one.DrawPage(1, TDrawMode::OutputData, sink);
        for (const char* prefix : { "本页小计：", "累计合计：" })
            EXPECT_EQ(sink.texts(0).contains(QString::fromUtf8(prefix) + figure), c.printed)
                << prefix << " in " << sink.texts(0).join(u' ').toStdString();
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("totals.pdf"));
        ASSERT_TRUE(SaveReportPdf(one, pdf, 1, 1));
        // Compared in compatibility form: a face may give radicals for ideographs.
        const auto plain = [](const QString& t) { return t.normalized(QString::NormalizationForm_KC); };
        // Both sides go through the same normalisation. It also turns the full-width colon into a
        // plain one, so a prefix compared as written would not be found in the extracted text.
        const QString text = plain(runTool(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") }));
        // In the PDF the prefix alone is searched for, which shows that a blank total drops its
        // label along with the number.
        EXPECT_EQ(text.contains(plain(QStringLiteral("本页小计："))), c.printed) << text.toStdString();
        EXPECT_EQ(text.contains(plain(QStringLiteral("累计合计：") + figure)), c.printed) << text.toStdString();
    }
}

// Every rectangle and shift of a template's geometry, as text: what the
// page layout places for a page, the template itself keeps.
QString geometryOf(const TPrintCom& report)
{
    // The geometry becomes one line of text per rectangle or setting, so a mismatch between two
    // states shows which entry moved. Areas, strips and page numbers are covered here, which
    // writeBack does not save.
    QStringList parts;
    auto add = [&parts](const QString& name, const TPixelRect& r) {
        parts << QStringLiteral("%1 %2,%3,%4,%5").arg(name).arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
    };
    // Works for any list whose elements point to a record with a Rect, so lists of different
    // object types can share it.
    auto addAll = [&add](const QString& name, const auto& records) {
        for (const auto& record : records)
            add(name, record->Rect);
    };
    const TTemplateBands& b = report.Bands;
    // The flow band has a type of its own, derived from TBand. The cast gives the list one common
    // pointer type, without which the loop would not compile.
    for (const TBand* band : { &b.Title, &b.TableHead, &b.ColumnHead, static_cast<const TBand*>(&b.Flow), &b.Totals,
             &b.ColumnFoot, &b.TableFoot })
        add(QStringLiteral("band"), band->Rect);
    parts << QStringLiteral("flow rows %1 of %2").arg(b.Flow.RowsPerPage).arg(b.Flow.RowHeight);
    parts << QStringLiteral("shifts %1 %2 %3 %4")
                 .arg(b.GrandTotalShift)
                 .arg(b.BillTotalShift)
                 .arg(b.Flow.FlowShift)
                 .arg(b.Flow.BaseFlowShift);
    const TTemplateLists& l = report.Lists();
    for (const auto& area : l.Areas) {
        add(area->Name, area->Rect);
        parts << QStringLiteral("moves %1 %2").arg(area->MovesWithTotals).arg(area->MovesWithFlow);
        // An area item refers to a text, a sum or a column, and a reference may be null, so each
        // is tested before its rectangle is read.
        for (const TAreaItem& item : area->Items) {
            if (item.Text)
                add(QStringLiteral("area text"), item.Text->Rect);
            if (item.Sum)
                add(QStringLiteral("area sum"), item.Sum->Rect);
            if (item.Column)
                add(QStringLiteral("area column"), item.Column->Rect);
        }
    }
    for (const auto& strip : l.VerticalColumns) {
        add(QStringLiteral("strip"), strip->Rect);
        addAll(QStringLiteral("strip item"), strip->HeadItems);
    }
    addAll(QStringLiteral("page number"), l.PageNos);
    addAll(QStringLiteral("shape"), l.Shapes);
    addAll(QStringLiteral("title"), l.Titles);
    addAll(QStringLiteral("table head"), l.TableHeads);
    addAll(QStringLiteral("table foot"), l.TableFoots);
    addAll(QStringLiteral("column head"), l.ColumnHeads);
    addAll(QStringLiteral("column foot"), l.ColumnFoots);
    addAll(QStringLiteral("flow object"), l.FlowObjects);
    addAll(QStringLiteral("bill object"), l.BillObjects);
    addAll(QStringLiteral("sum"), l.Sums);
    return parts.join(QLatin1Char('\n'));
}

// Drawing pages in every mode (canvas, layout, cell grid, workbook, output
// data, PDF) leaves the template as it was loaded: written back after
// drawing, every object saves the same document as before, a title bound to
// a field included, and every rectangle and shift stays where it was read.
TEST_F(PageDrawingTest, DrawingLeavesTheTemplateAsLoaded)
{
    // The template is given a page number, an area, a vertical strip and wrapping rows, so that
    // drawing goes through placements that depend on the page and could leave a trace in the
    // template.
    QString xml = QString::fromUtf8(flowListWith(kPageTotals
            + QStringLiteral(
                "<页码信息><页码 内容=\"[名称^页][ID^1][所属区域^表尾|T|50,100,0,100][类型^1]\"/></页码信息>"
                "<活动区域信息><区域 类型=\"10\" ID=\"1\" 名称=\"结论\" 上接壤区域=\"\" 下接壤区域=\"合计\" "
                "高度=\"1\" 层数=\"1\"><文本 内容=\"[名称^结论][默认值^审核意见：同意][上下层^1|1]"
                "[左右位置^0|100]\"/></区域></活动区域信息>"
                "<表竖栏 位置=\"\" 宽度=\"1.5\" 层数=\"1\">"
                "<表竖栏信息 内容=\"[名称^注][默认值^注：金额以元计][上下层^1|1][左右位置^0|100]\"/></表竖栏>"),
        QStringLiteral("行高自动调整=\"是\" 调整判断指标=\"2\"")));
    // Binds the title to field 2. The title then prints a value of that field while its own
    // Content must keep the text from the template.
    xml.replace(QStringLiteral("[内容^变更令清单]"), QStringLiteral("[内容^变更令清单][指标ID^2]"));
    load(xml.toUtf8());
    ASSERT_EQ(report.Lists().Areas.size(), 1u);
    ASSERT_EQ(report.Lists().VerticalColumns.size(), 1u);
    // Row 0 has a short code that is easy to find as the title. The other rows have two lines
    // each, for example 第1号|变更令, so the rows are laid out with differing heights.
    fillRows(40, [](int i) { return i == 0 ? QStringLiteral("K1标段") : QStringLiteral("第%1号|变更令").arg(i); });
    ASSERT_GE(report.GetPageCount(), 2);
    // Both snapshots are taken after pagination and before drawing, so a difference found later
    // comes from drawing.
    const QByteArray before = writeBack();
    const QString geometry = geometryOf(report);
    const RecordingSink drawn = drawInEveryMode();
    EXPECT_TRUE(pdfText.contains(QStringLiteral("K1标段")));
    EXPECT_EQ(geometryOf(report).toStdString(), geometry.toStdString());
    const QByteArray after = writeBack();
    // The bytes are compared as standard strings so that a failed check prints the two documents
    // in readable form.
    EXPECT_EQ(QString::fromUtf8(after).toStdString(), QString::fromUtf8(before).toStdString());
    EXPECT_EQ(report.Lists().Titles.front()->Content, QStringLiteral("变更令清单"));
    // The pages show the field's value and the last page's area all the same.
    EXPECT_TRUE(drawn.texts(0).contains(QStringLiteral("K1标段")));
    // The area is expected on the last page, whose index is the page count less one.
    EXPECT_TRUE(drawn.texts(report.GetPageCount() - 1).contains(QStringLiteral("审核意见：同意")));
}

// Pagination fits the flow rows of a run to the room of the page: an area
// shown on every page takes rows away, and snaking columns were loaded with
// the rows of every column. The run keeps the rows it fitted: through
// pagination and drawing the template keeps the rows per page it was loaded
// with, its geometry and the document it saves, and every row prints once.
TEST_F(PageDrawingTest, PaginationLeavesTheRowsPerPageAsLoaded)
{
    const QString everyPageArea
        = QStringLiteral("<活动区域信息><区域 类型=\"0\" ID=\"1\" 名称=\"说明\" 上接壤区域=\"\" 下接壤区域=\"合计\" "
                         "高度=\"2\" 层数=\"1\"><文本 内容=\"[名称^说明][默认值^金额以元计][上下层^1|1]"
                         "[左右位置^0|100]\"/></区域></活动区域信息>");
    const struct {
        const char* name;
        QString sections;
        int columns;
        // The area takes room on every page, so the loaded number of rows no longer fits on one
        // page and needs two. With two columns the loaded number already counts the rows of both,
        // so one page is enough.
        int pages; // pages of as many rows as the loaded rows per page
    } cases[] = {
        { "an area on every page", kPageTotals + everyPageArea, 1, 2 },
        { "two columns per page", kPageTotals, 2, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString xml = QString::fromUtf8(flowListWith(c.sections));
        xml.replace(QStringLiteral("[分栏数量^1]"), QStringLiteral("[分栏数量^%1]").arg(c.columns));
        load(xml.toUtf8());
        // These three values are taken before fillRows paginates, so the comparison below covers
        // pagination as well as drawing.
        const int loadedRows = report.Bands.Flow.RowsPerPage;
        const QString geometry = geometryOf(report);
        const QByteArray document = writeBack();
        fillRows(loadedRows);
        ASSERT_EQ(report.GetPageCount(), c.pages);
        const RecordingSink drawn = drawInEveryMode();
        EXPECT_EQ(report.Bands.Flow.RowsPerPage, loadedRows);
        EXPECT_EQ(geometryOf(report).toStdString(), geometry.toStdString());
        EXPECT_EQ(QString::fromUtf8(writeBack()).toStdString(), QString::fromUtf8(document).toStdString());
        // Cells that are not plain numbers, the prefixed totals among them, gather under the key
        // -1. Serial numbers stay far below the first amount of 1000.5, so they do not disturb the
        // counts.
        std::map<double, int> printed; // amount → times printed
        for (int page = 0; page < int(drawn.pages.size()); ++page) {
            for (const QString& text : drawn.texts(page))
                ++printed[amountOf(text)];
        }
        // Multiples of 1000.5 are exact in a double, so they can serve as map keys. An amount that
        // was not printed reads as 0 and fails, as does one printed twice.
        for (int i = 1; i <= loadedRows; ++i)
            EXPECT_EQ(printed[1000.5 * i], 1) << i;
    }
}

// The chart of a page plots the rows laid out on that page, one point per
// row, also when rows above it wrap over several lines.
TEST_F(PageDrawingTest, ChartPointsAreThePagesLaidOutRows)
{
    QString xml = QString::fromUtf8(readTemplate(QStringLiteral("chart.xml")));
    xml.replace(QStringLiteral("<流水显示对象信息 层高=\"0.7\">"),
        QStringLiteral("<流水显示对象信息 层高=\"0.7\" 行高自动调整=\"是\" 调整判断指标=\"1\">"));
    load(xml.toUtf8());
    const int r = report.Bands.Flow.RowsPerPage;
    // With fewer rows per page the wrapped row and the rows around it would not give the split
    // between the pages that is described below.
    ASSERT_GE(r, 3);
    // Row 0 takes two lines: page 1 holds rows 0 .. r-2, page 2 the rest.
    const int rows = r + 2;
    TFieldRec* period = report.FindFieldByID(1);
    TFieldRec* planned = report.FindFieldByID(2);
    TFieldRec* done = report.FindFieldByID(3);
    for (TFieldRec* f : { period, planned, done })
        SetValueCount(*f, rows);
    for (int i = 0; i < rows; ++i) {
        period->Values[i] = i == 0 ? QStringLiteral("第1期|（开工）") : QStringLiteral("第%1期").arg(i + 1);
        // The two series start 100 apart, so their values stay distinct while there are fewer than
        // 100 rows, and a text found on the page belongs to one point.
        planned->Values[i] = 200.5 + i;
        done->Values[i] = 100.5 + i;
    }
    report.MarkDataFetched();
    report.Paginate();
    ASSERT_EQ(report.GetPageCount(), 2);
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        // A recording device takes the place of an image, so the values beside the chart's points
        // can be checked as text instead of pixels.
        TTextRecordingDevice device(report.Settings.PageWidth, report.Settings.PageHeight);
        QPainter painter(&device);
        report.DrawPage(page, painter);
        painter.end();
        const QStringList texts = device.texts();
        // The rows expected on a page run from first up to but not including end: 0 to r - 2 on
        // page 1 and r - 1 to r + 1 on page 2.
        const int first = page == 1 ? 0 : r - 1;
        const int end = page == 1 ? r - 1 : rows;
        for (int i = 0; i < rows; ++i) {
            const bool onPage = i >= first && i < end;
            // Values from the other page must be missing, not just the page's own present. A chart
            // that plotted the whole data set would fail here.
            EXPECT_EQ(texts.contains(QString::number(100.5 + i)), onPage) << i;
            EXPECT_EQ(texts.contains(QString::number(200.5 + i)), onPage) << i;
        }
    }
}

// The page numbers of a table foot of four layers, placed on its last layer
// but spanning four (as the shipped forms have them), stay inside the page
// on every page: they end with the foot.
TEST_F(PageDrawingTest, PageNumbersStayInsideThePage)
{
    QString xml = QString::fromUtf8(flowListWith(kPageTotals
        + QStringLiteral("<页码信息>"
                         "<页码 内容=\"[名称^页码][ID^1][所属区域^表尾|F|70,85,4,4][类型^1][前缀^第][后缀^页]\"/>"
                         "<页码 内容=\"[名称^总页数][ID^2][所属区域^表尾|F|85,100,4,4][类型^0][前缀^共][后缀^页]\"/>"
                         "</页码信息>")));
    // The foot is raised to four layers to match the page numbers, whose position 4,4 places them
    // on layer 4 with a span of four.
    xml.replace(
        QStringLiteral("<表尾信息 高度=\"1\" 层数=\"1\">"), QStringLiteral("<表尾信息 高度=\"2.4\" 层数=\"4\">"));
    load(xml.toUtf8());
    // One row beyond two full pages gives a third page, so a first, a middle and a last page are
    // checked.
    fillRows(report.Bands.Flow.RowsPerPage * 2 + 1);
    ASSERT_EQ(report.GetPageCount(), 3);
    const RecordingSink sink = output();
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        int found = 0;
        for (const TPageCell& cell : sink.pages.at(size_t(page - 1))) {
            // Everything but the two page number texts is skipped. Their wording follows from
            // prefix, number and suffix with a space on either side of the number.
            if (cell.Text != QStringLiteral("第 %1 页").arg(page) && cell.Text != QStringLiteral("共 3 页"))
                continue;
            ++found;
            EXPECT_LE(cell.Rect.Bottom, report.Settings.PageRect.Bottom);
            EXPECT_GE(cell.Rect.height(), 20); // one layer of the foot
        }
        // Without this count the test would pass even if neither page number had been drawn.
        EXPECT_EQ(found, 2);
    }
}

// Right-aligned amounts keep a small margin from their cell's right edge.
TEST_F(PageDrawingTest, AmountsKeepClearOfTheirCellsRightEdge)
{
    load(readTemplate(QStringLiteral("flow_list.xml")));
    fillRows(3);
    const QImage image = render(1);
    const TContentRec& amount = *report.Lists().FlowObjects.at(2);
    const TFlowBand& flow = report.Bands.Flow;
    // The search keeps the rightmost dark pixel inside the amount column over the three filled
    // rows. Starting at -1 leaves it outside the column when nothing is drawn.
    int rightmost = -1;
    // Inside the cells, clear of the line under the column heads.
    for (int y = flow.Rect.Top + 2; y < flow.Rect.Top + RoundEven(3 * flow.RowHeight); ++y) {
        for (int x = amount.Rect.Left; x < amount.Rect.Right; ++x) {
            // The limit is lighter than the one in inkInside, so the grey smoothed edge of a digit
            // counts as part of it.
            if (qGray(image.pixel(x, y)) < 160)
                rightmost = std::max(rightmost, x);
        }
    }
    // An empty column would satisfy the upper limit below, so the test first makes sure that
    // something was drawn.
    ASSERT_GT(rightmost, amount.Rect.Left);
    EXPECT_LE(rightmost, amount.Rect.Right - 4) << amount.Rect.Right;
}

TEST_F(PageDrawingTest, TheCellGridOfAPage)
{
    load(readTemplate(QStringLiteral("flow_list.xml")));
    fillRows(3);
    QList<int> rows;
    QList<int> columns;
    // The call fills both lists with the positions of the page's cell edges. A result above 0 is
    // required before the lists are examined.
    ASSERT_GT(report.CollectPageGrid(1, rows, columns), 0);
    for (const auto& head : report.Lists().ColumnHeads) {
        EXPECT_TRUE(columns.contains(head->Rect.Left));
        EXPECT_TRUE(columns.contains(head->Rect.Right));
        EXPECT_TRUE(rows.contains(head->Rect.Top));
    }
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
    // The grid begins at the left edge of the page area, not at the edge of the paper.
    EXPECT_EQ(columns.first(), report.Settings.PageRect.Left);
}

TEST_F(PageDrawingTest, AMissingPictureDrawsARedCrossAndWarnsOnce)
{
    // The picture's file does not exist. The object sits in the table heading with type 0.
    load(flowListWith(QStringLiteral("<图形信息><图形对象 内容=\"[名称^图片][ID^1][所属区域^表题|T|0,20,0,100]"
                                     "[类型^0][图形^/nonexistent/logo.png]\"/></图形信息>")));
    const int rows = report.Bands.Flow.RowsPerPage;
    // Two full pages make the missing picture come up twice, while the message count below must
    // stay at one.
    fillRows(rows * 2);
    const QImage first = render(1);
    render(2);
    EXPECT_EQ(ui.messages().size(), 1);
    const TPixelRect r = report.Lists().Shapes.front()->Rect;
    // The arms of a cross meet in the middle of the rectangle, so the centre pixel is red wherever
    // the arms end. High red with low green rules out both the white background and black ink.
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
    // No data is filled in and Paginate is not called. Layout mode still has to draw the template
    // and return a positive result.
    EXPECT_GT(report.DrawPage(1, painter, 0, 0, TDrawMode::Layout), 0);
    painter.end();
    EXPECT_TRUE(inkInside(image, report.Lists().Titles.front()->Rect));
    saveShot(image, QStringLiteral("report_layout"));
}

TEST(ChartScale, AxisMaximumAndStep)
{
    // In each case the maximum is a whole number of steps and lies above the largest value, so 80
    // gives 90 and not 80. A largest value of 0 still gives an axis of 1, which keeps its length
    // from being zero.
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
    // A chart without series gets the same maximum as one with zeros.
    EXPECT_EQ(ChartScale({}).Maximum, 1);
}

TEST(ChartValues, CountsGrowAndOutsideReadsZero)
{
    TBarStatGraphic chart;
    // Writing to series 1, category 2 grows the chart to two series and three categories. The
    // places in between read as 0, and so does a series beyond the end.
    chart.SetValue(1, 2, 5.0);
    EXPECT_EQ(chart.GetSeriesCount(), 2);
    EXPECT_EQ(chart.GetCategoryCount(), 3);
    EXPECT_EQ(chart.GetValue(1, 2), 5.0);
    EXPECT_EQ(chart.GetValue(0, 2), 0.0);
    EXPECT_EQ(chart.GetValue(5, 0), 0.0);
    // A count of 0 is ignored and the chart keeps its two series.
    chart.SetSeriesCount(0);
    EXPECT_EQ(chart.GetSeriesCount(), 2);
}

} // namespace

namespace
{

// Counts pixels of exactly this colour from left up to but not including right, over the whole
// height. The limits are clamped to the image, so a range reaching outside it is allowed. Smoothed
// edge pixels differ in colour and are not counted.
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
    // The geometry is read after Draw, since the plot area and column width belong to the
    // rectangle that was drawn into.
    const auto& g = chart.geometry();
    EXPECT_EQ(g.Columns, 3);
    EXPECT_EQ(g.Axis.Maximum, 12);
    // Each column holds the first series in slot 1 and the second in slot 2 of four.
    const int slot = g.ColumnWidth / 4 + 1;
    for (int c = 0; c < 3; ++c) {
        const int left = g.X0 + c * g.ColumnWidth;
        EXPECT_GT(colourPixels(image, qRgb(251, 130, 0), left + slot + 1, left + 2 * slot - 1), 50) << c;
        // The first series must not reach into the second slot. The ranges leave out a pixel at
        // either end to stay clear of the bars' edges.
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
    // The series names are one text separated by |, in the order of the series.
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
    // A line has no fixed place as a bar does, so the colours are counted over the full width.
    // Both series must show, each with more than 100 pixels.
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
    // The page size is set by hand and no template is loaded, since the sheet is drawn from the
    // size and the scaling alone.
    report.Settings.PageWidth = 200;
    report.Settings.PageHeight = 300;
    report.SetScaling(0.5);
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPainter painter(&image);
    report.DrawPageSheet(painter, 10, 20);
    painter.end();
    // Drawn at 10, 20, the sheet covers x from 10 to 110 and y from 20 to 170. The next two
    // points, x = 112 and y = 172, lie just beyond its right and bottom edges.
    EXPECT_EQ(image.pixel(60, 90), qRgb(255, 255, 255)); // inside the 100 × 150 sheet
    EXPECT_EQ(image.pixel(112, 100), qRgb(0, 0, 0)); // the right shadow, 5 wide
    EXPECT_EQ(image.pixel(60, 172), qRgb(0, 0, 0)); // the bottom shadow
    // A point above and to the left of the sheet keeps the background colour, so the drawing does
    // not clear the whole image.
    EXPECT_EQ(image.pixel(5, 5), QColor(Qt::gray).rgb());
}

// Above the table, at the right: the table foot holds the approvers' opinions.
TEST_F(PageDrawingTest, TheWatermarkStandsAtTheTopRight)
{
    load(readTemplate(QStringLiteral("flow_list.xml")));
    fillRows(1);
    // The same page is rendered without and with the watermark. Any pixel that differs must come
    // from the mark, so its place can be found without knowing its colour.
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
    // Not a single pixel may change outside that corner, so the mark covers no part of the table
    // or its foot.
    EXPECT_EQ(elsewhere, 0);
}

} // namespace
