#pragma once

#include <QApplication>
#include <exception>

// The program's application object with its last guard: no exception ever
// leaves an event handler into Qt's event loop (which would end the program
// and lose the unsaved work of every open tender). An exception that reaches
// it is shown as an error box, written to the log, and the program runs on;
// the event counts as not handled. A silent abort stays silent.
class TGuardedApplication : public QApplication
{
public:
    TGuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// What the guard does with an exception that escaped an event handler.
// Never throws.
void ReportEscapedException(const std::exception_ptr& error);
