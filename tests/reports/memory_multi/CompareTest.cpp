/*
 * Compares two road-project tenders through the report manager and checks the S (picked), C (open)
 * and D (C minus S) columns of the result. The fixture writes both ledgers, opens the third tender
 * as the window's project and registers the bill and hierarchy modules with the manager. Tests
 * then steer a run through two members, picked and settings, before asking for data type 3, 4 or
 * 41. Besides the figures, they check what happens to the files: a tender read only for the
 * comparison leaves no folder behind, while the open one keeps its data.
 */
#include "dataset/TndDataSet.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "reports/memory/TrmFxBillsCompareData.h"
#include "reports/memory/TrmGclBillsCompareData.h"
#include "tests/reports/memory_multi/MultiTenderFixture.h"

#include <QDir>

namespace
{

// The first tender (picked, S) against the third, open in the window (C):
// bill 203-1 at 10 in S and 12 in C; 403-1 and the daywork only in S; a
// claim in C on a sub-item of 索赔 (9) with a bill code, which is no bill.
class TenderCompare : public MultiTender
{
protected:
    TenderCompare()
    {
        // A row starts with its id and parent id (-1 at the top level), then code, bill code, name
        // and units, then unit price and quantity. S therefore totals 10 × 100 + 5 × 10 + 100 × 3
        // = 1350.
        addTender(1, QStringLiteral("一标段"),
            { { 1, -1, "1", nullptr, "第一部分", nullptr },
                { 101, 1, "1-2", nullptr, "路基", nullptr, 0, 0, 0, 0, { { "DgnQuantity1", 12.5 } } },
                { 201, 101, nullptr, "203-1", "挖土方", "m3", 10, 100 }, { 102, 1, "1-11", nullptr, "桥梁", nullptr },
                { 202, 102, nullptr, "403-1", "钢筋", "kg", 5, 10 }, { 40, -1, nullptr, nullptr, "计日工", nullptr },
                { 203, 40, nullptr, "101-1", "劳务", "工日", 100, 3 } });
        // C totals 12 × 30 + 2000 × 1 = 2360. Its unit is written M3 against m3 in S, so bill
        // 203-1 also has to meet across a difference in case.
        addTender(3, QStringLiteral("三标段"),
            { { 1, -1, "1", nullptr, "第一部分", nullptr },
                { 101, 1, "1-2", nullptr, "路基", nullptr, 0, 0, 0, 0, { { "DgnQuantity1", 10 } } },
                { 201, 101, nullptr, "203-1", "挖土方", "M3", 12, 30 }, { 9, -1, "9", nullptr, "索赔", nullptr },
                { 209, 9, nullptr, "SP-1", "工期索赔", "项", 2000, 1 } });
        window = std::make_unique<TProjectData>();
        // The record exists only once addTender(3) has run, so the tenders must be added first.
        window->Open(records.value(3));
        auto gcl = std::make_unique<TrmGclBillsCompareData>();
        auto fx = std::make_unique<TrmFxBillsCompareData>();
        // The callback reads the member when it is called, so a test can still change settings
        // after the fixture is built; picked works the same way.
        fx->Settings = [this] { return settings; };
        manager.RegisterModule(std::move(gcl));
        manager.RegisterModule(std::move(fx));
        openTenders.insert(3, window.get());
        manager.PickTenderDialog = [this](const QList<TSelectProject>&, int) -> std::optional<int> { return picked; };
    }

