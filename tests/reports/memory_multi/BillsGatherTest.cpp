/*
 * Gathers small tenders through the bills module and checks the merged tables cell by cell. The
 * base fixture writes tenders 1 to 3 and builds the module; a test may add further tenders, change
 * the settings or damage a file before it asks for a kind with a selection. The tables belong to
 * the module and are read in place through the returned pointer. Other tests cover light opening,
 * failing files and empty slots. A derived fixture adds design tenders, whose amounts go to column
 * groups of their own instead of the gathered sums.
 */
#include "dataset/TndDataSet.h"
#include "platform/QmError.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "reports/memory/TrmBillsGatherData.h"
#include "tests/reports/memory_multi/MultiTenderFixture.h"

#include <QDir>
#include <QFile>

namespace
{

// Three shapes of a design quantity pair: the first alone, both, and the second alone. The last
// must give an empty text, as the first quantity decides whether anything is shown.
const QVariantMap kDgn125 { { "DgnQuantity1", 12.5 } };
const QVariantMap kDgn125x3 { { "DgnQuantity1", 12.5 }, { "DgnQuantity2", 3 } };
const QVariantMap kDgnOnly2 { { "DgnQuantity2", 5 } };

// Three tenders: the same work items and bill 203-1 at prices 10 and 12,
// a work item "1-10" only in the second, an item 40 of daywork (not where the
// shipped template keeps it) only in the first.
class BillsGather : public MultiTender
{
protected:
    // Contract amounts used throughout: tender 1 has 1000 + 50 under item 1 and 300 under item 40,
    // tender 2 has 600 + 200, tender 3 has 360. Measured amounts are 120 + 20 + 100, then 60 + 30,
    // then nothing. Changing a row here shifts the expected sums of most tests below.
    BillsGather()
    {
        addTender(1, QStringLiteral("一标段"),
            { { 1, -1, "1", nullptr, "第一部分", nullptr },
                { 101, 1, "1-2", nullptr, "路基", nullptr, 0, 0, 0, 0, kDgn125 },
                { 201, 101, nullptr, "203-1", "挖土方", "m3", 10, 100, 10, 2 },
                { 102, 1, "1-11", nullptr, "桥梁", nullptr, 0, 0, 0, 0, kDgn125x3 },
                { 202, 102, nullptr, "403-1", "钢筋", "kg", 5, 10, 4 }, { 40, -1, nullptr, nullptr, "计日工", nullptr },
                { 203, 40, nullptr, "101-1", "劳务", "工日", 100, 3, 1 } });
        // Work item 1-2 has another ID here than in tender 1, and its bill's unit is written "M3".
        // The bill is still expected in one row with tender 1's "m3", so neither the ID nor the
        // letter case of the unit may split a row.
        addTender(2, QStringLiteral("二标段"),
            { { 1, -1, "1", nullptr, "第一部分", nullptr },
                { 101, 1, "1-10", nullptr, "隧道", nullptr, 0, 0, 0, 0, kDgnOnly2 },
                { 201, 101, nullptr, "203-1", "挖土方", "m3", 12, 50, 5 }, { 102, 1, "1-2", nullptr, "路基", nullptr },
                { 202, 102, nullptr, "203-1", "挖土方", "M3", 10, 20, 3 } });
        addTender(3, QStringLiteral("三标段"),
            { { 1, -1, "1", nullptr, "第一部分", nullptr }, { 101, 1, "1-2", nullptr, "路基", nullptr },
                { 201, 101, nullptr, "203-1", "挖土方", "m3", 12, 30 } });
        module = std::make_unique<TrmBillsGatherData>(manager);
        // Returns the fixture's settings as they are at the time of the call, so a test can change
        // them after the module is built and even between two gathers.
        module->Settings = [this] { return settings; };
    }

    QStringList column(const TndDataSet& table, const char* field) const
    {
        QStringList values;
        for (int i = 0; i < table.RecordCount(); ++i)
            values << textAt(table, i, field);
        return values;
    }

