#pragma once

#include "reports/TMemoryReportModule.h"

#include <memory>

class TReportTable;

// The work items changed by change orders up to the viewed period (data
// type 34): each second-level work item with a cumulative change amount,
// numbered under it the lowest work items with a change amount, and under
// each of those the change orders measured on its bills with the order's
// name, reason, direction, drawing and approval codes.
class TrmXmjBGLDetailData final : public TMemoryReportModule
{
public:
    TrmXmjBGLDetailData();
    ~TrmXmjBGLDetailData() override;

    QString ModuleName() const override { return QStringLiteral("TrmXmjBGLDetailData"); }
    TndDataSet* GetDataSet(const TMemoryReportRequest& request) override;
    TndDataSet* GetDataSet(TProjectData& tender);

    // The design-quantity text: empty when the first quantity is 0, else it,
    // followed by "/" and the second when that is not 0.
    static QString DesignQuantityText(double first, double second);

private:
    std::unique_ptr<TReportTable> m_table; // cdsXmjBGLDetail
};
