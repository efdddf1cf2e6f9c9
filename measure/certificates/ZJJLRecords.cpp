/*
 * Binds each certificate record to its table's columns: after the base class has done its own
 * step, the shared column map of that table resolves the record's m_columns, which later column
 * access relies on.
 */
#include "measure/certificates/ZJJLRecords.h"

namespace
{

const TRecordColumnMap kZJJLColumns { TZJJLRecord::ColumnNames };
const TRecordColumnMap kDetailColumns { TZJJLDetailRecord::ColumnNames };
const TRecordColumnMap kHistoryColumns { TZJJLHistoryRecord::ColumnNames };

} // namespace

void TZJJLRecord::AfterInitValues()
{
    TMeasureBaseRecord::AfterInitValues();
    kZJJLColumns.Resolve(*this, m_columns);
}

void TZJJLDetailRecord::AfterInitValues()
{
    TMeasureBaseRecord::AfterInitValues();
    kDetailColumns.Resolve(*this, m_columns);
}

void TZJJLHistoryRecord::AfterInitValues()
{
    TMeasureBaseRecord::AfterInitValues();
    kHistoryColumns.Resolve(*this, m_columns);
}
