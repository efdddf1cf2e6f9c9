// The four searches over the measurement tree and the move to a result.

#include "measure/search/TSearchData.h"
#include "dataset/TndDataView.h"
#include "dataset/recordset/TRecordField.h"
#include "dataset/recordset/TRecordSet.h"
#include "project/tender/TUpFiles.h"
#include "tests/measure/MeasureFixture.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace
{

// Stands in for the tender as the search sees it. Both pointers are null until the Search fixture
// fills them, and phase decides which attachments belong to the viewed period.
class FakeSource final : public ISearchSource
{
public:
    TBillsMeasureData* measure = nullptr;
    TndIDTree* compile = nullptr;
    int phase = 1;
    TUpFiles files;

    TBillsMeasureData* MeasureData() const override { return measure; }
    TndIDTree* CompileTree() const override { return compile; }
    int ViewedPhase() const override { return phase; }
    const TUpFiles* UpFiles() const override { return &files; }
};

class Search : public testing::Test
{
protected:
    Search()
    {
        // Two chapters, 1 and 2, hold the bills; next names the following sibling and -1 ends a
        // chain. Bill 13 has neither quantity nor amount, and 14 carries a lower-case k1.
        tender.writeLedger({
            { .id = 1, .parent = -1, .next = 2, .code = QStringLiteral("1") },
            { .id = 10,
                .parent = 1,
                .next = 11,
                .bCode = QStringLiteral("101-1"),
                .price = 10,
                .quantity = 100,
                .totalPrice = 1000 },
            { .id = 11,
                .parent = 1,
                .next = 12,
                .bCode = QStringLiteral("102-K1"),
                .price = 2,
                .quantity = 50,
                .totalPrice = 100 },
            { .id = 12,
                .parent = 1,
                .next = 13,
                .bCode = QStringLiteral("103-1"),
                .price = 500,
                .quantity = 1,
                .totalPrice = 500 },
            { .id = 13, .parent = 1, .next = 14, .bCode = QStringLiteral("104-1") },
            { .id = 14,
                .parent = 1,
                .next = -1,
                .bCode = QStringLiteral("105-k1"),
                .price = 1,
                .quantity = 1,
                .totalPrice = 1 },
            { .id = 2, .parent = -1, .next = -1, .code = QStringLiteral("2") },
            { .id = 20,
                .parent = 2,
                .next = 21,
                .bCode = QStringLiteral("201-1"),
                .price = 3,
                .quantity = 10,
                .totalPrice = 30 },
            { .id = 21,
                .parent = 2,
                .next = -1,
                .bCode = QStringLiteral("202-1"),
                .price = 4,
                .quantity = 5,
                .totalPrice = 20 },
        });
        tender.open();
        tender.bills(1)->Name()->SetAsString(QStringLiteral("第一章 K1段路基"));
        // Against the ledger quantities this puts 10 beyond its 100 (120), leaves 11 short of its
        // 50 (20), and completes 14 (1 of 1) and 20 (10 of 10). Bill 21 stays unmeasured with 5 to
        // do.
        tender.type(10, QStringLiteral("CurDealQuantity"), QStringLiteral("120"));
        tender.type(11, QStringLiteral("CurDealQuantity"), QStringLiteral("20"));
        tender.type(14, QStringLiteral("CurDealQuantity"), QStringLiteral("1"));
        tender.type(20, QStringLiteral("CurDealQuantity"), QStringLiteral("10"));
        // A lump sum measured beyond its amount, not its quantity.
        tender.bills(12)->CalcType()->SetAsInteger(1);
        // 600 against an amount of 500 makes 12 over-measured, while its measured quantity is
        // still none out of 1, so the tests expect it among the unfinished bills too.
        tender.bills(12)->AddDealTotalPrice()->SetAsFloat(600);
        // stageRecord gives null for a bill without a record, so this has to follow the typing on
        // 11 above.
        tender.stageRecord(11)->QcQuantity()->SetAsFloat(3);
        tender.bills(13)->HasAttachment()->SetAsBoolean(true);
        // The file on 20 matches the source's phase 1; the one on 21 belongs to phase 0 and must
        // not make 21 a hit.
        source.files.Add(20).Phase = 1;
        source.files.Add(21).Phase = 0;
        source.measure = tender.measure.get();
        source.compile = tender.compileTree.get();
    }

    // Returns the IDs in result order. The walk leaves the result cursor past the last row, so a
    // caller that needs a row has to position it again.
    QStringList found()
    {
        QStringList ids;
        TRecordSet& results = search.cdsSearch();
        for (results.First(); !results.Eof(); results.Next())
            ids.append(results.FieldByName(QStringLiteral("ID")).AsString());
        return ids;
    }

    // The order of these members matters: search takes a reference to source, so source is built
    // before it and destroyed after it.
    MeasureTender tender;
    FakeSource source;
    TSearchData search { source };
};

TEST_F(Search, EachSearchFindsItsItemsInTreeOrder)
{
    // Bill 1 matches by its name and 11 by its code 102-K1; 105-k1 on bill 14 differs in case and
    // stays out.
    search.SearchText(QStringLiteral("K1"));
    EXPECT_EQ(found(), QStringList({ "1", "11" })) << "letter case counts";
    // Measuring exactly the full quantity, as on 14 and 20, is not over-measuring.
    search.SearchOverMeasured();
    EXPECT_EQ(found(), QStringList({ "10", "12" }));
    search.SearchUnfinished();
    EXPECT_EQ(found(), QStringList({ "11", "12", "21" })) << "a bill of quantity 0 is not unfinished";
    search.SearchWithAttachment();
    EXPECT_EQ(found(), QStringList({ "13", "20" })) << "an attachment of another period does not count";
    search.SearchText(QString());
    EXPECT_EQ(found(), QStringList({ "13", "20" })) << "an empty text leaves the results";
}

TEST_F(Search, AResultCarriesTheMeasuredFigures)
{
    // The text 10 occurs in the codes of bills 10 to 14, so the row is picked by ID and not by
    // position.
    search.SearchText(QStringLiteral("10"));
    TRecordSet& results = search.cdsSearch();
    ASSERT_TRUE(results.Locate(QStringLiteral("ID"), 10));
    EXPECT_EQ(results.FieldByName(QStringLiteral("B_Code")).AsString(), QStringLiteral("101-1"));
    EXPECT_DOUBLE_EQ(results.FieldByName(QStringLiteral("AddGatherQuantity")).AsFloat(), 120);
    // The rate is a percentage: 120 measured of 100 gives 120.
    EXPECT_DOUBLE_EQ(results.FieldByName(QStringLiteral("CompleteRate")).AsFloat(), 120);
    EXPECT_EQ(results.FieldByName(QStringLiteral("CurQcQuantity")).DisplayText(), QString());

    search.SearchUnfinished();
    ASSERT_TRUE(results.Locate(QStringLiteral("ID"), 11));
    EXPECT_EQ(results.FieldByName(QStringLiteral("CurQcQuantity")).DisplayText(), QStringLiteral("3"));
    // 20 of 50 gives 40; the Qc quantity of 3 does not raise the rate.
    EXPECT_DOUBLE_EQ(results.FieldByName(QStringLiteral("CompleteRate")).AsFloat(), 40);

    search.SearchWithAttachment();
    ASSERT_TRUE(results.Locate(QStringLiteral("ID"), 13));
    EXPECT_TRUE(results.FieldByName(QStringLiteral("CompleteRate")).IsNull()) << "no quantity, no rate";
    EXPECT_EQ(results.FieldByName(QStringLiteral("Quantity")).DisplayText(), QString());
}

TEST_F(Search, LocatingAResultMovesTheChosenView)
{
    // The results are 10 and then 12, so Last stands on 12 and First on 10.
    search.SearchOverMeasured();
    search.cdsSearch().Last();
    search.LocateResult(1);
    EXPECT_EQ(tender.measure->ndvBillsMeasure().Current(), tender.bills(12));
    search.cdsSearch().First();
    // With 0 the compile view moves and the measure view stays on 12. Comparing pointers works
    // because both views hand out the tender's own ledger records.
    search.LocateResult(0);
    EXPECT_EQ(tender.compileView->Current(), tender.bills(10));
    EXPECT_EQ(tender.measure->ndvBillsMeasure().Current(), tender.bills(12));
    search.LocateResult(2);
    EXPECT_EQ(tender.compileView->Current(), tender.bills(10));
}

} // namespace
