/*
 * Builds three tender files, gives the first one change orders and measured code and number lists,
 * and checks the table the change bills module returns for all three. The fixture writes the
 * tenders through its base class and hooks the module's file opening, so that each work folder the
 * module uses is noted. The test then walks the rows in order: title, bills by order code and
 * subtotal per tender, and one grand total. Last, it checks that the noted folders are gone.
 */
#include "dataset/TndDataSet.h"
#include "project/tender/TProjectData.h"
#include "reports/memory/TrmBGBillsGatherData.h"
#include "tests/reports/memory_multi/MultiTenderFixture.h"

#include <QDir>

namespace
{

// Stage rows of both rounds of the period: bill, current and earlier code
// and number lists.
QStringList stageRows(int billsID, const char* codes, const char* numbers, const char* preCodes, const char* preNumbers)
{
    QStringList sql;
    // Both tables get identical lists. The test expects 2 for BG-1, not 4, so the two rounds must
    // not be added together.
    for (const char* table : { "Refer", "Audit1" }) {
        sql << QStringLiteral("INSERT INTO %1 (BillsID, QcBGLCode, QcBGLNum, PreQcBGLCode, PreQcBGLNum) "
                              "VALUES (%2, '%3', '%4', '%5', '%6')")
                   .arg(QLatin1String(table))
                   .arg(billsID)
                   .arg(QLatin1String(codes), QLatin1String(numbers), QLatin1String(preCodes),
                       QLatin1String(preNumbers));
    }
    return sql;
}

class BGBillsGather : public MultiTender
{
protected:
    BGBillsGather()
        : module(manager)
    {
        const QList<LedgerRow> ledger { { 1, -1, "1", nullptr, "第一部分", nullptr },
            { 201, 1, nullptr, "203-1", "挖土方", "m3", 10, 100 }, { 202, 1, nullptr, "403-1", "钢筋", "kg", 5, 10 } };
        // BG-2 is inserted before BG-1, yet the test expects BG-1's bills first: rows follow the
        // order code, not the ID.
        addMeasuredTender(1, QStringLiteral("一标段"), ledger,
            { QStringLiteral("INSERT INTO BGL (ID, Code, Name, CreatePhaseID) VALUES (1, 'BG-2', '钢筋调整', 1), "
                             "(2, 'BG-1', '土方增加', 1), (3, 'BG-1', '重复编号', 1)"),
                QStringLiteral("INSERT INTO BGBills (ID, BGID, B_Code, Name, Units, Price, Quantity, TotalPrice) "
                               "VALUES (1, 1, '403-1', '钢筋', 'kg', 5, 4, 20), (2, 2, '203-1', '挖土方', 'm3', 10, "
                               "10, 100), (3, 2, '203-1', '挖土方', 'm3', 10, 5, 50), (4, 3, '203-1', '挖土方', "
                               "'m3', 10, 1, 10)") },
            stageRows(201, "BG-1;bg-2;BG-9", "2;3;4", "BG-1", "abc") + stageRows(202, "BG-2", "1.5", "BG-2", "1"));
        addMeasuredTender(2, QStringLiteral("二标段"), ledger, {}, {});
        addMeasuredTender(3, QStringLiteral("三标段"), ledger, {}, {});
        // Opens the tender as the module needs it and notes its work folder first, because the
        // folder's path is needed after the tender object is gone.
        module.OpenTenderFile = [this](const QString& file) {
            auto tender = std::make_unique<TProjectData>();
            tender->OpenMeasureReportData(file);
            lightFolders << tender->GetWorkDir();
            return tender;
        };
    }

    TrmBGBillsGatherData module;
};

TEST_F(BGBillsGather, ChangeBillsWithTheirMeasuredQuantitiesPerTender)
{
    const TndDataSet* table = module.GetDataSet(select({ 1, 2, 3 }));
    // Tender 0: title, BG-1's three bills (two orders share the code), BG-2's
    // bill, subtotal; tenders 1 and 2: title and subtotal; the grand total.
    ASSERT_EQ(table->RecordCount(), 6 + 2 + 2 + 1);
    // TenderID holds the tender's position in the selection, counted from 0, not its database ID.
    const int tenderIDs[] = { 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 4 };
    for (int row = 0; row < table->RecordCount(); ++row)
        EXPECT_EQ(intAt(*table, row, "TenderID"), tenderIDs[row]) << row;
    EXPECT_EQ(textAt(*table, 0, "Name"), QStringLiteral("一标段"));
    EXPECT_EQ(textAt(*table, 1, "BGLCode"), QStringLiteral("BG-1"));
    // Only the first bill of the first order of a code receives the
    // measurement; "bg-2" and BG-9 match nothing, "abc" counts as 0.
    EXPECT_DOUBLE_EQ(floatAt(*table, 1, "CurQuantity"), 2);
    // 2 measured at the price 10 give 20, which is 20 percent of this bill's 100.
    EXPECT_DOUBLE_EQ(floatAt(*table, 1, "CurTotalPrice"), 20);
    EXPECT_DOUBLE_EQ(floatAt(*table, 1, "PreQuantity"), 0);
    EXPECT_DOUBLE_EQ(floatAt(*table, 1, "Percent"), 20);
    EXPECT_DOUBLE_EQ(floatAt(*table, 2, "CurQuantity"), 0);
    EXPECT_DOUBLE_EQ(floatAt(*table, 3, "CurQuantity"), 0);
    EXPECT_EQ(textAt(*table, 4, "BGLCode"), QStringLiteral("BG-2"));
    // Earlier 1 plus current 1.5 give 2.5; at the price 5 that is 12.5, or 62.5 percent of the
    // bill's 20.
    EXPECT_DOUBLE_EQ(floatAt(*table, 4, "EndQuantity"), 2.5);
    EXPECT_DOUBLE_EQ(floatAt(*table, 4, "EndTotalPrice"), 12.5);
    EXPECT_DOUBLE_EQ(floatAt(*table, 4, "Percent"), 62.5);
    EXPECT_EQ(textAt(*table, 5, "Name"), QStringLiteral("小计"));
    // The four change bills: 100 + 50 + 10 from the BG-1 orders and 20 from BG-2.
    EXPECT_DOUBLE_EQ(floatAt(*table, 5, "TotalPrice"), 180);
    EXPECT_DOUBLE_EQ(floatAt(*table, 5, "EndTotalPrice"), 32.5);
    EXPECT_DOUBLE_EQ(floatAt(*table, 5, "Percent"), 18.06); // 32.5 / 180, two decimals
    // A tender without change orders: zero sums and Percent 0.
    EXPECT_EQ(intAt(*table, 7, "PartID"), 3);
    EXPECT_DOUBLE_EQ(floatAt(*table, 7, "TotalPrice"), 0);
    EXPECT_DOUBLE_EQ(floatAt(*table, 7, "Percent"), 0);
    EXPECT_EQ(textAt(*table, 10, "Name"), QStringLiteral("合计"));
    EXPECT_TRUE(isNullAt(*table, 10, "PartID"));
    // Current amounts only: 2 × 10 + 1.5 × 5 = 27.5. BG-2's earlier 1 × 5 is left out, while the
    // subtotal's EndTotalPrice of 32.5 includes it.
    EXPECT_DOUBLE_EQ(floatAt(*table, 10, "CurTotalPrice"), 27.5);
    // A fatal check, since with an empty list the loop below would pass without testing anything.
    ASSERT_EQ(lightFolders.size(), 3);
    for (const QString& folder : std::as_const(lightFolders))
        EXPECT_FALSE(QDir(folder).exists()) << qPrintable(folder);
}

} // namespace
