/*
 * Ties a provider to its data set from both sides and lets a save through only when one is bound.
 */
#include "dataset/TndCustomProvider.h"

#include "dataset/TndDataSet.h"

TndCustomProvider::~TndCustomProvider()
{
    // Emptied before the close, whose handlers then find no bound data set.
    if (TndDataSet* dataSet = std::exchange(m_dataSet, nullptr))
        dataSet->ProviderDestroyed();
}

void TndCustomProvider::SetDataSet(TndDataSet* dataSet)
{
    if (dataSet != m_dataSet)
        m_dataSet = dataSet;
}

TndSaveResult TndCustomProvider::Save()
{
    CheckDataSet().CheckActive();
    return InternalSave();
}

TndDataSet& TndCustomProvider::CheckDataSet() const
{
    if (!m_dataSet)
        throw EndProvider(QStringLiteral("No dataset assigned"));
    return *m_dataSet;
}
