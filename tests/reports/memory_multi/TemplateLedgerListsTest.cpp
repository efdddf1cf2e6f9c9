// The multi-tender bills lists over ledgers laid out as the shipped ledger
// template lays them out: its own items keep their IDs (1 the bills of
// chapters 100 to 700, 2 daywork, 3 provisional sums, 7 price adjustment
// with 54 the material adjustment, 9 claims, 16 the employer's claims the
// ledger deducts); the user's items have IDs from 100 up.
#include "dataset/TndDataSet.h"
#include "reports/memory/TrmBillsGatherData.h"
#include "reports/memory/TrmDealInfosData.h"
#include "tests/reports/memory_multi/MultiTenderFixture.h"

namespace
{

// The first tender: 203-1-a (100,000 of 200,000 done), 204-1-b at 25.5
// (102,000, all done), the lump sum 1-1-1 priced without a bill code (25,000
// of 50,000), daywork 101 (20,000 of 50,000), a provisional sum of 100,000,
// a material adjustment of 6,000 and a price-index adjustment (7-2) of
// 2,000, a provisional-estimate adjustment of 4,000, a claim of 1,500 on a
// sub-item with a bill code (SP-1), a reward of 3,000 and an employer's claim
// of 20,000. Neither 7-2 nor SP-1 is a bill.
QList<LedgerRow> firstLedger()
{
    const QVariantMap provisional { { "TotalPrice", 100000 } };
    return { { 1, -1, "1", nullptr, "第100章至700章清单合计", nullptr },
        { 110, 1, "1-1", nullptr, "第100章 总则", nullptr },
        { 111, 110, "1-1-1", nullptr, "通则", "总额", 50000, 1, 0.5 },
        { 120, 1, "1-2", nullptr, "第200章 路基", nullptr },
        { 201, 120, nullptr, "203-1-a", "挖土方", "m3", 10, 20000, 10000 },
        { 202, 120, nullptr, "204-1-b", "利用土方填筑", "m3", 25.5, 4000, 4000 },
        { 2, -1, "4", nullptr, "计日工合计", nullptr }, { 130, 2, "4-1", nullptr, "劳务", nullptr },
        { 301, 130, nullptr, "101", "普工", "工日", 100, 500, 200 },
        { 3, -1, "5", nullptr, "暂列金额（不含计日工总额）", nullptr, 0, 0, 0, 0, provisional },
        { 7, -1, "7", nullptr, "价格调整", nullptr }, { 54, 7, "7-1", nullptr, "材料价差调整", nullptr, 6000, 0, 1 },
        { 155, 7, "7-2", nullptr, "价格指数调差", nullptr, 2000, 0, 1 },
        { 34, -1, "8", nullptr, "暂估价调整", nullptr, 4000, 0, 1 }, { 9, -1, "9", nullptr, "索赔", nullptr },
        { 191, 9, nullptr, "SP-1", "工期索赔", "项", 1500, 1, 1 },
        { 15, -1, "10", nullptr, "奖励", nullptr, 3000, 0, 1 },
        { 16, -1, "11", nullptr, "发包人索赔（扣减）", nullptr, 20000, 0, 1 } };
}

// The second tender: 204-1-b at 26 (78,000, all done) and no daywork.
QList<LedgerRow> secondLedger()
{
    return { { 1, -1, "1", nullptr, "第100章至700章清单合计", nullptr },
        { 120, 1, "1-2", nullptr, "第200章 路基", nullptr },
        { 201, 120, nullptr, "204-1-b", "利用土方填筑", "m3", 26, 3000, 3000 },
        { 2, -1, "4", nullptr, "计日工合计", nullptr } };
}

// A third tender that goes the other way: its claims priced on their own
// (2,500, all done) and its employer's claims in a sub-item with a bill code
// (KK-1, 8,000, half done).
QList<LedgerRow> thirdLedger()
{
    return { { 1, -1, "1", nullptr, "第100章至700章清单合计", nullptr },
        { 120, 1, "1-2", nullptr, "第200章 路基", nullptr },
        { 201, 120, nullptr, "203-1-a", "挖土方", "m3", 10, 1000, 500 },
        { 9, -1, "9", nullptr, "索赔", nullptr, 2500, 1, 1 }, { 16, -1, "11", nullptr, "发包人索赔（扣减）", nullptr },
        { 161, 16, nullptr, "KK-1", "违约扣款", "项", 8000, 1, 0.5 } };
}

// The ledger's own totals of the first tender: bills of chapters 100 to 700
// plus daywork, provisional sums, price adjustment, the provisional-estimate
// adjustment, the claims and the reward, less the employer's claims.
constexpr double kFirstContract = 200000 + 102000 + 50000 + 50000 + 100000 + 1500;
constexpr double kFirstCompleted = 100000 + 102000 + 25000 + 20000 + 6000 + 2000 + 4000 + 1500 + 3000 - 20000;
constexpr double kSecondCompleted = 78000;

class TemplateLedgerLists : public MultiTender
{
protected:
    TemplateLedgerLists()
    {
        addTender(1, QStringLiteral("一标段"), firstLedger());
        addTender(2, QStringLiteral("二标段"), secondLedger());
        module = std::make_unique<TrmBillsGatherData>(manager);
        module->Settings = [] { return TBillsGatherSettings {}; };
    }

