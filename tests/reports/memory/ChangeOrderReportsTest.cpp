// The change-order execution of the viewed period and the work items changed
// by change orders, on the planted branch.

#include "dataset/TndDataSet.h"
#include "dataset/recordset/TRecordSet.h"
#include "measure/changes/TBGLData.h"
#include "measure/measurement/TMeasureModules.h"
#include "measure/measurement/TStageData.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TProjectData.h"
#include "reports/memory/ReportTenderParts.h"
#include "reports/memory/TrmBGLExecutionData.h"
#include "reports/memory/TrmXmjBGLDetailData.h"
#include "tests/reports/memory/ReportTenderFixture.h"
#include "tests/support/QtPrinters.h"

#include <stdexcept>

namespace
{

// Runs two change-order reports on the planted branch and compares the rows they give with the
// figures the fixture stored. The execution report is checked as an outline of order, work item
// and bill, the detail report as work items with their change orders beneath. Both tests find
// their first row by a planted code and count on from there, so the expected row order also fixes
// the offsets used for the single cells. The cursor test covers what the report shares with the
// change-order page: one record set whose position must survive a read.
class ChangeOrderReports : public ReportTender
{
};

// A row as "kind:key" plus its numbers, for a readable comparison.
QString outlineRow(const TndDataSet& table, int r)
{
    // The order of these tests decides the kind of row: an order row is known by its BGLCode, a
    // work item by its Code, and whatever has neither is taken as a bill.
    if (!textAt(table, r, "BGLCode").isEmpty())
        return QStringLiteral("BGL ") + textAt(table, r, "BGLCode");
    if (!textAt(table, r, "Code").isEmpty())
        return QStringLiteral("XMJ %1 %2").arg(textAt(table, r, "Code"), textAt(table, r, "Name"));
    return QStringLiteral("GCL %1 %2 %3 x %4")
        .arg(textAt(table, r, "B_Code"), textAt(table, r, "Units"))
        .arg(floatAt(table, r, "Quantity"))
        .arg(floatAt(table, r, "Price"));
}

TEST_F(ChangeOrderReports, ExecutionOutlinesOrdersWorkItemsAndBills)
{
    // The figures come from period 3. Bill 9101 carries "BG-2;BG-1" with "1;2", so BG-1 gets 2 and
    // BG-2 gets 1; bill 9103 carries "bg-1" with 3, which is listed under BG-1 as well.
    auto tender = openTender();
    TrmBGLExecutionData module;
    const TndDataSet& table = *module.GetDataSet(*tender); // data type 5
    const std::vector<int> start = rowsWhere(table, "BGLCode", QStringLiteral("BG-1"));
    ASSERT_EQ(start.size(), 1u);
    QStringList outline;
    // Eight rows cover the planted orders; the limit keeps any later rows out of the comparison.
    for (int r = start[0]; r < table.RecordCount() && outline.size() < 8; ++r)
        outline << outlineRow(table, r);
    // Orders by plain text, "bg-1" is BG-1 as first met; work items by their
    // numeric code (9-1-2 before 9-1-10); the quantity of each order.
    EXPECT_EQ(outline,
        (QStringList { "BGL BG-1", "XMJ 9-1-2 挖方", "GCL 901-1 m3 2 x 0.333", "XMJ 9-1-10 填方段",
            "GCL 901-1 M3 3 x 0.333", "BGL BG-2", "XMJ 9-1-2 挖方", "GCL 901-1 m3 1 x 0.333" }));
    // Quantity × price, not rounded to the tender's digits.
    EXPECT_EQ(floatAt(table, start[0] + 4, "TotalPrice"), 3 * 0.333);
    // Row 4 after the order is bill 9103: 3 × 0.333 = 0.999, where rounding to two digits would
    // give 1.00.
    EXPECT_DOUBLE_EQ(floatAt(table, start[0] + 4, "TotalPrice"), 0.999);
    EXPECT_TRUE(isNullAt(table, start[0], "Quantity"));
}

TEST_F(ChangeOrderReports, ExecutionIsEmptyWithoutAPeriod)
{
    // With 0 periods the ledger is still planted but no stage rows are, so neither report has a
    // period to read change orders from.
    auto tender = openTender(0);
    TrmBGLExecutionData module;
    EXPECT_EQ(module.GetDataSet(*tender)->RecordCount(), 0);
    TrmXmjBGLDetailData detail;
    EXPECT_EQ(detail.GetDataSet(*tender)->RecordCount(), 0);
}

TEST_F(ChangeOrderReports, WorkItemDetailListsLowerItemsAndTheirChangeOrders)
{
    auto tender = openTender();
    TrmXmjBGLDetailData module;
    const TndDataSet& table = *module.GetDataSet(*tender); // data type 34
    // The branch root has the code "9"; finding it first keeps the test independent of how many
    // generated rows precede it.
    const std::vector<int> top = rowsWhere(table, "Code", QStringLiteral("9"));
    ASSERT_EQ(top.size(), 1u);
    QStringList rows;
    for (int r = top[0]; r < table.RecordCount() && rows.size() < 8; ++r) {
        rows << (textAt(table, r, "BGLCode").isEmpty()
                ? QStringLiteral("%1 %2").arg(textAt(table, r, "Code"), textAt(table, r, "Name"))
                : QStringLiteral("  %1 %2").arg(textAt(table, r, "BGLCode"), textAt(table, r, "BGLName")));
    }
    EXPECT_EQ(rows,
        (QStringList { "9 测试路段", "1 挖方", "  BG-2 路基加宽", "  BG-1 涵洞变更", "2 填方段", "  BG-1 涵洞变更",
            "3 桥梁", "  BG-9 " }));
    // The offsets below reach up to top[0] + 7, so the test stops here if the table gave fewer
    // than eight rows.
    ASSERT_EQ(rows.size(), 8);

    const int digging = top[0] + 1;
    // The planted design quantities of 9002 are 12 and 5, joined by a slash.
    EXPECT_EQ(textAt(table, digging, "DgnQuantity"), QStringLiteral("12/5"));
    EXPECT_EQ(textAt(table, digging, "Xmj_BGLName"), QStringLiteral("挖方"));
    const TStageRecord* record = TMeasureModule::Of(*tender)->StageData()->FindRecord(9002);
    ASSERT_TRUE(record);
    EXPECT_DOUBLE_EQ(floatAt(table, digging, "EndQcTotalPrice"), record->EndQcTotalPrice()->AsFloat());
    // This and the next check compare columns of the same row with each other, so they hold the
    // relation and not a fixed amount.
    EXPECT_DOUBLE_EQ(floatAt(table, digging, "BGTotalPrice"),
        floatAt(table, digging, "EndGatherTotalPrice") - floatAt(table, digging, "EndDealTotalPrice"));
    EXPECT_DOUBLE_EQ(floatAt(table, digging, "FinalTotalPrice"),
        floatAt(table, digging, "TotalPrice") + floatAt(table, digging, "EndQcTotalPrice"));
    // A change order found in the table brings its texts.
    const int order = top[0] + 3;
    // Offset 3 is BG-1 under the first work item: the root is 0, the item 1 and BG-2 is 2, since
    // the orders follow the stored text "BG-2;BG-1".
    EXPECT_EQ(textAt(table, order, "Reason"), QStringLiteral("原设计不足"));
    EXPECT_EQ(textAt(table, order, "Direction"), QStringLiteral("增加"));
    EXPECT_EQ(textAt(table, order, "DrawingCode"), QStringLiteral("T-1"));
    EXPECT_EQ(textAt(table, order, "ApprovalCode"), QStringLiteral("PF-1"));
    EXPECT_EQ(textAt(table, order, "Xmj_BGLName"), QStringLiteral("涵洞变更"));
    EXPECT_TRUE(textAt(table, order, "Code").isEmpty());
    // One missing from the table keeps its code only.
    const int missing = top[0] + 7;
    // BG-9 is named only in the EndPcBGLCode of bill 9105 and has no row in the BGL table, so
    // there is no name or reason to look up.
    EXPECT_EQ(textAt(table, missing, "BGLCode"), QStringLiteral("BG-9"));
    EXPECT_TRUE(textAt(table, missing, "Reason").isEmpty());
}

// The change-order page's cursor stays on its order while reports read the
// orders, also when a read fails half-way.
TEST_F(ChangeOrderReports, ChangeOrdersAreReadWithThePagesCursorPutBack)
{
    auto tender = openTender();
    const TBGLData* changes = OpenChangeOrdersOf(*tender);
    ASSERT_TRUE(changes);
    TRecordSet& cursor = changes->cdsBGL();
    ASSERT_EQ(cursor.RecordCount(), 2);
    cursor.SetRecNo(2);
    QStringList read;
    ForEachChangeOrder(*changes, [&read](const TRecordSet& order, int orderID) {
        read << QStringLiteral("%1 %2").arg(orderID).arg(CursorText(order, "Code"));
    });
    EXPECT_EQ(read, (QStringList { "1 BG-1", "2 BG-2" }));
    EXPECT_EQ(cursor.RecNo(), 2);

    // The start on record 1 matters: the callback throws while the read is on order 2, so RecNo 1
    // afterwards can only come from the position being put back.
    cursor.SetRecNo(1);
    const auto failOnSecond = [](const TRecordSet&, int orderID) {
        if (orderID == 2)
            throw std::runtime_error("unreadable order");
    };
    EXPECT_THROW(ForEachChangeOrder(*changes, failOnSecond), std::runtime_error);
    EXPECT_EQ(cursor.RecNo(), 1);

    // The work-item detail reads the orders the same way.
    cursor.SetRecNo(2);
    TrmXmjBGLDetailData detail;
    detail.GetDataSet(*tender);
    EXPECT_EQ(cursor.RecNo(), 2);
}

TEST(XmjBGLDetailTexts, DesignQuantityText)
{
    // A zero second quantity drops the slash, a zero first quantity gives empty text even with a
    // second one of 5, and 0.1 + 0.2 must print as 0.3 without the binary tail.
    EXPECT_EQ(TrmXmjBGLDetailData::DesignQuantityText(12, 5), QStringLiteral("12/5"));
    EXPECT_EQ(TrmXmjBGLDetailData::DesignQuantityText(2.5, 0), QStringLiteral("2.5"));
    EXPECT_EQ(TrmXmjBGLDetailData::DesignQuantityText(0, 5), QString());
    EXPECT_EQ(TrmXmjBGLDetailData::DesignQuantityText(0.1 + 0.2, 0), QStringLiteral("0.3"));
}

} // namespace
