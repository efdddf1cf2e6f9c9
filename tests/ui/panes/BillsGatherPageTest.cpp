// The bills gather page over a generated tender: the columns a tender with
// or without periods shows, the doubtful (yellow) and over-measured (red)
// rows, the detail pages and their locate commands.

#include "controls/adapters/TndGridDBA.h"
#include "controls/grid/TKXGrid.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataView.h"
#include "dataset/TndValue.h"
#include "dataset/recordset/TRecordField.h"
#include "dataset/recordset/TRecordSet.h"
#include "measure/changes/TBGLData.h"
#include "measure/changes/TBGLModule.h"
#include "measure/contract/TContractModules.h"
#include "measure/contract/TDealBillsData.h"
#include "measure/gathers/TBillsGatherData.h"
#include "measure/gathers/TGatherModules.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "project/options/TConfigInfo.h"
#include "project/options/TSupportManager.h"
#include "project/properties/TProjProperties.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TProgramContext.h"
#include "project/util/RoundUtils.h"
#include "tests/reports/templates/LedgerTyping.h"
#include "tests/support/ListedTender.h"
#include "tests/support/Shots.h"
#include "tests/ui/panes/PaneFixture.h"
#include "ui/pages/TBillsGatherFrame.h"
#include "ui/panes/PaneSupport.h"

#include <QAction>
#include <QToolButton>
#include <cmath>

namespace
{

// Fixture for the page tests. The base class supplies the tender, and the page is built on it and
// on the gather data of its module. The tests write to the gathered records and then read colours,
// texts and column visibility back through the grid, so one record index has to mean the same row
// in both. Record 0 is the total row and the items start at 1.
class BillsGatherPage : public PaneTest
{
protected:
    // The order matters: the page is constructed on the open tender and its gather data, and it is
    // refreshed before it is shown. Tests that must change the tender before the gathering run
    // open() and these steps themselves instead of calling this.
    void build(int periods = 2)
    {
        open(periods);
        frame = std::make_unique<TBillsGatherFrame>(*tender, data());
        frame->Refresh();
        showPane(*frame, 1100, 560);
    }
    // The options belong to the support manager, reached through a global function, and not to the
    // tender. What a test writes there, such as an over-range percent of 110, would carry over
    // into the next test if the defaults were not put back here.
    ~BillsGatherPage() override
    {
        GetSupportManager().ConfigInfo().Values() = TConfigValues();
        frame.reset();
    }

    // Looked up from the tender's module at each call, so it works once a tender is open and
    // follows the member when a test opens another one.
    TBillsGatherData& data() const { return TBillsGatherModule::Of(*tender)->Data(); }
    TndDataView& items() const { return data().ndvGclBills(); }
    TKXGrid& grid() const { return frame->Grid(); }
    // The grid row of a gathered record.
    int rowOf(int index) const { return grid().FixedRowCount() + index; }
    // The Name cell stands for the whole row. The colour is asked for anew at each call, so a test
    // can rewrite a record and read the new colour without a Refresh in between.
    TColor colorOf(int index) const { return grid().GetCellColor(colOf(frame->Adapter(), "Name"), rowOf(index)); }
    TColor plainColor() const
    {
        // A row below the records gives the uncoloured background. With 10 records the indexes run
        // from 0 to 9, so index 11 is the second row after the last one. The first row after it is
        // left out because the last item is compared with it.
        return grid().GetCellColor(colOf(frame->Adapter(), "Name"), rowOf(items().RecordCount() + 1));
    }
    // Reads the column's visible flag by field name. It does not tell whether the column is
    // scrolled into view.
    bool shown(const char* field) const { return PaneColumnOf(frame->Adapter().Columns(), field).Visible(); }
    // Makes the record at index the item code / name / unit / price.
    void setItem(int index, const char* code, const char* name, const char* units, const char* price)
    {
        // Writes to the gathered record itself, not to a ledger bill. All four values go in as
        // text, the price too, and an empty string stands for a missing code or price.
        TndDataRecord* record = items().Records(index);
        setField(record, "B_Code", QString::fromUtf8(code));
        setField(record, "Name", QString::fromUtf8(name));
        setField(record, "Units", QString::fromUtf8(units));
        setField(record, "Price", QString::fromUtf8(price));
    }

    std::unique_ptr<TBillsGatherFrame> frame;
};

} // namespace

