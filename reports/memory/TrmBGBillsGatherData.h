#pragma once

#include "reports/TMemoryReportModule.h"

#include <functional>
#include <memory>

class TMemoryReportManager;
class TReportTable;

// The change orders of several tenders side by side (data type 60): per
// tender a title row, every bill of every change order with its stored
// quantity and amount and the change quantities measured against it in the
// current period and before, and a subtotal; then the grand total.
class TrmBGBillsGatherData final : public TMemoryReportModule
{
public:
    explicit TrmBGBillsGatherData(TMemoryReportManager& manager);
    ~TrmBGBillsGatherData() override;

    QString ModuleName() const override { return QStringLiteral("TrmBGBillsGatherData"); }
    TndDataSet* GetDataSet(const TMemoryReportRequest& request) override;
    TndDataSet* GetDataSet(const QList<const TSelectProject*>& tenders);

    // Opens a tender file lightly with what the report reads: ledger,
    // measurement of the last period, payment items and change orders.
    std::function<std::unique_ptr<TProjectData>(const QString& tenderFile)> OpenTenderFile;

private:
    TMemoryReportManager& m_manager;
    std::unique_ptr<TReportTable> m_table; // cdsBGBills
};
