#pragma once

// Reading and writing the values of the gather's in-memory tables by field
// name; a missing field or an empty value reads as 0, false or "".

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

inline void setInt(TndDataRecord* record, const char* field, int value)
{
    record->ValueByName(QLatin1String(field))->SetAsInteger(value);
}
inline void setFloat(TndDataRecord* record, const char* field, double value)
{
    record->ValueByName(QLatin1String(field))->SetAsFloat(value);
}
inline void setText(TndDataRecord* record, const char* field, const QString& value)
{
    record->ValueByName(QLatin1String(field))->SetAsString(value);
}
inline void setBool(TndDataRecord* record, const char* field, bool value)
{
    record->ValueByName(QLatin1String(field))->SetAsBoolean(value);
}

// A record added with its values set by the caller; its update ends with it.
class NewRecord
{
public:
    explicit NewRecord(TndDataSet& dataSet)
        : m_record(dataSet.AddRecord(true))
    {
    }
    ~NewRecord() { m_record->EndUpdate(); }
    NewRecord(const NewRecord&) = delete;
    NewRecord& operator=(const NewRecord&) = delete;
    TndDataRecord* operator->() const { return m_record; }
    TndDataRecord* get() const { return m_record; }

private:
    TndDataRecord* m_record;
};

} // namespace stg
