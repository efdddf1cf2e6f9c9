#pragma once

#include "controls/adapters/TndGridColumn.h"
#include "measure/ledger/BillsTextCheck.h"
#include "project/records/BillsChangeGate.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <span>

class QAction;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QObject;
class QPoint;
class QWidget;
class TKXGrid;
class TKxSheet;
class TBillsIDTree;
class TndGridTreeDBA;
class TndIDTree;
class TndIDTreeNode;
struct TGridRect;

// The parts the ledger frame and the measurement frame share.

// The strip "表达式：" with its line edit above a grid, the given height; the
// edit's keys go through the filter when there is one. The layout takes
// further widgets at its right end.
struct ExpressionStrip {
    QWidget* panel = nullptr;
    QLineEdit* edit = nullptr;
    QHBoxLayout* layout = nullptr;
};
ExpressionStrip MakeExpressionStrip(QWidget* owner, QObject* keyFilter, int height);

// A grid of the bills tree: range selection, row and column sizing, row
// numbers in the fixed column, tree lines.
TKXGrid* MakeBillsTreeGrid(QWidget* owner, const QString& name, int fixedRows, int defaultColWidth);

// An adapter over a bills ID tree (ID, ParentID, NextSiblingID), the tree
// drawn in column 2, top level bold, three extension rows.
TndGridTreeDBA* MakeBillsTreeAdapter(QObject* owner, const QString& name);

// One column of a bills tree grid: its field, its caption rows joined with
// "|", their spans across columns, the rows the caption spans, its width (0:
// the grid's default), alignment and editor, whether it is read-only and
// whether it is shown.
struct BillsColumnSpec {
    const char* field;
    const char* caption;
    const char* spans;
    int rows;
    int width;
    Qt::Alignment align;
    TndGridEditType edit;
    bool readOnly;
    bool visible;
};

// Adds the columns to the adapter, captions and cells in 宋体 9, the units in
// TolvaSimSun 9. The columns of quantities, prices, amounts and rates widen
// past their width to show every figure whole.
void AddBillsColumns(TndGridTreeDBA& adapter, std::span<const BillsColumnSpec> specs, int defaultWidth);

// The mouse on a bills tree grid: the expand button of a node's tree cell
// toggles that node, a right click runs `popUp` at the mouse (the pop-up
// menu), any other click `otherClick`; the context-menu key and Shift+F10
// run `popUp` under the grid's current cell. Each runs guarded.
void BindBillsTreeMouse(TKXGrid& grid, std::function<void(TndIDTreeNode*)> toggle,
    std::function<void(const QPoint& globalPos)> popUp, std::function<void()> otherClick);

// Every delete of the grid's selected rows (Ctrl+Delete, "删除" of the menus,
// the tool bar or the pop-up) first runs AskBillsDelete.
void GuardBillsDeletes(TKXGrid& grid, TndGridTreeDBA& adapter);

// Every move of the grid's selected branches (上移, 下移, 升级, 降级: the
// Ctrl+arrow keys in the tree column, the main window's tool bar and menus)
// first runs AskBillsMove, and every insert (Ctrl+Insert, "插入", the batch
// count) AskBillsInsert. The commands grey from the same rules through the
// adapter's Can… tests; these say why where a route still reaches it.
void GuardBillsMoves(TndGridTreeDBA& adapter);
void GuardBillsInserts(TndGridTreeDBA& adapter);

// Before a move of the selected branches: a tree showing a read-only view
// says so; a move that the place of a selected branch forbids (a top-level
// item, a row of level 1 promoted, a row locked in level, a first child
// demoted or moved up, a last child moved down) says why for the first such
// branch, top to bottom; otherwise the first branch that the ledger's rules
// of change keep says why (the rows it names). Each says once; false when
// the move must not go.
bool AskBillsMove(const TndGridTreeDBA& adapter, TBillsChange move);

// Before an insert at the selected node (the place the adapter's insert
// takes): a tree showing a read-only view says so; a parent the rules of
// change keep from taking a child says why once. False when nothing may be
// added.
bool AskBillsInsert(const TndGridTreeDBA& adapter);

// Whether a bills tree shows a read-only view (a read-only period or audit
// round): if so says "当前查看的计量数据为只读（往期、非最新一轮审核或已审批的期），不能修改。"
// and answers true, so that the command stops there.
bool TellReadOnlyView(const TndIDTree* tree);

