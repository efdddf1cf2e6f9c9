#include "controls/adapters/TKxGridDBA.h"
#include "controls/adapters/TKxDBLookupComboBox.h"
#include "controls/grid/cells/TKxComboCell.h"
#include "controls/grid/cells/TKxProCheckBoxCell.h"
#include "controls/grid/model/TSelection.h"
#include "controls/kit/actions/TKxDbaAction.h"
#include "dataset/recordset/TRecordField.h"
#include "dataset/recordset/TRecordSet.h"
#include "tests/controls/adapters/AdapterTestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Shots.h"

#include <QClipboard>
#include <QGuiApplication>

namespace
{

// A list of items in a record set ordered by its serial number, with a
// lookup of unit names and a Boolean column:
//   ID, SerialNo, Name, Qty (float), UnitID, Done (Boolean), Unit (lookup)
class KxGridDBATest : public testing::Test
{
protected:
    KxGridDBATest()
    {
        units.AddFieldDef(QStringLiteral("ID"), TndFieldType::Integer);
        units.AddFieldDef(QStringLiteral("Name"), TndFieldType::WideString, 20);
        units.SetIndexFieldNames(QStringLiteral("ID"));
        units.Open();
        units.InsertRecord({ 1, QStringLiteral("m3") });
        units.InsertRecord({ 2, QStringLiteral("t") });
        units.InsertRecord({ 3, QStringLiteral("个") });
        items.AddFieldDef(QStringLiteral("ID"), TndFieldType::Integer);
        items.AddFieldDef(QStringLiteral("SerialNo"), TndFieldType::Integer);
        items.AddFieldDef(QStringLiteral("Name"), TndFieldType::WideString, 40);
        items.AddFieldDef(QStringLiteral("Qty"), TndFieldType::Float);
        items.AddFieldDef(QStringLiteral("UnitID"), TndFieldType::Integer);
        items.AddFieldDef(QStringLiteral("Done"), TndFieldType::Boolean);
        items.AddLookupField(
            QStringLiteral("Unit"), QStringLiteral("UnitID"), units, QStringLiteral("ID"), QStringLiteral("Name"));
        items.SetIndexFieldNames(QStringLiteral("SerialNo"));
    }

    // Items with these serials, named "项<serial>", unit m3.
    void open(std::initializer_list<int> serials, bool withSerials = true)
    {
        items.Open();
        int id = 0;
        for (int serial : serials)
            items.InsertRecord({ ++id, serial, QStringLiteral("项%1").arg(serial), serial * 1.5, 1, false });
        items.First();
        if (withSerials)
            dba.SetSerialNoFieldName(QStringLiteral("SerialNo"));
        dba.SetGrid(shown.grid);
        dba.SetDataSet(&items);
    }
    int fixed() const { return shown.grid->FixedRowCount(); }
    int colOf(const char* field) const { return dba.GridColOfField(QLatin1String(field)); }
    // "name:serial" of every record in the record set's order.
    QString serials()
    {
        QStringList list;
        for (int i = 0; i < items.RecordCount(); ++i) {
            const TndDataRecord* record = items.RecordAt(i);
            list << QStringLiteral("%1:%2").arg(record->ValueByName(QStringLiteral("Name"))->AsString(),
                record->ValueByName(QStringLiteral("SerialNo"))->AsString());
        }
        return list.join(QLatin1Char(' '));
    }
    void goToRow(int record) { shown.grid->Selection().SetCurrent({ colOf("Name"), record + fixed() }); }

