#pragma once

#include "reports/TMemoryReportModule.h"

#include <memory>
#include <vector>

// The memory-report modules of the report data of one tender, in the order
// the memory-report manager creates its modules: TrmGridHeaderData,
// TrmGclBillsBGData, TrmBGLExecutionData, TrmGclBillsAddData,
// TrmFxBillsAddData, TrmGclBillsAuditCompareData, TrmXmjBGLDetailData,
// TrmGcl_XmjBillsData, TrmGclBillsPlaneData.
std::vector<std::unique_ptr<TMemoryReportModule>> CreateOneTenderReportModules();
