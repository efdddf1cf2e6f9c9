#pragma once

#include "dataset/TndFieldDefs.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class TndDataRecord;
class TndDataSet;
class TndMemoryProvider;
class TndValue;

// One fixed field of a report table (longer texts are cut by the field).
using TReportField = TndFieldDef;

// The in-memory table a memory-report module hands to the report engine: a
// data set over a memory provider with fixed fields, refilled on every
// request. The engine reads the records in record order, so the modules
// append their rows already in the order of the table's index (equal keys
// in the order written); the index is also kept on the data set for
// searches, and a filter text is kept for the views that show the table.
class TReportTable
{
public:
    TReportTable(const QString& name, std::span<const TReportField> fields);
    ~TReportTable();
    TReportTable(const TReportTable&) = delete;
    TReportTable& operator=(const TReportTable&) = delete;

    TndDataSet& DataSet() const { return *m_dataSet; }

    // Open and empty, with the filter text and switch given (off unless
    // asked): the start of every request. A data set takes its filter when
    // it opens, so the filter is set here, before the rows are written.
    void Reset(const QString& filter = {}, bool filtered = false);
    // A new row; its values are set through the setters below.
    TndDataRecord* Append();
    // Runs fill with the table in update and its controls disabled; when
    // fill fails the table is left empty, so that no report is drawn from
    // part of the data, and the error goes on.
    void Fill(const std::function<void()>& fill);

    // The ";"-separated fields the rows are ordered by (empty for none).
    const QString& IndexFieldNames() const { return m_indexFieldNames; }
    void SetIndexFieldNames(const QString& fieldNames);

    const QString& Filter() const;
    bool Filtered() const;

    // The position of a field; -1 when the table has none.
    int FieldIndex(const char* name) const;
    // Writes into a row by field position.
    static void SetFloat(TndDataRecord* row, int field, double value);
    static void SetInt(TndDataRecord* row, int field, int value);
    static void SetText(TndDataRecord* row, int field, const QString& value);

private:
    std::unique_ptr<TndMemoryProvider> m_provider;
    std::unique_ptr<TndDataSet> m_dataSet;
    QString m_indexFieldNames;
    // Field positions by the address of the name asked with: the modules
    // write with the same literals row after row.
    mutable QHash<const void*, int> m_fieldIndexes;
};

// The fields of a row by name, resolved once per table: writes by name
// without a lookup per value.
class TReportRowWriter
{
public:
    TReportRowWriter(const TReportTable& table, TndDataRecord* row)
        : m_table(table)
        , m_row(row)
    {
    }
    void Float(const char* field, double value) { TReportTable::SetFloat(m_row, m_table.FieldIndex(field), value); }
    void Int(const char* field, int value) { TReportTable::SetInt(m_row, m_table.FieldIndex(field), value); }
    void Text(const char* field, const QString& value)
    {
        TReportTable::SetText(m_row, m_table.FieldIndex(field), value);
    }

private:
    const TReportTable& m_table;
    TndDataRecord* m_row;
};

// Null-safe reads of a record's value.
double FloatOf(const TndValue* value);
QString TextOf(const TndValue* value);
