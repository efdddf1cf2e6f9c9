/*
 * Answers data-set requests through registered modules and runs the query texts of templates. A
 * request passes from GetDataSet through DispatchOf and FindModule, then goes straight to the
 * module or first through a tender dialog. While a multi-tender module runs, OpenSelectedTender
 * and NotePeriodRead record what it reads, and the next request takes that record. Queries keep
 * separate state, a connection, a statement and its guard: OpenQuery sets it up, StepQuery reads
 * rows, and CloseQuery ends a reading that stops early.
 */
#include "reports/TMemoryReportManager.h"

#include "platform/QmError.h"
#include "platform/SqlDatabase.h"
#include "platform/SqlQueryGuard.h"
#include "project/manager/TProjectManagerData.h"
#include "project/properties/TProjProperties.h"
#include "project/tender/TOpenProjectManager.h"
#include "project/tender/TProgramContext.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <sqlite3.h>
#include <utility>

namespace
{

// Frees what a comparison opened, also when the module throws.
class ReleaseGuard
{
public:
    explicit ReleaseGuard(TMemoryReportManager::OpenedTender& opened)
        : m_opened(opened)
    {
    }
    ~ReleaseGuard() { TMemoryReportManager::ReleaseTender(m_opened); }
    ReleaseGuard(const ReleaseGuard&) = delete;
    ReleaseGuard& operator=(const ReleaseGuard&) = delete;

private:
    // Held by reference, so the guarded tender must be declared before the guard and outlive it.
    TMemoryReportManager::OpenedTender& m_opened;
};

// A template query may only read: a statement that could write, and one
// that gives no rows (ATTACH, PRAGMA settings, transaction control), is
// refused before it runs.
void refuseChangingStatement(SqlDatabase& db, const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    // The length includes the closing zero byte that QByteArray keeps, which lets SQLite use the
    // text without copying it.
    if (sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()) + 1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return; // the prepare below reports the fault in the usual words
    }
    // A text of nothing but comments prepares to a null statement and is refused as well. The
    // column count is needed because SQLite also reports statements such as BEGIN as read-only.
    const bool readsOnly = stmt != nullptr && sqlite3_stmt_readonly(stmt) != 0 && sqlite3_column_count(stmt) > 0;
    sqlite3_finalize(stmt);
    if (!readsOnly)
        throw EQmError(QStringLiteral("报表的查询语句只能读取数据，不能修改数据库。"), sql);
}

// fts3_tokenizer hands out the address of a tokenizer: no template needs
// it, and an address is a step towards worse.
int denyTokenizer(void*, int action, const char*, const char* function, const char*, const char*)
{
    // For SQLITE_FUNCTION, SQLite passes the function's name in the second text argument, so the
    // first is ignored. A denial makes the prepare fail.
    if (action == SQLITE_FUNCTION && function && sqlite3_stricmp(function, "fts3_tokenizer") == 0)
        return SQLITE_DENY;
    return SQLITE_OK;
}

bool isInsideFolder(const QString& path, const QString& folder)
{
    const QString canonicalFolder = QDir(folder).canonicalPath();
    const QFileInfo info(path);
    // An existing file is compared by its canonical path, with links and ".." resolved. A file
    // that does not exist has no canonical path, so its absolute path is cleaned as text instead.
    const QString canonicalPath = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    const QString base = canonicalFolder.isEmpty() ? QDir::cleanPath(folder) : canonicalFolder;
    // The added slash keeps out siblings with a longer name: for the base "/p/proj", the path
    // "/p/proj2/a" does not match. The folder itself does not match either.
    return canonicalPath.startsWith(base + QLatin1Char('/'));
}

} // namespace

TMemoryReportManager::TMemoryReportManager()
{
    setDefaultHooks();
}

TMemoryReportManager::~TMemoryReportManager()
{
    // The statement goes first, because a prepared statement has to be finalized before its
    // connection can close.
    m_query.reset();
    m_queryGuard.reset(); // gives the connection back before it closes
    m_queryDatabase.reset();
    // The standard does not fix the order in which a vector destroys its elements, so the modules
    // are popped from the back one by one.
    while (!m_modules.empty())
        m_modules.pop_back();
}

