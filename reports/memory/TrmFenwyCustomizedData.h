#pragma once

#include "reports/TMemoryReportModule.h"

#include <QString>
#include <memory>

class TMemoryReportManager;
class TReportTable;

// The bills of several tenders gathered by the chapters of the standard
// highway bill of quantities (第100章 … 第900章), customised set one (data
// types 45 to 55): a chapter summary with the period's payment items (kind
// 0), the bills by chapter (1), the bills measured in the period with their
// certificate numbers (2), the bills by chapter for each tender (3), the
// bills list for each tender with serial numbers (4) and the payment
// summary (5). In the first style chapter 8 is 房建工程 and 9 机电工程, and the
// amounts of bills of CalcType 0 are price × quantity; in the second style
// the chapters swap names and the stored amounts are summed. A bill counts
// in the chapter it stands under in its tender's ledger, its code deciding
// only where it stands under no chapter; the leaves of the template's items
// outside the chapters (daywork, provisional sums …) count in none.
class TrmFenwyCustomizedData final : public TMemoryReportModule
{
public:
    explicit TrmFenwyCustomizedData(TMemoryReportManager& manager);
    ~TrmFenwyCustomizedData() override;

    QString ModuleName() const override { return QStringLiteral("TrmFenwyCustomizedData"); }
    // Args {kind, style} (style 1 first, 0 second), or {5, the summary call}.
    TndDataSet* GetDataSet(const TMemoryReportRequest& request) override;
    TndDataSet* GetDataSet(const QList<const TSelectProject*>& tenders, int kind, bool firstStyle);
    // The payment summary of the last build when it was of kind 5; builds
    // nothing.
    TndDataSet* GetSummaryDataSet(int kind);

    // The chapter of a bill code: the number before the first "-" divided
    // by 100 (90 to 99 count as 9); 19 for a code of no chapter.
    static int ChapterOfCode(const QString& bCode);

private:
    class Build;
    TReportTable* tableOfKind(int kind) const;
    void writeSummary(const Build& build);
    void writeBillsByChapter(const Build& build);
    void writePerTender(const Build& build, bool withChapterRows);
    void writePayments(const Build& build);

    TMemoryReportManager& m_manager;
    std::unique_ptr<TReportTable> m_custom2, m_custom3, m_custom14, m_customProj, m_customCS1, m_customCS2;
    int m_lastKind = -1;
};
