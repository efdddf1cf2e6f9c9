#pragma once

// A data view over an in-memory items table and a tree table, shown in a
// grid through an adapter, for the adapter tests.

#include "controls/adapters/TndGridDBA.h"
#include "controls/grid/model/TkxCell.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndValue.h"
#include "tests/controls/grid/GridTestSupport.h"
#include "tests/dataset/FakeProvider.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Items: ID (the view's order), Code, Name, Qty (float), Price (currency).
struct ItemsTable {
    FakeProvider provider;
    TndDataSet dataSet { QStringLiteral("nddItems") };
    TndDataView view { QStringLiteral("ndvItems") };

    ItemsTable()
    {
        provider.columns = {
            { QStringLiteral("ID"), TndFieldType::Integer },
            { QStringLiteral("Code"), TndFieldType::String, 20 },
            { QStringLiteral("Name"), TndFieldType::String, 40 },
            { QStringLiteral("Qty"), TndFieldType::Float },
            { QStringLiteral("Price"), TndFieldType::Currency },
        };
        dataSet.SetProvider(&provider);
        for (const auto& c : provider.columns) {
            TndField* field = dataSet.Fields().Add();
            field->SetFieldName(c.name);
            field->SetDataType(c.type);
            if (c.size > 0)
                field->SetDataSize(c.size);
        }
    }

    // count items: ID i+1, Code "C<i+1>", Name "名称<i+1>", Qty i+1.5.
    void open(int count)
    {
        for (int i = 0; i < count; ++i)
            provider.rows.push_back({ i + 1, QStringLiteral("C%1").arg(i + 1), QStringLiteral("名称%1").arg(i + 1),
                i + 1.5, (i + 1) * 10 });
        dataSet.Open();
        dataSet.AddIndex(QStringLiteral("idxID"), QStringLiteral("ID"));
        view.SetIndexName(QStringLiteral("idxID"));
        view.SetDataSet(&dataSet);
        view.Open();
    }

    QString value(int row, const char* field) const
    {
        const TndDataRecord* record = view.Records(row);
        return record ? record->ValueByName(QLatin1String(field))->AsString() : QStringLiteral("<none>");
    }
    // The codes of the view's records in order.
    QString codes() const
    {
        QStringList list;
        for (int i = 0; i < view.RecordCount(); ++i)
            list << value(i, "Code");
        return list.join(QLatin1Char(' '));
    }
};

// Column captions of a grid row, for the columns from `from` on.
inline QString rowTexts(TKXGrid& grid, int row, int from = 1)
{
    QStringList list;
    for (int c = from; c < grid.ColCount(); ++c)
        list << grid.Cells(c, row)->GetDisplayText();
    return list.join(QLatin1Char('|'));
}
