/*
 * Seals files with a key and opens them again, checking that the bytes survive and that damage is
 * refused. encryptFile writes the sealed file, optionally behind a plain prefix; decryptFile turns
 * it back into a file, and decryptTo hands the plain bytes to a callback piece by piece. Failures
 * arrive as exceptions, and a failed decryptFile must leave its target as it was, whether that was
 * an older file or none. The tests work on files in a temporary folder and reuse one cipher
 * object, so they also show that no call disturbs the next.
 */
#include "platform/FileCipher.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// The same size and seed give the same bytes, so a failure can be repeated. The buffer starts
// uninitialized because the loop sets each byte; bounded(256) excludes its upper limit and yields
// 0 to 255.
QByteArray randomBytes(qint64 size, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(gen.bounded(256));
    return bytes;
}

// Each test has its own folder, which QTemporaryDir removes at the end, so directory listings and
// checks for absent files see only what that test wrote.
class FileCipherTest : public testing::Test
{
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    FileCipher m_cipher { FileCipherKey::fromText(QStringLiteral("test key text")) };
};

TEST_F(FileCipherTest, RoundTripRestoresExactBytesAcrossChunkBoundaries)
{
    const qint64 chunk = 1 << 20;
    // The sizes sit on and beside the edge of 1 << 20 = 1048576 bytes, where an off-by-one would
    // show; 3 * chunk + 7 = 3145735 adds several full chunks with a short tail.
    const qint64 sizes[] = { 0, 1, 15, 4096, chunk - 1, chunk, chunk + 1, 3 * chunk + 7 };
    for (const qint64 size : sizes) {
        SCOPED_TRACE(size);
        const QByteArray plain = randomBytes(size, static_cast<quint32>(size + 1));
        writeFile(path("plain"), plain);
        m_cipher.encryptFile(path("plain"), path("sealed"));
        const QByteArray sealed = readFile(path("sealed"));
        // The growth is the same for every size, the empty file included, so the body is not
        // padded.
        EXPECT_EQ(sealed.size(), size + FileCipher::Overhead);
        // Shorter samples prove nothing: an empty one is contained in any array, and a single byte
        // may turn up by chance.
        if (size >= 16) {
            EXPECT_FALSE(sealed.contains(plain.left(16))) << "plain bytes leak into the body";
        }
        m_cipher.decryptFile(path("sealed"), path("back"));
        EXPECT_EQ(readFile(path("back")), plain);
    }
}

TEST_F(FileCipherTest, TenMegabyteFileRoundTrips)
{
    const QByteArray plain = randomBytes(10 * 1024 * 1024, 7);
    writeFile(path("big"), plain);
    m_cipher.encryptFile(path("big"), path("big.sealed"));
    m_cipher.decryptFile(path("big.sealed"), path("big.back"));
    EXPECT_EQ(readFile(path("big.back")), plain);
}

TEST_F(FileCipherTest, EveryFileGetsItsOwnNonce)
{
    // Key and plain bytes are the same for both files, so equal results would mean that the nonce
    // was reused.
    writeFile(path("plain"), QByteArray(1000, 'x'));
    m_cipher.encryptFile(path("plain"), path("a"));
    m_cipher.encryptFile(path("plain"), path("b"));
    EXPECT_NE(readFile(path("a")), readFile(path("b")));
}

TEST_F(FileCipherTest, AnyChangedByteIsReportedAsDamagedAndTheTargetIsLeftAlone)
{
    const QByteArray plain = randomBytes(5000, 3);
    writeFile(path("plain"), plain);
    m_cipher.encryptFile(path("plain"), path("sealed"));
    const QByteArray sealed = readFile(path("sealed"));
    // The marker, the nonce, the body and the tag.
    const qint64 offsets[] = { 0, 5, 16, 2500, sealed.size() - 17, sealed.size() - 1 };
    for (const qint64 offset : offsets) {
        SCOPED_TRACE(offset);
        QByteArray tampered = sealed;
        // Flipping one bit guarantees a changed byte, whatever its value was. The copy is fresh in
        // each round, so only one offset is damaged at a time.
        tampered[offset] = static_cast<char>(tampered[offset] ^ 0x01);
        writeFile(path("tampered"), tampered);
        // Written anew in each round, so the check below speaks for this call alone.
        writeFile(path("target"), "previous content");
        EXPECT_THROW(m_cipher.decryptFile(path("tampered"), path("target")), ECipherError);
        EXPECT_EQ(readFile(path("target")), QByteArray("previous content"));
    }
    // No half-written side file stays behind.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
        (QStringList {
            QStringLiteral("plain"), QStringLiteral("sealed"), QStringLiteral("tampered"), QStringLiteral("target") }));
}

TEST_F(FileCipherTest, TruncatedBodiesAreDamaged)
{
    writeFile(path("plain"), randomBytes(3000, 5));
    m_cipher.encryptFile(path("plain"), path("sealed"));
    const QByteArray sealed = readFile(path("sealed"));
    // An empty file seals to exactly Overhead bytes, so the first three lengths cannot hold even
    // an empty body; the last loses just one byte. The casts give the braced list a single element
    // type.
    for (const qint64 keep : { qint64(0), qint64(10), FileCipher::Overhead - 1, sealed.size() - 1 }) {
        SCOPED_TRACE(keep);
        writeFile(path("cut"), sealed.left(keep));
        EXPECT_THROW(m_cipher.decryptFile(path("cut"), path("out")), ECipherError);
        EXPECT_FALSE(QFile::exists(path("out")));
    }
}

