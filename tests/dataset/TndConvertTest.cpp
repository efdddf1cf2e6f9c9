/*
 * Pins down how numbers, currency, dates and variants turn into text and back, mostly as pairs of
 * input and expected output. The ndTry functions answer with an empty optional for input they
 * refuse, while the ndStrTo functions throw an EConvertError whose message quotes the text. The
 * closing tests cover the decimal type TndBcd and the order that ndCompareText gives to texts.
 */
#include "dataset/TndConvert.h"
#include "dataset/TndBcd.h"
#include "dataset/TndTextOrder.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(TndConvert, FloatTextHasFifteenDigitsAndSwitchesToExponentAtTheLimits)
{
    // The rows sit on both sides of each switch: 0.0001 stays plain and 0.00001 becomes 1E-5,
    // while fifteen whole digits stay plain and 1e15, which needs sixteen, becomes 1E15.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        { 0.0, "0" },
        { 2.5, "2.5" },
        { -0.1, "-0.1" },
        { 1.0 / 3, "0.333333333333333" },
        { 0.0001, "0.0001" },
        { 0.00001, "1E-5" },
        { 1.5e-7, "1.5E-7" },
        { 123456789012345.0, "123456789012345" },
        { 1e15, "1E15" },
        { 2.5e20, "2.5E20" },
        { 100.0, "100" },
        { 1234.5678, "1234.5678" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ndFloatToStr(c.value), QString::fromLatin1(c.text));
    }
}

TEST(TndConvert, PlainFloatTextHasNoExponentAndReadsBackToTheSameNumber)
{
    // Negative zero loses its sign and still reads back as equal, since -0.0 == 0.0. The sum 0.1 +
    // 0.2 needs seventeen digits, more than ndFloatToStr would write.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        { 0.0, "0" },
        { -0.0, "0" },
        { 600000.0, "600000" },
        { 1234567.89, "1234567.89" },
        { 1e12, "1000000000000" },
        { -0.5, "-0.5" },
        { 123456789012.34, "123456789012.34" },
        { 0.1 + 0.2, "0.30000000000000004" },
        { 0.000005, "0.000005" },
        { 1.5e-7, "0.00000015" },
        { 2.5e20, "250000000000000000000" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = ndPlainFloatText(c.value);
        EXPECT_EQ(text, QString::fromLatin1(c.text));
        EXPECT_FALSE(text.contains(QLatin1Char('e'), Qt::CaseInsensitive));
        // The comparison is exact, and an empty optional equals no number, so a refused text fails
        // here as well. The next line asks the same of Qt's own parser.
        EXPECT_EQ(ndTryStrToFloat(text), c.value);
        EXPECT_EQ(text.toDouble(), c.value);
    }
}

TEST(TndConvert, ParsesNumbersAndRefusesOtherTexts)
{
    EXPECT_EQ(ndTryStrToFloat(u" 12.5 "), 12.5);
    EXPECT_EQ(ndTryStrToFloat(u"-1e3"), -1000.0);
    EXPECT_EQ(ndTryStrToFloat(u".5"), 0.5);
    // A comma is no decimal sign, an exponent needs digits, and a lone point is no number. The
    // words inf and nan are refused although strtod takes them.
    for (const char16_t* bad : { u"", u"abc", u"1,5", u"1e", u"inf", u"nan", u"1.2.3", u"." }) {
        SCOPED_TRACE(QString::fromUtf16(bad).toStdString());
        EXPECT_FALSE(ndTryStrToFloat(bad).has_value());
    }
    EXPECT_EQ(ndTryStrToInt(u" -42"), -42);
    // Both $ and 0x introduce hexadecimal digits: $1F is 1 * 16 + 15 = 31.
    EXPECT_EQ(ndTryStrToInt(u"$1F"), 31);
    EXPECT_EQ(ndTryStrToInt(u"0x10"), 16);
    // One more than the largest 32-bit signed integer; it is refused rather than wrapped to a
    // negative number.
    EXPECT_FALSE(ndTryStrToInt(u"2147483648").has_value());
    EXPECT_FALSE(ndTryStrToInt(u"12.0").has_value());
}

