#include "tests/measure/MeasureLedgers.h"
#include "tests/support/ScriptedInteraction.h"

#include "dataset/TndValue.h"

#include <gtest/gtest.h>

namespace
{

class MeasureCalc : public testing::Test
{
protected:
    void SetUp() override
    {
        tender.writeLedger(smallLedger(), 0);
        tender.open();
    }

    MeasureTender tender;
    ScriptedInteraction ui;
};

TEST_F(MeasureCalc, CompletionRateIsTheGatherShareOfTheChangedContractAmount)
{
    struct Case {
        double totalPrice;
        double qc;
        double pc;
        double gather;
        QVariant rate; // null: cleared
    };
    const Case cases[] = {
        { 200, 0, 0, 50, 25.0 },
        { 200, 100, 0, 100, 33.33 },
        { 300, -100, 0, 50, 25.0 },
        { 0.4, 0, 0, 10, QVariant() }, // the base rounds to 0
        { 100, -50, -50, 10, QVariant() },
        { 3, 0, 0, 2, 66.67 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.totalPrice);
        putBills(tender, 101,
            { { "TotalPrice", c.totalPrice }, { "AddQcTotalPrice", c.qc }, { "AddPcTotalPrice", c.pc },
                { "AddGatherTotalPrice", c.gather }, { "AddCompleteRate", 1 } });
        tender.measure->UpdateAddCompleteRate(tender.node(101));
        const TndValue* rate = tender.bills(101)->AddCompleteRate();
        if (c.rate.isNull())
            EXPECT_TRUE(rate->IsNull());
        else
            EXPECT_EQ(rate->AsFloat(), c.rate.toDouble());
    }
}

TEST_F(MeasureCalc, FullCalculationCopiesTheEndValuesIntoTheLedger)
{
    putStage(tender, 101,
        { { "EndDealQuantity", 4 }, { "EndDealTotalPrice", 40 }, { "EndQcQuantity", 1 }, { "EndQcTotalPrice", 10 },
            { "EndQcBGLCode", QStringLiteral("Q1") }, { "EndQcBGLNum", QStringLiteral("1") }, { "EndPcQuantity", 2 },
            { "EndPcTotalPrice", 4 }, { "EndPcBGLCode", QStringLiteral("P1") }, { "EndPcBGLNum", QStringLiteral("2") },
            { "EndGatherQuantity", 5 }, { "EndGatherTotalPrice", 54 }, { "PM_PreTotalPrice", 3 },
            { "PM_TotalPrice", 0.5 } });
    putStage(tender, 100, { { "EndDealTotalPrice", 40 }, { "EndGatherTotalPrice", 54 }, { "EndQcQuantity", 9 } });
    // A bill without record loses what it had.
    putBills(tender, 200,
        { { "AddDealQuantity", 7 }, { "AddDealTotalPrice", 700 }, { "AddQcBGLCode", QStringLiteral("X") },
            { "AddCompleteRate", 70 }, { "PM_AddTotalPrice", 2 } });

    tender.measure->CalculateAddValues();

    const TBillsRecord* leaf = tender.bills(101);
    EXPECT_EQ(leaf->AddDealQuantity()->AsFloat(), 4);
    EXPECT_EQ(leaf->AddDealTotalPrice()->AsFloat(), 40);
    EXPECT_EQ(leaf->AddQcQuantity()->AsFloat(), 1);
    EXPECT_EQ(leaf->AddQcBGLCode()->AsString(), QStringLiteral("Q1"));
    EXPECT_EQ(leaf->AddPcBGLNum()->AsString(), QStringLiteral("2"));
    EXPECT_EQ(leaf->AddPcTotalPrice()->AsFloat(), 4);
    EXPECT_EQ(leaf->AddGatherQuantity()->AsFloat(), 5);
    EXPECT_EQ(leaf->AddGatherTotalPrice()->AsFloat(), 54);
    EXPECT_EQ(leaf->PM_AddTotalPrice()->AsFloat(), 3.5);
    EXPECT_EQ(leaf->AddCompleteRate()->AsFloat(), 5.33); // 54 / (1000 + 10 + 4)

    const TBillsRecord* parent = tender.bills(100);
    EXPECT_EQ(parent->AddDealTotalPrice()->AsFloat(), 40);
    EXPECT_EQ(parent->AddGatherTotalPrice()->AsFloat(), 54);
    EXPECT_TRUE(parent->AddQcQuantity()->IsNull()) << "parents keep no quantities";

    const TBillsRecord* unmeasured = tender.bills(200);
    for (const TndValue* value : { unmeasured->AddDealQuantity(), unmeasured->AddDealTotalPrice(),
             unmeasured->AddQcBGLCode(), unmeasured->AddCompleteRate(), unmeasured->PM_AddTotalPrice() })
        EXPECT_TRUE(value->IsNull()) << value->FieldName().toStdString();

    // Read-only measurement: nothing is copied.
    putStage(tender, 101, { { "EndDealTotalPrice", 41 } });
    tender.owner.measureReadOnly = true;
    tender.measure->CalculateAddValues();
    EXPECT_EQ(leaf->AddDealTotalPrice()->AsFloat(), 40);
}

TEST_F(MeasureCalc, NodeTotalsAgreeWithTheirMeasuredLeavesWithinTheAmountTolerance)
{
    tender.owner.setDigits(3, 2, 2);
    tender.type(101, QStringLiteral("CurDealQuantity"), QStringLiteral("1.5"));
    tender.type(112, QStringLiteral("CurDealQuantity"), QStringLiteral("3"));
    for (int id : { 1, 100, 110, 111, 101, 2, 54 })
        EXPECT_TRUE(tender.measure->CheckNodeTotals(tender.node(id))) << id;

    putStage(tender, 100, { { "DealTotalPrice", 15.001 } });
    EXPECT_TRUE(tender.measure->CheckNodeTotals(tender.node(100))) << "inside a tenth of the last place";
    putStage(tender, 100, { { "DealTotalPrice", 15.01 } });
    EXPECT_FALSE(tender.measure->CheckNodeTotals(tender.node(100)));
    putStage(tender, 1, { { "GatherTotalPrice", 1 } });
    EXPECT_FALSE(tender.measure->CheckNodeTotals(tender.node(1)));

    tender.stage->CalculateXmjTotals();
    for (int id : { 1, 100 })
        EXPECT_TRUE(tender.measure->CheckNodeTotals(tender.node(id))) << id;
}

TEST_F(MeasureCalc, MeasuredFlagsMoveIntoHistory)
{
    tender.type(101, QStringLiteral("CurDealQuantity"), QStringLiteral("1"));
    putBills(tender, 200, { { "HisHasMeasure", true } });
    tender.measure->MoveCurMeasureFlagsToHistory();
    for (int id : { 101, 100, 1, 200 }) {
        EXPECT_TRUE(tender.bills(id)->HisHasMeasure()->AsBoolean()) << id;
        EXPECT_FALSE(tender.bills(id)->CurHasMeasure()->AsBoolean()) << id;
    }
    EXPECT_FALSE(tender.bills(2)->HisHasMeasure()->AsBoolean());
}

TEST_F(MeasureCalc, ExpandingShowsTheMeasuredBranchesOrTheWorkItems)
{
    tender.type(112, QStringLiteral("CurDealQuantity"), QStringLiteral("1"));
    tender.stage->CalculateXmjTotals();
    tender.measure->ExpandMeasured();
    EXPECT_TRUE(tender.node(110)->Expanded());
    EXPECT_TRUE(tender.node(111)->Expanded());
    EXPECT_TRUE(tender.node(1)->Expanded()) << "an ancestor of an expanded node";
    EXPECT_FALSE(tender.node(100)->Expanded());

    tender.measure->ExpandToLeafXmj();
    EXPECT_TRUE(tender.node(1)->Expanded());
    EXPECT_FALSE(tender.node(100)->Expanded()) << "a parent of bills";
    EXPECT_FALSE(tender.node(110)->Expanded()) << "its child is a bill with sub-bills";
    EXPECT_FALSE(tender.node(111)->Expanded());

    tender.measure->ExpandToLevel(1);
    EXPECT_TRUE(tender.node(1)->Expanded());
    EXPECT_FALSE(tender.node(100)->Expanded());
}

TEST_F(MeasureCalc, CertificateNodeIsTheBillsOwnElseOneBelowElseTheNearestAbove)
{
    EXPECT_EQ(tender.measure->FindZJJLNode(tender.node(101)), nullptr);
    tender.owner.certificates.bills = { 1, 112 };
    EXPECT_EQ(tender.measure->FindZJJLNode(tender.node(101)), tender.node(1));
    EXPECT_EQ(tender.measure->FindZJJLNode(tender.node(110)), tender.node(112));
    EXPECT_EQ(tender.measure->FindZJJLNode(tender.node(1)), tender.node(1));
    tender.owner.certificates.bills = { 100 };
    EXPECT_EQ(tender.measure->FindZJJLNode(tender.node(102)), tender.node(100));
    EXPECT_EQ(tender.measure->FindZJJLNode(tender.node(110)), nullptr);
}

} // namespace
