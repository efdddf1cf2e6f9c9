#pragma once

#include <QSizeF>
#include <QString>
#include <functional>

class TPHPWeb;
class TSignReports;

// The report a signing window shows, as the uploads need it: its pages as
// JPEG files and the whole report as a PDF, through the report engine.
class ISignReportPages
{
public:
    virtual ~ISignReportPages() = default;
    virtual int PageCount() const = 0;
    // The page's width and height in millimetres.
    virtual QSizeF PageSizeMM() const = 0;
    // Draws page (from 1) and stores it as a JPEG without its outer margins.
    virtual void RenderPageToJpeg(int page, const QString& fileName) = 0;
    virtual void ExportAllPages(const QString& pdfFileName) = 0;
};

// The tender and period a signing window works for.
struct TSignTarget {
    int ProjectWebID = 0; // the cloud project (the tender's top node)
    int TenderWebID = 0;
    int Phase = 0;
};

// The two uploads of the online signing window: the signing of a report
// (its pages zipped as JPEG images, with a PDF) and the pages of a report
// as an intermediate record for measurement sketches, one page at a time.
// Both check the report's name against what was sent for the period before.
// Every file they make lives in a private temporary folder that is removed
// in every outcome.
class TSignOnlineUpload
{
public:
    static constexpr int kMaxSignPages = 200;

    TSignOnlineUpload(TPHPWeb& web, TSignReports& reports, const TSignTarget& target);

    // Asked for a new name when the report's name was sent before; true to go
    // on with the proposed name (the rename dialog).
    std::function<bool(const QString& proposed)> AskRename;

    // The list of what was sent, loaded again from the service.
    bool LoadList();
    // Makes name unique in the period ("A", "A(1)", "A(2)", ...); true when it
    // was, or when AskRename accepts the proposed name.
    bool CheckReportName(QString& name);
    // Sends the report for signing; true once the service took it.
    bool UploadSign(ISignReportPages& pages, const QString& templateName);
    // Sends the pages for sketches; true once every page went up. A failed
    // page ends the command (EAbort) after its message.
    bool UploadSketch(ISignReportPages& pages, const QString& templateName);

    // "%d_%d": the page's millimetres, rounded.
    static QString WidthHeight(const QSizeF& millimetres);

private:
    QString listUrl() const;

    TPHPWeb& m_web;
    TSignReports& m_reports;
    TSignTarget m_target;
};
