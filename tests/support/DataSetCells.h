#pragma once

// Values of an in-memory table's rows by field name, for assertions; a row
// that is not there fails the test, a missing or empty value reads as 0 or "".

#include <QString>
#include <vector>

class TndDataSet;

QString textAt(const TndDataSet& table, int row, const char* field);
double floatAt(const TndDataSet& table, int row, const char* field);
int intAt(const TndDataSet& table, int row, const char* field);
bool isNullAt(const TndDataSet& table, int row, const char* field);
// The positions of the rows whose field holds the text.
std::vector<int> rowsWhere(const TndDataSet& table, const char* field, const QString& text);
