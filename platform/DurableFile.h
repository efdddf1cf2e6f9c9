#pragma once

// Putting a finished file in the place of another so that a power cut leaves
// the old file or the new one, never neither and never a file of zeros: the
// new file's data is flushed to the disk before the rename, the folder's
// entry after it. Every file users keep (tender files, report templates,
// workbooks, PDF files) is replaced this way.

#include <QString>
#include <functional>

// Flushes a file's data to the disk; 0, or the errno of the failing call.
int SyncFileToDisk(const QString& path);

// Flushes a folder's entries (a rename into it) to the disk. A file system
// that cannot sync folders has nothing to flush; that is no failure.
void SyncFolderToDisk(const QString& folder);

// Syncs source, renames it over target (both on one file system) and syncs
// target's folder. 0, or the errno of the failing call; target is then as it
// was.
int SyncAndRename(const QString& source, const QString& target);

// Tests watch the flushes here: the observer is told every path flushed.
void SetDiskSyncObserver(std::function<void(const QString& path)> observer);
