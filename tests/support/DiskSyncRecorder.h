#pragma once

#include "platform/DurableFile.h"

#include <QFileInfo>
#include <QStringList>

// Records every path flushed to the disk (SyncFileToDisk, SyncFolderToDisk)
// while it lives.
class DiskSyncRecorder
{
public:
    DiskSyncRecorder()
    {
        SetDiskSyncObserver([this](const QString& path) { m_synced << QFileInfo(path).absoluteFilePath(); });
    }
    ~DiskSyncRecorder() { SetDiskSyncObserver({}); }
    DiskSyncRecorder(const DiskSyncRecorder&) = delete;
    DiskSyncRecorder& operator=(const DiskSyncRecorder&) = delete;

    const QStringList& synced() const { return m_synced; }
    // The file written beside target (in its folder, under another name) was
    // flushed, and target's folder after it took target's place.
    bool replacedDurably(const QString& target) const
    {
        const QFileInfo info(target);
        bool sideFlushed = false;
        for (const QString& path : m_synced)
            sideFlushed = sideFlushed
                || (path != info.absoluteFilePath() && QFileInfo(path).absolutePath() == info.absolutePath());
        return sideFlushed && m_synced.contains(info.absolutePath());
    }

private:
    QStringList m_synced;
};
