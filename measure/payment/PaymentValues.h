#pragma once

// Small readers and writers of the payment records' values, shared by the
// payment modules. A missing or null value reads as 0, false or empty.

#include "dataset/TndDataRecord.h"
#include "dataset/TndField.h"
#include "dataset/TndValue.h"

#include <QString>

namespace PaymentValues
{

inline double floatOf(const TndDataRecord& record, const QString& field)
{
    const TndValue* value = record.ValueByName(field);
    return value ? value->AsFloat() : 0;
}

inline int intOf(const TndDataRecord& record, const QString& field)
{
    const TndValue* value = record.ValueByName(field);
    return value && !value->IsNull() ? value->AsInteger() : 0;
}

inline bool boolOf(const TndDataRecord& record, const QString& field)
{
    const TndValue* value = record.ValueByName(field);
    return value && !value->IsNull() && value->AsBoolean();
}

inline QString textOf(const TndDataRecord& record, const QString& field)
{
    const TndValue* value = record.ValueByName(field);
    return value ? value->AsString() : QString();
}

inline TndValue& valueOf(const TndDataRecord& record, const QString& field)
{
    TndValue* value = record.ValueByName(field);
    if (!value)
        throw EndDataSet(QStringLiteral("Can not find field '%1'").arg(field));
    return *value;
}

// Adds the characters of a formula to the field's type character set: the
// digits and signs % ( ) * + - . / = [ ] ^ { } and the given letters.
inline void widenForFormulas(TndField* field, const char* letters)
{
    if (!field)
        return;
    TndCharSet chars = field->TypeCharSet();
    for (const char* c = "0123456789%()*+-./=[]^{}"; *c; ++c)
        chars.set(static_cast<unsigned char>(*c));
    for (const char* c = letters; *c; ++c)
        chars.set(static_cast<unsigned char>(*c));
    field->SetTypeCharSet(chars);
}

// The letters of the five payment variables, and of the three that start
// thresholds and limits may use.
inline constexpr char kAmountLetters[] = "bcfghjklqtwy";
inline constexpr char kLimitLetters[] = "cfghjklty";

} // namespace PaymentValues
