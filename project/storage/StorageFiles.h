#pragma once

// File handling shared by the database connections: the private folder of
// deciphered working copies, temporary files that clean up after themselves,
// and replacing a file in one step.

#include <QString>
#include <QTemporaryDir>

#include <memory>

// The folder for deciphered working copies: the program's temporary folder +
// "private-<user id>/", created on demand with access for its owner only
// (0700). A folder of that name that is no directory or belongs to another
// user raises EQmError; one of ours with looser rights is tightened.
QString privateTempPath();

// A free name in privateTempPath(): 8 random characters, a dot and 3 random
// characters (never ".mdb" or ".ldb"), claimed for this instance
// (TTempOwner) so that a crash leaves it to the next start to remove.
QString makePrivateTempFileName();

// A new folder of its own in the program's temporary folder, named prefix +
// "-" + 6 random characters, for its owner only (0700) and claimed for this
// instance (TTempOwner), so that a crash leaves it to the next start to
// remove; it goes with its content when the object goes. nullptr when it
// cannot be made.
std::unique_ptr<QTemporaryDir> makeClaimedTempFolder(const QString& prefix);

// Gives a file access for its owner only (0600). Failures are ignored: the
// private folder already keeps others out.
void restrictToOwner(const QString& path);
// Creates path as an empty file for its owner only (0600) when it does not
// exist. A writer that keeps the mode of the file it replaces (SQLite,
// libzip, QSaveFile) then never leaves a plain copy readable by others, not
// even until restrictToOwner runs. Failures are ignored, as there.
void createOwnerOnly(const QString& path);

// A free name beside `file`, in the same folder: file + "." + 8 random
// characters + ".tmp", claimed for this instance (TTempOwner).
QString makeSideFileName(const QString& file);

// Whether a replaced file must be on the disk when the call returns. A file
// users keep (a tender file) is Durable: the new file is synced before it
// takes the old one's place and its folder after, so a power cut leaves the
// old file or the new one, never neither. Scratch files of a working folder
// are not synced.
enum class FileDurability { Scratch, Durable };

// Puts source in the place of target in one step: a rename when both sit on
// one file system, otherwise a copy beside the target that is then renamed
// over it. An existing target's permissions are kept. Raises EQmError when
// the target could not be replaced (EFileAccessError for a lack of space or
// permission); the target is then unchanged.
void replaceFile(const QString& source, const QString& target, FileDurability durability = FileDurability::Scratch);

// Copies source to target (replacing it through replaceFile). Raises EQmError.
void copyFileReplacing(
    const QString& source, const QString& target, FileDurability durability = FileDurability::Scratch);

// Writes 16 bytes at offset 0 of an existing file, in place. Raises EQmError.
// Only for files no database connection holds.
void writeFileSignature(const QString& path, const char (&signature)[16]);

// Deletes a temporary file when it leaves scope, unless released.
class TempFileGuard
{
public:
    explicit TempFileGuard(QString path = {})
        : m_path(std::move(path))
    {
    }
    ~TempFileGuard() { remove(); }
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;

    const QString& path() const { return m_path; }
    void reset(QString path)
    {
        remove();
        m_path = std::move(path);
    }
    // Deletes the file now (and any SQLite journal beside it).
    void remove();
    // Keeps the file; returns its path.
    QString release() { return std::exchange(m_path, QString()); }

private:
    QString m_path;
};
