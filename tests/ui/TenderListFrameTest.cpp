#include "controls/grid/TKXGrid.h"
#include "controls/kit/actions/ActionUpdater.h"
#include "controls/kit/actions/GridEditActions.h"
#include "controls/kit/actions/TKxDbaAction.h"
#include "controls/kit/tabs/TVokTabSet.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "exchange/InfoXml.h"
#include "platform/ZipArchive.h"
#include "project/manager/ProjectsInfoFields.h"
#include "project/manager/TProjectManagerData.h"
#include "project/tender/TOpenProjectManager.h"
#include "project/tender/TProgramContext.h"
#include "project/util/AppPaths.h"
#include "tests/support/Shots.h"
#include "tests/ui/RealSizeFigures.h"
#include "tests/ui/UiFixture.h"
#include "ui/main/TMainForm.h"
#include "ui/manager/TProjectManagerFrame.h"
#include "ui/manager/TTenderListBinding.h"
#include "ui/manager/TTenderListCommands.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using Kind = IUserInteraction::Kind;

namespace
{

// A name dialog answered from a script: each answer is a name, or nullopt
// to cancel. Every call is recorded with the name of the node it compares.
struct ScriptedNames {
    // Taken from the front, one for each dialog. A test that expects no dialog leaves the queue
    // empty.
    std::deque<std::optional<QString>> answers;
    // The fixture adds the ID passed to the dialog as a last part. A new folder with an empty
    // start name gives "新建:  / 京港高速公路 / -1", with two spaces after the colon.
    QStringList calls; // "caption: start name / compared node"
};

// A null node and a node without record, such as the tree's root, both read "(top)".
QString nameOf(const TndIDTreeNode* node)
{
    return node && node->GetRecord() ? listText(*node->GetRecord(), "Name") : QStringLiteral("(top)");
}

// Derives the remaining amounts from deal and phase so that they agree: the end total is the
// previous total plus this phase. For phase 64400 that is 141680 + 64400 = 206080. Status -1 shows
// as 批复 and 0 as 原报. Folder totals are not touched; tests that need them call UpdateFolderTotals
// afterwards.
void setFigures(TndIDTreeNode* node, double deal, double phase, int phases, int status)
{
    TndDataRecord& record = *node->GetRecord();
    setListValue(record, "DealTotalPrice", deal);
    setListValue(record, "PhaseTotalPrice", phase);
    setListValue(record, "EndDealTotalPrice", phase * 3);
    setListValue(record, "EndTotalPrice", phase * 3.2);
    setListValue(record, "PreTotalPrice", phase * 2.2);
    setListValue(record, "PhasePay", phase * 0.9);
    setListValue(record, "Deal_BGLTotalPrice", deal * 1.02);
    setListValue(record, "PhaseCount", phases);
    setListValue(record, "AuditStatus", status);
    setListValue(record, "CommonDigit", 2);
    setListValue(record, "DealPayDigit", 2);
}

class TenderListFrame : public UiTest
{
protected:
    TenderListFrame()
    {
        road = addFolder(QStringLiteral("京港高速公路"));
        first = addTender(QStringLiteral("一标段"), road);
        second = addTender(QStringLiteral("二标段"), road);
        // The second argument is the sibling to follow, not a parent: 特大桥 stands beside 京港高速公路 at
        // the top level. For addTender the second argument is the folder the tender goes into.
        bridges = addFolder(QStringLiteral("特大桥"), road);
        window = std::make_unique<TMainForm>();
        window->resize(1200, 600);
        window->show();
        frame = window->ManagerFrame();
        // Stands for the dialog's contract: name carries the offered text in and the chosen text
        // out, and false means cancelled.
        frame->Commands().SetNameDialog(
            [this](QString& name, const QString& caption, const TndIDTreeNode* node, int ownID) {
                // Recorded before the answer overwrites name, so the entry keeps the text the
                // command offered.
                names.calls << QStringLiteral("%1: %2 / %3 / %4").arg(caption, name, nameOf(node)).arg(ownID);
                // A dialog the test did not plan for is reported and cancelled. Taking the front
                // of an empty queue would be undefined.
                if (names.answers.empty()) {
                    ADD_FAILURE() << "unexpected name dialog";
                    return false;
                }
                const std::optional<QString> answer = names.answers.front();
                names.answers.pop_front();
                if (!answer)
                    return false;
                name = *answer;
                return true;
            });
        // Notes the folder instead of opening a window of the desktop.
        frame->Commands().SetFolderOpener([this](const QString& folder) { openedFolders << folder; });
    }
    // The window goes first because its commands hold lambdas that write into names and
    // openedFolders, which are destroyed after this body.
    ~TenderListFrame() override { window.reset(); }

