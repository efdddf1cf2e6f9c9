#pragma once

#include "project/records/TMeasureBaseRecord.h"

// The columns, in declaration order.
// clang-format off
#define QM_OM_PHASE_RECORD_COLUMNS(X) \
    X(ID) X(SerialNo) X(Name) X(MType) X(TotalPrice) X(MemoStr) X(CreatePhaseID) X(CreateStageID) \
    X(CurTotalPrice) X(PreTotalPrice) X(EndTotalPrice) X(AddTotalPrice)
// clang-format on

// An other measurement item of a period (table OtherMeasurePhase).
// Every column's value is reachable through its accessor (nullptr when the
// data set has no such column).
class TOMPhaseRecord : public TMeasureBaseRecord
{
    QM_RECORD_COLUMNS(QM_OM_PHASE_RECORD_COLUMNS)

public:
    explicit TOMPhaseRecord(TndDataSet* dataSet)
        : TMeasureBaseRecord(dataSet)
    {
    }

protected:
    void AfterInitValues() override;
};
