#include "project/storage/TEncryptConnection.h"

#include "platform/FileFault.h"
#include "platform/UserInteraction.h"
#include "project/storage/StorageFiles.h"
#include "project/storage/TenderCipher.h"
#include "project/util/AppVersion.h"
#include "project/util/TLogUtils.h"
#include "project/util/UtilityLib.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>

#include <cerrno>

namespace
{

constexpr char kTag[] = "Qumetra";
constexpr char kCipherName[] = "Auto1.0";
constexpr char kPlainFormatVersion[] = "1.0.0.0";
constexpr int kMaxTextLength = TenderFileHeader::TextFieldSize - 1;
constexpr char kKeyCheckTag[] = "QKC1";
constexpr int kKeyCheckTagSize = sizeof kKeyCheckTag - 1;
constexpr int kKeyCheckSaltSize = 12;
static_assert(kKeyCheckTagSize + kKeyCheckSaltSize + FileCipherKey::CheckSize == TenderFileHeader::KeyCheckSize);
static_assert(TenderFileHeader::KeyCheckOffset + TenderFileHeader::KeyCheckSize == TenderFileHeader::Size);

void storageLog(const QString& text)
{
    WriteLog(text);
}

QString programVersion()
{
    return GetAppVersion(4);
}

int compareFormatVersions(const QString& a, const QString& b)
{
    return CompareCode(a, b, QLatin1Char('.'));
}

QByteArray readHeaderBytes(const QString& fileName)
{
    QFile file(fileName);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw EQmError(QStringLiteral("无法读取文件[%1]").arg(fileName), file.errorString());
    return file.read(TenderFileHeader::Size);
}

// The header of a stored file; nullopt for a plain (or missing, or short) one.
std::optional<TenderFileHeader> readTenderHeader(const QString& fileName)
{
    const QByteArray bytes = readHeaderBytes(fileName);
    if (bytes.size() < TenderFileHeader::Size)
        return std::nullopt;
    TenderFileHeader header = TenderFileHeader::fromBytes(bytes);
    if (!header.hasTag())
        return std::nullopt;
    return header;
}

// Deciphers the body of `enciphered` and compares every byte with `plain`;
// true when they are the same file. The plain bytes are never written out.
bool decipheresToSameBytes(const QString& enciphered, const QString& plain)
{
    QFile reference(plain);
    if (!reference.open(QIODevice::ReadOnly))
        return false;
    bool same = true;
    QByteArray expected;
    TenderFileCipher().decryptTo(enciphered, TenderFileHeader::Size, [&](QByteArrayView chunk) {
        if (!same)
            return;
        expected = reference.read(chunk.size());
        same = QByteArrayView(expected) == chunk;
    });
    return same && reference.atEnd();
}

// Deciphers the body of a stored file into a new working copy, created for
// its owner only. A scratch file: it is not synced to disk.
// A failed write of the working copy, with errno as the failing call left
// it: a full disk is no damaged tender.
[[noreturn]] void failWorkingCopy(const QFile& out, const QString& workingCopy, int error)
{
    if (out.error() == QFileDevice::ResourceError)
        throw EFileAccessError(FileFault::NoSpace, workingCopy, out.errorString());
    raiseOnFileFault(error, workingCopy, out.errorString());
    throw EQmError(QStringLiteral("无法写入文件[%1]").arg(workingCopy), out.errorString());
}

// The body of a stored file passes its tag under the key in force. Nothing
// deciphered is kept.
bool bodyPassesUnderKeyInForce(const QString& storedFile)
{
    try {
        TenderFileCipher().decryptTo(storedFile, TenderFileHeader::Size, [](QByteArrayView) {});
        return true;
    } catch (const ECipherDamaged&) {
        return false;
    }
}

// Runs decipher, the decipherment of the body of a stored file under the key
// in force. A file whose key check names another key is not damaged: it was
// saved under another key setting, and is told so before anything is
// deciphered, unless its body passes its tag under the key in force: then
// the key check itself was changed, and the file is damaged. A body that
// fails its tag under the right key is damaged; one without a key check
// (saved before it existed) may be either.
template <class Decipher> void decipherStored(const QString& storedFile, Decipher decipher)
{
    const std::optional<TenderFileHeader> header = readTenderHeader(storedFile);
    const bool checked = header && header->hasKeyCheck();
    if (checked && !header->keyCheckMatches(TenderCipherKey())) {
        if (bodyPassesUnderKeyInForce(storedFile))
            throw ECipherDamaged(QStringLiteral("文件[%1]已损坏：文件头中的密钥校验值与文件内容不符，无法打开。\n"
                                                "为免丢失数据，请使用备份恢复。")
                                     .arg(storedFile),
                QStringLiteral("key check value differs, body deciphers under the key in force"));
        throw ECipherKeyMismatch(QStringLiteral("文件[%1]是在另一加密密钥设置下保存的，与本机的密钥设置不符，"
                                                "无法解密（文件本身没有损坏）。\n请在选项文件“ZazuveDor.ini”"
                                                "的[Storage]节中将 CipherKey 设为保存该文件时的设置后再打开。")
                                     .arg(storedFile),
            QStringLiteral("key check value differs"));
    }
    try {
        decipher();
    } catch (const ECipherDamaged& error) {
        if (checked)
            throw;
        throw ECipherDamaged(
            QStringLiteral("文件[%1]无法解密：文件已损坏，或者它是在另一加密密钥设置下保存的。").arg(storedFile),
            error.detail());
    }
}

void decipherWorkingCopy(const QString& storedFile, const QString& workingCopy)
{
    QFile out(workingCopy);
    errno = 0;
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        failWorkingCopy(out, workingCopy, errno);
    decipherStored(storedFile, [&] {
        TenderFileCipher().decryptTo(storedFile, TenderFileHeader::Size, [&](QByteArrayView chunk) {
            errno = 0;
            if (out.write(chunk.data(), chunk.size()) != chunk.size())
                failWorkingCopy(out, workingCopy, errno);
        });
    });
    errno = 0;
    if (!out.flush())
        failWorkingCopy(out, workingCopy, errno);
}

} // namespace

