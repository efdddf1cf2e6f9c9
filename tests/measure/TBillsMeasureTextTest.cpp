#include "tests/measure/MeasureLedgers.h"
#include "tests/support/ScriptedInteraction.h"

#include "dataset/TndValue.h"

#include <functional>
#include <gtest/gtest.h>

namespace
{

using Kind = IUserInteraction::Kind;

std::unique_ptr<MeasureTender> openSmall(RoundingDigits digits = {})
{
    auto tender = std::make_unique<MeasureTender>(digits);
    tender->writeLedger(smallLedger(), 1);
    tender->open();
    return tender;
}

const QString kLockedInfo = QStringLiteral("清单信息已被锁定，不允许修改编号、名称、单位、清单单价！");
const QString kLockedNewPrice = QStringLiteral("变更单价已被锁定，不允许修改！");
const QString kChangedBills = QStringLiteral("该清单已进行过变更，不可修改清单编号、名称、单位！");
const QString kMeasuredPrice = QStringLiteral("该清单已经计量，不可修改清单单价！");
const QString kMeasuredNewPrice = QStringLiteral("该清单已经计量，不可修改清单变更单价！");
const QString kHasChildren = QStringLiteral("该清单有子计算项，不能直接修改！");
const QString kLeafPriceOnly = QStringLiteral("仅最底层清单可输入单价！");
const QString kNoDirectAmount = QStringLiteral("该清单不可直接输入金额，如需直接输入金额，请先清空所有数量、单价！");
const QString kNoQuantity
    = QStringLiteral("该清单不可输入数量单价，如需使用数量×单价计算，请先清空所有直接输入的金额！");

// ---- refusals

struct Refusal {
    const char* what;
    std::function<void(MeasureTender&)> setUp;
    int id;
    const char* column;
    const char* text;
    QString message; // empty: refused silently
};

// Every rule a typed text meets, with the bill's state it meets it in and
// the message it shows.
std::vector<Refusal> typedRefusals()
{
    const auto measured = [](MeasureTender& t) {
        putStage(t, 101, { { "DealQuantity", 2 }, { "DealTotalPrice", 20 } });
    };
    const auto parentRecords = [](MeasureTender& t) {
        putStage(t, 101, { { "DealQuantity", 2 }, { "DealTotalPrice", 20 }, { "GatherTotalPrice", 20 } });
        putStage(t, 100, { { "DealTotalPrice", 20 }, { "GatherTotalPrice", 20 } });
    };
    return {
        { "locked code",
            [](MeasureTender& t) {
                putBills(t, 101, { { "LockedInfo", true } });
            },
            101, "B_Code", "9-9", kLockedInfo },
        { "locked name",
            [](MeasureTender& t) {
                putBills(t, 101, { { "LockedInfo", true } });
            },
            101, "Name", "x", kLockedInfo },
        { "locked price",
            [](MeasureTender& t) {
                putBills(t, 101, { { "LockedInfo", true } });
            },
            101, "Price", "11", kLockedInfo },
        { "locked new price",
            [](MeasureTender& t) {
                putBills(t, 102, { { "LockedNewPrice", true } });
            },
            102, "NewPrice", "13", kLockedNewPrice },
        { "changed bill's unit",
            [](MeasureTender& t) {
                putBills(t, 101, { { "AddQcQuantity", 1 } });
            },
            101, "Units", "m", kChangedBills },
        { "measured bill's price",
            [](MeasureTender& t) {
                putBills(t, 101, { { "AddGatherTotalPrice", 5 } });
            },
            101, "Price", "11", kMeasuredPrice },
        { "measured new price",
            [](MeasureTender& t) {
                putBills(t, 102, { { "AddPcTotalPrice", 5 } });
            },
            102, "NewPrice", "13", kMeasuredNewPrice },
        { "parent's quantity", parentRecords, 100, "CurDealQuantity", "5", kHasChildren },
        { "parent's amount", parentRecords, 100, "CurDealTotalPrice", "5", kHasChildren },
        { "parent's ledger quantity", nullptr, 100, "Quantity", "5", kHasChildren },
        { "parent without record", nullptr, 100, "CurQcQuantity", "5", kHasChildren },
        { "parent's price", nullptr, 100, "Price", "5", kLeafPriceOnly },
        { "amount of a priced leaf", measured, 101, "CurDealTotalPrice", "5", kNoDirectAmount },
        { "first amount of a priced leaf", nullptr, 101, "CurDealTotalPrice", "5", kNoDirectAmount },
        { "quantity of an amount-only leaf",
            [](MeasureTender& t) {
                putBills(
                    t, 200, { { "Price", QVariant() }, { "OrgQuantity", QVariant() }, { "AddDealTotalPrice", 9 } });
                putStage(t, 200, { { "DealTotalPrice", 9 }, { "DealFlag", 2 } });
            },
            200, "CurDealQuantity", "1", kNoQuantity },
        { "first quantity of an amount-only leaf",
            [](MeasureTender& t) {
                putBills(
                    t, 200, { { "Price", QVariant() }, { "OrgQuantity", QVariant() }, { "AddDealTotalPrice", 9 } });
            },
            200, "CurPcQuantity", "1", kNoQuantity },
        { "price of an amount-only leaf",
            [](MeasureTender& t) {
                putBills(
                    t, 200, { { "Price", QVariant() }, { "OrgQuantity", QVariant() }, { "AddDealTotalPrice", 9 } });
            },
            200, "Price", "3", kNoQuantity },
        { "unchanged quantity", measured, 101, "CurDealQuantity", "2", {} },
        { "cleared zero", nullptr, 54, "NewPrice", "", {} },
        { "cleared parent amount", parentRecords, 100, "CurDealTotalPrice", "", {} },
        { "cleared parent gather", parentRecords, 100, "CurGatherTotalPrice", "", {} },
        { "empty first input", nullptr, 101, "CurDealQuantity", "", {} },
        { "unreadable formula", measured, 101, "CurDealQuantity", "2*(3", QStringLiteral("*") },
    };
}

TEST(MeasureTypedText, EveryRefusalShowsItsMessageAndChangesNothing)
{
    for (const Refusal& c : typedRefusals()) {
        SCOPED_TRACE(c.what);
        auto tender = openSmall();
        if (c.setUp)
            c.setUp(*tender);
        const QStringList before = tender->snapshot();
        ScriptedInteraction ui;
        tender->type(c.id, QLatin1String(c.column), QLatin1String(c.text));
        const QStringList errors = ui.texts(Kind::Error);
        if (c.message.isEmpty())
            EXPECT_TRUE(ui.messages().isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        else if (c.message == QLatin1String("*"))
            EXPECT_EQ(errors.size(), 1);
        else
            EXPECT_EQ(errors, QStringList { c.message });
        EXPECT_EQ(tender->snapshot(), before);
        EXPECT_EQ(tender->owner.payment.calls, 0);
    }
}

// A figure the tender's digits cannot hold (a quantity, a price, or the
// amount they make at the kind's unit price) is refused where it is typed,
// with its message, and changes nothing.
// The question a paste asks before it writes a block: for every rule of a
// typed text, CheckText answers the message typing shows (or that the text
// changes nothing) and says and changes nothing itself; a formula that
// cannot be read is the edit's own to refuse. The first input on a bill
// without a record of the round is asked the same, the parameter a formula
// may not hold included, and so is a read-only round.
TEST(MeasureTypedText, TheQuestionAnswersWhatTypingSaysWithoutSayingOrChangingIt)
{
    const auto readOnly = [](MeasureTender& t) {
        putStage(t, 101, { { "DealQuantity", 2 }, { "DealTotalPrice", 20 } });
        t.owner.measureReadOnly = true;
    };
    std::vector<Refusal> cases = typedRefusals();
    cases.push_back({ "a parameter in a first formula", nullptr, 101, "CurDealQuantity", "2*a",
        QStringLiteral("公式不可输入参数") });
    cases.push_back({ "a read-only round", readOnly, 101, "CurDealQuantity", "3", TStageData::ReadOnlyMessage() });
    cases.push_back({ "a first input in a read-only round", [](MeasureTender& t) { t.owner.measureReadOnly = true; },
        101, "CurDealQuantity", "3", TStageData::ReadOnlyMessage() });
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        auto tender = openSmall();
        if (c.setUp)
            c.setUp(*tender);
        const QStringList before = tender->snapshot();
        ScriptedInteraction ui;
        const TBillsTextCheck check = tender->check(c.id, QLatin1String(c.column), QLatin1String(c.text));
        EXPECT_TRUE(ui.messages().isEmpty());
        EXPECT_EQ(tender->snapshot(), before);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(check.noEdit);
            EXPECT_FALSE(check.Refused());
        } else if (c.message == QLatin1String("*")) {
            EXPECT_FALSE(check.noEdit);
            EXPECT_FALSE(check.Refused());
        } else {
            EXPECT_EQ(check.refusals, QStringList { c.message });
        }
    }
}

