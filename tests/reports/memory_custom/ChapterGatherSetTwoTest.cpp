// The chapter gather of customised set two: its chapter table with the
// tenders' own contract amounts per chapter, its chapter rule, node identity without the calculation
// type, and its payment classification.

#include "dataset/TndDataSet.h"
#include "project/tender/TProjectData.h"
#include "reports/TMemoryReportManager.h"
#include "reports/memory/ChapterGatherTender.h"
#include "reports/memory/TrmLormacData.h"
#include "tests/reports/memory/ReportTenderFixture.h"
#include "tests/reports/memory_custom/ChapterTenders.h"

namespace
{

PlantedBill measured(const char* code, double price, int calcType, double cur, double end)
{
    PlantedBill b;
    b.bCode = QLatin1String(code);
    b.name = QStringLiteral("清单");
    b.units = QStringLiteral("m");
    b.price = price;
    b.quantity = 1;
    b.totalPrice = price;
    b.calcType = calcType;
    b.gatherTotalPrice = cur;
    b.endTotalPrice = end;
    b.preTotalPrice = end - cur;
    return b;
}

class ChapterGatherSetTwo : public ReportTender
{
protected:
    void plant(const std::vector<PlantedTender>& tenders)
    {
        for (const PlantedTender& t : tenders)
            WritePlantedTender(t, scratch.path());
        ListPlantedTenders(manager, tenders);
    }

