#pragma once

#include "measure/ledger/BillsTextCheck.h"
#include "measure/measurement/MeasureKind.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class IMeasureOwner;
class TBillsIDTreeNode;
class TBillsMeasureCalc;
class TBillsMeasureText;
class TBillsRecord;
class TCompileBillsIDTree;
class TMeasureBillsIDTree;
class TMeasureBillsIDTreeNode;
class TMeasureConductor;
class TndDataRecord;
class TndDataSet;
class TndDataView;
class TndIDTreeNode;
class TndValue;
class TndViewColumn;
class TStageData;
class TStageRecord;

// The measurement grid of a tender (计量): one view over the ledger's bills
// whose lookup columns show the open audit round's stage values of each bill,
// with the measurement tree linked to the compile tree. Typed quantities and
// amounts of the period are checked against the state of the bill, turned
// into rounded numbers, flags and formulas, and handed to the stage's change
// rules; the module keeps the ledger's accumulated columns (累计), the
// completion rate (累计完成率) and the design-quantity indicator (经济指标),
// and owns the conductor that runs every consequence of a measured change.
// Its shares: TBillsMeasureText (texts and typed input), TBillsMeasureCalc
// (the accumulated columns), TMeasureConductor (the order of consequences).
class TBillsMeasureData
{
public:
    // bills is the ledger's data set; compileTree the compile view's tree,
    // which the measurement tree links to and hands recalculations to.
    TBillsMeasureData(IMeasureOwner& owner, TndDataSet& bills, TCompileBillsIDTree& compileTree);
    ~TBillsMeasureData();
    TBillsMeasureData(const TBillsMeasureData&) = delete;
    TBillsMeasureData& operator=(const TBillsMeasureData&) = delete;

    TndDataView& ndvBillsMeasure() const { return *m_view; }
    TMeasureBillsIDTree& Tree() const { return *m_tree; }
    IMeasureOwner& Owner() const { return m_owner; }
    TndDataSet& Bills() const { return m_bills; }
    TMeasureConductor& Conductor() const { return *m_conductor; }

    // Parents show their current Deal, Qc and Pc values (off at creation).
    bool ShowParentCurrentValues = false;

    // Binds the view to the ledger's data set and opens it; the tree comes
    // active, linked to the compile tree.
    void Open();
    void Close();
    bool IsOpen() const;
    // Builds the tree again and links it to the compile tree again.
    void RebuildTree();
    // The quantity, amount and unit-price columns take the tender's number
    // formats, for display and edit alike.
    void BindDecimalColumns(const QString& quantityFormat, const QString& totalPriceFormat, const QString& priceFormat);

    // The lookup columns read the open round's stage table.
    void LinkStage();
    // Every node's stage link := its bill's record of the open round.
    void LinkStageRecords();
    void ClearStageRecordLinks();
    // The links into records of that data set only (a stage table going).
    void ClearStageRecordLinksInto(const TndDataSet& stage);
    TStageData* GetStageData() const;

    // Part of "全部计算": the ledger's accumulated columns copied from the
    // End values of the stage (cleared for bills without a record). Nothing
    // while the measurement is read-only.
    void CalculateAddValues();
    // The ledger's accumulated columns of the bill and its ancestors grow by
    // the changes (the quantities on the bill itself only).
    void AddDealChange(int id, double amountChange, double quantityChange);
    void AddQcChange(int id, double amountChange, double quantityChange);
    void AddPcChange(int id, double amountChange, double quantityChange);
    void AddKindChange(int id, MeasureKind kind, double amountChange, double quantityChange);
    // PM_AddTotalPrice of the bill and every ancestor grows by change.
    void AddPriceMarginChange(int id, double change);
    void UpdateAddCompleteRate(TndIDTreeNode* node);
    void UpdateAddDgnPrice(TndIDTreeNode* node);
    // CurHasMeasure of the node and its ancestors from their stage records.
    void UpdateCurHasMeasure(TndIDTreeNode& node);

    // Asks which change orders a new Qc or Pc quantity of the bill draws on
    // (the picker for a quantity other than 0; 0 releases the selection
    // without asking) and writes the lists into the record. False when the
    // user cancelled.
    bool SelectChangeOrders(int id, TStageRecord& record, MeasureKind kind, double newQuantity);
    // The bill's accumulated change-order lists := the record's End lists.
    void UpdateAddBGLCodes(int id, const TStageRecord& record, MeasureKind kind);
    // Releases the node's Qc change orders and clears its Qc quantity.
    void ClearQcMeasure(TndIDTreeNode* node);
    // The change-order codes the node draws on (a parent: of all children).
    QString GetBGLCodes(const TndIDTreeNode* node) const;
    // The node with an intermediate certificate: itself, else the first
    // below it, else its nearest ancestor; nullptr when none has one.
    TndIDTreeNode* FindZJJLNode(TndIDTreeNode* node) const;
    // The node's Deal, Qc and gather amounts agree with the sums of its
    // measured leaves (within the tender's amount tolerance).
    bool CheckNodeTotals(const TndIDTreeNode* node) const;
    // A new period: every bill's CurHasMeasure goes into HisHasMeasure.
    void MoveCurMeasureFlagsToHistory();

    void ExpandToLevel(int level);
    // Parents of bills collapse, parents of work-breakdown items expand.
    void ExpandToLeafXmj();
    // Exactly the nodes with a measured gather amount are expanded.
    void ExpandMeasured();

    // Called with the record whenever the view's current record changes.
    void SetOnCurrentBillsChanged(std::function<void(TBillsRecord*)> handler);

    // Whether the cell of the view at a row and column would take a text
    // typed or pasted into it, and if not why, without showing or changing
    // anything: the rules a typed text meets before it is read (a read-only
    // round, the ledger's rules of change, the locks, the bill's measured
    // state and its place in the tree), also for the first input on a bill
    // without a record of the round. Whether the text reads as a number or
    // formula that fits the tender's digits is the edit's own to say.
    TBillsTextCheck CheckText(int row, int col, const QString& text) const;

    // The measurement node of a bill; of a record of the ledger's data set.
    TMeasureBillsIDTreeNode* NodeOf(int id) const;
    TMeasureBillsIDTreeNode* NodeOfRecord(const TndDataRecord* record) const;

private:
    void createColumns();
    void afterOpen();
    void attachViewHandlers();

    // The view's handlers beyond the texts.
    void beforeValueChange(TndValue* value, const QVariant& newValue, bool& allow);
    void afterValueChanged(TndValue* value);
    void afterAddRecord(TndDataRecord* record);
    bool allowGatherTick(TMeasureBillsIDTreeNode& node);

    IMeasureOwner& m_owner;
    TndDataSet& m_bills;
    TCompileBillsIDTree& m_compileTree;
    std::unique_ptr<TndDataView> m_view;
    std::unique_ptr<TMeasureBillsIDTree> m_tree;
    std::unique_ptr<TBillsMeasureText> m_text;
    std::unique_ptr<TBillsMeasureCalc> m_calc;
    std::unique_ptr<TMeasureConductor> m_conductor;
    std::function<void(TBillsRecord*)> m_onCurrentBillsChanged;
};

// The kind whose current quantity ("CurDealQuantity" ...) or current amount
// ("CurDealTotalPrice" ...) the view column is; nullopt for other columns.
std::optional<MeasureKind> currentQuantityKind(const QString& column);
std::optional<MeasureKind> currentAmountKind(const QString& column);
