/*
 * Rounds figures, checks their range, and writes chainages, decimal texts and sort keys. The
 * rounding functions for quantity, price and total lead to SafeRoundTo, which nudges the double
 * and hands it to RoundToDigits, where the scaling is done in long double with powers from
 * powerOfTen. FigureLimit takes its bounds from the same powers. The chainage writer settles the
 * number of decimals before it rounds. Code keys have a fast and a general path that must agree.
 */
#include "project/util/RoundUtils.h"

#include "project/util/TextUtils.h"
#include "project/util/UtilityLib.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace
{

// Exact powers of ten fit the 64-bit mantissa of extended precision up to
// 10^27; their reciprocals are taken once.
constexpr int kTabledPowers = 27;

struct PowersOfTen {
    std::array<long double, kTabledPowers + 1> up {};
    std::array<long double, kTabledPowers + 1> down {};
};

constexpr PowersOfTen makePowersOfTen()
{
    PowersOfTen t;
    long double value = 1.0L;
    for (int n = 0; n <= kTabledPowers; ++n) {
        t.up[n] = value;
        // Dividing 1 by the power rounds once; multiplying by 0.1 at each step would pile up
        // errors.
        t.down[n] = 1.0L / value;
        value *= 10.0L;
    }
    return t;
}

constexpr PowersOfTen kPowers = makePowersOfTen();

// 10^n in extended precision by repeated squaring; a negative power is the
// reciprocal of the positive one.
long double powerOfTen(int n)
{
    // Negating in unsigned arithmetic also works for the lowest int, whose positive counterpart
    // does not fit an int.
    const unsigned magnitude = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
    if (magnitude <= kTabledPowers)
        return n < 0 ? kPowers.down[magnitude] : kPowers.up[magnitude];
    long double result = 1.0L;
    long double base = 10.0L;
    // Each set bit of the exponent multiplies in the matching square: 28 is 4 + 8 + 16, so the
    // result is 10^4 * 10^8 * 10^16.
    for (unsigned e = magnitude; e != 0; e >>= 1) {
        if (e & 1u)
            result *= base;
        base *= base;
    }
    return n < 0 ? 1.0L / result : result;
}

// The next double after x away from zero: its bit pattern plus one.
double nudgeAwayFromZero(double x)
{
    // The sign sits in the top bit, so adding one to the pattern raises the magnitude for either
    // sign. The largest finite value turns into infinity, which SafeRoundTo checks for.
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(x) + 1);
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// value with the given decimals and at least three integer digits ("005.5").
QString formatMetres(double value, int decimals)
{
    QString text = QString::number(std::fabs(value), 'f', decimals);
    const int dot = text.indexOf(QLatin1Char('.'));
    const int integerDigits = dot < 0 ? int(text.size()) : dot;
    if (integerDigits < 3)
        text.prepend(QString(3 - integerDigits, QLatin1Char('0')));
    const bool nonZero = std::any_of(
        text.cbegin(), text.cend(), [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); });
    if (value < 0 && nonZero)
        text.prepend(QLatin1Char('-'));
    return text;
}

QString padRight(const QString& text, int width)
{
    return text.size() >= width ? text : text + QString(width - text.size(), QLatin1Char(' '));
}

QString padLeft(const QString& text, int width)
{
    return text.size() >= width ? text : QString(width - text.size(), QLatin1Char(' ')) + text;
}

} // namespace

long double RoundToDigits(int exponent, int mode, long double x)
{
    const long double scale = powerOfTen(-exponent);
    const long double place = powerOfTen(exponent);
    switch (mode) {
    case RoundMode::HalfAwayFromZero:
        // 2.675 at exponent -2, nudged by the caller, scales to just over 267.5; adding 0.5 and
        // cutting gives 268, and so 2.68.
        return std::trunc(x >= 0 ? x * scale + 0.5L : x * scale - 0.5L) * place;
    case RoundMode::Up: {
        const long double units = x / place;
        // Only a positive number has a fraction above 0 here: at exponent 0, 1.2 goes to 2, while
        // -1.2 is merely cut to -1. Both move towards positive infinity.
        const bool hasFraction = units - std::trunc(units) > 0;
        return std::trunc(hasFraction ? x * scale + 1.0L : x * scale) * place;
    }
    case RoundMode::Truncate:
        return std::trunc(x * scale) * place;
    default:
        return x;
    }
}

