/*
 * Pins the exact text TndFormat returns for floats, currency amounts, decimal strings and day
 * numbers. Floats and dates run through local tables where a pattern and a value lead to one
 * expected string, and the loop traces the pattern so that a failing row can be told apart.
 * Currency and decimal text are checked call by call, at the edges of rounding and range.
 */
#include "dataset/TndFormat.h"
#include "platform/DayNumber.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

// A pattern may hold sections for positive, negative and zero values, split by semicolons. The
// zero section is picked after rounding, and an empty negative section falls back to the first one
// with a minus sign, so -5 gives -5.00. A percent sign does not scale: 12.5 becomes 12.50%, not
// 1250%.
TEST(TndFormat, FormatsFloatsByPattern)
{
    struct Case {
        const char16_t* pattern;
        double value;
        const char16_t* expected;
    } cases[] = {
        { u"0.00", 3.14159, u"3.14" },
        { u"0.00", 2.675, u"2.68" }, // 2.67499999... in binary, 2.675 at fifteen digits
        { u"0.00", 1.005, u"1.01" },
        { u"#,##0.00", 1234567.891, u"1,234,567.89" },
        { u"#,##0.00", -1234.5, u"-1,234.50" },
        { u"#,##0.00", 0.0, u"0.00" },
        { u"#,##0", 999999.5, u"1,000,000" },
        { u"#,##0", 1e20, u"100,000,000,000,000,000,000" },
        { u"0.###", 1.5, u"1.5" },
        { u"0.###", 2.0, u"2" },
        { u"0.###", 1.23456, u"1.235" },
        { u"0.##", 3.5, u"3.5" },
        { u"0.##", 2.0, u"2" },
        { u"0.##", 0.004, u"0" },
        { u"#.##", 0.0, u"" },
        { u"#.##", 0.5, u".5" },
        { u"0", 2.5, u"3" },
        { u"0", -2.5, u"-3" },
        { u"000", 7.0, u"007" },
        { u"0.00", -0.001, u"0.00" }, // no minus sign on a zero
        { u"0.00;(0.00);零", -5.0, u"(5.00)" },
        { u"0.00;(0.00);零", 0.0, u"零" },
        { u"0.00;(0.00);零", 0.001, u"零" }, // zero once rounded
        { u"0.00;;零", -5.0, u"-5.00" },
        { u"0.00E+00", 12345.0, u"1.23E+04" },
        { u"0.00E-00", 0.00012345, u"1.23E-04" },
        { u"0.00E-00", 12345.0, u"1.23E04" },
        { u"0.00元", 5.0, u"5.00元" },
        { u"'#'0", 5.0, u"#5" },
        { u"\"0.0\"0.0", 5.0, u"0.05.0" },
        { u"0.00%", 12.5, u"12.50%" },
    };
    for (const Case& c : cases) {
        const QString pattern = QString::fromUtf16(c.pattern);
        SCOPED_TRACE(pattern.toStdString() + " " + std::to_string(c.value));
        EXPECT_EQ(TndFormat::formatFloat(pattern, c.value), QString::fromUtf16(c.expected));
    }
}

// The integer carries four implied decimals, so 25000 means 2.5.
TEST(TndFormat, FormatsCurrencyAndDecimalsExactly)
{
    EXPECT_EQ(TndFormat::formatCurrency(QStringLiteral("0.00"), 25000), QStringLiteral("2.50"));
    EXPECT_EQ(TndFormat::formatCurrency(QStringLiteral("#,##0.0000"), -123456789), QStringLiteral("-12,345.6789"));
    EXPECT_EQ(TndFormat::formatCurrency(QStringLiteral("0.00"), 12345), QStringLiteral("1.23")); // 1.2345 half up
    // The lowest qint64 has no positive counterpart in its type, so flipping the sign before
    // taking the digits would overflow.
    EXPECT_EQ(TndFormat::formatCurrency(QStringLiteral("#,##0.00"), std::numeric_limits<qint64>::min()),
        QStringLiteral("-922,337,203,685,477.58"));
    // Leading zeros are dropped, and the tie in .785 rounds away from zero to .79.
    EXPECT_EQ(TndFormat::formatDecimalText(QStringLiteral("#,##0.00"), QStringLiteral("-00123456.785")),
        QStringLiteral("-123,456.79"));
    EXPECT_EQ(TndFormat::formatDecimalText(QStringLiteral("0.##"), QStringLiteral("0.000")), QStringLiteral("0"));
}

// The whole part of a value counts days and the fraction is the time of day. For -1.25 the day is
// -1, which is 1899-12-29; rounding down to -2 would land a day too early. Pattern c leaves out
// the time when the fraction is zero.
TEST(TndFormat, FormatsDateTimesByPattern)
{
    const double when = toDayNumber(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 45)));
    const double dateOnly = toDayNumber(QDate(2024, 3, 5));
    struct Case {
        const char16_t* pattern;
        double day;
        const char16_t* expected;
    } cases[] = {
        { u"yyyy-mm-dd", when, u"2024-03-05" },
        { u"yy/m/d", when, u"24/3/5" },
        { u"hh:nn:ss", when, u"14:07:09" },
        { u"hh:mm", when, u"14:07" }, // m after h is minutes
        { u"h:mm am/pm", when, u"2:07 pm" },
        { u"h:mm AM/PM", dateOnly, u"12:00 AM" },
        { u"yyyy'年'm'月'd'日'", when, u"2024年3月5日" },
        { u"s.zzz", when, u"9.045" },
        { u"c", when, u"2024/03/05 14:07:09" },
        { u"c", dateOnly, u"2024/03/05" },
        { u"ddddd t", when, u"2024/03/05 14:07" },
        { u"mmmm", when, u"三月" },
        { u"dddd", when, u"星期二" },
        { u"yyyy-mm-dd", -1.25, u"1899-12-29" },
    };
    for (const Case& c : cases) {
        const QString pattern = QString::fromUtf16(c.pattern);
        SCOPED_TRACE(pattern.toStdString());
        EXPECT_EQ(TndFormat::formatDateTime(pattern, c.day), QString::fromUtf16(c.expected));
    }
}
