/*
 * Finds the highest integer key in use by reading an index from its end, or the records themselves
 * while that index is held back.
 */
#include "measure/RecordKeys.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndIndex.h"
#include "dataset/TndValue.h"

int LargestKeyValue(const TndDataSet& dataSet, const QString& indexName, const QString& fieldName)
{
    const TndIndex* index = dataSet.FindIndex(indexName);
    if (!index)
        throw EndDataSet(QStringLiteral("Can not find index '%1'").arg(indexName));
    if (!dataSet.FindField(fieldName))
        throw EndDataSet(QStringLiteral("Can not find field '%1'").arg(fieldName));
    if (dataSet.InUpdate()) {
        // Records added inside a bulk bracket are not in the index yet.
        int largest = 0;
        // Lets the first value in whatever its sign: for -5 and -3 the result is -3, not the
        // initial 0.
        bool any = false;
        for (int i = 0; i < dataSet.RecordCount(); ++i) {
            const TndValue* value = dataSet.Records(i)->ValueByName(fieldName);
            if (value && !value->IsNull() && (!any || value->AsInteger() > largest)) {
                largest = value->AsInteger();
                any = true;
            }
        }
        return largest;
    }
    // Empty values are passed over from the end: for 3, 8, empty the second step returns 8.
    for (int p = index->RecordCount() - 1; p >= 0; --p) {
        const TndValue* value = index->Records(p)->ValueByName(fieldName);
        if (value && !value->IsNull())
            return value->AsInteger();
    }
    return 0;
}
