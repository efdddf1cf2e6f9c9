/*
 * Keeps a grid in step with an ID tree: tree index i sits in grid row i + 1, below one title row,
 * and the listed columns start right of one fixed column. Cell texts are not stored but fetched
 * through the data view on demand. Tree notifications insert, delete, hide or repaint rows, while
 * view notifications only repaint. Mouse events come through a filter on the viewport, keys
 * through a grid adapter, and both end in the On... callbacks. The selection runs from the grid's
 * current row into the tree by way of syncSelection.
 */
#include "ui/manager/TTenderListBinding.h"

#include "controls/adapters/TGridDBACore.h"
#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TKxGridGeometry.h"
#include "controls/grid/model/TSelection.h"
#include "controls/grid/model/TkxCell.h"
#include "dataset/TndDataView.h"
#include "dataset/TndField.h"
#include "dataset/TndViewColumn.h"
#include "ui/common/WindowHelpers.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

namespace
{

// A grid column number: the first listed column, since column 0 is the fixed one.
constexpr int kTreeColumn = 1;
// Side of the expand box in pixels. It is odd so that the strokes have a true middle: 9 / 2 = 4
// leaves four pixels on each side.
constexpr int kBox = 9;

} // namespace

TTenderListBinding::TTenderListBinding(TKXGrid& grid, TndIDTree& tree, TndDataView& view, QList<Column> columns)
    : QObject(&grid)
    , m_grid(grid)
    , m_tree(&tree)
    , m_view(&view)
    , m_columns(std::move(columns))
{
    // Resolves each field name to a view column once, ignoring case. A field the view does not
    // have gets -1, and its cells then stay empty. The result keeps the order of m_columns, so
    // both lists share one index.
    for (const Column& column : m_columns) {
        int index = -1;
        for (int i = 0; i < view.ColumnCount(); ++i) {
            if (view.GetColumn(i)->FieldName().compare(column.field, Qt::CaseInsensitive) == 0)
                index = i;
        }
        m_viewColumns << index;
    }
    // The columns and adapters must be in place before Reload, which sets column properties and
    // rows and syncs the selection.
    setUpGrid();
    m_tree->AddListener(this);
    m_view->AddListener(this);
    m_grid.viewport()->installEventFilter(this);
    m_grid.AddLink(this);
    Reload();
}

// The grid is held by reference and must still exist here. The tree and the view may go first:
// their pointers are then null and there is nothing to leave.
TTenderListBinding::~TTenderListBinding()
{
    m_grid.RemoveLink(this);
    if (m_tree)
        m_tree->RemoveListener(this);
    if (m_view)
        m_view->RemoveListener(this);
}

// Takes an index into m_columns, not a grid column. A column without a view column or without a
// field counts as not showing figures.
bool TTenderListBinding::showsFigures(int column) const
{
    const TndViewColumn* viewColumn = m_view->GetColumn(m_viewColumns.value(column, -1));
    const TndField* field = viewColumn ? viewColumn->Field() : nullptr;
    return field && FieldShowsFigures(field->DataType(), viewColumn->DisplayFormat());
}

