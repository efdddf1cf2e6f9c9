/*
 * Checks a tree with check boxes: how a click on a box carries states up and down, selection and
 * its veto, multi-selection, custom drawing, drags, docking and the context menu. A shared fixture
 * builds five nodes and writes their states as a string of digits, 0 for no box, 1 unchecked, 2
 * grayed and 3 checked, in the order R, A, A1, A2, B. Tests that use the mouse size and show the
 * view first, because positions come from its laid-out rows. Handlers add to counters or lists,
 * from which a test reads what was called and in which order.
 */
#include "controls/kit/tree/TExTreeView.h"
#include "tests/controls/kit/KitTestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Shots.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace
{

// R ─┬─ A ─┬─ A1
//    │     └─ A2
//    └─ B
struct SmallTree {
    // The node pointers point into this view. After a branch is deleted the tests use just the
    // nodes that remain; states() and set() touch all five and have no place after a delete.
    TExTreeView view;
    TExTreeNode* R;
    TExTreeNode* A;
    TExTreeNode* A1;
    TExTreeNode* A2;
    TExTreeNode* B;

    // states needs five digits, since set() reads five characters. The tree ends up fully
    // expanded, so A1 and A2 have rows with positions to click and pictures to draw.
    explicit SmallTree(TCheckMode mode, const char* states = "11111")
    {
        view.SetCheckMode(mode);
        TExTreeNodes& nodes = view.Items();
        R = nodes.AddChild(nullptr, QStringLiteral("报表"));
        A = nodes.AddChild(R, QStringLiteral("计量报表"));
        A1 = nodes.AddChild(A, QStringLiteral("中间计量表"));
        A2 = nodes.AddChild(A, QStringLiteral("计量汇总表"));
        B = nodes.AddChild(R, QStringLiteral("支付报表"));
        set(states);
        view.FullExpand();
    }
    // This order is also the one of the rows on the screen and of the absolute indexes, so
    // position 2 stands for A1 in the state strings, the click lists and GetNodeFromIndex.
    QList<TExTreeNode*> all() const { return { R, A, A1, A2, B }; }
    void set(const char* states)
    {
        // Writes each node's state directly instead of clicking its box, so a test can start from
        // a mix such as 12111, a grayed branch with unchecked leaves.
        for (int i = 0; i < 5; ++i)
            all()[i]->SetCheckState(states[i] - '0');
    }
    // The check states of R, A, A1, A2, B.
    QString states() const
    {
        QString text;
        for (TExTreeNode* node : all())
            text += QChar(u'0' + node->GetCheckState());
        return text;
    }
};

} // namespace

TEST(TExTreeView, ToggleFollowsTheCheckMode)
{
    struct ToggleCase {
        TCheckMode mode;
        // The state after one toggle from 1, 2 and 3. Full auto goes 1, 3, 1, while half auto and
        // manual go 1, 2, 3, 1. Without gray a grayed box stays grayed, and no mode gives a box to
        // a node without one.
        int unchecked, grayed, checked;
    };
    const ToggleCase cases[] = {
        { TCheckMode::cmFullAutoGray, 3, 3, 1 },
        { TCheckMode::cmHalfAutoGray, 2, 3, 1 },
        { TCheckMode::cmManualGray, 2, 3, 1 },
        { TCheckMode::cmNoGray, 3, 2, 1 },
    };
    for (const ToggleCase& c : cases) {
        SCOPED_TRACE(int(c.mode));
        EXPECT_EQ(ToggledCheckState(c.mode, 0), 0);
        EXPECT_EQ(ToggledCheckState(c.mode, 1), c.unchecked);
        EXPECT_EQ(ToggledCheckState(c.mode, 2), c.grayed);
        EXPECT_EQ(ToggledCheckState(c.mode, 3), c.checked);
    }
}