TEST(TndConvert, ConversionErrorsCarryTheSystemTexts)
{
    // Turns a throwing call into its message. A call that does not throw yields "no error", so the
    // comparison fails with a readable text.
    const auto message = [](auto&& call) {
        try {
            call();
        } catch (const EConvertError& e) {
            return e.userMessage();
        }
        return QStringLiteral("no error");
    };
    EXPECT_EQ(message([] { ndStrToInt(QStringLiteral("x1")); }), QStringLiteral("'x1' is not a valid integer value"));
    EXPECT_EQ(message([] { ndStrToFloat(QStringLiteral("abc")); }),
        QStringLiteral("'abc' is not a valid floating point value"));
    EXPECT_EQ(message([] { ndStrToCurr(QStringLiteral("1,5")); }),
        QStringLiteral("'1,5' is not a valid floating point value"));
    EXPECT_EQ(message([] { ndStrToDateTime(QStringLiteral("2026-13-01")); }),
        QStringLiteral("'2026-13-01' is not a valid date and time"));
    EXPECT_EQ(
        message([] { ndStrToBool(QStringLiteral("yes")); }), QStringLiteral("'yes' is not a valid boolean value"));
}

TEST(TndConvert, CurrencyIsExactToFourDecimals)
{
    // The scaled member counts ten-thousandths, so 12.3456 is held as the integer 123456.
    EXPECT_EQ(ndStrToCurr(QStringLiteral("12.3456")).scaled, 123456);
    EXPECT_EQ(ndStrToCurr(QStringLiteral("0.00005")).scaled, 0); // half to even
    // This is 1.5 units and goes to the even 2, while the 0.5 units above go to 0. Rounding half
    // up would give 1 there.
    EXPECT_EQ(ndStrToCurr(QStringLiteral("0.00015")).scaled, 2);
    EXPECT_EQ(ndStrToCurr(QStringLiteral("922337203685477.5807")).scaled, std::numeric_limits<qint64>::max());
    // The limit is the largest qint64 divided by 10000, and this whole number lies just above it.
    EXPECT_FALSE(ndTryStrToCurr(u"922337203685478").has_value());
    EXPECT_EQ(ndCurrToStr(TndCurrency::fromScaled(-123450)), QStringLiteral("-12.345"));
    EXPECT_EQ(ndCurrToStr(TndCurrency::fromScaled(50000)), QStringLiteral("5"));
    EXPECT_EQ(ndTryFloatToCurr(0.1)->scaled, 1000);
}

TEST(TndConvert, RoundsTiesToEven)
{
    EXPECT_EQ(ndRoundHalfEven(2.5), 2);
    EXPECT_EQ(ndRoundHalfEven(3.5), 4);
    // The tie goes to the even neighbour on the negative side too, so the result is -2 and not -3.
    EXPECT_EQ(ndRoundHalfEven(-2.5), -2);
    EXPECT_EQ(ndRoundHalfEven(2.6), 3);
    // Far beyond the range of a 64-bit integer, so there is no result at all.
    EXPECT_FALSE(ndRoundHalfEven(1e30).has_value());
}

TEST(TndConvert, DateTimeTextRoundTrips)
{
    // The number counts days from 1899/12/30, and its fraction is the time of day, so .5 is noon.
    // A whole number prints without a time.
    EXPECT_EQ(ndDateTimeToStr(36526.5), QStringLiteral("2000/01/01 12:00:00"));
    EXPECT_EQ(ndDateTimeToStr(45000), QStringLiteral("2023/03/15"));
    // Below zero the fraction still runs forward within the day: -1.25 is day -1 plus a quarter of
    // a day, so 06:00 on the 29th. Adding it plainly would give 18:00 on the 28th.
    EXPECT_EQ(ndDateTimeToStr(-1.25), QStringLiteral("1899/12/29 06:00:00"));
    EXPECT_EQ(ndStrToDateTime(QStringLiteral("2000/01/01 12:00:00")), 36526.5);
    EXPECT_EQ(ndStrToDateTime(QStringLiteral("2000-1-1")), 36526.0);
    EXPECT_EQ(ndStrToDateTime(QStringLiteral("1899/12/29 06:00")), -1.25);
    // A time without a date falls on day 0: 18 / 24 = 0.75.
    EXPECT_EQ(ndStrToDateTime(QStringLiteral("18:00")), 0.75);
    EXPECT_FALSE(ndTryStrToDateTime(u"2023/02/29").has_value());
}

