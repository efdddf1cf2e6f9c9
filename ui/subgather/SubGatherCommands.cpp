/*
 * Runs each gather in three steps on one control object: selection, calculation, result.
 * Cancelling the selection ends the command before anything is gathered.
 */
#include "ui/subgather/SubGatherCommands.h"

#include "gather/subcontract/TstgGatherControl.h"
#include "gather/subcontract/TstgGclGatherControl.h"
#include "gather/subcontract/TstgSubGatherImporter.h"
#include "ui/common/WaitCursor.h"
#include "ui/common/WindowHelpers.h"
#include "ui/subgather/TstgGclImportHintForm.h"
#include "ui/subgather/TstgGclResultForm.h"
#include "ui/subgather/TstgResultForm.h"
#include "ui/subgather/TstgSelectFileForm.h"

void RunStgGather()
{
    TstgGatherControl control;
    {
        // The block destroys the selection window before the gathering starts, once its choices
        // are in the control.
        TstgSelectFileForm select(control, GetDialogOwner());
        if (select.exec() != QDialog::Accepted)
            return;
        select.ApplyTo(control);
    }
    {
        WaitCursor wait;
        control.Execute();
    }
    // The window gets a pointer to the control's data. As control is declared first, it is
    // destroyed after the window.
    TstgResultForm result(GetDialogOwner());
    result.SetGatherData(&control.Data());
    result.exec();
}

void RunStgGclGather()
{
    TstgGclGatherControl control;
    {
        TstgGclSelectFileForm select(control, GetDialogOwner());
        if (select.exec() != QDialog::Accepted)
            return;
        select.ApplyTo(control);
    }
    {
        // The block ends the hourglass before the result window opens and waits for the user.
        WaitCursor wait;
        control.Execute();
    }
    TstgGclResultForm result(GetDialogOwner());
    result.SetGatherData(&control.Data());
    result.exec();
}

void InstallSubGatherWindows()
{
    InstallSubGatherImporter();
    InstallGclFailWindow();
}
