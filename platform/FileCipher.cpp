/*
 * Enciphers and deciphers whole files as streams, so memory use stays at two buffers whatever the
 * file size. encryptFile writes the prefix, mark, nonce, cipher text and tag in that order, and
 * decryptTo reads the body back in the same order, handing plain pieces to a sink. decryptFile is
 * decryptTo with a sink that writes to a QSaveFile. Both directions get their cipher context from
 * newContext, so key, nonce and authenticated mark are set up alike. Failures leave as exceptions,
 * and a destination not yet committed then keeps its old content.
 */
#include "platform/FileCipher.h"

#include "platform/FileFault.h"

#include <QFile>
#include <QSaveFile>

#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <cerrno>
#include <memory>

namespace
{

// Four characters without a closing zero, so sizeof Magic is 4 and serves as the length when
// writing, reading and authenticating.
constexpr char Magic[4] = { 'Q', 'M', 'C', '1' };
// 12 bytes is the nonce length GCM expects by default, so newContext need not set one. The sizes
// of mark, nonce and tag add up to FileCipher::Overhead, which must change with them.
constexpr int NonceSize = 12;
constexpr int TagSize = 16;
constexpr qint64 ChunkSize = 1 << 20;
// Deciphering reads and hands on smaller pieces, through buffers that stay
// with the thread: a tender opened after another finds them allocated and
// in the cache, where fresh megabyte buffers took new pages from the system
// on every open and gave them back on every free. The cipher stream is the
// same whatever the size of the pieces.
constexpr qint64 DecipherChunkSize = 64 << 10;

// The two buffers of a decipherment. A decipherment started inside the sink
// of another (the thread's buffers in use) gets buffers of its own.
class DecipherBuffers
{
public:
    // Whether the thread's buffers were free is settled once, here. An inner object finds s_inUse
    // set, keeps m_owned false and so leaves the flag alone when it goes; the outer one still
    // needs it.
    DecipherBuffers()
        : m_owned(!s_inUse)
    {
        if (m_owned) {
            s_inUse = true;
            // The thread's buffers are empty on first use and keep their size afterwards, so this
            // allocates once per thread.
            if (s_sealed.size() != DecipherChunkSize) {
                s_sealed = QByteArray(DecipherChunkSize, Qt::Uninitialized);
                s_plain = QByteArray(DecipherChunkSize + 16, Qt::Uninitialized);
            }
        } else {
            m_sealed = QByteArray(DecipherChunkSize, Qt::Uninitialized);
            m_plain = QByteArray(DecipherChunkSize + 16, Qt::Uninitialized);
        }
    }
    ~DecipherBuffers()
    {
        if (m_owned)
            s_inUse = false;
    }
    // A copy would clear s_inUse while the other object still works in the shared buffers.
    DecipherBuffers(const DecipherBuffers&) = delete;
    DecipherBuffers& operator=(const DecipherBuffers&) = delete;

    char* sealed() { return m_owned ? s_sealed.data() : m_sealed.data(); }
    char* plain() { return m_owned ? s_plain.data() : m_plain.data(); }

private:
    static thread_local bool s_inUse;
    static thread_local QByteArray s_sealed;
    static thread_local QByteArray s_plain;
    // True when this object holds the thread's buffers; m_sealed and m_plain then stay empty.
    bool m_owned;
    QByteArray m_sealed;
    QByteArray m_plain;
};

thread_local bool DecipherBuffers::s_inUse = false;
thread_local QByteArray DecipherBuffers::s_sealed;
thread_local QByteArray DecipherBuffers::s_plain;

// Fixed context of the key derivation, so a key text used elsewhere never
// yields this key.
constexpr char KdfInfo[] = "qumetra stored database cipher v1";

struct CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

struct PkeyCtxDeleter {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};

[[noreturn]] void failRead(const QString& path, const QString& detail)
{
    throw ECipherError(QStringLiteral("无法读取文件[%1]").arg(path), detail);
}

// A failed open, write or commit of file, with errno as the failing call
// left it (the callers clear it first): a lack of space or permission is told
// as such.
[[noreturn]] void failWrite(const QFileDevice& file, const QString& path)
{
    // Saved first, since the calls below may change errno.
    const int error = errno;
    if (file.error() == QFileDevice::ResourceError)
        throw EFileAccessError(FileFault::NoSpace, path, file.errorString());
    // Returns when errno names neither lack of space nor of permission; the general error then
    // follows.
    raiseOnFileFault(error, path, file.errorString());
    throw ECipherError(QStringLiteral("无法写入文件[%1]").arg(path), file.errorString());
}

[[noreturn]] void failDamaged(const QString& path, const QString& detail)
{
    throw ECipherDamaged(QStringLiteral("文件[%1]已损坏，无法解密").arg(path), detail);
}

[[noreturn]] void failCrypto(const char* step)
{
    throw ECipherError(QStringLiteral("加密组件出错"), QString::fromLatin1(step));
}

// A read may give fewer bytes than asked, so it is repeated until size is reached. The end of the
// file counts as a failure here: callers ask only for bytes the file's size promised.
void readExactly(QFile& file, char* data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 got = file.read(data + done, size - done);
        if (got <= 0)
            failRead(file.fileName(), QStringLiteral("short read: %1").arg(file.errorString()));
        done += got;
    }
}

