// The files behind the tender list: new tender files, the deletion of a
// node's files, exports and the backup folders with their rings.
#include "project/manager/ProjectsInfoFields.h"
#include "project/manager/TBackupManager.h"
#include "project/manager/TProjectManagerData.h"
#include "project/manager/TenderListNames.h"
#include "project/manager/TenderTrash.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndIDTree.h"
#include "platform/QmError.h"
#include "platform/UserInteraction.h"
#include "project/util/AppPaths.h"
#include "project/util/FileUtils.h"
#include "project/util/TLogUtils.h"
#include "project/util/TTempOwner.h"
#include "project/util/UtilityLib.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace
{

constexpr int kTender = 1;

QString backupRootPath()
{
    return GetExePath() + QStringLiteral("FileBackup/TenderBackup/");
}

QString recycleBackupPath()
{
    return GetExePath() + QStringLiteral("FileBackup/RecycleBackup/");
}

QString attachmentsPath()
{
    return GetProjectsPath() + QStringLiteral("Attachment/");
}

// A temporary folder that is deleted with everything in it when it goes.
class TempFolder
{
public:
    TempFolder()
        : m_path(CreateUniqueSubDir(GetAppTempPath()))
    {
    }
    ~TempFolder() { DeleteFileOrFolder(m_path); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

void writeTextFile(const QString& path, const QStringList& lines)
{
    QSaveFile file(path);
    const QByteArray bytes = (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EQmError(QStringLiteral("无法写入文件[%1]！").arg(path), file.errorString());
}

} // namespace

// ---- new tender files --------------------------------------------------------------

void TProjectManagerData::createEmptyTenderFile(const QString& fileName) const
{
    // A plain, table-less Main.dat: the tender's first open gives it the
    // header, the schema and the default content.
    TempFolder folder;
    const QString main = folder.path() + QStringLiteral("/Main.dat");
    if (!QFile::copy(GetBaseDatPath(), main))
        throw EQmError(QStringLiteral("文件[%1]不存在!").arg(GetBaseDatPath()));
    ZipFolder(folder.path(), GetProjectsPath() + fileName);
}

QString TProjectManagerData::tenderFilePath(const TTenderListRow& row) const
{
    return ListFilePath(GetProjectsPath(), row.FileName);
}

// ---- deleting ----------------------------------------------------------------------

QString TProjectManagerData::DeleteQuestion(const TndIDTreeNode* node) const
{
    const QString name = node && node->GetRecord() ? listText(*node->GetRecord(), "Name") : QString();
    QString question = QStringLiteral("确定要删除[%1]吗？").arg(name);
    if (!TrashAvailableFor(GetProjectsPath()))
        question += QStringLiteral("\n此电脑没有可用的回收站，其中的标段文件将被永久删除，无法恢复。");
    return question;
}

void TProjectManagerData::DeleteNode()
{
    DeleteNode(m_tree->GetSelected());
}

void TProjectManagerData::DeleteNode(TndIDTreeNode* node)
{
    if (!HasRecords() || !node)
        return;
    const int parentID = node->GetParentID();
    m_notRemoved.clear();
    removeTenderFiles(node);
    m_tree->DeleteNode(node);
    UpdateFolderTotals(parentID);
    Save();
    if (!m_notRemoved.isEmpty())
        ShowWarning(QStringLiteral("以下文件或文件夹未能删除，请手工处理：\n") + m_notRemoved.join(QLatin1Char('\n')));
    m_notRemoved.clear();
}

void TProjectManagerData::removeTenderFiles(const TndIDTreeNode* node)
{
    const TndDataRecord* record = node->GetRecord();
    if (record && listInt(*record, "Type") == kTender) {
        // A FileName that is empty or no plain name names nothing to remove:
        // an empty one would stand for the folder of all tenders.
        const QString fileName = listText(*record, "FileName");
        if (IsPlainListFileName(fileName)) {
            removeToTrash(attachmentsPath() + fileName);
            removeToTrash(GetProjectsPath() + fileName);
        } else if (!fileName.isEmpty()) {
            WriteLog(QStringLiteral("Delete Tender --> FileName [%1] skipped").arg(fileName));
        }
    }
    for (const TndIDTreeNode* child : node->Children())
        removeTenderFiles(child);
}

void TProjectManagerData::removeToTrash(const QString& path)
{
    if (RemoveToTrash(path) == TrashRemoval::Failed)
        m_notRemoved.append(QDir::toNativeSeparators(path));
}

void TProjectManagerData::beforeDeleteRecord(TndDataRecord* record, bool& allow)
{
    Q_UNUSED(allow);
    const QString name = listText(*record, "BackupFolder");
    const QString folder = ListFilePath(backupRootPath(), name);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    // To the trash; where there is none, the backups are kept in the
    // recycle backup folder rather than lost.
    if (MoveToTrash(folder))
        return;
    const QString recycled = recycleBackupPath() + name;
    QDir().mkpath(recycleBackupPath());
    if (QFileInfo::exists(recycled))
        DeleteFileOrFolder(recycled);
    if (!QDir().rename(folder, recycled) && !(CopyFileOrFolder(folder, recycled) && DeleteFileOrFolder(folder)))
        m_notRemoved.append(QDir::toNativeSeparators(folder));
}

// ---- exports and backups -----------------------------------------------------------

QString TProjectManagerData::ExportTenderFileName(const QString& name, const QDateTime& time, int number)
{
    QString suffix = QLatin1Char('[') + time.toString(QStringLiteral("yyyy-MM-dd hh,mm,ss")) + QLatin1Char(']');
    if (number > 1)
        suffix += QStringLiteral("(%1)").arg(number);
    return SafeFileNameWithSuffix(name, suffix + QStringLiteral(".mtf"));
}

QString TProjectManagerData::ExportTender(int id)
{
    const std::optional<TTenderListRow> row = GetRow(id);
    if (!row)
        return {};
    const QString tenderFile = tenderFilePath(*row);
    if (tenderFile.isEmpty() || !QFileInfo(tenderFile).isFile())
        return {};
    QDir().mkpath(GetTenderBackupPath());
    const QString target = reserveExportTarget(row->Name, QDateTime::currentDateTime());
    // The reserved name holds an empty file until the copy replaces it.
    const auto dropReservation = [&target] {
        if (QFileInfo(target).size() == 0)
            QFile::remove(target);
    };
    try {
        exportTo(*row, target);
    } catch (...) {
        dropReservation();
        throw;
    }
    // The caller is about to replace the tender: without a copy it has to stop.
    if (QFileInfo(target).size() == 0) {
        dropReservation();
        throw EQmError(
            QStringLiteral("无法备份标段[%1]！").arg(row->Name), QStringLiteral("no copy at %1").arg(target));
    }
    // A backup now, the user's to keep.
    TTempOwner::Release(target);
    return target;
}

QString TProjectManagerData::reserveExportTarget(const QString& name, const QDateTime& time)
{
    // Names have a resolution of one second: a second copy within it, from
    // this run or another one, gets a number. The name is taken by creating
    // it, which fails when it exists: two runs can never both take it.
    for (int number = 1;; ++number) {
        const QString target = GetTenderBackupPath() + ExportTenderFileName(name, time, number);
        // Claimed before it is made: an empty file left by a kill would tell
        // the user of a backup that is not there, so the next start removes it.
        TTempOwner::Claim(target);
        QFile reservation(target);
        if (reservation.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return target;
        TTempOwner::Release(target); // another copy's name, not ours to remove
        const QFileInfo taken(target);
        if (!taken.exists() && !taken.isSymLink())
            throw EQmError(
                QStringLiteral("无法写入文件[%1]！").arg(QDir::toNativeSeparators(target)), reservation.errorString());
    }
}

QString TProjectManagerData::GetBackupFolder(int id)
{
    TndDataRecord* record = FindRecord(id);
    if (!record)
        return {};
    const QString folder = ListFilePath(backupRootPath(), listText(*record, "BackupFolder"));
    if (folder.isEmpty())
        return makeBackupFolder(*record);
    QDir().mkpath(folder);
    return folder + QLatin1Char('/');
}

QString TProjectManagerData::makeBackupFolder(TndDataRecord& record)
{
    const QString name = MakeGuidFileName(backupRootPath()).mid(backupRootPath().size());
    const QString folder = backupRootPath() + name;
    if (QFileInfo(folder).isFile())
        QFile::remove(folder);
    if (!QDir().mkpath(folder))
        throw EQmError(QStringLiteral("无法创建文件夹[%1]！").arg(QDir::toNativeSeparators(folder)));

    QStringList ancestors;
    for (const TndIDTreeNode* node = m_tree->FindNode(listInt(record, "ID")); node && node->Parent();) {
        node = node->Parent();
        if (node->GetRecord())
            ancestors.prepend(listText(*node->GetRecord(), "Name"));
    }
    writeTextFile(folder + QStringLiteral("/说明.txt"),
        { QStringLiteral("项目备份文件夹"), QStringLiteral("项目名称：%1").arg(listText(record, "Name")),
            QStringLiteral("所属项目：%1").arg(ancestors.join(QStringLiteral("--"))),
            QStringLiteral("创建时间：%1")
                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))) });

    setListValue(record, "BackupFolder", name);
    Save();
    return folder + QLatin1Char('/');
}

void TProjectManagerData::BackupTenderOnOpen(int id)
{
    backupTender(id, true);
}

void TProjectManagerData::BackupTenderAfterSave(int id)
{
    try {
        backupTender(id, false);
    } catch (const EQmError& error) {
        WriteLog(QStringLiteral("Backup Tender --> Error: %1 %2").arg(error.userMessage(), error.detail()));
        ShowWarning(QStringLiteral("标段已保存，但未能写入备份：%1").arg(error.userMessage()));
    }
}

void TProjectManagerData::backupTender(int id, bool onOpen)
{
    const std::optional<TTenderListRow> row = GetRow(id);
    if (!row)
        return;
    // Without its tender file a copy would only replace a good backup by an
    // empty one.
    const QString tenderFile = tenderFilePath(*row);
    if (tenderFile.isEmpty() || !QFileInfo(tenderFile).isFile())
        return;
    TBackupManager manager;
    manager.SetFolder(GetBackupFolder(id));
    if (onOpen && manager.HasOpenBackupToday())
        return;
    // The export replaces the slot's file only once the new copy is complete.
    exportTo(*row, onOpen ? manager.GetNextOpenBackup() : manager.GetNextSaveBackup());
}
