// How the program reaches the report window and the tender selection.
#include "ui/project/TProjectFrame.h"
#include "ui/reports/TProjectSelectForm.h"
#include "ui/reports/TReportsForm.h"

void InstallReportWindow()
{
    TProjectFrame::ReportsOpener = [](TProjectData& tender, QWidget* owner) { ShowReportsForm(tender, owner); };
    InstallProjectSelectDialogs();
}