    void select(TndIDTreeNode* node) { frame->Binding().Locate(node); }
    // The enabled states are refreshed first because trigger() does nothing on a disabled action.
    // The command thus runs exactly when the current selection allows it.
    void run(const char* action)
    {
        frame->UpdateActions();
        frame->Action(QString::fromLatin1(action))->trigger();
    }
    bool enabled(const char* action)
    {
        frame->UpdateActions();
        return frame->Action(QString::fromLatin1(action))->isEnabled();
    }
    // Searches among the children of parent by name and gives null when there is none, which the
    // tests check before using the node.
    TndIDTreeNode* child(TndIDTreeNode* parent, const QString& name)
    {
        return list().Tree().FindNode(list().FindChildIDByName(name, parent));
    }
    // A reply for 一标段 ("一标段.arf"): its tender file with Info.xml
    // saying so and the figures of info.
    QString replyOfFirst(TInfoXmlValues info)
    {
        const QString folder = GetExePath() + QStringLiteral("reply");
        QDir().mkpath(folder);
        // The tender file goes in under the short name "t", and Info.xml must name the same file
        // for the receipt to find it.
        QFile::copy(GetProjectsPath() + recordOf(first).FileName, folder + QStringLiteral("/t"));
        info.ProjectName = QStringLiteral("一标段");
        info.NeedUpdate = false;
        // The status of a replied tender, which the grid shows as 批复.
        info.AuditStatus = -1;
        info.FileName = QStringLiteral("t");
        WriteInfoXml(folder + QStringLiteral("/Info.xml"), info);
        const QString reply = GetExePath() + QStringLiteral("一标段.arf");
        // Packed last, when both the tender file and Info.xml are in the folder.
        zipFolder(folder, reply);
        return reply;
    }

    TndIDTreeNode* road = nullptr;
    // The node pointers lead into the list's tree. A test that deletes nodes keeps their IDs
    // beforehand and looks them up again.
    TndIDTreeNode* first = nullptr;
    TndIDTreeNode* second = nullptr;
    TndIDTreeNode* bridges = nullptr;
    std::unique_ptr<TMainForm> window;
    // Belongs to the window and is valid as long as the window is.
    TProjectManagerFrame* frame = nullptr;
    ScriptedNames names;
    QStringList openedFolders;
};

} // namespace

TEST_F(TenderListFrame, ShowsTheListInTheGrid)
{
    setFigures(first, 12345678.5, 234567.25, 3, -1);
    setFigures(second, 8765432.1, 0, 0, 0);
    // The tenders' figures were written straight into their records, so the folder's sums have to
    // be brought up to date by hand.
    list().UpdateFolderTotals(road->ID());
    TKXGrid* grid = frame->Grid();
    EXPECT_EQ(grid->ColCount(), 13);
    // One row more than there are nodes, for the headings in row 0.
    EXPECT_EQ(grid->RowCount(), list().Tree().GetCount() + 1);
    EXPECT_EQ(grid->GetDisplayTextAt(1, 0), QStringLiteral("名称"));
    EXPECT_EQ(grid->GetDisplayTextAt(11, 0), QStringLiteral("审批状态"));
    EXPECT_EQ(grid->GetColWidths(1), 220);
    const int firstRow = frame->Binding().RowOf(first);
    const int secondRow = frame->Binding().RowOf(second);
    EXPECT_EQ(frame->Binding().CellText(1, firstRow), QStringLiteral("一标段"));
    EXPECT_EQ(frame->Binding().CellText(11, firstRow), QStringLiteral("批复"));
    EXPECT_EQ(frame->Binding().CellText(11, secondRow), QStringLiteral("原报"));
    EXPECT_EQ(frame->Binding().CellText(10, firstRow), QStringLiteral("3"));
    // A folder has no audit status of its own, so its cell stays empty.
    EXPECT_EQ(frame->Binding().CellText(11, frame->Binding().RowOf(road)), QString()); // a folder
    // A replied tender with periods colours its status cell; a tender being
    // worked on in the cloud its whole row.
    QColor colour;
    EXPECT_TRUE(frame->CellColor(11, firstRow, colour));
    EXPECT_EQ(colour, QColor(212, 237, 218));
    // Only the status cell is coloured, not its neighbour in the same row.
    EXPECT_FALSE(frame->CellColor(10, firstRow, colour));
    // This tender has status 0 and no phases, so its status cell keeps the normal colour.
    EXPECT_FALSE(frame->CellColor(11, secondRow, colour));
    setListValue(*second->GetRecord(), "WebMeWorking", true);
    // Column 3 has nothing to do with the status; a colour there shows that the mark covers more
    // than the status cell.
    EXPECT_TRUE(frame->CellColor(3, secondRow, colour));
    EXPECT_EQ(colour, QColor(255, 153, 0));
    // Taken back so that the picture below shows the normal list.
    setListValue(*second->GetRecord(), "WebMeWorking", false);
    select(first);
    saveShot(*window, QStringLiteral("tender-list-with-figures"));
}

