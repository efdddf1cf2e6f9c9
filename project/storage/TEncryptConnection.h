#pragma once

#include "platform/FileCipher.h"
#include "project/storage/TCommonConnection.h"
#include "project/storage/TUpdateDB.h"

#include <QByteArray>
#include <QString>
#include <functional>

// The first 16 bytes of every plain database file.
inline constexpr char kDatabaseSignature[16]
    = { 'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0' };

// The 1092-byte header in front of a stored (enciphered) database:
//   0   21  tag: length byte + "Qumetra", rest zero
//   21   4  32-bit little-endian 1
//   25  21  cipher name, length-prefixed ("Auto1.0")
//   46  21  file format version, length-prefixed
//   67  21  program version when the header was made
//   88  21  program version of the last save
//   109 21  program version when the header was made (second copy)
//   130 962 zero in a header made here; otherwise carried over as read,
//           but for its last 32 bytes:
//   1060 32 the key check: "QKC1", a 12-byte salt and the check value of
//           the key the body was enciphered with (FileCipherKey::checkValue),
//           written by every save unless those bytes hold something else
// Length-prefixed texts hold at most 20 characters; longer ones are cut.
// A file without the key check (saved before it existed) still opens; only
// a damaged body cannot then be told from one enciphered under another key.
class TenderFileHeader
{
public:
    static constexpr int Size = 1092;
    static constexpr int TextFieldSize = 21;
    enum Offset : int {
        TagOffset = 0,
        MarkerOffset = 21,
        CipherNameOffset = 25,
        FormatVersionOffset = 46,
        CreatedVersionOffset = 67,
        SavedVersionOffset = 88,
        CreatedVersionCopyOffset = 109,
        RestOffset = 130,
        KeyCheckOffset = 1060
    };
    static constexpr int KeyCheckSize = 32;

    TenderFileHeader(); // all zero
    // A header from the first Size bytes of a file (a shorter array is padded
    // with zero, a longer one cut).
    static TenderFileHeader fromBytes(const QByteArray& bytes);
    // The header given to a plain database: tag, 1, "Auto1.0", format
    // "1.0.0.0" and the program version in all three version fields.
    static TenderFileHeader makeDefault(const QString& programVersion);

    const QByteArray& bytes() const { return m_bytes; }
    // Exactly length 7 and "Qumetra", case-sensitive.
    bool hasTag() const;

    QString text(Offset field) const;
    void setText(Offset field, const QString& text);
    qint32 marker() const;
    void setMarker(qint32 value);

    // The save stamps: cipher name "Auto1.0" and the program version of this
    // save. The format version is left as it is: only a finished upgrade
    // raises it.
    void stampForSave(const QString& programVersion);

    // The header holds a key check (written by saves of this program).
    bool hasKeyCheck() const;
    // The key check names this key.
    bool keyCheckMatches(const FileCipherKey& key) const;
    // Writes the key check of key with a fresh salt, unless the bytes it
    // takes hold something other than zeros or a key check.
    void setKeyCheck(const FileCipherKey& key);

private:
    QByteArray m_bytes;
};

// The format version written by this program, and the schema level it means.
inline constexpr char kCurrentFormatVersion[] = "1.0.1.23";

// True when the file starts with the stored-database header. A missing file,
// or one shorter than the header, is not a stored database.
bool HasTenderFileHeader(const QString& fileName);

// When the stored file exists, deciphers its body into target, which then
// starts with the database signature; target and stored file may be the same
// path (the file is plain afterwards). A damaged body raises ECipherError and
// leaves target as it was. A missing stored file does nothing.
void DecipherFileInPlace(const QString& storedFile, const QString& targetFile);

// A connection to a stored database through a deciphered working copy. The
// stored file is never touched while working: the working copy lives in the
// private temporary folder (privateTempPath) and is deleted on every way out
// (Close, reopen, destruction, a failed open). Save enciphers a compacted
// copy back over the stored file once it has proved that the result
// deciphers to the same bytes and holds a sound database.
//
// The schema upgrade reaches it as an IFormatVersionedDatabase:
// TUpdateDB::UpdateEncrypted upgrades only when IsFormatOlder and stamps the
// format through SetCurrentFormatVersion once the upgrade succeeded.
class TEncryptConnection : public TCommonConnection, public IFormatVersionedDatabase
{
public:
    TEncryptConnection() = default;
    ~TEncryptConnection() override;

    SqlDatabase& GetConnection() override { return m_db; }

    // Opens a working copy of a stored file (or of a plain database file,
    // which gets the default header unless this object already has one).
    // Raises EQmError "文件[%s]不存在!" for a missing file and ECipherError
    // for a damaged body.
    void Open(const QString& storedFile) override;
    // Enciphers the working copy back over the stored file. A result that
    // fails its proof leaves the stored file unchanged: an error box is shown
    // and EAbort raised.
    void Save() override;
    // Closes the connection and deletes the working copy.
    void Close() override;

    // A plain, openable copy of the working database at target.
    void CopyPlainTo(const QString& target);

    const TenderFileHeader& Header() const { return m_header; }
    // The header's format version, trimmed.
    QString GetFormatVersion() const;
    // The stored format is older (newer) than kCurrentFormatVersion, comparing
    // the dotted numbers by value.
    bool IsFormatOlder() const override;
    bool IsFormatNewer() const;
    // Raises the format version to kCurrentFormatVersion (never lowers it);
    // written with the next save. A save itself leaves the version alone, so
    // a file whose upgrade failed is upgraded again at its next open.
    void SetCurrentFormatVersion() override;

    // Test seam: called with the enciphered side file before it is proved.
    void setAfterEncipherHook(std::function<void(const QString& encipheredFile)> hook)
    {
        m_afterEncipherHook = std::move(hook);
    }

private:
    QString makeWorkingCopy(const QString& storedFile);
    void dropWorkingCopy();
    void saveEnciphered();
    bool checkEncipheredFile(const QString& enciphered, const QString& plain, const TenderFileHeader& header);

    TenderFileHeader m_header;
    std::function<void(const QString&)> m_afterEncipherHook;
};