TEST(MeasureTypedText, FiguresBeyondTheTendersDigitsAreRefusedAndChangeNothing)
{
    const auto measured = [](MeasureTender& t) {
        putStage(t, 101, { { "DealQuantity", 2 }, { "DealTotalPrice", 20 } });
    };
    const auto amountOnly = [](MeasureTender& t) {
        putBills(t, 200, { { "Price", QVariant() }, { "OrgQuantity", QVariant() }, { "AddDealTotalPrice", 9 } });
        putStage(t, 200, { { "DealTotalPrice", 9 }, { "DealFlag", 2 } });
    };
    const QString quantity = QStringLiteral("数量超出允许范围");
    const QString price = QStringLiteral("单价超出允许范围");
    const QString amount = QStringLiteral("金额超出允许范围");
    const Refusal cases[] = {
        { "a measured quantity", measured, 101, "CurDealQuantity", "1e200", quantity },
        { "a first quantity", nullptr, 101, "CurQcQuantity", "1e200", quantity },
        { "a first quantity of a formula", nullptr, 101, "CurDealQuantity", "99999999*99999999", quantity },
        { "a quantity whose amount does not fit",
            [](MeasureTender& t) {
                putBills(t, 200, { { "Price", 1e6 } });
            },
            200, "CurDealQuantity", "1e10", amount },
        { "a quantity whose sum with the earlier periods does not fit",
            [](MeasureTender& t) {
                putStage(t, 101, { { "PreDealQuantity", 9e11 } });
            },
            101, "CurDealQuantity", "2e11", quantity },
        { "a typed amount", amountOnly, 200, "CurDealTotalPrice", "1e200", amount },
        { "a price", nullptr, 101, "Price", "1e200", price },
        { "a change price", nullptr, 102, "NewPrice", "-1e200", price },
        { "a change price whose difference does not fit",
            [](MeasureTender& t) {
                putStage(t, 102, { { "PcQuantity", 1e10 } });
            },
            102, "NewPrice", "1e6", amount },
        { "a ledger quantity", nullptr, 101, "Quantity", "1e200", quantity },
        { "a design quantity", nullptr, 110, "DealDgnQuantity1", "1e200", quantity },
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        auto tender = openSmall();
        if (c.setUp)
            c.setUp(*tender);
        const QStringList before = tender->snapshot();
        ScriptedInteraction ui;
        tender->type(c.id, QLatin1String(c.column), QLatin1String(c.text));
        const QStringList errors = ui.texts(Kind::Error);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().startsWith(c.message)) << errors.first().toStdString();
        EXPECT_EQ(tender->snapshot(), before);
        EXPECT_EQ(tender->owner.payment.calls, 0);
    }
}

