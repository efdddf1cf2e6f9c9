/*
 * Drives a real main window through opening, switching, saving and closing tenders, and checks
 * that the tabs, the work areas and the global list of open tenders stay in step. Tab 0 is the
 * tender list, so the open tender at index i has page i and tab i + 1, and the index checks rest
 * on that shift. Commands enter through actions, close events or direct calls; answers to dialogs
 * are queued in ui before the command runs, and the texts shown are read back afterwards. Tests
 * that end the program context destroy the window first.
 */
#include "controls/kit/tabs/TVokPage.h"
#include "controls/kit/tabs/TVokPages.h"
#include "controls/kit/tabs/TVokTabSet.h"
#include "exchange/TTenderFileChecker.h"
#include "platform/QmError.h"
#include "project/manager/TProjectManagerData.h"
#include "project/options/TConfigInfo.h"
#include "project/options/TSupportManager.h"
#include "project/properties/TProjProperties.h"
#include "project/tender/TOpenProjectManager.h"
#include "project/tender/TProgramContext.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tests/support/Shots.h"
#include "tests/ui/UiFixture.h"
#include "tools/TenderGenerator.h"
#include "ui/common/BusyGuard.h"
#include "ui/main/TAutoSaver.h"
#include "ui/main/TMainForm.h"
#include "ui/main/TMainStatusBar.h"
#include "ui/main/TProjectTabs.h"
#include "ui/project/TProjectFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QProgressBar>
#include <QToolBar>
#include <gtest/gtest.h>

using Kind = IUserInteraction::Kind;

namespace
{

// Gives each test one folder with three tenders and a shown window in which no tender is open yet.
// It does not wait for the window to become active, so tests built on it should not depend on
// keyboard focus.
class MainWindow : public UiTest
{
protected:
    MainWindow()
    {
        folder = addFolder(QStringLiteral("京港高速公路"));
        // The order fixes the indices open() takes: 0 is 一标段, 1 is 二标段 and 2 is 三标段.
        for (const char* name : { "一标段", "二标段", "三标段" })
            tenders << addTender(QString::fromUtf8(name), folder);
        window = std::make_unique<TMainForm>();
        window->resize(1200, 700);
        window->show();
    }
    ~MainWindow() override { window.reset(); }

    // The index counts the tenders as created, not the tabs: open(2) as the first open puts 三标段 on
    // tab 1.
    void open(int i) { window->OpenProject(recordOf(tenders[i])); }
    QStringList tabCaptions() const { return window->TabSet()->Tabs().ToStringList(); }
    // The tabs, work areas, pages and open tenders agree, in order.
    void expectInvariant() const
    {
        const TOpenProjectManager& open = GetOpenProjectManager();
        TProjectTabs& tabs = window->Tabs();
        // The counts come first because the loop indexes by them. With two tenders open they are
        // three tabs, two frames and two pages. A failed ASSERT leaves this helper but not the
        // calling test, which goes on.
        ASSERT_EQ(tabs.TabSet()->Tabs().Count(), open.GetCount() + 1);
        ASSERT_EQ(tabs.FrameCount(), open.GetCount());
        ASSERT_EQ(tabs.ProjectPages()->PageCount(), open.GetCount());
        for (int i = 0; i < open.GetCount(); ++i) {
            EXPECT_EQ(&tabs.Frame(i)->Tender(), open.GetProject(i));
            EXPECT_EQ(tabs.TabSet()->Tabs().Strings(i + 1), open.GetProject(i)->Name());
            // A tender tab carries its page as its object. Comparing addresses catches pages in
            // the wrong order, which equal counts would hide.
            EXPECT_EQ(tabs.TabSet()->Tabs().Objects(i + 1), tabs.ProjectPages()->Page(i));
            EXPECT_EQ(tabs.Frame(i)->parentWidget(), tabs.ProjectPages()->Page(i));
        }
    }

    TndIDTreeNode* folder = nullptr;
    QList<TndIDTreeNode*> tenders;
    std::unique_ptr<TMainForm> window;
};

} // namespace

