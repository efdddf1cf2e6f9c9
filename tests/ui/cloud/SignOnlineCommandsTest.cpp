#include "ui/cloud/SignOnlineCommands.h"

#include "exchange/cloud/TPHPWeb.h"
#include "platform/ProgramFolder.h"
#include "project/manager/TTenderListRow.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/Shots.h"
#include "tests/ui/cloud/SignCommandScene.h"
#include "tools/webstandin/WebStandIn.h"
#include "ui/cloud/TSelectOnlineSignPhaseForm.h"
#include "ui/cloud/TSignOnlineReportsForm.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace
{

// A reference and not a copy: the name is a static of another source file, and a copy made during
// static initialization could be taken before the name itself is constructed.
const QString& kReportName = SignCommandScene::ReportName;

// The tender list's command as a user runs it: a generated tender of three
// periods under "我的项目", the program's templates folder with one
// template, and the stand-in of the service.
class SignOnlineCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FreePHPWeb();
        ASSERT_TRUE(standIn.start());
        standIn.writeCloudIni(programFolder() + QStringLiteral("Cloud.ini"));
        PHPWeb().SetUser(7, QStringLiteral("张工"));
    }
    void TearDown() override
    {
        standIn.stop();
        FreePHPWeb();
    }

    // Answers the modal windows as a user: OK in the period picker; in the
    // signing window the template is opened and sent, then the window closed.
    void answerWindows()
    {
        // Must be called before the command, which does not return while a modal window is open.
        // The timer fires in the window's own event loop and looks at whichever modal window is
        // active, so one timer serves the picker first and the signing window after it.
        auto* timer = new QTimer(qApp);
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, [this, timer] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* picker = dynamic_cast<TSelectOnlineSignPhaseForm*>(modal)) {
                pickerPhases = picker->jcbPhase->count();
                picker->pbOkClick();
            } else if (auto* window = dynamic_cast<TSignOnlineReportsForm*>(modal)) {
                // Stopped before the window is worked on: sending may handle events, and another
                // tick would then start the same report a second time.
                timer->stop();
                timer->deleteLater();
                const auto found = window->tvReports->findItems(kReportName, Qt::MatchExactly | Qt::MatchRecursive);
                if (!found.isEmpty()) {
                    window->tvReports->setCurrentItem(found.first());
                    window->tvReportsClick();
                    pages = window->PageCount();
                    saveShot(*window, QStringLiteral("sign_command_window"));
                    window->pbGenerateClick();
                }
                // Closes the window even when the template was not found, so the command can
                // return; pages then stays 0 and the tests' check for at least one page fails.
                window->reject();
            }
        });
        timer->start();
        pending = timer;
    }
    QStringList paths() const
    {
        QStringList list;
        for (const WebStandIn::Request& request : standIn.requests())
            list << request.path;
        return list;
    }

    SignCommandScene scene;
    // Bound to the scene's row, so scene has to stay declared above it.
    const TTenderListRow& tender = scene.Tender();
    ScriptedInteraction ui;
    WebStandIn standIn;
    QPointer<QTimer> pending;
    int pickerPhases = -1;
    int pages = 0;
};

TEST_F(SignOnlineCommand, AnApprovedPeriodIsPickedAndItsReportSigned)
{
    answerWindows();
    RunOnlineSigning(tender, 11, false, nullptr);
    // The tender has three periods and the third is under audit, which leaves 1 and 2 to pick
    // from.
    EXPECT_EQ(pickerPhases, 2) << "the period under audit is left out";
    EXPECT_GE(pages, 1);
    EXPECT_EQ(paths().first(), QStringLiteral("sign/switch"));
    ASSERT_TRUE(paths().contains(QStringLiteral("sign/create")));
    const WebStandIn::Request& sent = standIn.requests().last();
    EXPECT_EQ(sent.field(QStringLiteral("project")), QStringLiteral("11"));
    EXPECT_EQ(sent.field(QStringLiteral("tender")), QStringLiteral("22"));
    // The picker is confirmed without touching its choice, so period 2, the latest one offered, is
    // what it preselects.
    EXPECT_EQ(sent.field(QStringLiteral("phaseno")), QStringLiteral("2"));
    EXPECT_EQ(sent.field(QStringLiteral("name")), kReportName);
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Info), QStringList { QStringLiteral("上传完成。") });
}

