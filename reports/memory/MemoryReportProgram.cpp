#include "reports/memory/MemoryReportProgram.h"

#include "reports/TMemoryReportManager.h"
#include "reports/memory/CustomReportModules.h"
#include "reports/memory/OneTenderReportModules.h"

#include <memory>

void RegisterProgramReportModules(TMemoryReportManager& manager)
{
    for (auto& module : CreateOneTenderReportModules())
        manager.RegisterModule(std::move(module));
    for (auto& module : CreateCustomReportModules(manager))
        manager.RegisterModule(std::move(module));
}

TMemoryReportManager& GetMemoryReportManager()
{
    static const std::unique_ptr<TMemoryReportManager> manager = [] {
        auto made = std::make_unique<TMemoryReportManager>();
        RegisterProgramReportModules(*made);
        return made;
    }();
    return *manager;
}
