/*
 * Runs a period's payment rows through opening, calculation, typing, audit rounds and the change
 * to a new period. A row holds one set of columns per audit stage (amount, end amount, previous
 * amount, formula), while the item in tender.items holds the accumulated TotalPrice. Calculation
 * takes the row's formula, writes the amount, sets end = previous + amount and, in the latest
 * period, moves the item by the change in the amount. Tests that build a row by hand add the item,
 * open the period, add the row and fill it before calling CalculateAll.
 */
#include "measure/payment/TPhasePayData.h"
#include "dataset/TndDataSet.h"
#include "measure/payment/PaymentValues.h"
#include "measure/payment/TDealPayFinalData.h"
#include "project/storage/TUpdateDB.h"
#include "tests/measure/PaymentFixture.h"
#include "tests/support/QtPrinters.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace PaymentValues;
using Kind = IUserInteraction::Kind;

namespace
{

// The digit at the end of a column name is the audit stage; a fresh fixture works on stage 0.
const QString kTotal0 = QStringLiteral("TotalPrice0");
const QString kEnd0 = QStringLiteral("EndTotalPrice0");
const QString kPre0 = QStringLiteral("PreTotalPrice0");
const QString kFormula0 = QStringLiteral("Formula0");

class PhasePay : public PaymentFixture
{
protected:
    int add(const ItemSpec& spec) { return intOf(*addItem(spec), QStringLiteral("ID")); }
    // Fills a cell as test data. Events are off, because a live write to the amount would also
    // move the end amount, the item and the result row, as
    // TypedAmountsCarryIntoEndAndAccumulatedAmounts shows.
    void setRow(int id, const QString& field, const QVariant& value)
    {
        TndDataRecord* r = row(id);
        ASSERT_NE(r, nullptr);
        const EventsOff off(*pay);
        valueOf(*r, field).SetAsVariant(value);
    }
    using EventsOff = TPhasePayData::EventsOff;
};

} // namespace

// The items are added before the period opens, so its rows are made from them: the accumulated
// amount becomes the previous amount, and formula and StopCalc are taken over. The first item then
// gets 5000 + 1000 = 6000. The stopped one keeps 70, as its formula 777 is not applied.
TEST_F(PhasePay, AnEmptyTableStartsFromTheItems)
{
    period.periodCompleted = 1000;
    const int carried = add({ .name = "完成", .formula = "bqwc" });
    tender.items->SetTotalPrice(carried, 5000);
    valueOf(*tender.items->FindRecord(carried), QStringLiteral("StopCalc")).SetAsBoolean(false);
    const int stopped = add({ .name = "停", .formula = "777" });
    valueOf(*tender.items->FindRecord(stopped), QStringLiteral("StopCalc")).SetAsBoolean(true);
    tender.items->SetTotalPrice(stopped, 70);
    openPeriod();

    ASSERT_EQ(pay->nddPhasePay().RecordCount(), 2);
    EXPECT_DOUBLE_EQ(rowAmount(carried, kPre0), 5000);
    EXPECT_EQ(textOf(*row(carried), kFormula0), QStringLiteral("bqwc"));
    EXPECT_DOUBLE_EQ(rowAmount(carried, kTotal0), 1000) << "and the period is calculated";
    EXPECT_DOUBLE_EQ(rowAmount(carried, kEnd0), 6000);
    EXPECT_DOUBLE_EQ(itemAmount(carried, QStringLiteral("TotalPrice")), 6000);
    EXPECT_TRUE(boolOf(*row(stopped), QStringLiteral("StopCalc")));
    EXPECT_DOUBLE_EQ(rowAmount(stopped, kTotal0), 0);
    EXPECT_DOUBLE_EQ(rowAmount(stopped, kEnd0), 70);
    EXPECT_DOUBLE_EQ(itemAmount(stopped, QStringLiteral("TotalPrice")), 70);
}

