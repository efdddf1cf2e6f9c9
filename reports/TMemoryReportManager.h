#pragma once

#include "platform/SqlQueryGuard.h"
#include "reports/TMemoryReportModule.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SqlDatabase;
class SqlStatement;
class TProjectData;
class TndDataSet;
struct TTenderListRecord;

// How a data type is answered.
struct TMemoryReportDispatch {
    enum class Call {
        Tender, // the window's tender
        Compare, // the window's tender and one the user picks
        MultiTender, // the tenders the user selects
        Summary, // the summary of the module's last build: no dialog, nothing built
    };
    // The selection list a multi-tender type keeps its choice in.
    enum class Group { Default, A, B, C, D, E };

    QString Module;
    Call Kind = Call::Tender;
    // The module's arguments, in order (TMemoryReportRequest::Args).
    QList<int> Args;
    Group SelectionGroup = Group::Default;
    // The selection dialog's mode for MultiTender.
    int SelectionMode = 0;
};

// The second argument of data type 51 ("TrmFenwyCustomizedData", Args
// {5, kFenwySummaryCall}): hand out the summary data set of the last build
// (GetSummaryDataSet(5)) and build nothing. Every other request of that
// module has Args {kind, style} with style 0 or 1.
constexpr int kFenwySummaryCall = -1;

// Answers the report engine's data-set requests by data type (1..62) with a
// data set of the memory-report module the type names, after asking the user
// for the tenders where the type spans several. Runs the ad-hoc queries of
// templates on a read-only connection to the tender's main database.
class TMemoryReportManager
{
public:
    TMemoryReportManager();
    // Frees the modules in the reverse order of their registration.
    ~TMemoryReportManager();
    TMemoryReportManager(const TMemoryReportManager&) = delete;
    TMemoryReportManager& operator=(const TMemoryReportManager&) = delete;

    // How the type is answered; nullopt for 0 and types above 62.
    static std::optional<TMemoryReportDispatch> DispatchOf(int dataType);
    // Whether the type's rows come from the window tender's periods alone
    // (its viewed stage, audit rounds, certificates or payments by period),
    // so that a tender without a period has none.
    static bool ReadsPeriods(int dataType);

    // Takes a module; a later module of the same name is ignored.
    void RegisterModule(std::unique_ptr<TMemoryReportModule> module);
    TMemoryReportModule* FindModule(const QString& name) const;

    // The data set of the type for the window's tender; nullptr for a type
    // without a module, a module not registered, a dialog cancelled or
    // without its hook. Errors of the modules reach the caller after the
    // tenders opened for the request were released.
    TndDataSet* GetDataSet(int dataType, TProjectData& tender);
    // Whether the last GetDataSet yielded nothing because the user cancelled
    // its tender picker (the caller then drops the report quietly).
    bool PickerCancelled() const { return m_pickerCancelled; }

    // Runs a template's query text on a read-only connection to the tender's
    // main database and hands out the statement before its first step; an
    // empty text hands out the previous statement as it stands (nullptr when
    // none). Text that would change anything is refused with EQmError, and
    // so are statements that return no rows.
    // The query runs within the bounds below; templateName names it in their
    // messages. Its rows are read through StepQuery. The connection offers no
    // fts3_tokenizer function (it hands out pointers).
    SqlStatement* OpenQuery(const QString& sql, TProjectData& tender, const QString& templateName = {});
    SqlStatement* OpenQuery(const QString& sql, const QString& databaseFile, const QString& templateName = {});
    // The next row of the query handed out by OpenQuery; false at its end.
    // Raises EQmError naming the template when the query runs beyond its
    // rows, its time or the size of a value. At its end and when it fails
    // or is stopped, the query is closed (CloseQuery); stepping a closed
    // query runs it again from its start, within bounds of its own.
    bool StepQuery();
    // Closes the query handed out by OpenQuery: its statement lets go of the
    // tender's database, whose saves would otherwise wait for it in vain;
    // the statement keeps its text. Callers that stop reading before the
    // end close it; closing a closed query or none does nothing.
    void CloseQuery();

