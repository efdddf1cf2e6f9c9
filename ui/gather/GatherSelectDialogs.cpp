/*
 * Connects the gather code to its selection dialogs by assigning two hooks, so that code can ask
 * for a selection without knowing the forms. It has to run before a hook is first called.
 */
#include "ui/gather/GatherSelectDialogs.h"

#include "gather/project/TrpgGatherControl.h"
#include "project/tender/TProgramContext.h"
#include "ui/gather/TProjGatherSelectForm.h"
#include "ui/gather/TrpgZoneProjGatherSelectForm.h"

#include <QApplication>

void InstallGatherSelectDialogs()
{
    // Returning false reports a cancelled dialog; this hook has then not written to the selection.
    TGatherControlHooks::SelectProjects = [](TGatherSelection& selection) {
        TProjGatherSelectForm form(
            TProjGatherSelectModel::RowsOf(GetProjectManagerData()), selection, QApplication::activeWindow());
        if (form.exec() != QDialog::Accepted)
            return false;
        selection.Tenders = form.Selection();
        return true;
    };
    TGatherControlHooks::SelectZoneProjects = [](TGatherSelection& selection) {
        TrpgZoneProjGatherSelectForm form(
            TProjGatherSelectModel::RowsOf(GetProjectManagerData()), selection, QApplication::activeWindow());
        if (form.exec() != QDialog::Accepted)
            return false;
        selection.Tenders = form.Selection();
        // The zone dialog also chooses a phase range, so its hook fills three fields where the
        // other fills only Tenders.
        selection.BeginPhase = form.BeginPhase();
        selection.EndPhase = form.EndPhase();
        return true;
    };
}
