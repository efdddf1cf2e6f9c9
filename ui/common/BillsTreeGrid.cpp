/*
 * Supplies the common parts of frames that show bills as a tree in a grid: the expression strip,
 * the grid with its adapter and columns, the edit actions, the pop-up menu and the checks made
 * before a change. The checks are installed as handlers on the grid or the adapter, put the
 * question to the ledger's rules and tell the user why something is refused. Such a handler can
 * withdraw a permission but does not grant one that was already refused. Handlers and actions keep
 * references to the grid and the adapter, so both must live as long as these can fire.
 */
#include "ui/common/BillsTreeGrid.h"

#include "controls/adapters/TndGridTreeDBA.h"
#include "controls/adapters/TndIDTreeCell.h"
#include "controls/grid/TKXGrid.h"
#include "controls/grid/clipboard/TKxSheet.h"
#include "controls/grid/model/TSelection.h"
#include "controls/grid/model/TkxCell.h"
#include "controls/kit/GuardedCall.h"
#include "controls/kit/actions/TKxDbaAction.h"
#include "dataset/TndDataView.h"
#include "dataset/TndValue.h"
#include "dataset/TndViewColumn.h"
#include "measure/measurement/TStageData.h"
#include "platform/UserInteraction.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "ui/common/DeleteQuestions.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <algorithm>

