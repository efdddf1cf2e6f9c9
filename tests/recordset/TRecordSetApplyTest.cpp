// Applying the changes of cached rows to their table by primary key, in one
// transaction.

#include "tests/recordset/RecordSetFixture.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace
{

// Checks that cached edits reach the database completely or not at all. The fixture opens Orders
// and Lines from one database; the tests change the cached rows, call ApplyUpdates for one set or
// for both, and compare the result. The tables are read back through data and not through the
// record sets, so an edit that stayed in the cache shows up as missing.
class RecordSetApply : public testing::Test
{
protected:
    RecordSetApply()
    {
        orders.SetTable(&data.db, QStringLiteral("Orders"));
        orders.SetIndexFieldNames(QStringLiteral("ID"));
        orders.Open();
        lines.SetTable(&data.db, QStringLiteral("Lines"));
        lines.SetIndexFieldNames(QStringLiteral("ID"));
        lines.Open();
    }

    // One change of each kind on the orders.
    void changeOrders()
    {
        // Leaves three pending changes: the total of order 2 goes from 250 to 300, order 3 is
        // deleted and order 4 is new.
        orders.Locate(QStringLiteral("ID"), 2);
        orders.Edit();
        orders.FieldByName(QStringLiteral("Total")).SetAsFloat(300);
        orders.Post();
        orders.Locate(QStringLiteral("ID"), 3);
        orders.Delete();
        orders.InsertRecord({ 4, QStringLiteral("D-1"), QStringLiteral("房建"), 12.5 });
    }

    // Declared first so that it outlives both record sets, which are given the address of its db.
    RecordSetDatabase data;
    TRecordSet orders { QStringLiteral("Orders") };
    TRecordSet lines { QStringLiteral("Lines") };
};

TEST_F(RecordSetApply, AFailedApplyLeavesTableAndRowsAsTheyWereAndAGoodOneWritesEachChangeOnce)
{
    const QStringList ordersBefore = data.rows(QStringLiteral("Orders"));
    const QStringList linesBefore = data.rows(QStringLiteral("Lines"));
    changeOrders();
    // A line whose key the table already holds, behind the record set's back.
    lines.InsertRecord({ 30, 4, QStringLiteral("999"), 1 });
    data.db.execute(QStringLiteral("INSERT INTO Lines VALUES (30, 1, 'x', 0)"));
    data.writesSince();

    // The order changes are valid by themselves. The duplicate key 30 in Lines has to undo them
    // too, and all three must stay pending so that the call can be repeated.
    EXPECT_THROW(TRecordSet::ApplyUpdates({ &orders, &lines }), EDatabaseError);
    EXPECT_EQ(data.rows(QStringLiteral("Orders")), ordersBefore);
    EXPECT_EQ(orders.ChangeCount(), 3);
    EXPECT_EQ(columnOf(orders, QStringLiteral("Total")), QStringList({ "100", "300", "12.5" }));

    data.db.execute(QStringLiteral("DELETE FROM Lines WHERE ID = 30"));
    // Reading the count resets it. The 4 expected below are therefore the three order changes and
    // one new line, without the DELETE above.
    data.writesSince();
    TRecordSet::ApplyUpdates({ &orders, &lines });
    EXPECT_EQ(data.writesSince(), 4);
    EXPECT_EQ(data.rows(QStringLiteral("Orders")),
        QStringList({ "ID=1|Code=B-1|Name=路基|Total=100", "ID=2|Code=A-7|Name=桥梁|Total=300",
            "ID=4|Code=D-1|Name=房建|Total=12.5" }));
    EXPECT_EQ(data.rows(QStringLiteral("Lines")).size(), linesBefore.size() + 1);
    EXPECT_FALSE(orders.HasChanges());
    EXPECT_FALSE(lines.HasChanges());

    // Nothing is written twice.
    orders.ApplyUpdates();
    lines.ApplyUpdates();
    EXPECT_EQ(data.writesSince(), 0);
}

// The update has to look for the old key 1. Looking for 7 would match no row and leave order 1 at
// the head of the table; instead order 2 is now first and the renamed row last.
TEST_F(RecordSetApply, AKeyChangeIsWrittenToTheRowItWasReadFrom)
{
    orders.Locate(QStringLiteral("ID"), 1);
    orders.Edit();
    orders.FieldByName(QStringLiteral("ID")).SetAsInteger(7);
    orders.Post();
    orders.ApplyUpdates();
    EXPECT_EQ(data.rows(QStringLiteral("Orders")).first(), QStringLiteral("ID=2|Code=A-7|Name=桥梁|Total=250"));
    EXPECT_EQ(data.rows(QStringLiteral("Orders")).last(), QStringLiteral("ID=7|Code=B-1|Name=路基|Total=100"));
}

TEST_F(RecordSetApply, ApplyPostsThePendingEditAndInsideATransactionBecomesPartOfIt)
{
    orders.Edit();
    orders.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("改"));
    {
        // ApplyUpdates has to work while a transaction is already open, and leaves the commit to
        // this outer one.
        SqlTransaction outer(data.db);
        orders.ApplyUpdates();
        EXPECT_EQ(orders.State(), TRecordSetState::Browse);
        outer.commit();
    }
    EXPECT_EQ(data.rows(QStringLiteral("Orders")).first(), QStringLiteral("ID=1|Code=B-1|Name=改|Total=100"));
}

TEST_F(RecordSetApply, ReopeningReadsWhatWasApplied)
{
    changeOrders();
    orders.ApplyUpdates();
    // The second Open reads the table again, so C-2 is gone, D-1 has come from the database and no
    // row counts as changed.
    orders.Close();
    orders.Open();
    EXPECT_EQ(columnOf(orders, QStringLiteral("Code")), QStringList({ "B-1", "A-7", "D-1" }));
    EXPECT_FALSE(orders.HasChanges());
}

} // namespace
