// Words, number tests and formatting, text splitting and placing of the
// report engine's utility routines.
#include "printcom/template/PrintComUtils.h"
#include "printcom/template/PaperSizes.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace
{

// One row of the rounding table: the text to format, the digits wanted after the point and whether
// trailing zeros fill up to that count, as "1.5" at 3 digits is "1.500" padded and "1.5" unpadded.
struct DecimalsCase {
    const char* text;
    int precision;
    bool pad;
    const char* expected;
};

TEST(FormatDecimals, RoundsHalfAwayFromZeroThroughTheRoundingHelper)
{
    // A carry may run through into the integer part: "0.995" at 2 digits becomes "1.00" and
    // "-2.995" becomes "-3.00". The sign does not change the direction away from zero.
    const DecimalsCase cases[] = {
        { "2.345", 2, true, "2.35" }, { "2.344", 2, true, "2.34" }, { "0.995", 2, true, "1.00" },
        { "-2.995", 2, true, "-3.00" }, { "1.5", 3, true, "1.500" }, { "1.5", 3, false, "1.5" },
        { "2.675", 2, true, "2.68" }, // a decimal half a double holds below the half
        { "2.5", 0, true, "3" }, // the tender's amounts round half away from zero too
        { "-0.001", 2, true, "0.00" }, // never "-0.00"
        { "1.2e-7", 2, false, "0" }, { "1e3", 1, true, "1000.0" }, { "12", 2, false, "12" },
        { "合计", 2, true, "合计" }, // no number: unchanged
        { "3.14159", -1, true, "3.14159" }, // negative precision: unchanged
    };
    for (const DecimalsCase& c : cases) {
        // All rows share one assertion, so the trace is what tells which row failed.
        SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.precision));
        EXPECT_EQ(FormatDecimals(QString::fromUtf8(c.text), c.precision, c.pad), QString::fromUtf8(c.expected));
    }
}

TEST(GroupThousands, InsertsTheSeparatorIntoTheIntegerPartOnly)
{
    // Digits are counted in threes from the point to the left: 1234567 becomes 1,234,567, while
    // the sign and ".89" stay outside the grouping.
    EXPECT_EQ(GroupThousands(QStringLiteral("-1234567.89"), QStringLiteral(",")), QStringLiteral("-1,234,567.89"));
    EXPECT_EQ(GroupThousands(QStringLiteral("123"), QStringLiteral(",")), QStringLiteral("123"));
    // Six digits fill two groups exactly. The minus must not count as a digit, or a separator
    // would follow it directly: "-,123,456".
    EXPECT_EQ(GroupThousands(QStringLiteral("-123456"), QStringLiteral(",")), QStringLiteral("-123,456"));
    // The four decimals stay in one run, whatever the separator is.
    EXPECT_EQ(GroupThousands(QStringLiteral("1234.5678"), QStringLiteral(" ")), QStringLiteral("1 234.5678"));
    EXPECT_EQ(GroupThousands(QStringLiteral("1234"), QString()), QStringLiteral("1234"));
    // Text that is no number comes back as it was, so words in a figure column survive.
    EXPECT_EQ(GroupThousands(QStringLiteral("12a34"), QStringLiteral(",")), QStringLiteral("12a34"));
}

TEST(RoundEven, TakesHalvesToTheEvenNeighbour)
{
    // 2.5 lies equally far from 2 and 3 and goes to the even 2, while FormatDecimals gives "3" for
    // the same value. The two roundings cannot be swapped for each other.
    EXPECT_EQ(RoundEven(2.5), 2);
    EXPECT_EQ(RoundEven(3.5), 4);
    EXPECT_EQ(RoundEven(-2.5), -2);
    EXPECT_EQ(RoundEven(0.5), 0);
    // Only exact halves follow the even rule; 1122.52 simply goes to the nearer 1123.
    EXPECT_EQ(RoundEven(1122.52), 1123);
    // A value beyond the range of int stops at its maximum. A plain cast of such a double would be
    // undefined behaviour.
    EXPECT_EQ(RoundEven(1e12), std::numeric_limits<int>::max());
}

