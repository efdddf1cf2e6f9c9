/*
 * Connects a material record's column accessors to its values through one shared map.
 */
#include "project/records/TProjectGLRecord.h"

namespace
{

const TRecordColumnMap kColumnMap { TProjectGLRecord::ColumnNames };

} // namespace

void TProjectGLRecord::AfterInitValues()
{
    TMeasureBaseRecord::AfterInitValues();
    kColumnMap.Resolve(*this, m_columns);
}