TEST_F(PhasePay, CalculateAllAppliesFormulasThresholdsAndLimits)
{
    // These figures feed the table below: bqwc is 600, or 1500 - 1000 = 500 with a threshold of
    // 1000 while nothing was paid before; kgyfk is 8000 and is cut to 8000 - 7500 = 500 by the
    // limit; htj*0.01 is 1000. With 1500 completed, a start price of 1500 counts as reached and
    // 1501 does not.
    tender.contractPrice = 100000;
    tender.startedSubsist = 8000;
    tender.ledger[BillsAmount::AddGather] = 1500; // accumulated completion
    period.periodCompleted = 600;
    period.endCompleted = 1500;
    openPeriod();
    const struct {
        const char* note;
        ItemSpec item;
        double previous;
        bool stop;
        double amount;
    } cases[] = {
        { "a formula of the completion", { .name = "完成", .formula = "bqwc" }, 0, false, 600 },
        { "threshold: only the completion above it at first",
            { .name = "扣", .isMinus = true, .formula = "bqwc", .startedPrice = 1000 }, 0, false, 500 },
        { "threshold: afterwards the period's completion",
            { .name = "扣", .isMinus = true, .formula = "bqwc", .startedPrice = 1000 }, 40, false, 600 },
        { "not started: nothing whatever the formula", { .name = "扣", .formula = "bqwc", .startedPrice = 1501 }, 0,
            false, 0 },
        { "started at equality", { .name = "扣", .formula = "htj*0.01", .startedPrice = 1500 }, 0, false, 1000 },
        { "limit cuts", { .name = "预", .formula = "kgyfk", .rangePrice = 8000 }, 7500, false, 500 },
        { "a reached plan gives the remainder without formula",
            { .name = "计提", .rangePrice = 3000, .planType = 1, .planDeadline = 1 }, 1000, false, 2000 },
        { "a stopped item gets 0", { .name = "停", .formula = "bqwc" }, 250, true, 0 },
        { "no formula, no limit", { .name = "空" }, 250, false, 0 },
        { "a negative formula", { .name = "负", .formula = "-bqwc*0.1" }, 0, false, -60 },
        { "rounded to the payment digits", { .name = "舍", .formula = "bqwc/7" }, 0, false, 86 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        const int id = add(c.item);
        pay->AddRecord(id);
        setRow(id, kFormula0, QString::fromUtf8(c.item.formula));
        setRow(id, kPre0, c.previous);
        setRow(id, QStringLiteral("StopCalc"), c.stop);
        // Item and row must start in agreement: the calculation moves the accumulated amount by a
        // difference, so a wrong start would stay in the result.
        tender.items->SetTotalPrice(id, c.previous);
        pay->CalculateAll();
        EXPECT_DOUBLE_EQ(rowAmount(id, kTotal0), c.amount);
        EXPECT_DOUBLE_EQ(rowAmount(id, kEnd0), c.previous + c.amount);
        EXPECT_DOUBLE_EQ(itemAmount(id, QStringLiteral("TotalPrice")), c.previous + c.amount);
    }
    EXPECT_TRUE(ui.messages().isEmpty()) << "the calculation itself tells nothing";
}

TEST_F(PhasePay, AUnitPriceChangeReachesADeadlineOnTheChangeAmount)
{
    // With 50 changed the deadline of 80 is not reached and the formula's 10 applies; 50 + 30 = 80
    // reaches it exactly. The row then takes 1000, the limit less nothing paid before, replacing
    // the 10 rather than adding to it.
    tender.ledger[BillsAmount::AddQc] = 50;
    openPeriod();
    const int id = add(
        { .name = "计提", .formula = "10", .rangePrice = 1000, .planType = 2, .planSubType = 2, .planDeadline = 80 });
    pay->AddRecord(id);
    setRow(id, kFormula0, QStringLiteral("10"));
    pay->CalculateAll();
    EXPECT_DOUBLE_EQ(rowAmount(id, kTotal0), 10) << "50 of 80 changed";
    // Unit-price changes measured on the ledger: the change amount is 80
    // now, and only the items that read it are calculated again.
    tender.ledger[BillsAmount::AddPc] = 30;
    pay->CalculateDependents();
    EXPECT_DOUBLE_EQ(rowAmount(id, kTotal0), 1000) << "the deadline is reached: up to the limit at once";
}

TEST_F(PhasePay, ResultItemIsPaymentsLessDeductionsOfOrdinaryItems)
{
    tender.decimal.TotalPrice().SetDigits(2);
    openPeriod();
    const int result = add({ .name = "本期应付", .calcType = 1 });
    const int a = add({ .name = "付", .formula = "1000.25" });
    const int b = add({ .name = "扣", .isMinus = true, .formula = "300.1" });
    const int manual = add({ .name = "手工", .calcType = 2, .formula = "50" });
    const int outside = add({ .name = "另计", .calcType = 3, .formula = "70" });
    // The first run only creates the rows, since setRow needs them to exist; the second one
    // calculates with the formulas in place.
    pay->CalculateAll();
    for (int id : { result, a, b, manual, outside })
        ASSERT_NE(row(id), nullptr) << "missing rows are added";
    // The formulas of new rows are typed into them; here they come from the
    // test.
    for (auto [id, formula] : { std::pair { a, "1000.25" }, { b, "300.1" }, { manual, "50" }, { outside, "70" } })
        setRow(id, kFormula0, QString::fromUtf8(formula));
    setRow(result, kPre0, 10000.0);
    pay->CalculateAll();

    EXPECT_DOUBLE_EQ(rowAmount(a, kTotal0), 1000.25);
    EXPECT_DOUBLE_EQ(rowAmount(b, kTotal0), 300.1);
    EXPECT_DOUBLE_EQ(rowAmount(manual, kTotal0), 0) << "manual items are left alone";
    EXPECT_DOUBLE_EQ(rowAmount(outside, kTotal0), 70) << "calculated, not counted";
    // Expected values repeat the subtraction because EXPECT_EQ compares exactly, and a literal
    // 700.15 could differ in the last bits.
    EXPECT_EQ(rowAmount(result, kTotal0), 1000.25 - 300.1);
    EXPECT_EQ(rowAmount(result, kEnd0), 10000 + (1000.25 - 300.1));
    // The accumulated amount is not the end amount here: setRow put 10000 into the row alone, and
    // the item only receives the change from 0 to 700.15.
    EXPECT_EQ(itemAmount(result, QStringLiteral("TotalPrice")), 1000.25 - 300.1);

    EXPECT_EQ(pay->GetPayTotal(1), 1000.25 - 300.1);
    EXPECT_EQ(pay->GetPayTotal(2), 1000.25 - 300.1);
    EXPECT_EQ(pay->GetPayTotal(3), 0);
}

TEST_F(PhasePay, NothingIsCalculatedOnAReadOnlyOrOtherPeriod)
{
    openPeriod();
    const int id = add({ .name = "甲", .formula = "100" });
    pay->AddRecord(id);
    setRow(id, kFormula0, QStringLiteral("100"));
    // Each pair breaks one condition: a viewed period that is read-only, then a writable one that
    // is not viewed. Either is enough to keep the formula's 100 out of the row.
    for (auto [readOnly, viewed] : { std::pair { true, true }, { false, false } }) {
        period.readOnly = readOnly;
        period.viewed = viewed;
        pay->CalculateAll();
        EXPECT_DOUBLE_EQ(rowAmount(id, kTotal0), 0);
    }
}

TEST_F(PhasePay, AHistoryPeriodNeverMovesTheAccumulatedAmounts)
{
    period.periodCompleted = 400;
    openPeriod(1);
    // Raised after opening, so that the open period 1 is no longer the latest. Its own row is
    // still calculated, 100 + 400 = 500, but the item's 9000 already covers period 2 and must
    // stay.
    tender.phaseCount = 2; // period 2 exists; period 1 is history
    const int id = add({ .name = "完成", .formula = "bqwc" });
    tender.items->SetTotalPrice(id, 9000); // accumulated to the end of period 2
    pay->AddRecord(id);
    setRow(id, kFormula0, QStringLiteral("bqwc"));
    setRow(id, kPre0, 100.0);
    pay->CalculateAll();
    EXPECT_DOUBLE_EQ(rowAmount(id, kTotal0), 400);
    EXPECT_DOUBLE_EQ(rowAmount(id, kEnd0), 500);
    EXPECT_DOUBLE_EQ(itemAmount(id, QStringLiteral("TotalPrice")), 9000);
}

TEST_F(PhasePay, FailedFormulasCountZeroAndAreReportedOnceWhileTheyFail)
{
    openPeriod();
    tender.contractPrice = 1000;
    const int good = add({ .name = "好", .formula = "100" });
    const int broken = add({ .name = "扣回材料预付款", .isMinus = true, .formula = "bqwc*2/clyfk" });
    for (int id : { good, broken }) {
        pay->AddRecord(id);
        setRow(id, kFormula0, itemText(id, QStringLiteral("Formula")));
    }
    setRow(broken, kPre0, 30.0);
    // The row's 55 is already part of the item's 85. When the formula fails, the amount drops to 0
    // and those 55 are taken out again, which leaves the previous 30.
    setRow(broken, kTotal0, 55.0);
    tender.items->SetTotalPrice(broken, 85);
    pay->CalculateAll();
    EXPECT_DOUBLE_EQ(rowAmount(good, kTotal0), 100);
    EXPECT_DOUBLE_EQ(rowAmount(broken, kTotal0), 0);
    EXPECT_DOUBLE_EQ(rowAmount(broken, kEnd0), 30);
    EXPECT_DOUBLE_EQ(itemAmount(broken, QStringLiteral("TotalPrice")), 30);
    // The divisor clyfk is 0 until materialSubsist is set below. The report names the item, its
    // formula and the reason.
    const QString failure = QStringLiteral("“扣回材料预付款”：公式“bqwc*2/clyfk”有误：除数不能为零");
    EXPECT_EQ(pay->LastFailures(), QStringList { failure });
    ASSERT_EQ(ui.texts(Kind::Warning).size(), 1);
    EXPECT_TRUE(ui.texts(Kind::Warning)[0].contains(failure));

    pay->CalculateAll();
    EXPECT_EQ(ui.texts(Kind::Warning).size(), 1) << "the same failures are not shown again";
    // A run without failures clears the memory of what was shown, so the same failure is reported
    // again afterwards.
    tender.materialSubsist = 1000;
    pay->CalculateAll();
    EXPECT_TRUE(pay->LastFailures().isEmpty());
    tender.materialSubsist = 0;
    pay->CalculateAll();
    EXPECT_EQ(ui.texts(Kind::Warning).size(), 2) << "failing again after a success is news";
    EXPECT_TRUE(ui.texts(Kind::Info).isEmpty());
}

// A new tender has no contract price until its properties are filled in: the
// default deduction of the commencement advance divides by it.
TEST_F(PhasePay, AMissingContractPriceCountsZeroAndIsToldOnceInPlainWords)
{
    openPeriod();
    // Its divisor htj is still 0, which counts as data yet to be entered: the amount is 0 and an
    // info message is given. The other formula lacks a bracket and fails whatever the contract
    // price, so it belongs to LastFailures and the warnings.
    const int advance = add({ .name = "扣回开工预付款", .isMinus = true, .formula = "bqwc*kgyfk*2/htj" });
    const int typo = add({ .name = "错误公式", .formula = "htj*(2" });
    for (int id : { advance, typo }) {
        pay->AddRecord(id);
        setRow(id, kFormula0, itemText(id, QStringLiteral("Formula")));
    }
    period.periodCompleted = 5000;
    tender.startedSubsist = 800;
    pay->CalculateAll();
    EXPECT_DOUBLE_EQ(rowAmount(advance, kTotal0), 0);
    // Only the formula that is wrong in itself is a failure.
    ASSERT_EQ(pay->LastFailures().size(), 1);
    EXPECT_TRUE(pay->LastFailures()[0].startsWith(QStringLiteral("“错误公式”"))) << qPrintable(pay->LastFailures()[0]);
    for (const QString& warning : ui.texts(Kind::Warning))
        EXPECT_FALSE(warning.contains(QStringLiteral("扣回开工预付款"))) << qPrintable(warning);
    const QStringList told = ui.texts(Kind::Info);
    ASSERT_EQ(told.size(), 1);
    // The message must name the missing contract price, the item and where to enter it, and must
    // not speak of a divisor.
    EXPECT_TRUE(told[0].contains(QStringLiteral("签约合同价"))) << qPrintable(told[0]);
    EXPECT_TRUE(told[0].contains(QStringLiteral("“扣回开工预付款”"))) << qPrintable(told[0]);
    EXPECT_TRUE(told[0].contains(QStringLiteral("项目属性"))) << qPrintable(told[0]);
    EXPECT_FALSE(told[0].contains(QStringLiteral("除数"))) << qPrintable(told[0]);

    period.periodCompleted = 6000; // the calculation runs again
    pay->CalculateAll();
    EXPECT_EQ(ui.texts(Kind::Info).size(), 1) << "told once";
    tender.contractPrice = 100000;
    pay->CalculateAll();
    EXPECT_DOUBLE_EQ(rowAmount(advance, kTotal0), 96); // 6000 * 800 * 2 / 100000
    EXPECT_EQ(ui.texts(Kind::Info).size(), 1);
}

TEST_F(PhasePay, RowsOfDeletedItemsAreSkipped)
{
    openPeriod();
    const int result = add({ .name = "应付", .calcType = 1 });
    // Row 99 has no item behind it. Were its formula calculated, 500 would show in the row, in the
    // result item and in the total.
    pay->AddRecord(99);
    setRow(99, kFormula0, QStringLiteral("500"));
    pay->CalculateAll();
    EXPECT_DOUBLE_EQ(rowAmount(99, kTotal0), 0);
    EXPECT_DOUBLE_EQ(rowAmount(result, kTotal0), 0);
    EXPECT_DOUBLE_EQ(pay->GetPayTotal(1), 0);
}

TEST_F(PhasePay, TypedAmountsCarryIntoEndAndAccumulatedAmounts)
{
    openPeriod();
    const int id = add({ .name = "甲" });
    const int result = add({ .name = "应付", .calcType = 1 });
    pay->AddRecord(id);
    pay->AddRecord(result);
    setRow(id, kPre0, 1000.0);
    tender.items->SetTotalPrice(id, 1000);
    // Written with events on, unlike setRow, so the change runs through: end 1000 + 250 = 1250,
    // and the result row follows without CalculateAll. Typing 100 afterwards moves the item by
    // -150 to 1100, not by another 100.
    valueOf(*row(id), kTotal0).SetAsFloat(250);
    EXPECT_DOUBLE_EQ(rowAmount(id, kEnd0), 1250);
    EXPECT_DOUBLE_EQ(itemAmount(id, QStringLiteral("TotalPrice")), 1250);
    EXPECT_DOUBLE_EQ(rowAmount(result, kTotal0), 250);
    valueOf(*row(id), kTotal0).SetAsFloat(100);
    EXPECT_DOUBLE_EQ(itemAmount(id, QStringLiteral("TotalPrice")), 1100);
    EXPECT_DOUBLE_EQ(itemAmount(result, QStringLiteral("TotalPrice")), 100);
}

TEST_F(PhasePay, ANewAuditRoundCopiesThePreviousStage)
{
    openPeriod();
    const int id = add({ .name = "甲" });
    pay->AddRecord(id);
    setRow(id, kTotal0, 12.5);
    setRow(id, kFormula0, QStringLiteral("bqwc*0.1"));
    setRow(id, kEnd0, 112.5);
    setRow(id, kPre0, 100.0);
    tender.items->SetTotalPrice(id, 112.5);
    // The audit count names the stage to copy into, and the one below it is the source. It has to
    // be raised before the call.
    period.auditCount = 1;
    period.stage = 1;
    pay->CopyPreviousStage();
    EXPECT_DOUBLE_EQ(rowAmount(id, QStringLiteral("TotalPrice1")), 12.5);
    EXPECT_EQ(textOf(*row(id), QStringLiteral("Formula1")), QStringLiteral("bqwc*0.1"));
    EXPECT_DOUBLE_EQ(rowAmount(id, QStringLiteral("EndTotalPrice1")), 112.5);
    EXPECT_DOUBLE_EQ(rowAmount(id, QStringLiteral("PreTotalPrice1")), 100);
    EXPECT_DOUBLE_EQ(itemAmount(id, QStringLiteral("TotalPrice")), 112.5) << "a copy adds nothing";

    // The last stage has columns; a 15th round has none.
    period.auditCount = 14;
    EXPECT_NO_THROW(pay->CopyPreviousStage());
    period.auditCount = 15;
    EXPECT_THROW(pay->CopyPreviousStage(), EndDataSet);
}

TEST_F(PhasePay, ANewPeriodStartsFromThePreviousEndAmounts)
{
    // Period 1 ended in audit round 2.
    const QTemporaryDir dir;
    const QString previousFile = dir.filePath(QStringLiteral("Phase1.plain"));
    {
        // The inner scope ends this object's life before CopyFromPreviousPhase is given the same
        // file.
        SqlDatabase previous = SqlDatabase::open(previousFile);
        ASSERT_TRUE(TUpdatePhaseDB().Update(previous));
        // Stage 0 carries a decoy, 1 and 'x'; asking for stage 2 must bring 5000 and bqwc*0.1.
        previous.execute(QStringLiteral("INSERT INTO PhasePay (ID, EndTotalPrice0, Formula0, EndTotalPrice2, Formula2, "
                                        "StopCalc) VALUES (?, 1, 'x', ?, ?, ?)"),
            { 1, 5000, QStringLiteral("bqwc*0.1"), false });
        previous.execute(
            QStringLiteral("INSERT INTO PhasePay (ID, EndTotalPrice2, Formula2, StopCalc) VALUES (?, ?, ?, ?)"),
            { 2, 300, QStringLiteral("300"), true });
        previous.execute(QStringLiteral("INSERT INTO PhasePay (ID, EndTotalPrice2, Formula2) VALUES (?, ?, ?)"),
            { 3, 70, QStringLiteral("HTJ*0.01") });
    }
    period.periodCompleted = 2000;
    tender.contractPrice = 10000;
    // The SQL above uses fixed IDs, so these three must be added in this order to become 1, 2 and
    // 3.
    const int carried = add({ .name = "完成", .formula = "bqwc*0.1" });
    const int typed = add({ .name = "手填", .formula = "300" });
    const int manual = add({ .name = "手工", .calcType = 2, .formula = "HTJ*0.01" });
    tender.items->SetTotalPrice(carried, 5000);
    tender.items->SetTotalPrice(typed, 300);
    tender.items->SetTotalPrice(manual, 70);
    openPeriod(2); // calculated once on rows made from the items

    // Opening has already added 2000 * 0.1 = 200 to the carried item. The copy replaces those rows
    // and has to take the 200 back, or the item would stand at 5200 before and 5400 after the real
    // calculation.
    pay->CopyFromPreviousPhase(previousFile, 2);
    EXPECT_DOUBLE_EQ(rowAmount(carried, kPre0), 5000);
    EXPECT_DOUBLE_EQ(rowAmount(carried, kEnd0), 5000);
    EXPECT_TRUE(valueOf(*row(carried), kTotal0).IsNull());
    EXPECT_EQ(textOf(*row(carried), kFormula0), QStringLiteral("bqwc*0.1")) << "a formula on a variable goes on";
    EXPECT_EQ(textOf(*row(typed), kFormula0), QString()) << "a typed number does not";
    EXPECT_TRUE(boolOf(*row(typed), QStringLiteral("StopCalc")));
    EXPECT_EQ(textOf(*row(manual), kFormula0), QString()) << "nor a manual item's formula";
    EXPECT_DOUBLE_EQ(itemAmount(carried, QStringLiteral("TotalPrice")), 5000)
        << "the first calculation on the replaced rows is not counted";

    // Only the carried item gets an amount, 200. The other two have lost their formulas and so
    // keep 300 and 70.
    pay->CalculateAll();
    EXPECT_DOUBLE_EQ(rowAmount(carried, kTotal0), 200);
    EXPECT_DOUBLE_EQ(itemAmount(carried, QStringLiteral("TotalPrice")), 5200);
    EXPECT_DOUBLE_EQ(itemAmount(typed, QStringLiteral("TotalPrice")), 300);
    EXPECT_DOUBLE_EQ(itemAmount(manual, QStringLiteral("TotalPrice")), 70);
}

TEST_F(PhasePay, AFailedCopyStillReloadsAndDropsPlainFormulas)
{
    const QTemporaryDir dir;
    const QString noTable = dir.filePath(QStringLiteral("empty.plain"));
    // The temporary is destroyed at the end of the statement, leaving a valid database file
    // without a PhasePay table.
    SqlDatabase::open(noTable).exec(QStringLiteral("CREATE TABLE Other (ID INT)"));
    const int plain = add({ .name = "甲", .formula = "42" });
    const int variable = add({ .name = "乙", .formula = "clyfk" });
    openPeriod(2);
    // Saved first so that the reload after the failed copy finds the rows in storage.
    pay->Save();
    EXPECT_THROW(pay->CopyFromPreviousPhase(noTable, 0), ESqlError);
    // The cleanup of formulas runs even though the copy threw: the plain 42 goes, the one with a
    // variable stays.
    EXPECT_EQ(textOf(*row(plain), kFormula0), QString());
    EXPECT_EQ(textOf(*row(variable), kFormula0), QStringLiteral("clyfk"));
    // A stage without columns is refused with EndDataSet before the missing table can raise
    // ESqlError.
    EXPECT_THROW(pay->CopyFromPreviousPhase(noTable, 15), EndDataSet);
}

TEST_F(PhasePay, FinalAmountsOfTheLastPeriodAtItsLatestStage)
{
    openPeriod(3);
    // The latest stage is the one equal to the audit count, here 1.
    period.auditCount = 1;
    period.stage = 1;
    const int a = add({ .name = "甲" });
    const int b = add({ .name = "乙" });
    pay->AddRecord(a);
    setRow(a, QStringLiteral("TotalPrice1"), 10.0);
    setRow(a, QStringLiteral("EndTotalPrice1"), 110.0);
    setRow(a, QStringLiteral("PreTotalPrice1"), 100.0);

    TDealPayFinalData finals(tender);
    finals.Open(mainDb);
    period.stage = 0; // not the latest stage: nothing
    finals.UpdateCurrentPhase();
    EXPECT_EQ(finals.nddDealPayFinal().RecordCount(), 0);
    period.stage = 1;
    tender.phaseIndex = 2; // a history period: nothing
    finals.UpdateCurrentPhase();
    EXPECT_EQ(finals.nddDealPayFinal().RecordCount(), 0);
    tender.phaseIndex = 3;
    // The second call finds the rows by period and item, so the count stays at 2 instead of
    // growing to 4.
    finals.UpdateCurrentPhase();
    finals.UpdateCurrentPhase();
    ASSERT_EQ(finals.nddDealPayFinal().RecordCount(), 2);
    const TndDataRecord* rowA = finals.FindRecord(3, a);
    ASSERT_NE(rowA, nullptr);
    EXPECT_DOUBLE_EQ(floatOf(*rowA, QStringLiteral("TotalPrice")), 10);
    EXPECT_DOUBLE_EQ(floatOf(*rowA, QStringLiteral("EndTotalPrice")), 110);
    EXPECT_DOUBLE_EQ(floatOf(*rowA, QStringLiteral("PreTotalPrice")), 100);
    const TndDataRecord* rowB = finals.FindRecord(3, b);
    ASSERT_NE(rowB, nullptr) << "an item without period row still gets its final row";
    EXPECT_TRUE(valueOf(*rowB, QStringLiteral("TotalPrice")).IsNull());
    finals.Save();
    EXPECT_EQ(mainDb.scalar(QStringLiteral("SELECT COUNT(*) FROM DealPayFinal WHERE PhaseID = 3"))->toInt(), 2);
}
