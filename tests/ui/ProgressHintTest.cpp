/*
 * Drives the progress window through its static Open, Current and Close and through the free
 * functions that reach it; all of them work on one shared current window. The first tests fix its
 * height, the clamping of its gauges and the calls made while no window exists. The later ones put
 * a TWindowInteraction in charge by a UserInteractionScope and follow a cancellable wait and
 * message boxes. Calls that block are answered by timers started beforehand. The current window
 * can outlive a test body, so tests that may leave one open close it with a scope guard.
 */
#include "exchange/cloud/TPHPWeb.h"
#include "tests/support/Shots.h"
#include "ui/common/TWindowInteraction.h"
#include "ui/dialogs/TProgressHintForm.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

// Closes the window in its destructor, so it also goes when an ASSERT returns from the test early;
// the next test then starts without a current window.
struct CloseAfter {
    ~CloseAfter() { TProgressHintForm::Close(); }
};

} // namespace

TEST(TProgressHintForm, ItsHeightFollowsTheGaugesShown)
{
    CloseAfter close;
    struct Case {
        int main;
        int sub;
        int height;
    };
    // A main maximum alone adds 18 to the bare 48. A sub maximum gives 106 whether or not the main
    // gauge shows, so { 0, 5 } is as tall as { 10, 5 }.
    const Case cases[] = { { 0, 0, 48 }, { 10, 0, 66 }, { 10, 5, 106 }, { 0, 5, 106 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        // Each round opens again without closing first, so the height must follow the new maxima
        // and Current() must answer the form just returned.
        TProgressHintForm* form = TProgressHintForm::Open(
            QStringLiteral("正在接收项目并升级数据"), c.main, QStringLiteral("第一步"), c.sub);
        EXPECT_EQ(TProgressHintForm::Current(), form);
        EXPECT_EQ(form->height(), c.height);
        EXPECT_EQ(form->width(), 540);
        EXPECT_EQ(form->GaugeShown(false), c.main != 0);
        EXPECT_EQ(form->GaugeShown(true), c.sub != 0);
        EXPECT_EQ(form->Caption(false), QStringLiteral("正在接收项目并升级数据"));
    }
}

TEST(TProgressHintForm, GaugesStayBetweenZeroAndTheirMaximum)
{
    CloseAfter close;
    TProgressHintForm::Open(QStringLiteral("正在导出"), 4, QStringLiteral("标段"), 3);
    TProgressHintForm* form = TProgressHintForm::Current();
    // The text is padded on the left to four characters, the width of 100%.
    EXPECT_EQ(form->PercentText(false), QStringLiteral("  0%"));
    SetProgressHintPos(1, 2);
    EXPECT_EQ(form->Position(false), 1);
    EXPECT_EQ(form->Position(true), 2);
    EXPECT_EQ(form->PercentText(false), QStringLiteral(" 25%"));
    // The percentage is cut, not rounded: 2 of 3 is 66.67 and reads 66%.
    EXPECT_EQ(form->PercentText(true), QStringLiteral(" 66%"));
    StepProgressHint(true);
    StepProgressHint(true); // at the maximum it stays there
    EXPECT_EQ(form->Position(true), 3);
    EXPECT_EQ(form->PercentText(true), QStringLiteral("100%"));
    // Steps out of range are clamped: 1 + 10 stops at the maximum 4, and 4 - 10 stops at 0.
    IncProgressHintPos(10, false);
    EXPECT_EQ(form->Position(false), 4);
    IncProgressHintPos(-10, false);
    EXPECT_EQ(form->Position(false), 0);
    SetProgressHintText(QStringLiteral("第二步"), true);
    EXPECT_EQ(form->Caption(true), QStringLiteral("第二步"));
    SetProgressHintPos(3, 1);
    form->show();
    saveShot(*form, QStringLiteral("progress-window"));
}

TEST(TProgressHintForm, ClosingWithoutAWindowDoesNothing)
{
    TProgressHintForm::Close();
    EXPECT_EQ(TProgressHintForm::Current(), nullptr);
    TProgressHintForm::Close();
    SetProgressHintPos(1, 1);
    StepProgressHint(false);
    IncProgressHintPos(1, true);
    SetProgressHintText(QStringLiteral("无"), false);
    EXPECT_EQ(TProgressHintForm::Current(), nullptr);
}

TEST(TProgressHintForm, TheSeamsCallsReachTheWindow)
{
    CloseAfter close;
    TWindowInteraction window;
    // The scope is declared after the interaction object, so it is destroyed first, while the
    // object it was given still exists.
    UserInteractionScope seam(window);
    ShowProgressHint(QStringLiteral("检查到有需要计算的清单，请稍候..."), 0, QString(), 0);
    ASSERT_NE(TProgressHintForm::Current(), nullptr);
    EXPECT_EQ(TProgressHintForm::Current()->height(), 48);
    CloseProgressHint();
    EXPECT_EQ(TProgressHintForm::Current(), nullptr);

    ShowProgressHint(QStringLiteral("正在生成汇总文件"), 10, QString(), 0);
    // The number after the text is added to the position: 3 and then 2 give 5, and the newer text
    // replaces the caption. A further 40 would make 45, past the maximum 10, and lands on 8.
    UpdateProgressPro(QStringLiteral("第 3 项"), 3, 2, 2);
    UpdateProgressPro(QStringLiteral("第 5 项"), 2, 2, 1);
    TProgressHintForm* form = TProgressHintForm::Current();
    EXPECT_EQ(form->Position(false), 5);
    EXPECT_EQ(form->Caption(false), QStringLiteral("第 5 项"));
    UpdateProgressPro(QStringLiteral("完成"), 40, 2, 1); // past the maximum: maximum - 2
    EXPECT_EQ(form->Position(false), 8);
}

TEST(TProgressHintForm, ItsCancelEndsAWebCallThatNeverGetsAnAnswer)
{
    // A server that takes the connection and never says a word.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    TWindowInteraction window;
    UserInteractionScope seam(window);
    // Another window of the program, which must not take input meanwhile.
    QWidget other;
    auto* otherButton = new QPushButton(QStringLiteral("别的命令"), &other);
    other.show();
    int otherClicks = 0;
    QObject::connect(otherButton, &QPushButton::clicked, [&] { ++otherClicks; });

    bool modal = false;
    QTimer clicker;
    // PostGetInfoJson below does not return until the cancel, so the clicking is left to a timer
    // that fires during the call. It polls until a cancellable window exists and stops itself
    // before it clicks, so later ticks press nothing twice.
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        TProgressHintForm* form = TProgressHintForm::Current();
        if (!form || !form->Cancellable())
            return;
        clicker.stop();
        modal = QApplication::activeModalWidget() == form;
        // Clicks as the window system delivers them, through the windows.
        QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, otherButton->geometry().center());
        saveShot(*form, QStringLiteral("progress-window-cancel"));
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, form->CancelButton()->geometry().center());
    });
    QStringList told;
    QTimer answerer;
    // The cancel is reported in a message box that waits for an answer; accepting it from this
    // timer lets the call go on, and its text is kept for the check at the end.
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            told << box->text();
            box->accept();
        }
    });
    clicker.start(10);
    answerer.start(10);

    TPHPWeb web;
    web.SetCallLimits(120000, 1 << 20); // only a cancel that never arrives meets it
    QString reply;
    const QString url = QStringLiteral("http://127.0.0.1:%1/tender/list").arg(silent.serverPort());
    EXPECT_THROW(web.PostGetInfoJson(url, std::nullopt, reply), EAbort);
    EXPECT_TRUE(web.LastCallCancelled());
    EXPECT_TRUE(modal) << "the progress window is the only one that takes input";
    EXPECT_EQ(otherClicks, 0);
    EXPECT_EQ(told, QStringList { QStringLiteral("已取消：与云端的通信已中止，未做任何更改。") });
    EXPECT_EQ(TProgressHintForm::Current(), nullptr) << "the call's own window closes with it";
}