double SafeRoundTo(int exponent, int mode, double x)
{
    if (!std::isfinite(x))
        return x;
    // Tested before the nudge, since the default branch of RoundToDigits would hand back the
    // nudged value and not x itself.
    if (mode != RoundMode::HalfAwayFromZero && mode != RoundMode::Up && mode != RoundMode::Truncate)
        return x;
    // With exponent -6, 1.25 has DecimalPlacesOf -2; -6 is below -2, so there is nothing to round
    // and x keeps its exact bits.
    if (exponent <= -6 && exponent < DecimalPlacesOf(x))
        return x;
    const double nudged = nudgeAwayFromZero(x);
    if (!std::isfinite(nudged))
        return x;
    return static_cast<double>(RoundToDigits(exponent, mode, nudged));
}

double FigureLimit(int digits)
{
    constexpr int kSignificantDigits = 15;
    return static_cast<double>(powerOfTen(kSignificantDigits - std::clamp(digits, 0, kSignificantDigits)));
}

bool FigureFits(double x, int digits)
{
    return std::isfinite(x) && std::fabs(x) < FigureLimit(digits);
}

QString FigureRangeError(TenderFigure figure, const RoundingDigits& digits, double x)
{
    const auto [name, places] = [&]() -> std::pair<QString, int> {
        switch (figure) {
        case TenderFigure::Quantity:
            return { QStringLiteral("数量"), digits.quantity };
        case TenderFigure::Price:
            return { QStringLiteral("单价"), digits.price };
        case TenderFigure::Amount:
            break;
        }
        return { QStringLiteral("金额"), digits.totalPrice };
    }();
    if (FigureFits(x, places))
        return {};
    return QStringLiteral("%1超出允许范围：按本标段%1的小数位数（%2位），%1的绝对值须小于%3。")
        .arg(name)
        .arg(places)
        .arg(QString::number(static_cast<qint64>(FigureLimit(places))));
}

QString FigureRangeError(const RoundingDigits& digits, std::span<const TenderFigureValue> figures)
{
    for (const TenderFigureValue& figure : figures)
        if (QString error = FigureRangeError(figure.figure, digits, figure.value); !error.isEmpty())
            return error;
    return {};
}

int DecimalPlacesOf(double x)
{
    const QString text = FloatToText(x, 12);
    const int dot = text.indexOf(QLatin1Char('.'));
    // 12.345 has its point at index 2 of 6 characters, which gives -(6 - 2 - 1) = -3.
    return dot < 0 ? 0 : -int(text.size() - dot - 1);
}

double DigitsTolerance(int digits)
{
    if (digits <= 0)
        return 0.1;
    return static_cast<double>(powerOfTen(-(digits + 1)));
}

double RoundQuantity(const RoundingDigits& digits, double x)
{
    // The digits count decimals while SafeRoundTo takes a power of ten, hence the minus: 3 digits
    // become exponent -3, and 1.23456 becomes 1.235.
    return SafeRoundTo(-digits.quantity, RoundMode::HalfAwayFromZero, x);
}

double RoundPrice(const RoundingDigits& digits, double x)
{
    return SafeRoundTo(-digits.price, RoundMode::HalfAwayFromZero, x);
}

double RoundTotalPrice(const RoundingDigits& digits, double x)
{
    return SafeRoundTo(-digits.totalPrice, RoundMode::HalfAwayFromZero, x);
}

double RoundQuantity(double x)
{
    return RoundQuantity(RoundingDigits {}, x);
}

double RoundPrice(double x)
{
    return RoundPrice(RoundingDigits {}, x);
}

double RoundTotalPrice(double x)
{
    return RoundTotalPrice(RoundingDigits {}, x);
}

int PosOfEither(const QString& text, const QString& first, const QString& second)
{
    // The first text wins wherever it stands: in "k1K2" with "K" and "k" the answer is 3, not 1.
    const qsizetype i = text.indexOf(first);
    if (i >= 0)
        return int(i + 1);
    return int(text.indexOf(second) + 1);
}

