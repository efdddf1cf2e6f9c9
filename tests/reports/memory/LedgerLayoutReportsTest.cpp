// The bills items by work item (through the bills gather) and the bills plan
// by work item, on the planted branch.

#include "dataset/TndDataSet.h"
#include "project/tender/TProjectData.h"
#include "project/util/RoundUtils.h"
#include "reports/memory/OneTenderReportModules.h"
#include "reports/memory/TrmGclBillsPlaneData.h"
#include "reports/memory/TrmGcl_XmjBillsData.h"
#include "tests/reports/memory/ReportTenderFixture.h"
#include "tests/support/QtPrinters.h"

namespace
{

// Checks the two ledger layouts, bills with their work items and the plan by work item, against
// the planted branch, and the order in which the one-tender modules are created. The first report
// is asked for in variants: 0 gives head and detail rows together, 1 details only, 2 heads only,
// and 3 an empty table. Rows are looked up by sort key because the bill code is blank on some of
// them. The checks on one variant are finished before the same module is called for the next, so
// no test relies on an earlier result staying as it was.
class LedgerLayoutReports : public ReportTender
{
};

// The rows of the item whose sort key is that of the code.
std::vector<int> rowsOfItem(const TndDataSet& table, const QString& bCode)
{
    // B_Code would miss the detail rows of variant 0, where it is empty; IndexCode is filled on
    // head and detail rows alike.
    return rowsWhere(table, "IndexCode", MakeCodeSortKey(bCode));
}

void expectIndexOrder(const TndDataSet& table)
{
    for (int r = 1; r < table.RecordCount(); ++r) {
        const QString a = textAt(table, r - 1, "IndexCode"), b = textAt(table, r, "IndexCode");
        // Rows sort by IndexCode as text, then by IndexID. Equal IDs are allowed, because a head
        // row has 0 and the detail numbering of variant 0 also starts at 0.
        EXPECT_TRUE(a < b || (a == b && intAt(table, r - 1, "IndexID") <= intAt(table, r, "IndexID"))) << r;
    }
}

TEST_F(LedgerLayoutReports, ItemsWithAHeadRowAndADetailRowPerWorkItem)
{
    auto tender = openTender();
    TrmGcl_XmjBillsData module;
    const TndDataSet& table = *module.GetDataSet(*tender, 0); // data type 37
    // The gather joins 9101, 9103 ("M3") and 9104 (0.3331, within 0.001).
    const std::vector<int> rows = rowsOfItem(table, QStringLiteral("901-1"));
    // One head row and three detail rows, one for each of the bills 9101, 9103 and 9104.
    ASSERT_EQ(rows.size(), 4u);
    const int head = rows[0];
    EXPECT_EQ(textAt(table, head, "B_Code"), QStringLiteral("901-1"));
    EXPECT_EQ(intAt(table, head, "IndexID"), 0);
    // The head sums the joined bills: 10 + 20 + 1 = 31.
    EXPECT_DOUBLE_EQ(floatAt(table, head, "Quantity"), 31);
    EXPECT_TRUE(textAt(table, head, "Code").isEmpty());
    QStringList items;
    for (size_t i = 1; i < rows.size(); ++i) {
        EXPECT_TRUE(textAt(table, rows[i], "B_Code").isEmpty());
        items << textAt(table, rows[i], "Code");
    }
    // 9-1-10 comes twice because it holds two of the joined bills, 9103 and 9104; details are not
    // merged by work item.
    EXPECT_EQ(items, (QStringList { "9-1-2", "9-1-10", "9-1-10" }));
    // The chainage is the name of the parent 9-1, while the drawing code S-2 is the item's own and
    // wins over the parent's D-9.
    EXPECT_EQ(textAt(table, rows[1], "Peg"), QStringLiteral("K1+000～K2+500"));
    EXPECT_EQ(textAt(table, rows[1], "NameUnit"), QStringLiteral("挖方"));
    EXPECT_EQ(textAt(table, rows[1], "DrawingCode"), QStringLiteral("S-2"));
    EXPECT_DOUBLE_EQ(floatAt(table, rows[1], "Quantity"), 10);
    // Contract against ledger.
    const int fill = rowsOfItem(table, QStringLiteral("901-2"))[0];
    // The contract has 7 of this item and the ledger 5, so the difference is 7 - 5 = 2.
    EXPECT_DOUBLE_EQ(floatAt(table, fill, "DealQuantity"), 7);
    EXPECT_DOUBLE_EQ(floatAt(table, fill, "DifferQuantity"), 2);
    // An item of the contract bills alone: a head row with its deal values.
    const std::vector<int> dealOnly = rowsOfItem(table, QStringLiteral("999-9"));
    ASSERT_EQ(dealOnly.size(), 1u);
    EXPECT_DOUBLE_EQ(floatAt(table, dealOnly[0], "Quantity"), 0);
    // With no ledger quantity the whole contract quantity is the difference: 4 - 0 = 4.
    EXPECT_DOUBLE_EQ(floatAt(table, dealOnly[0], "DifferQuantity"), 4);
    // The detail rows are numbered across the whole table from 0.
    int smallestDetail = INT_MAX;
    for (int r = 0; r < table.RecordCount(); ++r) {
        if (textAt(table, r, "B_Code").isEmpty())
            smallestDetail = std::min(smallestDetail, intAt(table, r, "IndexID"));
    }
    // INT_MAX would remain if the table had no detail row, so this also proves that there is one.
    EXPECT_EQ(smallestDetail, 0);
    expectIndexOrder(table);
    EXPECT_FALSE(table.Filtered());
}

TEST_F(LedgerLayoutReports, DetailRowsOnlyAndHeadRowsOnly)
{
    auto tender = openTender();
    TrmGcl_XmjBillsData module;
    const TndDataSet& details = *module.GetDataSet(*tender, 1); // data type 42
    const std::vector<int> rows = rowsOfItem(details, QStringLiteral("901-1"));
    ASSERT_EQ(rows.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // In this variant the numbers restart at 1 for the item and B_Code is repeated on each of
        // its rows, unlike the details of variant 0.
        EXPECT_EQ(intAt(details, rows[size_t(i)], "IndexID"), i + 1);
        EXPECT_EQ(textAt(details, rows[size_t(i)], "B_Code"), QStringLiteral("901-1"));
        EXPECT_FALSE(textAt(details, rows[size_t(i)], "Code").isEmpty());
    }
    // 999-9 exists in the contract bills alone, so no work item can give it a detail row.
    EXPECT_TRUE(rowsOfItem(details, QStringLiteral("999-9")).empty());
    expectIndexOrder(details);

    const TndDataSet& heads = *module.GetDataSet(*tender, 2); // data type 43
    EXPECT_EQ(rowsOfItem(heads, QStringLiteral("901-1")).size(), 1u);
    for (int r = 0; r < heads.RecordCount(); ++r)
        EXPECT_FALSE(textAt(heads, r, "B_Code").isEmpty()) << r;
    // Variant 2 gets its head rows by a filter on the table, which the following call for variant
    // 0 has to leave off again to show all four rows.
    EXPECT_TRUE(heads.Filtered());
    EXPECT_EQ(heads.Filter(), QStringLiteral("B_Code <> ''"));

    const TndDataSet& all = *module.GetDataSet(*tender, 0);
    EXPECT_FALSE(all.Filtered());
    EXPECT_EQ(rowsOfItem(all, QStringLiteral("901-1")).size(), 4u);
    EXPECT_EQ(module.GetDataSet(*tender, 3)->RecordCount(), 0);
}

TEST_F(LedgerLayoutReports, PlanRowsPerWorkItemHoldingBills)
{
    auto tender = openTender();
    TrmGclBillsPlaneData module;
    const TndDataSet& table = *module.GetDataSet(*tender); // data type 38
    const std::vector<int> digging = rowsWhere(table, "Code", QStringLiteral("9-1-2"));
    // Work item 9-1-2 holds the bills 9101 and 9102, and each gives a plan row of its own.
    ASSERT_EQ(digging.size(), 2u);
    const int r = digging[0];
    // The code is split at its last dash: 9-1-2 gives 9-1 and 2.
    EXPECT_EQ(textAt(table, r, "PreCode"), QStringLiteral("9-1"));
    EXPECT_EQ(textAt(table, r, "LastCode"), QStringLiteral("2"));
    // Peg has a plain "~" between its ends, while NameBuWei keeps the parent's name with the
    // full-width "～" as it was stored.
    EXPECT_EQ(textAt(table, r, "Peg"), QStringLiteral("K1+000~K2+500"));
    EXPECT_EQ(textAt(table, r, "BeginPeg"), QStringLiteral("K1+000"));
    EXPECT_EQ(textAt(table, r, "EndPeg"), QStringLiteral("K2+500"));
    EXPECT_EQ(textAt(table, r, "NameBuWei"), QStringLiteral("K1+000～K2+500"));
    EXPECT_EQ(textAt(table, r, "DrawingCode"), QStringLiteral("S-2"));
    EXPECT_EQ(textAt(table, r, "B_Code"), QStringLiteral("901-1"));
    EXPECT_DOUBLE_EQ(floatAt(table, r, "Quantity"), 10);
    EXPECT_EQ(textAt(table, digging[1], "B_Code"), QStringLiteral("901-2"));
    // No chainage on the bridge or above it.
    const std::vector<int> bridge = rowsWhere(table, "Code", QStringLiteral("9-2"));
    ASSERT_EQ(bridge.size(), 1u);
    EXPECT_TRUE(textAt(table, bridge[0], "Peg").isEmpty());
    EXPECT_TRUE(textAt(table, bridge[0], "BeginPeg").isEmpty());
    EXPECT_TRUE(textAt(table, bridge[0], "EndPeg").isEmpty());
    // 9-2 has no chainage above it, so the place name is that of its parent 9000.
    EXPECT_EQ(textAt(table, bridge[0], "NameBuWei"), QStringLiteral("测试路段"));
    // Items holding only items give no rows of their own.
    EXPECT_TRUE(rowsWhere(table, "Code", QStringLiteral("9")).empty());
    EXPECT_TRUE(rowsWhere(table, "Code", QStringLiteral("9-1")).empty());
}

TEST(OneTenderReportModules, InTheManagersOrder)
{
    QStringList names;
    for (const auto& module : CreateOneTenderReportModules())
        names << module->ModuleName();
    // The comparison is of the whole list, so adding, removing or moving a module needs a change
    // here too.
    EXPECT_EQ(names,
        (QStringList { "TrmGridHeaderData", "TrmGclBillsBGData", "TrmBGLExecutionData", "TrmGclBillsAddData",
            "TrmFxBillsAddData", "TrmGclBillsAuditCompareData", "TrmXmjBGLDetailData", "TrmGcl_XmjBillsData",
            "TrmGclBillsPlaneData" }));
}

} // namespace
