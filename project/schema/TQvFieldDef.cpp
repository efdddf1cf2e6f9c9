/*
 * Scans column definitions in order, to find one by name or to collect the key names.
 */
#include "project/schema/TQvFieldDef.h"

const TQvFieldDef* findFieldDef(TQvFieldDefs fields, QStringView name)
{
    // Taken by reference, because the address returned must point into the caller's array.
    for (const TQvFieldDef& field : fields) {
        if (name.compare(QLatin1StringView(field.name), Qt::CaseInsensitive) == 0)
            return &field;
    }
    return nullptr;
}

QStringList keyFieldNames(TQvFieldDefs fields)
{
    QStringList keys;
    for (const TQvFieldDef& field : fields) {
        if (field.primaryKey)
            keys.append(field.Name());
    }
    return keys;
}
