// The bills gather: leaf bills grouped by code, name, unit and price, with
// their work-breakdown context, the signed-contract and change-order bills,
// and the sums of each group and of all groups.

#include "project/util/RoundUtils.h"
#include "tests/measure/GatherFixture.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace
{

class GclGatherModel : public testing::Test
{
protected:
    GclGatherModel()
    {
        ledger.deal.bills = {
            { QStringLiteral("101-1"), QStringLiteral("挖土方"), QStringLiteral("m3"), 12.5, 160, 2000 },
            { QStringLiteral("999-1"), QStringLiteral("暂列金额"), QStringLiteral("总额"), 0, 1, 500000 },
        };
        ledger.changes.orders[1] = { 1, QStringLiteral("BG-001"), QStringLiteral("涵洞变更"), QStringLiteral("PF-7"),
            QStringLiteral("T-3") };
        ledger.changes.bills = {
            { 501, 1, QStringLiteral("101-1"), QStringLiteral("挖土方"), QStringLiteral("m3"), 12.5, 20, 250 },
            { 502, 1, QStringLiteral("301-1"), QStringLiteral("新增涵洞"), QStringLiteral("座"), 80000, 1, 80000 },
            // Its change order is gone: the group is made, without a detail.
            { 503, 9, QStringLiteral("401-1"), QStringLiteral("护栏"), QStringLiteral("m"), 10, 3, 30 },
        };
    }

    GatherLedger ledger;
};

std::vector<int> billsOf(const GatherResult::Group& group)
{
    std::vector<int> ids;
    for (const TDetailGclNode& detail : group.details)
        ids.push_back(detail.BillsID);
    return ids;
}

std::vector<int> idsOf(const std::vector<TLeafXmjNode>& items)
{
    std::vector<int> ids;
    for (const TLeafXmjNode& item : items)
        ids.push_back(item.ID);
    return ids;
}

} // namespace

TEST_F(GclGatherModel, GroupsTheSameBillWithinThePriceTolerance)
{
    const GatherResult result = runGather(ledger.source(), false, false);
    ASSERT_EQ(result.calls, 1);
    ASSERT_EQ(result.groups.size(), 5u);
    // In the order first met; "101-1  " / "M3" at 12.5004 joins 101-1 / m3 at
    // 12.5, which keeps its texts and price; 12.502 is another item.
    const struct {
        const char* bCode;
        double price;
        std::vector<int> bills;
    } expected[] = {
        { "101-1", 12.5, { 101, 103, 109 } },
        { "101-2", 30, { 102 } },
        { "101-1", 12.502, { 104 } },
        { "202-1-a", 4800, { 106 } }, // a parent bill is no leaf
        { "999-1", 0, { 108 } },
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].bCode);
        const GatherResult::Group& group = result.groups[i];
        EXPECT_EQ(group.node.ID, int(i));
        EXPECT_EQ(group.node.B_Code, QLatin1String(expected[i].bCode));
        EXPECT_EQ(group.node.Price, expected[i].price);
        EXPECT_EQ(group.node.IndexCode, MakeCodeSortKey(QLatin1String(expected[i].bCode)));
        EXPECT_EQ(billsOf(group), expected[i].bills);
    }
    EXPECT_EQ(result.groups[0].node.Units, QStringLiteral("m3"));
    // Details are numbered across the groups in tree order.
    EXPECT_EQ(result.groups[0].details[1].ID, 2);
    EXPECT_EQ(result.groups[0].details[1].TreeSerialNo, 7);
}

