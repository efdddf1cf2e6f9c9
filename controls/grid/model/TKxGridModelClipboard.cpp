// The grid model's commands that write a block of cells: the clipboard's
// copy, cut and paste, the dragged and filled blocks, the writing of a pasted
// sheet and the clearing of a block.
#include "controls/grid/clipboard/KxClipboardText.h"
#include "controls/grid/clipboard/TKxClipboard.h"
#include "controls/grid/clipboard/TKxSheet.h"
#include "controls/grid/model/TKxGridModel.h"
#include "controls/grid/model/TkxCell.h"
#include "platform/UserInteraction.h"

#include <optional>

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

// The paste repeat flag for the length of a fill, also when it fails.
class RepeatGuard
{
public:
    explicit RepeatGuard(TKxGridModel& grid)
        : m_grid(grid)
    {
        m_grid.SetPasteRepeat(true);
    }
    ~RepeatGuard() { m_grid.SetPasteRepeat(false); }
    RepeatGuard(const RepeatGuard&) = delete;
    RepeatGuard& operator=(const RepeatGuard&) = delete;

private:
    TKxGridModel& m_grid;
};

// The pastes of the fill handle: the block repeated below it, or to its
// right, over the rest of the target; the last one cut to the target.
std::vector<TGridRect> fillSteps(const TGridRect& block, const TGridRect& target)
{
    std::vector<TGridRect> steps;
    if (target.Bottom > block.Bottom) {
        for (int top = block.Bottom; top < target.Bottom; top += block.Height())
            steps.push_back({ block.Left, top, block.Right, std::min(top + block.Height(), target.Bottom) });
    } else {
        for (int left = block.Right; left < target.Right; left += block.Width())
            steps.push_back({ left, block.Top, std::min(left + block.Width(), target.Right), block.Bottom });
    }
    return steps;
}

} // namespace

// One command that writes a block of cells. While it runs, a grid with a
// block check shows a repeated message once; Allows checks the command's
// writes, once for the command and the pastes it makes.
class TKxGridModel::BlockCommand
{
public:
    explicit BlockCommand(TKxGridModel& grid)
        : m_grid(grid)
        , m_wasChecked(grid.m_blockChecked)
    {
        if (grid.OnBeforeBlockWrite)
            m_batch.emplace();
    }
    ~BlockCommand() { m_grid.m_blockChecked = m_wasChecked; }
    BlockCommand(const BlockCommand&) = delete;
    BlockCommand& operator=(const BlockCommand&) = delete;

    // Runs `writes` with every cell write noted instead of made and asks
    // OnBeforeBlockWrite with the notes, also when there are none (a grid
    // may refuse a command over cells it shows read-only). True without the
    // event, when the command around this one passed its check already, or
    // when the event allows.
    bool Allows(const std::function<void()>& writes)
    {
        if (!m_grid.OnBeforeBlockWrite || m_grid.m_blockChecked)
            return true;
        TGridCellWrites noted;
        {
            TGridCellWrites* const outer = m_grid.m_notedWrites;
            m_grid.m_notedWrites = &noted;
            struct Restore {
                TKxGridModel& grid;
                TGridCellWrites* outer;
                ~Restore() { grid.m_notedWrites = outer; }
            } restore { m_grid, outer };
            writes();
        }
        bool allow = true;
        m_grid.OnBeforeBlockWrite(&m_grid, noted, allow);
        m_grid.m_blockChecked = allow;
        return allow;
    }

private:
    TKxGridModel& m_grid;
    bool m_wasChecked;
    std::optional<MessageBatchScope> m_batch;
};

void TKxGridModel::NoteWrite(const QPoint& coord, const QString& text)
{
    m_notedWrites->push_back({ coord.x(), coord.y(), text, m_notingReadOnly });
}

bool TKxGridModel::TakesBlockWrite(TkxCell& cell, const QString& text)
{
    if (cell.CanEdit())
        return true;
    if (NotesWrites()) {
        // Through the cell's own write, which notes the text as the cell
        // would take it (a check box takes "False" for an empty text).
        m_notingReadOnly = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset { m_notingReadOnly };
        cell.SetText(text);
    }
    return false;
}

bool TKxGridModel::CopyToClipboard(const TGridRect& bounds)
{
    if (!allowed(OnCopy, this, bounds) || m_editing)
        return false;
    KxClipboard().Copy(*this, bounds);
    return true;
}

bool TKxGridModel::CutToClipboard(const TGridRect& bounds)
{
    BlockCommand command(*this);
    if (!allowed(OnCut, this, bounds) || m_editing)
        return false;
    if (!command.Allows([this, &bounds] { ClearEditableCells(bounds); }))
        return false;
    KxClipboard().Cut(*this, bounds);
    return true;
}

bool TKxGridModel::PasteFromClipboard(const TGridRect& bounds)
{
    return pasteClipboard(bounds, false);
}

bool TKxGridModel::PasteRemapped(const TGridRect& bounds)
{
    return pasteClipboard(bounds, true);
}