    // openTenders keeps a plain pointer to this project, so it must not be reset or replaced while
    // the manager may still look it up.
    std::unique_ptr<TProjectData> window;
    int picked = 1;
    TBillsGatherSettings settings;
};

TEST_F(TenderCompare, BillsMeetWhateverTheirPricesAndShowTheDifference)
{
    const TndDataSet* table = manager.GetDataSet(3, *window);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->RecordCount(), 3); // 101-1, 203-1, 403-1 by their sort keys; SP-1 counts in 索赔
    EXPECT_EQ(textAt(*table, 1, "B_Code"), QStringLiteral("203-1"));
    EXPECT_EQ(textAt(*table, 1, "Units"), QStringLiteral("m3")) << "the picked tender spells the node";
    EXPECT_DOUBLE_EQ(floatAt(*table, 1, "DPrice"), 2);
    EXPECT_DOUBLE_EQ(floatAt(*table, 1, "DQuantity"), 30 - 100);
    EXPECT_DOUBLE_EQ(floatAt(*table, 1, "DTotalPrice"), 360 - 1000);
    // Only in S: D is the negative of S.
    EXPECT_DOUBLE_EQ(floatAt(*table, 2, "CQuantity"), 0);
    EXPECT_DOUBLE_EQ(floatAt(*table, 2, "DTotalPrice"), -50);
    EXPECT_EQ(lightFolders.size(), 1);
    EXPECT_FALSE(QDir(lightFolders.value(0)).exists()) << "the picked tender is released";
}

TEST_F(TenderCompare, HierarchyTotalIsFilledOnlyForItsOwnType)
{
    // Both types give the same closing row, but only 41 carries sums in it; 4 leaves them at 0.
    for (const int dataType : { 4, 41 }) {
        const TndDataSet* table = manager.GetDataSet(dataType, *window);
        ASSERT_TRUE(table);
        const int last = table->RecordCount() - 1;
        EXPECT_EQ(textAt(*table, last, "Name"), QStringLiteral("公路基本造价"));
        const bool filled = dataType == 41;
        // 1050 is the first part, 1000 for 203-1 plus 50 for 403-1, and 300 is the daywork.
        EXPECT_DOUBLE_EQ(floatAt(*table, last, "STotalPrice"), filled ? 1050 + 300 : 0) << dataType;
        EXPECT_DOUBLE_EQ(floatAt(*table, last, "CTotalPrice"), filled ? 360 + 2000 : 0) << dataType;
        EXPECT_DOUBLE_EQ(floatAt(*table, last, "DTotalPrice"), filled ? 360 + 2000 - 1350 : 0) << dataType;
    }
    const TndDataSet* table = manager.GetDataSet(4, *window);
    const std::vector<int> road = rowsWhere(*table, "Name", QStringLiteral("路基"));
    ASSERT_EQ(road.size(), 1u);
    EXPECT_EQ(textAt(*table, road[0], "SDgnQuantity"), QStringLiteral("12.5"));
    // Design quantities are compared as text: 10 in C less 12.5 in S gives -2.5.
    EXPECT_EQ(textAt(*table, road[0], "DDgnQuantity"), QStringLiteral("-2.5"));
    EXPECT_EQ(textAt(*table, road[0], "XiangCode"), QStringLiteral("二"));
}

TEST_F(TenderCompare, PickingTheOpenTenderGivesNoDifferences)
{
    // The window holds tender 3 as well, so S and C are the same ledger and every difference must
    // be 0.
    picked = 3;
    const TndDataSet* table = manager.GetDataSet(41, *window);
    ASSERT_TRUE(table);
    for (int row = 0; row < table->RecordCount(); ++row) {
        for (const char* field : { "DQuantity", "DPrice", "DTotalPrice" })
            EXPECT_DOUBLE_EQ(floatAt(*table, row, field), 0) << row << field;
    }
    EXPECT_TRUE(lightFolders.isEmpty());
    EXPECT_TRUE(QFile::exists(window->GetMainDatPath())) << "the window's tender stays open";
}

TEST_F(TenderCompare, LevelZeroComparesTheTopTwoLevels)
{
    settings.Level = 0;
    const TndDataSet* table = manager.GetDataSet(4, *window);
    QStringList names;
    for (int row = 0; row < table->RecordCount(); ++row)
        names << textAt(*table, row, "Name");
    // 挖土方 and 钢筋 sit on the third level and drop out, while 劳务 and 工期索赔 stay because their parents
    // are top-level rows. 索赔 is listed although only C has it.
    EXPECT_EQ(names, QStringList({ "第一部分", "路基", "桥梁", "计日工", "劳务", "索赔", "工期索赔", "公路基本造价" }));
}

} // namespace
