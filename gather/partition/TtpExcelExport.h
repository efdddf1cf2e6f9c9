#pragma once

#include <QString>

class TtpPartTender;

// The pages of a range that can go to Excel.
enum class TtpExportPage {
    InsidePegs, // the inside chainage items, each followed by its bills
    MergedBills, // the merged bills, each followed by the items it came from
};

// Writes the page of a range (as its tables hold it) to a workbook: master
// rows, each followed by its detail rows, ten columns. Returns the file
// written.
QString ExportRangeToExcel(TtpPartTender& range, TtpExportPage page, const QString& fileName);