TEST(TndConvert, VariantEqualityTreatsNullAndNumbersAsTheSystemDoes)
{
    EXPECT_TRUE(ndVariantsEqual(QVariant(), QVariant()));
    EXPECT_FALSE(ndVariantsEqual(QVariant(), QVariant(0)));
    EXPECT_FALSE(ndVariantsEqual(QVariant(QString()), QVariant()));
    EXPECT_TRUE(ndVariantsEqual(QVariant(3), QVariant(3.0)));
    // A text and a number are compared by numeric value, whereas two texts must match exactly,
    // letter case included.
    EXPECT_TRUE(ndVariantsEqual(QVariant(QStringLiteral("3")), QVariant(3)));
    EXPECT_FALSE(ndVariantsEqual(QVariant(QStringLiteral("a")), QVariant(QStringLiteral("A"))));
}

TEST(TndBcd, KeepsThirtyTwoDigitsExactly)
{
    // Sixteen digits on each side of the point; a double would lose the tail.
    const auto big = TndBcd::fromString(u"1234567890123456.7890123456789012");
    ASSERT_TRUE(big.has_value());
    EXPECT_EQ(big->toString(), QStringLiteral("1234567890123456.7890123456789012"));
    EXPECT_EQ(TndBcd::fromString(u"1.50")->toString(), QStringLiteral("1.5"));
    EXPECT_EQ(TndBcd::fromString(u"-2.5E2")->toString(), QStringLiteral("-250"));
    EXPECT_EQ(TndBcd::fromString(u"0.000000000000000000000000000000005")->toString(), QStringLiteral("0"));
    // Excess digits are treated differently by side: 33 whole digits are refused, while the tiny
    // fraction above becomes 0.
    EXPECT_FALSE(TndBcd::fromString(u"123456789012345678901234567890123").has_value());
    EXPECT_FALSE(TndBcd::fromString(u"abc").has_value());
    EXPECT_EQ(TndBcd::fromString(u"2.5")->toInt64(), 2);
    // In ten-thousandths this is 123456.5, a tie that goes to the even 123456.
    EXPECT_EQ(TndBcd::fromString(u"12.34565")->toCurrency()->scaled, 123456);
    EXPECT_LT(TndBcd::fromString(u"-1.5")->compare(*TndBcd::fromString(u"-1.25")), 0);
    // The comparison is numeric; as texts, "10" would come before "9.99999999".
    EXPECT_GT(TndBcd::fromString(u"10")->compare(*TndBcd::fromString(u"9.99999999")), 0);
    EXPECT_DOUBLE_EQ(TndBcd::fromString(u"0.1")->toVariant().toDouble(), 0.1);
}

TEST(TndTextOrder, OrdersTextsByTheirCodePageBytes)
{
    // Chinese characters follow their GBK order (pinyin for level-1 hanzi),
    // not their Unicode order; ASCII comes first and letter case counts.
    const QStringList texts = {
        QStringLiteral("A"),
        QStringLiteral("a"),
        QStringLiteral("啊"),
        QStringLiteral("张"),
        QStringLiteral("赵"),
        QStringLiteral("阿"),
        QStringLiteral("1-2"),
        QStringLiteral("1-10"),
        QStringLiteral("😀"),
        QStringLiteral("é"),
        QStringLiteral(""),
        QStringLiteral("AB"),
    };
    // Runs through all 144 ordered pairs, so each text also meets itself and both directions of a
    // pair are checked. By bytes, "1-10" comes before "1-2".
    for (const QString& a : texts) {
        for (const QString& b : texts) {
            SCOPED_TRACE((a + QStringLiteral(" / ") + b).toStdString());
            const QByteArray ba = ndTextToCodePage(a);
            const QByteArray bb = ndTextToCodePage(b);
            const int expected = ba < bb ? -1 : (bb < ba ? 1 : 0);
            EXPECT_EQ(ndCompareText(a, b), expected);
        }
    }
    EXPECT_LT(ndCompareText(u"阿", u"中"), 0); // a before zhong, as in GBK
    EXPECT_GT(QStringLiteral("阿").compare(QStringLiteral("中")), 0); // Unicode order would invert them
}
