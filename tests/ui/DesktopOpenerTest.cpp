// Folders and files handed to the desktop's opener: when nothing opens them
// the user is told which, from the backup folder command, F1 and the about
// box's home page alike.
#include "ui/common/DesktopOpener.h"
#include "dataset/TndIDTree.h"
#include "project/manager/TProjectManagerData.h"
#include "project/util/AppPaths.h"
#include "tests/ui/UiFixture.h"
#include "ui/dialogs/TAboutForm.h"
#include "ui/main/TMainCommands.h"
#include "ui/main/TMainForm.h"
#include "ui/manager/TProjectManagerFrame.h"
#include "ui/manager/TTenderListBinding.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

using Kind = IUserInteraction::Kind;

namespace
{

// The opener is swapped for a small script, so a test reads back both the path handed over
// (openedPath) and the warning shown (ui). Each test calls useOpener first, then opens something,
// then settle; only after settle are the two results complete.
class DesktopOpener : public UiTest
{
protected:
    // The program set by useOpener is not held by the fixture, so it would stay in force for later
    // tests. It is reset only after the running openers have ended.
    ~DesktopOpener() override
    {
        settle();
        SetDesktopOpenProgram({});
    }

    // A stand-in of the desktop's opener that keeps its argument and ends
    // with the exit code: xdg-open ends with 3 when it finds no program.
    void useOpener(int exitCode)
    {
        const QString script = GetExePath() + QStringLiteral("opener.sh");
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The two arg calls fill %1 with the argument file and both %2 with the exit code, while
        // $1 stays for the shell. With 3 the script writes its argument, prints the message to
        // stderr and ends with 3; with 0 it prints nothing. printf adds no newline, so the path
        // can be compared exactly.
        file.write(QStringLiteral("#!/bin/sh\n"
                                  "printf '%s' \"$1\" > \"%1\"\n"
                                  "[ %2 -eq 0 ] || echo 'xdg-open: no method available' >&2\n"
                                  "exit %2\n")
                       .arg(argumentFile())
                       .arg(exitCode)
                       .toUtf8());
        file.close();
        // A newly written file is not executable, and the script is started as a program.
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        SetDesktopOpenProgram(script);
    }
    QString argumentFile() const { return GetExePath() + QStringLiteral("opened.txt"); }
    QString openedPath() const
    {
        QFile file(argumentFile());
        // Gives an empty string when no opener has written the file yet.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Waits until every opener has ended and its outcome is told.
    void settle()
    {
        // Looks for QProcess objects anywhere below the application object, so it relies on the
        // openers being parented there. qWaitFor keeps the event loop running, which lets their
        // finished signals arrive. With no opener running it returns at once; after 20 seconds it
        // fails the test but lets it go on.
        EXPECT_TRUE(
            QTest::qWaitFor([] { return QCoreApplication::instance()->findChildren<QProcess*>().isEmpty(); }, 20000));
    }
    QString writeHelpFile()
    {
        const QString readme = GetExePath() + QStringLiteral("README.md");
        QFile file(readme);
        // EXPECT, since ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("# qumetra\n");
        return readme;
    }
};

} // namespace

TEST_F(DesktopOpener, AnOpenedPathEndsQuietlyAndAFailedOneIsNamed)
{
    // The space and the Chinese characters would show a path that was split or wrongly encoded on
    // its way.
    const QString folder = GetExePath() + QStringLiteral("备份 数据");
    ASSERT_TRUE(QDir().mkpath(folder));
    useOpener(0);
    OpenWithDesktop(folder);
    settle();
    EXPECT_EQ(openedPath(), folder) << "the path reaches the opener whole";
    EXPECT_TRUE(ui.messages().isEmpty());

    useOpener(3);
    OpenWithDesktop(folder);
    settle();
    const QString told = QStringLiteral("未能用系统程序打开文件夹“%1”，请在文件管理器中打开它。")
                             .arg(QDir::toNativeSeparators(folder));
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList { told });

    // No opener at all, and none the toolkit knows: the offscreen screen
    // has none (a real desktop would open the folder).
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        return;
    // Without this the earlier warning would still be listed and the comparison with a single text
    // would fail.
    ui.clear();
    SetDesktopOpenProgram(GetExePath() + QStringLiteral("no-such-opener"));
    OpenWithDesktop(folder);
    settle();
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList { told });
}

TEST_F(DesktopOpener, TheBackupFolderCommandNamesTheFolderNothingOpened)
{
    TndIDTreeNode* tender = addTender(QStringLiteral("一标段"), addFolder(QStringLiteral("京港高速公路")));
    const QString folder = list().GetBackupFolder(tender->ID());
    TMainForm window;
    window.show();
    TProjectManagerFrame& frame = *window.ManagerFrame();
    frame.Binding().Locate(tender);
    // The actions are updated after the tender is located, because trigger does nothing on a
    // disabled action.
    frame.UpdateActions();
    useOpener(3);
    frame.Action(QStringLiteral("actnOpenBackupFolder"))->trigger();
    settle();
    EXPECT_EQ(openedPath(), folder);
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList { DesktopOpenFailedText(folder) });
    // The line above compares with the function that builds the text, so this one checks
    // separately that the folder is named in it. value(0) gives an empty string if there was no
    // warning.
    EXPECT_TRUE(ui.texts(Kind::Warning).value(0).contains(QDir::toNativeSeparators(folder)));
}

TEST_F(DesktopOpener, HelpAndTheAboutBoxNameTheHelpFileNothingOpened)
{
    const QString readme = writeHelpFile();
    useOpener(3);
    {
        TMainForm window;
        window.show();
        window.UpdateCommands();
        QAction* help = window.Action(TCommandId::HelpCentre);
        ASSERT_TRUE(help->isEnabled());
        help->trigger();
        settle();
    }
    EXPECT_EQ(openedPath(), readme);
    const QString told
        = QStringLiteral("未能用系统程序打开文件“%1”，请用其他程序打开它。").arg(QDir::toNativeSeparators(readme));
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList { told });

    // The about box must give its own warning. The argument file still holds the path from F1, so
    // the click is judged by the warning alone.
    ui.clear();
    TAboutForm box;
    box.show();
    QTest::mouseClick(box.WebSiteLabel(), Qt::LeftButton);
    settle();
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList { told });
}
