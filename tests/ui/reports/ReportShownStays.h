#pragma once

#include "tests/support/ScriptedInteraction.h"

class TReportsForm;

// After a tender picker closed with 取消 or Escape (after names how): nothing
// was said or gathered, and the report window still shows the report it
// showed before (pages of it) with its template (shown) selected.
void ExpectReportShownStays(
    const ScriptedInteraction& user, TReportsForm& form, int pages, const QString& shown, const char* after);
