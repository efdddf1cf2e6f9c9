#include "ui/main/ProgramStart.h"

#include <QApplication>

// The program: one main window over the user's tenders.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    return RunProgram(app);
}
