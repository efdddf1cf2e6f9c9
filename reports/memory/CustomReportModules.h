#pragma once

#include "reports/TMemoryReportModule.h"

#include <memory>
#include <vector>

class TMemoryReportManager;

// The memory-report modules of the customised report sets, in the order the
// memory-report manager creates them: TrmZivuveCustomized1Data,
// TrmCustomized2Data, TrmFenwyCustomizedData, TrmParvoZjjlGatherData,
// TrmLormacData, TrmDelgoZqzfGatherData (those built so far).
// The multi-tender ones obtain their tenders through the manager.
std::vector<std::unique_ptr<TMemoryReportModule>> CreateCustomReportModules(TMemoryReportManager& manager);
