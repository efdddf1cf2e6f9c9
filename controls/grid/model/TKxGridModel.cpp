// The grid model: properties, cells, merged areas, tables, classes, the text
// pipeline and the brackets. Counts, sizes, rows and columns, scrolling and
// streams are in TKxGridModelLayout.cpp.
#include "controls/grid/model/TKxGridModel.h"

#include "controls/grid/model/TCellClassManager.h"
#include "controls/grid/model/TKxGridSizing.h"
#include "controls/grid/model/TSelection.h"
#include "controls/grid/model/TkxCell.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <vector>

namespace
{

// The first flag is wrapped in TGridOptions so that each | after it works on a flag set and the
// whole stays a constant expression.
constexpr TGridOptions kDefaultOptions = TGridOptions(TGridOption::goRangeSelect) | TGridOption::goRowSizing
    | TGridOption::goColSizing | TGridOption::goFixedRowShowNo | TGridOption::goFixedColShowNo
    | TGridOption::goAlwaysShowSelection;

} // namespace

// Members are built in the order the header declares them, not in the order of this list. The
// class manager, the selection and the sizing object are handed the model while m_cells, the
// counters and the current counts are not built yet, so their constructors must not use the model
// beyond keeping a reference to it.
TKxGridModel::TKxGridModel()
    : m_colors(TColors::clWindow)
    , m_classManager(std::make_unique<TCellClassManager>(*this))
    , m_colWidths(73)
    , m_rowHeights(19)
    , m_hiddenHeights(19)
    , m_selection(std::make_unique<TSelection>(*this))
    , m_sizing(std::make_unique<TKxGridSizing>(*this))
    , m_cells(std::make_unique<TCells>(this))
    , m_options(kDefaultOptions)
{
    // Both tables report to the same handler, so m_quietInfos silences colour and alignment
    // changes alike. The lambdas capture this, which is sound because the tables are members and
    // the model cannot be copied.
    m_colors.SetChangeHook([this](int col, int row) { CellInfoChanged(col, row); });
    m_aligns.SetChangeHook([this](int col, int row) { CellInfoChanged(col, row); });
    // Index 0 is the one fixed column and row at the start. The column gets 40 pixels and the
    // other four keep the default 73, so a new grid is 40 + 4 * 73 = 332 pixels wide.
    m_colWidths.SetSize(0, m_defaultFixedColWidth);
    m_rowHeights.SetSize(0, m_defaultFixedRowHeight);
}

// Members are destroyed in reverse order of declaration, so without the explicit reset the cell
// pointers, events and adapter hooks, all declared after m_cells, would be gone before the cells.
// A virtual call made from here, such as CellGone, reaches the model's own version, since the
// derived part is already destroyed.
TKxGridModel::~TKxGridModel()
{
    // The cells first, while everything they tell on destruction is alive.
    m_cells.reset();
    m_activeCell = nullptr;
}

// ---- options and looks

void TKxGridModel::SetOptions(TGridOptions options)
{
    if (m_options == options)
        return;
    m_options = options;
    InvalidateGrid();
}

void TKxGridModel::SetOptionsEx(TGridOptionsEx options)
{
    if (m_optionsEx == options)
        return;
    m_optionsEx = options;
    ScrollBarsChanged();
    InvalidateGrid();
}

void TKxGridModel::SetFixedColFirstNo(int value)
{
    if (m_fixedColFirstNo == value)
        return;
    m_fixedColFirstNo = value;
    InvalidateCols(0, m_fixedColCount);
}

void TKxGridModel::SetFixedRowFirstNo(int value)
{
    if (m_fixedRowFirstNo == value)
        return;
    m_fixedRowFirstNo = value;
    InvalidateRows(0, m_fixedRowCount);
}

void TKxGridModel::SetFixedCellFrame(TGridFrame frame)
{
    m_fixedCellFrame = frame;
    InvalidateGrid();
}

void TKxGridModel::SetSelectColor(TColor color)
{
    m_selectColor = color;
    InvalidateGrid();
}