TEST(TemplateWords, YesAlignmentUnitsAndColours)
{
    for (const char* yes : { "是", "正确", "确定", "y", "Yes", "T", "true" })
        EXPECT_TRUE(YesWord(QString::fromUtf8(yes))) << yes;
    // Neither "1" nor a word with a trailing space counts as yes: the text is not trimmed before
    // it is compared.
    for (const char* no : { "否", "F", "", "1", "TRUE " })
        EXPECT_FALSE(YesWord(QString::fromUtf8(no))) << no;
    // The codes run row by row over a 3 by 3 grid, row * 3 + column: bottom centre is 2 * 3 + 1 =
    // 7, bottom right 8 and the centre 4. Code 9 stands for the whole area.
    EXPECT_EQ(AlignCode(QStringLiteral("下")), 7);
    EXPECT_EQ(AlignCode(QStringLiteral("上")), 1);
    EXPECT_EQ(AlignCode(QStringLiteral("右下")), 8);
    EXPECT_EQ(AlignCode(QStringLiteral("居中")), 4);
    EXPECT_EQ(AlignWord(0), QStringLiteral("左上"));
    EXPECT_EQ(AlignWord(9), QStringLiteral("全部"));
    // A code outside the grid reads as the centre, the same fallback PlaceInRect uses.
    EXPECT_EQ(AlignWord(12), QStringLiteral("中"));
    // Factors are pixels per unit at 96 pixels to the inch, so a centimetre is 96 / 2.54, about
    // 37.8 pixels.
    EXPECT_DOUBLE_EQ(UnitFactor(QStringLiteral("cm")), 96 / 2.54);
    EXPECT_DOUBLE_EQ(UnitFactor(QStringLiteral("英寸")), 96);
    EXPECT_DOUBLE_EQ(UnitFactor(QStringLiteral("象素点")), 1);
    EXPECT_DOUBLE_EQ(UnitFactor(QStringLiteral("毫米")), 1);
    // The ratio tells how many of the second unit make one of the first: 96 / (96 / 2.54) = 2.54
    // centimetres to the inch.
    EXPECT_DOUBLE_EQ(UnitRatio(QStringLiteral("INCH"), QStringLiteral("厘米")), 2.54);
    // Colour values are 0x00BBGGRR: 255 is red, 0xFF0000 blue.
    EXPECT_EQ(ColorWord(255), QStringLiteral("RED"));
    EXPECT_EQ(ColorWord(0xFF0000), QStringLiteral("BLUE"));
    // Red and green are full and blue is zero, which mixes to yellow.
    EXPECT_EQ(ColorWord(0x00FFFF), QStringLiteral("YELLOW"));
    // A colour without a word of its own falls back to black.
    EXPECT_EQ(ColorWord(12345), QStringLiteral("BLACK"));
    // The first argument selects how the value is written: 6 gives the word for a bool, 4 and 5
    // give a real in plain decimals, and the unknown 42 further down gives empty text.
    EXPECT_EQ(ValueToText(6, true), QStringLiteral("TRUE"));
    EXPECT_EQ(ValueToText(5, 2.5), QStringLiteral("2.5"));
    // Whole and tiny reals never print in exponent form on a report.
    EXPECT_EQ(ValueToText(5, 8000000.0), QStringLiteral("8000000"));
    EXPECT_EQ(ValueToText(4, 1.0e15), QStringLiteral("1000000000000000"));
    EXPECT_EQ(ValueToText(5, -2.5e-7), QStringLiteral("-0.00000025"));
    EXPECT_EQ(ValueToText(5, 0.1), QStringLiteral("0.1"));
    // A QVariant that holds a float must print like one that holds a double; 1.5e7 is exact in
    // both.
    EXPECT_EQ(ValueToText(5, QVariant(float(1.5e7))), QStringLiteral("15000000"));
    EXPECT_EQ(ValueToText(4, -12000000.0), QStringLiteral("-12000000"));
    EXPECT_EQ(ValueToText(5, 0.000001), QStringLiteral("0.000001"));
    EXPECT_EQ(ValueToText(42, 1), QString());
}

