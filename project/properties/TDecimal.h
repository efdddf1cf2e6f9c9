#pragma once

#include "project/util/RoundUtils.h"

#include <QString>
#include <vector>

class TndViewColumn;

// One digit setting of a tender (the decimals of its quantities, unit prices
// or amounts): its display format, the rounding to it, comparison with a
// tolerance of a tenth of its last place, and the view columns that show
// values of it. With a parent, rounding and display follow the parent.
class TDecimal
{
public:
    TDecimal() = default;
    TDecimal(const TDecimal&) = delete;
    TDecimal& operator=(const TDecimal&) = delete;

    // -1 until first set.
    int Digits() const { return m_digits; }
    // Empty until first set.
    const QString& Format() const { return m_format; }
    // DigitsTolerance(Digits()); 0 until first set.
    double Tolerance() const { return m_tolerance; }
    TDecimal* Parent() const { return m_parent; }
    // Whether SetDigits was ever called.
    bool IsSet() const { return !m_format.isEmpty(); }

    // Sets digits, format and tolerance and applies the format to the
    // columns; nothing when the digits are unchanged.
    void SetDigits(int digits);
    // "0", "0.#", "0.##", … "0.#########" for 0 to 9 digits; "0.##########"
    // for 10 and more, and for negative counts.
    static QString GetFormatString(int digits);
    // The digits of the topmost ancestor, else its own.
    int GetEffectiveDigits() const;

    void SetParent(TDecimal* parent);
    // Display and edit format of every registered column := the direct
    // parent's format when there is a parent, else its own.
    void ApplyFormats();

    // Half away from zero to the effective digits, through SafeRoundTo.
    double RoundValue(double value) const;
    // Whether b - a, rounded, is below this setting's own tolerance.
    bool SameValue(double a, double b) const;
    // The text read as a number (0 when it is none), rounded and written back
    // in its shortest general form.
    QString RoundText(const QString& text) const;

    // Columns are not owned and must outlive their registration. A null
    // entry stands for a column its view does not have and is skipped. A
    // column may be registered more than once.
    void RegisterColumn(TndViewColumn* column) { m_columns.push_back(column); }
    void ClearColumns() { m_columns.clear(); }
    const std::vector<TndViewColumn*>& Columns() const { return m_columns; }

private:
    int m_digits = -1;
    QString m_format;
    std::vector<TndViewColumn*> m_columns;
    TDecimal* m_parent = nullptr;
    double m_tolerance = 0;
};
