/*
 * Checks a container that shows one of its pages at a time, and a variant of it with a row of
 * tabs. PagesWindow attaches pages named A, B, C and so on, then connects the event handlers, so
 * the log starts empty although the first page is already active. A change of page first asks
 * through OnActivePageChangeing, which may refuse, and reports through OnActivePageChanged once it
 * is done; a null page stands for none. In the variant with tabs, page index and tab index part
 * ways as soon as a tab is hidden, and the last two tests check that the row follows the pages.
 */
#include "controls/kit/tabs/TVokPages.h"
#include "controls/kit/tabs/TVokPage.h"
#include "controls/kit/tabs/TVokPageControl.h"
#include "tests/controls/kit/KitTestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Shots.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace
{

// A window with a container of named pages, each holding one line edit, and
// a record of the container's events.
struct PagesWindow {
    QWidget window;
    TVokPages* pages;
    QList<QLineEdit*> edits;
    QStringList events;
    // Copied into the answer of each "changing" question, so a test sets it to false to veto the
    // next change.
    bool allow = true;

    // A caller may hand in a container of a derived type. The window becomes its parent and
    // deletes it, so the caller must not.
    explicit PagesWindow(int count, TVokPages* container = nullptr)
    {
        pages = container ? container : new TVokPages(&window);
        pages->setParent(&window);
        // The name is set before the pages exist, because a page's object name is the container's
        // name plus its tab name, as in "jpsMainC".
        pages->SetName(QStringLiteral("jpsMain"));
        pages->setGeometry(0, 0, 300, 200);
        window.resize(300, 200);
        for (int i = 0; i < count; ++i) {
            auto* page = new TVokPage;
            page->SetPageControl(pages);
            // The letter follows from the position, so page 2 is "C". The tests identify pages by
            // it even after indexes have shifted.
            page->SetTabName(QString(QChar(u'A' + i)));
            auto* edit = new QLineEdit(page);
            edit->setObjectName(page->TabName());
            edits << edit;
        }
        // Connected after the loop, so the activation of the first page during filling is not
        // logged.
        pages->OnActivePageChangeing = [this](TVokPage* sender, bool& allowChange) {
            events << QStringLiteral("changing ") + name(sender);
            allowChange = allow;
        };
        pages->OnActivePageChanged = [this](TVokPage* sender) { events << QStringLiteral("changed ") + name(sender); };
    }

    static QString name(TVokPage* page) { return page ? page->TabName() : QStringLiteral("none"); }
    TVokPage* page(int i) const { return pages->Page(i); }
    QString active() const { return name(pages->ActivePage()); }
};

} // namespace

TEST(TVokPages, FirstInsertedPageIsShownAndOthersWaitHidden)
{
    PagesWindow w(3);
    EXPECT_EQ(w.active(), QStringLiteral("A"));
    EXPECT_EQ(w.pages->ActivePageIndex(), 0);
    // The window has not been shown in this test, so isVisible() would be false for every page.
    // isVisibleTo() asks only about the state below the container.
    EXPECT_TRUE(w.page(0)->isVisibleTo(w.pages));
    EXPECT_FALSE(w.page(1)->isVisibleTo(w.pages));
    // A hidden page already has the full size, so it needs no layout when its turn comes.
    EXPECT_EQ(w.page(1)->geometry(), w.pages->rect());
    EXPECT_EQ(w.page(2)->objectName(), QStringLiteral("jpsMainC"));
    EXPECT_EQ(w.page(2)->Caption(), QStringLiteral("C"));
}

TEST(TVokPages, RemovingAPageActivatesThePageBeforeIt)
{
    // The rule under test: after a removal the page at removed - 1 becomes active, or the new page
    // 0 if the first one went, whichever page was active before. With D active, removing B
    // therefore shows A and does not stay on D.
    struct RemoveCase {
        const char* name;
        int active;
        int removed;
        QString expected;
    };
    const RemoveCase cases[] = {
        { "active stays when it is the one before", 1, 2, QStringLiteral("B") },
        { "not active: the page before it is shown", 3, 1, QStringLiteral("A") },
        { "first removed: the new first", 0, 0, QStringLiteral("B") },
        { "last removed while another is active", 2, 3, QStringLiteral("C") },
        { "removed active in the middle", 2, 2, QStringLiteral("B") },
    };
    for (const RemoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        PagesWindow w(4);
        w.pages->SetActivePageIndex(c.active);
        TVokPage* removed = w.page(c.removed);
        // Detaching does not delete the page. The pointer stays valid for IndexOfPage(), and the
        // test has to delete it at the end of the round.
        removed->SetPageControl(nullptr);
        EXPECT_EQ(w.active(), c.expected);
        EXPECT_EQ(w.pages->PageCount(), 3);
        EXPECT_EQ(w.pages->IndexOfPage(removed), -1);
        EXPECT_TRUE(w.pages->ActivePage()->isVisibleTo(w.pages));
        delete removed;
    }
}

