// The per-period completion tables, read from every period database at its
// last audit round, and what happens when a period database is missing.

#include "dataset/TndDataSet.h"
#include "platform/QmError.h"
#include "project/tender/TProjectData.h"
#include "reports/memory/TrmFxBillsAddData.h"
#include "reports/memory/TrmGclBillsAddData.h"
#include "reports/memory/TrmGclBillsBGData.h"
#include "tests/reports/memory/ReportTenderFixture.h"
#include "tests/support/QtPrinters.h"

#include <QFile>

namespace
{

// Checks that the completion tables spread each bill's measured figures over numbered period
// columns, and that a period which cannot be read leaves no partial table. The tests open the
// planted tender, build a table, find a row by code and price or by its place in the tree, and
// read its period columns as a list. The expected numbers come from the Audit2 rows of the three
// period databases. The last fixture test depends on its order: build the tables, delete one
// database, then build again and look at the same tables.
class PeriodTables : public ReportTender
{
};

int rowAt(const TndDataSet& table, const QString& bCode, double price)
{
    // The code alone is not enough, since 901-1 appears at 0.333 and at 0.3331. The exact
    // comparison of doubles relies on the price coming back unrounded; a miss is recorded as a
    // failure and gives -1, which is no row.
    for (int r : rowsWhere(table, "B_Code", bCode)) {
        if (floatAt(table, r, "Price") == price)
            return r;
    }
    ADD_FAILURE() << bCode.toStdString();
    return -1;
}

std::vector<double> periodColumn(const TndDataSet& table, int row, const char* prefix)
{
    std::vector<double> values;
    // Column names count from 1 and the list from 0, so "Quantity3" lands in values[2].
    for (int n = 1; n <= 50; ++n)
        values.push_back(floatAt(table, row, (QByteArray(prefix) + QByteArray::number(n)).constData()));
    return values;
}

std::vector<double> firstFour(const std::vector<double>& values)
{
    // Four values show the three periods and the first unused column; the list must hold at least
    // four.
    return { values.begin(), values.begin() + 4 };
}

TEST_F(PeriodTables, BillsItemsGetTheGatherOfEveryPeriodsLastRound)
{
    auto tender = openTender();
    TrmGclBillsAddData module;
    const TndDataSet& table = *module.GetDataSet(*tender); // data type 7

    // 9101 (period 1: 1 / 10, its Audit1 row is not read), 9103 (period 2),
    // both in period 3; 9104 at 0.3331 is a row of its own.
    const int group = rowAt(table, QStringLiteral("901-1"), 0.333);
    // Period 3 adds the last-round quantities of 9101 and 9103, 6 + 3 = 9, and their amounts 2 + 1
    // = 3. Reading Audit1 in period 1 would show 2 and 20 instead of 1 and 10.
    EXPECT_EQ(firstFour(periodColumn(table, group, "Quantity")), (std::vector<double> { 1, 2, 9, 0 }));
    EXPECT_EQ(firstFour(periodColumn(table, group, "TotalPrice")), (std::vector<double> { 10, 20, 3, 0 }));
    // 10 + 20 = 30: bill 9104 at 0.3331 is left out here, though the bills gather of the ledger
    // layout joins it.
    EXPECT_DOUBLE_EQ(floatAt(table, group, "Quantity"), 30);
    const int own = rowAt(table, QStringLiteral("901-1"), 0.3331);
    EXPECT_EQ(firstFour(periodColumn(table, own, "Quantity")), (std::vector<double> { 0, 0, 1, 0 }));
    const int bridge = rowAt(table, QStringLiteral("902-1"), 5000);
    EXPECT_DOUBLE_EQ(floatAt(table, bridge, "TotalPrice1"), 5000);
    // The contract pair of the first contract bill of the code.
    const int fill = rowAt(table, QStringLiteral("901-2"), 2);
    EXPECT_DOUBLE_EQ(floatAt(table, fill, "DealQuantity"), 7);
    EXPECT_DOUBLE_EQ(floatAt(table, fill, "DealTotalPrice"), 14);
    // Every row carries all 50 pairs; those beyond the third period are 0.
    for (int r = 0; r < table.RecordCount(); ++r) {
        const std::vector<double> amounts = periodColumn(table, r, "TotalPrice");
        // begin() + 3 is the column of period 4, the first without a database.
        EXPECT_TRUE(std::all_of(amounts.begin() + 3, amounts.end(), [](double v) { return v == 0; })) << r;
    }
    for (int r = 1; r < table.RecordCount(); ++r)
        EXPECT_LE(textAt(table, r - 1, "IndexCode"), textAt(table, r, "IndexCode"));
}

TEST_F(PeriodTables, LedgerNodesInTreeOrderWithTheirOwnGather)
{
    auto tender = openTender();
    TrmFxBillsAddData module;
    const TndDataSet& table = *module.GetDataSet(*tender); // data type 8
    const std::vector<int> top = rowsWhere(table, "Code", QStringLiteral("9"));
    ASSERT_EQ(top.size(), 1u);
    // The planted nodes in tree order: bills stand under their own work item, and 901-1 repeats
    // because nothing is joined in this table.
    const QStringList expected { "9", "9-1", "9-1-2", "901-1", "901-2", "9-1-10", "901-1", "901-1", "9-2", "902-1" };
    QStringList codes;
    for (int r = top[0]; r < top[0] + int(expected.size()); ++r) {
        const QString code = textAt(table, r, "Code");
        codes << (code.isEmpty() ? textAt(table, r, "B_Code") : code);
    }
    EXPECT_EQ(codes, expected);
    const int bill9101 = top[0] + 3;
    // Bill 9101 alone has 1 in period 1 and 6 in period 3; the 2 of period 2 belongs to 9103.
    EXPECT_EQ(firstFour(periodColumn(table, bill9101, "Quantity")), (std::vector<double> { 1, 0, 6, 0 }));
    EXPECT_DOUBLE_EQ(floatAt(table, bill9101, "Quantity"), 10);
    EXPECT_TRUE(isNullAt(table, bill9101, "MemoStr"));
}

TEST_F(PeriodTables, ATenderWithoutPeriodsListsItsBillsWithZeroPeriods)
{
    auto tender = openTender(0);
    TrmGclBillsAddData gcl;
    const TndDataSet& table = *gcl.GetDataSet(*tender);
    const int group = rowAt(table, QStringLiteral("901-1"), 0.333);
    // The ledger quantity does not depend on periods, so it stays 30 when all period columns are
    // 0.
    EXPECT_DOUBLE_EQ(floatAt(table, group, "Quantity"), 30);
    const std::vector<double> amounts = periodColumn(table, group, "TotalPrice");
    EXPECT_TRUE(std::all_of(amounts.begin(), amounts.end(), [](double v) { return v == 0; }));
    TrmFxBillsAddData fx;
    // The ledger table has a row for each node, work items included, while the bills table joins
    // equal bills, so it must be the longer one.
    EXPECT_GT(fx.GetDataSet(*tender)->RecordCount(), table.RecordCount());
}

TEST_F(PeriodTables, AMissingPeriodDatabaseIsNamedAndNoTableIsDrawnFromPartOfTheData)
{
    auto tender = openTender();
    TrmGclBillsAddData gcl;
    TrmFxBillsAddData fx;
    TrmGclBillsBGData bg;
    // The tables as the last calls left them, full.
    const TndDataSet* tables[] = { gcl.GetDataSet(*tender), fx.GetDataSet(*tender), bg.GetDataSet(*tender, 1, 1) };
    for (const TndDataSet* table : tables)
        ASSERT_GT(table->RecordCount(), 0);
    const QString missing = tender->GetPhaseFilePath(2);
    // The file goes only after the tables were filled, so it is the second build that has to
    // notice the loss.
    ASSERT_TRUE(QFile::remove(missing));

    const std::function<TndDataSet*()> calls[] = {
        [&] { return gcl.GetDataSet(*tender); },
        [&] { return fx.GetDataSet(*tender); },
        [&] { return bg.GetDataSet(*tender, 1, 1); },
    };
    for (const auto& call : calls) {
        try {
            call();
            // Reached only when the call returned normally; an exception of another type would
            // leave the loop and fail the test.
            ADD_FAILURE() << "no error";
        } catch (const EQmError& error) {
            EXPECT_TRUE(error.userMessage().contains(missing)) << error.userMessage().toStdString();
            EXPECT_TRUE(error.userMessage().contains(QStringLiteral("第 2 期")));
        }
    }
    // A failed build must leave the table empty, as rows from the earlier call could pass for a
    // current report.
    for (const TndDataSet* table : tables)
        EXPECT_EQ(table->RecordCount(), 0) << table->Name().toStdString();
}

TEST(PeriodColumns, MorePeriodsThanTheTableHoldsAreRefusedWithAMessage)
{
    // The limit is inclusive: 50 periods fit into 50 columns, and 51 is the first count refused.
    EXPECT_NO_THROW(CheckPeriodColumns(50, 50));
    try {
        CheckPeriodColumns(51, 50);
        ADD_FAILURE() << "no error";
    } catch (const EQmError& error) {
        EXPECT_EQ(error.userMessage(), QStringLiteral("本标段共有 51 期，超过该报表可列出的 50 期，报表未生成。"));
    }
}

} // namespace