TEST_F(FileCipherTest, AnotherKeyCannotDecipher)
{
    writeFile(path("plain"), randomBytes(2000, 9));
    m_cipher.encryptFile(path("plain"), path("sealed"));
    // The key text differs only by a trailing space, so this also shows that the text is not
    // trimmed.
    const FileCipher other(FileCipherKey::fromText(QStringLiteral("test key text ")));
    try {
        other.decryptFile(path("sealed"), path("out"));
        FAIL() << "deciphered with the wrong key";
    } catch (const ECipherError& e) {
        // A wrong key cannot be told from a damaged file, and the user gets the message for
        // damage.
        EXPECT_TRUE(e.userMessage().contains(QStringLiteral("已损坏"))) << e.userMessage().toStdString();
    }
    EXPECT_FALSE(QFile::exists(path("out")));
}

TEST_F(FileCipherTest, KeyDerivationIsStableAndSensitiveToTheText)
{
    const auto a = FileCipherKey::fromText(QStringLiteral("标段密钥"));
    EXPECT_EQ(a.bytes(), FileCipherKey::fromText(QStringLiteral("标段密钥")).bytes());
    EXPECT_NE(a.bytes(), FileCipherKey::fromText(QStringLiteral("标段密钥2")).bytes());
    EXPECT_NE(a.bytes(), FileCipherKey::fromText(QString()).bytes());
}

TEST_F(FileCipherTest, PrefixIsWrittenAsIsAndTheBodyIsReadFromItsOffset)
{
    const QByteArray prefix = "HEADER-BYTES-0123456789";
    const QByteArray plain = randomBytes(70000, 11);
    writeFile(path("plain"), plain);
    m_cipher.encryptFile(path("plain"), path("stored"), prefix);
    EXPECT_TRUE(readFile(path("stored")).startsWith(prefix));

    QByteArray streamed;
    // The body starts after the 23 prefix bytes, and the caller has to supply that offset. The
    // callback copies each piece, so it does not rely on the view once it returns.
    m_cipher.decryptTo(path("stored"), prefix.size(), [&](QByteArrayView chunk) { streamed.append(chunk); });
    EXPECT_EQ(streamed, plain);

    // Deciphering a file into itself leaves the plain file.
    m_cipher.decryptFile(path("stored"), path("stored"), prefix.size());
    // Source and target were the same path, and the prefix is gone along with the sealing.
    EXPECT_EQ(readFile(path("stored")), plain);
}

TEST_F(FileCipherTest, ADecipheringInsideAnotherSinkKeepsBothStreamsWhole)
{
    // Bodies of several pieces each, the inner deciphered while the outer's
    // first piece is still being handed on, then both again one after the
    // other.
    const QByteArray outerPlain = randomBytes(300000, 21);
    const QByteArray innerPlain = randomBytes(200000, 22);
    writeFile(path("outer"), outerPlain);
    writeFile(path("inner"), innerPlain);
    m_cipher.encryptFile(path("outer"), path("outer.sealed"));
    m_cipher.encryptFile(path("inner"), path("inner.sealed"));

    QByteArray outer;
    QByteArray inner;
    m_cipher.decryptTo(path("outer.sealed"), 0, [&](QByteArrayView chunk) {
        // True for the first piece only, because the append comes after the nested call. That
        // order matters: if both calls shared a working buffer, the inner one would overwrite
        // chunk before it is copied.
        if (outer.isEmpty())
            m_cipher.decryptTo(path("inner.sealed"), 0, [&](QByteArrayView piece) { inner.append(piece); });
        outer.append(chunk);
    });
    EXPECT_EQ(outer, outerPlain);
    EXPECT_EQ(inner, innerPlain);

    QByteArray again;
    // Runs on the same cipher object, to show that the nested calls left no state behind.
    m_cipher.decryptTo(path("inner.sealed"), 0, [&](QByteArrayView chunk) { again.append(chunk); });
    EXPECT_EQ(again, innerPlain);
    again.clear();
    m_cipher.decryptTo(path("outer.sealed"), 0, [&](QByteArrayView chunk) { again.append(chunk); });
    EXPECT_EQ(again, outerPlain);
}

TEST_F(FileCipherTest, ADamagedBodyIsRefusedAndTheNextOneStillDeciphers)
{
    const QByteArray plain = randomBytes(150000, 23);
    writeFile(path("plain"), plain);
    m_cipher.encryptFile(path("plain"), path("sealed"));
    QByteArray damaged = readFile(path("sealed"));
    // Far enough into the 150000-byte body that deciphering is well under way before the changed
    // byte.
    damaged[100000] = static_cast<char>(damaged[100000] ^ 0x01);
    writeFile(path("damaged"), damaged);

    EXPECT_THROW(m_cipher.decryptTo(path("damaged"), 0, [](QByteArrayView) {}), ECipherDamaged);
    QByteArray streamed;
    // The refusal above must not leave the cipher object in a state that spoils this call.
    m_cipher.decryptTo(path("sealed"), 0, [&](QByteArrayView chunk) { streamed.append(chunk); });
    EXPECT_EQ(streamed, plain);
}

TEST_F(FileCipherTest, MissingSourceIsAReadError)
{
    EXPECT_THROW(m_cipher.encryptFile(path("none"), path("out")), ECipherError);
    EXPECT_THROW(m_cipher.decryptFile(path("none"), path("out")), ECipherError);
    EXPECT_FALSE(QFile::exists(path("out")));
}

} // namespace