TEST(TVokPages, RemovingTheLastPageLeavesNoneActive)
{
    PagesWindow w(2);
    // Deleting a page also takes it out of the container. B then moves to index 0, so the second
    // delete of page 0 hits B.
    delete w.page(0);
    EXPECT_EQ(w.active(), QStringLiteral("B"));
    w.events.clear();
    delete w.page(0);
    EXPECT_EQ(w.pages->ActivePage(), nullptr);
    EXPECT_EQ(w.pages->ActivePageIndex(), -1);
    // Losing the last page runs both events as well, with a null page, so handlers must be ready
    // for one.
    EXPECT_EQ(w.events, QStringList({ "changing none", "changed none" }));
}

TEST(TVokPages, EventsNameThePageAndIndexOutsideTheListChangesNothing)
{
    PagesWindow w(3);
    w.events.clear();
    w.pages->SetActivePageIndex(2);
    EXPECT_EQ(w.events, QStringList({ "changing C", "changed C" }));
    w.events.clear();
    // With three pages, 3 and -1 are outside the list and 2 is already active. All three calls
    // return without asking the handler.
    w.pages->SetActivePageIndex(3);
    w.pages->SetActivePageIndex(-1);
    w.pages->SetActivePageIndex(2);
    EXPECT_TRUE(w.events.isEmpty());
    EXPECT_EQ(w.active(), QStringLiteral("C"));
}

TEST(TVokPages, FocusMovesToTheShownPageAndAVetoKeepsEverything)
{
    PagesWindow w(3);
    // Qt gives the keyboard focus only within an active window, so the focus checks below need
    // this to succeed.
    ASSERT_TRUE(showActive(w.window));
    w.edits[0]->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), w.edits[0]);

    w.allow = false;
    w.events.clear();
    w.pages->SetActivePageIndex(1);
    // The veto stops the change after the question: no "changed" entry, and focus and visibility
    // stay as they were.
    EXPECT_EQ(w.events, QStringList({ "changing B" }));
    EXPECT_EQ(w.active(), QStringLiteral("A"));
    EXPECT_EQ(QApplication::focusWidget(), w.edits[0]);
    EXPECT_TRUE(w.page(0)->isVisible());
    EXPECT_FALSE(w.page(1)->isVisible());

    w.allow = true;
    w.pages->SetActivePageIndex(1);
    EXPECT_EQ(w.active(), QStringLiteral("B"));
    // Nothing in the test focuses this edit. The focus was inside the page being hidden, and the
    // switch carries it over to the new page.
    EXPECT_EQ(QApplication::focusWidget(), w.edits[1]);
    EXPECT_FALSE(w.page(0)->isVisible());
    EXPECT_TRUE(w.page(1)->isVisible());
}

TEST(TVokPages, RenamingTheContainerRenamesItsPagesAndTabNameSetsOnlyDefaultCaptions)
{
    PagesWindow w(2);
    w.pages->SetName(QStringLiteral("jpsProjects"));
    // The tab name "A" stays and only the prefix in front of it is replaced.
    EXPECT_EQ(w.page(0)->objectName(), QStringLiteral("jpsProjectsA"));
    EXPECT_EQ(w.page(0)->Caption(), QStringLiteral("A"));

    // A caption of its own survives a new tab name.
    w.page(0)->SetCaption(QStringLiteral("台账分解"));
    w.page(0)->SetTabName(QStringLiteral("BillsCompile"));
    EXPECT_EQ(w.page(0)->objectName(), QStringLiteral("jpsProjectsBillsCompile"));
    EXPECT_EQ(w.page(0)->Caption(), QStringLiteral("台账分解"));
    // An empty caption takes the tab name.
    w.page(1)->SetCaption(QString());
    w.page(1)->SetTabName(QStringLiteral("BillsMeasure"));
    EXPECT_EQ(w.page(1)->Caption(), QStringLiteral("BillsMeasure"));
}

