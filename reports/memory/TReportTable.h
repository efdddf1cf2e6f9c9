#pragma once

#include "dataset/TndMemoryTable.h"

#include <QString>
#include <vector>

class TndValue;

// One fixed field of a report table (longer texts are cut by the field).
using TReportField = TndFieldDef;

// The in-memory table a memory-report module hands to the report engine,
// refilled on every request (Reset, then Fill). The engine reads the records
// in record order, so the modules append their rows already in the order of
// the table's index (equal keys in the order written); the index is also kept
// on the data set for searches, and a filter text is kept for the views that
// show the table. A class of its own, so that the modules' headers can name
// it before it is defined.
class TReportTable : public TndMemoryTable
{
public:
    using TndMemoryTable::TndMemoryTable;
};

// Writes a report row by field name; an unknown name is an error.
using TReportRowWriter = TndRowWriter;

// Null-safe reads of a record's value.
double FloatOf(const TndValue* value);
QString TextOf(const TndValue* value);
