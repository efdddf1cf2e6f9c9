/*
 * Pins down the rounding of quantities, prices and amounts, and the text helpers for peg
 * positions, leading numbers and code sort keys. Most tests walk a table of inputs and exact
 * results, with SCOPED_TRACE naming the failing row. The rounding tests build on each other: first
 * the bare modes, then SafeRoundTo with its correction for binary halves, then the functions that
 * take their decimals from RoundingDigits. The tests share no state, so they can run in any order.
 */
#include "project/util/RoundUtils.h"
#include "tests/support/QtPrinters.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace
{

// The exponent is a power of ten, so -2 keeps two decimals and 0 keeps whole units. The mode is a
// plain int, which lets a table pass values that name no rounding mode.
struct RoundCase {
    int exponent;
    int mode;
    double x;
    double expected;
};

} // namespace

TEST(RoundUtils, RoundToDigitsModes)
{
    // Up goes towards positive infinity, not away from zero: 1.231 gives 1.24 but -1.239 gives
    // -1.23, and 1.25 stays because nothing is left to round. The halves 1.125 and 2.5 are exact
    // in binary, so they are true ties. An unknown mode such as 7 or -1 returns x unchanged.
    const RoundCase cases[] = {
        { -2, RoundMode::Truncate, 1.239, 1.23 },
        { -2, RoundMode::Truncate, -1.239, -1.23 },
        { -2, RoundMode::Up, 1.231, 1.24 },
        { -2, RoundMode::Up, -1.239, -1.23 },
        { -2, RoundMode::Up, 1.25, 1.25 },
        { -2, RoundMode::HalfAwayFromZero, 1.125, 1.13 },
        { -2, RoundMode::HalfAwayFromZero, -1.125, -1.13 },
        { 0, RoundMode::HalfAwayFromZero, 2.5, 3 },
        { 0, RoundMode::HalfAwayFromZero, -2.5, -3 },
        { -2, 7, 1.23456, 1.23456 },
        { -2, -1, 1.23456, 1.23456 },
    };
    for (const RoundCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "RoundToDigits(" << c.exponent << ", " << c.mode << ", " << c.x << ")");
        // The cast brings the result to the precision of the expected literal, so the comparison
        // can be exact.
        EXPECT_EQ(static_cast<double>(RoundToDigits(c.exponent, c.mode, c.x)), c.expected);
    }
}

TEST(RoundUtils, SafeRoundToRoundsTypedHalvesAwayFromZero)
{
    // Halves are judged as typed, not as stored: 2.675 is held as slightly less than that, yet
    // must give 2.68. In the last row -0.0 equals 0.0 for EXPECT_EQ, so the row checks the value
    // and not the sign.
    const RoundCase cases[] = {
        { -2, 0, 2.675, 2.68 },
        { -2, 0, -2.675, -2.68 },
        { -2, 0, 1.115, 1.12 },
        { -2, 0, 8.345, 8.35 },
        { -3, 0, 1.0005, 1.001 },
        { -1, 0, 0.35, 0.4 },
        { -2, 0, 1.234, 1.23 },
        { -2, 0, 1.236, 1.24 },
        { 0, 0, 0.5, 1 },
        { 0, 0, 1234.4, 1234 },
        { -2, 0, 0.0, 0.0 },
        { -3, 0, -0.0004, -0.0 },
    };
    for (const RoundCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "SafeRoundTo(" << c.exponent << ", " << c.mode << ", " << c.x << ")");
        EXPECT_EQ(SafeRoundTo(c.exponent, c.mode, c.x), c.expected);
    }
}