void TKxGridModel::SetCellStyle(TKxCellStyle style)
{
    m_cellStyle = style;
    InvalidateGrid();
}

void TKxGridModel::SetColor(TColor color)
{
    if (m_color == color)
        return;
    m_color = color;
    // GetCellColor reads the table and not m_color, so the table's default has to move along, or
    // cells without a colour of their own would keep the old one.
    m_colors.SetDefault(color);
    InvalidateGrid();
}

void TKxGridModel::SetBgColor(TColor color)
{
    m_bgColor = color;
    InvalidateGrid();
}

void TKxGridModel::SetFont(const QFont& font)
{
    // The font is stored before the walk so that a cell that looks at the model while being told
    // finds the new one. Only cells that already exist are visited; nothing is created for this.
    m_font = font;
    m_cells->ForAll([](int, TSList::Item row) {
        reinterpret_cast<TKxGridRow*>(row)->ForAll([](int, TSList::Item cell) {
            reinterpret_cast<TkxCell*>(cell)->ParentFontChanged();
            return 0;
        });
        return 0;
    });
    InvalidateGrid();
}

// ---- cells

TkxCell* TKxGridModel::GetCell(int col, int row)
{
    // This is the only case answered with nullptr. Any other position creates its row and cell if
    // needed, so code that merely looks should use FindCell.
    if (col < 0 || row < 0)
        return nullptr;
    TKxGridRow* cells = m_cells->GetOrCreate(row);
    if (TkxCell* cell = cells->Cell(col))
        return cell;
    // The class is looked up at the moment the cell is made, and the row then holds the cell, so
    // the next call for this position returns the same object.
    TkxCell* cell = GetCellClass(col, row).Create(cells, col);
    cells->PutObject(col, cell);
    return cell;
}

TkxCell* TKxGridModel::FindCell(int col, int row) const
{
    return m_cells->Cell(col, row);
}

TKxGridRow* TKxGridModel::GetGridRow(int row)
{
    return m_cells->GetOrCreate(row);
}

QString TKxGridModel::GetDisplayTextAt(int col, int row)
{
    // FindCell rather than GetCell keeps reading a large grid from filling it with cell objects. A
    // position without a cell starts from an empty text that the adapter hook and the event may
    // fill in.
    if (const TkxCell* cell = FindCell(col, row))
        return cell->GetDisplayText();
    QString value;
    DoGetCellText({ col, row }, value, true);
    return value;
}

void TKxGridModel::CellDestroyed(TkxCell* cell)
{
    // CellGone runs first, while the active, captured and hovered pointers still name the cell, so
    // an override can tell which role it had. Afterwards no pointer to the freed cell may remain
    // in the model.
    CellGone(cell);
    if (m_activeCell == cell)
        m_activeCell = nullptr;
    if (m_capturedCell == cell)
        m_capturedCell = nullptr;
    if (m_hoveredCell == cell)
        m_hoveredCell = nullptr;
}

int TKxGridModel::GetCurCol() const
{
    return m_selection->GetCurrent().x();
}

int TKxGridModel::GetCurRow() const
{
    return m_selection->GetCurrent().y();
}

TkxCell* TKxGridModel::GetCurCell()
{
    return GetCellAt(m_selection->GetCurrent());
}

void TKxGridModel::SetCurCol(int col)
{
    m_selection->SetCurrent({ col, GetCurRow() });
}

void TKxGridModel::SetCurRow(int row)
{
    m_selection->SetCurrent({ GetCurCol(), row });
}

// ---- merged areas

TGridRect TKxGridModel::GetUnionRect(int col, int row) const
{
    const int area = m_unions.IndexContaining(col, row);
    return area >= 0 ? m_unions.Item(area).Rect : CellBlock(col, row);
}

QPoint TKxGridModel::GetUnionHead(int col, int row) const
{
    const int area = m_unions.IndexContaining(col, row);
    return area >= 0 ? QPoint(m_unions.Item(area).HeadCol(), m_unions.Item(area).HeadRow()) : QPoint(col, row);
}

