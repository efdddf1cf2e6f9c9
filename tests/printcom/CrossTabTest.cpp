// The cross table: representatives of row and column tuples, cells, the
// totals column with its padding, page counts and the column-by-column order.
#include "printcom/data/TCrossTab.h"
#include "printcom/template/TPrintCom.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{

// Owns the fields and objects a test builds, since TCrossTab::Objects and the objects themselves
// hold plain pointers. Each test gets its own settings and table.
class CrossTabTest : public ::testing::Test
{
protected:
    // Builds a field with one value per flow row and an object that refers to it. The tests pass
    // role 0 for a row head, 1 for a column head and 2 for a cell.
    TCrossContentRec* object(int role, QVector<QVariant> values, int dataType = ValueType::String, int sumType = 0)
    {
        auto field = std::make_unique<TFieldRec>();
        field->DataType = dataType;
        // Must come before the loop, which assigns by index and needs the values to have their
        // full size.
        SetValueCount(*field, int(values.size()));
        for (int i = 0; i < values.size(); ++i)
            field->Values[i] = values.at(i);
        auto rec = std::make_unique<TCrossContentRec>();
        rec->CrossType = role;
        rec->SumType = sumType;
        rec->RowValue = QStringLiteral("合计");
        rec->Content.Field = field.get();
        // Moving the unique_ptr does not move the field, so the pointer stored in the object stays
        // valid, even when the vector grows.
        m_fields.push_back(std::move(field));
        m_objects.push_back(std::move(rec));
        return m_objects.back().get();
    }

    std::vector<std::unique_ptr<TFieldRec>> m_fields;
    std::vector<std::unique_ptr<TCrossContentRec>> m_objects;
    TCrossTabSettings settings;
    TCrossTab table;
};

TEST_F(CrossTabTest, RowsColumnsAndCellsOfTheDistinctHeads)
{
    TCrossTab::Objects objects;
    objects.RowHeads = { object(0, { QStringLiteral("北段"), QStringLiteral("南段"), QStringLiteral("北段") }) };
    objects.ColumnHeads = { object(1, { QStringLiteral("1月"), QStringLiteral("1月"), QStringLiteral("2月") }) };
    table.Build(objects, settings, {});
    ASSERT_EQ(table.CrossRows.size(), 1u);
    // CrossRows and CrossCols hold flow row numbers, not values; the text is found by looking the
    // number up in the head's field.
    const QVector<QVariant>& rowValues = objects.RowHeads.first()->Content.Field->Values;
    ASSERT_EQ(table.CrossRows[0].size(), 2u);
    EXPECT_EQ(rowValues.at(table.CrossRows[0][0]).toString(), QStringLiteral("北段"));
    EXPECT_EQ(rowValues.at(table.CrossRows[0][1]).toString(), QStringLiteral("南段"));
    ASSERT_EQ(table.CrossCols[0].size(), 2u);
    // Flow row 0 is the first section in month 1, row 1 the second section in month 1, and row 2
    // the first section in month 2. The second section has nothing in month 2, and -1 marks that
    // empty cell.
    EXPECT_EQ(table.CrossCells[0], (intBioArray { { 0, 2 }, { 1, -1 } }));
}

TEST_F(CrossTabTest, TheLaterRowOfAPairFillsTheCell)
{
    TCrossTab::Objects objects;
    objects.RowHeads = { object(0, { QStringLiteral("甲"), QStringLiteral("甲") }) };
    objects.ColumnHeads = { object(1, { QStringLiteral("一"), QStringLiteral("一") }) };
    table.Build(objects, settings, {});
    // Flow rows 0 and 1 share both heads, so there is one cell, and it holds 1, not 0.
    EXPECT_EQ(table.CrossCells[0], (intBioArray { { 1 } }));
}

