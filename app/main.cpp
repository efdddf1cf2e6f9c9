#include "ui/main/ProgramStart.h"
#include "ui/main/TMainCommandHandlers.h"
#include "ui/partition/TtpMainForm.h"

#include <QApplication>

// The program: one main window over the user's tenders.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The tools that live above the main window's library.
    TMainCommandHandlers::SetPartitionTool([](QWidget* owner) { ShowPartitionTool(owner); });
    return RunProgram(app);
}
