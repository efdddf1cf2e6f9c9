#include "reports/TMemoryReportModule.h"

// The module interface is header-only; this source gives the library a body
// until the report files and the data modules add theirs.
