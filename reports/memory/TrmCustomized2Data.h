#pragma once

#include "reports/TMemoryReportModule.h"

#include <memory>

class TMemoryReportManager;
class TReportTable;

// Contract and payment summary across tenders (data type 44): per tender its
// contract amount, change amount, revised amount, the measured amount of the
// period, before it and in total with the share completed; a total row; the
// period's payment items gathered over the tenders by name; the payable.
class TrmCustomized2Data final : public TMemoryReportModule
{
public:
    explicit TrmCustomized2Data(TMemoryReportManager& manager);
    ~TrmCustomized2Data() override;

    QString ModuleName() const override { return QStringLiteral("TrmCustomized2Data"); }
    TndDataSet* GetDataSet(const TMemoryReportRequest& request) override;
    TndDataSet* GetDataSet(const QList<const TSelectProject*>& tenders);

private:
    TMemoryReportManager& m_manager;
    std::unique_ptr<TReportTable> m_table; // cdsCustom
};