// ---- TenderFileHeader --------------------------------------------------------

TenderFileHeader::TenderFileHeader()
    : m_bytes(Size, '\0')
{
}

TenderFileHeader TenderFileHeader::fromBytes(const QByteArray& bytes)
{
    TenderFileHeader header;
    header.m_bytes = bytes.left(Size);
    header.m_bytes.append(QByteArray(Size - header.m_bytes.size(), '\0'));
    return header;
}

TenderFileHeader TenderFileHeader::makeDefault(const QString& programVersion)
{
    TenderFileHeader header;
    header.setText(TagOffset, QString::fromLatin1(kTag));
    header.setMarker(1);
    header.setText(CipherNameOffset, QString::fromLatin1(kCipherName));
    header.setText(FormatVersionOffset, QString::fromLatin1(kPlainFormatVersion));
    header.setText(CreatedVersionOffset, programVersion);
    header.setText(SavedVersionOffset, programVersion);
    header.setText(CreatedVersionCopyOffset, programVersion);
    return header;
}

bool TenderFileHeader::hasTag() const
{
    const int length = static_cast<unsigned char>(m_bytes[TagOffset]);
    return length == int(sizeof kTag - 1) && m_bytes.mid(TagOffset + 1, length) == QByteArray(kTag);
}

QString TenderFileHeader::text(Offset field) const
{
    const int length = std::min<int>(static_cast<unsigned char>(m_bytes[field]), kMaxTextLength);
    return QString::fromLatin1(m_bytes.mid(field + 1, length));
}

void TenderFileHeader::setText(Offset field, const QString& text)
{
    const QByteArray bytes = text.toLatin1().left(kMaxTextLength);
    m_bytes.replace(field, TextFieldSize, QByteArray(TextFieldSize, '\0'));
    m_bytes[field] = static_cast<char>(bytes.size());
    m_bytes.replace(field + 1, bytes.size(), bytes);
}

qint32 TenderFileHeader::marker() const
{
    return qFromLittleEndian<qint32>(m_bytes.constData() + MarkerOffset);
}

void TenderFileHeader::setMarker(qint32 value)
{
    qToLittleEndian(value, m_bytes.data() + MarkerOffset);
}

