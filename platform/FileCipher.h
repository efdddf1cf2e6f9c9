#pragma once

// File-to-file encipherment of stored databases: AES-256-GCM, a fresh random
// nonce per file, the authentication tag checked before a deciphered file is
// handed out. Files are streamed in chunks, so their size does not matter.
//
// Layout of an enciphered body:
//   "QMC1" (4 bytes, also authenticated), nonce (12), cipher text (as long as
//   the plain file), tag (16).

#include "platform/QmError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <functional>

// A file that cannot be read, written or deciphered.
QM_DECLARE_ERROR(ECipherError, EQmError);
// A body whose tag does not match: damaged, or enciphered with another key
// (the tag alone cannot tell which; a key check value kept beside the body
// can, see FileCipherKey::checkValue).
QM_DECLARE_ERROR(ECipherDamaged, ECipherError);
// A file that was enciphered with another key: its key check value differs.
QM_DECLARE_ERROR(ECipherKeyMismatch, ECipherError);

class FileCipherKey
{
public:
    static constexpr int Size = 32;

    // Derives the 256-bit key from a key text (HKDF-SHA256 over its UTF-8
    // bytes). The same text gives the same key on every installation.
    static FileCipherKey fromText(const QString& keyText);

    const std::array<unsigned char, Size>& bytes() const { return m_bytes; }

    // A value that tells whether a file was enciphered with this key without
    // deciphering it: SHA-256 over a fixed context, the salt and the key, cut
    // to CheckSize bytes. It reveals nothing of the key.
    static constexpr int CheckSize = 16;
    QByteArray checkValue(QByteArrayView salt) const;

private:
    std::array<unsigned char, Size> m_bytes {};
};

class FileCipher
{
public:
    explicit FileCipher(const FileCipherKey& key)
        : m_key(key)
    {
    }

    // Writes prefix (as it is) and then the enciphered form of the whole
    // source into destination. The destination is replaced only once it is
    // complete.
    void encryptFile(const QString& source, const QString& destination, const QByteArray& prefix = {}) const;

    // Deciphers the body that starts at byte `offset` of source into
    // destination. The destination is replaced only when the tag matched;
    // source and destination may be the same file.
    void decryptFile(const QString& source, const QString& destination, qint64 offset = 0) const;

    // Deciphers the body at `offset` of source, handing the plain bytes to
    // sink chunk by chunk; the tag is checked after the last chunk, so the
    // caller must throw away what it received when this throws.
    void decryptTo(const QString& source, qint64 offset, const std::function<void(QByteArrayView)>& sink) const;

    // The number of bytes an enciphered body adds to its plain file.
    static constexpr qint64 Overhead = 4 + 12 + 16;

private:
    FileCipherKey m_key;
};
