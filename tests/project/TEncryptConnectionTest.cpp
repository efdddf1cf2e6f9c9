/*
 * Tests the life of an enciphered project database: opening it as a plain working copy in a
 * private folder, changing that copy through SQL, and saving it back under a fixed-size header.
 * The fixture makes its input in two ways, either as a plain database that a connection must first
 * save, or as a stored file built straight from a header the test has chosen. Most checks then
 * read the stored bytes again or open the file with a second connection, so they judge what
 * reached the disk and not what the first connection remembers. Tests that damage files also check
 * that the stored file stays as it was and that no stray working copy is left behind.
 */
#include "project/storage/TEncryptConnection.h"
#include "tests/support/TestFiles.h"

#include "platform/FileCipher.h"
#include "project/storage/StorageFiles.h"
#include "project/storage/TenderCipher.h"
#include "project/util/AppPaths.h"
#include "project/util/AppVersion.h"
#include "project/util/TLogUtils.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace
{

// A length byte and the text, zero-filled to 21 bytes.
QByteArray lengthPrefixed(const QByteArray& text)
{
    // "Qumetra" becomes the byte 7, seven letters and 13 zeros. The replacement is as long as the
    // text it covers, so the field stays 21 bytes as long as the text has at most 20.
    QByteArray field(21, '\0');
    field[0] = static_cast<char>(text.size());
    field.replace(1, text.size(), text);
    return field;
}

// Files in the private folder of working copies.
QStringList privateFiles()
{
    // Hidden files are asked for too, so a copy whose name begins with a dot would still be
    // counted. The result holds bare names without folders, so callers compare it with fileName()
    // and not with a full path.
    return QDir(privateTempPath()).entryList(QDir::Files | QDir::Hidden);
}

// GoogleTest builds a new fixture for each test, so files in m_folder cannot leak from one test to
// the next. The private folder comes from privateTempPath() instead and lies outside the fixture,
// so a copy left there can show up in a later test's privateFiles().
class TEncryptConnectionTest : public testing::Test
{
protected:
    // A plain database with a table of n rows.
    QString makePlainDatabase(const QString& name, int rows = 3)
    {
        // The name must be new within the test, because CREATE TABLE fails if the file already
        // holds a Bills table.
        const QString path = m_folder.filePath(name);
        SqlDatabase db = SqlDatabase::open(path);
        db.exec(QStringLiteral("CREATE TABLE Bills (ID INT PRIMARY KEY, Name TEXT, Amount DOUBLE)"));
        // One transaction around the loop makes SQLite write the rows together instead of once for
        // each INSERT.
        SqlTransaction tx(db);
        // IDs run from 1 to rows, so a test that adds a row takes the next number: after 5 rows it
        // inserts ID 6. With the default of 3 the amounts are 1.5, 3 and 4.5.
        for (int i = 1; i <= rows; ++i)
            db.execute(
                QStringLiteral("INSERT INTO Bills VALUES (?, ?, ?)"), { i, QStringLiteral("清单%1").arg(i), i * 1.5 });
        tx.commit();
        return path;
    }

    // A stored database made straight from a header and a plain database.
    QString makeStoredDatabase(const QString& name, const TenderFileHeader& header, int rows = 3)
    {
        // The plain source gets its own suffix so that it never shares a path with the stored
        // file. It is removed afterwards, which also lets a loop call this again with the same
        // name.
        const QString plain = makePlainDatabase(name + QStringLiteral(".plain"), rows);
        const QString stored = m_folder.filePath(name);
        // The header goes in exactly as given and no Save takes part. A test can therefore store
        // any format version, or a file without a key check, which Save would have added.
        AutoEncryptFile(plain, stored, header.bytes());
        QFile::remove(plain);
        return stored;
    }

    static qint64 rowCount(TConnection& connection)
    {
        // count(*) gives one row even for an empty table, so the result can be dereferenced and an
        // emptied table yields 0. A missing Bills table is an SQL error, not a zero.
        return connection.GetConnection().scalar(QStringLiteral("SELECT count(*) FROM Bills"))->toLongLong();
    }

    // An upgrader whose Update runs a given step and counts its runs.
    class StepUpdater : public TUpdateDB
    {
    public:
        // The default step changes nothing and reports success, for tests that only care whether
        // the upgrade ran and what it did to the format version.
        explicit StepUpdater(std::function<bool(SqlDatabase&)> step = [](SqlDatabase&) { return true; })
            : m_step(std::move(step))
        {
        }
        bool Update(SqlDatabase& db) override
        {
            // Counted before the step is called, so a step that throws or returns false still
            // counts as a run.
            ++runs;
            return m_step(db);
        }
        int runs = 0;

    private:
        std::function<bool(SqlDatabase&)> m_step;
    };

    // Removed with its contents when the fixture is destroyed. Connections are locals of the test
    // body, so they are closed by then.
    QTemporaryDir m_folder;
    // Collects the messages shown to the user, which lets a test prove that none appeared.
    ScriptedInteraction m_ui;
};

TEST_F(TEncryptConnectionTest, SavedFileCarriesTheHeaderByteForByte)
{
    const QString path = makePlainDatabase(QStringLiteral("Main.dat"));
    // The file is first given a header and then saved by the same program version, so all three
    // version fields below must hold this one text.
    const QString version = GetAppVersion(4);
    {
        TEncryptConnection connection;
        connection.Open(path);
        StepUpdater upgrade;
        ASSERT_TRUE(upgrade.UpdateEncrypted(connection));
        ASSERT_EQ(upgrade.runs, 1);
        connection.Save();
    }
    const QByteArray stored = readFile(path);
    // A file of exactly the header plus the cipher's overhead would have an empty body, so the
    // size must be greater than that.
    ASSERT_GT(stored.size(), TenderFileHeader::Size + FileCipher::Overhead);

    QByteArray marker(4, '\0');
    // Stored as the bytes 01 00 00 00 whatever the byte order of the machine.
    qToLittleEndian<qint32>(1, marker.data());
    // The offsets are written as plain numbers on purpose of the check: they pin the layout on
    // disk even if the constants in TenderFileHeader move. Each text takes 21 bytes and the marker
    // 4, so the fields start at 0, 21, 25, 46, 67, 88 and 109 and end at 130; 930 zeros then reach
    // 1060.
    const struct {
        int offset;
        QByteArray bytes;
    } fields[] = {
        { 0, lengthPrefixed("Qumetra") }, { 21, marker }, { 25, lengthPrefixed("Auto1.0") },
        { 46, lengthPrefixed("1.0.1.23") }, { 67, lengthPrefixed(version.toLatin1()) },
        { 88, lengthPrefixed(version.toLatin1()) }, { 109, lengthPrefixed(version.toLatin1()) },
        { 130, QByteArray(930, '\0') }, { 1060, QByteArray("QKC1") }, // then the salt and the key's check value
    };
    for (const auto& field : fields) {
        SCOPED_TRACE(field.offset);
        EXPECT_EQ(stored.mid(field.offset, field.bytes.size()), field.bytes);
    }
    // An SQLite file begins with this text, so finding it anywhere would mean that the database
    // was stored in plain form.
    EXPECT_FALSE(stored.contains("SQLite format 3")) << "the body is not enciphered";
    EXPECT_TRUE(HasTenderFileHeader(path));
    EXPECT_TRUE(TenderFileHeader::fromBytes(stored).keyCheckMatches(TenderCipherKey()));
}

TEST_F(TEncryptConnectionTest, TagIsRecognisedOnlyWithItsExactLengthAndCase)
{
    // Each start below, except the empty one, is 8 bytes long, so start and rest together make
    // exactly one header. The size column then cuts that down where a shorter file is wanted.
    const QByteArray rest(TenderFileHeader::Size - 8, '\0');
    const struct {
        const char* name;
        QByteArray start;
        int size;
        bool stored;
    } cases[] = {
        { "exact", QByteArray("\x07Qumetra"), TenderFileHeader::Size, true },
        { "longer length byte", QByteArray("\x08Qumetra"), TenderFileHeader::Size, false },
        { "shorter length byte", QByteArray("\x06Qumetra"), TenderFileHeader::Size, false },
        { "lower case", QByteArray("\x07qumetra"), TenderFileHeader::Size, false },
        { "upper case", QByteArray("\x07QUMETRA"), TenderFileHeader::Size, false },
        { "plain database", QByteArray("SQLite f"), TenderFileHeader::Size, false },
        { "shorter than the header", QByteArray("\x07Qumetra"), TenderFileHeader::Size - 1, false },
        { "empty file", QByteArray(), 0, false },
    };
    // The same probe file is overwritten on each turn; the answer depends on its content alone,
    // since the name stays the same.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = m_folder.filePath(QStringLiteral("probe"));
        writeFile(path, (c.start + rest).left(c.size));
        EXPECT_EQ(HasTenderFileHeader(path), c.stored);
    }
    // A missing file is answered with false and not with an exception, so callers may ask before
    // they know that the file exists.
    EXPECT_FALSE(HasTenderFileHeader(m_folder.filePath(QStringLiteral("missing"))));
}

