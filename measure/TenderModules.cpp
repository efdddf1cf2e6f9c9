/*
 * Registers two callbacks that fill each tender and each period with its data modules. Nothing is
 * created here: the callbacks run later, when the project layer applies them to an object. Within
 * each callback the order of the calls matters, since a module may look up one added before it.
 */
#include "measure/TenderModules.h"

#include "measure/bookmarks/TBookmarkModule.h"
#include "measure/certificates/TCertificateModules.h"
#include "measure/changes/TBGLModule.h"
#include "measure/compare/TCompareModules.h"
#include "measure/contract/TContractModules.h"
#include "measure/gathers/TGatherModules.h"
#include "measure/imports/TTenderDataHooks.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/materials/TMaterialModules.h"
#include "measure/measurement/TMeasureModules.h"
#include "measure/othermeasure/TOtherMeasureModules.h"
#include "measure/payment/TPaymentModules.h"
#include "measure/search/TSearchModule.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"

void InstallTenderModules()
{
    TProjectData::SetModuleInstaller([](TProjectData& tender) {
        // The period object exists already; its modules join through its own
        // installer below.
        TLedgerModules::Install(tender);
        // Has to follow the ledger: AddMeasureModule adds nothing when the tender has no ledger
        // module, and the measurement's constructor takes its bills and tree from there.
        AddMeasureModule(tender);
        AddBookmarkModule(tender);
        AddDealBillsModule(tender);
        AddPhaseCompareModule(tender);
        AddBillsGatherModule(tender);
        AddDealPaymentModule(tender);
        AddChangeOrderModule(tender);
        AddSearchModule(tender);
        AddMainListModule(tender);
        AddDealPayFinalModule(tender);
        AddMaterialModule(tender);
        AddOtherMeasureModules(tender);
        // Last: the partial opens, imports and report tables ask the
        // modules above through it.
        AddTenderDataHooks(tender);
    });
    TPhaseData::SetModuleInstaller([](TPhaseData& phase) {
        AddStageModule(phase);
        AddPhasePayModule(phase);
        AddZJJLModule(phase);
        AddStageCompareModule(phase);
    });
}

void UninstallTenderModules()
{
    // A null installer replaces the callback, so objects handled afterwards no longer get modules
    // from this layer.
    TProjectData::SetModuleInstaller(nullptr);
    TPhaseData::SetModuleInstaller(nullptr);
}