bool IsPegPlusText(const QString& text)
{
    const int k = PosOfEither(text, QStringLiteral("K"), QStringLiteral("k"));
    const int plus = PosOfEither(text, QStringLiteral("+"), QStringLiteral("＋"));
    if (k <= 0 || plus <= 0 || plus < k)
        return false;
    // k is 1-based, so as a 0-based index it points just past the letter: in "K12+345" k is 1 and
    // plus is 4, and mid(1, 2) takes "12". What follows the plus is not examined.
    const std::optional<double> km = ParseNumberText(text.mid(k, plus - k - 1));
    return km && *km >= 0;
}

bool IsPegMinusText(const QString& text)
{
    const int k = PosOfEither(text, QStringLiteral("K"), QStringLiteral("k"));
    const int minus = PosOfEither(text, QStringLiteral("-"), QStringLiteral("－"));
    if (k <= 0 || minus <= k)
        return false;
    // Kilometres above 0 are refused, so K0-100 is accepted and K5-100 is not.
    const std::optional<double> km = ParseNumberText(text.mid(k, minus - k - 1));
    return km && *km <= 0;
}

bool IsPegText(const QString& text)
{
    return IsPegPlusText(text) || IsPegMinusText(text);
}

int PegDecimalCount(double metres)
{
    // The finest place is tried first, and the first one that loses something decides. 345.6
    // survives two decimals and one decimal but is 0.4 off as a whole number, so the answer is 1.
    if (std::fabs(metres - AdvRoundTo(metres, -2)) > 0.0001)
        return 3;
    if (std::fabs(metres - AdvRoundTo(metres, -1)) > 0.001)
        return 2;
    if (std::fabs(metres - AdvRoundTo(metres, 0)) > 0.01)
        return 1;
    return 0;
}

QString FormatPegText(double metres)
{
    // A station before the origin is written as the system reads one back:
    // K0-100 lies 100 m before K0+000 (never "K0+-100").
    if (metres < 0) {
        const double distance = -metres;
        const int decimals = PegDecimalCount(distance);
        const double shown = decimals > 0 ? AdvRoundTo(distance, -decimals) : std::trunc(AdvRoundTo(distance, 0));
        return shown > 0 ? QStringLiteral("K0-%1").arg(formatMetres(shown, decimals))
                         : QStringLiteral("K0+%1").arg(formatMetres(0, decimals));
    }
    // 12345.6 splits into 12 whole kilometres and 345.6 m. The long double keeps the noise of the
    // division small, which PegDecimalCount could otherwise take for extra decimals.
    const long double kilometres = static_cast<long double>(metres) / 1000.0L;
    long double whole = std::trunc(kilometres);
    const double rest = static_cast<double>((kilometres - whole) * 1000.0L);
    const int decimals = PegDecimalCount(rest);
    double shown = decimals > 0 ? AdvRoundTo(rest, -decimals) : std::trunc(AdvRoundTo(rest, 0));
    // Metres that round up to a whole kilometre belong to the next one:
    // 5999.9996 is K6+000.000, never K5+1000.000 (which reads as 6,000 m
    // only by accident and sorts as 5,100 m).
    if (shown >= 1000) {
        whole += 1;
        shown -= 1000;
    }
    return QStringLiteral("K%1+%2").arg(
        QString::number(static_cast<double>(whole), 'f', 0), formatMetres(shown, decimals));
}

LeadingNumber SplitLeadingNumber(const QString& text)
{
    LeadingNumber result;
    qsizetype n = 0;
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    while (n < text.size() && isAsciiDigit(text[n])) {
        const int digit = text[n].unicode() - '0';
        // The test runs before the multiplication, so the sum cannot overflow; once at kMax the
        // number stays there while n still moves past the remaining digits.
        result.number = result.number > (kMax - digit) / 10 ? kMax : result.number * 10 + digit;
        ++n;
    }
    // "12a" gives 12 and position 3. An empty text gives 0 and 0, so it reads as all digits.
    result.position = n == text.size() ? 0 : int(n + 1);
    return result;
}

