/*
 * Translates a data set's view notifications into one handler call each, narrowing it to a value
 * or record where possible.
 */
#include "measure/TDataSetWatch.h"

#include "dataset/TndDataSet.h"

TDataSetWatch::TDataSetWatch(TndDataSet* dataSet, Handler handler)
    : m_dataSet(dataSet)
    , m_handler(std::move(handler))
{
    if (m_dataSet)
        m_dataSet->AddView(this);
}

TDataSetWatch::~TDataSetWatch()
{
    if (m_dataSet)
        m_dataSet->RemoveView(this);
}

void TDataSetWatch::DataSetChanged(TndDataRecord* record, TndValue* value, TndNotifyKind kind)
{
    if (kind != TndNotifyKind::RecordChanged)
        m_handler(nullptr, nullptr);
    else
        m_handler(value, value ? nullptr : record);
}

void TDataSetWatch::DataSetDestroyed()
{
    // Cleared before the handler runs, so that the destructor no longer calls RemoveView on a data
    // set that is gone.
    m_dataSet = nullptr;
    m_handler(nullptr, nullptr);
}

void TDataSetWatch::ControlsEnabled()
{
    m_handler(nullptr, nullptr);
}

void TDataSetWatch::RoutedRecordDropped(TndDataRecord*)
{
    m_handler(nullptr, nullptr);
}
