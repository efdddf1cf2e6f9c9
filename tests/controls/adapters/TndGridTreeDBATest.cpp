#include "controls/adapters/TndGridTreeDBA.h"
#include "controls/grid/model/TSelection.h"
#include "tests/controls/adapters/AdapterTestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Shots.h"

#include <QImage>
#include <QSet>

namespace
{

// A tree table (ID, ParentID, NextSiblingID, Name, Qty) shown in a grid whose
// columns are ID, Name (the tree column, grid column 2) and Qty:
//   1 A        (row 1)
//     2 A1     (row 2)
//     3 A2     (row 3)
//       4 A2a  (row 4)
//   5 B        (row 5)
//   6 C        (row 6)
class GridTreeDBATest : public testing::Test
{
protected:
    GridTreeDBATest()
    {
        provider.columns = {
            { QStringLiteral("ID"), TndFieldType::Integer },
            { QStringLiteral("ParentID"), TndFieldType::Integer },
            { QStringLiteral("NextSiblingID"), TndFieldType::Integer },
            { QStringLiteral("Name"), TndFieldType::String, 40 },
            { QStringLiteral("Qty"), TndFieldType::Float },
        };
        dataSet.SetProvider(&provider);
        for (const auto& c : provider.columns) {
            TndField* field = dataSet.Fields().Add();
            field->SetFieldName(c.name);
            field->SetDataType(c.type);
            if (c.size > 0)
                field->SetDataSize(c.size);
        }
        provider.rows = {
            { 1, -1, 5, QStringLiteral("A"), 1 },
            { 2, 1, 3, QStringLiteral("A1"), 2 },
            { 3, 1, -1, QStringLiteral("A2"), 3 },
            { 4, 3, -1, QStringLiteral("A2a"), 4 },
            { 5, -1, 6, QStringLiteral("B"), 5 },
            { 6, -1, -1, QStringLiteral("C"), 6 },
        };
        dataSet.Open();
        view.SetDataSet(&dataSet);
        view.Open();
        dba.SetKeyFieldName(QStringLiteral("ID"));
        dba.SetParentFieldName(QStringLiteral("ParentID"));
        dba.SetNextSiblingFieldName(QStringLiteral("NextSiblingID"));
        dba.SetAutoExpand(true);
        for (const char* field : { "ID", "Name", "Qty" })
            dba.Columns().Add()->SetFieldName(QLatin1String(field));
        dba.Columns().GetItem(1)->SetWidth(160);
        dba.SetTreeCellCol(2);
        dba.SetGrid(shown.grid);
        dba.SetDataView(&view);
    }

    TndIDTree& tree() { return *dba.IDTree(); }
    // The names of the rows in grid order, hidden ones in brackets.
    QString rows()
    {
        QStringList list;
        TKXGrid& grid = *shown.grid;
        for (int r = grid.FixedRowCount(); r < grid.RowCount(); ++r) {
            const QString name = grid.Cells(2, r)->GetText();
            if (name.isEmpty())
                break;
            list << (grid.IsRowVisible(r) ? name : QLatin1Char('(') + name + QLatin1Char(')'));
        }
        return list.join(QLatin1Char(' '));
    }
    void select(int fromRow, int toRow, int col = 2)
    {
        shown.grid->Selection().SetBounds({ col, fromRow, col, toRow });
    }

