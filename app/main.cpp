#include "exchange/cloud/TPHPWeb.h"
#include "reports/ReportGatherControls.h"
#include "ui/cloud/AttachmentPane.h"
#include "ui/cloud/SignOnlineCommands.h"
#include "ui/cloud/TUpFileManageView.h"
#include "ui/common/TGuardedApplication.h"
#include "ui/gather/GatherSelectDialogs.h"
#include "ui/main/ProgramStart.h"
#include "ui/main/TMainCommandHandlers.h"
#include "ui/main/TSubGatherCommands.h"
#include "ui/manager/TTenderListCommands.h"
#include "ui/partition/TtpMainForm.h"
#include "ui/project/TProjectFrame.h"
#include "ui/reports/TReportsForm.h"
#include "ui/subgather/SubGatherCommands.h"

#include <QApplication>
#include <QPointer>

// The program: one main window over the user's tenders.
int main(int argc, char* argv[])
{
    // The application's last guard keeps an escaped exception from ending
    // the program.
    TGuardedApplication app(argc, argv);
    // The tools whose windows lie above the main window's library.
    SetSubGatherOpeners({ &RunStgGather, &RunStgGclGather });
    InstallSubGatherWindows();
    TMainCommandHandlers::SetPartitionTool([](QWidget* owner) { ShowPartitionTool(owner); });
    // The report data's gathers and the dialogs that pick their tenders.
    InstallReportGatherControls();
    InstallGatherSelectDialogs();
    // The work area's report window and the tender selection of reports.
    InstallReportWindow();
    // The tender list's online signing and sketches.
    TTenderListCommands::SetOnlineSignOpener(&RunOnlineSigning);
    // The attachment pane of every work area.
    TProjectFrame::SetAttachmentPaneFactory([](TProjectFrame& frame) -> QWidget* {
        const QPointer<TProjectFrame> host(&frame);
        return CreateAttachmentPane(
            frame.Tender(), [host] { return host ? host->ShownView() : -1; },
            [host] { return host && host->AssistantShown() && host->AssistantIndex() == TProjectFrame::aAttachments; });
    });
    // The web service client is the program's session with the service; it
    // reads "Cloud.ini" as each online command runs, and signing in is left
    // to the service's own page.
    TStartOptions options;
    options.webSession = &PHPWeb();
    const int result = RunProgram(app, options);
    FreePHPWeb();
    return result;
}
