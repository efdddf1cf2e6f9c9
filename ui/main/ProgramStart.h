#pragma once

#include <functional>

class IWebSession;
class QApplication;
class TMainForm;

// How the program starts.
struct TStartOptions {
    // The fading welcome picture before the main window (off for the start
    // benchmark, which measures the start without it).
    bool splash = true;
    // Called once the main window is shown (the benchmark ends the run here).
    std::function<void(TMainForm& window)> onShown;
    // The web service client the program's tenders talk through (not owned;
    // none: no request reaches the service).
    IWebSession* webSession = nullptr;
};

// The program block: one copy per user (a second start tells the user and
// ends), the application's title, the splash, the program-wide objects, the
// main window and the message loop. Installs the window implementation of
// the user-interaction seam and the password dialog first. Returns the exit
// code; no exception leaves it.
int RunProgram(QApplication& app, const TStartOptions& options = {});
