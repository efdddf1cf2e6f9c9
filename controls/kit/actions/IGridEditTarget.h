#pragma once

class QObject;
class QWidget;

// What the grid edit actions need of a grid: its widget, whether a cell is
// being edited, the clipboard operations on its selection block, its rows,
// and the list of components (adapters) attached to it. The grid widget
// implements it, so an action finds it by walking up from the focus widget.
//
// A grid widget calls WithdrawEditTarget first thing in its destructor: from
// then on no action, and not the memory of the grid last worked in, takes it
// for a target. ~QWidget moves the focus away from a grid being destroyed,
// and the actions update on that, when the grid's own parts have already
// gone.
class IGridEditTarget
{
public:
    virtual ~IGridEditTarget() = default;

    // Whether the widget is a grid that has withdrawn: its destructor has
    // begun, and it is no target any more (until its QObject part is gone).
    static bool IsWithdrawn(const QObject* widget);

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
    // Whether a paste can write into the grid and a cut clear its cells:
    // false for a grid whose cells take no text (a list the user reads and
    // picks from), where the paste commands and "剪切" are off.
    virtual bool TakesPaste() const { return true; }

    // The components attached to the grid, in the order they attached.
    virtual int LinkCount() const = 0;
    virtual QObject* GetLink(int index) const = 0;

    // The current row (fixed rows counted) and the other end of a row
    // selection; SelectRows selects whole rows from one row to another.
    virtual int GetCurRow() const = 0;
    virtual void SetCurRow(int row) = 0;
    virtual int SelectionAnchorRow() const = 0;
    virtual void SelectRows(int fromRow, int toRow) = 0;

protected:
    // The grid's destructor calls it before anything else: the memory of the
    // grid last worked in forgets the grid, every action fixed on it lets it
    // go, and the focus inside it no longer finds it.
    void WithdrawEditTarget();
};
