#pragma once

// Data sets over the program's own table definitions, for the record
// classes and the bills trees: a fake provider whose columns are a table's
// columns, and rows given by column name.

#include "tests/dataset/FakeProvider.h"

#include "dataset/TndDataSet.h"
#include "project/schema/MainSchema.h"
#include "project/schema/PhaseSchema.h"

#include <QVariant>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

inline TndFieldType fieldTypeOf(JetType type)
{
    switch (type) {
    case JetType::Text:
        return TndFieldType::String;
    case JetType::Memo:
    case JetType::OLEObject:
        return TndFieldType::Memo;
    case JetType::Bit:
        return TndFieldType::Boolean;
    case JetType::Byte:
    case JetType::Smallint:
        return TndFieldType::Smallint;
    case JetType::Integer:
        return TndFieldType::Integer;
    case JetType::Single:
    case JetType::Double:
        return TndFieldType::Float;
    case JetType::Currency:
        return TndFieldType::Currency;
    case JetType::DateTime:
        return TndFieldType::DateTime;
    }
    return TndFieldType::String;
}

// The columns of a table definition, without the ones named in `without`.
inline std::vector<FakeProvider::Column> columnsOf(TQvFieldDefs fields, std::initializer_list<const char*> without = {})
{
    std::vector<FakeProvider::Column> columns;
    for (const TQvFieldDef& def : fields) {
        bool skip = false;
        for (const char* name : without)
            skip = skip || def.Name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
        if (!skip)
            columns.push_back({ def.Name(), fieldTypeOf(def.dataType), def.dataType == JetType::Text ? def.size : 0 });
    }
    return columns;
}

inline TQvFieldDefs mainTableFields(const char* table)
{
    for (const TQvTableSchema& schema : mainSchemaTables()) {
        if (qstrcmp(schema.name, table) == 0)
            return schema.fields;
    }
    throw std::logic_error("no such main table");
}

// A row for the provider's columns: the named values, null elsewhere.
inline QVariantList rowOf(const FakeProvider& provider, std::initializer_list<std::pair<const char*, QVariant>> values)
{
    QVariantList row;
    for (const FakeProvider::Column& column : provider.columns) {
        QVariant value;
        for (const auto& [name, v] : values) {
            if (column.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                value = v;
        }
        row << value;
    }
    return row;
}
