/*
 * Shows the records of the staff view as grid rows and writes edited cells back to them. Row 0 is
 * the header, so grid row r stands for record r. Reload copies the view into the cells, while the
 * grid's callbacks ask for a row's state when it is drawn or edited. Those queries move the view's
 * current record through gotoRow, so no code may count on the cursor staying put between calls.
 * m_loading tells Reload's own cell writes from the user's.
 */
#include "ui/properties/TStaffGrid.h"

#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TCellInfos.h"
#include "controls/grid/model/TkxCell.h"
#include "dataset/recordset/TRecordField.h"
#include "dataset/recordset/TRecordSet.h"
#include "project/tender/TStaffData.h"

#include <QPainter>
#include <QVBoxLayout>

namespace
{

struct ColumnSpec {
    const char16_t* field;
    const char16_t* caption;
    int width;
};

// Indexed by TStaffGrid::Column from colPhase on.
constexpr ColumnSpec kColumns[] = {
    { u"PhaseID", u"期数", 0 },
    { u"StageID", u"审核流程", 60 },
    { u"Company", u"单位", 220 },
    { u"Role", u"角色", 80 },
    { u"Name", u"姓名", 60 },
};

// colPhase is 1, so it maps to entry 0 and colName, 5, to entry 4. colFixed has no entry and would
// index below the array, so callers start at colPhase.
const ColumnSpec& specOf(int col)
{
    return kColumns[col - TStaffGrid::colPhase];
}

constexpr TColor kDisabledBackground = TColors::RGB(0xDC, 0xDC, 0xDC);
const QColor kDimmedText(0xA9, 0xA9, 0xA9);

} // namespace

TStaffGrid::TStaffGrid(TStaffData& staff, QWidget* parent)
    : QWidget(parent)
    , m_staff(staff)
    , m_grid(new TKXGrid(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    m_grid->setObjectName(QStringLiteral("zgStaff"));
    m_grid->SetOptions(m_grid->Options() | TGridOption::goRangeSelect | TGridOption::goColSizing
        | TGridOption::goFixedColShowNo | TGridOption::goAlwaysShowSelection);
    m_grid->SetColCount(colCount);
    m_grid->SetFixedColCount(1);
    m_grid->SetFixedRowCount(1);
    m_grid->SetColWidths(colFixed, 28);
    for (int col = colPhase; col < colCount; ++col) {
        m_grid->SetColWidths(col, specOf(col).width);
        m_grid->Cells(col, 0)->SetText(QString::fromUtf16(specOf(col).caption));
    }
    for (int col = colCompany; col < colCount; ++col)
        m_grid->SetColTextAlign(col, TCellTextAligns::AlignmentToCode(Qt::AlignLeft));
    m_grid->SetColTextAlign(colStage, TCellTextAligns::AlignmentToCode(Qt::AlignHCenter));
    // Can only withdraw permission: a cell the grid has already refused stays refused.
    m_grid->OnCellCanEdit = [this](TKxGridModel*, const QPoint& coord, bool& allow) {
        allow = allow && CanEditCell(coord.x(), coord.y());
    };
    // Changes of cell text ask the same question, which is why CanEditCell has to agree while
    // Reload is filling the cells.
    m_grid->OnCellCanModify = m_grid->OnCellCanEdit;
    m_grid->OnCellGetColor = [this](TKxGridModel*, const QPoint& coord, TColor& color) {
        if (coord.y() >= 1 && coord.x() >= colPhase)
            color = rowEnabled(coord.y()) ? TColors::clWindow : kDisabledBackground;
    };
    m_grid->OnDrawCell = [this](QPainter& canvas, const QRect&, const QPoint& coord, TKxGridModel*,
                             TKxCustomDrawStage stage, bool& defaultDraw) {
        defaultDraw = true;
        // The pen is set before the grid paints, and defaultDraw stays true, so the grid draws the
        // text itself in that colour.
        if (stage == TKxCustomDrawStage::cdPrePaint && coord.y() >= 1 && coord.x() >= colPhase)
            canvas.setPen(RowText(coord.y()));
    };
    m_grid->OnCellTextChanged = [this](TKxGridModel*, int col, int row) { cellChanged(col, row); };
    Reload();
}

TStaffGrid::~TStaffGrid() = default;

// An inactive view counts as empty and leaves just the header row. Filling moves the view's
// cursor, which ends on the last record.
void TStaffGrid::Reload()
{
    TRecordSet& view = m_staff.cdsStaffView();
    const int count = view.Active() ? view.RecordCount() : 0;
    // Keeps cellChanged from posting the loaded texts back into the records they came from.
    m_loading = true;
    m_grid->BeginUpdate();
    m_grid->SetRowCount(count + 1);
    for (int row = 1; row <= count; ++row) {
        view.SetRecNo(row);
        for (int col = colPhase; col < colCount; ++col)
            m_grid->Cells(col, row)->SetText(view.FieldByName(QString::fromUtf16(specOf(col).field)).DisplayText());
    }
    m_grid->EndUpdate();
    m_loading = false;
}

bool TStaffGrid::gotoRow(int row)
{
    TRecordSet& view = m_staff.cdsStaffView();
    if (!view.Active() || row < 1 || row > view.RecordCount())
        return false;
    if (view.RecNo() != row)
        view.SetRecNo(row);
    return true;
}

// A row without a record counts as not enabled, so it is drawn grey and refuses editing.
bool TStaffGrid::rowEnabled(int row)
{
    return gotoRow(row) && m_staff.cdsStaffView().FieldByName(QStringLiteral("Enable")).AsBoolean();
}

bool TStaffGrid::rowLocked(int row)
{
    return gotoRow(row) && m_staff.cdsStaffView().FieldByName(QStringLiteral("Locked")).AsBoolean();
}

bool TStaffGrid::CanEditCell(int col, int row)
{
    if (m_loading)
        return true;
    // The number, period and stage columns are read-only for every row, and so is the header.
    if (col <= colStage || row < 1)
        return false;
    return rowEnabled(row) && !rowLocked(row);
}

// Locking does not affect the background: a row that is locked but enabled keeps the normal colour
// and differs only in its text.
QColor TStaffGrid::RowBackground(int row)
{
    return rowEnabled(row) ? palette().color(QPalette::Base) : TColors::ToQColor(kDisabledBackground, palette());
}

QColor TStaffGrid::RowText(int row)
{
    if (rowLocked(row) || !rowEnabled(row))
        return kDimmedText;
    return palette().color(QPalette::Text);
}

// gotoRow has to come first, because Edit and Post act on the view's current record. Each changed
// cell is posted on its own.
void TStaffGrid::cellChanged(int col, int row)
{
    if (m_loading || col <= colStage || !gotoRow(row))
        return;
    TRecordSet& view = m_staff.cdsStaffView();
    view.Edit();
    view.FieldByName(QString::fromUtf16(specOf(col).field)).SetAsString(m_grid->Cells(col, row)->GetText());
    view.Post();
}
