#pragma once

#include "reports/TMemoryReportModule.h"

#include <QDate>
#include <functional>
#include <memory>

class TReportTable;

// The heading texts of a tender for page and table headings (data type 1):
// one row with the project and contract names, the parties, the open period
// in two forms, the deadline and the current month.
class TrmGridHeaderData final : public TMemoryReportModule
{
public:
    TrmGridHeaderData();
    ~TrmGridHeaderData() override;

    QString ModuleName() const override { return QStringLiteral("TrmGridHeaderData"); }
    TndDataSet* GetDataSet(const TMemoryReportRequest& request) override;
    TndDataSet* GetDataSet(TProjectData& tender);

    // The year and month of a deadline written as year-month-day ("2015-06-30"
    // gives "201506"); empty for any other form.
    static QString DeadlineYearMonth(const QString& deadline);

    // Today's date; tests set their own.
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

private:
    std::unique_ptr<TReportTable> m_table; // cdsGridHeader
};
