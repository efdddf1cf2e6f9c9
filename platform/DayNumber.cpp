/*
 * Converts between Qt dates and day numbers by splitting them into whole days from the epoch and a
 * fraction of a day.
 */
#include "platform/DayNumber.h"

#include <cmath>

namespace
{
const QDate kEpoch(1899, 12, 30);
constexpr double kMillisecondsPerDay = 86400000.0;
constexpr double kMaxDays = 2958466.0; // 9999-12-31 + 1
} // namespace

double toDayNumber(const QDate& date)
{
    return static_cast<double>(kEpoch.daysTo(date));
}

double toDayNumber(const QDateTime& dateTime)
{
    const double days = toDayNumber(dateTime.date());
    const double fraction = dateTime.time().msecsSinceStartOfDay() / kMillisecondsPerDay;
    // Before the epoch the time is subtracted, to grow the magnitude: 1899-12-28 18:00 is -2 -
    // 0.75 = -2.75.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime fromDayNumber(double dayNumber)
{
    // Must precede the integer conversions below, which are undefined for NaN or values beyond the
    // integer's range.
    if (!std::isfinite(dayNumber) || std::fabs(dayNumber) > kMaxDays)
        return {};
    const double whole = std::trunc(dayNumber);
    const double fraction = std::fabs(dayNumber - whole);
    qint64 ms = std::llround(fraction * kMillisecondsPerDay);
    qint64 days = static_cast<qint64>(whole);
    if (ms >= static_cast<qint64>(kMillisecondsPerDay)) { // rounding reached the next day
        ms = 0;
        days += dayNumber < 0 ? -1 : 1;
    }
    return QDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}
