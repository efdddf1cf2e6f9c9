#pragma once

#include "reports/TMemoryReportModule.h"

#include <memory>

class TMemoryReportManager;
class TReportTable;

// The contracts of several tenders with their sums, completed amounts,
// deductions and payments, and the total row "合计" (data type 32). A tender
// is one contract; a tender marked as a multi-contract project gives one
// contract per ledger node with a contract code instead.
class TrmDealInfosData final : public TMemoryReportModule
{
public:
    explicit TrmDealInfosData(TMemoryReportManager& manager);
    ~TrmDealInfosData() override;

    QString ModuleName() const override { return QStringLiteral("TrmDealInfosData"); }
    TndDataSet* GetDataSet(const TMemoryReportRequest& request) override;
    TndDataSet* GetDataSet(const QList<const TSelectProject*>& tenders);

private:
    TMemoryReportManager& m_manager;
    std::unique_ptr<TReportTable> m_table; // cdsDealInfos
};
