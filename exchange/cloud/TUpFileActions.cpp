/*
 * Carries out the attachment commands on TUpFile entries: it prepares local files for sending, and
 * changes, removes or fetches attachments through the shared client PHPWeb(). Progress is shown
 * through the entry's state, which goes to Waiting on adding and from Downloading to Online or
 * DownloadFailed on a download. The path saved by DownloadUpFile in TAttachmentInfoData is the one
 * UpFileToOpen looks up first.
 */
#include "exchange/cloud/TUpFileActions.h"

#include "exchange/cloud/TPHPWeb.h"
#include "platform/UserInteraction.h"
#include "project/tender/TAttachmentInfoData.h"
#include "project/tender/TUpFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{

const QString kEditFailed = QStringLiteral("编辑失败");

// The escaped copy of a file whose name the service cannot take; the file
// itself when its name is fine. Empty when the copy cannot be made.
QString sendableSource(const QString& path, QString& fileName)
{
    const QFileInfo info(path);
    fileName = TPHPWeb::EscapeText(info.fileName());
    if (fileName == info.fileName())
        return path;
    const QString copy = info.absoluteDir().filePath(fileName);
    // QFile::copy does not overwrite, so a file already at the escaped name would make the copy
    // fail.
    QFile::remove(copy);
    if (!QFile::copy(path, copy)) {
        ShowWarning(QStringLiteral("无法复制文件“%1”，请检查文件夹的写入权限。").arg(path));
        return {};
    }
    return copy;
}

} // namespace

QList<TUpFile*> AddLocalUpFiles(TUpFiles& list, const QStringList& files, int itemId, int phase)
{
    QList<TUpFile*> added;
    for (const QString& path : files) {
        // The limit itself is refused: 52428799 bytes pass, 52428800 do not. A refused file is
        // skipped and the rest still go on.
        if (QFileInfo(path).size() >= kMaxUpFileBytes) {
            ShowInfo(QStringLiteral("“%1”过大，单个文件上传不能超过50M！").arg(path));
            continue;
        }
        QString fileName;
        const QString source = sendableSource(path, fileName);
        if (source.isEmpty())
            continue;
        TUpFile& file = list.Add(itemId);
        file.Phase = phase;
        file.SourcePath = source;
        file.Category = QStringLiteral("台帐附件");
        file.Memo = QStringLiteral("我的备注");
        file.FileName = fileName;
        file.LocalPath = list.LocalFolder() + fileName;
        file.SetState(TUpFile::Waiting);
        added << &file;
    }
    return added;
}

bool RemoveUpFileOnline(const TUpFile& file)
{
    if (PHPWeb().DeleteAttachment(file.FileID) == 1)
        return true;
    ShowWarning(QStringLiteral("线上附件移除失败，请重试！"));
    return false;
}

bool EditUpFile(TUpFile& file, const QString& newName, const QString& memo)
{
    TPHPWeb& web = PHPWeb();
    // Reads the addresses again, so it has to come before BaseURL is used below.
    if (!web.CheckServer())
        return false;
    const QFileInfo oldPath(file.LocalPath);
    const QString suffix = oldPath.suffix().isEmpty() ? QString() : QLatin1Char('.') + oldPath.suffix();
    const QString trimmed = newName.trimmed();
    // An extension typed by the user is dropped and the old one kept: "report.pdf" entered for
    // "scan.docx" gives "report.docx". Only the last extension counts, so "a.b.txt" gives the base
    // name "a.b".
    const QString baseName = QFileInfo(trimmed).suffix().isEmpty() ? trimmed : QFileInfo(trimmed).completeBaseName();
    // Cutting off the file name keeps the folder as it was spelled, with its separator:
    // "D:/x/scan.docx" has 14 characters, less 9 leaves "D:/x/".
    const QString folder = file.LocalPath.left(file.LocalPath.size() - oldPath.fileName().size());
    const QString newPath = folder + baseName + suffix;

    QStringList keys { QStringLiteral("msg") };
    const QString url = web.BaseURL() + QStringLiteral("tender/attachment/info/%1/update").arg(file.FileID);
    if (web.PostGetValues(url, { QStringLiteral("FileName"), QStringLiteral("Memo") }, { baseName, memo }, keys) != 1) {
        WarningMessageBox(QStringLiteral("因网络原因导致编辑失败，请重试！"), kEditFailed);
        return false;
    }
    // Without a local copy, or with an unchanged path, there is nothing to rename and the entry is
    // simply updated.
    if (QFileInfo::exists(file.LocalPath) && file.LocalPath != newPath && !QFile::rename(file.LocalPath, newPath)) {
        WarningMessageBox(QStringLiteral("本地文件被占用，更换文件名失败，请关闭占用文件后重试！"), kEditFailed);
        return false;
    }
    file.LocalPath = newPath;
    file.FileName = baseName + suffix;
    file.Memo = memo;
    file.SetState(file.GetState()); // the view draws itself again
    return true;
}

bool DownloadUpFile(TUpFile& file, const QString& path, TAttachmentInfoData* paths)
{
    TPHPWeb& web = PHPWeb();
    if (!web.CheckServer())
        return false;
    file.SetState(TUpFile::Downloading);
    bool done = false;
    try {
        done = web.DownloadFile(file.DownURL, path);
    } catch (...) {
        // DownloadFile can leave by exception, for example when the user cancels; without this the
        // entry would stay in Downloading. The exception goes on to end the command.
        file.SetState(TUpFile::DownloadFailed);
        throw;
    }
    if (!done) {
        file.SetState(TUpFile::DownloadFailed);
        return false;
    }
    file.SetState(TUpFile::Online);
    // paths may be null; the download then counts as done but no path is recorded.
    if (paths)
        paths->SetPath(file.FileID, path);
    return true;
}

std::optional<QString> UpFileToOpen(const TUpFile& file, const TAttachmentInfoData* paths)
{
    const QString recorded = paths ? paths->GetPath(file.FileID) : QString();
    // A recorded path wins even when its file is gone: LocalPath is used only when nothing was
    // recorded, not as a second try.
    const QString path = recorded.isEmpty() ? file.LocalPath : recorded;
    if (!path.isEmpty() && QFileInfo(path).isFile())
        return path;
    ShowInfo(QStringLiteral("当前文件不存在，请重新下载"));
    return std::nullopt;
}
