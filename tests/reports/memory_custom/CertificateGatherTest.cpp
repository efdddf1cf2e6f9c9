// The certificates of the open period gathered by bill and drawing group,
// and their numbering.

#include "dataset/TndDataSet.h"
#include "dataset/TndValue.h"
#include "measure/certificates/TCertificateModules.h"
#include "measure/certificates/TZJJLData.h"
#include "measure/certificates/ZJJLRecords.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "project/properties/TPhaseProperties.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "reports/TMemoryReportManager.h"
#include "reports/memory/MemoryReportProgram.h"
#include "reports/memory/TrmFenwyCustomizedData.h"
#include "reports/memory/TrmParvoZjjlGatherData.h"
#include "tests/reports/memory/ReportTenderFixture.h"

namespace
{

// Plants certificate lines in a generated tender and checks the rows that TrmParvoZjjlGatherData
// makes of them. SetUp opens the tender and clears its certificate table; a test then adjusts
// drawing codes, prices or units, adds lines with addLine, and calls gather last, because the
// module reads the tender as it is at that moment. Two tests go through TMemoryReportManager
// instead, one for the data type number and one for the chapter gather, which reads the same
// certificates. The code numbering is checked on its own, without a tender.
class CertificateGather : public ReportTender
{
protected:
    void SetUp() override
    {
        tender = openTender();
        // The table is emptied so that the rows come from the lines a test adds itself. It needs
        // the tender opened just above.
        certificates().DeleteAll();
    }

    TndDataSet& certificates() { return TZJJLModule::Of(tender->PhaseData())->Data().nddZJJL(); }

    // The bill ID is stored without looking it up, so a test can also add a line for a bill that
    // does not exist.
    void addLine(int billsID, const QString& code, const QString& bglCode = {})
    {
        auto* line = static_cast<TZJJLRecord*>(certificates().AddRecord());
        line->BillsID()->SetAsInteger(billsID);
        line->CertificateCode()->SetAsString(code);
        line->BGLCode()->SetAsString(bglCode);
    }

    // The found record is dereferenced at once, so the ID must be one of the ledger's bills.
    TBillsRecord& bills(int id) { return *TLedgerModules::Of(*tender)->BillsData().FindRecord(id); }

    // The drawing codes of the work items 9-1-2 (over 9101, 9102) and
    // 9-1-10 (over 9103, 9104).
    void setDrawings(const QString& first, const QString& second)
    {
        bills(9002).DrawingCode()->SetAsString(first);
        bills(9003).DrawingCode()->SetAsString(second);
    }

    TndDataSet& gather() { return *module.GetDataSet(*tender); }

