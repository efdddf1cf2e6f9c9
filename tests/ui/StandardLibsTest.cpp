/*
 * Runs the standard-library frame over a program folder holding real library files and checks that
 * a choice made in it reaches the tree, the name box and the options. The fixture lays out the
 * files first, builds the program context over them and makes the frame last, so each test starts
 * from the default libraries. Tests click the real buttons and tree items, while boxes and pickers
 * are answered through the scripted user; one test drives the real Qt file dialog instead. The
 * later tests connect the frame to an open tender's ledger and to the work area that takes it in
 * as a docked page.
 */
#include "controls/kit/tabs/TVokPage.h"
#include "controls/kit/tabs/TVokPageControl.h"
#include "controls/kit/tree/TExTreeView.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TLedgerModules.h"
#include "platform/SqlDatabase.h"
#include "project/options/TConfigInfo.h"
#include "project/options/TStandardLib.h"
#include "project/options/TSupportManager.h"
#include "project/records/TBillsIDTree.h"
#include "project/tender/TProgramContext.h"
#include "project/util/AppPaths.h"
#include "tests/support/ForwardedInteraction.h"
#include "tests/support/ListedTender.h"
#include "tests/support/Shots.h"
#include "tests/ui/UiFixture.h"
#include "tools/TenderGenerator.h"
#include "ui/common/TWindowInteraction.h"
#include "ui/project/TProjectFrame.h"
#include "ui/project/TStandardBillsFrame.h"
#include "ui/project/TStandardLibsFrame.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace
{

using Kind = IUserInteraction::Kind;

// Both folders are relative to GetExePath() and end in a slash, because file names are appended to
// them by plain string joining.
const QString kXmFolder = QStringLiteral("标准清单/项目节清单/");
const QString kGclFolder = QStringLiteral("标准清单/工程量清单/");

// The program folder with the two shipped libraries and the options naming
// them, and the program-wide objects made over them.
class StandardLibs : public UiTest
{
protected:
    // The order matters: the context from the base fixture is dropped before the files change, a
    // new one is built once libraries and options are in place, and the frame comes last because
    // it is given the support manager's libraries. The expectations in here record a failure but
    // do not stop the constructor.
    StandardLibs()
    {
        context.reset();
        for (const auto& [from, folder] : { std::pair { QStringLiteral(QM_XM_LIB), kXmFolder },
                 std::pair { QStringLiteral(QM_XM_BUDGET_LIB), kXmFolder },
                 std::pair { QStringLiteral(QM_GCL_LIB), kGclFolder } }) {
            // Two of the three entries share a folder; mkpath also succeeds when the folder is
            // already there.
            QDir().mkpath(GetExePath() + folder);
            // QFile::copy does not overwrite, so this also expects that the folder does not hold
            // the library yet.
            EXPECT_TRUE(QFile::copy(from, GetExePath() + folder + QFileInfo(from).fileName()));
        }
        const QString options = GetExePath() + QStringLiteral("ZazuveDor.ini");
        // An options file already lying there would make the copy below fail, since QFile::copy
        // refuses an existing target.
        QFile::remove(options);
        EXPECT_TRUE(QFile::copy(QStringLiteral(QM_DATA_SOURCE_DIR "/ZazuveDor.ini"), options));
        // The copy takes over the permissions of its source. From a read-only source tree it would
        // be unwritable, and choosing a library has to write into it.
        QFile::setPermissions(options, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        context = std::make_unique<TProgramContext>();
        frame = std::make_unique<TStandardLibsFrame>(GetSupportManager().StandardLibs());
        frame->resize(340, 480);
        frame->show();
    }
    // The kind is the page index: 0 is the work-breakdown library, 1 the bills library.
    // SetActivePageIndex and configured() use the same numbers.
    TStandardBillsFrame& pane(int kind) { return *frame->Pane(kind); }
    // Answers from the options held in memory, as a file name without folder. Whether a choice
    // also reached the disk is checked separately, by reading the file into a new TConfigInfo.
    QString configured(int kind)
    {
        const TConfigValues& values = GetSupportManager().ConfigInfo().Values();
        return kind == 0 ? values.XmLib : values.GclLib;
    }
    // A file that is no library.
    static QString junkFile(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // WriteOnly truncates, so a file already at this path is replaced. The QFile closes when
        // the function returns, so the text is on disk before the caller uses the path.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("这不是标准清单");
        return path;
    }
    // A copy of the shipped work-breakdown library under another name.
    static QString libraryCopy(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Unlike junkFile this fails the test when the path is taken, so a test can make each copy
        // once.
        EXPECT_TRUE(QFile::copy(QStringLiteral(QM_XM_LIB), path));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return path;
    }
    // Reads the tree's heading row from left to right, so that a comparison checks the number of
    // columns and their order together with the texts.
    QStringList headers(int kind)
    {
        QStringList texts;
        QTreeWidgetItem* header = pane(kind).Tree()->headerItem();
        for (int i = 0; i < header->columnCount(); ++i)
            texts << header->text(i);
        return texts;
    }

    // As a member of the derived fixture the frame is destroyed before the members of UiTest, so
    // it never outlives what the base holds for it.
    std::unique_ptr<TStandardLibsFrame> frame;
};

// The scripted user with the window's real file picker for opening a file:
// every box still goes to the script, so nothing waits for a hand.
class RealOpenPicker final : public ForwardedInteraction
{
public:
    using ForwardedInteraction::ForwardedInteraction;
    // This one call leaves the script and blocks in a modal dialog until something closes it. A
    // test using it must arrange for that beforehand.
    std::optional<QString> selectOpenFile(const QString& filter, const QString& startFolder) override
    {
        return m_windows.selectOpenFile(filter, startFolder);
    }

private:
    TWindowInteraction m_windows;
};

// A missing node, a node without record and an unknown field all give an empty string, so callers
// can compare texts without checking for null.
QString fieldText(const TndIDTreeNode* node, const char* field)
{
    const TndDataRecord* record = node ? node->GetRecord() : nullptr;
    const TndValue* value = record ? record->ValueByName(QLatin1String(field)) : nullptr;
    return value ? value->AsString() : QString();
}

} // namespace

TEST_F(StandardLibs, EachPageShowsItsLibraryWithItsCodeColumn)
{
    // Nothing has been clicked yet: an empty list shows that making the context and loading both
    // libraries raised no box.
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(frame->Pages()->PageCount(), 2);
    EXPECT_EQ(
        headers(0), (QStringList { QStringLiteral("项目节编号"), QStringLiteral("名称"), QStringLiteral("单位") }));
    EXPECT_EQ(headers(1), (QStringList { QStringLiteral("清单编号"), QStringLiteral("名称"), QStringLiteral("单位") }));
    EXPECT_EQ(pane(0).LibNameEdit()->text(), QStringLiteral("公路工程项目节"));
    EXPECT_EQ(pane(1).LibNameEdit()->text(), QStringLiteral("公路工程工程量清单"));
    EXPECT_FALSE(pane(0).LibNameEdit()->isEnabled());
    // The default 项目节清单 is laid out as the ledger template.
    QTreeWidgetItem* first = pane(0).Tree()->topLevelItem(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(0), QStringLiteral("1"));
    EXPECT_EQ(first->text(1), QStringLiteral("第100章至700章清单合计"));
    EXPECT_EQ(first->child(0)->text(0), QStringLiteral("1-1"));
    EXPECT_EQ(first->child(0)->text(1), QStringLiteral("第100章 总则"));
    // The bills library shows bill numbers, never work-breakdown codes.
    int billCodes = 0;
    // The iterator visits children of collapsed items too, so the count covers the whole library
    // and not just the rows on screen.
    for (QTreeWidgetItemIterator it(pane(1).Tree()); *it; ++it)
        billCodes += (*it)->text(0).isEmpty() ? 0 : 1;
    EXPECT_GT(billCodes, 0);
    pane(0).Tree()->expandToDepth(1);
    saveShot(*frame, QStringLiteral("standard-libs-xm"));
    // The picture shows the active page, so the page is switched before the second shot.
    frame->Pages()->SetActivePageIndex(1);
    pane(1).Tree()->expandToDepth(1);
    saveShot(*frame, QStringLiteral("standard-libs-gcl"));
}

TEST_F(StandardLibs, TheLibrarySwitchOpensOnlyFilesOfTheLibraryFolder)
{
    const QString folder = GetExePath() + kXmFolder;
    const QString shipped = QStringLiteral("公路工程项目节.dat");
    // The cases share one fixture and build on each other, so their order counts. The third makes
    // 新项目节.dat the library, which the fourth and fifth expect to find still in use. The fifth
    // writes 外部/另一项目节.dat and declines it; the sixth merely names that same file and accepts it.
    // The last one fails and must leave the sixth's choice standing.
    struct Case {
        const char* what;
        // Run when its case begins, so building the table puts nothing on the disk.
        std::function<QString()> prepare; // the chosen file; empty: the picker is cancelled
        std::vector<bool> answers;
        QStringList errors;
        int questions;
        // A file name with extension, as the options keep it; shownAfter is the same name without
        // ".dat".
        QString configuredAfter;
        QString shownAfter;
    };
    const Case cases[] = {
        { "picker cancelled", [] { return QString(); }, {}, {}, 0, shipped, QStringLiteral("公路工程项目节") },
        { "no library in the folder", [&] { return junkFile(folder + QStringLiteral("坏库.dat")); }, {},
            { UnknownStandardLibText() }, 0, shipped, QStringLiteral("公路工程项目节") },
        { "another library in the folder", [&] { return libraryCopy(folder + QStringLiteral("新项目节.dat")); }, {}, {},
            0, QStringLiteral("新项目节.dat"), QStringLiteral("新项目节") },
        { "outside, same name in the folder, taken from the folder",
            [&] { return junkFile(GetExePath() + QStringLiteral("外部/新项目节.dat")); }, { true }, {}, 1,
            QStringLiteral("新项目节.dat"), QStringLiteral("新项目节") },
        { "outside, declined", [&] { return libraryCopy(GetExePath() + QStringLiteral("外部/另一项目节.dat")); },
            { false }, {}, 1, QStringLiteral("新项目节.dat"), QStringLiteral("新项目节") },
        { "outside, copied in and opened", [&] { return GetExePath() + QStringLiteral("外部/另一项目节.dat"); },
            { true }, {}, 1, QStringLiteral("另一项目节.dat"), QStringLiteral("另一项目节") },
        { "outside junk copied in", [&] { return junkFile(GetExePath() + QStringLiteral("外部/坏库二.dat")); },
            { true }, { UnknownStandardLibText() }, 1, QStringLiteral("另一项目节.dat"), QStringLiteral("另一项目节") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.clear();
        const QString chosen = c.prepare();
        // An empty path stands for a cancelled picker and is passed on as nullopt, so the script
        // does not hand the pane an empty file name.
        ui.answerPicker(chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen));
        for (bool answer : c.answers)
            ui.answerQuestions({ answer });
        // The count must be the same after the click in each case: a refused file leaves the old
        // tree, and the files that open are copies of the library shown at the start.
        const int before = pane(0).Tree()->topLevelItemCount();
        pane(0).LibsButton()->click();
        // The picker opens on the library folder, whatever was picked before.
        ASSERT_FALSE(ui.pickerCalls().isEmpty());
        // Both sides go through QDir because the folder constant ends in a slash, which
        // absolutePath() drops.
        EXPECT_EQ(QDir(ui.pickerCalls().last().startFolder).absolutePath(), QDir(folder).absolutePath());
        // The whole list is compared, so a second error box fails the case as much as a missing
        // one.
        EXPECT_EQ(ui.texts(Kind::Error), c.errors);
        EXPECT_EQ(ui.texts(Kind::Confirm).size(), c.questions);
        EXPECT_EQ(configured(0), c.configuredAfter);
        EXPECT_EQ(pane(0).LibNameEdit()->text(), c.shownAfter);
        EXPECT_EQ(pane(0).Tree()->topLevelItemCount(), before);
        // For the accepted outside file this is the proof of the copy: before the click 另一项目节.dat
        // lay only in 外部.
        EXPECT_TRUE(QFileInfo::exists(folder + c.configuredAfter));
    }
    // The choice was written into the options at once.
    TConfigInfo reread(TConfigInfo::DefaultFileName());
    // The sixth case made this choice. The junk file that came after it must not have reached the
    // options file.
    EXPECT_EQ(reread.Values().XmLib, QStringLiteral("另一项目节.dat"));
    // Switching the library of page 0 leaves the setting of page 1 alone.
    EXPECT_EQ(configured(1), QStringLiteral("公路工程工程量清单.dat"));
}

// The budget-estimate breakdown ships beside the default 项目节清单: 标准库
// opens the real file picker on the library folder, which lists both, and a
// double click on the budget breakdown there shows it at once and names it
// in the options.
TEST_F(StandardLibs, TheRealPickerListsTheFolderAndOpensTheBudgetBreakdownShippedThere)
{
    const QString folder = GetExePath() + kXmFolder;
    const QString budget = QFileInfo(QStringLiteral(QM_XM_BUDGET_LIB)).fileName();
    // Pins the shipped file name, since the rest of the test derives its expectations from it.
    EXPECT_EQ(budget, QStringLiteral("公路工程项目节（概预算）.dat"));
    RealOpenPicker picker(ui);
    QString shownFolder;
    QStringList listed;
    // The click further down does not return until the modal picker closes. The timer is queued
    // before it and fires inside the picker's own event loop, which is the one moment when this
    // code can reach the open dialog. The locals captured by reference are still alive then.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no file picker";
            // Whatever other dialog came up is closed, otherwise the click would wait forever and
            // the test would hang instead of failing.
            if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                other->reject();
            return;
        }
        shownFolder = dialog->directory().absolutePath();
        // "listView" is the object name Qt gives the file list in its own widget dialog; a native
        // system dialog would have no such child.
        auto* files = dialog->findChild<QListView*>(QStringLiteral("listView"));
        // Looks below the view's root index, because the file model is a tree of folders and its
        // top level is not the folder on show. The root is fetched anew on each call, as the view
        // may still be loading. An invalid index means the name is not listed.
        const auto rowOf = [files](const QString& name) {
            const QModelIndex root = files->rootIndex();
            for (int row = 0; row < files->model()->rowCount(root); ++row) {
                if (files->model()->index(row, 0, root).data().toString() == name)
                    return files->model()->index(row, 0, root);
            }
            return QModelIndex();
        };
        // The folder is read in the background: wait until both show.
        waitFor([&] { return rowOf(budget).isValid() && rowOf(QStringLiteral("公路工程项目节.dat")).isValid(); });
        const QModelIndex root = files->rootIndex();
        for (int row = 0; row < files->model()->rowCount(root); ++row)
            listed << files->model()->index(row, 0, root).data().toString();
        const QModelIndex pick = rowOf(budget);
        // If the wait ended without the file, the picker is dismissed so that the click returns;
        // the expectations after it then report the failure.
        if (!pick.isValid()) {
            dialog->reject();
            return;
        }
        // visualRect gives a usable click position only for a row inside the viewport, so the row
        // is scrolled into view first.
        files->scrollTo(pick);
        doubleClickAt(files->viewport(), files->visualRect(pick).center());
    });
    pane(0).LibsButton()->click();

    EXPECT_EQ(QDir(shownFolder).absolutePath(), QDir(folder).absolutePath());
    // Sorting removes the dependence on the view's own order. The plain name comes first because
    // "." has a lower character code than the full-width "（". Comparing the whole list also shows
    // that nothing else is offered.
    listed.sort();
    EXPECT_EQ(listed, (QStringList { QStringLiteral("公路工程项目节.dat"), budget }));
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(configured(0), budget);
    // A new TConfigInfo reads the file, so this cannot pass on the value in memory alone.
    EXPECT_EQ(TConfigInfo(TConfigInfo::DefaultFileName()).Values().XmLib, budget) << "written at once";
    EXPECT_EQ(pane(0).LibNameEdit()->text(), QStringLiteral("公路工程项目节（概预算）"));
    QTreeWidgetItem* first = pane(0).Tree()->topLevelItem(0);
    ASSERT_NE(first, nullptr);
    // The default library also begins with code 1, but with the name 第100章至700章清单合计. The name is
    // what proves that the tree was reloaded.
    EXPECT_EQ(first->text(0) + QLatin1Char(' ') + first->text(1), QStringLiteral("1 临时工程"));
}

