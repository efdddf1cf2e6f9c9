#pragma once

class TReportConfig;
class TTemplateManager;

// The program-wide report objects, made on first use and kept until the
// program ends: the list of the program's report templates and the print
// settings of "Report.ini".
TTemplateManager& GetTemplateManager();
TReportConfig& GetReportConfig();
