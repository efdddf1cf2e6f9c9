#include "project/manager/TenderListFile.h"

#include "platform/FileCipher.h"
#include "platform/FileFault.h"
#include "platform/SqlDatabase.h"
#include "platform/UserInteraction.h"
#include "project/storage/EmptyDatabase.h"
#include "project/storage/StorageFiles.h"
#include "project/storage/TEncryptConnection.h"
#include "project/util/TLogUtils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace
{

const QStringList kCompanions = { QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm") };

int markOf(SqlDatabase& db)
{
    return db.scalar(QStringLiteral("PRAGMA application_id")).value_or(QVariant()).toInt();
}

// Whether the file is a tender list; when it is not, why not (for the user).
// Errors that say nothing about the file itself (a lock, a lack of rights, a
// full disk) propagate: such a file is never set aside.
bool isTenderList(const QString& path, QString& reason)
{
    if (QFileInfo(path).size() == 0) {
        reason = QStringLiteral("文件是空的（0 字节）");
        return false;
    }
    try {
        SqlDatabase db = SqlDatabase::open(path, SqlDatabase::Mode::ReadWrite);
        const int mark = markOf(db);
        // A list from before the mark is known by its table.
        if (mark == kTenderListMark || (mark == 0 && db.hasTable(QStringLiteral("ProjectsInfo"))))
            return true;
        if (mark == kEmptyDatabaseMark || db.hasTable(QStringLiteral("Bills")))
            reason = QStringLiteral("它是一个标段的数据库，不是标段列表");
        else
            reason = QStringLiteral("它不是本程序的标段列表（可能是其他程序的数据库）");
        return false;
    } catch (const ESqlError& error) {
        const int code = error.resultCode() & 0xff;
        if (code != SQLITE_NOTADB && code != SQLITE_CORRUPT)
            throw;
        reason = QStringLiteral("文件已损坏，不是可以读取的数据库");
        return false;
    }
}

void createNewList(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    SqlDatabase db = SqlDatabase::open(path);
    StampTenderListMark(db);
}

// Renames the file (and the journals SQLite may keep beside it) to a free
// name beside it and tells the user.
void setAside(const QString& path, const QString& reason)
{
    const QString target = SetAsideName(path);
    if (!QFile::rename(path, target)) {
        throw EQmError(QStringLiteral("标段列表文件[%1]无法使用：%2。\n为免丢失数据，程序不会改写它，"
                                      "但也无法将它改名保留，请检查该文件夹的权限。")
                           .arg(QDir::toNativeSeparators(path), reason),
            QStringLiteral("rename to %1 failed").arg(target));
    }
    for (const QString& companion : kCompanions) {
        if (QFileInfo::exists(path + companion))
            QFile::rename(path + companion, target + companion);
    }
    WriteLog(QStringLiteral("Tender List --> Set Aside: %1 -> %2 (%3)").arg(path, target, reason));
    ShowWarning(QStringLiteral("标段列表文件[%1]无法使用：%2。\n"
                               "为免丢失数据，该文件没有被删除或改写，已改名为[%3]保留。\n"
                               "程序已新建一个空的标段列表；如需找回原来的列表，请联系软件技术支持。")
                    .arg(QDir::toNativeSeparators(path), reason, QDir::toNativeSeparators(target)));
}

// A list in the stored form: deciphered beside it, and put in its place only
// once the result proved to be a list.
void prepareStoredList(const QString& path)
{
    TempFileGuard plain(makeSideFileName(path));
    QString reason;
    try {
        DecipherFileInPlace(path, plain.path());
    } catch (const EFileAccessError&) {
        throw;
    } catch (const ECipherError& error) {
        reason = error.userMessage();
    }
    if (reason.isEmpty() && isTenderList(plain.path(), reason)) {
        replaceFile(plain.path(), path, FileDurability::Durable);
        plain.release();
        return;
    }
    plain.remove();
    setAside(path, reason);
    createNewList(path);
}

} // namespace

void StampTenderListMark(SqlDatabase& db)
{
    if (markOf(db) != kTenderListMark)
        db.exec(QStringLiteral("PRAGMA application_id = %1").arg(kTenderListMark));
}

QString SetAsideName(const QString& path)
{
    const QFileInfo info(path);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh,mm,ss"));
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stem
        = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("(已损坏 ") + stamp;
    QString name = stem + QLatin1Char(')') + suffix;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = stem + QLatin1Char(' ') + QString::number(n) + QLatin1Char(')') + suffix;
    return name;
}

void PrepareTenderListFile(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        createNewList(path);
        return;
    }
    if (HasTenderFileHeader(path)) {
        prepareStoredList(path);
        return;
    }
    QString reason;
    if (isTenderList(path, reason))
        return;
    setAside(path, reason);
    createNewList(path);
}
