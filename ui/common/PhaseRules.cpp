/*
 * Reads the audit status afresh on each call, caching nothing.
 */
#include "ui/common/PhaseRules.h"

#include "project/properties/TProjProperties.h"
#include "project/tender/TProjectData.h"

bool CanAddPhase(TProjectData& tender)
{
    return tender.Properties().GetAuditStatus() == -1;
}