// Why the ledger's rules of change keep a cell of a bills tree grid from
// every text, whatever it is: the tree shows a read-only view (also on the
// empty rows below the last one, where a text would add a row), or the cell
// is a lock tick while the tender is locked. Empty where they keep it from
// none; a text may still be refused for what it is.
TBillsRefusal BillsCellRefusal(const TKXGrid& grid, const TndGridTreeDBA& adapter, const QPoint& cell);

// A cell that BillsCellRefusal keeps takes no edit and looks so: a key
// typed, F2 or a double-click on it, a click or Space on its check box, say
// the reason once instead of opening an editor or going without a word.
// Runs after the grid's own edit rule, which the frame sets first.
void RefuseKeptCells(TKXGrid& grid, const TndGridTreeDBA& adapter);

// The frame's commands that bring rows or text into the grid or take them
// out (粘贴, 剪切, 竖向粘贴) are greyed while the tree shows a read-only
// view (the tree refuses inserts and deletes itself); answers whether the
// tree takes changes.
bool EnableRowChanges(const QHash<QString, QAction*>& actions, const TBillsIDTree& tree);

// Before a delete of the selected rows of a bills tree: a tree showing a
// read-only view says so (TellReadOnlyView) and answers false; where a
// selected row must stay (a chapter of the ledger template, or in the branch
// that would go with it a measured bill or a locked one while the tender is
// not unlocked), says once why the first of them stays and how many do, and
// answers false; otherwise asks once, naming the rows that go and how many
// rows below them go along. True when the user confirms.
bool AskBillsDelete(const TKXGrid& grid, const TndGridTreeDBA& adapter);

// The strip's text goes into the grid's current cell on Enter (the focus then
// returns to the grid) and when the edit loses the focus, provided the edit is
// not read-only, `takesText` accepts the current column and the cell does not
// hold the text already. A write that comes back while one is under way is
// dropped. The frame deletes the returned watcher first thing in its
// destructor: the edit may lose the focus while the frame goes.
QObject* WriteStripIntoGrid(QLineEdit* edit, TKXGrid* grid, std::function<bool()> takesText);

// Keeps an expression strip on the grid's current cell: `show` runs each time
// the current cell moves (keys, mouse or code) and each time a cell's text
// changes (typed, cleared, pasted, written from the strip), after the
// handlers the grid already has. A strip that kept the text of a cell left
// behind would write it into the next cell on leaving.
void FollowCurrentCell(TKXGrid& grid, std::function<void()> show);

// Text pasted over the bounds goes into the editable cells of the rows shown;
// rows hidden under collapsed nodes are passed over.
void PasteIntoShownRows(TKXGrid& grid, const TGridRect& bounds, TKxSheet& sheet);

// What a bills module answers for a cell of its view (the view's row and
// column) and a text: whether the cell would take the text, and if not why.
using BillsTextQuestion = std::function<TBillsTextCheck(int viewRow, int viewCol, const QString& text)>;

// Every command that writes a block of the grid's cells (粘贴 and Ctrl+V,
// 竖向粘贴, 剪切 and Ctrl+X, Delete, the fill handle, a block dragged away or
// copied with Ctrl) first asks the module about each cell it would write,
// and about each cell it passes by that BillsCellRefusal keeps (a lock tick
// while the tender is locked); a cell read-only by its column is passed by
// as before. Where any cell would refuse its text, the reasons are said once
// for the command, each naming its rows (the first five, then how many; a
// rule of a whole column without them), and nothing of the block is written.
// Over a read-only view the command says only that the view is read-only.
void GuardBillsBlockWrites(TKXGrid& grid, TndGridTreeDBA& adapter, BillsTextQuestion question);

// A command of a frame, kept in `table` under its name; it runs guarded.
// Without `run` it stays disabled and its tips say that the Excel exchange is
// not in the program yet.
QAction* AddFrameAction(QWidget* owner, QHash<QString, QAction*>& table, const char* name, const QString& caption,
    std::function<void()> run);

// The grid's own edit commands for a pop-up menu: actnCopy, actnPaste,
// actnCut, actnRemapPaste, actnInsert and actnDelete.
void AddGridEditActions(QWidget* owner, QHash<QString, QAction*>& table, TKXGrid* grid, TndGridTreeDBA* adapter);

// A pop-up menu of the table's actions, the groups parted by separators.
QMenu* MakeGroupedPopup(
    QWidget* owner, const QString& name, const QHash<QString, QAction*>& table, const QList<QStringList>& groups);
