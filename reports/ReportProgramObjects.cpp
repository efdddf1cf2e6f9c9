/*
 * Function-local statics back both accessors, so concurrent first calls still construct one
 * object.
 */
#include "reports/ReportProgramObjects.h"

#include "reports/TReportConfig.h"
#include "reports/TTemplateManager.h"

TTemplateManager& GetTemplateManager()
{
    static TTemplateManager manager;
    return manager;
}

TReportConfig& GetReportConfig()
{
    static TReportConfig config;
    return config;
}
