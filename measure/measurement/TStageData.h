#pragma once

#include "measure/measurement/MeasureKind.h"
#include "platform/QmError.h"

#include <QString>
#include <memory>
#include <optional>

class IMeasureOwner;
class SqlDatabase;
class TMeasureBillsIDTreeNode;
class TndADOProvider;
class TndDataSet;
class TndField;
class TndValue;
class TStageRecord;
class TStageRules;

// A write into a round that takes none (an earlier round, an approved
// period, an earlier period), from whatever window, paste or import.
QM_DECLARE_ERROR(EReadOnlyStage, EQmError);

// The quantities measured in one audit round of one period: the round's
// stage table in the period database ("Refer" for the contractor's report,
// "Audit<n>" for audit round n). For every bill it holds the period's values,
// those up to the previous period (Pre) and up to this period (End) of the
// three measurement kinds and of their gather.
//
// While its change rules (TStageRules) are attached, a change of a leaf's
// current quantity, formula or amount recomputes the amount, the End values,
// every ancestor's sums and the gather, each amount carried as a difference
// and rounded at every step, and is announced to the measurement's conductor
// (TMeasureConductor), which runs everything beyond the stage table.
class TStageData
{
public:
    // The material price adjustment node, whose gather is rebuilt from its
    // kinds after each change.
    static constexpr int kMaterialAdjustmentID = 54;

    explicit TStageData(IMeasureOwner& owner);
    ~TStageData();
    TStageData(const TStageData&) = delete;
    TStageData& operator=(const TStageData&) = delete;

    // The viewed round takes no writes: an earlier round, a finally approved
    // period or an earlier period (the tender's IsMeasureReadOnly). Every
    // write into it, record added or deleted and bulk bracket raises
    // EReadOnlyStage, with handlers attached or not, but for a bookmark in
    // the last period (TakesBookmarks); "全部计算" and a changed unit price
    // leave it as it is. The reported figures stay as they were.
    bool IsReadOnly() const;
    // The message of that refusal.
    static QString ReadOnlyMessage();
    // Raises EReadOnlyStage when the round takes no writes; the change
    // rules ask before every value they let change but a bookmark's.
    void RefuseIfReadOnly() const;

    // The round's table, chosen by the period.
    void SetTableName(const QString& tableName);
    const QString& TableName() const;
    // The audit round of the table: 0 for "Refer", n for "Audit<n>".
    int Stage() const { return m_stageIndex; }
    // Binds the provider to the period database and loads the table; adds
    // the index "idxBID" on BillsID when missing and lets formulas be typed
    // into DealQuantity and DealTotalPrice. Errors reach the caller.
    void Open(SqlDatabase& connection);
    void Close();
    bool IsOpen() const;
    void Save();
    TndDataSet& nddStage() const { return *m_stage; }

    // The bill's record; nullptr when it has none or the data set is closed.
    TStageRecord* FindRecord(int billsID) const;
    // The bill's record, or a new one with that BillsID, added and posted.
    TStageRecord* LocateOrAddRecord(int billsID);
    TStageRecord* FindOrAddRecord(int billsID);
    // A bookmark (HasBookMark and MarkMemo) changes no figure of the round:
    // its columns take changes also in a read-only round of the last period,
    // which is saved with the tender, and so does the bill's record, added
    // for the bookmark where it has none. An earlier period is never saved
    // again: there a bookmark is refused as every other write.
    static bool IsBookmarkValue(const TndValue* value);
    bool TakesBookmarks() const;
    TStageRecord* BookmarkRecord(int billsID);
    // The bill is being deleted: its record goes too.
    void DeleteBillsRecord(int billsID);

    // Bulk work: the data set in update and the change rules detached;
    // EndUpdate attaches them again when the outermost bracket closes.
    void BeginUpdate();
    void EndUpdate();
    bool InUpdate() const { return m_updateCount > 0; }
    class UpdateGuard
    {
    public:
        explicit UpdateGuard(TStageData& stage)
            : m_stage(stage)
        {
            m_stage.BeginUpdate();
        }
        ~UpdateGuard() { m_stage.EndUpdate(); }
        UpdateGuard(const UpdateGuard&) = delete;
        UpdateGuard& operator=(const UpdateGuard&) = delete;

    private:
        TStageData& m_stage;
    };
    // Detaches the change rules for its lifetime (nested uses count) without
    // putting the data set in update.
    class RulesOff
    {
    public:
        explicit RulesOff(TStageData& stage);
        ~RulesOff();
        RulesOff(const RulesOff&) = delete;
        RulesOff& operator=(const RulesOff&) = delete;

    private:
        TStageData& m_stage;
    };

