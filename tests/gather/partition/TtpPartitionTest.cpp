/*
 * Checks how a road is divided into tenders, by a target amount or by typed ranges, and how items
 * fall inside, across or outside a range. The fixture builds items named with chainages in a
 * gather tree and lists them as pegs; Finish then runs before ranges are formed. TtpPartTender
 * answers for one range, while TtpPartTenderSet builds a row of them with PartByAmount or
 * PartByRanges. Inputs that cannot be divided are expected to throw EQmError with an exact message
 * and to leave the tenders of the set as they were.
 */
#include "gather/partition/TtpPartTenderSet.h"
#include "platform/QmError.h"
#include "project/util/RoundUtils.h"
#include "project/util/TPegFilter.h"

#include <gtest/gtest.h>

namespace
{

// A road item named with a chainage and its bills below it.
class PartitionFixture : public ::testing::Test
{
protected:
    TtpGatherTreeNode* addItem(TtpGatherTreeNode* parent, const QString& name)
    {
        TtpGatherTreeNode* node = tree.AddGatherNode(parent);
        node->Name = name;
        return node;
    }

    // The amount goes up through every ancestor, so items at each level hold the sum of the bills
    // below them, also when bills are added to an item already listed as a peg.
    TtpGatherTreeNode* addBills(TtpGatherTreeNode* parent, const QString& code, double price, double quantity,
        const QString& units = QStringLiteral("m3"))
    {
        TtpGatherTreeNode* node = tree.AddGatherNode(parent);
        node->B_Code = code;
        node->Name = QStringLiteral("挖土方");
        node->Units = units;
        node->Price = price;
        node->Quantity = quantity;
        node->TotalPrice = price * quantity;
        for (auto* up = parent; up; up = up->ParentNode())
            up->TotalPrice += node->TotalPrice;
        return node;
    }

    // An item with one bill of the given amount, listed as a peg.
    TtpPegNode* addPeg(const QString& name, double amount)
    {
        // At a price of 1 the quantity equals the amount, so tests can state amounts directly.
        TtpGatherTreeNode* item = addItem(road, name);
        addBills(item, QStringLiteral("203-1-a"), 1, amount);
        return pegs.AddPeg(item);
    }

    void SetUp() override { road = addItem(nullptr, QStringLiteral("路基工程")); }

