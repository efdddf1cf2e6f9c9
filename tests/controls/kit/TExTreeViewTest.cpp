#include "controls/kit/tree/TExTreeView.h"
#include "tests/controls/kit/KitTestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Shots.h"

#include <gtest/gtest.h>

namespace
{

// R ─┬─ A ─┬─ A1
//    │     └─ A2
//    └─ B
struct SmallTree {
    TExTreeView view;
    TExTreeNode* R;
    TExTreeNode* A;
    TExTreeNode* A1;
    TExTreeNode* A2;
    TExTreeNode* B;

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
    QList<TExTreeNode*> all() const { return { R, A, A1, A2, B }; }
    void set(const char* states)
    {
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
        QList<int> clicks; // positions in R A A1 A2 B
        const char* after;
    };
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
    tree.view.SetIsRecurCheck(false);
    tree.view.ClickCheckBox(tree.A);
    EXPECT_EQ(tree.states(), QStringLiteral("13111"));
}

TEST(TExTreeView, CheckedLeafCountCountsCheckedLeavesOnly)
{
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

    QWidget* viewport = tree.view.viewport();
    const QPoint box = tree.view.CheckBoxRect(tree.A1).center();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, box);
    EXPECT_EQ(tree.states(), QStringLiteral("33311"));
    EXPECT_EQ(tree.view.GetSelected(), tree.B);
    EXPECT_EQ(changes, 0);
    saveShot(tree.view, QStringLiteral("kit_extreeview_flat_nogray"));

    // The second press of a double click (it arrives as the double click)
    // toggles again: a double click leaves the box as it was.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, box);
    EXPECT_EQ(tree.states(), QStringLiteral("11111"));
    EXPECT_EQ(tree.view.GetSelected(), tree.B);

    // A press on the text selects the node.
    const QRect text = tree.view.visualItemRect(tree.A2);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(text.left() + 30, text.center().y()));
    EXPECT_EQ(tree.view.GetSelected(), tree.A2);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(tree.states(), QStringLiteral("11111"));
}

TEST(TExTreeView, ChangingCanVetoASelection)
{
    SmallTree tree(TCheckMode::cmNoGray);
    tree.view.resize(260, 160);
    ASSERT_TRUE(showActive(tree.view));
    tree.view.SetSelected(tree.R);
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
    EXPECT_EQ(tree.A2->StateIndex(), 4);
    EXPECT_EQ(tree.A2->GetCheckState(), 1);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, tree.view.CheckBoxRect(tree.A2).center());
    EXPECT_EQ(tree.A2->StateIndex(), 6);
    EXPECT_EQ(tree.states(), QStringLiteral("22131"));
    const QRect text = tree.view.visualItemRect(tree.B);
    QTest::mouseMove(viewport, QPoint(text.left() + 40, text.center().y()));
    EXPECT_EQ(tree.view.HoverNode(), nullptr);
    EXPECT_EQ(tree.A2->StateIndex(), 3);
    saveShot(tree.view, QStringLiteral("kit_extreeview_xp"));
}

TEST(TExTreeView, NodesAreFoundByAbsoluteIndexAndErrorsCarryTheirTexts)
{
    SmallTree tree(TCheckMode::cmNoGray);
    const QList<TExTreeNode*> order = tree.all();
    for (int i : { 4, 1, 3, 0, 2, 4, 0 })
        EXPECT_EQ(tree.view.Items().GetNodeFromIndex(i), order[i]) << i;
    EXPECT_EQ(tree.view.Items().GetNodeFromIndex(5), nullptr);
    EXPECT_EQ(tree.view.Items().GetCount(), 5);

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
    tree.view.OnDeletion = [&](TExCustomTreeView*, TExTreeNode* node) { gone << node->Text(); };
    tree.view.Items().Delete(tree.A);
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
    EXPECT_EQ(selected(), QStringList({ "支付报表", "中间计量表" }));
    // Ctrl on a selected node removes it.
    tree.view.Select(tree.B, Qt::ControlModifier);
    EXPECT_EQ(selected(), QStringList({ "中间计量表" }));
    // Shift selects the range from the anchor (the primary) to the clicked node.
    tree.view.Select(tree.B, Qt::ShiftModifier);
    EXPECT_EQ(selected(), QStringList({ "支付报表", "中间计量表", "计量汇总表" }));
    tree.view.Select(tree.R, Qt::ShiftModifier);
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
    tree.view.Subselect(tree.R, true);
    EXPECT_EQ(selected(), QStringList({ "支付报表" }));
}

TEST(TExTreeView, LooksOfTheCheckBoxes)
{
    for (TUIStyle style : { TUIStyle::us3D, TUIStyle::usFlat, TUIStyle::usXP }) {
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
        const QString names[] = { QStringLiteral("3d"), QStringLiteral("flat"), QStringLiteral("xp") };
        saveShot(image, QStringLiteral("kit_extreeview_look_") + names[int(style)]);
    }
}
