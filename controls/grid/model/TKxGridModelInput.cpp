// The grid model's active cell, editing switch, keyboard movement and key
// table.
#include "controls/grid/model/TKxGridGeometry.h"
#include "controls/grid/model/TKxGridModel.h"
#include "controls/grid/model/TKxGridSizing.h"
#include "controls/grid/model/TSelection.h"
#include "controls/grid/model/TkxCell.h"
#include "controls/kit/PopupMenuKey.h"

#include <algorithm>

// ---- active cell and editing

void TKxGridModel::ActivateCell(TkxCell* cell)
{
    // Activating the cell that is already active, or null when there is none, returns here, so no
    // Deactivated and Activated pair is sent.
    if (cell == m_activeCell)
        return;
    TkxCell* old = m_activeCell;
    // Cleared before the old cell is told, so code that runs inside Deactivated finds no active
    // cell; SetEditing and CloseEditor do nothing at that point.
    m_activeCell = nullptr;
    if (old)
        old->Deactivated();
    m_activeCell = cell;
    if (cell)
        cell->Activated();
}

// Starting keeps whatever BeginEdit answers, so a cell that declines leaves m_editing false.
// Stopping goes through the cell's EndEdit with accept set and does not touch m_editing here.
// CloseEditor takes the same route, with accept chosen by its caller.
void TKxGridModel::SetEditing(bool editing)
{
    if (editing) {
        if (!m_editing && m_activeCell)
            m_editing = m_activeCell->BeginEdit();
    } else if (m_editing && m_activeCell) {
        m_activeCell->EndEdit(true, true);
    }
}

void TKxGridModel::CloseEditor(bool accept)
{
    if (m_editing && m_activeCell)
        m_activeCell->EndEdit(accept, true);
}

void TKxGridModel::SyncActiveCell()
{
    // Rows or columns moved under an active cell: the cell at the current
    // position takes its place.
    if (!m_activeCell)
        return;
    const QPoint current = m_selection->GetCurrent();
    // Only positions outside the fixed cells and inside the counts pass: with 2 fixed columns of
    // 5, x must be 2 to 4. Otherwise the active cell stays as it is.
    if (current.x() < m_fixedColCount || current.x() >= m_colCount || current.y() < m_fixedRowCount
        || current.y() >= m_rowCount)
        return;
    TkxCell* cell = GetCell(current.x(), current.y());
    if (cell != m_activeCell)
        ActivateCell(cell);
}

void TKxGridModel::MoveCurrent(TGridDir dir, bool extend)
{
    // Read before EndEdit, because saving can move the current cell and the check below compares
    // against this position.
    const QPoint before = m_selection->GetCurrent();
    if (!extend && m_editing && m_activeCell)
        m_activeCell->EndEdit(true, true);
    // Enter after an edit whose save took the current cell along with its
    // record (a typed code that re-sorts the rows) leaves the cell there:
    // its step was meant from the row the record has left.
    if (dir == TGridDir::gdAuto && m_selection->GetCurrent() != before)
        return;
    m_selection->MoveCurrent(dir, extend);
}

void TKxGridModel::CancelCurrentAction()
{
    m_selection->CancelMode();
    if (m_activeCell)
        m_activeCell->CancelEdit();
}

bool TKxGridModel::HasActionToCancel() const
{
    return m_editing || m_selection->IsTracking() || m_sizing->Active();
}

void TKxGridModel::EndMouseMode()
{
    m_sizing->End();
}

// ---- keys

bool TKxGridModel::WantNavigationKey(int key, Qt::KeyboardModifiers shift) const
{
    switch (key) {
    case Qt::Key_Cancel: // Ctrl+Break
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Execute:
    case Qt::Key_Delete:
        // The active cell has first claim on these keys; without one, the grid takes them.
        return !(m_activeCell && m_activeCell->WantSpecialKey(key, shift));
    default:
        return false;
    }
}

// The key travels by reference: the event, then the adapter, may set it to 0 to consume it, and
// the key table runs only if neither did.
void TKxGridModel::KeyDown(int& key, Qt::KeyboardModifiers shift)
{
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
    if (key == 0)
        return;
    if (m_adapterKeyDown)
        m_adapterKeyDown(this, key, shift);
    if (key == 0)
        return;
    keyTable(key, shift);
}