    TtpGatherTree tree;
    TtpGatherTreeNode* road = nullptr;
    TtpPegList pegs;
};

TEST_F(PartitionFixture, RangeSortsPegsIntoInsideCrossingAndLeftOut)
{
    // The items are added out of road order on purpose, since the range has to return them sorted
    // by where they begin.
    addPeg(QStringLiteral("K2+000~K2+500路基"), 5);
    addPeg(QStringLiteral("K0+800~K1+200路基"), 20);
    addPeg(QStringLiteral("K1+000~K2+000路基"), 100);
    addPeg(QStringLiteral("K1+500涵洞"), 7);
    addPeg(QStringLiteral("K1+900~K2+100路基"), 3);
    addPeg(QStringLiteral("K0+000~K0+900路基"), 1);
    pegs.Finish(tree);

    TPegFilter filter;
    ASSERT_TRUE(filter.ParsePegRange(QStringLiteral("K1+000~K2+000")));
    TtpPartTender tender;
    tender.SetRange(filter, pegs);

    EXPECT_EQ(tender.BeginValue(), 1000);
    EXPECT_EQ(tender.EndValue(), 2000);
    ASSERT_EQ(tender.InsidePegs().size(), 2);
    // Along the road: the longer K1+000 range, then the station K1+500.
    EXPECT_EQ(tender.InsidePegs()[0]->BeginValue(), 1000);
    EXPECT_EQ(tender.InsidePegs()[1]->BeginValue(), 1500);
    // 100 + 7. The item K2+000~K2+500 only touches the end of the range, so its 5 counts neither
    // here nor as crossing.
    EXPECT_DOUBLE_EQ(tender.InsideTotal(), 107);
    ASSERT_EQ(tender.CrossPegs().size(), 2);
    EXPECT_EQ(tender.CrossPegs()[0]->BeginValue(), 800);
    EXPECT_EQ(tender.CrossPegs()[1]->BeginValue(), 1900);
    // 20 from the item over the start and 3 from the one over the end.
    EXPECT_DOUBLE_EQ(tender.CrossTotal(), 23);
    EXPECT_EQ(pegs.MinPeg(), 0);
    EXPECT_EQ(pegs.MaxPeg(), 2500);
    EXPECT_DOUBLE_EQ(pegs.Total(), 136);
}

TEST_F(PartitionFixture, SingleStationEndsWhereItBegins)
{
    TtpPegNode* peg = addPeg(QStringLiteral("K1+500通道"), 1);
    ASSERT_NE(peg, nullptr);
    EXPECT_EQ(peg->BeginValue(), 1500);
    EXPECT_EQ(peg->EndValue(), 1500);
    EXPECT_EQ(peg->EndPeg(), peg->BeginPeg());
    EXPECT_EQ(pegs.MaxPeg(), 1500);
    // A name without a chainage gives null and leaves the list as it was, so callers have to check
    // the result.
    EXPECT_EQ(pegs.AddPeg(addItem(road, QStringLiteral("临时工程"))), nullptr);
    EXPECT_EQ(pegs.GetCount(), 1);
}

TEST_F(PartitionFixture, ItemWithMergedBillsIsCountedOnce)
{
    TtpGatherTreeNode* item = addItem(road, QStringLiteral("K3+000~K4+000路面"));
    addBills(item, QStringLiteral("304-1"), 10, 5);
    TtpPegNode* first = pegs.AddPeg(item);
    addBills(item, QStringLiteral("304-2"), 20, 5);
    // Listing the same node again returns the peg it already has, instead of a second one that
    // would double the amount.
    EXPECT_EQ(pegs.AddPeg(item), first);
    pegs.Finish(tree);

    EXPECT_EQ(pegs.GetCount(), 1);
    // 50 + 100: the bill added after the first AddPeg counts too, so the amount must not be frozen
    // at that call.
    EXPECT_DOUBLE_EQ(pegs.Total(), 150);
    EXPECT_DOUBLE_EQ(pegs.SumInside(3000, 4000), 150);
    // The item ends one metre beyond this range, and an item counts whole or not at all.
    EXPECT_DOUBLE_EQ(pegs.SumInside(3000, 3999), 0);
    EXPECT_EQ(first->Bills().size(), 2);
}

TEST_F(PartitionFixture, BillsOfInsidePegsMergeByCodeNameUnitsAndPrice)
{
    TtpGatherTreeNode* a = addItem(road, QStringLiteral("K1+000~K1+500"));
    TtpGatherTreeNode* a1 = addBills(a, QStringLiteral("203-1"), 10, 2);
    TtpGatherTreeNode* b = addItem(road, QStringLiteral("K1+500~K2+000"));
    // 0.00005 above the first price and with the units in capitals, this bill still merges with
    // the first. The next one, 0.001 above, stays separate.
    TtpGatherTreeNode* b1 = addBills(b, QStringLiteral("203-1"), 10.00005, 3, QStringLiteral("M3"));
    addBills(b, QStringLiteral("203-1"), 10.001, 4);
    for (auto* item : { a, b })
        pegs.AddPeg(item);
    pegs.Finish(tree);

    TtpPartTender tender;
    tender.SetRangeValues(pegs, 1000, 2000);
    EXPECT_EQ(tender.BeginPeg(), QStringLiteral("K1+000"));
    EXPECT_EQ(tender.EndPeg(), QStringLiteral("K2+000"));
    const TtpGatherGclList& gcls = tender.GclList();
    ASSERT_EQ(gcls.GetCount(), 2);
    const TtpGatherGcl* merged = gcls.GetItem(0);
    EXPECT_EQ(merged->ID, 0);
    EXPECT_DOUBLE_EQ(merged->Quantity, 5);
    // The sum of both bills' own amounts, 2 × 10 and 3 × 10.00005, not the merged quantity times
    // one price.
    EXPECT_DOUBLE_EQ(merged->TotalPrice, 20 + 30.00015);
    ASSERT_EQ(merged->Relas.size(), 2);
    // Each link points back to a source bill and to the chainage item holding it, in the order
    // along the road.
    EXPECT_EQ(merged->Relas[0].Bills, a1);
    EXPECT_EQ(merged->Relas[1].Bills, b1);
    EXPECT_EQ(merged->Relas[1].PegNode, b);
    // IDs count from 0 in list order.
    EXPECT_EQ(gcls.GetItem(1)->ID, 1);
    EXPECT_DOUBLE_EQ(gcls.GetItem(1)->Quantity, 4);
}

TEST_F(PartitionFixture, ParentsLieInPegsOnlyWhenAllChildrenDo)
{
    TtpGatherTreeNode* bridge = addItem(road, QStringLiteral("桥梁"));
    TtpGatherTreeNode* pier = addItem(bridge, QStringLiteral("K5+000大桥"));
    addBills(pier, QStringLiteral("401-1"), 1, 1);
    pegs.AddPeg(pier);
    // This bill hangs directly below the road and in no chainage item, which is enough to keep the
    // road out of the pegs.
    TtpGatherTreeNode* loose = addBills(road, QStringLiteral("102-1"), 1, 1);
    pegs.Finish(tree);

    EXPECT_TRUE(pier->InPeg);
    // The bridge item has no chainage in its own name; it counts as lying in a peg because its one
    // child does.
    EXPECT_TRUE(bridge->InPeg);
    EXPECT_FALSE(loose->InPeg);
    EXPECT_FALSE(road->InPeg);
}

struct NextEndCase {
    double amountAt7300; // of the peg K7+200~K7+300
    // Where the last peg, which begins at K7+300, ends and with it the road.
    double maxPeg;
    double expected;
};

class NextEndTest : public PartitionFixture, public ::testing::WithParamInterface<NextEndCase>
{
};

// Target 1,000,000, 5 km, 100 m: 950,000 lies within K7+200, the target is
// met at K7+300; the end closer to the target wins, the later on a tie.
TEST_P(NextEndTest, EndsNearestTheTarget)
{
    const NextEndCase& c = GetParam();
    // One long peg counts only once the range reaches its end, so the sum is still 0 at the
    // minimum length of 5 km and jumps to 900,000 at K7+000.
    addPeg(QStringLiteral("K0+000~K7+000"), 900000);
    addPeg(QStringLiteral("K7+000~K7+200"), 50000);
    addPeg(QStringLiteral("K7+200~K7+300"), c.amountAt7300);
    addPeg(QStringLiteral("K7+300~") + FormatPegText(c.maxPeg), 1);
    pegs.Finish(tree);

    TtpPartTenderSet set;
    // Just the target is set; the minimum length and the step keep their defaults.
    set.PriceInfo.TargetAmount = 1000000;
    EXPECT_EQ(set.NextEnd(pegs, 0), c.expected);
}

// In the first case the sums are 950,000 at K7+200 and 1,010,000 at K7+300, so K7+300 is nearer.
// In the tie they are 950,000 and 1,050,000, both 50,000 off. The last two cases differ by one
// metre: 100 m left behind K7+300 are taken in, 101 m are left for another tender.
INSTANTIATE_TEST_SUITE_P(Cases, NextEndTest,
    ::testing::Values(NextEndCase { 60000, 20000, 7300 }, // 10,000 over beats 50,000 under
        NextEndCase { 100000, 20000, 7300 }, // a tie
        NextEndCase { 200000, 20000, 7200 }, // 150,000 over loses
        NextEndCase { 60000, 7400, 7400 }, // 100 m left join the tender
        NextEndCase { 60000, 7401, 7300 }));

TEST_F(PartitionFixture, RoadShorterThanMinimumLengthIsOneTender)
{
    addPeg(QStringLiteral("K0+200~K3+000"), 10);
    pegs.Finish(tree);
    TtpPartTenderSet set;
    // Far above the road's 10, so the target is not met; the 2,800 m are also less than the
    // minimum length.
    set.PriceInfo.TargetAmount = 1000000;
    set.PartByAmount(pegs);
    ASSERT_EQ(set.GetCount(), 1);
    EXPECT_EQ(set.GetItem(0)->BeginValue(), 200);
    EXPECT_EQ(set.GetItem(0)->EndValue(), 3000);
    EXPECT_DOUBLE_EQ(set.GetItem(0)->InsideTotal(), 10);
}

TEST_F(PartitionFixture, RoadOfOneStationIsOneTender)
{
    addPeg(QStringLiteral("K1+500涵洞"), 40);
    addPeg(QStringLiteral("K1+500通道"), 60);
    pegs.Finish(tree);
    // With both ends equal there is no length to walk, so a loop that runs only while the start
    // lies before the road's end would make no tender.
    ASSERT_EQ(pegs.MinPeg(), pegs.MaxPeg());
    TtpPartTenderSet set;
    set.PriceInfo.TargetAmount = 50;
    set.PartByAmount(pegs);
    ASSERT_EQ(set.GetCount(), 1);
    EXPECT_EQ(set.GetItem(0)->BeginValue(), 1500);
    EXPECT_EQ(set.GetItem(0)->EndValue(), 1500);
    // Both stations lie on the end of the range, so it has to be closed to hold them. The 100 is
    // above the target of 50, but one point cannot be divided.
    EXPECT_DOUBLE_EQ(set.GetItem(0)->InsideTotal(), 100);
}

TEST_F(PartitionFixture, WithoutChainageItemsTheAmountModeSaysWhy)
{
    addBills(road, QStringLiteral("203-1-a"), 1, 100);
    pegs.Finish(tree);
    ASSERT_EQ(pegs.GetCount(), 0);
    const QString why = QStringLiteral("所选标段中没有带桩号的项目节，不能按金额模式划分标段。");
    // The refusal can be asked for beforehand, and PartByAmount throws the same text.
    EXPECT_EQ(TtpPartTenderSet::AmountModeRefusal(pegs), why);
    TtpPartTenderSet set;
    set.PriceInfo.TargetAmount = 50;
    try {
        set.PartByAmount(pegs);
        // Reached only if nothing was thrown; without it the test would pass silently.
        ADD_FAILURE() << "no chainage items, no tenders";
    } catch (const EQmError& e) {
        EXPECT_EQ(e.userMessage(), why);
    }
    EXPECT_EQ(set.GetCount(), 0);
}

TEST_F(PartitionFixture, PartByAmountAlwaysMovesOnToTheRoadEnd)
{
    // A step longer than the minimum length and a target every range meets
    // at once: a step back would fall onto the start.
    for (int km = 0; km < 6; ++km)
        addPeg(FormatPegText(km * 1000.0) + QStringLiteral("~") + FormatPegText(km * 1000.0 + 1000), 100);
    pegs.Finish(tree);
    TtpPartTenderSet set;
    // Target amount, minimum length in kilometres and step in metres. Each kilometre holds 100,
    // twice the target.
    set.PriceInfo = { 50, 1, 2000 };
    set.PartByAmount(pegs);

    ASSERT_GT(set.GetCount(), 0);
    double start = pegs.MinPeg();
    double total = 0;
    for (int i = 0; i < set.GetCount(); ++i) {
        // Each tender begins where the one before ended, so the road has neither gaps nor
        // overlaps, and the end has to move on each time.
        EXPECT_EQ(set.GetItem(i)->BeginValue(), start);
        EXPECT_GT(set.GetItem(i)->EndValue(), start);
        start = set.GetItem(i)->EndValue();
        total += set.GetItem(i)->InsideTotal();
    }
    EXPECT_EQ(start, 6000);
    // All six items are inside some tender, so no cut may fall in the middle of a kilometre.
    EXPECT_DOUBLE_EQ(total, 600);
}

TEST_F(PartitionFixture, ZeroLengthOrStepIsRefused)
{
    addPeg(QStringLiteral("K0+000~K9+000"), 10);
    pegs.Finish(tree);
    const struct {
        TPricePartInfo info;
        QString message;
    } cases[] = {
        { { 100, 0, 100 }, QStringLiteral("标段最小长度必须大于0公里。") },
        { { 100, 5, 0 }, QStringLiteral("划分步长必须大于0米。") },
    };
    // A length or step of zero has to be refused before any tender is made, each with its own
    // message.
    for (const auto& c : cases) {
        TtpPartTenderSet set;
        set.PriceInfo = c.info;
        try {
            set.PartByAmount(pegs);
            ADD_FAILURE() << c.message.toStdString();
        } catch (const EQmError& e) {
            EXPECT_EQ(e.userMessage(), c.message);
        }
        EXPECT_EQ(set.GetCount(), 0);
    }
}

TEST_F(PartitionFixture, PartByRangesMakesOneTenderPerReadableText)
{
    addPeg(QStringLiteral("K1+000~K2+000"), 100);
    addPeg(QStringLiteral("K2+000~K3+000"), 30);
    pegs.Finish(tree);
    TtpPartTenderSet set;
    // The second text has no chainage and is skipped without leaving a gap, so four texts give
    // three tenders. The last names one station and becomes a range from 2500 to 2500.
    set.RangeTexts = { QStringLiteral("K1+000~K2+000"), QStringLiteral("无桩号"), QStringLiteral("K2+000~K3+000"),
        QStringLiteral("K2+500处") };
    set.PartByRanges(pegs);
    ASSERT_EQ(set.GetCount(), 3);
    EXPECT_EQ(set.GetItem(2)->EndValue(), 2500);
    EXPECT_TRUE(set.GetItem(2)->InsidePegs().isEmpty());
    // K2+000~K3+000 runs across the station 2500 on both sides, so it crosses the range instead of
    // lying inside it.
    EXPECT_EQ(set.GetItem(2)->CrossPegs().size(), 1);
    EXPECT_DOUBLE_EQ(set.GetItem(0)->InsideTotal(), 100);
    EXPECT_EQ(set.GetItem(1)->BeginValue(), 2000);
    EXPECT_DOUBLE_EQ(set.GetItem(1)->InsideTotal(), 30);
}

// A single station on a boundary between two ranges (a culvert at K5+500)
// lies inside the range beginning there, never inside both: the inside
// totals of a partition add up to the road's amount. A range whose end no
// other range begins at keeps its end, as the last range of a partition by
// amount keeps the road's end.
TEST_F(PartitionFixture, AStationOnABoundaryIsInsideOneRangeOnly)
{
    addPeg(QStringLiteral("K0+000~K5+500路基"), 500000);
    TtpPegNode* culvert = addPeg(QStringLiteral("K5+500盖板涵"), 200000);
    addPeg(QStringLiteral("K5+500~K11+000路基"), 500000);
    TtpPegNode* underpass = addPeg(QStringLiteral("K11+000通道"), 15000);
    pegs.Finish(tree);
    ASSERT_DOUBLE_EQ(pegs.Total(), 1215000);

    TtpPartTenderSet byAmount;
    // The target of 500,000 is met exactly at K5+500 by the first item alone, which puts the cut
    // on the culvert's station.
    byAmount.PriceInfo = { 500000, 5, 100 };
    byAmount.PartByAmount(pegs);
    ASSERT_EQ(byAmount.GetCount(), 2);
    EXPECT_EQ(byAmount.GetItem(0)->EndValue(), 5500);
    EXPECT_DOUBLE_EQ(byAmount.GetItem(0)->InsideTotal(), 500000);
    // 200,000 of the culvert, 500,000 of the second road item and 15,000 of the underpass, which
    // counts because the last range keeps the road's end.
    EXPECT_DOUBLE_EQ(byAmount.GetItem(1)->InsideTotal(), 715000);
    EXPECT_FALSE(byAmount.GetItem(0)->InsidePegs().contains(culvert));
    EXPECT_TRUE(byAmount.GetItem(1)->InsidePegs().contains(culvert));
    EXPECT_TRUE(byAmount.GetItem(1)->InsidePegs().contains(underpass));
    // The culvert must not turn up as crossing either: a station on an open end touches the range
    // but does not reach over it.
    for (int i = 0; i < byAmount.GetCount(); ++i)
        EXPECT_FALSE(byAmount.GetItem(i)->CrossPegs().contains(culvert)) << i;

    const struct {
        QStringList ranges;
        QList<double> insideTotals;
    } typed[] = {
        { { QStringLiteral("K0+000~K5+500"), QStringLiteral("K5+500~K11+000") }, { 500000, 715000 } },
        { { QStringLiteral("K5+500~K11+000"), QStringLiteral("K0+000~K5+500") }, { 715000, 500000 } },
        // No range begins at K5+500: the culvert stays in the one ending there.
        { { QStringLiteral("K0+000~K5+500") }, { 700000 } },
        { { QStringLiteral("K0+000~K5+500"), QStringLiteral("K6+000~K11+000") }, { 700000, 15000 } },
    };
    // The second case lists the ranges back to front and gets the same total for each, so a
    // beginning at K5+500 is looked for among all ranges, not just the next. In the last case the
    // first range holds 500,000 + 200,000, and the second only the underpass, as the item from
    // K5+500 crosses its start.
    for (const auto& c : typed) {
        SCOPED_TRACE(c.ranges.join(u' ').toStdString());
        TtpPartTenderSet set;
        set.RangeTexts = c.ranges;
        set.PartByRanges(pegs);
        QList<double> totals;
        for (int i = 0; i < set.GetCount(); ++i)
            totals << set.GetItem(i)->InsideTotal();
        // Compared exactly, which works because these amounts are whole numbers that a double
        // holds without rounding.
        EXPECT_EQ(totals, c.insideTotals);
    }

    // A range typed alone, as the trial range, holds what lies on its ends.
    TtpPartTender trial;
    // Without the fourth argument the end is closed. Both trial ranges therefore count the
    // culvert's 200,000, and the tender is used again with the second range replacing the first.
    trial.SetRangeValues(pegs, 5500, 11000);
    EXPECT_DOUBLE_EQ(trial.InsideTotal(), 715000);
    trial.SetRangeValues(pegs, 0, 5500);
    EXPECT_DOUBLE_EQ(trial.InsideTotal(), 700000);
}

TEST_F(PartitionFixture, AtMostThirtyRanges)
{
    TtpPartTenderSet set;
    // The peg list stays empty, so the limit is tested on the number of texts alone.
    for (int i = 0; i < TtpPartTenderSet::kMaxPartCount; ++i)
        set.RangeTexts.append(FormatPegText(i * 100.0) + QStringLiteral("~") + FormatPegText(i * 100.0 + 100));
    set.PartByRanges(pegs);
    EXPECT_EQ(set.GetCount(), 30);

    set.RangeTexts.append(QStringLiteral("K3+000~K3+100"));
    try {
        // The count has to be checked before the earlier tenders are cleared, as those 30 are
        // expected to remain after the throw.
        set.PartByRanges(pegs);
        ADD_FAILURE() << "31 ranges were accepted";
    } catch (const EQmError& e) {
        EXPECT_EQ(e.userMessage(), QStringLiteral("最多仅支持划分为30个标段。"));
    }
    EXPECT_EQ(set.GetCount(), 30); // the last result stays
}

} // namespace
