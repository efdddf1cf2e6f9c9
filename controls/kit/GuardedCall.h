#pragma once

#include <functional>

// Runs a piece of work started by the user (a mouse press, an action, a key)
// so that no exception leaves it into the event loop: a silent abort ends it
// quietly, any other failure is shown as an error box through the
// user-interaction seam. Returns whether the work ran to its end.
bool runGuarded(const std::function<void()>& work);