void TMemoryReportManager::setDefaultHooks()
{
    FindTenderRecord = [](int id) -> std::optional<TTenderListRecord> {
        // Without a program context the hook reports no record and does not touch the project
        // manager data.
        if (ProgramContext() == nullptr)
            return std::nullopt;
        const std::optional<TTenderListRow> row = GetProjectManagerData().GetRow(id);
        if (!row)
            return std::nullopt;
        return TProjectManagerData::OpenRecord(*row);
    };
    FindOpenTender = [](int id) -> TProjectData* {
        return ProgramContext() != nullptr ? GetOpenProjectManager().FindProject(id) : nullptr;
    };
    OpenTenderFile = [](const QString& tenderFile) {
        auto tender = std::make_unique<TProjectData>();
        tender->OpenCompileData(tenderFile);
        return tender;
    };
}

void TMemoryReportManager::RegisterModule(std::unique_ptr<TMemoryReportModule> module)
{
    // A null or duplicate module is not stored and is destroyed with the parameter, so the caller
    // must not keep a raw pointer to it.
    if (module && FindModule(module->ModuleName()) == nullptr)
        m_modules.push_back(std::move(module));
}

TMemoryReportModule* TMemoryReportManager::FindModule(const QString& name) const
{
    for (const auto& module : m_modules) {
        if (module->ModuleName() == name)
            return module.get();
    }
    return nullptr;
}

QList<TSelectProject>& TMemoryReportManager::SelectionList(TMemoryReportDispatch::Group group)
{
    // The enum value is the array index, so a new group also needs a larger m_selections.
    return m_selections[int(group)];
}

TndDataSet* TMemoryReportManager::GetDataSet(int dataType, TProjectData& tender)
{
    // The head of a form follows right after the rows a multi-tender request
    // gathered (the report engine fetches the rows first); any other request
    // ends what that request read.
    const std::optional<TGatheredTenders> gathered = std::exchange(m_gathered, std::nullopt);
    m_pickerCancelled = false;
    const std::optional<TMemoryReportDispatch> dispatch = DispatchOf(dataType);
    if (!dispatch)
        return nullptr;
    TMemoryReportModule* module = FindModule(dispatch->Module);
    if (module == nullptr)
        return nullptr;
    TMemoryReportRequest request;
    request.DataType = dataType;
    request.Tender = &tender;
    request.Args = dispatch->Args;
    // The heading receives the gathered facts once, since the exchange above has already emptied
    // m_gathered. The pointer refers to a local, so a module must not keep it after the call.
    if (dataType == kHeadingDataType && gathered)
        request.Gathered = &*gathered;
    switch (dispatch->Kind) {
    case TMemoryReportDispatch::Call::Compare:
        return getCompareDataSet(*module, request);
    case TMemoryReportDispatch::Call::MultiTender:
        return getMultiTenderDataSet(*module, *dispatch, request);
    case TMemoryReportDispatch::Call::Tender:
    case TMemoryReportDispatch::Call::Summary:
        return module->GetDataSet(request);
    }
    return nullptr;
}

TndDataSet* TMemoryReportManager::getMultiTenderDataSet(
    TMemoryReportModule& module, const TMemoryReportDispatch& dispatch, TMemoryReportRequest& request)
{
    if (!SelectTendersDialog)
        return nullptr;
    QList<TSelectProject>& list = SelectionList(dispatch.SelectionGroup);
    // The dialog works on a copy, so cancelling leaves the group's previous choice as it was.
    QList<TSelectProject> choice = list;
    if (!SelectTendersDialog(choice, m_lastPickID, dispatch.SelectionMode)) {
        m_pickerCancelled = true;
        return nullptr;
    }
    list = std::move(choice);
    // The request points at entries of the stored list itself, so that list must not change while
    // the module runs. The const view keeps the loop from detaching it.
    for (const TSelectProject& entry : std::as_const(list)) {
        if (entry.IsTender)
            request.Selection.append(&entry);
    }
    // The tenders by their names in the tender list (a module may read only
    // the list); the periods and parties of those the module opens.
    TGatheredTenders read;
    for (const TSelectProject* entry : std::as_const(request.Selection))
        if (const std::optional<TTenderListRecord> record
            = FindTenderRecord ? FindTenderRecord(entry->ProjectID) : std::nullopt)
            read.Names << record->Name;
    // A non-null m_reading is what switches noteRead and NotePeriodRead on. It points at a local,
    // so both the normal path and the catch clear it before leaving.
    m_reading = &read;
    m_lastNoted = nullptr;
    TndDataSet* dataSet = nullptr;
    try {
        dataSet = module.GetDataSet(request);
    } catch (...) {
        m_reading = nullptr;
        throw;
    }
    m_reading = nullptr;
    if (dataSet)
        m_gathered = std::move(read);
    return dataSet;
}

