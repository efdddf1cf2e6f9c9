// The chapter gather of customised set one over two tenders opened lightly:
// node identity, chapters of bill codes, the two styles, the payment items
// and the six outputs.

#include "dataset/TndDataSet.h"
#include "platform/QmError.h"
#include "project/tender/TProjectData.h"
#include "project/util/RoundUtils.h"
#include "reports/TMemoryReportManager.h"
#include "reports/memory/TrmFenwyCustomizedData.h"
#include "tests/reports/memory/ReportTenderFixture.h"
#include "tests/reports/memory_custom/ChapterTenders.h"

namespace
{

PlantedBill bill(const char* code, const char* name, const char* units, double price, double quantity, double total,
    int calcType = 1)
{
    PlantedBill b;
    b.bCode = QString::fromUtf8(code);
    b.name = QString::fromUtf8(name);
    b.units = QString::fromUtf8(units);
    b.price = price;
    b.quantity = quantity;
    b.totalPrice = total;
    b.calcType = calcType;
    return b;
}

PlantedPayItem item(const char* name, bool isMinus, double cur, double end, double pre)
{
    return { QString::fromUtf8(name), isMinus, cur, end, pre };
}

std::vector<PlantedTender> twoTenders()
{
    PlantedTender a { 11, QStringLiteral("一标") };
    // Stored 100, but 2.5 × 3 in the first style.
    PlantedBill earth = bill("203-1-a", "挖土方", "m3", 2.5, 3, 100, 0);
    earth.gatherQuantity = 1;
    earth.gatherTotalPrice = 2.5;
    earth.endQuantity = 2;
    earth.endTotalPrice = 5;
    earth.preQuantity = 1;
    earth.preTotalPrice = 2.5;
    earth.dealQuantity = 1;
    // Changed in quantity and in unit price to the period's end.
    earth.endQcQuantity = 1;
    earth.endQcTotalPrice = 2.5;
    earth.endPcTotalPrice = 0.5;
    PlantedBill device = bill("9050-1", "机电设备", "台", 10, 1, 10);
    device.gatherQuantity = 1;
    device.gatherTotalPrice = 10;
    a.bills = { earth, device, bill("1000-1", "其他", "项", 1, 1, 1), bill("abc", "杂项", "项", 1, 1, 1),
        bill("101-1", "保险费", "总额", 1000, 1, 1000) };
    a.items = { item("本期完成计量", false, 50, 150, 100), item("本期应付", false, 40, 120, 80),
        item("奖金", false, 5, 5, 0), item("扣保留金", true, 2, 6, 4) };

    PlantedTender b { 12, QStringLiteral("二标") };
    PlantedBill sameEarth = bill("203-1-a", "挖土方", "m3", 2.5, 3, 7.5, 0);
    sameEarth.gatherQuantity = 2;
    sameEarth.gatherTotalPrice = 5;
    sameEarth.dealQuantity = 2;
    sameEarth.endPcTotalPrice = 1; // a unit-price change alone
    b.bills = { sameEarth, bill("203-1-a", "挖土方", "m3", 3, 1, 3, 0) };
    b.items = { item("本期完成计量", false, 10, 20, 10), item("本期应付", false, 8, 16, 8),
        item("扣保留金", true, 1, 3, 2), item("奖金", true, 1, 1, 0) };
    return { a, b };
}

class ChapterGatherSetOne : public ReportTender
{
protected:
    void SetUp() override
    {
        tenders = twoTenders();
        for (const PlantedTender& t : tenders)
            WritePlantedTender(t, scratch.path());
        ListPlantedTenders(manager, tenders);
    }

    TndDataSet& build(int kind, bool firstStyle = true)
    {
        TndDataSet* table = module.GetDataSet(selection.pointers, kind, firstStyle);
        EXPECT_NE(table, nullptr);
        return *table;
    }

