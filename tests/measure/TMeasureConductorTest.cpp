// The conductor of a measured change: what the stage's rules announce and the
// order in which the neighbours hear of it.

#include "tests/measure/MeasureLedgers.h"
#include "tests/support/ScriptedInteraction.h"

#include "measure/measurement/TMeasureConductor.h"

#include <gtest/gtest.h>

namespace
{

// The members are constructed before SetUp runs, so the scripted interaction is already in place
// when the tender opens.
class Conductor : public testing::Test
{
protected:
    void SetUp() override
    {
        // The ledger has to be written before open, which reads it. The change announced in the
        // first test carries stage 1.
        tender.writeLedger(smallLedger(), 1);
        tender.open();
    }

    MeasureTender tender;
    ScriptedInteraction ui;
};

TEST_F(Conductor, AStoredQuantityIsAnnouncedOnceWithItsDifferences)
{
    // Gives the record a starting point, so the differences are not simply the new values: 3.5 - 2
    // = 1.5 for the quantity and 35 - 20 = 15 for the amount.
    putStage(tender, 101, { { "DealQuantity", 2 }, { "DealTotalPrice", 20 } });
    tender.type(101, QStringLiteral("CurDealQuantity"), QStringLiteral("3.5"));

    // Exactly one change: the amount that follows from the quantity travels in the same
    // announcement. The assertion also guards first(), which must not be called on an empty list.
    ASSERT_EQ(tender.owner.payment.changes.size(), 1);
    const TStageValueChange& change = tender.owner.payment.changes.first();
    EXPECT_EQ(change.billsID, 101);
    EXPECT_EQ(change.kind, MeasureKind::Deal);
    EXPECT_EQ(change.column, StageColumn::Quantity);
    EXPECT_EQ(change.stage, 1);
    EXPECT_TRUE(change.latestStage);
    EXPECT_EQ(change.quantityChange, 1.5);
    EXPECT_EQ(change.amountChange, 15);
}

TEST_F(Conductor, TheNeighboursFollowInTheirFixedOrder)
{
    // The price margin multiplies this sum by the quantity typed next: 2 × 3 = 6.
    tender.owner.materials.deltaSums[101] = 2;
    tender.type(101, QStringLiteral("CurDealQuantity"), QStringLiteral("3"));
    // The price margin ran before the neighbours heard: they read it.
    EXPECT_EQ(billsValue(tender, 101, "PM_AddTotalPrice"), 6);
    EXPECT_EQ(tender.owner.neighbourLog,
        QStringList(
            { QStringLiteral("certificates 101"), QStringLiteral("payment 101"), QStringLiteral("materials 101") }));
}

TEST_F(Conductor, Node54TakesTheMaterialsAdjustmentAfterTheMaterials)
{
    // Kept with a fraction on purpose: 123.4 is stored as 123 under the tender's whole-yuan
    // amounts.
    tender.owner.materials.adjustmentTotal = 123.4;
    tender.type(101, QStringLiteral("CurDealQuantity"), QStringLiteral("3"));
    // Node 54's amount is announced like a typed one: it runs the chain again.
    EXPECT_EQ(tender.owner.neighbourLog,
        QStringList({ QStringLiteral("certificates 101"), QStringLiteral("payment 101"),
            QStringLiteral("materials 101"), QStringLiteral("certificates 54"), QStringLiteral("payment 54") }));
    TStageRecord* node54 = tender.stageRecord(54);
    ASSERT_NE(node54, nullptr);
    EXPECT_EQ(node54->DealTotalPrice()->AsFloat(), 123) << "whole yuan";
    // The flag marks the amount as entered in its own right, not derived from a quantity.
    EXPECT_EQ(node54->DealFlag()->AsInteger(), int(MeasureFlag::Amount));
    EXPECT_EQ(node54->EndDealTotalPrice()->AsFloat(), 123);
    EXPECT_EQ(node54->GatherTotalPrice()->AsFloat(), 123);
    EXPECT_EQ(billsValue(tender, 54, "AddDealTotalPrice"), 123);

    // An unchanged adjustment leaves node 54 alone.
    tender.owner.neighbourLog.clear();
    // The adjustment is still 123.4, which rounds to the 123 already stored, so nothing is
    // announced for node 54 and the chain ends with the materials.
    tender.type(101, QStringLiteral("CurDealQuantity"), QStringLiteral("4"));
    EXPECT_EQ(tender.owner.neighbourLog,
        QStringList(
            { QStringLiteral("certificates 101"), QStringLiteral("payment 101"), QStringLiteral("materials 101") }));

    // A quantity typed into node 54 itself is not overwritten from inside its
    // own rules; the next change of the materials brings the adjustment back.
    tender.type(54, QStringLiteral("CurDealQuantity"), QStringLiteral("2"));
    EXPECT_EQ(tender.stageRecord(54)->DealTotalPrice()->AsFloat(), 2) << "price 1";
    tender.owner.materials.adjustmentTotal = 200;
    tender.type(101, QStringLiteral("CurDealQuantity"), QStringLiteral("5"));
    // The change of bill 101 leads through the materials back to node 54, where 200 replaces the 2
    // that came from the typed quantity.
    EXPECT_EQ(tender.stageRecord(54)->DealTotalPrice()->AsFloat(), 200);
    EXPECT_EQ(tender.stageRecord(54)->GatherTotalPrice()->AsFloat(), 200);
    EXPECT_EQ(billsValue(tender, 54, "AddGatherTotalPrice"), 200);
}

TEST_F(Conductor, OtherValuesOfTheRecordMoveOnlyTheMeasuredFlags)
{
    putStage(tender, 101, { { "DealQuantity", 2 }, { "DealTotalPrice", 20 } });
    // Cleared by hand, so that the memo below has something to restore.
    putBills(tender, 101, { { "CurHasMeasure", false } });
    tender.stageRecord(101)->MarkMemo()->SetAsString(QStringLiteral("复核"));
    // Neither the values put in above nor the memo reach the neighbours, yet the flag comes back
    // on bill 101 and is set on 100 as well.
    EXPECT_TRUE(tender.owner.neighbourLog.isEmpty());
    EXPECT_TRUE(tender.bills(101)->CurHasMeasure()->AsBoolean());
    EXPECT_TRUE(tender.bills(100)->CurHasMeasure()->AsBoolean());
}

TEST_F(Conductor, AnEarlierRoundLeavesTheLedgerAndItsFlagsAlone)
{
    tender.owner.latestStage = false;
    tender.type(101, QStringLiteral("CurDealQuantity"), QStringLiteral("3"));
    // value(0) gives a default change when the list is empty instead of failing; the call count at
    // the end confirms that the payment was in fact told.
    EXPECT_FALSE(tender.owner.payment.changes.value(0).latestStage);
    // Null and not zero: the accumulated value was never written.
    EXPECT_TRUE(tender.bills(101)->AddDealTotalPrice()->IsNull());
    EXPECT_FALSE(tender.bills(101)->CurHasMeasure()->AsBoolean());
    EXPECT_EQ(tender.owner.payment.calls, 1) << "the payment still follows the viewed round";
}

// Where a stored quantity becomes its kind's amount.
TEST(ConductorAmount, FollowsTheKindAndTheBillsCalcType)
{
    // No stage is typed into here: AmountOfQuantity is static and gets the kind, bill, quantity,
    // flag and digits as arguments.
    MeasureTender tender;
    tender.writeLedger(smallLedger(), 0);
    tender.open();
    TBillsRecord* bills = tender.bills(102); // Price 10, NewPrice 12
    const RoundingDigits digits { 3, 2, 0 };
    struct Case {
        MeasureKind kind;
        int calcType;
        int flag;
        std::optional<double> amount;
    };
    // An empty amount means that none follows from the quantity, which is not the same as an
    // amount of 0. Calc type 1 stops Deal but not Pc, and 2 stops Pc; flag 1 still lets Qc give
    // 3.5 × 10 = 35, while flag 2 stops Deal even at calc type 0.
    const Case cases[] = {
        { MeasureKind::Deal, 0, 0, 35 }, // 3.5 x 10, whole yuan
        { MeasureKind::Qc, 0, 1, 35 }, { MeasureKind::Pc, 0, 0, 7 }, // 3.5 x (12 - 10)
        { MeasureKind::Deal, 1, 0, std::nullopt }, // amounts typed for the bill
        { MeasureKind::Pc, 1, 0, 7 }, { MeasureKind::Pc, 2, 0, std::nullopt },
        { MeasureKind::Deal, 0, 2, std::nullopt }, // the amount itself was typed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " calc " << c.calcType << " flag " << c.flag);
        // The cases share one record, so the calc type is set anew in each pass and none inherits
        // it from the case before.
        bills->CalcType()->SetAsInteger(c.calcType);
        EXPECT_EQ(TMeasureConductor::AmountOfQuantity(c.kind, bills, 3.5, c.flag, digits), c.amount);
    }
}

} // namespace
