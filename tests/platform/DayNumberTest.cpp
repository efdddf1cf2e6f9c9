/*
 * Checks the conversion between QDateTime and a day count held in a double, in both directions;
 * day 0 is midnight on 30 December 1899 and the fraction is the time of day.
 */
#include "platform/DayNumber.h"

#include <gtest/gtest.h>

// Before day 0 the fraction still counts forward from midnight: 06:00 on 29 December 1899 is day
// -1 with .25 written after it, -1.25, and not -0.75.
TEST(DayNumber, KnownValues)
{
    struct Case {
        QDateTime when;
        double day;
    } cases[] = {
        { QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0 },
        { QDateTime(QDate(2000, 1, 1), QTime(12, 0)), 36526.5 },
        { QDateTime(QDate(1900, 1, 1), QTime(6, 0)), 2.25 },
        { QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25 },
        { QDateTime(QDate(2026, 12, 14), QTime(18, 0)), 46370.75 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when.toString(Qt::ISODate).toStdString());
        EXPECT_DOUBLE_EQ(toDayNumber(c.when), c.day);
        EXPECT_EQ(fromDayNumber(c.day), c.when);
    }
}

TEST(DayNumber, RoundTripsToTheMillisecondAndRejectsNonsense)
{
    // The last millisecond of a leap day: rounding up by one millisecond would land on 1 March.
    const QDateTime t(QDate(2024, 2, 29), QTime(23, 59, 59, 999));
    EXPECT_EQ(fromDayNumber(toDayNumber(t)), t);
    EXPECT_FALSE(fromDayNumber(std::nan("")).isValid());
    EXPECT_FALSE(fromDayNumber(1e12).isValid());
}