// The money columns widen to the amounts of a real road: a folder's totals
// over two tenders of twelve thousand million yuan.
TEST_F(TenderListFrame, TheMoneyColumnsShowRealSizeAmountsWhole)
{
    // Two equal deals of 12345678901.23 give the folder 24691357802.46, the widest amount in the
    // deal column.
    setFigures(first, 12'345'678'901.23, 1'234'567'890.12, 3, -1);
    setFigures(second, 12'345'678'901.23, 1'234'567'890.12, 3, 0);
    list().UpdateFolderTotals(road->ID());
    TKXGrid& grid = *frame->Grid();
    // The grid gets a chance to repaint with the new amounts before its columns are examined.
    grid.InvalidateGrid();
    QCoreApplication::processEvents();
    QList<int> money;
    // Takes in all columns from 0, the ones with text as well.
    for (int col = 0; col < grid.ColCount(); ++col)
        money << col;
    // An empty answer means that no cell shows marks in place of its figure.
    EXPECT_EQ(FiguresShownAsMarks(grid, money), "");
    EXPECT_EQ(frame->Binding().CellText(2, frame->Binding().RowOf(first)).remove(QLatin1Char(',')),
        QStringLiteral("12345678901.23"));
    EXPECT_EQ(grid.GetColWidths(1), 220) << "the name column keeps its width";
    saveShot(*window, QStringLiteral("tender-list-real-size-amounts"));
}

TEST_F(TenderListFrame, NewFoldersAndTendersGoWhereTheSelectionSays)
{
    select(first);
    // Neither a tender nor a sub-folder can go into a tender, but a new folder can still be made
    // beside it.
    EXPECT_FALSE(enabled("actnNewTender"));
    EXPECT_FALSE(enabled("actnNewSubProject"));
    names.answers = { QStringLiteral("路面工程") };
    run("actnNewProject");
    // The dialog compares with the names the list compares: the siblings.
    EXPECT_EQ(names.calls.last(), QStringLiteral("新建:  / 京港高速公路 / -1"));
    TndIDTreeNode* paving = child(road, QStringLiteral("路面工程"));
    ASSERT_NE(paving, nullptr);
    // The new folder comes directly after the selected tender, not at the end of its folder.
    EXPECT_EQ(paving->GetPrevSibling(), first);
    // A new node becomes the selection, so the two checks below already speak of the empty folder.
    EXPECT_EQ(frame->Binding().Selected(), paving);

    // An empty folder takes both a sub-folder and a tender.
    EXPECT_TRUE(enabled("actnNewSubProject"));
    EXPECT_TRUE(enabled("actnNewTender"));
    names.answers = { QStringLiteral("面层") };
    run("actnNewSubProject");
    ASSERT_NE(child(paving, QStringLiteral("面层")), nullptr);
    // A folder whose first child is a folder takes no tender.
    select(paving);
    EXPECT_FALSE(enabled("actnNewTender"));

    // A new tender opens in its own tab at once.
    select(bridges);
    names.answers = { QStringLiteral("三标段") };
    run("actnNewTender");
    TndIDTreeNode* third = child(bridges, QStringLiteral("三标段"));
    ASSERT_NE(third, nullptr);
    // The tender has to exist as a file as well as an entry in the list.
    EXPECT_TRUE(QFileInfo(GetProjectsPath() + recordOf(third).FileName).isFile());
    EXPECT_EQ(window->TabSet()->Tabs().ToStringList().last(), QStringLiteral("三标段"));
    EXPECT_TRUE(window->IsProjectOpen(third->ID()));
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
}

