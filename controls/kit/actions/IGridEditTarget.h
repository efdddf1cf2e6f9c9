#pragma once

class QObject;
class QWidget;

// What the grid edit actions need of a grid: its widget, whether a cell is
// being edited, the clipboard operations on its selection block, its rows,
// and the list of components (adapters) attached to it. The grid widget
// implements it, so an action finds it by walking up from the focus widget.
class IGridEditTarget
{
public:
    virtual ~IGridEditTarget() = default;

    // The grid widget itself.
    virtual QWidget* EditTargetWidget() = 0;
    // A cell editor is open (the focus is then in the editor, not the grid).
    virtual bool IsEditing() const = 0;

    // Copy, cut, paste and transposed paste of the selection block; the grid
    // asks its own OnCopy, OnCut and OnPaste events first.
    virtual void CopySelection() = 0;
    virtual void CutSelection() = 0;
    virtual void PasteAtSelection() = 0;
    virtual void PasteRemappedAtSelection() = 0;

    // The components attached to the grid, in the order they attached.
    virtual int LinkCount() const = 0;
    virtual QObject* GetLink(int index) const = 0;

    // The current row (fixed rows counted) and the other end of a row
    // selection; SelectRows selects whole rows from one row to another.
    virtual int GetCurRow() const = 0;
    virtual void SetCurRow(int row) = 0;
    virtual int SelectionAnchorRow() const = 0;
    virtual void SelectRows(int fromRow, int toRow) = 0;
};
