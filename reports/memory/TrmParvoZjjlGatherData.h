#pragma once

#include "reports/TMemoryReportModule.h"

#include <memory>

class TReportTable;

// The intermediate measurement certificates of the tender's open period
// gathered by bill (data type 56): the certificate lines of one bill (code,
// name and unit ignoring letter case, the price within the tender's price
// digits) under one drawing group form one row, numbered with the period's
// certificate prefix ("JL-03-01").
class TrmParvoZjjlGatherData final : public TMemoryReportModule
{
public:
    TrmParvoZjjlGatherData();
    ~TrmParvoZjjlGatherData() override;

    QString ModuleName() const override { return QStringLiteral("TrmParvoZjjlGatherData"); }
    TndDataSet* GetDataSet(const TMemoryReportRequest& request) override;
    TndDataSet* GetDataSet(TProjectData& tender);

    // The printf-style row number format: the prefix, "-" and the period in
    // two digits (no "-" without a prefix), then the sequence part whose
    // width follows the number of groups ("-%d" up to 9, "-%.2d" up to 99 …,
    // nothing above 99999).
    static QString CodeFormat(const QString& prefix, int period, int groupCount);
    // The row number k of that format.
    static QString RowCode(const QString& prefix, int period, int groupCount, int k);
    // The first three "-" parts of a drawing code ("A-1-2-5" gives "A-1-2").
    static QString DrawingGroupOf(const QString& drawingCode);

private:
    class Groups;
    std::unique_ptr<TReportTable> m_table; // cdsZjjl
};