void writeAll(QFileDevice& file, const char* data, qint64 size)
{
    // A value left by an earlier call, say ENOSPC, would otherwise be reported as the cause of
    // this failure.
    errno = 0;
    if (size > 0 && file.write(data, size) != size)
        failWrite(file, file.fileName());
}

void openForWriting(QSaveFile& file, const QString& path)
{
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        failWrite(file, path);
}

// Written data may still sit in the file's buffer, so a full disk can show up only here, after
// each writeAll succeeded.
void commit(QSaveFile& file, const QString& path)
{
    errno = 0;
    if (!file.commit())
        failWrite(file, path);
}

// Gives a context ready for the cipher text: key and nonce set, mark already authenticated. A
// context serves one body only, as its nonce and running tag belong to that body.
CipherCtx newContext(bool encrypt, const FileCipherKey& key, const unsigned char* nonce)
{
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        failCrypto("EVP_CIPHER_CTX_new");
    const int ok = encrypt ? EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.bytes().data(), nonce)
                           : EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.bytes().data(), nonce);
    if (ok != 1)
        failCrypto("cipher init");
    int outLen = 0;
    const auto* aad = reinterpret_cast<const unsigned char*>(Magic);
    // A null output buffer makes these bytes authenticated data that is not enciphered. GCM takes
    // them only before the first cipher text, and both directions must feed the same bytes or the
    // tag will not match.
    const int aadOk = encrypt ? EVP_EncryptUpdate(ctx.get(), nullptr, &outLen, aad, sizeof Magic)
                              : EVP_DecryptUpdate(ctx.get(), nullptr, &outLen, aad, sizeof Magic);
    if (aadOk != 1)
        failCrypto("cipher aad");
    return ctx;
}

} // namespace

FileCipherKey FileCipherKey::fromText(const QString& keyText)
{
    const QByteArray secret = keyText.toUtf8();
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxDeleter> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
    FileCipherKey key;
    // Goes in as the room available and comes back as the number of bytes derived; anything but 32
    // is a failure.
    size_t length = key.m_bytes.size();
    const auto* info = reinterpret_cast<const unsigned char*>(KdfInfo);
    // The calls depend on each other in this order, and || stops at the first failure. The info
    // length leaves out the closing zero of KdfInfo; counting it would give another key, and files
    // enciphered before could not be opened.
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()) <= 0
        || EVP_PKEY_CTX_set1_hkdf_key(
               ctx.get(), reinterpret_cast<const unsigned char*>(secret.constData()), static_cast<int>(secret.size()))
            <= 0
        || EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), info, static_cast<int>(sizeof KdfInfo - 1)) <= 0
        || EVP_PKEY_derive(ctx.get(), key.m_bytes.data(), &length) <= 0 || length != key.m_bytes.size())
        failCrypto("key derivation");
    return key;
}

QByteArray FileCipherKey::checkValue(QByteArrayView salt) const
{
    static constexpr char context[] = "qumetra stored database key check v1";
    // Context, salt and key are hashed in this order. Changing the order or the text changes every
    // check value, so values kept with existing files would no longer match their key.
    QByteArray input(context, sizeof context - 1);
    input.append(salt.data(), salt.size());
    input.append(reinterpret_cast<const char*>(m_bytes.data()), static_cast<qsizetype>(m_bytes.size()));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(input.constData(), static_cast<size_t>(input.size()), digest, &length, EVP_sha256(), nullptr) != 1
        || length < unsigned(CheckSize))
        failCrypto("key check digest");
    // SHA-256 gives 32 bytes, of which the first 16 are kept.
    return QByteArray(reinterpret_cast<const char*>(digest), CheckSize);
}

