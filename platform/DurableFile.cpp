/*
 * Forces files and folders to disk with fsync and replaces a file by renaming a synced one over
 * it. Failures come back as errno values, 0 meaning success; the observer hears of successful
 * syncs only.
 */
#include "platform/DurableFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace
{

std::function<void(const QString&)>& observer()
{
    static std::function<void(const QString&)> watching;
    return watching;
}

int syncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int result = ::fsync(fd);
    // Saved before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (result != 0)
        return error;
    if (observer())
        observer()(path);
    return 0;
}

} // namespace

int SyncFileToDisk(const QString& path)
{
    return syncPath(path, O_RDONLY);
}

void SyncFolderToDisk(const QString& folder)
{
    syncPath(folder, O_RDONLY | O_DIRECTORY);
}

int SyncAndRename(const QString& source, const QString& target)
{
    // Synced first, so the target name can't come to point at contents not yet on disk. The folder
    // sync afterwards makes the rename itself durable.
    if (const int error = SyncFileToDisk(source))
        return error;
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0)
        return errno;
    SyncFolderToDisk(QFileInfo(target).absolutePath());
    return 0;
}

void SetDiskSyncObserver(std::function<void(const QString& path)> watching)
{
    observer() = std::move(watching);
}
