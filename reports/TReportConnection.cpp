/*
 * Picks the database a template's queries run on. The connection starts on the main database, and
 * SelectConnection moves it for each template by its DatabaseKind, handing kinds 1 and 2 to the
 * gather controls made in the constructor. The choice persists between calls, so a template that
 * selects nothing inherits the previous one.
 */
#include "reports/TReportConnection.h"

#include "platform/SeamContext.h"
#include "platform/UserInteraction.h"
#include "project/tender/TProjectData.h"
#include "reports/TTemplateNode.h"

TReportConnection::TReportConnection(TProjectData& tender)
    : TReportConnection(tender, tender.GetConnection())
{
}

TReportConnection::TReportConnection(TProjectData& tender, SqlDatabase& mainDatabase)
    : m_tender(tender)
    , m_mainDatabase(mainDatabase)
    , m_connection(&mainDatabase)
{
    // Without a factory both controls stay null, which selectGather treats as a case of its own.
    if (const TReportGatherControlFactory* factory = SeamContext::Get<TReportGatherControlFactory>()) {
        m_projectGather = (*factory)(TReportDatabaseKind::ProjectGather, m_tender);
        m_zoneGather = (*factory)(TReportDatabaseKind::ZoneGather, m_tender);
    }
}

TReportConnection::~TReportConnection() = default;

bool TReportConnection::SelectConnection(const TTemplateNode& node)
{
    switch (node.DatabaseKind) {
    case int(TReportDatabaseKind::Main):
        m_connection = &m_mainDatabase;
        break;
    case int(TReportDatabaseKind::ProjectGather):
        return selectGather(m_projectGather.get(), node);
    case int(TReportDatabaseKind::ZoneGather):
        return selectGather(m_zoneGather.get(), node);
    default:
        break;
    }
    return true;
}

bool TReportConnection::selectGather(IReportGatherControl* control, const TTemplateNode& node)
{
    if (control == nullptr) {
        ShowWarning(QStringLiteral("报表[%1]需要多标段汇总数据库，本程序中汇总功能尚不可用，将使用本标段的数据库。")
                        .arg(node.Name));
        m_connection = &m_mainDatabase;
        return true;
    }
    // A null result leaves the connection untouched. Cancellation is asked for separately and only
    // after this call, so the return value says nothing about whether the connection changed.
    if (SqlDatabase* gather = control->GetConnection(node))
        m_connection = gather;
    return !control->PickerCancelled();
}