void TKxGridModel::Unmerge(const TGridRect& block)
{
    // A removed area can reach outside the block, so each is repainted whole: unmerging column 4
    // alone also dissolves an area over columns 2 to 5, and all of that area must be redrawn.
    for (const TGridRect& removed : m_unions.RemoveIntersecting(block))
        InvalidateCells(removed);
    InvalidateCells(block);
}

// Makes (col, row) the head of a merged area reaching to the right and bottom edges of rect, or
// dissolves its area when one cell or less is left. Covered cells lose their objects, or at least
// their contents, and take the head's colour. The left and top of rect are overwritten, and a call
// for a cell that lies under another head changes nothing.
void TKxGridModel::SetCellUnion(int col, int row, TGridRect rect)
{
    const int own = m_unions.IndexContaining(col, row);
    if (own >= 0 && (m_unions.Item(own).HeadCol() != col || m_unions.Item(own).HeadRow() != row))
        return; // inside another cell's area
    rect.Left = col;
    rect.Top = row;
    // Cuts the area to the grid. With 5 columns, a head in column 3 and a right edge of 8, the
    // edge becomes 5 and the area is two columns wide.
    rect = rect.Intersected({ 0, 0, m_colCount, m_rowCount });
    if (rect.Width() <= 1 && rect.Height() <= 1) {
        if (own >= 0) {
            // A copy, because RemoveHead takes the entry out of the list before its rectangle is
            // repainted.
            const TGridRect old = m_unions.Item(own).Rect;
            m_unions.RemoveHead(col, row);
            InvalidateCells(old);
        }
        return;
    }
    // The old extent is repainted before Set replaces it; if the area shrinks, the cells it gives
    // up lie outside the new one and the last repaint would miss them.
    if (own >= 0)
        InvalidateCells(m_unions.Item(own).Rect);
    const TGridRect area = m_unions.Set(rect);

    // The cells under the head go: freed, or only cleared when one of them
    // is the active cell.
    std::vector<TkxCell*> covered;
    // The cells are only gathered here, since deleting them during the walk would change the lists
    // being walked. A callback answering 1 ends its walk early, which relies on rows and columns
    // coming in ascending order.
    m_cells->ForAll([&](int r, TSList::Item item) {
        if (r < area.Top)
            return 0;
        if (r >= area.Bottom)
            return 1;
        reinterpret_cast<const TKxGridRow*>(item)->ForAll([&](int c, TSList::Item cell) {
            if (c >= area.Right)
                return 1;
            if (c >= area.Left && (c != area.Left || r != area.Top))
                covered.push_back(reinterpret_cast<TkxCell*>(cell));
            return 0;
        });
        return 0;
    });
    for (TkxCell* cell : covered) {
        // m_activeCell must go on pointing to a live object, so that cell is emptied and kept.
        if (cell == m_activeCell)
            cell->Clear();
        else
            delete cell;
    }

    // The head's colour is written to the table at each covered position: a 3 by 2 area writes
    // five. Unmerge does not put the former colours back. The quiet counter holds off a repaint
    // for each write, and the area is repainted once at the end.
    const TColor headColor = m_colors.GetValue(area.Left, area.Top);
    ++m_quietInfos;
    for (int r = area.Top; r < area.Bottom; ++r) {
        for (int c = area.Left; c < area.Right; ++c) {
            if (c != area.Left || r != area.Top)
                m_colors.SetValue(c, r, headColor);
        }
    }
    --m_quietInfos;
    InvalidateCells(area);
}

// A merged area is drawn as one piece, so a change to one column or row concerns its whole
// rectangle. The right and bottom edges are exclusive: an area with Left 2 and Right 4 holds
// columns 2 and 3.
void TKxGridModel::InvalidateUnionsAt(bool columns, int index)
{
    for (int i = 0; i < m_unions.Count(); ++i) {
        const TGridRect& rect = m_unions.Item(i).Rect;
        const bool holds
            = columns ? (index >= rect.Left && index < rect.Right) : (index >= rect.Top && index < rect.Bottom);
        if (holds)
            InvalidateCells(rect);
    }
}

