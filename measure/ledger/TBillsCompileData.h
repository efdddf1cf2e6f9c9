#pragma once

#include "measure/ledger/BillsComponent.h"
#include "measure/ledger/BillsTextCheck.h"
#include "project/util/RoundUtils.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class ILedgerOwner;
class TBillsCompileCalc;
class TBillsData;
class TBillsIDTreeNode;
class TBillsRecord;
class TCompileBillsIDTree;
class TndDataRecord;
class TndDataView;
class TndIDTreeNode;
class TndValue;
class TndViewColumn;

// The contract ledger as it is edited (台账分解): a view over the ledger's data
// set with the compile tree over it. Each leaf bill has three quantity
// components with their amounts: Org (施工图原设计), Mis (设计错漏增减) and Oth
// (其他错漏增减); Quantity and TotalPrice are their subtotal. The module turns
// typed texts into rounded numbers and formulas, refuses edits the ledger's
// state forbids, carries every amount change up through all ancestors,
// recalculates the whole ledger ("台账计算", TBillsCompileCalc), merges
// standard library nodes into the tree and exports the tree as JSON.
class TBillsCompileData
{
public:
    using Component = BillsComponent;

    TBillsCompileData(ILedgerOwner& owner, TBillsData& bills);
    ~TBillsCompileData();
    TBillsCompileData(const TBillsCompileData&) = delete;
    TBillsCompileData& operator=(const TBillsCompileData&) = delete;

    TndDataView& ndvBillsCompile() const { return *m_view; }
    TCompileBillsIDTree& Tree() const { return *m_tree; }
    TBillsData& BillsData() const { return m_bills; }

    // Binds the view to the ledger's data set and opens it (the tree comes
    // active with it); new IDs start at 100 or above.
    void Open();
    void Close();
    bool IsOpen() const;
    // Builds the tree again from the records (after the ledger was reloaded).
    void RebuildTree();

    // "台账计算": every leaf recalculated and every parent summed, bottom-up.
    void CalculateAll();
    // The node's branch recalculated as by CalculateAll; the changes of its
    // three amounts go up to every ancestor. Nothing for an unknown ID.
    void RecalculateNode(int id);
    // Recalculates one component of a node (a parent: of every leaf below it)
    // and passes the amount's change to the ancestors once.
    void RecalculateComponent(Component component, int id);

    // Merges a node of a standard bill library (with its ancestors as the
    // path down to it) into the ledger at the selected node: kind 0 a
    // work-breakdown item, kind 1 a bill. The whole path is planned first:
    // only the parent of the first new node is an existing row, and when the
    // ledger cannot take a row below it (RefusalOfBillsBelow for an item, the
    // ledger's rules of change for a bill the path matched) EQmError names
    // it and nothing is inserted. A path the ledger has whole is said to be
    // there already, naming its row; an item whose top-level item the ledger
    // lacks is refused the same way, naming both (no top-level item comes
    // from the library).
    void InsertStandardBills(const TndIDTreeNode* libraryNode, int kind);
    // Appends a bill with B_Code, Name, Units and Price of the record under
    // the leaf work-breakdown item of the selected node. Raises EQmError when
    // the selected node cannot take bills.
    void AddGclFromRecord(const TndDataRecord& record);
    // Why no rows may be added below the work-breakdown item (empty when
    // they may): the ledger's rules of change (nothing in a read-only view;
    // a leaf that is measured, or locked while the tender is locked, never
    // becomes a parent) or a price or quantity of its own. The message names
    // the item.
    QString RefusalOfBillsBelow(const TBillsIDTreeNode* item) const;
    // The nearest node among the node and its ancestors without B_Code; -1
    // when there is none.
    int GetLeafXmjParentID(int id) const;
    // Numbers the children 1, 2, ...: each child with a Code gets the node's
    // Code, "-" and its number; then the same below every child.
    void RenumberChildCodes(TndIDTreeNode* node);
    // Before a save: every node locked in level gets its information locked.
    void FixLockFlags();

    void ExpandToLevel(int level);
    // Parents of bills collapse, parents of work-breakdown items expand.
    void ExpandToLeafXmj();
    // Branches holding a chainage name (K12+345) expand, the others collapse.
    void ExpandToPegNodes();

