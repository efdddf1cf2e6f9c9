#pragma once

// The trees over the ledger bills (table Bills): chapter nodes at the top,
// work-breakdown items below them, bills of quantities as leaves. The
// compile view and the measurement view of the ledger carry one tree each,
// linked, so that a structural change is made once in the records and shown
// in both. On top of the ID tree they keep fixed IDs for the chapters, keep
// locked and measured items in place, recalculate the parents a change
// touches and rename code prefixes in a branch.

#include "dataset/TndIDTree.h"
#include "project/records/BillsChangeGate.h"

#include <QString>
#include <functional>
#include <memory>

class TBillsRecord;
class TStageRecord;

// A bills node: its record is a TBillsRecord. The quantity and price tests
// read the record's values as floats (non-zero: not exactly 0); a node
// without a bills record fails every test.
class TBillsIDTreeNode : public TndIDTreeNode
{
public:
    explicit TBillsIDTreeNode(TndIDTree* tree)
        : TndIDTreeNode(tree)
    {
    }

    // nullptr when the node has no record or it is no bills record.
    TBillsRecord* GetBillsRecord() const;

    // Any of Price, OrgQuantity, MisQuantity, OthQuantity, AddDealQuantity,
    // AddQcQuantity, AddPcQuantity is non-zero.
    bool HasQuantityOrPrice() const;
    // Price or Quantity is non-zero (no bills go below such a node).
    bool HasPriceOrQuantity() const;
    // Any of the component and measured amounts is non-zero.
    bool HasTotalPrice() const;
    // Measured quantities or amounts, or measured in this or an earlier period.
    bool HasMeasured() const;
    // A quantity and a price may be typed in.
    bool CanInputQuantity() const;
    // A total may be typed in directly.
    bool CanInputTotalPrice() const;
    // The ancestor at level 1 of a node at level 2 or deeper; else nullptr.
    TBillsIDTreeNode* GetChapterParent() const;
    int GetChapterParentID() const;
    bool LockedLevel() const;
    // The ledger information is locked (LockedInfo, set when a period begins).
    bool LockedInfo() const;

    // Promote: also from level 2 on and not locked in level; demote: also
    // from level 1 on and not locked in level; moves: not locked in level.
    // Then the ledger's rules of change (BillsMoveRefusal): no measured row
    // changes level or becomes a parent, no locked row moves along, is
    // passed, adopted or made a parent while the tender is locked, and a
    // read-only view takes no move.
    bool CanUpLevel() const override;
    bool CanDownLevel() const override;
    bool CanUpMove() const override;
    bool CanDownMove() const override;
    // Why the ledger's rules of change keep the node from a move (UpMove,
    // DownMove, UpLevel or DownLevel) that its place allows; empty when the
    // move may go, or when its place alone forbids it (the first child up, a
    // chapter demoted, level 1 promoted, a row locked in level): PlaceRefusal
    // says that.
    TBillsRefusal MoveRefusal(TBillsChange move) const;
    // Why its place keeps the node from a move, whatever the locks of the
    // tender: a top-level item stays at the top level and a row of level 1
    // below it (TopLevel, promote and demote), a row locked in level keeps
    // its level and its place (LevelLocked), a first child has no row before
    // it to go below or above (FirstChild, demote and move up), a last child
    // none after it to go below (LastChild, move down), in that order. Empty
    // when the place allows the move, and for any other change.
    TBillsRefusal PlaceRefusal(TBillsChange move) const;

    // Promote or demote, then: the node that became a parent loses its own
    // quantities and price, and the former and the new parent are
    // recalculated (promote: former first; demote: new first). Where a leaf
    // with figures of its own became the parent, the user is told.
    bool UpLevel() override;
    bool DownLevel() override;

    // A parent's figures are its rows' sums: its own quantities, price,
    // change price (NewPrice, with its lock LockedNewPrice), formulas and
    // typed amounts go (CalcType 0).
    void ClearOwnFigures() const;

private:
    // The move's conditions of place, before the ledger's rules of change.
    bool placeAllows(TBillsChange move) const;
};

// A bills node of the measurement tree, with its record of the open audit
// round's stage table (set and read by the measurement module).
class TMeasureBillsIDTreeNode : public TBillsIDTreeNode
{
public:
    explicit TMeasureBillsIDTreeNode(TndIDTree* tree)
        : TBillsIDTreeNode(tree)
    {
    }

    TStageRecord* StageRecord() const { return m_stageRecord; }
    void SetStageRecord(TStageRecord* record) { m_stageRecord = record; }

private:
    TStageRecord* m_stageRecord = nullptr;
};

// The ledger tree. IDs 1 to 99 are kept for the fixed chapter nodes the
// modules create with a wished ID; every other node takes a new ID (the
// modules start the seed at 100 or above). Key fields "ID", "ParentID" and
// "NextSiblingID", with fresh keys for new records.
class TBillsIDTree : public TndIDTree
{
public:
    TBillsIDTree();