    QStringList names(const TndDataSet& table) const
    {
        QStringList values;
        for (int i = 0; i < table.RecordCount(); ++i)
            values << textAt(table, i, "Name");
        return values;
    }

    // The record of the caption in the tender's block.
    int closing(const TndDataSet& table, const char* caption, int slot) const
    {
        for (int row : rowsWhere(table, "Name", QString::fromUtf8(caption)))
            if (intAt(table, row, "ProjectID") == slot)
                return row;
        ADD_FAILURE() << "no " << caption << " for tender " << slot;
        return 0;
    }

    std::unique_ptr<TrmBillsGatherData> module;
};

// The template's own leaves (adjustment, employer's claims, provisional
// sums), its 价格指数调差 and a sub-item of the claims with a bill code are no
// bills of any list, and the list of bills closes on the bills and the
// priced lump sum alone.
TEST_F(TemplateLedgerLists, TemplateLeavesAreNoBills)
{
    for (int kind : { 2, 6, 9, 14 }) {
        SCOPED_TRACE(kind);
        const TndDataSet* table = module->GetDataSet(kind, select({ 1, 2 }));
        EXPECT_TRUE(rowsWhere(*table, "B_Code", QStringLiteral("SP-1")).empty());
        for (const char* name :
            { "材料价差调整", "价格指数调差", "工期索赔", "发包人索赔（扣减）", "暂列金额（不含计日工总额）" })
            for (int row : rowsWhere(*table, "Name", QString::fromUtf8(name)))
                EXPECT_NE(kind == 2 ? 0 : intAt(*table, row, "SerialNo"), 0) << name << " among the bills";
        EXPECT_EQ(rowsWhere(*table, "Name", QStringLiteral("通则")).size(), kind == 2 ? 1u : 2u);
    }
    const TndDataSet* gcl = module->GetDataSet(2, select({ 1, 2 }));
    double completed = 0;
    for (int row = 0; row < gcl->RecordCount(); ++row)
        completed += floatAt(*gcl, row, "AddGatherTotalPrice");
    EXPECT_DOUBLE_EQ(completed, 100000 + 102000 + 25000 + 20000 + 78000);
}

// 各标段工程量清单对比表: the closing rows find daywork, claims (their
// sub-item's too), the adjustment (of the materials and by index), the
// provisional sums, the provisional-estimate adjustment and the reward
// where the template keeps them; daywork
// is counted once; the employer's claims show as the ledger shows them and
// are taken off; the 金额合计 of a tender is its ledger's total, and the
// rows above it add up to it.
TEST_F(TemplateLedgerLists, PaymentListClosesOnTheTendersLedgerTotals)
{
    const TndDataSet* table = module->GetDataSet(6, select({ 1, 2 }));
    EXPECT_TRUE(rowsWhere(*table, "B_Code", QStringLiteral("101")).empty()) << "daywork shows in its own row";
    const struct {
        const char* caption;
        double completed; // the first tender's
        double contract;
        int sign = 1; // how 金额合计 counts the row
    } cases[] = {
        { "小计", 100000 + 102000 + 25000, 200000 + 102000 + 50000 },
        { "工程项目调价合计", 6000 + 2000, 0 },
        { "工程项目索赔合计", 1500, 1500 },
        { "发包人索赔（扣减）", 20000, 0, -1 },
        { "计日工支出合计", 20000, 50000 },
        { "暂列金额合计", 0, 100000 },
        { "暂估价调整合计", 4000, 0 },
        { "奖励合计", 3000, 0 },
        { "金额合计", kFirstCompleted, kFirstContract, 0 },
    };
    double completed = 0, contract = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        const int row = closing(*table, c.caption, 0);
        EXPECT_DOUBLE_EQ(floatAt(*table, row, "P_AddGatherTotalPrice"), c.completed);
        EXPECT_DOUBLE_EQ(floatAt(*table, row, "P_TotalPrice"), c.contract);
        completed += c.sign * c.completed;
        contract += c.sign * c.contract;
    }
    EXPECT_DOUBLE_EQ(completed, kFirstCompleted);
    EXPECT_DOUBLE_EQ(contract, kFirstContract);
    const int total = closing(*table, "金额合计", 1);
    EXPECT_DOUBLE_EQ(floatAt(*table, total, "P_AddGatherTotalPrice"), kSecondCompleted);
    EXPECT_DOUBLE_EQ(floatAt(*table, total, "AddGatherTotalPrice"), kFirstCompleted + kSecondCompleted);
}

