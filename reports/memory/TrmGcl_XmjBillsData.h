#pragma once

#include "reports/TMemoryReportModule.h"

#include <memory>

class TReportTable;

// The bills items of a tender's ledger grouped by the bills gather, each
// compared with its contract quantity and broken down by the lowest work
// items it stands under, with their location texts (data types 37, 42, 43).
// Variant 0: per item a head row and its detail rows; 1: the detail rows
// only, each with the item's identity, numbered from 1 within the item;
// 2: the head rows only.
class TrmGcl_XmjBillsData final : public TMemoryReportModule
{
public:
    TrmGcl_XmjBillsData();
    ~TrmGcl_XmjBillsData() override;

    QString ModuleName() const override { return QStringLiteral("TrmGcl_XmjBillsData"); }
    // Args: the variant.
    TndDataSet* GetDataSet(const TMemoryReportRequest& request) override;
    // Any other variant gives an empty table.
    TndDataSet* GetDataSet(TProjectData& tender, int variant);

private:
    std::unique_ptr<TReportTable> m_table; // cdsGcl
};