void TTenderListBinding::setUpGrid()
{
    // One more than the listed columns, for the fixed one: three listed columns make four grid
    // columns, and listed column 0 becomes grid column 1.
    m_grid.SetColCount(int(m_columns.size()) + 1);
    m_grid.SetFixedColCount(1);
    m_grid.SetFixedRowCount(1);
    for (int c = 0; c < m_columns.size(); ++c) {
        const int col = c + 1;
        m_grid.SetColWidths(col, m_columns[c].width);
        m_grid.SetColTextAlign(col, TCellTextAligns::AlignmentToCode(m_columns[c].alignment));
        m_grid.GetCell(col, 0)->SetText(m_columns[c].title);
        m_grid.GetCell(col, 0)->SetTextAlign(4);
    }
    // Row 0 and column 0 are left alone, so the titles set above stay as they are.
    m_grid.SetAdapterGetCellText([this](TKxGridModel*, const QPoint& coord, QString& value, bool) {
        if (coord.y() >= 1 && coord.x() >= 1)
            value = CellText(coord.x(), coord.y());
    });
    m_grid.SetAdapterDrawCell([this](QPainter& canvas, const QRect& rect, const QPoint& coord, TKxGridModel*,
                                  TKxCustomDrawStage stage, bool& defaultDraw) {
        if (stage == TKxCustomDrawStage::cdPrePaint && coord.x() == kTreeColumn && coord.y() >= 1)
            drawTreeCell(canvas, rect, coord, defaultDraw);
    });
    m_grid.SetAdapterCurrentChanged([this](TKxGridModel*, int, int row) { syncSelection(row); });
    // The list is read and picked from: no cell takes typed or pasted text.
    m_grid.SetAdapterCellCanEdit([](TKxGridModel*, const QPoint&, bool& allow) { allow = false; });
    m_grid.SetTakesPaste(false);
    m_grid.SetAdapterKeyDown([this](TKxGridModel*, int& key, Qt::KeyboardModifiers shift) { keyDown(key, shift); });
    m_grid.OnCellGetFont = [this](TKxGridModel*, const QPoint& coord, QFont& font) {
        const TndIDTreeNode* node = NodeAt(coord.y());
        // Set both ways, so a font that arrives bold is reset for deeper nodes. The title row has
        // no node and is not bold.
        font.setBold(node && node->GetLevel() == 0);
    };
}

void TTenderListBinding::Reload()
{
    TKxGridModel::UpdateGuard update(m_grid);
    const int count = m_tree ? m_tree->GetCount() : 0;
    // The extra row holds the titles; with an empty or vanished tree it is the only one left.
    m_grid.SetRowCount(count + 1);
    // The view's fields are known once it is open.
    for (int c = 0; c < m_columns.size(); ++c)
        m_grid.SetColFitsFigures(c + 1, showsFigures(c));
    std::vector<bool> visible(size_t(count), true);
    // Element 0 belongs to grid row 1. Nodes below a collapsed folder keep their row and are only
    // hidden, so row numbers do not depend on what is expanded.
    for (int i = 0; i < count; ++i)
        visible[size_t(i)] = m_tree->GetItem(i)->Visible();
    if (count > 0)
        m_grid.SetRowsVisible(1, visible);
    syncSelection(m_grid.GetCurRow());
}

TndIDTreeNode* TTenderListBinding::NodeAt(int row) const
{
    return m_tree && row >= 1 ? m_tree->GetItem(row - 1) : nullptr;
}

// Gives -1 for a null node or without a tree. Callers have to treat a result below 1 as no row.
int TTenderListBinding::RowOf(const TndIDTreeNode* node) const
{
    return node && m_tree ? m_tree->IndexOf(node) + 1 : -1;
}

TndIDTreeNode* TTenderListBinding::Selected() const
{
    return m_tree ? m_tree->GetSelected() : nullptr;
}

QString TTenderListBinding::CellText(int col, int row) const
{
    const TndIDTreeNode* node = NodeAt(row);
    const int viewColumn = m_viewColumns.value(col - 1, -1);
    if (!node || !node->GetRecord() || viewColumn < 0 || !m_view)
        return {};
    // The view row is looked up through the record, because the tree index need not match the
    // view's order. A record the view does not list gives an empty text.
    const int viewRow = m_view->IndexOfRecord(node->GetRecord());
    return viewRow < 0 ? QString() : m_view->GetDisplayText(viewRow, viewColumn);
}

// Copies the grid's row into the tree: row 3 selects index 2, and a row without a node selects -1.
// An unchanged index ends here, so repeated calls for one change fire OnSelectionChanged once.
void TTenderListBinding::syncSelection(int row)
{
    if (!m_tree)
        return;
    const int index = NodeAt(row) ? row - 1 : -1;
    if (index == m_tree->SelectedIndex())
        return;
    m_tree->SetSelectedIndex(index);
    if (OnSelectionChanged)
        OnSelectionChanged();
}

