#pragma once

#include <QString>

class QPrinter;

// The printer the program's reports go to: the system's default printer
// until the user picks another in the report settings. Choosing one never
// changes the system's default printer.
QPrinter& ReportPrinter();
// Makes the named printer the program's report printer.
void SelectReportPrinter(const QString& printerName);
// Sets the report printer's paper: "A4" or "A3" (letter case ignored); other
// names leave the paper as it is.
void SetPrinterPaper(const QString& paperName);
