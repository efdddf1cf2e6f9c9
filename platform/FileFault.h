#pragma once

#include "platform/QmError.h"

#include <QString>
#include <exception>
#include <optional>

// Failures of file operations whose cause lies with the machine rather than
// with a file's content: the disk (or the user's quota, or a size limit) is
// full, or the user may not write or read there. Such a failure must never be
// reported as a damaged file: the file is sound, and the user has to free
// space or fix rights, not throw the file away.

enum class FileFault { NoSpace, NoPermission };

// The fault an errno value names (ENOSPC, EDQUOT, EFBIG; EACCES, EPERM,
// EROFS); nullopt for every other cause.
std::optional<FileFault> fileFaultOfErrno(int error);

// A file operation that failed for want of space or of permission. The
// message names the cause and the path and says that the data is not damaged.
class EFileAccessError : public EQmError
{
public:
    EFileAccessError(FileFault fault, const QString& path, const QString& detail = {});

    FileFault fault() const { return m_fault; }
    const QString& path() const { return m_path; }

private:
    FileFault m_fault;
    QString m_path;
};

// Raises EFileAccessError when error (an errno value) names a lack of space
// or of permission; returns otherwise, so the caller raises its own error.
void raiseOnFileFault(int error, const QString& path, const QString& detail = {});

// The lack of space or permission behind a failure: an EFileAccessError, an
// ESqlError of a full disk or a refused write, or either of them nested
// (std::throw_with_nested) below the error that was caught. The result is an
// EFileAccessError to raise in its place; nullopt when the failure has
// another cause.
std::optional<EFileAccessError> findFileFault(const std::exception& error);
