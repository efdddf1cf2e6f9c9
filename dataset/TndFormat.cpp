/*
 * Turns numbers and dates into text by a format pattern, along two separate paths. A number first
 * becomes a Decimal, decimal digits with a power of ten, so rounding and layout work on the digits
 * themselves and not on binary fractions. formatNumber then picks a section of the pattern, rounds
 * to what it can show and lets layOut place the digits. A date is split into calendar and clock
 * parts, which DateFormatter writes while scanning the pattern, expanding short codes such as c
 * and t by calling itself one level deeper.
 */
#include "dataset/TndFormat.h"

#include <QDate>
#include <QLocale>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

// A decimal number as digits: value = 0.d1d2d3... * 10^exponent; no digits
// means zero. Trailing zeros are never kept.
struct Decimal {
    bool negative = false;
    std::string digits;
    // Counts the places before the point: 123.4 is 1234 with exponent 3, and 0.05 is 5 with
    // exponent -1.
    int exponent = 0;

    bool isZero() const { return digits.empty(); }
};

// Restores the form the other functions rely on after digits were built or cut. Once none are
// left, the sign and exponent are reset too, so "-0.00" ends up as plain zero.
void trimTrailingZeros(Decimal& d)
{
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty()) {
        d.exponent = 0;
        d.negative = false;
    }
}

// Has snprintf round to the 15 digits and reads its text back: 123.4 prints as
// 1.23400000000000e+02, giving the digits 1234 after trimming and the exponent 2 + 1 = 3, since a
// Decimal has no digit before its point.
Decimal fromDouble(double value)
{
    Decimal d;
    if (value == 0.0)
        return d;
    // Fifteen significant digits, as a double is shown everywhere else.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    const char* p = buffer;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            d.digits.push_back(*p);
    }
    d.exponent = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
    trimTrailingZeros(d);
    return d;
}

// Stays in integers, so no digit is lost. The four implied decimals move the point: 12345 has five
// digits and exponent 5 - 4 = 1, which is 1.2345, while 5 gets exponent -3, which is 0.0005.
Decimal fromCurrency(qint64 scaled)
{
    Decimal d;
    d.negative = scaled < 0;
    // Negating in unsigned arithmetic also covers the smallest qint64, whose magnitude doesn't fit
    // a qint64.
    const quint64 magnitude = d.negative ? 0 - static_cast<quint64>(scaled) : static_cast<quint64>(scaled);
    d.digits = std::to_string(magnitude);
    if (magnitude == 0)
        d.digits.clear();
    d.exponent = static_cast<int>(d.digits.size()) - 4;
    trimTrailingZeros(d);
    return d;
}

// Collects the digits and notes how many came before the point; other characters are passed over
// without an error. "007.50" gives 00750 with the point at 3; dropping two leading zeros lowers
// the exponent to 1 and trimming leaves 75, which is 7.5.
Decimal fromDecimalText(const QString& text)
{
    Decimal d;
    int pointAt = -1;
    for (const QChar c : text) {
        if (c == QLatin1Char('-'))
            d.negative = true;
        else if (c == QLatin1Char('.'))
            pointAt = static_cast<int>(d.digits.size());
        else if (c.isDigit())
            d.digits.push_back(static_cast<char>(c.unicode()));
    }
    d.exponent = pointAt < 0 ? static_cast<int>(d.digits.size()) : pointAt;
    size_t lead = 0;
    while (lead < d.digits.size() && d.digits[lead] == '0')
        ++lead;
    d.digits.erase(0, lead);
    d.exponent -= static_cast<int>(lead);
    trimTrailingZeros(d);
    return d;
}

