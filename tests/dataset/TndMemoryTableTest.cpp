/*
 * Exercises an in-memory table that bundles a data set, its provider and a view, together with the
 * row writer that fills it by column name. Rows enter through an append, alone or inside a fill or
 * refill callback, and are read back through the data set's records or the filtered view. Several
 * tests throw from within a callback to pin down what must hold afterwards: which rows remain,
 * whether the view is still open, and that no update is left pending. Others check that a refused
 * row or an unknown column name ends in an error and not in a silent skip.
 */
#include "dataset/TndMemoryTable.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndMemoryProvider.h"
#include "dataset/TndValue.h"
#include "platform/QmError.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace
{

// The order matters, because tests below read values by index: ID is 0, Code is 1, Quantity1 to
// Quantity3 are 2 to 4 and IsLeaf is 5. A column added in the middle would shift those checks.
constexpr TndFieldDef kFields[] = { { "ID", TndFieldType::Integer }, { "Code", TndFieldType::WideString, 10 },
    { "Quantity1", TndFieldType::Float }, { "Quantity2", TndFieldType::Float }, { "Quantity3", TndFieldType::Float },
    { "IsLeaf", TndFieldType::Boolean } };

void appendRow(TndMemoryTable& table, int id, const QString& code)
{
    // The writer lives only for this function, so a row is finished before the next one is
    // appended. The columns not written here stay null.
    TndRowWriter row(table, table.Append());
    row.Int("ID", id);
    row.Text("Code", code);
}

QString codeOf(const TndDataRecord* record)
{
    return record->ValueByName(QStringLiteral("Code"))->AsString();
}

} // namespace

TEST(MemoryTable, OpensEmptyWithItsFieldsOverAMemoryProvider)
{
    TndMemoryTable table(QStringLiteral("cdsBills"), kFields);
    TndDataSet& dataSet = table.DataSet();
    EXPECT_EQ(dataSet.Name(), QStringLiteral("cdsBills"));
    EXPECT_TRUE(dataSet.Active());
    EXPECT_EQ(dataSet.RecordCount(), 0);
    // Must stop the test on failure, since the next checks index into the fields.
    ASSERT_EQ(dataSet.FieldCount(), 6);
    EXPECT_EQ(dataSet.Fields().Items(1)->FieldName(), QStringLiteral("Code"));
    EXPECT_EQ(dataSet.Fields().Items(1)->DataType(), TndFieldType::WideString);
    EXPECT_EQ(dataSet.Fields().Items(1)->DataSize(), 10);

    // The table creates its provider itself, so the test can learn its kind only by a cast; null
    // would mean another provider type.
    auto* provider = dynamic_cast<TndMemoryProvider*>(dataSet.Provider());
    ASSERT_NE(provider, nullptr);
    QStringList tables;
    provider->GetTableNames(tables);
    EXPECT_EQ(tables, QStringList { QStringLiteral("cdsBills") });

    appendRow(table, 1, QStringLiteral("A"));
    dataSet.Save();
    EXPECT_EQ(dataSet.RecordCount(), 1) << "a save keeps the rows: nothing is stored";
    EXPECT_EQ(dataSet.ChangedRecords().size(), 1u);
}

TEST(MemoryTable, ViewIsBoundButOpenedByItsOwner)
{
    TndMemoryTable table(QStringLiteral("nddPeg"), kFields, QStringLiteral("ndvPeg"));
    TndDataView& view = table.View();
    EXPECT_EQ(view.Name(), QStringLiteral("ndvPeg"));
    EXPECT_EQ(view.DataSet(), &table.DataSet());
    EXPECT_FALSE(view.Active());

    // Refuses only code B. Of the rows A, B and C below the view therefore shows two, and its
    // record 1 is C although C is record 2 of the data set.
    view.OnFilterRecord = [](TndDataRecord* record, bool& allow) { allow = codeOf(record) != QStringLiteral("B"); };
    view.SetFiltered(true);
    // Opened before any row exists, so the later counts prove that the view follows a refill
    // without being reopened.
    view.Open();
    table.Refill([&] {
        appendRow(table, 1, QStringLiteral("A"));
        appendRow(table, 2, QStringLiteral("B"));
        appendRow(table, 3, QStringLiteral("C"));
    });
    ASSERT_EQ(view.RecordCount(), 2);
    EXPECT_EQ(codeOf(view.Records(1)), QStringLiteral("C"));

    // A, B and C must be gone from both sides: one row in the data set and one in the view. Had
    // the refill only added, the view would show three.
    table.Refill([&] { appendRow(table, 4, QStringLiteral("D")); });
    EXPECT_EQ(table.DataSet().RecordCount(), 1) << "a refill starts from an empty table";
    ASSERT_EQ(view.RecordCount(), 1);
    EXPECT_EQ(codeOf(view.Records(0)), QStringLiteral("D"));
}

