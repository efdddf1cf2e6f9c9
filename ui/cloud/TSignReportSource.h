#pragma once

#include "ui/cloud/TSignOnlineReportsForm.h"

#include <QByteArray>
#include <memory>

class TMemoryReportManager;
class TPrintCom;
class TPrintComXML;
class TProjectData;
class TReportConfig;
class TReportConnection;
class TReportPrepare;
class TTemplateManager;
class TTemplateNode;

// The reports of the signing window, laid out the way the report window lays
// them out: the template's document (its variant for the tender's period),
// the user's print settings, the preparation tables and the connection the
// template asks for, and the memory-report data sets by data type. One per
// window, over the tender the window opened for its period.
class TSignReportSource
{
public:
    // templates, when given, gets the template shown as its Current.
    TSignReportSource(TProjectData& tender, TMemoryReportManager& reports, const TReportConfig& config,
        TTemplateManager* templates = nullptr);
    ~TSignReportSource();
    TSignReportSource(const TSignReportSource&) = delete;
    TSignReportSource& operator=(const TSignReportSource&) = delete;

    // The template fetched and paginated; nullptr when its document cannot be
    // read or the engine refuses it (the window then says the report has no
    // data). EAbort when the user cancelled a tender picker of a form of
    // several tenders (its gather's or its data set's). Errors of the data
    // modules and the engine reach the caller.
    std::unique_ptr<IReportRenderer> Open(const TTemplateNode& node, bool fillZero);
    // The window's opener, bound to this source (which must outlive it).
    TReportOpener Opener();

private:
    std::unique_ptr<IReportRenderer> layOut(const TTemplateNode& node, bool fillZero);
    std::unique_ptr<TPrintComXML> loadTemplate(const TTemplateNode& node, bool fillZero);
    void bindEvents(TPrintCom& report);

    TProjectData& m_tender;
    TMemoryReportManager& m_reports;
    const TReportConfig& m_config;
    TTemplateManager* m_templates;
    std::unique_ptr<TReportPrepare> m_prepare;
    std::unique_ptr<TReportConnection> m_connection;
};
