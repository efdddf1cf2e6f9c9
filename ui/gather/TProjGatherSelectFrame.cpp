/*
 * Shows one selection model in two grids and turns clicks in them into changes of that model. A
 * tick in the tree grid changes the model, after which the tick column and the result grid are
 * written anew from it; a click on a type box does the same for the type columns. The grids are
 * views only, so what is read back comes from the model. While cells are written from the model,
 * m_rewriting is set and the change handlers do nothing, so a rewrite is not taken for a click.
 * Load fills everything and replaces what was there.
 */
#include "ui/gather/TProjGatherSelectFrame.h"

#include "controls/grid/TKXGrid.h"
#include "controls/grid/cells/TKxProCheckBoxCell.h"
#include "controls/grid/model/TCellInfos.h"
#include "controls/grid/model/TkxCell.h"
#include "project/properties/TProjProperties.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QStyle>

namespace
{

const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");
// The background of a tender short of the end period ($00646AFE).
constexpr TColor kRedRow = 6580990;
constexpr int kIndent = 16;
constexpr int kIconSize = 16;
constexpr int kResultNameWidth = 308;
constexpr int kTypeWidth = 45;

void setCaption(TKXGrid& grid, int col, const QString& caption, int width, Qt::Alignment alignment)
{
    grid.SetColWidths(col, width);
    grid.SetColTextAlign(col, TCellTextAligns::AlignmentToCode(alignment));
    grid.GetCell(col, 0)->SetText(caption);
    grid.GetCell(col, 0)->SetTextAlign(TCellTextAligns::AlignmentToCode(Qt::AlignCenter));
}

} // namespace

TProjGatherSelectFrame::TProjGatherSelectFrame(QWidget* parent)
    : QWidget(parent)
    , m_lblProjects(new QLabel(QStringLiteral("可选项目列表"), this))
    , m_lblResult(new QLabel(QStringLiteral("所选结果"), this))
    , m_zgSelectProject(new TKXGrid(this))
    , m_zgResult(new TKXGrid(this))
{
    m_zgSelectProject->setObjectName(QStringLiteral("zgSelectProject"));
    m_zgResult->setObjectName(QStringLiteral("zgResult"));
    setupTreeGrid();

    // Row 0 holds the captions, so editing starts at row 1, and only in the tick column.
    m_zgSelectProject->OnCellCanEdit
        = [](TKxGridModel*, const QPoint& coord, bool& allow) { allow = coord.y() >= 1 && coord.x() == colSelect; };
    m_zgSelectProject->OnCellValueChanged = [this](TkxCell* cell) {
        if (m_rewriting || cell->GetRow() < 1 || cell->GetCol() != colSelect)
            return;
        // The cell's text already holds the new state here; a text other than kTrue counts as
        // unticked.
        SetRowTicked(cell->GetRow(), m_zgSelectProject->GetDisplayTextAt(colSelect, cell->GetRow()) == kTrue);
    };
    m_zgSelectProject->OnDrawCellText = [this](QPainter& canvas, const QRect& rect, const QPoint& coord, TKxGridModel*,
                                            const QString&, bool& defaultDraw) {
        if (coord.x() == colName && coord.y() >= 1)
            drawName(canvas, rect, coord.y(), defaultDraw);
    };
    m_zgSelectProject->OnCellGetColor = [this](TKxGridModel*, const QPoint& coord, TColor& color) {
        // The fixed column keeps its own color, and rowAt gives nullptr for the caption row, so
        // neither turns red.
        const TGatherListRow* row = coord.x() >= 1 ? rowAt(coord.y()) : nullptr;
        if (row && m_model.IsRed(row->row.ID))
            color = kRedRow;
    };

    m_zgResult->OnCellCanEdit = [this](TKxGridModel*, const QPoint& coord, bool& allow) {
        // Type columns follow the fixed column and the name column: with three types, columns 2, 3
        // and 4 can be edited.
        allow = coord.y() >= 1 && coord.x() >= 2 && coord.x() < 2 + m_model.TypeCount();
    };
    m_zgResult->OnCellValueChanged = [this](TkxCell* cell) {
        // Column 2 is type 1, hence the minus 1. The cell's new text is not read: the model
        // decides the outcome, and refreshTypes writes it over what the click left.
        if (!m_rewriting && cell->GetRow() >= 1 && cell->GetCol() >= 2)
            ToggleResultType(cell->GetRow(), cell->GetCol() - 1);
    };
}

void TProjGatherSelectFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int resultWidth = kResultNameWidth + 30;
    // The 24 is three gaps of 8: left, between the grids and right. At a width of 827 the result
    // grid takes 338 and the tree 827 - 338 - 24 = 465; the result grid then runs from 481 to 819.
    const int treeWidth = width() - resultWidth - 24;
    m_lblProjects->setGeometry(8, 4, treeWidth, 18);
    m_zgSelectProject->setGeometry(8, 24, treeWidth, height() - 30);
    m_lblResult->setGeometry(treeWidth + 16, 4, resultWidth, 18);
    m_zgResult->setGeometry(treeWidth + 16, 24, resultWidth, height() - 30);
}

void TProjGatherSelectFrame::setupTreeGrid()
{
    TKXGrid& grid = *m_zgSelectProject;
    grid.SetFixedColCount(1);
    grid.SetFixedRowCount(1);
    grid.SetColCount(colCount);
    grid.SetColWidths(0, 12);
    setCaption(grid, colSelect, QStringLiteral("选择"), 40, Qt::AlignCenter);
    setCaption(grid, colName, QStringLiteral("名称"), 250, Qt::AlignLeft | Qt::AlignVCenter);
    setCaption(grid, colPhaseCount, QStringLiteral("计量期数"), 65, Qt::AlignCenter);
    setCaption(grid, colAuditStatus, QStringLiteral("审批状态"), 100, Qt::AlignLeft | Qt::AlignVCenter);
    grid.SetColCellClass(colSelect, &TKxCheckBoxCell::Class());
}

// Grid row 1 is the first list row; the caption row and rows past the list give nullptr. The
// pointer leads into the model's vector and must not be kept across a Load.
const TGatherListRow* TProjGatherSelectFrame::rowAt(int gridRow) const
{
    const auto& rows = m_model.Rows();
    return gridRow >= 1 && gridRow <= int(rows.size()) ? &rows[size_t(gridRow - 1)] : nullptr;
}

void TProjGatherSelectFrame::Load(
    std::vector<TGatherListRow> rows, const std::optional<QStringList>& types, const QList<TGatherProjInfo>& selection)
{
    // A new model drops the ticks, type slots and red marks of an earlier Load. The types must be
    // set before the selection, because LoadSelection checks each entry's type against their count
    // and writes into the slots they create.
    m_model = TProjGatherSelectModel();
    m_model.SetRows(std::move(rows));
    m_model.SetSpecialTypes(types);
    m_model.LoadSelection(selection);
    fillTreeGrid();
    rebuildResult();
}

void TProjGatherSelectFrame::fillTreeGrid()
{
    m_rewriting = true;
    TKXGrid& grid = *m_zgSelectProject;
    grid.SetRowCount(int(m_model.Rows().size()) + 1);
    for (int r = 1; r < grid.RowCount(); ++r) {
        const TTenderListRow& row = rowAt(r)->row;
        grid.GetCell(colSelect, r)->SetText(m_model.IsTicked(row.ID) ? kTrue : kFalse);
        grid.GetCell(colName, r)->SetText(row.Name);
        // Folders get empty texts for period count and status, which belong to tenders (Type 1)
        // only.
        const bool tender = row.Type == 1;
        grid.GetCell(colPhaseCount, r)->SetText(tender ? QString::number(row.PhaseCount) : QString());
        grid.GetCell(colAuditStatus, r)
            ->SetText(tender ? GetAuditStatusText(row.AuditStatus, row.PhaseCount) : QString());
    }
    m_rewriting = false;
}

void TProjGatherSelectFrame::refreshTicks()
{
    m_rewriting = true;
    // One click can change a whole branch, so the boxes of all rows are written, not just the
    // clicked one.
    for (int r = 1; r < m_zgSelectProject->RowCount(); ++r)
        m_zgSelectProject->GetCell(colSelect, r)->SetText(m_model.IsTicked(rowAt(r)->row.ID) ? kTrue : kFalse);
    m_rewriting = false;
    m_zgSelectProject->InvalidateCols(colSelect, 1);
}

// The model changes first, both grids follow, and OnChange comes last, so its receiver already
// reads the new result. A row outside the list changes nothing and reports nothing.
void TProjGatherSelectFrame::SetRowTicked(int row, bool ticked)
{
    const TGatherListRow* listRow = rowAt(row);
    if (!listRow)
        return;
    m_model.SetTicked(listRow->row.ID, ticked);
    refreshTicks();
    rebuildResult();
    if (OnChange)
        OnChange();
}

