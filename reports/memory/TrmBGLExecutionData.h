#pragma once

#include "reports/TMemoryReportModule.h"

#include <memory>

class TReportTable;

// How each change order was executed in the viewed period (data type 5): an
// outline of change orders, under each the leaf work items whose bills were
// measured against it as quantity change, under each work item those bills
// with the quantity measured against the order and its amount (quantity ×
// price, not rounded).
class TrmBGLExecutionData final : public TMemoryReportModule
{
public:
    TrmBGLExecutionData();
    ~TrmBGLExecutionData() override;

    QString ModuleName() const override { return QStringLiteral("TrmBGLExecutionData"); }
    TndDataSet* GetDataSet(const TMemoryReportRequest& request) override;
    TndDataSet* GetDataSet(TProjectData& tender);

private:
    std::unique_ptr<TReportTable> m_table; // cdsBGLExecution
};
