// Rows shared and cut: clones over one set of rows, master and detail,
// filters, ranges, lookup fields and record sets held in memory.

#include "tests/recordset/RecordSetFixture.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace
{

// Covers record sets that show the same rows differently. CloneCursor gives a second cursor over
// existing rows, with its own order, filter, range and master, while posted changes are common to
// the cursors. The tests change rows through one cursor and check what another shows, then go on
// to lookup fields, writing a row in place and sets without a table. Orders and Lines are opened
// by ID as the usual source of the clones.
class RecordSetRows : public testing::Test
{
protected:
    RecordSetRows()
    {
        orders.SetTable(&data.db, QStringLiteral("Orders"));
        orders.SetIndexFieldNames(QStringLiteral("ID"));
        orders.Open();
        lines.SetTable(&data.db, QStringLiteral("Lines"));
        lines.SetIndexFieldNames(QStringLiteral("ID"));
        lines.Open();
    }

    // Has to outlive the record sets, which are given the address of its db, and is therefore
    // declared before them.
    RecordSetDatabase data;
    TRecordSet orders { QStringLiteral("Orders") };
    TRecordSet lines { QStringLiteral("Lines") };
};

TEST_F(RecordSetRows, AClonSeesTheOthersPostsButNotItsPendingEdits)
{
    TRecordSet view;
    view.CloneCursor(orders);
    ASSERT_TRUE(view.Active());
    view.SetIndexFieldNames(QStringLiteral("Code"));
    EXPECT_EQ(columnOf(view, QStringLiteral("ID")), QStringList({ "2", "1", "3" }));

    // The edit buffer belongs to one cursor. Until Post the clone still reads B-1 for this row.
    orders.Edit();
    orders.FieldByName(QStringLiteral("Code")).SetAsString(QStringLiteral("Z-0"));
    EXPECT_EQ(columnOf(view, QStringLiteral("Code")), QStringList({ "A-7", "B-1", "C-2" }));
    orders.Post();
    // The posted row takes its place in the clone's own order.
    EXPECT_EQ(columnOf(view, QStringLiteral("Code")), QStringList({ "A-7", "C-2", "Z-0" }));

    view.Append();
    view.FieldByName(QStringLiteral("ID")).SetAsInteger(4);
    view.FieldByName(QStringLiteral("Code")).SetAsString(QStringLiteral("B-9"));
    view.Post();
    // The new row shows up by ID here although the clone sorts it by Code, between A-7 and C-2.
    EXPECT_EQ(columnOf(orders, QStringLiteral("ID")), QStringList({ "1", "2", "3", "4" }));
    view.Locate(QStringLiteral("ID"), 2);
    view.Delete();
    EXPECT_EQ(columnOf(orders, QStringLiteral("ID")), QStringList({ "1", "3", "4" }));

    // Closing the record set that made the rows closes its clones.
    orders.Close();
    // The dependence runs one way in this test: the clone lives on the rows of orders and cannot
    // stay open without them.
    EXPECT_FALSE(view.Active());
}

// A cursor that ran into its end (as a grid's row past the last record moves
// it) is not stuck there once another cursor adds rows behind it: it moves
// onto them, and so does its detail.
TEST_F(RecordSetRows, ACursorAtItsEndMovesOntoRowsAnotherCursorAdds)
{
    TRecordSet view;
    view.CloneCursor(orders);
    view.SetIndexFieldNames(QStringLiteral("ID"));
    TRecordSet detail;
    detail.CloneCursor(lines);
    detail.SetIndexFieldNames(QStringLiteral("OrderID;ID"));
    // The master's ID is matched with the leading index field of the detail, OrderID. The index
    // therefore has to begin with the linking field; the ID after it only sorts the lines within
    // an order.
    detail.SetMasterSource(&view, QStringLiteral("ID"));
    view.Last();
    // The cursor is already on the last row, so the move answers 0, but the attempt sets Eof.
    EXPECT_EQ(view.MoveBy(1), 0);
    ASSERT_TRUE(view.Eof());

    orders.Append();
    orders.FieldByName(QStringLiteral("ID")).SetAsInteger(4);
    orders.FieldByName(QStringLiteral("Code")).SetAsString(QStringLiteral("D-4"));
    orders.Post();
    // The added row lies behind the clone's cursor, so Eof no longer holds although the clone
    // itself was not moved.
    EXPECT_FALSE(view.Eof());
    EXPECT_EQ(view.MoveBy(1), 1);
    EXPECT_EQ(view.FieldByName(QStringLiteral("ID")).AsInteger(), 4);
    EXPECT_TRUE(detail.IsEmpty()) << "the new order has no lines";
    // From row 4 back to row 1, where the detail has to be filled again from the lines of order 1.
    EXPECT_EQ(view.MoveBy(-3), -3);
    EXPECT_EQ(view.FieldByName(QStringLiteral("ID")).AsInteger(), 1);
    EXPECT_FALSE(detail.IsEmpty());
}

TEST_F(RecordSetRows, ADetailShowsTheRowsOfItsMastersCurrentRecord)
{
    TRecordSet detail;
    detail.CloneCursor(lines);
    detail.SetIndexFieldNames(QStringLiteral("OrderID;ID"));
    detail.SetMasterSource(&orders, QStringLiteral("ID"));
    ASSERT_TRUE(detail.Active());
    EXPECT_EQ(columnOf(detail, QStringLiteral("Code")), QStringList({ "203-1", "203-2" }));
    // Moving the master is enough; the detail is cut anew without any call on it.
    orders.Next();
    EXPECT_EQ(columnOf(detail, QStringLiteral("Code")), QStringList({ "401-1", "402-1" }));
    orders.Next();
    EXPECT_EQ(detail.RecordCount(), 0);

    // A new row of the detail belongs to the master's record.
    detail.Append();
    // The master stands on order 3, so OrderID is filled in before the caller assigns anything.
    // Otherwise the posted row would fall outside the detail at once.
    EXPECT_EQ(detail.FieldByName(QStringLiteral("OrderID")).AsInteger(), 3);
    detail.FieldByName(QStringLiteral("ID")).SetAsInteger(20);
    detail.Post();
    EXPECT_EQ(columnOf(detail, QStringLiteral("ID")), QStringList({ "20" }));
    // The detail is a clone of lines, so the four lines read from the table and the new one are
    // counted here too.
    EXPECT_EQ(lines.RecordCount(), 5);

    // The master posts its detail's pending edit before it moves on.
    detail.Edit();
    detail.FieldByName(QStringLiteral("Qty")).SetAsFloat(8);
    orders.First();
    EXPECT_EQ(detail.State(), TRecordSetState::Browse);
    EXPECT_EQ(lines.Lookup(QStringLiteral("ID"), 20, QStringLiteral("Qty")).toDouble(), 8.0);
}

TEST_F(RecordSetRows, AFilterKeepsTheMatchingRowsAndFollowsChanges)
{
    TRecordSet signers;
    signers.SetTable(&data.db, QStringLiteral("Signers"));
    signers.SetIndexFieldNames(QStringLiteral("PhaseID;StageID"));
    signers.Open();
    TRecordSet view;
    view.CloneCursor(signers);
    // The filter belongs to the clone alone; signers keeps showing its rows unfiltered.
    view.SetFilter(QStringLiteral("PhaseID = 1"));
    view.SetFiltered(true);
    EXPECT_EQ(view.RecordCount(), 2);
    // Sorted by phase, the last signer is the one outside phase 1. Posting it with phase 1 brings
    // it into the clone's filter, which goes from 2 rows to 3 without being set again.
    signers.Last();
    signers.Edit();
    signers.FieldByName(QStringLiteral("PhaseID")).SetAsInteger(1);
    signers.FieldByName(QStringLiteral("StageID")).SetAsInteger(2);
    signers.Post();
    EXPECT_EQ(view.RecordCount(), 3);
    view.SetFiltered(false);
    EXPECT_EQ(view.RecordCount(), 3);
    view.SetFilter(QStringLiteral("PhaseID = 2"));
    view.SetFiltered(true);
    // The new filter is checked against the changed row: the only signer that was outside phase 1
    // has moved into it, so none is left for phase 2.
    EXPECT_EQ(view.RecordCount(), 0);
}

TEST_F(RecordSetRows, ARangeCutsTheOrderByItsLeadingKeys)
{
    lines.SetIndexFieldNames(QStringLiteral("OrderID;ID"));
    // The bounds give a value for OrderID only and both are inclusive, so 2 to 2 keeps all lines
    // of order 2, whatever their ID.
    lines.SetRange({ 2 }, { 2 });
    EXPECT_EQ(columnOf(lines, QStringLiteral("ID")), QStringList({ "11", "13" }));
    lines.CancelRange();
    EXPECT_EQ(lines.RecordCount(), 4);
}

TEST_F(RecordSetRows, ALookupFieldReadsAndWritesThroughItsKey)
{
    TRecordSet detail;
    detail.SetTable(&data.db, QStringLiteral("Lines"));
    // Added before Open. For each line the field finds the order whose ID equals the line's
    // OrderID and shows its Name; the four lines belong to the orders 1, 2, 1 and 2.
    TRecordField& orderName = detail.AddLookupField(
        QStringLiteral("OrderName"), QStringLiteral("OrderID"), orders, QStringLiteral("ID"), QStringLiteral("Name"));
    detail.SetIndexFieldNames(QStringLiteral("ID"));
    detail.Open();
    EXPECT_EQ(orderName.FieldKind(), TFieldKind::Lookup);
    EXPECT_EQ(columnOf(detail, QStringLiteral("OrderName")), QStringList({ "路基", "桥梁", "路基", "桥梁" }));
    detail.Edit();
    // Writing works in reverse: the name is searched in orders and the key found, 3, goes into
    // OrderID. A name without an order has no key to store and is refused, leaving OrderID at 3.
    orderName.SetAsString(QStringLiteral("隧道"));
    EXPECT_EQ(detail.FieldByName(QStringLiteral("OrderID")).AsInteger(), 3);
    EXPECT_THROW(orderName.SetAsString(QStringLiteral("不存在")), EDatabaseError);
    detail.Post();
    EXPECT_EQ(orderName.AsString(), QStringLiteral("隧道"));
}

TEST_F(RecordSetRows, ARowWrittenInPlaceIsSeenByEveryCursorAndApplied)
{
    TRecordSet view;
    view.CloneCursor(orders);
    QStringList events;
    recordEvents(orders, events);
    orders.First();
    // First has just fired scroll events; clearing them leaves only what WriteRowValue might add.
    events.clear();
    // RecordAt counts from 0, so this is the row with ID 3.
    TndDataRecord* third = orders.RecordAt(2);
    // Writes to a row without Edit and Post, so neither cursor nor state changes and no event
    // fires. The text is converted to the field's type, and the row still counts as changed for
    // ApplyUpdates.
    orders.WriteRowValue(third, orders.FieldByName(QStringLiteral("Total")), QStringLiteral("42.5"));
    EXPECT_EQ(orders.RecNo(), 1) << "the cursor stays";
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(view.Lookup(QStringLiteral("ID"), 3, QStringLiteral("Total")).toDouble(), 42.5);
    // A key may not be written this way.
    EXPECT_THROW(orders.WriteRowValue(third, orders.FieldByName(QStringLiteral("ID")), 1), EDatabaseError);
    // The field has to belong to the record set that is called, even though view shares its rows
    // with orders.
    EXPECT_THROW(orders.WriteRowValue(third, view.FieldByName(QStringLiteral("Total")), 1), EDatabaseError);
    orders.ApplyUpdates();
    EXPECT_EQ(data.rows(QStringLiteral("Orders")).last(), QStringLiteral("ID=3|Code=C-2|Name=隧道|Total=42.5"));
}

TEST_F(RecordSetRows, AMemoryRecordSetHoldsItsRowsUntilEmptied)
{
    TRecordSet memory;
    // Without a table the fields have to be defined before Open, as there is nothing to read them
    // from.
    memory.AddFieldDef(QStringLiteral("ID"), TndFieldType::Integer);
    memory.AddFieldDef(QStringLiteral("Name"), TndFieldType::WideString, 20);
    memory.AddFieldDef(QStringLiteral("Rate"), TndFieldType::Float);
    memory.SetIndexFieldNames(QStringLiteral("ID"));
    memory.Open();
    memory.InsertRecord({ 2, QStringLiteral("乙"), 0.5 });
    // Values are taken in the order the fields were defined and may stop early; this row gives
    // none for Rate. It is inserted second but sorts first by ID.
    memory.InsertRecord({ 1, QStringLiteral("甲") });
    EXPECT_EQ(columnOf(memory, QStringLiteral("Name")), QStringList({ "甲", "乙" }));
    memory.FieldByName(QStringLiteral("Rate")).SetDisplayFormat(QStringLiteral("0.00"));
    memory.Last();
    // The display format applies to DisplayText only. Text gives the plain value, as an editor
    // needs it.
    EXPECT_EQ(memory.FieldByName(QStringLiteral("Rate")).DisplayText(), QStringLiteral("0.50"));
    EXPECT_EQ(memory.FieldByName(QStringLiteral("Rate")).Text(), QStringLiteral("0.5"));
    // With no table to write to, applying just marks the rows as unchanged.
    memory.ApplyUpdates();
    EXPECT_FALSE(memory.HasChanges());
    // Emptying does not record the removed rows as deletions. The set stays open with its fields,
    // so the next insert works at once.
    memory.EmptyDataSet();
    EXPECT_EQ(memory.RecordCount(), 0);
    EXPECT_FALSE(memory.HasChanges());
    memory.InsertRecord({ 7 });
    EXPECT_EQ(memory.RecordCount(), 1);
}

} // namespace