    std::vector<PlantedTender> tenders;
    TMemoryReportManager manager;
    TrmFenwyCustomizedData module { manager };
    PlantedSelection selection { { 11, 12 } };
};

std::vector<QString> column(const TndDataSet& table, const char* field)
{
    std::vector<QString> values;
    for (int r = 0; r < table.RecordCount(); ++r)
        values.push_back(textAt(table, r, field));
    return values;
}

TEST(ChapterOfCode, ThePartBeforeTheFirstDashByHundreds)
{
    const std::pair<const char*, int> cases[] = { { "203-1-a", 2 }, { "9050-1", 9 }, { "1000-1", 19 }, { "abc", 19 },
        { "101-1", 1 }, { "999", 9 }, { "", 19 }, { "50-1", 19 } };
    for (const auto& [code, chapter] : cases)
        EXPECT_EQ(TrmFenwyCustomizedData::ChapterOfCode(QLatin1String(code)), chapter) << code;
}

TEST_F(ChapterGatherSetOne, BillsByChapterInTheFirstStyle)
{
    const TndDataSet& t = build(1);
    // Chapters 1, 2 and 9 hold bills; 19 (1000-1, abc) is never written.
    const std::vector<QString> codes = column(t, "B_Code");
    const std::vector<QString> expected
        = { "第100章", "101-1", "", "第200章", "203-1-a", "203-1-a", "", "第900章", "9050-1", "", "" };
    ASSERT_EQ(codes, expected);
    // One node for the bill both tenders hold; the other price is a node of
    // its own. CalcType 0: price × quantity, whatever was stored.
    EXPECT_DOUBLE_EQ(floatAt(t, 4, "Price"), 2.5);
    EXPECT_DOUBLE_EQ(floatAt(t, 4, "Quantity"), 6);
    EXPECT_DOUBLE_EQ(floatAt(t, 4, "TotalPrice"), 15);
    EXPECT_DOUBLE_EQ(floatAt(t, 4, "CurGatherQuantity"), 3);
    EXPECT_DOUBLE_EQ(floatAt(t, 4, "CurGatherTotalPrice"), 7.5);
    EXPECT_DOUBLE_EQ(floatAt(t, 4, "PreGatherTotalPrice"), 2.5);
    EXPECT_DOUBLE_EQ(floatAt(t, 4, "EndGatherTotalPrice"), 5);
    EXPECT_DOUBLE_EQ(floatAt(t, 4, "Percent"), 5.0 / 15 * 100);
    EXPECT_DOUBLE_EQ(floatAt(t, 5, "TotalPrice"), 3);
    EXPECT_EQ(textAt(t, 6, "Name"), QStringLiteral("第200章  小计"));
    EXPECT_DOUBLE_EQ(floatAt(t, 6, "TotalPrice"), 18);
    EXPECT_EQ(textAt(t, 7, "Name"), QStringLiteral("机电工程"));
    EXPECT_EQ(intAt(t, 10, "ChapterID"), 20);
    EXPECT_EQ(textAt(t, 10, "Name"), QStringLiteral("第100章～第900章  合计"));
    EXPECT_DOUBLE_EQ(floatAt(t, 10, "TotalPrice"), 1028);
}

TEST_F(ChapterGatherSetOne, TheSecondStyleSumsStoredAmountsAndSwapsChapterNames)
{
    const TndDataSet& t = build(1, false);
    EXPECT_DOUBLE_EQ(floatAt(t, 4, "TotalPrice"), 107.5);
    EXPECT_DOUBLE_EQ(floatAt(t, 4, "CurGatherTotalPrice"), 7.5);
    EXPECT_EQ(textAt(t, 7, "Name"), QStringLiteral("房建工程"));
}

TEST_F(ChapterGatherSetOne, SummaryWithPaymentItems)
{
    const TndDataSet& t = build(0);
    const std::vector<QString> names = column(t, "Name");
    const std::vector<QString> expected = { "总 则", "路 基", "路 面", "桥梁、涵洞工程", "隧 道", "安全设计及预埋管线",
        "绿化及环境保护工程", "房建工程", "机电工程", "第100章至900章合计", "小  计", "价格调整", "违约罚金",
        "迟付款利息", "奖金", "合  计", "扣保留金", "奖金", "支  付" };
    ASSERT_EQ(names, expected);
    EXPECT_EQ(intAt(t, 2, "Chapter"), 300);
    EXPECT_DOUBLE_EQ(floatAt(t, 2, "TotalPrice"), 0);
    EXPECT_DOUBLE_EQ(floatAt(t, 1, "CTotalPrice"), 4);
    EXPECT_DOUBLE_EQ(floatAt(t, 1, "GTotalPrice"), 22);
    EXPECT_TRUE(isNullAt(t, 9, "Chapter"));
    // Chapter 20 in the period: 7.5 of the earthworks and 10 of chapter 9.
    EXPECT_DOUBLE_EQ(floatAt(t, 9, "CurGatherTotalPrice"), 17.5);
    EXPECT_DOUBLE_EQ(floatAt(t, 14, "CurGatherTotalPrice"), 5);
    EXPECT_DOUBLE_EQ(floatAt(t, 15, "CurGatherTotalPrice"), 22.5);
    // The retention of both tenders in one row; 奖金 as a deduction apart.
    EXPECT_DOUBLE_EQ(floatAt(t, 16, "CurGatherTotalPrice"), 3);
    EXPECT_DOUBLE_EQ(floatAt(t, 16, "EndGatherTotalPrice"), 9);
    EXPECT_DOUBLE_EQ(floatAt(t, 17, "CurGatherTotalPrice"), 1);
    EXPECT_DOUBLE_EQ(floatAt(t, 18, "CurGatherTotalPrice"), 18.5);
}

// 变更金额 of the chapter summary is the change of its bills to the period's
// end, of quantity and of unit price, in both styles; 变更后金额 the
// contract amount with it; the total rows add the chapters' changes.
TEST_F(ChapterGatherSetOne, TheSummaryCarriesTheChangesOfTheBills)
{
    for (const bool firstStyle : { true, false }) {
        SCOPED_TRACE(firstStyle ? "first style" : "second style");
        const TndDataSet& t = build(0, firstStyle);
        const double contract = firstStyle ? 18 : 110.5;
        EXPECT_EQ(textAt(t, 1, "Name"), QStringLiteral("路 基"));
        EXPECT_DOUBLE_EQ(floatAt(t, 1, "TotalPrice"), contract);
        EXPECT_DOUBLE_EQ(floatAt(t, 1, "CTotalPrice"), 4);
        EXPECT_DOUBLE_EQ(floatAt(t, 1, "GTotalPrice"), contract + 4);
        EXPECT_DOUBLE_EQ(floatAt(t, 0, "CTotalPrice"), 0);
        EXPECT_DOUBLE_EQ(floatAt(t, 0, "GTotalPrice"), 1000);
        for (const int total : { 9, 10 }) {
            EXPECT_DOUBLE_EQ(floatAt(t, total, "CTotalPrice"), 4);
            EXPECT_DOUBLE_EQ(floatAt(t, total, "GTotalPrice"), floatAt(t, total, "TotalPrice") + 4);
        }
    }
}

TEST_F(ChapterGatherSetOne, PaymentSummaryAndItsSecondTable)
{
    EXPECT_EQ(module.GetSummaryDataSet(5), nullptr);
    const TndDataSet& t = build(5);
    const std::vector<QString> plus = column(t, "PulsPayName");
    ASSERT_EQ(plus, (std::vector<QString> { "本期完成金额", "奖金", "迟付款利息" }));
    EXPECT_DOUBLE_EQ(floatAt(t, 0, "PulsPayTotalPrice"), 60);
    EXPECT_EQ(textAt(t, 0, "MinusPayName"), QStringLiteral("扣保留金"));
    EXPECT_DOUBLE_EQ(floatAt(t, 0, "MinusPayTotalPrice"), 3);
    EXPECT_EQ(textAt(t, 1, "MinusPayName"), QStringLiteral("奖金"));
    EXPECT_TRUE(isNullAt(t, 2, "PulsPayTotalPrice"));

    const TndDataSet* summary = module.GetSummaryDataSet(5);
    ASSERT_NE(summary, nullptr);
    ASSERT_EQ(summary->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(floatAt(*summary, 0, "EndCompleteTotalPrice"), 170);
    EXPECT_DOUBLE_EQ(floatAt(*summary, 0, "PreCompleteTotalPrice"), 110);
    EXPECT_DOUBLE_EQ(floatAt(*summary, 0, "CurPayTotalPrice"), 48);
    EXPECT_GT(floatAt(*summary, 0, "DealTotalPrice"), 0);

    build(0);
    EXPECT_EQ(module.GetSummaryDataSet(5), nullptr);
}

TEST_F(ChapterGatherSetOne, EveryTendersSectionListsEveryBill)
{
    const TndDataSet& t = build(3);
    // Per tender: 3 chapters × (header, subtotal) + 4 nodes + the total row.
    ASSERT_EQ(t.RecordCount(), 2 * 11);
    const int deviceOfB = rowsWhere(t, "B_Code", QStringLiteral("9050-1")).back();
    EXPECT_EQ(intAt(t, deviceOfB, "ProjectID"), 1);
    EXPECT_EQ(textAt(t, deviceOfB, "ProjectName"), QStringLiteral("二标"));
    EXPECT_DOUBLE_EQ(floatAt(t, deviceOfB, "CurGatherTotalPrice"), 10);
    EXPECT_DOUBLE_EQ(floatAt(t, deviceOfB, "P_CurGatherTotalPrice"), 0);
    const int earthOfB = rowsWhere(t, "B_Code", QStringLiteral("203-1-a"))[2];
    EXPECT_DOUBLE_EQ(floatAt(t, earthOfB, "P_CurGatherTotalPrice"), 5);
    EXPECT_DOUBLE_EQ(floatAt(t, earthOfB, "P_CurDealQuantity"), 2);
    EXPECT_DOUBLE_EQ(floatAt(t, earthOfB, "CurDealQuantity"), 3);
    EXPECT_EQ(textAt(t, 21, "Name"), QStringLiteral("第100章至第900章  合计"));
    EXPECT_DOUBLE_EQ(floatAt(t, 21, "P_CurGatherTotalPrice"), 5);
}

TEST_F(ChapterGatherSetOne, TheListPerTenderNumbersItsRowsAfresh)
{
    const TndDataSet& t = build(4);
    ASSERT_EQ(t.RecordCount(), 2 * 5);
    std::vector<int> numbers;
    for (int r = 0; r < t.RecordCount(); ++r)
        numbers.push_back(intAt(t, r, "SerialNo"));
    EXPECT_EQ(numbers, (std::vector<int> { 1, 2, 3, 4, 5, 1, 2, 3, 4, 5 }));
    EXPECT_EQ(intAt(t, 4, "ChapterID"), 20);
    EXPECT_TRUE(isNullAt(t, 1, "CurDealQuantity"));
}

TEST_F(ChapterGatherSetOne, ATenderMissingFromTheListStopsTheBuild)
{
    const PlantedSelection missing({ 11, 99 });
    EXPECT_THROW(module.GetDataSet(missing.pointers, 1, true), EQmError);
    // The next build starts afresh.
    EXPECT_EQ(build(1).RecordCount(), 11);
}

TEST_F(ChapterGatherSetOne, DataTypesReachTheModuleWithKindAndStyle)
{
    manager.RegisterModule(std::make_unique<TrmFenwyCustomizedData>(manager));
    manager.SelectTendersDialog = [](QList<TSelectProject>& selection, int, int) {
        selection = PlantedSelection({ 11, 12 }).entries;
        return true;
    };
    TProjectData* windowTender = nullptr;
    auto tender = openTender(0, false);
    windowTender = tender.get();
    const TndDataSet* second = manager.GetDataSet(53, *windowTender);
    ASSERT_NE(second, nullptr);
    EXPECT_DOUBLE_EQ(floatAt(*second, 4, "TotalPrice"), 107.5);
    EXPECT_EQ(manager.GetDataSet(51, *windowTender), nullptr);
    ASSERT_NE(manager.GetDataSet(50, *windowTender), nullptr);
    EXPECT_NE(manager.GetDataSet(51, *windowTender), nullptr);
}

} // namespace

// 各标段清单进度对比表 and its variants print a tender's section from its own
// contract, its own completion and the rates of the two; the sums over all
// tenders stay beside them.
TEST_F(ChapterGatherSetOne, EachTendersSectionCarriesItsOwnContractAndRates)
{
    for (int kind : { 3, 4 }) {
        SCOPED_TRACE(kind);
        const TndDataSet& t = build(kind);
        const std::vector<int> earth = rowsWhere(t, "B_Code", QStringLiteral("203-1-a"));
        ASSERT_EQ(earth.size(), 4u); // at 2.5 and at 3, in both sections
        const int earthOfA = earth[0];
        const int earthOfB = earth[2];
        EXPECT_DOUBLE_EQ(floatAt(t, earthOfB, "TotalPrice"), 15);
        EXPECT_DOUBLE_EQ(floatAt(t, earthOfB, "P_Quantity"), 3);
        EXPECT_DOUBLE_EQ(floatAt(t, earthOfB, "P_TotalPrice"), 7.5);
        EXPECT_DOUBLE_EQ(floatAt(t, earthOfB, "P_CurPercent"), 5 / 7.5 * 100);
        EXPECT_DOUBLE_EQ(floatAt(t, earthOfB, "P_EndPercent"), 0);
        EXPECT_DOUBLE_EQ(floatAt(t, earthOfA, "P_CurPercent"), 2.5 / 7.5 * 100);
        EXPECT_DOUBLE_EQ(floatAt(t, earthOfA, "P_EndPercent"), 5 / 7.5 * 100);
        const std::vector<int> totals = rowsWhere(t, "Name", QStringLiteral("第100章至第900章  合计"));
        ASSERT_EQ(totals.size(), 2u);
        EXPECT_DOUBLE_EQ(floatAt(t, totals[0], "P_TotalPrice"), 7.5 + 10 + 1000);
        EXPECT_DOUBLE_EQ(floatAt(t, totals[1], "P_TotalPrice"), 7.5 + 3);
        EXPECT_DOUBLE_EQ(floatAt(t, totals[1], "P_CurPercent"), 5 / 10.5 * 100);
    }
}

// The two tenders' bills under work items of their own codes: 1-2 in 一标,
// 1-3 in 二标 (the generated ledgers' chapter 100, which holds them all).
class ChapterGatherWorkItems : public ChapterGatherSetOne
{
protected:
    void SetUp() override
    {
        tenders = twoTenders();
        for (PlantedTender& t : tenders)
            t.parentID = 1;
        tenders[0].mainSql << QStringLiteral("UPDATE Bills SET Code = '1-2' WHERE ID = 1");
        tenders[1].mainSql << QStringLiteral("UPDATE Bills SET Code = '1-3' WHERE ID = 1");
        for (const PlantedTender& t : tenders)
            WritePlantedTender(t, scratch.path());
        ListPlantedTenders(manager, tenders);
    }
};

// 项目节编号 (Code) of a bill's row is the code of the work item its leaves
// stand under, nothing where the leaves gathered into the row stand under
// items of different codes; in a tender's own section, the tender's item.
// The sort key stays in IndexCode, where the rows are ordered by it.
TEST_F(ChapterGatherWorkItems, ABillsRowNamesTheWorkItemItsLeavesStandUnder)
{
    const struct {
        int kind;
        int row; // the n-th row of the bill code
        const char* bCode;
        const char* code;
    } cases[]
        = { { 1, 0, "101-1", "1-2" }, { 1, 0, "203-1-a", "" }, { 1, 1, "203-1-a", "1-3" }, { 3, 0, "203-1-a", "1-2" },
              { 3, 2, "203-1-a", "1-3" }, { 3, 0, "101-1", "1-2" }, { 3, 1, "101-1", "" }, { 4, 2, "203-1-a", "1-3" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " " << c.bCode << " #" << c.row);
        const TndDataSet& t = build(c.kind);
        const std::vector<int> rows = rowsWhere(t, "B_Code", QString::fromUtf8(c.bCode));
        ASSERT_GT(int(rows.size()), c.row);
        EXPECT_EQ(textAt(t, rows[c.row], "Code"), QString::fromUtf8(c.code));
        EXPECT_EQ(textAt(t, rows[c.row], "IndexCode"), MakeCodeSortKey(QString::fromUtf8(c.bCode)));
    }
}
