/*
 * Exercises a strip of tabs: its list of captions and objects, the selection, scrolling, mouse
 * hits and drawing. Selecting a tab asks OnChange first and, unless that refuses, moves the index
 * and runs OnClick, whereas edits of the list mostly shift the index quietly; CountingTabs counts
 * both callbacks to tell these paths apart. SixTabs builds on it with a strip just wide enough for
 * three of six tabs, so that the scroller appears. The tests that scroll the strip paint it
 * through picture() between the action and reading the first and visible tabs.
 */
#include "controls/kit/tabs/TVokTabSet.h"
#include "controls/kit/tabs/TVokScroller.h"
#include "platform/QmError.h"
#include "tests/controls/kit/KitTestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Shots.h"

#include <QFontMetrics>
#include <functional>
#include <gtest/gtest.h>

namespace
{

// A tab set that counts its change questions and clicks.
struct CountingTabs {
    TVokTabSet tabs;
    int changes = 0;
    int clicks = 0;
    bool allow = true;

    CountingTabs()
    {
        // The count goes up before the answer is given, so a refused change is counted too:
        // changes 1, clicks 0.
        tabs.OnChange = [this](TVokTabSet*, int, bool& allowChange) {
            ++changes;
            allowChange = allow;
        };
        tabs.OnClick = [this](TVokTabSet*) { ++clicks; };
    }
    // Called after the setup, whose own selections have already raised both counters.
    void resetCounts() { changes = clicks = 0; }
};

const QStringList kThree = { QStringLiteral("项目管理"), QStringLiteral("一标段"), QStringLiteral("二标段") };

struct ListCase {
    const char* name;
    QStringList start; // assigned before the operation (empty: nothing assigned)
    int selectBefore; // -1: leave as assigned
    // Runs on the prepared strip. The fields below hold the state and the event counts expected
    // after it.
    std::function<void(TVokTabSet&)> operation;
    int tabIndex;
    int changes;
    int clicks;
    QStringList after;
};

} // namespace

