/*
 * Charges the growth of SQLite's temporary files to a budget, through a VFS layer in front of
 * SQLite's default one. VfsName() registers the layer once; openFile() then wraps temporary files
 * in a TempFile and leaves others to the default layer. While a Counting lives, t_counting points
 * to its budget, and tempWrite() asks take() before a file grows. A refusal reaches the engine as
 * SQLITE_FULL and stays recorded in m_passed, which tells a spent budget from a full disk.
 */
#include "platform/SqlTempBudget.h"

#include <algorithm>
#include <cstring>
#include <sqlite3.h>
#include <utility>

namespace
{

// One per thread, so a budget is charged only for writes on the thread that holds its Counting.
// While null, writes go uncounted.
thread_local SqlTempBudget* t_counting = nullptr;

// The files SQLite makes for a while and deletes on closing.
constexpr int kTemporaryFiles
    = SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_SUBJOURNAL;

sqlite3_vfs* g_base = nullptr; // SQLite's own layer, which does the work

// A temporary file: ours in front, SQLite's own file right behind it.
struct TempFile {
    // Must stay the first member: SQLite holds a pointer to it, which temp() casts back to the
    // whole TempFile.
    sqlite3_file file;
    sqlite3_file* base;
    sqlite3_int64 reached; // the size the file has grown to, never less
};

// Rounded up to a multiple of 8 to align the base file behind it: a size of 20 would give 27 / 8 *
// 8 = 24.
constexpr int kTempFileHeader = int((sizeof(TempFile) + 7) / 8 * 8);

TempFile& temp(sqlite3_file* file)
{
    return *reinterpret_cast<TempFile*>(file);
}

sqlite3_file* base(sqlite3_file* file)
{
    return temp(file).base;
}

// Only growth past reached is charged: with reached at 4096, writing 4096 bytes at offset 4096
// takes 4096, and writing them again takes nothing. Growth while no budget counts still raises
// reached, so it is not charged later.
int tempWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    TempFile& t = temp(file);
    const sqlite3_int64 end = offset + amount;
    if (end > t.reached && t_counting && !t_counting->take(end - t.reached))
        return SQLITE_FULL;
    const int rc = t.base->pMethods->xWrite(t.base, data, amount, offset);
    if (rc == SQLITE_OK && end > t.reached)
        t.reached = end;
    return rc;
}

int tempClose(sqlite3_file* file)
{
    return base(file)->pMethods->xClose(base(file));
}
int tempRead(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset)
{
    return base(file)->pMethods->xRead(base(file), data, amount, offset);
}
// reached stays as it was: shrinking gives nothing back to the budget, and growing again to the
// old size costs nothing.
int tempTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    return base(file)->pMethods->xTruncate(base(file), size);
}
int tempSync(sqlite3_file* file, int flags)
{
    return base(file)->pMethods->xSync(base(file), flags);
}
int tempFileSize(sqlite3_file* file, sqlite3_int64* size)
{
    return base(file)->pMethods->xFileSize(base(file), size);
}
int tempLock(sqlite3_file* file, int level)
{
    return base(file)->pMethods->xLock(base(file), level);
}
int tempUnlock(sqlite3_file* file, int level)
{
    return base(file)->pMethods->xUnlock(base(file), level);
}
int tempCheckReservedLock(sqlite3_file* file, int* reserved)
{
    return base(file)->pMethods->xCheckReservedLock(base(file), reserved);
}
int tempFileControl(sqlite3_file* file, int op, void* arg)
{
    return base(file)->pMethods->xFileControl(base(file), op, arg);
}
int tempSectorSize(sqlite3_file* file)
{
    return base(file)->pMethods->xSectorSize(base(file));
}
int tempDeviceCharacteristics(sqlite3_file* file)
{
    return base(file)->pMethods->xDeviceCharacteristics(base(file));
}

// Version 1: temporary files are neither shared (WAL) nor mapped.
const sqlite3_io_methods kTempMethods = { 1, tempClose, tempRead, tempWrite, tempTruncate, tempSync, tempFileSize,
    tempLock, tempUnlock, tempCheckReservedLock, tempFileControl, tempSectorSize, tempDeviceCharacteristics, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr };

int openFile(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    if ((flags & kTemporaryFiles) == 0) // SQLite's own file, as if we were not here
        return g_base->xOpen(g_base, name, file, flags, outFlags);
    TempFile& t = temp(file);
    t.file.pMethods = nullptr;
    t.base = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kTempFileHeader);
    // Cleared so that the test after xOpen finds null unless the base layer has set its methods.
    std::memset(t.base, 0, size_t(g_base->szOsFile));
    t.reached = 0;
    const int rc = g_base->xOpen(g_base, name, t.base, flags, outFlags);
    // SQLite closes a file whose methods are set, also after a failed open.
    if (t.base->pMethods)
        t.file.pMethods = &kTempMethods;
    return rc;
}

