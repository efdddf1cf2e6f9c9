#pragma once

#include "reports/TMemoryReportModule.h"

#include <QDate>
#include <functional>
#include <memory>

class TReportTable;
class TndRowWriter;

// The heading texts of a tender for page and table headings (data type 1):
// one row with the project and contract names, the parties, the open period
// in two forms, the deadline and the current month; for the heads of the
// forms also the period's plain number (PhaseNo), the tender's name
// (TenderName) and the round of the figures (RoundText, empty without a
// period); the head lines "期数：n" (PhaseHead) and "审核：round" (RoundHead)
// and the number of the payment summary by period (FormNo, the one form on
// these heads that the program numbers), all empty without a period.
// Right after a multi-tender request the names, periods and parties are
// those of the tenders it read at the periods it read them, and the round
// lines name the round only where every tender was read at that one round.
class TrmGridHeaderData final : public TMemoryReportModule
{
public:
    TrmGridHeaderData();
    ~TrmGridHeaderData() override;

    QString ModuleName() const override { return QStringLiteral("TrmGridHeaderData"); }
    TndDataSet* GetDataSet(const TMemoryReportRequest& request) override;
    // gathered: the tenders a multi-tender request read for the form's rows.
    TndDataSet* GetDataSet(TProjectData& tender, const TGatheredTenders* gathered = nullptr);

    // The year and month of a deadline written as year-month-day ("2015-06-30"
    // gives "201506"); empty for any other form.
    static QString DeadlineYearMonth(const QString& deadline);

    // The open period in its two forms: "12 期" and at least two digits
    // ("03"); 0 when no period is open. PhaseNo holds the plain number.
    static QString PhaseIndexText(int period) { return QStringLiteral("%1 期").arg(period); }
    static QString PhaseStrText(int period) { return QStringLiteral("%1").arg(period, 2, 10, QLatin1Char('0')); }

    // The number of a period's form: the contract's number, the form's
    // letters and the period in two digits, joined by "-" ("A1-HZ-03"); the
    // letters and the period without a contract number; empty without a
    // period. The forms on queries build theirs by the same rule.
    static QString FormNoText(const QString& dealIndex, const QString& formCode, int period);

    // The letters of the payment summary by period (计量支付汇总表).
    static inline const QString kPaymentSummaryCode = QStringLiteral("HZ");

    // Today's date; tests set their own.
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

private:
    // The head of a form over several tenders: their names, periods and
    // parties in place of the window tender's.
    void describeGathered(TndRowWriter& row, const TGatheredTenders& gathered);

    std::unique_ptr<TReportTable> m_table; // cdsGridHeader
};
