/*
 * Makes temporary files and folders and replaces files by rename. Temporary names are claimed with
 * TTempOwner before they are returned. New content comes in beside the target and is renamed over
 * it, so the target is replaced as a whole; durable calls flush the data before the rename and the
 * folder after it. A TempFileGuard covers the side file until it is released after the rename.
 * Failed writes go through failWrite, which lets raiseOnFileFault report the errno before the
 * general error is thrown.
 */
#include "project/storage/StorageFiles.h"

#include "platform/DurableFile.h"
#include "platform/FileFault.h"
#include "platform/QmError.h"
#include "project/util/AppPaths.h"
#include "project/util/TTempOwner.h"
#include "project/util/UtilityLib.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

[[noreturn]] void failFile(const QString& message, const QString& detail)
{
    throw EQmError(message, detail);
}

void ensurePrivateFolder(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // An existing entry is no error yet; the checks below decide whether it can be used.
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        raiseOnFileFault(errno, path);
        failFile(QStringLiteral("无法创建临时文件夹[%1]").arg(path), QString::fromLocal8Bit(std::strerror(errno)));
    }
    struct stat info {
    };
    // lstat does not follow a symbolic link, so a link in place of the folder fails the directory
    // test.
    if (::lstat(name.constData(), &info) != 0)
        failFile(QStringLiteral("无法创建临时文件夹[%1]").arg(path), QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        failFile(QStringLiteral("临时文件夹[%1]不属于当前用户").arg(path),
            QStringLiteral("not a directory owned by uid %1").arg(::getuid()));
    // 077 covers the group and other bits: a folder found with 0755 is set to 0700.
    if ((info.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0)
        failFile(
            QStringLiteral("无法设置临时文件夹[%1]的权限").arg(path), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

QString privateTempPath()
{
    const QString path = GetAppTempPath() + QStringLiteral("private-%1/").arg(::getuid());
    // The trailing slash is cut off, because with it lstat would resolve a link instead of
    // describing it.
    ensurePrivateFolder(path.chopped(1));
    return path;
}

QString makePrivateTempFileName()
{
    const QString folder = privateTempPath();
    for (;;) {
        QString extension;
        do
            extension = GetRandomString(3);
        // Random letters can spell these two extensions in either case, so such a draw is
        // repeated.
        while (extension.compare(QStringLiteral("mdb"), Qt::CaseInsensitive) == 0
            || extension.compare(QStringLiteral("ldb"), Qt::CaseInsensitive) == 0);
        const QString name = folder + GetRandomString(8) + QLatin1Char('.') + extension;
        if (!QFileInfo::exists(name)) {
            // Claimed before it is written: a crash leaves no plain copy of
            // a tender behind for good.
            TTempOwner::Claim(name);
            return name;
        }
    }
}

std::unique_ptr<QTemporaryDir> makeClaimedTempFolder(const QString& prefix)
{
    // QTemporaryDir does not create missing parent folders.
    QDir().mkpath(GetAppTempPath());
    auto folder = std::make_unique<QTemporaryDir>(GetAppTempPath() + prefix + QStringLiteral("-XXXXXX"));
    // Callers must check for null. Otherwise they own the folder, which is deleted along with the
    // returned object.
    if (!folder->isValid())
        return nullptr;
    TTempOwner::Claim(folder->path());
    return folder;
}

void restrictToOwner(const QString& path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void createOwnerOnly(const QString& path)
{
    // The mode is given at creation, so the file is never open to others in between. O_EXCL leaves
    // an existing file untouched.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

QString makeSideFileName(const QString& file)
{
    for (;;) {
        // The name extends the target's own path, so both lie in one folder and the later rename
        // stays within one file system.
        const QString name = file + QLatin1Char('.') + GetRandomString(8) + QStringLiteral(".tmp");
        if (!QFileInfo::exists(name)) {
            TTempOwner::Claim(name);
            return name;
        }
    }
}

namespace
{

// A failed write of path with the errno of the failing call: a lack of space
// or permission is told as such.
[[noreturn]] void failWrite(const QString& message, const QString& path, int error, const QString& detail = {})
{
    const QString text = detail.isEmpty() ? QString::fromLocal8Bit(std::strerror(error)) : detail;
    // Returns when the error is not one it reports itself; the caller's message is then used.
    raiseOnFileFault(error, path, text);
    failFile(message, text);
}

// Flushes a file's data to the disk.
void syncFile(const QString& path)
{
    if (const int error = SyncFileToDisk(path))
        failWrite(QStringLiteral("无法写入文件[%1]").arg(path), path, error);
}

void syncFolder(const QString& folder)
{
    SyncFolderToDisk(folder);
}

void copyFile(const QString& source, const QString& target, const QString& message)
{
    // Cleared so that a failure without a system error does not report a stale errno. QFile::copy
    // refuses an existing target, so the target name must be unused.
    errno = 0;
    QFile in(source);
    if (!in.copy(target))
        failWrite(message, target, errno, in.errorString());
}

} // namespace

void replaceFile(const QString& source, const QString& target, FileDurability durability)
{
    const bool durable = durability == FileDurability::Durable;
    // The rename brings the source's permissions along, so the target's are put on the source
    // first.
    if (QFileInfo::exists(target))
        QFile::setPermissions(source, QFile::permissions(target));
    // Data must reach the disk before the rename; otherwise a crash could leave the target's name
    // on incomplete content.
    if (durable)
        syncFile(source);
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    if (std::rename(from.constData(), to.constData()) == 0) {
        if (durable)
            syncFolder(QFileInfo(target).absolutePath());
        return;
    }
    // Only EXDEV, a rename across file systems, is worth a second way; other errors end here.
    if (errno != EXDEV)
        failWrite(QStringLiteral("无法写入文件[%1]").arg(target), target, errno);

    // Another file system: copy beside the target first, so the target is
    // replaced whole or not at all.
    TempFileGuard side(makeSideFileName(target));
    copyFile(source, side.path(), QStringLiteral("无法写入文件[%1]").arg(target));
    if (durable)
        syncFile(side.path());
    const QByteArray sideName = QFile::encodeName(side.path());
    if (std::rename(sideName.constData(), to.constData()) != 0)
        failWrite(QStringLiteral("无法写入文件[%1]").arg(target), target, errno);
    // The side name no longer exists after the rename, so the guard has nothing left to remove.
    side.release();
    if (durable)
        syncFolder(QFileInfo(target).absolutePath());
    // Done last, so the source is given up only when the target is complete.
    QFile::remove(source);
}

void copyFileReplacing(const QString& source, const QString& target, FileDurability durability)
{
    // The caller's source stays; only the side copy is used up by replaceFile.
    TempFileGuard side(makeSideFileName(target));
    copyFile(source, side.path(), QStringLiteral("无法复制文件[%1]").arg(source));
    replaceFile(side.path(), target, durability);
    side.release();
}

void writeFileSignature(const QString& path, const char (&signature)[16])
{
    QFile file(path);
    errno = 0;
    // ReadWrite does not truncate, so only the first 16 bytes change. The flush brings out write
    // errors that buffering would hide.
    if (!file.open(QIODevice::ReadWrite) || file.write(signature, 16) != 16 || !file.flush())
        failWrite(QStringLiteral("无法写入文件[%1]").arg(path), path, errno, file.errorString());
}

void TempFileGuard::remove()
{
    if (m_path.isEmpty())
        return;
    QFile::remove(m_path);
    // SQLite names its rollback journal after the database file, so one left behind goes too.
    QFile::remove(m_path + QStringLiteral("-journal"));
}