// ---- tables

TColor TKxGridModel::GetCellColor(int col, int row)
{
    TColor color = m_colors.GetValue(col, row);
    if (OnCellGetColor)
        OnCellGetColor(this, { col, row }, color);
    return color;
}

void TKxGridModel::SetAreaColor(const TGridRect& block, TColor color)
{
    ++m_quietInfos;
    for (int row = block.Top; row < block.Bottom; ++row) {
        for (int col = block.Left; col < block.Right; ++col)
            m_colors.SetValue(col, row, color);
    }
    --m_quietInfos;
    // While updating, the repaint is left to the outermost EndUpdate, which redraws the whole
    // grid.
    if (!IsUpdating())
        InvalidateCells(block);
}

void TKxGridModel::CellInfoChanged(int col, int row)
{
    if (m_quietInfos > 0)
        return;
    // The test for both indexes must come first, or a change of everything would be taken for a
    // single row. (-1, 4) repaints row 4, (2, -1) column 2, and (2, 4) just that cell.
    if (col < 0 && row < 0)
        InvalidateGrid();
    else if (col < 0)
        InvalidateRows(row, 1);
    else if (row < 0)
        InvalidateCols(col, 1);
    else
        InvalidateCells(CellBlock(col, row));
}

// ---- cell classes

void TKxGridModel::SetCellClass(int col, int row, const TkxCellClass* cellClass)
{
    m_classManager->SetCellClass(col, row, cellClass);
}

void TKxGridModel::SetColCellClass(int col, const TkxCellClass* cellClass)
{
    m_classManager->SetColCellClass(col, cellClass);
}

void TKxGridModel::SetRowCellClass(int row, const TkxCellClass* cellClass)
{
    m_classManager->SetRowCellClass(row, cellClass);
}

void TKxGridModel::SetFixedCellClass(const TkxCellClass* cellClass)
{
    m_classManager->SetFixedCellClass(cellClass);
}

const TkxCellClass* TKxGridModel::GetColCellClass(int col) const
{
    return m_classManager->GetColCellClass(col);
}

const TkxCellClass* TKxGridModel::GetRowCellClass(int row) const
{
    return m_classManager->GetRowCellClass(row);
}

const TkxCellClass& TKxGridModel::GetDefaultCellClass() const
{
    return m_classManager->GetDefaultCellClass();
}

const TkxCellClass& TKxGridModel::GetCellClass(int col, int row) const
{
    return m_classManager->GetCellClass(col, row);
}

void TKxGridModel::InsertColClass(int col)
{
    m_classManager->InsertColClass(col);
}

void TKxGridModel::DeleteColClass(int col)
{
    m_classManager->DeleteColClass(col);
}

void TKxGridModel::RecreateCells(const TGridRect& block)
{
    m_classManager->RecreateCells(block);
}

// ---- texts in bulk

void TKxGridModel::ClearCells()
{
    // The cells are collected first so that no Clear runs inside the walk. Only existing cells
    // outside the fixed rows and columns are taken.
    std::vector<TkxCell*> cells;
    m_cells->ForAll([&](int row, TSList::Item item) {
        if (row < m_fixedRowCount)
            return 0;
        reinterpret_cast<const TKxGridRow*>(item)->ForAll([&](int col, TSList::Item cell) {
            if (col >= m_fixedColCount)
                cells.push_back(reinterpret_cast<TkxCell*>(cell));
            return 0;
        });
        return 0;
    });
    for (TkxCell* cell : cells)
        cell->Clear();
    // Unlike the walk above, this one includes the fixed rows.
    m_cells->ForAll([](int, TSList::Item row) {
        reinterpret_cast<TKxGridRow*>(row)->SetState(0);
        return 0;
    });
}

