#pragma once

#include <QDateTime>

// Dates are stored and computed as day numbers: whole days since 1899-12-30
// plus the time of day as a fraction (2000-01-01 12:00 is 36526.5). Days before
// the epoch count backwards while the fraction stays positive in magnitude
// (-1.25 is 1899-12-29 06:00), as the stored files expect.

double toDayNumber(const QDateTime& dateTime);
double toDayNumber(const QDate& date);
// Local date-time of a day number; invalid for NaN or out-of-range numbers.
QDateTime fromDayNumber(double dayNumber);