// Typed one after the other, a price of 1e200 and a quantity of 1e200 are
// both refused; what is saved and read again holds no infinity.
TEST(MeasureTypedText, AHugePriceAndQuantityLeaveNoInfinityInTheSavedTender)
{
    auto tender = openSmall();
    ScriptedInteraction ui;
    tender->type(101, QStringLiteral("Price"), QStringLiteral("1e200"));
    tender->type(101, QStringLiteral("CurDealQuantity"), QStringLiteral("1e200"));
    EXPECT_EQ(ui.texts(Kind::Error).size(), 2);
    EXPECT_EQ(billsValue(*tender, 101, "Price"), 10);
    tender->saveAndReopen();
    for (const QString& line : tender->snapshot())
        EXPECT_FALSE(line.contains(QStringLiteral("inf"), Qt::CaseInsensitive)) << line.toStdString();
    EXPECT_EQ(billsValue(*tender, 101, "Price"), 10);
    EXPECT_EQ(tender->stageRecord(101), nullptr);
}

TEST(MeasureTypedText, AParameterInAFirstFormulaEndsTheInputWithoutARecord)
{
    auto tender = openSmall();
    ScriptedInteraction ui;
    try {
        tender->type(101, QStringLiteral("CurDealQuantity"), QStringLiteral("2*a"));
        ADD_FAILURE() << "no exception";
    } catch (const EQmError& error) {
        EXPECT_EQ(error.userMessage(), QStringLiteral("公式不可输入参数"));
    }
    EXPECT_EQ(tender->stageRecord(101), nullptr);
}

