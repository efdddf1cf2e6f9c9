/*
 * Sorts failures into lack of space, lack of permission and everything else. raiseOnFileFault does
 * so right at a failing call, from its errno; findFileFault does so later, from a caught
 * exception. Both rest on the errno table in fileFaultOfErrno, so a new errno value belongs there.
 */
#include "platform/FileFault.h"

#include "platform/SqlDatabase.h"

#include <cerrno>
#include <cstring>
#include <sqlite3.h>

namespace
{

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString messageFor(FileFault fault, const QString& path)
{
    switch (fault) {
    case FileFault::NoSpace:
        return QStringLiteral("磁盘空间不足，无法写入“%1”。\n文件本身没有损坏，请腾出磁盘空间后重试。").arg(path);
    case FileFault::NoPermission:
        return QStringLiteral("没有权限访问“%1”。\n文件本身没有损坏，请检查该文件及其文件夹的权限后重试。").arg(path);
    }
    return path;
}

// The fault an SQLite failure stands for: a full disk, or an I/O, open or
// write refusal whose system error is one of ours.
std::optional<FileFault> sqlFileFault(const ESqlError& error)
{
    // The low byte is SQLite's primary code and the rest refines it: SQLITE_IOERR_WRITE is 778,
    // and 778 & 0xff is 10, SQLITE_IOERR.
    switch (error.resultCode() & 0xff) {
    case SQLITE_FULL:
        return FileFault::NoSpace;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return fileFaultOfErrno(error.systemErrno());
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<FileFault> fileFaultOfErrno(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return FileFault::NoSpace;
    case EACCES:
    case EPERM:
    case EROFS:
        return FileFault::NoPermission;
    default:
        return std::nullopt;
    }
}

EFileAccessError::EFileAccessError(FileFault fault, const QString& path, const QString& detail)
    : EQmError(messageFor(fault, path), detail)
    , m_fault(fault)
    , m_path(path)
{
}

void raiseOnFileFault(int error, const QString& path, const QString& detail)
{
    if (const std::optional<FileFault> fault = fileFaultOfErrno(error))
        throw EFileAccessError(*fault, path, detail.isEmpty() ? systemText(error) : detail);
}

std::optional<EFileAccessError> findFileFault(const std::exception& error)
{
    // The outermost match wins. An SQL error with another cause does not end the search; what is
    // nested below it is still looked at.
    if (const auto* access = dynamic_cast<const EFileAccessError*>(&error))
        return *access;
    if (const auto* sql = dynamic_cast<const ESqlError*>(&error)) {
        if (const std::optional<FileFault> fault = sqlFileFault(*sql))
            return EFileAccessError(*fault, sql->path(), sql->detail());
    }
    try {
        // Does nothing when no exception is nested, and the search then ends with nullopt.
        std::rethrow_if_nested(error);
    } catch (const std::exception& nested) {
        return findFileFault(nested);
    } catch (...) {
    }
    return std::nullopt;
}