TEST(TExTreeView, ClicksCarryTheStateDownAndUp)
{
    struct CarryCase {
        const char* name;
        TCheckMode mode;
        const char* before; // R A A1 A2 B
        // Clicked one after the other on the same tree, so { 2, 2 } checks A1 and unchecks it
        // again.
        QList<int> clicks; // positions in R A A1 A2 B
        const char* after;
    };
    // Two cases traced. In "11111" with full auto, clicking A1 makes it 3; A then has one checked
    // child of two and turns 2, and so does R: 22311. In "11100" the same click gives 33300: A2
    // and B have no box and are skipped, so A1 is the one child that counts for A, and A the one
    // that counts for R.
    const CarryCase cases[] = {
        { "no gray: a leaf checks every ancestor", TCheckMode::cmNoGray, "11111", { 2 }, "33311" },
        { "no gray: unchecking the last checked child unchecks the parent", TCheckMode::cmNoGray, "11111", { 2, 2 },
            "11111" },
        { "no gray: a branch checks its descendants", TCheckMode::cmNoGray, "11111", { 1 }, "33331" },
        { "no gray: one checked child keeps the parent checked", TCheckMode::cmNoGray, "33333", { 2 }, "33133" },
        { "full auto: one of two children grays the parent", TCheckMode::cmFullAutoGray, "11111", { 2 }, "22311" },
        { "full auto: both children check the parent", TCheckMode::cmFullAutoGray, "11111", { 2, 3 }, "23331" },
        { "full auto: all checked checks the root", TCheckMode::cmFullAutoGray, "11111", { 2, 3, 4 }, "33333" },
        { "full auto: a grayed node becomes checked with its branch", TCheckMode::cmFullAutoGray, "22311", { 0 },
            "33333" },
        { "half auto: unchecked turns grayed and grays the ancestors", TCheckMode::cmHalfAutoGray, "11111", { 2 },
            "22211" },
        { "half auto: a grayed branch becomes checked", TCheckMode::cmHalfAutoGray, "12111", { 1 }, "23331" },
        { "manual gray: ancestors are left as they are", TCheckMode::cmManualGray, "11111", { 2 }, "11211" },
        { "a node without box stays without box", TCheckMode::cmFullAutoGray, "11101", { 3 }, "11101" },
        { "a node without box takes its parent's state", TCheckMode::cmFullAutoGray, "11101", { 1 }, "23331" },
        { "children without box are not examined", TCheckMode::cmFullAutoGray, "11100", { 2 }, "33300" },
    };
    for (const CarryCase& c : cases) {
        SCOPED_TRACE(c.name);
        SmallTree tree(c.mode, c.before);
        for (int position : c.clicks)
            tree.view.ClickCheckBox(tree.all()[position]);
        EXPECT_EQ(tree.states(), QString::fromLatin1(c.after));
    }
}

TEST(TExTreeView, WithoutRecursionOnlyTheClickedNodeChanges)
{
    SmallTree tree(TCheckMode::cmFullAutoGray);
    // With recursion the same click would give 23331: both leaves checked and R grayed.
    tree.view.SetIsRecurCheck(false);
    tree.view.ClickCheckBox(tree.A);
    EXPECT_EQ(tree.states(), QStringLiteral("13111"));
}

TEST(TExTreeView, CheckedLeafCountCountsCheckedLeavesOnly)
{
    // R and A are checked too, but they have children; B is the one checked leaf.
    SmallTree tree(TCheckMode::cmNoGray, "33113");
    EXPECT_EQ(tree.view.CheckedLeafCount(), 1);
    tree.A1->SetCheckState(3);
    EXPECT_EQ(tree.view.CheckedLeafCount(), 2);
    tree.view.UncheckAll();
    EXPECT_EQ(tree.states(), QStringLiteral("11111"));
    EXPECT_EQ(tree.view.CheckedLeafCount(), 0);
}

TEST(TExTreeView, MouseOnACheckBoxTogglesWithoutSelecting)
{
    SmallTree tree(TCheckMode::cmNoGray);
    tree.view.resize(260, 160);
    ASSERT_TRUE(showActive(tree.view));
    tree.view.SetSelected(tree.B);
    int changes = 0;
    tree.view.OnChange = [&](TExCustomTreeView*, TExTreeNode*) { ++changes; };
    // The owner's click handler (the report window shows the selected
    // report on it): a press consumed by a box is no click.
    int clicks = 0;
    tree.view.OnClick = [&](TExCustomTreeView*) { ++clicks; };

    QWidget* viewport = tree.view.viewport();
    const QPoint box = tree.view.CheckBoxRect(tree.A1).center();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, box);
    EXPECT_EQ(tree.states(), QStringLiteral("33311"));
    EXPECT_EQ(tree.view.GetSelected(), tree.B);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(clicks, 0);
    saveShot(tree.view, QStringLiteral("kit_extreeview_flat_nogray"));

    // The second press of a double click (it arrives as the double click)
    // toggles again: a double click leaves the box as it was.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, box);
    // A1 goes from 3 back to 1. It was the one checked child, so A and then R are unchecked with
    // it.
    EXPECT_EQ(tree.states(), QStringLiteral("11111"));
    EXPECT_EQ(tree.view.GetSelected(), tree.B);
    EXPECT_EQ(clicks, 0);

    // A press on the text selects the node and is a click.
    const QRect text = tree.view.visualItemRect(tree.A2);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(text.left() + 30, text.center().y()));
    EXPECT_EQ(tree.view.GetSelected(), tree.A2);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(tree.states(), QStringLiteral("11111"));
    // A box ticked right after a click on a text is still no click.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, tree.view.CheckBoxRect(tree.B).center());
    EXPECT_EQ(tree.B->GetCheckState(), 3);
    EXPECT_EQ(clicks, 1);
}

