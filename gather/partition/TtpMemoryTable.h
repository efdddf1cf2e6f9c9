#pragma once

#include "dataset/TndFieldDefs.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>

class TndDataRecord;
class TndDataSet;
class TndDataView;
class TndMemoryProvider;

// One in-memory table of the partition tool: a data set held by a memory
// provider and the view the grids show. Nothing is ever saved.
class TtpMemoryTable
{
public:
    using Field = TndFieldDef;

    TtpMemoryTable(const QString& dataSetName, const QString& viewName, std::initializer_list<Field> fields);
    ~TtpMemoryTable();
    TtpMemoryTable(const TtpMemoryTable&) = delete;
    TtpMemoryTable& operator=(const TtpMemoryTable&) = delete;

    TndDataSet& DataSet() const { return *m_dataSet; }
    TndDataView& View() const { return *m_view; }

    // Empties the table; the views are told once, when the guard of the
    // refill goes (see Refill).
    void Clear();
    // Empties the table and lets fill add its rows with view updates held;
    // the view is rebuilt once afterwards, also when fill raises.
    void Refill(const std::function<void()>& fill);
    // A new row: set sets its values (through the setters below), then it
    // is committed.
    void Append(const std::function<void(TndDataRecord*)>& set);

private:
    std::unique_ptr<TndMemoryProvider> m_provider;
    std::unique_ptr<TndDataSet> m_dataSet;
    std::unique_ptr<TndDataView> m_view;
};

// Field setters and getters by name; a missing field is ignored or reads empty.
void SetRecordInt(TndDataRecord* record, const char* field, int value);
void SetRecordFloat(TndDataRecord* record, const char* field, double value);
void SetRecordText(TndDataRecord* record, const char* field, const QString& value);
int RecordInt(const TndDataRecord* record, const char* field, int fallback = -1);
double RecordFloat(const TndDataRecord* record, const char* field);
QString RecordText(const TndDataRecord* record, const char* field);
