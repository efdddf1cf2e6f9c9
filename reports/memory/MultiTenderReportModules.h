#pragma once

#include "reports/TMemoryReportModule.h"

#include <memory>
#include <vector>

class TMemoryReportManager;

// The modules that read several tenders (or compare two) and open them
// through the manager's tender access.
std::vector<std::unique_ptr<TMemoryReportModule>> CreateMultiTenderReportModules(TMemoryReportManager& manager);