TEST_F(MainWindow, StartsOnTheTenderListWithItsMenusAndBars)
{
    EXPECT_EQ(tabCaptions(), QStringList { QStringLiteral("项目管理") });
    EXPECT_EQ(window->Tabs().MainPages()->ActivePage(), window->Tabs().ManagerPage());
    // The titles as they show, each with the letter Alt opens it by.
    QStringList menus;
    for (QMenu* menu : window->Menus())
        menus << menu->title();
    EXPECT_EQ(menus,
        (QStringList { QStringLiteral("文件(&F)"), QStringLiteral("编辑(&E)"), QStringLiteral("数据(&D)"),
            QStringLiteral("帮助(&H)") }));
    EXPECT_EQ(window->ToolBar()->windowTitle(), QStringLiteral("工具栏"));
    EXPECT_FALSE(window->UploadBar()->isVisible());
    EXPECT_EQ(window->StatusBar()->StepText(), QStringLiteral("就绪"));
    saveShot(*window, QStringLiteral("main-window-tender-list"));
}

// Positions below the maximum are shown as given, so 150 stays 150, while 200 and anything above
// it returns the bar to 0. The step text is set in both cases.
TEST_F(MainWindow, StatusProgressShowsPositionsBelow200AndResetsAtIt)
{
    TMainStatusBar* bar = window->StatusBar();
    EXPECT_EQ(bar->ProgressBar()->maximum(), 200);
    window->ShowStatusProgress(150, QStringLiteral("正在打开标段"));
    EXPECT_EQ(bar->Position(), 150);
    EXPECT_EQ(bar->StepText(), QStringLiteral("正在打开标段"));
    window->ShowStatusProgress(200, QStringLiteral("就绪"));
    EXPECT_EQ(bar->Position(), 0);
    EXPECT_EQ(bar->StepText(), QStringLiteral("就绪"));
    window->ShowStatusProgress(250, QStringLiteral("就绪"));
    EXPECT_EQ(bar->Position(), 0);
}

TEST_F(MainWindow, OpeningATenderTwiceGivesOneTab)
{
    open(1);
    expectInvariant();
    EXPECT_EQ(tabCaptions(), (QStringList { QStringLiteral("项目管理"), QStringLiteral("二标段") }));
    // Leaves the tender's tab, so the second open must bring the existing tab back to the front as
    // well as not add another.
    window->ShowProjectTab(-1);
    window->TabSet()->SetTabIndex(0);
    open(1);
    expectInvariant();
    EXPECT_EQ(tabCaptions().size(), 2);
    EXPECT_EQ(window->TabSet()->TabIndex(), 1);
    EXPECT_EQ(window->Tabs().MainPages()->ActivePage(), window->Tabs().ProjectsPage());
    EXPECT_EQ(GetOpenProjectManager().GetCount(), 1);
    saveShot(*window, QStringLiteral("main-window-tender-tab"));
}

// Closing acts on the tender of the current tab. When tender 1 goes, 三标段 moves from index 2 to 1
// and from tab 3 to tab 2, so the tab index stays at 2 while the tender shown there changes.
TEST_F(MainWindow, ClosingTheMiddleOfThreeTabsShowsItsRightNeighbour)
{
    open(0);
    open(1);
    open(2);
    window->TabSet()->SetTabIndex(2);
    EXPECT_EQ(&window->GetActiveProjectFrame()->Tender(), GetOpenProjectManager().GetProject(1));
    window->Action(TCommandId::CloseProject)->trigger();
    expectInvariant();
    EXPECT_EQ(tabCaptions(),
        (QStringList { QStringLiteral("项目管理"), QStringLiteral("一标段"), QStringLiteral("三标段") }));
    EXPECT_EQ(window->TabSet()->TabIndex(), 2);
    EXPECT_EQ(window->GetActiveProjectFrame()->Tender().Name(), QStringLiteral("三标段"));
    EXPECT_EQ(GetOpenProjectManager().ActiveIndex(), 1);
    EXPECT_EQ(window->Tabs().ProjectPages()->ActivePage(), window->Tabs().ProjectPages()->Page(1));
}

