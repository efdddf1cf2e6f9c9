#pragma once

#include <functional>

class QWidget;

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

// Whether a command started from origin (a widget of the window it was asked
// for in; nullptr for the main window, a key or a timer) may run now: when
// nothing is busy, or when origin's window is the active modal window that
// the running work opened and is waiting in. A command behind that window,
// or asked for in the middle of a long step, must wait.
bool MayRunCommand(const QWidget* origin);

// Runs one user command: busy while it runs, and no exception leaves it (a
// silent abort ends it quietly, any other failure is shown as an error box).
// A command that may not run now (MayRunCommand) is refused with a message
// saying so. Returns whether the command ran to its end.
bool RunCommand(const QWidget* origin, const std::function<void()>& command);
// The same for a command of the main window.
bool RunCommand(const std::function<void()>& command);

// The message of a refused command.
extern const char* const kBusyRefusalText;
