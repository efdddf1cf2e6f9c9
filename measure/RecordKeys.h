#pragma once

#include <QString>

class TndDataSet;

// The largest value of an integer field among the records of the named index
// (ordered by that field, so the largest stands last, empty values after
// it), 0 when no record has one. Inside a bulk bracket of the data set,
// where the index waits, every record is looked at. EndDataSet for an unknown index or field.
int LargestKeyValue(const TndDataSet& dataSet, const QString& indexName, const QString& fieldName);