    // Declared before the module, so it is destroyed after it and the module's callback does not
    // outlive the settings it reads.
    TBillsGatherSettings settings;
    std::unique_ptr<TrmBillsGatherData> module;
};

TEST_F(BillsGather, HierarchyMergesByCodeAndPlacesLaterCodesByNumber)
{
    const TndDataSet* table = module->GetDataSet(0, select({ 1, 2, 3 }));
    // The result is the module's own table, not a copy. A later gather into the same table
    // replaces the rows behind this pointer.
    ASSERT_EQ(table, &module->FxBills());
    EXPECT_EQ(column(*table, "Name"),
        QStringList({ "第一部分", "路基", "挖土方", "挖土方", "隧道", "挖土方", "桥梁", "钢筋", "计日工", "劳务" }));
    // "1-10" of the second tender lands between "1-2" and "1-11".
    EXPECT_EQ(column(*table, "Code").mid(0, 7), QStringList({ "1", "1-2", "", "", "1-10", "", "1-11" }));
    // 203-1 under 1-2: 100 + 20 at the price 10 in one row, 30 at the price
    // 12 of the third tender in a row of its own.
    EXPECT_DOUBLE_EQ(floatAt(*table, 2, "Quantity"), 120);
    EXPECT_DOUBLE_EQ(floatAt(*table, 2, "TotalPrice"), 1000 + 200);
    EXPECT_DOUBLE_EQ(floatAt(*table, 2, "Price"), 10);
    // Contract and change quantities both count as completed: 10 + 2 from tender 1 and 3 from
    // tender 2, which at the price 10 make the 150 checked below.
    EXPECT_DOUBLE_EQ(floatAt(*table, 2, "AddGatherQuantity"), 10 + 2 + 3);
    EXPECT_DOUBLE_EQ(floatAt(*table, 2, "AddGatherTotalPrice"), 120 + 30);
    EXPECT_DOUBLE_EQ(floatAt(*table, 3, "Quantity"), 30);
    EXPECT_DOUBLE_EQ(floatAt(*table, 3, "TotalPrice"), 360);
    EXPECT_DOUBLE_EQ(floatAt(*table, 3, "Price"), 12);
}

// The work item 1-2 occurs in all three tenders, but only the first carries a design quantity, so
// its text stays "12.5". The tunnel has only a second quantity and shows nothing.
TEST_F(BillsGather, DesignQuantityTexts)
{
    const TndDataSet* table = module->GetDataSet(1, select({ 1, 2, 3 }));
    const struct {
        const char* name;
        const char* text;
    } cases[] = { { "路基", "12.5" }, { "桥梁", "12.5/3" }, { "隧道", "" } };
    for (const auto& c : cases) {
        const std::vector<int> rows = rowsWhere(*table, "Name", QString::fromUtf8(c.name));
        ASSERT_EQ(rows.size(), 1u) << c.name;
        EXPECT_EQ(textAt(*table, rows[0], "DgnQuantity"), QString::fromUtf8(c.text)) << c.name;
    }
    EXPECT_TRUE(rowsWhere(*table, "B_Code", QStringLiteral("203-1")).empty()) << "kind 1 reads no bills";
    EXPECT_EQ(BillsGatherText::PairText(12.5, 0), QStringLiteral("12.5"));
    EXPECT_EQ(BillsGatherText::PairText(12.5, 3), QStringLiteral("12.5/3"));
    EXPECT_EQ(BillsGatherText::PairText(0, 5), QString());
}

// 桥梁 carries 50 over the design quantities 12.5 and 3: 50 / 3 rounds to
// the price digits of the window's tender, 2 without one.
TEST_F(BillsGather, DesignUnitPricesTakeTheTendersPriceDigits)
{
    const struct {
        int priceDigits;
        double dgnPrice2;
    } cases[] = { { 2, 16.67 }, { 3, 16.667 }, { 0, 17 } };
    // The first price is 50 / 12.5 = 4 exactly and so stays the same for every digit setting; only
    // the second one, 16.666..., shows the rounding.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.priceDigits);
        RoundingDigits digits;
        digits.price = c.priceDigits;
        const TndDataSet* table = module->GetDataSet(1, select({ 1, 2, 3 }), digits);
        const std::vector<int> rows = rowsWhere(*table, "Name", QStringLiteral("桥梁"));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_DOUBLE_EQ(floatAt(*table, rows[0], "DgnPrice1"), 4);
        EXPECT_DOUBLE_EQ(floatAt(*table, rows[0], "DgnPrice2"), c.dgnPrice2);
    }
}