// A double click on a name reaches the widget as press, release, double
// click, release: one click (the first release) and one double click. The
// report window builds the report on each click.
TEST(TExTreeView, ADoubleClickOnANameIsOneClick)
{
    SmallTree tree(TCheckMode::cmNoGray);
    tree.view.resize(260, 160);
    ASSERT_TRUE(showActive(tree.view));
    int clicks = 0;
    int doubleClicks = 0;
    tree.view.OnClick = [&](TExCustomTreeView*) { ++clicks; };
    tree.view.OnDblClick = [&](TExCustomTreeView*) { ++doubleClicks; };
    QWidget* viewport = tree.view.viewport();
    const QRect text = tree.view.visualItemRect(tree.A1);
    const QPoint at(text.left() + 30, text.center().y());

    // Press and release are sent apart to show that the first release already counts the click,
    // before the view can know that a double click follows.
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    EXPECT_EQ(clicks, 1);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(tree.view.GetSelected(), tree.A1);

    // The next single click is a click again.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    // The view has to forget the earlier double click by now, or this release would be swallowed
    // as well.
    EXPECT_EQ(clicks, 2);
}

TEST(TExTreeView, ChangingCanVetoASelection)
{
    SmallTree tree(TCheckMode::cmNoGray);
    tree.view.resize(260, 160);
    ASSERT_TRUE(showActive(tree.view));
    tree.view.SetSelected(tree.R);
    // Setting allow to false refuses the change, here for B and no other node. The same veto holds
    // for a mouse click and for SetSelected in code, and R stays selected both times.
    tree.view.OnChanging = [&](TExCustomTreeView*, TExTreeNode* node, bool& allow) { allow = node != tree.B; };
    const QRect text = tree.view.visualItemRect(tree.B);
    QTest::mouseClick(tree.view.viewport(), Qt::LeftButton, {}, QPoint(text.left() + 30, text.center().y()));
    EXPECT_EQ(tree.view.GetSelected(), tree.R);
    tree.view.SetSelected(tree.B);
    EXPECT_EQ(tree.view.GetSelected(), tree.R);
    tree.view.SetSelected(tree.A);
    EXPECT_EQ(tree.view.GetSelected(), tree.A);
}

TEST(TExTreeView, XPLookShowsTheHoverPictureUnderThePointer)
{
    SmallTree tree(TCheckMode::cmFullAutoGray);
    tree.view.SetUIStyle(TUIStyle::usXP);
    tree.view.resize(260, 160);
    ASSERT_TRUE(showActive(tree.view));
    QWidget* viewport = tree.view.viewport();
    QTest::mouseMove(viewport, tree.view.CheckBoxRect(tree.A2).center());
    EXPECT_EQ(tree.view.HoverNode(), tree.A2);
    // Under the pointer the XP look takes the picture three places further on: 1 + 3 = 4 while
    // unchecked, 3 + 3 = 6 once checked, and plain 3 after the pointer leaves. Hovering doesn't
    // change the check state itself.
    EXPECT_EQ(tree.A2->StateIndex(), 4);
    EXPECT_EQ(tree.A2->GetCheckState(), 1);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, tree.view.CheckBoxRect(tree.A2).center());
    EXPECT_EQ(tree.A2->StateIndex(), 6);
    EXPECT_EQ(tree.states(), QStringLiteral("22131"));
    const QRect text = tree.view.visualItemRect(tree.B);
    QTest::mouseMove(viewport, QPoint(text.left() + 40, text.center().y()));
    // The hover node follows the boxes and not the rows: the pointer is on B's text, so there is
    // none.
    EXPECT_EQ(tree.view.HoverNode(), nullptr);
    EXPECT_EQ(tree.A2->StateIndex(), 3);
    saveShot(tree.view, QStringLiteral("kit_extreeview_xp"));
}

