#include "controls/adapters/TKxGridTreeDBA.h"
#include "controls/grid/model/TSelection.h"
#include "dataset/recordset/TRecordField.h"
#include "tests/controls/adapters/AdapterTestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Shots.h"

namespace
{

// A tree in a record set held in memory, shown with the columns ID and Name
// (the tree column, grid column 2):
//   1 A
//     2 A1
//     3 A2
//       4 A2a
//   5 B
class KxGridTreeDBATest : public testing::Test
{
protected:
    KxGridTreeDBATest()
    {
        nodes.AddFieldDef(QStringLiteral("ID"), TndFieldType::Integer);
        nodes.AddFieldDef(QStringLiteral("ParentID"), TndFieldType::Integer);
        nodes.AddFieldDef(QStringLiteral("NextSiblingID"), TndFieldType::Integer);
        nodes.AddFieldDef(QStringLiteral("Name"), TndFieldType::WideString, 20);
        nodes.AddFieldDef(QStringLiteral("Qty"), TndFieldType::Float);
        nodes.SetIndexFieldNames(QStringLiteral("ID"));
        // New records take the next free ID.
        nodes.OnNewRecord = [this](TRecordSet& set) { set.FieldByName(QStringLiteral("ID")).SetAsInteger(++lastID); };
        nodes.Open();
        for (const QVariantList& row : std::vector<QVariantList> { { 1, -1, 5, QStringLiteral("A") },
                 { 2, 1, 3, QStringLiteral("A1") }, { 3, 1, -1, QStringLiteral("A2") },
                 { 4, 3, -1, QStringLiteral("A2a") }, { 5, -1, -1, QStringLiteral("B") } }) {
            nodes.Append();
            for (int i = 0; i < row.size(); ++i)
                nodes.Fields(i)->SetAsVariant(row[i]);
            nodes.Post();
        }
        lastID = 5;
        nodes.First();
        dba.SetKeyFieldName(QStringLiteral("ID"));
        dba.SetParentFieldName(QStringLiteral("ParentID"));
        dba.SetNextSiblingFieldName(QStringLiteral("NextSiblingID"));
        for (const char* field : { "ID", "Name", "Qty" })
            dba.Columns().Add()->SetFieldName(QLatin1String(field));
        dba.SetTreeCellCol(2);
        dba.SetGrid(shown.grid);
        dba.SetDataSet(&nodes);
    }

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

