/*
 * Checks how a measured quantity or amount typed on a bill spreads through the stage table and the
 * ledger, and how the full calculation reaches its totals without those rules. Most tests share a
 * fixture that opens a small ledger; putStage and putBills set a starting state without running
 * the rules, whereas tender.type and direct writes to a stage record set them off. Expected values
 * are then read back from the bill, its ancestors and the ledger. The last test builds a previous
 * period in a database of its own, attaches it and starts a new period from it.
 */
#include "tests/measure/MeasureLedgers.h"
#include "tests/support/ScriptedInteraction.h"

#include "dataset/TndValue.h"
#include "platform/SqlDatabase.h"
#include "project/storage/TUpdateDB.h"

#include <QDir>
#include <gtest/gtest.h>

namespace
{

// The expected numbers rest on this ledger: item 1 stands above 100, which holds bills 101 and
// 102, and above 111, which holds 112. Bills 101 and 102 have price 10, and 102 also a new price
// of 12, so its price difference is 2.
class StageRules : public testing::Test
{
protected:
    void SetUp() override
    {
        tender.writeLedger(smallLedger(), 1);
        tender.open();
    }

    MeasureTender tender;
    ScriptedInteraction ui;
};

// The ledger's accumulated and stage values of a bill and its ancestors.
struct Snapshot {
    // Copies the values at construction, so later changes to the tender do not move them. The flag
    // chooses between stage values and ledger values.
    explicit Snapshot(
        const MeasureTender& t, std::initializer_list<int> ids, std::initializer_list<const char*> fields, bool stage)
    {
        for (int id : ids)
            for (const char* field : fields)
                values[QStringLiteral("%1.%2").arg(id).arg(QLatin1String(field))]
                    = stage ? stageValue(t, id, field) : billsValue(t, id, field);
    }
    // Keyed by bill and field, as in "101.AddDealQuantity". QHash returns 0 for a key it lacks, so
    // a field left out of the constructor's list would read as if it had been 0 before.
    QHash<QString, double> values;
};

TEST_F(StageRules, TypedDealQuantityCarriesItsDifferencesToEveryAncestorTheGatherAndTheLedger)
{
    // A consistent start: 3 before plus 2 now gives an end quantity of 5, and at price 10 the
    // amounts are 30, 20 and 50. The ancestors below get the same amounts but no quantities.
    putStage(tender, 101,
        { { "DealQuantity", 2 }, { "DealTotalPrice", 20 }, { "PreDealQuantity", 3 }, { "PreDealTotalPrice", 30 },
            { "EndDealQuantity", 5 }, { "EndDealTotalPrice", 50 }, { "GatherQuantity", 2 }, { "GatherTotalPrice", 20 },
            { "EndGatherQuantity", 5 }, { "EndGatherTotalPrice", 50 } });
    for (int parent : { 100, 1 })
        putStage(tender, parent,
            { { "DealTotalPrice", 20 }, { "EndDealTotalPrice", 50 }, { "GatherTotalPrice", 20 },
                { "EndGatherTotalPrice", 50 } });
    putBills(tender, 101, { { "AddDealQuantity", 5 }, { "AddDealTotalPrice", 50 } });
    const Snapshot ledgerBefore(tender, { 101, 100, 1 },
        { "AddDealQuantity", "AddDealTotalPrice", "AddGatherQuantity", "AddGatherTotalPrice" }, false);

    // Going from 2 to 3 is a difference of 1 in quantity and 10 in amount; the figures checked
    // below grow by just that.
    tender.type(101, QStringLiteral("CurDealQuantity"), QStringLiteral("3"));

    EXPECT_EQ(stageValue(tender, 101, "DealQuantity"), 3);
    EXPECT_EQ(stageValue(tender, 101, "DealTotalPrice"), 30);
    EXPECT_EQ(stageValue(tender, 101, "EndDealQuantity"), 6);
    EXPECT_EQ(stageValue(tender, 101, "EndDealTotalPrice"), 60);
    EXPECT_EQ(stageValue(tender, 101, "GatherQuantity"), 3);
    EXPECT_EQ(stageValue(tender, 101, "GatherTotalPrice"), 30);
    EXPECT_EQ(stageValue(tender, 101, "EndGatherTotalPrice"), 60);
    for (int parent : { 100, 1 }) {
        SCOPED_TRACE(parent);
        EXPECT_EQ(stageValue(tender, parent, "DealTotalPrice"), 30);
        EXPECT_EQ(stageValue(tender, parent, "EndDealTotalPrice"), 60);
        EXPECT_EQ(stageValue(tender, parent, "GatherTotalPrice"), 30);
        EXPECT_EQ(stageValue(tender, parent, "EndGatherTotalPrice"), 60);
    }
    // The ledger: the quantities on the bill itself, the amounts everywhere.
    const auto grew = [&](int id, const char* field) {
        // Growth is compared because the setup gives the ledger's gather fields no starting value:
        // they need not agree with the stage, yet must still grow by the same difference.
        return billsValue(tender, id, field)
            - ledgerBefore.values.value(QStringLiteral("%1.%2").arg(id).arg(QLatin1String(field)));
    };
    EXPECT_EQ(grew(101, "AddDealQuantity"), 1);
    EXPECT_EQ(grew(101, "AddGatherQuantity"), 1);
    for (int id : { 101, 100, 1 }) {
        SCOPED_TRACE(id);
        EXPECT_EQ(grew(id, "AddDealTotalPrice"), 10);
        EXPECT_EQ(grew(id, "AddGatherTotalPrice"), 10);
    }
    EXPECT_EQ(grew(100, "AddDealQuantity"), 0);
    // 0 means the amount is computed from the quantity; 1, used in a later test, means amounts are
    // typed.
    EXPECT_EQ(tender.bills(101)->CalcType()->AsInteger(), 0);
    EXPECT_TRUE(tender.bills(101)->CurHasMeasure()->AsBoolean());
    EXPECT_TRUE(tender.bills(100)->CurHasMeasure()->AsBoolean());
    EXPECT_TRUE(tender.bills(1)->CurHasMeasure()->AsBoolean());
    // The measured mark climbs from the bill to its ancestors and does not reach the other
    // chapter.
    EXPECT_FALSE(tender.bills(2)->CurHasMeasure()->AsBoolean());
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(StageRules, PriceChangeIsPaidOnThePriceDifferenceAndStaysOutOfTheGatherQuantity)
{
    ScriptedChangeOrderPicker picker;
    // Typing a price change quantity asks for a change order, so the answer has to be ready before
    // the typing.
    picker.answer(ScriptedChangeOrderPicker::Choice { QStringLiteral("BG-1"), QStringLiteral("4") });
    tender.type(102, QStringLiteral("CurPcQuantity"), QStringLiteral("4"));

    // 4 x (12 - 10) = 8. The amount enters the gather amount here and on the ancestors, while the
    // gather quantity stays 0.
    EXPECT_EQ(stageValue(tender, 102, "PcTotalPrice"), 8);
    EXPECT_EQ(stageValue(tender, 102, "EndPcQuantity"), 4);
    EXPECT_EQ(stageValue(tender, 102, "GatherQuantity"), 0);
    EXPECT_EQ(stageValue(tender, 102, "GatherTotalPrice"), 8);
    EXPECT_EQ(stageValue(tender, 100, "PcTotalPrice"), 8);
    EXPECT_EQ(stageValue(tender, 1, "GatherTotalPrice"), 8);
    EXPECT_EQ(billsValue(tender, 102, "AddPcQuantity"), 4);
    EXPECT_EQ(billsValue(tender, 102, "AddPcTotalPrice"), 8);
    EXPECT_EQ(billsValue(tender, 102, "AddGatherQuantity"), 0);
    EXPECT_EQ(billsValue(tender, 1, "AddGatherTotalPrice"), 8);
    EXPECT_EQ(stageText(tender, 102, "EndPcBGLCode"), QStringLiteral("BG-1"));
    EXPECT_EQ(tender.bills(102)->AddPcBGLCode()->AsString(), QStringLiteral("BG-1"));
}

TEST_F(StageRules, WithAmountsTypedTheDealQuantityLeavesItsAmountButThePriceChangeFollowsItsQuantity)
{
    putStage(tender, 102, { { "DealQuantity", 1 }, { "DealTotalPrice", 77 } });
    putBills(tender, 102, { { "CalcType", 1 } });
    // Written to the record and not typed, since typing a quantity would set the bill back to
    // computing from quantities. The rules then leave 77 in place instead of 2 x 10 = 20.
    tender.stageRecord(102)->DealQuantity()->SetAsFloat(2);
    EXPECT_EQ(stageValue(tender, 102, "DealTotalPrice"), 77);

    // The price change amount ignores that setting: 5 x 2 = 10.
    tender.stageRecord(102)->PcQuantity()->SetAsFloat(5);
    EXPECT_EQ(stageValue(tender, 102, "PcTotalPrice"), 10);
}

TEST_F(StageRules, TypedPriceChangeAmountIsKeptByTheRulesAndByTheFullCalculation)
{
    // With no fields given, this just makes an empty stage record for 102.
    putStage(tender, 102, {});
    ScriptedChangeOrderPicker picker;
    picker.answer(ScriptedChangeOrderPicker::Choice { QStringLiteral("BG-2"), QStringLiteral("50") });
    tender.type(102, QStringLiteral("CurPcTotalPrice"), QStringLiteral("50"));
    EXPECT_EQ(picker.calls(), QStringList { QStringLiteral("0: | -> 50") });

    EXPECT_EQ(stageValue(tender, 102, "PcTotalPrice"), 50);
    // The flag marks the amount as typed. Without it the full calculation below would work the
    // amount out from a quantity that is not there and lose the 50.
    EXPECT_EQ(tender.stageRecord(102)->PcFlag()->AsInteger(), int(MeasureFlag::Amount));
    EXPECT_EQ(stageValue(tender, 102, "GatherTotalPrice"), 50);
    EXPECT_EQ(stageValue(tender, 1, "PcTotalPrice"), 50);
    EXPECT_EQ(billsValue(tender, 1, "AddPcTotalPrice"), 50);

    // A later quantity of another kind makes the bill compute from its
    // quantities again; the typed amount stays.
    tender.type(102, QStringLiteral("CurDealQuantity"), QStringLiteral("1"));
    // The contract quantity of 1 adds 1 x 10 to the kept 50, hence a gather amount of 60.
    tender.stage->CalculateXmjTotals();
    EXPECT_EQ(stageValue(tender, 102, "PcTotalPrice"), 50);
    EXPECT_EQ(stageValue(tender, 102, "GatherTotalPrice"), 60);
}

TEST_F(StageRules, AnEarlierRoundLeavesTheLedgerAlone)
{
    tender.close();
    // Reopens the tender at an earlier round, where the stage's own figures are still computed but
    // the ledger's accumulated ones belong to the latest round.
    tender.open(0);
    ASSERT_FALSE(tender.owner.latestStage);
    // The rules themselves in an earlier round: one that takes writes, as a
    // round opened outside the viewed period does (the viewed one refuses).
    tender.owner.measureReadOnly = false;
    tender.owner.materials.deltaSums[101] = 2;
    tender.type(101, QStringLiteral("CurDealQuantity"), QStringLiteral("3"));

    EXPECT_EQ(stageValue(tender, 101, "DealTotalPrice"), 30);
    EXPECT_EQ(stageValue(tender, 1, "GatherTotalPrice"), 30);
    // 3 measured x a price margin of 2 per unit.
    EXPECT_EQ(stageValue(tender, 101, "PM_TotalPrice"), 6);
    // Null, and not 0, is the condition: the rules must not have written to these ledger fields at
    // all, on the bill or its ancestors.
    for (int id : { 101, 100, 1 })
        for (const char* field : { "AddDealQuantity", "AddDealTotalPrice", "AddGatherQuantity", "AddGatherTotalPrice",
                 "PM_AddTotalPrice", "AddCompleteRate" })
            EXPECT_TRUE(tender.bills(id)->ValueByName(QLatin1String(field))->IsNull()) << id << field;
}

TEST_F(StageRules, MeasuredChangesReachThePaymentTheMaterialsAndThePriceMargin)
{
    tender.owner.materials.deltaSums[101] = 1.25;
    tender.type(101, QStringLiteral("CurDealQuantity"), QStringLiteral("3"));
    // One typed value recalculates the payment once, although it changes several fields and
    // ancestors.
    EXPECT_EQ(tender.owner.payment.calls, 1);
    EXPECT_EQ(tender.owner.materials.quantityChanges, QList<int>({ 101 }));
    EXPECT_EQ(stageValue(tender, 101, "PM_TotalPrice"), 4); // 3 x 1.25 = 3.75, whole yuan
    // The ancestors take up the bill's rounded 4, not the unrounded 3.75.
    EXPECT_EQ(stageValue(tender, 100, "PM_TotalPrice"), 4);
    EXPECT_EQ(stageValue(tender, 1, "PM_TotalPrice"), 4);
    EXPECT_EQ(billsValue(tender, 101, "PM_AddTotalPrice"), 4);
    EXPECT_EQ(billsValue(tender, 1, "PM_AddTotalPrice"), 4);

    // An amount typed directly is no quantity for the materials.
    tender.type(200, QStringLiteral("CurQcTotalPrice"), QStringLiteral("0"));
    // The list still holds just the entry from bill 101, so typing an amount on 200 reported no
    // quantity change.
    EXPECT_EQ(tender.owner.materials.quantityChanges, QList<int>({ 101 }));
}

TEST_F(StageRules, BulkWorkRunsNoRules)
{
    {
        // The guard keeps the rules detached until the end of this block. Brackets nest, so the
        // inner pair has to leave the outer one in force, which the write of 8 after it checks.
        TStageData::UpdateGuard bracket(*tender.stage);
        TStageRecord* record = tender.stage->FindOrAddRecord(101);
        record->DealQuantity()->SetAsFloat(7);
        tender.stage->BeginUpdate();
        tender.stage->EndUpdate(); // an inner bracket does not attach them early
        record->DealQuantity()->SetAsFloat(8);
    }
    EXPECT_EQ(stageValue(tender, 101, "DealTotalPrice"), 0);
    EXPECT_EQ(tender.owner.payment.calls, 0);
    tender.stage->EndUpdate(); // an extra close does nothing
    // The rules are attached again. The amount comes from the whole quantity, 9 x 10 = 90, and not
    // from the step of 1 since the 8 written in bulk.
    tender.stageRecord(101)->DealQuantity()->SetAsFloat(9);
    EXPECT_EQ(stageValue(tender, 101, "DealTotalPrice"), 90);
}

TEST_F(StageRules, StageValuesAndTotalsOfTheFixedNodes)
{
    // Without stage records the total is 0.
    EXPECT_EQ(tender.stage->GetBillsTotal(StagePeriod::Current, MeasureKind::Gather), 0);
    // Totals add the stored values of nodes 1 and 2, with a missing value counting as 0. For
    // contract amounts that is 10 + 5 = 15. The current gather total is 11 because node 2 stores
    // no gather amount; it is not derived from its 5 and 3.
    putStage(tender, 1,
        { { "DealTotalPrice", 10 }, { "EndDealTotalPrice", 30 }, { "PreDealTotalPrice", 20 },
            { "GatherTotalPrice", 11 }, { "QcTotalPrice", 1 } });
    putStage(tender, 2, { { "DealTotalPrice", 5 }, { "EndGatherTotalPrice", 7 }, { "PcTotalPrice", 3 } });
    // Periods and kinds by their numbers (1 current, 2 End, 3 Pre; 1 Deal,
    // 2 Qc, 3 Pc, 4 Gather); other numbers read the current column and no
    // amount.
    struct Case {
        int period;
        int kind;
        double total;
    };
    const Case cases[] = {
        { 1, 1, 15 },
        { 2, 1, 30 },
        { 3, 1, 20 },
        { 1, 2, 1 },
        { 1, 3, 3 },
        { 1, 4, 11 },
        { 2, 4, 7 },
        { 9, 1, 15 },
        { 1, 7, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("period %1 kind %2").arg(c.period).arg(c.kind).toStdString());
        // The casts let numbers without a named period or kind through: period 9 falls back to the
        // current column (15), and kind 7 yields 0.
        EXPECT_EQ(
            tender.stage->GetBillsTotal(static_cast<StagePeriod>(c.period), static_cast<MeasureKind>(c.kind)), c.total);
    }
    // A bill ID without a record reads as 0, and so does node 54 before it has one.
    EXPECT_EQ(tender.stage->GetStageValue(999, StagePeriod::Current, MeasureKind::Deal), 0);
    EXPECT_EQ(tender.stage->GetNode54Value(StagePeriod::Current, MeasureKind::Deal), 0);
}

TEST_F(StageRules, ChapterGatherCountsLeafBillsWithTwoCodeParts)
{
    putStage(tender, 101, { { "GatherTotalPrice", 10 } }); // 101-1: chapter 1
    putStage(tender, 102, { { "GatherTotalPrice", 20.5 } }); // 102-1: chapter 1
    putStage(tender, 111, { { "GatherTotalPrice", 1000 } }); // a parent
    putStage(tender, 112, { { "GatherTotalPrice", 3 } }); // 103-1-a: chapter 1
    putStage(tender, 200, { { "GatherTotalPrice", 40 } }); // 201-1: chapter 2
    putStage(tender, 54, { { "GatherTotalPrice", 5 } }); // no B_Code
    putStage(tender, 999, { { "GatherTotalPrice", 7 } }); // no bill
    // 10 + 20.5 + 3 = 33.5. The chapter follows from the first code part, 101 to 103 giving 1 and
    // 201 giving 2. Counting the parent 111 as well would add its 1000 on top of its child.
    EXPECT_EQ(tender.stage->GetChapterGatherTotal(1), 33.5);
    EXPECT_EQ(tender.stage->GetChapterGatherTotal(2), 40);
    EXPECT_EQ(tender.stage->GetChapterGatherTotal(3), 0);
    putBills(tender, 200, { { "B_Code", QStringLiteral("2x1 -a") } }); // "2x1" reads as 0: chapter 0
    EXPECT_EQ(tender.stage->GetChapterGatherTotal(2), 0);
    // The 40 is not lost with the unreadable code: it moves from chapter 2 to chapter 0.
    EXPECT_EQ(tender.stage->GetChapterGatherTotal(0), 40);
}

TEST_F(StageRules, PriceChangesRewriteQuantitiesFromFormulasAndAmountsThroughTheRules)
{
    tender.type(101, QStringLiteral("CurDealQuantity"), QStringLiteral("2*1.5"));
    ASSERT_EQ(stageValue(tender, 101, "DealTotalPrice"), 30);
    // A direct write leaves the formula 2*1.5 on the record, so quantity and formula now disagree.
    // The recalculation has to go by the formula.
    tender.stageRecord(101)->DealQuantity()->SetAsFloat(99); // out of step with its formula
    ASSERT_EQ(stageValue(tender, 101, "DealTotalPrice"), 990);

    putBills(tender, 101, { { "Price", 20 } });
    // The quantity returns to 3 and the amount becomes 3 x 20 = 60. Going through the rules
    // carries the drop from 990 to 60 to the ancestors and the ledger; rewriting the bill alone
    // would leave them at 990.
    tender.stage->RecalculateForPriceChange(101);
    EXPECT_EQ(stageValue(tender, 101, "DealQuantity"), 3);
    EXPECT_EQ(stageValue(tender, 101, "DealTotalPrice"), 60);
    EXPECT_EQ(stageValue(tender, 101, "EndDealTotalPrice"), 60);
    EXPECT_EQ(stageValue(tender, 1, "GatherTotalPrice"), 60);
    EXPECT_EQ(billsValue(tender, 1, "AddDealTotalPrice"), 60);

    ScriptedChangeOrderPicker picker;
    picker.answer(ScriptedChangeOrderPicker::Choice { QStringLiteral("BG-1"), QStringLiteral("5") });
    tender.type(102, QStringLiteral("CurPcQuantity"), QStringLiteral("5"));
    ASSERT_EQ(stageValue(tender, 102, "PcTotalPrice"), 10);
    putBills(tender, 102, { { "NewPrice", 15 } });
    tender.stage->RecalculateForPriceChange(102);
    // The price difference is now 15 - 10, so 5 x 5 = 25 replaces 5 x 2 = 10.
    EXPECT_EQ(stageValue(tender, 102, "PcTotalPrice"), 25);
    EXPECT_EQ(stageValue(tender, 1, "PcTotalPrice"), 25);
}

TEST_F(StageRules, FullCalculationComputesLeavesAndSumsParentsRoundingEveryStep)
{
    // Amounts keep two decimals in this test instead of whole yuan.
    tender.owner.setDigits(3, 2, 2);
    putBills(tender, 112, { { "Price", 0.333 } });
    // 1.5 x 10 = 15 now; with the 1 and 10 from before, the end values are 2.5 and 25.
    putStage(tender, 101, { { "DealQuantity", 1.5 }, { "PreDealQuantity", 1 }, { "PreDealTotalPrice", 10 } });
    // The quantity itself is not given; it comes from the formula as 2.25. The gather amount is
    // then 22.5 + 8 = 30.5, with the price change quantity of 4 left out of the gather quantity.
    putStage(tender, 102, { { "DealFormula", QStringLiteral("2+0.25") }, { "DealFlag", 1 }, { "PcQuantity", 4 } });
    // 1 x 0.333 rounds to 0.33, and adding the earlier 0.004 gives 0.334, which rounds to 0.33
    // again.
    putStage(tender, 112, { { "QcQuantity", 1 }, { "PreGatherTotalPrice", 0.004 } });
    tender.owner.materials.deltaSums[101] = 0.5;

    tender.stage->CalculateXmjTotals();

    EXPECT_EQ(stageValue(tender, 101, "DealTotalPrice"), 15);
    EXPECT_EQ(stageValue(tender, 101, "EndDealQuantity"), 2.5);
    EXPECT_EQ(stageValue(tender, 101, "EndDealTotalPrice"), 25);
    EXPECT_EQ(stageValue(tender, 101, "PM_TotalPrice"), 0.75);
    EXPECT_EQ(stageValue(tender, 102, "DealQuantity"), 2.25);
    EXPECT_EQ(stageValue(tender, 102, "DealTotalPrice"), 22.5);
    EXPECT_EQ(stageValue(tender, 102, "PcTotalPrice"), 8); // (12 - 10) x 4
    EXPECT_EQ(stageValue(tender, 102, "GatherQuantity"), 2.25);
    EXPECT_EQ(stageValue(tender, 102, "GatherTotalPrice"), 30.5);
    EXPECT_EQ(stageValue(tender, 112, "QcTotalPrice"), 0.33);
    EXPECT_EQ(stageValue(tender, 112, "EndGatherTotalPrice"), 0.33);
    EXPECT_EQ(stageValue(tender, 111, "QcTotalPrice"), 0.33);
    EXPECT_EQ(stageValue(tender, 100, "DealTotalPrice"), 37.5);
    EXPECT_EQ(stageValue(tender, 100, "GatherTotalPrice"), 45.5);
    EXPECT_EQ(stageValue(tender, 100, "PM_TotalPrice"), 0.75);
    // 45.5 from item 100 plus the already rounded 0.33 from 111.
    EXPECT_EQ(stageValue(tender, 1, "GatherTotalPrice"), 45.83);
    // A parent's end amount is its own previous amount plus its current sum, here 0 + 37.5.
    // Summing the children's end amounts would give 25 + 22.5 = 47.5, because the 10 from before
    // was put on bill 101 alone.
    EXPECT_EQ(stageValue(tender, 1, "EndDealTotalPrice"), 37.5);
    EXPECT_EQ(stageValue(tender, 2, "GatherTotalPrice"), 0);
    EXPECT_TRUE(tender.stageRecord(2)) << "every parent gets a record";
    EXPECT_EQ(tender.owner.payment.calls, 0) << "no rules run";

    // A second run must change nothing: rounding may not build up, and sums may not be added to
    // what is already there.
    const QStringList once = tender.snapshot();
    tender.stage->CalculateXmjTotals();
    EXPECT_EQ(tender.snapshot(), once);
}

TEST_F(StageRules, MaterialAdjustmentNodeKeepsItsGatherEqualToItsKinds)
{
    tender.type(54, QStringLiteral("CurDealQuantity"), QStringLiteral("5"));
    EXPECT_EQ(stageValue(tender, 54, "GatherTotalPrice"), 5);
    // Puts the gather out of step with the kinds without running the rules; the recalculation must
    // restore both fields from the contract value of 5.
    putStage(tender, 54, { { "GatherTotalPrice", 1 }, { "GatherQuantity", 0 } });
    tender.stage->RecalculateNode54Gather();
    EXPECT_EQ(stageValue(tender, 54, "GatherTotalPrice"), 5);
    EXPECT_EQ(stageValue(tender, 54, "GatherQuantity"), 5);
}

TEST_F(StageRules, RecordsOfDeletedBillsGoAndAClosedTableFindsNone)
{
    putStage(tender, 101, { { "DealQuantity", 1 } });
    tender.stage->DeleteBillsRecord(101);
    EXPECT_EQ(tender.stageRecord(101), nullptr);
    // The tree node keeps a link to its stage record, so deleting the record has to clear that
    // link too.
    EXPECT_EQ(tender.node(101)->StageRecord(), nullptr);
    tender.stage->DeleteBillsRecord(101); // nothing to delete

    TStageRecord* added = tender.stage->LocateOrAddRecord(500);
    ASSERT_TRUE(added);
    // Both look-ups return the same record: an ID that already has one does not get a second.
    EXPECT_EQ(tender.stage->FindOrAddRecord(500), added);
    putStage(tender, 102, { { "DealQuantity", 2 } });
    ASSERT_TRUE(tender.node(102)->StageRecord());
    tender.stage->Close();
    EXPECT_EQ(tender.stage->FindRecord(500), nullptr);
    EXPECT_EQ(tender.node(102)->StageRecord(), nullptr) << "links go with the table";
}

TEST_F(StageRules, FormulasCanBeTypedIntoTheContractColumnsOnly)
{
    const TndDataSet& data = tender.stage->nddStage();
    // The contract quantity and amount accept the operators and brackets of a formula; the Qc
    // quantity refuses the asterisk but takes digits.
    for (const char* name : { "DealQuantity", "DealTotalPrice" })
        for (const QChar c : QStringLiteral("(1+2)*3/4^2%[]{}="))
            EXPECT_TRUE(data.FindField(QLatin1String(name))->IsProcessChar(c)) << name << ' ' << c.toLatin1();
    EXPECT_FALSE(data.FindField(QStringLiteral("QcQuantity"))->IsProcessChar(QLatin1Char('*')));
    EXPECT_TRUE(data.FindField(QStringLiteral("QcQuantity"))->IsProcessChar(QLatin1Char('7')));
}

TEST_F(StageRules, ChangeOrderListsOfThePeriodMergeIntoTheEndLists)
{
    putStage(tender, 102,
        { { "PreQcBGLCode", QStringLiteral("A;B") }, { "PreQcBGLNum", QStringLiteral("1;2") },
            { "QcBGLCode", QStringLiteral("B;C") }, { "QcBGLNum", QStringLiteral("3;4") } });
    // Codes and numbers are parallel lists matched by position. B is in both, so 2 + 3 = 5; A
    // keeps its 1, and C is appended with its 4, after the earlier codes.
    tender.stage->MergeBGLCodes(*tender.stageRecord(102), MeasureKind::Qc);
    EXPECT_EQ(stageText(tender, 102, "EndQcBGLCode"), QStringLiteral("A;B;C"));
    EXPECT_EQ(stageText(tender, 102, "EndQcBGLNum"), QStringLiteral("1;5;4"));
}

// ---- a new period

TEST(StageNewPeriod, StartsFromThePreviousEndValuesWithTheEarlierPriceMargin)
{
    MeasureTender tender;
    tender.writeLedger(smallLedger(), 0);
    // The previous period, written where the new one can attach it.
    const QString previousFile = QDir(tender.folder.path()).filePath(QStringLiteral("previous.dat"));
    {
        // The inner block ends the use of this connection before the same file is attached to the
        // new period's database.
        SqlDatabase db = SqlDatabase::open(previousFile);
        ASSERT_TRUE(TUpdatePhaseDB().Update(db));
        ASSERT_TRUE(TUpdatePhaseDB::CreateAuditTable(db, 1));
        db.execute(QStringLiteral(
            "INSERT INTO Audit1 (BillsID, DealQuantity, DealTotalPrice, EndDealQuantity, EndDealTotalPrice, "
            "EndQcBGLCode, EndQcBGLNum, EndGatherQuantity, EndGatherTotalPrice, PM_PreTotalPrice, PM_TotalPrice) "
            "VALUES (101, 2, 20, 7, 70, 'A;B', '1;2', 7, 70, 3.4, 1.2), (100, NULL, 20, NULL, 70, NULL, NULL, NULL, "
            "70, NULL, 1.2)"));
    }
    tender.open();
    tender.phaseDb.attach(previousFile, QStringLiteral("prevphase"));
    tender.stage->CopyFromPreviousPhase(QStringLiteral("Audit1"), QStringLiteral("prevphase"));
    tender.phaseDb.detach(QStringLiteral("prevphase"));

    // The previous period's own quantity of 2 is not carried over. Its end value of 7 becomes the
    // new previous value, and also the new end value, as nothing is measured yet.
    EXPECT_TRUE(tender.stageRecord(101)->DealQuantity()->IsNull());
    EXPECT_EQ(stageValue(tender, 101, "PreDealQuantity"), 7);
    EXPECT_EQ(stageValue(tender, 101, "EndDealQuantity"), 7);
    EXPECT_EQ(stageValue(tender, 101, "PreDealTotalPrice"), 70);
    EXPECT_EQ(stageText(tender, 101, "PreQcBGLCode"), QStringLiteral("A;B"));
    EXPECT_EQ(stageText(tender, 101, "EndQcBGLNum"), QStringLiteral("1;2"));
    EXPECT_EQ(stageValue(tender, 101, "PM_PreTotalPrice"), 5); // 3.4 + 1.2, whole yuan
    // The earlier margin is NULL here and counts as 0: 0 + 1.2 rounds to 1. In plain SQL, NULL +
    // 1.2 would be NULL.
    EXPECT_EQ(stageValue(tender, 100, "PM_PreTotalPrice"), 1);
    EXPECT_EQ(tender.node(101)->StageRecord(), tender.stageRecord(101)) << "the tree links the new records";

    // A missing source table is an error; the table keeps what it holds.
    tender.phaseDb.attach(previousFile, QStringLiteral("prevphase"));
    EXPECT_THROW(tender.stage->CopyFromPreviousPhase(QStringLiteral("Audit2"), QStringLiteral("prevphase")), EQmError);
    tender.phaseDb.detach(QStringLiteral("prevphase"));
    // The failed copy must leave the records of 101 and 100 from the first copy in place.
    EXPECT_EQ(tender.stage->nddStage().RecordCount(), 2);
}

} // namespace