void TKxGridModel::ClearRange(const TGridRect& block)
{
    for (int row = block.Top; row < block.Bottom; ++row) {
        for (int col = block.Left; col < block.Right; ++col) {
            // GetCell creates the cells that do not exist yet, and fixed cells inside the block
            // are cleared too, both unlike ClearCells. The test only skips negative positions.
            if (TkxCell* cell = GetCell(col, row))
                cell->Clear();
        }
    }
}

// ---- brackets and links

void TKxGridModel::EndUpdate()
{
    // An unmatched call is ignored, so the count cannot go below 0. With two brackets open, the
    // first call takes it from 2 to 1 and does nothing more; the second reaches 0 and refreshes.
    if (m_updateCount == 0)
        return;
    if (--m_updateCount == 0) {
        ScrollBarsChanged();
        InvalidateGrid();
    }
}

void TKxGridModel::AddLink(QObject* link)
{
    // Null and links already present are skipped, so one RemoveLink is enough to detach an
    // adapter. The list does not own its objects: a link must be removed before it is destroyed.
    if (link && std::find(m_links.begin(), m_links.end(), link) == m_links.end())
        m_links.push_back(link);
}

void TKxGridModel::RemoveLink(QObject* link)
{
    m_links.erase(std::remove(m_links.begin(), m_links.end(), link), m_links.end());
    if (m_links.empty())
        m_links.shrink_to_fit();
}

// ---- repaint requests and editors

void TKxGridModel::InvalidateCells(const TGridRect&)
{
}
void TKxGridModel::InvalidateCols(int, int)
{
}
void TKxGridModel::InvalidateRows(int, int)
{
}
void TKxGridModel::InvalidateGridRect(const QRect&)
{
}
void TKxGridModel::InvalidateGrid()
{
}

QPalette TKxGridModel::GridPalette() const
{
    return QGuiApplication::palette();
}

QWidget* TKxGridModel::GetCellEditor(int col, int row)
{
    QWidget* control = nullptr;
    // An assigned event replaces the adapter's hook altogether; if it leaves control null, the
    // answer is nullptr and the adapter is not asked.
    if (OnGetCellEditor)
        OnGetCellEditor(this, { col, row }, control);
    else if (m_adapterGetCellEditor)
        m_adapterGetCellEditor(this, { col, row }, control);
    return control;
}

bool TKxGridModel::DoCellGetFont(int col, int row, QFont& font)
{
    if (!OnCellGetFont)
        return false;
    OnCellGetFont(this, { col, row }, font);
    return true;
}

// ---- pipeline steps

bool TKxGridModel::DoDrawCell(QPainter& canvas, const QRect& rect, const QPoint& coord, TKxCustomDrawStage stage)
{
    bool defaultDraw = true;
    if (OnDrawCell) {
        // A handler that wants the normal painting as well has to set the flag to true itself.
        // With neither handler nor hook the answer stays true.
        defaultDraw = false;
        OnDrawCell(canvas, rect, coord, this, stage, defaultDraw);
    } else if (m_adapterDrawCell) {
        m_adapterDrawCell(canvas, rect, coord, this, stage, defaultDraw);
    }
    return defaultDraw;
}

bool TKxGridModel::DoDrawCellText(QPainter& canvas, const QRect& rect, const QPoint& coord, const QString& text)
{
    bool defaultDraw = true;
    if (OnDrawCellText)
        OnDrawCellText(canvas, rect, coord, this, text, defaultDraw);
    else if (m_adapterDrawCellText)
        m_adapterDrawCellText(canvas, rect, coord, this, text, defaultDraw);
    return defaultDraw;
}

void TKxGridModel::DoGetCellText(const QPoint& coord, QString& value, bool displayText)
{
    // The adapter supplies the text and the event comes second, so it sees that text and has the
    // last word. Unlike the steps that write, this one also runs while updating.
    if (m_adapterGetCellText)
        m_adapterGetCellText(this, coord, value, displayText);
    if (OnGetCellText)
        OnGetCellText(this, coord, value, displayText);
}

