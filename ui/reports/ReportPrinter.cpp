/*
 * Keeps one shared QPrinter, created at the first call and kept until the program ends, so a name
 * or paper size set here reaches every later user of ReportPrinter().
 */
#include "ui/reports/ReportPrinter.h"

#include <QPageSize>
#include <QPrinter>

QPrinter& ReportPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

void SelectReportPrinter(const QString& printerName)
{
    ReportPrinter().setPrinterName(printerName);
}

void SetPrinterPaper(const QString& paperName)
{
    if (paperName.compare(QStringLiteral("A4"), Qt::CaseInsensitive) == 0)
        ReportPrinter().setPageSize(QPageSize(QPageSize::A4));
    else if (paperName.compare(QStringLiteral("A3"), Qt::CaseInsensitive) == 0)
        ReportPrinter().setPageSize(QPageSize(QPageSize::A3));
}