TEST_F(BillsGather, BillsListsKeepEachPriceInARecordOfItsOwn)
{
    const TndDataSet* gcl = module->GetDataSet(2, select({ 1, 2, 3 }));
    ASSERT_EQ(gcl, &module->GclBills());
    // The order of the two rows matters: the checks below take the row at the price 10 first and
    // the one at 12 second.
    const std::vector<int> split = rowsWhere(*gcl, "B_Code", QStringLiteral("203-1"));
    ASSERT_EQ(split.size(), 2u);
    EXPECT_DOUBLE_EQ(floatAt(*gcl, split[0], "Price"), 10);
    EXPECT_DOUBLE_EQ(floatAt(*gcl, split[0], "AddGatherQuantity"), 10 + 2 + 3);
    EXPECT_DOUBLE_EQ(floatAt(*gcl, split[1], "Price"), 12);
    // Ordered by the code's sort key: 101-1, 203-1, 203-1, 403-1.
    EXPECT_EQ(column(*gcl, "B_Code"), QStringList({ "101-1", "203-1", "203-1", "403-1" }));

    // The comparison by tender keeps the prices apart as well, so that each
    // record's price times its quantity is its amount, for all tenders and
    // for each: the second tender holds 203-1 at both prices.
    const TndDataSet* merged = module->GetDataSet(14, select({ 1, 2, 3 }));
    ASSERT_EQ(merged, &module->ProjectGclBills());
    const std::vector<int> rows = rowsWhere(*merged, "B_Code", QStringLiteral("203-1"));
    ASSERT_EQ(rows.size(), 6u) << "a record per price in each tender's block";
    struct Expected {
        int slot;
        double price, quantity, ownQuantity;
    };
    // Each tender's block repeats both prices with the quantities of all tenders, followed by its
    // own share. At the price 12 all tenders hold 50 + 30 = 80, an amount of 960; the second
    // tender's own part is 50, or 600, and the first tender's is 0.
    const Expected expected[] = { { 0, 10, 100 + 20, 100 }, { 0, 12, 50 + 30, 0 }, { 1, 10, 100 + 20, 20 },
        { 1, 12, 50 + 30, 50 }, { 2, 10, 100 + 20, 0 }, { 2, 12, 50 + 30, 30 } };
    for (size_t k = 0; k < std::size(expected); ++k) {
        SCOPED_TRACE(k);
        const Expected& e = expected[k];
        const int row = rows[k];
        EXPECT_EQ(intAt(*merged, row, "ProjectID"), e.slot);
        EXPECT_DOUBLE_EQ(floatAt(*merged, row, "Price"), e.price);
        EXPECT_DOUBLE_EQ(floatAt(*merged, row, "Quantity"), e.quantity);
        EXPECT_DOUBLE_EQ(floatAt(*merged, row, "TotalPrice"), e.price * e.quantity);
        EXPECT_DOUBLE_EQ(floatAt(*merged, row, "P_Quantity"), e.ownQuantity);
        EXPECT_DOUBLE_EQ(floatAt(*merged, row, "P_TotalPrice"), e.price * e.ownQuantity);
        // A tender without any quantity at this price gets 0 as its own price, although the
        // record's common Price is still filled.
        EXPECT_DOUBLE_EQ(floatAt(*merged, row, "P_Price"), e.ownQuantity != 0 ? e.price : 0.0);
    }
    EXPECT_EQ(textAt(*merged, rows[5], "ProjectName"), QStringLiteral("三标段"));
}

// The unprefixed columns hold the sums of all selected tenders and repeat in each block; the P_
// columns hold the block's own tender. The closing records follow the items in a fixed order of
// captions and serial numbers.
TEST_F(BillsGather, ProjectBillsListsEveryTenderBlockWithTheirClosingRecords)
{
    const TndDataSet* table = module->GetDataSet(6, select({ 1, 2, 3 }));
    // Per tender: 4 item records (203-1 at two prices), then 小计 and ten
    // closing records.
    constexpr int items = 4, block = items + 11;
    ASSERT_EQ(table->RecordCount(), 3 * block);
    const QStringList closing { "小计", "变更引起调整合计", "工程项目调价合计", "工程项目索赔合计",
        "发包人索赔（扣减）", "计日工支出合计", "暂列金额合计", "暂估价调整合计", "奖励合计", "金额合计", "设备费" };
    const int serials[] = { 1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4 };
    for (int slot = 0; slot < 3; ++slot) {
        const int first = slot * block;
        for (int k = 0; k < items; ++k) {
            EXPECT_EQ(intAt(*table, first + k, "ProjectID"), slot);
            EXPECT_EQ(intAt(*table, first + k, "SerialNo"), 0);
        }
        for (int k = 0; k < int(closing.size()); ++k) {
            EXPECT_EQ(textAt(*table, first + items + k, "Name"), closing[k]);
            EXPECT_EQ(intAt(*table, first + items + k, "SerialNo"), serials[k]);
        }
    }
    // Finds a closing record by its caption; 金额合计 of slot 0 is row 0 + 4 + 9 = 13. The caption
    // must be one of the list above: for another one indexOf gives -1 and the result is the last
    // item row.
    const auto closingRow = [&](int slot, const char* caption) {
        return slot * block + items + int(closing.indexOf(QString::fromUtf8(caption)));
    };
    // The bills' contract amounts, 2510 together. The 300 for labour under item 40 is among them,
    // which is why this sum is larger than the ledger totals checked further down.
    const double all = 300 + 1000 + 600 + 200 + 360 + 50;
    EXPECT_DOUBLE_EQ(floatAt(*table, closingRow(0, "小计"), "TotalPrice"), all);
    EXPECT_DOUBLE_EQ(floatAt(*table, closingRow(0, "小计"), "P_TotalPrice"), 300 + 1000 + 50);
    EXPECT_DOUBLE_EQ(floatAt(*table, closingRow(1, "小计"), "P_TotalPrice"), 800);
    // Daywork and provisional sums are the ledger template's items 2 and 3,
    // which no tender has here.
    EXPECT_TRUE(isNullAt(*table, closingRow(0, "计日工支出合计"), "TotalPrice"));
    EXPECT_TRUE(isNullAt(*table, closingRow(0, "暂列金额合计"), "TotalPrice"));
    // 金额合计: the tenders' ledger totals, their fixed item 1 here (1050,
    // 800, 360); the first tender's item 40 is no part of them.
    EXPECT_DOUBLE_EQ(floatAt(*table, closingRow(0, "金额合计"), "TotalPrice"), 2210);
    EXPECT_DOUBLE_EQ(floatAt(*table, closingRow(0, "金额合计"), "P_TotalPrice"), 1050);
    EXPECT_DOUBLE_EQ(floatAt(*table, closingRow(1, "金额合计"), "P_TotalPrice"), 800);
    EXPECT_TRUE(isNullAt(*table, closingRow(0, "设备费"), "TotalPrice"))
        << "设备费 without item 51 holds the caption alone";
}

