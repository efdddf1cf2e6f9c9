/*
 * Works out the ID for a new record in two ways. GetNextRecordID relies on the order of a named
 * index and looks only at its last record, while GetNewIDOfIndex searches for the largest ID,
 * through an index when a fitting one exists and else by a full scan. Neither reserves the number:
 * until a record with it is stored, a second call gives the same result.
 */
#include "project/util/RecordIDs.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndIndex.h"
#include "dataset/TndValue.h"
#include "dataset/recordset/TRecordSet.h"

#include <algorithm>

namespace
{

const QString kID = QStringLiteral("ID");

} // namespace

int GetNextRecordID(const TndDataSet& dataSet, const QString& indexName)
{
    const TndIndex* index = dataSet.FindIndex(indexName);
    if (!index)
        throw EndDataSet(QStringLiteral("Can not find index '%1'").arg(indexName));
    if (index->RecordCount() == 0)
        return 1;
    const TndValue* id = index->Records(index->RecordCount() - 1)->ValueByName(kID);
    if (!id)
        throw EndDataSet(QStringLiteral("Can not find field '%1'").arg(kID));
    return id->AsInteger() + 1;
}

int GetNewIDOfIndex(const TRecordSet& table)
{
    const TndDataSet& rows = table.Rows();
    const TndField* field = rows.FindField(kID);
    if (!field)
        throw EDatabaseError(QStringLiteral("数据表“%1”没有ID字段。").arg(table.Name()),
            QStringLiteral("Field 'ID' not found in '%1'").arg(table.Name()));
    int largest = 0;
    // An index ordered by ID alone has the largest last (empty keys after it).
    if (const TndIndex* index = rows.IndexList().FindByFields(kID); index && index->KeyCount() == 1) {
        // Walks back over the empty keys at the end: for IDs 3, 7 and an empty one it stops at 7,
        // and the result is 8.
        for (int p = index->RecordCount() - 1; p >= 0; --p) {
            const TndValue* value = index->Records(p)->Values(field->Index());
            if (value && !value->IsNull()) {
                largest = value->AsInteger();
                break;
            }
        }
    } else {
        for (int i = 0; i < rows.RecordCount(); ++i) {
            const TndValue* value = rows.Records(i)->Values(field->Index());
            if (value && !value->IsNull())
                largest = std::max(largest, value->AsInteger());
        }
    }
    // The index branch can leave a negative ID here; the floor of 0 keeps the result at 1 or more.
    return std::max(largest, 0) + 1;
}
