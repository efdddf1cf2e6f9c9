/*
 * Checks a report that sets an approved estimate against the completed amounts of construction
 * tenders. The constructor writes three tenders and builds a selection with the estimate between
 * the other two. The test then reads one table: row 0 is the estimate, row 1 the completed sum and
 * row 2 completed less estimate. Expected figures follow from price times quantity for the
 * estimate and price times dealQuantity for the rest.
 */
#include "dataset/TndDataSet.h"
#include "reports/memory/TrmOtherReport1Data.h"
#include "tests/reports/memory_multi/MultiTenderFixture.h"

namespace
{

// The approved estimate (1) with fixed node 1 and work items 1-1, 1-2; two
// construction tenders (2, 3) with completed amounts on 1-1.
class OtherReport1 : public MultiTender
{
protected:
    OtherReport1()
        : module(manager)
    {
        addTender(1, QStringLiteral("批准概算"),
            { { 1, -1, "1", nullptr, "第一部分", nullptr }, { 101, 1, "1-1", nullptr, "临时工程", nullptr },
                { 201, 101, nullptr, "103-1", "便道", "km", 1000, 2 }, { 102, 1, "1-2", nullptr, "路基工程", nullptr },
                { 202, 102, nullptr, "203-1", "挖土方", "m3", 10, 100 } });
        // The dealQuantity of 0.5 * id is 1 for tender 2 and 1.5 for tender 3, so their shares of
        // the sum differ.
        for (int id : { 2, 3 }) {
            addTender(id, QStringLiteral("施工%1").arg(id),
                { { 1, -1, "1", nullptr, "第一部分", nullptr }, { 101, 1, "1-1", nullptr, "临时工程", nullptr },
                    { 201, 101, nullptr, "103-1", "便道", "km", 1000, 1, 0.5 * id } });
        }
        m_entries = { entry(2), entry(1), entry(3) };
        m_entries[1].ApprovedEstimate = true;
        // Addresses are taken only once m_entries is complete, since adding to the list could move
        // its elements.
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

    TrmOtherReport1Data module;
    QList<const TSelectProject*> selection;

private:
    QList<TSelectProject> m_entries;
};

TEST_F(OtherReport1, EstimateCompletionAndTheirDifference)
{
    const TndDataSet* table = module.GetDataSet(selection);
    ASSERT_EQ(table->RecordCount(), 3);
    EXPECT_DOUBLE_EQ(floatAt(*table, 0, "Value1_1"), 2000);
    EXPECT_DOUBLE_EQ(floatAt(*table, 0, "Value1_2"), 1000);
    EXPECT_DOUBLE_EQ(floatAt(*table, 0, "Value1"), 3000);
    // Completed: 1000 of the second tender and 1500 of the third.
    EXPECT_DOUBLE_EQ(floatAt(*table, 1, "Value1_1"), 2500);
    EXPECT_DOUBLE_EQ(floatAt(*table, 1, "Value1_2"), 0);
    EXPECT_DOUBLE_EQ(floatAt(*table, 1, "Value1_4"), 0);
    // 2500 - 2000 on 1-1, and 0 - 1000 on 1-2, which neither construction tender has.
    EXPECT_DOUBLE_EQ(floatAt(*table, 2, "Value1_1"), 500);
    EXPECT_DOUBLE_EQ(floatAt(*table, 2, "Value1_2"), -1000);
    EXPECT_DOUBLE_EQ(floatAt(*table, 2, "Value"), floatAt(*table, 1, "Value") - floatAt(*table, 0, "Value"));
    EXPECT_DOUBLE_EQ(floatAt(*table, 0, "Value"), 3000) << "the bills total counts fixed node 1 here";
}

} // namespace
