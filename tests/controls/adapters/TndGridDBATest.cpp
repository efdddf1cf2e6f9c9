/*
 * Checks an adapter that ties the records of a data view to the rows of a grid. Record changes
 * have to show in the cells, and typing, pasting and Ctrl keys in the grid have to reach the
 * records. The usual start is bind(), which opens a small item table and then gives the adapter
 * its grid and its view; some tests do these steps by hand because a setting or the order matters
 * there. Record indexes count from 0 below the fixed rows, so record r sits in grid row r +
 * fixedRows(). Results are read from both the view and the grid, so that the two are seen to
 * agree.
 */
#include "controls/adapters/TndGridDBA.h"
#include "controls/grid/clipboard/KxClipboardText.h"
#include "controls/grid/model/TSelection.h"
#include "platform/QmError.h"
#include "tests/controls/adapters/AdapterTestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Shots.h"

#include <QClipboard>
#include <QGuiApplication>

namespace
{

// The adapter starts unbound, so a test can set header rows, columns or an unusual view before it
// binds.
class GridDBATest : public testing::Test
{
protected:
    // Binds a grid of one fixed row and column to a view of `count` items,
    // with the view's columns made by default.
    void bind(int count)
    {
        // The view is open before the adapter gets it, so default columns can be made from its
        // fields at once; a closed view leaves the adapter with none.
        items.open(count);
        dba.SetGrid(shown.grid);
        dba.SetDataView(&items.view);
    }
    int fixedRows() const { return shown.grid->FixedRowCount(); }
    // The grid column of a field.
    int colOf(const char* field) const { return dba.VisibleIndexOfField(QLatin1String(field)) + 1; }
    void selectRows(int firstRecord, int lastRecord)
    {
        // SetBounds() takes both corners as selected cells, while shown.bounds() gives right and
        // bottom one past the end. With one fixed row, records 0 to 1 are set as { 1, 1, 3, 2 }
        // and read back as { 1, 1, 4, 3 }.
        shown.grid->Selection().SetBounds({ 1, firstRecord + fixedRows(), 3, lastRecord + fixedRows() });
    }

    // The order of these members matters: they are destroyed in reverse, so the adapter goes
    // before the grid and the view it is bound to.
    ItemsTable items;
    ShownGrid shown { 6, 5, QSize(640, 360) };
    TndGridDBA dba;
};

TEST_F(GridDBATest, ShowsTheRecordsAndKeepsTheGridFreeOfTexts)
{
    bind(3);
    TKXGrid& grid = *shown.grid;
    // Binding sets this option on the grid: texts come from the records on demand, which is why
    // StoredText() stays empty below.
    EXPECT_TRUE(grid.HasOption(TGridOption::goCellNotMaintainData));
    // The default columns follow the fixed column, which keeps its numbers.
    EXPECT_EQ(grid.ColCount(), 1 + 5);
    // One header row, three records, then the empty rows the adapter keeps below them for
    // appending.
    EXPECT_EQ(grid.RowCount(), 1 + 3 + dba.ExtendRowCount());
    EXPECT_EQ(rowTexts(grid, 0), QStringLiteral("ID|Code|Name|Qty|Price"));
    // Row 2 is record index 1, whose texts are numbered from 1, hence the 2 in the name.
    EXPECT_EQ(grid.Cells(colOf("Name"), 2)->GetText(), QStringLiteral("名称2"));
    EXPECT_EQ(grid.Cells(colOf("Code"), 4)->GetText(), QString()); // an empty row
    // An edit of the record shows at once; the cell itself keeps nothing.
    items.view.Records(1)->ValueByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("改名"));
    EXPECT_EQ(grid.Cells(colOf("Name"), 2)->GetText(), QStringLiteral("改名"));
    EXPECT_TRUE(grid.Cells(colOf("Name"), 2)->StoredText().isEmpty());
    saveShot(*shown.window(), QStringLiteral("adapters_grid_dba_items"));
}