TEST_F(TenderListFrame, ATakenNameIsRefusedByTheList)
{
    // 二标段 is taken in 京港高速公路 but free in 特大桥: names are compared within one folder.
    select(bridges);
    names.answers = { QStringLiteral("二标段") };
    run("actnNewTender");
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
    select(road);
    names.answers = { QStringLiteral("一标段") };
    // The scripted dialog accepts the taken name, so the refusal can come only from the list
    // behind it.
    run("actnNewTender");
    EXPECT_EQ(ui.texts(Kind::Error), QStringList { QStringLiteral("存在同名标段！") });
}

TEST_F(TenderListFrame, AnOpenTenderCannotBeRenamedOrDeleted)
{
    window->OpenProject(recordOf(second));
    // Goes back to the list page, as opening the tender has moved to its own tab.
    window->TabSet()->SetTabIndex(0);
    select(second);
    EXPECT_FALSE(enabled("actnDelete"));
    select(road); // the folder holds the open tender
    EXPECT_FALSE(enabled("actnDelete"));
    select(second);
    // Renaming is refused by a message while delete is disabled. The refusal comes before the name
    // dialog, so no call is recorded.
    run("actnRename");
    EXPECT_EQ(ui.texts(Kind::Error), QStringList { QStringLiteral("项目[二标段]已经打开，无法重命名！") });
    EXPECT_TRUE(names.calls.isEmpty());

    // Closing its tab enables the delete.
    const int secondID = second->ID();
    const int roadID = road->ID();
    // Counts open tenders from 0. The tab set counts differently: there 0 is the list and the
    // first tender is 1.
    window->CloseProjectTab(0);
    select(road);
    EXPECT_TRUE(enabled("actnDelete"));
    ui.answerQuestions({ true });
    run("actnDelete");
    EXPECT_TRUE(ui.texts(Kind::Question).first().startsWith(QStringLiteral("确定要删除[京港高速公路]吗？")));
    // Deleting the folder takes its tenders along. The IDs were saved earlier because the nodes no
    // longer exist.
    EXPECT_EQ(list().Tree().FindNode(secondID), nullptr);
    EXPECT_EQ(list().Tree().FindNode(roadID), nullptr);
    EXPECT_EQ(list().Tree().GetCount(), 1); // the other folder stays
}

TEST_F(TenderListFrame, RenameOffersTheCurrentNameAndSavesANewOne)
{
    select(second);
    names.answers = { QStringLiteral("二标段（路基）") };
    run("actnRename");
    // The last part is the renamed node's own ID, where a new or imported one passes -1.
    EXPECT_EQ(names.calls.last(), QStringLiteral("重命名: 二标段 / 京港高速公路 / %1").arg(second->ID()));
    EXPECT_EQ(list().GetRow(second->ID())->Name, QStringLiteral("二标段（路基）"));
    // Saved: a fresh look at the file sees the new name.
    TProjectManagerData fresh;
    // A second object over the same file sees what was saved and nothing that is merely in memory.
    fresh.Open();
    EXPECT_EQ(fresh.GetRow(second->ID())->Name, QStringLiteral("二标段（路基）"));
}