TEST(TVokTabSet, ListOperationsKeepTheSelectionAndFireOnlyTheirEvents)
{
    const QStringList abc = { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") };
    // The selection stays with its tab, not with its number: inserting X before or at selected B
    // moves the index from 1 to 2 without events. Deleting the selected tab selects a neighbour
    // with a click but no question: without B the index stays 1 and means C, and without the last
    // tab C it falls back to 1. Clear() drops the selection silently, while deleting the only tab
    // still clicks.
    const ListCase cases[] = {
        { "assign empty", {}, -1, [](TVokTabSet& t) { t.SetTabs({}); }, -1, 0, 0, {} },
        { "assign three", {}, -1, [&](TVokTabSet& t) { t.SetTabs(abc); }, 0, 1, 1, abc },
        { "add", abc, 1, [](TVokTabSet& t) { t.Tabs().Add(QStringLiteral("D")); }, 1, 0, 0, { "A", "B", "C", "D" } },
        { "insert before selected", abc, 1, [](TVokTabSet& t) { t.Tabs().Insert(0, QStringLiteral("X")); }, 2, 0, 0,
            { "X", "A", "B", "C" } },
        { "insert at selected", abc, 1, [](TVokTabSet& t) { t.Tabs().Insert(1, QStringLiteral("X")); }, 2, 0, 0,
            { "A", "X", "B", "C" } },
        { "insert after selected", abc, 1, [](TVokTabSet& t) { t.Tabs().Insert(2, QStringLiteral("X")); }, 1, 0, 0,
            { "A", "B", "X", "C" } },
        { "delete selected middle", abc, 1, [](TVokTabSet& t) { t.Tabs().Delete(1); }, 1, 0, 1, { "A", "C" } },
        { "delete selected last", abc, 2, [](TVokTabSet& t) { t.Tabs().Delete(2); }, 1, 0, 1, { "A", "B" } },
        { "delete before selected last", abc, 2, [](TVokTabSet& t) { t.Tabs().Delete(0); }, 1, 0, 0, { "B", "C" } },
        { "delete after selected", abc, 0, [](TVokTabSet& t) { t.Tabs().Delete(2); }, 0, 0, 0, { "A", "B" } },
        { "delete only tab", { "A" }, 0, [](TVokTabSet& t) { t.Tabs().Delete(0); }, -1, 0, 1, {} },
        { "put", abc, 1, [](TVokTabSet& t) { t.Tabs().Put(1, QStringLiteral("Y")); }, 1, 0, 0, { "A", "Y", "C" } },
        { "clear", abc, 2, [](TVokTabSet& t) { t.Tabs().Clear(); }, -1, 0, 0, {} },
        { "add strings", abc, 2,
            [](TVokTabSet& t) {
                // The new tabs go behind the old ones, so index 2 still means C.
                t.Tabs().AddStrings({ "D", "E" });
            },
            2, 0, 0, { "A", "B", "C", "D", "E" } },
        { "select none", abc, 1, [](TVokTabSet& t) { t.SetTabIndex(-1); }, -1, 1, 1, abc },
        { "select same", abc, 1, [](TVokTabSet& t) { t.SetTabIndex(1); }, 1, 0, 0, abc },
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        CountingTabs counting;
        // Assigning an empty list is itself one of the cases, so an empty start leaves the strip
        // as it was constructed.
        if (!c.start.isEmpty())
            counting.tabs.SetTabs(c.start);
        if (c.selectBefore >= 0)
            counting.tabs.SetTabIndex(c.selectBefore);
        // Assigning tabs and selecting one fire events of their own. Without this reset they would
        // be added to those of the operation.
        counting.resetCounts();
        c.operation(counting.tabs);
        EXPECT_EQ(counting.tabs.TabIndex(), c.tabIndex);
        EXPECT_EQ(counting.changes, c.changes);
        EXPECT_EQ(counting.clicks, c.clicks);
        EXPECT_EQ(counting.tabs.Tabs().ToStringList(), c.after);
    }
}

TEST(TVokTabSet, OutOfRangeIndexIsRefused)
{
    TVokTabSet tabs;
    tabs.SetTabs(kThree);
    // -1 is missing because it is valid and means no selection. With three tabs, -2 and 3 are the
    // nearest values outside the range.
    for (int bad : { -2, 3, 100 }) {
        SCOPED_TRACE(bad);
        try {
            tabs.SetTabIndex(bad);
            // FAIL() leaves the test by a return and throws nothing, so the handler below cannot
            // swallow it.
            FAIL() << "no error";
        } catch (const EQmError& error) {
            EXPECT_EQ(error.userMessage(), QStringLiteral("Tab index out of bounds"));
        }
        // SetTabs() selected tab 0, and the refused call must leave that alone.
        EXPECT_EQ(tabs.TabIndex(), 0);
    }
    EXPECT_THROW(tabs.Tabs().Delete(3), EQmError);
    // For the list -1 is an error, unlike for SetTabIndex(), where it stands for no selection.
    EXPECT_THROW(tabs.Tabs().Strings(-1), EQmError);
}

TEST(TVokTabSet, TabsCarryTheirObjects)
{
    TVokTabSet tabs;
    // The object lives on the stack, so the list may keep its address but must not delete it.
    QObject page;
    tabs.Tabs().Add(QStringLiteral("项目管理"));
    tabs.Tabs().AddObject(QStringLiteral("一标段"), &page);
    EXPECT_EQ(tabs.Tabs().Objects(1), &page);
    // A caption added without an object answers with null, which is how callers can tell the two
    // apart.
    EXPECT_EQ(tabs.Tabs().Objects(0), nullptr);
    EXPECT_EQ(tabs.Tabs().IndexOfObject(&page), 1);
}

namespace
{

// Six tabs of equal caption width in a strip just wide enough for three of
// them next to the scroller.
struct SixTabs {
    CountingTabs counting;
    // Refers into counting, which therefore has to be declared first. Clicks and changes on this
    // strip end up in those counters.
    TVokTabSet& tabs = counting.tabs;

    SixTabs()
    {
        // Style and position are set before the measuring below, which reads edge width and
        // margins from the strip.
        tabs.SetTabStyle(TVokTabDetailStyle::tdsNew);
        tabs.SetTabPosition(TVokTabPosition::jtpTop);
        tabs.SetTabs({ QStringLiteral("标段一"), QStringLiteral("标段二"), QStringLiteral("标段三"),
            QStringLiteral("标段四"), QStringLiteral("标段五"), QStringLiteral("标段六") });
        // The selected tab is drawn in bold and may need more room, so its caption is measured
        // separately from the other two.
        QFont bold = tabs.font();
        bold.setBold(true);
        const int wide = QFontMetrics(bold).horizontalAdvance(QStringLiteral("标段一"));
        const int narrow = QFontMetrics(tabs.font()).horizontalAdvance(QStringLiteral("标段一"));
        // Each tab is reckoned as its caption plus one edge. The half tab to spare in the sum
        // keeps small differences in measuring from changing the count to two or four.
        const int edge = tabs.EdgeWidth();
        // Start margin and first edge, one bold and two regular tabs, half a
        // tab to spare, the room the scroller takes from the right limit.
        const int width = tabs.StartMargin() + edge + (wide + edge) + 2 * (narrow + edge) + (narrow + edge) / 2
            + tabs.EndMargin() + TVokScroller::kWidth - 4;
        tabs.resize(width, 25);
        EXPECT_TRUE(showActive(tabs));
        // Painted once here, so the tests can read spans and visible tabs right after
        // construction.
        picture(tabs);
        // Assigning the tabs selected the first one, with a change and a click that must not
        // count.
        counting.resetCounts();
    }
};

} // namespace

TEST(TVokTabSet, ScrollerShowsWhenThreeOfSixTabsFit)
{
    SixTabs six;
    TVokTabSet& tabs = six.tabs;
    const TVokScroller& scroller = tabs.Scroller();
    EXPECT_EQ(tabs.VisibleTabs(), 3);
    EXPECT_EQ(tabs.FirstIndex(), 0);
    EXPECT_TRUE(scroller.isVisible());
    EXPECT_EQ(scroller.Min(), 0);
    // Max is the last useful first tab: 6 tabs less 3 visible ones.
    EXPECT_EQ(scroller.Max(), 3);
    EXPECT_EQ(scroller.Position(), 0);
    EXPECT_FALSE(scroller.CanScrollLeft());
    EXPECT_TRUE(scroller.CanScrollRight());
    // The scroller stands 2 pixels in from the right edge of the strip.
    EXPECT_EQ(scroller.x(), tabs.width() - TVokScroller::kWidth - 2);
    saveShot(tabs, QStringLiteral("kit_tabset_scroller_first"));

    // The right arrow steps one tab at a time up to Max, where it is disabled.
    TVokScroller& arrows = tabs.Scroller();
    // A point inside the right arrow, in the scroller's own coordinates. The left arrow is pressed
    // at x = 5 further down.
    const QPoint right(17, 6);
    // Four clicks for three possible steps: the position goes 1, 2, 3, and the last click meets a
    // disabled arrow and has to leave it at 3.
    for (int step = 1; step <= 4; ++step) {
        // The paint after each click lets the strip take up the new position before the next one.
        QTest::mouseClick(&arrows, Qt::LeftButton, {}, right);
        picture(tabs);
    }
    EXPECT_EQ(arrows.Position(), 3);
    EXPECT_EQ(tabs.FirstIndex(), 3);
    EXPECT_FALSE(arrows.CanScrollRight());
    EXPECT_TRUE(arrows.CanScrollLeft());
    // Scrolling never changes the selection.
    EXPECT_EQ(tabs.TabIndex(), 0);
    EXPECT_EQ(six.counting.changes, 0);

    // A press on the left arrow released outside it does nothing.
    QTest::mousePress(&arrows, Qt::LeftButton, {}, QPoint(5, 6));
    EXPECT_TRUE(arrows.LooksDown(0));
    // Built by hand to describe a drag: no button caused the move, but the left one is still held.
    // At x = 40 the pointer has left the arrow, so the arrow must stop looking pressed.
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 6), arrows.mapToGlobal(QPointF(40, 6)), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&arrows, &move);
    EXPECT_FALSE(arrows.LooksDown(0));
    QTest::mouseRelease(&arrows, Qt::LeftButton, {}, QPoint(40, 6));
    // The left arrow was enabled at this position, so a step taken by mistake would show as 2.
    EXPECT_EQ(arrows.Position(), 3);
    saveShot(tabs, QStringLiteral("kit_tabset_scroller_last"));
}

