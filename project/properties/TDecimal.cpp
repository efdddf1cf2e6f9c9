/*
 * Holds a digit count with the format and tolerance derived from it, and pushes the format to the
 * registered columns. Rounding is passed up the parent chain to the topmost setting.
 */
#include "project/properties/TDecimal.h"

#include "dataset/TndViewColumn.h"

#include <cmath>

void TDecimal::SetDigits(int digits)
{
    if (digits == m_digits)
        return;
    m_digits = digits;
    m_format = GetFormatString(digits);
    m_tolerance = DigitsTolerance(digits);
    // This reaches only the columns registered here; a setting that has this one as parent needs
    // its own ApplyFormats.
    ApplyFormats();
}

QString TDecimal::GetFormatString(int digits)
{
    constexpr int kMaxShown = 10;
    if (digits == 0)
        return QStringLiteral("0");
    const int shown = digits > 0 && digits < kMaxShown ? digits : kMaxShown;
    return QStringLiteral("0.") + QString(shown, u'#');
}

int TDecimal::GetEffectiveDigits() const
{
    const TDecimal* top = this;
    while (top->m_parent)
        top = top->m_parent;
    return top->m_digits;
}

void TDecimal::SetParent(TDecimal* parent)
{
    m_parent = parent;
    ApplyFormats();
}

void TDecimal::ApplyFormats()
{
    const QString& format = m_parent ? m_parent->m_format : m_format;
    for (TndViewColumn* column : m_columns) {
        if (!column)
            continue;
        column->SetDisplayFormat(format);
        column->SetEditFormat(format);
    }
}

double TDecimal::RoundValue(double value) const
{
    if (m_parent)
        return m_parent->RoundValue(value);
    // The helper takes a power of ten, hence the minus: 2 digits pass -2, and 2.346 becomes 2.35.
    return SafeRoundTo(-m_digits, RoundMode::HalfAwayFromZero, value);
}

bool TDecimal::SameValue(double a, double b) const
{
    // With 2 digits and a tolerance of 0.001, a difference of 0.004 rounds to 0 and counts as
    // same, while 0.006 rounds to 0.01 and does not.
    return std::fabs(RoundValue(b - a)) < m_tolerance;
}

QString TDecimal::RoundText(const QString& text) const
{
    if (m_parent)
        return m_parent->RoundText(text);
    bool ok = false;
    double value = text.trimmed().toDouble(&ok);
    if (!ok)
        value = 0;
    double rounded = RoundValue(value);
    // Negative zero compares equal to 0, so the assignment drops its sign.
    if (rounded == 0)
        rounded = 0; // no "-0"
    return QString::number(rounded, 'g', 15);
}
