#include "platform/ZipArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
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

QString decodeEntryName(const char* raw)
{
    const QByteArray bytes(raw);
    QStringDecoder utf8(QStringDecoder::Utf8);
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
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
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
        const fs::file_status status = fs::symlink_status(toPath(target), error);
        if (item.isDir()) {
            if (fs::is_symlink(status) || (fs::exists(status) && !fs::is_directory(status)))
                throw EZipError(QStringLiteral("无法解压到“%1”：已有同名文件").arg(target));
            if (!QDir().mkpath(target))
                throw EZipError(QStringLiteral("无法创建文件夹“%1”").arg(target));
            moveInto(item.filePath(), target);
            continue;
        }
        if (fs::is_directory(status))
            throw EZipError(QStringLiteral("无法解压到“%1”：已有同名文件夹").arg(target));
        fs::rename(toPath(item.filePath()), toPath(target), error);
        if (error)
            throw EZipError(QStringLiteral("无法写入文件“%1”").arg(target), QString::fromStdString(error.message()));
    }
}

} // namespace

// ---- ZipReader -------------------------------------------------------------

ZipReader::ZipReader(const QString& path)
    : m_path(path)
{
    int code = 0;
    m_zip = zip_open(localPath(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!m_zip)
        throw EZipError(QStringLiteral("无法打开压缩文件“%1”，文件可能已损坏").arg(path), libzipError(code));
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        const char* raw = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (!raw || zip_stat_index(m_zip, zip_uint64_t(i), 0, &stat) != 0) {
            const QString detail = libzipError(m_zip);
            zip_discard(m_zip);
            m_zip = nullptr;
            throw EZipError(QStringLiteral("无法打开压缩文件“%1”，文件可能已损坏").arg(path), detail);
        }
        ZipEntry entry;
        entry.index = i;
        entry.name = decodeEntryName(raw);
        const QString folded = QString(entry.name).replace(QLatin1Char('\\'), QLatin1Char('/'));
        entry.isDirectory = folded.endsWith(QLatin1Char('/'));
        entry.isSymlink = isSymlinkEntry(m_zip, zip_uint64_t(i));
        entry.size = (stat.valid & ZIP_STAT_SIZE) ? qint64(stat.size) : 0;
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

template <class Sink> void ZipReader::readInto(const ZipEntry& entry, Sink&& sink) const
{
    zip_file_t* file = zip_fopen_index(m_zip, zip_uint64_t(entry.index), 0);
    if (!file)
        failEntry(entry, libzipError(m_zip));
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0) {
            const QString detail = QString::fromLocal8Bit(zip_file_strerror(file));
            zip_fclose(file);
            failEntry(entry, detail);
        }
        if (n == 0)
            break;
        total += n;
        sink(buffer.constData(), qint64(n));
    }
    const int closed = zip_fclose(file);
    if (closed != 0)
        failEntry(entry, libzipError(closed));
    if (total != entry.size)
        failEntry(entry, QStringLiteral("size %1, expected %2").arg(total).arg(entry.size));
}

QByteArray ZipReader::read(const ZipEntry& entry) const
{
    QByteArray content;
    readInto(entry, [&](const char* data, qint64 n) { content.append(data, n); });
    return content;
}