TEST(TVokTabSet, SelectingBeyondTheVisibleTabsScrollsItToTheEnd)
{
    SixTabs six;
    TVokTabSet& tabs = six.tabs;
    tabs.SetTabIndex(4);
    picture(tabs);
    // The chosen tab becomes the last visible one. With three tabs in view the first is 2, as 2 +
    // 3 - 1 = 4.
    EXPECT_EQ(tabs.FirstIndex() + tabs.VisibleTabs() - 1, 4);
    EXPECT_EQ(tabs.Scroller().Position(), tabs.FirstIndex());
    // Selecting before the first visible tab makes it the first.
    tabs.SetTabIndex(1);
    picture(tabs);
    // Going left, the strip moves only as far as needed to bring the chosen tab in at the start.
    EXPECT_EQ(tabs.FirstIndex(), 1);
}

TEST(TVokTabSet, VetoLeavesIndexFirstTabAndPictureAlone)
{
    SixTabs six;
    TVokTabSet& tabs = six.tabs;
    const QImage before = picture(tabs);
    six.counting.allow = false;
    // Tab 5 is out of view, so an accepted change would also scroll. A strip that scrolled before
    // asking would show up in FirstIndex().
    tabs.SetTabIndex(5);
    EXPECT_EQ(tabs.TabIndex(), 0);
    EXPECT_EQ(tabs.FirstIndex(), 0);
    EXPECT_EQ(six.counting.changes, 1);
    EXPECT_EQ(six.counting.clicks, 0);
    // Compares every pixel with the picture taken before the refused change.
    EXPECT_EQ(picture(tabs), before);

    // The same through a mouse press on the second tab.
    const auto spans = tabs.VisibleTabSpans();
    const int y = tabs.height() - 6;
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(spans[1].x + spans[1].width / 2, y));
    EXPECT_EQ(tabs.TabIndex(), 0);
    // The press asks the handler a second time. Both refusals count as changes and neither as a
    // click.
    EXPECT_EQ(six.counting.changes, 2);
    EXPECT_EQ(six.counting.clicks, 0);
}

