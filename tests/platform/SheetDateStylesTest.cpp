/*
 * Checks how a spreadsheet number comes to be shown as a date. A format code or built-in format
 * number is classed as date, time, both or none, and a serial day count is then written out as
 * text of that kind. The last test joins these steps in a style table, where a style index leads
 * to a format number and so to a kind. A number that gives no date yields nullopt.
 */
#include "platform/SheetDateStyles.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>
#include <limits>

namespace
{

using Kind = SheetDateKind;

TEST(SheetDateStyles, FormatCodesShowDatesByTheirLettersOutsideLiterals)
{
    // Letters inside quotes, after a backslash or in brackets such as [Red] and [DBNum1] do not
    // count, but [h] does. The letter m depends on its company: "mm:ss" is a time, while "mmm"
    // alone is a date.
    const struct {
        const char* code;
        Kind kind;
    } cases[] = {
        { "yyyy-mm-dd", Kind::Date },
        { "YYYY/MM/DD", Kind::Date },
        { "yyyy\"年\"m\"月\"d\"日\"", Kind::Date },
        { "[$-804]yyyy\"年\"m\"月\"", Kind::Date },
        { "mmm", Kind::Date },
        { "yyyy-mm-dd hh:mm:ss", Kind::DateTime },
        { "hh:mm:ss", Kind::Time },
        { "mm:ss", Kind::Time },
        { "[h]", Kind::Time },
        { "General", Kind::None },
        { "0.00", Kind::None },
        { "#,##0.00_);[Red]\\(#,##0.00\\)", Kind::None },
        { "0.00\"m3\"", Kind::None },
        { "0\" days\"", Kind::None },
        { "0.0\\d", Kind::None },
        { "[DBNum1]0", Kind::None },
        { "@", Kind::None },
        { "", Kind::None },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SheetFormatCodeDateKind(QString::fromUtf8(c.code)), c.kind) << c.code;
}

TEST(SheetDateStyles, BuiltInFormatsShowDatesByTheirNumbers)
{
    for (int id : { 14, 15, 16, 17, 27, 31, 36, 50, 57, 58 })
        EXPECT_EQ(SheetBuiltInFormatDateKind(id), Kind::Date) << id;
    for (int id : { 18, 21, 32, 35, 45, 46, 47, 55, 56 })
        EXPECT_EQ(SheetBuiltInFormatDateKind(id), Kind::Time) << id;
    EXPECT_EQ(SheetBuiltInFormatDateKind(22), Kind::DateTime);
    // 13, 23, 37, 44, 48 and 59 sit right beside numbers that do show dates or times, so a range
    // that reaches one too far fails here.
    for (int id : { 0, 1, 2, 4, 10, 11, 13, 23, 37, 44, 48, 49, 59, 164 })
        EXPECT_EQ(SheetBuiltInFormatDateKind(id), Kind::None) << id;
}

TEST(SheetDateStyles, SerialDaysReadAsDatesAndTimes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Day 0 is 1899-12-30, and the fraction is the part of the day: .354166 of 24 hours is 08:30.
    // 45413.9999999 lies about 0.009 s before midnight, so rounding to seconds must carry into the
    // next date. Counting from 1904 shifts serials by 1462 days, hence 43951 + 1462 = 45413.
    const struct {
        double serial;
        Kind kind;
        bool since1904;
        const char* text; // nullptr: no date, the number stays
    } cases[] = {
        { 45413, Kind::Date, false, "2024-05-01" },
        { 45413.75, Kind::Date, false, "2024-05-01" },
        { 45413.354166666664, Kind::DateTime, false, "2024-05-01 08:30:00" },
        { 51330.0 / 86400, Kind::Time, false, "14:15:30" },
        { 45413.9999999, Kind::DateTime, false, "2024-05-02 00:00:00" },
        { 43951, Kind::Date, true, "2024-05-01" },
        { 61, Kind::Date, false, "1900-03-01" },
        { 36585, Kind::Date, false, "2000-02-29" },
        { 36586, Kind::Date, false, "2000-03-01" },
        { 73109, Kind::Date, false, "2100-02-28" },
        { 73110, Kind::Date, false, "2100-03-01" },
        { 0, Kind::Date, false, "1899-12-30" },
        { 2958465, Kind::Date, false, "9999-12-31" },
        { 2958466, Kind::Date, false, nullptr },
        { 2000000000, Kind::Date, false, nullptr },
        { -1, Kind::Date, false, nullptr },
        { nan, Kind::Date, false, nullptr },
        { 45413, Kind::None, false, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.serial << (c.since1904 ? " from 1904" : ""));
        const std::optional<QString> text = SheetDateText(c.serial, c.kind, c.since1904);
        if (c.text)
            EXPECT_EQ(text, QString::fromLatin1(c.text));
        else
            EXPECT_EQ(text, std::nullopt);
    }
}

TEST(SheetDateStyles, AFormatTheWorkbookGivesReplacesTheBuiltInOfItsNumber)
{
    SheetDateStyles styles;
    // A style's index is its place in the order of the AddStyle calls, so format 22 is reached
    // through index 3.
    styles.AddStyle(0); // General
    styles.AddStyle(14); // built-in date
    styles.AddStyle(164); // the workbook's own
    styles.AddStyle(22);
    // The formats arrive after the styles that name them, so AddStyle alone cannot settle a
    // style's kind.
    styles.AddFormat(164, u"yyyy\"年\"m\"月\"d\"日\"");
    styles.AddFormat(22, u"0.00"); // a writer may give any code a built-in number
    EXPECT_EQ(styles.DateText(0, 45413), std::nullopt);
    EXPECT_EQ(styles.DateText(1, 45413), QStringLiteral("2024-05-01"));
    EXPECT_EQ(styles.DateText(2, 45413), QStringLiteral("2024-05-01"));
    EXPECT_EQ(styles.DateText(3, 45413), std::nullopt);
    EXPECT_EQ(styles.DateText(4, 45413), std::nullopt); // no such style
    EXPECT_EQ(styles.DateText(-1, 45413), std::nullopt);
    styles.SetSince1904(true);
    EXPECT_EQ(styles.DateText(1, 43951), QStringLiteral("2024-05-01"));
}

} // namespace