// The header takes two rows: row 0 holds the group captions and the captions of single columns,
// row 1 the captions inside a group. A caption is therefore looked up in the row that fits its
// column.
TEST_F(BillsGatherPage, ListsTheItemsUnderTheTotalRowWithGroupedHeaders)
{
    build();
    // Guards the fixed indexes below: without items, record 1 would not exist and the comparison
    // of its code would mean nothing.
    ASSERT_GT(items().RecordCount(), 5);
    EXPECT_EQ(text(grid(), colOf(frame->Adapter(), "Name"), rowOf(0)), QStringLiteral("合计"));
    EXPECT_EQ(text(grid(), colOf(frame->Adapter(), "Name"), 0), QStringLiteral("名称"));
    // The amount column is addressed as deal + 1, so the test also fixes that it stands directly
    // to the right of the contract quantity.
    const int deal = colOf(frame->Adapter(), "DealQuantity");
    EXPECT_EQ(text(grid(), deal, 0), QStringLiteral("签约合同"));
    EXPECT_EQ(text(grid(), deal, 1), QStringLiteral("数量"));
    EXPECT_EQ(text(grid(), deal + 1, 1), QStringLiteral("金额"));
    EXPECT_EQ(text(grid(), colOf(frame->Adapter(), "EndGatherQuantity"), 0), QStringLiteral("截止本期完成计量"));
    EXPECT_EQ(text(grid(), colOf(frame->Adapter(), "Deal_BGLPercent"), 1), QStringLiteral("完成率(%)"));
    // Ties the grid to the data: the row computed from index 1 has to show the code of record 1,
    // which would fail if the total row or the header rows were counted differently.
    EXPECT_EQ(text(grid(), colOf(frame->Adapter(), "B_Code"), rowOf(1)), field(items().Records(1), "B_Code"));
    EXPECT_FALSE(shown("IndexCode"));
    for (const char* field : { "B_Code", "Price", "Quantity" })
        EXPECT_FALSE(canEdit(grid(), colOf(frame->Adapter(), field), rowOf(1))) << field;

    // The period columns by the two switches.
    struct Case {
        bool measured;
        bool priceChange;
        bool newPrice, curDeal, endGather, curPc, endPc;
    };
    // NewPrice follows the price change switch alone and the period's contract columns follow the
    // measured switch alone, while the Pc columns need both. So in the third case, not measured
    // but with price changes, NewPrice is shown and CurPcQuantity stays hidden.
    const Case cases[] = {
        { true, false, false, true, true, false, false },
        { true, true, true, true, true, true, true },
        { false, true, true, false, false, false, false },
        { false, false, false, false, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.measured << c.priceChange);
        // Both switches are set in each case, because the page keeps its state from the case
        // before. The columns must follow at once, as there is no Refresh here.
        frame->SetMeasured(c.measured);
        frame->SetShowPriceChange(c.priceChange);
        EXPECT_EQ(shown("NewPrice"), c.newPrice);
        EXPECT_EQ(shown("CurDealQuantity"), c.curDeal);
        EXPECT_EQ(shown("EndGatherTotalPrice"), c.endGather);
        EXPECT_EQ(shown("CurPcQuantity"), c.curPc);
        EXPECT_EQ(shown("EndPcTotalPrice"), c.endPc);
        // The contract, ledger and completion columns belong to no switch and must stay in all
        // four combinations.
        EXPECT_TRUE(shown("DealQuantity") && shown("TotalPrice") && shown("Deal_BGLPercent"));
    }
    // The last case leaves both switches off, so the measured view is put back for the picture.
    frame->SetMeasured(true);
    frame->SetShowPriceChange(false);
    saveShot(*frame, QStringLiteral("page_bills_gather"));
}

TEST_F(BillsGatherPage, ATenderWithoutPeriodsShowsTheContractColumnsOnly)
{
    // With no periods the page has to start unmeasured by itself; the test does not call
    // SetMeasured.
    build(0);
    EXPECT_FALSE(frame->Measured());
    QStringList visible;
    const TndGridColumnList& columns = frame->Adapter().Columns();
    // Walks the column list in its own order, so the comparison below fixes the order of the
    // visible columns as well as which ones they are.
    for (int i = 0; i < columns.Count(); ++i) {
        if (columns.GetItem(i)->Visible())
            visible << columns.GetItem(i)->FieldName();
    }
    EXPECT_EQ(visible,
        (QStringList { QStringLiteral("B_Code"), QStringLiteral("Name"), QStringLiteral("Units"),
            QStringLiteral("Price"), QStringLiteral("DealQuantity"), QStringLiteral("DealTotalPrice"),
            QStringLiteral("Quantity"), QStringLiteral("TotalPrice"), QStringLiteral("Deal_BGLQuantity"),
            QStringLiteral("Deal_BGLTotalPrice"), QStringLiteral("Deal_BGLPercent") }));
    saveShot(*frame, QStringLiteral("page_bills_gather_no_periods"));
}

