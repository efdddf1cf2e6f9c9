// The page plan: master/detail matching, group totals, rows per page,
// snaking columns, page kinds and the refused cases.
#include "printcom/template/TPrintComXML.h"
#include "tests/support/ScriptedInteraction.h"

#include <gtest/gtest.h>

namespace
{

// A template of bill and flow fields; master keys when asked, a group object
// over the flow fields when asked.
QByteArray templateOf(bool masterDetail, bool grouped)
{
    // Field IDs tie the template to the tests: 10 is the bill key, 20 the flow key, 21 the
    // grouping field and 22 the amount. The DATASET section opened here stays open until the
    // closing tag appended after the flow fields, so the optional pieces must be added in this
    // order.
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<报表模板 名称=\"分页\">\n"
                                 "<主表信息 页面信息=\"[A4][纵]\" 单位=\"厘米\" 页边距=\"[1][1][1][1]\" "
                                 "数据库信息=\"[驱动^5]\"/>\n<DATASET信息>\n");
    if (masterDetail) {
        xml += QStringLiteral("<帐单DATASET对象 ID=\"1\" 名称=\"Bills\" DATASET类型=\"0\">"
                              "<指标对象 内容=\"[名称^编号][ID^10][数据类型^8][主字段^T][ID字段^T]\"/>"
                              "</帐单DATASET对象>\n");
    }
    xml += QStringLiteral("<流水DATASET对象 ID=\"2\" 名称=\"Rows\" DATASET类型=\"0\">");
    // Without master/detail there is no field 20, so a test that loads with masterDetail false may
    // fill only 21 and 22.
    if (masterDetail)
        xml += QStringLiteral("<指标对象 内容=\"[名称^编号][ID^20][数据类型^8][ID字段^T]\"/>");
    xml += QStringLiteral("<指标对象 内容=\"[名称^分组][ID^21][数据类型^8]\"/>"
                          "<指标对象 内容=\"[名称^金额][ID^22][数据类型^5]\"/>"
                          "</流水DATASET对象>\n</DATASET信息>\n"
                          "<栏头信息 高度=\"1\" 层数=\"1\"/>\n<流水显示对象信息 层高=\"0.6\">\n"
                          "<显示对象 内容=\"[名称^金额][指标ID^22][合并^F]\"/>\n");
    // The total object compares field 21 to find where a group ends and adds up field 22.
    if (grouped)
        xml += QStringLiteral(
            "<分组汇总对象 内容=\"[名称^小计][ID^1][判断指标ID^21][汇总指标ID^22][分组内容^小计]\"/>\n");
    xml += QStringLiteral("</流水显示对象信息>\n</报表模板>\n");
    return xml.toUtf8();
}

// Tests follow the order load, fill, MarkDataFetched, Paginate. No query runs: fill writes the
// column values straight into the fields and MarkDataFetched tells the report that they are there.
class PaginationTest : public ::testing::Test
{
protected:
    PaginationTest()
        : scope(ui)
    {
    }

    // The bands are overwritten after loading, so rows per page do not depend on the template's
    // centimetre sizes: (300 - 100) / 20 = 10. The ASSERT leaves only this helper, so a calling
    // test goes on even when loading fails.
    void load(bool masterDetail, bool grouped)
    {
        ASSERT_TRUE(report.LoadFromStream(templateOf(masterDetail, grouped))) << report.LastError().toStdString();
        // A flow band of exactly ten 20-pixel rows.
        report.Bands.ColumnHead.Rect.Bottom = 100;
        report.Bands.Totals.Rect.Top = 300;
        report.Bands.Flow.RowHeight = 20;
    }
    void fill(int fieldId, const QVariantList& values)
    {
        TFieldRec* field = report.FindFieldByID(fieldId);
        ASSERT_NE(field, nullptr);
        // The count is set first because the loop writes by index into Values.
        SetValueCount(*field, int(values.size()));
        for (int i = 0; i < values.size(); ++i)
            field->Values[i] = values.at(i);
    }
    static QVariantList repeat(const QVariant& v, int n)
    {
        QVariantList list;
        for (int i = 0; i < n; ++i)
            list << v;
        return list;
    }
    std::vector<int> kinds() const
    {
        std::vector<int> k;
        for (const TLayoutRow& row : report.Plan().RowLayout)
            k.push_back(row.Kind);
        return k;
    }

