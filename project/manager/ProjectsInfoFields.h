#pragma once

#include "project/manager/TTenderListRow.h"

#include <QString>
#include <QVariant>

class TndDataRecord;

// Typed reads and writes of the columns of a tender-list row by name. A
// null value, or a column the table lacks, reads as 0 or empty text.
int listInt(const TndDataRecord& record, const char* field);
double listFloat(const TndDataRecord& record, const char* field);
QString listText(const TndDataRecord& record, const char* field);
// Raises EQmError when the table lacks the column.
void setListValue(TndDataRecord& record, const char* field, const QVariant& value);

// Every value of TTenderListRow read from the record.
TTenderListRow ReadListRow(const TndDataRecord& record);