    TRecordSet units { QStringLiteral("units") };
    TRecordSet items { QStringLiteral("items") };
    ShownGrid shown { 6, 5, QSize(700, 320) };
    TKxGridDBA dba;
};

TEST_F(KxGridDBATest, ShowsTheRecordsWithCellsByTheirFields)
{
    open({ 1, 2, 3 });
    TKXGrid& grid = *shown.grid;
    EXPECT_EQ(rowTexts(grid, 0), QStringLiteral("ID|SerialNo|Name|Qty|UnitID|Done|Unit"));
    EXPECT_EQ(rowTexts(grid, 2), QStringLiteral("2|2|项2|3|1|False|m3"));
    EXPECT_EQ(grid.RowCount(), fixed() + 3 + dba.ExtendRowCount());
    EXPECT_EQ(&grid.GetCellClass(colOf("Unit"), 1), &TKxComboCell::Class());
    EXPECT_EQ(&grid.GetCellClass(colOf("Done"), 1), &TKxCheckBoxCell::Class());
    EXPECT_NE(dba.LookupComboBox(), nullptr);
    // Painting reads every row without moving the cursor.
    items.First();
    grid.viewport()->grab();
    EXPECT_EQ(items.RecNo(), 1);
    // The grid's current row moves the cursor, and the cursor the row.
    goToRow(2);
    EXPECT_EQ(items.RecNo(), 3);
    items.First();
    EXPECT_EQ(grid.GetCurRow(), fixed());
    saveShot(*shown.window(), QStringLiteral("adapters_kx_grid"));
}

// The column layout over a record set is the one over a data view:
// captions stacked over the header rows with merges, columns after the
// fixed ones unless they include them, hidden columns taking no grid column.
TEST_F(KxGridDBATest, CaptionsStackOverTheHeaderRowsAndColumnsFollowTheFixedOnes)
{
    TKXGrid& grid = *shown.grid;
    grid.SetFixedRowCount(2);
    TKxGridColumns& columns = dba.Columns();
    TKxGridColumn* quantity = columns.Add();
    quantity->SetFieldName(QStringLiteral("Qty"));
    quantity->Title().SetCaption(QStringLiteral("设计|数量"));
    quantity->Title().SetCaptionAcrossCols(QStringLiteral("2|1"));
    TKxGridColumn* name = columns.Add();
    name->SetFieldName(QStringLiteral("Name"));
    name->Title().SetCaption(QStringLiteral("|名称"));
    name->Title().SetCaptionAcrossCols(QStringLiteral("0|1"));
    columns.Add()->SetFieldName(QStringLiteral("SerialNo"));
    open({ 1, 2 });

    EXPECT_EQ(grid.ColCount(), 1 + 3);
    EXPECT_EQ(grid.GetUnionRect(1, 0), (TGridRect { 1, 0, 3, 1 }));
    EXPECT_EQ(grid.GetUnionRect(1, 1), (TGridRect { 1, 1, 2, 2 }));
    EXPECT_EQ(grid.Cells(1, 0)->GetText(), QStringLiteral("设计"));
    EXPECT_EQ(grid.Cells(1, 1)->GetText(), QStringLiteral("数量"));
    EXPECT_EQ(grid.Cells(2, 1)->GetText(), QStringLiteral("名称"));
    EXPECT_FALSE(grid.Cells(2, 0)->IsBlank());
    EXPECT_EQ(rowTexts(grid, 2), QStringLiteral("1.5|项1|1"));
    TKxGridColumn* column = nullptr;
    EXPECT_FALSE(dba.ColumnAtGridCol(0, column));
    dba.SetColumnsIncludeFixedCol(true);
    ASSERT_TRUE(dba.ColumnAtGridCol(0, column));
    EXPECT_EQ(column->FieldName(), QStringLiteral("Qty"));
    dba.SetColumnsIncludeFixedCol(false);
    name->SetVisible(false);
    ASSERT_TRUE(dba.ColumnAtGridCol(2, column));
    EXPECT_EQ(column->FieldName(), QStringLiteral("SerialNo"));
    EXPECT_EQ(dba.GridColOfField(QStringLiteral("Name")), -1);
}

TEST_F(KxGridDBATest, TypingIntoTheFirstEmptyRowAppendsARecordUnlessTheTextIsEmpty)
{
    open({ 1, 2 });
    TKXGrid& grid = *shown.grid;
    grid.Cells(colOf("Name"), fixed() + 2)->SetText(QString());
    EXPECT_EQ(items.RecordCount(), 2);
    dba.SetOptions(kAllGridDBAOptions & ~TKxGridDBAOptions(TKxGridDBAOption::aoAutoInsert));
    grid.Cells(colOf("Name"), fixed() + 2)->SetText(QStringLiteral("x"));
    EXPECT_EQ(items.RecordCount(), 2);
    dba.SetOptions(kAllGridDBAOptions);
    grid.Selection().SetCurrent({ colOf("Name"), fixed() + 2 });
    shown.type(QStringLiteral("新"));
    shown.key(Qt::Key_Return);
    ASSERT_EQ(items.RecordCount(), 3);
    EXPECT_EQ(items.State(), TRecordSetState::Browse);
    EXPECT_TRUE(serials().contains(QStringLiteral("新:")));
}

TEST_F(KxGridDBATest, NumberColumnsRefuseLettersAndBadPastes)
{
    open({ 1, 2 });
    TKXGrid& grid = *shown.grid;
    goToRow(0);
    grid.Selection().SetCurrent({ colOf("Qty"), fixed() });
    QChar letter = QLatin1Char('a');
    EXPECT_FALSE(grid.DoCanEditAcceptKey(letter));
    QChar stop = QChar(0x3002);
    EXPECT_TRUE(grid.DoCanEditAcceptKey(stop));
    EXPECT_EQ(stop, QLatin1Char('.'));
    // A column without a field takes no key.
    dba.Columns().GetItem(0)->SetFieldName(QStringLiteral("Nope"));
    grid.Selection().SetCurrent({ 1, fixed() });
    QChar digit = QLatin1Char('1');
    EXPECT_FALSE(grid.DoCanEditAcceptKey(digit));
    // A pasted text the field cannot take.
    QGuiApplication::clipboard()->setText(QStringLiteral("改\tabc\n"));
    try {
        grid.PasteFromClipboard({ colOf("Name"), fixed(), colOf("Name") + 1, fixed() + 1 });
        ADD_FAILURE() << "no failure";
    } catch (const EKxGridDBA& e) {
        EXPECT_EQ(e.userMessage(), QStringLiteral("  您输入的数据类型不正确！     "));
    }
    EXPECT_EQ(items.State(), TRecordSetState::Browse);
    EXPECT_DOUBLE_EQ(items.RecordAt(0)->ValueByName(QStringLiteral("Qty"))->AsFloat(), 1.5);
}

TEST_F(KxGridDBATest, InsertRenumbersTheSerials)
{
    struct Case {
        const char* name;
        std::initializer_list<int> serials;
        int row; // grid data row of the insert (past the records: an empty row)
        const char* expected;
    };
    const Case cases[] = {
        { "first of four", { 1, 2, 3, 4 }, 0, ":1 项1:2 项2:3 项3:4 项4:5" },
        { "third with gaps", { 1, 2, 5, 9 }, 2, "项1:1 项2:2 :3 项5:4 项9:5" },
        { "empty row", { 3, 7 }, 4, "项3:3 项7:7 :8" },
        { "empty record set", {}, 0, ":1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dba.SetDataSet(nullptr);
        if (items.Active()) {
            items.EmptyDataSet();
            items.Close();
        }
        open(c.serials);
        shown.grid->Selection().SetCurrent({ colOf("Name"), c.row + fixed() });
        EXPECT_TRUE(dba.Insert());
        EXPECT_EQ(serials(), QString::fromUtf8(c.expected));
        // The grid's row is the new record's.
        EXPECT_EQ(items.FieldByName(QStringLiteral("Name")).AsString(), QString());
        EXPECT_EQ(shown.grid->GetCurRow(), items.RecNo() - 1 + fixed());
    }
}

TEST_F(KxGridDBATest, WithoutASerialFieldInsertPutsAnEmptyRecordAndMovesRefuse)
{
    // In record order: an indexed record set does not show a row whose key is empty.
    items.SetIndexFieldNames(QString());
    open({ 1, 2, 3 }, false);
    goToRow(1);
    // The commands are off, not on and doing nothing.
    EXPECT_FALSE(dba.CanUpMove());
    EXPECT_FALSE(dba.CanDownMove());
    EXPECT_FALSE(dba.UpMove());
    EXPECT_FALSE(dba.DownMove());
    EXPECT_TRUE(dba.Insert());
    EXPECT_EQ(items.RecordCount(), 4);
}

TEST_F(KxGridDBATest, MovesSwapSerials)
{
    open({ 3, 7, 9 });
    goToRow(1);
    QList<TKxMoveDirection> moves;
    dba.OnGridRowMoved = [&moves](QObject*, const QPoint&, int, TKxMoveDirection dir) { moves << dir; };
    shown.key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(serials(), QStringLiteral("项7:3 项3:7 项9:9"));
    EXPECT_EQ(items.RecNo(), 1);
    EXPECT_EQ(shown.grid->GetCurRow(), fixed());
    EXPECT_FALSE(dba.UpMove());
    shown.key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(serials(), QStringLiteral("项3:3 项7:7 项9:9"));
    EXPECT_EQ(moves, (QList<TKxMoveDirection> { TKxMoveDirection::zmdUp, TKxMoveDirection::zmdDown }));
    goToRow(2);
    EXPECT_FALSE(dba.DownMove());
}

TEST_F(KxGridDBATest, EqualSerialsMoveNothing)
{
    open({ 4, 4 });
    goToRow(1);
    EXPECT_TRUE(dba.UpMove());
    EXPECT_EQ(serials(), QStringLiteral("项4:4 项4:4"));
}

// Ctrl+Delete is the delete command, as the tool bar and the menus run it:
// each walks the selection, deletes every selected record once and
// renumbers, the current row put back.
TEST_F(KxGridDBATest, CtrlDeleteAndTheActionBothDeleteTheWholeSelection)
{
    open({ 1, 2, 3, 4, 5, 6 });
    TKXGrid& grid = *shown.grid;
    goToRow(1);
    grid.Selection().Extend({ colOf("Name"), 3 + fixed() });
    shown.key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(serials(), QStringLiteral("项1:1 项5:2 项6:3"));
    EXPECT_EQ(grid.GetCurRow(), 1 + fixed());
    grid.Selection().SetBounds({ colOf("Name"), 1 + fixed(), colOf("Name"), 2 + fixed() });
    TKxDbaDelete action;
    action.ExecuteTarget(grid);
    EXPECT_EQ(serials(), QStringLiteral("项1:1"));
    EXPECT_EQ(grid.GetCurRow(), 1 + fixed());
}

TEST_F(KxGridDBATest, HiddenColumnsTakeTheirCellClassesAlong)
{
    items.Open();
    items.InsertRecord({ 1, 1, QStringLiteral("项"), 1.0, 2, true });
    for (const char* field : { "Name", "Qty", "Unit", "Done" })
        dba.Columns().Add()->SetFieldName(QLatin1String(field));
    dba.SetGrid(shown.grid);
    dba.SetDataSet(&items);
    TKXGrid& grid = *shown.grid;
    ASSERT_EQ(&grid.GetCellClass(3, 1), &TKxComboCell::Class());
    dba.Columns().GetItem(1)->SetVisible(false);
    EXPECT_EQ(&grid.GetCellClass(2, 1), &TKxComboCell::Class());
    EXPECT_EQ(&grid.GetCellClass(3, 1), &TKxCheckBoxCell::Class());
    EXPECT_EQ(rowTexts(grid, 1), QStringLiteral("项|t|True"));
    dba.Columns().GetItem(1)->SetVisible(true);
    EXPECT_EQ(&grid.GetCellClass(3, 1), &TKxComboCell::Class());
    EXPECT_EQ(&grid.GetCellClass(4, 1), &TKxCheckBoxCell::Class());
}

TEST_F(KxGridDBATest, ALookupValueIsPickedFromTheListAndPostedAtOnce)
{
    open({ 1, 2 });
    TKXGrid& grid = *shown.grid;
    grid.Selection().SetCurrent({ colOf("Unit"), fixed() });
    grid.SetEditing(true);
    TKxDBLookupComboBox* combo = dba.LookupComboBox();
    ASSERT_TRUE(combo->isVisible());
    EXPECT_EQ(combo->DataField(), QStringLiteral("Unit"));
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), QStringLiteral("m3"));
    EXPECT_EQ(combo->Button(), TKxDBLookupComboBox::ButtonLook::Plain);
    shown.key(Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(combo->ListVisible());
    EXPECT_EQ(combo->Button(), TKxDBLookupComboBox::ButtonLook::Pushed);
    combo->setCurrentIndex(2);
    QKeyEvent altUp(QEvent::KeyPress, Qt::Key_Up, Qt::AltModifier);
    QCoreApplication::sendEvent(combo, &altUp);
    EXPECT_FALSE(combo->ListVisible());
    EXPECT_EQ(items.State(), TRecordSetState::Browse);
    EXPECT_EQ(items.RecordAt(0)->ValueByName(QStringLiteral("UnitID"))->AsInteger(), 3);
    EXPECT_EQ(grid.Cells(colOf("Unit"), fixed())->GetText(), QStringLiteral("个"));
    // Down without Alt, with the list closed, moves the grid a row down.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(combo, &down);
    EXPECT_EQ(grid.GetCurRow(), fixed() + 1);
    // A disabled control draws its button inactive.
    combo->setEnabled(false);
    EXPECT_EQ(combo->Button(), TKxDBLookupComboBox::ButtonLook::Inactive);
}

// The box of a row that is not current ticks at one click, and the tick is
// that row's record: the click moves the record cursor there first. A
// double click is two clicks. A serial typed and left open re-sorts its
// record when a click on a box of another row saves it: the rows under
// the pointer are no longer those the user saw, so the click ends there,
// no record ticked, the cursor on the record just edited.
TEST_F(KxGridDBATest, OneClickOnABoxTicksTheRecordOfItsRowOnly)
{
    open({ 1, 2, 3, 4 });
    TKXGrid& grid = *shown.grid;
    const auto ticks = [this] {
        QStringList list;
        for (int i = 0; i < items.RecordCount(); ++i) {
            const TndDataRecord* record = items.RecordAt(i);
            list << QStringLiteral("%1:%2").arg(record->ValueByName(QStringLiteral("Name"))->AsString(),
                record->ValueByName(QStringLiteral("Done"))->AsBoolean() ? QStringLiteral("1") : QStringLiteral("0"));
        }
        return list.join(QLatin1Char(' '));
    };
    const auto box = [&](int record) { return shown.centre(colOf("Done"), record + fixed()); };
    goToRow(0);
    shown.click(box(2));
    EXPECT_EQ(ticks(), QStringLiteral("项1:0 项2:0 项3:1 项4:0"));
    EXPECT_EQ(items.RecNo(), 3);
    EXPECT_EQ(items.State(), TRecordSetState::Browse) << "posted at once";
    shown.doubleClick(box(1));
    EXPECT_EQ(ticks(), QStringLiteral("项1:0 项2:0 项3:1 项4:0"));
    EXPECT_EQ(grid.GetCurRow(), 1 + fixed());
    EXPECT_EQ(items.RecNo(), 2);

    grid.Selection().SetCurrent({ colOf("SerialNo"), fixed() });
    shown.type(QStringLiteral("9"));
    ASSERT_TRUE(grid.Editing());
    shown.click(box(1));
    EXPECT_EQ(serials(), QStringLiteral("项2:2 项3:3 项4:4 项1:9"));
    EXPECT_EQ(ticks(), QStringLiteral("项2:0 项3:1 项4:0 项1:0"));
    EXPECT_EQ(grid.GetCurRow(), 3 + fixed()) << "on the record just edited";
}

} // namespace