    // Whether the cell of the view at a row and column would take a text
    // typed or pasted into it, and if not why, without showing or changing
    // anything: the rules a typed text meets before it is read (the ledger's
    // rules of change, the lock of the bill's information, the rules of the
    // field and the bill) and the lock of the gather ticks while the tender
    // is locked. Whether the text reads as a number or formula that fits the
    // tender's digits is the edit's own to say.
    TBillsTextCheck CheckText(int row, int col, const QString& text) const;

    // The display and edit formats of the number columns: quantities,
    // amounts and unit prices (the tender's digit formats, "0.###" ...).
    void BindDecimalColumns(const QString& quantityFormat, const QString& totalPriceFormat, const QString& priceFormat);

    // Writes the tree as JSON (one object per node in tree order).
    void ExportJson(const QString& fileName) const;

    // Called with the record whenever the view's current record changes.
    void SetOnCurrentBillsChanged(std::function<void(TBillsRecord*)> handler);
    // Called with a node's flat position when a tick of IsGatherZJJL was
    // refused, so the grid repaints the row.
    std::function<void(int flatIndex)> OnGatherTickRefused;

    // The tender's digits for ledger values.
    RoundingDigits Digits() const;

private:
    void attachViewHandlers();
    void detachValueHandlers();
    void afterOpen();

    // The view's handlers.
    void getText(QString& text, TndDataRecord* record, TndValue* value, TndViewColumn* column, bool displayText) const;
    void setText(QString& text, TndDataRecord* record, TndValue* value, TndViewColumn* column, bool& allow);
    void beforeValueChange(TndValue* value, const QVariant& newValue, bool& allow);
    void afterValueChanged(TndValue* value);
    void afterAddRecord(TndDataRecord* record);

    // The rules a typed text meets before it is read, in the order setText
    // asks them; then the field's and the bill's own.
    TBillsTextCheck typedTextCheck(
        TndDataRecord* record, TndValue* value, TndViewColumn* column, const QString& text) const;
    TBillsTextCheck editRulesCheck(const TBillsIDTreeNode* node, const QString& field, const QString& text) const;
    bool passesLock(const TBillsRecord& record, const QString& field) const;
    // The gather ticks take no change once measuring began, until unlocked.
    bool gatherTicksLocked() const;
    bool convertTypedText(TBillsIDTreeNode* node, TBillsRecord& record, const QString& field, QString& text);
    // The bill's figures fit the tender's digits once field takes value;
    // else the user is told which does not, and the edit is refused.
    bool figuresFit(const TBillsRecord& record, const QString& field, double value) const;
    // True for an empty error; else shows it and answers false.
    static bool showFigureError(const QString& error);
    QString currentEditText(TndDataRecord* record, TndValue* value, TndViewColumn* column) const;
    bool allowGatherTick(TBillsIDTreeNode* node);

    // Library merging.
    TndIDTreeNode* insertLibraryNode(TndIDTreeNode* parent, const TndDataRecord& library);
    TndIDTreeNode* findMatch(const TndIDTreeNode* parent, const TndDataRecord& library) const;
    TBillsIDTreeNode* checkedLeafXmj(TBillsIDTreeNode* selected) const;
    // "“203-1-a 挖土方”已在“1-2 桥梁”之下，未重复添加。"
    static QString alreadyInLedgerMessage(const TndIDTreeNode* existing);
    // How many nodes of the library path, from its top, the ledger has:
    // matched down from reached (nullptr: the top level), which ends on the
    // last match.
    size_t matchedPath(const std::vector<const TndDataRecord*>& path, TndIDTreeNode*& reached) const;
    // Inserts the path's nodes from `from` on, each below the one before,
    // the first below parent.
    void insertLibraryPath(const std::vector<const TndDataRecord*>& path, size_t from, TndIDTreeNode* parent);

    TBillsIDTreeNode* nodeOf(int id) const;
    TBillsIDTreeNode* nodeOfRecord(const TndDataRecord* record) const;

    ILedgerOwner& m_owner;
    TBillsData& m_bills;
    std::unique_ptr<TndDataView> m_view;
    std::unique_ptr<TCompileBillsIDTree> m_tree;
    // The calculations (TBillsCompileCalc).
    std::unique_ptr<TBillsCompileCalc> m_calc;
    std::function<void(TBillsRecord*)> m_onCurrentBillsChanged;
};