TEST_F(BillsGatherPage, DoubtfulNeighboursAreYellow)
{
    build();
    // Records 2 to 5 are overwritten below, and the last two records are used separately at the
    // end. More than 8 records keep the two groups apart.
    ASSERT_GT(items().RecordCount(), 8);
    const TColor plain = plainColor();
    // If the plain background were the doubtful colour, the checks for yellow and not yellow could
    // not tell the rows apart.
    ASSERT_NE(plain, TBillsGatherFrame::kDoubtful);
    // Red takes precedence over yellow, so the over-range marking is switched off to keep
    // generated quantities from hiding the colour under test.
    tender->Properties().SetShowOverRange(false);
    struct Case {
        const char* what;
        const char* upper[4]; // code, name, unit, price of record 3
        const char* lower[4]; // of record 4
        bool yellow;
    };
    // In these cases a pair is marked when the two rows share a code or a name but disagree in
    // another of the four values. Sharing neither, or agreeing in everything, leaves both plain.
    // In the case about letter case the names differ too, so yellow can only come from matching
    // 203-1-A with 203-1-a.
    const Case cases[] = {
        { "prices differ", { "203-1-a", "挖土方", "m3", "12.5" }, { "203-1-a", "挖土方", "m3", "13" }, true },
        { "all four equal", { "203-1-a", "挖土方", "m3", "12.5" }, { "203-1-a", "挖土方", "m3", "12.5" }, false },
        { "codes differ in case only", { "203-1-A", "挖土方", "m3", "12.5" }, { "203-1-a", "挖石方", "m3", "12.5" },
            true },
        { "units differ", { "203-1-a", "挖土方", "m3", "12.5" }, { "203-1-a", "挖土方", "km", "12.5" }, true },
        { "codes and names differ", { "203-1-a", "挖土方", "m3", "12.5" }, { "203-1-b", "挖石方", "m3", "13" }, false },
        { "one name and unit at two prices under two codes", { "203-1-a", "挖土方", "m3", "12.5" },
            { "203-1-b", "挖土方", "m3", "13" }, true },
        { "one name in two units under two codes", { "203-1-a", "挖土方", "m3", "12.5" },
            { "203-1-b", "挖土方", "km", "12.5" }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows around keep codes of their own.
        setItem(2, "101-1", "保险费", "总额", "1");
        setItem(5, "999-9", "其他", "项", "1");
        // Both records are written in full in each case, since the values of the case before are
        // still in them.
        setItem(3, c.upper[0], c.upper[1], c.upper[2], c.upper[3]);
        setItem(4, c.lower[0], c.lower[1], c.lower[2], c.lower[3]);
        // The mark is mutual: the upper and the lower row of a doubtful pair are both coloured,
        // while the rows on either side of the pair stay out of it.
        EXPECT_EQ(colorOf(3) == TBillsGatherFrame::kDoubtful, c.yellow);
        EXPECT_EQ(colorOf(4) == TBillsGatherFrame::kDoubtful, c.yellow);
        EXPECT_NE(colorOf(2), TBillsGatherFrame::kDoubtful);
        EXPECT_NE(colorOf(5), TBillsGatherFrame::kDoubtful);
        if (c.yellow && QByteArray(c.what) == "prices differ")
            saveShot(*frame, QStringLiteral("page_bills_gather_yellow"));
    }

    // The total row is never coloured, and the first item is compared with
    // the item below only.
    setItem(1, "", "合计x", "", "");
    // Record 2 shares neither code nor name with record 1, so the item below gives record 1 no
    // reason to be yellow.
    setItem(2, "101-1", "保险费", "总额", "1");
    EXPECT_EQ(colorOf(0), plain);
    EXPECT_NE(colorOf(1), TBillsGatherFrame::kDoubtful);
    // The last item meets the empty row below it.
    const int last = items().RecordCount() - 1;
    // The last two items differ in code and name, so they cannot mark each other. The last item
    // has no code and neither has the empty row below it, which leaves that match as the cause of
    // the yellow.
    setItem(last - 1, "800-1", "甲", "m", "1");
    setItem(last, "", "乙", "m", "1");
    EXPECT_EQ(colorOf(last), TBillsGatherFrame::kDoubtful);
}

// Record 3 is made doubtful first and is then pushed over the limit, so one row qualifies for both
// colours and the test can see which one wins.
TEST_F(BillsGatherPage, OverMeasuredItemsAreRedOverYellow)
{
    build();
    TConfigValues& options = GetSupportManager().ConfigInfo().Values();
    // Type 0 takes the ledger quantity as the base. With the quantity of 100 set below and 110
    // percent, the limit is 100 * 110 / 100 = 110.
    options.OverRangeType = 0;
    options.OverRangePercent = 110;
    const int digits = tender->Properties().DecimalManager().GetRoundingDigits().quantity;
    // The smallest step a quantity can show at the tender's own rounding. With 3 decimals it is
    // 0.001, so 110 + unit is 110.001, the first value above the limit that rounding does not take
    // back to it.
    const double unit = 1.0 / std::pow(10.0, digits);
    TndDataRecord* item = items().Records(3);
    setItem(2, "101-1", "保险费", "总额", "1");
    setItem(3, "203-1-a", "挖土方", "m3", "12.5");
    // Same code as record 3 at another price, which keeps record 3 yellow whenever it is not red.
    setItem(4, "203-1-a", "挖土方", "m3", "13");
    setItem(5, "999-9", "其他", "项", "1");
    item->ValueByName(QStringLiteral("Quantity"))->SetAsFloat(100);
    // A contract quantity of 0 would make any measured amount exceed a contract base. It has no
    // effect here because type 0 does not look at it.
    item->ValueByName(QStringLiteral("DealQuantity"))->SetAsFloat(0);

    struct Case {
        double endDeal;
        bool showOverRange;
        TColor color;
    };
    // Exactly on the limit is not over, so the row stays yellow. One step above turns it red. The
    // same quantity with the over-range display off falls back to yellow, as the doubtful pair is
    // still there.
    const Case cases[] = {
        { 110, true, TBillsGatherFrame::kDoubtful },
        { 110 + unit, true, TBillsGatherFrame::kOverMeasured },
        { 110 + unit, false, TBillsGatherFrame::kDoubtful },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endDeal);
        item->ValueByName(QStringLiteral("EndDealQuantity"))->SetAsFloat(c.endDeal);
        tender->Properties().SetShowOverRange(c.showOverRange);
        EXPECT_EQ(colorOf(3), c.color);
        if (c.color == TBillsGatherFrame::kOverMeasured)
            saveShot(*frame, QStringLiteral("page_bills_gather_red"));
    }
}