TEST_F(CrossTabTest, NumericHeadsSortAsNumbers)
{
    TCrossTab::Objects objects;
    objects.RowHeads = { object(0, { 10, 9, 100 }, ValueType::Int) };
    objects.ColumnHeads = { object(1, { 1, 1, 1 }, ValueType::Int) };
    table.Build(objects, settings, {});
    const QVector<QVariant>& values = objects.RowHeads.first()->Content.Field->Values;
    std::vector<int> order;
    for (int row : table.CrossRows[0])
        order.push_back(values.at(row).toInt());
    // Sorted as text, the order would be 10, 100, 9.
    EXPECT_EQ(order, (std::vector<int> { 9, 10, 100 }));
}

TEST_F(CrossTabTest, TotalsColumnWithAndWithoutPadding)
{
    for (const bool fill : { true, false }) {
        SCOPED_TRACE(fill);
        // Rebuilt on each pass because Build extends the fields it is given: the totals label and
        // the sum are stored as additional values.
        TCrossTab::Objects objects;
        objects.RowHeads = { object(0, { 1, 1, 1, 1, 1 }, ValueType::Int) };
        objects.ColumnHeads = { object(1, { 1, 2, 3, 4, 5 }, ValueType::Int) };
        TCrossContentRec* amount = object(2, { 10.0, 20.0, 30.0, 40.0, 50.0 }, ValueType::Double, 1);
        TCrossContentRec* noTotal = object(2, { 1.0, 1.0, 1.0, 1.0, 1.0 }, ValueType::Double, 2);
        objects.Cells = { amount, noTotal };
        settings.HorizontalSum = true;
        settings.HorizontalFill = fill;
        settings.ColumnsPerPage = 4;
        table.Build(objects, settings, {});
        const intArray& cols = table.CrossCols[0];
        // Five columns and the total make 6. With four columns per page, padding raises that to 8,
        // and the total stays last either way.
        ASSERT_EQ(cols.size(), fill ? 8u : 6u);
        EXPECT_EQ(
            objects.ColumnHeads.first()->Content.Field->Values.at(cols.back()).toString(), QStringLiteral("合计"));
        // Like any other cell, the total is an index into the field's values; 10 + 20 + 30 + 40 +
        // 50 gives 150.
        const int total = table.CrossCells[0][0].back();
        EXPECT_EQ(amount->Content.Field->Values.at(total).toDouble(), 150.0);
        EXPECT_EQ(noTotal->Content.Field->ValueCount, 5); // SumType 2 gets no totals value
        EXPECT_EQ(table.ColumnPages(0, 4), 2);
    }
}

TEST_F(CrossTabTest, MissingHeadsCannotBeLaidOut)
{
    TCrossTab::Objects objects;
    objects.RowHeads = { object(0, { 1 }) };
    EXPECT_THROW(table.Build(objects, settings, {}), EPrintComError);
}

TEST_F(CrossTabTest, GroupsPagesAndColumnByColumnOrder)
{
    TCrossTab::Objects objects;
    objects.RowHeads = { object(0, { 1, 2, 3, 1, 2, 3 }, ValueType::Int) };
    objects.ColumnHeads = { object(1, { 1, 2, 3, 1, 2, 3 }, ValueType::Int) };
    // Two bills of three flow rows: each group 3 rows × 3 columns.
    table.Build(objects, settings, { { 0, 3 }, { 3, 6 } });
    ASSERT_EQ(table.CrossRows.size(), 2u);
    // Cell indexes count from the start of the field, not of the group, so the second group begins
    // at flow row 3.
    EXPECT_EQ(table.CrossCells[1][0][0], 3);
    // 2 rows and 2 columns per page: 2 × 2 pages per group
    EXPECT_EQ(table.PageCount(2, 2), 8);
    // stored row by row (r0c0, r0c1, r1c0, r1c1); shown column by column
    const int expected[] = { 1, 3, 2, 4, 5, 7, 6, 8, 9 };
    // Within a group, the second page shown is r1c0, which is stored third. The second group
    // repeats the pattern with 4 added. Page 9 lies past the 8 existing pages and comes back
    // unchanged.
    for (int page = 1; page <= 9; ++page)
        EXPECT_EQ(table.MapPage(page, 1, 2, 2), expected[page - 1]) << page;
    // With 0 as the order argument, pages keep their stored order.
    EXPECT_EQ(table.MapPage(3, 0, 2, 2), 3);
}

} // namespace
