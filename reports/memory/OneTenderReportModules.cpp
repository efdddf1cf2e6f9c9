/*
 * Builds the modules that work on a single tender and passes their ownership to the caller; none
 * of them is given the manager, so the factory takes no argument.
 */
#include "reports/memory/OneTenderReportModules.h"

#include "reports/memory/TrmBGLExecutionData.h"
#include "reports/memory/TrmFxBillsAddData.h"
#include "reports/memory/TrmGclBillsAddData.h"
#include "reports/memory/TrmGclBillsAuditCompareData.h"
#include "reports/memory/TrmGclBillsBGData.h"
#include "reports/memory/TrmGclBillsPlaneData.h"
#include "reports/memory/TrmGcl_XmjBillsData.h"
#include "reports/memory/TrmGridHeaderData.h"
#include "reports/memory/TrmXmjBGLDetailData.h"

std::vector<std::unique_ptr<TMemoryReportModule>> CreateOneTenderReportModules()
{
    std::vector<std::unique_ptr<TMemoryReportModule>> modules;
    modules.push_back(std::make_unique<TrmGridHeaderData>());
    modules.push_back(std::make_unique<TrmGclBillsBGData>());
    // Third here, yet fifth once registered, because the sort by kCreationOrder puts the two
    // compare modules of the multi-tender factory before it. A module added here needs its name in
    // that list to get a definite place.
    modules.push_back(std::make_unique<TrmBGLExecutionData>());
    modules.push_back(std::make_unique<TrmGclBillsAddData>());
    modules.push_back(std::make_unique<TrmFxBillsAddData>());
    modules.push_back(std::make_unique<TrmGclBillsAuditCompareData>());
    modules.push_back(std::make_unique<TrmXmjBGLDetailData>());
    modules.push_back(std::make_unique<TrmGcl_XmjBillsData>());
    modules.push_back(std::make_unique<TrmGclBillsPlaneData>());
    return modules;
}