// The check is a static function of plain numbers, so it is tested without a tender or a page.
TEST(BillsGatherOverRange, TheOptionsChooseTheBase)
{
    const RoundingDigits digits; // 3 decimals of quantity
    struct Case {
        double endDeal, quantity, dealQuantity;
        int type;
        double percent;
        bool over;
    };
    // The limit is the base times the percent. For 150 measured against 200 in the ledger and 100
    // in the contract, type 0 compares with 200 and is not over, while type 1 compares with 100
    // and is. Type 2 is over as soon as either base is passed. With 3 decimals 100.0004 becomes
    // 100.000, which equals the limit.
    const Case cases[] = {
        { 100, 100, 0, 0, 100, false }, { 100.001, 100, 0, 0, 100, true },
        { 100.0004, 100, 0, 0, 100, false }, // rounds to the limit
        { 110, 100, 0, 0, 110, false }, { 110.001, 100, 0, 0, 110, true },
        { 150, 200, 100, 0, 100, false }, // the ledger quantity only
        { 150, 200, 100, 1, 100, true }, // the contract quantity only
        { 150, 100, 200, 1, 100, false }, { 150, 100, 200, 2, 100, true }, // either
        { 150, 200, 100, 2, 100, true }, { 150, 200, 200, 2, 100, false },
        { 500, 100, 100, 3, 100, false }, // no such option: never
        { 0.001, 0, 0, 0, 100, true }, // anything measured on nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.endDeal << " " << c.type);
        EXPECT_EQ(TBillsGatherFrame::IsOverMeasured(c.endDeal, c.quantity, c.dealQuantity, c.type, c.percent, digits),
            c.over);
    }
}

