#pragma once

#include "reports/TMemoryReportModule.h"

#include <memory>

class TReportTable;

// The completed measurement of every period side by side, one row per node
// of the ledger tree (work items and bills) in tree order (data type 8):
// per period n up to the viewed one the node's own gathered quantity and
// amount in the period's last audit round, the viewed period's in the viewed
// round. Every other period database is read on its own; the tender's viewed
// period is not touched.
class TrmFxBillsAddData final : public TMemoryReportModule
{
public:
    static constexpr int kMaxPeriods = 50;

    TrmFxBillsAddData();
    ~TrmFxBillsAddData() override;

    QString ModuleName() const override { return QStringLiteral("TrmFxBillsAddData"); }
    TndDataSet* GetDataSet(const TMemoryReportRequest& request) override;
    TndDataSet* GetDataSet(TProjectData& tender);

private:
    std::unique_ptr<TReportTable> m_table; // cdsBills
};
