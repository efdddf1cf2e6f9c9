#pragma once

#include <QString>
#include <functional>
#include <memory>

class TBillsMeasureData;
class TBillsRecord;
class TMeasureBillsIDTreeNode;
class TndIDTree;
class TRecordSet;
class TUpFiles;

// What the search reads of the open tender: the measurement tree (with the
// viewed stage's records), the compile tree, the viewed period and the
// online attachments. nullptr for what the tender does not have.
class ISearchSource
{
public:
    virtual ~ISearchSource() = default;
    virtual TBillsMeasureData* MeasureData() const = 0;
    virtual TndIDTree* CompileTree() const = 0;
    virtual int ViewedPhase() const = 0;
    virtual const TUpFiles* UpFiles() const = 0;
};

// The search pane of a tender's work area: the bills items that match one of
// four searches over the measurement tree, in tree order, in the memory
// record set cdsSearch; a result can be made the current item of the compile
// or the measure view. Nothing is written to the tender.
class TSearchData
{
public:
    explicit TSearchData(ISearchSource& source);
    ~TSearchData();
    TSearchData(const TSearchData&) = delete;
    TSearchData& operator=(const TSearchData&) = delete;

    TRecordSet& cdsSearch() const { return *m_search; }

    // Items whose code, bill code or name holds the text (letter case
    // counts); nothing for an empty text.
    void SearchText(const QString& text);
    // Bills measured beyond the contract: by quantity, or for a bill whose
    // amount was typed (CalcType other than 0) by amount.
    void SearchOverMeasured();
    // Bills measured below their quantity.
    void SearchUnfinished();
    // Items with an attachment: marked so, or with an online attachment of
    // the viewed period.
    void SearchWithAttachment();
    // Makes the current result's item the current record of the compile
    // view (target 0) or the measure view (target 1).
    void LocateResult(int target);

private:
    using Test = std::function<bool(const TBillsRecord& bills, const TMeasureBillsIDTreeNode& node)>;
    void search(bool leavesOnly, const Test& test);

    ISearchSource& m_source;
    std::unique_ptr<TRecordSet> m_search;
};