void TTenderListBinding::Locate(TndIDTreeNode* node)
{
    if (!node || !m_tree)
        return;
    // Starts at the parent: the node's own expanded state is left as it is.
    for (TndIDTreeNode* parent = node->Parent(); parent; parent = parent->Parent()) {
        if (!parent->Expanded())
            parent->Expand();
    }
    const int row = RowOf(node);
    m_grid.SetCurRow(row);
    // Needed when the row was already current and the grid has no change to report. If the adapter
    // has already run, this call returns early.
    syncSelection(row);
    m_grid.MakeCellVisible(QPoint(kTreeColumn, row));
}

// ---- moves among siblings ------------------------------------------------------------

bool TTenderListBinding::GetActive() const
{
    return m_tree && m_tree->Active() && m_view;
}

bool TTenderListBinding::CanUpMove()
{
    const TndIDTreeNode* node = GetActive() ? Selected() : nullptr;
    return node && node->CanUpMove();
}

bool TTenderListBinding::CanDownMove()
{
    const TndIDTreeNode* node = GetActive() ? Selected() : nullptr;
    return node && node->CanDownMove();
}

bool TTenderListBinding::UpMove()
{
    return moveSelected(false);
}

bool TTenderListBinding::DownMove()
{
    return moveSelected(true);
}

bool TTenderListBinding::moveSelected(bool down)
{
    if (!(down ? CanDownMove() : CanUpMove()))
        return false;
    // Fetched before the move, because the selected index may stand for another node afterwards.
    TndIDTreeNode* node = Selected();
    if (!(down ? node->DownMove() : node->UpMove()))
        return false;
    // The tree's selection is a row index: it follows the node to its new row.
    Locate(node);
    // Called last, when the selection is on the node's new row, and not at all when the move was
    // refused.
    if (OnNodeMoved)
        OnNodeMoved(node);
    return true;
}

// ---- painting -------------------------------------------------------------------

QRect TTenderListBinding::expanderRect(const QRect& cellRect, int level) const
{
    // The box is centred in the indent step of its level. With a cell at x = 30 and level 2: 30 +
    // 40 + (20 - 9) / 2 = 75.
    const int left = cellRect.x() + level * kIndent + (kIndent - kBox) / 2;
    const int top = cellRect.y() + (cellRect.height() - kBox) / 2;
    return QRect(left, top, kBox, kBox);
}

void TTenderListBinding::drawTreeCell(QPainter& canvas, const QRect& rect, const QPoint& coord, bool& defaultDraw)
{
    const TndIDTreeNode* node = NodeAt(coord.y());
    // Without a node defaultDraw is left untouched, so the grid paints the cell itself.
    if (!node)
        return;
    const int level = node->GetLevel();
    if (node->GetHasChildren()) {
        const QRect box = expanderRect(rect, level);
        // Pen and brush are put back before the cell's contents are painted with the same painter.
        canvas.save();
        canvas.setPen(QColor(128, 128, 128));
        canvas.setBrush(Qt::white);
        // A one-pixel pen draws an outline one pixel wider and higher than the rectangle, so this
        // shrinks it to cover exactly the 9 by 9 box.
        canvas.drawRect(box.adjusted(0, 0, -1, -1));
        canvas.setPen(Qt::black);
        const int midY = box.y() + box.height() / 2;
        const int midX = box.x() + box.width() / 2;
        canvas.drawLine(box.x() + 2, midY, box.right() - 2, midY);
        // The second stroke turns the minus of an expanded folder into the plus of a collapsed
        // one.
        if (!node->Expanded())
            canvas.drawLine(midX, box.y() + 2, midX, box.bottom() - 2);
        canvas.restore();
    }
    // The cell's contents (the frame draws the picture and the text) go right
    // of the indentation.
    const QRect content = rect.adjusted((level + 1) * kIndent, 0, 0, 0);
    // In a narrow column the indentation may use up the whole width: at level 2 a 50 pixel column
    // leaves 50 - 60 = -10, and no contents are painted.
    if (content.width() > 0) {
        if (TkxCell* cell = m_grid.GetCell(coord.x(), coord.y()))
            cell->PaintContent(canvas, content, coord);
    }
    defaultDraw = false;
}