    // What a template query may cost (the bounds every template query of the
    // program runs within).
    using QueryBounds = SqlQueryBounds;
    void SetQueryBounds(const QueryBounds& bounds) { m_queryBounds = bounds; }

    // ---- dialogs and tender access; the report window sets the dialogs ----
    // The multi-tender dialog: shows the group's list with the last pick and
    // the selection mode; true when confirmed, the list then holding the
    // user's choice.
    using SelectTendersHook = std::function<bool(QList<TSelectProject>& selection, int lastPickID, int selectionMode)>;
    SelectTendersHook SelectTendersDialog;
    // The single pick of a comparison: the tender-list ID picked, nullopt
    // when cancelled.
    using PickTenderHook = std::function<std::optional<int>(const QList<TSelectProject>& selection, int lastPickID)>;
    PickTenderHook PickTenderDialog;
    // The tender-list record of an ID (default: the program's tender list).
    std::function<std::optional<TTenderListRecord>(int id)> FindTenderRecord;
    // The tender open in the program with a tender-list ID (default: the
    // program's open tenders).
    std::function<TProjectData*(int id)> FindOpenTender;
    // Opens a tender file lightly for reading (default: a temporary tender
    // with ledger, payment items and change orders).
    std::function<std::unique_ptr<TProjectData>(const QString& tenderFile)> OpenTenderFile;

    // A tender of a comparison: the open one, or one opened for the request.
    struct OpenedTender {
        TProjectData* Tender = nullptr;
        std::unique_ptr<TProjectData> Owned;
    };
    // The tender of the record: the one open in the program with its ID,
    // else its file under "我的项目" opened lightly. A file name that leads
    // outside that folder is refused with EQmError.
    OpenedTender OpenSelectedTender(const TTenderListRecord& record);
    // The same, with the light open of the caller's report (which parts of
    // the tender it needs) in place of OpenTenderFile.
    using TenderFileOpener = std::function<std::unique_ptr<TProjectData>(const QString& tenderFile)>;
    OpenedTender OpenSelectedTender(const TTenderListRecord& record, const TenderFileOpener& open);
    // Frees a tender opened for the request; an open one stays.
    static void ReleaseTender(OpenedTender& opened);
    // A module that reads a tender of the running multi-tender request at
    // another period than its last (the open tender's viewed one), or that
    // knows the audit round it reads, says so here for the head of the form;
    // nothing outside such a request.
    void NotePeriodRead(const TProjectData& tender, int period, const QString& round);

    int LastPickID() const { return m_lastPickID; }
    QList<TSelectProject>& SelectionList(TMemoryReportDispatch::Group group);

    // The data type of the heading of forms (TrmGridHeaderData).
    static constexpr int kHeadingDataType = 1;

private:
    // Notes the period and parties of a tender a multi-tender request reads
    // (nothing outside one).
    void noteRead(TProjectData* tender);
    TndDataSet* getCompareDataSet(TMemoryReportModule& module, TMemoryReportRequest& request);
    TndDataSet* getMultiTenderDataSet(
        TMemoryReportModule& module, const TMemoryReportDispatch& dispatch, TMemoryReportRequest& request);
    void setDefaultHooks();
    bool stepWithinBounds();

    std::vector<std::unique_ptr<TMemoryReportModule>> m_modules;
    int m_lastPickID = -1;
    bool m_pickerCancelled = false;
    // Default, A, B, C, D, E: each group opens with its previous choice.
    QList<TSelectProject> m_selections[6];
    std::unique_ptr<SqlDatabase> m_queryDatabase;
    std::unique_ptr<SqlStatement> m_query;
    std::unique_ptr<SqlQueryGuard> m_queryGuard; // bounds m_query while it runs; none once it is closed
    QString m_queryShownName;
    QueryBounds m_queryBounds;
    // What the running multi-tender request reads, and what the last one
    // read until the next request takes it (the heading of its form).
    TGatheredTenders* m_reading = nullptr;
    // The tender of the entry last noted in m_reading.
    const TProjectData* m_lastNoted = nullptr;
    std::optional<TGatheredTenders> m_gathered;
};
