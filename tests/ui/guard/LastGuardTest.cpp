// The program's last guard: an exception thrown from a menu command of a main
// window is shown and logged, and the window and the program go on.
#include "platform/QmError.h"
#include "project/util/TLogUtils.h"
#include "tests/support/ForwardedInteraction.h"
#include "tests/ui/UiFixture.h"
#include "ui/common/TGuardedApplication.h"
#include "ui/main/TMainForm.h"
#include "ui/partition/TtpMainForm.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using Kind = IUserInteraction::Kind;

namespace
{

class LastGuard : public UiTest
{
protected:
    // Adds a command that throws to the window's first menu and chooses it
    // with the mouse, as a user does.
    void chooseThrowingCommand(QWidget& window, const std::function<void()>& fails)
    {
        auto* bar = window.findChild<QMenuBar*>();
        ASSERT_TRUE(bar);
        QMenu* menu = nullptr;
        for (QAction* action : bar->actions())
            if (action->menu() && !menu)
                menu = action->menu();
        ASSERT_TRUE(menu);
        QAction* command = menu->addAction(QStringLiteral("会出错的命令"));
        QObject::connect(command, &QAction::triggered, command, fails);
        menu->popup(window.mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(command).center());
        QCoreApplication::processEvents();
        menu->removeAction(command);
        delete command;
    }

    QString logText() const
    {
        QFile log(GetLogUtils().FileName());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    // The window's menu command failed, was shown and logged; the window runs on.
    void expectShownAndLogged(QWidget& window, const QString& text)
    {
        const QStringList errors = ui.texts(Kind::Error);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith(text)) << qPrintable(errors[0]);
        EXPECT_TRUE(logText().contains(QStringLiteral("Event handler --> Error: ") + text)) << qPrintable(logText());
        EXPECT_TRUE(window.isVisible());
        bool later = false;
        QTimer::singleShot(0, &window, [&later] { later = true; });
        QCoreApplication::processEvents();
        EXPECT_TRUE(later) << "the event loop goes on";
    }
};

TEST_F(LastGuard, AMenuCommandOfTheMainWindowThatThrowsIsShownAndLogged)
{
    SetLogEnabled(true);
    TMainForm window;
    window.resize(1000, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    chooseThrowingCommand(
        window, [] { throw EQmError(QStringLiteral("标段文件无法写入。"), QStringLiteral("disk full")); });
    expectShownAndLogged(window, QStringLiteral("标段文件无法写入。"));
}

TEST_F(LastGuard, AMenuCommandOfThePartitionToolThatThrowsIsShownAndLogged)
{
    SetLogEnabled(true);
    TtpMainForm window(list(), nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    chooseThrowingCommand(window, [] { throw std::runtime_error("bad_alloc in the partition"); });
    expectShownAndLogged(window, QStringLiteral("bad_alloc in the partition"));
}

TEST_F(LastGuard, ASilentAbortStaysSilent)
{
    TMainForm window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    chooseThrowingCommand(window, [] { throw EAbort(); });
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_TRUE(window.isVisible());
}

// The scripted user, whose error box lets another handler fail while it
// shows, as a box's own event loop does.
class FailingAgainWhileShown final : public ForwardedInteraction
{
public:
    using ForwardedInteraction::ForwardedInteraction;

protected:
    bool showMessage(Kind kind, const QString& title, const QString& text) override
    {
        ReportEscapedException(std::make_exception_ptr(std::runtime_error("painting failed again")));
        return ForwardedInteraction::showMessage(kind, title, text);
    }
};

TEST_F(LastGuard, AHandlerFailingWhileTheErrorShowsIsOnlyLogged)
{
    SetLogEnabled(true);
    const FailingAgainWhileShown user(ui);
    ReportEscapedException(std::make_exception_ptr(std::runtime_error("painting failed")));
    ASSERT_EQ(ui.texts(Kind::Error).size(), 1);
    EXPECT_TRUE(ui.texts(Kind::Error)[0].startsWith(QStringLiteral("painting failed\r\n")));
    EXPECT_TRUE(logText().contains(QStringLiteral("Event handler --> Error: painting failed again")));
    // The next failure is shown again.
    ReportEscapedException(std::make_exception_ptr(std::runtime_error("later")));
    EXPECT_EQ(ui.texts(Kind::Error).size(), 2) << "each failure shown once; the nested ones only logged";
}

} // namespace
