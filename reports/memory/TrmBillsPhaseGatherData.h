#pragma once

#include "reports/TMemoryReportModule.h"
#include "reports/memory/BillsGatherRows.h"

#include <functional>
#include <memory>

class TMemoryReportManager;
class TReportTable;

// The work items of several tenders merged into one tree (data type 61),
// with the design figures of three design stages, each from the tender that
// holds its role (初步设计概算, 施工图设计审查预算, 施工图设计合同费用), beside
// the summed design, contract and change quantities and cumulative amounts
// of the tenders under construction.
class TrmBillsPhaseGatherData final : public TMemoryReportModule
{
public:
    explicit TrmBillsPhaseGatherData(TMemoryReportManager& manager);
    ~TrmBillsPhaseGatherData() override;

    QString ModuleName() const override { return QStringLiteral("TrmBillsPhaseGatherData"); }
    TndDataSet* GetDataSet(const TMemoryReportRequest& request) override;
    TndDataSet* GetDataSet(const QList<const TSelectProject*>& tenders);

    // The gather settings (default: read from "Report.ini" per request).
    std::function<TBillsGatherSettings()> Settings;
    // Opens a tender file lightly: the design tenders' ledger, the others'
    // measurement of their last period.
    std::function<std::unique_ptr<TProjectData>(const QString& tenderFile, bool designRole)> OpenTenderFile;

private:
    TMemoryReportManager& m_manager;
    std::unique_ptr<TReportTable> m_table; // cdsZjtzBills
};
