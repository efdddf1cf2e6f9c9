// The grid model's clipboard operations and the writing of a pasted sheet.
#include "controls/grid/clipboard/TKxClipboard.h"
#include "controls/grid/clipboard/TKxSheet.h"
#include "controls/grid/model/TKxGridModel.h"
#include "controls/grid/model/TkxCell.h"

namespace
{

// Asks a query event; true when unassigned or allowed.
bool allowed(const TKxGridQueryEvent& event, TKxGridModel* grid, const TGridRect& bounds)
{
    bool allow = true;
    if (event)
        event(grid, bounds, allow);
    return allow;
}

// The grid's mouse is in pasting mode for the length of one paste, also
// when it fails; the pasted block repaints once at the end.
class PastingMode
{
public:
    PastingMode(TKxGridModel& grid, const TGridRect& target)
        : m_grid(grid)
        , m_target(target)
    {
        m_grid.SetMouseMode(TGridMouseMode::Pasting);
        m_grid.BeginCellPaint();
    }
    ~PastingMode()
    {
        m_grid.EndCellPaint();
        m_grid.SetMouseMode(TGridMouseMode::None);
        if (!m_grid.CellPaintHeld())
            m_grid.InvalidateCells(m_target);
    }
    PastingMode(const PastingMode&) = delete;
    PastingMode& operator=(const PastingMode&) = delete;

private:
    TKxGridModel& m_grid;
    TGridRect m_target;
};

} // namespace

bool TKxGridModel::CopyToClipboard(const TGridRect& bounds)
{
    if (!allowed(OnCopy, this, bounds) || m_editing)
        return false;
    KxClipboard().Copy(*this, bounds);
    return true;
}

bool TKxGridModel::CutToClipboard(const TGridRect& bounds)
{
    if (!allowed(OnCut, this, bounds) || m_editing)
        return false;
    KxClipboard().Cut(*this, bounds);
    return true;
}

bool TKxGridModel::PasteFromClipboard(const TGridRect& bounds)
{
    if (!allowed(OnPaste, this, bounds) || m_editing)
        return false;
    KxClipboard().Paste(*this, bounds);
    return true;
}

bool TKxGridModel::PasteRemapped(const TGridRect& bounds)
{
    if (!allowed(OnPaste, this, bounds) || m_editing)
        return false;
    KxClipboard().RemapedPaste(*this, bounds);
    return true;
}

void TKxGridModel::CopyBlockTo(const TGridRect& source, const TGridRect& target)
{
    if (CopyToClipboard(source))
        PasteFromClipboard(target);
}

void TKxGridModel::MoveBlockTo(const TGridRect& source, const TGridRect& target)
{
    KxClipboard().Cut(*this, source);
    KxClipboard().Paste(*this, target);
}

void TKxGridModel::PasteSheet(TKxSheet& sheet, const TGridRect& bounds)
{
    if (m_pasteRepeat) {
        // The fill handle: the block repeats to the size of bounds.
        sheet.SetColCount(bounds.Width());
        sheet.SetRowCount(bounds.Height());
    }
    const TGridRect target { bounds.Left, bounds.Top, bounds.Left + sheet.ColCount(), bounds.Top + sheet.RowCount() };
    if (!allowed(OnBeforePaste, this, target))
        return;
    {
        PastingMode pasting(*this, target);
        if (OnCustomPaste) {
            OnCustomPaste(this, target, sheet);
        } else {
            for (int r = 0; r < sheet.RowCount(); ++r) {
                const int row = target.Top + r;
                if (m_adapterBeforePasteRow)
                    m_adapterBeforePasteRow(this, -1, row);
                try {
                    for (int c = 0; c < sheet.ColCount(); ++c) {
                        TkxCell* cell = GetCell(target.Left + c, row);
                        if (cell && cell->CanEdit())
                            cell->SetText(sheet.GetCellText(c, r));
                    }
                } catch (...) {
                    if (m_adapterAfterPasteRow)
                        m_adapterAfterPasteRow(this, -1, row);
                    throw;
                }
                if (m_adapterAfterPasteRow)
                    m_adapterAfterPasteRow(this, -1, row);
            }
        }
    }
    if (OnAfterPaste)
        OnAfterPaste(this, bounds);
}