void ZipReader::extractTo(const ZipEntry& entry, const QString& filePath) const
{
    QFile out(filePath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EZipError(QStringLiteral("无法写入文件“%1”").arg(filePath), out.errorString());
    readInto(entry, [&](const char* data, qint64 n) {
        if (out.write(data, n) != n)
            throw EZipError(QStringLiteral("无法写入文件“%1”").arg(filePath), out.errorString());
    });
    if (!out.flush())
        throw EZipError(QStringLiteral("无法写入文件“%1”").arg(filePath), out.errorString());
}

void ZipReader::verify() const
{
    for (const ZipEntry& entry : m_entries) {
        if (!entry.isDirectory)
            readInto(entry, [](const char*, qint64) {});
    }
}

// ---- ZipWriter -------------------------------------------------------------

ZipWriter::ZipWriter(const QString& path)
    : m_path(path)
{
    int code = 0;
    m_zip = zip_open(localPath(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!m_zip)
        throw EZipError(QStringLiteral("无法创建压缩文件“%1”").arg(path), libzipError(code));
}

ZipWriter::~ZipWriter()
{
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
    zip_source_t* source = zip_source_file(m_zip, localPath(sourcePath).constData(), 0, -1);
    if (!source)
        fail(libzipError(m_zip));
    if (zip_file_add(m_zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
        zip_source_free(source);
        fail(libzipError(m_zip));
    }
}

void ZipWriter::addData(const QString& name, const QByteArray& data)
{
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

void ZipWriter::close()
{
    if (zip_close(m_zip) != 0)
        fail(libzipError(m_zip));
    m_zip = nullptr;
    m_buffers.clear();
}

// ---- folder operations -----------------------------------------------------

std::optional<QString> safeZipEntryPath(const QString& name)
{
    const QString path = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    if (path.size() >= 2 && isAsciiLetter(path[0]) && path[1] == QLatin1Char(':'))
        return std::nullopt;
    QStringList kept;
    for (const QString& segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (segment == QLatin1String(".."))
            return std::nullopt;
        if (segment.contains(QChar(u'\0')))
            return std::nullopt;
        if (segment != QLatin1String("."))
            kept << segment;
    }
    return kept.join(QLatin1Char('/'));
}

QStringList zipFolder(const QString& folder, const QString& zipPath)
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
        if (info.isSymLink() && info.isDir())
            continue;
        const QString relative = root.relativeFilePath(path);
        if (info.isDir())
            items.append({ relative + QLatin1Char('/'), path, true });
        else if (info.isFile())
            items.append({ relative, path, false });
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.entryName < b.entryName; });

    ZipWriter writer(zipPath);
    QStringList names;
    for (const Item& item : items) {
        if (item.isDirectory)
            writer.addDirectory(item.entryName);
        else
            writer.addFile(item.entryName, item.filePath);
        names << item.entryName;
    }
    writer.close();
    return names;
}

void extractZip(const QString& zipPath, const QString& folder)
{
    const ZipReader reader(zipPath);
    struct Planned {
        const ZipEntry* entry;
        QString relative;
    };
    QList<Planned> plan;
    for (const ZipEntry& entry : reader.entries()) {
        if (entry.isSymlink)
            throw EZipError(QStringLiteral("压缩文件“%1”中含有符号链接“%2”，已拒绝解压").arg(zipPath, entry.name));
        const std::optional<QString> relative = safeZipEntryPath(entry.name);
        if (!relative || (relative->isEmpty() && !entry.isDirectory))
            throw EZipError(QStringLiteral("压缩文件“%1”中含有不安全的路径“%2”，已拒绝解压").arg(zipPath, entry.name));
        plan.append({ &entry, *relative });
    }

    if (!QDir().mkpath(folder))
        throw EZipError(QStringLiteral("无法创建文件夹“%1”").arg(folder));
    QTemporaryDir side(QDir(folder).absolutePath() + QStringLiteral("/.unzip-XXXXXX"));
    if (!side.isValid())
        throw EZipError(QStringLiteral("无法创建文件夹“%1”").arg(folder), side.errorString());
    const QString sideRoot = side.path();
    for (const Planned& item : plan) {
        const QString target = sideRoot + QLatin1Char('/') + item.relative;
        if (item.entry->isDirectory) {
            if (!QDir().mkpath(target))
                throw EZipError(QStringLiteral("无法创建文件夹“%1”").arg(target));
            continue;
        }
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            throw EZipError(QStringLiteral("无法创建文件夹“%1”").arg(QFileInfo(target).absolutePath()));
        reader.extractTo(*item.entry, target);
    }
    moveInto(sideRoot, QDir(folder).absolutePath());
}