// 各标段工程量清单对比表（按章）: daywork and provisional sums from the
// template's items, the other costs what is left of the ledger's total.
TEST_F(TemplateLedgerLists, TotalsListFindsDayworkAndProvisionalSums)
{
    const TndDataSet* table = module->GetDataSet(9, select({ 1, 2 }));
    const int bills = closing(*table, "第100章至900章清单合计", 0);
    EXPECT_DOUBLE_EQ(floatAt(*table, bills, "P_TotalPrice"), 200000 + 102000 + 50000);
    EXPECT_DOUBLE_EQ(floatAt(*table, closing(*table, "计日工合计", 0), "P_TotalPrice"), 50000);
    EXPECT_DOUBLE_EQ(floatAt(*table, closing(*table, "暂列金额合计", 0), "P_TotalPrice"), 100000);
    const int other = closing(*table, "其他类别费用合计", 0);
    EXPECT_DOUBLE_EQ(floatAt(*table, other, "P_TotalPrice"), 1500);
    EXPECT_DOUBLE_EQ(floatAt(*table, other, "P_AddGatherTotalPrice"), 6000 + 2000 + 4000 + 1500 + 3000 - 20000);
    const int total = closing(*table, "金额合计", 0);
    EXPECT_DOUBLE_EQ(floatAt(*table, total, "P_TotalPrice"), kFirstContract);
    EXPECT_DOUBLE_EQ(floatAt(*table, total, "P_AddGatherTotalPrice"), kFirstCompleted);
}

// 多标段分项工程量汇总表（按部位） and （按章）: the work items of the
// chapters, the children of the template's item 1, not its daywork or the
// items after the provisional sums; 金额合计 is the bills of chapters 100
// to 700 of both tenders.
TEST_F(TemplateLedgerLists, ChapterFormsReadTheChapters)
{
    for (int kind : { 7, 8 }) {
        SCOPED_TRACE(kind);
        const TndDataSet* table = module->GetDataSet(kind, select({ 1, 2 }));
        QStringList expected { QStringLiteral("第100章 总则"), QStringLiteral("通则"), QStringLiteral("第200章 路基") };
        if (kind == 7)
            expected << QStringLiteral("金额合计");
        ASSERT_EQ(names(*table), expected);
        EXPECT_DOUBLE_EQ(floatAt(*table, 2, "AddGatherTotalPrice"), 100000 + 102000 + 78000);
        if (kind == 7) {
            EXPECT_DOUBLE_EQ(floatAt(*table, 3, "TotalPrice"), 200000 + 102000 + 50000 + 78000);
            EXPECT_DOUBLE_EQ(floatAt(*table, 3, "AddGatherTotalPrice"), 100000 + 102000 + 25000 + 78000);
        }
    }
}

