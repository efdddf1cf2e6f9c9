/*
 * Checks the range queries of a peg list, and the tables filled from them, against known amounts
 * and against a plain walk over the items. Each test builds items named with chainages and their
 * bills in a gather tree, lists the items with AddPeg and calls Finish before it asks for sums or
 * ranges. TtpPartTender then sorts the items by a range with SetRangeValues, and FillData carries
 * the result into the tables. The random tests compare SumInside, the InsideSum cursor and
 * TtpPartTender with the same walk, once for closed ends and once for open ones.
 */
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndValue.h"
#include "gather/partition/TtpPartTender.h"
#include "gather/partition/TtpPegGclGatherData.h"
#include "gather/partition/TtpPeg_GclData.h"
#include "project/util/RoundUtils.h"

#include <gtest/gtest.h>
#include <random>

namespace
{

QString text(const TndDataRecord* record, const char* field)
{
    return record->ValueByName(QLatin1String(field))->AsString();
}

// The texts of one field over the rows a view shows.
QStringList column(const TndDataView& view, const char* field)
{
    QStringList texts;
    for (int i = 0; i < view.RecordCount(); ++i)
        texts << text(view.Records(i), field);
    return texts;
}

// Holds one tree with a single top item, the road, and an empty peg list. A test has to list its
// items itself and call Finish after the last one.
class PartData : public ::testing::Test
{
protected:
    // The node's ID goes into the code, which keeps the codes of items apart even where their
    // names are alike.
    TtpGatherTreeNode* item(const QString& name)
    {
        TtpGatherTreeNode* node = tree.AddGatherNode(road);
        node->Name = name;
        node->Code = QStringLiteral("1-1-%1").arg(node->ID());
        return node;
    }
    // The amount is added to the direct parent only. Items further up, the road among them, keep
    // their old totals, so a test with nested items has to add the inner amount itself.
    void bill(TtpGatherTreeNode* parent, const QString& code, double price, double quantity)
    {
        TtpGatherTreeNode* node = tree.AddGatherNode(parent);
        node->B_Code = code;
        node->Name = QStringLiteral("挖土方");
        node->Units = QStringLiteral("m3");
        node->Price = price;
        node->Quantity = quantity;
        node->TotalPrice = price * quantity;
        parent->TotalPrice += node->TotalPrice;
    }
    void SetUp() override { road = tree.AddGatherNode(nullptr); }