TEST_F(GclGatherModel, SumsTheLedgerStageAndAccumulatedValuesOfEachGroup)
{
    ledger.setBills(101, "AddDealQuantity", 30.0);
    ledger.setBills(101, "AddDealTotalPrice", 375.0);
    ledger.setBills(109, "AddGatherQuantity", 3.0);
    ledger.setBills(109, "AddGatherTotalPrice", 37.5);
    const GatherResult result = runGather(ledger.source(), true, true);
    const GatherResult::Group& group = *result.find(QStringLiteral("101-1"), 12.5);
    EXPECT_DOUBLE_EQ(group.node.Quantity, 150);
    EXPECT_NEAR(group.node.TotalPrice, 1875.02, 1e-9);
    EXPECT_DOUBLE_EQ(group.node.CurDealQuantity, 15);
    EXPECT_DOUBLE_EQ(group.node.CurQcTotalPrice, 25);
    EXPECT_DOUBLE_EQ(group.node.CurGatherTotalPrice, 212.5);
    EXPECT_DOUBLE_EQ(group.node.PreGatherTotalPrice, 250);
    EXPECT_DOUBLE_EQ(group.node.EndGatherQuantity, 37);
    EXPECT_DOUBLE_EQ(group.node.EndGatherTotalPrice, 462.5);
    EXPECT_DOUBLE_EQ(group.node.AddDealTotalPrice, 375);
    EXPECT_DOUBLE_EQ(group.node.AddGatherTotalPrice, 37.5);
    EXPECT_DOUBLE_EQ(group.node.DealQuantity, 160);
    EXPECT_DOUBLE_EQ(group.node.DealTotalPrice, 2000);
    EXPECT_DOUBLE_EQ(group.node.BGLQuantity, 20);
    EXPECT_DOUBLE_EQ(group.node.BGLTotalPrice, 250);
    EXPECT_DOUBLE_EQ(group.node.Deal_BGLQuantity, 170);
    EXPECT_DOUBLE_EQ(group.node.Deal_BGLTotalPrice, 2125.02);
    EXPECT_DOUBLE_EQ(group.node.Deal_BGLPercent, 21.76); // 462.5 / 2125.02
    ASSERT_EQ(group.changes.size(), 1u);
    EXPECT_EQ(group.changes[0].BGBillsID, 501);
    EXPECT_EQ(group.changes[0].BGID, 1);
    EXPECT_EQ(group.changes[0].Code, QStringLiteral("BG-001"));
    EXPECT_EQ(group.changes[0].ApprovalCode, QStringLiteral("PF-7"));
    EXPECT_EQ(group.changes[0].DrawingCode, QStringLiteral("T-3"));

    // A bill without a stage record brings its ledger and accumulated values
    // only.
    const TDetailGclNode& unmeasured = group.details[2];
    ASSERT_EQ(unmeasured.BillsID, 109);
    EXPECT_EQ(unmeasured.CurGatherQuantity, 0);
    EXPECT_EQ(unmeasured.PreGatherTotalPrice, 0);
    EXPECT_EQ(unmeasured.EndGatherTotalPrice, 0);
    EXPECT_EQ(unmeasured.AddGatherQuantity, 3);
    EXPECT_EQ(unmeasured.AddGatherTotalPrice, 37.5);
}

TEST_F(GclGatherModel, ChangeBillsMakeGroupsOfTheirOwn)
{
    const GatherResult result = runGather(ledger.source(), true, true);
    ASSERT_EQ(result.groups.size(), 7u);
    const GatherResult::Group& onlyChanged = *result.find(QStringLiteral("301-1"), 80000);
    EXPECT_TRUE(onlyChanged.details.empty());
    EXPECT_EQ(onlyChanged.node.TotalPrice, 0);
    EXPECT_EQ(onlyChanged.node.EndGatherTotalPrice, 0);
    EXPECT_EQ(onlyChanged.node.AddGatherTotalPrice, 0);
    EXPECT_EQ(onlyChanged.node.BGLQuantity, 1);
    EXPECT_EQ(onlyChanged.node.BGLTotalPrice, 80000);
    EXPECT_EQ(onlyChanged.node.Deal_BGLTotalPrice, 80000);
    EXPECT_EQ(onlyChanged.node.Deal_BGLPercent, 0);
    // A change bill whose order is gone still gets its group, with nothing
    // to divide by.
    const GatherResult::Group& orphan = *result.find(QStringLiteral("401-1"), 10);
    EXPECT_TRUE(orphan.changes.empty());
    EXPECT_EQ(orphan.node.BGLTotalPrice, 0);
    EXPECT_EQ(orphan.node.Deal_BGLTotalPrice, 0);
    EXPECT_EQ(orphan.node.Deal_BGLPercent, 0);
    // Without the switches neither the signed-contract nor the change bills
    // take part.
    const GatherResult plain = runGather(ledger.source(), false, false);
    EXPECT_EQ(plain.groups.size(), 5u);
    EXPECT_EQ(plain.groups[0].node.DealQuantity, 0);
    EXPECT_EQ(plain.groups[0].node.BGLQuantity, 0);
}