TEST_F(TenderListFrame, TendersAndFoldersTravelAsFiles)
{
    // A tender out and back in, beside the selected tender.
    const QString mtf = GetExePath() + QStringLiteral("out/一标段.mtf");
    QDir().mkpath(GetExePath() + QStringLiteral("out"));
    select(first);
    ui.answerPicker(mtf);
    run("actnExport");
    ASSERT_TRUE(QFileInfo(mtf).isFile());

    select(second);
    ui.answerPicker(mtf);
    names.answers = { QStringLiteral("一标段（副本）") }; // the name is taken under the folder
    run("actnImport");
    // The dialog appears because 一标段 is already in the folder, and it offers the name carried by
    // the file.
    EXPECT_EQ(names.calls.last(), QStringLiteral("导入: 一标段 / 京港高速公路 / -1"));
    TndIDTreeNode* copy = child(road, QStringLiteral("一标段（副本）"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetPrevSibling(), second);
    // The imported copy must have a file of its own. Sharing one would make changes to either
    // tender show in both.
    EXPECT_NE(recordOf(copy).FileName, recordOf(first).FileName);
    EXPECT_TRUE(QFileInfo(GetProjectsPath() + recordOf(copy).FileName).isFile());

    // The whole folder out, and in beside the selected folder.
    const QString mpf = GetExePath() + QStringLiteral("out/京港高速公路.mpf");
    select(road);
    ui.answerPicker(mpf);
    run("actnExport");
    ASSERT_TRUE(QFileInfo(mpf).isFile());
    ui.answerPicker(mpf);
    run("actnImport"); // the top level compares no names
    EXPECT_TRUE(names.answers.empty());
    TndIDTreeNode* imported = road->GetNextSibling();
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(nameOf(imported), QStringLiteral("京港高速公路"));
    QStringList children;
    for (const TndIDTreeNode* node : imported->Children())
        children << nameOf(node);
    // The folder file carries the copy imported a moment ago too, in the order of the list.
    EXPECT_EQ(children,
        (QStringList { QStringLiteral("一标段"), QStringLiteral("二标段"), QStringLiteral("一标段（副本）") }));
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());

    // Cancelling the name imports nothing.
    const int count = list().Tree().GetCount();
    select(second);
    ui.answerPicker(mtf);
    // Cancels the dialog for a name that is taken. The count below shows that no half-made entry
    // stays behind.
    names.answers = { std::nullopt };
    run("actnImport");
    EXPECT_EQ(list().Tree().GetCount(), count);
}

TEST_F(TenderListFrame, AReplyIsReceivedOverTheTenderOfItsNameUnlessThatTenderIsOpen)
{
    TInfoXmlValues info;
    info.DealTotalPrice = 1234.5;
    const QString reply = replyOfFirst(info);

    // While it is open nothing is received.
    window->OpenProject(recordOf(first));
    window->TabSet()->SetTabIndex(0);
    const int count = list().Tree().GetCount();
    // The selection is deliberately another tender: the reply has to find its target by name.
    select(second);
    ASSERT_TRUE(enabled("actnReceiveProject"));
    ui.answerPicker(reply);
    run("actnReceiveProject");
    EXPECT_EQ(ui.texts(Kind::Error),
        QStringList { QStringLiteral("当前标段处于打开状态，未能成功接收，请先关闭标段再次接收。") });
    // The refused reply carries 1234.5, and none of it may have reached the list.
    EXPECT_EQ(list().GetRow(first->ID())->DealTotalPrice, 0.0);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_FALSE(ui.messages()[0].overProgress) << "the refusal stands over no progress window";

    window->CloseProjectTab(0);
    // Drops the refusal and the earlier picker calls, so the checks below see the second attempt
    // alone.
    ui.clear();
    select(second);
    ui.answerPicker(reply);
    run("actnReceiveProject");
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
    // The user is told what was received and where it went.
    const QStringList told = ui.texts(Kind::Info);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(
        told[0].startsWith(QStringLiteral("已接收文件“%1”：标段“一标段”（").arg(QDir::toNativeSeparators(reply))))
        << told[0].toStdString();
    // Submissions and replies are offered together, first.
    EXPECT_TRUE(ui.pickerCalls().last().filter.startsWith(QStringLiteral("报审/批复文件(*.rmf *.arf)|*.rmf;*.arf|")));
    // The reply went over the existing tender; a new entry would have raised the count.
    EXPECT_EQ(list().Tree().GetCount(), count);
    EXPECT_EQ(list().GetRow(first->ID())->DealTotalPrice, 1234.5);
    EXPECT_EQ(list().GetRow(first->ID())->AuditStatus, -1);
    // The command moves the selection from 二标段 to the tender that received the reply.
    EXPECT_EQ(frame->Binding().Selected(), first);
    // The script keeps the progress steps after the window has closed, so the hint can still be
    // looked for here.
    const bool hinted = std::any_of(ui.progress().begin(), ui.progress().end(), [](const auto& step) {
        return step.what == QLatin1String("show") && step.text == QStringLiteral("正在接收项目并升级数据");
    });
    EXPECT_TRUE(hinted);
    // The box that ends the command stands over no progress window.
    for (const ScriptedInteraction::Message& message : ui.messages()) {
        SCOPED_TRACE(message.text.toStdString());
        EXPECT_FALSE(message.overProgress);
    }
    EXPECT_FALSE(ui.progressOpen());
}

