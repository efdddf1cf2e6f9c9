/*
 * Fills a bill record's column references by name through one shared column map.
 */
#include "project/records/TBillsRecord.h"

namespace
{

const TRecordColumnMap kColumnMap { TBillsRecord::ColumnNames };

} // namespace

void TBillsRecord::AfterInitValues()
{
    TMeasureBaseRecord::AfterInitValues();
    kColumnMap.Resolve(*this, m_columns);
}
