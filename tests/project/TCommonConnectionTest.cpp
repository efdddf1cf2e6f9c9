/*
 * Exercises opening, compacting and closing a database file, the cleanup list of temporary files,
 * and the lookup of the cipher key text. The fixture builds databases with much free space in a
 * folder of its own, so that compaction shows as a smaller file. Opening compacts first and then
 * connects, and compaction also adds the name of its temporary file to the list, which is why the
 * tests look at file sizes, rights and the temporary folder as well as at the rows.
 */
#include "project/storage/TCommonConnection.h"
#include "tests/support/TestFiles.h"

#include "project/storage/TenderCipher.h"
#include "project/util/AppPaths.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// The cleanup file holds one path per line; skipping empty parts drops the one that follows the
// last line end.
QStringList listedTempFiles()
{
    return QString::fromUtf8(readFile(GetAppTempPath() + QStringLiteral("spbkt.bak")))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class TCommonConnectionTest : public testing::Test
{
protected:
    // A database that grew to many pages and lost most of its rows again.
    QString makeBloatedDatabase(const QString& name)
    {
        const QString path = m_folder.filePath(name);
        SqlDatabase db = SqlDatabase::open(path);
        db.exec(QStringLiteral("CREATE TABLE Bills (ID INT PRIMARY KEY, Memo TEXT)"));
        // One transaction around all 2000 inserts spares a separate commit for each row.
        SqlTransaction tx(db);
        for (int i = 0; i < 2000; ++i)
            db.execute(QStringLiteral("INSERT INTO Bills VALUES (?, ?)"), { i, QString(200, QLatin1Char('m')) });
        tx.commit();
        // Rows 0 to 9 remain. The tests count on these ten, and on the file keeping its size until
        // it is compacted.
        db.exec(QStringLiteral("DELETE FROM Bills WHERE ID >= 10"));
        return path;
    }

    QTemporaryDir m_folder;
};

TEST_F(TCommonConnectionTest, OpenCompactsAndConnects)
{
    const QString path = makeBloatedDatabase(QStringLiteral("ProjectManager.dat"));
    const qint64 before = QFileInfo(path).size();
    TCommonConnection connection;
    connection.Open(path);
    EXPECT_TRUE(connection.GetConnected());
    EXPECT_EQ(connection.FileName(), path);
    // Only 10 of 2000 rows are left, so a compacted file falls well below a tenth of the old size.
    EXPECT_LT(QFileInfo(path).size(), before / 10);
    EXPECT_EQ(connection.GetConnection().scalar(QStringLiteral("SELECT count(*) FROM Bills"))->toInt(), 10);

    // Written in place by the engine; Save has nothing to add.
    connection.GetConnection().execute(QStringLiteral("INSERT INTO Bills VALUES (100, 'x')"));
    connection.Save();
    connection.Close();
    EXPECT_FALSE(connection.GetConnected());
    connection.Open(path);
    // The ten original rows plus the one with ID 100, which has to survive both the close and the
    // compaction of the second Open.
    EXPECT_EQ(connection.GetConnection().scalar(QStringLiteral("SELECT count(*) FROM Bills"))->toInt(), 11);
}

TEST_F(TCommonConnectionTest, MissingFileRaisesItsMessageAndClosesTheConnection)
{
    TCommonConnection connection;
    // Opens a good file first, so that the failing Open below has a live connection to close.
    connection.Open(makeBloatedDatabase(QStringLiteral("a.dat")));
    const QString missing = m_folder.filePath(QStringLiteral("b.dat"));
    try {
        connection.Open(missing);
        ADD_FAILURE() << "a missing file opened";
    } catch (const EQmError& e) {
        EXPECT_EQ(e.userMessage(), QStringLiteral("文件[%1]不存在!").arg(missing));
    }
    EXPECT_FALSE(connection.GetConnected());
    // A failed open must not leave a new, empty database under the missing name.
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(TCommonConnectionTest, CompactionFailureIsSilentAndLeavesTheFile)
{
    const QString text = m_folder.filePath(QStringLiteral("notes.dat"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Plain bytes that are no database: compaction has to report false without throwing and
        // leave each byte in place.
        f.write(QByteArray(8192, 'n'));
    }
    EXPECT_FALSE(CompactDatabase(text));
    EXPECT_EQ(readFile(text), QByteArray(8192, 'n'));
    EXPECT_FALSE(CompactDatabase(m_folder.filePath(QStringLiteral("missing.dat"))));

    const QString path = makeBloatedDatabase(QStringLiteral("Base.dat"));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    // Read back rather than taken from the flags above, because Qt also reports the rights of the
    // current user.
    const QFileDevice::Permissions before = QFile::permissions(path);
    EXPECT_TRUE(CompactDatabase(path));
    EXPECT_EQ(QFile::permissions(path), before) << "the compacted file lost the original's rights";
    // No compacted file stays behind in the temporary folder.
    EXPECT_EQ(QDir(GetAppTempPath()).entryList({ QStringLiteral("*.tmp") }, QDir::Files), QStringList());
}

TEST_F(TCommonConnectionTest, CompactionNamesAreListedInTheCleanupFile)
{
    const QString temp = GetAppTempPath();
    {
        QFile earlier(temp + QStringLiteral("spbkt.bak"));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        // Opening with WriteOnly empties the file, so the list starts with exactly this entry, and
        // later names have to be appended after it.
        earlier.write("/earlier/run/ABCDEF.tmp\n");
    }
    CompactDatabase(makeBloatedDatabase(QStringLiteral("x.dat")));
    RegisterTempFile(QStringLiteral("/some/other.tmp"));
    const QStringList listed = listedTempFiles();
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(listed[0], QStringLiteral("/earlier/run/ABCDEF.tmp"));
    EXPECT_TRUE(listed[1].startsWith(temp) && listed[1].endsWith(QStringLiteral(".tmp"))) << listed[1].toStdString();
    // Six characters and ".tmp" make ten, as in ABCDEF.tmp.
    EXPECT_EQ(QFileInfo(listed[1]).fileName().size(), 10);
    EXPECT_EQ(listed[2], QStringLiteral("/some/other.tmp"));
}

TEST(TenderCipherKey, SettingOverridesTheBuiltInDefault)
{
    const QString builtIn = TenderCipherKeyText();
    EXPECT_FALSE(builtIn.isEmpty());
    QSettings options(GetExePath() + QStringLiteral("ZazuveDor.ini"), QSettings::IniFormat);
    options.setValue(QStringLiteral("Storage/CipherKey"), QString());
    // The sync puts the value into the file before the key text is asked for again.
    options.sync();
    EXPECT_EQ(TenderCipherKeyText(), builtIn) << "an empty setting counts as absent";
    options.setValue(QStringLiteral("Storage/CipherKey"), QStringLiteral("站点密钥"));
    options.sync();
    EXPECT_EQ(TenderCipherKeyText(), QStringLiteral("站点密钥"));
}

} // namespace
