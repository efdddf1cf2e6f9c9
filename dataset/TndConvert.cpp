/*
 * Converts between text, numbers, currency amounts, day numbers and booleans, and brings variants
 * of mixed types to text, to a double or to a yes/no on equality. Text is read by the Try
 * functions, which return nothing for unusable input; the throwing functions call them and raise
 * EConvertError with the rejected text quoted. Day numbers count days from 1899-12-30 with the
 * time of day as a fraction, and pass through one split and one join helper that must stay mirror
 * images. The variant functions dispatch on the stored type and reuse the same converters, so a
 * value reads alike from a variant or directly. No state is shared between calls.
 */
#include "dataset/TndConvert.h"

#include "dataset/TndBcd.h"
#include "platform/DayNumber.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <charconv>
#include <cmath>
#include <limits>

namespace
{

constexpr qint64 kMsPerDay = 86400000;
const QDate kEpoch(1899, 12, 30);

QString quoted(const QString& text, const char* tail)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'') + QLatin1String(tail);
}

bool isDigit(QChar c)
{
    // ASCII digits only: the callers cast the character to char or subtract '0', which would give
    // nonsense for the digits of other scripts that QChar::isDigit accepts.
    return c >= u'0' && c <= u'9';
}

// Checks the float syntax and copies it as Latin-1 without a leading '+'.
bool floatSyntax(QStringView text, QByteArray& out)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    out.clear();
    // std::from_chars refuses a leading '+', so the sign is skipped here while '-' is copied.
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            out += '-';
        ++i;
    }
    int digits = 0;
    while (i < n && isDigit(text[i])) {
        out += static_cast<char>(text[i++].unicode());
        ++digits;
    }
    if (i < n && text[i] == u'.') {
        out += '.';
        ++i;
        while (i < n && isDigit(text[i])) {
            out += static_cast<char>(text[i++].unicode());
            ++digits;
        }
    }
    // Digits are counted on both sides of the point, so "5." and ".5" pass while "." and a lone
    // sign do not.
    if (digits == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        out += 'e';
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            out += static_cast<char>(text[i++].unicode());
        int expDigits = 0;
        while (i < n && isDigit(text[i])) {
            out += static_cast<char>(text[i++].unicode());
            ++expDigits;
        }
        // Without this check "1e" would pass, because from_chars reads the 1 and stops before the
        // exponent.
        if (expDigits == 0)
            return false;
    }
    // Trailing characters fail here. ndTryStrToFloat relies on that, as it does not look at where
    // from_chars stopped.
    return i == n;
}

struct DayParts {
    qint64 days = 0;
    qint64 ms = 0; // time of day
};

// The fraction counts forward from midnight for negative numbers too: -1.25 gives day -1 and
// 21600000 ms, which is 06:00 on 1899-12-29, not 18:00 on the day before.
DayParts splitDayNumber(double dayNumber)
{
    const double whole = std::trunc(dayNumber);
    qint64 ms = std::llround(std::fabs(dayNumber - whole) * kMsPerDay);
    qint64 days = static_cast<qint64>(whole);
    // Rounding to milliseconds can fill up the whole day: 1.9999999999 has a fraction of
    // 86399999.99 ms, which rounds to 86400000 and becomes day 2 at 0 ms. QTime could not hold the
    // unrounded 24:00.
    if (ms >= kMsPerDay) {
        ms = 0;
        days += dayNumber < 0 ? -1 : 1;
    }
    return { days, ms };
}

// Inverse of splitDayNumber: the time moves the number away from zero on negative days, so day -1
// at 06:00 gives -1.25. On day 0 the fraction is positive.
double joinDayNumber(qint64 days, qint64 ms)
{
    const double fraction = static_cast<double>(ms) / kMsPerDay;
    return days >= 0 ? days + fraction : days - fraction;
}

