// The conversions of every field type, in one table: how non-null data of
// the type reads as text, integer, float, currency and variant, and what
// data a text, an integer, a float, a currency or a variant gives a value of
// the type. An entry that gives nothing means that the type does not serve
// the accessor: the caller raises the type-mismatch error.

#include "dataset/TndValueConversion.h"

#include "dataset/TndConvert.h"

#include <array>
#include <bit>

namespace
{

using T = TndFieldType;
using Data = std::optional<TndValueData>;

// Keeps the low 16 bits of the value and wraps instead of failing. Word reads them as unsigned,
// any other type as signed: 40000 stays 40000 for Word but becomes -25536 for Smallint, and 70000
// becomes 4464 for both.
qint64 low16(qint64 value, TndFieldType type)
{
    const auto bits = static_cast<quint16>(static_cast<quint64>(value) & 0xFFFF);
    return type == T::Word ? static_cast<qint64>(bits) : static_cast<qint64>(static_cast<qint16>(bits));
}

// Wraps to a signed 32-bit number: 4294967297 becomes 1 and 2147483648 becomes -2147483648.
qint64 low32(qint64 value)
{
    return static_cast<qint32>(static_cast<quint32>(static_cast<quint64>(value) & 0xFFFFFFFFu));
}

// Currency to integer, ties to even, exactly.
qint64 currencyToInteger(qint64 scaled)
{
    // Division truncates toward zero, so the quotient is the whole part and the remainder carries
    // the sign of the amount.
    qint64 quotient = scaled / TndCurrency::kScale;
    const qint64 remainder = scaled % TndCurrency::kScale;
    // The remainder is smaller than the scale, so doubling it cannot overflow, and comparing the
    // double with the scale finds the half without floating point.
    const qint64 twice = 2 * (remainder < 0 ? -remainder : remainder);
    // With a scale of 10000, 25000 (2.5) gives quotient 2 and an exact tie, and stays 2 because 2
    // is even; 35000 (3.5) goes to 4. The step takes its sign from the amount, not the quotient,
    // since -7500 (-0.75) has quotient 0 and must still become -1.
    if (twice > TndCurrency::kScale || (twice == TndCurrency::kScale && quotient % 2 != 0))
        quotient += scaled < 0 ? -1 : 1;
    return quotient;
}

// Picks the conversion by the kind of variant, from the most exact to the least. A decimal or a
// double that gives no 64-bit integer is not tried another way but falls through to the conversion
// error at the end.
qint64 variantToInteger(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (ndIsIntegerVariant(value))
        return value.toLongLong();
    // A decimal converts directly, not by way of a double, which holds whole numbers exactly only
    // up to 2^53.
    if (ndIsBcdVariant(value)) {
        if (const auto i = value.value<TndBcd>().toInt64())
            return *i;
    } else if (ndIsTextVariant(value)) {
        return ndStrToInt(value.toString());
    } else if (const auto d = ndVariantToDouble(value)) {
        if (const auto i = ndRoundHalfEven(*d))
            return *i;
    }
    throw EConvertError(ndInvalidIntegerText(ndVariantToText(value)));
}

double variantToDouble(const QVariant& value)
{
    if (const auto d = ndVariantToDouble(value))
        return *d;
    throw EConvertError(ndInvalidFloatText(ndVariantToText(value)));
}

// Integers, texts and decimals reach the currency without passing through a double; only what is
// left goes that way. A decimal or double that gives no currency ends in the conversion error.
TndCurrency variantToCurrency(const QVariant& value)
{
    if (ndIsIntegerVariant(value))
        return TndCurrency::fromScaled(value.toLongLong() * TndCurrency::kScale);
    if (ndIsTextVariant(value))
        return ndStrToCurr(value.toString());
    if (ndIsBcdVariant(value)) {
        if (const auto c = value.value<TndBcd>().toCurrency())
            return *c;
    } else if (const auto d = ndVariantToDouble(value)) {
        if (const auto c = ndTryFloatToCurr(*d))
            return *c;
    }
    throw EConvertError(ndInvalidFloatText(ndVariantToText(value)));
}

// Gives the day number of the variant, with the time as its fraction.
double variantToDateTime(const QVariant& value)
{
    if (ndIsTextVariant(value)) {
        const QString text = value.toString();
        // A text is tried as a plain number before it is read as a date, so a text holding a day
        // number is accepted and gives that number. Swapping the two steps would hand such texts
        // to the date parser first.
        if (const auto d = ndTryStrToFloat(text))
            return *d;
        return ndStrToDateTime(text);
    }
    if (const auto d = ndVariantToDouble(value))
        return *d;
    throw EConvertError(ndInvalidDateTimeText(ndVariantToText(value)));
}

// A Boolean is taken as it is, a text goes through the Boolean parser, and for other kinds that
// read as a number, anything but 0 is true.
bool variantToBoolean(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    if (ndIsTextVariant(value))
        return ndStrToBool(value.toString());
    if (const auto d = ndVariantToDouble(value))
        return *d != 0;
    throw EConvertError(ndInvalidBooleanText(ndVariantToText(value)));
}

// Reinterprets the stored bits as a double. A numeric cast would be wrong here: the bits of 1.0,
// read as an integer, are 4607182418800017408.
double realOf(qint64 bits)
{
    return std::bit_cast<double>(bits);
}

// Makes non-null data from a raw 64-bit pattern. The field type alone tells whether it is an
// integer, an amount times 10000 or the bits of a double, so each writer must store the form that
// the readers of its row expect.
TndValueData numberData(qint64 bits)
{
    TndValueData data;
    data.isNull = false;
    data.integer = bits;
    return data;
}

TndValueData realData(double value)
{
    return numberData(std::bit_cast<qint64>(value));
}

// Makes non-null data held as text, also for an empty text; turning empty text into null is not
// done here.
TndValueData textData(QString text)
{
    TndValueData data;
    data.text = std::move(text);
    data.isNull = false;
    return data;
}

std::optional<TndBcd> bcdOf(const QString& text)
{
    return TndBcd::fromString(text);
}

// ---- reading, by kind of data

QString textAsString(qint64, const QString& text)
{
    return text;
}

QString integerAsString(qint64 bits, const QString&)
{
    return QString::number(bits);
}

QString booleanAsString(qint64 bits, const QString&)
{
    return ndBoolToStr(bits != 0);
}

QString floatAsString(qint64 bits, const QString&)
{
    return ndFloatToStr(realOf(bits));
}

QString currencyAsString(qint64 bits, const QString&)
{
    return ndCurrToStr(TndCurrency::fromScaled(bits));
}

QString dateTimeAsString(qint64 bits, const QString&)
{
    return ndDateTimeToStr(realOf(bits));
}

// The text reader has no way to give nothing, so a type without data reads as a null string and
// not as a mismatch.
QString noString(qint64, const QString&)
{
    return QString();
}

std::optional<qint32> integerAsInteger(qint64 bits, const QString&)
{
    return static_cast<qint32>(bits);
}

std::optional<qint32> floatAsInteger(qint64 bits, const QString&)
{
    // Rounds ties to even and then wraps to 32 bits: 2.5 reads as 2, and 4294967298.0 reads as 2
    // as well. Only a float that cannot be rounded gives nothing.
    if (const auto rounded = ndRoundHalfEven(realOf(bits)))
        return static_cast<qint32>(low32(*rounded));
    return std::nullopt;
}

std::optional<qint32> currencyAsInteger(qint64 bits, const QString&)
{
    return static_cast<qint32>(low32(currencyToInteger(bits)));
}

std::optional<qint32> decimalAsInteger(qint64, const QString& text)
{
    // The decimal is kept as text, so it is parsed again at each read. Text that does not parse
    // and a number outside 64 bits both give nothing; a larger number within 64 bits wraps to 32.
    if (const auto bcd = bcdOf(text))
        if (const auto rounded = bcd->toInt64())
            return static_cast<qint32>(low32(*rounded));
    return std::nullopt;
}

std::optional<double> textAsFloat(qint64, const QString& text)
{
    // An empty, non-null text reads as 0 and does not reach the parser.
    return text.isEmpty() ? 0.0 : ndStrToFloat(text);
}

std::optional<double> integerAsFloat(qint64 bits, const QString&)
{
    return static_cast<double>(bits);
}

// The text "True" or "False" read as a number: the conversion error the
// system gives.
std::optional<double> booleanAsFloat(qint64 bits, const QString&)
{
    return ndStrToFloat(ndBoolToStr(bits != 0));
}

std::optional<double> floatAsFloat(qint64 bits, const QString&)
{
    return realOf(bits);
}

std::optional<double> currencyAsFloat(qint64 bits, const QString&)
{
    return TndCurrency::fromScaled(bits).toDouble();
}

std::optional<double> decimalAsFloat(qint64, const QString& text)
{
    if (const auto bcd = bcdOf(text))
        return bcd->toDouble();
    return std::nullopt;
}

std::optional<TndCurrency> floatAsCurrency(qint64 bits, const QString&)
{
    // A float that does not convert to a currency passes on as nothing, which the caller takes as
    // a mismatch.
    return ndTryFloatToCurr(realOf(bits));
}

std::optional<TndCurrency> currencyAsCurrency(qint64 bits, const QString&)
{
    return TndCurrency::fromScaled(bits);
}

std::optional<TndCurrency> decimalAsCurrency(qint64, const QString& text)
{
    if (const auto bcd = bcdOf(text))
        return bcd->toCurrency();
    return std::nullopt;
}

QVariant textAsVariant(qint64, const QString& text)
{
    return text;
}

QVariant integerAsVariant(qint64 bits, const QString&)
{
    // The variant holds an int for all three integer types, so a Word of 40000 is not told apart
    // from an Integer of 40000.
    return QVariant(static_cast<int>(bits));
}

QVariant booleanAsVariant(qint64 bits, const QString&)
{
    return QVariant(bits != 0);
}

QVariant floatAsVariant(qint64 bits, const QString&)
{
    return QVariant(realOf(bits));
}

QVariant currencyAsVariant(qint64 bits, const QString&)
{
    // The variant carries a double and not the scaled integer: bits 123456 give 12.3456.
    return QVariant(TndCurrency::fromScaled(bits).toDouble());
}

QVariant decimalAsVariant(qint64, const QString& text)
{
    // A variant reader cannot give nothing either, so text that does not parse reads as a default
    // TndBcd.
    return bcdOf(text).value_or(TndBcd()).toVariant();
}

QVariant noVariantRead(qint64, const QString&)
{
    return QVariant();
}

// Fills the reader slots that a type does not serve; R is the result type of the slot.
template <class R> std::optional<R> none(qint64, const QString&)
{
    return std::nullopt;
}

// ---- writing integers, floats and currencies, by type

template <T type> Data integerInto(qint64 value)
{
    // The branch is chosen at compile time, and each stores the form that the type's readers
    // expect: 5 becomes 5 for Integer, the bits of 5.0 for Float and DateTime, 50000 for Currency
    // and BCD, and a decimal text for FMTBcd. The text types, Boolean and Unknown take no integer
    // and give nothing.
    if constexpr (type == T::Smallint || type == T::Word)
        return numberData(low16(value, type));
    else if constexpr (type == T::Integer)
        return numberData(low32(value));
    else if constexpr (type == T::Float || type == T::DateTime)
        return realData(static_cast<double>(value));
    else if constexpr (type == T::Currency || type == T::BCD)
        return numberData(value * TndCurrency::kScale);
    else if constexpr (type == T::FMTBcd)
        return textData(TndBcd::fromInt64(value).toString());
    else
        return std::nullopt;
}

template <T type> Data currencyInto(TndCurrency value)
{
    // Fewer types take a currency than an integer: the integer types and DateTime give nothing
    // here. Currency and BCD copy the scaled number unchanged, so no digit is lost.
    if constexpr (type == T::Float)
        return realData(value.toDouble());
    else if constexpr (type == T::Currency || type == T::BCD)
        return numberData(value.scaled);
    else if constexpr (type == T::FMTBcd)
        return textData(TndBcd::fromCurrency(value).toString());
    else
        return std::nullopt;
}

// ---- texts into each type

Data textIntoText(const TndValue& value, const QString& text)
{
    // A text longer than the field's DataSize is cut without an error: with size 5, "abcdefg"
    // keeps "abcde". A size of 0 or less sets no limit. The value must have a field.
    const int size = value.Field()->DataSize();
    return textData(size > 0 && text.size() > size ? text.left(size) : text);
}

Data textIntoMemo(const TndValue&, const QString& text)
{
    return textData(text.size() > ndMemoMaxLength ? text.left(ndMemoMaxLength) : text);
}

template <T type> Data textIntoInteger(const TndValue&, const QString& text)
{
    // Text that is no integer gives nothing. For Smallint and Word a number out of range wraps
    // instead of failing, so "70000" stores 4464.
    const auto number = ndTryStrToInt(text);
    if (!number)
        return std::nullopt;
    return numberData(type == T::Integer ? *number : low16(*number, type));
}

Data textIntoBoolean(const TndValue&, const QString& text)
{
    // Text other than "True", in whatever case, stores false and raises no error. Boolean variants
    // that hold text do not come this way; they are parsed by ndStrToBool.
    return numberData(text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ? 1 : 0);
}

Data textIntoFloat(const TndValue&, const QString& text)
{
    const auto number = ndTryStrToFloat(text);
    return number ? Data(realData(*number)) : std::nullopt;
}

Data textIntoCurrency(const TndValue&, const QString& text)
{
    // Unlike the float and decimal writers, this one has no empty result: bad text is left to
    // ndStrToCurr to deal with. The same holds for the date writer below with ndStrToDateTime.
    return numberData(ndStrToCurr(text).scaled);
}

Data textIntoDateTime(const TndValue&, const QString& text)
{
    return realData(ndStrToDateTime(text));
}

Data textIntoDecimal(const TndValue&, const QString& text)
{
    // Stores the number as TndBcd writes it, not the text as given, so later reads parse a form
    // that TndBcd itself made.
    const auto number = TndBcd::fromString(text);
    return number ? Data(textData(number->toString())) : std::nullopt;
}

Data noText(const TndValue&, const QString&)
{
    return std::nullopt;
}

// ---- floats into each type

// Text types and Booleans take the float's general text.
Data floatAsText(const TndValue& value, double number)
{
    // Goes back to the table for the writer of the value's own type, so the text made from the
    // number gets the same treatment as any other text, such as the cut to DataSize for strings
    // and to the Memo limit for memos.
    return TndValue::Conversion::of(value.DataType()).fromText(value, ndFloatToStr(number));
}

template <T type> Data floatIntoInteger(const TndValue&, double number)
{
    // Rounds ties to even before narrowing: 2.5 stores 2 and 3.5 stores 4. The narrowing wraps, so
    // 70000.4 in a Smallint becomes 4464; only a failed rounding gives nothing.
    const auto rounded = ndRoundHalfEven(number);
    if (!rounded)
        return std::nullopt;
    return numberData(type == T::Integer ? low32(*rounded) : low16(*rounded, type));
}

Data floatIntoFloat(const TndValue&, double number)
{
    return realData(number);
}

Data floatIntoCurrency(const TndValue&, double number)
{
    const auto currency = ndTryFloatToCurr(number);
    return currency ? Data(numberData(currency->scaled)) : std::nullopt;
}

Data floatIntoDecimal(const TndValue&, double number)
{
    const auto bcd = TndBcd::fromDouble(number);
    return bcd ? Data(textData(bcd->toString())) : std::nullopt;
}

Data noFloat(const TndValue&, double)
{
    return std::nullopt;
}

// ---- variants into each type, through the setter of the type

void variantAsText(TndValue& value, const QVariant& variant)
{
    value.SetAsString(ndVariantToText(variant));
}

void variantAsBoolean(TndValue& value, const QVariant& variant)
{
    // The variant is converted before the setter is entered, so a conversion error leaves the
    // value as it was. The float, currency and date entries below work the same way.
    value.SetAsBoolean(variantToBoolean(variant));
}

void variantAsFloat(TndValue& value, const QVariant& variant)
{
    value.SetAsFloat(variantToDouble(variant));
}

void variantAsCurrency(TndValue& value, const QVariant& variant)
{
    value.SetAsCurrency(variantToCurrency(variant));
}

void variantAsDateTime(TndValue& value, const QVariant& variant)
{
    value.SetAsDateTime(variantToDateTime(variant));
}

void variantAsDecimal(TndValue& value, const QVariant& variant)
{
    // Decimals and integers are passed on as decimals, because a double would round an integer
    // such as 9007199254740993. Only variants that are none of the three tested kinds go through
    // the float setter.
    if (ndIsBcdVariant(variant))
        value.SetAsBCD(variant.value<TndBcd>());
    else if (ndIsIntegerVariant(variant))
        value.SetAsBCD(TndBcd::fromInt64(variant.toLongLong()));
    else if (ndIsTextVariant(variant))
        value.SetAsString(variant.toString()); // empty text is null
    else
        value.SetAsFloat(variantToDouble(variant));
}

} // namespace

