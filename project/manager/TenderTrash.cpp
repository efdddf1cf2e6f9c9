#include "project/manager/TenderTrash.h"

#include "project/util/UtilityLib.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <unistd.h>

namespace
{

// The path itself when it exists, else its nearest existing ancestor; empty
// when none exists.
QString nearestExisting(const QString& path)
{
    QString existing = QFileInfo(path).absoluteFilePath();
    while (!QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).absolutePath();
        if (parent == existing)
            return {};
        existing = parent;
    }
    return existing;
}

// A folder that exists and can be written, or could be made below the
// nearest folder that exists.
bool usableFolder(const QString& folder)
{
    const QFileInfo info(nearestExisting(folder));
    return info.exists() && info.isDir() && info.isWritable();
}

// The user's own trash, in the data folder ($XDG_DATA_HOME/Trash); empty
// when there is no data folder.
QString homeTrashFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : data + QStringLiteral("/Trash");
}

bool homeTrashUsable()
{
    const QString trash = homeTrashFolder();
    return !trash.isEmpty() && usableFolder(trash);
}

// The trash of another file system: $topdir/.Trash/$uid or $topdir/.Trash-$uid.
bool mountTrashUsable(const QStorageInfo& storage)
{
    const QString top = storage.rootPath();
    const QString uid = QString::number(getuid());
    const QString shared = top + QStringLiteral("/.Trash/") + uid;
    if (QFileInfo(shared).isDir())
        return usableFolder(shared);
    return usableFolder(top + QStringLiteral("/.Trash-") + uid);
}

} // namespace

bool TrashAvailableFor(const QString& path)
{
    // As QFile::moveToTrash chooses: a file outside the home's file system
    // goes to its own file system's trash where one can be had, else to the
    // user's trash, which a rename reaches only on the same file system.
    // Where the file systems cannot be told (no mount table, as in a bare
    // chroot) every path counts as on the home's, as it does for Qt.
    const QStorageInfo storage(QFileInfo(path).absolutePath());
    if (storage != QStorageInfo(QDir::home()) && mountTrashUsable(storage))
        return true;
    return storage == QStorageInfo(nearestExisting(homeTrashFolder())) && homeTrashUsable();
}

bool MoveToTrash(const QString& path)
{
    if (!TrashAvailableFor(path))
        return false;
    // Qt makes the user's trash only inside an existing data folder; a
    // fresh account may not have one yet.
    if (homeTrashUsable())
        QDir().mkpath(QFileInfo(homeTrashFolder()).absolutePath());
    QString inTrash;
    if (!QFile::moveToTrash(path, &inTrash))
        return false;
    if (!QDir::isRelativePath(inTrash))
        return true;
    // Finding no trash, Qt moves the file into "files" of the working folder
    // and calls that success: it goes back where it was.
    QDir().rename(inTrash, path);
    QFile::remove(QStringLiteral("info/") + QFileInfo(inTrash).fileName() + QStringLiteral(".trashinfo"));
    return false;
}

TrashRemoval RemoveToTrash(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return TrashRemoval::Missing;
    if (MoveToTrash(path))
        return TrashRemoval::Trashed;
    if (TrashAvailableFor(path))
        return TrashRemoval::Failed;
    return DeleteFileOrFolder(path) ? TrashRemoval::Deleted : TrashRemoval::Failed;
}