TEST_F(StandardLibs, ADoubleClickPutsTheChosenNodeIntoTheActiveLedger)
{
    // A new tender: its ledger is the template, whose chapters the library knows.
    TProjectData tender;
    tender.Open(recordOf(addTender(QStringLiteral("清单标段"), addFolder(QStringLiteral("项目")))));
    TBillsCompileData& ledger = TLedgerModules::Of(tender)->CompileData();
    TStandardBillsFrame& xm = pane(0);
    // The pane asks this function for the tender to insert into. It refers to a local object and
    // is therefore good for the length of this test body.
    xm.ActiveTender = [&] { return &tender; };
    // The ledger's work-breakdown items as "code name".
    auto codes = [&] {
        // One entry for each ledger node in flat order, so position i in the list is index i in
        // the tree; select below relies on that.
        QStringList list;
        for (int i = 0; i < ledger.Tree().GetCount(); ++i) {
            const TndIDTreeNode* node = ledger.Tree().GetItem(i);
            list << fieldText(node, "Code") + QLatin1Char(' ') + fieldText(node, "Name");
        }
        return list;
    };

    // Nothing selected: nothing happens.
    const int before = ledger.Tree().GetCount();
    // No library node is selected, yet the action is triggered although a tender is active. The
    // ledger must not grow and no message may appear.
    xm.InsertAction()->trigger();
    EXPECT_EQ(ledger.Tree().GetCount(), before);
    EXPECT_TRUE(ui.messages().isEmpty());

    // A library bill goes in below the ledger's selected leaf item; the data
    // module refuses other places with its own message.
    TStandardBillsFrame& gcl = pane(1);
    gcl.ActiveTender = [&] { return &tender; };
    frame->Pages()->SetActivePageIndex(1);
    QTreeWidgetItem* item = nullptr;
    // Takes the first item that has a bill number and no children, then stops. Headings without a
    // number are passed over.
    for (QTreeWidgetItemIterator it(gcl.Tree()); *it && !item; ++it) {
        if (!(*it)->text(0).isEmpty() && (*it)->childCount() == 0)
            item = *it;
    }
    ASSERT_NE(item, nullptr);
    const QString bill = item->text(0);
    // The space after the code makes the match exact: "1 " finds "1 第100章至700章清单合计" but not "1-1
    // 第100章 总则". When no code matches, the selection stays as it was.
    auto select = [&](const QString& codeAndName) {
        for (int i = 0; i < ledger.Tree().GetCount(); ++i) {
            if (codes()[i].startsWith(codeAndName + QLatin1Char(' ')))
                ledger.Tree().SetSelectedIndex(i);
        }
    };
    // Descendants follow their node directly in the flat order. A node at index 5 with three
    // descendants therefore has them at 6, 7 and 8.
    auto billsBelowSelected = [&] {
        QStringList list;
        const TndIDTreeNode* selected = ledger.Tree().GetSelected();
        for (int i = 1; i <= selected->GetDescendantCount(); ++i)
            list << fieldText(ledger.Tree().GetItem(selected->FlatIndex() + i), "B_Code");
        return list;
    };
    // Each case selects a ledger item by code and double-clicks the same library bill: on the top
    // item it is refused with a message, on the leaf 1-1-2 it goes in.
    struct Case {
        const char* selected;
        QStringList errors;
        bool added;
    };
    const Case cases[] = {
        { "1", { QStringLiteral("当前节点下不可添加工程量清单！") }, false },
        { "1-1-2", {}, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        ui.clear();
        select(QString::fromLatin1(c.selected));
        const int count = ledger.Tree().GetCount();
        // An item under a collapsed parent has no rectangle to click, and one outside the viewport
        // has no reachable point, so the tree is expanded and scrolled before the position is
        // taken.
        gcl.Tree()->expandAll();
        gcl.Tree()->scrollToItem(item);
        const QPoint at = gcl.Tree()->visualItemRect(item).center();
        QTest::mouseClick(gcl.Tree()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(gcl.Tree()->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(ui.texts(Kind::Error), c.errors);
        // Only growth is checked, not by how many nodes. The next line then looks for the bill
        // itself, below whatever the ledger has selected after the click.
        EXPECT_EQ(ledger.Tree().GetCount() > count, c.added);
        EXPECT_EQ(billsBelowSelected().contains(bill), c.added) << bill.toStdString();
    }
}

TEST_F(StandardLibs, TheWorkAreaShowsThePaneAndGivesItBackWhenItGoes)
{
    TenderSpec spec;
    spec.bills = 50;
    writeTenderFile(GetProjectsPath() + QStringLiteral("{DOCK}"), spec);
    const auto opened = OpenListedTender(QStringLiteral("{DOCK}"), QStringLiteral("停靠标段"));
    TProjectData& tender = *opened;
    // The pointer turns null by itself if the frame is deleted. Docking makes the frame a child of
    // the work area's page, and Qt deletes children with their parent, while the fixture still
    // owns the frame.
    QPointer<TStandardLibsFrame> libs(frame.get());
    {
        // The inner block ends the work area's life while the frame is docked in it. Its
        // destruction has to release the frame first, which the two checks after the block prove.
        TProjectFrame area(tender);
        area.resize(900, 500);
        area.DockStandardLibsFrame(libs);
        area.show();
        EXPECT_EQ(libs->parentWidget(), qobject_cast<QWidget*>(area.AssistantStandardBillsPage()));
        area.AssistantButton(TProjectFrame::aStandardBills)->click();
        QApplication::processEvents();
        EXPECT_TRUE(libs->isVisible());
        saveShot(area, QStringLiteral("work-area-standard-libs"));
    }
    ASSERT_FALSE(libs.isNull());
    // Without a parent the frame belongs to the fixture alone again and can be docked into another
    // work area.
    EXPECT_EQ(libs->parentWidget(), nullptr);
    TProjectFrame other(tender);
    other.DockStandardLibsFrame(libs);
    EXPECT_EQ(libs->parentWidget(), qobject_cast<QWidget*>(other.AssistantStandardBillsPage()));
    // The explicit way of giving the frame back must end in the same state as destroying the work
    // area.
    other.DetachStandardLibsFrame();
    EXPECT_EQ(libs->parentWidget(), nullptr);
}