TEST(RoundUtils, SafeRoundToLiftsHalvesAPlainRoundMisses)
{
    // Each x is stored just below its decimal half, so std::round(x * 100) / 100
    // rounds it down; the nudge of one unit in the last place rounds it away
    // from zero as the typed decimal says.
    const std::pair<double, double> cases[] = {
        { 1.005, 1.01 },
        { 0.285, 0.29 },
        { 10.075, 10.08 },
        { 4.015, 4.02 },
        { 0.145, 0.15 },
        { 1.255, 1.26 },
        { 5.015, 5.02 },
        { 0.565, 0.57 },
        { -1.005, -1.01 },
        { -0.285, -0.29 },
    };
    for (const auto& [x, expected] : cases) {
        SCOPED_TRACE(x);
        // Guards the table itself: 1.005 * 100 comes out just below 100.5 and rounds to 100,
        // giving 1.0 instead of 1.01. A row that the plain formula got right would prove nothing
        // about the nudge.
        EXPECT_NE(std::round(x * 100) / 100, expected) << "the plain formula should miss this one";
        EXPECT_EQ(SafeRoundTo(-2, RoundMode::HalfAwayFromZero, x), expected);
    }
}

TEST(RoundUtils, SafeRoundToKeepsValuesWithFewerDecimalsThanAsked)
{
    // Asking for eight decimals must return the very same double, with no noise from scaling up
    // and back.
    EXPECT_EQ(SafeRoundTo(-8, 0, 1.5), 1.5);
    EXPECT_EQ(SafeRoundTo(-8, 0, 1234567890.0), 1234567890.0);
    // Six or more decimals asked and x has more: it is rounded.
    EXPECT_EQ(SafeRoundTo(-6, 0, 0.12345675), 0.123457);
}

TEST(RoundUtils, HugeValuesDoNotOverflow)
{
    // 9.3e18 lies just above the largest qint64, about 9.22e18, so a detour through a 64-bit
    // integer could not hold it, and 1e300 is far beyond that.
    for (const double x : { 9.3e18, -9.3e18, 1e20, 1e300, -1e300 }) {
        SCOPED_TRACE(x);
        const double r = SafeRoundTo(-2, 0, x);
        ASSERT_TRUE(std::isfinite(r));
        // Doubles near 9.3e18 are 2048 apart, so the relative tolerance, about 9300 there, allows
        // an error of roughly four steps.
        EXPECT_NEAR(r, x, std::fabs(x) * 1e-15);
        EXPECT_EQ(std::signbit(r), std::signbit(x));
    }
    EXPECT_NEAR(RoundTotalPrice(9.3e18), 9.3e18, 1e4);
}

