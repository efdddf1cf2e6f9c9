#pragma once

#include "reports/TMemoryReportModule.h"

#include <memory>

class TMemoryReportManager;
class TReportTable;

// The approved estimate of a road project beside what its construction
// tenders have completed (data type 36): three rows over ten fixed ledger
// nodes, the work items 1-1 to 1-10 and the bills total: the estimate (the
// tender holding the approved-estimate role), the completion summed over the
// other tenders, and the completion minus the estimate.
class TrmOtherReport1Data final : public TMemoryReportModule
{
public:
    explicit TrmOtherReport1Data(TMemoryReportManager& manager);
    ~TrmOtherReport1Data() override;

    QString ModuleName() const override { return QStringLiteral("TrmOtherReport1Data"); }
    TndDataSet* GetDataSet(const TMemoryReportRequest& request) override;
    TndDataSet* GetDataSet(const QList<const TSelectProject*>& tenders);

private:
    TMemoryReportManager& m_manager;
    std::unique_ptr<TReportTable> m_table; // cdsOtherReport1
};