// ---- mouse ----------------------------------------------------------------------

bool TTenderListBinding::pressAt(const QPoint& pos, Qt::MouseButton button, const QPoint& globalPos)
{
    // The position is in viewport pixels, as the geometry and the box test expect.
    const TKxGridGeometry geometry(m_grid);
    const QPoint cell = geometry.PixelToCell(pos.x(), pos.y());
    TndIDTreeNode* node = NodeAt(cell.y());
    // The pop-up opens also below the rows: on an empty list it is the only
    // way to make the first folder.
    const auto popUp = [&] {
        if (button == Qt::RightButton && OnPopup)
            OnPopup(globalPos);
    };
    // A press on the titles or below the rows leaves the selection alone.
    if (!node) {
        popUp();
        return false;
    }
    if (button == Qt::LeftButton && cell.x() == kTreeColumn && node->GetHasChildren()) {
        const QRect cellRect(geometry.GetColLeft(cell.x()), geometry.GetRowTop(cell.y()), m_grid.GetColWidths(cell.x()),
            m_grid.GetRowHeights(cell.y()));
        // The box reacts two pixels beyond each edge, which makes a target of 13 by 13 pixels.
        // Toggling hides or shows rows without renumbering them, so cell.y() still names the
        // pressed row below.
        if (expanderRect(cellRect, node->GetLevel()).adjusted(-2, -2, 2, 2).contains(pos)) {
            if (node->Expanded())
                node->Collapse();
            else
                node->Expand();
        }
    }
    // A press in the fixed column does not change the current row, and a press on the current row
    // has nothing to set.
    if (cell.x() >= 1 && cell.x() < m_grid.ColCount() && m_grid.GetCurRow() != cell.y())
        m_grid.Selection().SetCurrent(cell);
    // Must come before the pop-up, so that the menu opens for the row just pressed.
    syncSelection(m_grid.GetCurRow());
    popUp();
    return false;
}

// ---- keys -----------------------------------------------------------------------
// A user without a mouse opens the selected node with Return, as a double
// click does, and the pop-up menu with the context-menu key or Shift+F10.

void TTenderListBinding::keyDown(int& key, Qt::KeyboardModifiers shift)
{
    // Enter on the number pad carries the keypad modifier. Without this mask it would fail the
    // test for no modifiers.
    const Qt::KeyboardModifiers modifiers = shift & ~Qt::KeypadModifier;
    const bool enter = (key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::NoModifier;
    const bool popUp = IsPopupMenuKey(key, modifiers);
    if (enter) {
        // Clearing the key takes it from the grid, even when no handler is set.
        key = 0;
        if (OnOpenKey)
            OnOpenKey();
    } else if (popUp) {
        key = 0;
        if (OnPopup)
            OnPopup(popupPosition());
    }
}

QPoint TTenderListBinding::popupPosition()
{
    const int row = RowOf(Selected());
    // Also taken when the selected row is hidden in a collapsed folder, as it then has no place on
    // screen.
    if (row < 1 || !m_grid.IsRowVisible(row))
        return m_grid.viewport()->mapToGlobal(QPoint(kIndent, 0));
    // Scrolls first: the rectangle read next has to be that of the final position.
    m_grid.MakeCellVisible(QPoint(kTreeColumn, row));
    const QRect cell = TKxGridGeometry(m_grid).CellRectToClient(m_grid.GetUnionRect(kTreeColumn, row));
    // Same offset as the painted name: at level 1 with the cell's left at 40 this is 40 + 2 * 20 =
    // 80. The right edge of the cell caps it in a narrow column.
    const int nameLeft = cell.left() + (NodeAt(row)->GetLevel() + 1) * kIndent;
    return m_grid.viewport()->mapToGlobal(QPoint(std::min(nameLeft, cell.right()), cell.bottom()));
}

bool TTenderListBinding::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_grid.viewport())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        pressAt(mouse->position().toPoint(), mouse->button(), mouse->globalPosition().toPoint());
        // The press is not consumed and goes on to the grid after the row has been picked.
        break;
    }
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint cell
            = TKxGridGeometry(m_grid).PixelToCell(mouse->position().toPoint().x(), mouse->position().toPoint().y());
        // The cell may be a title or lie beyond the rows, so the handler has to check it. The
        // first press of the double click has already selected the row through pressAt.
        if (mouse->button() == Qt::LeftButton && OnDoubleClick)
            OnDoubleClick(cell.x(), cell.y());
        return true;
    }
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        const QPoint cell = TKxGridGeometry(m_grid).PixelToCell(help->pos().x(), help->pos().y());
        // The handler is asked only over a node's row; elsewhere the empty text hides a hint still
        // showing.
        const QString hint = OnHint && NodeAt(cell.y()) ? OnHint(cell.x(), cell.y(), help->pos()) : QString();
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, m_grid.viewport());
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// ---- the tree's changes ---------------------------------------------------------------