namespace
{

// What the screen shows of the window: the offscreen platform's backing
// store, as it was last painted.
QImage shownOnScreen(QWidget& window)
{
    // Posted update requests and pending events are delivered first, so the picture holds
    // everything the program itself asked to paint. Nothing is painted on purpose, because that
    // would hide a missing update.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return window.screen()->grabWindow(window.winId()).toImage();
}

} // namespace

TEST_F(TenderListFrame, AReceivedReplyShowsItsFiguresAtOnce)
{
    // The tender as the contractor reported it, on screen.
    setFigures(first, 500000, 64400, 1, 0);
    list().UpdateFolderTotals(road->ID());
    select(first);
    const int firstRow = frame->Binding().RowOf(first);
    // Pins the starting figure, so the later change to 63625 is known to come from the reply.
    ASSERT_EQ(frame->Binding().CellText(3, firstRow), QStringLiteral("64400"));
    // The picture from before the receipt, needed to show that the screen changed at all.
    const QImage reported = shownOnScreen(*window);

    // The reply of the audit: another figure, replied.
    TInfoXmlValues info;
    info.DealTotalPrice = 500000;
    info.PhaseTotalPrice = 63625;
    info.PhaseCount = 1;
    ui.answerPicker(replyOfFirst(info));
    run("actnReceiveProject");
    ASSERT_TRUE(ui.texts(Kind::Error).isEmpty()) << ui.texts(Kind::Error).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(frame->Binding().CellText(3, firstRow), QStringLiteral("63625"));
    EXPECT_EQ(frame->Binding().CellText(11, firstRow), QStringLiteral("批复"));

    // The screen shows it without anything else happening to the window: a
    // full repaint draws nothing new.
    const QImage received = shownOnScreen(*window);
    // Without this the comparison below could pass on a window that had never been repainted.
    EXPECT_TRUE(received != reported) << "the screen did not change";
    // Both the window and the grid's viewport are painted in full. Any pixel that differs
    // afterwards was stale in the earlier picture.
    window->repaint();
    frame->Grid()->viewport()->repaint();
    EXPECT_TRUE(received == shownOnScreen(*window)) << "the list kept figures from before the receipt";
    saveShot(received, QStringLiteral("tender-list-after-a-received-reply"));
}

TEST_F(TenderListFrame, TheBackupFolderOpensOnlyWhenItExists)
{
    select(first);
    run("actnOpenBackupFolder");
    EXPECT_EQ(ui.texts(Kind::Info), QStringList { QStringLiteral("该项目暂无备份数据！") });
    EXPECT_TRUE(openedFolders.isEmpty());
    // This call is the only step between the two runs, and after it the command opens the folder
    // instead of reporting that there is none.
    const QString folder = list().GetBackupFolder(first->ID());
    run("actnOpenBackupFolder");
    EXPECT_EQ(openedFolders, QStringList { folder });
}

TEST_F(TenderListFrame, DoubleClicksOpenFoldersAndTenders)
{
    frame->Binding().Locate(bridges);
    bridges->Collapse();
    road->Collapse();
    // A collapsed folder keeps its children's rows but hides them, so RowOf still gives a row to
    // ask about.
    EXPECT_FALSE(frame->Grid()->IsRowVisible(frame->Binding().RowOf(first)));
    select(first); // opens its folder again
    EXPECT_TRUE(frame->Grid()->IsRowVisible(frame->Binding().RowOf(first)));
    // Calls the binding directly with column and row, without going through a mouse event.
    frame->Binding().OnDoubleClick(1, frame->Binding().RowOf(first));
    EXPECT_TRUE(window->IsProjectOpen(first->ID()));
    // Index 0 is the list itself, so the first opened tender sits at 1.
    EXPECT_EQ(window->TabSet()->TabIndex(), 1);
}