// ---- numbers, formulas and texts

TEST(MeasureTypedText, NumbersRoundToEachTendersOwnDigits)
{
    auto coarse = openSmall({ 3, 2, 0 });
    auto fine = openSmall({ 2, 3, 2 });
    for (MeasureTender* tender : { coarse.get(), fine.get() }) {
        tender->type(101, QStringLiteral("CurDealQuantity"), QStringLiteral("1.23456"));
        tender->type(200, QStringLiteral("Price"), QStringLiteral("10.12345"));
        tender->type(200, QStringLiteral("CurQcTotalPrice"), QStringLiteral("7.456"));
        tender->type(110, QStringLiteral("DealDgnQuantity1"), QStringLiteral("2.3456"));
    }
    EXPECT_EQ(stageValue(*coarse, 101, "DealQuantity"), 1.235);
    EXPECT_EQ(stageValue(*coarse, 101, "DealTotalPrice"), 12);
    EXPECT_EQ(stageValue(*coarse, 1, "GatherTotalPrice"), 12);
    EXPECT_EQ(billsValue(*coarse, 200, "Price"), 10.12);
    EXPECT_EQ(stageValue(*coarse, 200, "QcTotalPrice"), 7);
    EXPECT_EQ(billsValue(*coarse, 110, "DealDgnQuantity1"), 2.346);

    EXPECT_EQ(stageValue(*fine, 101, "DealQuantity"), 1.23);
    EXPECT_EQ(stageValue(*fine, 101, "DealTotalPrice"), 12.3);
    EXPECT_EQ(stageValue(*fine, 1, "GatherTotalPrice"), 12.3);
    EXPECT_EQ(billsValue(*fine, 200, "Price"), 10.123);
    EXPECT_EQ(stageValue(*fine, 200, "QcTotalPrice"), 7.46);
    EXPECT_EQ(billsValue(*fine, 110, "DealDgnQuantity1"), 2.35);
}

TEST(MeasureTypedText, FormulasAreKeptAndEvaluatedAndANumberClearsThem)
{
    auto tender = openSmall();
    putStage(*tender, 101, {});
    tender->type(101, QStringLiteral("CurDealQuantity"), QStringLiteral("=2*(1.5+0.25)"));
    EXPECT_EQ(stageValue(*tender, 101, "DealQuantity"), 3.5);
    EXPECT_EQ(stageText(*tender, 101, "DealFormula"), QStringLiteral("2*(1.5+0.25)"));
    EXPECT_EQ(tender->stageRecord(101)->DealFlag()->AsInteger(), int(MeasureFlag::Formula));
    EXPECT_EQ(stageValue(*tender, 101, "DealTotalPrice"), 35);
    EXPECT_EQ(tender->edit(101, QStringLiteral("CurDealQuantity")), QStringLiteral("2*(1.5+0.25)"));
    EXPECT_EQ(tender->display(101, QStringLiteral("CurDealQuantity")), QStringLiteral("3.5"));
    // Typing the formula again is no change.
    const int calculations = tender->owner.payment.calls;
    tender->type(101, QStringLiteral("CurDealQuantity"), QStringLiteral("2*(1.5+0.25)"));
    EXPECT_EQ(tender->owner.payment.calls, calculations);

    tender->type(101, QStringLiteral("CurDealQuantity"), QStringLiteral("4"));
    EXPECT_EQ(stageText(*tender, 101, "DealFormula"), QString());
    EXPECT_EQ(tender->stageRecord(101)->DealFlag()->AsInteger(), int(MeasureFlag::Quantity));
    EXPECT_EQ(tender->edit(101, QStringLiteral("CurDealQuantity")), QStringLiteral("4"));

    // An amount formula of a leaf without price.
    putBills(*tender, 200, { { "Price", QVariant() }, { "OrgQuantity", QVariant() } });
    putStage(*tender, 200, {});
    tender->type(200, QStringLiteral("CurDealTotalPrice"), QStringLiteral("100/3"));
    EXPECT_EQ(stageValue(*tender, 200, "DealTotalPrice"), 33);
    EXPECT_EQ(stageText(*tender, 200, "DealFormula"), QStringLiteral("100/3"));
    EXPECT_EQ(tender->stageRecord(200)->DealFlag()->AsInteger(), int(MeasureFlag::Amount));
    EXPECT_EQ(tender->bills(200)->CalcType()->AsInteger(), 1);
    EXPECT_EQ(tender->edit(200, QStringLiteral("CurDealTotalPrice")), QStringLiteral("100/3"));
    EXPECT_EQ(stageValue(*tender, 2, "GatherTotalPrice"), 33);
}

