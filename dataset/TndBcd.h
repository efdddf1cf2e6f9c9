#pragma once

#include "dataset/TndTypes.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

__extension__ typedef __int128 TndInt128;

// An exact decimal number of up to 32 digits, at most 32 of them after the
// decimal point: the values of FMTBcd fields.
class TndBcd
{
public:
    static constexpr int kMaxDigits = 32;

    TndBcd() = default;

    // A decimal number: optional blanks around it, a sign, digits with one
    // decimal point, an optional exponent (E+3). Digits beyond the 32 that fit
    // are rounded off after the point (half to even); nothing for a text that
    // is no number or whose integer part does not fit.
    static std::optional<TndBcd> fromString(QStringView text);
    static TndBcd fromInt64(qint64 value);
    // The double's value to 15 significant digits; nothing for infinities
    // and NaN.
    static std::optional<TndBcd> fromDouble(double value);
    static TndBcd fromCurrency(TndCurrency value);

    // Plain decimal text with '.' and without trailing zeros ("-12.5", "0").
    QString toString() const;
    double toDouble() const;
    // Rounded half to even to 4 decimals; nothing when it does not fit.
    std::optional<TndCurrency> toCurrency() const;
    // Rounded half to even to an integer; nothing when it does not fit.
    std::optional<qint64> toInt64() const;

    bool isZero() const { return m_unscaled == 0; }
    int scale() const { return m_scale; }
    // Number of significant digits of the unscaled value (at least 1).
    int precision() const;

    // A variant holding this decimal; it converts to double and to text.
    QVariant toVariant() const;

    int compare(const TndBcd& other) const;
    friend bool operator==(const TndBcd& a, const TndBcd& b) { return a.compare(b) == 0; }

private:
    TndBcd(TndInt128 unscaled, int scale);
    void normalise();

    TndInt128 m_unscaled = 0; // value = m_unscaled / 10^m_scale
    int m_scale = 0;
};

Q_DECLARE_METATYPE(TndBcd)
