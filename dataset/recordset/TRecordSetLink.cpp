/*
 * Ties a viewer to a record set: the link registers with the set it points at and takes itself off
 * before it is destroyed or moved to another. While no open set is linked, it answers 0 rows and
 * row -1.
 */
#include "dataset/recordset/TRecordSetLink.h"

#include "dataset/recordset/TRecordSet.h"

TRecordSetLink::~TRecordSetLink()
{
    if (m_recordSet)
        m_recordSet->removeLink(this);
}

void TRecordSetLink::SetRecordSet(TRecordSet* recordSet)
{
    if (recordSet == m_recordSet)
        return;
    // Read before m_recordSet changes, as Active() asks the set linked at that moment.
    const bool wasActive = Active();
    if (m_recordSet)
        m_recordSet->removeLink(this);
    m_recordSet = recordSet;
    if (m_recordSet)
        m_recordSet->addLink(this);
    // Swapping one open set for another is told too; going from none to a closed one is not.
    if (wasActive || Active())
        ActiveChanged();
}

bool TRecordSetLink::Active() const
{
    return m_recordSet && m_recordSet->Active();
}

int TRecordSetLink::RecordCount() const
{
    return Active() ? m_recordSet->RecordCount() : 0;
}

int TRecordSetLink::ActiveRecord() const
{
    return Active() ? m_recordSet->ActiveRecord() : -1;
}

void TRecordSetLink::SetActiveRecord(int row)
{
    if (Active())
        m_recordSet->SetActiveRecord(row);
}