bool TKxGridModel::pasteClipboard(const TGridRect& bounds, bool remapped)
{
    BlockCommand command(*this);
    if (!allowed(OnPaste, this, bounds) || m_editing)
        return false;
    const auto paste = [this, &bounds, remapped] {
        if (remapped)
            KxClipboard().RemapedPaste(*this, bounds);
        else
            KxClipboard().Paste(*this, bounds);
    };
    if (!command.Allows(paste))
        return false;
    paste();
    return true;
}

bool TKxGridModel::CopyBlockTo(const TGridRect& source, const TGridRect& target)
{
    BlockCommand command(*this);
    return CopyToClipboard(source) && PasteFromClipboard(target);
}

bool TKxGridModel::MoveBlockTo(const TGridRect& source, const TGridRect& target)
{
    BlockCommand command(*this);
    const bool allow = command.Allows([this, &source, &target] {
        // The texts the clipboard will carry from the source, read before
        // the source is cleared.
        TKxSheet moved;
        ParseClipboardText(TKxClipboard::BlockText(*this, source), moved);
        ClearEditableCells(source);
        PasteSheet(moved, target);
    });
    if (!allow)
        return false;
    KxClipboard().Cut(*this, source);
    KxClipboard().Paste(*this, target);
    return true;
}

bool TKxGridModel::FillBlockTo(const TGridRect& block, const TGridRect& target)
{
    if (target == block || block.IsEmpty())
        return false;
    BlockCommand command(*this);
    // Without the block on the clipboard there is nothing to repeat.
    if (!CopyToClipboard(block))
        return false;
    std::vector<TGridRect> steps;
    for (const TGridRect& step : fillSteps(block, target)) {
        if (allowed(OnPaste, this, step))
            steps.push_back(step);
    }
    RepeatGuard repeat(*this);
    const auto pasteAll = [this, &steps] {
        for (const TGridRect& step : steps)
            KxClipboard().Paste(*this, step);
    };
    if (steps.empty() || !command.Allows(pasteAll))
        return false;
    pasteAll();
    return true;
}

void TKxGridModel::ClearEditableCells(const TGridRect& block)
{
    for (int row = block.Top; row < block.Bottom; ++row) {
        for (int col = block.Left; col < block.Right; ++col) {
            TkxCell* cell = GetCell(col, row);
            if (cell && TakesBlockWrite(*cell, QString()))
                cell->Clear();
        }
    }
}

void TKxGridModel::DeleteTexts(const TGridRect& block)
{
    const auto deleteAll = [this, &block] {
        for (int row = block.Top; row < block.Bottom; ++row) {
            for (int col = block.Left; col < block.Right; ++col) {
                if (TkxCell* cell = GetCell(col, row))
                    cell->DeleteText();
            }
        }
    };
    BlockCommand command(*this);
    if (command.Allows(deleteAll))
        deleteAll();
}

void TKxGridModel::PasteSheet(TKxSheet& sheet, const TGridRect& bounds)
{
    if (m_pasteRepeat) {
        // The fill handle: the block repeats to the size of bounds.
        sheet.SetColCount(bounds.Width());
        sheet.SetRowCount(bounds.Height());
    }
    const TGridRect target { bounds.Left, bounds.Top, bounds.Left + sheet.ColCount(), bounds.Top + sheet.RowCount() };
    if (NotesWrites()) {
        // A block command's check: the writes are noted, nothing is asked.
        writeSheet(sheet, target);
        return;
    }
    if (!allowed(OnBeforePaste, this, target))
        return;
    BlockCommand command(*this);
    if (!command.Allows([this, &sheet, &target] { writeSheet(sheet, target); }))
        return;
    {
        PastingMode pasting(*this, target);
        writeSheet(sheet, target);
    }
    if (OnAfterPaste)
        OnAfterPaste(this, bounds);
}

void TKxGridModel::writeSheet(TKxSheet& sheet, const TGridRect& target)
{
    if (OnCustomPaste) {
        OnCustomPaste(this, target, sheet);
        return;
    }
    // The adapter's row hooks bracket real writes only.
    const bool rowHooks = !NotesWrites();
    for (int r = 0; r < sheet.RowCount(); ++r) {
        const int row = target.Top + r;
        if (rowHooks && m_adapterBeforePasteRow)
            m_adapterBeforePasteRow(this, -1, row);
        try {
            for (int c = 0; c < sheet.ColCount(); ++c) {
                TkxCell* cell = GetCell(target.Left + c, row);
                if (cell && TakesBlockWrite(*cell, sheet.GetCellText(c, r)))
                    cell->SetText(sheet.GetCellText(c, r));
            }
        } catch (...) {
            if (rowHooks && m_adapterAfterPasteRow)
                m_adapterAfterPasteRow(this, -1, row);
            throw;
        }
        if (rowHooks && m_adapterAfterPasteRow)
            m_adapterAfterPasteRow(this, -1, row);
    }
}