TEST(TExTreeView, NodesAreFoundByAbsoluteIndexAndErrorsCarryTheirTexts)
{
    SmallTree tree(TCheckMode::cmNoGray);
    const QList<TExTreeNode*> order = tree.all();
    // The indexes jump forward and back and repeat, so a lookup that leaned wrongly on the one
    // before would show.
    for (int i : { 4, 1, 3, 0, 2, 4, 0 })
        EXPECT_EQ(tree.view.Items().GetNodeFromIndex(i), order[i]) << i;
    EXPECT_EQ(tree.view.Items().GetNodeFromIndex(5), nullptr);
    EXPECT_EQ(tree.view.Items().GetCount(), 5);

    // Runs the work and returns the text of the tree's own error, or an empty string if nothing
    // was thrown. Other exceptions pass through and fail the test.
    const auto message = [](const std::function<void()>& work) {
        try {
            work();
        } catch (const ETreeViewError& error) {
            return error.userMessage();
        }
        return QString();
    };
    EXPECT_EQ(message([&] { tree.view.Items().GetNodeFromIndex(-1); }), QStringLiteral("Invalid index"));
    EXPECT_EQ(message([&] { tree.A->Item(2); }), QStringLiteral("List index out of bounds (2)"));
    EXPECT_EQ(
        message([&] { tree.view.Subselect(tree.B); }), QStringLiteral("Multiselect mode must be on for this feature"));
    TExTreeView other;
    EXPECT_EQ(message([&] { other.Items().AddChild(tree.A, QStringLiteral("x")); }),
        QStringLiteral("Unable to insert an item"));
}

TEST(TExTreeView, DeletingABranchAnnouncesEachNode)
{
    SmallTree tree(TCheckMode::cmNoGray);
    QStringList gone;
    // The handler reads the node's text, so a node must still be whole when it is announced.
    tree.view.OnDeletion = [&](TExCustomTreeView*, TExTreeNode* node) { gone << node->Text(); };
    tree.view.Items().Delete(tree.A);
    // Children go before their parent and the last child first: A2, A1, then A.
    EXPECT_EQ(gone, QStringList({ "计量汇总表", "中间计量表", "计量报表" }));
    EXPECT_EQ(tree.view.Items().GetCount(), 2);
    EXPECT_EQ(tree.R->GetFirstChild(), tree.B);
}

TEST(TExTreeView, MultiSelectionByCtrlAndShiftKeepsThePrimaryFirst)
{
    SmallTree tree(TCheckMode::cmNoGray);
    tree.view.SetMultiSelect(true);
    tree.view.SetMultiSelectStyle(msControlSelect | msShiftSelect);
    const auto selected = [&] {
        QStringList names;
        for (int i = 0; i < tree.view.SelectionCount(); ++i)
            names << tree.view.Selection(i)->Text();
        return names;
    };
    tree.view.Select(tree.A1);
    tree.view.Select(tree.B, Qt::ControlModifier);
    // The node added last becomes the primary one and moves to the front.
    EXPECT_EQ(selected(), QStringList({ "支付报表", "中间计量表" }));
    // Ctrl on a selected node removes it.
    tree.view.Select(tree.B, Qt::ControlModifier);
    EXPECT_EQ(selected(), QStringList({ "中间计量表" }));
    // Shift selects the range from the anchor (the primary) to the clicked node.
    tree.view.Select(tree.B, Qt::ShiftModifier);
    EXPECT_EQ(selected(), QStringList({ "支付报表", "中间计量表", "计量汇总表" }));
    tree.view.Select(tree.R, Qt::ShiftModifier);
    // The anchor is still A1 although B had become the primary node. The range R, A, A1 replaces
    // the old one, so A2 and B drop out, and the clicked R comes first.
    EXPECT_EQ(selected(), QStringList({ "报表", "中间计量表", "计量报表" }));
    EXPECT_TRUE(tree.A->isSelected());
    EXPECT_FALSE(tree.B->isSelected());

    // A plain click on a selected node makes it the primary one.
    tree.view.Select(tree.A);
    EXPECT_EQ(selected(), QStringList({ "计量报表", "报表", "中间计量表" }));
    // Deleting the selected branch selects the next free sibling.
    tree.view.Select(QList<TExTreeNode*> { tree.A });
    tree.view.Items().Delete(tree.A);
    EXPECT_EQ(selected(), QStringList({ "支付报表" }));
    tree.view.SetMultiSelectStyle(msControlSelect | msSiblingOnly);
    // R is not a sibling of the selected B, so with msSiblingOnly the call leaves the selection
    // alone and raises no error.
    tree.view.Subselect(tree.R, true);
    EXPECT_EQ(selected(), QStringList({ "支付报表" }));
}