void TTenderListBinding::NodesDeleted(TndIDTree*, int index, int count)
{
    // Tree indexes are one less than grid rows: index 4 with count 2 removes rows 5 and 6. The
    // current row may have changed with them, hence the sync.
    m_grid.DeleteRows(index + 1, count);
    syncSelection(m_grid.GetCurRow());
}

void TTenderListBinding::NodesInserted(TndIDTree*, int index, int count)
{
    // The rows must exist before their visibility is set. Nodes inserted below a collapsed folder
    // start hidden.
    m_grid.InsertRows(index + 1, count);
    std::vector<bool> visible(size_t(count), true);
    for (int i = 0; i < count; ++i) {
        const TndIDTreeNode* node = m_tree->GetItem(index + i);
        visible[size_t(i)] = node && node->Visible();
    }
    m_grid.SetRowsVisible(index + 1, visible);
}

void TTenderListBinding::NodesChanged(TndIDTree*, int index, int count)
{
    m_grid.InvalidateRows(index + 1, count);
}

void TTenderListBinding::NodeVisibleChanged(TndIDTreeNode* node, bool visible)
{
    // A node with a negative flat index has no row to show or hide.
    if (node && node->FlatIndex() >= 0)
        m_grid.SetRowVisible(node->FlatIndex() + 1, visible);
}

void TTenderListBinding::NodesVisibilityChanged(TndIDTree*, const std::vector<bool>& visibleList, int start, int)
{
    m_grid.SetRowsVisible(start + 1, visibleList);
    // The parent's expand box changes with it.
    m_grid.InvalidateRows(qMax(1, start), 1);
}

void TTenderListBinding::NodeRecordChanged(int, TndNodeChangeKind)
{
}

void TTenderListBinding::DataViewChanged(TndDataView*)
{
    Reload();
}

void TTenderListBinding::TreeDestroying()
{
    // Cleared before the rows go, because the grid may call back into syncSelection or NodeAt
    // while it shrinks.
    m_tree = nullptr;
    m_grid.SetRowCount(1);
}

// ---- the view's changes ---------------------------------------------------------------
// The list is short: any change repaints the visible rows.

void TTenderListBinding::ClearDataView()
{
    // Cleared before the repaint, so CellText gives empty texts instead of using the departing
    // view.
    m_view = nullptr;
    m_grid.InvalidateGrid();
}

void TTenderListBinding::ActiveChanged()
{
    m_grid.InvalidateGrid();
}

void TTenderListBinding::RefreshGrid()
{
    m_grid.InvalidateGrid();
}

void TTenderListBinding::RecordChanged(int)
{
    // The row passed in is the view's, not the grid's, so it cannot be used to repaint a single
    // grid row. Texts are fetched again on painting, so a repaint is enough.
    m_grid.InvalidateGrid();
}

void TTenderListBinding::InvalidateColumn(const QString&)
{
    m_grid.InvalidateGrid();
}
