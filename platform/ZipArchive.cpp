/*
 * Reads, writes, packs and unpacks zip archives through libzip, turning its failures into
 * exceptions. ZipReader lists the entries once on opening; its methods that need content go
 * through readInto, which checks size and checksum, while ZipEntryStream makes the same checks for
 * a caller that reads piece by piece. ZipWriter only registers its sources, which libzip reads in
 * close, so the readers, files and buffers behind them must last until then. extractZip checks its
 * whole plan before it writes, fills a side folder and then moves the result into place.
 */
#include "platform/ZipArchive.h"

#include "platform/FileFault.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <zip.h>

namespace fs = std::filesystem;

namespace
{

QByteArray localPath(const QString& path)
{
    return QFile::encodeName(path);
}

fs::path toPath(const QString& path)
{
    return fs::path(localPath(path).toStdString());
}

// Takes the name as UTF-8 when its bytes are valid UTF-8 and as GB18030 otherwise; the archive's
// own encoding flag is not consulted.
QString decodeEntryName(const char* raw)
{
    const QByteArray bytes(raw);
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder does its work when the result is turned into a QString, so name has to be built
    // before hasError is asked.
    const QString name = utf8.decode(bytes);
    if (!utf8.hasError())
        return name;
    QStringDecoder gbk("GB18030");
    return gbk.decode(bytes);
}

QString libzipError(zip_t* archive)
{
    return QString::fromLocal8Bit(zip_strerror(archive));
}

QString libzipError(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // Copied before zip_error_fini, which frees text held by the error.
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

bool isSymlinkEntry(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    // Unix keeps the file mode in the upper 16 bits. A link's mode 0120777 masked with S_IFMT
    // leaves 0120000, which is S_IFLNK.
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A file or folder could not be written: a lack of space or permission is
// told as such, anything else as a failed write.
[[noreturn]] void failWrite(const QString& message, const QString& path, int error)
{
    raiseOnFileFault(error, path);
    throw EZipError(message, systemText(error));
}

void makeFolder(const QString& path)
{
    // Cleared first, so that a failure which sets no errno is not reported with the cause of an
    // earlier one.
    errno = 0;
    if (!QDir().mkpath(path))
        failWrite(QStringLiteral("无法创建文件夹“%1”").arg(path), path, errno);
}

// A file descriptor closed when it leaves scope.
class FileHandle
{
public:
    explicit FileHandle(int fd)
        : m_fd(fd)
    {
    }
    ~FileHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int fd() const { return m_fd; }
    // Closes now; the errno of a failed close, else 0.
    int close()
    {
        // The exchange leaves -1 behind, so the destructor does not close the same number again,
        // which by then may belong to another file.
        const int result = ::close(std::exchange(m_fd, -1));
        return result == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

void writeAll(int fd, const char* data, qint64 size, const QString& path)
{
    // write may take fewer bytes than asked for: if 40000 of 65536 go out, the next round offers
    // the other 25536. A call interrupted by a signal has written nothing and is made again.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            failWrite(QStringLiteral("无法写入文件“%1”").arg(path), path, errno);
        }
        data += written;
        size -= written;
    }
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// Moves everything below from into to, merging folders and replacing files.
// A folder never passes through a symbolic link that stands in to.
void moveInto(const QString& from, const QString& to)
{
    const QFileInfoList items
        = QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& item : items) {
        const QString target = to + QLatin1Char('/') + item.fileName();
        std::error_code error;
        // symlink_status reports a link as a link and not as what it points to. A target that does
        // not exist gives the status not_found, which passes both refusals below.
        const fs::file_status status = fs::symlink_status(toPath(target), error);
        if (item.isDir()) {
            if (fs::is_symlink(status) || (fs::exists(status) && !fs::is_directory(status)))
                throw EZipError(QStringLiteral("无法解压到“%1”：已有同名文件").arg(target));
            makeFolder(target);
            // Only files are moved. The emptied folders stay under from, where extractZip's
            // temporary folder takes them along when it is removed.
            moveInto(item.filePath(), target);
            continue;
        }
        // A rename cannot put a file in the place of a folder, so this is refused with a message
        // of its own.
        if (fs::is_directory(status))
            throw EZipError(QStringLiteral("无法解压到“%1”：已有同名文件夹").arg(target));
        // extractZip keeps its side folder inside the target folder, so the rename normally stays
        // on one file system, where it replaces an existing file in one step.
        fs::rename(toPath(item.filePath()), toPath(target), error);
        if (error)
            failWrite(QStringLiteral("无法写入文件“%1”").arg(target), target, error.value());
    }
}

} // namespace

// ---- ZipReader -------------------------------------------------------------

ZipReader::ZipReader(const QString& path)
    : m_path(path)
{
    int code = 0;
    // ZIP_CHECKCONS makes libzip compare the archive's headers with its directory while opening,
    // so an inconsistent archive fails here and not at some later entry.
    m_zip = zip_open(localPath(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!m_zip) {
        // A file that may not be read is no damaged file.
        errno = 0;
        // A plain open asks the system for the cause. If it succeeds, the trouble lies in the
        // content and the error for a damaged file follows.
        const int fd = ::open(localPath(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            raiseOnFileFault(errno, path, libzipError(code));
        else
            ::close(fd);
        throw EZipError(QStringLiteral("无法打开压缩文件“%1”，文件可能已损坏").arg(path), libzipError(code));
    }
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // The stored bytes are wanted unconverted, because decodeEntryName chooses the encoding.
        const char* raw = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (!raw || zip_stat_index(m_zip, zip_uint64_t(i), 0, &stat) != 0) {
            // The text is taken while the archive still exists. The discard has to happen here,
            // since a constructor that throws gets no destructor call.
            const QString detail = libzipError(m_zip);
            zip_discard(m_zip);
            m_zip = nullptr;
            throw EZipError(QStringLiteral("无法打开压缩文件“%1”，文件可能已损坏").arg(path), detail);
        }
        ZipEntry entry;
        entry.index = i;
        entry.name = decodeEntryName(raw);
        // Folded only to recognise folders: a name ending in a backslash counts as one too, while
        // entry.name keeps its own separators.
        const QString folded = QString(entry.name).replace(QLatin1Char('\\'), QLatin1Char('/'));
        entry.isDirectory = folded.endsWith(QLatin1Char('/'));
        entry.isSymlink = isSymlinkEntry(m_zip, zip_uint64_t(i));
        // A size libzip cannot tell becomes 0, so readInto refuses such an entry as soon as it
        // yields a byte.
        entry.size = (stat.valid & ZIP_STAT_SIZE) ? qint64(stat.size) : 0;
        entry.compressedSize = (stat.valid & ZIP_STAT_COMP_SIZE) ? qint64(stat.comp_size) : 0;
        m_entries.append(entry);
    }
}

ZipReader::~ZipReader()
{
    if (m_zip)
        zip_discard(m_zip);
}

void ZipReader::failEntry(const ZipEntry& entry, const QString& detail) const
{
    throw EZipError(QStringLiteral("压缩文件“%1”中的“%2”已损坏").arg(m_path, entry.name), detail);
}

// Pulls the entry through a 64 KiB buffer and hands each piece to sink, which may throw to stop
// early. The sink gets its data before the final checks on checksum and size, so a caller must
// discard what it collected when this raises.
template <class Sink> void ZipReader::readInto(const ZipEntry& entry, Sink&& sink) const
{
    // The entry is closed on every way out, also when the sink throws.
    struct EntryCloser {
        void operator()(zip_file_t* file) const { zip_fclose(file); }
    };
    std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen_index(m_zip, zip_uint64_t(entry.index), 0));
    if (!file)
        failEntry(entry, libzipError(m_zip));
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0)
            failEntry(entry, QString::fromLocal8Bit(zip_file_strerror(file.get())));
        if (n == 0)
            break;
        total += n;
        // An entry that inflates beyond its stored size is stopped here,
        // before the excess is written anywhere.
        if (total > entry.size)
            failEntry(entry, QStringLiteral("inflates beyond its stored size of %1 bytes").arg(entry.size));
        sink(buffer.constData(), qint64(n));
    }
    // Closed by hand because the result matters: it carries an error such as a checksum that does
    // not match. release keeps the deleter from closing the file again.
    const int closed = zip_fclose(file.release());
    if (closed != 0)
        failEntry(entry, libzipError(closed));
    // Only too few bytes can fail here, as too many were refused inside the loop.
    if (total != entry.size)
        failEntry(entry, QStringLiteral("size %1, expected %2").arg(total).arg(entry.size));
}

QByteArray ZipReader::read(const ZipEntry& entry) const
{
    QByteArray content;
    readInto(entry, [&](const char* data, qint64 n) { content.append(data, n); });
    return content;
}

// The entry is read from the archive the reader holds open, so the reader has to outlive the
// stream.
ZipEntryStream::ZipEntryStream(const ZipReader& reader, const ZipEntry& entry)
    : m_reader(reader)
    , m_entry(entry)
    , m_file(zip_fopen_index(reader.m_zip, zip_uint64_t(entry.index), 0))
{
    if (!m_file)
        reader.failEntry(entry, libzipError(reader.m_zip));
    // Unbuffered, so that QIODevice does not read ahead into a buffer of its own.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

ZipEntryStream::~ZipEntryStream()
{
    if (m_file)
        zip_fclose(m_file);
}

// A read can only return -1, which a consumer may take for an early end. Calling this after
// reading tells a damaged entry from a finished one. Checksum and total size are known only once
// the stream has been read to its end.
void ZipEntryStream::ThrowIfFailed() const
{
    if (!m_failure.isEmpty())
        m_reader.failEntry(m_entry, m_failure);
}

// Keeps the reason for ThrowIfFailed and closes the entry, after which further reads return -1.
qint64 ZipEntryStream::fail(const QString& detail)
{
    m_failure = detail;
    if (m_file)
        zip_fclose(m_file);
    m_file = nullptr;
    return -1;
}

qint64 ZipEntryStream::readData(char* data, qint64 maxSize)
{
    // No open file means either that the end was reached, which reads as 0, or that an earlier
    // read failed, which stays -1.
    if (!m_file)
        return m_failure.isEmpty() ? 0 : -1;
    const zip_int64_t n = zip_fread(m_file, data, zip_uint64_t(maxSize));
    if (n < 0)
        return fail(QString::fromLocal8Bit(zip_file_strerror(m_file)));
    m_total += n;
    // The piece that crosses the stored size is not reported as read: with 100 bytes stored and
    // 120 coming out, the caller gets -1 in its place.
    if (m_total > m_entry.size)
        return fail(QStringLiteral("inflates beyond its stored size of %1 bytes").arg(m_entry.size));
    if (n == 0) {
        // The end: the checksum, as libzip checks it on closing, and the size.
        const int closed = zip_fclose(m_file);
        // Cleared before fail can run, which would otherwise close the file a second time.
        m_file = nullptr;
        if (closed != 0)
            return fail(libzipError(closed));
        if (m_total != m_entry.size)
            return fail(QStringLiteral("size %1, expected %2").arg(m_total).arg(m_entry.size));
    }
    return qint64(n);
}

// An existing file is emptied first, and a failure midway leaves the part written so far.
// extractZip therefore extracts into its side folder, which is removed on failure.
void ZipReader::extractTo(const ZipEntry& entry, const QString& filePath) const
{
    // Plain system calls, so that the cause of a failed write is known.
    FileHandle out(::open(localPath(filePath).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (out.fd() < 0)
        failWrite(QStringLiteral("无法写入文件“%1”").arg(filePath), filePath, errno);
    readInto(entry, [&](const char* data, qint64 n) { writeAll(out.fd(), data, n, filePath); });
    // Some file systems report a failed write only on closing, so this result counts as much as
    // those of the writes.
    if (const int error = out.close())
        failWrite(QStringLiteral("无法写入文件“%1”").arg(filePath), filePath, error);
}

void ZipReader::verify() const
{
    for (const ZipEntry& entry : m_entries) {
        if (!entry.isDirectory)
            verify(entry);
    }
}

void ZipReader::verify(const ZipEntry& entry) const
{
    // The sink drops the data; reading to the end is what triggers the checks in readInto.
    readInto(entry, [](const char*, qint64) {});
}

bool ZipReader::holdsSameBytes(const ZipEntry& entry, const QString& filePath) const
{
    QFile file(filePath);
    // Sizes are compared before anything is inflated, so a file whose length changed is settled
    // cheaply.
    if (entry.isDirectory || entry.isSymlink || file.size() != entry.size || !file.open(QIODevice::ReadOnly))
        return false;
    // Raised from the sink to stop reading at the first difference.
    struct Differs {
    };
    QByteArray chunk;
    try {
        readInto(entry, [&](const char* data, qint64 n) {
            chunk.resize(n);
            if (file.read(chunk.data(), n) != n || std::memcmp(chunk.constData(), data, size_t(n)) != 0)
                throw Differs {};
        });
    } catch (const Differs&) {
        return false;
    } catch (const EZipError&) {
        // A damaged entry counts as different, which makes zipFolder pack the file itself and not
        // copy the entry.
        return false;
    }
    // A file that has grown since its size was compared still has bytes left here and counts as
    // different.
    return file.atEnd();
}

// ---- ZipWriter -------------------------------------------------------------

ZipWriter::ZipWriter(const QString& path)
    : m_path(path)
{
    int code = 0;
    // ZIP_TRUNCATE treats an archive already under this name as empty. libzip puts the new one in
    // its place only in close.
    m_zip = zip_open(localPath(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!m_zip)
        throw EZipError(QStringLiteral("无法创建压缩文件“%1”").arg(path), libzipError(code));
}

ZipWriter::~ZipWriter()
{
    // Reached with an open archive when close was not called or failed. Discarding drops
    // everything added and leaves the file on disk as it was.
    if (m_zip)
        zip_discard(m_zip);
}

void ZipWriter::fail(const QString& detail) const
{
    throw EZipError(QStringLiteral("无法创建压缩文件“%1”").arg(m_path), detail);
}

void ZipWriter::addDirectory(const QString& name)
{
    if (zip_dir_add(m_zip, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8) < 0)
        fail(libzipError(m_zip));
}

void ZipWriter::addFile(const QString& name, const QString& sourcePath)
{
    // Length -1 stands for everything up to the end of the file. The content is read in close, so
    // the file has to stay in place until then.
    zip_source_t* source = zip_source_file(m_zip, localPath(sourcePath).constData(), 0, -1);
    if (!source)
        fail(libzipError(m_zip));
    if (zip_file_add(m_zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
        // libzip takes over the source only when the add succeeds; after a failure it still has to
        // be freed here.
        zip_source_free(source);
        fail(libzipError(m_zip));
    }
}

void ZipWriter::addData(const QString& name, const QByteArray& data)
{
    // The source neither copies nor frees the bytes it is given, and they are read only in close.
    // m_buffers keeps them alive until then.
    m_buffers.append(data);
    const QByteArray& kept = m_buffers.last();
    zip_source_t* source = zip_source_buffer(m_zip, kept.constData(), zip_uint64_t(kept.size()), 0);
    if (!source)
        fail(libzipError(m_zip));
    if (zip_file_add(m_zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
        zip_source_free(source);
        fail(libzipError(m_zip));
    }
}

// The source reads from the reader's archive during close, so the reader must stay open until the
// writer has closed.
void ZipWriter::addEntryOf(const QString& name, const ZipReader& reader, const ZipEntry& entry)
{
    // Without ZIP_FL_RECOMPRESS libzip copies the compressed data as it is.
    zip_source_t* source = zip_source_zip(m_zip, reader.m_zip, zip_uint64_t(entry.index), 0, 0, -1);
    if (!source)
        fail(libzipError(m_zip));
    if (zip_file_add(m_zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
        zip_source_free(source);
        fail(libzipError(m_zip));
    }
}

void ZipWriter::setComment(const QByteArray& comment)
{
    if (zip_set_archive_comment(m_zip, comment.constData(), zip_uint16_t(comment.size())) < 0)
        fail(libzipError(m_zip));
}

void ZipWriter::close()
{
    // This is where the sources are read and the archive is written. After a failure libzip keeps
    // the archive open, so its error can still be read and the destructor discards it.
    if (zip_close(m_zip) != 0) {
        zip_error_t* error = zip_get_error(m_zip);
        // Only an error of this type carries an errno, from which a cause such as a full disk can
        // be told.
        if (zip_error_system_type(error) == ZIP_ET_SYS)
            raiseOnFileFault(zip_error_code_system(error), m_path, libzipError(m_zip));
        fail(libzipError(m_zip));
    }
    m_zip = nullptr;
    // The buffers may go only now that libzip has read them.
    m_buffers.clear();
}

// ---- folder operations -----------------------------------------------------

std::optional<QString> safeZipEntryPath(const QString& name)
{
    // Backslashes become slashes first, so both spellings meet the same checks. "docs/./a//b.txt"
    // comes out as "docs/a/b.txt" and "docs/" as "docs", while "/a" and "C:a" give nullopt. A name
    // such as "./" gives an empty path, which the caller has to deal with.
    const QString path = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    if (path.size() >= 2 && isAsciiLetter(path[0]) && path[1] == QLatin1Char(':'))
        return std::nullopt;
    QStringList kept;
    for (const QString& segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // Refused even where it would stay inside the folder, as in "a/../b".
        if (segment == QLatin1String(".."))
            return std::nullopt;
        // A system call would take the path as ending at this character.
        if (segment.contains(QChar(u'\0')))
            return std::nullopt;
        if (segment != QLatin1String("."))
            kept << segment;
    }
    return kept.join(QLatin1Char('/'));
}

namespace
{

// The earlier archive of a folder, when it opens; its entries by name.
struct EarlierArchive {
    std::unique_ptr<ZipReader> reader;
    // The pointers lead into the reader's list of entries, so they are good only as long as reader
    // is.
    QHash<QString, const ZipEntry*> entries;

    explicit EarlierArchive(const QString& path)
    {
        if (path.isEmpty() || !QFileInfo::exists(path))
            return;
        try {
            reader = std::make_unique<ZipReader>(path);
        } catch (const EQmError&) {
            return; // packed afresh
        }
        for (const ZipEntry& entry : reader->entries())
            entries.insert(entry.name, &entry);
    }

    // The entry holding the same bytes as the file, or nullptr.
    const ZipEntry* sameAs(const QString& name, const QString& filePath) const
    {
        // value gives nullptr for an unknown name, and for every name when no earlier archive was
        // opened, so reader is not touched then.
        const ZipEntry* entry = entries.value(name);
        return entry && reader->holdsSameBytes(*entry, filePath) ? entry : nullptr;
    }
};

} // namespace

// Lists the folder, sorts the items and adds each file either as a copy of its unchanged entry in
// the earlier archive or afresh. The names returned are those of the entries, folders ending in a
// slash, and they are returned only once the archive has been closed.
QStringList zipFolder(const QString& folder, const QString& zipPath, const QString& earlierArchive)
{
    const QDir root(folder);
    if (!root.exists())
        throw EZipError(QStringLiteral("文件夹“%1”不存在").arg(folder));
    struct Item {
        QString entryName;
        QString filePath;
        bool isDirectory;
    };
    QList<Item> items;
    QDirIterator it(
        folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // A link to a folder is left out, while a link to a file is packed as the content it
        // points to. Whatever is neither a folder nor a file, such as a socket, is passed over
        // below.
        if (info.isSymLink() && info.isDir())
            continue;
        const QString relative = root.relativeFilePath(path);
        if (info.isDir())
            items.append({ relative + QLatin1Char('/'), path, true });
        else if (info.isFile())
            items.append({ relative, path, false });
    }
    // The order then does not depend on how the file system lists the files, and a folder "docs/"
    // comes before "docs/a.txt", since a prefix sorts first.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.entryName < b.entryName; });

    // Declared before the writer, which reads from it when it closes.
    const EarlierArchive earlier(earlierArchive);
    ZipWriter writer(zipPath);
    QStringList names;
    for (const Item& item : items) {
        if (item.isDirectory)
            writer.addDirectory(item.entryName);
        else if (const ZipEntry* same = earlier.sameAs(item.entryName, item.filePath))
            writer.addEntryOf(item.entryName, *earlier.reader, *same);
        else
            writer.addFile(item.entryName, item.filePath);
        names << item.entryName;
    }
    writer.close();
    return names;
}

qint64 ZipExtractLimits::budgetFor(qint64 archiveSize) const
{
    // Dividing the ceiling tells whether the product would exceed it before it is computed, so the
    // multiplication cannot overflow. A ratio of 0 is raised to 1 for the division only.
    const qint64 scaled = archiveSize > ceilingBytes / std::max<qint64>(ratio, 1) ? ceilingBytes : archiveSize * ratio;
    // With a ratio of 100, a floor of 1 MB and a ceiling of 1000 MB, an archive of 5 KB gets 1 MB,
    // one of 2 MB gets 200 MB and one of 20 MB gets 1000 MB. If the floor lies above the ceiling,
    // the ceiling wins.
    return std::min(std::max(scaled, floorBytes), ceilingBytes);
}

// Plans and checks all entries, extracts them into a side folder, then moves them into folder. An
// error while planning leaves folder untouched, and one while extracting leaves its earlier files
// as they were; one during the final move can leave some files already replaced. Returns the
// stored names of the entries the filter left out.
QStringList extractZip(const QString& zipPath, const QString& folder, const ZipExtractOptions& options)
{
    const ZipReader reader(zipPath);
    const ZipExtractLimits& limits = options.limits;
    const auto damaged = [&zipPath](const QString& reason) {
        return QStringLiteral("压缩文件“%1”可能已损坏，已拒绝解压：%2").arg(zipPath, reason);
    };
    if (reader.entries().size() > limits.maxEntries) {
        throw EZipError(damaged(QStringLiteral("条目过多")),
            QStringLiteral("%1 entries, at most %2").arg(reader.entries().size()).arg(limits.maxEntries));
    }
    struct Planned {
        const ZipEntry* entry;
        QString relative;
    };
    QList<Planned> plan;
    QStringList skipped;
    QSet<QString> files;
    qint64 total = 0;
    for (const ZipEntry& entry : reader.entries()) {
        // Links and unusable paths are looked for before the filter is asked, so they refuse the
        // archive even where the filter would have skipped the entry.
        if (entry.isSymlink)
            throw EZipError(QStringLiteral("压缩文件“%1”中含有符号链接“%2”，已拒绝解压").arg(zipPath, entry.name));
        const std::optional<QString> relative = safeZipEntryPath(entry.name);
        // An empty path is acceptable for a folder, where it means the target folder itself, but
        // it leaves a file without a name.
        if (!relative || (relative->isEmpty() && !entry.isDirectory))
            throw EZipError(QStringLiteral("压缩文件“%1”中含有不安全的路径“%2”，已拒绝解压").arg(zipPath, entry.name));
        // The filter gets the cleaned path, with a slash at the end for a folder, as in "docs/".
        if (options.filter && !relative->isEmpty()
            && !options.filter(entry.isDirectory ? *relative + QLatin1Char('/') : *relative)) {
            skipped << entry.name;
            continue;
        }
        if (!entry.isDirectory) {
            // The same file twice: which copy is the right one cannot be
            // told, and writing both would write it twice.
            if (files.contains(*relative))
                throw EZipError(damaged(QStringLiteral("“%1”重复出现").arg(entry.name)),
                    QStringLiteral("duplicate entry %1").arg(entry.name));
            files.insert(*relative);
            // Entries the filter left out do not count towards the budget.
            total += entry.size;
        }
        plan.append({ &entry, *relative });
    }
    const qint64 budget = limits.budgetFor(QFileInfo(zipPath).size());
    if (total > budget) {
        throw EZipError(damaged(QStringLiteral("解压后的大小远超出文件本身")),
            QStringLiteral("entries add up to %1 bytes, at most %2 allowed").arg(total).arg(budget));
    }

    makeFolder(folder);
    errno = 0;
    // Inside the target folder, so that the final move need not copy between file systems. The
    // folder and what is left in it go when side leaves scope, also when an exception passes
    // through.
    QTemporaryDir side(QDir(folder).absolutePath() + QStringLiteral("/.unzip-XXXXXX"));
    if (!side.isValid())
        failWrite(QStringLiteral("无法创建文件夹“%1”").arg(folder), folder, errno);
    const QString sideRoot = side.path();
    for (const Planned& item : plan) {
        const QString target = sideRoot + QLatin1Char('/') + item.relative;
        if (item.entry->isDirectory) {
            makeFolder(target);
            continue;
        }
        // An archive may list a file before its folder, or not list the folder at all.
        makeFolder(QFileInfo(target).absolutePath());
        reader.extractTo(*item.entry, target);
    }
    // Reached only when every planned entry has been extracted and has passed the checks in
    // readInto.
    moveInto(sideRoot, QDir(folder).absolutePath());
    return skipped;
}
