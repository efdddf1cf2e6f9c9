/*
 * Decides from a workbook's number formats whether a cell's number shows a date or a time, and
 * writes such a number as text. AddFormat classifies a format code as it comes in, while AddStyle
 * just notes a format number, so formats and styles may arrive in either order. The first DateText
 * after an addition joins the two into one kind per style, and later calls index that table. Kind,
 * number and the 1904 setting then go to SheetDateText, which does the range check and the
 * calendar arithmetic.
 */
#include "platform/SheetDateStyles.h"

#include <algorithm>
#include <cmath>

namespace
{

// The last day both spreadsheet programs show: 9999-12-31.
constexpr double kLastSerialDay = 2958465;
// Days from 1899-12-30 to 1904-01-01 and to 1970-01-01.
constexpr qint64 kDays1904 = 1462;
constexpr qint64 kDays1970 = 25569;

// Skips a quoted text, a bracketed part or an escaped character starting at
// i; returns the index of its last character. A bracket of time letters only
// ([h], [mm], [ss]: elapsed time) marks a time.
qsizetype skipLiteral(QStringView code, qsizetype i, bool& time)
{
    const QChar c = code[i];
    // A marker at the very end gives an index one past the text, which simply ends the caller's
    // loop.
    if (c == u'\\' || c == u'_' || c == u'*')
        return i + 1;
    if (c == u'"') {
        const qsizetype end = code.indexOf(u'"', i + 1);
        return end < 0 ? code.size() : end;
    }
    const qsizetype end = code.indexOf(u']', i + 1);
    const QStringView inside = code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1);
    // all_of holds for an empty range, so without the first test [] would count as a time. [Red]
    // fails on its R, [hh] passes.
    const bool elapsed = !inside.isEmpty()
        && std::all_of(inside.begin(), inside.end(), [](QChar ch) { return QStringView(u"hHmMsS").contains(ch); });
    time = time || elapsed;
    return end < 0 ? code.size() : end;
}

} // namespace

SheetDateKind SheetFormatCodeDateKind(QStringView code)
{
    bool date = false;
    bool time = false;
    bool month = false; // a month, or the minutes of a time
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'\\' || c == u'_' || c == u'*' || c == u'"' || c == u'[') {
            i = skipLiteral(code, i, time);
            continue;
        }
        switch (c.toLower().unicode()) {
        case u'y':
        case u'd':
            date = true;
            break;
        case u'h':
        case u's':
            time = true;
            break;
        case u'm':
            month = true;
            break;
        default:
            break;
        }
    }
    // Settled after the whole code is read, since the deciding letter may follow the m: mm:ss has
    // an s and stays a time, a lone mmmm is a date.
    if (month && !time)
        date = true;
    if (date && time)
        return SheetDateKind::DateTime;
    if (date)
        return SheetDateKind::Date;
    return time ? SheetDateKind::Time : SheetDateKind::None;
}

SheetDateKind SheetBuiltInFormatDateKind(int formatId)
{
    if ((formatId >= 14 && formatId <= 17) || (formatId >= 27 && formatId <= 31) || formatId == 36
        || (formatId >= 50 && formatId <= 54) || formatId == 57 || formatId == 58)
        return SheetDateKind::Date;
    if ((formatId >= 18 && formatId <= 21) || (formatId >= 32 && formatId <= 35) || (formatId >= 45 && formatId <= 47)
        || formatId == 55 || formatId == 56)
        return SheetDateKind::Time;
    return formatId == 22 ? SheetDateKind::DateTime : SheetDateKind::None;
}

namespace
{

// Writes value as width digits.
void putDigits(char16_t*& out, int value, int width)
{
    // Filled from the right, so 7 in width 2 gives 07; out then moves past the field.
    for (int i = width - 1; i >= 0; --i, value /= 10)
        out[i] = char16_t(u'0' + value % 10);
    out += width;
}

// The year, month and day of a count of days from 1970-01-01, by whole eras
// of 400 years of the Gregorian calendar: plain arithmetic, as cheap as
// reading the number itself.
void civilDate(qint64 days, int& year, int& month, int& day)
{
    // Years start in March here, which puts the leap day last. Serial 45292 arrives as 19723 and
    // becomes 739191: era 5, day of era 8706, year of era 23, day of year 306, shifted month 10,
    // so 2024-01-01.
    days += 719468; // from 0000-03-01
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 shiftedMonth = (5 * dayOfYear + 2) / 153; // March is 0
    day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    year = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

} // namespace

std::optional<QString> SheetDateText(double serial, SheetDateKind kind, bool since1904)
{
    const double shift = since1904 ? double(kDays1904) : 0;
    // The bound is the day after the last one, so times within 9999-12-31 still pass. With 1904
    // counting the limit on serial itself falls by 1462.
    if (kind == SheetDateKind::None || !std::isfinite(serial) || serial < 0 || serial + shift >= kLastSerialDay + 1)
        return std::nullopt;
    qint64 days = qint64(std::floor(serial));
    qint64 seconds = std::llround((serial - double(days)) * 86400);
    // Rounding can fill the day: 1.999999 leaves 86399.91 seconds, rounded to 86400. Without the
    // carry this would print 24:00:00; it becomes day 2 at 00:00:00.
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    const bool date = kind != SheetDateKind::Time;
    const bool time = kind != SheetDateKind::Date;
    // Exactly the length of the longest form, with no terminator; the length comes from out -
    // text.
    char16_t text[19];
    char16_t* out = text;
    if (date) {
        int year = 0, month = 0, day = 0;
        civilDate(days + (since1904 ? kDays1904 : 0) - kDays1970, year, month, day);
        putDigits(out, year, 4);
        *out++ = u'-';
        putDigits(out, month, 2);
        *out++ = u'-';
        putDigits(out, day, 2);
    }
    if (date && time)
        *out++ = u' ';
    if (time) {
        putDigits(out, int(seconds / 3600), 2);
        *out++ = u':';
        putDigits(out, int(seconds / 60 % 60), 2);
        *out++ = u':';
        putDigits(out, int(seconds % 60), 2);
    }
    return QString(reinterpret_cast<const QChar*>(text), out - text);
}

void SheetDateStyles::AddFormat(int formatId, QStringView code)
{
    // A repeated number keeps its last code. A kind of None is stored too, so it also hides the
    // built-in format.
    m_formats[formatId] = SheetFormatCodeDateKind(code);
    m_styleKinds.clear();
}

void SheetDateStyles::AddStyle(int formatId)
{
    m_styleFormats.push_back(formatId);
    m_styleKinds.clear();
}

void SheetDateStyles::resolve()
{
    m_styleKinds.reserve(m_styleFormats.size());
    for (int formatId : m_styleFormats) {
        const auto given = m_formats.find(formatId);
        m_styleKinds.push_back(given != m_formats.end() ? given->second : SheetBuiltInFormatDateKind(formatId));
    }
}

std::optional<QString> SheetDateStyles::DateText(int style, double value)
{
    // Both adders empty the table, so differing sizes mean it is stale, and resolve() starts from
    // an empty one.
    if (m_styleKinds.size() != m_styleFormats.size())
        resolve();
    // The negative test must precede the cast, which would turn -1 into a huge index.
    if (style < 0 || size_t(style) >= m_styleKinds.size() || m_styleKinds[size_t(style)] == SheetDateKind::None)
        return std::nullopt;
    return SheetDateText(value, m_styleKinds[size_t(style)], m_since1904);
}