TEST_F(MainWindow, ClosingTheOnlyTenderReturnsToTheTenderList)
{
    open(0);
    EXPECT_TRUE(window->UploadBar()->isVisible());
    window->Action(TCommandId::CloseProject)->trigger();
    expectInvariant();
    EXPECT_EQ(window->TabSet()->TabIndex(), 0);
    EXPECT_EQ(window->Tabs().MainPages()->ActivePage(), window->Tabs().ManagerPage());
    EXPECT_FALSE(window->UploadBar()->isVisible());
    // With no tender open the command has nothing to close. While tenders are open it stays
    // enabled even on the tender list, as the command test below checks.
    EXPECT_FALSE(window->Action(TCommandId::CloseProject)->isEnabled());
}

TEST_F(MainWindow, TheUploadBarShowsOnlyOnATenderTab)
{
    open(0);
    open(1);
    EXPECT_TRUE(window->UploadBar()->isVisible());
    window->TabSet()->SetTabIndex(0);
    EXPECT_FALSE(window->UploadBar()->isVisible());
    EXPECT_EQ(window->Tabs().MainPages()->ActivePage(), window->Tabs().ManagerPage());
    window->TabSet()->SetTabIndex(1);
    EXPECT_TRUE(window->UploadBar()->isVisible());
    // Tab 1 belongs to tender 0, so the active tender follows the tab chosen and not the tender
    // opened last.
    EXPECT_EQ(GetOpenProjectManager().ActiveIndex(), 0);
}

TEST_F(MainWindow, TenderCommandsNeedATenderTabAndUnbuiltOnesSaySo)
{
    open(0);
    window->TabSet()->SetTabIndex(0);
    window->UpdateCommands();
    // Walking the whole command table covers a newly added command without a change here.
    for (const TMainCommands::Spec& spec : TMainCommands::Specs()) {
        SCOPED_TRACE(spec.name);
        QAction* action = window->Action(spec.id);
        if (spec.scope == TCommandScope::TenderTab) {
            EXPECT_FALSE(action->isEnabled());
        }
        // An empty text marks a command that is built. The first character is read directly, so
        // the pointer must not be null.
        if (*spec.missing) {
            EXPECT_FALSE(action->isEnabled());
            EXPECT_EQ(action->toolTip(), QString::fromUtf8(spec.missing));
        }
    }
    EXPECT_TRUE(window->Action(TCommandId::Options)->isEnabled());
    EXPECT_TRUE(window->Action(TCommandId::CloseProject)->isEnabled()); // tenders open
    window->TabSet()->SetTabIndex(1);
    EXPECT_TRUE(window->Action(TCommandId::SaveProject)->isEnabled());
    EXPECT_TRUE(window->Action(TCommandId::ExportLedgerFile)->isEnabled());
    // A tender tab alone does not enable this command. The submit test below first writes a
    // generated file with two periods and then finds it enabled.
    EXPECT_FALSE(window->Action(TCommandId::Submit)->isEnabled());
}

TEST_F(MainWindow, AFailedOpenTakesItsPageAndTabAwayAgain)
{
    open(0);
    TTenderListRecord broken = recordOf(tenders[1]);
    // The record still names the file, so the open starts normally and fails on the missing file.
    QFile::remove(GetProjectsPath() + broken.FileName);
    // The exception has to reach the caller, and the window must already be consistent again when
    // it does.
    EXPECT_ANY_THROW(window->OpenProject(broken));
    expectInvariant();
    EXPECT_EQ(tabCaptions(), (QStringList { QStringLiteral("项目管理"), QStringLiteral("一标段") }));
    EXPECT_EQ(window->TabSet()->TabIndex(), 1);
    EXPECT_EQ(window->Tabs().ProjectPages()->ActivePage(), window->Tabs().ProjectPages()->Page(0));
}

// The interval is the minutes times 60000, with the minutes held between 1 and 1440: 15 gives
// 900000, 0 and -5 give 60000, and 100000 gives 86400000, one day.
TEST_F(MainWindow, TheAutoSaveTimerFollowsTheOptions)
{
    // A reference into the shared configuration: the assignments below change the options
    // themselves, and ApplyAutoSaveOptions carries them to the timer.
    TConfigValues& values = GetSupportManager().ConfigInfo().Values();
    EXPECT_TRUE(window->AutoSaver().IsActive());
    EXPECT_EQ(window->AutoSaver().Interval(), 900000);
    values.AutoSave = false;
    window->ApplyAutoSaveOptions();
    EXPECT_FALSE(window->AutoSaver().IsActive());
    // Applied by the first pass of the loop, which therefore also checks that a stopped timer
    // starts again.
    values.AutoSave = true;
    struct Case {
        int minutes;
        int ms;
    };
    for (const Case c : { Case { 15, 900000 }, Case { 1, 60000 }, Case { 0, 60000 }, Case { -5, 60000 },
             Case { 1440, 86400000 }, Case { 100000, 86400000 } }) {
        SCOPED_TRACE(c.minutes);
        values.AutoSaveInterval = c.minutes;
        window->ApplyAutoSaveOptions();
        EXPECT_TRUE(window->AutoSaver().IsActive());
        EXPECT_EQ(window->AutoSaver().Interval(), c.ms);
    }
}

