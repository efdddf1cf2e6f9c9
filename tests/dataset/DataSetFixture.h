#pragma once

#include "tests/dataset/FakeProvider.h"

#include "dataset/TndDataSet.h"

#include <gtest/gtest.h>
#include <memory>

// A data set "nddItems" with one field of each kind used by the program,
// bound to a FakeProvider, and helpers to open it over some rows.
class DataSetFixture : public testing::Test
{
protected:
    DataSetFixture()
    {
        provider.columns = {
            { QStringLiteral("ID"), TndFieldType::Integer },
            { QStringLiteral("Code"), TndFieldType::String, 20 },
            { QStringLiteral("Name"), TndFieldType::String, 50 },
            { QStringLiteral("Qty"), TndFieldType::Float },
            { QStringLiteral("Price"), TndFieldType::Currency },
        };
        dataSet.SetProvider(&provider);
    }

    // Defines the fields from the provider's columns and opens over rows.
    void openWith(std::vector<QVariantList> rows)
    {
        for (const auto& c : provider.columns) {
            TndField* field = dataSet.Fields().Add();
            field->SetFieldName(c.name);
            field->SetDataType(c.type);
            if (c.size > 0)
                field->SetDataSize(c.size);
        }
        provider.rows = std::move(rows);
        dataSet.Open();
    }

    TndDataRecord* add(int id, const QString& code)
    {
        TndDataRecord* record = dataSet.AddRecord(true);
        record->ValueByName(QStringLiteral("ID"))->SetAsInteger(id);
        record->ValueByName(QStringLiteral("Code"))->SetAsString(code);
        record->EndUpdate();
        return record;
    }

    QString codes(const TndIndex* index) const
    {
        QStringList list;
        for (int i = 0; i < index->RecordCount(); ++i) {
            const TndValue* code = index->Records(i)->ValueByName(QStringLiteral("Code"));
            list << (code->IsNull() ? QStringLiteral("<null>") : code->AsString());
        }
        return list.join(QLatin1Char(' '));
    }

    FakeProvider provider;
    TndDataSet dataSet { QStringLiteral("nddItems") };
};
