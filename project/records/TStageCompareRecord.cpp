/*
 * Resolves the columns by name, then finds a stage's pair by position.
 */
#include "project/records/TStageCompareRecord.h"

namespace
{

const TRecordColumnMap kColumnMap { TStageCompareRecord::ColumnNames };

} // namespace

void TStageCompareRecord::AfterInitValues()
{
    TMeasureBaseRecord::AfterInitValues();
    kColumnMap.Resolve(*this, m_columns);
}

TndValue* TStageCompareRecord::Quantity(int stage) const
{
    if (stage < 0 || stage >= StageCount)
        return nullptr;
    // Quantity and amount columns alternate, so stage 3 is six places after Quantity0; reordering
    // the column list would break this.
    return Value(static_cast<Column>(static_cast<int>(Column::Quantity0) + 2 * stage));
}

TndValue* TStageCompareRecord::TotalPrice(int stage) const
{
    if (stage < 0 || stage >= StageCount)
        return nullptr;
    return Value(static_cast<Column>(static_cast<int>(Column::TotalPrice0) + 2 * stage));
}