void TenderFileHeader::stampForSave(const QString& programVersion)
{
    setText(CipherNameOffset, QString::fromLatin1(kCipherName));
    setText(SavedVersionOffset, programVersion);
}

bool TenderFileHeader::hasKeyCheck() const
{
    return m_bytes.mid(KeyCheckOffset, sizeof kKeyCheckTag - 1) == QByteArray(kKeyCheckTag);
}

bool TenderFileHeader::keyCheckMatches(const FileCipherKey& key) const
{
    const QByteArray salt = m_bytes.mid(KeyCheckOffset + kKeyCheckTagSize, kKeyCheckSaltSize);
    return hasKeyCheck()
        && m_bytes.mid(KeyCheckOffset + kKeyCheckTagSize + kKeyCheckSaltSize, FileCipherKey::CheckSize)
        == key.checkValue(salt);
}

void TenderFileHeader::setKeyCheck(const FileCipherKey& key)
{
    if (!hasKeyCheck() && m_bytes.mid(KeyCheckOffset, KeyCheckSize).count('\0') != KeyCheckSize)
        return; // another program's bytes: carried over as they are
    QByteArray salt(kKeyCheckSaltSize, '\0');
    for (char& byte : salt)
        byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
    const QByteArray check = QByteArray(kKeyCheckTag) + salt + key.checkValue(salt);
    m_bytes.replace(KeyCheckOffset, check.size(), check);
}

// ---- free functions ----------------------------------------------------------

bool HasTenderFileHeader(const QString& fileName)
{
    return readTenderHeader(fileName).has_value();
}

void DecipherFileInPlace(const QString& storedFile, const QString& targetFile)
{
    if (!QFileInfo::exists(storedFile))
        return;
    decipherStored(storedFile, [&] { AutoDecryptFile(storedFile, targetFile, TenderFileHeader::Size); });
    writeFileSignature(targetFile, kDatabaseSignature);
}

// ---- TEncryptConnection ------------------------------------------------------

TEncryptConnection::~TEncryptConnection()
{
    dropWorkingCopy();
}

void TEncryptConnection::Close()
{
    dropWorkingCopy();
}

void TEncryptConnection::dropWorkingCopy()
{
    m_db.close();
    if (!m_fileName.isEmpty()) {
        TempFileGuard workingCopy(m_fileName);
        m_fileName.clear();
    }
}

void TEncryptConnection::Open(const QString& storedFile)
{
    dropWorkingCopy();
    try {
        m_fileName = makeWorkingCopy(storedFile);
        if (!QFileInfo::exists(m_fileName))
            throw EQmError(QStringLiteral("文件[%1]不存在!").arg(storedFile));
        // The copy is compacted already: a stored body at its save, a plain
        // file as it was copied.
        connectTo(m_fileName, false);
    } catch (...) {
        dropWorkingCopy();
        throw;
    }
}

QString TEncryptConnection::makeWorkingCopy(const QString& storedFile)
{
    m_sourceFileName = storedFile;
    const QString workingCopy = makePrivateTempFileName();
    if (!QFileInfo::exists(storedFile))
        return workingCopy;

    TempFileGuard guard(workingCopy);
    if (const auto header = readTenderHeader(storedFile)) {
        m_header = *header;
        decipherWorkingCopy(storedFile, workingCopy);
    } else {
        if (!m_header.hasTag())
            m_header = TenderFileHeader::makeDefault(programVersion());
        // A compacted copy in one step, the only copy the open makes. A file
        // the engine cannot read is damaged: it is reported here, never
        // copied a second time only to fail when connecting.
        try {
            SqlDatabase source = SqlDatabase::open(storedFile, SqlDatabase::Mode::ReadWrite);
            source.execute(QStringLiteral("VACUUM INTO ?"), { workingCopy });
        } catch (const EQmError& error) {
            if (std::optional<EFileAccessError> fault = findFileFault(error)) {
                // A full disk fails the copy being written.
                throw EFileAccessError(fault->fault(),
                    fault->fault() == FileFault::NoSpace ? workingCopy : fault->path(), fault->detail());
            }
            throw EQmError(QStringLiteral("数据库文件[%1]已损坏，无法打开。").arg(storedFile), error.detail());
        }
    }
    restrictToOwner(workingCopy);
    writeFileSignature(workingCopy, kDatabaseSignature);
    return guard.release();
}

