/*
 * Makes and checks password hashes with PBKDF2. hash and verify share derive, and verify takes the
 * salt and iteration count from the stored text, so texts made with another count still verify.
 * isHash looks at the prefix only and says nothing about whether the rest is well formed.
 */
#include "platform/PasswordHash.h"

#include "platform/QmError.h"

#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

namespace
{

const QString kPrefix = QStringLiteral("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// Without padding the 16 salt bytes become 22 characters and the 32 hash bytes 43.
constexpr auto kBase64 = QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals;

QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    const QByteArray secret = password.toUtf8();
    QByteArray out(kHashBytes, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
        reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), iterations, EVP_sha256(),
        int(out.size()), reinterpret_cast<unsigned char*>(out.data()));
    if (ok != 1)
        throw EQmError(QStringLiteral("密码处理失败。"), QStringLiteral("PKCS5_PBKDF2_HMAC failed"));
    return out;
}

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    // The sizes must be compared first, since CRYPTO_memcmp reads the same number of bytes from
    // both.
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

QByteArray decodeBase64(const QString& text)
{
    // A malformed text gives an empty array, which verify refuses both as salt and as hash.
    auto result = QByteArray::fromBase64Encoding(text.toLatin1(), kBase64 | QByteArray::AbortOnBase64DecodingErrors);
    return result ? *result : QByteArray();
}

} // namespace

QString PasswordHash::hash(const QString& password, int iterations)
{
    // The same limits as in verify, so a text made here is not refused there for its count.
    if (iterations < 1 || iterations > kMaxIterations)
        throw EQmError(QStringLiteral("密码处理失败。"), QStringLiteral("iteration count out of range"));
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), int(salt.size())) != 1)
        throw EQmError(QStringLiteral("密码处理失败。"), QStringLiteral("RAND_bytes failed"));
    const QByteArray derived = derive(password, salt, iterations);
    return QStringList { kPrefix, QString::number(iterations), QString::fromLatin1(salt.toBase64(kBase64)),
        QString::fromLatin1(derived.toBase64(kBase64)) }
        .join(u'$');
}

bool PasswordHash::isHash(const QString& stored)
{
    return stored.startsWith(kPrefix + u'$');
}

bool PasswordHash::verify(const QString& password, const QString& stored)
{
    // The base64 alphabet has no "$", so a well-formed text gives exactly four parts.
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts[0] != kPrefix)
        return false;
    bool ok = false;
    // ok is false for text that is no number and for one too large for int.
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return false;
    const QByteArray salt = decodeBase64(parts[2]);
    const QByteArray expected = decodeBase64(parts[3]);
    // The salt may have any length but zero, while the hash must have the length derive gives.
    if (salt.isEmpty() || expected.size() != kHashBytes)
        return false;
    return sameBytes(derive(password, salt, iterations), expected);
}

bool PasswordHash::plainEquals(const QString& a, const QString& b)
{
    // Digests of equal length, so neither the length nor the first difference shows in the time taken.
    unsigned char da[SHA256_DIGEST_LENGTH];
    unsigned char db[SHA256_DIGEST_LENGTH];
    const QByteArray ua = a.toUtf8();
    const QByteArray ub = b.toUtf8();
    SHA256(reinterpret_cast<const unsigned char*>(ua.constData()), size_t(ua.size()), da);
    SHA256(reinterpret_cast<const unsigned char*>(ub.constData()), size_t(ub.size()), db);
    return CRYPTO_memcmp(da, db, sizeof da) == 0;
}