    // The declaration order matters: scope is built from ui, so ui must come first, and report is
    // destroyed before both of them.
    ScriptedInteraction ui;
    UserInteractionScope scope;
    TPrintComXML report;
};

TEST_F(PaginationTest, BillsWithZeroFiveAndTwelveRows)
{
    load(true, false);
    fill(10, { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") });
    // No flow row has the key A, so the first bill starts without rows. The 17 rows given here
    // become 18 after pagination because one row is inserted for it.
    const QVariantList keys = repeat(QStringLiteral("B"), 5) + repeat(QStringLiteral("C"), 12);
    fill(20, keys);
    fill(21, repeat(QStringLiteral("x"), 17));
    fill(22, repeat(1.5, 17));
    report.MarkDataFetched();
    report.Paginate();
    const TPagePlan& plan = report.Plan();
    EXPECT_EQ(plan.LayoutKind, 4);
    EXPECT_EQ(plan.BillRowSpans, (intArray { 1, 5, 12 }));
    // The first bill's inserted row carries its key and empty values.
    const TFieldRec* key = report.FindFieldByID(20);
    EXPECT_EQ(key->ValueCount, 18);
    EXPECT_EQ(key->Values.at(0).toString(), QStringLiteral("A"));
    EXPECT_EQ(report.FindFieldByID(22)->Values.at(0).toDouble(), 0.0);
    std::vector<int> expected;
    // Each bill is filled up to whole pages of ten: 1 + 9, 5 + 5 and 12 + 8 slots, 40 in all,
    // which makes the four pages.
    for (const auto& [data, blank] : { std::pair(1, 9), std::pair(5, 5), std::pair(12, 8) }) {
        expected.insert(expected.end(), size_t(data), LayoutRowKind::Data);
        expected.insert(expected.end(), size_t(blank), LayoutRowKind::Blank);
    }
    EXPECT_EQ(kinds(), expected);
    // The blank rows that fill up a bill's last page are not counted, so the twelve rows of the
    // third bill show as 10 and 2.
    EXPECT_EQ(plan.PageRows, (intArray { 1, 5, 10, 2 }));
    EXPECT_EQ(report.GetPageCount(), 4);
}

// Within a bill, a row of three lines that would cross the page end starts
// the bill's next page after blank rows; the bill's last page is filled as
// before and the next bill starts on a new page.
TEST_F(PaginationTest, AWrappedRowOfABillMovesWholeToItsNextPage)
{
    // The template is patched by an exact text match. If the flow tag in templateOf changes,
    // replace does nothing and the row height adjustment is silently missing from this test.
    QString xml = QString::fromUtf8(templateOf(true, false));
    xml.replace(QStringLiteral("<流水显示对象信息 层高=\"0.6\">\n"),
        QStringLiteral("<流水显示对象信息 层高=\"0.6\" 行高自动调整=\"是\" 调整判断指标=\"21\">\n"
                       "<显示对象 内容=\"[名称^分组][指标ID^21][合并^F][左右位置^0|50]\"/>\n"));
    ASSERT_TRUE(report.LoadFromStream(xml.toUtf8())) << report.LastError().toStdString();
    report.Bands.ColumnHead.Rect.Bottom = 100;
    report.Bands.Totals.Rect.Top = 300;
    report.Bands.Flow.RowHeight = 20;
    fill(10, { QStringLiteral("A"), QStringLiteral("B") });
    fill(20, repeat(QStringLiteral("A"), 10) + repeat(QStringLiteral("B"), 2));
    QVariantList texts = repeat(QStringLiteral("x"), 12);
    // Row 8 gets three lines. Eight rows already stand on the page, and 8 + 3 is more than 10, so
    // it cannot stay there.
    texts[8] = QStringLiteral("a|b|c");
    fill(21, texts);
    fill(22, repeat(1.5, 12));
    report.MarkDataFetched();
    report.Paginate();
    const TPagePlan& plan = report.Plan();
    using K = std::vector<int>;
    // Page 1 holds 8 rows and 2 blanks. Page 2 holds the three-line row, one plain row and 6
    // blanks, which is 3 + 1 + 6 = 10 lines. Page 3 holds the 2 rows of the second bill and 8
    // blanks.
    K expected(8, LayoutRowKind::Data);
    for (const K& part : { K(2, LayoutRowKind::Blank), K(2, LayoutRowKind::Data), K(6, LayoutRowKind::Blank),
             K(2, LayoutRowKind::Data), K(8, LayoutRowKind::Blank) })
        expected.insert(expected.end(), part.begin(), part.end());
    EXPECT_EQ(kinds(), expected);
    EXPECT_EQ(plan.RowLayout.at(10).Lines, 3);
    EXPECT_EQ(plan.WrapStarts.at(10), 10); // the first slot of page 2
    // The two blanks before the moved row do count, since the bill goes on after them, giving 10.
    // Page 2 counts lines, not rows: 3 + 1 = 4.
    EXPECT_EQ(plan.PageRows, (intArray { 10, 4, 2 }));
    EXPECT_EQ(report.GetPageCount(), 3);
}

TEST_F(PaginationTest, FlowRunsWithoutABillDisappear)
{
    load(true, false);
    fill(10, { QStringLiteral("A") });
    // Z matches no bill. Its row is taken out of the field values themselves, so the count drops
    // from 3 to 2 and the amount 1.0 moves to the front.
    fill(20, { QStringLiteral("Z"), QStringLiteral("A"), QStringLiteral("A") });
    fill(21, repeat(QStringLiteral("x"), 3));
    fill(22, { 7.0, 1.0, 2.0 });
    report.MarkDataFetched();
    report.Paginate();
    EXPECT_EQ(report.Plan().BillRowSpans, (intArray { 2 }));
    EXPECT_EQ(report.FindFieldByID(22)->ValueCount, 2);
    EXPECT_EQ(report.FindFieldByID(22)->Values.at(0).toDouble(), 1.0);
}

TEST_F(PaginationTest, GroupTotalsFollowTheirGroups)
{
    load(false, true);
    fill(21, { QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("b") });
    fill(22, { 1.0, 2.0, 4.0 });
    report.MarkDataFetched();
    report.Paginate();
    const auto& rows = report.Plan().RowLayout;
    // This must stop the test on a wrong size, because the loop below indexes a table of five
    // entries.
    ASSERT_EQ(rows.size(), 5u);
    // For a data row the source is the index of the value row; for a total it is the index of the
    // group. Group a ends after row 1, so its total stands before row 2. No blanks fill up the
    // page in this layout.
    const int expected[5][2] = { { 0, 0 }, { 0, 1 }, { 1, 0 }, { 0, 2 }, { 1, 1 } }; // kind, source
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].Kind, expected[i][0]) << i;
        EXPECT_EQ(rows[i].Source, expected[i][1]) << i;
    }
    EXPECT_EQ(report.Plan().GroupSums, (douBioArray { { 3.0, 4.0 } }));
}

