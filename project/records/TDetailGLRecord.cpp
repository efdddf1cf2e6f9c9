/*
 * Binds each material quantity record's columns through one map shared by the class.
 */
#include "project/records/TDetailGLRecord.h"

namespace
{

const TRecordColumnMap kColumnMap { TDetailGLRecord::ColumnNames };

} // namespace

void TDetailGLRecord::AfterInitValues()
{
    TMeasureBaseRecord::AfterInitValues();
    kColumnMap.Resolve(*this, m_columns);
}