TEST_F(GridDBATest, CaptionsStackOverSeveralHeaderRowsWithMerges)
{
    TKXGrid& grid = *shown.grid;
    // Three fixed rows give one header row to each of the three caption parts. The column count of
    // 12 is deliberately unlike the result: the adapter has to cut it to fit its columns.
    grid.SetFixedRowCount(3);
    grid.SetColCount(12);
    grid.SetRowCount(10);
    dba.SetGrid(&grid);
    TndGridColumnList& columns = dba.Columns();
    TndGridColumn* quantity = columns.Add();
    quantity->SetFieldName(QStringLiteral("Qty"));
    quantity->Title().SetCaption(QStringLiteral("0号台账合同|施工图原设计|数量"));
    // Each entry is the number of columns its caption part spans: 8 for the first header row, 2
    // for the second. The third part has no entry and spans its own column.
    quantity->Title().SetCaptionAcrossCols(QStringLiteral("8|2"));
    TndGridColumn* amount = columns.Add();
    amount->SetFieldName(QStringLiteral("Price"));
    // The two empty parts lie under the merged captions of the quantity column, and their 0
    // entries start no merge of their own; the third part is this column's own caption.
    amount->Title().SetCaption(QStringLiteral("||金额"));
    amount->Title().SetCaptionAcrossCols(QStringLiteral("0|0|1"));
    // Six more columns make eight, as many as the top caption spans.
    for (int i = 0; i < 6; ++i)
        columns.Add()->SetFieldName(QStringLiteral("Code"));

    EXPECT_EQ(grid.ColCount(), 1 + 8);
    // Right and bottom are exclusive: eight columns from column 1 end at 9.
    EXPECT_EQ(grid.GetUnionRect(1, 0), (TGridRect { 1, 0, 9, 1 }));
    EXPECT_EQ(grid.GetUnionRect(1, 1), (TGridRect { 1, 1, 3, 2 }));
    EXPECT_EQ(grid.GetUnionRect(1, 2), (TGridRect { 1, 2, 2, 3 }));
    EXPECT_EQ(grid.GetUnionRect(2, 2), (TGridRect { 2, 2, 3, 3 }));
    EXPECT_EQ(grid.Cells(1, 0)->GetText(), QStringLiteral("0号台账合同"));
    EXPECT_EQ(grid.Cells(1, 1)->GetText(), QStringLiteral("施工图原设计"));
    EXPECT_EQ(grid.Cells(1, 2)->GetText(), QStringLiteral("数量"));
    EXPECT_EQ(grid.Cells(2, 0)->GetText(), QString());
    EXPECT_EQ(grid.Cells(2, 2)->GetText(), QStringLiteral("金额"));
    // A column whose field name took no caption shows the name.
    EXPECT_EQ(grid.Cells(3, 0)->GetText(), QStringLiteral("Code"));
    // Merged captions are never blank: the painter keeps their areas whole.
    EXPECT_FALSE(grid.Cells(2, 0)->IsBlank());
    saveShot(*shown.window(), QStringLiteral("adapters_grid_dba_captions"));
}

