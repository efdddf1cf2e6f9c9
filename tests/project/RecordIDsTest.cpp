// The IDs new records get.

#include "project/util/RecordIDs.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndMemoryProvider.h"
#include "dataset/TndValue.h"
#include "dataset/recordset/TRecordSet.h"

#include <gtest/gtest.h>

namespace
{

// Last means last in index order, not last added: after 7, 3, 12 and 5 the answer is 12 + 1 = 13,
// although 5 went in last. An empty data set starts at 1, and an unknown index name throws
// EndDataSet.
TEST(RecordIDs, TheNextRecordIDFollowsTheLastRecordOfTheIndex)
{
    TndMemoryProvider provider;
    TndDataSet data;
    TndField* id = data.Fields().Add();
    id->SetFieldName(QStringLiteral("ID"));
    id->SetDataType(TndFieldType::Integer);
    data.SetProvider(&provider);
    data.Open();
    data.AddIndex(QStringLiteral("idxID"), QStringLiteral("ID"));
    EXPECT_EQ(GetNextRecordID(data, QStringLiteral("idxID")), 1);
    for (int value : { 7, 3, 12, 5 })
        data.AddRecord()->ValueByName(QStringLiteral("ID"))->SetAsInteger(value);
    EXPECT_EQ(GetNextRecordID(data, QStringLiteral("idxID")), 13);
    EXPECT_THROW(GetNextRecordID(data, QStringLiteral("idxNone")), EndDataSet);
}

// The highest ID, 9, sits in a row that the filter Code = 'A' hides. An answer of 10 therefore
// shows that hidden rows count too; the one visible row would give 4 + 1 = 5.
TEST(RecordIDs, ANewIDIsFreeAmongAllRowsWhateverTheFilterOrOrder)
{
    for (const bool indexed : { false, true }) {
        SCOPED_TRACE(indexed);
        TRecordSet rows;
        rows.AddFieldDef(QStringLiteral("ID"), TndFieldType::Integer);
        rows.AddFieldDef(QStringLiteral("Code"), TndFieldType::WideString, 20);
        if (indexed)
            rows.SetIndexFieldNames(QStringLiteral("ID"));
        rows.Open();
        EXPECT_EQ(GetNewIDOfIndex(rows), 1);
        rows.InsertRecord({ 4, QStringLiteral("A") });
        rows.InsertRecord({ 9, QStringLiteral("B") });
        // A null ID must neither stop the search nor change its result.
        rows.InsertRecord({ QVariant(), QStringLiteral("C") });
        rows.SetFilter(QStringLiteral("Code = 'A'"));
        rows.SetFiltered(true);
        EXPECT_EQ(rows.RecordCount(), 1);
        EXPECT_EQ(GetNewIDOfIndex(rows), 10);
    }
    TRecordSet noID;
    noID.AddFieldDef(QStringLiteral("Code"), TndFieldType::WideString, 20);
    noID.Open();
    // Without an ID field the call throws rather than answering 1 as it does for an empty set.
    EXPECT_THROW(GetNewIDOfIndex(noID), EDatabaseError);
}

} // namespace