    // Members are destroyed in reverse order: the module goes first, then the tender, and the base
    // class's scratch directory after both.
    std::unique_ptr<TProjectData> tender;
    TrmParvoZjjlGatherData module;
};

TEST_F(CertificateGather, LinesOfOneBillUnderOneDrawingGroupFormOneRow)
{
    setDrawings(QStringLiteral("A-1-2-5"), QStringLiteral("a-1-2-7"));
    addLine(9101, QStringLiteral("C1"), QStringLiteral("BG-2;BG-1"));
    addLine(9103, QStringLiteral("C2"), QStringLiteral("bg-1;BG-3"));
    addLine(9102, QStringLiteral("C3"));
    tender->PhaseData().Properties().SetZJJLPreText(QStringLiteral("JL"));

    const TndDataSet& table = gather();
    ASSERT_EQ(table.RecordCount(), 2);
    // 901-1 sorts before 901-2; units m3 and M3 are one unit.
    EXPECT_EQ(textAt(table, 0, "BillsCode"), QStringLiteral("901-1"));
    EXPECT_EQ(textAt(table, 0, "CertificateCode"), QStringLiteral("C1;C2"));
    // The change orders of the lines are joined in line order, each named once. Letter case does
    // not count and the first spelling stays, so bg-1 of the second line adds nothing to BG-1 and
    // only BG-3 is new.
    EXPECT_EQ(textAt(table, 0, "BGLCode"), QStringLiteral("BG-2;BG-1;BG-3"));
    // A drawing group is the first three dash-separated parts of the code: A-1-2-5 and a-1-2-7
    // meet in A-1-2, again whatever the letter case, and the row shows the first line's spelling.
    EXPECT_EQ(textAt(table, 0, "FilterDrawingCode"), QStringLiteral("A-1-2"));
    EXPECT_EQ(textAt(table, 0, "Code"), QStringLiteral("JL-03-1"));
    EXPECT_EQ(textAt(table, 1, "Code"), QStringLiteral("JL-03-2"));
    EXPECT_EQ(textAt(table, 0, "PhaseIndex"), QStringLiteral("3 期"));
    // 9101 at the last round (1.5, 0.5 contract; 3, 1 change; 6, 2 gather)
    // and 9103 (3, 1 change; 3, 1 gather).
    EXPECT_DOUBLE_EQ(floatAt(table, 0, "BillsCurDealQuantity"), 1.5);
    EXPECT_DOUBLE_EQ(floatAt(table, 0, "BillsCurQcQuantity"), 6);
    EXPECT_DOUBLE_EQ(floatAt(table, 0, "BillsCurGatherQuantity"), 9);
    EXPECT_DOUBLE_EQ(floatAt(table, 0, "BillsCurGatherTotalPrice"), 3);
    EXPECT_DOUBLE_EQ(floatAt(table, 0, "BillsEndGatherTotalPrice"), 3);
    // 10 of 9101 and 20 of 9103. 9104 has the same bill code but no certificate line, so its
    // quantity of 1 stays out.
    EXPECT_DOUBLE_EQ(floatAt(table, 0, "BillsQuantity"), 30);
    // The unit work is the level-1 item; the division the item below the
    // chainage node K1+000～K2+500.
    EXPECT_EQ(textAt(table, 0, "DanWeiName"), QStringLiteral("测试路段"));
    EXPECT_EQ(textAt(table, 0, "FenBuName"), QStringLiteral("挖方"));
    EXPECT_EQ(intAt(table, 0, "FlowIndex"), 0);
}

// Bill code, unit and price agree here, so the third drawing part (2 against 3) is all that keeps
// the lines apart.
TEST_F(CertificateGather, ADifferentThirdDrawingPartMakesTwoRows)
{
    setDrawings(QStringLiteral("A-1-2-5"), QStringLiteral("A-1-3-5"));
    addLine(9101, QStringLiteral("C1"));
    addLine(9103, QStringLiteral("C2"));

    const TndDataSet& table = gather();
    ASSERT_EQ(table.RecordCount(), 2);
    EXPECT_EQ(textAt(table, 0, "CertificateCode"), QStringLiteral("C1"));
    EXPECT_EQ(textAt(table, 1, "CertificateCode"), QStringLiteral("C2"));
    // Without a prefix the number starts with the period.
    EXPECT_EQ(textAt(table, 0, "Code"), QStringLiteral("03-1"));
}

TEST_F(CertificateGather, PricesMatchWithinThePriceDigits)
{
    setDrawings(QStringLiteral("A-1-2"), QStringLiteral("A-1-2"));
    struct Case {
        double price;
        int rows;
    };
    // 9101 costs 0.333; the tender's prices have two decimals.
    for (const Case c : { Case { 0.337, 1 }, Case { 0.329, 1 }, Case { 0.343, 2 }, Case { 0.323, 2 } }) {
        certificates().DeleteAll();
        bills(9104).Price()->SetAsFloat(c.price);
        addLine(9101, QStringLiteral("C1"));
        addLine(9104, QStringLiteral("C2"));
        // One module serves all four cases, so each call has to start its table afresh or the
        // counts would add up.
        EXPECT_EQ(gather().RecordCount(), c.rows) << c.price;
    }
}

TEST_F(CertificateGather, LinesWithoutABillAreLeftOut)
{
    // No bill has this ID, so the line gives no row and does not disturb the one after it.
    addLine(123456, QStringLiteral("C1"));
    addLine(9105, QStringLiteral("C2"));
    const TndDataSet& table = gather();
    ASSERT_EQ(table.RecordCount(), 1);
    EXPECT_EQ(textAt(table, 0, "BillsCode"), QStringLiteral("902-1"));
}

TEST_F(CertificateGather, DataType56ReachesTheModuleWithTheWindowsTender)
{
    addLine(9105, QStringLiteral("C2"));
    TMemoryReportManager manager;
    RegisterProgramReportModules(manager);
    const TndDataSet* table = manager.GetDataSet(56, *tender);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->RecordCount(), 1);
    EXPECT_EQ(textAt(*table, 0, "CertificateCode"), QStringLiteral("C2"));
}

