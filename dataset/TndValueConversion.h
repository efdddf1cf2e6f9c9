#pragma once

// The conversions of every field type as one table (TndValueConversion.cpp),
// for the value's accessors.

#include "dataset/TndValue.h"

#include <optional>

// One row per field type: how non-null data of the type reads as text,
// integer, float, currency and variant, and what data a text, an integer, a
// float, a currency or a variant gives a value of the type. Data reaches the
// readers as its number (Currency and BCD times 10000, floats and day numbers
// as the bits of their double) or its text. An entry that gives nothing
// means that the type does not serve the accessor: the caller raises the
// type-mismatch error.
// The longest text a Memo value keeps, whatever its DataSize.
inline constexpr qsizetype ndMemoMaxLength = 65535;

struct TndValue::Conversion {
    using Data = std::optional<TndValueData>;

    QString (*asString)(qint64 bits, const QString& text);
    std::optional<qint32> (*asInteger)(qint64 bits, const QString& text);
    std::optional<double> (*asFloat)(qint64 bits, const QString& text);
    std::optional<TndCurrency> (*asCurrency)(qint64 bits, const QString& text);
    QVariant (*asVariant)(qint64 bits, const QString& text);
    Data (*fromText)(const TndValue& value, const QString& text); // text is not empty
    Data (*fromInteger)(qint64 value);
    Data (*fromFloat)(const TndValue& value, double number);
    Data (*fromCurrency)(TndCurrency value);
    void (*assignVariant)(TndValue& value, const QVariant& variant); // variant is not Null

    static const Conversion& of(TndFieldType type);

    // The entries that reach into the value.
    static void variantAsInteger(TndValue& value, const QVariant& variant);
    static void noVariant(TndValue& value, const QVariant& variant);
};