TEST(TVokPages, DisabledActivePageIsDroppedAfterLoading)
{
    PagesWindow w(2);
    w.pages->SetLoading(true);
    // The page is disabled while loading is on; Loaded() then drops it. Page B is enabled, yet it
    // does not take over, so no page is active.
    w.page(0)->setEnabled(false);
    w.pages->Loaded();
    EXPECT_EQ(w.pages->ActivePage(), nullptr);
}

namespace
{

QStringList tabCaptions(TVokPageControl& control)
{
    return control.TabRow().Tabs().ToStringList();
}

} // namespace

TEST(TVokPageControl, TabRowListsTheVisibleTabsAndSwitchesPages)
{
    // Created without a parent; PagesWindow puts it into its window, which then owns it.
    auto* control = new TVokPageControl;
    PagesWindow w(3, control);
    w.page(0)->SetCaption(QStringLiteral("基础属性"));
    w.page(1)->SetCaption(QStringLiteral("计量参与人"));
    w.page(2)->SetCaption(QStringLiteral("显示设置"));
    EXPECT_EQ(tabCaptions(*control), QStringList({ "基础属性", "计量参与人", "显示设置" }));
    EXPECT_EQ(control->TabRow().TabIndex(), 0);
    EXPECT_GE(control->PageRect().top(), 24);
    // The page gets the area below the tab row, not the whole control.
    EXPECT_EQ(w.page(0)->geometry(), control->PageRect());

    ASSERT_TRUE(showActive(w.window));
    // grab() paints the row at once instead of waiting for a paint event, and the spans are read
    // after that.
    control->TabRow().grab();
    const auto spans = control->TabRow().VisibleTabSpans();
    ASSERT_EQ(spans.size(), 3);
    const int y = control->TabRow().height() - 4;
    QTest::mouseClick(&control->TabRow(), Qt::LeftButton, {}, QPoint(spans[2].x + 4, y));
    EXPECT_EQ(w.active(), QStringLiteral("C"));
    EXPECT_EQ(control->TabIndex(), 2);
    EXPECT_EQ(control->TabRow().TabIndex(), 2);
    saveShot(w.window, QStringLiteral("kit_pagecontrol"));

    // A vetoed page change leaves the row on the page that stays.
    w.allow = false;
    control->TabRow().grab();
    QTest::mouseClick(&control->TabRow(), Qt::LeftButton, {}, QPoint(spans[0].x + 4, y));
    EXPECT_EQ(w.active(), QStringLiteral("C"));
    EXPECT_EQ(control->TabRow().TabIndex(), 2);
    w.allow = true;

    // Hiding a tab drops it from the row and renumbers the tab indexes.
    w.page(1)->SetTabVisible(false);
    EXPECT_EQ(tabCaptions(*control), QStringList({ "基础属性", "显示设置" }));
    EXPECT_EQ(w.page(1)->TabIndex(), -1);
    // Page 2 now has tab index 1, because page 1 no longer counts as a tab.
    EXPECT_EQ(w.page(2)->TabIndex(), 1);
    EXPECT_EQ(control->TabIndex(), 1);
    EXPECT_EQ(control->TabRow().TabIndex(), 1);
    // The argument counts visible tabs. Here 0 means page A under both countings, while 1 would
    // mean page C.
    control->SetTabIndex(0);
    EXPECT_EQ(w.active(), QStringLiteral("A"));

    // A caption change reaches the row.
    w.page(2)->SetCaption(QStringLiteral("显示"));
    EXPECT_EQ(tabCaptions(*control), QStringList({ "基础属性", "显示" }));
}

TEST(TVokPageControl, PagesWithoutVisibleTabsShowNoTabs)
{
    auto* control = new TVokPageControl;
    PagesWindow w(2, control);
    w.page(0)->SetTabVisible(false);
    w.page(1)->SetTabVisible(false);
    EXPECT_TRUE(tabCaptions(*control).isEmpty());
    EXPECT_EQ(w.page(0)->TabIndex(), -1);
    EXPECT_EQ(w.page(1)->TabIndex(), -1);
    // There are pages, but no tab stands for any of them, so the control answers -1.
    EXPECT_EQ(control->TabIndex(), -1);
    control->SetShowTabs(false);
    EXPECT_EQ(control->TabRow().height(), 0);
    // With the row at height 0 the page fills the whole control.
    EXPECT_EQ(w.page(0)->geometry(), control->rect());
}
