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

// A folder that exists and can be written, or could be made below the
// nearest folder that exists.
bool usableFolder(const QString& folder)
{
    QString existing = QFileInfo(folder).absoluteFilePath();
    while (!QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).absolutePath();
        if (parent == existing)
            return false;
        existing = parent;
    }
    const QFileInfo info(existing);
    return info.isDir() && info.isWritable();
}

// The user's own trash, in the data folder ($XDG_DATA_HOME/Trash).
bool homeTrashUsable()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return !data.isEmpty() && usableFolder(data + QStringLiteral("/Trash"));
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
    const QStorageInfo storage(QFileInfo(path).absolutePath());
    if (!storage.isValid())
        return false;
    if (storage == QStorageInfo(QDir::home()))
        return homeTrashUsable();
    return mountTrashUsable(storage);
}

TrashRemoval RemoveToTrash(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return TrashRemoval::Missing;
    QString inTrash;
    if (QFile::moveToTrash(path, &inTrash))
        return TrashRemoval::Trashed;
    if (TrashAvailableFor(path))
        return TrashRemoval::Failed;
    return DeleteFileOrFolder(path) ? TrashRemoval::Deleted : TrashRemoval::Failed;
}