TndDataSet* TMemoryReportManager::getCompareDataSet(TMemoryReportModule& module, TMemoryReportRequest& request)
{
    if (!PickTenderDialog)
        return nullptr;
    const std::optional<int> picked
        = PickTenderDialog(SelectionList(TMemoryReportDispatch::Group::Default), m_lastPickID);
    if (!picked) {
        m_pickerCancelled = true;
        return nullptr;
    }
    // The pick is remembered before the records are looked up, so it stays the last pick even when
    // a missing record ends the comparison.
    m_lastPickID = *picked;
    const std::optional<TTenderListRecord> pickedRecord = FindTenderRecord(*picked);
    const std::optional<TTenderListRecord> ownRecord = FindTenderRecord(request.Tender->ID());
    if (!pickedRecord || !ownRecord)
        return nullptr;
    // The window's tender is open; the picked one may be the same.
    OpenedTender compared = pickedRecord->ID == request.Tender->ID() ? OpenedTender { request.Tender, nullptr }
                                                                     : OpenSelectedTender(*pickedRecord);
    // Declared after the tender, so it releases it once the module has returned or thrown. The
    // returned data set must therefore not depend on a tender opened here.
    const ReleaseGuard release(compared);
    request.CompareTender = compared.Tender;
    return module.GetDataSet(request);
}

TMemoryReportManager::OpenedTender TMemoryReportManager::OpenSelectedTender(const TTenderListRecord& record)
{
    return OpenSelectedTender(record, OpenTenderFile);
}

TMemoryReportManager::OpenedTender TMemoryReportManager::OpenSelectedTender(
    const TTenderListRecord& record, const TenderFileOpener& open)
{
    if (FindOpenTender) {
        // A tender that is already open is handed out without ownership, so ReleaseTender later
        // clears the pointer and leaves the tender alone.
        if (TProjectData* alreadyOpen = FindOpenTender(record.ID)) {
            noteRead(alreadyOpen);
            return { alreadyOpen, nullptr };
        }
    }
    const QString file = GetProjectsPath() + record.FileName;
    // The check stands before the opener runs: a FileName of "../a.db" cleans to a path beside the
    // projects folder and throws.
    if (record.FileName.isEmpty() || QDir::isAbsolutePath(record.FileName) || !isInsideFolder(file, GetProjectsPath()))
        throw EQmError(QStringLiteral("标段文件[%1]不在项目文件夹中，不能打开。").arg(record.FileName));
    OpenedTender opened;
    opened.Owned = open(file);
    opened.Tender = opened.Owned.get();
    noteRead(opened.Tender);
    return opened;
}

void TMemoryReportManager::noteRead(TProjectData* tender)
{
    if (!m_reading || !tender)
        return;
    const TContractInfo& contract = tender->Properties().Contract();
    // These four lists grow together, so one index means the same tender in all of them. Names is
    // filled from the selection instead and may differ in length.
    m_reading->Periods << std::max(tender->PhaseCount(), 0);
    m_reading->Rounds << QString();
    m_reading->Contractors << contract.CName;
    m_reading->Supervisors << contract.SName;
    m_lastNoted = tender;
}