TEST(TAutoSaver, ATickWaitsWhileTheProgramIsBusy)
{
    int saves = 0;
    TAutoSaver saver(nullptr, [&saves] { ++saves; });
    {
        // The inner braces limit the guard's life, so the program is idle again by the next tick.
        BusyGuard busy;
        saver.Tick();
        EXPECT_EQ(saves, 0);
        EXPECT_TRUE(saver.IsPending());
    }
    // The tick held back earlier is not added to this one: a single save runs and clears the
    // pending mark.
    saver.Tick();
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(saver.IsPending());
    // A save runs as a command of its own: nothing else runs inside it.
    bool busyInside = false;
    // The guard above is gone by now, so a busy state seen inside the callback comes from the
    // saver itself.
    TAutoSaver probe(nullptr, [&busyInside] { busyInside = BusyGuard::IsBusy(); });
    probe.Tick();
    EXPECT_TRUE(busyInside);
}

TEST_F(MainWindow, ClosingKeepsTheWorkingFolderOfATenderThatFailedToSave)
{
    open(0);
    open(1);
    TProjectData* failing = GetOpenProjectManager().GetProject(0);
    // Makes the first tender alone fail, at the packing stage; the second has no hook and saves
    // normally.
    failing->SaveStageHook = [](TProjectData::SaveStage stage, const QString&) {
        if (stage == TProjectData::SaveStage::Pack)
            throw EQmError(QStringLiteral("磁盘已满"));
    };
    // Copied now because the tender no longer exists once the window has been destroyed.
    const QString workDir = failing->GetWorkDir();

    // The user stays: the window does not close.
    ui.answerQuestions({ false });
    // A Qt event starts out accepted, so finding it not accepted shows that the window refused to
    // close.
    QCloseEvent stay;
    QApplication::sendEvent(window.get(), &stay);
    EXPECT_FALSE(stay.isAccepted());
    ASSERT_FALSE(ui.texts(Kind::Confirm).isEmpty());
    EXPECT_TRUE(ui.texts(Kind::Confirm).last().contains(QStringLiteral("一标段")));

    // The user quits: the failed tender's working folder stays on disk.
    ui.answerQuestions({ true });
    // The hook is still in place, so this close meets the same failure and differs only in the
    // answer.
    QCloseEvent quit;
    QApplication::sendEvent(window.get(), &quit);
    EXPECT_TRUE(quit.isAccepted());
    EXPECT_EQ(window->KeptWorkFolders(), QStringList { workDir });
    // Read before the window goes, since destroying it also closes the open tenders.
    const QString otherDir = GetOpenProjectManager().GetProject(1)->GetWorkDir();
    window.reset();
    // The working folder's path ends in a separator, so the file name is appended directly.
    EXPECT_TRUE(QFileInfo(workDir + QStringLiteral("Main.dat")).isFile());
    EXPECT_FALSE(QFileInfo::exists(otherDir));
}

