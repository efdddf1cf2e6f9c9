#pragma once

#include <functional>

// Marks the program busy while a command, a dialog or a long step runs, so
// that timers (the auto-save) and other commands wait instead of running in
// the middle of it while progress repaints the window.
class BusyGuard
{
public:
    BusyGuard();
    ~BusyGuard();
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

    // A command, long step or modal dialog is running.
    static bool IsBusy();
};

// Runs one user command: busy while it runs, and no exception leaves it (a
// silent abort ends it quietly, any other failure is shown as an error box).
// A command asked for while another runs is dropped. Returns whether the
// command ran to its end.
bool RunCommand(const std::function<void()>& command);