TEST(MeasureTypedText, ZeroShowsBlankAndParentsHideTheirCurrentKinds)
{
    auto tender = openSmall();
    tender->type(101, QStringLiteral("CurDealQuantity"), QStringLiteral("3"));
    tender->type(101, QStringLiteral("CurDealQuantity"), QStringLiteral("0"));
    EXPECT_EQ(stageValue(*tender, 101, "DealQuantity"), 0);
    EXPECT_FALSE(tender->stageRecord(101)->DealQuantity()->IsNull());
    EXPECT_EQ(tender->display(101, QStringLiteral("CurDealQuantity")), QString());
    EXPECT_EQ(tender->edit(101, QStringLiteral("CurDealQuantity")), QStringLiteral("0"));
    EXPECT_EQ(tender->display(101, QStringLiteral("Price")), QStringLiteral("10"));
    EXPECT_FALSE(tender->bills(101)->CurHasMeasure()->AsBoolean());

    tender->type(101, QStringLiteral("CurDealQuantity"), QStringLiteral("3"));
    EXPECT_EQ(tender->display(100, QStringLiteral("CurDealTotalPrice")), QString());
    EXPECT_EQ(tender->display(100, QStringLiteral("CurGatherTotalPrice")), QStringLiteral("30"));
    EXPECT_EQ(tender->display(100, QStringLiteral("EndDealTotalPrice")), QStringLiteral("30"));
    tender->measure->ShowParentCurrentValues = true;
    EXPECT_EQ(tender->display(100, QStringLiteral("CurDealTotalPrice")), QStringLiteral("30"));
    EXPECT_EQ(tender->display(101, QStringLiteral("CurQcQuantity")), QString());
}

// ---- change orders

TEST(MeasureChangeOrders, AQuantityDrawsOnTheChosenChangeOrdersAndZeroGivesThemBack)
{
    auto tender = openSmall();
    ScriptedChangeOrderPicker picker;
    picker.answer(ScriptedChangeOrderPicker::Choice { QStringLiteral("BG-1;BG-2"), QStringLiteral("2;3") });
    tender->type(101, QStringLiteral("CurQcQuantity"), QStringLiteral("5"));
    EXPECT_EQ(picker.calls(), QStringList { QStringLiteral("0: | -> 5") });
    EXPECT_EQ(stageText(*tender, 101, "QcBGLCode"), QStringLiteral("BG-1;BG-2"));
    EXPECT_EQ(stageText(*tender, 101, "EndQcBGLNum"), QStringLiteral("2;3"));
    EXPECT_EQ(tender->bills(101)->AddQcBGLCode()->AsString(), QStringLiteral("BG-1;BG-2"));
    EXPECT_EQ(tender->owner.changeOrders.applied, QStringList { QStringLiteral("| -> BG-1;BG-2|2;3") });
    EXPECT_EQ(stageValue(*tender, 101, "QcTotalPrice"), 50);

    // Cancel: nothing is stored.
    picker.answer(std::nullopt);
    const QStringList before = tender->snapshot();
    tender->type(101, QStringLiteral("CurQcQuantity"), QStringLiteral("6"));
    EXPECT_EQ(tender->snapshot(), before);
    EXPECT_EQ(tender->owner.changeOrders.applied.size(), 1);

    // 0 releases without asking.
    tender->type(101, QStringLiteral("CurQcQuantity"), QStringLiteral("0"));
    EXPECT_EQ(picker.calls().size(), 2);
    EXPECT_EQ(tender->owner.changeOrders.applied.last(), QStringLiteral("BG-1;BG-2|2;3 -> |"));
    EXPECT_EQ(stageText(*tender, 101, "QcBGLCode"), QString());
    EXPECT_EQ(tender->bills(101)->AddQcBGLCode()->AsString(), QString());
    EXPECT_EQ(stageValue(*tender, 1, "QcTotalPrice"), 0);
    EXPECT_EQ(tender->measure->GetBGLCodes(tender->node(1)), QString());
}

