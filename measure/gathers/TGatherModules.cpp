/*
 * Makes the bills gather tables part of a tender's modules, through which they are found again and
 * with which they are freed.
 */
#include "measure/gathers/TGatherModules.h"

#include "measure/gathers/TBillsGatherData.h"
#include "project/tender/TProjectData.h"

TBillsGatherModule::TBillsGatherModule(TProjectData& tender)
    : m_data(std::make_unique<TBillsGatherData>(tender))
{
}

// Defaulted here, where TBillsGatherData is a complete type, as unique_ptr needs to delete it.
TBillsGatherModule::~TBillsGatherModule() = default;

TBillsGatherModule* TBillsGatherModule::Of(const TProjectData& tender)
{
    return tender.FindModule<TBillsGatherModule>();
}

void AddBillsGatherModule(TProjectData& tender)
{
    tender.AddModule(std::make_unique<TBillsGatherModule>(tender), -1, -1);
}
