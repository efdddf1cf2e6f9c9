#pragma once

#include "reports/TMemoryReportModule.h"
#include "reports/memory/ChapterGatherTender.h"

#include <QString>
#include <memory>
#include <span>

class TReportTable;

// The intermediate payments of a tender by period (data type 59): one row per
// measurement period with the tender's contract amounts, the change amount up
// to the period, and the period's payment items sorted into fixed columns by
// a word in their names (completed measurement, retention, migrant-worker
// wages, advance payment and its recovery, value-added tax, bonuses, fines,
// claims, guarantees, payable). The completion and the payable are the items
// every form takes (CompletionItem, PayableItem); where no item holds the
// word of the retention, the advance or its recovery, the items that play
// that part (TPayRole) fill it. The periods listed are those up to the
// viewed one, so that a form printed for an earlier period reads as it did
// when that period was certified: the viewed period at the viewed round, as
// the contract payment page shows it; every other period database read
// through a period object of its own at the period's last audit round. The
// tender's viewed period is not touched.
class TrmDelgoZqzfGatherData final : public TMemoryReportModule
{
public:
    TrmDelgoZqzfGatherData();
    ~TrmDelgoZqzfGatherData() override;

    QString ModuleName() const override { return QStringLiteral("TrmDelgoZqzfGatherData"); }
    TndDataSet* GetDataSet(const TMemoryReportRequest& request) override;
    TndDataSet* GetDataSet(TProjectData& tender);

    // Which payment items fill which columns: a word their name contains,
    // whether they must be deductions, additions or either, whether only
    // items of CalcType 0 count, and whether only the first such item is
    // read. The cumulative, before-the-period and in-the-period amounts go
    // to the named fields (nullptr: not shown).
    enum class Side { Addition, Deduction, Either };
    using Role = TPayRole;
    struct TPayColumnRule {
        const char* word;
        Side side;
        bool calcType0Only;
        bool firstItemOnly;
        const char* endField;
        const char* preField;
        const char* curField;
        Role role = Role::None;
    };
    static std::span<const TPayColumnRule> PayColumnRules();

private:
    class TenderValues;
    void writePeriod(TProjectData& tender, const TenderValues& values, int period);

    std::unique_ptr<TReportTable> m_table; // cdsZqzf
};