TEST_F(BillsGather, BillsTotalsKindSplitsTheTenderTotalIntoItsParts)
{
    const TndDataSet* table = module->GetDataSet(9, select({ 1, 2, 3 }));
    // Per tender: 4 item records (203-1 at two prices), then five closing
    // records.
    ASSERT_EQ(table->RecordCount(), 3 * (4 + 5));
    const QStringList closing { "第100章至900章清单合计", "计日工合计", "暂列金额合计", "其他类别费用合计",
        "金额合计" };
    // Only the first tender's block is read: rows 0 to 3 are its items and rows 4 to 8 its closing
    // records.
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(textAt(*table, 4 + k, "Name"), closing[k]);
    // The tenders' bills totals are their fixed item 1 here: 1050, 800, 360.
    EXPECT_DOUBLE_EQ(floatAt(*table, 8, "TotalPrice"), 2210);
    EXPECT_DOUBLE_EQ(floatAt(*table, 8, "P_TotalPrice"), 1050);
    EXPECT_DOUBLE_EQ(floatAt(*table, 4, "TotalPrice"), 2510);
    // Other costs: total minus bills, daywork and provisional sums (the
    // template's items 2 and 3, which no tender has here).
    EXPECT_DOUBLE_EQ(floatAt(*table, 7, "TotalPrice"), 2210 - 2510);
    EXPECT_DOUBLE_EQ(floatAt(*table, 7, "P_TotalPrice"), 1050 - 1350);
    EXPECT_TRUE(isNullAt(*table, 5, "TotalPrice")) << "no tender has daywork";
    EXPECT_TRUE(isNullAt(*table, 6, "TotalPrice")) << "no tender has provisional sums";
}

TEST_F(BillsGather, ProjectHierarchyNumbersEachTendersRowsFromZero)
{
    const TndDataSet* table = module->GetDataSet(3, select({ 1, 2, 3 }));
    ASSERT_EQ(table, &module->ProjectBills());
    // The work items of all tenders merged. Each block lists all five, even where its tender lacks
    // some: the third has only 第一部分 and 路基. That gives 15 rows, numbered anew from 0 in each
    // block.
    const int perTender = 5; // 第一部分, 路基, 隧道, 桥梁, 计日工
    ASSERT_EQ(table->RecordCount(), 3 * perTender);
    for (int row = 0; row < table->RecordCount(); ++row) {
        EXPECT_EQ(intAt(*table, row, "ProjectID"), row / perTender);
        EXPECT_EQ(intAt(*table, row, "SerialNo"), row % perTender);
    }
}

// Totals here are completed amounts: tender 4 measured 2 + 1 at the price 10, so its own total is
// 30 and not the contract amount of 50.
TEST_F(BillsGather, ChapterKindAddsTheTotalsOfTheSlots)
{
    // A tender whose chapters are where the shipped template keeps them (1),
    // its daywork (2) beside them.
    addTender(4, QStringLiteral("四标段"),
        { { 1, -1, "1", nullptr, "第100章至700章清单合计", nullptr },
            { 201, 1, nullptr, "203-1", "挖方", "m3", 10, 5, 2, 1 }, { 2, -1, "4", nullptr, "计日工合计", nullptr },
            { 203, 2, nullptr, "101-1", "劳务", "工日", 100, 3, 1 } });
    settings.Level = 0;
    // Tender 4 is selected first and so takes slot 0, and tender 2 takes slot 1: the blocks follow
    // the selection, not the IDs.
    const TndDataSet* table = module->GetDataSet(11, select({ 4, 2 }));
    // Per tender: the rows of both tenders' item 1 (level 1 under a
    // top-level fixed item), then the two totals; the daywork is none of it.
    EXPECT_TRUE(rowsWhere(*table, "B_Code", QStringLiteral("101-1")).empty());
    const std::vector<int> totals = rowsWhere(*table, "Name", QStringLiteral("金额合计"));
    ASSERT_EQ(totals.size(), 2u);
    const double first = floatAt(*table, totals[0], "P_TotalPrice");
    const double second = floatAt(*table, totals[1], "P_TotalPrice");
    EXPECT_DOUBLE_EQ(first, 30);
    EXPECT_GT(second, 0);
    EXPECT_DOUBLE_EQ(floatAt(*table, totals[0], "TotalPrice"), first + second);
    // The record right after each tender's total carries the sum of all slots inside its name,
    // with two decimals, rather than in an amount column.
    EXPECT_EQ(textAt(*table, totals[0] + 1, "Name"), QStringLiteral("金额总计：%1").arg(first + second, 0, 'f', 2));
    EXPECT_EQ(intAt(*table, totals[1], "ProjectID"), 1);
}

