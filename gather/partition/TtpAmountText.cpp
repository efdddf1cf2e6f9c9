/*
 * Rounds an amount to cents once, then writes the whole part and the cents separately.
 */
#include "gather/partition/TtpAmountText.h"

#include "project/util/RoundUtils.h"

#include <cmath>

QString FormatAmountText(double amount)
{
    const double rounded = SafeRoundTo(-2, RoundMode::HalfAwayFromZero, amount);
    const double magnitude = std::abs(rounded);
    const double whole = std::floor(magnitude);
    QString digits = QString::number(whole, 'f', 0);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    // For 1234.5 the whole part gives "1,234" and the 50 cents give "50", cut to "5"; 5 cents stay
    // "05".
    const long long cents = std::llround((magnitude - whole) * 100);
    if (cents > 0) {
        QString fraction = QStringLiteral("%1").arg(cents, 2, 10, QLatin1Char('0'));
        while (fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
        digits += QLatin1Char('.') + fraction;
    }
    // The sign comes from the rounded value, so -0.001 reads "0".
    return rounded < 0 ? QLatin1Char('-') + digits : digits;
}