// 各标段项目节工程量对比汇总表（按章）: each tender's chapters, the template's
// item 1 and everything below it, never its daywork; each closing on what
// was done of its chapters, then the total of all.
TEST_F(TemplateLedgerLists, ChapterComparisonReadsEachTendersChapters)
{
    const TndDataSet* table = module->GetDataSet(11, select({ 1, 2 }));
    EXPECT_TRUE(rowsWhere(*table, "B_Code", QStringLiteral("101")).empty()) << "no daywork";
    EXPECT_EQ(rowsWhere(*table, "Name", QStringLiteral("第200章 路基")).size(), 2u);
    const double chapters = 100000 + 102000 + 25000;
    const int first = closing(*table, "金额合计", 0);
    EXPECT_DOUBLE_EQ(floatAt(*table, first, "P_TotalPrice"), chapters);
    EXPECT_DOUBLE_EQ(floatAt(*table, first, "TotalPrice"), chapters + kSecondCompleted);
    EXPECT_DOUBLE_EQ(floatAt(*table, closing(*table, "金额合计", 1), "P_TotalPrice"), kSecondCompleted);
    EXPECT_EQ(rowsWhere(*table, "Name", QStringLiteral("金额总计：305000.00")).size(), 2u);
}

// 多标段分项清单明细汇总表: the employer's claims show as the ledger shows
// them, and 公路基本造价 takes them off as the ledger's total does.
TEST_F(TemplateLedgerLists, WholeLedgerTotalTakesOffTheEmployersClaims)
{
    const TndDataSet* table = module->GetDataSet(16, select({ 1, 2 }));
    const std::vector<int> claims = rowsWhere(*table, "Name", QStringLiteral("发包人索赔（扣减）"));
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_DOUBLE_EQ(floatAt(*table, claims[0], "AddGatherTotalPrice"), 20000);
    const std::vector<int> total = rowsWhere(*table, "Name", QStringLiteral("公路基本造价"));
    ASSERT_EQ(total.size(), 1u);
    EXPECT_DOUBLE_EQ(floatAt(*table, total[0], "AddGatherTotalPrice"), kFirstCompleted + kSecondCompleted);
    EXPECT_DOUBLE_EQ(floatAt(*table, total[0], "TotalPrice"), kFirstContract + 78000);
}

// 多标段分项工程量汇总表 over a tender that splits the claims into a
// sub-item and prices the employer's claims on their own, and one that does
// the other way round, in either order: the figures of the tender pricing
// an item on its own stand on a row of their own, first under the item,
// named as it and without its code, so that the item's row is the sum of
// the rows under it; it shows no price. Without the bills (多标段项目节工程量
// 汇总表) the item is one row, and the price of one tender's item is not
// shown for the amounts of both.
TEST_F(TemplateLedgerLists, ItemPricedOnItsOwnBesideSubItemsHasARowOfItsOwn)
{
    addTender(3, QStringLiteral("三标段"), thirdLedger());
    const struct {
        const char* name;
        double ownContract, ownCompleted; // of the tender pricing it on its own
        const char* subItem;
        double subContract, subCompleted;
    } items[] = { { "索赔", 2500, 2500, "SP-1", 1500, 1500 }, { "发包人索赔（扣减）", 0, 20000, "KK-1", 8000, 4000 } };
    for (const QList<int>& order : { QList<int> { 1, 3 }, QList<int> { 3, 1 } }) {
        SCOPED_TRACE(order.first());
        const TndDataSet* table = module->GetDataSet(0, select(order));
        for (const auto& c : items) {
            SCOPED_TRACE(c.name);
            const std::vector<int> rows = rowsWhere(*table, "Name", QString::fromUtf8(c.name));
            ASSERT_EQ(rows.size(), 2u);
            const int item = rows[0];
            const int own = rows[1];
            EXPECT_EQ(own, item + 1);
            EXPECT_FALSE(textAt(*table, item, "Code").isEmpty());
            EXPECT_TRUE(textAt(*table, own, "Code").isEmpty());
            EXPECT_DOUBLE_EQ(floatAt(*table, item, "Price"), 0);
            EXPECT_DOUBLE_EQ(floatAt(*table, own, "TotalPrice"), c.ownContract);
            EXPECT_DOUBLE_EQ(floatAt(*table, own, "AddGatherTotalPrice"), c.ownCompleted);
            const std::vector<int> sub = rowsWhere(*table, "B_Code", QString::fromUtf8(c.subItem));
            ASSERT_EQ(sub.size(), 1u);
            EXPECT_EQ(sub[0], own + 1);
            for (const char* amount : { "TotalPrice", "AddGatherTotalPrice" })
                EXPECT_DOUBLE_EQ(
                    floatAt(*table, item, amount), floatAt(*table, own, amount) + floatAt(*table, sub[0], amount))
                    << amount;
        }
        const TndDataSet* items = module->GetDataSet(1, select(order));
        for (const char* name : { "索赔", "发包人索赔（扣减）" }) {
            const std::vector<int> rows = rowsWhere(*items, "Name", QString::fromUtf8(name));
            ASSERT_EQ(rows.size(), 1u) << name;
            EXPECT_DOUBLE_EQ(floatAt(*items, rows[0], "Price"), 0) << name;
        }
    }
}