// Rounds half away from zero, keeping `keep` leading digits.
void roundToDigits(Decimal& d, int keep)
{
    if (keep >= static_cast<int>(d.digits.size()))
        return;
    // The whole value lies below a tenth of the last place kept and rounds to zero: 0.04 to whole
    // numbers has keep = -1.
    if (keep < 0) {
        d.digits.clear();
        trimTrailingZeros(d);
        return;
    }
    // The first dropped digit decides. keep = 0 works as well: 0.7 to whole numbers drops its only
    // digit and gets a 1 from the insert below.
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9')
            d.digits[static_cast<size_t>(i--)] = '0';
        if (i >= 0) {
            ++d.digits[static_cast<size_t>(i)];
        } else {
            // The carry ran past the first digit: 9.996 to two decimals keeps 999, which turns to
            // 000 and gets a leading 1, and the exponent goes from 1 to 2, so the result is 10.
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    trimTrailingZeros(d);
}

void roundToDecimals(Decimal& d, int decimals)
{
    // The exponent counts the places before the point, so 123.456 with one decimal keeps 3 + 1 = 4
    // digits. Below 0.1 the sum can be negative.
    roundToDigits(d, d.exponent + decimals);
}

// One section of a number pattern, read once.
struct NumberSection {
    enum class Kind { IntDigit, Point, FracDigit, Literal, Exponent };
    struct Item {
        Kind kind;
        QString text; // a literal, or the exponent's sign letter
        int exponentDigits = 0;
    };
    std::vector<Item> items;
    int intPlaceholders = 0;
    int minIntDigits = 0;
    int minFracDigits = 0;
    int maxFracDigits = 0;
    bool thousands = false;
    bool scientific = false;
    bool exponentAlwaysSigned = false;
};

// Reads the section in one pass, because rounding and layOut need its digit counts before anything
// is written. Nothing is rejected: a character without a meaning at its place, such as a second
// point, becomes a literal.
NumberSection readSection(const QString& s)
{
    NumberSection sec;
    bool afterPoint = false;
    int firstIntZero = -1;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = s.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? s.size() : end;
            sec.items.push_back({ NumberSection::Kind::Literal, s.mid(i + 1, stop - i - 1) });
            i = stop;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (afterPoint) {
                ++sec.maxFracDigits;
                if (c == QLatin1Char('0'))
                    sec.minFracDigits = sec.maxFracDigits;
                sec.items.push_back({ NumberSection::Kind::FracDigit, {} });
            } else {
                if (c == QLatin1Char('0') && firstIntZero < 0)
                    firstIntZero = sec.intPlaceholders;
                ++sec.intPlaceholders;
                sec.items.push_back({ NumberSection::Kind::IntDigit, {} });
            }
        } else if (c == QLatin1Char('.') && !afterPoint && !sec.scientific) {
            afterPoint = true;
            sec.items.push_back({ NumberSection::Kind::Point, {} });
        } else if (c == QLatin1Char(',')) {
            sec.thousands = true;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < s.size()
            && (s[i + 1] == QLatin1Char('+') || s[i + 1] == QLatin1Char('-')) && !sec.scientific) {
            sec.scientific = true;
            sec.exponentAlwaysSigned = s[i + 1] == QLatin1Char('+');
            int zeros = 0;
            qsizetype j = i + 2;
            while (j < s.size() && s[j] == QLatin1Char('0') && zeros < 4) {
                ++zeros;
                ++j;
            }
            sec.items.push_back({ NumberSection::Kind::Exponent, QString(c), zeros });
            i = j - 1;
        } else {
            sec.items.push_back({ NumberSection::Kind::Literal, QString(c) });
        }
    }
    // From the first 0 on, places show even when not significant: "#,##0" has it at index 3 of 4,
    // so one digit shows, and "0##" gives three. Without a 0, 0.5 by "#.0" starts with the point.
    if (firstIntZero >= 0)
        sec.minIntDigits = sec.intPlaceholders - firstIntZero;
    return sec;
}

// Cuts at semicolons outside quotes, twice at most; a further one stays in the third section. The
// quotes are kept for readSection, and at least one section comes back, even for an empty pattern.
QStringList splitSections(const QString& pattern)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(';') && sections.size() < 2) {
            sections.append(current);
            current.clear();
            continue;
        }
        current.append(c);
    }
    sections.append(current);
    return sections;
}

// Writes the digits in full, without rounding or grouping: 5 with exponent -1 gives 0.05, 12 with
// exponent 4 gives 1200, and 125 with exponent 2 gives 12.5.
QString generalText(const Decimal& d)
{
    if (d.isZero())
        return QStringLiteral("0");
    QString digits = QString::fromLatin1(d.digits.data(), static_cast<qsizetype>(d.digits.size()));
    QString text;
    if (d.exponent <= 0)
        text = QStringLiteral("0.") + QString(-d.exponent, QLatin1Char('0')) + digits;
    else if (d.exponent >= digits.size())
        text = digits + QString(d.exponent - digits.size(), QLatin1Char('0'));
    else
        text = digits.left(d.exponent) + QLatin1Char('.') + digits.mid(d.exponent);
    return d.negative ? QLatin1Char('-') + text : text;
}

