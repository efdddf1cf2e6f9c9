/*
 * Checks how a payment formula typed as text becomes an amount. Substitute puts the tender's and
 * the period's figures in place of the variables, and Calculate evaluates that text and rounds the
 * result. The formula object reads the fixture's fakes at each call, so a test can change a field
 * and call again without building a new one; inside a Batch the stage totals are held instead.
 */
#include "measure/payment/TPayFormula.h"
#include "project/util/Formula.h"
#include "tests/measure/PaymentFixture.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace
{

class PayFormula : public ::testing::Test
{
protected:
    PayFormula()
    {
        tender.contractPrice = 1000000;
        tender.startedSubsist = 100000;
        tender.materialSubsist = 50000;
        period.periodCompleted = 30000;
        period.endCompleted = 130000;
        period.chapter100 = 2500;
        tender.period = &period;
    }

    FakeTender tender;
    FakePeriod period;
    // Declared after tender because members are built in declaration order and this one takes
    // tender and its decimal settings.
    TPayFormula formula { tender, &tender.decimal };
};

} // namespace

TEST_F(PayFormula, ReplacesEachVariableIgnoringCase)
{
    // Replacement is plain text with no separators, so yBbQwChtj gives 2500 directly followed by
    // 1000000. With the threshold 120000, bqwc is 130000 - 120000 = 10000. The last expected text
    // is two literals because a \x escape would swallow the digits that follow it.
    const struct {
        const char* formula;
        double startedPrice;
        const char* text;
    } cases[] = {
        { "htj*0.1", 0, "1000000*0.1" },
        { "HTJ+Kgyfk+clyFK", 0, "1000000+100000+50000" },
        { "bqwc*0.05", 0, "30000*0.05" },
        // With a start threshold the completion counts above it only.
        { "bqwc*0.05", 120000, "10000*0.05" },
        // ybbqwc holds bqwc and is replaced first.
        { "ybbqwc+bqwc", 0, "2500+30000" },
        { "YBBQWC*2", 0, "2500*2" },
        { "htj*htj", 0, "1000000*1000000" },
        { "12.5", 0, "12.5" },
        // One variable after the other: clyfk takes the c that bqwc would end with.
        { "bqwclyfk", 0, "bqw50000" },
        { "yBbQwChtj", 0, "25001000000" },
        { "\x01htj", 0,
            "\x01"
            "1000000" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(formula.Substitute(QString::fromUtf8(c.formula), c.startedPrice), QString::fromUtf8(c.text));
    }
}

// Negative amounts go in with brackets, since a bare -3^2 may be read as -(3^2) = -9 and 10--3 may
// not parse.
TEST_F(PayFormula, NegativeAmountsKeepTheirMeaning)
{
    tender.contractPrice = -3;
    period.periodCompleted = -1234.5;
    const struct {
        const char* formula;
        const char* text;
        double value;
    } cases[] = {
        { "htj^2", "(-3)^2", 9 },
        { "-htj", "-(-3)", 3 },
        { "10-htj", "10-(-3)", 13 },
        { "bqwc*2", "(-1234.5)*2", -2469 },
        { "htj*htj", "(-3)*(-3)", 9 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(formula.Substitute(QString::fromUtf8(c.formula), 0), QString::fromUtf8(c.text));
        EXPECT_DOUBLE_EQ(formula.Calculate(QString::fromUtf8(c.formula), 0), c.value);
    }
}

// Exponent notation would bring a letter into the text handed to EvaluateExprs, so very small and
// very large amounts are written out in full.
TEST_F(PayFormula, AmountsAreWrittenAsPlainDecimals)
{
    const struct {
        double amount;
        const char* text;
    } cases[] = {
        { 0.000001, "0.000001" },
        { 123456789012.34, "123456789012.34" },
        { 0.1 + 0.2, "0.3" }, // at most 15 significant digits
        { 1e20, "100000000000000000000" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        tender.contractPrice = c.amount;
        const QString text = formula.Substitute(QStringLiteral("htj"), 0);
        EXPECT_FALSE(text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) << text.toStdString();
        EXPECT_EQ(text, QString::fromUtf8(c.text));
        EXPECT_NO_THROW(EvaluateExprs(text));
    }
}

TEST_F(PayFormula, RoundsToThePaymentDigits)
{
    tender.decimal.TotalPrice().SetDigits(2);
    // 2.675 has no exact binary form and lies slightly below the half, yet must round to 2.68;
    // halves go away from zero on both sides.
    EXPECT_DOUBLE_EQ(formula.Calculate(QStringLiteral("2.675"), 0), 2.68);
    EXPECT_DOUBLE_EQ(formula.Calculate(QStringLiteral("-2.675"), 0), -2.68);
    tender.decimal.TotalPrice().SetDigits(0);
    EXPECT_DOUBLE_EQ(formula.Calculate(QStringLiteral("bqwc/7"), 0), 4286);
    // The object keeps the last formula as typed, with its variable unreplaced.
    EXPECT_EQ(formula.Formula(), QStringLiteral("bqwc/7"));

    // Without digits of the tender the default amount rounding applies.
    TPayFormula plain(tender);
    EXPECT_DOUBLE_EQ(plain.Calculate(QStringLiteral("10.5"), 0), 11);
}

TEST_F(PayFormula, PeriodAmountsAreZeroWithoutAPeriod)
{
    period.connected = false;
    EXPECT_EQ(formula.Substitute(QStringLiteral("bqwc+ybbqwc+htj"), 0), QStringLiteral("0+0+1000000"));
    // Without a period the threshold is not subtracted either: the result is 0, not -500.
    EXPECT_EQ(formula.Substitute(QStringLiteral("bqwc"), 500), QStringLiteral("0"));
    EXPECT_EQ(period.totalReads, 0);
}

TEST_F(PayFormula, FormulasThatCannotBeEvaluatedAreErrors)
{
    // A zero contract price makes the first formula divide by zero; the others are incomplete,
    // unknown or empty text.
    tender.contractPrice = 0;
    for (const char* text : { "bqwc*kgyfk*2/htj", "htj*", "abc", "" }) {
        SCOPED_TRACE(text);
        EXPECT_THROW(formula.Calculate(QString::fromUtf8(text), 0), EFormulaError);
    }
}

TEST_F(PayFormula, ABatchReadsEachStageTotalOnce)
{
    const QString text = QStringLiteral("ybbqwc*0.1+bqwc");
    const double expected = formula.Calculate(text, 0);
    const int unbatchedReads = period.totalReads;
    EXPECT_EQ(unbatchedReads, 2);
    {
        TPayFormula::Batch batch(formula);
        for (int i = 0; i < 10; ++i)
            EXPECT_DOUBLE_EQ(formula.Calculate(text, 0), expected);
        EXPECT_DOUBLE_EQ(formula.Calculate(QStringLiteral("bqwc"), 100000), 30000);
        // Ten evaluations and one with a threshold cost three reads: the two totals of the text
        // and the end total the threshold needs.
        EXPECT_EQ(period.totalReads, unbatchedReads + 3);
    }
    // After the batch the totals are read afresh.
    period.chapter100 = 5000;
    EXPECT_DOUBLE_EQ(formula.Calculate(QStringLiteral("ybbqwc"), 0), 5000);
}

// ybbqwc contains bqwc and counts as completion too; bqw alone is no variable.
TEST(PayVariables, RecognisesTheVariablesIgnoringCase)
{
    const struct {
        const char* formula;
        bool any;
        bool completion;
    } cases[] = {
        { "bqwc*0.1", true, true },
        { "BQWC", true, true },
        { "ybbqwc", true, true },
        { "HtJ*0.3", true, false },
        { "kgyfk", true, false },
        { "clyfk*2", true, false },
        { "1000", false, false },
        { "", false, false },
        { "bqw", false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(PayVariables::UsesAny(QString::fromUtf8(c.formula)), c.any);
        EXPECT_EQ(PayVariables::UsesCompletion(QString::fromUtf8(c.formula)), c.completion);
    }
}
