#pragma once

// Text and variant conversions of the data set's values. Texts use the
// system's settings of this program: '.' as the decimal separator, dates as
// yyyy/MM/dd and times as hh:mm:ss. A failed conversion raises EConvertError
// with the system's message texts.

#include "dataset/TndTypes.h"

#include <QString>
#include <QVariant>
#include <optional>

class TndBcd;

QM_DECLARE_ERROR(EConvertError, EQmError);

// "'%s' is not a valid integer value" and its siblings, as raised here.
QString ndInvalidIntegerText(const QString& text);
QString ndInvalidFloatText(const QString& text);
QString ndInvalidDateTimeText(const QString& text);
QString ndInvalidBooleanText(const QString& text);

// Nearest integer, ties to even (2.5 -> 2, 3.5 -> 4). Values outside 64 bits
// give nothing.
std::optional<qint64> ndRoundHalfEven(double value);

// General float text: up to 15 significant digits, scientific ("1E15",
// "1.5E-5") outside 1E-5 .. 1E15.
QString ndFloatToStr(double value);
// A number as windows show it and offer it for editing: plain digits, never
// an exponent, the fewest digits that read back to the same double
// ("600000", "1234567.89", "-0.5", "0").
QString ndPlainFloatText(double value);
// A decimal number with optional blanks around it, sign, decimal point and
// exponent.
std::optional<double> ndTryStrToFloat(QStringView text);
double ndStrToFloat(const QString& text);

// The one message every list gives for a text typed or pasted as a figure
// that is no number.
QString ndNotANumberText();

// A decimal integer (optional blanks around it and a sign) or a hexadecimal
// one written $1F or 0x1F.
std::optional<qint64> ndTryStrToInt64(QStringView text);
std::optional<qint32> ndTryStrToInt(QStringView text);
qint32 ndStrToInt(const QString& text);

// Currency text: the exact amount with up to 4 decimals and no trailing zeros.
QString ndCurrToStr(TndCurrency value);
// A decimal number rounded half to even to 4 decimals; the float message on
// failure, as the system's currency conversion gives.
std::optional<TndCurrency> ndTryStrToCurr(QStringView text);
TndCurrency ndStrToCurr(const QString& text);
// A double as currency (value x 10000, ties to even); nothing when it does
// not fit.
std::optional<TndCurrency> ndTryFloatToCurr(double value);

// Date-time text of a day number: the date, then the time when it is not
// midnight ("2026/12/13 09:05:07").
QString ndDateTimeToStr(double dayNumber);
// A date (year, month, day separated by '/', '-' or '.'), a date and a time,
// or a time (h:mm[:ss[.zzz]]) alone.
std::optional<double> ndTryStrToDateTime(QStringView text);
double ndStrToDateTime(const QString& text);

// "True"/"False".
QString ndBoolToStr(bool value);
// true/false in any letter case, or a number (0 is false).
std::optional<bool> ndTryStrToBool(QStringView text);
bool ndStrToBool(const QString& text);

// Variant conversions as the values use them. A QDateTime or QDate reads as
// its day number; Booleans read as 1 and 0.
QString ndVariantToText(const QVariant& value);
std::optional<double> ndVariantToDouble(const QVariant& value);
bool ndIsNumericVariant(const QVariant& value);
// Variants of an integer type (Booleans are not among them), and of the
// decimal type TndBcd.
bool ndIsIntegerVariant(const QVariant& value);
bool ndIsBcdVariant(const QVariant& value);
bool ndIsTextVariant(const QVariant& value);
// Variant equality: Null equals only Null; numbers compare by value, texts
// exactly; a text and a number compare as numbers when the text is one.
bool ndVariantsEqual(const QVariant& a, const QVariant& b);