    // The amount of a bill of the kind in the period's values; 0 without a
    // record.
    double GetStageValue(int id, StagePeriod period, MeasureKind kind) const;
    double GetNode1StageValue(StagePeriod period, MeasureKind kind) const { return GetStageValue(1, period, kind); }
    double GetNode2StageValue(StagePeriod period, MeasureKind kind) const { return GetStageValue(2, period, kind); }
    double GetNode3StageValue(StagePeriod period, MeasureKind kind) const { return GetStageValue(3, period, kind); }
    double GetNode7StageValue(StagePeriod period, MeasureKind kind) const { return GetStageValue(7, period, kind); }
    double GetNode9StageValue(StagePeriod period, MeasureKind kind) const { return GetStageValue(9, period, kind); }
    double GetNode15StageValue(StagePeriod period, MeasureKind kind) const { return GetStageValue(15, period, kind); }
    double GetNode16StageValue(StagePeriod period, MeasureKind kind) const { return GetStageValue(16, period, kind); }
    double GetNode34StageValue(StagePeriod period, MeasureKind kind) const { return GetStageValue(34, period, kind); }
    double GetNode54Value(StagePeriod period, MeasureKind kind) const { return GetStageValue(54, period, kind); }
    // Nodes 1 + 2 + 3 + 7 + 15 - 16 + 34 + 9, unrounded.
    double GetBillsTotal(StagePeriod period, MeasureKind kind) const;
    // The sum, unrounded, of GatherTotalPrice over the leaf bills whose
    // B_Code has two parts or more and whose first part, integer-divided by
    // 100, is the chapter ("203-1" is chapter 2).
    double GetChapterGatherTotal(int chapter) const;
    // The chapter GetChapterGatherTotal counts a bill code in: its first
    // part, read as an integer (0 when it is none), integer-divided by 100;
    // nullopt for a code of one part.
    static std::optional<int> ChapterOfBillCode(const QString& bCode);

    // Part of "全部计算": every leaf recalculated from its quantities and
    // every parent summed from its children, bottom-up, with the rules
    // detached (TStageCalc).
    void CalculateXmjTotals();
    // The bill's stage price margin from its gather quantity and its
    // materials' valid price differences, the change carried to every
    // ancestor; answers the change (0 when the bill is not in the viewed
    // measurement tree). The ledger's share is the conductor's
    // (TMeasureConductor::CalculatePriceMargin).
    double UpdatePriceMargin(int billsID);
    // Price or NewPrice of the bill changed: its quantities (formulas
    // evaluated again) and amounts are rewritten through the change rules.
    void RecalculateForPriceChange(int billsID);
    // End change-order lists := Pre lists merged with the period's lists.
    void MergeBGLCodes(TStageRecord& record, MeasureKind kind);
    // Node 54's gather made equal to the sum of its kinds.
    void RecalculateNode54Gather();
    // Fills this (new, empty) period's table from the previous period's
    // latest stage table sourceTable in the attached database sourceSchema:
    // every bill starts with Pre = End = the previous End values, empty
    // current values and the price margin of all earlier periods in
    // PM_PreTotalPrice. The data set is reloaded afterwards, also on failure.
    void CopyFromPreviousPhase(const QString& sourceTable, const QString& sourceSchema);

    // The sums of one change carried through the table: the gather of the
    // leaf (quantity and amount) and its ancestors, and a column with its
    // End column in every ancestor.
    void AddGatherChange(TMeasureBillsIDTreeNode& node, TStageRecord& record, double dA, double dQ);
    using Column = TndValue* (TStageRecord::*)() const;
    void AddToAncestors(TMeasureBillsIDTreeNode& node, Column column, Column endColumn, double x);

    // The measurement tree's node of the bill while this is the viewed stage.
    TMeasureBillsIDTreeNode* MeasureNodeOf(int billsID) const;
    bool IsViewedStage() const;
    // The node's record, linked to it (added when it has none).
    TStageRecord* LinkedRecord(TMeasureBillsIDTreeNode& node);
    // The sum of the bill's materials' Quantity x ValidDeltaPrice.
    double MaterialDeltaSum(int billsID) const;

    IMeasureOwner& Owner() const { return m_owner; }

private:
    void addMissingIndex();
    void setFormulaInputChars();
    void relinkMeasureTree();

    IMeasureOwner& m_owner;
    std::unique_ptr<TndADOProvider> m_provider;
    std::unique_ptr<TndDataSet> m_stage;
    std::unique_ptr<TStageRules> m_rules;
    int m_stageIndex = 0;
    int m_updateCount = 0;
    // A record is being added for a bookmark.
    bool m_addingBookmark = false;
};