    // With a chapter (a top-level node) selected, the new node becomes its
    // last child whatever was asked. A leaf the node goes below becomes a
    // parent at once (ParentGainedRows).
    TndIDTreeNode* Add(int parentID, int nextSiblingID) override;
    // Adds a record with the wished ID when it is a free fixed ID (1..99),
    // else with a new one. On a missing or closed view shows the warning
    // "无法在一个关闭的数据集上执行该操作" and answers nullptr. A leaf the
    // node goes below becomes a parent at once (ParentGainedRows).
    TndIDTreeNode* AddNodeWithID(int parentID, int nextSiblingID, int id);
    // A row went below node, by any route: its own quantities and price go
    // and it is recalculated with its ancestors, so that its figures are its
    // rows' sums at once. ownFigures are the figures it had of its own as a
    // leaf (BillsOwnFigures before the row came; empty when it had rows
    // already): where there were any, the user is told they were replaced.
    void ParentGainedRows(TndIDTreeNode* node, const QString& ownFigures);
    // id when it lies in 1..99 and no node has it, else GetNewID().
    int GetFixedOrNewID(int id);

    // Refused for every node while the tree shows a read-only view, for a
    // chapter with a fixed ID (top level, ID below 100), for a node with
    // measured data and for a node whose ledger information is locked while
    // the tender is not unlocked (the node itself; its branch is not asked).
    bool CanDelete(TndIDTreeNode* node) override;
    // Which of those rules keeps the node (empty for a node that may go).
    static TBillsRefusal DeleteRefusalOf(const TndIDTreeNode* node);
    // No node is added while the tree shows a read-only view, nor below a
    // leaf that is measured, or locked with figures of its own
    // (BillsAddRefusal), with the parent Add would take.
    bool CanAdd(int parentID, int nextSiblingID) override;
    TBillsRefusal AddRefusalOf(int parentID, int nextSiblingID) const;

    // Whether the user gave the tender's unlock password (locked nodes may
    // then go); unset: locks hold.
    std::function<bool()> IsUnlocked;
    // Whether the tree shows a view that takes no change (a period or audit
    // round that is read-only); unset: never.
    std::function<bool()> IsReadOnlyView;
    virtual bool LocksHold() const { return !IsUnlocked || !IsUnlocked(); }
    bool ShowsReadOnlyView() const { return IsReadOnlyView && IsReadOnlyView(); }
    // Deletes when allowed, then recalculates the former parent either way.
    bool DeleteNode(TndIDTreeNode* node) override;

    // In every descendant of node whose B_Code (Code) begins with the whole
    // segment oldCode + "-", that prefix becomes newCode + "-" and LockedInfo
    // is cleared. Nothing when either text is empty or they are equal; false,
    // and nothing renamed, when a lock keeps one of those rows.
    bool ReplaceChildB_CodePrefix(TndIDTreeNode* node, const QString& oldCode, const QString& newCode);
    bool ReplaceChildCodePrefix(TndIDTreeNode* node, const QString& oldCode, const QString& newCode);

    // Recalculate one node (by ID; -1 is none) or a node (nullptr is none).
    virtual void CalculateByID(int id) = 0;
    virtual void CalculateNode(TndIDTreeNode* node) = 0;

protected:
    std::unique_ptr<TndIDTreeNode> CreateNode() override;

private:
    enum class CodeColumn { B_Code, Code };
    bool replaceChildPrefix(TndIDTreeNode* node, const QString& oldCode, const QString& newCode, CodeColumn column);
    // With a chapter (a top-level node) selected, the place Add gives a new
    // node: the chapter's last child.
    void placeOfAdd(int& parentID, int& nextSiblingID) const;
    // Runs add, which puts a node below parentID; a leaf there becomes a
    // parent at once.
    TndIDTreeNode* addBelow(int parentID, const std::function<TndIDTreeNode*()>& add);
};

// The tree of the compile view; OnCalculate is the compile module's
// recalculation of one node.
class TCompileBillsIDTree : public TBillsIDTree
{
public:
    std::function<void(int id)> OnCalculate;

    void CalculateByID(int id) override;
    void CalculateNode(TndIDTreeNode* node) override;
};

// The tree of the measurement view; its recalculations and the unlock state
// go to the compile tree.
class TMeasureBillsIDTree : public TBillsIDTree
{
public:
    TCompileBillsIDTree* CompileTree() const { return m_compileTree; }
    void SetCompileTree(TCompileBillsIDTree* tree) { m_compileTree = tree; }

    bool LocksHold() const override { return m_compileTree ? m_compileTree->LocksHold() : TBillsIDTree::LocksHold(); }

    void CalculateByID(int id) override;
    void CalculateNode(TndIDTreeNode* node) override;

protected:
    std::unique_ptr<TndIDTreeNode> CreateNode() override;

private:
    TCompileBillsIDTree* m_compileTree = nullptr;
};