TEST_F(BillsGather, RulesDecideWhichItemsShareARow)
{
    // Changes the rule for the next gather and copies the names out at once, so the second call
    // may refill the same table without touching the first result.
    const auto topNames = [this](int rule) {
        settings.XmjRule = rule;
        return column(*module->GetDataSet(1, select({ 1, 2 })), "Name");
    };
    // Rule 3: every item of every tender has a row of its own.
    EXPECT_EQ(topNames(3).count(QStringLiteral("第一部分")), 2);
    // With rule 1 the item 1-2 of both tenders shares one row, although its ID differs between
    // them.
    EXPECT_EQ(topNames(1).count(QStringLiteral("路基")), 1);
}

// A tender found in openTenders is read through that object and not opened a second time, so just
// tenders 1 and 3 leave an entry in lightFolders. Their folders must be gone afterwards, while the
// open tender's data file must still be there.
TEST_F(BillsGather, LightTendersAreReleasedAndTheOpenOneStaysOpen)
{
    TProjectData open;
    open.OpenCompileData(GetProjectsPath() + QStringLiteral("2.qmt"));
    // The map keeps a plain pointer, so the local object has to live until the gather is done.
    openTenders.insert(2, &open);
    module->GetDataSet(0, select({ 1, 2, 3 }));
    EXPECT_EQ(lightFolders.size(), 2) << "the open tender is read as it stands";
    for (const QString& folder : std::as_const(lightFolders))
        EXPECT_FALSE(QDir(folder).exists()) << qPrintable(folder);
    EXPECT_TRUE(QFile::exists(open.GetMainDatPath()));
}