TEST_F(PaginationTest, SnakingColumnsShareThePages)
{
    load(false, false);
    report.Settings.ColumnsPerPage = 2;
    fill(21, repeat(QStringLiteral("x"), 25));
    fill(22, repeat(1.0, 25));
    report.MarkDataFetched();
    report.Paginate();
    // The 25 rows run through columns of 10, 10 and 5, and each entry here is twice the rows of
    // its column. Three columns at two per page need two pages.
    EXPECT_EQ(report.Plan().PageRows, (intArray { 20, 20, 10 }));
    EXPECT_EQ(report.GetPageCount(), 2);
}

TEST_F(PaginationTest, PageKindsOfTwoBills)
{
    load(true, false);
    fill(10, { QStringLiteral("A"), QStringLiteral("B") });
    // Bill A takes two pages with its 12 rows and bill B takes one. Page 3 ends both bill B and
    // the report, and the report's end decides its kind.
    fill(20, repeat(QStringLiteral("A"), 12) + repeat(QStringLiteral("B"), 5));
    fill(21, repeat(QStringLiteral("x"), 17));
    fill(22, repeat(1.0, 17));
    report.MarkDataFetched();
    report.Paginate();
    ASSERT_EQ(report.GetPageCount(), 3);
    EXPECT_EQ(report.PageKind(1), PageKindCode::First);
    EXPECT_EQ(report.PageKind(2), PageKindCode::BillLast);
    EXPECT_EQ(report.PageKind(3), PageKindCode::ReportLast);
    EXPECT_EQ(report.PageKind(4), PageKindCode::Outside);
    EXPECT_TRUE(report.IsAreaShownOnPage(2, 1));
    EXPECT_FALSE(report.IsAreaShownOnPage(2, 10));
    EXPECT_TRUE(report.IsAreaShownOnPage(1, 11));
}

