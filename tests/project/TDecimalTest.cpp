/*
 * Covers the arithmetic of decimal settings: their format text and tolerance, rounding of numbers
 * and text, comparison, and the links between settings. A TDecimal rounds with its own digits
 * unless it has a parent, in which case the digits come from the top of the chain. TCalcDecimal
 * links its three settings to those of another group, and TDecimalManager uses that link to let
 * payments follow the tender. The expected numbers come mostly from tables, and the shared
 * rounding helpers have to agree with the settings.
 */
#include "project/properties/TDecimal.h"

#include "project/properties/TCalcDecimal.h"
#include "project/properties/TDecimalManager.h"
#include "project/util/RoundUtils.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(TDecimal, AFreshSettingIsUnset)
{
    TDecimal decimal;
    // The digits read -1 at first, with no format and no tolerance; a count that has been set
    // gives both, even a negative one.
    EXPECT_EQ(decimal.Digits(), -1);
    EXPECT_EQ(decimal.Format(), QString());
    EXPECT_EQ(decimal.Tolerance(), 0);
    EXPECT_FALSE(decimal.IsSet());
    EXPECT_EQ(decimal.Parent(), nullptr);
}

TEST(TDecimal, FormatAndTolerancePerDigitCount)
{
    // The tolerance is one decimal place finer than the digits, so 2 digits give 0.001. The format
    // stops at ten places while the tolerance goes on, as 12 digits show. A negative count takes
    // the longest format and the tolerance of 0 digits.
    const struct {
        int digits;
        const char* format;
        double tolerance;
    } cases[] = {
        { 0, "0", 0.1 },
        { 1, "0.#", 0.01 },
        { 2, "0.##", 0.001 },
        { 3, "0.###", 0.0001 },
        { 4, "0.####", 1e-5 },
        { 5, "0.#####", 1e-6 },
        { 6, "0.######", 1e-7 },
        { 7, "0.#######", 1e-8 },
        { 8, "0.########", 1e-9 },
        { 9, "0.#########", 1e-10 },
        { 10, "0.##########", 1e-11 },
        { 12, "0.##########", 1e-13 },
        { -2, "0.##########", 0.1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        TDecimal decimal;
        decimal.SetDigits(c.digits);
        EXPECT_EQ(decimal.Digits(), c.digits);
        EXPECT_EQ(decimal.Format(), QString::fromLatin1(c.format));
        EXPECT_EQ(TDecimal::GetFormatString(c.digits), QString::fromLatin1(c.format));
        EXPECT_DOUBLE_EQ(decimal.Tolerance(), c.tolerance);
        EXPECT_DOUBLE_EQ(decimal.Tolerance(), DigitsTolerance(c.digits));
        EXPECT_TRUE(decimal.IsSet());
    }
    // -1 reached from a set value is a negative count like any other.
    TDecimal decimal;
    decimal.SetDigits(2);
    decimal.SetDigits(-1);
    EXPECT_EQ(decimal.Format(), QStringLiteral("0.##########"));
    EXPECT_DOUBLE_EQ(decimal.Tolerance(), 0.1);
}

TEST(TDecimal, RoundsHalfAwayFromZeroToItsDigits)
{
    // Halves go away from zero on both sides. The double nearest to 2.675 lies slightly below it
    // and plain rounding would give 2.67, so the expected 2.68 shows that such halves are still
    // recognised.
    const struct {
        int digits;
        double value;
        double rounded;
    } cases[] = {
        { 2, 2.675, 2.68 },
        { 2, -2.675, -2.68 },
        { 2, 1.004999, 1.0 },
        { 0, 0.5, 1 },
        { 0, -0.5, -1 },
        { 0, 1234.4999, 1234 },
        { 3, 1.0005, 1.001 },
        { 3, 1.00049, 1.0 },
        { 1, 0.05, 0.1 },
        { 4, 12.34565, 12.3457 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.digits << " " << c.value);
        TDecimal decimal;
        decimal.SetDigits(c.digits);
        EXPECT_DOUBLE_EQ(decimal.RoundValue(c.value), c.rounded);
        // The helper takes a power of ten instead of a digit count, hence the minus: 2 digits
        // become -2.
        EXPECT_DOUBLE_EQ(decimal.RoundValue(c.value), SafeRoundTo(-c.digits, RoundMode::HalfAwayFromZero, c.value));
    }
}

TEST(TDecimal, SameValueUsesItsOwnTolerance)
{
    TDecimal three;
    three.SetDigits(3);
    // The difference is rounded first and then held against the tolerance of 0.0001. Here 0.0004
    // rounds to 0 and passes, whereas 0.0006 below becomes 0.001 and fails.
    EXPECT_TRUE(three.SameValue(1.0004, 1.0));
    EXPECT_FALSE(three.SameValue(1.0, 1.002));
    EXPECT_FALSE(three.SameValue(1.0, 1.0006)); // the difference rounds to 0.001
    EXPECT_TRUE(three.SameValue(-5.25, -5.25));

    TDecimal whole;
    whole.SetDigits(0);
    // With 0 digits a difference of 0.4 rounds to 0, but 0.5 rounds to 1, which is above the
    // tolerance of 0.1.
    EXPECT_TRUE(whole.SameValue(100, 100.4));
    EXPECT_FALSE(whole.SameValue(100, 100.5));

    // An unset setting has no tolerance and never finds two values the same.
    TDecimal unset;
    EXPECT_FALSE(unset.SameValue(1, 1));
}

TEST(TDecimal, RoundTextReadsRoundsAndWritesBack)
{
    // Spaces around a number are ignored, and text that is no number counts as 0, including one
    // with a comma. A small negative value rounds to "0" without a minus sign, and "100" keeps its
    // zeros.
    const struct {
        int digits;
        const char* text;
        const char* rounded;
    } cases[] = {
        { 2, "2.675", "2.68" },
        { 3, " 12.34565 ", "12.346" },
        { 2, "abc", "0" },
        { 2, "", "0" },
        { 2, "-0.001", "0" },
        { 0, "1234.5", "1235" },
        { 2, "1,5", "0" },
        { 2, "100", "100" },
        { 3, "-7.0005", "-7.001" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TDecimal decimal;
        decimal.SetDigits(c.digits);
        EXPECT_EQ(decimal.RoundText(QString::fromLatin1(c.text)), QString::fromLatin1(c.rounded));
    }
}

TEST(TDecimal, AParentDecidesRoundingAndEffectiveDigits)
{
    TDecimal top, middle, leaf;
    top.SetDigits(0);
    middle.SetDigits(2);
    leaf.SetDigits(4);
    // The links are made from the bottom up, so the leaf has to look up the chain at the time of
    // use to find the 0 digits of the top.
    leaf.SetParent(&middle);
    middle.SetParent(&top);
    EXPECT_EQ(leaf.GetEffectiveDigits(), 0);
    EXPECT_DOUBLE_EQ(leaf.RoundValue(12.5), 13);
    EXPECT_EQ(leaf.RoundText(QStringLiteral("12.4")), QStringLiteral("12"));
    // Its own digits and tolerance stay as they were.
    EXPECT_EQ(leaf.Digits(), 4);
    EXPECT_DOUBLE_EQ(leaf.Tolerance(), 1e-5);
    // The rounded difference is compared with its own tolerance.
    EXPECT_TRUE(leaf.SameValue(1.0, 1.3));

    leaf.SetParent(nullptr);
    EXPECT_EQ(leaf.GetEffectiveDigits(), 4);
    EXPECT_DOUBLE_EQ(leaf.RoundValue(12.34565), 12.3457);
}

TEST(TCalcDecimal, AParentGroupLinksEachSettingToItsKind)
{
    TCalcDecimal parent, child;
    // The three kinds get different digits, so a setting linked to the wrong kind would round
    // differently below.
    parent.Quantity().SetDigits(2);
    parent.TotalPrice().SetDigits(0);
    parent.Price().SetDigits(1);
    child.Quantity().SetDigits(5);
    child.TotalPrice().SetDigits(5);
    child.Price().SetDigits(5);

    child.SetParent(&parent);
    EXPECT_EQ(child.Parent(), &parent);
    EXPECT_EQ(child.Quantity().Parent(), &parent.Quantity());
    EXPECT_EQ(child.TotalPrice().Parent(), &parent.TotalPrice());
    EXPECT_EQ(child.Price().Parent(), &parent.Price());
    EXPECT_DOUBLE_EQ(child.Quantity().RoundValue(1.234567), 1.23);
    EXPECT_DOUBLE_EQ(child.TotalPrice().RoundValue(1.5), 2);
    EXPECT_DOUBLE_EQ(child.Price().RoundValue(1.25), 1.3);

    // Passing null has to release all three settings, not just the group. The child then rounds
    // with its own 5 digits again, which leaves 1.5 as it is.
    child.SetParent(nullptr);
    EXPECT_EQ(child.Quantity().Parent(), nullptr);
    EXPECT_EQ(child.TotalPrice().Parent(), nullptr);
    EXPECT_EQ(child.Price().Parent(), nullptr);
    EXPECT_DOUBLE_EQ(child.TotalPrice().RoundValue(1.5), 1.5);
}

TEST(TCalcDecimal, HandsOutTheDigitsItRoundsWith)
{
    TCalcDecimal unset;
    const RoundingDigits fallback;
    // An unset group must not hand out -1 as a digit count, so the defaults of RoundingDigits take
    // its place.
    const RoundingDigits none = unset.GetRoundingDigits();
    EXPECT_EQ(none.quantity, fallback.quantity);
    EXPECT_EQ(none.price, fallback.price);
    EXPECT_EQ(none.totalPrice, fallback.totalPrice);

    TCalcDecimal group;
    group.Quantity().SetDigits(4);
    group.TotalPrice().SetDigits(1);
    group.Price().SetDigits(3);
    const RoundingDigits digits = group.GetRoundingDigits();
    EXPECT_EQ(digits.quantity, 4);
    EXPECT_EQ(digits.totalPrice, 1);
    EXPECT_EQ(digits.price, 3);
    // The helpers round exactly as the settings do.
    for (double x : { 1.23456789, -2.675, 1234.05, 0.00049999 }) {
        SCOPED_TRACE(x);
        // Compared exactly and not within a tolerance, because both ways of rounding are meant to
        // give the same double.
        EXPECT_EQ(RoundQuantity(digits, x), group.Quantity().RoundValue(x));
        EXPECT_EQ(RoundTotalPrice(digits, x), group.TotalPrice().RoundValue(x));
        EXPECT_EQ(RoundPrice(digits, x), group.Price().RoundValue(x));
    }

    // A group that follows another hands out the other's digits.
    TCalcDecimal follower;
    follower.TotalPrice().SetDigits(6);
    follower.SetParent(&group);
    // The follower's own 6 digits are passed over for the 1 of the group. Its quantity was not set
    // at all and still gives 4 instead of the default.
    EXPECT_EQ(follower.GetRoundingDigits().totalPrice, 1);
    EXPECT_EQ(follower.GetRoundingDigits().quantity, 4);
}

TEST(TDecimalManager, PaymentDigitsFollowTheTenderUnlessAlone)
{
    TDecimalManager manager;
    manager.ProjectDecimal().TotalPrice().SetDigits(0);
    manager.DealPayDecimal().TotalPrice().SetDigits(2);

    // Following links the whole group, so 10.456 is rounded with the tender's 0 digits to 10,
    // although payments have 2 of their own.
    manager.SetDealPayAlone(false);
    EXPECT_EQ(manager.DealPayDecimal().Parent(), &manager.ProjectDecimal());
    EXPECT_DOUBLE_EQ(manager.DealPayDecimal().TotalPrice().RoundValue(10.456), 10);
    EXPECT_EQ(manager.DealPayDecimal().GetRoundingDigits().totalPrice, 0);

    // The payment digits were kept while they were overruled, so dropping the link is enough to
    // round to 10.46.
    manager.SetDealPayAlone(true);
    EXPECT_EQ(manager.DealPayDecimal().Parent(), nullptr);
    EXPECT_DOUBLE_EQ(manager.DealPayDecimal().TotalPrice().RoundValue(10.456), 10.46);
    EXPECT_EQ(manager.DealPayDecimal().GetRoundingDigits().totalPrice, 2);
}

TEST(TDecimalManager, EachTenderRoundsWithItsOwnDigits)
{
    // Both managers are alive together, so digits held in shared state would let the second
    // setting overwrite the first.
    TDecimalManager first, second;
    first.ProjectDecimal().Quantity().SetDigits(2);
    second.ProjectDecimal().Quantity().SetDigits(4);
    EXPECT_DOUBLE_EQ(RoundQuantity(first.GetRoundingDigits(), 1.23456), 1.23);
    EXPECT_DOUBLE_EQ(RoundQuantity(second.GetRoundingDigits(), 1.23456), 1.2346);
}
