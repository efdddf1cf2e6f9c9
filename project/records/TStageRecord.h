#pragma once

#include "project/records/TMeasureBaseRecord.h"

// The columns, in declaration order.
// clang-format off
#define QM_STAGE_RECORD_COLUMNS(X) \
    X(BillsID) X(DealQuantity) X(DealTotalPrice) X(DealFlag) X(DealFormula) X(QcQuantity) X(QcTotalPrice) \
    X(QcFlag) X(QcFormula) X(QcBGLCode) X(QcBGLNum) X(PcQuantity) X(PcTotalPrice) X(PcFlag) X(PcFormula) \
    X(PcBGLCode) X(PcBGLNum) X(GatherQuantity) X(GatherTotalPrice) X(EndDealQuantity) X(EndDealTotalPrice) \
    X(EndQcQuantity) X(EndQcTotalPrice) X(EndQcBGLCode) X(EndQcBGLNum) X(EndPcQuantity) X(EndPcTotalPrice) \
    X(EndPcBGLCode) X(EndPcBGLNum) X(EndGatherQuantity) X(EndGatherTotalPrice) X(PreDealQuantity) \
    X(PreDealTotalPrice) X(PreQcQuantity) X(PreQcTotalPrice) X(PreQcBGLCode) X(PreQcBGLNum) X(PrePcQuantity) \
    X(PrePcTotalPrice) X(PrePcBGLCode) X(PrePcBGLNum) X(PreGatherQuantity) X(PreGatherTotalPrice) \
    X(HasBookMark) X(MarkMemo) X(PM_PreTotalPrice) X(PM_TotalPrice)
// clang-format on

// One bill's measurement in the stage table of an audit round (Refer,
// Audit1, ...).
// Every column's value is reachable through its accessor (nullptr when the
// data set has no such column).
class TStageRecord : public TMeasureBaseRecord
{
    QM_RECORD_COLUMNS(QM_STAGE_RECORD_COLUMNS)

public:
    explicit TStageRecord(TndDataSet* dataSet)
        : TMeasureBaseRecord(dataSet)
    {
    }

protected:
    void AfterInitValues() override;
};
