#pragma once

#include "project/records/TMeasureBaseRecord.h"

// The columns, in declaration order.
// clang-format off
#define QM_PROJECT_GL_RECORD_COLUMNS(X) \
    X(ID) X(Code) X(Name) X(Units) X(Specs) X(BasePrice) X(RiskRange) X(LockedPhaseID) X(CreatePhaseID) \
    X(InfoPrice) X(InfoDate) X(DeltaPrice) X(ValidDeltaPrice) X(PM_PreQuantity) X(PM_PreTotalPrice) \
    X(PM_Quantity) X(PM_TotalPrice) X(PreUsedQuantity) X(PreUsedTotalPrice) X(UsedQuantity) X(UsedTotalPrice) \
    X(PrePAL_UsedQuantity) X(PrePAL_UsedTotalPrice) X(PrePAL_DeltaPrice) X(PrePAL_Total) X(PAL_UsedQuantity) \
    X(PAL_UsedTotalPrice) X(PAL_DeltaPrice) X(PAL_Total)
// clang-format on

// A material of the price adjustment (table ProjectGL).
// Every column's value is reachable through its accessor (nullptr when the
// data set has no such column).
class TProjectGLRecord : public TMeasureBaseRecord
{
    QM_RECORD_COLUMNS(QM_PROJECT_GL_RECORD_COLUMNS)

public:
    explicit TProjectGLRecord(TndDataSet* dataSet)
        : TMeasureBaseRecord(dataSet)
    {
    }

protected:
    void AfterInitValues() override;
};
