/*
 * Resolves the record's named columns into m_columns once the base class has initialised.
 */
#include "project/records/TStageRecord.h"

namespace
{

const TRecordColumnMap kColumnMap { TStageRecord::ColumnNames };

} // namespace

void TStageRecord::AfterInitValues()
{
    TMeasureBaseRecord::AfterInitValues();
    kColumnMap.Resolve(*this, m_columns);
}
