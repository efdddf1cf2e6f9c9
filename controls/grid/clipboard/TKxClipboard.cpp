/*
 * Connects grids to the system clipboard. Copying turns a block's display texts into one string;
 * pasting parses the clipboard into m_sheet and hands that sheet to the grid. The sheet is shared
 * by all pastes, and each one parses the clipboard anew.
 */
#include "controls/grid/clipboard/TKxClipboard.h"

#include "controls/grid/clipboard/KxClipboardText.h"
#include "controls/grid/model/TKxGridModel.h"

#include <QClipboard>
#include <QGuiApplication>

IKxClipboard& KxClipboard()
{
    static TKxClipboard clipboard;
    return clipboard;
}

QString TKxClipboard::BlockText(TKxGridModel& grid, const TGridRect& bounds)
{
    // The callback counts from 0 within the block, so the block's corner is added to reach grid
    // coordinates.
    return ClipboardTextOf(bounds.Width(), bounds.Height(),
        [&grid, &bounds](int col, int row) { return grid.GetDisplayTextAt(bounds.Left + col, bounds.Top + row); });
}

void TKxClipboard::Copy(TKxGridModel& grid, const TGridRect& bounds)
{
    QGuiApplication::clipboard()->setText(BlockText(grid, bounds));
}

void TKxClipboard::Cut(TKxGridModel& grid, const TGridRect& bounds)
{
    // The copy must come first, since clearing empties the cells it reads.
    Copy(grid, bounds);
    grid.ClearEditableCells(bounds);
}

bool TKxClipboard::parse()
{
    ParseClipboardText(QGuiApplication::clipboard()->text(), m_sheet);
    return m_sheet.ColCount() > 0 && m_sheet.RowCount() > 0;
}

void TKxClipboard::Paste(TKxGridModel& grid, const TGridRect& bounds)
{
    if (parse())
        grid.PasteSheet(m_sheet, bounds);
}

void TKxClipboard::RemapedPaste(TKxGridModel& grid, const TGridRect& bounds)
{
    if (!parse())
        return;
    // The kept sheet itself is turned, so Sheet() shows the transposed block afterwards; bounds is
    // passed on unturned.
    m_sheet.Transpose();
    grid.PasteSheet(m_sheet, bounds);
}
