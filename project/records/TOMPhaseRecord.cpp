/*
 * Fills the references of a period's other item through one shared map.
 */
#include "project/records/TOMPhaseRecord.h"

namespace
{

const TRecordColumnMap kColumnMap { TOMPhaseRecord::ColumnNames };

} // namespace

void TOMPhaseRecord::AfterInitValues()
{
    TMeasureBaseRecord::AfterInitValues();
    kColumnMap.Resolve(*this, m_columns);
}
