#include "project/manager/TBackupManager.h"
#include "project/util/AppPaths.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace
{

// A backup folder whose slot files are written at chosen times.
class BackupFolder : public testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = GetExePath() + QStringLiteral("backup/");
        QDir().mkpath(m_folder);
    }

    QString slot(const QString& name) const { return m_folder + name + QStringLiteral(".mtf"); }

    void write(const QString& file, const QDateTime& when)
    {
        writeFile(file, "copy");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }

    // What the tender list does when a tender opens: a copy into the "o" ring
    // unless one was made that day. Returns the slot written, empty when none.
    QString open(const QDateTime& now)
    {
        TBackupManager manager;
        manager.SetFolder(m_folder);
        if (manager.HasOpenBackupToday(now.date()))
            return {};
        const QString next = manager.GetNextOpenBackup();
        write(next, now);
        return QFileInfo(next).completeBaseName();
    }

    // What it does after a save: a copy into the "s" ring.
    QString save(const QDateTime& now)
    {
        TBackupManager manager;
        manager.SetFolder(m_folder);
        const QString next = manager.GetNextSaveBackup();
        write(next, now);
        return QFileInfo(next).completeBaseName();
    }

    static QDateTime at(int day, const char* time)
    {
        return QDateTime(
            QDate(2024, 3, day), QTime::fromString(QString::fromLatin1(time), QStringLiteral("hh:mm:ss.zzz")));
    }

    QString m_folder;
};

TEST_F(BackupFolder, AnEmptyFolderStartsBothRingsAtTheirFirstSlot)
{
    TBackupManager manager;
    manager.SetFolder(m_folder);
    EXPECT_EQ(manager.GetNextOpenBackup(), slot(QStringLiteral("o1")));
    EXPECT_EQ(manager.GetNextSaveBackup(), slot(QStringLiteral("s1")));
    EXPECT_FALSE(manager.HasOpenBackupToday());
    EXPECT_EQ(manager.OpenRing().Slot(4).FileName(), slot(QStringLiteral("o5")));
    EXPECT_EQ(manager.OpenRing().Slot(4).SimpleName(), QStringLiteral("o5"));
    EXPECT_FALSE(manager.OpenRing().Slot(0).Time().isValid());
}

TEST_F(BackupFolder, OpensAcrossDaysFillTheRingOnceADayThenReplaceTheOldest)
{
    struct Step {
        int day;
        const char* time;
        const char* written; // "" when the day has its copy already
    };
    const Step steps[] = {
        { 1, "09:00:00.000", "o1" },
        { 1, "15:30:00.000", "" },
        { 1, "23:59:59.900", "" },
        { 2, "00:00:00.500", "o2" },
        { 3, "08:00:00.000", "o3" },
        { 5, "08:00:00.000", "o4" },
        { 6, "08:00:00.000", "o5" },
        { 6, "18:00:00.000", "" },
        { 7, "08:00:00.000", "o1" },
        { 8, "08:00:00.000", "o2" },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(QStringLiteral("day %1 %2").arg(s.day).arg(QString::fromLatin1(s.time)).toStdString());
        EXPECT_EQ(open(at(s.day, s.time)), QString::fromLatin1(s.written));
    }
}

TEST_F(BackupFolder, SavesTakeEveryMissingSlotFirstThenTheOldest)
{
    const char* const expected[] = { "s1", "s2", "s3", "s4", "s5", "s1", "s2" };
    int minute = 0;
    for (const char* name : expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(save(at(4, "10:00:00.000").addSecs(60 * minute++)), QString::fromLatin1(name));
    }

    // A slot deleted by hand is the next one, however new the others are.
    ASSERT_TRUE(QFile::remove(slot(QStringLiteral("s4"))));
    EXPECT_EQ(save(at(9, "10:00:00.000")), QStringLiteral("s4"));
    EXPECT_EQ(save(at(9, "10:01:00.000")), QStringLiteral("s3"));
}

TEST_F(BackupFolder, TimesAreComparedInStepsOfTwoSecondsAndTiesGoToTheLowerNumber)
{
    // s2 was written a second before s1, in the same two-second step: the
    // two are equally old and the lower number goes first.
    write(slot(QStringLiteral("s1")), at(4, "10:00:01.900"));
    write(slot(QStringLiteral("s2")), at(4, "10:00:00.100"));
    for (const char* name : { "s3", "s4", "s5" })
        write(slot(QString::fromLatin1(name)), at(4, "10:00:03.000"));
    TBackupManager manager;
    manager.SetFolder(m_folder);
    EXPECT_EQ(manager.GetNextSaveBackup(), slot(QStringLiteral("s1")));
    EXPECT_EQ(manager.SaveRing().Slot(0).Time(), at(4, "10:00:00.000"));
    EXPECT_EQ(manager.SaveRing().Slot(2).Time(), at(4, "10:00:02.000"));
    EXPECT_EQ(&manager.SaveRing().Newest(), &manager.SaveRing().Slot(2)) << "the newest: s3 before s4 and s5";

    // One step earlier, s2 is the oldest alone.
    write(slot(QStringLiteral("s2")), at(4, "09:59:59.900"));
    manager.SetFolder(m_folder);
    EXPECT_EQ(manager.GetNextSaveBackup(), slot(QStringLiteral("s2")));
}

TEST_F(BackupFolder, TheDailyTestLooksAtTheNewestOpenCopyOnly)
{
    write(slot(QStringLiteral("o3")), at(2, "12:00:00.000"));
    write(slot(QStringLiteral("o1")), at(5, "12:00:00.000"));
    write(slot(QStringLiteral("s1")), at(6, "12:00:00.000"));
    TBackupManager manager;
    manager.SetFolder(m_folder);
    EXPECT_TRUE(manager.HasOpenBackupToday(QDate(2024, 3, 5)));
    EXPECT_FALSE(manager.HasOpenBackupToday(QDate(2024, 3, 2)));
    EXPECT_FALSE(manager.HasOpenBackupToday(QDate(2024, 3, 6))) << "a save copy does not count";
    EXPECT_EQ(manager.GetNextOpenBackup(), slot(QStringLiteral("o2")));
}

} // namespace