TEST(TVokTabSet, MousePressSelectsTheTabUnderItAndTheLeftOneBetweenTwo)
{
    SixTabs six;
    TVokTabSet& tabs = six.tabs;
    // These spans come from the paint in the fixture's constructor and cover only the three tabs
    // in view.
    const auto spans = tabs.VisibleTabSpans();
    ASSERT_EQ(spans.size(), 3);
    const int bottomHalf = tabs.height() - 3; // lower half of the row: tolerance edge / 2
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(spans[2].x + 3, bottomHalf));
    EXPECT_EQ(tabs.TabIndex(), 2);
    EXPECT_EQ(six.counting.clicks, 1);

    // In the gap between tab 0 and tab 1 the left half belongs to tab 0, the
    // right half to tab 1.
    const int gapStart = spans[0].x + spans[0].width;
    // Just 2 pixels past the end of tab 0, so still in the left half of the gap.
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(gapStart + 2, bottomHalf));
    EXPECT_EQ(tabs.TabIndex(), 0);
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(spans[1].x - 2, bottomHalf));
    EXPECT_EQ(tabs.TabIndex(), 1);
    // Above the tab row nothing is hit.
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(spans[2].x + 3, tabs.height() - tabs.RowHeight() - 2));
    EXPECT_EQ(tabs.TabIndex(), 1);

    // The right button selects nothing but reaches OnMouseDown.
    int downs = 0;
    // The comparison adds 1 for the right button and 0 for others, so other buttons would not
    // raise the count.
    tabs.OnMouseDown = [&](TVokTabSet*, QMouseEvent& event) { downs += event.button() == Qt::RightButton; };
    QTest::mouseClick(&tabs, Qt::RightButton, {}, QPoint(spans[2].x + 3, bottomHalf));
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(tabs.TabIndex(), 1);
}

