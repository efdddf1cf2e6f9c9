#pragma once

#include <QString>

// Field names compare ignoring letter case, as the tables and views name
// them: the one comparison every rule that asks "which field is this" uses.

inline bool isField(const QString& field, const QString& name)
{
    return field.compare(name, Qt::CaseInsensitive) == 0;
}

inline bool isField(const QString& field, const char* name)
{
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The field name holds the part ("Quantity" in "CurDealQuantity").
inline bool fieldContains(const QString& field, const char* part)
{
    return field.contains(QLatin1String(part), Qt::CaseInsensitive);
}
