#pragma once

#include "project/util/RoundUtils.h"

#include "reports/TMemoryReportModule.h"
#include "reports/memory/BillsGatherFlow.h"
#include "reports/memory/BillsGatherRows.h"

#include <QStringList>
#include <functional>
#include <memory>

class TBillsGatherRows;
class TCompileBillsIDTree;
class TFixedIDBillsList;
class TGclGatherList;
class TMemoryReportManager;
class TndRowWriter;
class TReportTable;
struct TBillsGatherKind;

// The ledger bills of several tenders gathered into one report (data types
// 9..13, 20..29, 33, 35, 62). The gather kind (Args[0]) says what is read of
// each tender and which table is filled: the merged work-item hierarchy
// (cdsFxBills, cdsProjectBills with one block per tender) or the flat list
// of bills items (cdsGclBills, cdsProjectGclBills). Each tender holds a slot,
// its position in the selection.
class TrmBillsGatherData final : public TMemoryReportModule
{
public:
    explicit TrmBillsGatherData(TMemoryReportManager& manager);
    ~TrmBillsGatherData() override;

    QString ModuleName() const override { return QStringLiteral("TrmBillsGatherData"); }
    TndDataSet* GetDataSet(const TMemoryReportRequest& request) override;
    // Design unit prices round to the digits of the window's tender (the
    // request's), the fixed ones without it.
    TndDataSet* GetDataSet(
        int gatherKind, const QList<const TSelectProject*>& tenders, const RoundingDigits& digits = {});

    // The gather settings (default: read from "Report.ini" per request).
    std::function<TBillsGatherSettings()> Settings;

    // The output tables by their names, for the tests and the engine.
    TndDataSet& FxBills() const;
    TndDataSet& GclBills() const;
    TndDataSet& ProjectBills() const;
    TndDataSet& ProjectGclBills() const;
    TndDataSet& BGLFlow() const;
    TndDataSet& EstimateBills() const;

private:
    // The working structures of one request, freed at its end.
    struct Request {
        const TBillsGatherKind* Spec = nullptr;
        int SlotCount = 0;
        QStringList SlotNames;
        std::unique_ptr<TBillsGatherRows> Rows;
        std::unique_ptr<TGclGatherList> GclList;
        std::unique_ptr<TFixedIDBillsList> FixedList;
        std::vector<TBGLFlowRecord> Flow;
        QList<const TSelectProject*> Tenders;
        RoundingDigits Digits;
        ~Request();
    };
    void gatherTender(Request& request, TProjectData& tender, int slot);
    void gatherBillsList(Request& request, TProjectData& tender, const TCompileBillsIDTree& tree, int slot);
    void fillOutput(Request& request);
    void writeFxBills(Request& request);
    void writeProjectBills(Request& request);
    void writeGclBills(Request& request);
    void writeProjectGclBills(Request& request);
    TndDataSet* outputOf(const TBillsGatherKind& kind) const;

    TMemoryReportManager& m_manager;
    std::unique_ptr<TReportTable> m_fxBills;
    std::unique_ptr<TReportTable> m_gclBills;
    std::unique_ptr<TReportTable> m_projectBills;
    std::unique_ptr<TReportTable> m_projectGclBills;
    std::unique_ptr<TReportTable> m_bglFlow;
    std::unique_ptr<TReportTable> m_estimateBills;
};

// Texts and ratios shared by the gather outputs.
namespace BillsGatherText
{
// Empty when x1 is 0; else x1, and "/" x2 when x2 is not 0, each in general
// number form (up to 15 significant digits).
QString PairText(double x1, double x2);
// RoundPrice(amount / quantity) to the price digits, 0 when quantity is 0.
double RoundedRatio(double amount, double quantity, const RoundingDigits& digits = {});
// (a - b) / b x 100, 0 when b is 0; not rounded.
double Pct(double a, double b);
// Writes the codes, name and units of a row ("XiangCode" … "Units").
void WriteRowCodes(TndRowWriter& out, const TReportCacheNode& row);
} // namespace BillsGatherText
