/*
 * Checks a report that merges the work items of several tenders into one tree, with the figures of
 * a preliminary design in columns of their own. The constructor writes two construction tenders
 * and the design, then hands the module a callback that returns the settings member. Each test
 * adjusts settings, asks for the table and finds its rows by code or name. The first test covers
 * the default merge by code, the second the merge by name and the level limit.
 */
#include "dataset/TndDataSet.h"
#include "reports/memory/TrmBillsPhaseGatherData.h"
#include "tests/reports/memory_multi/MultiTenderFixture.h"

namespace
{

// The result goes into LedgerRow::extra, so the keys must be column names of Bills. A repeated key
// keeps its last value.
QVariantMap values(std::initializer_list<std::pair<const char*, double>> list)
{
    QVariantMap map;
    for (const auto& [key, value] : list)
        map.insert(QLatin1String(key), value);
    return map;
}

// Two tenders under construction (1 measured, 2 not) and a preliminary
// design (3) whose two items 1-2 meet in one row.
class PhaseGather : public MultiTender
{
protected:
    PhaseGather()
        : module(manager)
    {
        QStringList stage;
        // Both stage tables get the same row for item 101, so the expected 70 and 7 do not depend
        // on which of them is read.
        for (const char* table : { "Refer", "Audit1" }) {
            stage << QStringLiteral("INSERT INTO %1 (BillsID, EndDealTotalPrice, EndQcTotalPrice) VALUES (101, 70, 7)")
                         .arg(QLatin1String(table));
        }
        addMeasuredTender(1, QStringLiteral("一标段"),
            { { 1, -1, "1", nullptr, "第一部分", nullptr },
                { 101, 1, "1-2", nullptr, "路基", nullptr, 0, 0, 0, 0,
                    values({ { "DgnQuantity1", 10 }, { "DealDgnQuantity1", 8 }, { "CDgnQuantity1", 2 } }) },
                { 201, 101, nullptr, "203-1", "挖土方", "m3", 10, 100 },
                { 102, 1, "1-3", nullptr, "桥涵", nullptr, 0, 0, 0, 0, values({ { "DgnQuantity2", 5 } }) },
                { 103, 102, "1-3-1", nullptr, "小桥", nullptr } },
            {}, stage);
        addTender(2, QStringLiteral("二标段"),
            { { 1, -1, "1", nullptr, "第一部分", nullptr },
                { 101, 1, "1-2", nullptr, "路基", nullptr, 0, 0, 0, 0, values({ { "DgnQuantity1", 5 } }) },
                { 102, 1, "1-9", nullptr, "路基", nullptr, 0, 0, 0, 0, values({ { "DgnQuantity1", 1 } }) } });
        addTender(3, QStringLiteral("初步设计概算"),
            { { 1, -1, "1", nullptr, "第一部分", nullptr },
                { 101, 1, "1-2", nullptr, "路基", nullptr, 0, 0, 0, 0,
                    values({ { "DgnQuantity1", 20 }, { "TotalPrice", 900 } }) },
                { 102, 1, "1-2", nullptr, "路基", nullptr, 0, 0, 0, 0,
                    values({ { "DgnQuantity1", 30 }, { "TotalPrice", 950 } }) } });
        // Reads the member at each call, so a test can change settings between two requests
        // without touching the module.
        module.Settings = [this] { return settings; };
        m_entries = { entry(1), entry(2), entry(3) };
        m_entries[2].PreliminaryDesign = true;
        // m_entries must not grow after this, as the selection points into it.
        for (const TSelectProject& e : m_entries)
            selection.append(&e);
    }

    static TSelectProject entry(int id)
    {
        TSelectProject made;
        made.ProjectID = id;
        made.IsTender = true;
        return made;
    }

    // A missing or repeated code records a failure without stopping the test. The result is then
    // -1 for a missing code, or the first match for a repeated one.
    int rowOf(const TndDataSet& table, const char* code) const
    {
        const std::vector<int> rows = rowsWhere(table, "Code", QString::fromUtf8(code));
        EXPECT_EQ(rows.size(), 1u) << code;
        return rows.empty() ? -1 : rows.front();
    }

    TrmBillsPhaseGatherData module;
    TBillsGatherSettings settings;
    QList<const TSelectProject*> selection;

private:
    QList<TSelectProject> m_entries;
};

TEST_F(PhaseGather, WorkItemsMergeByCodeWithTheDesignStageBeside)
{
    const TndDataSet* table = module.GetDataSet(selection);
    // 第一部分, 1-2, 1-3, 1-3-1, 1-9; no bills.
    ASSERT_EQ(table->RecordCount(), 5);
    EXPECT_EQ(intAt(*table, 0, "ID"), 1);
    EXPECT_EQ(intAt(*table, 0, "ParentID"), -1);
    const int road = rowOf(*table, "1-2");
    EXPECT_EQ(intAt(*table, road, "ParentID"), 1);
    EXPECT_DOUBLE_EQ(floatAt(*table, road, "DgnQty1"), 10 + 5) << "the design tender adds nothing";
    EXPECT_DOUBLE_EQ(floatAt(*table, road, "cbDgnQty1"), 30) << "set, so the later item stays";
    EXPECT_DOUBLE_EQ(floatAt(*table, road, "cbTotalPrice"), 950);
    EXPECT_DOUBLE_EQ(floatAt(*table, road, "htDgnQty1"), 8);
    // Matches 8 + 2 from the first tender; the 17 below matches the merged 15 plus the same 2.
    EXPECT_DOUBLE_EQ(floatAt(*table, road, "sumDgnQty1"), 10);
    EXPECT_DOUBLE_EQ(floatAt(*table, road, "DgnQtyA1"), 17);
    // 70 and not 140: the rows in Refer and Audit1 are not added together, and the unmeasured
    // second tender brings nothing.
    EXPECT_DOUBLE_EQ(floatAt(*table, road, "EndDealTotalPrice"), 70);
    EXPECT_DOUBLE_EQ(floatAt(*table, road, "EndQcTotalPrice"), 7);
    EXPECT_EQ(textAt(*table, road, "DgnQty"), QStringLiteral("15"));
    EXPECT_EQ(textAt(*table, rowOf(*table, "1-3"), "DgnQty"), QString()) << "(0, 5) gives no text";
    EXPECT_TRUE(rowsWhere(*table, "Name", QStringLiteral("挖土方")).empty());
}

TEST_F(PhaseGather, NameRuleAndLevelLimit)
{
    // Under this rule 1-9 joins 1-2 because both are named 路基, which adds the final 1 to the sum.
    settings.XmjRule = 1;
    const TndDataSet* byName = module.GetDataSet(selection);
    const std::vector<int> roads = rowsWhere(*byName, "Name", QStringLiteral("路基"));
    ASSERT_EQ(roads.size(), 1u);
    EXPECT_DOUBLE_EQ(floatAt(*byName, roads[0], "DgnQty1"), 10 + 5 + 1);
    // Resets the name rule first, so 1-2 and 1-9 are separate rows again. With 1-3-1 cut off, the
    // four left are 1, 1-2, 1-3 and 1-9.
    settings = {};
    settings.Level = 0;
    const TndDataSet* top = module.GetDataSet(selection);
    EXPECT_TRUE(rowsWhere(*top, "Code", QStringLiteral("1-3-1")).empty());
    EXPECT_EQ(top->RecordCount(), 4);
}

} // namespace