TEST(TVokTabSet, DeletingTabsNeverLeavesTheStripEmpty)
{
    SixTabs six;
    TVokTabSet& tabs = six.tabs;
    tabs.SetTabIndex(5);
    picture(tabs);
    // Tab 5 is the last in view, so the strip starts at 5 - 3 + 1 = 3. After the deletions below
    // that index would lie beyond the end of the list.
    ASSERT_EQ(tabs.FirstIndex(), 3);
    // Each pass removes the first tab and shifts the selection down by one, so it goes 5, 4, 3, 2,
    // 1 and stays on the same tab.
    for (int i = 0; i < 4; ++i)
        tabs.Tabs().Delete(0);
    picture(tabs);
    EXPECT_EQ(tabs.TabIndex(), 1);
    EXPECT_LE(tabs.FirstIndex(), 1);
    // First index plus visible count equals the number of tabs left, so the view reaches exactly
    // to the last one.
    EXPECT_EQ(tabs.FirstIndex() + tabs.VisibleTabs(), 2);
    // The left arrow may be enabled only while tabs are hidden before the first visible one.
    EXPECT_EQ(tabs.Scroller().CanScrollLeft(), tabs.FirstIndex() > 0);
}

TEST(TVokTabSet, WideningShowsTheLastTabsThatFit)
{
    SixTabs six;
    TVokTabSet& tabs = six.tabs;
    // Wide enough for all six tabs, so there is nothing left to scroll and the scroller goes away.
    tabs.resize(2000, 25);
    picture(tabs);
    EXPECT_EQ(tabs.FirstIndex(), 0);
    EXPECT_EQ(tabs.VisibleTabs(), 6);
    EXPECT_FALSE(tabs.Scroller().isVisible());
}

TEST(TVokTabSet, CaptionAcceleratorSelectsItsTab)
{
    CountingTabs counting;
    TVokTabSet& tabs = counting.tabs;
    // The ampersand marks the letter that selects the tab together with Alt, here L and M.
    tabs.SetTabs({ QStringLiteral("&Ledger"), QStringLiteral("&Measure") });
    tabs.resize(300, 25);
    // The key press has to reach a strip in an active window for the accelerator to work.
    ASSERT_TRUE(showActive(tabs));
    QTest::keyClick(&tabs, Qt::Key_M, Qt::AltModifier);
    EXPECT_EQ(tabs.TabIndex(), 1);
}

TEST(TVokTabSet, ExceptionsOfTheChangeHandlerStayInsideThePress)
{
    SixTabs six;
    TVokTabSet& tabs = six.tabs;
    // This replaces the counting handler. Qt does not support exceptions that leave an event
    // handler, so the strip has to catch this one within the press.
    tabs.OnChange = [](TVokTabSet*, int, bool&) { throw EAbort(); };
    const auto spans = tabs.VisibleTabSpans();
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(spans[1].x + 2, tabs.height() - 3));
    // The exception comes while the question is being asked, before the index moves, so tab 0
    // stays selected.
    EXPECT_EQ(tabs.TabIndex(), 0);
}

