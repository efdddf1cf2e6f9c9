#pragma once
// The summary rows of the shipped forms, each with the rows it closes and
// why, for the whole-set tests over one tender and over several. A form not
// named here has no summary rows of its own: its template's totals sum its
// rows, which must then be items only, and a row of a coded tree is the sum
// of the rows under it.

#include "tests/reports/templates/FormTotals.h"

#include <QString>
#include <vector>

// The summary rows of the form; none for a form not named.
std::vector<SummaryRow> SummaryRowsOf(const QString& form);