// The page is refreshed twice: once to learn what the first gathered item is, and again after a
// contract bill and a change order bill have been made to match it.
TEST_F(BillsGatherPage, TheDetailPagesFollowTheCurrentItem)
{
    open();
    // A signed-contract bill of the same item as the first gathered one.
    frame = std::make_unique<TBillsGatherFrame>(*tender, data());
    frame->Refresh();
    TndDataRecord* first = items().Records(1);
    TndDataRecord* deal = TDealBillsModule::Of(*tender)->Data().ndvDealBills().AddRecord();
    // The contract bill repeats code, name, unit and price of the gathered item, so that the
    // item's contract page can find it. The quantity is its own.
    for (const char* name : { "B_Code", "Name", "Units", "Price" })
        setField(deal, name, field(first, name));
    deal->ValueByName(QStringLiteral("Quantity"))->SetAsFloat(1000);
    // And a change order with a bill of it.
    TBGLData& changes = TBGLModule::Of(*tender)->Data();
    // The order is added before its bill. The bill is appended through the view, and the change
    // order page later shows it under the code BG-1.
    changes.AddBGL(QStringLiteral("BG-1"));
    TRecordSet& orderBills = changes.cdsBGBillsView();
    orderBills.Append();
    // No price is copied here, and the bill is still expected among the details of the item.
    for (const char* name : { "B_Code", "Name", "Units" })
        orderBills.FieldByName(QLatin1String(name)).SetAsString(field(first, name));
    orderBills.FieldByName(QStringLiteral("Quantity")).SetText(QStringLiteral("100"));
    orderBills.Post();
    // The second gathering takes in the two new bills. The record pointer taken before it is not
    // used after this point.
    frame->Refresh();
    showPane(*frame, 1100, 560);

    EXPECT_EQ(frame->CurrentDetailPage(), TBillsGatherFrame::dpXmj);
    EXPECT_TRUE(frame->DetailButton(0).isChecked());
    // The detail grid of this page has two header rows, the group caption in row 0 and the
    // quantity's own caption in row 1.
    EXPECT_EQ(
        text(frame->DetailGrid(0), colOf(frame->DetailAdapter(0), "EndDealQuantity"), 0), QStringLiteral("截止本期"));
    EXPECT_EQ(text(frame->DetailGrid(0), colOf(frame->DetailAdapter(0), "EndDealQuantity"), 1),
        QStringLiteral("合同计量数量"));
    // Moving the main grid to the first item is what fills the detail pages. The record count is
    // checked next, because the locate commands below need a detail row.
    grid().SetCurRow(rowOf(1));
    ASSERT_GT(frame->DetailAdapter(0).GetRecordCount(), 0);
    saveShot(*frame, QStringLiteral("page_bills_gather_detail_xmj"));
    // Each button shows its page and presses itself alone.
    for (int page : { 1, 2, 0, 1 }) {
        SCOPED_TRACE(page);
        // The sequence 1, 2, 0, 1 visits each page, comes back to the one shown at the start, and
        // ends on page 1, which is the page wanted for the next picture.
        frame->DetailButton(page).click();
        EXPECT_EQ(frame->CurrentDetailPage(), page);
        for (int other = 0; other < 3; ++other)
            EXPECT_EQ(frame->DetailButton(other).isChecked(), other == page);
    }
    ASSERT_EQ(frame->DetailAdapter(1).GetRecordCount(), 1);
    EXPECT_EQ(text(frame->DetailGrid(1), colOf(frame->DetailAdapter(1), "Quantity"), 1), QStringLiteral("1000"));
    saveShot(*frame, QStringLiteral("page_bills_gather_detail_deal"));
    // Page 1 is still the current one, so this also shows that the change order page is filled
    // while it is hidden.
    ASSERT_EQ(frame->DetailAdapter(2).GetRecordCount(), 1);
    EXPECT_EQ(text(frame->DetailGrid(2), colOf(frame->DetailAdapter(2), "BGLCode"), 1), QStringLiteral("BG-1"));
    EXPECT_EQ(text(frame->DetailGrid(2), colOf(frame->DetailAdapter(2), "Quantity"), 1), QStringLiteral("100"));
    frame->ShowDetailPage(TBillsGatherFrame::dpBGLBills);
    saveShot(*frame, QStringLiteral("page_bills_gather_detail_bgl"));
    // The locate commands are tested with the rows of the first page, so that page is made current
    // again.
    frame->ShowDetailPage(TBillsGatherFrame::dpXmj);

    // The locate commands hand over the ledger bill of the detail row, and
    // are off without a receiver.
    frame->Popup().Prepare();
    // The enabled state is read after the pop-up has been prepared, which is why Prepare is called
    // again once the receivers are set.
    EXPECT_FALSE(frame->LocateMeasureAction()->isEnabled());
    EXPECT_FALSE(frame->LocateCompileAction()->isEnabled());
    QList<int> measured;
    QList<int> compiled;
    // The receivers collect the ids in lists instead of a single value, so a command that fired
    // twice would show up in the comparison.
    frame->OnLocateMeasureBills = [&](int id) {
        measured << id;
        return true;
    };
    frame->OnLocateCompileBills = [&](int id) {
        compiled << id;
        return true;
    };
    frame->DetailGrid(0).SetCurRow(1);
    frame->Popup().Prepare();
    ASSERT_TRUE(frame->LocateMeasureAction()->isEnabled());
    ASSERT_TRUE(frame->LocateCompileAction()->isEnabled());
    // The expected id is read from the current detail record before either command is triggered,
    // so it does not depend on what the commands do.
    const int bill = data().ndvDetailGclBills().Current()->ValueByName(QStringLiteral("RelaBillsID"))->AsInteger();
    frame->LocateMeasureAction()->trigger();
    frame->LocateCompileAction()->trigger();
    EXPECT_EQ(measured, QList<int> { bill });
    EXPECT_EQ(compiled, QList<int> { bill });
}

