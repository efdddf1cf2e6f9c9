/*
 * Appends fields to a data set from a table of definitions, in table order.
 */
#include "dataset/TndFieldDefs.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndField.h"

void AddFieldDefs(TndDataSet& dataSet, std::span<const TndFieldDef> fields)
{
    for (const TndFieldDef& def : fields) {
        TndField* field = dataSet.Fields().Add();
        field->SetFieldName(QLatin1String(def.name));
        field->SetDataType(def.type);
        // Comes after the type, which resets the size; without a positive size the type's own
        // stays.
        if (def.size > 0)
            field->SetDataSize(def.size);
    }
}
