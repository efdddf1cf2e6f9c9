/*
 * Ignores the keypad flag but matches other modifiers exactly, so Ctrl+Shift+F10 is refused.
 */
#include "controls/kit/PopupMenuKey.h"

bool IsPopupMenuKey(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers pressed = modifiers & ~Qt::KeypadModifier;
    return (key == Qt::Key_Menu && pressed == Qt::NoModifier) || (key == Qt::Key_F10 && pressed == Qt::ShiftModifier);
}