namespace
{

// The key of a code without blanks, control characters or quotes, whose
// segments are simply the texts between the "-": built in one pass into one
// buffer. Gives the same key as the general reading below.
QString plainCodeSortKey(const QString& code)
{
    QString key;
    key.reserve((code.count(QLatin1Char('-')) + 1) * 8);
    const QChar* const end = code.constEnd();
    const QChar* segment = code.constBegin();
    while (true) {
        const QChar* stop = segment;
        while (stop != end && *stop != QLatin1Char('-'))
            ++stop;
        const QChar* digitsEnd = segment;
        while (digitsEnd != stop && isAsciiDigit(*digitsEnd))
            ++digitsEnd;
        // The number without leading zeros, "0" for none.
        const QChar* number = segment;
        while (digitsEnd - number > 1 && *number == QLatin1Char('0'))
            ++number;
        const qsizetype numberSize = digitsEnd - number;
        const bool allDigits = digitsEnd == stop;
        const bool nonZero = numberSize > 0 && !(numberSize == 1 && *number == QLatin1Char('0'));
        // The number is set right in 4 places and the rest left in 4, so 2 sorts before 10 as
        // text. An empty segment counts as all digits and shows 0; "A" and "0a" have no number
        // above 0 and get 9999 instead.
        if (allDigits || nonZero) {
            const qsizetype shown = numberSize > 0 ? numberSize : 1;
            for (qsizetype i = shown; i < 4; ++i)
                key += QLatin1Char(' ');
            if (numberSize > 0)
                key.append(number, numberSize);
            else
                key += QLatin1Char('0');
        } else {
            key += QLatin1String("9999");
        }
        const qsizetype restSize = stop - digitsEnd;
        key.append(digitsEnd, restSize);
        for (qsizetype i = restSize; i < 4; ++i)
            key += QLatin1Char(' ');
        if (stop == end)
            break;
        segment = stop + 1;
    }
    return key;
}

bool isPlainCode(const QString& code)
{
    return std::none_of(code.cbegin(), code.cend(), [](QChar c) { return c.unicode() <= 32 || c == QLatin1Char('"'); });
}

} // namespace

QString MakeCodeSortKey(const QString& code)
{
    // Keys from both paths are compared with each other, so a change to one path needs the same
    // change in the other.
    if (!code.isEmpty() && isPlainCode(code))
        return plainCodeSortKey(code);
    QString key;
    const QStringList segments = SplitDelimitedText(code, QLatin1Char('-'));
    for (const QString& segment : segments) {
        const LeadingNumber lead = SplitLeadingNumber(segment);
        const qsizetype digitCount = lead.position == 0 ? segment.size() : lead.position - 1;
        const QString rest = lead.position > 0 ? segment.mid(lead.position - 1) : QString();
        // The number as "%d" writes it, without overflow for long digit runs.
        QString number = segment.left(digitCount);
        while (number.size() > 1 && number.startsWith(QLatin1Char('0')))
            number.remove(0, 1);
        if (number.isEmpty())
            number = QStringLiteral("0");
        const bool startsWithNonZero = digitCount > 0 && number != QLatin1String("0");
        if (lead.position == 0 || startsWithNonZero)
            key += padLeft(number, 4) + padRight(rest, 4);
        else
            key += QStringLiteral("9999") + padRight(rest, 4);
    }
    return key;
}

QString FloatToText(double x, int maxDecimals)
{
    // Zero is handled first because its logarithm is minus infinity, which has no int value.
    // Negative zero lands here too.
    if (x == 0)
        return QStringLiteral("0");
    if (!std::isfinite(x))
        return QString::number(x);
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(x))));
    if (exponent >= 15)
        return QString::number(x, 'g', 15);
    // 1234.5 has exponent 3, so up to 11 decimals leave 15 significant digits. The inner max keeps
    // the upper bound of clamp from falling below the lower one when maxDecimals is negative.
    const int decimals = std::clamp(14 - exponent, 0, std::max(0, maxDecimals));
    QString text = QString::number(x, 'f', decimals);
    // Without a point the closing zeros belong to the number: 100 must not become 1.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A small negative number can round to this: -0.001 with two decimals is "-0.00" before the
    // trimming.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}