TEST(TProgressHintForm, AWaitInsideACommandsWindowLendsItTheCancelAndGivesItBack)
{
    CloseAfter close;
    TWindowInteraction window;
    UserInteractionScope seam(window);
    ShowProgressHint(QStringLiteral("正在同步云端数据"), 10, QString(), 0);
    TProgressHintForm* form = TProgressHintForm::Current();
    EXPECT_FALSE(form->Cancellable());
    {
        // The wait finds a window already open: it borrows that one, keeps the command's caption
        // instead of its own, and takes the cancel back when the block ends.
        const CancellableWaitScope wait(QStringLiteral("正在与云端通信，请稍候..."));
        EXPECT_EQ(TProgressHintForm::Current(), form) << "no second window";
        EXPECT_TRUE(form->Cancellable());
        EXPECT_EQ(form->Caption(false), QStringLiteral("正在同步云端数据"));
        EXPECT_FALSE(ProgressCancelled());
        form->CancelButton()->click();
        EXPECT_TRUE(ProgressCancelled());
    }
    EXPECT_EQ(TProgressHintForm::Current(), form) << "the command's window stays open";
    EXPECT_FALSE(form->Cancellable());
    EXPECT_FALSE(ProgressCancelled()) << "a cancel belongs to the wait it was pressed in";
    EXPECT_FALSE(form->isModal());
}

// A box never stands behind the progress window: the window goes while the
// box shows, so the box that ends a command leaves no "please wait" on
// screen, and work that goes on after an answered question shows it again.
TEST(TProgressHintForm, AMessageBoxPutsTheWindowAwayUntilTheWorkGoesOn)
{
    CloseAfter close;
    TWindowInteraction window;
    UserInteractionScope seam(window);
    ShowProgressHint(QStringLiteral("正在接收项目并升级数据"), 10, QString(), 0);
    TProgressHintForm* form = TProgressHintForm::Current();
    ASSERT_TRUE(form->isVisible());

    struct Seen {
        QString text;
        bool progressVisible;
    };
    QList<Seen> seen;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // Visibility has to be read while the box is up; once ShowQuestion has returned, that
            // moment is over.
            seen.append({ box->text(), form->isVisible() });
            box->accept();
        }
    });
    answerer.start(10);

    ShowQuestion(QStringLiteral("已存在同名标段，是否覆盖？"));
    EXPECT_FALSE(form->isVisible());
    UpdateProgressPro(QStringLiteral("正在升级数据"), 5, 2, 2);
    EXPECT_TRUE(form->isVisible()) << "the work goes on and shows its progress again";
    ShowInfo(QStringLiteral("已接收文件“K1.rmf”"));
    // Without this count the loop below would pass even if no box had been seen.
    ASSERT_EQ(seen.size(), 2);
    for (const Seen& s : seen) {
        SCOPED_TRACE(s.text.toStdString());
        EXPECT_FALSE(s.progressVisible);
    }
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(TProgressHintForm::Current(), form) << "the command closes its window itself";
    // A wait that offers the cancel shows it again too.
    {
        const CancellableWaitScope wait(QStringLiteral("正在与云端通信，请稍候..."));
        EXPECT_TRUE(form->isVisible());
    }
}
