#pragma once

#include "reports/TMemoryReportModule.h"

#include <memory>

class TReportTable;

// The contractor's own figures of the viewed period (原报, columns Refer...)
// beside those of its last audit round (Reply...), per distinct bills item
// (data type 31). Both rounds are read from their own stage tables (the one
// the tender shows from memory, with its unsaved changes); the tender's
// viewed round and its period totals are never switched.
class TrmGclBillsAuditCompareData final : public TMemoryReportModule
{
public:
    TrmGclBillsAuditCompareData();
    ~TrmGclBillsAuditCompareData() override;

    QString ModuleName() const override { return QStringLiteral("TrmGclBillsAuditCompareData"); }
    // Args: the filter (0..3 the current Deal, Qc, Pc, Gather amount must
    // not be 0; higher keeps every leaf).
    TndDataSet* GetDataSet(const TMemoryReportRequest& request) override;
    TndDataSet* GetDataSet(TProjectData& tender, int filter);

private:
    std::unique_ptr<TReportTable> m_table; // cdsBills
};