void TKxGridModel::keyTable(int& key, Qt::KeyboardModifiers shift)
{
    const bool ctrl = shift.testFlag(Qt::ControlModifier);
    const bool extend = shift.testFlag(Qt::ShiftModifier);
    const QPoint current = m_selection->GetCurrent();
    const QPoint corner = m_selection->GetCorner();
    if (IsPopupMenuKey(key, shift)) {
        PopupMenuKey();
        return;
    }
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Shift gives the direction here, so the selection is never extended. With Ctrl held,
        // nothing moves.
        if (!ctrl)
            MoveCurrent(extend || key == Qt::Key_Backtab ? TGridDir::gdLeft : TGridDir::gdRight, false);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        MoveCurrent(extend ? TGridDir::gdUp : TGridDir::gdAuto, false);
        break;
    case Qt::Key_Escape:
        CancelCurrentAction();
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        pageMove(key == Qt::Key_PageDown, extend);
        break;
    case Qt::Key_End:
    case Qt::Key_Home: {
        const int col = key == Qt::Key_End ? m_colCount - 1 : m_fixedColCount;
        // A row of -1 means Ctrl is up and the row is kept. With 10 columns, 2 of them fixed, Home
        // goes to column 2 and End to column 9; Ctrl adds the first unfixed or the last row.
        const int row = !ctrl ? -1 : key == Qt::Key_End ? m_rowCount - 1 : m_fixedRowCount;
        if (extend)
            m_selection->Extend({ col, row >= 0 ? row : corner.y() });
        else
            m_selection->SetCurrent({ col, row >= 0 ? row : current.y() });
        break;
    }
    case Qt::Key_Left:
        MoveCurrent(TGridDir::gdLeft, extend);
        break;
    case Qt::Key_Right:
        MoveCurrent(TGridDir::gdRight, extend);
        break;
    case Qt::Key_Up:
        MoveCurrent(TGridDir::gdUp, extend);
        break;
    case Qt::Key_Down:
        MoveCurrent(TGridDir::gdDown, extend);
        break;
    case Qt::Key_Delete:
        m_selection->DeleteTexts();
        break;
    case Qt::Key_F2:
        // A cell that can't be edited reports the refusal instead of trying to open an editor.
        if (!m_editing && m_activeCell && !m_activeCell->CanEdit())
            DoEditRefused(m_activeCell->GetCoord());
        else if (!m_editing)
            SetEditing(true);
        break;
    default:
        break;
    }
}

void TKxGridModel::pageMove(bool down, bool extend)
{
    // By the vertical bar's page, counting visible rows.
    const int page = std::max(TKxGridGeometry(*this).VerticalScrollInfo().Page, 1);
    auto stepped = [this, down, page](int row) {
        if (down) {
            // A step past the end falls back to the last visible row, but not above the first
            // unfixed one.
            const int next = m_rowHeights.NthVisible(row + 1, page - 1);
            return next < m_rowCount ? next : std::max(m_rowHeights.PrevVisible(m_rowCount - 1), m_fixedRowCount);
        }
        // Goes up one visible row at a time and stops before the fixed rows. With a page of 3, one
        // fixed row and none hidden, row 6 goes to 3, and row 2 stops at 1.
        for (int i = 0; i < page; ++i) {
            const int previous = m_rowHeights.PrevVisible(row - 1);
            if (previous < m_fixedRowCount)
                break;
            row = previous;
        }
        return row;
    };
    // The top row and the selection are stepped separately by the same page, so either can stop at
    // an edge before the other.
    SetTopRow(stepped(m_topRow));
    if (extend) {
        const QPoint corner = m_selection->GetCorner();
        m_selection->Extend({ corner.x(), stepped(corner.y()) });
    } else {
        const QPoint current = m_selection->GetCurrent();
        m_selection->SetCurrent({ current.x(), stepped(current.y()) });
    }
}

void TKxGridModel::KeyPress(QChar& key)
{
    if (OnKeyPress)
        OnKeyPress(this, key);
    // Ctrl with a letter arrives as a control character numbered by its place in the alphabet: C
    // is 3, V is 22, X is 24. The event runs first and can change the key. The commands' results
    // are ignored, so one refused during editing simply does nothing.
    switch (key.unicode()) {
    case 3:
        CopyToClipboard(m_selection->GetBounds());
        break;
    case 22:
        PasteFromClipboard(m_selection->GetBounds());
        break;
    case 24:
        CutToClipboard(m_selection->GetBounds());
        break;
    default:
        break;
    }
}