TEST_F(TEncryptConnectionTest, FormatVersionPredicatesCompareNumbersNotText)
{
    const struct {
        const char* version;
        bool older;
        bool newer;
    } cases[] = {
        { "1.0.0.0", true, false },
        { "1.0.1.9", true, false },
        { "1.0.1.23", false, false },
        { "1.0.2.0", false, true },
        { "1.0.1.24", false, true },
        { "1.1.0.0", false, true },
        { "1.0.1.100", false, true },
        { "1.0.10.0", false, true },
        { "0.9.9.99", true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        TenderFileHeader header = TenderFileHeader::makeDefault(QStringLiteral("1.0.0.1"));
        // Only the format version is replaced; the version given to makeDefault goes into the
        // created fields and plays no part in the comparison.
        header.setText(TenderFileHeader::FormatVersionOffset, QString::fromLatin1(c.version));
        const QString path = makeStoredDatabase(QStringLiteral("Phase1.dat"), header);
        TEncryptConnection connection;
        connection.Open(path);
        EXPECT_EQ(connection.GetFormatVersion(), QString::fromLatin1(c.version));
        EXPECT_EQ(connection.IsFormatOlder(), c.older);
        EXPECT_EQ(connection.IsFormatNewer(), c.newer);
    }
}

TEST_F(TEncryptConnectionTest, PlainFileGetsTheDefaultHeaderAndItsFirstSaveStoresIt)
{
    const QString path = makePlainDatabase(QStringLiteral("Main.dat"), 5);
    {
        TEncryptConnection connection;
        connection.Open(path);
        const TenderFileHeader& header = connection.Header();
        EXPECT_TRUE(header.hasTag());
        EXPECT_EQ(header.marker(), 1);
        EXPECT_EQ(header.text(TenderFileHeader::CipherNameOffset), QStringLiteral("Auto1.0"));
        // A file without a header counts as the oldest format, which is what makes the first
        // upgrade run on it.
        EXPECT_EQ(connection.GetFormatVersion(), QStringLiteral("1.0.0.0"));
        EXPECT_EQ(header.text(TenderFileHeader::CreatedVersionOffset), GetAppVersion(4));
        EXPECT_EQ(rowCount(connection), 5);
        // Until saved, the stored file is untouched.
        EXPECT_FALSE(HasTenderFileHeader(path));

        // The step does nothing to the tables; the call is here to raise the format version that
        // the second connection reads back.
        StepUpdater().UpdateEncrypted(connection);
        connection.GetConnection().execute(QStringLiteral("INSERT INTO Bills VALUES (6, '新增', 9)"));
        connection.Save();
    }
    ASSERT_TRUE(HasTenderFileHeader(path));

    // A new connection has nothing in memory, so the 5 original rows plus the inserted one and the
    // raised version can only come from the stored file.
    TEncryptConnection again;
    again.Open(path);
    EXPECT_EQ(rowCount(again), 6);
    EXPECT_EQ(again.GetFormatVersion(), QStringLiteral("1.0.1.23"));
    EXPECT_FALSE(again.IsFormatOlder());
}

TEST_F(TEncryptConnectionTest, SaveCarriesOverTheBytesItDoesNotInterpret)
{
    TenderFileHeader header = TenderFileHeader::makeDefault(QStringLiteral("0.9.0.1"));
    // Already the current format, so the test involves no upgrade and any change in the header
    // comes from Save.
    header.setText(TenderFileHeader::FormatVersionOffset, QStringLiteral("1.0.1.23"));
    QByteArray bytes = header.bytes();
    // Fills the uninterpreted part with a pattern that repeats only after 256 bytes, so shifted
    // bytes show up as well as cleared ones. Byte 500, for example, gets 3500 mod 256 = 172. The
    // pattern also covers the place of the key check, which Save must then leave alone.
    for (int i = TenderFileHeader::RestOffset; i < TenderFileHeader::Size; ++i)
        bytes[i] = static_cast<char>(i * 7);
    const QString path = makeStoredDatabase(QStringLiteral("Main.dat"), TenderFileHeader::fromBytes(bytes));

    TEncryptConnection connection;
    connection.Open(path);
    connection.Save();
    const QByteArray saved = readFile(path).left(TenderFileHeader::Size);
    EXPECT_EQ(saved.mid(TenderFileHeader::RestOffset), bytes.mid(TenderFileHeader::RestOffset));
    const TenderFileHeader written = TenderFileHeader::fromBytes(saved);
    // The created version and its copy belong to the program that made the file and survive the
    // save; only the version of the last save becomes that of the running program.
    EXPECT_EQ(written.text(TenderFileHeader::CreatedVersionOffset), QStringLiteral("0.9.0.1"));
    EXPECT_EQ(written.text(TenderFileHeader::CreatedVersionCopyOffset), QStringLiteral("0.9.0.1"));
    EXPECT_EQ(written.text(TenderFileHeader::SavedVersionOffset), GetAppVersion(4));
}

TEST_F(TEncryptConnectionTest, LongTextsAreCutToTwentyCharacters)
{
    TenderFileHeader header;
    // The text has 29 characters, but a field has room for 20 after its length byte. The length
    // byte must say 20 too, or a reader would run on into the next field.
    header.setText(TenderFileHeader::SavedVersionOffset, QStringLiteral("123456789.123456789.123456789"));
    EXPECT_EQ(header.text(TenderFileHeader::SavedVersionOffset), QStringLiteral("123456789.123456789."));
    EXPECT_EQ(header.bytes()[TenderFileHeader::SavedVersionOffset], 20);
    // The header started out as zeros, so a single byte written past the end of the field would
    // land on this length byte.
    EXPECT_EQ(header.bytes()[TenderFileHeader::CreatedVersionCopyOffset], 0) << "spilled into the next field";
}

TEST_F(TEncryptConnectionTest, NewerFormatIsNeverLowered)
{
    TenderFileHeader header = TenderFileHeader::makeDefault(QStringLiteral("1.2.0.0"));
    header.setText(TenderFileHeader::FormatVersionOffset, QStringLiteral("1.2.0.0"));
    const QString path = makeStoredDatabase(QStringLiteral("Main.dat"), header);

    TEncryptConnection connection;
    connection.Open(path);
    ASSERT_TRUE(connection.IsFormatNewer());
    StepUpdater upgrade;
    // Having nothing to upgrade counts as success, so true comes back although the step never ran.
    EXPECT_TRUE(upgrade.UpdateEncrypted(connection));
    EXPECT_EQ(upgrade.runs, 0);
    connection.SetCurrentFormatVersion();
    connection.Save();
    EXPECT_EQ(TenderFileHeader::fromBytes(readFile(path)).text(TenderFileHeader::FormatVersionOffset),
        QStringLiteral("1.2.0.0"));
}

TEST_F(TEncryptConnectionTest, FailedUpgradeLeavesTheFormatOldSoItRunsAgain)
{
    const QString path = makePlainDatabase(QStringLiteral("Main.dat"));
    {
        TEncryptConnection connection;
        connection.Open(path);
        // An upgrade can fail in two ways, by an exception that passes through to the caller or by
        // returning false. Neither may raise the version, or the tables would stay old under a new
        // number and the upgrade would be skipped from then on.
        StepUpdater throwing([](SqlDatabase&) -> bool { throw EQmError(QStringLiteral("升级失败")); });
        EXPECT_THROW(throwing.UpdateEncrypted(connection), EQmError);
        EXPECT_TRUE(connection.IsFormatOlder());
        StepUpdater failing([](SqlDatabase&) { return false; });
        EXPECT_FALSE(failing.UpdateEncrypted(connection));
        EXPECT_TRUE(connection.IsFormatOlder());
        // Saving after a failed upgrade is allowed and stores the old version, which is why the
        // next opening tries again.
        connection.Save();
    }
    TEncryptConnection again;
    again.Open(path);
    EXPECT_EQ(again.GetFormatVersion(), QStringLiteral("1.0.0.0"));
    StepUpdater upgrade([](SqlDatabase& db) {
        db.exec(QStringLiteral("ALTER TABLE Bills ADD COLUMN Memo TEXT"));
        return true;
    });
    EXPECT_TRUE(upgrade.UpdateEncrypted(again));
    EXPECT_EQ(upgrade.runs, 1);
    EXPECT_EQ(again.GetFormatVersion(), QStringLiteral("1.0.1.23"));
}

TEST_F(TEncryptConnectionTest, MainDatabaseUpgradeRunsOnceAndIsStampedBySave)
{
    const QString path = m_folder.filePath(QStringLiteral("Main.dat"));
    // The temporary database is closed at the end of the statement, before the connection opens
    // the file. It has no Bills table, so finding one later proves that the upgrade created it.
    SqlDatabase::open(path).exec(QStringLiteral("CREATE TABLE Keep (ID INT)"));
    {
        TEncryptConnection connection;
        connection.Open(path);
        EXPECT_TRUE(TUpdateProjectDB().UpdateEncrypted(connection));
        EXPECT_TRUE(connection.GetConnection().hasTable(QStringLiteral("Bills")));
        EXPECT_EQ(connection.GetFormatVersion(), QStringLiteral("1.0.1.23"));
        connection.Save();
    }
    TEncryptConnection again;
    again.Open(path);
    EXPECT_FALSE(again.IsFormatOlder());
    EXPECT_TRUE(again.GetConnection().hasTable(QStringLiteral("Bills")));
    EXPECT_TRUE(again.GetConnection().hasTable(QStringLiteral("ProjProperties")));
    StepUpdater upgrade;
    // The version read from the file is current, so the upgrade returns without calling the step,
    // and the count stays at 0.
    EXPECT_TRUE(upgrade.UpdateEncrypted(again));
    EXPECT_EQ(upgrade.runs, 0) << "a stamped file is upgraded again";
}

TEST_F(TEncryptConnectionTest, CorruptedResultLeavesTheStoredFileAndAbortsSilently)
{
    const QString path = makePlainDatabase(QStringLiteral("Main.dat"));
    {
        TEncryptConnection first;
        first.Open(path);
        // The first save turns the plain file into a stored one, so the bytes kept below are a
        // complete header and body that a failed save has to preserve.
        first.Save();
    }
    const QByteArray before = readFile(path);

    const struct {
        const char* name;
        // Receives the path of the freshly enciphered result and spoils it before Save checks it.
        std::function<void(const QString&)> corrupt;
    } cases[] = {
        { "flipped body byte",
            [](const QString& file) {
                QByteArray bytes = readFile(file);
                bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x40);
                writeFile(file, bytes);
            } },
        { "cut short", [](const QString& file) { writeFile(file, readFile(file).chopped(100)); } },
        { "damaged header",
            [](const QString& file) {
                QByteArray bytes = readFile(file);
                bytes[47] = '9';
                writeFile(file, bytes);
            } },
        { "deleted", [](const QString& file) { QFile::remove(file); } },
        { "another database enciphered properly",
            [this](const QString& file) {
                // Seven rows stand against the emptied table of the working copy. With the right
                // key and the right header the file deciphers without error, so Save has to
                // compare the database itself to notice the swap.
                const QString other = makePlainDatabase(QStringLiteral("other.dat"), 7);
                const QByteArray header = readFile(file).left(TenderFileHeader::Size);
                AutoEncryptFile(other, file, header);
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_ui.clear();
        TEncryptConnection connection;
        // Opened anew on each turn and still with its 3 rows, because no earlier turn replaced the
        // stored file.
        connection.Open(path);
        // The change makes the result differ from the stored file, so a save that went through by
        // mistake would be seen in the comparison of bytes.
        connection.GetConnection().execute(QStringLiteral("DELETE FROM Bills"));
        connection.setAfterEncipherHook(c.corrupt);
        EXPECT_THROW(connection.Save(), EAbort);
        EXPECT_EQ(readFile(path), before);
        EXPECT_TRUE(m_ui.messages().isEmpty()) << "the abort is silent; the caller reports it";
        // The working copy keeps the change; only it stays in the private folder.
        EXPECT_EQ(rowCount(connection), 0);
        EXPECT_EQ(privateFiles(), QStringList { QFileInfo(connection.FileName()).fileName() });
        // The unfinished result must not stay beside the stored file either.
        EXPECT_EQ(QDir(m_folder.path()).entryList({ QStringLiteral("*.tmp") }, QDir::Files), QStringList());
    }
}

TEST_F(TEncryptConnectionTest, WorkingCopyIsPrivateAndGoneOnEveryWayOut)
{
    const QString path = makePlainDatabase(QStringLiteral("Main.dat"));
    QString workingCopy;
    {
        TEncryptConnection connection;
        connection.Open(path);
        workingCopy = connection.FileName();
        EXPECT_TRUE(QFileInfo::exists(workingCopy));
        EXPECT_EQ(connection.SourceFileName(), path);
        // absolutePath() gives no trailing slash while privateTempPath() ends with one, hence the
        // added character.
        EXPECT_EQ(QFileInfo(workingCopy).absolutePath() + QLatin1Char('/'), privateTempPath());
        // Qt keeps the rights of the group in the bits 0x0070 and those of all others in 0x0007,
        // so the mask 0x0077 covers everyone but the owner.
        EXPECT_EQ(QFile::permissions(workingCopy) & 0x0077, 0) << "readable by others";
        EXPECT_EQ(QFileInfo(privateTempPath()).permissions() & 0x0077, 0);
        // The signature is 16 bytes with its closing zero; the explicit length keeps that zero in
        // the comparison.
        EXPECT_TRUE(readFile(workingCopy).startsWith(QByteArray(kDatabaseSignature, 16)));

        connection.Close();
        EXPECT_FALSE(QFileInfo::exists(workingCopy));
        EXPECT_FALSE(connection.GetConnected());

        connection.Open(path);
        workingCopy = connection.FileName();
        connection.Open(path); // reopening drops the previous copy
        EXPECT_FALSE(QFileInfo::exists(workingCopy));
        workingCopy = connection.FileName();
    }
    // Here the destructor removed the copy, after Close and a second Open did so above.
    EXPECT_FALSE(QFileInfo::exists(workingCopy));
    EXPECT_EQ(privateFiles(), QStringList());
}

TEST_F(TEncryptConnectionTest, FailedOpenLeavesNoWorkingCopy)
{
    TenderFileHeader header = TenderFileHeader::makeDefault(QStringLiteral("1.0.0.1"));
    const QString damaged = makeStoredDatabase(QStringLiteral("Damaged.dat"), header);
    QByteArray bytes = readFile(damaged);
    // Flips one bit 40 bytes into the body. The header is untouched, so the file is still taken
    // for a stored one and fails only when it is deciphered.
    bytes[TenderFileHeader::Size + 40] = static_cast<char>(bytes[TenderFileHeader::Size + 40] ^ 1);
    writeFile(damaged, bytes);
    const QString notADatabase = m_folder.filePath(QStringLiteral("Text.dat"));
    // Has no tag, so it is handled as a plain file and refused because it is no database.
    writeFile(notADatabase, QByteArray(5000, 'x'));

    TEncryptConnection connection;
    // Starts from a working connection to show that a failed Open also closes the previous
    // database and removes its copy, instead of falling back to it.
    connection.Open(makePlainDatabase(QStringLiteral("Main.dat")));
    const QString previous = connection.FileName();

    try {
        connection.Open(m_folder.filePath(QStringLiteral("Missing.dat")));
        ADD_FAILURE() << "a missing file opened";
    } catch (const EQmError& e) {
        EXPECT_EQ(
            e.userMessage(), QStringLiteral("文件[%1]不存在!").arg(m_folder.filePath(QStringLiteral("Missing.dat"))));
    }
    EXPECT_FALSE(QFileInfo::exists(previous));
    EXPECT_THROW(connection.Open(damaged), ECipherError);
    EXPECT_THROW(connection.Open(notADatabase), EQmError);
    EXPECT_FALSE(connection.GetConnected());
    EXPECT_EQ(privateFiles(), QStringList());
    EXPECT_EQ(readFile(damaged), bytes) << "the stored file was touched";
}

TEST_F(TEncryptConnectionTest, SavesRepeatedlyWhileTheConnectionGoesOn)
{
    const QString path = makePlainDatabase(QStringLiteral("Main.dat"), 1);
    TEncryptConnection connection;
    connection.Open(path);
    // The table starts with one row and each turn adds the ID i, so the number of rows equals i
    // after each save: 2, 3, then 4.
    for (int i = 2; i <= 4; ++i) {
        connection.GetConnection().execute(QStringLiteral("INSERT INTO Bills VALUES (?, 'x', 1)"), { i });
        connection.Save();
        // Reads the stored file while the first connection is still open, which shows that saving
        // neither needs it closed nor leaves the file locked.
        TEncryptConnection reader;
        reader.Open(path);
        EXPECT_EQ(rowCount(reader), i);
    }
    // Save enciphers into another file and leaves the working copy plain, or the next statement on
    // the connection would fail.
    EXPECT_TRUE(readFile(connection.FileName()).startsWith(QByteArray(kDatabaseSignature, 16)));
}

TEST_F(TEncryptConnectionTest, PlainFileAfterAStoredOneKeepsTheEarlierHeader)
{
    TenderFileHeader header = TenderFileHeader::makeDefault(QStringLiteral("0.8.0.0"));
    header.setText(TenderFileHeader::FormatVersionOffset, QStringLiteral("1.0.1.23"));
    const QString stored = makeStoredDatabase(QStringLiteral("Phase1.dat"), header);
    TEncryptConnection connection;
    connection.Open(stored);
    connection.Open(makePlainDatabase(QStringLiteral("Phase2.dat")));
    EXPECT_EQ(connection.GetFormatVersion(), QStringLiteral("1.0.1.23"));
    EXPECT_EQ(connection.Header().text(TenderFileHeader::CreatedVersionOffset), QStringLiteral("0.8.0.0"));
}

TEST_F(TEncryptConnectionTest, DecipherFileInPlaceLeavesAPlainDatabase)
{
    const QString path = makePlainDatabase(QStringLiteral("ProjectManager.dat"), 4);
    {
        TEncryptConnection connection;
        connection.Open(path);
        connection.Save();
    }
    ASSERT_TRUE(HasTenderFileHeader(path));
    // Source and target may be the same path, which turns a stored file into a plain one where it
    // lies.
    DecipherFileInPlace(path, path);
    EXPECT_FALSE(HasTenderFileHeader(path));
    // This connection type is used because it opens the file itself, with no header to skip and
    // nothing to decipher.
    TCommonConnection plain;
    plain.Open(path);
    EXPECT_EQ(rowCount(plain), 4);

    const QString missing = m_folder.filePath(QStringLiteral("none.dat"));
    // A missing source is passed over in silence: no exception, and no empty target is created.
    DecipherFileInPlace(missing, m_folder.filePath(QStringLiteral("target.dat")));
    EXPECT_FALSE(QFileInfo::exists(m_folder.filePath(QStringLiteral("target.dat"))));
}

TEST_F(TEncryptConnectionTest, DecipheringADamagedFileKeepsItsTarget)
{
    TenderFileHeader header = TenderFileHeader::makeDefault(QStringLiteral("1.0.0.1"));
    const QString stored = makeStoredDatabase(QStringLiteral("Main.dat"), header);
    QByteArray bytes = readFile(stored);
    bytes[bytes.size() - 3] = static_cast<char>(bytes[bytes.size() - 3] ^ 1);
    writeFile(stored, bytes);
    // Source and target are one file, so the target may be replaced only once the whole body has
    // been deciphered. Writing earlier would destroy the only copy.
    EXPECT_THROW(DecipherFileInPlace(stored, stored), ECipherError);
    EXPECT_EQ(readFile(stored), bytes);
}

TEST_F(TEncryptConnectionTest, CopyPlainToWritesAnOpenableCopy)
{
    const QString path = makePlainDatabase(QStringLiteral("Main.dat"), 2);
    const QString target = m_folder.filePath(QStringLiteral("Report.dat"));
    // An existing target is replaced, not refused.
    writeFile(target, "an older copy");
    TEncryptConnection connection;
    connection.Open(path);
    connection.GetConnection().execute(QStringLiteral("INSERT INTO Bills VALUES (3, 'y', 2)"));
    // The copy is taken from the open database and so includes the row that was never saved: 2 + 1
    // = 3. The stored file does not take part and stays plain.
    connection.CopyPlainTo(target);

    TCommonConnection copy;
    copy.Open(target);
    EXPECT_EQ(rowCount(copy), 3);
    EXPECT_FALSE(HasTenderFileHeader(path)) << "the stored file was rewritten";
}

// A file saved under another key setting is told as such, not as damaged;
// a damaged file is told as damaged; a file saved before the key check
// existed opens under its key, and under another one is told as either.
TEST_F(TEncryptConnectionTest, AnotherKeyIsToldApartFromDamage)
{
    // Changes the key for what is opened or saved afterwards. The sync() writes the setting to the
    // file at once, so that other readers of the file see it.
    const auto setKey = [](const QString& key) {
        QSettings options(GetExePath() + QStringLiteral("ZazuveDor.ini"), QSettings::IniFormat);
        options.setValue(QStringLiteral("Storage/CipherKey"), key);
        options.sync();
    };
    const auto savedFile = [&](const QString& name) {
        const QString path = makePlainDatabase(name);
        TEncryptConnection connection;
        connection.Open(path);
        connection.Save();
        return path;
    };
    // Flips one bit 40 bytes before the end, well inside the body, and returns the path so that it
    // can be wrapped around savedFile().
    const auto damage = [](const QString& path) {
        QByteArray bytes = readFile(path);
        bytes[bytes.size() - 40] = static_cast<char>(bytes[bytes.size() - 40] ^ 0x10);
        writeFile(path, bytes);
        return path;
    };
    enum class Told { Opens, OtherKey, Damaged, DamagedOrOtherKey };
    struct Case {
        const char* what;
        QString key; // in force when opening
        QString file;
        Told told;
    };
    // Must come before the table, because its initialisers save the files and each of them is
    // enciphered under the key in force at that moment.
    setKey(QStringLiteral("本机钥匙"));
    // A damaged file opened under another key is reported as a key mismatch, since the header's
    // key check answers before the body can. Files made by makeStoredDatabase carry no key check,
    // so under a wrong key the two causes cannot be told apart and the message has to name both.
    const Case cases[] = {
        { "saved here, same key", QStringLiteral("本机钥匙"), savedFile(QStringLiteral("a.dat")), Told::Opens },
        { "saved here, another key", QStringLiteral("另一把钥匙"), savedFile(QStringLiteral("b.dat")), Told::OtherKey },
        { "saved here, damaged", QStringLiteral("本机钥匙"), damage(savedFile(QStringLiteral("c.dat"))),
            Told::Damaged },
        { "saved here, damaged, another key", QStringLiteral("另一把钥匙"), damage(savedFile(QStringLiteral("d.dat"))),
            Told::OtherKey },
        { "saved before the check, same key", QStringLiteral("本机钥匙"),
            makeStoredDatabase(QStringLiteral("e.dat"), TenderFileHeader::makeDefault(QStringLiteral("1.0.1.23"))),
            Told::Opens },
        { "saved before the check, another key", QStringLiteral("另一把钥匙"),
            makeStoredDatabase(QStringLiteral("f.dat"), TenderFileHeader::makeDefault(QStringLiteral("1.0.1.23"))),
            Told::DamagedOrOtherKey },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setKey(c.key);
        const QByteArray before = readFile(c.file);
        // Opening and deciphering in place must give the same verdict, so each file goes through
        // both.
        for (const bool inPlace : { false, true }) {
            // Stays empty if nothing is thrown. A file that opens when it should not is therefore
            // caught by the message checks below.
            QString message;
            try {
                if (inPlace) {
                    DecipherFileInPlace(c.file, c.file + QStringLiteral(".plain"));
                } else {
                    TEncryptConnection connection;
                    connection.Open(c.file);
                    EXPECT_EQ(rowCount(connection), 3);
                }
            } catch (const ECipherKeyMismatch& e) {
                EXPECT_EQ(c.told, Told::OtherKey) << e.userMessage().toStdString();
                message = e.userMessage();
            } catch (const ECipherDamaged& e) {
                EXPECT_TRUE(c.told == Told::Damaged || c.told == Told::DamagedOrOtherKey)
                    << e.userMessage().toStdString();
                message = e.userMessage();
            }
            switch (c.told) {
            case Told::Opens:
                EXPECT_TRUE(message.isEmpty()) << message.toStdString();
                break;
            case Told::OtherKey:
                EXPECT_TRUE(message.contains(QStringLiteral("密钥设置不符"))) << message.toStdString();
                EXPECT_FALSE(message.contains(QStringLiteral("已损坏"))) << message.toStdString();
                break;
            case Told::Damaged:
                EXPECT_TRUE(message.contains(QStringLiteral("已损坏，无法解密"))) << message.toStdString();
                break;
            case Told::DamagedOrOtherKey:
                EXPECT_TRUE(message.contains(QStringLiteral("已损坏，或者它是在另一加密密钥设置下保存的")))
                    << message.toStdString();
                break;
            }
        }
        EXPECT_EQ(readFile(c.file), before);
        EXPECT_EQ(privateFiles(), QStringList());
    }
}

// One flipped byte anywhere in the front of a saved file: the bytes the
// program reads are told as damage, never as a file saved under another key;
// the bytes it only carries leave the file opening with its rows.
TEST_F(TEncryptConnectionTest, AFlippedByteInTheFrontOfAFileIsToldAsDamage)
{
    const QString saved = makePlainDatabase(QStringLiteral("Main.dat"));
    {
        TEncryptConnection connection;
        connection.Open(saved);
        connection.Save();
    }
    // Each turn starts again from these bytes, so exactly one byte differs from the saved file.
    const QByteArray good = readFile(saved);
    constexpr qint64 body = TenderFileHeader::Size;
    struct Flip {
        const char* what;
        qint64 offset;
        // True for fields whose change does not stop the file from opening.
        bool opens;
    };
    // A damaged key check mark no longer counts as a key check, so the file opens on its body
    // alone. A damaged salt or check value no longer fits the right key, yet this must not be
    // reported as another key: a failed check alone does not settle the cause. Without a correct
    // tag the file is neither a stored one nor a plain database, and that too is told as damage.
    const Flip flips[] = {
        { "tag length", TenderFileHeader::TagOffset, false },
        { "tag letter", TenderFileHeader::TagOffset + 3, false },
        { "marker", TenderFileHeader::MarkerOffset, true },
        { "cipher name", TenderFileHeader::CipherNameOffset + 2, true },
        { "format version", TenderFileHeader::FormatVersionOffset + 2, true },
        { "version of the last save", TenderFileHeader::SavedVersionOffset + 1, true },
        { "carried bytes", 500, true },
        { "key check mark", TenderFileHeader::KeyCheckOffset, true },
        { "key check salt", TenderFileHeader::KeyCheckOffset + 6, false },
        { "key check value", TenderFileHeader::KeyCheckOffset + 20, false },
        { "body mark", body, false },
        { "nonce", body + 4 + 5, false },
        { "cipher text", body + FileCipher::Overhead + 100, false },
        { "authentication tag", good.size() - 1, false },
    };
    for (const Flip& flip : flips) {
        SCOPED_TRACE(flip.what);
        QByteArray bytes = good;
        // Flipping the lowest bit always changes the byte: the tag length 7 becomes 6, and the
        // marker 1 becomes 0.
        bytes[flip.offset] = static_cast<char>(bytes[flip.offset] ^ 0x01);
        const QString path = m_folder.filePath(QStringLiteral("flipped.dat"));
        writeFile(path, bytes);
        QString message;
        try {
            // Destroyed when the try block ends, so the private folder must be empty by the check
            // below even for files that opened.
            TEncryptConnection connection;
            connection.Open(path);
            EXPECT_EQ(rowCount(connection), 3);
        } catch (const EQmError& e) {
            message = e.userMessage();
        }
        if (flip.opens) {
            EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        } else {
            EXPECT_TRUE(message.contains(QStringLiteral("已损坏"))) << message.toStdString();
            EXPECT_FALSE(message.contains(QStringLiteral("没有损坏"))) << message.toStdString();
            EXPECT_FALSE(message.contains(QStringLiteral("密钥设置不符"))) << message.toStdString();
        }
        EXPECT_EQ(readFile(path), bytes) << "the file is left as it was";
        EXPECT_EQ(privateFiles(), QStringList());
    }
}

TEST_F(TEncryptConnectionTest, EverySaveWritesTheKeyCheckButKeepsOtherBytesInItsPlace)
{
    const QString path = makePlainDatabase(QStringLiteral("Main.dat"));
    {
        TEncryptConnection connection;
        connection.Open(path);
        connection.Save();
    }
    const TenderFileHeader saved = TenderFileHeader::fromBytes(readFile(path));
    EXPECT_TRUE(saved.hasKeyCheck());
    EXPECT_TRUE(saved.keyCheckMatches(TenderCipherKey()));
    // The check has to reject a wrong key too, otherwise a match would say nothing.
    EXPECT_FALSE(saved.keyCheckMatches(FileCipherKey::fromText(QStringLiteral("另一把钥匙"))));

    // Bytes another program keeps where the check would go stay as they are.
    TenderFileHeader foreign = TenderFileHeader::makeDefault(QStringLiteral("1.0.1.23"));
    QByteArray bytes = foreign.bytes();
    // Four bytes replace four, so the header keeps its size. They are neither zeros nor the
    // check's own mark, which is how setKeyCheck() can tell that the place is taken.
    bytes.replace(TenderFileHeader::KeyCheckOffset, 4, "peer");
    foreign = TenderFileHeader::fromBytes(bytes);
    foreign.setKeyCheck(TenderCipherKey());
    EXPECT_EQ(foreign.bytes(), bytes);
    EXPECT_FALSE(foreign.hasKeyCheck());
}

TEST_F(TEncryptConnectionTest, SaveLogsEachStepAndItsOutcome)
{
    const QString path = makePlainDatabase(QStringLiteral("Main.dat"));
    const auto logText = [] { return QString::fromUtf8(readFile(GetLogUtils().FileName())); };
    const auto expectInOrder = [](const QString& log, const QStringList& steps) {
        qsizetype at = 0;
        for (const QString& step : steps) {
            // The blank before and the line break after make a step match only as the end of a log
            // line, so "Save File" is not found inside "Save File-E" or "Save File --> End".
            const qsizetype found = log.indexOf(QLatin1Char(' ') + step + QLatin1Char('\n'), at);
            EXPECT_GE(found, at) << step.toStdString() << " in\n" << log.toStdString();
            // indexOf gives -1 for a missing step. Keeping the larger value stops the search from
            // going back, so the later steps are still checked in order.
            at = std::max(at, found);
        }
    };

    TEncryptConnection connection;
    connection.Open(path);
    connection.Save();
    // The steps are nested: Save File encloses Save File-E, which encloses Check File-E, so their
    // closing lines come in the reverse order.
    expectInOrder(logText(),
        { QStringLiteral("Save File"), QStringLiteral("Save File-E"), QStringLiteral("Check File-E"),
            QStringLiteral("Check File Exist"), QStringLiteral("prepare to Connect Check File"),
            QStringLiteral("Checking File"), QStringLiteral("File Valid"), QStringLiteral("Check File-E --> Pass"),
            QStringLiteral("Save File-E --> End"), QStringLiteral("Save File --> End") });

    // Counted in characters of the decoded text, as mid() below expects. A size in bytes would be
    // too large if the log holds Chinese text.
    const qsizetype before = logText().size();
    connection.setAfterEncipherHook([](const QString& file) { QFile::remove(file); });
    EXPECT_THROW(connection.Save(), EAbort);
    const QString failed = logText().mid(before);
    expectInOrder(failed,
        { QStringLiteral("Save File"), QStringLiteral("Save File-E"), QStringLiteral("Check File-E"),
            QStringLiteral("Check File-E --> Error") });
    // The abort leaves both enclosing steps without a closing line, so the log shows where the
    // save stopped.
    EXPECT_FALSE(failed.contains(QStringLiteral("Save File-E --> End")));
    EXPECT_FALSE(failed.contains(QStringLiteral("Save File --> End")));
}

} // namespace