TEST_F(TenderListFrame, TheHintShowsTextsThatDoNotFit)
{
    select(road);
    names.answers = { QStringLiteral("一个名称很长很长很长很长很长很长很长很长的文件夹") };
    run("actnNewSubProject");
    // The command selects the folder it made, which saves looking it up by its name.
    TndIDTreeNode* longName = frame->Binding().Selected();
    EXPECT_FALSE(frame->CellHint(1, frame->Binding().RowOf(longName), 30).isEmpty());
    // The same question for a short name gives no hint, so hints are kept for texts that are cut
    // off.
    EXPECT_TRUE(frame->CellHint(1, frame->Binding().RowOf(first), 30).isEmpty());
}

TEST_F(TenderListFrame, OnlineSigningGoesToTheInstalledWindowsForTheSelectedTender)
{
    select(first);
    EXPECT_FALSE(enabled("actnSignOnline")) << "no signing windows in this program";
    // Must have no effect: the action is disabled, so triggering it is harmless.
    run("actnSignOnline");

    struct Call {
        QString tender;
        int tenderWebId, projectWebId;
        bool sketches;
    };
    QList<Call> calls;
    // The opener is static, shared by the whole program, and this one writes into a local list. It
    // is therefore taken out again before the test ends.
    TTenderListCommands::SetOnlineSignOpener(
        [&calls](const TTenderListRow& tender, int projectWebId, bool sketches, QWidget*) {
            calls.append({ tender.Name, tender.WebID, projectWebId, sketches });
        });
    // Different numbers for folder and tender, so that swapped IDs would be noticed.
    setListValue(*road->GetRecord(), "WebID", 11);
    setListValue(*first->GetRecord(), "WebID", 22);
    select(road);
    EXPECT_FALSE(enabled("actnSignOnline")) << "a folder";
    EXPECT_FALSE(enabled("actnSketch"));
    select(first);
    EXPECT_TRUE(enabled("actnSignOnline"));
    run("actnSignOnline");
    run("actnSketch");
    // Removed before the assertions, since a failing ASSERT leaves the test at once and would keep
    // an opener that refers to a dead list.
    TTenderListCommands::SetOnlineSignOpener({});
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].tender, QStringLiteral("一标段"));
    EXPECT_EQ(calls[0].tenderWebId, 22);
    EXPECT_EQ(calls[0].projectWebId, 11) << "the cloud project is the top folder";
    EXPECT_FALSE(calls[0].sketches);
    EXPECT_TRUE(calls[1].sketches);
}

namespace
{

// Names of the direct children in their order; grandchildren are left out. The tree's root gives
// the top level.
QStringList childNames(const TndIDTreeNode* parent)
{
    QStringList names;
    for (const TndIDTreeNode* node : parent->Children())
        names << nameOf(node);
    return names;
}

} // namespace

