/*
 * Opens a bill library file by copying it to a temporary file and running the column update, the
 * tree load and the column computation on that copy, so the source is only read. The connection
 * owns the copy and the data object works on the connection's database; opening therefore goes
 * from connection to data, and teardown runs the other way.
 */
#include "project/options/TStandardLib.h"

#include "platform/SqlDatabase.h"
#include "project/options/TStandardBillsData.h"
#include "project/storage/StorageFiles.h"
#include "project/storage/TCommonConnection.h"
#include "project/storage/TUpdateDB.h"
#include "project/util/UtilityLib.h"

#include <QFile>
#include <QFileInfo>

// A plain connection to a copy of a library file in the private temporary
// folder; the copy is deleted when the connection closes. Nothing of the copy
// needs to outlast the run, so it is written without syncing to disk.
class TStandardLibConnection : public TCommonConnection
{
public:
    // A virtual call in a destructor resolves to this class, so the copy is removed here, before
    // the base part is destroyed.
    ~TStandardLibConnection() override { Close(); }

    void Open(const QString& fileName) override
    {
        Close();
        if (!QFileInfo(fileName).isFile())
            throw EQmError(QStringLiteral("文件[%1]不存在!").arg(fileName));
        TempFileGuard copy(makePrivateTempFileName());
        if (!QFile::copy(fileName, copy.path()))
            throw EQmError(QStringLiteral("文件[%1]无法读取！").arg(fileName));
        restrictToOwner(copy.path());
        try {
            connectTo(copy.path(), false);
            m_db.exec(QStringLiteral(
                "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY; PRAGMA locking_mode = EXCLUSIVE"));
        } catch (const EQmError& error) {
            m_db.close();
            throw EQmError(QStringLiteral("文件[%1]不是可读的标准清单文件！").arg(fileName), error.detail());
        }
        // Only a connection that works hands its copy to the member; until here the local guard
        // holds it.
        m_copy.reset(copy.release());
        m_sourceFileName = fileName;
    }

    void Close() override
    {
        // The database closes first, since Windows refuses to delete a file that SQLite still
        // holds open.
        TCommonConnection::Close();
        m_copy.remove();
    }

private:
    TempFileGuard m_copy;
};

TStandardLib::TStandardLib()
    : m_connection(std::make_unique<TStandardLibConnection>())
    , m_data(std::make_unique<TStandardBillsData>())
{
}

TStandardLib::~TStandardLib()
{
    m_data.reset();
    m_connection.reset();
}

void TStandardLib::Open(const QString& fileName)
{
    m_connection->Open(fileName);
    // The update precedes the load because FillTreeColumns needs the computed columns to be in the
    // loaded table already.
    TStandBillsUpdateDB updater;
    updater.Update(m_connection->GetConnection());
    m_data->Open(m_connection->GetConnection());
    RefreshTreeColumns();
}

void TStandardLib::RefreshTreeColumns()
{
    m_data->FillTreeColumns();
    m_data->Save();
}

QString TStandardLib::GetFileName() const
{
    return m_connection->SourceFileName();
}

QString TStandardLib::GetLibName() const
{
    return ExtractSimpleFileName(GetFileName());
}