TEST(MeasureChangeOrders, AFirstFormulaQuantityAsksWithItsValueAndClearingReleases)
{
    auto tender = openSmall();
    ScriptedChangeOrderPicker picker;
    picker.answer(ScriptedChangeOrderPicker::Choice { QStringLiteral("BG-7"), QStringLiteral("6") });
    tender->type(112, QStringLiteral("CurQcQuantity"), QStringLiteral("2*3"));
    EXPECT_EQ(picker.calls(), QStringList { QStringLiteral("0: | -> 6") });
    EXPECT_EQ(stageValue(*tender, 112, "QcQuantity"), 6);
    EXPECT_EQ(stageText(*tender, 112, "QcFormula"), QStringLiteral("2*3"));
    EXPECT_EQ(stageValue(*tender, 112, "QcTotalPrice"), 15);

    picker.answer(ScriptedChangeOrderPicker::Choice { QStringLiteral("BG-8"), QStringLiteral("1") });
    tender->type(102, QStringLiteral("CurPcQuantity"), QStringLiteral("1"));
    EXPECT_EQ(tender->measure->GetBGLCodes(tender->node(1)), QStringLiteral("BG-8;BG-7"));
    EXPECT_EQ(tender->measure->GetBGLCodes(tender->node(112)), QStringLiteral("BG-7"));

    tender->measure->ClearQcMeasure(tender->node(112));
    EXPECT_EQ(picker.calls().size(), 2);
    EXPECT_TRUE(tender->stageRecord(112)->QcQuantity()->IsNull());
    EXPECT_EQ(stageText(*tender, 112, "QcBGLCode"), QString());
    EXPECT_EQ(stageValue(*tender, 110, "QcTotalPrice"), 0);
    EXPECT_EQ(tender->owner.changeOrders.applied.last(), QStringLiteral("BG-7|6 -> |"));
}

// ---- what a stored change does besides

TEST(MeasureValueChanges, PriceRecalculatesTheLedgerNodeAndTheMeasuredAmounts)
{
    auto tender = openSmall();
    // Measured in this round but not yet in the ledger, so the price is open.
    putStage(*tender, 200, { { "DealQuantity", 2 }, { "DealTotalPrice", 200 }, { "GatherTotalPrice", 200 } });
    putStage(*tender, 2, { { "DealTotalPrice", 200 }, { "GatherTotalPrice", 200 } });
    tender->type(200, QStringLiteral("Price"), QStringLiteral("150"));
    EXPECT_EQ(tender->compileCalculations, QStringList { QStringLiteral("200") });
    EXPECT_EQ(stageValue(*tender, 200, "DealTotalPrice"), 300);
    EXPECT_EQ(stageValue(*tender, 2, "GatherTotalPrice"), 300);
    EXPECT_EQ(billsValue(*tender, 2, "AddDealTotalPrice"), 100);

    // Without a period only the ledger node is recalculated.
    tender->owner.phaseConnected = false;
    tender->type(101, QStringLiteral("Price"), QStringLiteral("11"));
    EXPECT_EQ(tender->compileCalculations.last(), QStringLiteral("101"));
    EXPECT_EQ(tender->stageRecord(101), nullptr);
}

