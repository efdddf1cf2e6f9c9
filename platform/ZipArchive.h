#pragma once

#include "platform/QmError.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct zip;
struct zip_file;

// Zip archives over libzip: reading entries, writing new archives, and the two
// operations the program builds on them, packing a folder and extracting an
// archive safely. Entry names are written in UTF-8; names read from archives
// made elsewhere are taken as UTF-8 when they are valid UTF-8, else as GBK.

QM_DECLARE_ERROR(EZipError, EQmError);

struct ZipEntry {
    qint64 index = 0;
    QString name; // as stored
    bool isDirectory = false;
    bool isSymlink = false;
    qint64 size = 0;
    qint64 compressedSize = 0; // as stored in the archive
};

class ZipReader
{
public:
    // Opens an existing archive with libzip's consistency checks; a missing,
    // truncated or otherwise damaged archive raises EZipError.
    explicit ZipReader(const QString& path);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    const QList<ZipEntry>& entries() const { return m_entries; }
    QByteArray read(const ZipEntry& entry) const;
    // Streams an entry into a file, replacing it; checks size and checksum
    // and stops as soon as the entry yields more than its stored size.
    void extractTo(const ZipEntry& entry, const QString& filePath) const;
    // Reads every entry through, so that a damaged body or checksum shows.
    void verify() const;
    // Reads one entry through, without keeping its bytes.
    void verify(const ZipEntry& entry) const;
    // The entry holds exactly the bytes of the file. A damaged entry or an
    // unreadable file counts as different.
    bool holdsSameBytes(const ZipEntry& entry, const QString& filePath) const;

private:
    friend class ZipWriter;
    friend class ZipEntryStream;
    template <class Sink> void readInto(const ZipEntry& entry, Sink&& sink) const;
    [[noreturn]] void failEntry(const ZipEntry& entry, const QString& detail) const;

    QString m_path;
    zip* m_zip = nullptr;
    QList<ZipEntry> m_entries;
};

// One entry read as a stream, for a reader that takes it a block at a time
// (an XML reader) instead of holding all of it. The checks of read() hold:
// an entry that yields more or fewer bytes than its stored size, or fails
// its checksum, ends the stream early, and ThrowIfFailed raises the EZipError.
class ZipEntryStream : public QIODevice
{
public:
    // Opens the entry for reading; raises EZipError when it cannot.
    ZipEntryStream(const ZipReader& reader, const ZipEntry& entry);
    ~ZipEntryStream() override;

    bool isSequential() const override { return true; }
    // The unpacked bytes handed out so far, for a reader's progress.
    qint64 BytesRead() const { return m_total; }
    // Raises the EZipError of a damaged entry met while reading.
    void ThrowIfFailed() const;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 fail(const QString& detail);

    const ZipReader& m_reader;
    ZipEntry m_entry;
    zip_file* m_file = nullptr;
    qint64 m_total = 0;
    QString m_failure;
};

class ZipWriter
{
public:
    // A new archive at path; nothing is written before close(). An existing
    // file there is replaced at close().
    explicit ZipWriter(const QString& path);
    // Discards the archive unless close() succeeded.
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    void addDirectory(const QString& name);
    // The file is read at close().
    void addFile(const QString& name, const QString& sourcePath);
    void addData(const QString& name, const QByteArray& data);
    // The entry of another archive, copied as it is compressed there; the
    // reader must stay open until close().
    void addEntryOf(const QString& name, const ZipReader& reader, const ZipEntry& entry);
    // The archive's comment, written at close().
    void setComment(const QByteArray& comment);
    void close();

private:
    [[noreturn]] void fail(const QString& detail) const;

    QString m_path;
    zip* m_zip = nullptr;
    QList<QByteArray> m_buffers; // kept alive until close()
};

// The relative path an entry name stands for, with "\" taken as "/" and "."
// segments dropped; nullopt for an absolute path, a drive letter or a ".."
// segment. An empty result is the folder itself.
std::optional<QString> safeZipEntryPath(const QString& name);

// Writes every file and folder below folder, with paths relative to it, into
// a new archive at zipPath and returns the entry names written (folders end
// with "/"). Symbolic links to folders are not followed. With an earlier
// archive given (the one the folder was unpacked from), a file that is byte
// for byte its entry of the same name is copied from it without compressing
// it again; an earlier archive that does not open is not used.
QStringList zipFolder(const QString& folder, const QString& zipPath, const QString& earlierArchive = {});

// How much an extraction may write. An archive may unpack to at most
// `ratio` bytes per byte of the archive file, never less than floorBytes (so
// that small archives of well-compressed files still open) and never more
// than ceilingBytes, and may hold at most maxEntries entries.
struct ZipExtractLimits {
    qint64 ratio = 100;
    qint64 floorBytes = qint64(64) << 20;
    qint64 ceilingBytes = qint64(8) << 30;
    int maxEntries = 10000;

    // The bytes an archive of that size may unpack to.
    qint64 budgetFor(qint64 archiveSize) const;
};

// Which entries an extraction writes; an entry it refuses (by its relative
// path, folders ending with "/") is left out and reported to the caller.
using ZipEntryFilter = std::function<bool(const QString& relativePath)>;

struct ZipExtractOptions {
    ZipEntryFilter filter; // none: every entry
    ZipExtractLimits limits;
};

// Extracts the entries into folder (created when missing), recreating stored
// folders and overwriting existing files, and returns the names of the
// entries the filter left out. Every entry is checked before anything is
// written: an archive holding an unsafe name, a symbolic link, the same path
// twice, more entries than the limits allow or entries that add up to more
// than its budget is refused whole; an entry that inflates to more than its
// stored size is stopped as soon as it does. The entries are extracted into a
// side folder first and moved in only when all of them read back intact, so a
// damaged archive raises EZipError and leaves folder as it was. A lack of
// disk space or of permission raises EFileAccessError instead.
QStringList extractZip(const QString& zipPath, const QString& folder, const ZipExtractOptions& options = {});
