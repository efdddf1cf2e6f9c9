/*
 * Packs small tender folders into zip files and asks the completeness checker for a verdict on
 * each. A table of changed folders and a tender without periods are run under both modes; files
 * that are no tender are checked with the mode a new checker has. Each check uses a fresh checker,
 * so no result can carry over to the next, and where the mode matters it is set before Check is
 * called.
 */
#include "project/storage/TTenderZipCompleteChecker.h"
#include "platform/ZipArchive.h"
#include "project/util/AppPaths.h"
#include "tests/project/TenderFixtures.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// A tender file of two periods with its folder changed before packing.
QString packTender(const QString& name, const std::function<void(QDir&)>& change)
{
    // The folder is deleted when the function returns, so the zip is written outside it, straight
    // under the temporary path.
    QTemporaryDir folder;
    writeTenderFolder(folder.path(), { .bills = 60, .periods = 2, .stored = true });
    QDir dir(folder.path());
    change(dir);
    const QString path = GetAppTempPath() + name;
    zipFolder(folder.path(), path);
    return path;
}

void rename(QDir& dir, const char* from, const char* to)
{
    // A failed ASSERT returns from this helper only, not from the test, and needs the helper to be
    // void.
    ASSERT_TRUE(dir.rename(QString::fromLatin1(from), QString::fromLatin1(to)));
}

TEST(TTenderZipCompleteChecker, ModesCheckThePeriodFilesByTheirExactNames)
{
    ScriptedInteraction ui;
    struct Case {
        const char* name;
        std::function<void(QDir&)> change;
        bool mode0;
        bool mode1;
    };
    // Of the two periods mode 0 needs both and mode 1 only the last: without Phase1.dat mode 0
    // fails and mode 1 passes, without Phase2.dat both fail.
    const Case cases[] = {
        { "complete", [](QDir&) {}, true, true },
        { "first period missing", [](QDir& d) { d.remove(QStringLiteral("Phase1.dat")); }, false, true },
        { "last period missing", [](QDir& d) { d.remove(QStringLiteral("Phase2.dat")); }, false, false },
        { "last period in other letter case", [](QDir& d) { rename(d, "Phase2.dat", "phase2.dat"); }, false, false },
        { "main database in other letter case", [](QDir& d) { rename(d, "Main.dat", "main.dat"); }, false, false },
        { "main database missing", [](QDir& d) { d.remove(QStringLiteral("Main.dat")); }, false, false },
        { "main database damaged",
            [](QDir& d) {
                QFile file(d.filePath(QStringLiteral("Main.dat")));
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                // Bytes 2000 to 2063 are overwritten in place, so the entry is still there under
                // its right name and only its content is wrong.
                file.seek(2000);
                file.write(QByteArray(64, 'x'));
            },
            false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = packTender(QString::fromUtf8(c.name), c.change);
        for (int mode : { 0, 1 }) {
            TTenderZipCompleteChecker checker;
            checker.Mode = mode;
            EXPECT_EQ(checker.Check(file), mode == 0 ? c.mode0 : c.mode1) << "mode " << mode;
        }
    }
}

TEST(TTenderZipCompleteChecker, ATenderWithoutPeriodsPassesBothModes)
{
    ScriptedInteraction ui;
    const QString file = makeEmptyTenderFile(QStringLiteral("{E}"));
    for (int mode : { 0, 1 }) {
        TTenderZipCompleteChecker checker;
        checker.Mode = mode;
        EXPECT_TRUE(checker.Check(file)) << mode;
    }
}

TEST(TTenderZipCompleteChecker, FilesThatAreNoTenderFailAndNothingIsLeftBehind)
{
    ScriptedInteraction ui;
    const QString temp = GetAppTempPath();
    const QString notZip = temp + QStringLiteral("not a zip");
    {
        QFile file(notZip);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The zip signature is there but no archive follows it, so a look at the first bytes alone
        // would not be enough.
        file.write("PK\x03\x04 broken");
    }
    const QString escaping = temp + QStringLiteral("escaping");
    {
        ZipWriter writer(escaping);
        writer.addData(QStringLiteral("Main.dat"), QByteArray("x"));
        writer.addData(QStringLiteral("../outside.dat"), QByteArray("x"));
        writer.close();
    }
    // Taken after both test files are written, so they count before and after, and only what Check
    // leaves behind makes a difference.
    const QStringList before = filesBelow(temp) + QDir(temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& file : { notZip, escaping, temp + QStringLiteral("missing") }) {
        SCOPED_TRACE(file.toStdString());
        TTenderZipCompleteChecker checker;
        EXPECT_FALSE(checker.Check(file));
    }
    EXPECT_FALSE(QFile::exists(GetExePath() + QStringLiteral("outside.dat")));
    EXPECT_EQ(filesBelow(temp) + QDir(temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot), before)
        << "the temporary folders are gone";
}

} // namespace
