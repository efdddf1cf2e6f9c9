/*
 * Wraps the two comparison data objects as modules, one owned by a period and one by a tender, so
 * that other code can find them through their host. The host owns the module and the module owns
 * its data.
 */
#include "measure/compare/TCompareModules.h"

#include "measure/compare/TPhaseCompareData.h"
#include "measure/compare/TStageCompareData.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"

TStageCompareModule::TStageCompareModule(TPhaseData& phase)
    : m_data(std::make_unique<TStageCompareData>(phase))
{
}

// Needs the complete TStageCompareData, which only this source includes.
TStageCompareModule::~TStageCompareModule() = default;

TPhaseCompareModule::TPhaseCompareModule(TProjectData& tender)
    : m_data(std::make_unique<TPhaseCompareData>(tender))
{
}

TPhaseCompareModule::~TPhaseCompareModule() = default;

TPhaseCompareModule* TPhaseCompareModule::Of(const TProjectData& tender)
{
    return tender.FindModule<TPhaseCompareModule>();
}

void AddPhaseCompareModule(TProjectData& tender)
{
    // The -1 pair stands where other modules pass their open and save steps; this module's open
    // and save do nothing.
    tender.AddModule(std::make_unique<TPhaseCompareModule>(tender), -1, -1);
}

void AddStageCompareModule(TPhaseData& phase)
{
    phase.AddModule(std::make_unique<TStageCompareModule>(phase), -1, -1);
}