    TtpGatherTree tree;
    TtpGatherTreeNode* road = nullptr;
    TtpPegList pegs;
};

TEST_F(PartData, TheTablesShowTheRangeAndFollowTheCurrentRow)
{
    TtpGatherTreeNode* a = item(QStringLiteral("K1+000~K1+400路基"));
    bill(a, QStringLiteral("203-1-a"), 10, 5);
    bill(a, QStringLiteral("204-1-b"), 3, 2);
    TtpGatherTreeNode* b = item(QStringLiteral("K1+400~K2+000路基"));
    bill(b, QStringLiteral("203-1-A"), 10.00001, 1);
    // Begins 200 m before the range 1000 to 2000 and ends within it, so it crosses the start: its
    // bill must stay out of the merged quantities, and it is listed in the cross table instead.
    TtpGatherTreeNode* c = item(QStringLiteral("K0+800~K1+200路基"));
    bill(c, QStringLiteral("203-1-a"), 10, 7);
    for (TtpGatherTreeNode* node : { a, b, c })
        pegs.AddPeg(node);
    pegs.Finish(tree);

    TtpPartTender range;
    // Sorting the items by the range comes first; FillData then fills the tables from that result.
    range.SetRangeValues(pegs, 1000, 2000);
    range.FillData();

    TtpPeg_GclData& inside = range.InsideData();
    EXPECT_EQ(column(inside.ndvPeg(), "BeginPeg"), QStringList({ "K1+000", "K1+400" }));
    EXPECT_EQ(text(inside.ndvPeg().Records(0), "Peg"), a->Name);
    // The bills view shows those of the current item only.
    EXPECT_EQ(column(inside.ndvGclBills(), "B_Code"), QStringList({ "203-1-a", "204-1-b" }));
    // Moving the current row alone has to change the bills view, as FillData isn't called again.
    inside.ndvPeg().SetCurrentIndex(1);
    EXPECT_EQ(column(inside.ndvGclBills(), "B_Code"), QStringList({ "203-1-A" }));

    // 203-1-a merges across the items (letter case and a price within 0.0001).
    TtpPegGclGatherData& merged = range.GclGatherData();
    ASSERT_EQ(merged.ndvGclGather().RecordCount(), 2);
    // 5 from the first item and 1 from the second. The 7 of the crossing item would make it 13.
    EXPECT_DOUBLE_EQ(merged.ndvGclGather().Records(0)->ValueByName(QStringLiteral("Quantity"))->AsFloat(), 6);
    EXPECT_EQ(column(merged.ndvGclRela(), "PegXmjName"), QStringList({ a->Name, b->Name }));
    // The dataset holds the links of both merged bills, two for 203-1-a and one for 204-1-b, while
    // the view above it shows those of the current bill.
    EXPECT_EQ(merged.nddGclRela().RecordCount(), 3);
    merged.ndvGclGather().SetCurrentIndex(1);
    EXPECT_EQ(column(merged.ndvGclRela(), "PegXmjName"), QStringList({ a->Name }));

    EXPECT_EQ(column(range.CrossData().ndvPeg(), "Name"), QStringList({ c->Name }));

    // A new range empties what the last one showed.
    range.SetRangeValues(pegs, 5000, 6000);
    range.FillData();
    EXPECT_EQ(range.InsideData().nddPeg().RecordCount(), 0);
    EXPECT_EQ(range.InsideData().nddGclBills().RecordCount(), 0);
    EXPECT_EQ(range.GclGatherData().nddGclRela().RecordCount(), 0);
}

// A chainage item inside another keeps its bills: none counts twice.
TEST_F(PartData, NestedChainageItemsCountEachBillOnce)
{
    TtpGatherTreeNode* bridge = item(QStringLiteral("大桥(K1+000~K3+000)"));
    bill(bridge, QStringLiteral("403-1-a"), 2, 5);
    TtpGatherTreeNode* culvert = tree.AddGatherNode(bridge);
    culvert->Name = QStringLiteral("涵洞(K2+000)");
    bill(culvert, QStringLiteral("403-1-a"), 2, 3);
    // The helper raised only the culvert's total, so its 6 is added here and the bridge comes to
    // 10 + 6 = 16.
    bridge->TotalPrice += culvert->TotalPrice;
    pegs.AddPeg(bridge);
    pegs.AddPeg(culvert);
    pegs.Finish(tree);

    // The bridge's 16 already contains the culvert's 6; adding both node totals would give 22.
    EXPECT_DOUBLE_EQ(pegs.Total(), 16);
    EXPECT_DOUBLE_EQ(pegs.SumInside(1000, 3000), 16);
    // The bridge sticks out at both ends of 1500 to 2500, which leaves the culvert at 2000 with
    // its 6.
    EXPECT_DOUBLE_EQ(pegs.SumInside(1500, 2500), 6);
    // The bridge keeps just its own bill, since the one below the culvert belongs to the culvert's
    // peg.
    ASSERT_EQ(pegs.GetItem(0)->Bills().size(), 1);
    TtpPartTender range;
    range.SetRangeValues(pegs, 1000, 3000);
    EXPECT_DOUBLE_EQ(range.InsideTotal(), 16);
    ASSERT_EQ(range.GclList().GetCount(), 1);
    // The equal bills of both items merge to 5 + 3.
    EXPECT_DOUBLE_EQ(range.GclList().GetItem(0)->Quantity, 8);
    range.FillData();
    // Each row shows the amount of its own bills, so the bridge reads 10 here although its node
    // holds 16.
    EXPECT_EQ(column(range.InsideData().ndvPeg(), "TotalPrice"), QStringList({ "10", "6" }));
}

// The quick sums and the narrowed classification answer as a plain walk over
// every item does, also for items that overlap and one that spans the road.
TEST_F(PartData, QuickSumsAndRangesMatchAPlainWalk)
{
    // A fixed seed gives the same numbers on each run, so a failing range can be looked at again.
    std::mt19937 rng(5);
    // Items begin on a 10 m grid from 0 to 2000 and are 0 to 120 m long, so many of them overlap
    // and some have no length.
    std::uniform_int_distribution<int> begin(0, 200);
    std::uniform_int_distribution<int> length(0, 12);
    for (int i = 0; i < 300; ++i) {
        const int from = begin(rng) * 10;
        const int to = from + length(rng) * 10;
        TtpGatherTreeNode* node = item(QStringLiteral("%1~%2").arg(FormatPegText(from), FormatPegText(to)));
        bill(node, QStringLiteral("203-1-a"), 1, 1 + i % 7);
    }
    // Its 1000 is far above the 1 to 7 of the other items, so counting it in a range it only
    // crosses shows at once.
    bill(item(QStringLiteral("K0+000~K2+000")), QStringLiteral("101-1"), 1, 1000);
    for (TCacheNode* top : road->Children())
        pegs.AddPeg(static_cast<TtpGatherTreeNode*>(top));
    pegs.Finish(tree);

    // Points also fall off the 10 m grid and before the start of the road.
    std::uniform_int_distribution<int> point(-5, 2100);
    for (int trial = 0; trial < 400; ++trial) {
        double from = point(rng);
        double to = point(rng);
        if (to < from)
            std::swap(from, to);
        double plain = 0;
        int inside = 0;
        int crossing = 0;
        for (int i = 0; i < pegs.GetCount(); ++i) {
            const TtpPegNode* peg = pegs.GetItem(i);
            // Items on the ends count as inside, while crossing is strict: for 1000 to 2000, an
            // item 900~1000 merely touches the start and is neither.
            if (peg->BeginValue() >= from && peg->EndValue() <= to) {
                plain += peg->TotalPrice();
                ++inside;
            } else if ((peg->BeginValue() < from && peg->EndValue() > from)
                || (peg->BeginValue() < to && peg->EndValue() > to)) {
                ++crossing;
            }
        }
        ASSERT_NEAR(pegs.SumInside(from, to), plain, 1e-6) << from << " " << to;
        // The cursor of a moving end, walked up to to in steps and once back.
        TtpPegList::InsideSum cursor(pegs, from);
        for (double step = from; step < to; step += 37)
            cursor.Upto(step);
        ASSERT_NEAR(cursor.Upto(to), plain, 1e-6) << from << " " << to;
        // What was taken in beyond the end has to come off again, or the sum stays too high on the
        // way back.
        cursor.Upto(to + 500);
        ASSERT_NEAR(cursor.Upto(to), plain, 1e-6) << from << " " << to;
        TtpPartTender range;
        range.SetRangeValues(pegs, from, to);
        ASSERT_EQ(range.InsidePegs().size(), inside) << from << " " << to;
        ASSERT_EQ(range.CrossPegs().size(), crossing) << from << " " << to;
    }
}

// Ranges whose end is open, as a partition cuts the road: the quick sums
// and the classification answer as a plain walk does, an item beginning on
// an open end is never inside, and over ranges cut one after another no item
// lies inside two of them.
TEST_F(PartData, OpenEndedRangesMatchAPlainWalkAndShareNoItem)
{
    std::mt19937 rng(11);
    // Items and range ends share one 100 m grid, so items often begin or end exactly on an end of
    // the range.
    std::uniform_int_distribution<int> begin(0, 100);
    std::uniform_int_distribution<int> length(0, 3); // many single stations
    for (int i = 0; i < 300; ++i) {
        const int from = begin(rng) * 100;
        const int to = from + length(rng) * 100;
        const QString name = from == to ? FormatPegText(from) : FormatPegText(from) + u'~' + FormatPegText(to);
        bill(item(name), QStringLiteral("203-1-a"), 1, 1 + i % 7);
    }
    for (TCacheNode* top : road->Children())
        pegs.AddPeg(static_cast<TtpGatherTreeNode*>(top));
    pegs.Finish(tree);

    std::uniform_int_distribution<int> point(0, 100);
    for (int trial = 0; trial < 300; ++trial) {
        double from = point(rng) * 100.0;
        double to = point(rng) * 100.0;
        if (to < from)
            std::swap(from, to);
        double plain = 0;
        int inside = 0;
        for (int i = 0; i < pegs.GetCount(); ++i) {
            const TtpPegNode* peg = pegs.GetItem(i);
            // The last condition matters for single stations: with 1000 to 2000, a station at 2000
            // does not end too late but begins on the open end, so it is left out. An item
            // 1900~2000 stays in. When both ends are equal, nothing is inside.
            if (peg->BeginValue() >= from && peg->EndValue() <= to && peg->BeginValue() < to) {
                plain += peg->TotalPrice();
                ++inside;
            }
        }
        ASSERT_NEAR(pegs.SumInside(from, to, true), plain, 1e-6) << from << " " << to;
        TtpPegList::InsideSum cursor(pegs, from);
        for (double step = from; step < to; step += 300)
            cursor.Upto(step, true);
        // The cursor first stops at the same point with a closed end. Asking again with an open
        // one has to take off the stations lying exactly there, though the point has not moved.
        cursor.Upto(to);
        ASSERT_NEAR(cursor.Upto(to, true), plain, 1e-6) << from << " " << to;
        TtpPartTender range;
        range.SetRangeValues(pegs, from, to, true);
        ASSERT_EQ(range.InsidePegs().size(), inside) << from << " " << to;
        ASSERT_NEAR(range.InsideTotal(), plain, 1e-6) << from << " " << to;
    }

    // Cuts every 700 m: each item inside one range at most, the totals no
    // more than the road's.
    QHash<const TtpPegNode*, int> ranges;
    double totals = 0;
    for (double start = pegs.MinPeg(); start < pegs.MaxPeg(); start += 700) {
        const double end = std::min(start + 700, pegs.MaxPeg());
        TtpPartTender range;
        // The end is open as long as another range follows. The last one is closed, otherwise a
        // station on the road's end would lie in no range.
        range.SetRangeValues(pegs, start, end, end < pegs.MaxPeg());
        for (const TtpPegNode* peg : range.InsidePegs())
            ++ranges[peg];
        totals += range.InsideTotal();
    }
    for (auto it = ranges.cbegin(); it != ranges.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key()->BeginPeg().toStdString() << "~" << it.key()->EndPeg().toStdString();
    // Items crossing a cut are inside neither neighbour, so the totals may fall short of the
    // road's amount. The small margin allows for rounding in the sums.
    EXPECT_LE(totals, pegs.Total() + 1e-6);
}

} // namespace