TEST(GridColumnTitle, CaptionAcrossColsReadsAndWritesAsText)
{
    struct Case {
        const char* text;
        std::vector<int> entries;
        const char* readBack;
    };
    // An empty text and a lone unreadable one both read as a single 1, and a trailing separator
    // adds no entry. The text read back is therefore the normal form, not always the text that was
    // set.
    const Case cases[] = {
        { "", { 1 }, "1" },
        { "3", { 3 }, "3" },
        { "0|2", { 0, 2 }, "0|2" },
        { "8|2|", { 8, 2 }, "8|2" },
        { "x", { 1 }, "1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TndGridColumnTitle title(nullptr);
        title.SetCaptionAcrossCols(QString::fromUtf8(c.text));
        EXPECT_EQ(title.AcrossColsList(), c.entries);
        EXPECT_EQ(title.CaptionAcrossCols(), QString::fromUtf8(c.readBack));
    }
    TndGridColumnTitle empty(nullptr);
    EXPECT_EQ(empty.CaptionAcrossCols(), QStringLiteral("1"));
    // In a list of several entries an unreadable one is refused, unlike the lone "x" above, which
    // falls back to 1.
    EXPECT_THROW(empty.SetCaptionAcrossCols(QStringLiteral("2|a")), EQmError);
    // Parts split at every "|"; a trailing empty part is dropped.
    TndGridColumnTitle title(nullptr);
    title.SetCaption(QStringLiteral("设计数量||数量1|"));
    // The empty middle part counts, because a part's position decides its header row; dropping it
    // would move the last caption up one row.
    EXPECT_EQ(title.PartCount(), 3);
    EXPECT_EQ(title.CaptionPart(0), QStringLiteral("设计数量"));
    EXPECT_EQ(title.CaptionPart(1), QString());
    EXPECT_EQ(title.CaptionPart(2), QStringLiteral("数量1"));
}

TEST_F(GridDBATest, ColumnsStartAfterTheFixedColumnsUnlessTheyIncludeThem)
{
    bind(2);
    TndGridColumn* column = nullptr;
    // Grid column 0 is the fixed one and belongs to no adapter column, so the lookup reports
    // failure.
    EXPECT_FALSE(dba.ColumnAtGridCol(0, column));
    ASSERT_TRUE(dba.ColumnAtGridCol(1, column));
    EXPECT_EQ(column->FieldName(), QStringLiteral("ID"));
    dba.SetColumnsIncludeFixedCol(true);
    ASSERT_TRUE(dba.ColumnAtGridCol(0, column));
    EXPECT_EQ(column->FieldName(), QStringLiteral("ID"));
    // The five columns now start in the fixed column itself, so none is added for it: 5 instead of
    // 1 + 5.
    EXPECT_EQ(shown.grid->ColCount(), 5);
    // Hidden columns take no grid column.
    dba.SetColumnsIncludeFixedCol(false);
    // Item 1 is Code. With it hidden, Name moves to visible index 1, which is grid column 2 after
    // the fixed column.
    dba.Columns().GetItem(1)->SetVisible(false);
    ASSERT_TRUE(dba.ColumnAtGridCol(2, column));
    EXPECT_EQ(column->FieldName(), QStringLiteral("Name"));
    EXPECT_EQ(dba.VisibleIndexOfField(QStringLiteral("Name")), 1);
}

TEST_F(GridDBATest, TypingIntoTheFirstEmptyRowAppendsARecord)
{
    bind(3);
    TKXGrid& grid = *shown.grid;
    // Three records fill indexes 0 to 2, so this is the first row without one.
    const int row = fixedRows() + 3;
    grid.Selection().SetCurrent({ colOf("Name"), row });
    shown.type(QStringLiteral("新增"));
    shown.key(Qt::Key_Return);
    ASSERT_EQ(items.view.RecordCount(), 4);
    EXPECT_EQ(items.value(3, "Name"), QStringLiteral("新增"));
    // The grid grows by the new record's row and keeps its empty rows, so there is again a row to
    // type into.
    EXPECT_EQ(grid.RowCount(), fixedRows() + 4 + dba.ExtendRowCount());
    EXPECT_EQ(items.view.CurrentIndex(), 3);
    EXPECT_EQ(grid.Cells(colOf("Name"), row)->GetText(), QStringLiteral("新增"));
}

TEST_F(GridDBATest, AnEmptyTextOrAMissingOptionAppendsNothing)
{
    bind(3);
    TKXGrid& grid = *shown.grid;
    const int row = fixedRows() + 3;
    // Setting an empty text and deleting the text are separate paths into the adapter; neither may
    // create a record.
    grid.Cells(colOf("Name"), row)->SetText(QString());
    grid.Cells(colOf("Name"), row)->DeleteText();
    EXPECT_EQ(items.view.RecordCount(), 3);
    // One option is taken out of the full set, so a refusal can come from nothing else.
    dba.SetOptions(kAllGridDBAOptions & ~TndGridDBAOptions(TndGridDBAOption::aoAutoInsert));
    grid.Cells(colOf("Name"), row)->SetText(QStringLiteral("x"));
    EXPECT_EQ(items.view.RecordCount(), 3);
    // Without aoAllowEdit an existing record keeps its text.
    dba.SetOptions(kAllGridDBAOptions & ~TndGridDBAOptions(TndGridDBAOption::aoAllowEdit));
    grid.Cells(colOf("Name"), fixedRows())->SetText(QStringLiteral("x"));
    EXPECT_EQ(items.value(0, "Name"), QStringLiteral("名称1"));
}

TEST_F(GridDBATest, AChineseFullStopBecomesADecimalPointInNumberColumns)
{
    bind(1);
    TKXGrid& grid = *shown.grid;
    struct Case {
        const char* field;
        QChar typed;
        QChar expected;
    };
    const Case cases[] = {
        { "Qty", QChar(0x3002), QLatin1Char('.') },
        { "Qty", QChar(0xFF0E), QLatin1Char('.') },
        { "Price", QChar(0x3002), QLatin1Char('.') },
        { "Name", QChar(0x3002), QChar(0x3002) },
        { "ID", QChar(0x3002), QChar(0x3002) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // The key check gets no column, so the current cell decides which field's rule applies.
        grid.Selection().SetCurrent({ colOf(c.field), fixedRows() });
        QChar key = c.typed;
        // The key is passed by reference and may be replaced, so the test looks at the key
        // afterwards rather than at the result.
        grid.DoCanEditAcceptKey(key);
        EXPECT_EQ(key, c.expected);
    }
    // Letters do not go into a number column.
    grid.Selection().SetCurrent({ colOf("Qty"), fixedRows() });
    QChar letter = QLatin1Char('a');
    EXPECT_FALSE(grid.DoCanEditAcceptKey(letter));
    // Typed through the editor, "12。5" is stored as 12.5.
    shown.type(QStringLiteral("12。5"));
    shown.key(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(items.view.Records(0)->ValueByName(QStringLiteral("Qty"))->AsFloat(), 12.5);
}

TEST_F(GridDBATest, APastedRowCommitsItsRecordOnce)
{
    bind(3);
    TKXGrid& grid = *shown.grid;
    QStringList committed;
    // Notes the code of each record as it is committed; a commit after every cell would list the
    // same code several times.
    items.view.AfterRecordChanged
        = [&committed](TndDataRecord* record) { committed << record->ValueByName(QStringLiteral("Code"))->AsString(); };
    // Two rows of Code, Name, Qty over the second record and the first empty row.
    QGuiApplication::clipboard()->setText(QStringLiteral("K2\t名二\t7\nK4\t名四\t8\n"));
    // The target is a single cell, yet the whole block of two rows and three columns goes in from
    // its top left corner.
    ASSERT_TRUE(grid.PasteFromClipboard({ colOf("Code"), fixedRows() + 1, colOf("Code") + 1, fixedRows() + 2 }));
    // The block starts at record index 1, so it overwrites C2 and C3 and the count stays at three.
    EXPECT_EQ(items.codes(), QStringLiteral("C1 K2 K4"));
    EXPECT_EQ(items.value(1, "Name"), QStringLiteral("名二"));
    EXPECT_EQ(items.value(2, "Name"), QStringLiteral("名四"));
    EXPECT_DOUBLE_EQ(items.view.Records(1)->ValueByName(QStringLiteral("Qty"))->AsFloat(), 7);
    // Each record was committed once, after its last cell.
    EXPECT_EQ(committed, (QStringList { QStringLiteral("K2"), QStringLiteral("K4") }));
    EXPECT_FALSE(items.view.Records(1)->InUpdate());

    grid.Selection().SetCurrent({ colOf("Code"), fixedRows() + 3 });
    // The same block now starts in the first empty row, so both of its lines append: 3 + 2 = 5
    // records.
    ASSERT_TRUE(grid.PasteFromClipboard({ colOf("Code"), fixedRows() + 3, colOf("Code") + 1, fixedRows() + 4 }));
    ASSERT_EQ(items.view.RecordCount(), 5);
    EXPECT_EQ(items.value(3, "Name"), QStringLiteral("名二"));
    EXPECT_EQ(items.value(4, "Code"), QStringLiteral("K4"));
    for (int i = 0; i < items.view.RecordCount(); ++i)
        EXPECT_FALSE(items.view.Records(i)->InUpdate()) << i;
}

TEST_F(GridDBATest, ATextTheFieldRefusesCancelsTheRecordsEdit)
{
    bind(2);
    TKXGrid& grid = *shown.grid;
    items.view.OnSetText = [](QString& text, TndDataRecord*, TndValue*, TndViewColumn* column, bool&) {
        if (column->FieldName() == QStringLiteral("Qty") && text == QStringLiteral("0"))
            throw EQmError(QStringLiteral("数量不能为0"));
    };
    // Qty comes last in the line, so Code and Name have already been taken when the 0 is refused;
    // this is what makes the undo of the whole row visible.
    QGuiApplication::clipboard()->setText(QStringLiteral("K1\t名\t0\n"));
    EXPECT_THROW(grid.PasteFromClipboard({ colOf("Code"), fixedRows(), colOf("Code") + 1, fixedRows() + 1 }), EQmError);
    // The whole row's edit is undone, not only the refused cell.
    EXPECT_EQ(items.value(0, "Code"), QStringLiteral("C1"));
    EXPECT_EQ(items.value(0, "Name"), QStringLiteral("名称1"));
    EXPECT_FALSE(items.view.Records(0)->InUpdate());
    // A refused first text of a new row leaves no record behind.
    EXPECT_THROW(grid.Cells(colOf("Qty"), fixedRows() + 2)->SetText(QStringLiteral("0")), EQmError);
    EXPECT_EQ(items.view.RecordCount(), 2);
}

TEST_F(GridDBATest, TheCurrentRowAndTheCurrentRecordFollowEachOther)
{
    bind(5);
    TKXGrid& grid = *shown.grid;
    items.view.SetCurrentIndex(3);
    EXPECT_EQ(grid.GetCurRow(), 3 + fixedRows());
    grid.Selection().SetCurrent({ 2, 1 + fixedRows() });
    EXPECT_EQ(items.view.CurrentIndex(), 1);
    // The adapter's own record index has to agree with the view's.
    EXPECT_EQ(dba.GetCurRecordIndex(), 1);
    // A row below the records moves nothing in the view.
    grid.Selection().SetCurrent({ 2, 8 + fixedRows() });
    EXPECT_EQ(items.view.CurrentIndex(), 1);
}

// A view kept in the order of the codes: a code typed that moves its record
// (an old one to the end, a new one to the top) takes the current row
// along, so that the next keys go to that record.
TEST_F(GridDBATest, ACodeThatMovesItsRecordTakesTheCurrentRowAlong)
{
    bind(5);
    // The view follows this index, so changing a code can change the record's position and with it
    // the grid row.
    items.dataSet.AddIndex(QStringLiteral("idxCode"), QStringLiteral("Code"));
    items.view.SetIndexName(QStringLiteral("idxCode"));
    TKXGrid& grid = *shown.grid;
    const struct {
        const char* what;
        int typedRecord; // 5: the first row below the records
        QString code;
        int movedTo;
    } cases[] = {
        { "C1 becomes C9", 0, QStringLiteral("C9"), 4 },
        { "a new record C0", 5, QStringLiteral("C0"), 0 },
    };
    // The cases share one view. After the first the codes are C2 C3 C4 C5 C9, still five records,
    // so record 5 is again the first empty row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        grid.Selection().SetCurrent({ colOf("Code"), c.typedRecord + fixedRows() });
        shown.type(c.code);
        shown.key(Qt::Key_Return);
        ASSERT_EQ(items.value(c.movedTo, "Code"), c.code);
        EXPECT_EQ(grid.GetCurRow(), c.movedTo + fixedRows());
        EXPECT_EQ(items.view.CurrentIndex(), c.movedTo);
        // A name does not affect the order by code, so the codes have to be the same after the
        // next entry.
        const QString before = items.codes();
        grid.Selection().SetCurrent({ colOf("Name"), grid.GetCurRow() });
        shown.type(QStringLiteral("改") + c.code);
        shown.key(Qt::Key_Return);
        EXPECT_EQ(items.value(c.movedTo, "Name"), QStringLiteral("改") + c.code);
        EXPECT_EQ(items.codes(), before);
    }
}

TEST_F(GridDBATest, CtrlDeleteDeletesTheSelectedRecords)
{
    bind(7);
    selectRows(2, 4); // rows 3 to 5
    shown.key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(items.codes(), QStringLiteral("C1 C2 C6 C7"));
    // Rows of the selection below the records are ignored.
    selectRows(3, 9);
    // Four records are left, so of rows 3 to 9 just index 3 (C7) exists; one deleted record is
    // enough for true.
    EXPECT_TRUE(dba.Delete());
    EXPECT_EQ(items.codes(), QStringLiteral("C1 C2 C6"));
    dba.SetOptions(kAllGridDBAOptions & ~TndGridDBAOptions(TndGridDBAOption::aoAllowDelete));
    EXPECT_FALSE(dba.CanDelete());
    EXPECT_FALSE(dba.Delete());
}

TEST_F(GridDBATest, UpAndDownMovesStopAtTheEnds)
{
    bind(4);
    selectRows(0, 1);
    EXPECT_FALSE(dba.CanUpMove());
    // The block already touches the top, so the move is refused as a whole and no record trades
    // places.
    EXPECT_FALSE(dba.UpMove());
    EXPECT_EQ(items.codes(), QStringLiteral("C1 C2 C3 C4"));
    selectRows(3, 3);
    EXPECT_FALSE(dba.CanDownMove());
    EXPECT_FALSE(dba.DownMove());
    EXPECT_EQ(items.codes(), QStringLiteral("C1 C2 C3 C4"));
    // Moving a block: the records trade places and the selection follows.
    selectRows(1, 2);
    shown.key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(items.codes(), QStringLiteral("C2 C3 C1 C4"));
    EXPECT_EQ(shown.bounds(), (TGridRect { 1, fixedRows(), 4, fixedRows() + 2 }));
    // From C2 C3 C1 C4 the first step gives C1 C2 C3 C4 and the second C1 C4 C2 C3. This works
    // because the selection travels with its block; the block then touches the end, so another
    // step is refused.
    shown.key(Qt::Key_Down, Qt::ControlModifier);
    shown.key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(items.codes(), QStringLiteral("C1 C4 C2 C3"));
    EXPECT_FALSE(dba.DownMove());
}

TEST_F(GridDBATest, MovesNeedAnIndexedView)
{
    // The view is set up by hand here, with no index name given to it, so there is no order field
    // a move could rewrite.
    items.view.SetDataSet(&items.dataSet);
    for (int i = 0; i < 3; ++i)
        items.provider.rows.push_back({ i + 1, QStringLiteral("C%1").arg(i + 1), QString(), 0, 0 });
    items.dataSet.Open();
    items.view.Open();
    dba.SetGrid(shown.grid);
    dba.SetDataView(&items.view);
    selectRows(1, 1);
    EXPECT_TRUE(dba.CanUpMove());
    // CanUpMove() is true for this selection even without an index, so callers have to look at the
    // result of the move itself.
    EXPECT_FALSE(dba.UpMove());
    EXPECT_EQ(items.codes(), QStringLiteral("C1 C2 C3"));
}

TEST_F(GridDBATest, InsertPutsARecordAtTheCurrentRowOrAtTheEnd)
{
    bind(3);
    TKXGrid& grid = *shown.grid;
    // Index 10 lies past the three records, so there is no current record to insert at.
    grid.Selection().SetCurrent({ 2, 10 + fixedRows() });
    shown.key(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(items.view.RecordCount(), 4);
    dba.SetOptions(kAllGridDBAOptions & ~TndGridDBAOptions(TndGridDBAOption::aoAllowInsert));
    EXPECT_FALSE(dba.Insert());
    EXPECT_EQ(items.view.RecordCount(), 4);
}

TEST_F(GridDBATest, ClosingTheViewResetsTheGrid)
{
    bind(3);
    TKXGrid& grid = *shown.grid;
    ASSERT_EQ(dba.Columns().Count(), 5);
    // The flag decides what a close does: columns made by default are dropped, while a caller's
    // own columns stay.
    ASSERT_TRUE(dba.Columns().AutoCreated());
    items.view.Close();
    EXPECT_EQ(dba.Columns().Count(), 0);
    // The default columns went with the grid's columns; the rows are those
    // of a closed view.
    EXPECT_EQ(grid.ColCount(), 5);
    EXPECT_EQ(grid.RowCount(), 1 + dba.ExtendRowCount());
    EXPECT_EQ(grid.Cells(1, 1)->GetText(), QString());
    EXPECT_FALSE(dba.CanInsert());
    EXPECT_FALSE(dba.Delete());
    // Opening the view again is enough: the adapter is still bound to it and makes its default
    // columns anew.
    items.view.Open();
    EXPECT_EQ(dba.Columns().Count(), 5);
    EXPECT_EQ(grid.Cells(colOf("Code"), 1)->GetText(), QStringLiteral("C1"));
}

TEST_F(GridDBATest, ColumnsMadeByTheCallerSurviveAClose)
{
    items.open(2);
    dba.SetGrid(shown.grid);
    // Adding a column before the view is set keeps the adapter from making default ones, so Code
    // lands in grid column 1.
    TndGridColumn* code = dba.Columns().Add();
    code->SetFieldName(QStringLiteral("Code"));
    code->Title().SetCaption(QStringLiteral("编号"));
    dba.SetDataView(&items.view);
    EXPECT_EQ(shown.grid->Cells(1, 1)->GetText(), QStringLiteral("C1"));
    items.view.Close();
    EXPECT_EQ(dba.Columns().Count(), 1);
    // The column outlives the close but lets go of its view column, so code that uses ViewColumn()
    // has to expect null.
    EXPECT_EQ(code->ViewColumn(), nullptr);
    EXPECT_EQ(shown.grid->RowCount(), 1 + dba.ExtendRowCount());
}

TEST_F(GridDBATest, TheGridGoingFirstLeavesTheAdapterWithoutIt)
{
    bind(2);
    // The adapter is not told with SetGrid(); it has to notice the deletion itself.
    delete shown.grid;
    shown.grid = nullptr;
    EXPECT_EQ(dba.Grid(), nullptr);
    // The view's notices reach no grid.
    items.view.Records(0)->ValueByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("x"));
    items.view.Close();
}

} // namespace