// Reads up to maxDigits digits; nothing when there is none.
std::optional<int> readNumber(QStringView text, qsizetype& i, int maxDigits)
{
    int value = 0;
    int count = 0;
    // Further digits stay unread and make the caller's check for a separator or the end fail:
    // "123:00" reads 12 and then meets '3' instead of ':'. With the limits of 2 to 4 digits used
    // here the value cannot overflow.
    while (i < text.size() && isDigit(text[i]) && count < maxDigits) {
        value = value * 10 + (text[i].unicode() - '0');
        ++i;
        ++count;
    }
    if (count == 0)
        return std::nullopt;
    return value;
}

// Reads h:m, h:m:s or h:m:s.z and returns milliseconds since midnight. Each of the first three
// parts takes one or two digits, and a fraction is accepted only after seconds.
std::optional<qint64> parseTime(QStringView text)
{
    qsizetype i = 0;
    const auto hour = readNumber(text, i, 2);
    if (!hour || i >= text.size() || text[i] != u':')
        return std::nullopt;
    ++i;
    const auto minute = readNumber(text, i, 2);
    if (!minute)
        return std::nullopt;
    int second = 0;
    int ms = 0;
    if (i < text.size() && text[i] == u':') {
        ++i;
        const auto s = readNumber(text, i, 2);
        if (!s)
            return std::nullopt;
        second = *s;
        if (i < text.size() && text[i] == u'.') {
            ++i;
            const qsizetype start = i;
            const auto z = readNumber(text, i, 3);
            if (!z)
                return std::nullopt;
            ms = *z;
            // The digits are a decimal fraction, so missing places are filled with zeros: ".5"
            // reads as 5 and becomes 500 ms, ".05" becomes 50 ms.
            for (qsizetype k = i - start; k < 3; ++k)
                ms *= 10;
        }
    }
    if (i != text.size() || *hour > 23 || *minute > 59 || second > 59)
        return std::nullopt;
    return ((*hour * 60 + *minute) * 60 + second) * 1000LL + ms;
}

