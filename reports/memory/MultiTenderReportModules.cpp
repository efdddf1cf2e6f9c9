/*
 * Builds the modules that gather or compare several tenders and passes their ownership to the
 * caller. The two compare modules are constructed without the manager, the other five with it.
 */
#include "reports/memory/MultiTenderReportModules.h"

#include "reports/memory/TrmBGBillsGatherData.h"
#include "reports/memory/TrmBillsGatherData.h"
#include "reports/memory/TrmBillsPhaseGatherData.h"
#include "reports/memory/TrmDealInfosData.h"
#include "reports/memory/TrmFxBillsCompareData.h"
#include "reports/memory/TrmGclBillsCompareData.h"
#include "reports/memory/TrmOtherReport1Data.h"

std::vector<std::unique_ptr<TMemoryReportModule>> CreateMultiTenderReportModules(TMemoryReportManager& manager)
{
    std::vector<std::unique_ptr<TMemoryReportModule>> modules;
    modules.push_back(std::make_unique<TrmGclBillsCompareData>());
    modules.push_back(std::make_unique<TrmFxBillsCompareData>());
    // This order is not final: TrmBillsGatherData stands third here but eighth in kCreationOrder,
    // by which RegisterProgramReportModules sorts the modules of all factories.
    modules.push_back(std::make_unique<TrmBillsGatherData>(manager));
    modules.push_back(std::make_unique<TrmDealInfosData>(manager));
    modules.push_back(std::make_unique<TrmOtherReport1Data>(manager));
    modules.push_back(std::make_unique<TrmBGBillsGatherData>(manager));
    modules.push_back(std::make_unique<TrmBillsPhaseGatherData>(manager));
    return modules;
}
