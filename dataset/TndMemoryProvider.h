#pragma once

#include "dataset/TndCustomProvider.h"

// A provider without storage, for data sets filled by code (gathers, report
// work tables, comparison grids): loading gives no records and saving writes
// nothing, leaving the data set's lists and marks as they are.
class TndMemoryProvider : public TndCustomProvider
{
public:
    TndMemoryProvider() = default;
    ~TndMemoryProvider() override;

    void GetFieldNames(QStringList& list) override { list.clear(); }
    // The provider's own Name.
    void GetTableNames(QStringList& list) override;
    void SetFilter(const QString&) override { }
    void FetchFieldDef(const QString&) override { }
    bool Load() override { return true; }

protected:
    TndSaveResult InternalSave() override { return TndSaveResult::NothingStored; }
};
