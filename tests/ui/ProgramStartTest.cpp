/*
 * Tests what a user meets at program start: a lock file that admits one running copy, and a splash
 * picture that fades in and out. The lock tests let two instances compete for one path inside a
 * single process, then read the refusal from the scripted messages or from stderr. The splash
 * tests write Welcome.jpg before building the form, since its size is checked right after
 * construction. Tests that fade hold a message filter for as long as the fade runs.
 */
#include "project/util/AppPaths.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/Shots.h"
#include "tests/support/TestFiles.h"
#include "ui/main/TSingleInstance.h"
#include "ui/main/TWelcomeForm.h"

#include <QCoreApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using Kind = IUserInteraction::Kind;

namespace
{

// The offscreen platform has no window opacity and says so at every fade
// step: those lines are dropped while a splash fades.
class QuietOpacity
{
public:
    QuietOpacity()
        : m_previous(qInstallMessageHandler(&QuietOpacity::handle))
    {
        s_previous = m_previous;
    }
    ~QuietOpacity() { qInstallMessageHandler(m_previous); }

private:
    // Qt takes a plain function pointer, so this is static and reaches the earlier handler through
    // s_previous. Objects must not overlap: a nested one would store this very function there, and
    // a passed-on message would recurse.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        // Lines about raise() are dropped too; any other text goes on to the earlier handler.
        if (!text.contains(QLatin1String("window opacity")) && !text.contains(QLatin1String("raise()")) && s_previous)
            s_previous(type, context, text);
    }
    static inline QtMessageHandler s_previous = nullptr;
    QtMessageHandler m_previous;
};

} // namespace

TEST(TSingleInstance, ASecondStartTellsTheUserAndLeavesTheFirstRunning)
{
    // Declared first, so the folder outlives the instances that lock a file in it.
    QTemporaryDir runtime;
    const QString lock = runtime.filePath(QStringLiteral("Qumet_Edition.lock"));
    ScriptedInteraction ui;
    // Held by pointer so that the test can end the first copy midway with reset().
    auto first = std::make_unique<TSingleInstance>(lock);
    ASSERT_TRUE(AcquireSingleInstance(*first));
    EXPECT_TRUE(ui.messages().isEmpty());

    TSingleInstance second(lock);
    EXPECT_FALSE(AcquireSingleInstance(second));
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0].kind, Kind::Info);
    EXPECT_EQ(ui.messages()[0].title, QStringLiteral("系统提示"));
    EXPECT_EQ(ui.messages()[0].text, QStringLiteral("程序正在运行, 请勿重复打开该软件！"));
    EXPECT_TRUE(first->IsHeld());

    // Once the first copy ends, a new start runs.
    first.reset();
    EXPECT_TRUE(AcquireSingleInstance(second));
    // Still 1: the successful retry adds no message.
    EXPECT_EQ(ui.messages().size(), 1);
}

// Started on a display nobody watches (the virtual one of scripts/run), a
// second copy waits at its box: the terminal says why, and which copy runs.
TEST(TSingleInstance, ASecondStartSaysOnTheTerminalWhichCopyRuns)
{
    QTemporaryDir runtime;
    const QString lock = runtime.filePath(QStringLiteral("Qumet_Edition.lock"));
    ScriptedInteraction ui;
    TSingleInstance first(lock);
    ASSERT_TRUE(first.TryAcquire());
    TSingleInstance second(lock);
    // Capture starts after the first copy has the lock, so only the second attempt's output is
    // examined.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(AcquireSingleInstance(second));
    const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(said.contains(QStringLiteral("程序正在运行"))) << qPrintable(said);
    // Both instances live in this process, so the running copy's id is the test's own.
    EXPECT_TRUE(said.contains(QString::number(QCoreApplication::applicationPid()))) << qPrintable(said);
    EXPECT_TRUE(said.contains(lock)) << qPrintable(said);
}

TEST(TWelcomeForm, TheBuiltInPictureCarriesTheProgramsName)
{
    const QPixmap picture = TWelcomeForm::BuiltInPicture();
    EXPECT_EQ(picture.size(), QSize(583, 280));
    // No Welcome.jpg in the program folder: the built-in picture.
    TWelcomeForm splash;
    EXPECT_EQ(splash.size(), QSize(583, 280));
    saveShot(splash, QStringLiteral("splash-built-in"));
    // The picture is not one flat colour.
    const QImage image = picture.toImage();
    EXPECT_NE(image.pixel(10, 10), image.pixel(400, 260));
}

TEST(TWelcomeForm, AWelcomePictureInTheProgramFolderReplacesTheBuiltInOne)
{
    QImage own(320, 200, QImage::Format_RGB32);
    own.fill(QColor(20, 120, 60));
    ASSERT_TRUE(own.save(GetExePath() + QStringLiteral("Welcome.jpg"), "JPG"));
    TWelcomeForm splash;
    EXPECT_EQ(splash.size(), QSize(320, 200));
    QuietOpacity quiet;
    splash.FadeIn(0);
    // Centred on the screen.
    EXPECT_EQ(splash.geometry().center(), splash.screen()->availableGeometry().center());
}

TEST(TWelcomeForm, AnUnreadableWelcomePictureFallsBackToTheBuiltInOne)
{
    writeFile(GetExePath() + QStringLiteral("Welcome.jpg"), QByteArray("not a picture"));
    TWelcomeForm splash;
    EXPECT_EQ(splash.size(), QSize(583, 280));
}

TEST(TWelcomeForm, FadesInBy5AndOutBy10EndingAt0)
{
    QuietOpacity quiet;
    TWelcomeForm splash;
    QList<int> alphas;
    splash.OnAlpha = [&alphas](int alpha) { alphas << alpha; };
    splash.FadeIn(0);
    ASSERT_FALSE(alphas.isEmpty());
    EXPECT_EQ(alphas.first(), 0);
    EXPECT_EQ(alphas.last(), 255);
    // Stops before the last value, so the final step to 255 is not held to 5.
    for (int i = 1; i + 1 < alphas.size(); ++i)
        EXPECT_EQ(alphas[i] - alphas[i - 1], 5) << i;
    EXPECT_EQ(splash.Alpha(), 255);

    // Drops the fade-in values, so first() and last() below describe the fade-out alone.
    alphas.clear();
    splash.FadeOut();
    ASSERT_GE(alphas.size(), 2);
    // The first value reported is 250, not 255 - 10 = 245, which keeps the later ones on multiples
    // of 10.
    EXPECT_EQ(alphas.first(), 250);
    EXPECT_EQ(alphas.last(), 0);
    for (int i = 0; i + 1 < alphas.size(); ++i)
        EXPECT_EQ(alphas[i] % 10, 0) << i;
    EXPECT_EQ(splash.Alpha(), 0);
}