void TProjGatherSelectFrame::rebuildResult()
{
    m_rewriting = true;
    TKXGrid& grid = *m_zgResult;
    const int types = m_model.TypeCount();
    grid.SetRowCount(1);
    grid.SetFixedColCount(1);
    grid.SetFixedRowCount(1);
    grid.SetColCount(2 + types);
    grid.SetColWidths(0, 12);
    // The name column gives up 45 for each of the first two types: 308, 263, then 218. From the
    // third type on it shrinks no further; the columns then need 12 + 218 + 135 = 365, more than
    // the grid's 338.
    setCaption(grid, 1, QStringLiteral("所选项目"), kResultNameWidth - kTypeWidth * std::min(types, 2),
        Qt::AlignLeft | Qt::AlignVCenter);
    for (int k = 1; k <= types; ++k) {
        setCaption(grid, 1 + k, m_model.SpecialTypes()[k - 1], kTypeWidth, Qt::AlignCenter);
        grid.SetColCellClass(1 + k, &TKxCheckBoxCell::Class());
    }
    const QList<int> ids = m_model.ResultIDs();
    grid.SetRowCount(int(ids.size()) + 1);
    // Find cannot fail here, since ResultIDs returns only IDs it has found in the rows.
    for (int r = 1; r <= ids.size(); ++r)
        grid.GetCell(1, r)->SetText(m_model.Find(ids[r - 1])->row.Name);
    // Must be reset before refreshTypes, which sets and resets the same flag; a plain bool does
    // not nest.
    m_rewriting = false;
    refreshTypes();
}

// Writes every type box, because one toggle can also empty the box of the type's former holder and
// the tender's former type.
void TProjGatherSelectFrame::refreshTypes()
{
    m_rewriting = true;
    const QList<int> ids = m_model.ResultIDs();
    for (int r = 1; r <= ids.size(); ++r)
        for (int k = 1; k <= m_model.TypeCount(); ++k)
            m_zgResult->GetCell(1 + k, r)->SetText(m_model.TypeOf(ids[r - 1]) == k ? kTrue : kFalse);
    m_rewriting = false;
    m_zgResult->InvalidateCols(2, m_model.TypeCount());
}

void TProjGatherSelectFrame::ToggleResultType(int row, int type)
{
    // The same list in the same order gave the grid its rows, so the row number leads back to the
    // tender's ID.
    const QList<int> ids = m_model.ResultIDs();
    if (row < 1 || row > ids.size())
        return;
    m_model.ToggleType(ids[row - 1], type);
    refreshTypes();
}

int TProjGatherSelectFrame::ResultRowCount() const
{
    return int(m_model.ResultIDs().size());
}

bool TProjGatherSelectFrame::MarkRed(int endPhase)
{
    const bool none = m_model.MarkRed(endPhase);
    // The cells store no color: OnCellGetColor reads the marks from the model, so repainting the
    // rows is enough.
    m_zgSelectProject->InvalidateRows(1, m_zgSelectProject->RowCount());
    return none;
}

void TProjGatherSelectFrame::ClearRed()
{
    m_model.ClearRed();
    m_zgSelectProject->InvalidateRows(1, m_zgSelectProject->RowCount());
}

void TProjGatherSelectFrame::drawName(QPainter& canvas, const QRect& rect, int row, bool& defaultDraw)
{
    const TGatherListRow* listRow = rowAt(row);
    if (!listRow)
        return;
    // Turned off only once the row is known; for an unknown row the grid's default drawing stays
    // in force.
    defaultDraw = false;
    // A row at level 2 has its icon 2 + 2 * 16 = 34 pixels from the cell's left edge and its text
    // another 20 to the right.
    const int left = rect.left() + 2 + listRow->level * kIndent;
    const int top = rect.top() + (rect.height() - kIconSize) / 2;
    const QStyle::StandardPixmap picture = listRow->row.Type != 0 ? QStyle::SP_FileIcon : QStyle::SP_DirIcon;
    QApplication::style()->standardIcon(picture).paint(&canvas, QRect(left, top, kIconSize, kIconSize));
    const QRect textRect(left + kIconSize + 4, rect.top(), rect.right() - left - kIconSize - 4, rect.height());
    canvas.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, listRow->row.Name);
}