// An integer variant keeps the bits the integer type keeps.
void TndValue::Conversion::variantAsInteger(TndValue& value, const QVariant& variant)
{
    // The full 64-bit integer goes straight to the row's integer writer, which does the wrapping:
    // a variant of 70000 gives a Smallint 4464. This entry serves only the three integer types,
    // whose writer always gives data.
    value.assignConverted(value.conversion().fromInteger(variantToInteger(variant)), [] { return QString(); });
}

void TndValue::Conversion::noVariant(TndValue& value, const QVariant& variant)
{
    // This slot returns no result, so it cannot give nothing for the caller to act on and has to
    // report the mismatch itself.
    value.mismatch(ndVariantToText(variant));
}

namespace
{

using C = TndValue::Conversion;

// The entries follow the member order of the struct. All ten signatures differ, so an entry in the
// wrong slot does not compile, but the right kind of function for the wrong type does. When adding
// a row, check the template arguments above all.
constexpr C kText { textAsString, none<qint32>, textAsFloat, none<TndCurrency>, textAsVariant, textIntoText,
    integerInto<T::String>, floatAsText, currencyInto<T::String>, variantAsText };
// Differs from the string row in its text writer: the fixed Memo limit applies in place of
// DataSize.
constexpr C kMemo { textAsString, none<qint32>, textAsFloat, none<TndCurrency>, textAsVariant, textIntoMemo,
    integerInto<T::Memo>, floatAsText, currencyInto<T::Memo>, variantAsText };
constexpr C kSmallint { integerAsString, integerAsInteger, integerAsFloat, none<TndCurrency>, integerAsVariant,
    textIntoInteger<T::Smallint>, integerInto<T::Smallint>, floatIntoInteger<T::Smallint>, currencyInto<T::Smallint>,
    C::variantAsInteger };
constexpr C kInteger { integerAsString, integerAsInteger, integerAsFloat, none<TndCurrency>, integerAsVariant,
    textIntoInteger<T::Integer>, integerInto<T::Integer>, floatIntoInteger<T::Integer>, currencyInto<T::Integer>,
    C::variantAsInteger };
// Word shares the readers of the signed types. Its values read as 0 to 65535 because low16 already
// stored them without a sign.
constexpr C kWord { integerAsString, integerAsInteger, integerAsFloat, none<TndCurrency>, integerAsVariant,
    textIntoInteger<T::Word>, integerInto<T::Word>, floatIntoInteger<T::Word>, currencyInto<T::Word>,
    C::variantAsInteger };
// Booleans serve neither integers nor currencies, in either direction.
constexpr C kBoolean { booleanAsString, none<qint32>, booleanAsFloat, none<TndCurrency>, booleanAsVariant,
    textIntoBoolean, integerInto<T::Boolean>, floatAsText, currencyInto<T::Boolean>, variantAsBoolean };
constexpr C kFloat { floatAsString, floatAsInteger, floatAsFloat, floatAsCurrency, floatAsVariant, textIntoFloat,
    integerInto<T::Float>, floatIntoFloat, currencyInto<T::Float>, variantAsFloat };
// Currency and BCD share this row, as both keep the amount times 10000; a change made for one
// changes the other.
constexpr C kCurrency { currencyAsString, currencyAsInteger, currencyAsFloat, currencyAsCurrency, currencyAsVariant,
    textIntoCurrency, integerInto<T::Currency>, floatIntoCurrency, currencyInto<T::Currency>, variantAsCurrency };
// A date is kept as the bits of its day number. It can be written from an integer, but reading it
// as integer, float or currency gives nothing; the plain day number comes out only through the
// variant.
constexpr C kDateTime { dateTimeAsString, none<qint32>, none<double>, none<TndCurrency>, floatAsVariant,
    textIntoDateTime, integerInto<T::DateTime>, noFloat, currencyInto<T::DateTime>, variantAsDateTime };
// The stored text is already the text form, so reading it as a string needs no parsing, while the
// other readers parse it.
constexpr C kDecimal { textAsString, decimalAsInteger, decimalAsFloat, decimalAsCurrency, decimalAsVariant,
    textIntoDecimal, integerInto<T::FMTBcd>, floatIntoDecimal, currencyInto<T::FMTBcd>, variantAsDecimal };
constexpr C kNone { noString, none<qint32>, none<double>, none<TndCurrency>, noVariantRead, noText,
    integerInto<T::Unknown>, noFloat, currencyInto<T::Unknown>, C::noVariant };

} // namespace

const TndValue::Conversion& TndValue::Conversion::of(TndFieldType type)
{
    // There is no default case, so a compiler that warns about unhandled enumerators points at a
    // type added later. Until it gets a case of its own, such a type uses the row that serves
    // nothing. The rows are constants, so the returned reference stays valid.
    switch (type) {
    case T::String:
    case T::WideString:
        return kText;
    case T::Memo:
        return kMemo;
    case T::Smallint:
        return kSmallint;
    case T::Integer:
        return kInteger;
    case T::Word:
        return kWord;
    case T::Boolean:
        return kBoolean;
    case T::Float:
        return kFloat;
    case T::Currency:
    case T::BCD:
        return kCurrency;
    case T::DateTime:
        return kDateTime;
    case T::FMTBcd:
        return kDecimal;
    case T::Unknown:
        break;
    }
    return kNone;
}

const TndValue::Conversion& TndValue::conversion() const
{
    return Conversion::of(DataType());
}
