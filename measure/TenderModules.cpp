#include "measure/TenderModules.h"

#include "measure/TPaymentModules.h"
#include "project/TPhaseData.h"
#include "project/TProjectData.h"

void InstallTenderModules()
{
    TProjectData::SetModuleInstaller([](TProjectData& tender) {
        // The ledger, compile, measurement, bookmark and contract bills
        // modules join first; the period object exists already.
        AddDealPaymentModule(tender);
        // The change orders, signers, search and period totals join here.
        AddDealPayFinalModule(tender);
        // The materials and other measured items join here.
    });
    TPhaseData::SetModuleInstaller([](TPhaseData& phase) {
        // The viewed stage's module joins first.
        AddPhasePayModule(phase);
        // The certificates and the stage comparison join here.
    });
}

void UninstallTenderModules()
{
    TProjectData::SetModuleInstaller(nullptr);
    TPhaseData::SetModuleInstaller(nullptr);
}
