/*
 * Writes and reads report template files that pair a plain header record with an enciphered zip
 * archive. Writing goes from the document to a scratch archive, then to an enciphered side file
 * behind the header, and the target is replaced only after a TReportArchiver has read the same
 * bytes back from that side file. Reading runs the other way: header length check, deciphering
 * into a scratch file, then unpacking the last entry. Failures found along the way are raised as
 * EQvFileSystem through refuse(), and ExtractToStream turns them into a warning for the user.
 */
#include "reports/TReportArchiver.h"

#include "platform/DurableFile.h"
#include "platform/UserInteraction.h"
#include "platform/ZipArchive.h"
#include "project/storage/StorageFiles.h"
#include "project/util/FileUtils.h"
#include "project/util/WorkPoint.h"
#include "reports/TemplateCipher.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <filesystem>

namespace
{

// Removes a working file when it leaves scope.
class ScratchFile
{
public:
    // Takes a path, not an open file: the file may be created later, and if that creation fails
    // the removal in the destructor simply finds nothing.
    explicit ScratchFile(QString path)
        : m_path(std::move(path))
    {
    }
    ~ScratchFile() { QFile::remove(m_path); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

// The length goes in one byte, with the text right behind it: "8.0" at offset 21 puts 3 in byte 21
// and the characters in 22 to 24. No padding is written, so the record must be zeroed and long
// enough beforehand.
void putShortString(QByteArray& record, int offset, const char* text)
{
    const QByteArray bytes(text);
    record[offset] = char(bytes.size());
    for (int i = 0; i < bytes.size(); ++i)
        record[offset + 1 + i] = bytes[i];
}

// Lowest byte first, whatever the byte order of the machine: 6 at offset 42 becomes 06 00 00 00.
void putInt32(QByteArray& record, int offset, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        record[offset + i] = char((value >> (8 * i)) & 0xFF);
}

[[noreturn]] void refuse(const QString& text, const QString& detail = {})
{
    throw EQvFileSystem(text, detail);
}

// A file shorter than the header is no error here; it just yields fewer bytes, and ExtractDocument
// judges by their count.
QByteArray readHeadBytes(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        refuse(QStringLiteral("报表文件[%1]无法读取：%2").arg(fileName, file.errorString()));
    return file.read(SrtFile::HeaderSize);
}

// The body of the template file deciphered into a file of the temporary
// folder; the tag is checked before the file is handed out.
void decipherBody(const QString& fileName, const QString& target)
{
    try {
        TemplateFileCipher().decryptFile(fileName, target, SrtFile::HeaderSize);
    } catch (const EQmError& e) {
        refuse(QStringLiteral("报表文件[%1]无法解密，文件已损坏或不是用本程序的密钥加密的。").arg(fileName),
            e.userMessage());
    }
}

QByteArray readLastEntry(const QString& fileName, const QString& zipPath)
{
    try {
        // The reader is built inside the try because opening a damaged archive can fail as well as
        // reading it. The refusals below are not EZipErrors, so they pass the catch with their own
        // messages.
        const ZipReader reader(zipPath);
        if (reader.entries().isEmpty())
            refuse(QStringLiteral("报表文件[%1]中没有数据！").arg(fileName));
        const ZipEntry& entry = reader.entries().constLast();
        // Only a plain file name is accepted: "a/b", "a\b" and "C:a" are each refused, as are
        // folders and links.
        if (entry.isDirectory || entry.isSymlink || entry.name.contains(QLatin1Char('/'))
            || entry.name.contains(QLatin1Char('\\')) || entry.name.contains(QLatin1Char(':')))
            refuse(QStringLiteral("报表文件[%1]中的条目[%2]带有路径，拒绝读取。").arg(fileName, entry.name));
        // Checked against the size the entry states, before anything is unpacked. The limit is 64
        // << 20 = 67108864 bytes, and an entry of exactly that size still passes.
        if (entry.size > SrtFile::MaxDocumentBytes)
            refuse(QStringLiteral("报表文件[%1]中的报表过大，文件已损坏。").arg(fileName));
        return reader.read(entry);
    } catch (const EZipError& e) {
        refuse(QStringLiteral("报表文件[%1]无法解压，文件已损坏。").arg(fileName), e.userMessage());
    }
}

} // namespace

namespace SrtFile
{

QByteArray MakeHeader(const QString& headerText)
{
    // Zeroing the whole record first supplies the padding of the short strings, the gaps between
    // fields and the end of the header text.
    QByteArray record(HeaderSize, '\0');
    putShortString(record, 0, "Quarvelix");
    putShortString(record, 21, "8.0");
    putInt32(record, 42, 6);
    putShortString(record, 46, "1.0.0.1");
    putInt32(record, 67, 0);
    record[72] = 1;
    QStringEncoder encoder("GB18030");
    // The cut counts encoded bytes, not characters: 290 bytes hold 145 two-byte characters. The
    // text therefore ends at offset 413 at the latest, well before the filler at 2020.
    const QByteArray text = QByteArray(encoder.encode(headerText)).left(HeaderTextWidth);
    for (int i = 0; i < text.size(); ++i)
        record[HeaderTextOffset + i] = text[i];
    // A text of the full width has no room for its zero byte: the zeroed
    // bytes after it end it.
    auto* random = QRandomGenerator::global();
    // Because of this filler, two headers made for the same text differ in their last 95 bytes and
    // cannot be compared whole.
    for (qint64 i = 2020; i < HeaderSize; ++i)
        record[i] = char(random->bounded(255));
    return record;
}

QString HeaderTextOf(const QByteArray& headBytes)
{
    if (headBytes.size() <= HeaderTextOffset || headBytes.at(HeaderTextOffset) == '\0')
        return {};
    // mid() stops at the end of the data, so a short head gives whatever text it has. Without a
    // zero byte, the whole window counts as text.
    QByteArray text = headBytes.mid(HeaderTextOffset, HeaderTextRead);
    const qsizetype end = text.indexOf('\0');
    if (end >= 0)
        text.truncate(end);
    QStringDecoder decoder("GB18030");
    return decoder.decode(text);
}

void WriteTemplateFile(
    const QString& target, const QString& headerText, const QString& entryName, const QByteArray& document)
{
    const ScratchFile zipFile(makePrivateTempFileName());
    // Beside the target and claimed: a kill leaves it to the next start.
    const QString aside = makeSideFileName(target);
    try {
        // Comes before the writer opens the path, because the archive holds the document before it
        // is enciphered.
        createOwnerOnly(zipFile.path());
        ZipWriter writer(zipFile.path());
        writer.addData(entryName, document);
        // Closing writes the archive's directory at its end; enciphering before that would take in
        // an incomplete archive.
        writer.close();
        PassWorkPoint("template-write-zipped");
        restrictToOwner(zipFile.path());
        TemplateFileCipher().encryptFile(zipFile.path(), aside, MakeHeader(headerText));
        PassWorkPoint("template-write-enciphered");
    } catch (const EQmError& e) {
        QFile::remove(aside);
        refuse(QStringLiteral("报表文件[%1]无法写入：%2").arg(target, e.userMessage()), e.detail());
    }
    // Proved before it replaces the file: the document must read back as it went in.
    TReportArchiver proof;
    proof.OpenArchive(aside);
    bool same = false;
    try {
        // Uses the same path as a normal read, so header, cipher and archive are all covered by
        // the comparison.
        same = proof.ExtractDocument() == document;
    } catch (const EQvFileSystem&) {
        // A side file that cannot be read counts as a mismatch, so the error below names the
        // target and not the side file.
        same = false;
    }
    // The order matters: the rename is tried only when the documents match, and any result but 0
    // counts as failure.
    if (!same || SyncAndRename(aside, target) != 0) {
        QFile::remove(aside);
        refuse(QStringLiteral("报表文件[%1]写入后校验失败，原文件未改动。").arg(target));
    }
}

} // namespace SrtFile

void TReportArchiver::OpenArchive(const QString& fileName)
{
    if (!QFileInfo(fileName).isFile())
        refuse(QStringLiteral("文件[%1]不存在！").arg(fileName));
    // Set only after the check, so a refused file leaves the previous name in place.
    m_fileName = fileName;
}

QByteArray TReportArchiver::ExtractDocument() const
{
    // A file of exactly 2115 bytes passes this check; its missing body is left for the steps below
    // to deal with.
    if (readHeadBytes(m_fileName).size() < SrtFile::HeaderSize)
        refuse(QStringLiteral("报表文件[%1]的文件头不完整，文件已损坏。").arg(m_fileName));
    // Declared before the file is created, so the deciphered archive is removed on return and on
    // every exception from here on.
    const ScratchFile body(makePrivateTempFileName());
    createOwnerOnly(body.path());
    decipherBody(m_fileName, body.path());
    PassWorkPoint("template-read-deciphered");
    restrictToOwner(body.path());
    return readLastEntry(m_fileName, body.path());
}

// Catches EQmError, the base of EQvFileSystem, so errors of the helpers are shown too. An empty
// document is still a value and differs from nullopt.
std::optional<QByteArray> TReportArchiver::ExtractToStream() const
{
    try {
        return ExtractDocument();
    } catch (const EQmError& e) {
        ShowWarning(e.userMessage());
        return std::nullopt;
    }
}
