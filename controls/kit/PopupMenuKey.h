#pragma once

#include <Qt>

// The keys that open a pop-up menu without the mouse, as every pop-up of
// the program opens: the context-menu key and Shift+F10.
bool IsPopupMenuKey(int key, Qt::KeyboardModifiers modifiers);
