/*
 * Takes path texts apart, runs plain file operations, hands out unused temporary names and packs
 * or unpacks zip archives. The name helpers look only at the text and share one rule for where the
 * last name and its extension begin; both delete helpers go through ShellFileOperation, which
 * first refuses a missing source. Unique names are drawn at random until nothing on disk bears
 * them. No state is kept here between calls.
 */
#include "project/util/FileUtils.h"

#include "platform/FileFault.h"
#include "platform/ZipArchive.h"
#include "project/util/AppPaths.h"
#include "project/util/TLogUtils.h"
#include "project/util/TTempOwner.h"
#include "project/util/UtilityLib.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUuid>
#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace
{

fs::path toPath(const QString& path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

qsizetype lastSeparator(const QString& path)
{
    // Gives -1 when the path holds neither separator, and callers build on that: -1 + 1 starts the
    // last name at 0, and a dot at index 0 still lies behind it.
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

// Position of the extension's "." in the last name of the path, -1 when none.
qsizetype extensionDot(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot in a folder name does not count: "a.b/file" has its dot at 1 and its separator at 3,
    // so the result is -1. A leading dot does count, so ".profile" is all extension.
    return dot > lastSeparator(path) ? dot : -1;
}

QString fileExtension(const QString& name)
{
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? QString() : name.mid(dot);
}

bool isReservedTempExtension(const QString& ext)
{
    for (const char* reserved : { ".mdb", ".db", ".ldb" }) {
        if (ext.compare(QLatin1String(reserved), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool pathExists(const QString& path)
{
    std::error_code error;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // existing and its name is not handed out as free.
    return fs::exists(fs::symlink_status(toPath(path), error));
}

// The source is removed only after the copy has reported success. A false result can therefore
// also mean that the copy is complete and the source is still there.
bool movePath(const QString& from, const QString& to)
{
    std::error_code error;
    fs::rename(toPath(from), toPath(to), error);
    if (!error)
        return true;
    // Across file systems: copy, then remove the source.
    return CopyFileOrFolder(from, to) && DeleteFileOrFolder(from);
}

// Where Copy and Move put an item: inside `to` when that is an existing folder.
QString operationTarget(const QString& from, const QString& to)
{
    // "/in/x.txt" sent to the folder "/out/" becomes "/out/x.txt"; the trailing separator goes
    // first to avoid "//".
    if (QFileInfo(to).isDir() && !QFileInfo(from).isDir())
        return StripTrailingBackslash(to) + QLatin1Char('/') + QFileInfo(from).fileName();
    return to;
}

QString sideFileFor(const QString& target)
{
    return ClaimedSideFileName(target);
}

} // namespace

QString ExtractNameNoExt(const QString& path)
{
    const QString name = StripTrailingBackslash(path);
    // "data\set.1\" has lost its trailing separator by now, then loses its folder and ".1", which
    // leaves "set". Only the last extension goes: "b.tar.gz" gives "b.tar".
    const QString last = name.mid(lastSeparator(name) + 1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? last : last.left(dot);
}

QString ExtractFileTitle(const QString& path)
{
    return ExtractNameNoExt(path);
}

bool HasFileExt(const QString& name)
{
    return extensionDot(name) >= 0;
}

QString ChangeFileExtension(const QString& name, const QString& ext)
{
    const qsizetype dot = extensionDot(name);
    return (dot < 0 ? name : name.left(dot)) + ext;
}

QString EnsureFileExt(const QString& name, const QString& ext)
{
    if (!HasFileExt(name))
        return name + ext;
    if (fileExtension(name).toUpper() == ext)
        return name;
    return ChangeFileExtension(name, ext);
}

QString AppendFileExt(const QString& name, const QString& ext)
{
    return fileExtension(name).compare(ext, Qt::CaseInsensitive) == 0 ? name : name + ext;
}

QString StripTrailingBackslash(const QString& path)
{
    if (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        return path.left(path.size() - 1);
    return path;
}

bool ShellFileOperation(const QString& from, const QString& to, ShellOperation operation, bool)
{
    if (!pathExists(from))
        return false;
    switch (operation) {
    case ShellOperation::Delete:
        return DeleteFileOrFolder(from);
    case ShellOperation::Copy:
        return CopyFileOrFolder(from, operationTarget(from, to));
    case ShellOperation::Move:
        return movePath(from, operationTarget(from, to));
    case ShellOperation::Rename:
        // Rename refuses a name already in use, whereas Move may replace a file at the target.
        return !pathExists(to) && movePath(from, to);
    }
    return false;
}

bool ShellDeleteFolder(const QString& path, bool undo)
{
    return ShellFileOperation(StripTrailingBackslash(path), QString(), ShellOperation::Delete, undo);
}

bool DeleteToRecycleBin(const QString& path)
{
    return ShellFileOperation(path, QString(), ShellOperation::Delete, true);
}

QString MakeRandomString(int n)
{
    return GetRandomString(n);
}

QString MakeRandomCode(int n)
{
    return GetRandomString(n);
}

QString MakeRandomName(int n)
{
    return GetRandomString(n);
}

QString GetTempDirectory()
{
    for (const char* variable : { "TMP", "TEMP" }) {
        const QString value = qEnvironmentVariable(variable);
        // A variable set to an empty text counts as unset. A value found is used as it stands,
        // without a test that the folder exists.
        if (!value.isEmpty())
            return value.endsWith(QLatin1Char('/')) ? value : value + QLatin1Char('/');
    }
    const QString folder = GetExePath() + QStringLiteral("Temp/");
    QDir().mkdir(folder);
    return folder;
}

QString MakeTempFileName()
{
    const QString folder = GetAppTempPath();
    QString path;
    do {
        QString ext;
        do
            ext = QLatin1Char('.') + GetRandomString(3);
        while (isReservedTempExtension(ext));
        path = folder + GetRandomString(8) + ext;
    } while (pathExists(path));
    // Claimed for this instance before it is written (TTempOwner): a crash
    // leaves it to the next start to remove.
    TTempOwner::Claim(path);
    return path;
}

// The prefix is joined as it stands, so it has to carry the folder and its "/". The name is not
// claimed, so removing the file is left to the caller.
QString MakeUniqueFileName(const QString& prefix, const QString& suffix)
{
    QString path;
    do
        path = prefix + GetRandomString(8) + suffix;
    while (pathExists(path));
    return path;
}

// The claim test adds "/" to the cleaned temporary path, so that "/tmp/app2/X" is not taken for a
// folder inside "/tmp/app".
QString CreateUniqueSubDir(const QString& parent)
{
    // An empty parent stays empty: adding "/" would move the new folder from the current directory
    // to the root.
    const QString base = parent.isEmpty() || parent.endsWith(QLatin1Char('/')) ? parent : parent + QLatin1Char('/');
    QString path;
    do
        path = base + GetRandomString(8);
    while (pathExists(path));
    // A working folder of the temporary folder is claimed for this instance
    // before it is made (TTempOwner): a kill leaves it to the next start.
    if (QDir::cleanPath(QFileInfo(path).absoluteFilePath())
            .startsWith(QDir::cleanPath(GetAppTempPath()) + QLatin1Char('/')))
        TTempOwner::Claim(path);
    CreateDirectoryInDeep(path);
    return path;
}

QString MakeGuidFileName(const QString& prefix)
{
    QString path;
    do
        path = prefix + QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    while (pathExists(path));
    return path;
}

QString GetUniqueTempFileName(const QString& ext)
{
    return MakeUniqueFileName(GetTempDirectory(), ext.isEmpty() ? QStringLiteral(".tmp") : ext);
}

void ZipFolder(const QString& folder, const QString& target, bool)
{
    WriteLog(QStringLiteral("Zip"));
    const QString side = sideFileFor(target);
    try {
        // What the folder still holds unchanged of the file it replaces is
        // copied from that file as it is compressed there.
        QStringList written = zipFolder(folder, side, target);
        WriteLog(QStringLiteral("Check Zip File, FileSize - %1").arg(QFileInfo(side).size()));
        const ZipReader reader(side);
        QStringList found;
        for (const ZipEntry& entry : reader.entries())
            found << entry.name;
        // Sorting makes the comparison independent of entry order, while a missing, surplus or
        // repeated name still shows as a difference.
        std::sort(written.begin(), written.end());
        std::sort(found.begin(), found.end());
        if (found != written)
            throw EZipError(QStringLiteral("压缩文件“%1”校验失败").arg(target), QStringLiteral("entries differ"));
        reader.verify();
        WriteLog(QStringLiteral("Check Zip File --> Pass"));
        std::error_code error;
        // The rename has to come last: zipFolder may read unchanged entries from the old target,
        // and a failed check must leave that file in place.
        fs::rename(toPath(side), toPath(target), error);
        if (error)
            throw EZipError(QStringLiteral("无法写入文件“%1”").arg(target), QString::fromStdString(error.message()));
        WriteLog(QStringLiteral("Zip --> Pass"));
    } catch (const EFileAccessError& e) {
        QFile::remove(side);
        WriteLog(QStringLiteral("Zip --> Error"));
        // The side file is the writer's own business: the user is told of
        // the file he keeps.
        throw EFileAccessError(e.fault(), e.path() == side ? target : e.path(), e.detail());
    } catch (const EZipError& e) {
        QFile::remove(side);
        WriteLog(QStringLiteral("Zip --> Error"));
        throw EZipError(QString(e.userMessage()).replace(side, target), e.detail());
    } catch (...) {
        QFile::remove(side);
        WriteLog(QStringLiteral("Zip --> Error"));
        throw;
    }
}

bool UnzipFile(const QString& zipFile, const QString& folder)
{
    // Only errors of the EQmError family become false; other exceptions reach the caller.
    try {
        extractZip(zipFile, folder);
        return true;
    } catch (const EQmError& e) {
        WriteLog(QStringLiteral("Unzip --> Error: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
}

bool IsFileSizeStable(const QString& file, bool sizeOnly)
{
    const qint64 before = QFileInfo(file).size();
    QThread::msleep(300);
    // QFileInfo keeps what it has read, so a second object is needed to see growth during the
    // pause, which blocks the calling thread.
    const qint64 after = QFileInfo(file).size();
    return before == after && (sizeOnly || after > 4096);
}
