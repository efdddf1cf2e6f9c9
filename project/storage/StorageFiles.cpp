#include "project/storage/StorageFiles.h"

#include "platform/QmError.h"
#include "project/util/AppPaths.h"
#include "project/util/UtilityLib.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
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
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        failFile(QStringLiteral("无法创建临时文件夹[%1]").arg(path), QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info {
    };
    if (::lstat(name.constData(), &info) != 0)
        failFile(QStringLiteral("无法创建临时文件夹[%1]").arg(path), QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        failFile(QStringLiteral("临时文件夹[%1]不属于当前用户").arg(path),
            QStringLiteral("not a directory owned by uid %1").arg(::getuid()));
    if ((info.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0)
        failFile(
            QStringLiteral("无法设置临时文件夹[%1]的权限").arg(path), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

QString privateTempPath()
{
    const QString path = GetAppTempPath() + QStringLiteral("private-%1/").arg(::getuid());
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
        while (extension.compare(QStringLiteral("mdb"), Qt::CaseInsensitive) == 0
            || extension.compare(QStringLiteral("ldb"), Qt::CaseInsensitive) == 0);
        const QString name = folder + GetRandomString(8) + QLatin1Char('.') + extension;
        if (!QFileInfo::exists(name))
            return name;
    }
}

void restrictToOwner(const QString& path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString makeSideFileName(const QString& file)
{
    for (;;) {
        const QString name = file + QLatin1Char('.') + GetRandomString(8) + QStringLiteral(".tmp");
        if (!QFileInfo::exists(name))
            return name;
    }
}

void replaceFile(const QString& source, const QString& target)
{
    if (QFileInfo::exists(target))
        QFile::setPermissions(source, QFile::permissions(target));
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    if (std::rename(from.constData(), to.constData()) == 0)
        return;
    if (errno != EXDEV)
        failFile(QStringLiteral("无法写入文件[%1]").arg(target), QString::fromLocal8Bit(std::strerror(errno)));

    // Another file system: copy beside the target first, so the target is
    // replaced whole or not at all.
    TempFileGuard side(makeSideFileName(target));
    if (!QFile::copy(source, side.path()))
        failFile(QStringLiteral("无法写入文件[%1]").arg(target), QStringLiteral("copy to %1 failed").arg(side.path()));
    const QByteArray sideName = QFile::encodeName(side.path());
    if (std::rename(sideName.constData(), to.constData()) != 0)
        failFile(QStringLiteral("无法写入文件[%1]").arg(target), QString::fromLocal8Bit(std::strerror(errno)));
    side.release();
    QFile::remove(source);
}

void copyFileReplacing(const QString& source, const QString& target)
{
    TempFileGuard side(makeSideFileName(target));
    if (!QFile::copy(source, side.path()))
        failFile(QStringLiteral("无法复制文件[%1]").arg(source), QStringLiteral("copy to %1 failed").arg(side.path()));
    replaceFile(side.path(), target);
    side.release();
}

void writeFileSignature(const QString& path, const char (&signature)[16])
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || file.write(signature, 16) != 16)
        failFile(QStringLiteral("无法写入文件[%1]").arg(path), file.errorString());
}

void TempFileGuard::remove()
{
    if (m_path.isEmpty())
        return;
    QFile::remove(m_path);
    QFile::remove(m_path + QStringLiteral("-journal"));
}