// A priced leaf without a bill code (a lump sum whose code was cleared) is
// paid like any bill: the page lists it on a row of its own after the coded
// bills, and its total row adds up to the ledger's amount and to what every
// leaf has measured to date, as the certificate pays it.
TEST_F(BillsGatherPage, APricedLeafWithoutABillCodeHasARowOfItsOwnAndCountsInTheTotal)
{
    // The page is not built yet: the code has to be cleared before the first gathering, so that
    // the bill is gathered as one without a code.
    open();
    // A missing value and a null one both count as 0, so leaves that were not measured can be
    // summed without a special case.
    const auto figure = [](const TndValue* value) { return value && !value->IsNull() ? value->AsFloat() : 0.0; };
    // Every leaf's amount measured to date; the first measured one of the
    // user's becomes the lump sum.
    const TMeasureBillsIDTree& tree = TMeasureModule::Of(*tender)->MeasureData()->Tree();
    double measured = 0;
    TBillsRecord* lumpSum = nullptr;
    for (int i = 0; i < tree.GetCount(); ++i) {
        const auto* node = static_cast<const TMeasureBillsIDTreeNode*>(tree.GetItem(i));
        // A node with children gets no stage record here and adds 0. Adding parents as well would
        // count the amounts of their leaves again.
        const TStageRecord* stage = node->GetHasChildren() ? nullptr : node->StageRecord();
        const double end = stage ? figure(stage->EndGatherTotalPrice()) : 0.0;
        measured += end;
        // The id limit leaves out the bills below kFirstFreeID, and a non-zero amount makes sure
        // that the total to date would be wrong if the chosen bill were dropped.
        if (!lumpSum && end != 0 && node->ID() >= TBillsData::kFirstFreeID)
            lumpSum = node->GetBillsRecord();
    }
    // Without such a bill, or with nothing measured, the comparisons below could pass without
    // proving anything.
    ASSERT_NE(lumpSum, nullptr);
    ASSERT_NE(measured, 0);
    lumpSum->B_Code()->SetAsString(QString());
    frame = std::make_unique<TBillsGatherFrame>(*tender, data());
    frame->Refresh();
    showPane(*frame, 1100, 560);

    // The row without a code is expected after all the coded ones, so it is looked for at the last
    // index.
    const int last = items().RecordCount() - 1;
    const TndDataRecord* row = items().Records(last);
    EXPECT_EQ(field(row, "B_Code"), QString());
    EXPECT_EQ(field(row, "Name"), lumpSum->Name()->AsString());
    EXPECT_DOUBLE_EQ(figure(row->ValueByName(QStringLiteral("TotalPrice"))), figure(lumpSum->TotalPrice()));
    EXPECT_EQ(text(grid(), colOf(frame->Adapter(), "Name"), rowOf(last)), lumpSum->Name()->AsString());
    const TndDataRecord* totals = items().Records(0);
    // Half a cent of tolerance: the totals are sums of many floating point amounts and are
    // compared as money, not bit by bit.
    EXPECT_NEAR(figure(totals->ValueByName(QStringLiteral("TotalPrice"))), generated.totalPrice, 0.005);
    EXPECT_NEAR(figure(totals->ValueByName(QStringLiteral("EndGatherTotalPrice"))), measured, 0.005);
    grid().SetCurRow(rowOf(last));
    saveShot(*frame, QStringLiteral("page_bills_gather_lump_sum"));
}

