#pragma once

#include "project/manager/TTenderListRow.h"
#include "reports/TMemoryReportModule.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class TMemoryReportManager;
class TReportTable;

// Summaries of several tenders for a customised report set. Kind 0 (data
// type 39): per tender and for all together, the contract, change and
// completed amounts of the nine chapters as each tender's ledger counts them
// (LedgerChapterOf: a leaf in the chapter item it stands under, its bill code
// deciding only under none), then the bill total A, the provisional sum
// B = A × 10% and the bid price C = A + B. Kind 1 (data type 40): the tenders grouped by the
// top-level folder of the tender list, with the contract and completed
// amounts of the list and a subtotal per group.
class TrmZivuveCustomized1Data final : public TMemoryReportModule
{
public:
    explicit TrmZivuveCustomized1Data(TMemoryReportManager& manager);
    ~TrmZivuveCustomized1Data() override;

    QString ModuleName() const override { return QStringLiteral("TrmZivuveCustomized1Data"); }
    // Args {kind}.
    TndDataSet* GetDataSet(const TMemoryReportRequest& request) override;
    TndDataSet* GetDataSet(const QList<const TSelectProject*>& tenders);

    // 0 for data type 39, 1 for 40; set before the call.
    int Kind = 0;
    // The tender-list row of an ID (default: the program's tender list).
    std::function<std::optional<TTenderListRow>(int id)> FindListRow;

private:
    void buildChapters(const QList<const TSelectProject*>& tenders);
    void buildClasses(const QList<const TSelectProject*>& tenders);

    TMemoryReportManager& m_manager;
    std::unique_ptr<TReportTable> m_custom1, m_custom2;
};
