/*
 * Holds the AttachmentInfo rows in memory and writes changes back by a mark on each row.
 * SetConnection loads the rows of all computers, while lookups match only those with this
 * computer's address. SetPath edits or adds a row and calls Save, which turns the marks into
 * INSERT or UPDATE statements.
 */
#include "project/tender/TAttachmentInfoData.h"

#include "platform/SqlDatabase.h"
#include "project/tender/IWebSession.h"
#include "project/tender/TProjectData.h"
#include "project/util/MacAddress.h"

TAttachmentInfoData::TAttachmentInfoData(TProjectData& project)
    : m_project(project)
    , m_mac(GetMacAddress())
{
}

void TAttachmentInfoData::openModule()
{
    SetConnection(m_project.GetConnection());
}

void TAttachmentInfoData::SetConnection(SqlDatabase& connection)
{
    // Rows are read into a local list first, so a query that throws leaves the former connection
    // and rows in place.
    std::vector<Row> rows;
    SqlStatement select = connection.prepare(QStringLiteral("SELECT ID, Mac, UserID, Path FROM AttachmentInfo"));
    while (select.step())
        rows.push_back({ int(select.int64(0)), select.text(1), int(select.int64(2)), select.text(3), Change::None });
    m_db = &connection;
    m_rows = std::move(rows);
}

SqlDatabase& TAttachmentInfoData::connection() const
{
    if (!m_db)
        throw EQmError(
            QStringLiteral("附件信息未打开"), QStringLiteral("TAttachmentInfoData used before SetConnection"));
    return *m_db;
}

void TAttachmentInfoData::Save()
{
    if (!m_db)
        return;
    SqlDatabase& db = connection();
    SqlTransaction transaction(db);
    for (const Row& row : m_rows) {
        if (row.change == Change::Added) {
            db.execute(QStringLiteral("INSERT INTO AttachmentInfo (ID, Mac, UserID, Path) VALUES (?, ?, ?, ?)"),
                { row.id, row.mac, row.userId, row.path });
        } else if (row.change == Change::Modified) {
            db.execute(QStringLiteral("UPDATE AttachmentInfo SET UserID = ?, Path = ? WHERE ID = ? AND Mac = ?"),
                { row.userId, row.path, row.id, row.mac });
        }
    }
    transaction.commit();
    // The marks are cleared only after the commit; an exception before it skips this loop, and the
    // next Save writes the same rows again.
    for (Row& row : m_rows)
        row.change = Change::None;
}

QString TAttachmentInfoData::GetPath(int fileId) const
{
    const Row* row = findRow(fileId);
    return row ? row->path : QString();
}

void TAttachmentInfoData::SetPath(int fileId, const QString& path)
{
    // Called for its check alone: without a database it throws here, before a row is changed,
    // whereas Save would return silently and the path would never be stored.
    connection();
    if (Row* row = findRow(fileId)) {
        row->path = path;
        // A row still marked Added keeps that mark, because it is not in the table yet and an
        // UPDATE would match nothing.
        if (row->change == Change::None)
            row->change = Change::Modified;
    } else {
        m_rows.push_back({ fileId, m_mac, CurrentWebUserID(), path, Change::Added });
    }
    Save();
}

TAttachmentInfoData::Row* TAttachmentInfoData::findRow(int fileId)
{
    for (Row& row : m_rows)
        if (row.id == fileId && row.mac == m_mac)
            return &row;
    return nullptr;
}

const TAttachmentInfoData::Row* TAttachmentInfoData::findRow(int fileId) const
{
    return const_cast<TAttachmentInfoData*>(this)->findRow(fileId);
}
