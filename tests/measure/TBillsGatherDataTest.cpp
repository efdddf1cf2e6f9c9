// The bills gather page: the gathered rows with their totals row, the
// details of the selected row, the selection kept across a refresh and the
// list sent to the web service.

#include "measure/gathers/TBillsGatherData.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndValue.h"
#include "tests/measure/GatherFixture.h"
#include "tests/support/QtPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace
{

class BillsGatherData : public testing::Test
{
protected:
    BillsGatherData()
    {
        ledger.deal.bills
            = { { QStringLiteral("101-1"), QStringLiteral("挖土方"), QStringLiteral("m3"), 12.5, 160, 2000 } };
        ledger.changes.orders[1] = { 1, QStringLiteral("BG-001"), QStringLiteral("涵洞变更"), {}, {} };
        ledger.changes.bills = {
            { 501, 1, QStringLiteral("101-1"), QStringLiteral("挖土方"), QStringLiteral("m3"), 12.5, 20, 250 },
            { 502, 1, QStringLiteral("301-1"), QStringLiteral("新增涵洞"), QStringLiteral("座"), 80000, 1, 80000 },
        };
    }

    QString text(const TndDataRecord* record, const char* field) const
    {
        const TndValue* value = record->ValueByName(QLatin1String(field));
        return value && !value->IsNull() ? value->AsString() : QString();
    }
    double number(const TndDataRecord* record, const char* field) const
    {
        const TndValue* value = record->ValueByName(QLatin1String(field));
        return value && !value->IsNull() ? value->AsFloat() : 0.0;
    }
    // Makes the gathered row of that bill code and price current.
    void select(const QString& bCode, double price)
    {
        TndDataView& view = data.ndvGclBills();
        for (int row = 0; row < view.RecordCount(); ++row) {
            if (text(view.Records(row), "B_Code") == bCode && number(view.Records(row), "Price") == price) {
                view.SetCurrentIndex(row);
                return;
            }
        }
        FAIL() << "no gathered row " << bCode.toStdString();
    }
    std::vector<int> column(const TndDataView& view, const char* field) const
    {
        std::vector<int> values;
        for (int row = 0; row < view.RecordCount(); ++row)
            values.push_back(int(number(view.Records(row), field)));
        return values;
    }

    GatherLedger ledger;
    TBillsGatherData data { [this] { return ledger.source(); } };
};

} // namespace

TEST_F(BillsGatherData, GathersIntoRowsUnderATotalsRow)
{
    data.Refresh();
    TndDataView& view = data.ndvGclBills();
    ASSERT_EQ(view.RecordCount(), 7); // six items and the totals
    const TndDataRecord* totals = view.Records(0);
    EXPECT_EQ(text(totals, "Name"), QStringLiteral("合计"));
    EXPECT_EQ(text(totals, "IndexCode"), QStringLiteral(" "));
    EXPECT_EQ(number(totals, "ID"), 7);
    EXPECT_NEAR(number(totals, "TotalPrice"), 1875.02 + 300 + 87.51 + 9600, 1e-6);
    EXPECT_EQ(number(totals, "BGLTotalPrice"), 80250);
    // The items follow in bill-code order.
    QStringList codes;
    for (int row = 1; row < view.RecordCount(); ++row)
        codes << text(view.Records(row), "B_Code");
    EXPECT_EQ(codes, QStringList({ "101-1", "101-1", "101-2", "202-1-a", "301-1", "999-1" }));
    // A zero shows as an empty cell; the percentage with two decimals.
    select(QStringLiteral("301-1"), 80000);
    const int row = view.CurrentIndex();
    EXPECT_EQ(view.GetDisplayText(row, view.FindColumn(QStringLiteral("TotalPrice"))->Index()), QString());
    EXPECT_EQ(
        view.GetDisplayText(row, view.FindColumn(QStringLiteral("BGLTotalPrice"))->Index()), QStringLiteral("80000"));
    select(QStringLiteral("101-1"), 12.5);
    EXPECT_EQ(view.GetDisplayText(view.CurrentIndex(), view.FindColumn(QStringLiteral("Deal_BGLPercent"))->Index()),
        QStringLiteral("21.76"));
}

TEST_F(BillsGatherData, DetailsFollowTheSelectedItem)
{
    data.Refresh();
    select(QStringLiteral("101-1"), 12.5);
    EXPECT_EQ(column(data.ndvDetailGclBills(), "RelaBillsID"), std::vector<int>({ 101, 103, 109 }));
    EXPECT_EQ(column(data.ndvDetailDealBills(), "Quantity"), std::vector<int>({ 160 }));
    EXPECT_EQ(column(data.ndvDetailBGLBills(), "BGBillsID"), std::vector<int>({ 501 }));
    const TndDataRecord* first = data.ndvDetailGclBills().Records(0);
    EXPECT_EQ(text(first, "XmjName"), QStringLiteral("挖方"));
    EXPECT_EQ(text(first, "Peg"), QStringLiteral("K1+000~K2+000"));
    EXPECT_EQ(text(first, "Position"), QStringLiteral("挖方"));
    EXPECT_EQ(number(first, "LeafXmjID"), 12);
    // |EndGatherQuantity| / |Quantity + EndQcQuantity|: 32 / 102.
    EXPECT_DOUBLE_EQ(number(first, "Percent"), 31.37);
    // A bill with neither quantity nor measured change: 0, not a division by 0.
    const TndDataRecord* unmeasured = data.ndvDetailGclBills().Records(2);
    EXPECT_EQ(number(unmeasured, "RelaBillsID"), 109);
    EXPECT_TRUE(unmeasured->ValueByName(QStringLiteral("Percent"))->IsNull() == false);
    EXPECT_EQ(number(unmeasured, "Percent"), 0);

    select(QStringLiteral("202-1-a"), 4800);
    EXPECT_EQ(column(data.ndvDetailGclBills(), "RelaBillsID"), std::vector<int>({ 106 }));
    EXPECT_EQ(data.ndvDetailDealBills().RecordCount(), 0);
    EXPECT_EQ(data.ndvDetailBGLBills().RecordCount(), 0);
    // The totals row has no details.
    data.ndvGclBills().SetCurrentIndex(0);
    EXPECT_EQ(data.ndvDetailGclBills().RecordCount(), 0);
}