TEST(TExTreeView, LooksOfTheCheckBoxes)
{
    for (TUIStyle style : { TUIStyle::us3D, TUIStyle::usFlat, TUIStyle::usXP }) {
        // These states show each kind in one picture: R grayed, A and A2 checked, A1 unchecked and
        // B without a box.
        SmallTree tree(TCheckMode::cmFullAutoGray, "23130");
        tree.view.SetUIStyle(style);
        const int size = style == TUIStyle::us3D ? 12 : 11;
        ASSERT_EQ(tree.view.StateImages().size(), 7);
        EXPECT_EQ(tree.view.StateImages()[3].width(), size);
        // The three states draw three different pictures.
        const QImage unchecked = tree.view.StateImages()[1].toImage();
        EXPECT_NE(unchecked, tree.view.StateImages()[2].toImage());
        EXPECT_NE(unchecked, tree.view.StateImages()[3].toImage());
        tree.view.resize(240, 130);
        const QImage image = picture(tree.view);
        // Indexed by the enum's value, so the names must keep the order of TUIStyle.
        const QString names[] = { QStringLiteral("3d"), QStringLiteral("flat"), QStringLiteral("xp") };
        saveShot(image, QStringLiteral("kit_extreeview_look_") + names[int(style)]);
    }
}

namespace
{

// How many pixels of a rectangle of an image are near a colour.
int pixelsNear(const QImage& image, const QRect& rect, QColor colour)
{
    // Near means less than 40 off in red, green and blue each, which lets in slightly blended
    // edges: for red, (216, 39, 39) counts and (215, 0, 0) does not. The rectangle has to lie
    // inside the image, because Qt answers a position outside with an invalid colour whose parts
    // read 0, and that would count as black.
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40
                && std::abs(c.blue() - colour.blue()) < 40)
                ++count;
        }
    return count;
}

QString stageName(TCustomDrawStage stage)
{
    return stage == TCustomDrawStage::cdPrePaint ? QStringLiteral("pre") : QStringLiteral("post");
}

// A node of a class of the caller's.
class TaggedNode : public TExTreeNode
{
public:
    QString tag = QStringLiteral("tagged");
};

// A press, moves and a release on a widget, as the pointer does them.
void mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    // The left button is named in moves too; buttons is the state after the event, so a release
    // passes NoButton. The event goes straight to the widget and is handled before the call
    // returns.
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

TEST(TExTreeView, CustomDrawingOfItemsChangesTheirLookOrLeavesThemToTheHandler)
{
    SmallTree tree(TCheckMode::cmNoGray);
    tree.view.resize(260, 160);
    ASSERT_TRUE(showActive(tree.view));
    QStringList drawn;
    tree.view.OnCustomDrawItem = [&](TExCustomTreeView* sender, TExTreeNode* node, int, bool& defaultDraw) {
        drawn << node->Text();
        // In a lambda a failed ASSERT ends just this call, not the test; it also needs the lambda
        // to return void.
        ASSERT_NE(sender->Canvas(), nullptr);
        if (node == tree.A1)
            sender->Canvas()->setPen(QColor(Qt::red)); // the text colour of the default drawing
        if (node == tree.B) {
            defaultDraw = false; // the handler draws the item: a blue bar
            sender->Canvas()->fillRect(sender->visualItemRect(node), QColor(Qt::blue));
        }
    };
    EXPECT_TRUE(tree.view.IsCustomDrawn());
    const QImage image = picture(tree.view).convertToFormat(QImage::Format_RGB32);
    // The picture covers the whole view with its frame, but row rectangles are relative to the
    // viewport, so they are shifted by the viewport's place before pixels are counted.
    const QPoint offset = tree.view.viewport()->mapTo(&tree.view, QPoint());
    const auto rowOf = [&](TExTreeNode* node) { return tree.view.visualItemRect(node).translated(offset); };
    EXPECT_EQ(drawn.size(), 5) << drawn.join(u',').toStdString();
    EXPECT_GT(pixelsNear(image, rowOf(tree.A1), Qt::red), 5) << "A1's text is red";
    EXPECT_EQ(pixelsNear(image, rowOf(tree.A2), Qt::red), 0);
    EXPECT_GT(pixelsNear(image, rowOf(tree.B), Qt::blue), rowOf(tree.B).width() * 5) << "B is the handler's";
    EXPECT_EQ(pixelsNear(image, rowOf(tree.B), Qt::black), 0) << "no default text on B";
    saveShot(tree.view, QStringLiteral("kit_extreeview_custom_draw"));
    EXPECT_EQ(tree.view.Canvas(), nullptr) << "no canvas outside drawing";

    // Without events the tree draws as before and says it is not custom drawn.
    tree.view.OnCustomDrawItem = nullptr;
    EXPECT_FALSE(tree.view.IsCustomDrawn());
}

