#pragma once

#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"

// Routes a record's events to this view while it edits, inserts or deletes
// the record. The routing ends with the operation unless the record's edit
// bracket is still open: its outermost EndUpdate ends it then.
class TndDataView::Routing
{
public:
    Routing(TndDataSet* dataSet, TndDataView* view, TndDataRecord* record)
        : m_dataSet(dataSet)
        , m_view(view)
    {
        setRecord(record);
    }
    ~Routing()
    {
        if (!(m_keepWhileOpen && m_keepWhileOpen->InUpdate() && m_dataSet->RoutedRecord() == m_keepWhileOpen))
            m_dataSet->ClearRouting();
    }
    Routing(const Routing&) = delete;
    Routing& operator=(const Routing&) = delete;

    void setRecord(TndDataRecord* record) { m_dataSet->SetRouting(m_view, record); }
    // The record lives on after the operation; an open bracket keeps it routed.
    void keepWhileOpen(TndDataRecord* record) { m_keepWhileOpen = record; }

private:
    TndDataSet* m_dataSet;
    TndDataView* m_view;
    TndDataRecord* m_keepWhileOpen = nullptr;
};