TEST_F(SignOnlineCommand, SketchesSendTheirPagesOneByOne)
{
    answerWindows();
    RunOnlineSigning(tender, 11, true, nullptr);
    EXPECT_EQ(paths().first(), QStringLiteral("intermediate/switch"));
    // One upload per page, so the count of requests has to equal the page count read from the
    // window.
    EXPECT_EQ(paths().count(QStringLiteral("intermediate/upload")), pages);
    EXPECT_GE(pages, 1);
}

TEST_F(SignOnlineCommand, NothingOpensWhileTheServiceHasTheFunctionOff)
{
    // Three ways the switch can say no: a valid reply with info 0, a refusal whose msg is shown to
    // the user, and an HTTP error with an empty body.
    const struct {
        const char* what;
        int status;
        QByteArray body;
        QString warning;
    } cases[] = {
        { "switched off", 200, R"({"status":"true","info":"0"})", QStringLiteral("云端尚未开通在线签署功能。") },
        { "refused", 200, R"({"status":"false","msg":"无权限"})", QStringLiteral("网络错误：无权限") },
        { "no reply", 500, "", QStringLiteral("网络错误：无法连接到云端") },
    };
    // A window that opens after all is closed again, and noted.
    bool opened = false;
    // Without this timer a window opened by mistake would block the command, and the test would
    // hang instead of failing.
    QTimer guard;
    guard.setInterval(0);
    QObject::connect(&guard, &QTimer::timeout, [&opened] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = true;
            dialog->reject();
        }
    });
    guard.start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages and requests are cleared for each case, since the checks below compare the
        // whole lists.
        ui.clear();
        standIn.clearRequests();
        standIn.queueReply(QStringLiteral("sign/switch"), c.status, c.body);
        RunOnlineSigning(tender, 11, false, nullptr);
        EXPECT_EQ(ui.texts(IUserInteraction::Kind::Warning), QStringList { c.warning });
        EXPECT_EQ(paths(), QStringList { QStringLiteral("sign/switch") }) << "nothing sent";
    }
    EXPECT_FALSE(opened) << "no period picker";
}

// The message without a server promises a retry once Cloud.ini names one:
// the command reads the file when it runs, and a changed address counts too.
TEST_F(SignOnlineCommand, TheRetryReadsCloudIniAsItStandsThen)
{
    const QString ini = programFolder() + QStringLiteral("Cloud.ini");
    // The program started without the file.
    FreePHPWeb();
    // Removes the file SetUp wrote, so the first run finds no server address and warns with the
    // file's name.
    QFile::remove(ini);
    PHPWeb().SetUser(7, QStringLiteral("张工"));
    RunOnlineSigning(tender, 11, false, nullptr);
    ASSERT_EQ(ui.texts(IUserInteraction::Kind::Warning).size(), 1);
    EXPECT_TRUE(ui.texts(IUserInteraction::Kind::Warning).first().contains(QStringLiteral("Cloud.ini")));

    const QByteArray off = R"({"status":"true","info":"0"})";
    const QString switchedOff = QStringLiteral("云端尚未开通在线签署功能。");
    standIn.writeCloudIni(ini);
    ui.clear();
    standIn.queueReply(QStringLiteral("sign/switch"), 200, off);
    RunOnlineSigning(tender, 11, false, nullptr);
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Warning), QStringList { switchedOff }) << "the retry";
    EXPECT_EQ(paths(), QStringList { QStringLiteral("sign/switch") });

    WebStandIn moved;
    ASSERT_TRUE(moved.start());
    moved.writeCloudIni(ini);
    ui.clear();
    moved.queueReply(QStringLiteral("sign/switch"), 200, off);
    RunOnlineSigning(tender, 11, false, nullptr);
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Warning), QStringList { switchedOff });
    EXPECT_EQ(moved.requests().size(), 1) << "the address written last";
    // Still the single request of the retry: the last run sent nothing to the old address.
    EXPECT_EQ(standIn.requests().size(), 1);
}

} // namespace
