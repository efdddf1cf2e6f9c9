#pragma once

#include "reports/TMemoryReportModule.h"
#include "reports/memory/ReportTenderParts.h"

#include <deque>
#include <memory>

class TReportTable;

// One bills item of the comparison of two tenders: S the tender picked (as
// first submitted), C the window's tender.
struct TCompareGclNode {
    QString B_Code, CodeIndex, Name, Units;
    double SQuantity = 0, SPrice = 0, STotalPrice = 0;
    double CQuantity = 0, CPrice = 0, CTotalPrice = 0;
    QString MemoStr;
    TGatheredWorkItem WorkItem; // the work item its leaves stand under, in both tenders
};

// The bills items of two tenders side by side (data type 3): items of equal
// code, name and unit (letter case ignored) meet in one record whatever
// their prices, with the differences C - S.
class TrmGclBillsCompareData final : public TMemoryReportModule
{
public:
    TrmGclBillsCompareData();
    ~TrmGclBillsCompareData() override;

    QString ModuleName() const override { return QStringLiteral("TrmGclBillsCompareData"); }
    TndDataSet* GetDataSet(const TMemoryReportRequest& request) override;
    TndDataSet* GetDataSet(TProjectData& s, TProjectData& c);

private:
    std::unique_ptr<TReportTable> m_table; // cdsBills
    std::deque<TCompareGclNode> m_nodes; // kept until the next request
};
