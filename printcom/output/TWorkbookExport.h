#pragma once

#include "printcom/template/PrintComTypes.h"

#include <QString>

class QPaintDevice;
class TPrintCom;
class TPrintComOutputData;
class TWorkbook;

// Export of the laid-out pages of a report to a workbook. The cells of a
// page make its grid: their left and right edges the column boundaries,
// their tops and bottoms the row boundaries. canvas sizes the texts
// (nullptr: the screen). The report frame is drawn with border while an
// export runs.

// Pages fromPage to toPage into a workbook: with oneSheet all on one sheet
// (named after the template in a given workbook, else "全部页"), otherwise
// a sheet "第n页" per page in a new workbook; each page prints on a sheet
// of paper of its own, fitted to its width. A new workbook is saved to
// fileName (.xlsx); a given one is left to the caller unsaved. Nothing is
// written for pages out of range or when a page's grid cannot be
// collected; returns whether the pages were exported. Raises EXlsxFile
// when the file cannot be written.
bool ExportToWorkbook(TPrintCom& report, QPaintDevice* canvas, int fromPage, TWorkbook* workbook,
    const TBorderRec& border, bool oneSheet, const QString& fileName, int toPage);

// Pages fromPage to toPage into the output data (its pages cleared first),
// for ExportPagesToXlsx.
void OutputPages(TPrintCom& report, TPrintComOutputData& data, QPaintDevice* canvas, int fromPage,
    const TBorderRec& border, int toPage);

// Margin index (0 left, 1 right, 2 top, 3 bottom) in the unit unitName,
// less offset pixels, at least 0.1, with digits decimals.
QString MarginInUnit(const TPrintCom& report, int index, const QString& unitName, int offset, int digits);