TEST(MeasureValueChanges, DesignQuantityGivesTheAccumulatedIndicator)
{
    auto tender = openSmall();
    tender->type(101, QStringLiteral("CurDealQuantity"), QStringLiteral("3"));
    tender->type(100, QStringLiteral("DealDgnQuantity1"), QStringLiteral("4"));
    EXPECT_EQ(billsValue(*tender, 100, "AddDgnPrice"), 7.5);
    tender->type(100, QStringLiteral("CDgnQuantity1"), QStringLiteral("8"));
    EXPECT_EQ(billsValue(*tender, 100, "AddDgnPrice"), 2.5);
    tender->type(101, QStringLiteral("CurDealQuantity"), QStringLiteral("1"));
    EXPECT_EQ(billsValue(*tender, 100, "AddDgnPrice"), 0.83);
    tender->type(100, QStringLiteral("CDgnQuantity1"), QStringLiteral("-4"));
    EXPECT_TRUE(tender->bills(100)->AddDgnPrice()->IsNull()) << "no design quantity left";
}

TEST(MeasureValueChanges, ARenamedCodeRenamesTheCodesBelowItOnce)
{
    MeasureTender tender;
    tender.writeLedger(
        { { 1, -1, -1, QStringLiteral("1"), {}, 0, 0, 0, 0 }, { 100, 1, -1, QStringLiteral("1-2"), {}, 0, 0, 0, 0 },
            { 101, 100, -1, QStringLiteral("1-2-5"), {}, 0, 0, 0, 0 },
            { 102, 101, -1, {}, QStringLiteral("102-1"), 1, 0, 0, 0 } },
        0);
    tender.open();
    ScriptedInteraction ui;
    tender.type(100, QStringLiteral("Code"), QStringLiteral("1-2-3"));
    EXPECT_EQ(tender.bills(100)->Code()->AsString(), QStringLiteral("1-2-3"));
    EXPECT_EQ(tender.bills(101)->Code()->AsString(), QStringLiteral("1-2-3-5"));
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST(MeasureValueChanges, TickingUnderATickedParentAsksAndSpreads)
{
    auto tender = openSmall();
    putBills(*tender, 1, { { "IsGatherZJJL", true } });
    ScriptedInteraction ui;
    ui.answerQuestions({ false, true });
    tender->type(100, QStringLiteral("IsGatherZJJL"), QStringLiteral("True"));
    EXPECT_FALSE(tender->bills(100)->IsGatherZJJL()->AsBoolean());
    EXPECT_TRUE(tender->bills(1)->IsGatherZJJL()->AsBoolean());
    tender->type(100, QStringLiteral("IsGatherZJJL"), QStringLiteral("True"));
    EXPECT_TRUE(tender->bills(100)->IsGatherZJJL()->AsBoolean());
    EXPECT_FALSE(tender->bills(1)->IsGatherZJJL()->AsBoolean());
    EXPECT_EQ(ui.texts(Kind::Question),
        QStringList({ QStringLiteral("父项已勾选，继续将取消父项勾选。"),
            QStringLiteral("父项已勾选，继续将取消父项勾选。") }));
    EXPECT_EQ(tender->owner.spreadTicks, QList<int> { 100 });

    // Ticking above a ticked node takes the first tick of each branch below.
    putBills(*tender, 112, { { "IsGatherZJJL", true } });
    ui.answerQuestions({ true });
    tender->type(1, QStringLiteral("IsGatherZJJL"), QStringLiteral("True"));
    EXPECT_EQ(ui.texts(Kind::Question).last(), QStringLiteral("子项已勾选，继续将取消子项勾选。"));
    EXPECT_FALSE(tender->bills(100)->IsGatherZJJL()->AsBoolean());
    EXPECT_FALSE(tender->bills(112)->IsGatherZJJL()->AsBoolean());
    EXPECT_TRUE(tender->bills(1)->IsGatherZJJL()->AsBoolean());

    // Clearing is never questioned.
    tender->type(1, QStringLiteral("IsGatherZJJL"), QStringLiteral("False"));
    EXPECT_EQ(ui.texts(Kind::Question).size(), 3);
}

TEST(MeasureValueChanges, BillsAddedDuringAPeriodAreChangeBills)
{
    auto tender = openSmall();
    TndDataRecord* added = tender->measure->ndvBillsMeasure().AddRecord();
    EXPECT_TRUE(static_cast<TBillsRecord*>(added)->IsMeasureAdd()->AsBoolean());
    tender->owner.phaseConnected = false;
    added = tender->measure->ndvBillsMeasure().AddRecord();
    EXPECT_FALSE(static_cast<TBillsRecord*>(added)->IsMeasureAdd()->AsBoolean());
}

} // namespace
