#pragma once

#include "reports/TMemoryReportModule.h"

#include <memory>

class TReportTable;

// The ledger laid out by place (data type 38): one row for every bills item
// under every work item that directly holds bills, with the work item's code
// split into its parent and last part, its chainage range split into start
// and end, the name of the node above it and its drawing code.
class TrmGclBillsPlaneData final : public TMemoryReportModule
{
public:
    TrmGclBillsPlaneData();
    ~TrmGclBillsPlaneData() override;

    QString ModuleName() const override { return QStringLiteral("TrmGclBillsPlaneData"); }
    TndDataSet* GetDataSet(const TMemoryReportRequest& request) override;
    TndDataSet* GetDataSet(TProjectData& tender);

private:
    std::unique_ptr<TReportTable> m_table; // cdsGclBillsPlane
};