// A real shown without a format: the shortest text of the value at the 15
// significant digits a double holds, never the noise of binary fractions.
TEST(TemplateWords, RealsWithoutAFormatPrintTheirShortestText)
{
    // The values are computed so that they carry real binary error: 0.1 + 0.2 is
    // 0.30000000000000004 and 4.35 * 100 is 434.99999999999994. Rounding to 15 digits gives 0.3
    // and 435.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        { 0.1 + 0.2, "0.3" },
        { 1.1 * 3, "3.3" },
        { 0.7 + 0.1, "0.8" },
        { 4.35 * 100, "435" },
        { 100.0 / 3, "33.3333333333333" },
        { 2.0 / 3, "0.666666666666667" },
        { 123456789.125, "123456789.125" },
        { 1234567.8 - 0.8, "1234567" },
        { -(0.1 + 0.2), "-0.3" },
        { 1.0e16, "10000000000000000" },
        { 1.0e-7, "0.0000001" },
        { 0.0, "0" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ValueToText(5, c.value), QString::fromUtf8(c.text));
        // and the text reads back to the value within its 15 digits
        EXPECT_NEAR(ValueToText(5, c.value).toDouble(), c.value, std::abs(c.value) * 1e-14);
    }
}

TEST(TemplateWords, NumberTexts)
{
    // Spaces are ignored wherever they stand, and digits may be missing on one side of the point.
    for (const char* number : { "12", "-3.5", "1e5", "2.5E-3", " 1 000 ", "-.5", "7." })
        EXPECT_TRUE(IsNumberText(QString::fromUtf8(number))) << number;
    // A sign may stand only at the start or right after the e, and an exponent needs digits on
    // both sides of the e.
    for (const char* text : { "", "-", "1e", "e5", "1-2", "1.2.3", "1e-", "12a", "--1" })
        EXPECT_FALSE(IsNumberText(QString::fromUtf8(text))) << text;
    EXPECT_TRUE(IsIntegerText(QStringLiteral("-12")));
    // The text is judged, not the value: "1.0" is whole but has a point.
    EXPECT_FALSE(IsIntegerText(QStringLiteral("1.0")));
    EXPECT_FALSE(IsIntegerText(QStringLiteral("-")));
    // This test is for figures as people write them, with thousands commas, a percent sign or a
    // fraction bar.
    for (const char* text : { "12,345.60", "50%", "-3", "1/2" })
        EXPECT_TRUE(LooksNumeric(QString::fromUtf8(text))) << text;
    for (const char* text : { "3-4", "合计", "", "  " })
        EXPECT_FALSE(LooksNumeric(QString::fromUtf8(text))) << text;
    // Commas inside the brackets belong to the inner call, so the arguments are a, f(b,c) and d.
    EXPECT_EQ(CountArgs(QStringLiteral("a,f(b,c),d")), 3);
    EXPECT_EQ(CountArgs(QString()), 0);
}

TEST(TextSplitting, SplitTextAndBrackets)
{
    // The empty part between two separators is kept, so later parts keep their positions.
    EXPECT_EQ(SplitText(QStringLiteral("a|b||c"), QLatin1Char('|')),
        (QStringList { QStringLiteral("a"), QStringLiteral("b"), QString(), QStringLiteral("c") }));
    // Line breaks split as well as the separator. Either order of the pair counts as one break;
    // otherwise empty parts would appear between the lines.
    EXPECT_EQ(SplitText(QStringLiteral("a\r\nb\n\rc"), QLatin1Char('|')),
        (QStringList { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }));
    // Empty text yields one empty part rather than an empty list.
    EXPECT_EQ(SplitText(QString(), QLatin1Char('|')), QStringList { QString() });

    QStringList parts;
    // The brackets are taken off, but the ^ inside a group is left for the caller to split.
    EXPECT_TRUE(SplitBrackets(QStringLiteral("[名称^金额][ID^3][对齐^右]"), parts));
    EXPECT_EQ(parts, (QStringList { QStringLiteral("名称^金额"), QStringLiteral("ID^3"), QStringLiteral("对齐^右") }));
    // One unclosed group fails the whole text, even though the group before it is complete.
    EXPECT_FALSE(SplitBrackets(QStringLiteral("[名称^金额][ID^3"), parts));
    EXPECT_FALSE(SplitBrackets(QStringLiteral("名称^金额"), parts));
    EXPECT_FALSE(SplitBrackets(QStringLiteral("[a]]]"), parts));
    EXPECT_FALSE(SplitBrackets(QString(), parts));
    // A long run of unbalanced brackets is read once, in linear time.
    EXPECT_FALSE(SplitBrackets(QString(200000, QLatin1Char('[')), parts));

    QString text = QStringLiteral("a-b-c");
    // The text is changed in place and the result tells whether anything was found, so the same
    // call returns false once no "-" is left.
    EXPECT_TRUE(ReplaceAll(text, QStringLiteral("-"), QStringLiteral("+")));
    EXPECT_EQ(text, QStringLiteral("a+b+c"));
    EXPECT_FALSE(ReplaceAll(text, QStringLiteral("-"), QStringLiteral("+")));
    DeleteAll(text, QStringLiteral("+"));
    EXPECT_EQ(text, QStringLiteral("abc"));
}