// Lays a rounded, sign-less number out along a section.
QString layOut(const NumberSection& sec, const Decimal& value, int exponentValue)
{
    QString intDigits;
    for (int i = 0; i < value.exponent; ++i)
        intDigits.append(i < static_cast<int>(value.digits.size()) ? QLatin1Char(value.digits[static_cast<size_t>(i)])
                                                                   : QLatin1Char('0'));
    if (intDigits.size() < sec.minIntDigits)
        intDigits.prepend(QString(sec.minIntDigits - intDigits.size(), QLatin1Char('0')));

    QString fracDigits;
    for (int i = 0; i < sec.maxFracDigits; ++i) {
        // Negative for a zero between the point and the first digit: 0.05 has exponent -1, so its
        // decimals are read at -1 and 0, giving 0 and 5.
        const int at = value.exponent + i;
        const bool has = at >= 0 && at < static_cast<int>(value.digits.size());
        fracDigits.append(has ? QLatin1Char(value.digits[static_cast<size_t>(at)]) : QLatin1Char('0'));
    }
    // Optional decimals go when they are zero: 1.5 by "0.0##" keeps one, and 2 by "0.##" keeps
    // none, so the point is left out too.
    while (fracDigits.size() > sec.minFracDigits && fracDigits.endsWith(QLatin1Char('0')))
        fracDigits.chop(1);

    QString out;
    const qsizetype intCount = intDigits.size();
    auto emitIntDigit = [&](qsizetype p) {
        out.append(intDigits[p]);
        const qsizetype left = intCount - 1 - p;
        if (sec.thousands && left > 0 && left % 3 == 0)
            out.append(TndFormat::thousandSeparator());
    };
    // A section such as ".00" has no placeholder that would write the whole digits, so they go in
    // front of its point, first decimal or exponent.
    bool intEmitted = sec.intPlaceholders > 0;
    auto emitIntIfPending = [&] {
        if (!intEmitted) {
            for (qsizetype p = 0; p < intCount; ++p)
                emitIntDigit(p);
            intEmitted = true;
        }
    };
    int intSeen = 0;
    int fracSeen = 0;
    for (const NumberSection::Item& item : sec.items) {
        switch (item.kind) {
        case NumberSection::Kind::IntDigit: {
            // Digits are matched to placeholders from the right. 1234567 by "#,##0" has 7 digits
            // for 4 placeholders, so the first gets pos = 3 and writes 1234 with its separators,
            // and the others write one digit each. With fewer digits than placeholders pos is
            // negative and nothing is written.
            const qsizetype pos = intCount - (sec.intPlaceholders - intSeen);
            if (intSeen == 0) {
                for (qsizetype p = 0; p <= pos; ++p)
                    emitIntDigit(p);
            } else if (pos >= 0) {
                emitIntDigit(pos);
            }
            ++intSeen;
            break;
        }
        case NumberSection::Kind::Point:
            emitIntIfPending();
            if (!fracDigits.isEmpty())
                out.append(TndFormat::decimalSeparator());
            break;
        case NumberSection::Kind::FracDigit:
            emitIntIfPending();
            if (fracSeen < fracDigits.size())
                out.append(fracDigits[fracSeen]);
            ++fracSeen;
            break;
        case NumberSection::Kind::Literal:
            out.append(item.text);
            break;
        case NumberSection::Kind::Exponent: {
            emitIntIfPending();
            out.append(item.text);
            if (exponentValue < 0)
                out.append(QLatin1Char('-'));
            else if (sec.exponentAlwaysSigned)
                out.append(QLatin1Char('+'));
            QString e = QString::number(std::abs(exponentValue));
            if (e.size() < item.exponentDigits)
                e.prepend(QString(item.exponentDigits - e.size(), QLatin1Char('0')));
            out.append(e);
            break;
        }
        }
    }
    return out;
}

// Zero is tested after rounding, because 0.004 becomes zero under "0.00"; it then takes the zero
// section, if there is one, and gets no minus put in front.
QString formatNumber(const QString& pattern, Decimal value)
{
    const QStringList sections = splitSections(pattern);
    const bool negative = value.negative;
    int chosen = negative && sections.size() > 1 && !sections[1].isEmpty() ? 1 : 0;
    NumberSection sec = readSection(sections[chosen]);
    if (sec.items.empty())
        return generalText(value);

    value.negative = false;
    int exponentValue = 0;
    if (sec.scientific) {
        const int intDigits = std::max(sec.intPlaceholders, 1);
        roundToDigits(value, intDigits + sec.maxFracDigits);
        if (!value.isZero()) {
            // Taken after rounding, as a carry changes it. 12345 by "0.00E+00" keeps 123 and gets
            // 5 - 1 = 4, shown as 1.23E+04, while 9.999 carries and becomes 1.00E+01.
            exponentValue = value.exponent - intDigits;
            value.exponent = intDigits;
        }
    } else {
        roundToDecimals(value, sec.maxFracDigits);
    }

    if (value.isZero() && sections.size() > 2 && !sections[2].isEmpty()) {
        chosen = 2;
        sec = readSection(sections[2]);
        if (sec.items.empty())
            return QStringLiteral("0");
    }
    QString text = layOut(sec, value, exponentValue);
    // A negative section has to mark the sign itself, for instance with brackets, so the minus
    // goes with the first section alone.
    if (negative && chosen == 0 && !value.isZero())
        text.prepend(QLatin1Char('-'));
    return text;
}

