#include "reports/memory/MultiTenderReportModules.h"

#include "reports/memory/TrmBillsGatherData.h"

std::vector<std::unique_ptr<TMemoryReportModule>> CreateMultiTenderReportModules(TMemoryReportManager& manager)
{
    std::vector<std::unique_ptr<TMemoryReportModule>> modules;
    modules.push_back(std::make_unique<TrmBillsGatherData>(manager));
    return modules;
}
