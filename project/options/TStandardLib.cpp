#include "project/options/TStandardLib.h"

#include "platform/SqlDatabase.h"
#include "project/options/TStandardBillsData.h"
#include "project/storage/StorageFiles.h"
#include "project/storage/TCommonConnection.h"
#include "project/storage/TUpdateDB.h"
#include "project/util/UtilityLib.h"

#include <QFileInfo>

// A plain connection to a compacted copy of a library file in the private
// temporary folder; the copy is deleted when the connection closes.
class TStandardLibConnection : public TCommonConnection
{
public:
    ~TStandardLibConnection() override { Close(); }

    void Open(const QString& fileName) override
    {
        Close();
        if (!QFileInfo(fileName).isFile())
            throw EQmError(QStringLiteral("文件[%1]不存在!").arg(fileName));
        TempFileGuard copy(makePrivateTempFileName());
        try {
            SqlDatabase source = SqlDatabase::open(fileName, SqlDatabase::Mode::ReadOnly);
            source.execute(QStringLiteral("VACUUM INTO ?"), { copy.path() });
        } catch (const EQmError& error) {
            throw EQmError(QStringLiteral("文件[%1]不是可读的标准清单文件！").arg(fileName), error.detail());
        }
        restrictToOwner(copy.path());
        connectTo(copy.path(), false);
        m_copy.reset(copy.release());
        m_sourceFileName = fileName;
    }

    void Close() override
    {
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
