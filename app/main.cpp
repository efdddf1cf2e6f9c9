#include "ui/main/ProgramStart.h"
#include "ui/main/TSubGatherCommands.h"
#include "ui/subgather/SubGatherCommands.h"

#include <QApplication>

// The program: one main window over the user's tenders.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The gather tools whose windows lie above the main window's library.
    SetSubGatherOpeners({ &RunStgGather, &RunStgGclGather });
    InstallSubGatherWindows();
    return RunProgram(app);
}
