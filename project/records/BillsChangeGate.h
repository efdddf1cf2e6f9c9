#pragma once

// The ledger's rules of change, kept in one place: what no command may do
// while the tree shows a read-only period or audit round, what a locked bill
// keeps while the tender is locked (its place, parent, code and figures), and
// what a measured bill keeps. Every command that changes bills asks here,
// for every row it touches, before anything changes: the bills trees ask
// for their adds, deletes and moves, the modules for every typed value, the
// commands for their whole block before they start. The windows grey their
// commands from the same answers, and a refusal names the row it keeps.

#include <QString>

class TBillsIDTree;
class TndIDTreeNode;

// What a command does to a row.
enum class TBillsChange {
    Delete,
    UpMove,
    DownMove,
    UpLevel,
    DownLevel,
    // A row added below it.
    AddChild,
    // A value typed, pasted or cleared.
    Edit,
};

// The rule that keeps a row as it is.
enum class TBillsRule {
    None,
    // The tree shows a read-only period or audit round: nothing changes.
    ReadOnlyView,
    // A top-level item of the ledger template.
    FixedItem,
    // Measured in this or an earlier period.
    Measured,
    // Its information is locked and the tender is not unlocked.
    Locked,
    // The lock ticks themselves, while the tender is locked.
    LockColumn,
    // The rules of a row's place, which 解锁 does not lift either: a
    // top-level item stays at the top level and a row of level 1 below it.
    TopLevel,
    // Its level and place are fixed since measuring began (LockedLevel).
    LevelLocked,
    // A first child has no row before it to go below or above.
    FirstChild,
    // A last child has no row after it to go below.
    LastChild,
    // 7-1 材料价差调整, whose amount the material adjustment computes: no
    // row goes below it, whatever the locks.
    MaterialAdjustment,
};

// Why a command may not go on: the rule, the row the command acts on and
// the row the rule keeps (the same row, or one the change would move along,
// adopt, make a parent of or rename). Empty (false) when it may go on.
struct TBillsRefusal {
    TBillsRule rule = TBillsRule::None;
    TBillsChange change = TBillsChange::Edit;
    const TndIDTreeNode* subject = nullptr;
    const TndIDTreeNode* kept = nullptr;

    explicit operator bool() const { return rule != TBillsRule::None; }
    // The user's sentence: why, naming the rows.
    QString Message() const;
};

// "当前查看的计量数据为只读（往期、非最新一轮审核或已审批的期），不能修改。"
QString BillsReadOnlyViewMessage();

// A row as the user knows it: its item code, bill code and name, else its
// row number in the tree ("第5行").
QString BillsRowLabel(const TndIDTreeNode* node);

// The figures the node holds of its own in the contract ledger, as the
// user names them ("数量、单价与金额", "单价与金额", "金额" …); empty when it
// holds none. A leaf's own figures are what its children's sums would
// replace if it became a parent.
QString BillsOwnFigures(const TndIDTreeNode* node);

// "“1-2-2 桥梁”已成为上级项，它原有的数量、单价与金额已由其子项合计取代。":
// what the user is told when a row went below a leaf with figures of its
// own (figures: BillsOwnFigures of the leaf before).
QString BillsFiguresReplacedMessage(const TndIDTreeNode* parent, const QString& figures);

// Whether no row may go below the row with that ID by any route, whatever
// the locks: 7-1 材料价差调整, whose amount the material adjustment
// computes and a parent's sum would replace. The imports that build a
// ledger of their own ask it of the IDs they place rows below.
bool BillsTakesNoRowsBelow(int id);

// Why no row goes below such a row, named by its label (as BillsRowLabel
// gives it): "“7-1 材料价差调整”的金额由材料调差计算得到，不能在它下面添加子项".
QString BillsNoRowsBelowReason(const QString& label);

// The refusal of a value typed on a row whose 锁定 is ticked (fields: what
// the tick keeps, "编号、名称、单位、清单单价"). While the tender's locks
// hold it says only that; once they do not (before the first period, or
// after 解锁) it says to clear the row's tick first.
QString BillsLockedInfoMessage(const TndIDTreeNode* node, const QString& fields);

// Whether the node's tree shows a read-only view, and whether its locks hold
// (the tender has periods and was not unlocked).
bool BillsShowReadOnlyView(const TndIDTreeNode* node);
bool BillsLocksHold(const TndIDTreeNode* node);
// The node's information is locked and the locks hold.
bool BillsKeptByLock(const TndIDTreeNode* node);

// The first row below node that a new code renames (its code begins with
// oldCode and "-") and a lock keeps; nullptr when none.
const TndIDTreeNode* BillsLockedAmongRenamed(
    const TndIDTreeNode* node, bool billCode, const QString& oldCode, const QString& newCode);

// A delete of the node (its branch is the caller's to ask, row by row).
TBillsRefusal BillsDeleteRefusal(const TndIDTreeNode* node);

// A move of the node (UpMove, DownMove, UpLevel or DownLevel) once its own
// structural conditions hold: besides the measured rules of the levels, no
// locked row may move along, be passed or be adopted, and no locked row
// with figures of its own may become a parent.
TBillsRefusal BillsMoveRefusal(const TndIDTreeNode* node, TBillsChange move);

// A row added below parent (nullptr: at the top level): a leaf that is
// measured, or locked with figures of its own, never becomes a parent,
// whose own figures its children's sums would replace. A locked leaf
// without figures of its own takes the row and keeps its code, name and
// lock. 7-1 材料价差调整 takes no row at all.
TBillsRefusal BillsAddRefusal(const TBillsIDTree& tree, const TndIDTreeNode* parent);

// A value of the node typed (text: the new text): nothing while the tree
// shows a read-only view; no lock tick while the tender is locked; no new
// code over a branch whose renamed rows are locked. The modules' own rules
// of each field follow this one.
TBillsRefusal BillsEditRefusal(const TndIDTreeNode* node, const QString& field, const QString& text);
