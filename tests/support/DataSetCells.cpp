/*
 * Reads single cells of a table for assertions, by row position and field name. The typed readers
 * go through valueAt, which reports a missing row and hands back null, and each of them turns null
 * into its own fallback. rowsWhere scans the whole table with textAt.
 */
#include "tests/support/DataSetCells.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndValue.h"

#include <gtest/gtest.h>

namespace
{

const TndValue* valueAt(const TndDataSet& table, int row, const char* field)
{
    const TndDataRecord* record = table.Records(row);
    // EXPECT lets the test go on, so the null record still has to be handled below.
    EXPECT_TRUE(record) << "row " << row;
    return record ? record->ValueByName(QLatin1String(field)) : nullptr;
}

} // namespace

QString textAt(const TndDataSet& table, int row, const char* field)
{
    const TndValue* value = valueAt(table, row, field);
    return value && !value->IsNull() ? value->AsString() : QString();
}

double floatAt(const TndDataSet& table, int row, const char* field)
{
    const TndValue* value = valueAt(table, row, field);
    return value && !value->IsNull() ? value->AsFloat() : 0.0;
}

int intAt(const TndDataSet& table, int row, const char* field)
{
    const TndValue* value = valueAt(table, row, field);
    return value && !value->IsNull() ? value->AsInteger() : 0;
}

bool isNullAt(const TndDataSet& table, int row, const char* field)
{
    const TndValue* value = valueAt(table, row, field);
    return !value || value->IsNull();
}

std::vector<int> rowsWhere(const TndDataSet& table, const char* field, const QString& text)
{
    std::vector<int> rows;
    for (int r = 0; r < table.RecordCount(); ++r) {
        // Null values read as an empty string, so searching for an empty text finds those rows
        // too.
        if (textAt(table, r, field) == text)
            rows.push_back(r);
    }
    return rows;
}