TEST(TExTreeView, AdvancedCustomDrawingRunsItsStagesAroundTheDefaultDrawing)
{
    // All checked, so that A1's box has a black mark to look for and its absence on A2 means
    // something.
    SmallTree tree(TCheckMode::cmNoGray, "33333");
    tree.view.resize(260, 160);
    ASSERT_TRUE(showActive(tree.view));
    QStringList stages;
    // rect is the viewport's area: the square takes its last ten columns, right() - 9 to right(),
    // and ten rows, which makes the 100 green pixels counted below. If items were painted after
    // it, some of those could be lost.
    tree.view.OnAdvancedCustomDraw = [&](TExCustomTreeView* sender, const QRect& rect, TCustomDrawStage stage, bool&) {
        stages << QStringLiteral("view-") + stageName(stage);
        if (stage == TCustomDrawStage::cdPostPaint)
            sender->Canvas()->fillRect(QRect(rect.right() - 9, rect.top(), 10, 10), QColor(Qt::green));
    };
    tree.view.OnAdvancedCustomDrawItem
        = [&](TExCustomTreeView*, TExTreeNode* node, int, TCustomDrawStage stage, bool& paintImages, bool&) {
              if (node == tree.A)
                  stages << QStringLiteral("A-") + stageName(stage);
              if (node == tree.A2)
                  paintImages = false; // no check box on A2
          };
    const QImage image = picture(tree.view).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(stages, QStringList({ "view-pre", "A-pre", "A-post", "view-post" }));
    const QPoint offset = tree.view.viewport()->mapTo(&tree.view, QPoint());
    const QRect viewport = tree.view.viewport()->rect().translated(offset);
    EXPECT_EQ(pixelsNear(image, QRect(viewport.right() - 9, viewport.top(), 10, 10), Qt::green), 100)
        << "drawn after the items";
    const QRect a1Box = tree.view.CheckBoxRect(tree.A1).translated(offset);
    const QRect a2Box = tree.view.CheckBoxRect(tree.A2).translated(offset);
    EXPECT_GT(pixelsNear(image, a1Box, Qt::black), 5) << "A1's check mark";
    EXPECT_EQ(pixelsNear(image, a2Box, Qt::black), 0) << "A2 drawn without its images";

    // defaultDraw false before the whole drawing leaves the items out.
    stages.clear();
    // OnCustomDraw can switch off the drawing of the items, yet both stages of the view still run.
    tree.view.OnCustomDraw = [](TExCustomTreeView*, const QRect&, bool& defaultDraw) { defaultDraw = false; };
    picture(tree.view);
    EXPECT_EQ(stages, QStringList({ "view-pre", "view-post" }));
}

TEST(TExTreeView, NodesAreMadeOfTheClassOnCreateNodeClassGives)
{
    TExTreeView view;
    TExTreeNode* plain = view.Items().AddChild(nullptr, QStringLiteral("普通"));
    EXPECT_EQ(dynamic_cast<TaggedNode*>(plain), nullptr);
    TExCustomTreeView* asked = nullptr;
    view.OnCreateNodeClass = [&](TExCustomTreeView* sender, TExCustomTreeView::TExTreeNodeClass& nodeClass) {
        asked = sender;
        // The factory gives a bare node; the tree then fills in text and parent, as the checks
        // below show.
        nodeClass = [] { return new TaggedNode; };
    };
    TExTreeNode* node = view.Items().AddChildObject(plain, QStringLiteral("子节点"), QVariant(7));
    auto* tagged = dynamic_cast<TaggedNode*>(node);
    ASSERT_NE(tagged, nullptr);
    EXPECT_EQ(asked, &view);
    EXPECT_EQ(tagged->tag, QStringLiteral("tagged"));
    EXPECT_EQ(node->Text(), QStringLiteral("子节点"));
    EXPECT_EQ(node->Parent(), plain);
    // A handler that gives no class leaves the default one.
    view.OnCreateNodeClass
        = [](TExCustomTreeView*, TExCustomTreeView::TExTreeNodeClass& nodeClass) { nodeClass = nullptr; };
    EXPECT_NE(view.Items().AddChild(nullptr, QStringLiteral("又一个")), nullptr);
}

