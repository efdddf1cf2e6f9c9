#pragma once

#include "ui/cloud/ReportPageJpeg.h"

#include <memory>

class TPrintCom;

// A report the engine has fetched and paginated, as the signing window
// shows and sends it: pages drawn by the engine, the PDF written page by
// page at the template's paper size.
class TPrintComRenderer : public IReportRenderer
{
public:
    explicit TPrintComRenderer(std::unique_ptr<TPrintCom> report);
    ~TPrintComRenderer() override;

    int PageCount() const override;
    QSize PageSizePixels() const override;
    void DrawPage(int page, QPainter& painter) override;
    // Raises EQmError when the file cannot be written.
    void WritePdf(const QString& fileName) override;
    void SetFillZero(bool on) override;

    TPrintCom& Report() const { return *m_report; }

private:
    std::unique_ptr<TPrintCom> m_report;
};
