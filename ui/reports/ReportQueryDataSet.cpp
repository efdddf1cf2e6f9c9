/*
 * Copies the rows of a stepped SQL statement into an in-memory data set. All rows are buffered
 * first, because the field types come from the first row's values and the fields are set up before
 * the data set is opened and filled. The result lives in a static holder that keeps ownership, so
 * the next call destroys the data set handed out before.
 */
#include "ui/reports/ReportQueryDataSet.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndField.h"
#include "dataset/TndMemoryProvider.h"
#include "dataset/TndValue.h"
#include "platform/SqlDatabase.h"

#include <QVariant>
#include <memory>
#include <vector>

namespace
{

struct QueryTable {
    std::unique_ptr<TndMemoryProvider> provider = std::make_unique<TndMemoryProvider>();
    std::unique_ptr<TndDataSet> dataSet = std::make_unique<TndDataSet>(QStringLiteral("Query"));
    // Runs before either member is destroyed, so the data set lets go of the provider while both
    // still exist.
    ~QueryTable()
    {
        if (dataSet)
            dataSet->SetProvider(nullptr);
    }
};

} // namespace

TndDataSet* QueryDataSet(SqlStatement& query, const std::function<bool()>& nextRow)
{
    static std::unique_ptr<QueryTable> table;
    table = std::make_unique<QueryTable>();
    std::vector<QVariantList> rows;
    while (nextRow()) {
        QVariantList row;
        for (int c = 0; c < query.columnCount(); ++c)
            row.append(query.value(c));
        rows.push_back(row);
    }
    for (int c = 0; c < query.columnCount(); ++c) {
        TndField* field = table->dataSet->Fields().Add();
        field->SetFieldName(query.columnName(c));
        // A first row of 7 and "x" gives a Float field and a WideString field of size 4000;
        // without rows every column becomes text.
        const bool number = !rows.empty()
            && (rows.front()[c].typeId() == QMetaType::LongLong || rows.front()[c].typeId() == QMetaType::Double);
        field->SetDataType(number ? TndFieldType::Float : TndFieldType::WideString);
        if (!number)
            field->SetDataSize(4000);
    }
    table->provider->SetName(QStringLiteral("Query"));
    table->dataSet->SetProvider(table->provider.get());
    table->dataSet->Open();
    for (const QVariantList& row : rows) {
        TndDataRecord* record = table->dataSet->AddRecord();
        // Values are matched to fields by column index; a null cell is left unset.
        for (int c = 0; c < row.size() && record; ++c)
            if (TndValue* value = record->Values(c); value && !row[c].isNull()) {
                if (row[c].typeId() == QMetaType::LongLong || row[c].typeId() == QMetaType::Double)
                    value->SetAsFloat(row[c].toDouble());
                else
                    value->SetAsString(row[c].toString());
            }
    }
    return table->dataSet.get();
}