    FakeProvider provider;
    TndDataSet dataSet { QStringLiteral("nddTree") };
    TndDataView view { QStringLiteral("ndvTree") };
    ShownGrid shown { 6, 5, QSize(480, 320) };
    TndGridTreeDBA dba;
};

TEST_F(GridTreeDBATest, ShowsOneRowPerNodeInFlatOrder)
{
    TKXGrid& grid = *shown.grid;
    EXPECT_EQ(rows(), QStringLiteral("A A1 A2 A2a B C"));
    EXPECT_EQ(grid.RowCount(), 1 + 6 + dba.ExtendRowCount());
    EXPECT_EQ(rowTexts(grid, 4), QStringLiteral("4|A2a|4"));
    EXPECT_EQ(&grid.GetCellClass(2, 3), &TndIDTreeCell::Class());
    EXPECT_EQ(&grid.GetCellClass(1, 3), &TKxProEditCell::Class());
    grid.Selection().SetCurrent({ 2, 4 });
    EXPECT_EQ(view.CurrentIndex(), 3);
    EXPECT_EQ(tree().SelectedIndex(), 3);
    saveShot(*shown.window(), QStringLiteral("adapters_tree_expanded"));
}

TEST_F(GridTreeDBATest, CollapsedBranchesAreHiddenRows)
{
    TKXGrid& grid = *shown.grid;
    grid.Selection().SetCurrent({ 2, 1 });
    shown.key(Qt::Key_Left);
    EXPECT_EQ(rows(), QStringLiteral("A (A1) (A2) (A2a) B C"));
    EXPECT_EQ(shown.current(), QPoint(2, 1)); // collapsing stays on the row
    shown.key(Qt::Key_Right);
    EXPECT_EQ(rows(), QStringLiteral("A A1 A2 A2a B C"));
    // A click on the box toggles the node; the box shows a plus then.
    grid.Selection().SetCurrent({ 2, 3 });
    const QRect cell = shown.cellRect(2, 3);
    const QPoint centre(cell.left() + 20 * 1 + 10, (cell.top() + cell.bottom() + 1) / 2);
    const auto blackAroundCentre = [&] {
        const QImage image = grid.viewport()->grab().toImage();
        int black = 0;
        for (int y = centre.y() - 5; y <= centre.y() + 5; ++y)
            for (int x = centre.x() - 5; x <= centre.x() + 5; ++x)
                black += image.pixelColor(x, y) == QColor(Qt::black) ? 1 : 0;
        return black;
    };
    const int minus = blackAroundCentre();
    shown.click(centre);
    EXPECT_EQ(rows(), QStringLiteral("A A1 A2 (A2a) B C"));
    EXPECT_GT(blackAroundCentre(), minus);
    EXPECT_GE(minus, 5);
    saveShot(*shown.window(), QStringLiteral("adapters_tree_collapsed"));
}

TEST_F(GridTreeDBATest, LeftOnALeafGoesToTheParentAndOneColumnLeft)
{
    TKXGrid& grid = *shown.grid;
    // A2a, a leaf, came with its Expanded flag set: Left clears it, which
    // counts as a change, and goes to the parent's row.
    grid.Selection().SetCurrent({ 2, 4 });
    shown.key(Qt::Key_Left);
    EXPECT_EQ(shown.current(), QPoint(2, 3));
    // On an expanded parent Left only collapses.
    shown.key(Qt::Key_Left);
    EXPECT_EQ(shown.current(), QPoint(2, 3));
    EXPECT_EQ(rows(), QStringLiteral("A A1 A2 (A2a) B C"));
    // A leaf whose flag is clear: the grid moves one column left as well.
    TndIDTree other;
    other.SetKeyFieldName(QStringLiteral("ID"));
    other.SetParentFieldName(QStringLiteral("ParentID"));
    other.SetNextSiblingFieldName(QStringLiteral("NextSiblingID"));
    other.SetDataView(&view);
    other.SetActive(true);
    dba.SetIDTree(&other);
    other.FindNode(1)->Expand();
    other.FindNode(3)->Expand();
    ASSERT_FALSE(other.FindNode(4)->Expanded());
    grid.Selection().SetCurrent({ 2, 4 });
    shown.key(Qt::Key_Left);
    EXPECT_EQ(shown.current(), QPoint(1, 3));
    dba.SetIDTree(nullptr);
}

TEST_F(GridTreeDBATest, ASelectedParentIsDeletedOnceWithItsChildren)
{
    select(1, 3); // A with A1 and A2
    shown.key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(rows(), QStringLiteral("B C"));
    EXPECT_EQ(view.RecordCount(), 2);
    EXPECT_EQ(tree().GetCount(), 2);
    EXPECT_EQ(shown.grid->RowCount(), 1 + 2 + dba.ExtendRowCount());
}

TEST_F(GridTreeDBATest, BeforeDeleteMayRefuse)
{
    int asked = 0;
    dba.OnBeforeDelete = [&asked](QObject*, bool& allow) {
        ++asked;
        allow = false;
    };
    select(5, 5);
    EXPECT_FALSE(dba.Delete());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(tree().GetCount(), 6);
}

// A tree that keeps some nodes from a delete, by ID.
class KeepingTree : public TndIDTree
{
public:
    QSet<int> kept;
    bool CanDelete(TndIDTreeNode* node) override { return node && !kept.contains(node->ID()); }
};

// What a delete of the selection takes goes whole or not at all: a node the
// tree keeps anywhere in a selected branch (the row itself, or a row below a
// selected one that would go along with it) keeps every row, whichever row
// is current; the adapter names the kept node, the deepest along the first
// kept path.
TEST_F(GridTreeDBATest, ANodeKeptAnywhereInTheSelectedBranchesKeepsEveryRow)
{
    KeepingTree keeping;
    dba.SetIDTree(&keeping);
    dba.SetKeyFieldName(QStringLiteral("ID"));
    dba.SetParentFieldName(QStringLiteral("ParentID"));
    dba.SetNextSiblingFieldName(QStringLiteral("NextSiblingID"));
    dba.SetAutoExpand(true);
    dba.SetDataView(&view);
    ASSERT_EQ(rows(), QStringLiteral("A A1 A2 A2a B C"));
    keeping.kept = { 3, 4 }; // A2 and its child A2a
    EXPECT_EQ(dba.KeptInBranch(keeping.FindNode(1)), keeping.FindNode(4)) << "the deepest kept node below A";
    EXPECT_EQ(dba.KeptInBranch(keeping.FindNode(5)), nullptr);

    const struct {
        const char* name;
        int current, corner; // rows
    } selections[] = {
        { "A over its kept grandchild", 1, 1 },
        { "B current, A2a above it kept", 5, 4 },
        { "A1 current, A2 below it kept", 2, 3 },
    };
    for (const auto& c : selections) {
        SCOPED_TRACE(c.name);
        shown.grid->Selection().SetCurrent({ 2, c.current });
        shown.grid->Selection().Extend({ 2, c.corner });
        shown.key(Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_FALSE(dba.Delete());
        EXPECT_EQ(rows(), QStringLiteral("A A1 A2 A2a B C"));
        EXPECT_EQ(view.RecordCount(), 6);
    }
    keeping.kept.clear();
    select(4, 5);
    EXPECT_TRUE(dba.Delete());
    EXPECT_EQ(rows(), QStringLiteral("A A1 A2 C"));
    dba.SetIDTree(nullptr);
}

TEST_F(GridTreeDBATest, LevelKeysActInTheTreeColumnOnly)
{
    TKXGrid& grid = *shown.grid;
    select(3, 3, 1); // A2 in the ID column
    shown.key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(tree().FindNode(3)->GetLevel(), 1);
    select(3, 4); // A2 and its child in the tree column
    shown.key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(tree().FindNode(3)->Parent()->ID(), 2);
    EXPECT_EQ(tree().FindNode(4)->GetLevel(), 3);
    EXPECT_EQ(shown.bounds(), (TGridRect { 2, 3, 3, 5 }));
    shown.key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(tree().FindNode(3)->Parent()->ID(), 1);
    // The links reach the records.
    EXPECT_EQ(view.Records(2)->ValueByName(QStringLiteral("ParentID"))->AsInteger(), 1);
    EXPECT_EQ(view.Records(1)->ValueByName(QStringLiteral("NextSiblingID"))->AsInteger(), 3);
    EXPECT_EQ(grid.Cells(2, 3)->GetText(), QStringLiteral("A2"));
}

TEST_F(GridTreeDBATest, MovesTakeBranchesAndRefuseShallowerOnes)
{
    select(4, 5); // A2a then B, a shallower branch
    EXPECT_FALSE(dba.CanUpMove());
    EXPECT_FALSE(dba.UpMove());
    select(5, 6); // B and C
    EXPECT_TRUE(dba.CanUpMove());
    int before = 0;
    QList<TKxMoveDirection> moved;
    dba.OnBeforeGridRowMove = [&before](QObject*, const QPoint&, int, TKxMoveDirection) { ++before; };
    dba.OnGridRowMoved = [&moved](QObject*, const QPoint&, int, TKxMoveDirection dir) { moved << dir; };
    shown.key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(rows(), QStringLiteral("B C A A1 A2 A2a"));
    EXPECT_EQ(shown.bounds(), (TGridRect { 2, 1, 3, 3 }));
    EXPECT_EQ(before, 1);
    EXPECT_EQ(moved, (QList<TKxMoveDirection> { TKxMoveDirection::zmdUp }));
    select(1, 2);
    EXPECT_FALSE(dba.UpMove());
    select(3, 3);
    shown.key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(rows(), QStringLiteral("B C A A1 A2 A2a"));
    dba.OnBeforeUpMove = [](QObject*, bool& allow) { allow = false; };
    select(2, 2);
    EXPECT_FALSE(dba.UpMove());
}

TEST_F(GridTreeDBATest, TypingIntoTheFirstEmptyRowAppendsASiblingOfTheLastNode)
{
    TKXGrid& grid = *shown.grid;
    grid.Cells(2, 7)->SetText(QString());
    EXPECT_EQ(tree().GetCount(), 6);
    grid.Selection().SetCurrent({ 2, 7 });
    shown.type(QStringLiteral("D"));
    shown.key(Qt::Key_Return);
    ASSERT_EQ(tree().GetCount(), 7);
    const TndIDTreeNode* added = tree().GetItem(6);
    EXPECT_EQ(added->Parent(), nullptr);
    EXPECT_EQ(added->GetPrevSibling()->ID(), 6);
    EXPECT_EQ(rows(), QStringLiteral("A A1 A2 A2a B C D"));
    // An edit of an existing node goes into its record.
    grid.Cells(3, 4)->SetText(QStringLiteral("9.5"));
    EXPECT_DOUBLE_EQ(tree().FindNode(4)->GetRecord()->ValueByName(QStringLiteral("Qty"))->AsFloat(), 9.5);
}

TEST_F(GridTreeDBATest, InsertAddsASiblingAfterTheCurrentNode)
{
    select(2, 2);
    shown.key(Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_EQ(tree().GetCount(), 7);
    const TndIDTreeNode* added = tree().GetItem(2);
    EXPECT_EQ(added->Parent()->ID(), 1);
    EXPECT_EQ(added->GetPrevSibling()->ID(), 2);
    EXPECT_EQ(shown.grid->GetCurRow(), 3);
    EXPECT_EQ(shown.grid->Cells(2, 4)->GetText(), QStringLiteral("A2"));
    // The next command acts on the new row, not on the one it came from.
    EXPECT_EQ(tree().GetSelected(), added);
    EXPECT_EQ(dba.DataView()->Current(), added->GetRecord());
}

// Every insert asks first, with the current row's node selected, even where
// the grid takes no row (so the grid can say why); a refusal adds nothing.
TEST_F(GridTreeDBATest, BeforeInsertIsAskedForTheCurrentRowAndMayRefuse)
{
    QList<int> askedAt;
    bool allow = false;
    dba.OnBeforeInsert = [&](QObject*, bool& a) {
        askedAt << (tree().GetSelected() ? tree().GetSelected()->ID() : -1);
        a = allow;
    };
    select(3, 3);
    shown.key(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(tree().GetCount(), 6);
    TndGridDBAOptions options = dba.Options();
    dba.SetOptions(options & ~TndGridDBAOptions(TndGridDBAOption::aoAllowInsert));
    allow = true;
    EXPECT_FALSE(dba.Insert());
    EXPECT_EQ(tree().GetCount(), 6);
    dba.SetOptions(options);
    EXPECT_TRUE(dba.Insert());
    EXPECT_EQ(tree().GetCount(), 7);
    EXPECT_EQ(askedAt, (QList<int> { 3, 3, 3 }));
}

TEST_F(GridTreeDBATest, AnotherTreeRebuildsTheRows)
{
    TndIDTree other;
    other.SetKeyFieldName(QStringLiteral("ID"));
    other.SetParentFieldName(QStringLiteral("ParentID"));
    other.SetNextSiblingFieldName(QStringLiteral("NextSiblingID"));
    other.SetDataView(&view);
    other.SetActive(true);
    dba.SetIDTree(&other);
    // Built without AutoExpand: only the top level shows.
    EXPECT_EQ(rows(), QStringLiteral("A (A1) (A2) (A2a) B C"));
    dba.SetIDTree(nullptr);
    EXPECT_EQ(dba.DataView(), nullptr);
}

} // namespace
