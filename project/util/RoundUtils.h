#pragma once

#include <QString>
#include <QtGlobal>
#include <span>

// The one rounding arithmetic of the program, the display form of chainage
// (K12+345.6) and the sort key of segmented codes. Every stored quantity,
// price and amount goes through SafeRoundTo.

// Rounding modes of RoundToDigits and SafeRoundTo; any other value leaves the
// number unchanged.
namespace RoundMode
{
inline constexpr int HalfAwayFromZero = 0;
inline constexpr int Up = 1; // towards positive infinity
inline constexpr int Truncate = 2; // towards zero
} // namespace RoundMode

// The digits a tender rounds its quantities, unit prices and amounts to.
// A default-made value holds the digits used when no tender is involved.
struct RoundingDigits {
    int quantity = 3;
    int price = 2;
    int totalPrice = 0;
};

// x rounded to the place 10^exponent (exponent -2: two decimals) in the mode,
// computed in extended precision.
long double RoundToDigits(int exponent, int mode, long double x);

// x lifted by one unit in the last place away from zero, then rounded, so that
// decimal halves a double cannot hold (2.675) round away from zero. When six or
// more decimals are asked and x has fewer, x comes back unchanged. Infinities
// and NaN come back unchanged.
double SafeRoundTo(int exponent, int mode, double x);

// The range a tender's figures may take. A figure rounded to d decimals is
// held exactly by a double, and sums and differences of two such figures
// stay exact, while it has at most 15 significant digits: |x| < 10^(15-d).
// A larger figure (and 1e200 times 1e200 is no number at all) is refused
// where it is typed or imported, before anything is stored.
enum class TenderFigure { Quantity, Price, Amount };
// 10^(15 - digits), digits taken between 0 and 15.
double FigureLimit(int digits);
// x is a finite number below FigureLimit(digits) in magnitude.
bool FigureFits(double x, int digits);
// Empty when x fits the tender's digits for its kind of figure; else the
// message that tells the user so, such as "金额超出允许范围：…".
QString FigureRangeError(TenderFigure figure, const RoundingDigits& digits, double x);
// The message of the first figure that does not fit; empty when all fit.
struct TenderFigureValue {
    TenderFigure figure;
    double value;
};
QString FigureRangeError(const RoundingDigits& digits, std::span<const TenderFigureValue> figures);

// Minus the number of decimals of x as "0.############" shows it (0 for none).
int DecimalPlacesOf(double x);

// 10^-(digits+1); 0.1 for digits <= 0.
double DigitsTolerance(int digits);

// Half away from zero to the tender's digits.
double RoundQuantity(const RoundingDigits& digits, double x);
double RoundPrice(const RoundingDigits& digits, double x);
double RoundTotalPrice(const RoundingDigits& digits, double x);
// The same with the digits used when no tender is involved (3, 2 and 0).
double RoundQuantity(double x);
double RoundPrice(double x);
double RoundTotalPrice(double x);

// 1-based position of first in text when found, else of second, else 0.
int PosOfEither(const QString& text, const QString& first, const QString& second);

// Chainage texts: K…+… (plus form) and K…-… before the origin (minus form).
bool IsPegPlusText(const QString& text);
bool IsPegMinusText(const QString& text);
bool IsPegText(const QString& text);

// The number of decimals (0 to 3) needed to show the metres part.
int PegDecimalCount(double metres);

// "K%d+%s" for a chainage in metres: 12345.6 gives K12+345.6, 5000 gives K5+000.
// A chainage before the origin is "K0-%s" with its whole distance: -100 gives
// K0-100, -1250.5 gives K0-1250.5 (the form TPegFilter reads back).
QString FormatPegText(double metres);

// The leading decimal digits of a text as a number (0 when none; saturates
// when it does not fit) and the 1-based position of the first non-digit (0
// when the text is all digits).
struct LeadingNumber {
    qint64 number = 0;
    int position = 0;
};
LeadingNumber SplitLeadingNumber(const QString& text);

// Fixed-width sort key of a "-" segmented code, so that 1-2-3 sorts before
// 1-10 and a segment without a number after every numbered one.
QString MakeCodeSortKey(const QString& code);

// Decimal text of x with at most 15 significant digits and at most
// maxDecimals decimals, trailing zeros dropped, never in exponent form
// below 1e15.
QString FloatToText(double x, int maxDecimals = 15);