// The main window's "上移" and "下移" reach the list while its grid has the
// focus: a node moves among its siblings with everything below it, the grid
// and its selection follow, and the order is in the file at once.
TEST_F(TenderListFrame, TheMainWindowMovesNodesAmongTheirSiblingsAndTheOrderIsSaved)
{
    TndIDTreeNode* third = addTender(QStringLiteral("三标段"), road);
    // Deals of 500000 and 800000 make the 1300000 expected for the folder, since 三标段 gets no
    // figures.
    setFigures(first, 500000, 64400, 1, 0);
    setFigures(second, 800000, 12000, 2, -1);
    list().UpdateFolderTotals(road->ID());
    TndIDTreeNode* coast = addFolder(QStringLiteral("沿海高速公路"));
    TndIDTreeNode* coastTender = addTender(QStringLiteral("A1标段"), coast);
    road->Collapse();
    // Not const, because remove() takes the grouping commas out of the string itself.
    QString roadTotal = frame->Binding().CellText(2, frame->Binding().RowOf(road));
    ASSERT_EQ(roadTotal.remove(QLatin1Char(',')), QStringLiteral("1300000"));

    // The move actions act on the grid that has the focus, and a widget has the focus only in an
    // active window. Both are settled before the first move.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    TKXGrid& grid = *frame->Grid();
    grid.setFocus();
    QAction* up = window->GridActions().KxDbaUpMove;
    QAction* down = window->GridActions().KxDbaDownMove;
    // Updates the actions before the move so that the selection decides what is enabled, and again
    // after it so that later checks see the state at the new place. The ASSERT leaves only this
    // lambda, so the test itself goes on after a failure.
    const auto move = [&](TndIDTreeNode* node, QAction* action) {
        select(node);
        window->Updater().UpdateNow();
        ASSERT_TRUE(action->isEnabled()) << nameOf(node).toStdString();
        action->trigger();
        window->Updater().UpdateNow();
    };

    // A top-level folder goes up twice to the first place; the collapsed
    // folder's rows stay hidden under it, the moved folder's tender shows
    // under its folder.
    move(coast, up);
    EXPECT_EQ(childNames(list().Tree().Root()),
        (QStringList { QStringLiteral("京港高速公路"), QStringLiteral("沿海高速公路"), QStringLiteral("特大桥") }));
    // The folder is now second of three, so one more step up is possible.
    EXPECT_TRUE(up->isEnabled());
    move(coast, up);
    EXPECT_EQ(childNames(list().Tree().Root()),
        (QStringList { QStringLiteral("沿海高速公路"), QStringLiteral("京港高速公路"), QStringLiteral("特大桥") }));
    EXPECT_EQ(frame->Binding().Selected(), coast);
    // Row 0 holds the headings, so the moved folder is in row 1 and its tender in row 2. The
    // hidden rows of the collapsed folder come after them.
    EXPECT_EQ(grid.GetCurRow(), 1);
    EXPECT_EQ(frame->Binding().CellText(1, 2), QStringLiteral("A1标段"));
    EXPECT_TRUE(grid.IsRowVisible(frame->Binding().RowOf(coastTender)));
    EXPECT_FALSE(grid.IsRowVisible(frame->Binding().RowOf(first)));
    EXPECT_FALSE(up->isEnabled()) << "no move past the first sibling";
    EXPECT_TRUE(down->isEnabled());

    // Inside a folder: one tender up, another down to the last place and
    // no further.
    road->Expand();
    // The order goes from 一, 二, 三 to 二, 一, 三; the next move takes 一标段 down to the end, giving 二,
    // 三, 一.
    move(second, up);
    EXPECT_EQ(childNames(road),
        (QStringList { QStringLiteral("二标段"), QStringLiteral("一标段"), QStringLiteral("三标段") }));
    EXPECT_EQ(frame->Binding().Selected(), second);
    EXPECT_EQ(grid.GetCurRow(), frame->Binding().RowOf(second));
    // Asks the grid for its own text, so the row and what it displays must both have followed the
    // move.
    EXPECT_EQ(grid.GetDisplayTextAt(1, grid.GetCurRow()), QStringLiteral("二标段"));
    move(first, down);
    EXPECT_EQ(childNames(road),
        (QStringList { QStringLiteral("二标段"), QStringLiteral("三标段"), QStringLiteral("一标段") }));
    EXPECT_EQ(grid.GetCurRow(), frame->Binding().RowOf(first));
    EXPECT_FALSE(down->isEnabled()) << "no move past the last sibling";
    EXPECT_EQ(third->GetNextSibling(), first);
    // The folder's totals stay with their folder.
    EXPECT_EQ(
        frame->Binding().CellText(2, frame->Binding().RowOf(road)).remove(QLatin1Char(',')), QStringLiteral("1300000"));

    // The screen shows the new order without anything else happening.
    const QImage moved = shownOnScreen(*window);
    // A full repaint must change nothing. A difference would mean that the move left old rows
    // standing on the screen.
    grid.viewport()->repaint();
    EXPECT_TRUE(moved == shownOnScreen(*window)) << "rows kept their places from before the move";
    saveShot(moved, QStringLiteral("tender-list-after-moves"));

    // The list read again from its file has the new order and the totals.
    TProjectManagerData fresh;
    // Read from the file without any explicit save in this test, so the moves must have saved the
    // order themselves.
    fresh.Open();
    EXPECT_EQ(childNames(fresh.Tree().Root()),
        (QStringList { QStringLiteral("沿海高速公路"), QStringLiteral("京港高速公路"), QStringLiteral("特大桥") }));
    const TndIDTreeNode* freshRoad = fresh.Tree().FindNode(road->ID());
    ASSERT_NE(freshRoad, nullptr);
    EXPECT_EQ(childNames(freshRoad),
        (QStringList { QStringLiteral("二标段"), QStringLiteral("三标段"), QStringLiteral("一标段") }));
    // The total has to come back with the right folder after 京港高速公路 changed its place.
    EXPECT_EQ(fresh.GetRow(road->ID())->DealTotalPrice, 1300000.0);
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
}
