#pragma once

#include "reports/IReportGatherControl.h"

#include <memory>

class SqlDatabase;
class TProjectData;
class TTemplateNode;

// The database on which a template's own queries run: the tender's main
// database, or the project or zone gather database of the gather controls,
// as the template's "数据库" key asks. One per report window and tender.
class TReportConnection
{
public:
    // Makes both gather controls through the installed factory (none when
    // no factory is installed); the connection starts on the main database.
    explicit TReportConnection(TProjectData& tender);
    TReportConnection(TProjectData& tender, SqlDatabase& mainDatabase);
    ~TReportConnection();
    TReportConnection(const TReportConnection&) = delete;
    TReportConnection& operator=(const TReportConnection&) = delete;

    // Kind 0 the main database; 1 and 2 what the project or zone gather
    // control hands out for the node (the connection stays when it hands out
    // none, and when there is no control the user is told and the main
    // database is used); any other kind keeps the connection as it is.
    // False when the user cancelled the gather's tender picker.
    bool SelectConnection(const TTemplateNode& node);

    // The connection handed to the report engine (not owned).
    SqlDatabase* Connection() const { return m_connection; }

private:
    bool selectGather(IReportGatherControl* control, const TTemplateNode& node);

    TProjectData& m_tender;
    SqlDatabase& m_mainDatabase;
    SqlDatabase* m_connection = nullptr;
    std::unique_ptr<IReportGatherControl> m_projectGather;
    std::unique_ptr<IReportGatherControl> m_zoneGather;
};
