#pragma once

// A boolean cell drawn as an 11 x 11 check box in its middle (nothing in a
// cell less than 14 pixels wide or high). A click toggles it when it may be
// edited, also the click that makes it current (the grid has moved to its
// row, and so has a data-aware grid's record, before the cell takes the
// click); a space toggles the current cell. A double click is two clicks:
// the box ends as it was. A box that may not be edited is drawn as a
// disabled check box (greyed), and a click or a space on it asks the grid's
// OnEditRefused to say why, once for a double click; so a double click whose
// first press a refused write left unticked tries no second time.
// TKxCheckBoxCell is the form the grids use.

#include "controls/grid/cells/TKxBooleanCell.h"

class TKxProCheckBoxCell : public TKxBooleanCell
{
public:
    using TKxBooleanCell::TKxBooleanCell;

    static const TkxCellClass& Class();
    const TkxCellClass& ClassType() const override { return Class(); }

    // The display text is "True" in any letter case.
    bool Ticked() const;
    // Writes "True" or "False" through the write pipeline.
    void SetTicked(bool ticked);

    bool WantsActivationClick() const override { return true; }
    void PaintContent(QPainter& canvas, const QRect& rect, const QPoint& coord) override;
    void KeyPress(QChar& key) override;
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, bool doubleClick, int x, int y) override;
    void Activated() override;

private:
    // Toggles the box, or has the grid say why it may not be edited.
    void toggle();

    // The last press left the box as it was (refused and told): the double
    // click it begins does nothing.
    bool m_pressRefused = false;
};

class TKxCheckBoxCell : public TKxProCheckBoxCell
{
public:
    using TKxProCheckBoxCell::TKxProCheckBoxCell;

    static const TkxCellClass& Class();
    const TkxCellClass& ClassType() const override { return Class(); }
};