bool TKxGridModel::DoCellTextChanging(const QPoint& coord, QString& value)
{
    // No handler, or an open update bracket, counts as consent.
    if (IsUpdating() || !OnCellTextChanging)
        return true;
    bool accept = true;
    OnCellTextChanging(this, coord, value, accept);
    return accept;
}

void TKxGridModel::DoSetCellText(const QPoint& coord, QString& value)
{
    if (IsUpdating())
        return;
    if (m_adapterSetCellText)
        m_adapterSetCellText(this, coord, value, false);
    if (OnSetCellText)
        OnSetCellText(this, coord, value, false);
}

void TKxGridModel::DoCellTextChanged(TkxCell* cell)
{
    if (IsUpdating())
        return;
    if (OnCellTextChanged)
        OnCellTextChanged(this, cell->GetCol(), cell->GetRow());
    else if (OnCellValueChanged)
        OnCellValueChanged(cell);
}

bool TKxGridModel::DoCellCanEdit(const QPoint& coord)
{
    bool allow = true;
    if (OnCellCanEdit)
        OnCellCanEdit(this, coord, allow);
    // Each side answers into its own flag and both are always asked, so neither can lift the
    // other's refusal: false from the event and true from the adapter gives false.
    bool adapterAllow = true;
    if (m_adapterCellCanEdit)
        m_adapterCellCanEdit(this, coord, adapterAllow);
    return allow && adapterAllow;
}

void TKxGridModel::DoEditRefused(const QPoint& coord)
{
    if (OnEditRefused)
        OnEditRefused(this, coord.x(), coord.y());
}

bool TKxGridModel::DoCellCanModify(const QPoint& coord)
{
    bool allow = true;
    if (OnCellCanModify)
        OnCellCanModify(this, coord, allow);
    return allow;
}

QString KeyRefusalText(QChar key, TKeyRefusal kind)
{
    const QString typed = QStringLiteral("“%1”").arg(key);
    switch (kind) {
    case TKeyRefusal::Number:
        return QStringLiteral("不能输入%1：此列只能输入数字。").arg(typed);
    case TKeyRefusal::NumberOrFormula:
        return QStringLiteral("不能输入%1：此列只能输入数字或计算式（如 12.5*3+2）。").arg(typed);
    case TKeyRefusal::Other:
        // Falls through to the general wording below, which names no accepted input.
        break;
    }
    return QStringLiteral("此处不能输入%1。").arg(typed);
}

bool TKxGridModel::DoCanEditAcceptKey(QChar& key)
{
    // Cleared before the hooks run, so that a reason left from an earlier key is not shown for
    // this one. A hook that refuses can set a new one with SetKeyRefusal.
    m_keyRefusal.clear();
    bool accept = true;
    if (m_adapterCanEditAcceptKey)
        m_adapterCanEditAcceptKey(key, accept);
    // The event gets the same flag the adapter has just answered in, so it can overturn that
    // answer, unlike in DoCellCanEdit.
    if (OnCanEditAcceptKey)
        OnCanEditAcceptKey(key, accept);
    return accept;
}

void TKxGridModel::DoCurrentChanged(int col, int row)
{
    // The lock silences the adapter alone; the event below is raised either way, and it comes in
    // addition to the hook, not instead of it.
    if (m_adapterCurrentChanged && !IsNotifyLocked())
        m_adapterCurrentChanged(this, col, row);
    if (OnCurrentChanged)
        OnCurrentChanged(this, col, row);
}

void TKxGridModel::DoMoveCurrent(QPoint& newCurrent, TGridDir dir)
{
    // Here the event does replace the hook: once OnMoveCurrent is assigned, the adapter has no say
    // in where the current cell goes.
    if (OnMoveCurrent)
        OnMoveCurrent(this, newCurrent, dir);
    else if (m_adapterMoveCurrent)
        m_adapterMoveCurrent(this, newCurrent, dir);
}
