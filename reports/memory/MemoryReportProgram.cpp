/*
 * Assembles the program's memory-report manager. RegisterProgramReportModules collects the modules
 * of the three factories, sorts them by their place in kCreationOrder and moves them into the
 * manager; GetMemoryReportManager does this once for the shared instance.
 */
#include "reports/memory/MemoryReportProgram.h"

#include "reports/TMemoryReportManager.h"
#include "reports/memory/CustomReportModules.h"
#include "reports/memory/MultiTenderReportModules.h"
#include "reports/memory/OneTenderReportModules.h"

#include <algorithm>
#include <memory>

namespace
{

// The order the manager creates its modules in (and frees them in reverse).
const char* const kCreationOrder[] = { "TrmGridHeaderData", "TrmGclBillsBGData", "TrmGclBillsCompareData",
    "TrmFxBillsCompareData", "TrmBGLExecutionData", "TrmGclBillsAddData", "TrmFxBillsAddData", "TrmBillsGatherData",
    "TrmGclBillsAuditCompareData", "TrmDealInfosData", "TrmXmjBGLDetailData", "TrmOtherReport1Data",
    "TrmGcl_XmjBillsData", "TrmGclBillsPlaneData", "TrmZivuveCustomized1Data", "TrmCustomized2Data",
    "TrmFenwyCustomizedData", "TrmParvoZjjlGatherData", "TrmLormacData", "TrmDelgoZqzfGatherData",
    "TrmBGBillsGatherData", "TrmBillsPhaseGatherData" };

// A name not in the list gives the array's length, 22, and so sorts behind every listed module
// instead of failing.
int creationRank(const TMemoryReportModule& module)
{
    const auto* end = std::end(kCreationOrder);
    const auto* found = std::find_if(std::begin(kCreationOrder), end,
        [&module](const char* name) { return module.ModuleName() == QLatin1String(name); });
    return int(found - std::begin(kCreationOrder));
}

} // namespace

void RegisterProgramReportModules(TMemoryReportManager& manager)
{
    std::vector<std::unique_ptr<TMemoryReportModule>> modules = CreateOneTenderReportModules();
    for (auto& module : CreateMultiTenderReportModules(manager))
        modules.push_back(std::move(module));
    for (auto& module : CreateCustomReportModules(manager))
        modules.push_back(std::move(module));
    // Stable, so modules of equal rank, such as several unlisted ones, keep the order in which the
    // factories delivered them.
    std::stable_sort(modules.begin(), modules.end(),
        [](const auto& a, const auto& b) { return creationRank(*a) < creationRank(*b); });
    for (auto& module : modules)
        manager.RegisterModule(std::move(module));
}

TMemoryReportManager& GetMemoryReportManager()
{
    // The initialiser runs once, on the first call, and registers everything before anyone sees
    // the manager. Code run by it must not call GetMemoryReportManager, since re-entering a
    // static's initialisation is undefined.
    static const std::unique_ptr<TMemoryReportManager> manager = [] {
        auto made = std::make_unique<TMemoryReportManager>();
        RegisterProgramReportModules(*made);
        return made;
    }();
    return *manager;
}
