// The page in its other modes and the rules that move and merge cells:
// workbook cells over the page grid, the report frame of the exports, areas
// of the last page, merged neighbours, bill totals, empty rows moved up,
// divided column heads, the flow-cell event and the data fetch.
#include "platform/SqlDatabase.h"
#include "printcom/layout/TPagePlacement.h"
#include "printcom/template/TPrintComXML.h"
#include "tests/support/ScriptedInteraction.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// The macro is joined to "/" at compile time, so it must be a string literal. A file that cannot
// be opened marks the test as failed but does not stop it: the caller gets an empty array, and the
// failures after it follow from that.
QByteArray readTemplate(const QString& name)
{
    QFile file(QStringLiteral(QM_PRINTCOM_DATA "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// The flow-list template with texts replaced and sections added.
QByteArray flowList(const QString& sections = {}, const QList<std::pair<QString, QString>>& replaced = {})
{
    // Each pair works on the result of the pairs before it, so a later pair can match text an
    // earlier one put in.
    QString xml = QString::fromUtf8(readTemplate(QStringLiteral("flow_list.xml")));
    for (const auto& [from, to] : replaced) {
        // QString::replace does nothing when the text is absent, and the test would then run on
        // the unchanged template. This check makes an edit of flow_list.xml show up here instead
        // of as a puzzling result further on.
        EXPECT_TRUE(xml.contains(from)) << from.toStdString();
        xml.replace(from, to);
    }
    // The sections go in as the last children of the root element. This comes after the
    // replacements, so the pairs do not touch the added sections.
    xml.replace(QStringLiteral("</报表模板>"), sections + QStringLiteral("</报表模板>"));
    return xml.toUtf8();
}

// Records what DrawPage sends so that tests can search it by text. Cells gather in the open list
// until EndPage closes it into pages. The page number, edges and set-up are overwritten by each
// BeginPage, so they describe the last page begun.
struct Sink : TPageCellSink {
    void BeginPage(int page, const QList<int>& xs, const QList<int>& ys, const TWorkbookPageSetup& s) override
    {
        pageNo = page;
        colEdges = xs;
        rowEdges = ys;
        setup = s;
    }
    void AddCell(const TPageCell& cell) override { cells.push_back(cell); }
    // Moving the list out leaves it empty, so the next page starts without the cells of this one.
    void EndPage(int, int) override { pages.push_back(std::move(cells)); }
    // Finds cells whose whole text is equal, not those that merely contain it. A negative page
    // searches the open list that EndPage has not taken yet. Other values index the closed pages
    // from 0, so report page 1 is index 0, and a page that was not drawn makes at() throw.
    std::vector<TPageCell> withText(const QString& text, int page = -1) const
    {
        std::vector<TPageCell> found;
        for (const TPageCell& cell : page < 0 ? cells : pages.at(size_t(page)))
            if (cell.Text == text)
                found.push_back(cell);
        return found;
    }
    int pageNo = 0;
    QList<int> colEdges;
    QList<int> rowEdges;
    TWorkbookPageSetup setup;
    std::vector<TPageCell> cells;
    std::vector<std::vector<TPageCell>> pages;
};

// Holds one report per test. The usual order is load(), then any handlers and settings, then
// rows() or a fill by hand with MarkDataFetched and Paginate, and output() last.
class PageModesTest : public ::testing::Test
{
protected:
    PageModesTest()
        : scope(ui)
    {
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so the first message
    // in the log is the one to read.
    void load(const QByteArray& xml) { ASSERT_TRUE(report.LoadFromStream(xml)) << report.LastError().toStdString(); }
    // Stands in for a fetch: it writes the values of fields 1 to 3 directly, marks the data as
    // fetched and paginates. Row i, counted from 0, gets serial i + 1 and amount 100 × (i + 1), so
    // the second row shows 2 and 200.00.
    void rows(const QStringList& codes)
    {
        TFieldRec* serial = report.FindFieldByID(1);
        TFieldRec* code = report.FindFieldByID(2);
        TFieldRec* amount = report.FindFieldByID(3);
        // The value lists are sized before the loop below, which assigns by index and does not
        // append.
        for (TFieldRec* f : { serial, code, amount })
            SetValueCount(*f, int(codes.size()));
        for (int i = 0; i < codes.size(); ++i) {
            serial->Values[i] = i + 1;
            code->Values[i] = codes.at(i);
            amount->Values[i] = 100.0 * (i + 1);
        }
        report.MarkDataFetched();
        report.Paginate();
    }
    // Counts from 1 so that code, serial and amount agree: BG-3 stands beside serial 3 and 300.00.
    static QStringList numbered(int n)
    {
        QStringList list;
        for (int i = 1; i <= n; ++i)
            list << QStringLiteral("BG-%1").arg(i);
        return list;
    }
    // Draws the pages in ascending order into one sink, so index k - 1 of its pages is report page
    // k.
    Sink output()
    {
        Sink sink;
        for (int page = 1; page <= report.GetPageCount(); ++page)
            report.DrawPage(page, TDrawMode::OutputData, sink);
        return sink;
    }

    // The scope is built from ui, and members are built in the order they are declared, so ui has
    // to stay above it. They are destroyed in reverse, which lets the scope and the report go
    // while ui still exists.
    ScriptedInteraction ui;
    UserInteractionScope scope;
    TPrintComXML report;
};

TEST_F(PageModesTest, WorkbookCellsGetThePageGridAndSetUp)
{
    load(flowList());
    rows(numbered(3));
    Sink sink;
    // Workbook mode is searched through the open cell list below, without a page index, unlike the
    // OutputData tests that read closed pages.
    ASSERT_GT(report.DrawPage(1, TDrawMode::Workbook, sink), 0);
    EXPECT_EQ(sink.pageNo, 1);
    for (const auto& head : report.Lists().ColumnHeads) {
        // The edges of the heads must be among the grid lines too, not only those of the data
        // rows.
        EXPECT_TRUE(sink.colEdges.contains(head->Rect.Left));
        EXPECT_TRUE(sink.rowEdges.contains(head->Rect.Bottom));
    }
    EXPECT_FALSE(sink.setup.Landscape);
    EXPECT_EQ(sink.setup.MarginLeft, QStringLiteral("1.00000"));
    EXPECT_EQ(sink.setup.MarginRight, QStringLiteral("0.70000")); // at most 0.7
    EXPECT_EQ(sink.setup.MarginTop, QStringLiteral("0.60000")); // portrait
    EXPECT_EQ(sink.setup.PaperCode, 9);
    // The second of the three rows carries 100.0 × 2, shown with two decimals. Exactly one hit
    // also shows that no cell is sent twice.
    ASSERT_EQ(sink.withText(QStringLiteral("BG-2")).size(), 1u);
    EXPECT_EQ(sink.withText(QStringLiteral("200.00")).size(), 1u);
    // Every cell lies on the grid.
    for (const TPageCell& cell : sink.cells) {
        EXPECT_TRUE(sink.colEdges.contains(cell.Rect.Left) && sink.colEdges.contains(cell.Rect.Right));
        EXPECT_TRUE(sink.rowEdges.contains(cell.Rect.Top) && sink.rowEdges.contains(cell.Rect.Bottom));
    }
}

TEST_F(PageModesTest, TheReportFrameTakesTheOuterSides)
{
    load(flowList());
    rows(numbered(2));
    // The frame is switched on after rows() has paginated, and it still takes effect because it is
    // applied while the pages are drawn.
    report.ExportFrame = true;
    for (int side = 0; side < 4; ++side)
        report.FrameBorder.Width[side] = 2;
    const Sink sink = output();
    const TPageCell first = sink.withText(QStringLiteral("1"), 0).at(0);
    const TPageCell code = sink.withText(QStringLiteral("BG-1"), 0).at(0);
    const TPageCell amount = sink.withText(QStringLiteral("100.00"), 0).at(0);
    // The serial is the leftmost cell of the row and the amount the rightmost, so each takes one
    // side of the frame. The code lies between them and its left side must stay at 0.
    EXPECT_EQ(first.Border.Width[TBorderRec::Left], 2);
    EXPECT_EQ(code.Border.Width[TBorderRec::Left], 0);
    EXPECT_EQ(amount.Border.Width[TBorderRec::Right], 2);
    const TPageCell head = sink.withText(QStringLiteral("序号"), 0).at(0);
    // The first head is the top left corner of the framed block, so it takes two sides at once.
    EXPECT_EQ(head.Border.Width[TBorderRec::Top], 2);
    EXPECT_EQ(head.Border.Width[TBorderRec::Left], 2);
}

TEST_F(PageModesTest, AnAreaOfTheLastPageTakesItsHeightThere)
{
    // The area names the totals (合计) as the neighbour below it, which is why its bottom edge is
    // compared with the top of the totals band further down.
    load(flowList(
        QStringLiteral("<活动区域信息><区域 类型=\"10\" ID=\"1\" 名称=\"结论\" 上接壤区域=\"\" 下接壤区域=\"合计\" "
                       "高度=\"1\" 层数=\"1\"><文本 内容=\"[名称^结论][默认值^审核意见：同意][上下层^1|1]"
                       "[左右位置^0|100]\"/></区域></活动区域信息>")));
    const int rowsPerPage = report.Bands.Flow.RowsPerPage;
    // Three rows more than a page holds give a second page that is nearly empty, with room for the
    // area.
    rows(numbered(rowsPerPage + 3));
    ASSERT_EQ(report.GetPageCount(), 2);
    const TActiveAreaRec& area = *report.Lists().Areas.front();
    const TPagePlacement first = report.LayoutAreas(1);
    // On a page that is not the last the area still has an entry, but with height 0, and so it
    // takes no rows away.
    EXPECT_EQ(first.areaOf(area).Rect.height(), 0);
    EXPECT_EQ(first.RowsWithAreas, rowsPerPage);
    const TPagePlacement last = report.LayoutAreas(2);
    const TPixelRect placed = last.areaOf(area).Rect;
    EXPECT_EQ(placed.height(), 38);
    EXPECT_EQ(placed.Bottom, last.Bands.Totals.Rect.Top);
    // The area's 38 comes off the space between the top of the flow band and the totals, and each
    // row needs 26. Integer division drops a part row: 300 left over would give 11 rows, not 11.5.
    EXPECT_EQ(last.RowsWithAreas, (last.Bands.Totals.Rect.Top - 38 - last.Bands.Flow.Rect.Top) / 26);
    const Sink sink = output();
    EXPECT_TRUE(sink.withText(QStringLiteral("审核意见：同意"), 0).empty());
    EXPECT_EQ(sink.withText(QStringLiteral("审核意见：同意"), 1).size(), 1u);
}

// Rows one and two hold the same code and become one cell, shown once. The third differs and
// starts a new cell.
TEST_F(PageModesTest, EqualNeighboursMergeUpToAChange)
{
    load(flowList());
    rows({ QStringLiteral("甲"), QStringLiteral("甲"), QStringLiteral("乙") });
    const Sink sink = output();
    const auto first = sink.withText(QStringLiteral("甲"), 0);
    const auto second = sink.withText(QStringLiteral("乙"), 0);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    // The unmerged cell gives the height of one row. The merged one may miss twice that by 1,
    // since row edges are rounded to whole pixels, but the two cells must meet without a gap.
    const int slot = second.at(0).Rect.height();
    EXPECT_NEAR(first.at(0).Rect.height(), 2 * slot, 1);
    EXPECT_EQ(first.at(0).Rect.Bottom, second.at(0).Rect.Top);
}

TEST_F(PageModesTest, EmptyRowsMovedUpBringTheFootUnderTheLastRow)
{
    // Only the switch for moving empty rows up differs from the plain template, so the foot's new
    // place comes from that alone.
    load(flowList({}, { { QStringLiteral("[空行提上^F]"), QStringLiteral("[空行提上^T]") } }));
    rows(numbered(3));
    const Sink sink = output();
    const TPageCell foot = sink.withText(QStringLiteral("编制："), 0).at(0);
    const TPageCell last = sink.withText(QStringLiteral("BG-3"), 0).at(0);
    EXPECT_EQ(foot.Rect.Top, last.Rect.Bottom);
    EXPECT_EQ(sink.withText(QString(), 0).size(), 0u); // no blank rows
}

TEST_F(PageModesTest, EmptyRowsFillThePageWhenShown)
{
    load(flowList());
    rows(numbered(3));
    const Sink sink = output();
    // A blank row sends three cells, one per column. With 20 rows to a page and 3 filled, that
    // would be 3 × 17 = 51 cells with empty text.
    EXPECT_EQ(int(sink.withText(QString(), 0).size()), 3 * (report.GetRowsPerPage() - 3));
}

TEST_F(PageModesTest, DividedColumnHeadsRepeatPerSnakingColumn)
{
    // The first pair sets three snaking columns. The second marks the serial head as divided,
    // which makes it repeat in each of them.
    load(flowList({},
        { { QStringLiteral("[分栏数量^1]"), QStringLiteral("[分栏数量^3]") },
            { QStringLiteral("[内容^序号][上下层^1|1]"), QStringLiteral("[内容^序号][分栏^T][上下层^1|1]") } }));
    rows(numbered(5));
    const Sink sink = output();
    const auto heads = sink.withText(QStringLiteral("序号"), 0);
    ASSERT_EQ(heads.size(), 3u);
    const TPixelRect band = report.Bands.ColumnHead.Rect;
    // The band is cut into thirds: with a left edge of 0 and a width of 600 the heads start at 0,
    // 200 and 400. Multiplying before dividing keeps the rounding loss below one pixel.
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(heads.at(size_t(k)).Rect.Left, band.Left + band.width() * k / 3, 1);
}

TEST_F(PageModesTest, TheFlowCellEventMayChangeTheText)
{
    load(flowList());
    QList<int> ids;
    // The text comes by reference, so what the handler writes is what the cell shows. Only field 2
    // is changed, while the list of IDs shows that the other columns raise the event too.
    report.OnFlowDataPrintEvent = [&](QString& text, TFontRec&, int id, const TPixelRect&, QPainter*) {
        ids << id;
        if (id == 2)
            text = QStringLiteral("改:") + text;
    };
    bool billRaised = false;
    // Set only to prove that cells of the flow raise the flow event and not the one for bill data.
    report.OnBillDataPrintEvent = [&](QString&, TFontRec&, int, const TPixelRect&, QPainter*) { billRaised = true; };
    rows(numbered(2));
    const Sink sink = output();
    EXPECT_EQ(sink.withText(QStringLiteral("改:BG-2"), 0).size(), 1u);
    EXPECT_TRUE(ids.contains(1) && ids.contains(3));
    EXPECT_FALSE(billRaised);
}

// An amount hands its number on with its cell; one whose text an event
// changed (the flow-cell event, the output's text replacement) no longer
// shows that number and hands none on.
TEST_F(PageModesTest, AFigureChangedByAnEventCarriesNoNumber)
{
    load(flowList());
    // Three rows cover three cases: 100.00 is left alone, 200.00 is changed here in the cell
    // event, and 300.00 is changed by the text replacement set below.
    report.OnFlowDataPrintEvent = [](QString& text, TFontRec&, int id, const TPixelRect&, QPainter*) {
        if (id == 3 && text == QStringLiteral("200.00"))
            text = QStringLiteral("约200.00");
    };
    report.OnReplaceString = [](QString& text) { text.replace(QStringLiteral("300.00"), QStringLiteral("300.00*")); };
    rows(numbered(3));
    const Sink sink = output();
    const TPageCell first = sink.withText(QStringLiteral("100.00"), 0).at(0);
    EXPECT_TRUE(first.Number.Valid);
    EXPECT_EQ(first.Number.Value, 100.0);
    for (const char* changed : { "约200.00", "300.00*" })
        EXPECT_FALSE(sink.withText(QString::fromUtf8(changed), 0).at(0).Number.Valid) << changed;
    // A code is text from the start and has no number to hand on, even with no event touching it.
    EXPECT_FALSE(sink.withText(QStringLiteral("BG-1"), 0).at(0).Number.Valid);
}

TEST_F(PageModesTest, BillTotalsSumTheirOwnBill)
{
    QString xml = QString::fromUtf8(readTemplate(QStringLiteral("master_detail.xml")));
    load(xml.toUtf8());
    auto fill = [this](int id, const QVariantList& values) {
        TFieldRec* field = report.FindFieldByID(id);
        SetValueCount(*field, int(values.size()));
        for (int i = 0; i < values.size(); ++i)
            field->Values[i] = values.at(i);
    };
    // Fields 10 and 20 carry the bill key on the bill side and the row side. Bill A owns the first
    // two rows, 10.0 + 20.5 = 30.5, and bill B the third, 100.0. Each bill starts its own page,
    // hence two pages.
    fill(10, { QStringLiteral("A"), QStringLiteral("B") });
    fill(11, { 1.0, 2.0 });
    fill(20, { QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("B") });
    fill(21, { QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙") });
    fill(22, { 10.0, 20.5, 100.0 });
    report.MarkDataFetched();
    report.Paginate();
    ASSERT_EQ(report.GetPageCount(), 2);
    const Sink sink = output();
    EXPECT_EQ(sink.withText(ConvertCap(30.5), 0).size(), 1u);
    EXPECT_EQ(sink.withText(ConvertCap(100.0), 1).size(), 1u);
    // 130.5 is the sum over both bills. Finding it on the second page would mean that the total
    // had run on from bill A.
    EXPECT_TRUE(sink.withText(ConvertCap(130.5), 1).empty());
    // The page total, the group total and the signature area's page sum.
    EXPECT_EQ(sink.withText(QStringLiteral("30.50"), 0).size(), 3u);
    EXPECT_EQ(sink.withText(QStringLiteral("100.00"), 1).size(), 4u); // and the row itself
}

TEST_F(PageModesTest, ABillValueOfType97CountsTheBillsPages)
{
    QString xml = QString::fromUtf8(readTemplate(QStringLiteral("master_detail.xml")));
    // Turns bill field 11 into type 97, and the next replacement makes a parameter of the template
    // show that field.
    xml.replace(
        QStringLiteral("[名称^合同金额][ID^11][数据类型^5]"), QStringLiteral("[名称^续页][ID^11][数据类型^97]"));
    xml.replace(QStringLiteral("[名称^期数][ID^2][前缀^第][参数ID^2]"), QStringLiteral("[名称^续页][ID^2][指标ID^11]"));
    load(xml.toUtf8());
    const int rowsPerPage = report.Bands.Flow.RowsPerPage;
    auto fill = [this](int id, const QVariantList& values) {
        TFieldRec* field = report.FindFieldByID(id);
        SetValueCount(*field, int(values.size()));
        for (int i = 0; i < values.size(); ++i)
            field->Values[i] = values.at(i);
    };
    fill(10, { QStringLiteral("A"), QStringLiteral("B") });
    fill(11, { QStringLiteral("甲"), QStringLiteral("乙") });
    QVariantList keys;
    QVariantList places;
    QVariantList amounts;
    // Bill A fills two pages and a little of a third (with its group total).
    for (int i = 0; i < 2 * rowsPerPage; ++i) {
        keys << QStringLiteral("A");
        places << QStringLiteral("部位%1").arg(i);
        amounts << 1.0;
    }
    keys << QStringLiteral("B");
    places << QStringLiteral("部位");
    amounts << 2.0;
    fill(20, keys);
    fill(21, places);
    fill(22, amounts);
    report.MarkDataFetched();
    report.Paginate();
    ASSERT_EQ(report.GetPageCount(), 4);
    const Sink sink = output();
    // The first page of a bill shows the bare value, and the pages after it add a count from 1.
    // Bill B is bare again on page 4, so the count starts anew with each bill.
    EXPECT_EQ(sink.withText(QStringLiteral("甲"), 0).size(), 1u);
    EXPECT_EQ(sink.withText(QStringLiteral("甲(1)"), 1).size(), 1u);
    EXPECT_EQ(sink.withText(QStringLiteral("甲(2)"), 2).size(), 1u);
    EXPECT_EQ(sink.withText(QStringLiteral("乙"), 3).size(), 1u);
}

TEST_F(PageModesTest, CrossTabCellsWithTheirTotalsColumn)
{
    QString xml = QString::fromUtf8(readTemplate(QStringLiteral("cross_tab.xml")));
    // The section runs over several lines, so the dot has to match line breaks as well. Without
    // that option nothing would be removed.
    xml.remove(QRegularExpression(
        QStringLiteral("<参数图形信息>.*</参数图形信息>"), QRegularExpression::DotMatchesEverythingOption));
    load(xml.toUtf8());
    auto fill = [this](int id, const QVariantList& values) {
        TFieldRec* field = report.FindFieldByID(id);
        SetValueCount(*field, int(values.size()));
        for (int i = 0; i < values.size(); ++i)
            field->Values[i] = values.at(i);
    };
    // Field 1 gives the row, field 2 the column and field 3 the value. After doubling, A has 20 in
    // column 1 and 60 in column 2, total 80. B has only 40 in column 1, so its total is also 40
    // and that text appears twice.
    fill(1, { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A") });
    fill(2, { 1, 1, 2 });
    fill(3, { 10.0, 20.0, 30.0 }); // the template's formula doubles them
    // The handler captures this list by reference. It is empty for the first drawing, so all
    // columns show, and an entry added later takes effect at the next drawing without paginating
    // again.
    QList<int> hidden;
    report.OnCrossTabLabelShow
        = [&](int column, double&, double&, bool& show, int) { show = !hidden.contains(column); };
    report.MarkDataFetched();
    report.Paginate();
    ASSERT_EQ(report.GetPageCount(), 1);
    Sink sink = output();
    const TPageCell a1 = sink.withText(QStringLiteral("20.00"), 0).at(0);
    const TPageCell a2 = sink.withText(QStringLiteral("60.00"), 0).at(0);
    EXPECT_EQ(a1.Rect.Top, a2.Rect.Top);
    EXPECT_NEAR(a2.Rect.Left - a1.Rect.Left, report.CrossTab.ColumnWidth, 1);
    EXPECT_EQ(sink.withText(QStringLiteral("80.00"), 0).size(), 1u); // A's total
    EXPECT_EQ(sink.withText(QStringLiteral("40.00"), 0).size(), 2u); // B's cell and total
    EXPECT_EQ(sink.withText(QStringLiteral("A"), 0).size(), 1u);
    EXPECT_EQ(sink.withText(QStringLiteral("2"), 0).size(), 1u); // the column head
    // Cells and totals hand their numbers on to the workbooks; heads do not.
    EXPECT_TRUE(a1.Number.Valid && a1.Number.Value == 20 && a1.Number.Decimals == 2);
    EXPECT_EQ(sink.withText(QStringLiteral("80.00"), 0).at(0).Number.Value, 80);
    for (const char* head : { "A", "2" })
        EXPECT_FALSE(sink.withText(QString::fromUtf8(head), 0).at(0).Number.Valid) << head;
    // A handler may hide the cells of a column.
    hidden << report.Plan().Cross.CrossCols.at(0).at(1);
    sink = output();
    EXPECT_TRUE(sink.withText(QStringLiteral("60.00"), 0).empty());
}

TEST_F(PageModesTest, ProgressIsToldPerPageDrawnButNotForTheGrid)
{
    load(flowList());
    QStringList told;
    report.OnProgress = [&](const QString& name, int pages, int page) {
        told << QStringLiteral("%1 %2/%3").arg(name).arg(page).arg(pages);
    };
    // One row more than a page holds gives two pages. The handler is already in place here, so the
    // expected list also shows that paginating reports no progress.
    rows(numbered(report.Bands.Flow.RowsPerPage + 1));
    output();
    QList<int> xs;
    QList<int> ys;
    // Collecting the grid after the drawing must add no third entry to the list.
    report.CollectPageGrid(1, ys, xs);
    EXPECT_EQ(told, (QStringList { QStringLiteral("变更令清单 1/2"), QStringLiteral("变更令清单 2/2") }));
}

TEST_F(PageModesTest, FetchFromTheHostConnection)
{
    // An in-memory database lives only as long as its connection, so the report has to use this
    // very object, handed over by the handler below.
    SqlDatabase db = SqlDatabase::openMemory();
    db.exec(QStringLiteral("CREATE TABLE BGL (Num INTEGER, Code TEXT, Amount REAL)"));
    for (int i = 1; i <= 3; ++i)
        db.execute(QStringLiteral("INSERT INTO BGL VALUES (?, ?, ?)"), { i, QStringLiteral("BG-%1").arg(i), 12.5 * i });
    // The new query names its three columns in the order of the serial, code and amount fields.
    load(flowList({},
        { { QStringLiteral("[驱动^5]"), QStringLiteral("[驱动^4]") },
            { QStringLiteral("select * from BGL where Num {= 100"),
                QStringLiteral("SELECT Num, Code, Amount FROM BGL ORDER BY Num") } }));
    report.OnGetDataConnection = [&db](SqlDatabase*& connection) { connection = &db; };
    report.FetchData();
    EXPECT_EQ(report.state(), TPrintCom::State::Fetched);
    report.Paginate();
    EXPECT_EQ(report.state(), TPrintCom::State::Paginated);
    const Sink sink = output();
    // The third row holds 12.5 × 3.
    EXPECT_EQ(sink.withText(QStringLiteral("37.50"), 0).size(), 1u);
    // Fetching again from the paginated state must be allowed and must leave the report ready to
    // paginate once more.
    report.FetchData();
    EXPECT_NO_THROW(report.Paginate());
}

// Queries a template brings that would run without end or build values
// without bound, and the word of the bound each must be stopped by (rows
// ×100 beyond the bound of the tests, work that never gives a row, a value
// and a text larger than allowed, fewer rows whose values together pass the
// bytes allowed, calls of instr each shorter than the time but together far
// longer, a LIKE pattern that one call would compare with every place of a
// long text).
struct BeyondBounds {
    const char* what;
    QString sql;
    // A piece of the user message, which tells the bounds apart: 行 for rows or total bytes, 秒 for
    // time, 过大 for the size of a value, 过长 for a pattern.
    const char* told;
};

// The queries below are sized against these figures, so changing one means checking each case
// again. The bytes allowed in total are 1,048,576.
const SqlQueryBounds kNarrowBounds {
    .maxRows = 1000, .maxMilliseconds = 200, .maxValueBytes = 50000, .maxFetchedBytes = 1024 * 1024
};

std::vector<BeyondBounds> queriesBeyondBounds()
{
    // Yields the numbers 1 to %1, so the cases need no table and run on an empty database.
    const QString counting
        = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) ");
    // 103 columns over 900 rows are 92,700 small values. They pass the bytes allowed only because
    // each value counts for more than its few digits.
    QString manyColumns = QStringLiteral("SELECT x, 'BG', x");
    for (int c = 0; c < 100; ++c)
        manyColumns += QStringLiteral(", x");
    // Each instr call compares 16,000 bytes at every place of 32,000 (some
    // 20 ms); 100,000 of them follow one another within few steps.
    const QString longCalls = QStringLiteral("SELECT x, 'BG', x FROM c WHERE instr(replace(hex(zeroblob(24000)), "
                                             "'0', 'a'), replace(hex(zeroblob(8000)), '0', 'a') || 'b' || x) > 0");
    // The pattern has 18,002 characters and the text 48,000. Both are within the size allowed for
    // a value, so it is the pattern's own length that has to stop this query.
    const QString longLike = QStringLiteral("WITH s(h, p) AS (SELECT replace(hex(zeroblob(24000)), '0', 'a'), "
                                            "'%' || replace(hex(zeroblob(9000)), '0', 'a') || 'b') "
                                            "SELECT 1, h LIKE p, 1 FROM s");
    // Each case needs three columns or more to suit the flow query's fields. "Values beyond the
    // bytes" keeps to 900 rows and 40,000 bytes a value, both allowed, but would come to 36
    // million bytes together.
    return {
        { "rows far beyond the bound", counting.arg(100000) + QStringLiteral("SELECT x, 'BG-' || x, x FROM c"), "行" },
        { "work without a row", counting.arg(100000000) + QStringLiteral("SELECT x, 'BG', x FROM c WHERE x < 0"),
            "秒" },
        { "a value beyond its size", QStringLiteral("SELECT 1, zeroblob(100000), 1"), "过大" },
        { "a text beyond its size", QStringLiteral("SELECT 1, hex(zeroblob(30000)), 1"), "过大" },
        { "values beyond the bytes", counting.arg(900) + QStringLiteral("SELECT x, zeroblob(40000), x FROM c"), "行" },
        { "columns beyond the bytes", counting.arg(900) + manyColumns + QStringLiteral(" FROM c"), "行" },
        { "long calls one after another", counting.arg(100000) + longCalls, "秒" },
        { "a long LIKE pattern", longLike, "过长" },
    };
}

// A query stopped at a bound ends within ten times the time allowed.
void expectStoppedInTime(const QElapsedTimer& clock)
{
    // That is 2,000 ms here. The caller starts the clock before the whole fetch or pagination, so
    // the work around the query counts too.
    EXPECT_LT(clock.elapsed(), 10 * kNarrowBounds.maxMilliseconds);
}

// The host's connection has its own settings back after a query under
// bounds: values of any size, work of any length, long LIKE patterns.
void expectConnectionUnbound(SqlDatabase& db)
{
    // The pattern has 20,001 characters, longer than the one refused under the bounds. A default
    // of -1 keeps a missing result apart from the expected 0.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT 'a' LIKE '%' || hex(zeroblob(10000))")).value_or(-1).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT length(zeroblob(100000))")).value_or(0).toInt(), 100000);
    // 300,000 steps give a single counted row, so a limit on work left behind on the connection
    // would show here.
    EXPECT_EQ(db.scalar(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                       "WHERE x < 300000) SELECT count(*) FROM c"))
                  .value_or(0)
                  .toInt(),
        300000);
}

TEST_F(PageModesTest, ATemplateQueryBeyondItsBoundsIsStoppedAndFillsNoField)
{
    // One connection serves all the cases, so a setting left behind by one would also disturb the
    // next.
    SqlDatabase db = SqlDatabase::openMemory();
    for (const BeyondBounds& c : queriesBeyondBounds()) {
        SCOPED_TRACE(c.what);
        // A bill query that reads, then the flow query beyond its bounds.
        load(flowList({},
            { { QStringLiteral("[驱动^5]"), QStringLiteral("[驱动^4]") },
                { QStringLiteral("<流水查询对象 SQL打开方式=\"0\" SQL语句=\"select * from BGL where Num {= 100\">"),
                    QStringLiteral("<帐单查询对象 SQL打开方式=\"0\" SQL语句=\"SELECT '甲标段'\">"
                                   "<指标对象 内容=\"[名称^标段名][ID^9][数据类型^8]\"/></帐单查询对象>"
                                   "<流水查询对象 SQL打开方式=\"0\" SQL语句=\"%1\">")
                        .arg(c.sql.toHtmlEscaped()) } }));
        report.QueryBounds = kNarrowBounds;
        report.OnGetDataConnection = [&db](SqlDatabase*& connection) { connection = &db; };
        QElapsedTimer clock;
        clock.start();
        try {
            // Only an exception leads to the checks in the handler. If the call returns, the next
            // line records the failure and the loop goes on to the remaining checks.
            report.FetchData();
            ADD_FAILURE() << "the query ran to an end";
        } catch (const EQmError& error) {
            EXPECT_TRUE(error.userMessage().contains(QStringLiteral("报表[变更令清单]")))
                << error.userMessage().toStdString();
            EXPECT_TRUE(error.userMessage().contains(QString::fromUtf8(c.told))) << error.userMessage().toStdString();
        }
        expectStoppedInTime(clock);
        EXPECT_NE(report.state(), TPrintCom::State::Fetched);
        // Field 9 belongs to the bill query, which ran to its end before the flow query was
        // stopped. It must be empty as well: a failed fetch stores nothing, not even the part that
        // succeeded.
        for (const int id : { 9, 1, 2, 3 })
            EXPECT_EQ(report.FindFieldByID(id)->ValueCount, 0) << "field " << id;
        expectConnectionUnbound(db);
    }
}

// The "sql" formula function runs on the connection of the report's own
// queries: the host's, else the database file the template names, and only
// a single read-only SELECT.
class SqlFormulaTest : public PageModesTest
{
protected:
    // The flow list with the formula 变更令号 := the codes of the bills whose
    // number is above the 下限 parameter, by the query text in parameter 2.
    void loadWithQuery(const QString& query)
    {
        // This text must match the template exactly. It is kept as parameter 1, and the query and
        // the lower limit are added after it as parameters 2 and 3.
        const QString params = QStringLiteral("<参数对象 内容=\"[名称^截止金额][ID^1][数据类型^5][默认值^100]\"/>");
        const QString more = params
            + QStringLiteral("<参数对象 内容=\"[名称^查询][ID^2][数据类型^8][默认值^%1]\"/>"
                             "<参数对象 内容=\"[名称^下限][ID^3][数据类型^2][默认值^1]\"/>")
                  .arg(query.toHtmlEscaped());
        // p(3) supplies the value for the "?" in the query. Its default is 1, so "Num > ?" leaves
        // out the first bill.
        load(flowList(QStringLiteral("<计算式信息><计算式 内容=\"[名称^清单号][ID^1]"
                                     "[表达式^sql(4,0,p(2),0,p(2),1,p(3),1,变更令号)]\"/></计算式信息>"),
            { { params, more } }));
    }
    // The bills get the numbers 1 to 3 in this order, so those above 1 are 102-3 and 203-1-b.
    static void fillBills(SqlDatabase& db)
    {
        db.exec(QStringLiteral("CREATE TABLE Bills (Num INTEGER, Code TEXT)"));
        int num = 0;
        for (const char* code : { "101-1-a", "102-3", "203-1-b" })
            db.execute(QStringLiteral("INSERT INTO Bills VALUES (?, ?)"), { ++num, QString::fromUtf8(code) });
    }
    // The rows were filled with BG-1 and BG-2 by hand. Both bill codes present and BG-2 gone shows
    // that the formula replaced the field's values instead of adding to them.
    void expectTheBillsAboveOne()
    {
        ASSERT_EQ(report.GetPageCount(), 1);
        const Sink sink = output();
        EXPECT_EQ(sink.withText(QStringLiteral("102-3"), 0).size(), 1u);
        EXPECT_EQ(sink.withText(QStringLiteral("203-1-b"), 0).size(), 1u);
        EXPECT_TRUE(sink.withText(QStringLiteral("101-1-a"), 0).empty()); // the parameter was bound
        EXPECT_TRUE(sink.withText(QStringLiteral("BG-2"), 0).empty());
    }
};

TEST_F(SqlFormulaTest, RunsOnTheHostsConnection)
{
    SqlDatabase db = SqlDatabase::openMemory();
    fillBills(db);
    loadWithQuery(QStringLiteral("SELECT Code FROM Bills WHERE Num > ? ORDER BY Num"));
    // The handler has to be set before rows(), because the formula runs inside that call.
    report.OnGetDataConnection = [&db](SqlDatabase*& connection) { connection = &db; };
    rows(numbered(2));
    expectTheBillsAboveOne();
}

TEST_F(SqlFormulaTest, RunsOnTheTemplatesDatabaseWithoutAHostConnection)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("报表.db"));
    {
        SqlDatabase db = SqlDatabase::open(path);
        fillBills(db);
    }
    loadWithQuery(QStringLiteral("SELECT Code FROM Bills WHERE Num > ? ORDER BY Num"));
    // No connection handler is set in this test, so the file named here is the only source the
    // formula can use.
    report.Settings.DbInfo.AdoConnection = QStringLiteral("Data Source=%1;").arg(path);
    rows(numbered(2));
    expectTheBillsAboveOne();
}

TEST_F(SqlFormulaTest, RefusesAQueryThatWrites)
{
    SqlDatabase db = SqlDatabase::openMemory();
    fillBills(db);
    // The second text starts with a valid SELECT, so looking at the first word alone would let the
    // DROP behind it pass.
    for (const char* query :
        { "DELETE FROM Bills WHERE Num > ?", "SELECT Code FROM Bills WHERE Num > ?; DROP TABLE Bills" }) {
        SCOPED_TRACE(query);
        loadWithQuery(QString::fromUtf8(query));
        report.OnGetDataConnection = [&db](SqlDatabase*& connection) { connection = &db; };
        try {
            rows(numbered(2));
            ADD_FAILURE() << "the query ran";
        } catch (const EPrintComError& e) {
            EXPECT_TRUE(e.userMessage().contains(QStringLiteral("不是单条只读的SELECT语句")))
                << e.userMessage().toStdString();
        }
        // The DELETE would have left one bill, and after the DROP this count would itself fail.
        // Three means that neither statement ran.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Bills")).value_or(0).toInt(), 3);
    }
}

TEST_F(SqlFormulaTest, AQueryBeyondItsBoundsIsStoppedAndStoresNothing)
{
    // No bills are filled in, since each of these queries makes its own rows.
    SqlDatabase db = SqlDatabase::openMemory();
    for (const BeyondBounds& c : queriesBeyondBounds()) {
        SCOPED_TRACE(c.what);
        loadWithQuery(c.sql);
        report.QueryBounds = kNarrowBounds;
        report.OnGetDataConnection = [&db](SqlDatabase*& connection) { connection = &db; };
        QElapsedTimer clock;
        clock.start();
        try {
            rows(numbered(2));
            ADD_FAILURE() << "the query ran to an end";
        } catch (const EQmError& error) {
            EXPECT_TRUE(error.userMessage().contains(QStringLiteral("报表[变更令清单]")))
                << error.userMessage().toStdString();
            EXPECT_TRUE(error.userMessage().contains(QString::fromUtf8(c.told))) << error.userMessage().toStdString();
        }
        expectStoppedInTime(clock);
        const TFieldRec* code = report.FindFieldByID(2);
        // The list may be longer than ValueCount, so only the counted part is compared. The codes
        // set by rows() must remain, so a stopped formula leaves the field as it was, whereas a
        // stopped fetch leaves it empty.
        EXPECT_EQ(code->Values.mid(0, code->ValueCount),
            (QVector<QVariant> { QStringLiteral("BG-1"), QStringLiteral("BG-2") }));
        expectConnectionUnbound(db);
    }
}

} // namespace