TEST_F(BillsGatherData, RefreshKeepsTheSelectedItem)
{
    data.Refresh();
    select(QStringLiteral("202-1-a"), 4800);
    ledger.setBills(106, "Quantity", 4.0);
    data.Refresh();
    TndDataView& view = data.ndvGclBills();
    ASSERT_NE(view.Current(), nullptr);
    EXPECT_EQ(text(view.Current(), "B_Code"), QStringLiteral("202-1-a"));
    EXPECT_EQ(number(view.Current(), "Quantity"), 4);
    EXPECT_EQ(column(data.ndvDetailGclBills(), "RelaBillsID"), std::vector<int>({ 106 }));
    EXPECT_EQ(data.nddDetailGclBills().RecordCount(), 7); // the tables hold the new run only

    // An item that is gone: the first row.
    select(QStringLiteral("301-1"), 80000);
    ledger.changes.bills.pop_back();
    data.Refresh();
    EXPECT_EQ(view.CurrentIndex(), 0);
    EXPECT_EQ(text(view.Current(), "Name"), QStringLiteral("合计"));
}

TEST_F(BillsGatherData, ExportsTheGatheredListAsJson)
{
    data.Refresh();
    const QJsonArray rows = QJsonDocument::fromJson(data.ExportJson().toUtf8()).array();
    ASSERT_EQ(rows.size(), 7);
    const QJsonObject first = rows.first().toObject();
    EXPECT_EQ(first.value(QStringLiteral("lnum")).toString(), QStringLiteral("101-1"));
    EXPECT_EQ(first.value(QStringLiteral("lname")).toString(), QStringLiteral("挖土方"));
    EXPECT_EQ(first.value(QStringLiteral("unit")).toString(), QStringLiteral("m3"));
    EXPECT_EQ(first.value(QStringLiteral("unitprice")).toDouble(), 12.5);
    EXPECT_EQ(first.value(QStringLiteral("amount")).toDouble(), 150);
    EXPECT_EQ(rows.last().toObject().value(QStringLiteral("lname")).toString(), QStringLiteral("合计"));
    EXPECT_FALSE(data.ExportJson().contains(QLatin1Char('\n')));

    // A tender without bills: the totals row alone.
    TBillsGatherData empty([] { return TGatherSource {}; });
    empty.Refresh();
    const QJsonArray only = QJsonDocument::fromJson(empty.ExportJson().toUtf8()).array();
    ASSERT_EQ(only.size(), 1);
    const QJsonObject totals = only.first().toObject();
    EXPECT_EQ(totals.value(QStringLiteral("lname")).toString(), QStringLiteral("合计"));
    EXPECT_EQ(totals.value(QStringLiteral("lnum")).toString(), QString());
    EXPECT_TRUE(totals.value(QStringLiteral("unitprice")).isDouble());
    EXPECT_EQ(totals.value(QStringLiteral("amount")).toDouble(), 0);
}

// A priced or measured leaf without a bill code (a lump sum) is paid like a
// bill: each has a row of its own after the coded bills, never joining
// another of the same name, unit and price, and the totals row adds up to
// every leaf's amounts. A leaf without code, price or measure is no bill.
TEST_F(BillsGatherData, LeavesWithoutABillCodeHaveRowsOfTheirOwnAndCountInTheTotals)
{
    for (int id : { 101, 103, 109 })
        ledger.setBills(id, "B_Code", QString());
    data.Refresh();
    TndDataView& view = data.ndvGclBills();
    ASSERT_EQ(view.RecordCount(), 9); // six coded items, two lump sums, the totals
    const TndDataRecord* totals = view.Records(0);
    EXPECT_NEAR(number(totals, "TotalPrice"), 1250 + 625.02 + 300 + 87.51 + 9600, 1e-6);
    EXPECT_NEAR(number(totals, "CurDealTotalPrice"), 125 + 30 + 62.5 + 4800, 1e-6);
    EXPECT_NEAR(number(totals, "CurQcTotalPrice"), 25, 1e-6);
    for (int row : { 7, 8 }) {
        SCOPED_TRACE(row);
        EXPECT_EQ(text(view.Records(row), "B_Code"), QString());
        EXPECT_EQ(text(view.Records(row), "Name"), QStringLiteral("挖土方"));
    }
    EXPECT_NEAR(number(view.Records(7), "TotalPrice") + number(view.Records(8), "TotalPrice"), 1250 + 625.02, 1e-6);
    view.SetCurrentIndex(7);
    ASSERT_EQ(data.ndvDetailGclBills().RecordCount(), 1);
    const TndDataRecord* detail = data.ndvDetailGclBills().Records(0);
    // Its work item is the one it stands under.
    EXPECT_EQ(number(detail, "LeafXmjID"), number(detail, "RelaBillsID") == 101 ? 12 : 13);
}
