// The contract and payment summary across tenders: tender rows, the total,
// the payment items gathered by name and the payable.

#include "dataset/TndDataSet.h"
#include "project/tender/TProjectData.h"
#include "reports/TMemoryReportManager.h"
#include "reports/memory/TrmCustomized2Data.h"
#include "tests/reports/memory/ReportTenderFixture.h"
#include "tests/reports/memory_custom/ChapterTenders.h"

namespace
{

class ContractPaymentSummary : public ReportTender
{
protected:
    TMemoryReportManager manager;
    TrmCustomized2Data module { manager };
};

TEST_F(ContractPaymentSummary, TendersTotalItemsAndPayable)
{
    PlantedTender a { 51, QStringLiteral("一标") };
    a.items = { { QStringLiteral("本期完成计量"), false, 10, 100, 90 }, { QStringLiteral("扣保留金"), true, 1, 5, 4 },
        { QStringLiteral("零项"), false, 0, 0, 0 }, { QStringLiteral("本期应付"), false, 9, 95, 86 } };
    PlantedTender b { 52, QStringLiteral("二标") };
    b.items = { { QStringLiteral("本期完成计量"), false, 20, 200, 180 }, { QStringLiteral("扣保留金"), true, 2, 6, 4 },
        { QStringLiteral("奖金"), false, 3, 3, 0 }, { QStringLiteral("本期应付"), false, 21, 197, 176 } };
    // Names that differ in letter case only: one row under the first name.
    b.items.push_back({ QStringLiteral("Bonus"), false, 1, 1, 0 });
    a.items.push_back({ QStringLiteral("BONUS"), false, 1, 1, 0 });
    const std::vector<PlantedTender> tenders = { a, b };
    for (const PlantedTender& t : tenders)
        WritePlantedTender(t, scratch.path());
    ListPlantedTenders(manager, tenders);

    const TndDataSet& t = *module.GetDataSet(PlantedSelection({ 51, 52 }).pointers);
    std::vector<QString> names;
    std::vector<int> numbers;
    for (int r = 0; r < t.RecordCount(); ++r) {
        names.push_back(textAt(t, r, "Name"));
        numbers.push_back(isNullAt(t, r, "SerialNo") ? 0 : intAt(t, r, "SerialNo"));
    }
    EXPECT_EQ(names, (std::vector<QString> { "一标", "二标", "合计", "扣保留金", "BONUS", "奖金", "支付" }));
    EXPECT_EQ(numbers, (std::vector<int> { 1, 2, 0, 3, 4, 5, 6 }));
    EXPECT_DOUBLE_EQ(floatAt(t, 0, "EndDealTotalPrice"), 100);
    EXPECT_DOUBLE_EQ(floatAt(t, 1, "CurDealTotalPrice"), 20);
    EXPECT_DOUBLE_EQ(floatAt(t, 2, "EndDealTotalPrice"), 300);
    EXPECT_DOUBLE_EQ(floatAt(t, 2, "PreDealTotalPrice"), 270);
    const double revised = floatAt(t, 2, "TotalPrice") + floatAt(t, 2, "EndCTotalPrice");
    EXPECT_DOUBLE_EQ(floatAt(t, 2, "EndGatherTotalPrice"), revised);
    EXPECT_DOUBLE_EQ(floatAt(t, 2, "Precent"), revised != 0 ? 300 / revised * 100 : 0);
    EXPECT_DOUBLE_EQ(floatAt(t, 3, "EndDealTotalPrice"), 11);
    EXPECT_DOUBLE_EQ(floatAt(t, 4, "CurDealTotalPrice"), 2);
    EXPECT_DOUBLE_EQ(floatAt(t, 6, "CurDealTotalPrice"), 30);
    EXPECT_DOUBLE_EQ(floatAt(t, 6, "EndDealTotalPrice"), 292);
    EXPECT_TRUE(isNullAt(t, 6, "Precent"));
}

// The cumulative change amount is the quantity changes and the unit-price
// changes together (100 m2 repriced from 40 to 42 adds 200), to the end of
// the period the tender's figures are of, as its certificate counts them:
// the ledger's changes to date (6,975, which a later round left there) are
// not the period's. The revised amount and the share follow.
TEST_F(ContractPaymentSummary, ChangeAmountIsThePeriodsQuantityAndUnitPriceChanges)
{
    PlantedTender a { 53, QStringLiteral("三标") };
    PlantedBill paving { QStringLiteral("203-1"), QStringLiteral("路面铺装"), QStringLiteral("m2"), 40, 100, 4000 };
    paving.endQcQuantity = 84.375;
    paving.endQcTotalPrice = 3375;
    paving.endPcTotalPrice = 200;
    a.bills = { paving };
    a.parentID = 1; // 第100章至700章清单合计 of the generated ledger
    a.mainSql = { QStringLiteral("UPDATE Bills SET AddQcTotalPrice = 6500, AddPcTotalPrice = 475 WHERE ID = 1") };
    // The period's stage sums its bills into their item, as a measurement
    // leaves it.
    a.periodSql = { QStringLiteral("INSERT INTO Audit2 (BillsID, EndQcTotalPrice, EndPcTotalPrice) VALUES (1, 3375, "
                                   "200)") };
    a.items = { { QStringLiteral("本期完成计量"), false, 500, 1500, 1000 },
        { QStringLiteral("本期应付"), false, 500, 1500, 1000 } };
    WritePlantedTender(a, scratch.path());
    ListPlantedTenders(manager, { a });

    const TndDataSet& t = *module.GetDataSet(PlantedSelection({ 53 }).pointers);
    ASSERT_GE(t.RecordCount(), 2);
    const double contract = floatAt(t, 0, "TotalPrice");
    EXPECT_DOUBLE_EQ(floatAt(t, 0, "EndCTotalPrice"), 3575);
    EXPECT_DOUBLE_EQ(floatAt(t, 0, "EndGatherTotalPrice"), contract + 3575);
    EXPECT_DOUBLE_EQ(floatAt(t, 0, "Precent"), 1500 / (contract + 3575) * 100);
    EXPECT_DOUBLE_EQ(floatAt(t, 1, "EndCTotalPrice"), 3575);
}

} // namespace