TEST_F(BillsGather, TenderThatFailsToOpenStopsTheReportWithItsName)
{
    // Fills the table first. Without these rows the check for an empty table at the end would hold
    // even if a failed gather left old rows standing.
    module->GetDataSet(0, select({ 1 }));
    ASSERT_GT(module->FxBills().RecordCount(), 0);
    // Only the file's content is destroyed; the tender's record stays, so the failure comes from
    // opening the file. The broken tender is last in the selection, after two that can be read.
    QFile broken(GetProjectsPath() + QStringLiteral("3.qmt"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("not a tender");
    broken.close();
    try {
        module->GetDataSet(0, select({ 1, 2, 3 }));
        // FAIL() returns from the test, so the checks after the catch block run only when the
        // error was thrown.
        FAIL() << "a broken tender must stop the report";
    } catch (const EQmError& error) {
        EXPECT_TRUE(error.userMessage().contains(QStringLiteral("三标段"))) << qPrintable(error.userMessage());
    }
    EXPECT_EQ(module->FxBills().RecordCount(), 0) << "nothing is drawn from a partial gather";
    for (const QString& folder : std::as_const(lightFolders))
        EXPECT_FALSE(QDir(folder).exists()) << qPrintable(folder);
}

TEST_F(BillsGather, TenderFileOutsideTheTenderFolderIsRefused)
{
    // The name points out of the tender folder. Only one work folder is expected, that of tender
    // 1, so the refusal has to come before the second file is opened.
    records[3].FileName = QStringLiteral("../3.qmt");
    EXPECT_THROW(module->GetDataSet(0, select({ 1, 3 })), EQmError);
    EXPECT_EQ(lightFolders.size(), 1);
    // value(0) rather than an index, because the size check above does not stop the test and the
    // list might be empty.
    EXPECT_FALSE(QDir(lightFolders.value(0)).exists());
}

// An entry whose ID has no tender record is not dropped from the selection. It keeps slot 0 with
// an empty name and zero quantities, so the tenders after it do not move up a slot.
TEST_F(BillsGather, EntryWithoutTenderRecordKeepsAnEmptySlot)
{
    const TndDataSet* table = module->GetDataSet(14, select({ 99, 1 }));
    ASSERT_GT(table->RecordCount(), 0);
    EXPECT_EQ(intAt(*table, 0, "ProjectID"), 0);
    EXPECT_EQ(textAt(*table, 0, "ProjectName"), QString());
    EXPECT_DOUBLE_EQ(floatAt(*table, 0, "P_Quantity"), 0);
}

// A work item priced without bills under it (a lump sum such as insurance)
// is counted by the bills lists under its own code, apart from any bill;
// the lists' totals and the share completed follow.
TEST_F(BillsGather, PricedWorkItemWithoutBillCodeCountsInTheBillsLists)
{
    // The lump sum is 5000 with 0.4 of it measured, so 2000 or 40 percent is completed. Item 1-1-2
    // has neither unit nor price and is there to show that it is left out.
    addTender(4, QStringLiteral("四标段"),
        { { 1, -1, "1", nullptr, "第一部分", nullptr }, { 101, 1, "1-1", nullptr, "总则", nullptr },
            { 110, 101, "1-1-1", nullptr, "建筑工程一切险", "总额", 5000, 1, 0.4 },
            { 111, 101, "1-1-2", nullptr, "未计价的子项", nullptr },
            { 201, 101, nullptr, "101-1", "保险费", "总额", 1000, 1, 1 } });
    const TndDataSet* gcl = module->GetDataSet(2, select({ 1, 4 }));
    const std::vector<int> lump = rowsWhere(*gcl, "Code", QStringLiteral("1-1-1"));
    ASSERT_EQ(lump.size(), 1u);
    EXPECT_EQ(textAt(*gcl, lump[0], "B_Code"), QString());
    EXPECT_EQ(textAt(*gcl, lump[0], "Name"), QStringLiteral("建筑工程一切险"));
    EXPECT_DOUBLE_EQ(floatAt(*gcl, lump[0], "AddGatherTotalPrice"), 2000);
    EXPECT_DOUBLE_EQ(floatAt(*gcl, lump[0], "Precent"), 40);
    // The unpriced work item is no row; 101-1 of both tenders is one.
    EXPECT_TRUE(rowsWhere(*gcl, "Name", QStringLiteral("未计价的子项")).empty());
    const std::vector<int> insurance = rowsWhere(*gcl, "B_Code", QStringLiteral("101-1"));
    ASSERT_EQ(insurance.size(), 2u) << "the first tender's labour 101-1 has another name";
    double completed = 0;
    for (int row = 0; row < gcl->RecordCount(); ++row)
        completed += floatAt(*gcl, row, "AddGatherTotalPrice");
    // Tender 1 gives 100 for labour, 120 for 203-1 and 20 for 403-1; tender 4 gives 2000 for the
    // lump sum and 1000 for the insurance. Together that is 3240, with the lump sum counted once.
    EXPECT_DOUBLE_EQ(completed, 100 + 120 + 20 + 2000 + 1000);

    // The tender's block of the bills comparison closes with its whole amount.
    const TndDataSet* merged = module->GetDataSet(14, select({ 1, 4 }));
    const std::vector<int> totals = rowsWhere(*merged, "Name", QStringLiteral("合计"));
    ASSERT_EQ(totals.size(), 2u);
    EXPECT_DOUBLE_EQ(floatAt(*merged, totals[1], "P_TotalPrice"), 5000 + 1000);
}

// The share completed of every row of the hierarchy: its completion over its
// contract amount, in percent (0 without a contract amount).
TEST_F(BillsGather, HierarchyRowsShowTheShareCompleted)
{
    const TndDataSet* table = module->GetDataSet(0, select({ 1, 2, 3 }));
    // Counts the rows with a share other than 0. If nothing were gathered, each comparison below
    // would be 0 against 0 and would pass without proving anything.
    int shown = 0;
    for (int row = 0; row < table->RecordCount(); ++row) {
        const double contract = floatAt(*table, row, "TotalPrice");
        const double expected = contract != 0 ? floatAt(*table, row, "AddGatherTotalPrice") / contract * 100 : 0.0;
        EXPECT_DOUBLE_EQ(floatAt(*table, row, "Percent"), expected) << row;
        shown += expected != 0 ? 1 : 0;
    }
    EXPECT_GT(shown, 3);
    // 203-1 under 1-2 at the price 10: 150 of 1,200.
    EXPECT_DOUBLE_EQ(floatAt(*table, 2, "Percent"), 150.0 / 1200 * 100);
}

TEST_F(BillsGather, ChangeOrderFlowListsEachTendersOrdersWithTheirBills)
{
    // The order BG-1 has two bills of 20 and 10, and BG-2 has none, which covers an order that
    // spreads over several rows and one that has to stand alone.
    addTender(4, QStringLiteral("四标段"), { { 1, -1, "1", nullptr, "第一部分", nullptr } },
        { QStringLiteral("INSERT INTO ProjProperties (ID, Name, PropValue) VALUES (90, 'DEALINDEX', 'HT-04')"),
            QStringLiteral("INSERT INTO BGL (ID, Code, Name, Pos_Reason, ApprovalCode, TotalPrice, CreatePhaseID) "
                           "VALUES (1, 'BG-1', '涵洞变更', '原设计不足', 'PF-1', 30, 1), "
                           "(2, 'BG-2', '路基加宽', '地质变化', 'PF-2', 0, 1)"),
            QStringLiteral(
                "INSERT INTO BGBills (ID, BGID, B_Code, Name, Units, Price, Quantity, TotalPrice) "
                "VALUES (1, 1, '203-1', '挖土方', 'm3', 10, 2, 20), (2, 1, '203-2', '填方', 'm3', 5, 2, 10)") });
    const TndDataSet* table = module->GetDataSet(10, select({ 1, 4 }));
    ASSERT_EQ(table, &module->BGLFlow());
    // The first tender: its head alone; the fourth: head, BG-1 twice, BG-2.
    ASSERT_EQ(table->RecordCount(), 1 + 4);
    // The head row shows the tender's DEALINDEX property in the column that holds the order code
    // in the rows below it.
    EXPECT_EQ(textAt(*table, 1, "MergeBGLCode"), QStringLiteral("HT-04"));
    EXPECT_TRUE(isNullAt(*table, 1, "BGLName"));
    EXPECT_EQ(textAt(*table, 2, "MergeBGLCode"), QStringLiteral("BG-1"));
    // None of the inserted columns holds this text.
    EXPECT_EQ(textAt(*table, 2, "Suggestion"), QStringLiteral("同意"));
    EXPECT_EQ(textAt(*table, 2, "BGReason"), QStringLiteral("原设计不足"));
    EXPECT_EQ(textAt(*table, 3, "B_Code"), QStringLiteral("203-2"));
    // The order's whole amount of 30, shown beside a bill that is worth only 10. Adding this
    // column up over the rows would count an order once per bill.
    EXPECT_DOUBLE_EQ(floatAt(*table, 3, "BGTotalPrice"), 30);
    EXPECT_EQ(textAt(*table, 4, "BGLName"), QStringLiteral("路基加宽"));
    EXPECT_TRUE(isNullAt(*table, 4, "B_Code")) << "an order without bills stands alone";
}

// Two design tenders beside the first two: preliminary design (5) and
// construction design (6), each with the work item 1-2; the preliminary
// design also has an item 1-5 that no other tender has.
class EstimateGather : public BillsGather
{
protected:
    // The base fixture has already written tenders 1 to 3 and built the module. The maps set
    // ledger columns directly, as these tenders have work items with amounts but no bills to sum
    // up.
    EstimateGather()
    {
        const QVariantMap pd { { "Quantity", 80 }, { "TotalPrice", 900 }, { "DgnQuantity1", 4 } };
        const QVariantMap cd { { "Quantity", 85 }, { "TotalPrice", 950 } };
        addTender(5, QStringLiteral("初步设计"),
            { { 1, -1, "1", nullptr, "第一部分", nullptr }, { 101, 1, "1-2", nullptr, "路基", nullptr, 0, 0, 0, 0, pd },
                { 102, 1, "1-5", nullptr, "涵洞", nullptr, 0, 0, 0, 0, { { "TotalPrice", 70 } } } });
        addTender(6, QStringLiteral("施工图设计"),
            { { 1, -1, "1", nullptr, "第一部分", nullptr },
                { 101, 1, "1-2", nullptr, "路基", nullptr, 0, 0, 0, 0, cd } });
    }

    // Keeps the entries in the fixture and returns pointers into that list, since the argument is
    // usually a temporary. A second call replaces the list, after which the pointers of the first
    // must no longer be used.
    QList<const TSelectProject*> roles(const QList<TSelectProject>& entries)
    {
        m_roles = entries;
        QList<const TSelectProject*> selection;
        for (const TSelectProject& entry : std::as_const(m_roles))
            selection.append(&entry);
        return selection;
    }

    // The role names the flag of TSelectProject to set; without one the entry is an ordinary
    // tender whose amounts are gathered.
    static TSelectProject entry(int id, bool TSelectProject::*role = nullptr)
    {
        TSelectProject made;
        made.ProjectID = id;
        made.IsTender = true;
        if (role)
            made.*role = true;
        return made;
    }

private:
    QList<TSelectProject> m_roles;
};

TEST_F(EstimateGather, DesignTendersFillTheirGroupsAndAddNothing)
{
    const TndDataSet* table = module->GetDataSet(4,
        roles({ entry(5, &TSelectProject::PreliminaryDesign), entry(6, &TSelectProject::ConstructionDesign), entry(1),
            entry(2) }));
    ASSERT_EQ(table, &module->EstimateBills());
    const std::vector<int> road = rowsWhere(*table, "Name", QStringLiteral("路基"));
    ASSERT_EQ(road.size(), 1u);
    const int r = road[0];
    EXPECT_DOUBLE_EQ(floatAt(*table, r, "TotalPrice"), 1000 + 200) << "the design tenders add nothing";
    EXPECT_DOUBLE_EQ(floatAt(*table, r, "PDTotalPrice"), 900);
    EXPECT_DOUBLE_EQ(floatAt(*table, r, "PDQuantity"), 80);
    EXPECT_EQ(textAt(*table, r, "PDDgnQuantity"), QStringLiteral("4"));
    EXPECT_DOUBLE_EQ(floatAt(*table, r, "CDDTotalPrice"), 950);
    EXPECT_DOUBLE_EQ(floatAt(*table, r, "AddGatherTotalPrice"), 120 + 30);
    // Completed minus preliminary design, here -750: the adjustment is measured against the PD
    // group and not against the construction design's 950.
    EXPECT_DOUBLE_EQ(floatAt(*table, r, "TotalPriceAdjust"), 150 - 900);
    EXPECT_DOUBLE_EQ(floatAt(*table, r, "QuantityAdjust"), 0 - 80) << "work items carry no measured quantity here";
    // An item of the design tender alone still has its row, with nothing gathered.
    const std::vector<int> culvert = rowsWhere(*table, "Name", QStringLiteral("涵洞"));
    ASSERT_EQ(culvert.size(), 1u);
    EXPECT_DOUBLE_EQ(floatAt(*table, culvert[0], "TotalPrice"), 0);
    // With no contract amount to divide by, the comparison gives 0.
    EXPECT_DOUBLE_EQ(floatAt(*table, culvert[0], "TotalPriceCompare3"), 0);
    EXPECT_DOUBLE_EQ(floatAt(*table, culvert[0], "PDTotalPrice"), 70);
    // Work items only, then the basic cost from the top rows.
    EXPECT_TRUE(rowsWhere(*table, "B_Code", QStringLiteral("203-1")).empty());
    const int last = table->RecordCount() - 1;
    EXPECT_EQ(textAt(*table, last, "Name"), QStringLiteral("公路基本造价"));
    // Sums the top rows only, 1850 for 第一部分 and 300 for 计日工; adding the work items below them
    // would count the same money twice. The preliminary design's 970 is 900 + 70 in the same way.
    EXPECT_DOUBLE_EQ(floatAt(*table, last, "TotalPrice"), 1050 + 800 + 300);
    EXPECT_DOUBLE_EQ(floatAt(*table, last, "PDTotalPrice"), 970);
    // No selected tender has the feasibility role, so its group stays null instead of showing 0.
    EXPECT_TRUE(isNullAt(*table, last, "PASTotalPrice"));
}

TEST_F(EstimateGather, ApprovedEstimateComparesAndZeroEstimatesGiveZero)
{
    const TndDataSet* table = module->GetDataSet(5, roles({ entry(1), entry(5, &TSelectProject::ApprovedEstimate) }));
    const std::vector<int> road = rowsWhere(*table, "Name", QStringLiteral("路基"));
    ASSERT_EQ(road.size(), 1u);
    EXPECT_DOUBLE_EQ(floatAt(*table, road[0], "ABTotalPrice"), 900);
    // Compare1 sets the contract amount against the estimate, about 11.1 percent above it;
    // Compare2 sets the completed amount against it, about 86.7 percent below.
    EXPECT_DOUBLE_EQ(floatAt(*table, road[0], "TotalPriceCompare1"), (1000.0 - 900) / 900 * 100);
    EXPECT_DOUBLE_EQ(floatAt(*table, road[0], "TotalPriceCompare2"), (120.0 - 900) / 900 * 100);
    const std::vector<int> bridge = rowsWhere(*table, "Name", QStringLiteral("桥梁"));
    ASSERT_EQ(bridge.size(), 1u);
    // The bridge is missing from the estimate, so the comparisons that divide by an estimated
    // value give 0.
    for (const char* field : { "QuantityCompare1", "TotalPriceCompare1", "TotalPriceCompare2", "DgnQuantity1Compare1" })
        EXPECT_DOUBLE_EQ(floatAt(*table, bridge[0], field), 0) << field;
    // Compare3 divides by the contract amount and needs no estimate: 20 completed of 50 is 60
    // percent below.
    EXPECT_DOUBLE_EQ(floatAt(*table, bridge[0], "TotalPriceCompare3"), (20.0 - 50) / 50 * 100);
}

TEST_F(EstimateGather, LandCompensationCopiesTheFirstTopRow)
{
    // Only this tender has the fixed item 21. Tender 1 is selected as well but has nothing there,
    // so it adds no row.
    addTender(7, QStringLiteral("七标段"),
        { { 21, -1, "7", nullptr, "土地征用及拆迁补偿费", nullptr },
            { 301, 21, "7-1", nullptr, "征地", "亩", 0, 0, 0, 0, { { "TotalPrice", 500 } } } });
    const TndDataSet* table = module->GetDataSet(15, roles({ entry(7), entry(1) }));
    ASSERT_EQ(table->RecordCount(), 3);
    EXPECT_EQ(textAt(*table, 1, "Code"), QStringLiteral("7-1"));
    // The closing row takes the amount of the first top row, 500, under a name of its own and with
    // the code left empty. The 500 of 7-1 is already part of that amount and is not added again.
    EXPECT_EQ(textAt(*table, 2, "Name"), QStringLiteral("土地征用及拆迁补偿费用合计"));
    EXPECT_EQ(textAt(*table, 2, "Code"), QString());
    EXPECT_DOUBLE_EQ(floatAt(*table, 2, "TotalPrice"), 500);
}

} // namespace
