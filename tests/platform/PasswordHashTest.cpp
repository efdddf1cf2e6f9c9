/*
 * Checks how passwords are turned into stored texts and compared with them later. hash() joins
 * four parts with $: the scheme, the iteration count, the salt and the hash. verify() reads the
 * count and the salt back from that text, so texts made with different strengths can be checked
 * side by side. A text that breaks the format must give false, even for the right password.
 */
#include "platform/PasswordHash.h"

#include "tests/support/QtPrinters.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace
{
// Few iterations keep the tests quick; the format and the checks are the same.
constexpr int kFast = 1000;
} // namespace

TEST(PasswordHash, VerifiesTheRightPasswordOnly)
{
    const QString stored = PasswordHash::hash(QStringLiteral("Abc123"), kFast);
    EXPECT_TRUE(PasswordHash::isHash(stored));
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("Abc123"), stored));
    // Near misses: other letter case, one character more, one fewer, nothing, and a trailing
    // space. Folding case, trimming or comparing only a prefix would let one of them through.
    for (const char* wrong : { "abc123", "Abc1234", "Abc12", "", "Abc123 " }) {
        SCOPED_TRACE(wrong);
        EXPECT_FALSE(PasswordHash::verify(QString::fromUtf8(wrong), stored));
    }
}

TEST(PasswordHash, StoredTextHasTheFormatAndHidesThePassword)
{
    const QString stored = PasswordHash::hash(QStringLiteral("Secret77"), kFast);
    const QStringList parts = stored.split(u'$');
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], QStringLiteral("pbkdf2-sha256"));
    EXPECT_EQ(parts[1], QStringLiteral("1000"));
    EXPECT_FALSE(stored.contains(QStringLiteral("Secret77"), Qt::CaseInsensitive));
    // Base64 would hide the password from the plain search above while leaving it readable.
    EXPECT_FALSE(stored.contains(QString::fromLatin1(QByteArray("Secret77").toBase64())));
}

TEST(PasswordHash, TheSamePasswordGetsADifferentSaltEachTime)
{
    const QString a = PasswordHash::hash(QStringLiteral("Abc123"), kFast);
    const QString b = PasswordHash::hash(QStringLiteral("Abc123"), kFast);
    // Because of the salt, two stored texts cannot be compared to see whether the passwords match;
    // only verify() can tell.
    EXPECT_NE(a, b);
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("Abc123"), a));
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("Abc123"), b));
}

TEST(PasswordHash, DefaultStrengthRoundTrips)
{
    // Without a count the default of 600000 iterations applies, and the password here goes beyond
    // ASCII.
    const QString stored = PasswordHash::hash(QStringLiteral("密码Abc123"));
    EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2-sha256$600000$")));
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("密码Abc123"), stored));
}

TEST(PasswordHash, MalformedStoredTextsNeverVerify)
{
    const QString good = PasswordHash::hash(QString(), kFast);
    // The unaltered text has to verify first, or the refusals below would prove nothing.
    ASSERT_TRUE(PasswordHash::verify(QString(), good));
    const QStringList parts = good.split(u'$');
    // Most cases alter one part of the good text. 2000000000 still fits a signed 32-bit integer,
    // so refusing it takes an upper limit and not just a failed conversion; 1e3 equals 1000 as a
    // floating-point number but is not accepted as a count.
    const struct {
        const char* name;
        QString stored;
    } cases[] = {
        { "empty", QString() },
        { "plain text", QStringLiteral("Abc123") },
        { "other scheme", QStringLiteral("md5$1000$") + parts[2] + u'$' + parts[3] },
        { "missing part", QStringList { parts[0], parts[1], parts[2] }.join(u'$') },
        { "extra part", good + QStringLiteral("$x") },
        { "zero iterations", QStringList { parts[0], QStringLiteral("0"), parts[2], parts[3] }.join(u'$') },
        { "too many iterations",
            QStringList { parts[0], QStringLiteral("2000000000"), parts[2], parts[3] }.join(u'$') },
        { "iterations not a number", QStringList { parts[0], QStringLiteral("1e3"), parts[2], parts[3] }.join(u'$') },
        { "bad base64", QStringList { parts[0], parts[1], QStringLiteral("!!!"), parts[3] }.join(u'$') },
        { "short hash", QStringList { parts[0], parts[1], parts[2], parts[3].left(20) }.join(u'$') },
        { "empty salt", QStringList { parts[0], parts[1], QString(), parts[3] }.join(u'$') },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The password is the one that good was made from, so a refusal can only come from the
        // stored text.
        EXPECT_FALSE(PasswordHash::verify(QString(), c.stored));
    }
}

TEST(PasswordHash, PlainEqualsComparesWholeTexts)
{
    EXPECT_TRUE(PasswordHash::plainEquals(QStringLiteral("Abc123"), QStringLiteral("Abc123")));
    EXPECT_TRUE(PasswordHash::plainEquals(QString(), QString()));
    EXPECT_FALSE(PasswordHash::plainEquals(QStringLiteral("Abc123"), QStringLiteral("abc123")));
    // The first six characters agree, so a comparison that stopped at the shorter text would
    // wrongly report a match.
    EXPECT_FALSE(PasswordHash::plainEquals(QStringLiteral("Abc123"), QStringLiteral("Abc1234")));
    EXPECT_FALSE(PasswordHash::plainEquals(QStringLiteral("Abc123"), QString()));
}
