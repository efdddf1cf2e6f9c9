#include "reports/ReportGatherControls.h"
#include "ui/gather/GatherSelectDialogs.h"
#include "ui/main/ProgramStart.h"
#include "ui/main/TMainCommandHandlers.h"
#include "ui/main/TSubGatherCommands.h"
#include "ui/partition/TtpMainForm.h"
#include "ui/reports/TReportsForm.h"
#include "ui/subgather/SubGatherCommands.h"

#include <QApplication>

// The program: one main window over the user's tenders.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The tools whose windows lie above the main window's library.
    SetSubGatherOpeners({ &RunStgGather, &RunStgGclGather });
    InstallSubGatherWindows();
    TMainCommandHandlers::SetPartitionTool([](QWidget* owner) { ShowPartitionTool(owner); });
    // The report data's gathers and the dialogs that pick their tenders.
    InstallReportGatherControls();
    InstallGatherSelectDialogs();
    // The work area's report window and the tender selection of reports.
    InstallReportWindow();
    return RunProgram(app);
}
