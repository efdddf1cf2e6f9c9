#pragma once

#include <functional>
#include <memory>

class SqlDatabase;
class TProjectData;
class TTemplateNode;

// The value of a template's header key "数据库": where its queries run.
enum class TReportDatabaseKind {
    Main = 0, // the tender's main database
    ProjectGather = 1, // the gather of several tenders
    ZoneGather = 2, // the gather of a period range
};

// A gather control of the report window: for a template it lets the user
// select what to gather, gathers again only when the selection changed, and
// hands out the gather database, which lives as long as the control.
class IReportGatherControl
{
public:
    virtual ~IReportGatherControl() = default;
    // Asks the user what to gather for the template and hands out the gather
    // database, also after a cancel (PickerCancelled then says so; the
    // database holds the last gather, or no gather yet); nullptr only from a
    // control that has no database. Errors of the gather reach the caller.
    virtual SqlDatabase* GetConnection(const TTemplateNode& node) = 0;
    // Whether the last GetConnection ended with the user cancelling the
    // tender picker: the template is then not to be shown.
    virtual bool PickerCancelled() const { return false; }
};

// Makes the gather control of a kind (ProjectGather or ZoneGather) for a
// tender. The program installs it through the seam context
// (SeamContext::Install<TReportGatherControlFactory>) once the gather tools
// are linked; without it the report connection has no gather databases.
using TReportGatherControlFactory
    = std::function<std::unique_ptr<IReportGatherControl>(TReportDatabaseKind kind, TProjectData& tender)>;