TEST(PlaceInRect, KeepsTheSizeAndAlignsInside)
{
    const TPixelRect outer { 0, 0, 100, 50 };
    const TPixelRect inner { 0, 0, 20, 10 };
    EXPECT_EQ(PlaceInRect(0, outer, inner), (TPixelRect { 0, 0, 20, 10 }));
    // Centred, the left edge is (100 - 20) / 2 = 40 and the top edge (50 - 10) / 2 = 20.
    EXPECT_EQ(PlaceInRect(4, outer, inner), (TPixelRect { 40, 20, 60, 30 }));
    EXPECT_EQ(PlaceInRect(8, outer, inner), (TPixelRect { 80, 40, 100, 50 }));
    // Code 9 is the exception to keeping the size: the result is the outer rectangle itself.
    EXPECT_EQ(PlaceInRect(9, outer, inner), outer);
    // Off the origin; codes out of 0..9 centre both ways.
    const TPixelRect moved { 10, 5, 110, 55 };
    // Right alignment counts back from the outer right edge, 110 - 20 = 90, and the top stays at
    // the outer 5.
    EXPECT_EQ(PlaceInRect(2, moved, inner), (TPixelRect { 90, 5, 110, 15 }));
    EXPECT_EQ(PlaceInRect(6, moved, inner), (TPixelRect { 10, 45, 30, 55 }));
    EXPECT_EQ(PlaceInRect(-1, moved, inner), (TPixelRect { 50, 25, 70, 35 }));
    EXPECT_EQ(PlaceInRect(12, moved, inner), (TPixelRect { 50, 25, 70, 35 }));
    EXPECT_EQ(SortUnique({ 5, 1, 5, 3, 1 }), (QList<int> { 1, 3, 5 }));
}

TEST(PaperNames, AreNormalisedAsDriversWriteThem)
{
    // The name ends at the first space, bracket or full-width comma after it; a leading "ISO" is
    // dropped and letters are raised to capitals.
    EXPECT_EQ(NormalizePaperName(QStringLiteral("A4 210 x 297 mm")), QStringLiteral("A4"));
    EXPECT_EQ(NormalizePaperName(QStringLiteral("ISO B5")), QStringLiteral("B5"));
    EXPECT_EQ(NormalizePaperName(QStringLiteral("a3(297x420)")), QStringLiteral("A3"));
    EXPECT_EQ(NormalizePaperName(QStringLiteral("Letter，美国")), QStringLiteral("LETTER"));
    // An unknown paper has no size at all, so callers must test the optional before they use it.
    EXPECT_FALSE(PaperSizeCm(QStringLiteral("B0")).has_value());
}

TEST(DefaultPrinter, IsKeptInTheProgramsReportSettings)
{
    // This check needs settings in which no printer has been saved yet, so it must come before the
    // set.
    EXPECT_EQ(DefaultPrinter(), QString());
    SetDefaultPrinter(QStringLiteral("财务室打印机"));
    EXPECT_EQ(DefaultPrinter(), QStringLiteral("财务室打印机"));
}

} // namespace