    TMemoryReportManager manager;
    TrmLormacData module { manager };
};

std::vector<QString> names(const TndDataSet& table)
{
    std::vector<QString> values;
    for (int r = 0; r < table.RecordCount(); ++r)
        values.push_back(textAt(table, r, "Name"));
    return values;
}

TEST(ChapterRuleSetTwo, TheCodeRangeHoldsTheFirstPart)
{
    const std::pair<const char*, int> cases[] = { { "203-1", 2 }, { "203-1-a", 2 }, { "9050-1", 19 }, { "1000-1", 19 },
        { "abc", 19 }, { "", 19 }, { "999-1", 9 }, { "100", 1 } };
    for (const auto& [code, chapter] : cases)
        EXPECT_EQ(TrmLormacData::ChapterOfCode(QLatin1String(code)), chapter) << code;
}

TEST(ChapterItemName, NamesOneChapterOfTheBillOfQuantities)
{
    const std::pair<const char*, int> cases[] = { { "第100章 总则", 1 }, { "第200章 路基", 2 },
        { " 第 900 章 房建工程", 9 }, { "第100章至700章清单合计", 0 }, { "第100章至第900章合计", 0 }, { "总则", 0 },
        { "第50章 其他", 0 }, { "第1000章 其他", 0 }, { "计日工合计", 0 }, { "", 0 } };
    for (const auto& [name, chapter] : cases)
        EXPECT_EQ(ChapterOfItemName(QString::fromUtf8(name)), chapter) << name;
}

TEST(PayClassSetTwo, TheFirstWordOfTheTableWins)
{
    const std::pair<const char*, const char*> cases[] = { { "其他调配金", "调配金" }, { "调配金及保险费", "调配金" },
        { "工程保险费", "保险费" }, { "索赔金额", "索赔金额" }, { "临时用地补偿", "临时用地" }, { "扣保留金", "" } };
    for (const auto& [name, node] : cases)
        EXPECT_EQ(TrmLormacData::PayNodeOfName(QString::fromUtf8(name)), QString::fromUtf8(node)) << name;
}

// Without bills every chapter, and the total, has no contract amount: none
// is taken from elsewhere.
TEST_F(ChapterGatherSetTwo, WithoutBillsNoChapterHasAnAmount)
{
    plant({ { 21, QStringLiteral("一标") } });
    const TndDataSet& t = *module.GetDataSet(PlantedSelection({ 21 }).pointers, 0);
    // Nine chapters, no chapter 19, the total and the seven payment rows and 支付.
    ASSERT_EQ(t.RecordCount(), 9 + 1 + 7 + 1);
    EXPECT_EQ(textAt(t, 0, "Chapter"), QStringLiteral("100"));
    for (int row = 0; row < 10; ++row) {
        SCOPED_TRACE(row);
        EXPECT_DOUBLE_EQ(floatAt(t, row, "TotalPrice"), 0);
        EXPECT_DOUBLE_EQ(floatAt(t, row, "GTotalPrice"), 0);
        EXPECT_DOUBLE_EQ(floatAt(t, row, "CurPercent"), 0);
    }
    EXPECT_EQ(intAt(t, 9, "ChapterID"), 20);
    EXPECT_EQ(textAt(t, 9, "Name"), QStringLiteral("小计"));
    EXPECT_EQ(textAt(t, 17, "Name"), QStringLiteral("支付"));
}

TEST_F(ChapterGatherSetTwo, BillsAndPaymentsOfTwoTenders)
{
    PlantedTender a { 21, QStringLiteral("一标") };
    a.bills = { measured("203-1", 10, 0, 4, 6), measured("1000-1", 5, 0, 1, 1) };
    a.items = { { QStringLiteral("其他调配金"), false, 3, 3, 0 }, { QStringLiteral("价格调整"), false, 2, 2, 0 },
        { QStringLiteral("扣保留金"), true, 1, 1, 0 }, { QStringLiteral("本期应付"), false, 9, 9, 0 } };
    PlantedTender b { 22, QStringLiteral("二标") };
    // The same bill of another calculation type joins; another price does not.
    b.bills = { measured("203-1", 10, 1, 1, 1), measured("203-1", 11, 0, 2, 2) };
    b.items = { { QStringLiteral("扣保留金"), true, 1, 1, 0 }, { QStringLiteral("本期应付"), false, 1, 1, 0 } };
    plant({ a, b });
    const PlantedSelection selection({ 21, 22 });

    const TndDataSet& summary = *module.GetDataSet(selection.pointers, 0);
    const std::vector<QString> expected
        = { "总则", "路基工程", "路面工程", "桥梁、涵洞工程", "隧道工程", "安全设施及预埋管线", "绿化及环境保护工程",
              "机电工程", "附属区房建工程", "未计入章节清单合计", "小计", "调配金", "合计", "价格调整", "暂估价调整",
              "索赔金额", "发包人索赔（扣减）", "临时用地", "保险费", "总计", "扣保留金", "支付" };
    ASSERT_EQ(names(summary), expected);
    // The contract amount of a chapter is its bills' in both ledgers: 10 and
    // 10 + 11 in chapter 200, 5 outside any chapter; the shares are of it.
    const std::pair<int, double> contracts[] = { { 0, 0 }, { 1, 31 }, { 9, 5 }, { 10, 36 } };
    for (const auto& [row, contract] : contracts) {
        SCOPED_TRACE(row);
        EXPECT_DOUBLE_EQ(floatAt(summary, row, "TotalPrice"), contract);
        EXPECT_DOUBLE_EQ(floatAt(summary, row, "GTotalPrice"), contract);
    }
    EXPECT_DOUBLE_EQ(floatAt(summary, 1, "CurGatherTotalPrice"), 7);
    EXPECT_DOUBLE_EQ(floatAt(summary, 1, "CurPercent"), 7 / 31.0 * 100);
    EXPECT_DOUBLE_EQ(floatAt(summary, 10, "CurPercent"), 8 / 36.0 * 100);
    EXPECT_DOUBLE_EQ(floatAt(summary, 1, "CTotalPrice"), 0);
    EXPECT_EQ(textAt(summary, 9, "Chapter"), QString());
    EXPECT_DOUBLE_EQ(floatAt(summary, 10, "CurGatherTotalPrice"), 8);
    EXPECT_DOUBLE_EQ(floatAt(summary, 11, "CurGatherTotalPrice"), 3);
    // 合计 is the bills' 小计 and 调配金, 总计 合计 and the rows after it:
    // 价格调整 of the payment items, and the contract amounts of the
    // generated ledgers' records where the template keeps its items (7, 34,
    // 9 and 16, measured in no period here), the employer's claims taken off.
    EXPECT_DOUBLE_EQ(floatAt(summary, 12, "CurGatherTotalPrice"), 8 + 3);
    EXPECT_DOUBLE_EQ(floatAt(summary, 12, "TotalPrice"), 36);
    EXPECT_DOUBLE_EQ(floatAt(summary, 13, "CurGatherTotalPrice"), 2);
    EXPECT_DOUBLE_EQ(floatAt(summary, 19, "CurGatherTotalPrice"), 8 + 3 + 2);
    double contract = 0;
    for (int row = 12; row <= 18; ++row)
        contract += (row == 16 ? -1 : 1) * floatAt(summary, row, "TotalPrice");
    EXPECT_GT(floatAt(summary, 16, "TotalPrice"), 0);
    EXPECT_DOUBLE_EQ(floatAt(summary, 19, "TotalPrice"), contract);
    EXPECT_DOUBLE_EQ(floatAt(summary, 20, "CurGatherTotalPrice"), 2);
    EXPECT_DOUBLE_EQ(floatAt(summary, 21, "CurGatherTotalPrice"), 10);

    const TndDataSet& bills = *module.GetDataSet(selection.pointers, 1);
    // Nine chapter rows, two nodes of 203-1, chapter 19 with its node, 合计.
    ASSERT_EQ(bills.RecordCount(), 9 + 2 + 2 + 1);
    EXPECT_EQ(textAt(bills, 1, "B_Code"), QStringLiteral("200章"));
    EXPECT_DOUBLE_EQ(floatAt(bills, 1, "CurGatherTotalPrice"), 7);
    EXPECT_EQ(textAt(bills, 2, "B_Code"), QStringLiteral("203-1"));
    EXPECT_DOUBLE_EQ(floatAt(bills, 2, "CurGatherTotalPrice"), 5);
    EXPECT_DOUBLE_EQ(floatAt(bills, 2, "PreGatherTotalPrice"), 2);
    EXPECT_DOUBLE_EQ(floatAt(bills, 3, "Price"), 11);
    EXPECT_DOUBLE_EQ(floatAt(bills, 2, "GTotalPrice"), 20); // the contract of both tenders
    EXPECT_EQ(intAt(bills, 11, "ChapterID"), 19);
    EXPECT_EQ(textAt(bills, 13, "Name"), QStringLiteral("合计"));
    EXPECT_DOUBLE_EQ(floatAt(bills, 13, "CurGatherTotalPrice"), 8);
}

// The contract and change columns: a bill's contract quantity and amount
// from the ledger of each tender, its change to the period's end (quantity;
// amount of quantity and unit-price changes) and the figures with the
// change; the chapter and total rows add them up, and the summary's shares
// are of the chapter's amount with its change.
TEST_F(ChapterGatherSetTwo, TheChangeColumnsHoldTheChangesOfTheBills)
{
    PlantedTender a { 21, QStringLiteral("一标") };
    PlantedBill earth = measured("203-1", 10, 0, 4, 6);
    earth.quantity = 5;
    earth.totalPrice = 50;
    earth.endQcQuantity = 2;
    earth.endQcTotalPrice = 20;
    earth.endPcTotalPrice = 3;
    a.bills = { earth };
    PlantedTender b { 22, QStringLiteral("二标") };
    PlantedBill priced = measured("203-1", 10, 0, 1, 1);
    priced.endPcTotalPrice = 7; // a unit-price change alone
    b.bills = { priced };
    plant({ a, b });
    const PlantedSelection selection({ 21, 22 });

    const TndDataSet& bills = *module.GetDataSet(selection.pointers, 1);
    ASSERT_EQ(textAt(bills, 2, "B_Code"), QStringLiteral("203-1"));
    for (const int row : { 1, 2, bills.RecordCount() - 1 }) { // chapter 200, its bill, 合计
        SCOPED_TRACE(row);
        EXPECT_DOUBLE_EQ(floatAt(bills, row, "DealTotalPrice"), 60);
        EXPECT_DOUBLE_EQ(floatAt(bills, row, "EndQcTotalPrice"), 30);
        EXPECT_DOUBLE_EQ(floatAt(bills, row, "GTotalPrice"), 90);
    }
    EXPECT_DOUBLE_EQ(floatAt(bills, 2, "DealQuantity"), 6);
    EXPECT_DOUBLE_EQ(floatAt(bills, 2, "EndQcQuantity"), 2);
    EXPECT_DOUBLE_EQ(floatAt(bills, 2, "GQuantity"), 8);

    const TndDataSet& summary = *module.GetDataSet(selection.pointers, 0);
    // The summary's chapter holds the same contract and change as the bills.
    EXPECT_DOUBLE_EQ(floatAt(summary, 1, "TotalPrice"), 60);
    EXPECT_DOUBLE_EQ(floatAt(summary, 1, "CTotalPrice"), 30);
    EXPECT_DOUBLE_EQ(floatAt(summary, 1, "GTotalPrice"), 90);
    EXPECT_DOUBLE_EQ(floatAt(summary, 1, "EndPercent"), 7 / 90.0 * 100);
    EXPECT_EQ(textAt(summary, 9, "Name"), QStringLiteral("小计"));
    EXPECT_DOUBLE_EQ(floatAt(summary, 9, "CTotalPrice"), 30);
    EXPECT_DOUBLE_EQ(floatAt(summary, 9, "GTotalPrice"), 90);
}

// A leaf counts in the chapter item it stands under, whatever its code, and
// a leaf without a bill code with it; under no chapter item the code
// decides, and a leaf without one counts in no chapter (19). The same bill
// in two chapters is a row in each.
TEST_F(ChapterGatherSetTwo, ALeafCountsInTheChapterItStandsUnder)
{
    PlantedBill care = measured("", 8, 0, 2, 4);
    care.name = QStringLiteral("绿化养护费");
    PlantedTender a { 21, QStringLiteral("一标") };
    a.bills = { measured("203-1", 10, 0, 4, 6), care };
    a.parentID = 1; // the generated ledger's 第100章 总则
    PlantedTender b { 22, QStringLiteral("二标") };
    b.bills = { measured("203-1", 10, 0, 1, 1), care };
    plant({ a, b });
    const PlantedSelection selection({ 21, 22 });

    const TndDataSet& summary = *module.GetDataSet(selection.pointers, 0);
    ASSERT_EQ(textAt(summary, 9, "Name"), QStringLiteral("未计入章节清单合计"));
    const std::pair<int, double> contracts[] = { { 0, 18 }, { 1, 10 }, { 9, 8 }, { 10, 36 } };
    for (const auto& [row, contract] : contracts) {
        SCOPED_TRACE(row);
        EXPECT_DOUBLE_EQ(floatAt(summary, row, "TotalPrice"), contract);
    }
    EXPECT_DOUBLE_EQ(floatAt(summary, 0, "CurGatherTotalPrice"), 4 + 2);
    EXPECT_DOUBLE_EQ(floatAt(summary, 1, "CurGatherTotalPrice"), 1);

    const TndDataSet& bills = *module.GetDataSet(selection.pointers, 1);
    const std::vector<int> earth = rowsWhere(bills, "B_Code", QStringLiteral("203-1"));
    ASSERT_EQ(earth.size(), 2u);
    EXPECT_EQ(intAt(bills, earth[0], "ChapterID"), 1);
    EXPECT_EQ(intAt(bills, earth[1], "ChapterID"), 2);
    const std::vector<int> careRows = rowsWhere(bills, "Name", QStringLiteral("绿化养护费"));
    ASSERT_EQ(careRows.size(), 2u);
    EXPECT_EQ(intAt(bills, careRows[0], "ChapterID"), 1);
    EXPECT_EQ(intAt(bills, careRows[1], "ChapterID"), 19);
    // Each sorts after its chapter's own row.
    EXPECT_EQ(textAt(bills, careRows[0] - 1, "B_Code"), QStringLiteral("100章"));
}

// The default payment items call the completion 本期完成清单金额 (formula
// bqwc) and the payable 本期应付金额 (the result item): 支付 takes the
// payable, and neither stands among the payment rows.
TEST_F(ChapterGatherSetTwo, TheDefaultItemsPayByTheirRole)
{
    PlantedTender a { 21, QStringLiteral("一标") };
    a.bills = { measured("203-1", 10, 0, 4, 6) };
    a.items = { { QStringLiteral("本期完成清单金额"), false, 40, 60, 20 },
        { QStringLiteral("扣保留金"), true, 2, 3, 1 }, { QStringLiteral("本期应付金额"), false, 38, 57, 19 } };
    a.mainSql = { QStringLiteral("UPDATE DealPayment SET Formula = 'bqwc' WHERE Name = '本期完成清单金额'"),
        QStringLiteral("UPDATE DealPayment SET CalcType = 1 WHERE Name = '本期应付金额'") };
    plant({ a });
    const TndDataSet& summary = *module.GetDataSet(PlantedSelection({ 21 }).pointers, 0);
    const std::vector<QString> rows = names(summary);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), QStringLiteral("本期完成清单金额")), 0);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), QStringLiteral("本期应付金额")), 0);
    ASSERT_EQ(rows.back(), QStringLiteral("支付"));
    EXPECT_DOUBLE_EQ(floatAt(summary, int(rows.size()) - 1, "CurGatherTotalPrice"), 38);
}

} // namespace
