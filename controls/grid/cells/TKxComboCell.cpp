/*
 * Opens the in-place editor from a key or a mouse message and then replays that same input to the
 * editing control, so one gesture does both. KeyDown handles the Alt+arrow case itself; MouseDown
 * and MouseUp go through forward() and fall back to the base class when it answers false.
 */
#include "controls/grid/cells/TKxComboCell.h"

#include "controls/grid/editors/TKxEditor.h"
#include "controls/grid/model/TKxGridModel.h"
#include "controls/grid/model/TSelection.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

const TkxCellClass& TKxComboCell::Class()
{
    static const TkxCellClass cellClass(
        "TKxComboCell", &TKxCustomComboCell::Class(), &TkxCellClass::Make<TKxComboCell>);
    return cellClass;
}

void TKxComboCell::KeyDown(int& key, Qt::KeyboardModifiers shift)
{
    const bool altArrow = shift.testFlag(Qt::AltModifier) && (key == Qt::Key_Up || key == Qt::Key_Down);
    if (!altArrow || IsEditing()) {
        TKxCustomComboCell::KeyDown(key, shift);
        return;
    }
    if (BeginEdit() && Host() && Host()->Control()) {
        QKeyEvent press(QEvent::KeyPress, key, shift);
        QCoreApplication::sendEvent(Host()->Control(), &press);
    }
    // Zero marks the key as consumed, even when the edit did not open, so the grid does not move
    // as well.
    key = 0;
}

bool TKxComboCell::forward(QEvent::Type type, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    TKxGridModel* grid = GetGrid();
    if (!grid || button != Qt::LeftButton || !IsCurrent())
        return false;
    const QRect buttonRect = ButtonClientRect();
    if (!buttonRect.contains(x, y) && !IsEditing())
        return false;
    // The grid ends its own mouse handling; the control gets the message
    // in its own pixels.
    grid->Selection().MouseUp(Qt::LeftButton, shift, x, y);
    // A cell that refuses the edit still counts as having taken the message, so the base class
    // does not see it.
    if (!IsEditing() && !BeginEdit())
        return true;
    QWidget* control = Host() ? Host()->Control() : nullptr;
    if (!control)
        return true;
    // With the cell's left at 100 and the button's top at 41, a click at (180, 50) becomes (80,
    // 9).
    const QPointF local(x - GetLeft(), y - buttonRect.y());
    QMouseEvent copy(type, local, control->mapToGlobal(local), button,
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, shift);
    QCoreApplication::sendEvent(control, &copy);
    return true;
}

void TKxComboCell::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, bool doubleClick, int x, int y)
{
    if (!forward(doubleClick ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, button, shift, x, y))
        TKxCustomComboCell::MouseDown(button, shift, doubleClick, x, y);
}

void TKxComboCell::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    if (!forward(QEvent::MouseButtonRelease, button, shift, x, y))
        TKxCustomComboCell::MouseUp(button, shift, x, y);
}