TEST_F(PaginationTest, InconsistentColumnsLayNothingOut)
{
    load(false, false);
    fill(21, repeat(QStringLiteral("x"), 3));
    // Two amounts against three texts raise no exception; the plan just stays empty, with layout
    // kind 0 and no pages.
    fill(22, repeat(1.0, 2));
    report.MarkDataFetched();
    report.Paginate();
    EXPECT_EQ(report.Plan().LayoutKind, 0);
    EXPECT_EQ(report.GetPageCount(), 0);
}

TEST_F(PaginationTest, ZeroPitchAndSecondPaginationAreRefused)
{
    load(false, false);
    fill(21, repeat(QStringLiteral("x"), 3));
    fill(22, repeat(1.0, 3));
    report.MarkDataFetched();
    // A refused call does not use up the fetched data: after both failures below, Paginate
    // succeeds without another MarkDataFetched. Only a successful run blocks the next one until
    // the data is marked as fetched again.
    report.Bands.Flow.RowHeight = 0.3;
    EXPECT_THROW(report.Paginate(), EPrintComError);
    report.Bands.Flow.RowHeight = 20;
    report.Bands.Totals.Rect.Top = 110; // room for no whole row
    EXPECT_THROW(report.Paginate(), EPrintComError);
    report.Bands.Totals.Rect.Top = 300;
    report.Paginate();
    EXPECT_EQ(report.GetPageCount(), 1);
    EXPECT_THROW(report.Paginate(), EPrintComError);
    report.MarkDataFetched();
    EXPECT_NO_THROW(report.Paginate());
}

TEST_F(PaginationTest, BillFieldsAloneMakeOnePagePerValue)
{
    // This template has a bill query and no flow part at all, so each of the four values gets a
    // page of its own.
    ASSERT_TRUE(report.LoadFromStream(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><报表模板 名称=\"证书\"><主表信息 页面信息=\"[A4][纵]\" "
        "单位=\"厘米\" 页边距=\"[1][1][1][1]\"/><查询语句><帐单查询对象 SQL语句=\"x\">"
        "<指标对象 内容=\"[名称^编号][ID^1][数据类型^8]\"/></帐单查询对象></查询语句></报表模板>")
                                          .toUtf8()));
    fill(1, { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d") });
    report.MarkDataFetched();
    report.Paginate();
    EXPECT_EQ(report.Plan().LayoutKind, 3);
    EXPECT_EQ(report.GetPageCount(), 4);
}

TEST_F(PaginationTest, ARowWithoutAnyValueIsABlankRow)
{
    load(false, false);
    // The null in field 21 makes the middle row blank even though field 22 holds 2.0 there. An
    // empty string is not null, so the third row stays a data row.
    fill(21, { QStringLiteral("x"), QVariant(), QStringLiteral("") });
    fill(22, { 1.0, 2.0, 3.0 });
    report.MarkDataFetched();
    report.Paginate();
    EXPECT_EQ(kinds(), (std::vector<int> { LayoutRowKind::Data, LayoutRowKind::Blank, LayoutRowKind::Data }));
}

TEST(ReportComponent, LifecycleAndClampedProperties)
{
    TPrintComXML report;
    EXPECT_EQ(report.state(), TPrintCom::State::Created);
    // Values out of range are pulled to the nearest limit instead of being refused: 7 rows become
    // 4, 0 columns become 1 and a scaling of 0 becomes 0.1.
    report.SetPreviewRows(7);
    report.SetPreviewCols(0);
    EXPECT_EQ(report.PreviewRows(), 4);
    EXPECT_EQ(report.PreviewCols(), 1);
    report.SetScaling(0);
    EXPECT_DOUBLE_EQ(report.Scaling(), 0.1);
    ASSERT_TRUE(report.LoadFromStream(templateOf(false, false)));
    EXPECT_EQ(report.state(), TPrintCom::State::Loaded);
    // Loading alone plans no pages; the count stays 0 until Paginate has run.
    EXPECT_EQ(report.GetPageCount(), 0);
    report.ClearTemplate();
    EXPECT_EQ(report.state(), TPrintCom::State::Created);
}

} // namespace
