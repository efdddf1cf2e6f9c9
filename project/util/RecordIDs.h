#pragma once

#include <QString>

class TndDataSet;
class TRecordSet;

// The ID of a new record.

// 1 when the named index of the data set holds no record, else the "ID" of
// its last record in index order plus 1. EndDataSet for an unknown index.
int GetNextRecordID(const TndDataSet& dataSet, const QString& indexName);

// An integer not yet used in the "ID" field of the record set's rows (of
// every row it shares with its clones, whatever its filter): the largest ID
// plus 1, at least 1. EDatabaseError when the rows have no "ID" field.
int GetNewIDOfIndex(const TRecordSet& table);