// The work item's code of the priced lump sum is there to print; the sort
// key never is.
TEST_F(TemplateLedgerLists, ListsCarryTheWorkItemCode)
{
    const TndDataSet* table = module->GetDataSet(14, select({ 1, 2 }));
    const std::vector<int> lump = rowsWhere(*table, "Name", QStringLiteral("通则"));
    ASSERT_EQ(lump.size(), 2u);
    EXPECT_EQ(textAt(*table, lump[0], "Code"), QStringLiteral("1-1-1"));
    EXPECT_NE(textAt(*table, lump[0], "IndexCode"), QStringLiteral("1-1-1"));
    const std::vector<int> bill = rowsWhere(*table, "B_Code", QStringLiteral("203-1-a"));
    ASSERT_FALSE(bill.empty());
    EXPECT_EQ(textAt(*table, bill[0], "Code"), QString());
}

// 多标段分项工程量汇总表: 204-1-b at 25.5 and at 26 under the same work item
// are two rows, each of one price, quantity and amount that agree.
TEST_F(TemplateLedgerLists, HierarchyKeepsABillOfAnotherPriceApart)
{
    const TndDataSet* table = module->GetDataSet(0, select({ 1, 2 }));
    const std::vector<int> rows = rowsWhere(*table, "B_Code", QStringLiteral("204-1-b"));
    ASSERT_EQ(rows.size(), 2u);
    const struct {
        double price, quantity;
    } expected[] = { { 25.5, 4000 }, { 26, 3000 } };
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_DOUBLE_EQ(floatAt(*table, rows[k], "Price"), expected[k].price);
        EXPECT_DOUBLE_EQ(floatAt(*table, rows[k], "Quantity"), expected[k].quantity);
        EXPECT_DOUBLE_EQ(floatAt(*table, rows[k], "TotalPrice"), expected[k].price * expected[k].quantity);
    }
    // The same bill at the same price still joins one row.
    addTender(3, QStringLiteral("三标段"), secondLedger());
    const TndDataSet* three = module->GetDataSet(0, select({ 1, 2, 3 }));
    const std::vector<int> joined = rowsWhere(*three, "B_Code", QStringLiteral("204-1-b"));
    ASSERT_EQ(joined.size(), 2u);
    EXPECT_DOUBLE_EQ(floatAt(*three, joined[1], "Quantity"), 6000);
    EXPECT_DOUBLE_EQ(floatAt(*three, joined[1], "TotalPrice"), 26 * 6000);
}

// 合同信息汇总表: a tender whose contract was never described goes by its
// name, so every row says which tender it is.
TEST_F(TemplateLedgerLists, ContractListNamesTheTenderWithoutContractTexts)
{
    TrmDealInfosData infos(manager);
    const TndDataSet* table = infos.GetDataSet(select({ 1, 2 }));
    ASSERT_EQ(table->RecordCount(), 3);
    EXPECT_EQ(textAt(*table, 0, "DealName"), QStringLiteral("一标段"));
    EXPECT_EQ(textAt(*table, 1, "DealName"), QStringLiteral("二标段"));
    EXPECT_EQ(textAt(*table, 2, "DealType"), QStringLiteral("合计"));
    EXPECT_EQ(textAt(*table, 2, "DealName"), QString());
    EXPECT_DOUBLE_EQ(floatAt(*table, 0, "DealTotalPrice"), kFirstContract);
}

} // namespace