TEST(RoundUtils, NonFiniteValuesPassThrough)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(SafeRoundTo(-2, 0, inf), inf);
    EXPECT_EQ(SafeRoundTo(-2, 0, -inf), -inf);
    // NaN compares unequal even to itself, so it needs isnan rather than EXPECT_EQ.
    EXPECT_TRUE(std::isnan(SafeRoundTo(-2, 0, std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(SafeRoundTo(-2, 0, std::numeric_limits<double>::max()), std::numeric_limits<double>::max());
}

TEST(RoundUtils, DecimalPlacesOf)
{
    // The result is the power of ten of the last decimal that matters, so -2.25 gives -2 and whole
    // numbers give 0. Binary noise is ignored: 0.1 + 0.2 is stored as 0.30000000000000004 but
    // counts as one decimal. The last row has 15 decimals and still answers -12.
    const std::pair<double, int> cases[] = {
        { 1.5, -1 },
        { 1234567890.0, 0 },
        { 0.0, 0 },
        { 0.1 + 0.2, -1 },
        { 1e-7, -7 },
        { -2.25, -2 },
        { 0.123456789012345, -12 },
    };
    for (const auto& [x, expected] : cases) {
        SCOPED_TRACE(x);
        EXPECT_EQ(DecimalPlacesOf(x), expected);
    }
}

TEST(RoundUtils, DigitsTolerance)
{
    // The tolerance is one tenth of the last digit kept: two digits give 0.01 / 10 = 0.001. A
    // negative count is treated as 0.
    EXPECT_DOUBLE_EQ(DigitsTolerance(2), 0.001);
    EXPECT_DOUBLE_EQ(DigitsTolerance(3), 0.0001);
    EXPECT_DOUBLE_EQ(DigitsTolerance(0), 0.1);
    EXPECT_DOUBLE_EQ(DigitsTolerance(-1), 0.1);
}

TEST(RoundUtils, RoundingFollowsTheDigitsOfEachTender)
{
    const RoundingDigits plain; // 3, 2, 0
    const RoundingDigits fine { .quantity = 2, .price = 4, .totalPrice = 2 };

    // The same figure separates the two settings: 1.23456 becomes 1.235 with three quantity digits
    // and 1.23 with two.
    EXPECT_EQ(RoundQuantity(plain, 1.23456), 1.235);
    EXPECT_EQ(RoundQuantity(fine, 1.23456), 1.23);
    EXPECT_EQ(RoundPrice(plain, 2.675), 2.68);
    EXPECT_EQ(RoundPrice(fine, 2.67545), 2.6755);
    EXPECT_EQ(RoundTotalPrice(plain, 1234.5), 1235.0);
    EXPECT_EQ(RoundTotalPrice(fine, 1234.565), 1234.57);
    EXPECT_EQ(RoundTotalPrice(plain, -1234.5), -1235.0);

    // Without a tender: three decimals for quantities, two for prices, whole units for amounts.
    EXPECT_EQ(RoundQuantity(1.0005), 1.001);
    EXPECT_EQ(RoundPrice(1.005), 1.01);
    EXPECT_EQ(RoundTotalPrice(2.5), 3.0);
}

// A figure fits its digits while it has at most 15 significant digits; each
// kind of figure is measured by its own digits and named in the message.
TEST(RoundUtils, FiguresFitTheirDigitsBelowFifteenSignificantDigits)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The limit is 10 to the power of 15 minus the digits, and it is exclusive: with two digits
    // 9999999999999.99 fits and 1e13 does not. With 15 digits the limit falls to 1, so 1.0 is
    // already too large. Infinities and NaN do not fit.
    const struct {
        double x;
        int digits;
        bool fits;
    } cases[] = {
        { 999999999999999.0, 0, true },
        { 1e15, 0, false },
        { -1e15, 0, false },
        { 9999999999999.99, 2, true },
        { 1e13, 2, false },
        { 99999999999.999, 3, true },
        { 1e12, 3, false },
        { 0.0, 15, true },
        { 1.0, 15, false },
        { 1e200, 0, false },
        { inf, 0, false },
        { -inf, 2, false },
        { std::nan(""), 2, false },
        { 1e14, -1, true }, // digits below 0 count as 0
        { 1e15, -1, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FigureFits(c.x, c.digits), c.fits) << c.x << " with " << c.digits << " digits";

    const RoundingDigits digits { 3, 2, 0 };
    EXPECT_EQ(FigureRangeError(TenderFigure::Quantity, digits, 99999999999.999), QString());
    // The limit in the message follows from the digits: three for quantities gives 10^(15 - 3),
    // written out in full as 1000000000000.
    EXPECT_EQ(FigureRangeError(TenderFigure::Quantity, digits, 1e12),
        QStringLiteral("数量超出允许范围：按本标段数量的小数位数（3位），数量的绝对值须小于1000000000000。"));
    EXPECT_EQ(FigureRangeError(TenderFigure::Price, digits, 1e13),
        QStringLiteral("单价超出允许范围：按本标段单价的小数位数（2位），单价的绝对值须小于10000000000000。"));
    // The product overflows to infinity, which must yield the ordinary range message.
    EXPECT_EQ(FigureRangeError(TenderFigure::Amount, digits, 1e200 * 1e200),
        QStringLiteral("金额超出允许范围：按本标段金额的小数位数（0位），金额的绝对值须小于1000000000000000。"));
    const TenderFigureValue figures[]
        = { { TenderFigure::Price, 1.0 }, { TenderFigure::Amount, 2e15 }, { TenderFigure::Quantity, 2e12 } };
    // The price fits, while 2e15 and 2e12 both exceed their limits of 1e15 and 1e12. The amount is
    // reported because it comes first in the array.
    EXPECT_TRUE(FigureRangeError(digits, figures).startsWith(QStringLiteral("金额"))) << "the first that does not fit";
    EXPECT_EQ(FigureRangeError(digits, std::span(figures, 1)), QString());
}

TEST(RoundUtils, PosOfEither)
{
    // Positions count from 1, and 0 means neither text occurs. The first text has priority over
    // the earlier place: in "kK" the answer is 2, although "k" stands at 1.
    EXPECT_EQ(PosOfEither(QStringLiteral("ak+"), QStringLiteral("K"), QStringLiteral("k")), 2);
    EXPECT_EQ(PosOfEither(QStringLiteral("kK"), QStringLiteral("K"), QStringLiteral("k")), 2);
    EXPECT_EQ(PosOfEither(QStringLiteral("abc"), QStringLiteral("K"), QStringLiteral("k")), 0);
}

TEST(RoundUtils, PegTexts)
{
    struct Case {
        const char* text;
        bool plus;
        bool minus;
    };
    // A plus text needs digits between the K and the sign, but none after it, and may stand inside
    // other words. Either case of K and the full-width signs count. The minus form is accepted for
    // K0 and refused for K1.
    const Case cases[] = {
        { "K12+345.6", true, false },
        { "k3＋200", true, false },
        { "K3+", true, false },
        { "3+200", false, false },
        { "K+200", false, false },
        { "K0-100", false, true },
        { "K0－50", false, true },
        { "K1-100", false, false },
        { "", false, false },
        { "+K1", false, false },
        { "路基K1+200~K2", true, false },
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsPegPlusText(text), c.plus);
        EXPECT_EQ(IsPegMinusText(text), c.minus);
        EXPECT_EQ(IsPegText(text), c.plus || c.minus);
    }
}

TEST(RoundUtils, FormatPegText)
{
    // Whole thousands become kilometres and the rest is padded to three digits before the point,
    // so 1005.5 gives K1+005.5. At most three decimals remain. The sign is chosen after rounding:
    // -0.0001 becomes zero and is written K0+000.
    const std::pair<double, const char*> cases[] = {
        { 12345.6, "K12+345.6" },
        { 12000.25, "K12+000.25" },
        { 800, "K0+800" },
        { 5000, "K5+000" },
        { 0, "K0+000" },
        { 1234.567, "K1+234.567" },
        { 1005.5, "K1+005.5" },
        { 123456.78, "K123+456.78" },
        { 7000.1, "K7+000.1" },
        { 3050, "K3+050" },
        { 99999.999, "K99+999.999" },
        // Metres that round up to a whole kilometre carry into it.
        { 5999.9996, "K6+000.000" },
        { 1999.9999, "K2+000" },
        // Before the origin: the whole distance after "K0-".
        { -100, "K0-100" },
        { -0.5, "K0-000.5" },
        { -1250.25, "K0-1250.25" },
        { -999.9996, "K0-1000.000" },
        { -0.0001, "K0+000" },
    };
    for (const auto& [metres, expected] : cases) {
        SCOPED_TRACE(metres);
        EXPECT_EQ(FormatPegText(metres), QString::fromUtf8(expected));
    }
    EXPECT_EQ(PegDecimalCount(345.6), 1);
    EXPECT_EQ(PegDecimalCount(0.25), 2);
    EXPECT_EQ(PegDecimalCount(1.125), 3);
    EXPECT_EQ(PegDecimalCount(800), 0);
}

TEST(RoundUtils, SplitLeadingNumber)
{
    struct Case {
        const char* text;
        qint64 number;
        int position;
    };
    // The position is that of the first character after the digits, counted from 1, and 0 when
    // nothing follows. Hence "ab" gives 1 and "123" gives 0.
    const Case cases[] = { { "12ab", 12, 3 }, { "123", 123, 0 }, { "ab", 0, 1 }, { "", 0, 0 }, { "007x", 7, 4 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const LeadingNumber lead = SplitLeadingNumber(QString::fromUtf8(c.text));
        EXPECT_EQ(lead.number, c.number);
        EXPECT_EQ(lead.position, c.position);
    }
    // A number too long for qint64 stops at the maximum instead of wrapping round.
    EXPECT_EQ(
        SplitLeadingNumber(QStringLiteral("99999999999999999999999x")).number, std::numeric_limits<qint64>::max());
}

TEST(RoundUtils, MakeCodeSortKey)
{
    // Each part between hyphens becomes a number right-aligned to four places and a suffix padded
    // to four, so "12a" gives "  12a   ". Longer pieces are not cut. An empty part counts as 0,
    // and a zero or missing number before a suffix becomes 9999. Quotes keep a hyphen inside its
    // part: "1-2" in quotes is number 1 with suffix -2.
    const std::pair<const char*, const char*> cases[] = {
        { "1-2-3", "   1       2       3    " },
        { "1-10", "   1      10    " },
        { "403-1-a", " 403       1    9999a   " },
        { "0a", "9999a   " },
        { "12a", "  12a   " },
        { "0", "   0    " },
        { "12345-abcdef", "12345    9999abcdef" },
        { "", "" },
        { "1--2", "   1       0       2    " },
        { "-1", "   0       1    " },
        { "1-", "   1       0    " },
        { "--", "   0       0       0    " },
        { "007-0a-00", "   7    9999a      0    " },
        { "0000a", "9999a   " },
        { "1a2b", "   1a2b " },
        { "9999-10000", "9999    10000    " },
        { " 12 - 3a", "  12       3a   " },
        { "\"1-2\"-3", "   1-2     3    " },
    };
    for (const auto& [code, key] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(MakeCodeSortKey(QString::fromUtf8(code)), QString::fromUtf8(key));
    }
    // Compared as plain text, 1-10 would come before 1-2-3. The padding puts a blank against the 1
    // of 10, and a blank sorts before digits.
    EXPECT_LT(MakeCodeSortKey(QStringLiteral("1-2-3")), MakeCodeSortKey(QStringLiteral("1-10")));
    EXPECT_LT(MakeCodeSortKey(QStringLiteral("1-9999")), MakeCodeSortKey(QStringLiteral("1-a")));
}

TEST(RoundUtils, MakeCodeSortKeyOfPlainCodesMatchesTheDelimitedReading)
{
    // A leading blank sends a code through the general delimited-text
    // reading, which skips it; a plain code takes the one-pass path.
    std::mt19937 random(7);
    // Zeros, ones and hyphens are repeated to make empty parts, leading zeros and zero numbers
    // with suffixes frequent. The fixed seed yields the same codes on each run.
    const QString alphabet = QStringLiteral("0123456789-aZ0-01");
    for (int i = 0; i < 20000; ++i) {
        QString code;
        const int length = int(random() % 14);
        for (int k = 0; k < length; ++k)
            code += alphabet[int(random() % alphabet.size())];
        SCOPED_TRACE(code.toStdString());
        ASSERT_EQ(MakeCodeSortKey(code), MakeCodeSortKey(QLatin1Char(' ') + code));
    }
}

TEST(RoundUtils, FloatToText)
{
    EXPECT_EQ(FloatToText(0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(FloatToText(1234.5), QStringLiteral("1234.5"));
    EXPECT_EQ(FloatToText(-2.0), QStringLiteral("-2"));
    EXPECT_EQ(FloatToText(0.0), QStringLiteral("0"));
    // The second argument counts decimals, not significant digits, which would give 1.23.
    EXPECT_EQ(FloatToText(1.23456789, 3), QStringLiteral("1.235"));
}
