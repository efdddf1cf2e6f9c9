#pragma once

// The combo cell the program's grids use: Alt+Up or Alt+Down, and a click on
// the button of the current cell, open the editor and hand the key or the
// click on to the editing control (a combo box opens its list).

#include "controls/grid/cells/TKxCustomComboCell.h"

#include <QEvent>

class TKxComboCell : public TKxCustomComboCell
{
public:
    using TKxCustomComboCell::TKxCustomComboCell;

    static const TkxCellClass& Class();
    const TkxCellClass& ClassType() const override { return Class(); }

    void KeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, bool doubleClick, int x, int y) override;
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;

private:
    // A left-button message on the button, or while editing, goes to the
    // editing control; true when it went.
    bool forward(QEvent::Type type, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
};