// This and the functions below pass g_base on in place of the layer, as the base functions expect
// their own sqlite3_vfs with its pAppData.
int deleteFile(sqlite3_vfs*, const char* name, int syncDir)
{
    return g_base->xDelete(g_base, name, syncDir);
}
int accessFile(sqlite3_vfs*, const char* name, int flags, int* result)
{
    return g_base->xAccess(g_base, name, flags, result);
}
int fullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return g_base->xFullPathname(g_base, name, size, out);
}
void* dlOpen(sqlite3_vfs*, const char* name)
{
    return g_base->xDlOpen(g_base, name);
}
void dlError(sqlite3_vfs*, int size, char* message)
{
    g_base->xDlError(g_base, size, message);
}
void (*dlSym(sqlite3_vfs*, void* handle, const char* symbol))(void)
{
    return g_base->xDlSym(g_base, handle, symbol);
}
void dlClose(sqlite3_vfs*, void* handle)
{
    g_base->xDlClose(g_base, handle);
}
int randomness(sqlite3_vfs*, int size, char* out)
{
    return g_base->xRandomness(g_base, size, out);
}
int sleepFor(sqlite3_vfs*, int microseconds)
{
    return g_base->xSleep(g_base, microseconds);
}
int currentTime(sqlite3_vfs*, double* now)
{
    return g_base->xCurrentTime(g_base, now);
}
int lastError(sqlite3_vfs*, int size, char* message)
{
    return g_base->xGetLastError(g_base, size, message);
}
int currentTimeInt64(sqlite3_vfs*, sqlite3_int64* now)
{
    return g_base->xCurrentTimeInt64(g_base, now);
}
int setSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call)
{
    return g_base->xSetSystemCall(g_base, name, call);
}
sqlite3_syscall_ptr getSystemCall(sqlite3_vfs*, const char* name)
{
    return g_base->xGetSystemCall(g_base, name);
}
const char* nextSystemCall(sqlite3_vfs*, const char* name)
{
    return g_base->xNextSystemCall(g_base, name);
}

const char* registerLayer()
{
    static sqlite3_vfs layer {};
    if (sqlite3_initialize() != SQLITE_OK || (g_base = sqlite3_vfs_find(nullptr)) == nullptr)
        return nullptr;
    // Version 3 is the newest whose methods are filled in below; a higher number would promise
    // fields that are left null.
    layer.iVersion = std::min(g_base->iVersion, 3);
    // SQLite allocates this many bytes for a file: the header and the base file behind it, for
    // example 24 + 120 = 144.
    layer.szOsFile = std::max(g_base->szOsFile, kTempFileHeader + g_base->szOsFile);
    layer.mxPathname = g_base->mxPathname;
    layer.zName = "qumetra-temp-budget";
    layer.xOpen = openFile;
    layer.xDelete = deleteFile;
    layer.xAccess = accessFile;
    layer.xFullPathname = fullPathname;
    layer.xDlOpen = dlOpen;
    layer.xDlError = dlError;
    layer.xDlSym = dlSym;
    layer.xDlClose = dlClose;
    layer.xRandomness = randomness;
    layer.xSleep = sleepFor;
    layer.xCurrentTime = currentTime;
    layer.xGetLastError = lastError;
    if (layer.iVersion >= 2)
        layer.xCurrentTimeInt64 = currentTimeInt64;
    if (layer.iVersion >= 3) {
        layer.xSetSystemCall = setSystemCall;
        layer.xGetSystemCall = getSystemCall;
        layer.xNextSystemCall = nextSystemCall;
    }
    // The 0 leaves SQLite's default layer the default, so a connection must name this one to pass
    // through it.
    return sqlite3_vfs_register(&layer, 0) == SQLITE_OK ? layer.zName : nullptr;
}

} // namespace

// One refusal makes all later ones follow: with 100 allowed and 90 used, 20 is refused, and then 5
// as well. Comparing with what is left avoids an overflow in the sum.
bool SqlTempBudget::take(qint64 bytes)
{
    if (m_passed || bytes > m_maxBytes - m_usedBytes) {
        m_passed = true;
        return false;
    }
    m_usedBytes += bytes;
    return true;
}

// Remembers the budget counted before, so a nested Counting hands back to the outer one. It must
// end on the thread it began on, the innermost first.
SqlTempBudget::Counting::Counting(SqlTempBudget& budget)
    : m_previous(std::exchange(t_counting, &budget))
{
}

SqlTempBudget::Counting::~Counting()
{
    t_counting = m_previous;
}

const char* SqlTempBudget::VfsName()
{
    // The static runs the registration once, even when threads arrive together; a null from a
    // failure is kept too and not tried again.
    static const char* const name = registerLayer();
    return name;
}