TEST_F(MainWindow, ClosingSavesEveryTenderInTabOrderAndEmptiesTheTempFolder)
{
    // Opened against the order of the list, so the result can tell tab order from list order.
    open(2);
    open(0);
    QStringList saved;
    for (int i = 0; i < GetOpenProjectManager().GetCount(); ++i) {
        TProjectData* tender = GetOpenProjectManager().GetProject(i);
        // Noting a single stage gives one entry per tender. The list is captured by reference and
        // must outlive the hooks; the tenders holding them go with the window, before this test
        // returns.
        tender->SaveStageHook = [&saved, tender](TProjectData::SaveStage stage, const QString&) {
            if (stage == TProjectData::SaveStage::Summary)
                saved << tender->Name();
        };
    }
    QCloseEvent close;
    QApplication::sendEvent(window.get(), &close);
    EXPECT_TRUE(close.isAccepted());
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
    EXPECT_EQ(saved, (QStringList { QStringLiteral("三标段"), QStringLiteral("一标段") }));
    window.reset();
    EXPECT_EQ(GetOpenProjectManager().GetCount(), 0);
    // Only the program's own lock is left; it goes when the program ends.
    EXPECT_EQ(QDir(GetAppTempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("owners") });
    context.reset();
    EXPECT_TRUE(QDir(GetAppTempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(MainWindow, SubmitAndReplyWriteTheOpenTendersFiles)
{
    TenderSpec spec;
    spec.bills = 120;
    spec.seed = 4;
    spec.periods = 2;
    // Replaces the tender's file before it is opened, so the open reads the generated bills and
    // the two periods.
    writeTenderFile(GetProjectsPath() + recordOf(tenders[0]).FileName, spec);
    open(0);
    window->TabSet()->SetTabIndex(1);
    ASSERT_TRUE(window->Action(TCommandId::Submit)->isEnabled());

    const QString submission = GetExePath() + QStringLiteral("一标段.rmf");
    // The trigger below runs the whole command before it returns, so both answers must be waiting
    // by then.
    ui.answerQuestions({ true }); // the certificates are ready
    ui.answerPicker(submission);
    window->Action(TCommandId::Submit)->trigger();
    const QString reply = GetExePath() + QStringLiteral("一标段.arf");
    ui.answerQuestions({ true });
    ui.answerPicker(reply);
    window->Action(TCommandId::Reply)->trigger();
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty()) << ui.texts(Kind::Error).join(QLatin1Char('\n')).toStdString();

    TTenderFileChecker checker;
    ASSERT_TRUE(checker.Check(submission));
    // Matches the two periods asked of the generator.
    EXPECT_EQ(checker.PhaseCount, 2);
    EXPECT_EQ(checker.AuditStatus, 0);
    ASSERT_TRUE(checker.Check(reply));
    // The reply file carries status -1 where the submission has 0. The checker's fields describe
    // the latest check, so the submission's values are read before this one.
    EXPECT_EQ(checker.AuditStatus, -1);
    // The open tender itself stays where it was.
    EXPECT_EQ(GetOpenProjectManager().GetProject(0)->Properties().GetAuditStatus(), 0);
}

namespace
{

// Collects the warnings Qt logs while it lives.
class WarningLog
{
public:
    // Installing a handler returns the one before it, which is kept so that the destructor can put
    // it back.
    WarningLog()
        : m_previous(qInstallMessageHandler(&WarningLog::handle))
    {
        // The list is static and would otherwise still hold the lines of an earlier log.
        s_lines.clear();
    }
    ~WarningLog() { qInstallMessageHandler(m_previous); }
    static const QStringList& lines() { return s_lines; }

private:
    // Qt takes a plain function pointer here, so the handler and the list it fills are static. Two
    // logs alive at once would share that list.
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        // Keeps warnings and anything more severe. Nothing is passed on to the previous handler,
        // so Qt's messages are not printed while a log lives.
        if (type != QtDebugMsg && type != QtInfoMsg)
            s_lines << text;
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

} // namespace

TEST_F(MainWindow, ClosingRemovesTheProgramsOwnLockWithoutAWarning)
{
    open(0);
    const QString owners = GetAppTempPath() + QStringLiteral("owners/");
    // Without a lock at the start, the empty folder at the end would prove nothing.
    ASSERT_FALSE(QDir(owners).entryList({ QStringLiteral("*.lock") }, QDir::Files | QDir::Hidden).isEmpty());
    // Created after the open, so it collects the messages of the teardown alone.
    WarningLog log;
    window.reset();
    // The program's lock goes with the context, not with the window, so both must be gone before
    // the checks.
    context.reset();
    for (const QString& line : WarningLog::lines())
        EXPECT_FALSE(line.contains(QLatin1String("lock file"))) << line.toStdString();
    // A missing folder also lists as empty, so this holds whether or not the folder itself is
    // removed.
    EXPECT_TRUE(QDir(owners).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "the lock and the list are gone";
}
