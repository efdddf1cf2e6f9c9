/*
 * Builds the data modules of the customised report sets and passes their ownership to the caller
 * in one vector. Four of the six are constructed with the manager; the other two need nothing.
 */
#include "reports/memory/CustomReportModules.h"

#include "reports/memory/TrmCustomized2Data.h"
#include "reports/memory/TrmDelgoZqzfGatherData.h"
#include "reports/memory/TrmFenwyCustomizedData.h"
#include "reports/memory/TrmLormacData.h"
#include "reports/memory/TrmParvoZjjlGatherData.h"
#include "reports/memory/TrmZivuveCustomized1Data.h"

std::vector<std::unique_ptr<TMemoryReportModule>> CreateCustomReportModules(TMemoryReportManager& manager)
{
    std::vector<std::unique_ptr<TMemoryReportModule>> modules;
    modules.push_back(std::make_unique<TrmZivuveCustomized1Data>(manager));
    modules.push_back(std::make_unique<TrmCustomized2Data>(manager));
    modules.push_back(std::make_unique<TrmFenwyCustomizedData>(manager));
    // Position here settles only ties: RegisterProgramReportModules sorts by ModuleName, so a new
    // module also needs its name in kCreationOrder.
    modules.push_back(std::make_unique<TrmParvoZjjlGatherData>());
    modules.push_back(std::make_unique<TrmLormacData>(manager));
    modules.push_back(std::make_unique<TrmDelgoZqzfGatherData>());
    return modules;
}
