#pragma once

#include "project/records/TMeasureBaseRecord.h"

// The columns, in declaration order.
// clang-format off
#define QM_STAGE_COMPARE_RECORD_COLUMNS(X) \
    X(ID) X(Quantity0) X(TotalPrice0) X(Quantity1) X(TotalPrice1) X(Quantity2) X(TotalPrice2) X(Quantity3) \
    X(TotalPrice3) X(Quantity4) X(TotalPrice4) X(Quantity5) X(TotalPrice5) X(Quantity6) X(TotalPrice6) \
    X(Quantity7) X(TotalPrice7) X(Quantity8) X(TotalPrice8) X(Quantity9) X(TotalPrice9) X(Quantity10) \
    X(TotalPrice10) X(Quantity11) X(TotalPrice11) X(Quantity12) X(TotalPrice12) X(Quantity13) X(TotalPrice13) \
    X(Quantity14) X(TotalPrice14)
// clang-format on

// One bill's quantity and amount in each stage of the period side by side
// (work table StageCompare): stage 0 is the contractor's report.
// Every column's value is reachable through its accessor (nullptr when the
// data set has no such column).
class TStageCompareRecord : public TMeasureBaseRecord
{
    QM_RECORD_COLUMNS(QM_STAGE_COMPARE_RECORD_COLUMNS)

public:
    explicit TStageCompareRecord(TndDataSet* dataSet)
        : TMeasureBaseRecord(dataSet)
    {
    }

    // The quantity and amount of stage n (0 to 14); nullptr outside.
    TndValue* Quantity(int stage) const;
    TndValue* TotalPrice(int stage) const;
    static constexpr int StageCount = 15;

protected:
    void AfterInitValues() override;
};
