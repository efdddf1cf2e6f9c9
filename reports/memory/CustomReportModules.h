#pragma once

#include "reports/TMemoryReportModule.h"

#include <memory>
#include <vector>

// The memory-report modules of the customised report sets, in the order the
// memory-report manager creates them: TrmZivuveCustomized1Data,
// TrmCustomized2Data, TrmFenwyCustomizedData, TrmParvoZjjlGatherData,
// TrmLormacData, TrmDelgoZqzfGatherData (those built so far).
std::vector<std::unique_ptr<TMemoryReportModule>> CreateCustomReportModules();
