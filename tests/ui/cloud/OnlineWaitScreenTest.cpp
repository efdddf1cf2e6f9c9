// The tender list's online commands as a user meets them on an X display:
// the program's own interaction with its wait window, which is painted once
// the window system has mapped it (handling events meanwhile), the stand-in
// of the service started as the README says in a process of its own, and
// "取消" clicked through the X server. They run under xvfb-run on the xcb
// platform and are skipped elsewhere.
#include "ui/cloud/SignOnlineCommands.h"

#include "exchange/cloud/TPHPWeb.h"
#include "platform/ProgramFolder.h"
#include "tests/support/HangWatch.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Shots.h"
#include "tests/ui/cloud/SignCommandScene.h"
#include "ui/cloud/TRenameSignReportForm.h"
#include "ui/cloud/TSelectOnlineSignPhaseForm.h"
#include "ui/cloud/TSignOnlineReportsForm.h"
#include "ui/common/TGuardedApplication.h"
#include "ui/common/TWindowInteraction.h"
#include "ui/dialogs/TProgressHintForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>

namespace
{

using namespace std::chrono_literals;

const QString kUploadDone = QStringLiteral("上传完成。");

bool onXDisplay()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The stand-in of the service in a process of its own, as the README starts
// it: it listens on a free port and writes the program folder's Cloud.ini.
class StandInProcess
{
public:
    explicit StandInProcess(const QStringList& options = {})
    {
        // It ends with the test process, however that ends.
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_process.start(QStringLiteral(QM_WEB_STANDIN), options + QStringList { QStringLiteral("0"), programFolder() });
        QByteArray said;
        while (!said.contains("wrote ") && m_process.waitForReadyRead(10000))
            said += m_process.readAllStandardOutput();
        m_ready = said.contains("wrote ");
    }
    ~StandInProcess()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    StandInProcess(const StandInProcess&) = delete;
    StandInProcess& operator=(const StandInProcess&) = delete;
    bool Ready() const { return m_ready; }

private:
    QProcess m_process;
    bool m_ready = false;
};

// Cloud.ini naming a port of this computer where nothing listens.
void writeDeadPortIni()
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    QFile ini(programFolder() + QStringLiteral("Cloud.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[URL]\nServer=127.0.0.1:" + QByteArray::number(port) + "\nMeasureURL=/measure/\n");
}

// What the screen shows of a widget now.
QImage onScreen(const QWidget& widget)
{
    const QRect area = widget.frameGeometry();
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

// A user at the screen: OK in the period picker, the report opened and sent
// in the signing window (then the window closed), the new name taken for a
// report sent before, every message box read and closed; and, when told to,
// "取消" clicked with the mouse, through the X server, in a wait window that
// has shown for a while.
class ScreenUser
{
public:
    ScreenUser()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { act(); });
        m_timer.start();
    }

    void CancelLongWaits() { m_cancelLongWaits = true; }
    const QStringList& Boxes() const { return m_boxes; }
    int Pages() const { return m_pages; }
    bool CancelClicked() const { return m_cancelClicked; }

private:
    void act()
    {
        if (m_cancelLongWaits && clickCancelOfLongWait())
            return;
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            m_boxes << box->text();
            box->buttons().constFirst()->click();
        } else if (auto* picker = dynamic_cast<TSelectOnlineSignPhaseForm*>(modal)) {
            picker->pbOkClick();
        } else if (auto* rename = dynamic_cast<TRenameSignReportForm*>(modal)) {
            rename->btnOk->click(); // the report was sent in an earlier run
        } else if (auto* window = dynamic_cast<TSignOnlineReportsForm*>(modal); window && !m_inWindow) {
            // Apart from this timer, which fires again only once it returns:
            // the boxes of the upload need it meanwhile.
            m_inWindow = true;
            QTimer::singleShot(0, window, [this, window] {
                sendReport(*window);
                window->reject();
                m_inWindow = false;
            });
        }
    }

    void sendReport(TSignOnlineReportsForm& window)
    {
        const auto found
            = window.tvReports->findItems(SignCommandScene::ReportName, Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty())
            return;
        window.tvReports->setCurrentItem(found.first());
        window.tvReportsClick();
        m_pages = window.PageCount();
        // The program's guard takes what the button's click lets through.
        try {
            window.pbGenerateClick();
        } catch (...) {
            ReportEscapedException(std::current_exception());
        }
    }

    // True once it clicked.
    bool clickCancelOfLongWait()
    {
        TProgressHintForm* form = TProgressHintForm::Current();
        const bool waiting = form && form->Cancellable() && form->isVisible() && form->windowHandle()->isExposed();
        if (!waiting || m_cancelClicked) {
            m_waitShown.invalidate();
            return false;
        }
        if (!m_waitShown.isValid())
            m_waitShown.start();
        if (m_waitShown.elapsed() < 1500)
            return false;
        saveShot(onScreen(*form), QStringLiteral("cloud-wait-window-on-screen"));
        const QPoint at = form->CancelButton()->mapToGlobal(form->CancelButton()->rect().center());
        m_cancelClicked = QProcess::execute(QStringLiteral("xdotool"),
                              { QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                  QStringLiteral("click"), QStringLiteral("1") })
            == 0;
        EXPECT_TRUE(m_cancelClicked) << "xdotool clicks as the user";
        return true;
    }

    QTimer m_timer;
    QStringList m_boxes;
    QElapsedTimer m_waitShown;
    int m_pages = 0;
    bool m_inWindow = false;
    bool m_cancelLongWaits = false;
    bool m_cancelClicked = false;
};

class OnlineWaitOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!onXDisplay())
            GTEST_SKIP() << "needs an X display: runs under xvfb-run";
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            << "xdotool clicks as the user: scripts/deps installs it";
        FreePHPWeb();
        PHPWeb().SetUser(7, QStringLiteral("张工"));
    }
    void TearDown() override
    {
        FreePHPWeb();
        TProgressHintForm::Close();
    }

    // Runs the command as the tender list does, its escaped errors shown by
    // the program's guard; the time it took.
    qint64 run(bool sketches)
    {
        QElapsedTimer clock;
        clock.start();
        try {
            RunOnlineSigning(scene.Tender(), 11, sketches, nullptr);
        } catch (...) {
            ReportEscapedException(std::current_exception());
        }
        return clock.elapsed();
    }

    SignCommandScene scene;
    TWindowInteraction window;
    UserInteractionScope seam { window };
};

// Each call's answer comes within milliseconds, mostly while the wait window
// is still being painted; the command goes on to its forms every time.
TEST_F(OnlineWaitOnScreen, SigningAndSketchesGoThroughRunAfterRun)
{
    StandInProcess standIn;
    ASSERT_TRUE(standIn.Ready());
    for (int attempt = 1; attempt <= 3; ++attempt) {
        for (const bool sketches : { false, true }) {
            SCOPED_TRACE(testing::Message() << "run " << attempt << (sketches ? " sketches" : " signing"));
            const HangWatch watch(180s, sketches ? "a sketch run" : "a signing run");
            ScreenUser user;
            run(sketches);
            EXPECT_GE(user.Pages(), 1) << "the form opened with the report";
            EXPECT_EQ(user.Boxes(), QStringList { kUploadDone });
            EXPECT_EQ(TProgressHintForm::Current(), nullptr) << "no wait window left";
        }
    }
}

// "取消" clicked in the wait window ends the wait at once, asking the
// service's switch or sending the report, and says what became of the call.
TEST_F(OnlineWaitOnScreen, CancelEndsTheWaitAtOnce)
{
    const struct {
        const char* silentPath;
        QString said;
    } cases[] = {
        { "sign/switch", QStringLiteral("已取消：与云端的通信已中止，未做任何更改。") },
        { "sign/create", QStringLiteral("已取消：请求已完整发送，云端可能已收到并处理，请在云端核对。") },
    };
    const HangWatch watch(300s, "a cancelled wait");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.silentPath);
        StandInProcess standIn({ QStringLiteral("--never-answer"), QString::fromLatin1(c.silentPath) });
        ASSERT_TRUE(standIn.Ready());
        ScreenUser user;
        user.CancelLongWaits();
        // Neither the call's time (5 minutes) nor Qt's for a silent transfer
        // (60 seconds) ends it: the cancel does.
        EXPECT_LT(run(false), 20000);
        EXPECT_TRUE(user.CancelClicked());
        EXPECT_EQ(user.Boxes(), QStringList { c.said });
        EXPECT_EQ(TProgressHintForm::Current(), nullptr) << "no wait window left";
    }
}

// A port where nothing listens, and a service that never answers, end each
// call with a message within the call's time.
TEST_F(OnlineWaitOnScreen, NoServiceEndsEachCallWithAMessage)
{
    PHPWeb().SetCallLimits(2000, 1 << 20);
    const QString failed = QStringLiteral("\r\n当前操作未完成，程序将继续运行。");
    const HangWatch watch(120s, "calls to no service");
    writeDeadPortIni();
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(testing::Message() << "run " << attempt);
        ScreenUser user;
        EXPECT_LT(run(false), 10000);
        EXPECT_EQ(user.Boxes(), QStringList { TPHPWeb::FormatNetworkError(QStringLiteral("无法连接到云端")) + failed });
    }
    StandInProcess silent({ QStringLiteral("--never-answer"), QStringLiteral("intermediate/switch") });
    ASSERT_TRUE(silent.Ready());
    ScreenUser user;
    EXPECT_LT(run(true), 10000);
    EXPECT_EQ(
        user.Boxes(), QStringList { TPHPWeb::FormatNetworkError(QStringLiteral("云端在限定时间内没有回复")) + failed });
    EXPECT_EQ(TProgressHintForm::Current(), nullptr);
}

} // namespace
