#pragma once

#include "ui/cloud/ReportPageJpeg.h"

#include <memory>

class TPrintCom;

// A report the engine has fetched and paginated, as the signing window
// shows and sends it: its pages and its PDF, both drawn by the engine.
class TPrintComRenderer : public IReportRenderer
{
public:
    explicit TPrintComRenderer(std::unique_ptr<TPrintCom> report);
    ~TPrintComRenderer() override;

    int PageCount() const override;
    QSize PageSizePixels() const override;
    void DrawPage(int page, QPainter& painter) override;
    // Raises EQmError (or the engine's EPrintComError) when it cannot.
    void WritePdf(const QString& fileName) override;
    void SetFillZero(bool on) override;

    TPrintCom& Report() const { return *m_report; }

private:
    std::unique_ptr<TPrintCom> m_report;
};