    int lastID = 0;
    TRecordSet nodes { QStringLiteral("nodes") };
    ShownGrid shown { 6, 5, QSize(480, 300) };
    TKxGridTreeDBA dba;
};

TEST_F(KxGridTreeDBATest, ShowsTheTreeAndFollowsTheCursorIntoCollapsedBranches)
{
    EXPECT_EQ(rows(), QStringLiteral("A (A1) (A2) (A2a) B"));
    // The cursor moves to A2a: its branch opens and its row becomes current.
    ASSERT_TRUE(nodes.Locate(QStringLiteral("ID"), 4));
    EXPECT_EQ(shown.grid->GetCurRow(), 4);
    EXPECT_TRUE(shown.grid->IsRowVisible(4));
    EXPECT_TRUE(dba.IDTree()->FindNode(3)->GetExpanded());
    // Reading the rows did not move the cursor.
    shown.grid->viewport()->grab();
    EXPECT_EQ(nodes.FieldByName(QStringLiteral("ID")).AsInteger(), 4);
    saveShot(*shown.window(), QStringLiteral("adapters_kx_tree"));
}

// The tree cell over a record set answers the keys and the box as the one
// over a data view: Right expands, Left collapses or goes to the parent,
// a press on the box toggles the node.
TEST_F(KxGridTreeDBATest, LeftAndRightCollapseAndExpandAndTheBoxToggles)
{
    TKXGrid& grid = *shown.grid;
    grid.Selection().SetCurrent({ 2, 1 });
    shown.key(Qt::Key_Right);
    EXPECT_EQ(rows(), QStringLiteral("A A1 A2 (A2a) B"));
    shown.key(Qt::Key_Left);
    EXPECT_EQ(rows(), QStringLiteral("A (A1) (A2) (A2a) B"));
    EXPECT_EQ(shown.current(), QPoint(2, 1)); // collapsing stays on the row
    shown.key(Qt::Key_Right);
    // On a leaf Left goes to the parent's row.
    grid.Selection().SetCurrent({ 2, 2 });
    shown.key(Qt::Key_Left);
    EXPECT_EQ(shown.current().y(), 1);
    // A press on A2's box, one level in, opens its branch.
    const QRect cell = shown.cellRect(2, 3);
    shown.click(QPoint(cell.left() + 20 * 1 + 10, (cell.top() + cell.bottom() + 1) / 2));
    EXPECT_EQ(rows(), QStringLiteral("A A1 A2 A2a B"));
    // Beside the box a press does not toggle.
    shown.click(QPoint(cell.left() + 20 * 1 + 2, (cell.top() + cell.bottom() + 1) / 2));
    EXPECT_EQ(rows(), QStringLiteral("A A1 A2 A2a B"));
}

TEST_F(KxGridTreeDBATest, TypingIntoTheFirstEmptyRowAppendsASiblingOnlyForAText)
{
    TKXGrid& grid = *shown.grid;
    grid.Cells(2, 6)->SetText(QString());
    EXPECT_EQ(nodes.RecordCount(), 5);
    grid.Cells(2, 6)->SetText(QStringLiteral("C"));
    ASSERT_EQ(nodes.RecordCount(), 6);
    const TKxIDTreeNode* added = dba.IDTree()->GetItem(5);
    EXPECT_EQ(added->Parent(), nullptr);
    EXPECT_EQ(added->GetPrevSibling()->ID(), 5);
    EXPECT_EQ(grid.GetCurRow(), 6);
    EXPECT_EQ(grid.Cells(2, 6)->GetText(), QStringLiteral("C"));
}

TEST_F(KxGridTreeDBATest, ABadNumberIsRefusedWithTheAdaptersMessage)
{
    TKXGrid& grid = *shown.grid;
    try {
        grid.Cells(3, 1)->SetText(QStringLiteral("abc"));
        ADD_FAILURE() << "no failure";
    } catch (const EKxGridTreeDBA& e) {
        EXPECT_EQ(e.userMessage(), QStringLiteral("  您输入的数据类型不正确！     "));
    }
    EXPECT_EQ(nodes.State(), TRecordSetState::Browse);
}

TEST_F(KxGridTreeDBATest, CtrlArrowsOutsideTheTreeColumnAreNotEvenReported)
{
    QList<int> seen;
    dba.OnGridKeyDown = [&seen](TKxGridModel*, int& key, Qt::KeyboardModifiers) { seen << key; };
    shown.grid->Selection().SetCurrent({ 1, 5 }); // B, in the ID column
    shown.key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(dba.IDTree()->GetItem(4)->ID(), 5);
    shown.grid->Selection().SetCurrent({ 2, 5 });
    shown.key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(dba.IDTree()->GetItem(0)->ID(), 5);
    EXPECT_EQ(seen, QList<int> { 0 });
}

TEST_F(KxGridTreeDBATest, DeleteTakesTheCurrentNodeWithItsBranchOnly)
{
    shown.grid->Selection().SetCurrent({ 2, 1 });
    shown.grid->Selection().Extend({ 2, 5 });
    EXPECT_TRUE(dba.Delete());
    EXPECT_EQ(rows(), QStringLiteral("B"));
    EXPECT_EQ(nodes.RecordCount(), 1);
}

// As the tree adapter over a data view: every insert asks first, with the
// current row's node selected, even where the grid takes no row; a refusal
// adds nothing.
TEST_F(KxGridTreeDBATest, BeforeInsertIsAskedForTheCurrentRowAndMayRefuse)
{
    QList<int> askedAt;
    bool allow = false;
    dba.OnBeforeInsert = [&](QObject*, bool& a) {
        const TKxIDTreeNode* selected = dba.IDTree()->GetSelected();
        askedAt << (selected ? selected->ID() : -1);
        a = allow;
    };
    shown.grid->Selection().SetCurrent({ 2, 3 });
    EXPECT_FALSE(dba.Insert());
    EXPECT_EQ(nodes.RecordCount(), 5);
    const TKxGridDBAOptions options = dba.Options();
    dba.SetOptions(options & ~TKxGridDBAOptions(TKxGridDBAOption::aoAllowInsert));
    allow = true;
    EXPECT_FALSE(dba.Insert());
    EXPECT_EQ(nodes.RecordCount(), 5);
    dba.SetOptions(options);
    EXPECT_TRUE(dba.Insert());
    EXPECT_EQ(nodes.RecordCount(), 6);
    EXPECT_EQ(askedAt, (QList<int> { 3, 3, 3 }));
}

TEST_F(KxGridTreeDBATest, LevelsNeedAWritableRecordSet)
{
    shown.grid->Selection().SetCurrent({ 2, 5 }); // B can go under A
    EXPECT_TRUE(dba.CanDownLevel());
    nodes.SetReadOnly(true);
    EXPECT_FALSE(dba.CanDownLevel());
    nodes.SetReadOnly(false);
    EXPECT_TRUE(dba.DownLevel());
    EXPECT_EQ(dba.IDTree()->FindNode(5)->Parent()->ID(), 1);
}

} // namespace
