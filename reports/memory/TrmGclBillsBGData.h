#pragma once

#include "reports/TMemoryReportModule.h"

#include <memory>

class TReportTable;

// The bills items of a tender with their ledger, contract and measured
// quantities and amounts (data types 2, 6, 14 .. 19 and 30). Two layouts:
// grouped, one row per distinct bills item (code, name and unit ignoring
// letter case, exactly the same price) of the viewed period's measured
// leaves; per period, for each period up to the viewed one a heading row
// "第 n 期" and one row per measured leaf of that period's last audit round
// (of the viewed round for the viewed period).
// A filter 0..7 keeps the leaves whose filter column (current Deal, Qc, Pc,
// Gather amount, then the four End amounts) is not 0; any other filter keeps
// every leaf with a stage record. A grouped row shows the period's figures
// (Cur) of the leaves its filter keeps, and the bill's whole figures over
// all its leaves, whichever of them the filter keeps: the ledger (Quantity,
// TotalPrice), the cumulative columns (End, Add) and their change orders. A
// row of the per-period layout is one leaf with that leaf's own figures. A
// priced leaf without a bill code (a lump sum) is listed on a row of its
// own, after the coded bills, so that the lists total what the certificate
// pays. Besides the change orders of each kind, a row names the orders its
// completion draws on (CurGatherBGLCode to the period, EndGatherBGLCode to
// date): those of both kinds, each once.
class TrmGclBillsBGData final : public TMemoryReportModule
{
public:
    TrmGclBillsBGData();
    ~TrmGclBillsBGData() override;

    QString ModuleName() const override { return QStringLiteral("TrmGclBillsBGData"); }
    // Args: the filter, then the layout (0 grouped, 1 per period).
    TndDataSet* GetDataSet(const TMemoryReportRequest& request) override;
    // Any layout other than 0 and 1 leaves the table empty with its index
    // as it was.
    TndDataSet* GetDataSet(TProjectData& tender, int filter, int perPeriod);

private:
    class Groups;
    void fillGrouped(TProjectData& tender, int filter);
    void fillPerPeriod(TProjectData& tender, int filter);

    std::unique_ptr<TReportTable> m_table; // cdsBills
};
