#pragma once

#include "measure/measurement/MeasureKind.h"
#include "platform/QmError.h"
#include "project/util/RoundUtils.h"

#include <QString>
#include <QVariant>
#include <array>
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

// A write into a round that takes none (an earlier round, an approved
// period, an earlier period), from whatever window, paste or import.
QM_DECLARE_ERROR(EReadOnlyStage, EQmError);

// The quantities measured in one audit round of one period: the round's
// stage table in the period database ("Refer" for the contractor's report,
// "Audit<n>" for audit round n). For every bill it holds the period's values,
// those up to the previous period (Pre) and up to this period (End) of the
// three measurement kinds and of their gather.
//
// While its two value handlers are attached, a change of a leaf's current
// quantity, formula or amount recomputes the amount, the End values, every
// ancestor's sums, the gather, the ledger's accumulated columns (latest round
// only), the price margin and the period's payment items, each amount carried
// as a difference and rounded at every step.
class TStageData
{
public:
    // What GetStageValue reads.
    enum Period { kCurrent = 1, kEnd = 2, kPre = 3 };
    enum ValueKind { kDeal = 1, kQc = 2, kPc = 3, kGather = 4 };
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
    // EReadOnlyStage, with handlers attached or not; "全部计算" and a changed
    // unit price leave it as it is. The reported figures stay as they were.
    bool IsReadOnly() const;
    // The message of that refusal.
    static QString ReadOnlyMessage();

    // The round's table, chosen by the period.
    void SetTableName(const QString& tableName);
    const QString& TableName() const;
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
    // The bill is being deleted: its record goes too.
    void DeleteBillsRecord(int billsID);

    // Bulk work: the data set in update and the two value handlers detached;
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

    // The amount of a bill: period 1 current, 2 End, 3 Pre (any other reads
    // the current column); kind 1 Deal, 2 Qc, 3 Pc, 4 Gather. 0 without a
    // record or for another kind.
    double GetStageValue(int id, int period, int kind) const;
    double GetNode1StageValue(int period, int kind) const { return GetStageValue(1, period, kind); }
    double GetNode2StageValue(int period, int kind) const { return GetStageValue(2, period, kind); }
    double GetNode3StageValue(int period, int kind) const { return GetStageValue(3, period, kind); }
    double GetNode7StageValue(int period, int kind) const { return GetStageValue(7, period, kind); }
    double GetNode9StageValue(int period, int kind) const { return GetStageValue(9, period, kind); }
    double GetNode15StageValue(int period, int kind) const { return GetStageValue(15, period, kind); }
    double GetNode16StageValue(int period, int kind) const { return GetStageValue(16, period, kind); }
    double GetNode34StageValue(int period, int kind) const { return GetStageValue(34, period, kind); }
    double GetNode54Value(int period, int kind) const { return GetStageValue(54, period, kind); }
    // Nodes 1 + 2 + 3 + 7 + 15 - 16 + 34 + 9, unrounded.
    double GetBillsTotal(int period, int kind) const;
    // The sum, unrounded, of GatherTotalPrice over the leaf bills whose
    // B_Code has two parts or more and whose first part, integer-divided by
    // 100, is the chapter ("203-1" is chapter 2).
    double GetChapterGatherTotal(int chapter) const;
    // The chapter GetChapterGatherTotal counts a bill code in: its first
    // part, read as an integer (0 when it is none), integer-divided by 100;
    // nullopt for a code of one part.
    static std::optional<int> ChapterOfBillCode(const QString& bCode);

    // Part of "全部计算": every leaf recalculated from its quantities and
    // every parent summed from its children, bottom-up, with the handlers
    // detached.
    void CalculateXmjTotals();
    // The bill's price margin from its gather quantity and its materials'
    // valid price differences; the change goes to every ancestor and, in the
    // latest round, to the ledger.
    void CalculatePriceMargin(int billsID);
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

    IMeasureOwner& Owner() const { return m_owner; }

private:
    // A value column of the stage records, as an accessor.
    using Column = TndValue* (TStageRecord::*)() const;
    // What a change of a field means to the rules.
    struct RuleField {
        TndField* field = nullptr;
        MeasureKind kind = MeasureKind::Deal;
    };

    void attachHandlers();
    void detachHandlers();
    void refuseIfReadOnly() const;
    // Detaches the two value handlers for its lifetime (nested uses count).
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
    void addMissingIndex();
    void setFormulaInputChars();
    void resolveRuleFields();
    const RuleField* ruleFieldOf(const TndValue* value) const;
    // The measurement tree's node of the bill while this is the viewed stage.
    TMeasureBillsIDTreeNode* nodeOf(int billsID) const;
    bool isViewedStage() const;
    TStageRecord* linkedRecord(TMeasureBillsIDTreeNode* node);
    void relinkMeasureTree();

    void beforeValueChange(TndValue* value);
    void afterValueChanged(TndValue* value);
    void applyKindRule(MeasureKind kind, TStageRecord& record, TMeasureBillsIDTreeNode& node);
    void addGatherChange(TMeasureBillsIDTreeNode& node, TStageRecord& record, double dA, double dQ);
    void addToAncestors(TMeasureBillsIDTreeNode& node, Column column, Column endColumn, double x);
    void updateCurHasMeasure(TMeasureBillsIDTreeNode& node);
    void recalculateKindForPrice(TStageRecord& record, MeasureKind kind, double price, double newPrice);

    // CalculateXmjTotals.
    void calculateLeaf(TMeasureBillsIDTreeNode& node, TStageRecord& record, const RoundingDigits& digits);
    void calculateParent(TMeasureBillsIDTreeNode& node, const RoundingDigits& digits);
    double materialDeltaSum(int billsID) const;

    IMeasureOwner& m_owner;
    std::unique_ptr<TndADOProvider> m_provider;
    std::unique_ptr<TndDataSet> m_stage;
    std::array<RuleField, 9> m_ruleFields {};
    TndField* m_dealQuantityField = nullptr;
    TndField* m_qcQuantityField = nullptr;
    int m_updateCount = 0;
    int m_rulesOffCount = 0;
    // The current quantity and amount of the kind whose value is changing.
    double m_oldQuantity = 0;
    double m_oldTotalPrice = 0;
};
