/*
 * Connects to a plain database file after rewriting it compactly. Open closes the old connection,
 * checks that the file exists and goes through Connect to connectTo, which compacts the file
 * before opening it. The compacted copy is built under a claimed temporary name, recorded in the
 * list behind "spbkt.bak", and then put in the original's place. That list is one static object
 * shared by all connections.
 */
#include "project/storage/TCommonConnection.h"

#include "project/storage/StorageFiles.h"
#include "project/util/AppPaths.h"
#include "project/util/TTempOwner.h"
#include "project/util/UtilityLib.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace
{

// The temporary folder + 6 random characters + ".tmp", drawn again while
// such a file exists.
QString makeCompactTempName()
{
    const QString folder = GetAppTempPath();
    for (;;) {
        const QString name = folder + GetRandomString(6) + QStringLiteral(".tmp");
        if (!QFileInfo::exists(name)) {
            TTempOwner::Claim(name);
            return name;
        }
    }
}

// The in-memory list behind "spbkt.bak", loaded from the file on first use.
struct TempFileList {
    QString listFile;
    QStringList paths;
};

TempFileList& tempFileList()
{
    static TempFileList list;
    return list;
}

} // namespace

TCommonConnection::~TCommonConnection() = default;

void TCommonConnection::Open(const QString& fileName)
{
    Close();
    if (!QFileInfo::exists(fileName))
        throw EQmError(QStringLiteral("文件[%1]不存在!").arg(fileName));
    Connect(fileName);
}

void TCommonConnection::Close()
{
    m_db.close();
}

void TCommonConnection::Connect(const QString& fileName)
{
    connectTo(fileName, true);
}

void TCommonConnection::connectTo(const QString& fileName, bool compactFirst)
{
    // Closed first because compaction replaces the file, which no open connection may hold. The
    // result of CompactDatabase is ignored, so a file that could not be compacted is still opened
    // as it is.
    m_db.close();
    m_fileName = fileName;
    if (compactFirst)
        CompactDatabase(fileName);
    m_db = SqlDatabase::open(fileName, SqlDatabase::Mode::ReadWrite);
}

bool CompactDatabase(const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        return false;
    try {
        // Declared before source, so when the VACUUM throws, the database closes before the guard
        // deletes the partial copy.
        TempFileGuard compacted(makeCompactTempName());
        RegisterTempFile(compacted.path());
        {
            // The inner scope closes the database before replaceFile puts the copy over it.
            SqlDatabase source = SqlDatabase::open(fileName, SqlDatabase::Mode::ReadWrite);
            source.execute(QStringLiteral("VACUUM INTO ?"), { compacted.path() });
        }
        replaceFile(compacted.path(), fileName);
        compacted.release();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void RegisterTempFile(const QString& path)
{
    try {
        TempFileList& list = tempFileList();
        const QString listFile = GetAppTempPath() + QStringLiteral("spbkt.bak");
        // A changed temporary folder gives another list path, so the entries are loaded anew.
        if (list.listFile != listFile) {
            // First use for this temporary folder: start from what the file holds.
            list.listFile = listFile;
            list.paths.clear();
            QFile existing(listFile);
            if (existing.open(QIODevice::ReadOnly | QIODevice::Text))
                list.paths = QString::fromUtf8(existing.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        }
        list.paths.append(path);
        QSaveFile out(listFile);
        if (out.open(QIODevice::WriteOnly | QIODevice::Text)) {
            // The whole list is rewritten each time: entries a and b become "a\nb\n", and loading
            // skips the empty part after the last newline.
            out.write((list.paths.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
            out.commit();
        }
    } catch (const std::exception&) {
        // The list only helps a later clean-up; losing an entry is harmless.
    }
}
