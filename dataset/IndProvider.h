#pragma once

// The storage back end of a data set. The data set hands it the filter and
// asks it to load, and asks it to write the records deleted, added and
// changed since the last load or save. The provider's owner governs its
// lifetime; a provider that is destroyed while bound calls the data set's
// ProviderDestroyed().

#include <QString>
#include <QStringList>

class TndDataSet;

// What a provider did with the changes it was asked to save.
enum class TndSaveResult {
    // Every change is written and committed: the data set now marks its
    // records saved, frees its deleted records and empties both lists.
    Written,
    // The provider keeps no storage (a memory provider): nothing was written
    // and the data set keeps its lists and marks as they are.
    NothingStored,
};

class IndProvider
{
public:
    virtual ~IndProvider() = default;

    // The data set is being destroyed or takes another provider: forget it.
    virtual void ClearDataSet() = 0;
    // Binds the provider to the data set.
    virtual void SetDataSet(TndDataSet* dataSet) = 0;
    // The storage's column names.
    virtual void GetFieldNames(QStringList& list) = 0;
    // The filter for the next Load.
    virtual void SetFilter(const QString& text) = 0;
    // Copies the storage column's definition into the data set's field
    // definition of that FieldName.
    virtual void FetchFieldDef(const QString& fieldName) = 0;
    // Writes the data set's DeletedRecords() (DELETE) and then its
    // ChangedRecords() (INSERT for IsNew, UPDATE otherwise, by the
    // AssignedValues and the StoredValue of each value) in one transaction.
    // Returns once that transaction committed; on any failure it rolls back
    // and throws, having changed nothing. It never marks records or empties
    // the lists itself: the data set does that after a Written result, so a
    // failed save leaves everything to be written again.
    virtual TndSaveResult Save() = 0;
    // Fills the data set (which is loading) with every record of the storage:
    // AddRecord(false), LoadFieldValue for each field, MarkStored. False means
    // failure.
    virtual bool Load() = 0;
};
