#pragma once

#include "reports/TMemoryReportModule.h"
#include "reports/memory/BillsGatherRows.h"

#include <functional>
#include <memory>

class TReportTable;

// The ledger hierarchies of two tenders side by side (data types 4 and 41):
// work items and bills merged by the gather rules into one tree of rows,
// slot 0 the tender picked (S), slot 1 the window's tender (C), with the
// differences C - S and the closing record "公路基本造价".
class TrmFxBillsCompareData final : public TMemoryReportModule
{
public:
    TrmFxBillsCompareData();
    ~TrmFxBillsCompareData() override;

    QString ModuleName() const override { return QStringLiteral("TrmFxBillsCompareData"); }
    // Args: 1 fills the total record (type 41), 0 leaves it at zero.
    TndDataSet* GetDataSet(const TMemoryReportRequest& request) override;
    TndDataSet* GetDataSet(TProjectData& s, TProjectData& c);

    bool WithTotal = false;
    // The gather settings (default: read from "Report.ini" per request).
    std::function<TBillsGatherSettings()> Settings;

private:
    std::unique_ptr<TReportTable> m_table; // cdsBills
};