void FileCipher::encryptFile(const QString& source, const QString& destination, const QByteArray& prefix) const
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        failRead(source, in.errorString());
    QSaveFile out(destination);
    openForWriting(out, destination);

    // GCM loses its protection when a nonce is used twice with one key, so each file draws a new
    // one.
    unsigned char nonce[NonceSize];
    if (RAND_bytes(nonce, NonceSize) != 1)
        failCrypto("RAND_bytes");
    CipherCtx ctx = newContext(true, m_key, nonce);

    // The prefix is neither enciphered nor covered by the tag, and its length is the offset to
    // give when deciphering. With a 64-byte prefix and 100 plain bytes the file has 64 + 4 + 12 +
    // 100 + 16 = 196 bytes.
    writeAll(out, prefix.constData(), prefix.size());
    writeAll(out, Magic, sizeof Magic);
    writeAll(out, reinterpret_cast<const char*>(nonce), NonceSize);

    QByteArray plain(ChunkSize, Qt::Uninitialized);
    QByteArray sealed(ChunkSize + 16, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(plain.data(), ChunkSize);
        if (got < 0)
            failRead(source, in.errorString());
        // An empty source ends here at once and still gives a valid body of 32 bytes.
        if (got == 0)
            break;
        int outLen = 0;
        if (EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(sealed.data()), &outLen,
                reinterpret_cast<const unsigned char*>(plain.constData()), static_cast<int>(got))
            != 1)
            failCrypto("EVP_EncryptUpdate");
        writeAll(out, sealed.constData(), outLen);
    }
    // GCM has no bytes left to put out here, but the tag can be fetched only after this call.
    int outLen = 0;
    if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(sealed.data()), &outLen) != 1)
        failCrypto("EVP_EncryptFinal_ex");
    writeAll(out, sealed.constData(), outLen);
    unsigned char tag[TagSize];
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize, tag) != 1)
        failCrypto("EVP_CTRL_GCM_GET_TAG");
    writeAll(out, reinterpret_cast<const char*>(tag), TagSize);
    // Only now does the destination change; an exception on any earlier line leaves it as it was.
    commit(out, destination);
}

void FileCipher::decryptTo(const QString& source, qint64 offset, const std::function<void(QByteArrayView)>& sink) const
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        failRead(source, in.errorString());
    // An offset beyond the end makes this negative and is refused with the bodies that are too
    // short. Exactly 32 bytes is valid: the body of an empty file.
    const qint64 bodySize = in.size() - offset;
    if (offset < 0 || bodySize < Overhead)
        failDamaged(source, QStringLiteral("body of %1 bytes is shorter than its frame").arg(bodySize));
    if (!in.seek(offset))
        failRead(source, in.errorString());

    char magic[sizeof Magic];
    readExactly(in, magic, sizeof magic);
    if (QByteArrayView(magic, sizeof magic) != QByteArrayView(Magic, sizeof Magic))
        failDamaged(source, QStringLiteral("not an enciphered body"));
    unsigned char nonce[NonceSize];
    readExactly(in, reinterpret_cast<char*>(nonce), NonceSize);
    CipherCtx ctx = newContext(false, m_key, nonce);

    DecipherBuffers buffers;
    char* const sealed = buffers.sealed();
    char* const plain = buffers.plain();
    // Leaves the last 16 bytes out of the loop, since the tag must not pass through the cipher.
    // 150000 bytes of cipher text are read as 65536, 65536 and 18928.
    qint64 left = bodySize - Overhead;
    while (left > 0) {
        const qint64 want = std::min(left, DecipherChunkSize);
        readExactly(in, sealed, want);
        int outLen = 0;
        if (EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain), &outLen,
                reinterpret_cast<const unsigned char*>(sealed), static_cast<int>(want))
            != 1)
            failCrypto("EVP_DecryptUpdate");
        // The view points into a buffer that the next piece overwrites, so a sink must copy what
        // it wants to keep. These bytes are not yet authenticated.
        sink(QByteArrayView(plain, outLen));
        left -= want;
    }
    unsigned char tag[TagSize];
    readExactly(in, reinterpret_cast<char*>(tag), TagSize);
    // The expected tag must be set before the final call, which does the comparing.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag) != 1)
        failCrypto("EVP_CTRL_GCM_SET_TAG");
    int outLen = 0;
    if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain), &outLen) != 1)
        failDamaged(source, QStringLiteral("authentication tag mismatch"));
    if (outLen > 0)
        sink(QByteArrayView(plain, outLen));
}

void FileCipher::decryptFile(const QString& source, const QString& destination, qint64 offset) const
{
    // Plain bytes go to a temporary file, so source stays readable to its end even when it is the
    // destination too. A tag mismatch throws out of decryptTo before the commit, and the temporary
    // file is dropped.
    QSaveFile out(destination);
    openForWriting(out, destination);
    decryptTo(source, offset, [&out](QByteArrayView chunk) { writeAll(out, chunk.data(), chunk.size()); });
    commit(out, destination);
}