// --- dates ---------------------------------------------------------------

struct DateParts {
    QDate date;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
    bool hasTime = false;
};

// The fraction counts forward from midnight even before the epoch: -1.25 is 1899-12-29 at 06:00. A
// value that is not finite leaves the date invalid, and formatDateTime returns an empty text for
// it.
DateParts splitDayNumber(double dayNumber)
{
    DateParts parts;
    if (!std::isfinite(dayNumber))
        return parts;
    double whole = std::trunc(dayNumber);
    qint64 ms = std::llround(std::fabs(dayNumber - whole) * 86400000.0);
    // Rounding to milliseconds can fill up the day; the date then moves one day further from zero,
    // as the whole part was cut towards it.
    if (ms >= 86400000) {
        ms -= 86400000;
        whole += dayNumber < 0 ? -1 : 1;
    }
    parts.date = QDate(1899, 12, 30).addDays(static_cast<qint64>(whole));
    parts.hasTime = ms != 0;
    parts.hour = static_cast<int>(ms / 3600000);
    parts.minute = static_cast<int>(ms / 60000 % 60);
    parts.second = static_cast<int>(ms / 1000 % 60);
    parts.msec = static_cast<int>(ms % 1000);
    return parts;
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

const QLocale& chineseLocale()
{
    static const QLocale locale(QLocale::Chinese, QLocale::China);
    return locale;
}

int runLength(const QString& s, qsizetype i)
{
    const QChar c = s[i].toLower();
    int n = 1;
    while (i + n < s.size() && s[i + n].toLower() == c)
        ++n;
    return n;
}

// Writes into one text at all levels, so an expanded format lands where its code stood. The parts
// are held by reference and have to outlive the formatter.
class DateFormatter
{
public:
    explicit DateFormatter(const DateParts& parts)
        : m_parts(parts)
    {
    }

    // Depth 0 is the caller's pattern. Deeper down, codes that expand are dropped without output,
    // so a format that contains such a code can't recurse without end.
    void append(const QString& pattern, int depth = 0)
    {
        // Looked up ahead because the marker can come after the hour. Each level looks in its own
        // pattern, so an outer marker leaves the hours of an expanded format unchanged.
        const bool twelveHour = pattern.contains(QStringLiteral("am/pm"), Qt::CaseInsensitive)
            || pattern.contains(QStringLiteral("a/p"), Qt::CaseInsensitive)
            || pattern.contains(QStringLiteral("ampm"), Qt::CaseInsensitive);
        QChar lastToken;
        for (qsizetype i = 0; i < pattern.size();) {
            const QChar c = pattern[i];
            const QChar token = c.toUpper();
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                const qsizetype end = pattern.indexOf(c, i + 1);
                const qsizetype stop = end < 0 ? pattern.size() : end;
                m_out.append(pattern.mid(i + 1, stop - i - 1));
                i = stop + 1;
                continue;
            }
            const int n = token.isLetter() ? runLength(pattern, i) : 1;
            // Codes with a longest form take less than a longer run, and the rest is read afresh:
            // "hhh" is hh followed by h.
            int used = n;
            const Qt::CaseSensitivity ci = Qt::CaseInsensitive;
            if (token == QLatin1Char('Y')) {
                m_out.append(n <= 2 ? twoDigits(m_parts.date.year() % 100) : QString::number(m_parts.date.year()));
            } else if (token == QLatin1Char('M') && lastToken == QLatin1Char('H') && n <= 2) {
                m_out.append(n == 1 ? QString::number(m_parts.minute) : twoDigits(m_parts.minute));
            } else if (token == QLatin1Char('M')) {
                const int month = m_parts.date.month();
                if (n == 1)
                    m_out.append(QString::number(month));
                else if (n == 2)
                    m_out.append(twoDigits(month));
                else
                    m_out.append(chineseLocale().monthName(month, n == 3 ? QLocale::ShortFormat : QLocale::LongFormat));
            } else if (token == QLatin1Char('D')) {
                appendDay(n, depth);
            } else if (token == QLatin1Char('H')) {
                int hour = m_parts.hour;
                if (twelveHour) {
                    hour %= 12;
                    if (hour == 0)
                        hour = 12;
                }
                used = std::min(n, 2);
                m_out.append(used == 1 ? QString::number(hour) : twoDigits(hour));
            } else if (token == QLatin1Char('N')) {
                used = std::min(n, 2);
                m_out.append(used == 1 ? QString::number(m_parts.minute) : twoDigits(m_parts.minute));
            } else if (token == QLatin1Char('S')) {
                used = std::min(n, 2);
                m_out.append(used == 1 ? QString::number(m_parts.second) : twoDigits(m_parts.second));
            } else if (token == QLatin1Char('Z')) {
                used = n >= 3 ? 3 : 1;
                m_out.append(used == 1 ? QString::number(m_parts.msec)
                                       : QStringLiteral("%1").arg(m_parts.msec, 3, 10, QLatin1Char('0')));
            } else if (token == QLatin1Char('T')) {
                used = std::min(n, 2);
                if (depth == 0)
                    append(used == 1 ? TndFormat::shortTimeFormat() : TndFormat::longTimeFormat(), depth + 1);
            } else if (token == QLatin1Char('C')) {
                used = 1;
                if (depth == 0) {
                    append(TndFormat::shortDateFormat(), depth + 1);
                    if (m_parts.hasTime) {
                        m_out.append(QLatin1Char(' '));
                        append(TndFormat::longTimeFormat(), depth + 1);
                    }
                }
            } else if (token == QLatin1Char('A') && pattern.mid(i, 5).compare(QStringLiteral("am/pm"), ci) == 0) {
                const bool upper = pattern[i].isUpper();
                const QString text = m_parts.hour < 12 ? QStringLiteral("am") : QStringLiteral("pm");
                m_out.append(upper ? text.toUpper() : text);
                used = 5;
            } else if (token == QLatin1Char('A') && pattern.mid(i, 3).compare(QStringLiteral("a/p"), ci) == 0) {
                const QString text = m_parts.hour < 12 ? QStringLiteral("a") : QStringLiteral("p");
                m_out.append(pattern[i].isUpper() ? text.toUpper() : text);
                used = 3;
            } else if (token == QLatin1Char('A') && pattern.mid(i, 4).compare(QStringLiteral("ampm"), ci) == 0) {
                m_out.append(m_parts.hour < 12 ? QStringLiteral("上午") : QStringLiteral("下午"));
                used = 4;
            } else if (c == QLatin1Char('/')) {
                m_out.append(TndFormat::dateSeparator());
            } else if (c == QLatin1Char(':')) {
                m_out.append(TndFormat::timeSeparator());
            } else {
                m_out.append(c);
                used = 1;
            }
            // An m read as minutes is remembered as N, so the second mm in "hh:mm mm" is the
            // month. Punctuation, quoted text and letters outside ASCII change nothing here, so
            // "hh时mm" still ends in minutes.
            if (token.isLetter() && token.unicode() < 0x80)
                lastToken = token == QLatin1Char('M') && lastToken == QLatin1Char('H') ? QLatin1Char('N') : token;
            i += used;
        }
    }

    const QString& text() const { return m_out; }

private:
    void appendDay(int n, int depth)
    {
        const QDate& date = m_parts.date;
        if (n == 1)
            m_out.append(QString::number(date.day()));
        else if (n == 2)
            m_out.append(twoDigits(date.day()));
        else if (n <= 4)
            m_out.append(
                chineseLocale().dayName(date.dayOfWeek(), n == 3 ? QLocale::ShortFormat : QLocale::LongFormat));
        else if (depth == 0)
            append(n == 5 ? TndFormat::shortDateFormat() : TndFormat::longDateFormat(), depth + 1);
    }

    const DateParts& m_parts;
    QString m_out;
};

} // namespace

QString TndFormat::formatFloat(const QString& pattern, double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    return formatNumber(pattern, fromDouble(value));
}

QString TndFormat::formatCurrency(const QString& pattern, qint64 scaled)
{
    return formatNumber(pattern, fromCurrency(scaled));
}

QString TndFormat::formatDecimalText(const QString& pattern, const QString& decimal)
{
    return formatNumber(pattern, fromDecimalText(decimal));
}

QString TndFormat::formatDateTime(const QString& pattern, double dayNumber)
{
    const DateParts parts = splitDayNumber(dayNumber);
    if (!parts.date.isValid())
        return {};
    DateFormatter formatter(parts);
    // An empty pattern works like c: the short date, then the long time unless it is midnight.
    formatter.append(pattern.isEmpty() ? QStringLiteral("c") : pattern);
    return formatter.text();
}
