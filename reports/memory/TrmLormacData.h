#pragma once

#include "reports/TMemoryReportModule.h"

#include <QString>
#include <memory>
#include <span>

class TMemoryReportManager;
class TReportTable;

// The bills of several tenders gathered by chapter, customised set two (data
// types 57 and 58): a chapter summary against the tenders' own contract
// amounts per chapter (the sums of their ledgers' bills) with the period's
// payment items (kind 0), and the bills by chapter (kind 1). Bills are one
// node by code, name, unit and price.
class TrmLormacData final : public TMemoryReportModule
{
public:
    explicit TrmLormacData(TMemoryReportManager& manager);
    ~TrmLormacData() override;

    QString ModuleName() const override { return QStringLiteral("TrmLormacData"); }
    // Args {kind}.
    TndDataSet* GetDataSet(const TMemoryReportRequest& request) override;
    TndDataSet* GetDataSet(const QList<const TSelectProject*>& tenders, int kind);

    // One chapter of the set: number, code text and name.
    struct TChapterRow {
        int number;
        const char* codeText;
        const char* name;
    };
    // Chapters 1 to 9, then 19 (bills of no chapter); chapter 20 sums them.
    static std::span<const TChapterRow> ChapterTable();
    // The chapter of a bill code: the chapter whose code range holds the
    // number before the first "-"; 19 when none does.
    static int ChapterOfCode(const QString& bCode);
    // The payment node an item's name goes to: the first word of the
    // classification the name contains; empty for another item.
    static QString PayNodeOfName(const QString& name);

private:
    class Build;
    void writeSummary(const Build& build);
    void writeBillsByChapter(const Build& build);

    TMemoryReportManager& m_manager;
    std::unique_ptr<TReportTable> m_custom2, m_custom3;
};
