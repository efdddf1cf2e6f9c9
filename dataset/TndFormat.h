#pragma once

#include <QString>
#include <QtGlobal>

// Display and edit texts of numbers and dates by format patterns.
//
// Number patterns: "0" a digit that always shows, "#" a digit that shows only
// when significant, "." the decimal point (shown only when decimals follow),
// "," anywhere before it turns on thousands grouping, "E+00"/"E-00" scientific
// notation, text in single or double quotes as is, any other character as is.
// Up to three sections separated by ";": positive;negative;zero. An empty or
// missing negative section uses the positive one with a leading minus; an
// empty or missing zero section uses the section of the sign. Values round
// half away from zero at the last decimal the pattern allows, after taking the
// double to 15 significant digits.
//
// Date-time patterns: d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes after
// h or hh), yy yyyy, h hh, n nn, s ss, z zzz, t tt, c, am/pm a/p ampm, "/" the
// date separator, ":" the time separator, quoted text as is.
class TndFormat
{
public:
    static QString formatFloat(const QString& pattern, double value);
    // A currency amount held as the value times 10000, formatted exactly.
    static QString formatCurrency(const QString& pattern, qint64 scaled);
    // A decimal number given as text ("-123.4567"); used for exact decimals.
    static QString formatDecimalText(const QString& pattern, const QString& decimal);
    // dayNumber: days since 1899-12-30, the fraction being the time of day.
    static QString formatDateTime(const QString& pattern, double dayNumber);

    // The system's text settings that the patterns refer to.
    static QChar decimalSeparator() { return QLatin1Char('.'); }
    static QChar thousandSeparator() { return QLatin1Char(','); }
    static QChar dateSeparator() { return QLatin1Char('/'); }
    static QChar timeSeparator() { return QLatin1Char(':'); }
    static QString shortDateFormat() { return QStringLiteral("yyyy/mm/dd"); }
    static QString longDateFormat() { return QStringLiteral("yyyy'年'm'月'd'日'"); }
    static QString shortTimeFormat() { return QStringLiteral("hh:nn"); }
    static QString longTimeFormat() { return QStringLiteral("hh:nn:ss"); }
};
