/*
 * Implements a decimal number as a wide integer with a count of decimals, so 12.5 is 125 with
 * scale 1. The constructor strips trailing zeros after the point. Doubles pass through the text
 * form in both directions, while currency and integers convert directly, with ties rounded to the
 * even neighbour on the way out. Input that is malformed or too large gives an empty optional, not
 * an exception.
 */
#include "dataset/TndBcd.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace
{

// A signed 128-bit integer holds 10^38 but not 10^39, which bounds n. An n of 0 or less gives 1.
TndInt128 pow10(int n)
{
    TndInt128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

const TndInt128 kLimit = pow10(TndBcd::kMaxDigits); // unscaled values stay below this

// Divides by 10^n rounding half to even.
TndInt128 divRoundHalfEven(TndInt128 value, int n)
{
    if (n <= 0)
        return value;
    const TndInt128 divisor = pow10(n);
    const bool negative = value < 0;
    TndInt128 magnitude = negative ? -value : value;
    TndInt128 quotient = magnitude / divisor;
    const TndInt128 remainder = magnitude % divisor;
    // Doubling the remainder finds a tie without fractions: 25 by 10 leaves 2 and remainder 5, a
    // tie, and the even 2 stays, while 35 goes from 3 to 4. Working on the magnitude makes -25
    // give -2.
    const TndInt128 twice = remainder * 2;
    if (twice > divisor || (twice == divisor && (quotient % 2) != 0))
        ++quotient;
    return negative ? -quotient : quotient;
}

// Expects a magnitude: a negative number would skip the loop and give an empty text.
std::string digitsOf(TndInt128 magnitude)
{
    if (magnitude == 0)
        return "0";
    std::string s;
    while (magnitude > 0) {
        s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    }
    return s;
}

} // namespace

TndBcd::TndBcd(TndInt128 unscaled, int scale)
    : m_unscaled(unscaled)
    , m_scale(scale)
{
    normalise();
}

// Drops zeros after the point only: 1500 with scale 3 becomes 15 with scale 1, but 1500 with scale
// 0 stays. Equal values thus end up with the same pair, given a scale of 0 or more.
void TndBcd::normalise()
{
    while (m_scale > 0 && m_unscaled % 10 == 0) {
        m_unscaled /= 10;
        --m_scale;
    }
    if (m_unscaled == 0)
        m_scale = 0;
}

std::optional<TndBcd> TndBcd::fromString(QStringView text)
{
    text = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    std::string digits; // significant digits, leading zeros dropped
    int exponent = 0; // value = digits * 10^exponent
    bool anyDigit = false;
    bool afterPoint = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            anyDigit = true;
            // Leading zeros are not kept but still move the exponent when they follow the point:
            // "0.05" gives digits "5" and exponent -2.
            if (!(digits.empty() && c == u'0'))
                digits.push_back(static_cast<char>(c.unicode()));
            if (afterPoint)
                --exponent;
        } else if (c == u'.' && !afterPoint) {
            afterPoint = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    if (i < text.size()) {
        if (text[i] != u'e' && text[i] != u'E')
            return std::nullopt;
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
            expNegative = text[i] == u'-';
            ++i;
        }
        if (i >= text.size())
            return std::nullopt;
        int e = 0;
        for (; i < text.size(); ++i) {
            if (text[i] < u'0' || text[i] > u'9')
                return std::nullopt;
            e = e * 10 + (text[i].unicode() - '0');
            // Stops long before e could overflow an int.
            if (e > 10000)
                return std::nullopt;
        }
        exponent += expNegative ? -e : e;
    }
    if (digits.empty())
        return TndBcd();
    // Drop the digits that do not fit (more than 32 in all, or more than 32
    // after the point), rounding what is left half to even.
    const int count = static_cast<int>(digits.size());
    // The sum is the number of digits before the point: "1e31" has 32 and passes, "1e32" has 33
    // and is refused.
    if (count + exponent > kMaxDigits)
        return std::nullopt;
    // Digits "125" with exponent -34 drop 2 and keep 1, which leaves 1 with exponent -32.
    const int drop = std::max({ 0, -kMaxDigits - exponent, count - kMaxDigits });
    const int keep = count - drop;
    // With keep below 0 the number is under a tenth of the last decimal and becomes zero. With
    // keep at 0 the first dropped digit still decides: 6e-33 rounds up to 1e-32.
    if (keep < 0)
        return TndBcd();
    TndInt128 value = 0;
    for (int k = 0; k < keep; ++k)
        value = value * 10 + (digits[k] - '0');
    if (drop > 0) {
        const char first = digits[keep];
        bool restNonZero = false;
        for (int k = keep + 1; k < count; ++k)
            restNonZero = restNonZero || digits[k] != '0';
        if (first > '5' || (first == '5' && (restNonZero || value % 2 != 0)))
            ++value;
        exponent += drop;
    }
    if (exponent > 0) {
        for (int k = 0; k < exponent; ++k)
            value *= 10;
        exponent = 0;
    }
    // Rounding can carry past the digit check above: 32 nines followed by ".5" round up to 10^32.
    if (value >= kLimit)
        return std::nullopt;
    return TndBcd(negative ? -value : value, -exponent);
}