namespace
{

const char* const kNeedsExcel = "Excel 导入导出尚未提供，此命令暂不可用";

// Watches the expression edit and writes its text into the grid.
class StripWriter final : public QObject
{
public:
    // The edit owns the writer, so the two go together. The grid is held by a plain pointer and
    // must still exist whenever the edit can lose the focus.
    StripWriter(QLineEdit* edit, TKXGrid* grid, std::function<bool()> takesText)
        : QObject(edit)
        , m_edit(edit)
        , m_grid(grid)
        , m_takesText(std::move(takesText))
    {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The text is written before the focus moves. setFocus() then makes the edit lose
                // the focus, which calls write() again; if the cell took the text as typed, the
                // comparison in write() ends that second call.
                runGuarded([this] { write(); });
                m_grid->setFocus();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // The event is passed on after the write, since the edit needs it for its own focus
            // handling.
            runGuarded([this] { write(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void write()
    {
        // A write can itself take the focus away, for instance through a message box, and so bring
        // another FocusOut. The flag drops that inner call.
        if (m_writing || m_edit->isReadOnly() || !m_takesText())
            return;
        TkxCell* cell = m_grid->GetCurCell();
        // Equal text is not written, so merely passing through the edit does not count as a change
        // of the cell.
        if (!cell || cell->GetText() == m_edit->text())
            return;
        m_writing = true;
        // The destructor resets the flag even when SetText() throws; if it stayed set, the strip
        // would write nothing more.
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done { m_writing };
        cell->SetText(m_edit->text());
    }

    QLineEdit* m_edit;
    TKXGrid* m_grid;
    std::function<bool()> m_takesText;
    bool m_writing = false;
};

// Quantities, prices, amounts and rates: the columns of figures, which
// widen to show every figure whole.
bool holdsFigures(const char* field)
{
    // The comparison is case-sensitive. "Quantity" may stand anywhere in the name, the other two
    // only at its end: "TotalPrice" counts as figures, "PriceNote" does not.
    const QLatin1String name(field);
    return name.contains(QLatin1String("Quantity")) || name.endsWith(QLatin1String("Price"))
        || name.endsWith(QLatin1String("Rate"));
}

// Opens the grid's pop-up where the grid asks for it from the keyboard
// (the context-menu key or Shift+F10, under the current cell); the right
// button opens it through the grid's mouse event.
class PopupKeyRequests final : public QObject
{
public:
    PopupKeyRequests(TKXGrid& grid, std::function<void(const QPoint& globalPos)> popUp)
        : QObject(&grid)
        , m_popUp(std::move(popUp))
    {
        grid.viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ContextMenu)
            return QObject::eventFilter(watched, event);
        auto* request = static_cast<QContextMenuEvent*>(event);
        // Requests made with the mouse pass through, because the right button already opens the
        // menu in OnMouseDown and it would otherwise open twice.
        if (request->reason() != QContextMenuEvent::Keyboard)
            return QObject::eventFilter(watched, event);
        const QPoint at = request->globalPos();
        runGuarded([this, at] { m_popUp(at); });
        return true;
    }

private:
    std::function<void(const QPoint& globalPos)> m_popUp;
};

// Why a node the ledger keeps from a delete stays, naming it; a read-only
// view keeps every row (said before any row is looked at).
QString keptRowReason(const TndIDTreeNode* kept)
{
    const TBillsRefusal refusal = TBillsIDTree::DeleteRefusalOf(kept);
    return refusal ? refusal.Message() : BillsReadOnlyViewMessage();
}

// Why a selected row must stay, naming it: a chapter of the ledger template
// for itself; otherwise the first row of its branch (the row itself, or a
// row below it that would go along) that is measured or locked.
QString billsDeleteRefusal(const TndGridTreeDBA& adapter, TndIDTreeNode* node)
{
    if (TBillsIDTree::DeleteRefusalOf(node).rule == TBillsRule::FixedItem)
        return keptRowReason(node);
    // No kept row in the branch gives an empty text, which AskBillsDelete() reads as leave to
    // delete this row.
    const TndIDTreeNode* kept = adapter.KeptInBranch(node);
    if (!kept)
        return {};
    const QString why = keptRowReason(kept);
    if (kept == node)
        return why;
    // The kept row lies deeper, perhaps under a collapsed node, so the message starts with the
    // selected row it belongs to.
    return QStringLiteral("“%1”下的%2").arg(BillsRowLabel(node), why);
}

// How many reasons a block's refusal names before it counts the rest.
constexpr int kNamedReasons = 5;

// A reason cells of a block refuse their texts for, with the rows it keeps.
struct BlockReason {
    QString text;
    // Set when the text is complete without row names; tellBlockRefused() then leaves the rows
    // out.
    bool standsAlone = false;
    QStringList rows;
};

// The reasons the cells of a block's writes refuse their texts for, in the
// order met, each row counted once per reason; answers how many of the
// cells refuse. A cell passed by is asked only where the rules of change
// keep it (a cell read-only by its column is passed by as ever). Rows past
// the last node (a new bill's row) are left to the tree.
int blockRefusals(const TKXGrid& grid, const TndGridTreeDBA& adapter, const BillsTextQuestion& question,
    const TGridCellWrites& writes, QList<BlockReason>& reasons)
{
    const TndIDTree* tree = adapter.IDTree();
    const TndDataView* view = adapter.DataView();
    // Zero refusals lets the block through, so without a tree or a view nothing is held back here.
    if (!tree || !view)
        return 0;
    int refused = 0;
    for (const TGridCellWrite& write : writes) {
        if (write.ReadOnly && !BillsCellRefusal(grid, adapter, { write.Col, write.Row }))
            continue;
        // Grid rows include the fixed rows while tree items do not: with 2 fixed rows, grid row 5
        // is item 3.
        const TndIDTreeNode* node = tree->GetItem(write.Row - grid.FixedRowCount());
        TndGridColumn* column = nullptr;
        if (!node || !node->GetRecord() || !adapter.ColumnAtGridCol(write.Col, column) || !column
            || !column->ViewColumn())
            continue;
        // The question wants the record's position in the data view, which need not equal its row
        // in the tree. For a record the view does not hold it is not asked at all.
        const int position = view->IndexOfRecord(node->GetRecord());
        const TBillsTextCheck check
            = position < 0 ? TBillsTextCheck() : question(position, column->ViewColumn()->Index(), write.Text);
        if (!check.Refused())
            continue;
        ++refused;
        const QString why = check.Message();
        // Reasons are matched by their wording, so cells refused with the same message share one
        // entry, whichever column they are in.
        auto reason
            = std::find_if(reasons.begin(), reasons.end(), [&why](const BlockReason& r) { return r.text == why; });
        if (reason == reasons.end())
            reason = reasons.insert(reasons.end(), { why, check.standsAlone, {} });
        // A row with three refused cells for one reason is named once, yet adds three to the count
        // of refused cells.
        if (const QString label = BillsRowLabel(node); !reason->rows.contains(label))
            reason->rows << label;
    }
    return refused;
}

// Says once why a block's cells stay: each reason with the rows it keeps (a
// reason of the ledger's rules of change names its row itself or holds for
// a whole column), the first five reasons, then how many; for more than one
// cell, how many of them could not change and that none changed.
void tellBlockRefused(const QList<BlockReason>& reasons, int refused, int cells)
{
    QStringList lines;
    for (const BlockReason& reason : reasons) {
        // The test comes before the line is added, so five reasons are written out. With seven,
        // the sixth line gives 7, the number of all reasons and not of the two left over.
        if (lines.size() == kNamedReasons) {
            lines << QStringLiteral("……等 %1 项").arg(reasons.size());
            break;
        }
        lines << (reason.standsAlone ? reason.text : QStringLiteral("%1：%2").arg(NamedRows(reason.rows), reason.text));
    }
    if (cells > 1)
        lines << QStringLiteral("共 %1 个单元格，其中 %2 个不能修改，未修改任何单元格。").arg(cells).arg(refused);
    ShowError(lines.join(QLatin1Char('\n')));
}

} // namespace

ExpressionStrip MakeExpressionStrip(QWidget* owner, QObject* keyFilter, int height)
{
    ExpressionStrip strip;
    strip.panel = new QWidget(owner);
    strip.panel->setObjectName(QStringLiteral("pnlExprs"));
    strip.panel->setFixedHeight(height);
    auto* label = new QLabel(QStringLiteral("表达式："), strip.panel);
    strip.edit = new QLineEdit(strip.panel);
    strip.edit->setObjectName(QStringLiteral("laEdtExprs"));
    // Qt asks the filter installed last first. A StripWriter can only be added once this edit
    // exists, so it takes the Return key before keyFilter gets to see it.
    if (keyFilter)
        strip.edit->installEventFilter(keyFilter);
    strip.layout = new QHBoxLayout(strip.panel);
    strip.layout->setContentsMargins(2, 0, 2, 0);
    strip.layout->addWidget(label);
    strip.layout->addWidget(strip.edit, 1);
    return strip;
}

TKXGrid* MakeBillsTreeGrid(QWidget* owner, const QString& name, int fixedRows, int defaultColWidth)
{
    auto* grid = new TKXGrid(owner);
    grid->setObjectName(name);
    grid->SetFixedRowCount(fixedRows);
    // One column on the left is fixed. BillsCellRefusal() treats cells in it as no bills cells and
    // has nothing against them.
    grid->SetFixedColCount(1);
    grid->SetOptions(TGridOption::goRangeSelect | TGridOption::goRowSizing | TGridOption::goColSizing
        | TGridOption::goCellNotMaintainData | TGridOption::goFixedColShowNo | TGridOption::goAlwaysShowSelection
        | TGridOption::goShowTreeLine);
    grid->SetDefaultColWidth(defaultColWidth);
    grid->SetDefaultFixedColWidth(30);
    return grid;
}

TndGridTreeDBA* MakeBillsTreeAdapter(QObject* owner, const QString& name)
{
    auto* adapter = new TndGridTreeDBA(owner);
    adapter->setObjectName(name);
    // The three ID fields give the tree its shape: a row's place is its parent and its next
    // sibling. AskBillsInsert() describes the place of a new row with the same pair.
    adapter->SetKeyFieldName(QStringLiteral("ID"));
    adapter->SetParentFieldName(QStringLiteral("ParentID"));
    adapter->SetNextSiblingFieldName(QStringLiteral("NextSiblingID"));
    adapter->SetTreeCellCol(2);
    adapter->SetTopLevelBold(true);
    adapter->SetExtendRowCount(3);
    return adapter;
}

QObject* WriteStripIntoGrid(QLineEdit* edit, TKXGrid* grid, std::function<bool()> takesText)
{
    // The writer belongs to the edit, so the caller must not delete the returned object while the
    // edit lives.
    return new StripWriter(edit, grid, std::move(takesText));
}

void FollowCurrentCell(TKXGrid& grid, std::function<void()> show)
{
    // The earlier handler is kept inside the new one and runs first, so several followers can be
    // chained. A plain assignment to this event later on would cut off the whole chain.
    grid.OnCurrentChanged = [before = grid.OnCurrentChanged, show](TKxGridModel* sender, int col, int row) {
        if (before)
            before(sender, col, row);
        runGuarded(show);
    };
    // The current cell's text can change without the cell moving, so this event is needed as well.
    grid.OnCellTextChanged = [before = grid.OnCellTextChanged, show](TKxGridModel* sender, int col, int row) {
        if (before)
            before(sender, col, row);
        runGuarded(show);
    };
}

void PasteIntoShownRows(TKXGrid& grid, const TGridRect& bounds, TKxSheet& sheet)
{
    for (int row = bounds.Top; row < bounds.Bottom; ++row) {
        if (!grid.IsRowVisible(row))
            continue;
        for (int col = bounds.Left; col < bounds.Right; ++col) {
            TkxCell* cell = grid.GetCell(col, row);
            const QString text = sheet.GetCellText(col - bounds.Left, row - bounds.Top);
            // The grid is asked cell by cell, so one cell that does not take its text does not
            // stop the others.
            if (cell && grid.TakesBlockWrite(*cell, text))
                cell->SetText(text);
        }
    }
}

void GuardBillsBlockWrites(TKXGrid& grid, TndGridTreeDBA& adapter, BillsTextQuestion question)
{
    // The block is judged as a whole before anything is written: a single refused cell turns allow
    // off, and so none of the cells is changed.
    grid.OnBeforeBlockWrite
        = [&grid, &adapter, question = std::move(question)](TKxGridModel*, const TGridCellWrites& writes, bool& allow) {
              if (!allow)
                  return;
              // The message has already been shown when this returns true, so the handler just
              // stops the write without going through the cells.
              if (TellReadOnlyView(adapter.IDTree())) {
                  allow = false;
                  return;
              }
              QList<BlockReason> reasons;
              const int refused = blockRefusals(grid, adapter, question, writes, reasons);
              if (refused == 0)
                  return;
              tellBlockRefused(reasons, refused, int(writes.size()));
              allow = false;
          };
}

// The name becomes the key in the table, where MakeGroupedPopup() and EnableRowChanges() look the
// action up. A second action with the same name replaces the first one there. An empty run gives a
// disabled action that explains itself in its tooltip.
QAction* AddFrameAction(QWidget* owner, QHash<QString, QAction*>& table, const char* name, const QString& caption,
    std::function<void()> run)
{
    auto* action = new QAction(caption, owner);
    action->setObjectName(QLatin1String(name));
    if (run) {
        // With owner as the context the connection ends when the owner is destroyed, so run is not
        // called after that.
        QObject::connect(action, &QAction::triggered, owner, [run = std::move(run)] { runGuarded(run); });
    } else {
        action->setEnabled(false);
        action->setToolTip(QString::fromUtf8(kNeedsExcel));
        action->setStatusTip(QString::fromUtf8(kNeedsExcel));
    }
    table.insert(action->objectName(), action);
    return action;
}

void AddGridEditActions(QWidget* owner, QHash<QString, QAction*>& table, TKXGrid* grid, TndGridTreeDBA* adapter)
{
    // The actions keep plain pointers to the grid and the adapter, which therefore must not be
    // deleted while an action can still be triggered.
    AddFrameAction(owner, table, "actnCopy", QStringLiteral("复制"), [grid] { grid->CopySelection(); });
    AddFrameAction(owner, table, "actnPaste", QStringLiteral("粘贴"), [grid] { grid->PasteAtSelection(); });
    AddFrameAction(owner, table, "actnCut", QStringLiteral("剪切"), [grid] { grid->CutSelection(); });
    AddFrameAction(
        owner, table, "actnRemapPaste", QStringLiteral("竖向粘贴"), [grid] { grid->PasteRemappedAtSelection(); });
    AddFrameAction(owner, table, "actnInsert", QStringLiteral("插入"), [adapter] { adapter->Insert(); });
    AddFrameAction(
        owner, table, "actnDelete", QStringLiteral("删除"), [adapter, grid] { DeleteSelectedRows(adapter, *grid); });
}

QMenu* MakeGroupedPopup(
    QWidget* owner, const QString& name, const QHash<QString, QAction*>& table, const QList<QStringList>& groups)
{
    auto* popup = new QMenu(owner);
    popup->setObjectName(name);
    for (const QStringList& group : groups) {
        // Looking at the menu instead of the group's number avoids a separator at the top when the
        // first groups are empty.
        if (!popup->isEmpty())
            popup->addSeparator();
        // The names must already be in the table, since value() yields a null action for an
        // unknown one. The actions therefore have to be added before the menu is made.
        for (const QString& action : group)
            popup->addAction(table.value(action));
    }
    return popup;
}

void AddBillsColumns(TndGridTreeDBA& adapter, std::span<const BillsColumnSpec> specs, int defaultWidth)
{
    TndGridColumnList& columns = adapter.Columns();
    // The columns are added and set up inside one update, which EndUpdate() has to close after the
    // last of them.
    columns.BeginUpdate();
    const QFont font(QStringLiteral("宋体"), 9);
    const QFont unitsFont(QStringLiteral("TolvaSimSun"), 9);
    for (const BillsColumnSpec& spec : specs) {
        TndGridColumn* c = columns.Add();
        c->SetFieldName(QLatin1String(spec.field));
        c->Title().SetCaption(QString::fromUtf8(spec.caption));
        c->Title().SetCaptionAcrossCols(QLatin1String(spec.spans));
        c->Title().SetCaptionAcrossRows(spec.rows);
        c->Title().SetFont(font);
        // A width of zero or less in the spec stands for the default width.
        c->SetWidth(spec.width > 0 ? spec.width : defaultWidth);
        c->SetFitsFigures(holdsFigures(spec.field));
        c->SetAlignment(spec.align);
        c->SetFont(qstrcmp(spec.field, "Units") == 0 ? unitsFont : font);
        c->SetReadOnly(spec.readOnly);
        c->SetVisible(spec.visible);
        // For sgeNormal the column keeps the edit type it got from Add().
        if (spec.edit != TndGridEditType::sgeNormal)
            c->SetEditType(spec.edit);
    }
    columns.EndUpdate();
}

void BindBillsTreeMouse(TKXGrid& grid, std::function<void(TndIDTreeNode*)> toggle,
    std::function<void(const QPoint& globalPos)> popUp, std::function<void()> otherClick)
{
    grid.OnExpandMouseDown = [toggle = std::move(toggle)](TkxCell* cell) {
        // A cell that is not a tree cell, or a tree cell without a node, gives a null node here
        // and the click does nothing.
        auto* treeCell = dynamic_cast<TndIDTreeCell*>(cell);
        if (TndIDTreeNode* node = treeCell ? treeCell->Node() : nullptr)
            runGuarded([&toggle, node] { toggle(node); });
    };
    // popUp is copied here and moved into the mouse handler afterwards. In the opposite order the
    // keyboard requests would be left with a moved-from function.
    new PopupKeyRequests(grid, popUp);
    grid.OnMouseDown = [popUp = std::move(popUp), otherClick = std::move(otherClick)](
                           TKXGrid*, Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
        // The menu needs a global position, so it is taken from the cursor. Any button other than
        // the right one runs otherClick.
        if (button == Qt::RightButton)
            runGuarded([&popUp] { popUp(QCursor::pos()); });
        else
            runGuarded(otherClick);
    };
}

bool TellReadOnlyView(const TndIDTree* tree)
{
    // True means that the user has been told and the caller should stop without a message of its
    // own. A null tree or one of another kind counts as changeable.
    const auto* bills = dynamic_cast<const TBillsIDTree*>(tree);
    if (!bills || !bills->ShowsReadOnlyView())
        return false;
    ShowError(TStageData::ReadOnlyMessage());
    return true;
}

// Cell holds the grid column in x and the grid row in y. An empty result means that no rule of
// change keeps the cell; it does not say that a particular text will be accepted.
TBillsRefusal BillsCellRefusal(const TKXGrid& grid, const TndGridTreeDBA& adapter, const QPoint& cell)
{
    const auto* tree = dynamic_cast<const TBillsIDTree*>(adapter.IDTree());
    TndGridColumn* column = nullptr;
    if (!tree || cell.x() < grid.FixedColCount() || cell.y() < grid.FixedRowCount()
        || !adapter.ColumnAtGridCol(cell.x(), column) || !column)
        return {};
    const TndIDTreeNode* node = tree->GetItem(cell.y() - grid.FixedRowCount());
    // A text typed below the last row would add a row.
    if (!node)
        return BillsAddRefusal(*tree, nullptr);
    // An empty text renames no row: the rules left hold for every text.
    const TBillsRefusal refusal = BillsEditRefusal(node, column->FieldName(), QString());
    // Only these two rules keep a cell closed whatever is typed. Another refusal is dropped here,
    // so the user can still open the cell.
    if (refusal.rule == TBillsRule::ReadOnlyView || refusal.rule == TBillsRule::LockColumn)
        return refusal;
    return {};
}

void RefuseKeptCells(TKXGrid& grid, const TndGridTreeDBA& adapter)
{
    // The earlier handler decides first, and the ledger's rules are asked only when it left the
    // cell open.
    grid.OnCellCanEdit
        = [before = grid.OnCellCanEdit, &grid, &adapter](TKxGridModel* sender, const QPoint& coord, bool& allow) {
              if (before)
                  before(sender, coord, allow);
              if (allow && BillsCellRefusal(grid, adapter, coord))
                  allow = false;
          };
    // The event brings no reason along, so the rules are asked again. A cell closed for some other
    // cause gives an empty refusal and no message.
    grid.OnEditRefused = [&grid, &adapter](TKxGridModel*, int col, int row) {
        if (const TBillsRefusal refusal = BillsCellRefusal(grid, adapter, { col, row }))
            ShowError(refusal.Message());
    };
}

bool EnableRowChanges(const QHash<QString, QAction*>& actions, const TBillsIDTree& tree)
{
    const bool takesChanges = !tree.ShowsReadOnlyView();
    // The three actions must be in the table, as the result of value() is used directly;
    // AddGridEditActions() puts them there. Copying changes nothing and is left alone. The result
    // lets the caller treat further actions the same way.
    for (const char* name : { "actnPaste", "actnCut", "actnRemapPaste" })
        actions.value(QLatin1String(name))->setEnabled(takesChanges);
    return takesChanges;
}

void GuardBillsMoves(TndGridTreeDBA& adapter)
{
    const auto guard = [&adapter](TBillsChange move) {
        // Because of the short circuit, a move that is already refused asks no rules and shows no
        // second message.
        return [&adapter, move](QObject*, bool& allow) { allow = allow && AskBillsMove(adapter, move); };
    };
    adapter.OnBeforeUpMove = guard(TBillsChange::UpMove);
    adapter.OnBeforeDownMove = guard(TBillsChange::DownMove);
    adapter.OnBeforeUpLevel = guard(TBillsChange::UpLevel);
    adapter.OnBeforeDownLevel = guard(TBillsChange::DownLevel);
}

bool AskBillsMove(const TndGridTreeDBA& adapter, TBillsChange move)
{
    const TndIDTree* tree = adapter.IDTree();
    // Without a tree there is nothing to move, so the answer is no.
    if (!tree || TellReadOnlyView(tree))
        return false;
    const std::vector<TndIDTreeNode*> branches = adapter.SelectedBranches();
    // A move that the place of a branch forbids is said first: 解锁 would
    // not let it go, whatever lock another branch meets.
    for (const TndIDTreeNode* node : branches) {
        // A node of another type has no ledger rules and refuses nothing, here and in the loop
        // below.
        const auto* bills = dynamic_cast<const TBillsIDTreeNode*>(node);
        if (const TBillsRefusal place = bills ? bills->PlaceRefusal(move) : TBillsRefusal {}) {
            ShowError(place.Message());
            return false;
        }
    }
    TBillsRefusal first;
    for (const TndIDTreeNode* node : branches) {
        const auto* bills = dynamic_cast<const TBillsIDTreeNode*>(node);
        const TBillsRefusal refusal = bills ? bills->MoveRefusal(move) : TBillsRefusal {};
        // Only the first refusal is told: if the second and third of three branches are locked,
        // the user reads the second one's reason. No branch moves unless they all may.
        if (refusal && !first)
            first = refusal;
    }
    if (!first)
        return true;
    ShowError(first.Message());
    return false;
}

void GuardBillsInserts(TndGridTreeDBA& adapter)
{
    // This replaces an insert handler set before, while the permission passed in is still
    // respected.
    adapter.OnBeforeInsert = [&adapter](QObject*, bool& allow) { allow = allow && AskBillsInsert(adapter); };
}

bool AskBillsInsert(const TndGridTreeDBA& adapter)
{
    const auto* tree = dynamic_cast<const TBillsIDTree*>(adapter.IDTree());
    // Without a ledger tree there are no rules to ask, so the insert goes on; a move or a delete
    // without a tree is refused instead.
    if (!tree)
        return true;
    if (TellReadOnlyView(tree))
        return false;
    // The place the adapter's insert asks the tree for: after the selected
    // node, or the first node of an empty tree.
    const TndIDTreeNode* node = tree->GetSelected();
    // A selected node with parent 5 and next sibling 9 asks for a place under 5 and before 9. The
    // pair -1, -1 stands for top level with nothing after it.
    const TBillsRefusal refusal
        = node ? tree->AddRefusalOf(node->GetParentID(), node->GetNextSiblingID()) : tree->AddRefusalOf(-1, -1);
    if (!refusal)
        return true;
    ShowError(refusal.Message());
    return false;
}

void GuardBillsDeletes(TKXGrid& grid, TndGridTreeDBA& adapter)
{
    adapter.OnBeforeDelete
        = [&grid, &adapter](QObject*, bool& allow) { allow = allow && AskBillsDelete(grid, adapter); };
}

// Apart from checking the rules this also asks for confirmation, so false can simply mean that the
// user declined.
bool AskBillsDelete(const TKXGrid& grid, const TndGridTreeDBA& adapter)
{
    const TndIDTree* tree = adapter.IDTree();
    if (!tree || TellReadOnlyView(tree))
        return false;
    // The rows the user sees selected; the rows hidden under a collapsed
    // node go with it.
    const TGridRect bounds = grid.Selection().GetBounds();
    // Counts the visible rows looked at, so the refusal can be set against the size of the
    // selection.
    int selected = 0;
    QStringList refusals;
    for (int row = bounds.Top; row < bounds.Bottom; ++row) {
        TndIDTreeNode* node = tree->GetItem(row - grid.FixedRowCount());
        if (!node || !grid.IsRowVisible(row))
            continue;
        ++selected;
        if (const QString refusal = billsDeleteRefusal(adapter, node); !refusal.isEmpty())
            refusals << refusal;
    }
    // Refusals come before the question, so the user is not asked to confirm a delete that cannot
    // take place.
    if (TellDeleteRefused(refusals, selected))
        return false;
    const std::vector<TndIDTreeNode*> branches = adapter.SelectedBranches();
    if (branches.empty())
        return false;
    QStringList names;
    int below = 0;
    for (const TndIDTreeNode* node : branches) {
        names << BillsRowLabel(node);
        // Two branches with 4 and 0 descendants give "及其下级 4 项"; when the sum is 0 that part is
        // left out of the question.
        below += node->GetDescendantCount();
    }
    return AskDeleteRows(QString(), names, below > 0 ? QStringLiteral("及其下级 %1 项").arg(below) : QString());
}
