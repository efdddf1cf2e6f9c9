#pragma once

#include <QPageLayout>
#include <QString>

class TPrintCom;
struct TTemplateSettings;

// The paper of a template as a page layout without margins: its size, and
// landscape when it is wider than high. PDF files and print jobs use it.
QPageLayout ReportPageLayout(const TTemplateSettings& settings);

// Writes pages fromPage to toPage of a paginated report as a PDF file, one
// PDF page per report page on paper of the template's size (landscape when
// the template is wider than high), its fonts embedded and its texts
// searchable. The file is written aside and replaces fileName once
// complete. Raises EPrintComError when it cannot be written; pages out of
// range write nothing and return false.
bool SaveReportPdf(TPrintCom& report, const QString& fileName, int fromPage, int toPage);

// The drawing state of a print or PDF job: Scaling multiplied by the
// device's resolution over the report's, Printing set; both restored when
// the job ends, whatever happens.
class TPrintJobScope
{
public:
    TPrintJobScope(TPrintCom& report, double deviceScale);
    ~TPrintJobScope();
    TPrintJobScope(const TPrintJobScope&) = delete;
    TPrintJobScope& operator=(const TPrintJobScope&) = delete;

private:
    TPrintCom& m_report;
    double m_scaling;
    bool m_printing;
};
