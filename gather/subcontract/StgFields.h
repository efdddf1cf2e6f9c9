#pragma once

// Reading the values of the gather's tables by field name; a missing field or
// an empty value reads as 0, false or "".

#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndFieldDefs.h"
#include "dataset/TndValue.h"

#include <QString>

namespace stg
{

using FieldDef = TndFieldDef;

inline const TndValue* valueOf(const TndDataRecord* record, const char* field)
{
    const TndValue* value = record ? record->ValueByName(QLatin1String(field)) : nullptr;
    return value && !value->IsNull() ? value : nullptr;
}
inline int intOf(const TndDataRecord* record, const char* field)
{
    const TndValue* value = valueOf(record, field);
    return value ? value->AsInteger() : 0;
}
inline double floatOf(const TndDataRecord* record, const char* field)
{
    const TndValue* value = valueOf(record, field);
    return value ? value->AsFloat() : 0.0;
}
inline QString textOf(const TndDataRecord* record, const char* field)
{
    const TndValue* value = valueOf(record, field);
    return value ? value->AsString() : QString();
}
inline bool boolOf(const TndDataRecord* record, const char* field)
{
    const TndValue* value = valueOf(record, field);
    return value && value->AsBoolean();
}

} // namespace stg