void TMemoryReportManager::NotePeriodRead(const TProjectData& tender, int period, const QString& round)
{
    // The module reads the tender it was handed last: its entry is the last.
    if (!m_reading || m_lastNoted != &tender || m_reading->Periods.isEmpty())
        return;
    // The entry made by noteRead is overwritten, not added to, so repeated notes for one tender
    // keep the last. A period of -1 becomes 0 with an empty round.
    m_reading->Periods.last() = std::max(period, 0);
    m_reading->Rounds.last() = period > 0 ? round : QString();
}

void TMemoryReportManager::ReleaseTender(OpenedTender& opened)
{
    opened.Owned.reset();
    opened.Tender = nullptr;
}

SqlStatement* TMemoryReportManager::OpenQuery(const QString& sql, TProjectData& tender, const QString& templateName)
{
    // Tested here as well as in the overload, so an empty text does not touch the tender's
    // connection.
    if (sql.trimmed().isEmpty())
        return m_query.get();
    return OpenQuery(sql, tender.GetConnection().path(), templateName);
}

SqlStatement* TMemoryReportManager::OpenQuery(
    const QString& sql, const QString& databaseFile, const QString& templateName)
{
    if (sql.trimmed().isEmpty())
        return m_query.get();
    // Both use the handle of the current connection, so they go before it may be replaced. A
    // statement pointer handed out earlier is invalid from here on.
    m_query.reset();
    m_queryGuard.reset();
    if (!m_queryDatabase || m_queryDatabase->path() != databaseFile) {
        m_queryDatabase.reset();
        m_queryDatabase = std::make_unique<SqlDatabase>(SqlDatabase::open(databaseFile, SqlDatabase::Mode::ReadOnly));
        // The authorizer belongs to the connection, so it is installed at the open and not again
        // when a query reuses the same file.
        sqlite3_set_authorizer(m_queryDatabase->handle(), denyTokenizer, nullptr);
    }
    m_queryShownName = SqlQueryGuard::ShownName(templateName);
    // The guard exists before the text is compiled, so preparing the statement already falls
    // within its lifetime.
    m_queryGuard = std::make_unique<SqlQueryGuard>(m_queryDatabase->handle(), m_queryBounds, m_queryShownName);
    try {
        refuseChangingStatement(*m_queryDatabase, sql);
        m_query = std::make_unique<SqlStatement>(m_queryDatabase->prepare(sql));
    } catch (...) {
        // m_query is still empty at this point, so after a refused text StepQuery returns false.
        m_queryGuard.reset();
        throw;
    }
    return m_query.get();
}

bool TMemoryReportManager::StepQuery()
{
    if (!m_query)
        return false;
    if (!m_queryGuard) // closed: it runs again from its start
        m_queryGuard = std::make_unique<SqlQueryGuard>(m_queryDatabase->handle(), m_queryBounds, m_queryShownName);
    try {
        const bool row = stepWithinBounds();
        // Closing here rewinds the statement, so a reading loop must stop at the first false or it
        // starts over.
        if (!row)
            CloseQuery();
        return row;
    } catch (...) {
        // A query stopped halfway would keep its read lock on the tender's
        // database until the next query, and every save would fail.
        CloseQuery();
        throw;
    }
}

bool TMemoryReportManager::stepWithinBounds()
{
    bool row = false;
    try {
        const auto counting = m_queryGuard->CountTemporaryFiles();
        row = m_query->step();
    } catch (const ESqlError& error) {
        // When this call returns without raising, the SQL error continues unchanged to StepQuery,
        // which closes the query.
        m_queryGuard->RaiseIfBeyond(error.resultCode(), error.detail());
        throw;
    }
    // The row is counted while the statement still stands on it. An exception from the count also
    // ends in StepQuery's handler.
    if (row)
        m_queryGuard->CountRow(m_query->handle(), m_query->sql());
    return row;
}

void TMemoryReportManager::CloseQuery()
{
    // The statement is reset and not destroyed, so the pointer from OpenQuery stays usable until a
    // new text is opened.
    if (m_query)
        m_query->reset();
    m_queryGuard.reset();
}