TEST(TExTreeView, DraggingANodeAsksTheTargetAndDropsWhereItAccepts)
{
    // The window has to be declared before the trees. Locals are destroyed in reverse order, so
    // the two views leave their parent before it goes; the other way round the window would delete
    // child widgets that live on the stack.
    QWidget window;
    window.resize(560, 200);
    SmallTree from(TCheckMode::cmNoGray);
    SmallTree to(TCheckMode::cmNoGray);
    from.view.setParent(&window);
    to.view.setParent(&window);
    from.view.setGeometry(0, 0, 260, 180);
    to.view.setGeometry(290, 0, 260, 180);
    ASSERT_TRUE(showActive(window));
    from.view.SetDragMode(TDragMode::dmAutomatic);
    QStringList events;
    from.view.OnStartDrag
        = [&](TExCustomTreeView* sender) { events << QStringLiteral("start ") + sender->GetSelected()->Text(); };
    bool accept = true;
    to.view.OnDragOver = [&](TExCustomTreeView* sender, QObject* source, int x, int y, bool& accepted) {
        // Each move may ask again, so a run of questions is stored as one entry and the list
        // doesn't depend on the number of moves.
        if (events.isEmpty() || !events.last().startsWith(u"over"))
            events << QStringLiteral("over %1 from %2")
                          .arg(sender->GetNodeAt(QPoint(x, y))->Text(),
                              source == &from.view ? QStringLiteral("from") : QStringLiteral("?"));
        // The answer is read through a reference, so one handler serves the accepting and the
        // refusing round.
        accepted = accept;
    };
    to.view.OnDragDrop = [&](TExCustomTreeView* sender, QObject* source, int x, int y) {
        events << QStringLiteral("drop on %1").arg(sender->GetNodeAt(QPoint(x, y))->Text());
        EXPECT_EQ(source, &from.view);
    };
    from.view.OnEndDrag = [&](TExCustomTreeView*, QObject* target, int, int) {
        events << (target == &to.view ? QStringLiteral("end on to") : QStringLiteral("end nowhere"));
    };
    QWidget* source = from.view.viewport();
    const QPoint a1 = from.view.visualItemRect(from.A1).center() + QPoint(20, 0);
    // The pointer over B of the other tree, in the source's coordinates.
    const QPoint target = source->mapFromGlobal(to.view.viewport()->mapToGlobal(to.view.visualItemRect(to.B).center()));

    mouse(source, QEvent::MouseButtonPress, a1, Qt::LeftButton);
    EXPECT_FALSE(from.view.Dragging()) << "a press alone starts no drag";
    // The 30 pixels make this a drag and not an unsteady click. The press has already selected A1,
    // which is why OnStartDrag finds it in GetSelected().
    mouse(source, QEvent::MouseMove, a1 + QPoint(30, 0), Qt::LeftButton);
    EXPECT_TRUE(from.view.Dragging());
    // Sent to the source although the pointer is over the other tree: a widget that got the press
    // receives the moves until the release.
    mouse(source, QEvent::MouseMove, target, Qt::LeftButton);
    mouse(source, QEvent::MouseButtonRelease, target, Qt::NoButton);
    EXPECT_FALSE(from.view.Dragging());
    EXPECT_EQ(events, QStringList({ "start 中间计量表", "over 支付报表 from from", "drop on 支付报表", "end on to" }));

    // A target that refuses gets no drop, and the drag ends nowhere.
    events.clear();
    accept = false;
    mouse(source, QEvent::MouseButtonPress, a1, Qt::LeftButton);
    mouse(source, QEvent::MouseMove, a1 + QPoint(30, 0), Qt::LeftButton);
    mouse(source, QEvent::MouseMove, target, Qt::LeftButton);
    mouse(source, QEvent::MouseButtonRelease, target, Qt::NoButton);
    EXPECT_EQ(events, QStringList({ "start 中间计量表", "over 支付报表 from from", "end nowhere" }));

    // A manual drag mode starts nothing on its own; BeginDrag and EndDrag do.
    events.clear();
    from.view.SetDragMode(TDragMode::dmManual);
    mouse(source, QEvent::MouseButtonPress, a1, Qt::LeftButton);
    mouse(source, QEvent::MouseMove, a1 + QPoint(30, 0), Qt::LeftButton);
    mouse(source, QEvent::MouseButtonRelease, a1 + QPoint(30, 0), Qt::NoButton);
    EXPECT_TRUE(events.isEmpty()) << events.join(u',').toStdString();
    // Starts at once, with no press or move; A1 is still selected from before and is named in the
    // event.
    from.view.BeginDrag(true);
    EXPECT_TRUE(from.view.Dragging());
    // false ends the drag without a drop, so the target reported is not the other tree.
    from.view.EndDrag(false);
    EXPECT_EQ(events, QStringList({ "start 中间计量表", "end nowhere" }));
}