void TEncryptConnection::Save()
{
    storageLog(QStringLiteral("Save File"));
    saveEnciphered();
    storageLog(QStringLiteral("Save File --> End"));
}

void TEncryptConnection::saveEnciphered()
{
    storageLog(QStringLiteral("Save File-E"));
    if (m_db.isOpen() && QFileInfo::exists(m_fileName)) {
        TempFileGuard plain(makePrivateTempFileName());
        TempFileGuard enciphered(makeSideFileName(m_sourceFileName));
        // A compacted, consistent copy of the working database.
        m_db.execute(QStringLiteral("VACUUM INTO ?"), { plain.path() });
        restrictToOwner(plain.path());

        TenderFileHeader header = m_header;
        header.stampForSave(programVersion());
        header.setKeyCheck(TenderCipherKey());
        AutoEncryptFile(plain.path(), enciphered.path(), header.bytes());
        if (m_afterEncipherHook)
            m_afterEncipherHook(enciphered.path());

        if (!checkEncipheredFile(enciphered.path(), plain.path(), header)) {
            // Silent: the caller reports the failed save to the user.
            storageLog(QStringLiteral("Check File-E --> Error"));
            throw EAbort();
        }
        storageLog(QStringLiteral("Check File-E --> Pass"));
        replaceFile(enciphered.path(), m_sourceFileName);
        enciphered.release();
        m_header = header;
    }
    storageLog(QStringLiteral("Save File-E --> End"));
}

bool TEncryptConnection::checkEncipheredFile(
    const QString& enciphered, const QString& plain, const TenderFileHeader& header)
{
    storageLog(QStringLiteral("Check File-E"));
    if (!QFileInfo::exists(enciphered))
        return false;
    storageLog(QStringLiteral("Check File Exist"));
    try {
        if (readHeaderBytes(enciphered) != header.bytes())
            return false;
        // The new file must decipher (tag checked) to exactly the bytes that
        // were enciphered; those bytes must then hold a sound database.
        if (!decipheresToSameBytes(enciphered, plain))
            return false;
        storageLog(QStringLiteral("prepare to Connect Check File"));
        SqlDatabase check = SqlDatabase::open(plain, SqlDatabase::Mode::ReadOnly);
        // Mapped reads spare the check a copy of every page.
        check.exec(QStringLiteral("PRAGMA mmap_size = 1073741824"));
        storageLog(QStringLiteral("Checking File"));
        const auto verdict = check.scalar(QStringLiteral("PRAGMA quick_check"));
        if (!verdict || verdict->toString() != QStringLiteral("ok"))
            return false;
        storageLog(QStringLiteral("File Valid"));
        return true;
    } catch (const EQmError& e) {
        storageLog(QStringLiteral("Check File-E: %1 %2").arg(e.userMessage(), e.detail()));
        return false;
    }
}

void TEncryptConnection::CopyPlainTo(const QString& target)
{
    if (!m_db.isOpen())
        throw EQmError(QStringLiteral("数据库未打开"), QStringLiteral("CopyPlainTo without a working copy"));
    TempFileGuard side(makeSideFileName(target));
    createOwnerOnly(side.path()); // VACUUM INTO takes an empty file and keeps its mode
    m_db.execute(QStringLiteral("VACUUM INTO ?"), { side.path() });
    replaceFile(side.path(), target);
    side.release();
}

QString TEncryptConnection::GetFormatVersion() const
{
    return m_header.text(TenderFileHeader::FormatVersionOffset).trimmed();
}

bool TEncryptConnection::IsFormatOlder() const
{
    return compareFormatVersions(QString::fromLatin1(kCurrentFormatVersion), GetFormatVersion()) > 0;
}

bool TEncryptConnection::IsFormatNewer() const
{
    return compareFormatVersions(QString::fromLatin1(kCurrentFormatVersion), GetFormatVersion()) < 0;
}

void TEncryptConnection::SetCurrentFormatVersion()
{
    if (IsFormatOlder())
        m_header.setText(TenderFileHeader::FormatVersionOffset, QString::fromLatin1(kCurrentFormatVersion));
}