// Reads year, month and day in that order, with the same separator in both places: "2024-1/5" is
// rejected.
std::optional<QDate> parseDate(QStringView text)
{
    qsizetype i = 0;
    const auto year = readNumber(text, i, 4);
    if (!year || i >= text.size())
        return std::nullopt;
    const QChar separator = text[i];
    if (separator != u'/' && separator != u'-' && separator != u'.')
        return std::nullopt;
    // Taken before the separator is skipped, so it counts the digits of the year alone.
    const qsizetype yearDigits = i;
    ++i;
    const auto month = readNumber(text, i, 2);
    if (!month || i >= text.size() || text[i] != separator)
        return std::nullopt;
    ++i;
    const auto day = readNumber(text, i, 2);
    if (!day || i != text.size())
        return std::nullopt;
    int y = *year;
    // The number of digits decides, not the value: "49" becomes 2049 and "50" becomes 1950, while
    // "0050" stays year 50.
    if (yearDigits <= 2)
        y += y < 50 ? 2000 : 1900;
    const QDate date(y, *month, *day);
    // Catches what the digit limits let through, such as month 13 or 30 February.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace

QString ndInvalidIntegerText(const QString& text)
{
    return quoted(text, " is not a valid integer value");
}
QString ndInvalidFloatText(const QString& text)
{
    return quoted(text, " is not a valid floating point value");
}
QString ndInvalidDateTimeText(const QString& text)
{
    return quoted(text, " is not a valid date and time");
}
QString ndInvalidBooleanText(const QString& text)
{
    return quoted(text, " is not a valid boolean value");
}

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Infinities, NaN and results outside
// qint64 give nothing.
std::optional<qint64> ndRoundHalfEven(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double rounded = std::nearbyint(value); // the default mode rounds ties to even
    // The bounds are -2^63 and 2^63, both exact as doubles. The upper one is excluded because the
    // largest qint64, 2^63 - 1, has no double of its own; casting a value outside the range would
    // be undefined.
    if (rounded < -9223372036854775808.0 || rounded >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(rounded);
}

// Text for display, to 15 significant digits: 0.1 + 0.2 gives "0.3". Small and large magnitudes
// get an exponent, so 1e15 gives "1E15". The text need not read back as the same double;
// ndPlainFloatText serves that need.
QString ndFloatToStr(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Catches negative zero too, which to_chars would write as "-0".
    if (value == 0)
        return QStringLiteral("0");
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    // to_chars writes a sign and at least two exponent digits. Both are reduced here: "1e+20"
    // becomes "1E20" and "1.5e-07" becomes "1.5E-7".
    if (e >= 0) {
        QString exponent = text.mid(e + 1);
        const bool negative = exponent.startsWith(QLatin1Char('-'));
        if (exponent.startsWith(QLatin1Char('+')) || negative)
            exponent.remove(0, 1);
        while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
            exponent.remove(0, 1);
        text = text.left(e) + QLatin1Char('E') + (negative ? QStringLiteral("-") : QString()) + exponent;
    }
    return text;
}

// Unlike ndFloatToStr this keeps every digit needed to read the same double back and uses no
// exponent: 0.1 + 0.2 gives "0.30000000000000004".
QString ndPlainFloatText(double value)
{
    if (!std::isfinite(value))
        return ndFloatToStr(value);
    if (value == 0)
        return QStringLiteral("0"); // also -0
    // Fixed notation without a precision is the shortest that round-trips;
    // 1e308 needs 309 digits.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

std::optional<double> ndTryStrToFloat(QStringView text)
{
    QByteArray latin;
    // The syntax check also keeps out "inf" and "nan", which from_chars would accept.
    if (!floatSyntax(text.trimmed(), latin))
        return std::nullopt;
    double value = 0;
    const auto result = std::from_chars(latin.constData(), latin.constData() + latin.size(), value);
    // A number too large for a double, such as "1e400", is reported as out of range and gives
    // nothing, not infinity.
    if (result.ec != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double ndStrToFloat(const QString& text)
{
    if (const auto value = ndTryStrToFloat(text))
        return *value;
    throw EConvertError(ndInvalidFloatText(text));
}

// Accepts blanks around the number, a sign, and hexadecimal after '$' or "0x"; the sign comes
// before the prefix, so "-$10" is -16. The digits are gathered unsigned and the sign is applied
// last, so that the smallest qint64 can be read.
std::optional<qint64> ndTryStrToInt64(QStringView text)
{
    text = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // A sign or a prefix without digits is no number.
    if (i >= text.size())
        return std::nullopt;
    quint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return std::nullopt;
        // Tested before multiplying, since unsigned arithmetic would wrap around silently. In base
        // 10, 1844674407370955161 may still take a 5 but not a 6.
        if (magnitude > (std::numeric_limits<quint64>::max() - digit) / base)
            return std::nullopt;
        magnitude = magnitude * base + digit;
    }
    if (negative) {
        if (magnitude > 9223372036854775808ULL)
            return std::nullopt;
        // 2^63 has no positive qint64 to negate, so the minimum is returned directly.
        return magnitude == 9223372036854775808ULL ? std::numeric_limits<qint64>::min()
                                                   : -static_cast<qint64>(magnitude);
    }
    // Hexadecimal is read as a magnitude, not as a bit pattern: "$FFFFFFFFFFFFFFFF" gives nothing,
    // not -1.
    if (magnitude > static_cast<quint64>(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return static_cast<qint64>(magnitude);
}

std::optional<qint32> ndTryStrToInt(QStringView text)
{
    const auto value = ndTryStrToInt64(text);
    if (!value || *value < std::numeric_limits<qint32>::min() || *value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(*value);
}

qint32 ndStrToInt(const QString& text)
{
    if (const auto value = ndTryStrToInt(text))
        return *value;
    throw EConvertError(ndInvalidIntegerText(text));
}

QString ndCurrToStr(TndCurrency value)
{
    return TndBcd::fromCurrency(value).toString();
}

// Goes through the exact decimal so that rounding to four decimals sees the digits as written:
// "1.00005" is a true tie and gives 1, whereas a double holds only a neighbour of it.
std::optional<TndCurrency> ndTryStrToCurr(QStringView text)
{
    QByteArray latin;
    // Only the verdict is used, not the copied text. Once the syntax is known to be good, a
    // failure of TndBcd::fromString means a number that is too large.
    if (!floatSyntax(text.trimmed(), latin))
        return std::nullopt;
    const auto bcd = TndBcd::fromString(text);
    if (!bcd) {
        // Beyond the 32 digits of the exact decimal: go through a double.
        const auto value = ndTryStrToFloat(text);
        return value ? ndTryFloatToCurr(*value) : std::nullopt;
    }
    return bcd->toCurrency();
}

TndCurrency ndStrToCurr(const QString& text)
{
    if (const auto value = ndTryStrToCurr(text))
        return *value;
    throw EConvertError(ndInvalidFloatText(text));
}

// The product is rounded, not cut off, and ndRoundHalfEven also turns away NaN and products that
// overflow.
std::optional<TndCurrency> ndTryFloatToCurr(double value)
{
    const auto scaled = ndRoundHalfEven(value * TndCurrency::kScale);
    if (!scaled)
        return std::nullopt;
    return TndCurrency::fromScaled(*scaled);
}

QString ndDateTimeToStr(double dayNumber)
{
    // Numbers outside this range, infinities and NaN are written as plain numbers. The test also
    // keeps the cast to qint64 in splitDayNumber within range.
    if (!std::isfinite(dayNumber) || std::fabs(dayNumber) > 2958466.0)
        return ndFloatToStr(dayNumber);
    const DayParts parts = splitDayNumber(dayNumber);
    QString text = kEpoch.addDays(parts.days).toString(QStringLiteral("yyyy/MM/dd"));
    const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(parts.ms));
    // Midnight is left out: 2 gives "1900/01/01" and 2.25 gives "1900/01/01 06:00:00".
    // Milliseconds are not written, so a time within the first second of the day also shows the
    // date alone.
    if (time.hour() != 0 || time.minute() != 0 || time.second() != 0)
        text += QLatin1Char(' ') + time.toString(QStringLiteral("hh:mm:ss"));
    return text;
}

// Takes a date, a time, or a date and a time parted by a blank: "1900/01/01 06:00" gives 2 + 0.25.
std::optional<double> ndTryStrToDateTime(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const qsizetype blank = text.indexOf(u' ');
    QStringView datePart = blank < 0 ? text : text.left(blank);
    QStringView timePart = blank < 0 ? QStringView() : text.mid(blank + 1).trimmed();
    // A single piece with a colon is a time; its day stays 0, so "06:00" gives 0.25.
    if (blank < 0 && datePart.contains(u':')) {
        timePart = datePart;
        datePart = QStringView();
    }
    qint64 days = 0;
    if (!datePart.isEmpty()) {
        const auto date = parseDate(datePart);
        if (!date)
            return std::nullopt;
        days = kEpoch.daysTo(*date);
    }
    qint64 ms = 0;
    if (!timePart.isEmpty()) {
        const auto time = parseTime(timePart);
        if (!time)
            return std::nullopt;
        ms = *time;
    }
    return joinDayNumber(days, ms);
}

double ndStrToDateTime(const QString& text)
{
    if (const auto value = ndTryStrToDateTime(text))
        return *value;
    throw EConvertError(ndInvalidDateTimeText(text));
}

QString ndBoolToStr(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

std::optional<bool> ndTryStrToBool(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    // Any number counts as a boolean: "0" and "0.0" are false, "-2" is true.
    if (const auto number = ndTryStrToFloat(trimmed))
        return *number != 0;
    return std::nullopt;
}

bool ndStrToBool(const QString& text)
{
    if (const auto value = ndTryStrToBool(text))
        return *value;
    throw EConvertError(ndInvalidBooleanText(text));
}

// Looks at the stored type, not the value. Bool is not among the integers here; ndIsNumericVariant
// adds it.
bool ndIsIntegerVariant(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool ndIsBcdVariant(const QVariant& value)
{
    // The id of a type declared with Q_DECLARE_METATYPE is assigned at run time and cannot be a
    // case label, so the type is compared outside the switches.
    return value.metaType() == QMetaType::fromType<TndBcd>();
}

bool ndIsNumericVariant(const QVariant& value)
{
    const int type = value.metaType().id();
    return ndIsIntegerVariant(value) || type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::Bool
        || ndIsBcdVariant(value);
}

bool ndIsTextVariant(const QVariant& value)
{
    const int id = value.metaType().id();
    return id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar;
}

QString ndVariantToText(const QVariant& value)
{
    if (ndIsNull(value))
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return ndBoolToStr(value.toBool());
    case QMetaType::Double:
    case QMetaType::Float:
        // A float is widened first, so its own rounding shows within the 15 digits: 0.1f gives
        // "0.100000001490116".
        return ndFloatToStr(value.toDouble());
    case QMetaType::QDateTime:
        return ndDateTimeToStr(toDayNumber(value.toDateTime()));
    case QMetaType::QDate:
        return ndDateTimeToStr(toDayNumber(value.toDate()));
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<TndBcd>())
        return value.value<TndBcd>().toString();
    return value.toString();
}

// Nothing means null or not convertible, which keeps both apart from a real 0. Dates become day
// numbers and booleans 1 or 0.
std::optional<double> ndVariantToDouble(const QVariant& value)
{
    if (ndIsNull(value))
        return std::nullopt;
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return ndTryStrToFloat(value.toString());
    case QMetaType::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QMetaType::QDateTime:
        return toDayNumber(value.toDateTime());
    case QMetaType::QDate:
        return toDayNumber(value.toDate());
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<TndBcd>())
        return value.value<TndBcd>().toDouble();
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return d;
}

namespace
{
// The types whose values all fit qint64, for the comparison in ndVariantsEqual. Differs from
// ndIsIntegerVariant on purpose: Bool is in, while ULong and ULongLong are out because toLongLong
// would turn their upper half negative.
bool isIntegral(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}
} // namespace

// Goes from exact to looser comparisons, and the order matters. Null equals only null; two texts
// must match character by character, so "1" and "1.0" differ, although the text "1.0" equals the
// integer 1 through the double step.
bool ndVariantsEqual(const QVariant& a, const QVariant& b)
{
    const bool nullA = ndIsNull(a);
    const bool nullB = ndIsNull(b);
    if (nullA || nullB)
        return nullA && nullB;
    if (ndIsTextVariant(a) && ndIsTextVariant(b))
        return a.toString() == b.toString();
    // Must come before the double step: 9007199254740993 and 9007199254740992 differ as integers
    // but fall on the same double.
    if (isIntegral(a) && isIntegral(b))
        return a.toLongLong() == b.toLongLong();
    const bool bcdA = a.metaType() == QMetaType::fromType<TndBcd>();
    const bool bcdB = b.metaType() == QMetaType::fromType<TndBcd>();
    // Compared as decimals, since a double would drop digits beyond about 17 of the possible 32.
    if (bcdA && bcdB)
        return a.value<TndBcd>() == b.value<TndBcd>();
    const auto da = ndVariantToDouble(a);
    const auto db = ndVariantToDouble(b);
    if (da && db)
        return *da == *db;
    // Reached when a side has no numeric reading: the boolean true equals the text "True" here,
    // but not "true".
    return ndVariantToText(a) == ndVariantToText(b);
}

QString ndNotANumberText()
{
    return QStringLiteral("  您输入的数据类型不正确！     ");
}