TEST_F(GclGatherModel, TotalsOfAllGroups)
{
    const GatherResult result = runGather(ledger.source(), true, true);
    const TGatherNode& totals = result.totals;
    EXPECT_EQ(totals.ID, 8);
    EXPECT_NEAR(totals.TotalPrice, 1875.02 + 300 + 87.51 + 9600, 1e-6);
    EXPECT_DOUBLE_EQ(totals.BGLTotalPrice, 80250);
    // The signed-contract amount of an item without a price is left out.
    EXPECT_DOUBLE_EQ(totals.DealTotalPrice, 2000);
    EXPECT_DOUBLE_EQ(totals.EndGatherTotalPrice, 462.5 + 30 + 4800);
    EXPECT_DOUBLE_EQ(totals.Deal_BGLTotalPrice, 92112.53);
    EXPECT_DOUBLE_EQ(totals.Deal_BGLPercent, 5.75);
}

TEST_F(GclGatherModel, LeafItemsCarryTheirLocationTexts)
{
    const GatherResult result = runGather(ledger.source(), false, false);
    EXPECT_EQ(idsOf(result.leafItems), std::vector<int>({ 12, 13, 16, 20 }));
    EXPECT_EQ(idsOf(result.groups[0].leafItems), std::vector<int>({ 12, 13, 16 }));
    EXPECT_EQ(idsOf(result.groups[2].leafItems), std::vector<int>({ 13 }));
    EXPECT_EQ(result.groups[4].detailLeafIDs, std::vector<int>({ -1 })); // no item above it

    struct Expected {
        int id;
        const char* code;
        const char* peg;
        const char* danWei;
        const char* fenBu;
        const char* fenXiang;
        const char* position;
        const char* drawing;
    };
    const Expected expected[] = {
        // Below a chainage row: the division is the row below the chainage.
        { 12, "1-1-1-1", "K1+000~K2+000", "路基工程", "挖方", "", "挖方", "S-1" },
        // The drawing number of the nearest row above that has one.
        { 13, "1-1-1-2", "K1+000~K2+000", "路基工程", "填方", "", "填方", "D-10" },
        // The item itself a chainage: the division at level 2, the
        // sub-divisions from level 3 down to its parent.
        { 16, "1-1-2-1-1", "K5+100", "路基工程", "土方", "路段A;", "路段A;", "D-10" },
        // No chainage, an item at level 1.
        { 20, "1-2", "", "桥梁", "", "", "", "" },
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.id);
        const TLeafXmjNode& item = result.leafItems[i];
        EXPECT_EQ(item.ID, e.id);
        EXPECT_EQ(item.Code, QString::fromUtf8(e.code));
        EXPECT_EQ(item.Peg, QString::fromUtf8(e.peg));
        EXPECT_EQ(item.NameDanWei, QString::fromUtf8(e.danWei));
        EXPECT_EQ(item.NameFenBu, QString::fromUtf8(e.fenBu));
        EXPECT_EQ(item.NameFenXiang, QString::fromUtf8(e.fenXiang));
        EXPECT_EQ(item.NameUnit, item.Name);
        EXPECT_EQ(item.Position, QString::fromUtf8(e.position));
        EXPECT_EQ(item.DrawingCode, QString::fromUtf8(e.drawing));
    }
}

TEST_F(GclGatherModel, RunsAgainFromScratchAndWithoutATree)
{
    const GatherResult first = runGather(ledger.source(), true, true);
    const GatherResult second = runGather(ledger.source(), true, true);
    ASSERT_EQ(second.groups.size(), first.groups.size());
    EXPECT_EQ(second.groups[0].details.size(), first.groups[0].details.size());
    EXPECT_EQ(second.totals.TotalPrice, first.totals.TotalPrice);

    TGatherSource empty = ledger.source();
    empty.tree = nullptr;
    empty.changeOrders = nullptr;
    const GatherResult none = runGather(empty, true, true);
    ASSERT_EQ(none.groups.size(), 2u); // the signed-contract bills only
    EXPECT_EQ(none.totals.ID, 3);
    EXPECT_EQ(none.totals.TotalPrice, 0);

    // A failing consumer leaves nothing behind for the next run.
    TGclGatherModel model(ledger.source());
    model.OnGathered = [](const std::vector<TGclNode*>&, const std::vector<TLeafXmjNode*>&, const TGatherNode&) {
        throw std::runtime_error("consumer failed");
    };
    EXPECT_THROW(model.Execute(), std::runtime_error);
    int groups = 0;
    model.OnGathered = [&](const std::vector<TGclNode*>& list, const std::vector<TLeafXmjNode*>&, const TGatherNode&) {
        groups = int(list.size());
    };
    model.Execute();
    EXPECT_EQ(groups, 5);
}