TEST(TVokTabSet, StylesDrawTheSelectedTabInItsColours)
{
    struct StyleCase {
        TVokTabDetailStyle style;
        TVokTabPosition position;
        const char* shot;
    };
    const StyleCase cases[] = {
        { TVokTabDetailStyle::tdsNew, TVokTabPosition::jtpTop, "kit_tabset_new_top" },
        { TVokTabDetailStyle::tdsNew, TVokTabPosition::jtpBottom, "kit_tabset_new_bottom" },
        { TVokTabDetailStyle::tdsWin31, TVokTabPosition::jtpBottom, "kit_tabset_win31_bottom" },
        { TVokTabDetailStyle::tdsWin32, TVokTabPosition::jtpTop, "kit_tabset_win32_top" },
        { TVokTabDetailStyle::tdsWinXP, TVokTabPosition::jtpTop, "kit_tabset_winxp_top" },
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.shot);
        TVokTabSet tabs;
        tabs.SetTabStyle(c.style);
        tabs.SetTabPosition(c.position);
        tabs.SetStartMargin(0);
        tabs.SetTabs(
            { QStringLiteral("项目管理"), QStringLiteral("K12+000～K25+300 一标段"), QStringLiteral("二标段") });
        // The middle tab is selected, so tab 2 beside it serves as the unselected one for the
        // colour check.
        tabs.SetTabIndex(1);
        tabs.resize(420, 28);
        const QImage image = picture(tabs);
        saveShot(image, QString::fromLatin1(c.shot));
        const auto spans = tabs.VisibleTabSpans();
        ASSERT_EQ(spans.size(), 3);
        // Inside the selected tab, away from its caption and lines: its fill.
        const bool xp = c.style == TVokTabDetailStyle::tdsNew || c.style == TVokTabDetailStyle::tdsWinXP;
        // Two of the styles paint fixed fills; the others take theirs from the strip's colour
        // properties, resolved through its palette.
        const QColor selectedFill = xp ? QColor(Qt::white) : kit::toQColor(tabs.SelectedColor(), tabs.palette());
        const QColor otherFill
            = xp ? kit::colorFromBgr(0xE7F0F0) : kit::toQColor(tabs.UnselectedColor(), tabs.palette());
        // The row is measured from different ends: for tabs on top the sample lies 4 pixels above
        // the strip's bottom, at y = 24 for a height of 28, and for tabs at the bottom it is
        // reckoned from the row height.
        const int y = c.position == TVokTabPosition::jtpTop ? tabs.height() - 4 : tabs.RowHeight() - 5;
        // The last column of the span lies behind the caption, so no letter covers the fill there.
        EXPECT_EQ(image.pixelColor(spans[1].x + spans[1].width - 1, y), selectedFill);
        EXPECT_EQ(image.pixelColor(spans[2].x + spans[2].width - 1, y), otherFill);
        // The selected caption is bold navy: some pixel of it is dark blue.
        bool navy = false;
        // Where the strokes fall depends on the font, so the whole tab is searched and the loops
        // stop at the first match.
        for (int x = spans[1].x; x < spans[1].x + spans[1].width && !navy; ++x) {
            for (int yy = 0; yy < tabs.height() && !navy; ++yy) {
                const QColor pixel = image.pixelColor(x, yy);
                // Navy with red 0, green 0 and blue 128 passes. Black fails on blue, and white
                // fails on red and green.
                navy = pixel.blue() > 90 && pixel.red() < 60 && pixel.green() < 60;
            }
        }
        EXPECT_TRUE(navy);
    }
}