// The chapter gather reads a tender open in the program as it stands: its
// measurement tree, viewed round and certificates.
TEST_F(CertificateGather, TheChapterGatherReadsAnOpenTenderAsItStands)
{
    addLine(9102, QStringLiteral("ZJ-7"));
    TMemoryReportManager manager;
    manager.FindTenderRecord = [](int id) -> std::optional<TTenderListRecord> {
        TTenderListRecord record;
        record.ID = id;
        record.Name = QStringLiteral("一标段");
        record.FileName = QStringLiteral("{R}");
        return record;
    };
    TProjectData* open = tender.get();
    // The lambda holds a plain pointer, as a std::function must be copyable and a unique_ptr is
    // not. Ownership stays with the fixture.
    manager.FindOpenTender = [open](int) { return open; };
    TSelectProject entry;
    entry.ProjectID = 1;
    entry.IsTender = true;
    TrmFenwyCustomizedData chapters(manager);

    const TndDataSet& measured = *chapters.GetDataSet({ &entry }, 2, true);
    const std::vector<int> backfill = rowsWhere(measured, "B_Code", QStringLiteral("901-2"));
    ASSERT_EQ(backfill.size(), 1u);
    EXPECT_EQ(textAt(measured, backfill[0], "CertificateCode"), QStringLiteral("ZJ-7"));
    EXPECT_DOUBLE_EQ(floatAt(measured, backfill[0], "TotalPrice"), 2);
    // 902-1 was measured by unit-price change only: no gathered amount.
    EXPECT_TRUE(rowsWhere(measured, "B_Code", QStringLiteral("902-1")).empty());

    const TndDataSet& bills = *chapters.GetDataSet({ &entry }, 1, false);
    const std::vector<int> rows = rowsWhere(bills, "B_Code", QStringLiteral("901-2"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(floatAt(bills, rows[0], "Quantity"), 5);
    // The same 2 that the other table shows as TotalPrice: there it is the period's gathered
    // amount, while here Quantity is the contract's 5.
    EXPECT_DOUBLE_EQ(floatAt(bills, rows[0], "CurGatherTotalPrice"), 2);
    // The open tender is only read, never released.
    EXPECT_TRUE(tender->PhaseData().IsConnected());
}

// The number is zero-filled to as many digits as the group count has: 9 groups give 9, 10 give 01,
// 100 give 007. From 100000 groups on the number is dropped and the code ends at the period. An
// empty prefix takes its dash with it.
TEST(CertificateCodes, TheSequenceWidthFollowsTheNumberOfGroups)
{
    struct Case {
        const char* prefix;
        int groups, k;
        const char* code;
    };
    const Case cases[] = { { "JL", 15, 1, "JL-03-01" }, { "JL", 15, 15, "JL-03-15" }, { "JL", 9, 9, "JL-03-9" },
        { "JL", 10, 1, "JL-03-01" }, { "", 15, 2, "03-02" }, { "JL", 100, 7, "JL-03-007" },
        { "JL", 99999, 5, "JL-03-00005" }, { "JL", 100000, 5, "JL-03" } };
    for (const Case& c : cases) {
        EXPECT_EQ(TrmParvoZjjlGatherData::RowCode(QLatin1String(c.prefix), 3, c.groups, c.k), QLatin1String(c.code))
            << c.groups << " " << c.k;
    }
    EXPECT_EQ(TrmParvoZjjlGatherData::CodeFormat(QStringLiteral("JL"), 3, 15), QStringLiteral("JL-03-%.2d"));
}

// Derives from ReportTender directly, because the SetUp of CertificateGather would open a tender
// with three periods.
class CertificateGatherWithoutPeriods : public ReportTender
{
};

TEST_F(CertificateGatherWithoutPeriods, GivesAnEmptyTable)
{
    auto tender = openTender(0, true);
    TrmParvoZjjlGatherData module;
    // Without a period the module still returns a table, not null, and it has no rows.
    EXPECT_EQ(module.GetDataSet(*tender)->RecordCount(), 0);
}

} // namespace

// A gathered certificate counts every bill of its group, not only the first
// whose ID it keeps: 901-1 on both work items under the ticked chainage item
// makes one certificate of 9101 and 9103, and its row holds the figures of
// both, as 9101 and 9103 as lines of their own do (the first test).
TEST_F(CertificateGather, AGatheredCertificateHoldsTheFiguresOfEveryBillOfItsGroup)
{
    setDrawings(QStringLiteral("A-1-2-5"), QStringLiteral("A-1-2-7"));
    // Made equal to the unit of 9101, so that the test does not depend on how BuildGathered
    // compares M3 with m3.
    bills(9103).Units()->SetAsString(QStringLiteral("m3"));
    // At its planted 0.3331 it would lie within the price digits of 0.333 and join the row under
    // test.
    bills(9104).Price()->SetAsFloat(0.5); // a row of its own
    bills(9001).IsGatherZJJL()->SetAsBoolean(true);
    TZJJLData& data = TZJJLModule::Of(tender->PhaseData())->Data();
    // Has to follow the edits above, since the groups are formed from the bills and the ticked
    // item as they stand now.
    data.BuildGathered();
    // Looked up by the second bill on purpose: the group must be found through any member, not
    // just through 9101.
    const TndDataRecord* group = data.FindByBills(9103);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(data.BillsOf(group), (QList<int> { 9101, 9103 }));

    const TndDataSet& table = gather();
    std::vector<int> rows = rowsWhere(table, "BillsCode", QStringLiteral("901-1"));
    // 9104 may have a 901-1 row too, at 0.5; only the row priced 0.333 is wanted.
    std::erase_if(rows, [&](int row) { return floatAt(table, row, "BillsPrice") != 0.333; });
    ASSERT_EQ(rows.size(), 1u);
    // 9101 alone would give 3, 6, 2 and 10 in these four checks; 9103 adds 3, 3, 1 and 20.
    EXPECT_DOUBLE_EQ(floatAt(table, rows[0], "BillsCurQcQuantity"), 6);
    EXPECT_DOUBLE_EQ(floatAt(table, rows[0], "BillsCurGatherQuantity"), 9);
    EXPECT_DOUBLE_EQ(floatAt(table, rows[0], "BillsCurGatherTotalPrice"), 3);
    EXPECT_DOUBLE_EQ(floatAt(table, rows[0], "BillsQuantity"), 30);
}
