#pragma once

#include "reports/TMemoryReportModule.h"
#include "reports/memory/TReportTable.h"

#include <memory>
#include <vector>

class TndDataRecord;
struct TReportGatherPair;

// The completed measurement of every period side by side, one row per
// distinct bills item of the ledger (data type 7): the ledger and contract
// values and, per period n up to the viewed one, the gathered quantity and
// amount of the period's last audit round, the viewed period's of the viewed
// round (Quantity<n>, TotalPrice<n>). Every other period database is read on
// its own; the tender's viewed period is not touched.
class TrmGclBillsAddData final : public TMemoryReportModule
{
public:
    // The period columns the table holds.
    static constexpr int kMaxPeriods = 50;

    TrmGclBillsAddData();
    ~TrmGclBillsAddData() override;

    QString ModuleName() const override { return QStringLiteral("TrmGclBillsAddData"); }
    TndDataSet* GetDataSet(const TMemoryReportRequest& request) override;
    TndDataSet* GetDataSet(TProjectData& tender);

private:
    std::unique_ptr<TReportTable> m_table; // cdsBills
};

// Raises the message that a tender has more periods than the per-period
// tables hold (their templates print at most that many column pairs).
void CheckPeriodColumns(int periodCount, int maxPeriods);

// The float fields Quantity1, TotalPrice1 ... Quantity<maxPeriods>,
// TotalPrice<maxPeriods> of the per-period tables, appended to fields.
void AppendPeriodFields(std::vector<TReportField>& fields, int maxPeriods);

// The quantity and amount of each period into the period fields that start
// at the field index firstField; periods past the last one written get 0.
void WritePeriodPairs(
    TndDataRecord* record, int firstField, const std::vector<TReportGatherPair>& periods, int maxPeriods);