// A ledger laid out as the shipped template lays it out: under 第100章至700章
// 清单合计 (1) a chapter with a bill and a lump sum priced without a code,
// under 计日工合计 (2) a daywork bill; under the template's other items their
// own leaves and the user's: 7-2 价格指数调差 under 价格调整 (7), a sub-item
// of 索赔 (9) with a bill code, one of 发包人索赔（扣减） (16) without. Only the
// leaves under 1 and 2 are bills, whatever their codes; the groups add up to
// the ledger's 第100章至700章清单合计 and 计日工合计.
TEST(GclGatherModelOfTheTemplate, LeavesUnderTheTemplatesOtherItemsAreNoBills)
{
    const struct {
        int id, parent;
        const char* code;
        const char* bCode;
        const char* name;
        double price, quantity;
    } rows[] = {
        { 1, -1, "1", "", "第100章至700章清单合计", 0, 0 },
        { 150, 1, "1-1", "", "第100章 总则", 0, 0 },
        { 151, 150, "", "101-1", "保险费", 50000, 1 },
        { 152, 150, "1-1-1", "", "通则", 20000, 1 },
        { 2, -1, "4", "", "计日工合计", 0, 0 },
        { 160, 2, "4-1", "", "劳务", 0, 0 },
        { 161, 160, "", "101", "普工", 100, 5 },
        { 7, -1, "7", "", "价格调整", 0, 0 },
        { 54, 7, "7-1", "", "材料价差调整", 0, 0 },
        { 170, 7, "7-2", "", "价格指数调差", 3000, 1 },
        { 9, -1, "9", "", "索赔", 0, 0 },
        { 171, 9, "", "SP-1", "工期索赔", 2000, 1 },
        { 16, -1, "11", "", "发包人索赔（扣减）", 0, 0 },
        { 172, 16, "", "", "违约扣款", 4500, 1 },
    };
    std::vector<BillRow> bills;
    for (const auto& row : rows) {
        BillRow bill;
        bill.id = row.id;
        bill.parent = row.parent;
        bill.code = QString::fromUtf8(row.code);
        bill.bCode = QString::fromUtf8(row.bCode);
        bill.price = row.price;
        bill.quantity = row.quantity;
        bill.totalPrice = row.price * row.quantity;
        for (auto it = bills.rbegin(); it != bills.rend(); ++it)
            if (it->parent == row.parent) {
                it->next = row.id;
                break;
            }
        bills.push_back(bill);
    }
    MeasureTender tender { RoundingDigits { 3, 2, 2 } };
    tender.writeLedger(bills);
    tender.open();
    for (const auto& row : rows)
        tender.bills(row.id)->Name()->SetAsString(QString::fromUtf8(row.name));
    for (const bool uncodedLeaves : { false, true }) {
        SCOPED_TRACE(uncodedLeaves);
        TGatherSource source;
        source.tree = &tender.measure->Tree();
        source.decimal = &tender.owner.decimal;
        TGclGatherModel model(source);
        model.UncodedLeaves = uncodedLeaves;
        QStringList names;
        double total = 0;
        model.OnGathered
            = [&](const std::vector<TGclNode*>& groups, const std::vector<TLeafXmjNode*>&, const TGatherNode& totals) {
                  for (const TGclNode* group : groups)
                      names << group->Name;
                  total = totals.TotalPrice;
              };
        model.Execute();
        const QStringList expected = uncodedLeaves
            ? QStringList { QStringLiteral("保险费"), QStringLiteral("通则"), QStringLiteral("普工") }
            : QStringList { QStringLiteral("保险费"), QStringLiteral("普工") };
        EXPECT_EQ(names, expected);
        EXPECT_DOUBLE_EQ(total, 50000 + (uncodedLeaves ? 20000 : 0) + 500);
    }
}