TEST(MemoryTable, RowsKeepTheirOrderAndTheIndexFindsThem)
{
    TndMemoryTable table(QStringLiteral("cdsBills"), kFields);
    // Set before the fill, so the rows arrive with the index already in place. B is written before
    // A to tell written order from sorted order.
    table.SetIndexFieldNames(QStringLiteral("Code"));
    table.Fill([&] {
        appendRow(table, 1, QStringLiteral("B"));
        appendRow(table, 2, QStringLiteral("A"));
    });
    EXPECT_EQ(codeOf(table.DataSet().Records(0)), QStringLiteral("B")) << "records stay in the order written";
    const TndDataRecord* found = table.DataSet().FindKey(QStringLiteral("Code"), QStringLiteral("A"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->ValueByName(QStringLiteral("ID"))->AsInteger(), 2);
}

TEST(MemoryTable, ResetEmptiesAndSetsTheFilter)
{
    TndMemoryTable table(QStringLiteral("cdsBills"), kFields);
    // Gives the reset a row to remove; on a table that was empty already the count of zero would
    // prove nothing.
    appendRow(table, 1, QStringLiteral("A"));
    table.Reset(QStringLiteral("Code <> ''"), true);
    EXPECT_EQ(table.DataSet().RecordCount(), 0);
    EXPECT_EQ(table.Filter(), QStringLiteral("Code <> ''"));
    EXPECT_TRUE(table.Filtered());
    EXPECT_TRUE(table.DataSet().Active());
}

TEST(MemoryTable, FailedFillLeavesTheTableEmptyAndItsViewOpen)
{
    TndMemoryTable table(QStringLiteral("nddBills"), kFields, QStringLiteral("ndvBills"));
    table.View().Open();
    table.Reset(QStringLiteral("Code <> ''"), true);
    EXPECT_TRUE(table.View().Active()) << "a reset keeps the view open";
    // Leaves a good row in place first. The refill then fails after writing row 2, so a count of
    // zero shows that both the old row and the half-finished new data are gone.
    table.Fill([&] { appendRow(table, 1, QStringLiteral("A")); });
    EXPECT_THROW(table.Refill([&] {
        appendRow(table, 2, QStringLiteral("B"));
        throw std::runtime_error("fill failed");
    }),
        std::runtime_error);
    EXPECT_EQ(table.DataSet().RecordCount(), 0) << "no part of the data is left to show";
    EXPECT_TRUE(table.View().Active()) << "the next fill shows in the grid again";
    EXPECT_EQ(table.View().RecordCount(), 0);
    EXPECT_EQ(table.Filter(), QStringLiteral("Code <> ''"));
    // The exception leaves the callback in the middle of the refill, so these two checks prove
    // that the update bracket and the disabled controls are undone on that path too. Otherwise
    // bound controls would stay frozen after one failed load.
    EXPECT_FALSE(table.DataSet().InUpdate());
    EXPECT_FALSE(table.DataSet().ControlsDisabled());
}

TEST(MemoryTable, AppendWithSetterCommitsTheRowAlsoWhenTheSetterFails)
{
    TndMemoryTable table(QStringLiteral("cdsBills"), kFields);
    table.Append([](TndRowWriter& row) { row.Text("Code", QStringLiteral("A")); });
    // The setter throws after it has written Code. The row is kept with what was set so far, so
    // the count is 2 and the second row reads B; it must also be out of update mode, or it would
    // stay half open.
    EXPECT_THROW(table.Append([](TndRowWriter& row) {
        row.Text("Code", QStringLiteral("B"));
        throw std::runtime_error("set failed");
    }),
        std::runtime_error);
    ASSERT_EQ(table.DataSet().RecordCount(), 2);
    EXPECT_EQ(codeOf(table.DataSet().Records(1)), QStringLiteral("B"));
    EXPECT_FALSE(table.DataSet().Records(1)->InUpdate());
}

TEST(MemoryTable, RefusedRowIsAnError)
{
    TndMemoryTable table(QStringLiteral("cdsBills"), kFields);
    // The hook vetoes the addition by clearing the flag. Both forms of append must turn that into
    // an error, as a caller would otherwise go on writing to a row that does not exist.
    table.DataSet().BeforeAddRecord = [](TndDataRecord*, bool& allow) { allow = false; };
    EXPECT_THROW(table.Append(), EQmError);
    EXPECT_THROW(table.Append([](TndRowWriter&) {}), EQmError);
    EXPECT_EQ(table.DataSet().RecordCount(), 0);
}

TEST(MemoryTableRowWriter, WritesEachTypeByName)
{
    TndMemoryTable table(QStringLiteral("cdsBills"), kFields);
    TndRowWriter row(table, table.Append());
    row.Int("ID", 7);
    row.Text("Code", QStringLiteral("101-1"));
    row.Float("Quantity2", 2.5);
    row.Bool("IsLeaf", true);
    // Read while the writer is still in scope, so values are visible on the record as soon as they
    // are written.
    const TndDataRecord* record = row.Row();
    EXPECT_EQ(record->Values(0)->AsInteger(), 7);
    EXPECT_EQ(record->Values(1)->AsString(), QStringLiteral("101-1"));
    EXPECT_EQ(record->Values(3)->AsFloat(), 2.5);
    EXPECT_TRUE(record->Values(5)->AsBoolean());
    EXPECT_TRUE(record->Values(2)->IsNull()) << "no other column is touched";
    EXPECT_EQ(table.Value(record, "Quantity2")->AsFloat(), 2.5) << "read back by name";
    EXPECT_THROW(table.Value(record, "Quantity9"), EQmError);
}

TEST(MemoryTableRowWriter, NamesBuiltAtRunTimeFindTheirOwnColumns)
{
    TndMemoryTable table(QStringLiteral("cdsBills"), kFields);
    TndRowWriter row(table, table.Append());
    // Every name arrives in the same buffer, as a name built in a loop does:
    // only its text tells the columns apart.
    char name[32];
    for (int period = 1; period <= 3; ++period) {
        const QString built = QStringLiteral("Quantity") + QString::number(period);
        // Copies at most 31 bytes, and strncpy writes no terminator when the source fills that
        // space; the next line makes sure of one. The temporary byte array lives until the end of
        // this statement, which is long enough for the copy.
        std::strncpy(name, built.toLatin1().constData(), sizeof name - 1);
        name[sizeof name - 1] = '\0';
        row.Float(name, period * 10.0);
    }
    // Checked only after all three writes. A lookup remembered by the buffer's address would have
    // sent each value to Quantity1, leaving 30 there and nulls in the other two. Period 1 is
    // column 2, hence the offset of 1.
    for (int period = 1; period <= 3; ++period)
        EXPECT_EQ(row.Row()->Values(1 + period)->AsFloat(), period * 10.0) << "period " << period;

    const QString lower = QStringLiteral("quantity") + QString::number(1);
    EXPECT_EQ(table.FieldIndex(lower.toLatin1()), 2) << "names are found in any letter case, as the data set does";
}

TEST(MemoryTableRowWriter, UnknownNameIsAnErrorNamingFieldAndTable)
{
    TndMemoryTable table(QStringLiteral("cdsBills"), kFields);
    TndRowWriter row(table, table.Append());
    const QString built = QStringLiteral("Quantity") + QString::number(4);
    try {
        // The temporary holding the name is destroyed before the handler runs, so the error must
        // carry its own copy of the text.
        row.Float(built.toLatin1(), 1.0);
        FAIL() << "an unknown name must not pass";
    } catch (const EQmError& error) {
        EXPECT_TRUE(error.userMessage().contains(QStringLiteral("Quantity4"))) << error.userMessage().toStdString();
        EXPECT_TRUE(error.userMessage().contains(QStringLiteral("cdsBills"))) << error.userMessage().toStdString();
    }
    EXPECT_THROW(row.Text("Cdoe", QStringLiteral("A")), EQmError) << "a literal is checked the same way";
    // Neither refused name may have landed in some other column, so the whole row must still be
    // null.
    for (int field = 0; field < table.DataSet().FieldCount(); ++field)
        EXPECT_TRUE(row.Row()->Values(field)->IsNull()) << "field " << field;
}
