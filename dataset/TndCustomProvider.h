#pragma once

#include "dataset/IndProvider.h"
#include "platform/QmError.h"

#include <QString>
#include <QStringList>

class TndDataSet;

// Raised by the providers.
QM_DECLARE_ERROR(EndProvider, EQmError);

// The base of the providers: binds to one data set (a link, no ownership) and
// checks it before saving. The owner of a provider governs its lifetime; a
// provider destroyed while bound closes its data set.
class TndCustomProvider : public IndProvider
{
public:
    TndCustomProvider() = default;
    ~TndCustomProvider() override;
    TndCustomProvider(const TndCustomProvider&) = delete;
    TndCustomProvider& operator=(const TndCustomProvider&) = delete;

    TndDataSet* DataSet() const { return m_dataSet; }
    // The provider's own name (a memory provider offers it as its table name).
    const QString& Name() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }

    // The names of the tables the storage offers.
    virtual void GetTableNames(QStringList& list) = 0;

    // IndProvider
    void ClearDataSet() override { m_dataSet = nullptr; }
    void SetDataSet(TndDataSet* dataSet) override;
    // EndDataSet "Cannot perform this operation on a closed dataset" for a
    // closed data set, EndProvider "No dataset assigned" without one; then
    // InternalSave.
    TndSaveResult Save() override;

protected:
    // Writes the bound data set's deleted and changed records.
    virtual TndSaveResult InternalSave() = 0;
    // The bound data set; EndProvider "No dataset assigned" without one.
    TndDataSet& CheckDataSet() const;

private:
    TndDataSet* m_dataSet = nullptr;
    QString m_name;
};