// A tender made from the shipped ledger template: a bill and a lump sum
// priced without a code under the chapters, a daywork bill, and, measured
// in period 1, 价格指数调差 (7-2), a sub-item of 索赔 with a bill code and
// one of 发包人索赔（扣减） without. The page lists the bills of the chapters
// and the daywork, none of the others whatever their codes, and its total
// row is the ledger's 第100章至700章清单合计 and 计日工合计.
TEST_F(BillsGatherPage, ATemplateTendersOtherItemsAreNoBills)
{
    // The tender member is filled directly here instead of through open(), since the bills have to
    // come from the template and not from the generator.
    tender = OpenNewListedTender(QStringLiteral("{TEMPLATE}"), QStringLiteral("模板标段"));
    ASSERT_TRUE(tender->IsNewFile());
    const TypedBill bills[]
        = { { "203-1-a", "挖土方", "m3", 12, 8000, 1, 1 }, { "", "路面工程总价包干", "总额", 200000, 1, 2, 0 } };
    QList<int> measured;
    // The ids are kept in the order of typing, so that each bill can be measured once the period
    // exists.
    for (const TypedBill& bill : bills)
        measured << TypeLedgerBill(*tender, bill);
    measured << TypeLedgerItem(*tender, 2, 120, 300) // 101 普工 under 计日工合计
             << TypeLedgerItem(*tender, 7, 1500, 2) // 价格指数调差
             << TypeLedgerSubItem(*tender, 9, "SP-01", "工期延误索赔", "项", 3000, 1)
             << TypeLedgerSubItem(*tender, 16, "", "违约扣款", "项", 2000, 5);
    // The period is opened after the ledger has been typed and before anything is measured,
    // because the measured quantities belong to it.
    OpenNewPeriod(*tender);
    // A measured quantity of 1 makes each item's amount of the period equal to its price, which
    // keeps the expected total readable.
    for (int id : measured)
        TypeMeasured(*tender, id, "CurDealQuantity", 1);
    frame = std::make_unique<TBillsGatherFrame>(*tender, data());
    frame->Refresh();
    showPane(*frame, 1100, 360);

    QStringList names;
    // Starts at 1 to skip the total row. The comparison fixes the order too: the daywork item 101,
    // then 203-1-a, then the lump sum without a code.
    for (int i = 1; i < items().RecordCount(); ++i)
        names << field(items().Records(i), "Name");
    EXPECT_EQ(
        names, (QStringList { QStringLiteral("普工"), QStringLiteral("挖土方"), QStringLiteral("路面工程总价包干") }));
    const TBillsData& ledger = TLedgerModules::Of(*tender)->BillsData();
    const TndDataRecord* totals = items().Records(0);
    const auto figure = [&](const char* name) { return totals->ValueByName(QLatin1String(name))->AsFloat(); };
    EXPECT_DOUBLE_EQ(figure("TotalPrice"),
        ledger.GetNode1Value(BillsAmount::TotalPrice) + ledger.GetNode2Value(BillsAmount::TotalPrice));
    // With one unit measured of each, the bills give 12, the lump sum 200000 and the daywork 120.
    // The other three would add 1500, 3000 and 2000 if they were gathered by mistake.
    EXPECT_DOUBLE_EQ(figure("CurGatherTotalPrice"), 12 + 200000 + 120);
    saveShot(*frame, QStringLiteral("page_bills_gather_template"));
}