TEST(TExTreeView, DockingTheControlStartsAndEndsADock)
{
    QWidget window;
    window.resize(400, 200);
    SmallTree tree(TCheckMode::cmNoGray);
    tree.view.setParent(&window);
    tree.view.setGeometry(0, 0, 260, 180);
    ASSERT_TRUE(showActive(window));
    tree.view.SetDragMode(TDragMode::dmAutomatic);
    tree.view.SetDragKind(TDragKind::dkDock);
    QStringList events;
    // Set to show that it stays silent: a drag of kind dkDock reports through the dock events
    // instead.
    tree.view.OnStartDrag = [&](TExCustomTreeView*) { events << QStringLiteral("start drag"); };
    tree.view.OnStartDock = [&](TExCustomTreeView* sender) {
        EXPECT_EQ(sender, &tree.view);
        events << QStringLiteral("start dock");
    };
    QObject* dockedOn = nullptr;
    QPoint dockedAt;
    tree.view.OnEndDock = [&](TExCustomTreeView*, QObject* target, int x, int y) {
        events << QStringLiteral("end dock");
        dockedOn = target;
        dockedAt = QPoint(x, y);
    };
    QWidget* viewport = tree.view.viewport();
    const QPoint a = tree.view.visualItemRect(tree.A).center() + QPoint(20, 0);
    // The tree ends at x = 260, so 330 lies on bare window. The point is turned into the
    // viewport's coordinates because the events are sent there.
    const QPoint outside = viewport->mapFromGlobal(window.mapToGlobal(QPoint(330, 100)));
    mouse(viewport, QEvent::MouseButtonPress, a, Qt::LeftButton);
    mouse(viewport, QEvent::MouseMove, a + QPoint(30, 0), Qt::LeftButton);
    mouse(viewport, QEvent::MouseMove, outside, Qt::LeftButton);
    mouse(viewport, QEvent::MouseButtonRelease, outside, Qt::NoButton);
    EXPECT_EQ(events, QStringList({ "start dock", "end dock" }));
    EXPECT_EQ(dockedOn, &window) << "the site under the pointer";
    // The dock position is given in the coordinates of the site, here the window, which is why the
    // point chosen above comes back.
    EXPECT_EQ(dockedAt, QPoint(330, 100));
}

TEST(TExTreeView, ContextPopupComesBeforeThePopupMenuAndCanKeepItAway)
{
    SmallTree tree(TCheckMode::cmNoGray);
    tree.view.resize(260, 160);
    ASSERT_TRUE(showActive(tree.view));
    tree.view.SetRightClickSelect(true);
    tree.view.SetSelected(tree.B);
    QMenu menu;
    menu.addAction(QStringLiteral("打印"));
    tree.view.SetPopupMenu(&menu);
    bool handled = true;
    QPoint asked;
    TExTreeNode* selectedThen = nullptr;
    tree.view.OnContextPopup = [&](TExCustomTreeView* sender, const QPoint& mousePos, bool& h) {
        asked = mousePos;
        selectedThen = sender->GetSelected();
        h = handled;
    };
    QWidget* viewport = tree.view.viewport();
    const QPoint onA2 = tree.view.visualItemRect(tree.A2).center();
    const auto rightClick = [&] {
        QTest::mousePress(viewport, Qt::RightButton, {}, onA2);
        // QTest's right press doesn't bring a context menu event with it, so it is sent by hand
        // between press and release.
        QContextMenuEvent event(QContextMenuEvent::Mouse, onA2, viewport->mapToGlobal(onA2));
        QApplication::sendEvent(viewport, &event);
        QTest::mouseRelease(viewport, Qt::RightButton, {}, onA2);
    };
    rightClick();
    EXPECT_EQ(asked, onA2);
    EXPECT_EQ(selectedThen, tree.A2) << "the right-clicked node stands for the selection";
    EXPECT_FALSE(menu.isVisible()) << "handled: no menu";
    // Taking A2 as the selection lasted for the popup alone; B is selected again after the
    // release.
    EXPECT_EQ(tree.view.GetSelected(), tree.B);

    handled = false;
    rightClick();
    // Reaching this line also shows that the menu was opened without waiting for it to close.
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
}
