#pragma once

// An editable cell with a drop-down button, drawn on the current cell at
// its right edge. The first click only makes the cell current. It claims
// the Up and Down keys before the grid moves with them (what it leaves
// unconsumed still moves), so that Alt+Up and Alt+Down can reach the
// combo cell.

#include "controls/grid/cells/TKxProEditCell.h"

class TKxCustomComboCell : public TKxProEditCell
{
public:
    using TKxProEditCell::TKxProEditCell;

    static const TkxCellClass& Class();
    const TkxCellClass& ClassType() const override { return Class(); }

    bool WantsActivationClick() const override { return false; }
    bool WantSpecialKey(int key, Qt::KeyboardModifiers shift) const override;
    // The button and, left of it, the text on the current cell; the text
    // alone elsewhere.
    void PaintContent(QPainter& canvas, const QRect& rect, const QPoint& coord) override;

    virtual int GetButtonWidth() const;
    virtual int GetButtonHeight() const;
    // The button in the cell's own pixels (its whole merged area, from 0).
    virtual QRect GetButtonRect() const;
    // The button in client pixels.
    QRect ButtonClientRect() const;

protected:
    virtual void DrawButton(QPainter& canvas, const QRect& rect);
    // The button inside a cell rectangle.
    QRect ButtonIn(const QRect& rect) const;
};