TndBcd TndBcd::fromInt64(qint64 value)
{
    return TndBcd(static_cast<TndInt128>(value), 0);
}

std::optional<TndBcd> TndBcd::fromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    char buffer[64];
    // Fifteen significant digits hide binary noise, so the sum 0.1 + 0.2 comes in as 0.3. The text
    // may have an exponent, which fromString reads.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return fromString(QString::fromLatin1(buffer, result.ptr - buffer));
}

TndBcd TndBcd::fromCurrency(TndCurrency value)
{
    return TndBcd(static_cast<TndInt128>(value.scaled), 4);
}

QString TndBcd::toString() const
{
    const bool negative = m_unscaled < 0;
    std::string digits = digitsOf(negative ? -m_unscaled : m_unscaled);
    if (m_scale > 0) {
        // Pads so that a digit stands before the point: 5 with scale 3 becomes "0005" and then
        // "0.005".
        if (static_cast<int>(digits.size()) <= m_scale)
            digits.insert(0, static_cast<size_t>(m_scale - digits.size() + 1), '0');
        digits.insert(digits.size() - m_scale, 1, '.');
    }
    if (negative)
        digits.insert(digits.begin(), '-');
    return QString::fromLatin1(digits.data(), static_cast<qsizetype>(digits.size()));
}

double TndBcd::toDouble() const
{
    const QByteArray text = toString().toLatin1();
    double value = 0;
    // Parsing the text rounds once, to the nearest double; dividing two converted integers could
    // round more than once.
    std::from_chars(text.constData(), text.constData() + text.size(), value);
    return value;
}

std::optional<TndCurrency> TndBcd::toCurrency() const
{
    TndInt128 value = m_unscaled;
    if (m_scale > 4)
        value = divRoundHalfEven(value, m_scale - 4);
    else
        value *= pow10(4 - m_scale);
    if (value > std::numeric_limits<qint64>::max() || value < std::numeric_limits<qint64>::min())
        return std::nullopt;
    return TndCurrency::fromScaled(static_cast<qint64>(value));
}

std::optional<qint64> TndBcd::toInt64() const
{
    const TndInt128 value = divRoundHalfEven(m_unscaled, m_scale);
    if (value > std::numeric_limits<qint64>::max() || value < std::numeric_limits<qint64>::min())
        return std::nullopt;
    return static_cast<qint64>(value);
}

int TndBcd::precision() const
{
    return static_cast<int>(digitsOf(m_unscaled < 0 ? -m_unscaled : m_unscaled).size());
}

QVariant TndBcd::toVariant() const
{
    // Registers the converters once, on the first call. A variant made by QVariant::fromValue
    // before that cannot yet convert to double or QString.
    static const bool registered = [] {
        QMetaType::registerConverter<TndBcd, double>([](const TndBcd& bcd) { return bcd.toDouble(); });
        QMetaType::registerConverter<TndBcd, QString>([](const TndBcd& bcd) { return bcd.toString(); });
        return true;
    }();
    Q_UNUSED(registered);
    return QVariant::fromValue(*this);
}

int TndBcd::compare(const TndBcd& other) const
{
    // Integer parts first, then the fractions brought to 32 decimals (both fit).
    const TndInt128 a = m_unscaled / pow10(m_scale);
    // Scaling whole values to 32 decimals could need 64 digits, so the parts are compared apart.
    // Division truncates toward zero and the remainder keeps the sign: -1.5 and -1.25 both give
    // -1, then -0.5 sorts below -0.25.
    const TndInt128 b = other.m_unscaled / pow10(other.m_scale);
    if (a != b)
        return a < b ? -1 : 1;
    const TndInt128 fa = (m_unscaled % pow10(m_scale)) * pow10(kMaxDigits - m_scale);
    const TndInt128 fb = (other.m_unscaled % pow10(other.m_scale)) * pow10(kMaxDigits - other.m_scale);
    if (fa != fb)
        return fa < fb ? -1 : 1;
    return 0;
}
