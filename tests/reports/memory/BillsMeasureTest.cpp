// The bills measurement (grouped and per period), the audit-round comparison
// and the report header on a generated tender with a planted branch.

#include "dataset/TndDataSet.h"
#include "measure/contract/TContractModules.h"
#include "measure/contract/TMainListData.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "measure/measurement/TStageData.h"
#include "project/properties/TProjProperties.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/util/RoundUtils.h"
#include "reports/memory/ReportStageValues.h"
#include "reports/memory/TReportTable.h"
#include "reports/memory/TrmGclBillsAuditCompareData.h"
#include "reports/memory/TrmGclBillsBGData.h"
#include "reports/memory/TrmGridHeaderData.h"
#include "tests/reports/memory/ReportTenderFixture.h"
#include "tests/support/QtPrinters.h"

namespace
{

const TStageRecord& viewedRecord(TProjectData& tender, int billsID)
{
    const TStageRecord* record = TMeasureModule::Of(tender)->StageData()->FindRecord(billsID);
    EXPECT_TRUE(record) << billsID;
    return *record;
}

double viewed(TProjectData& tender, int billsID, TndValue* (TStageRecord::*column)() const)
{
    const TndValue* value = (viewedRecord(tender, billsID).*column)();
    return value && !value->IsNull() ? value->AsFloat() : 0.0;
}

// The only row of a bill code at a price.
int rowOf(const TndDataSet& table, const QString& bCode, double price)
{
    int found = -1;
    for (int r : rowsWhere(table, "B_Code", bCode)) {
        if (floatAt(table, r, "Price") == price) {
            EXPECT_EQ(found, -1) << "two rows of " << bCode.toStdString();
            found = r;
        }
    }
    EXPECT_NE(found, -1) << bCode.toStdString() << " at " << price;
    return found;
}

void expectOrderedBy(const TndDataSet& table, const char* field)
{
    for (int r = 1; r < table.RecordCount(); ++r)
        EXPECT_LE(textAt(table, r - 1, field), textAt(table, r, field)) << "row " << r;
}

QString tableSnapshot(const TndDataSet& table)
{
    QStringList rows;
    for (int r = 0; r < table.RecordCount(); ++r) {
        QStringList values;
        for (int f = 0; f < table.FieldCount(); ++f) {
            const TndValue* value = table.Records(r)->Values(f);
            values << (value && !value->IsNull() ? value->AsString() : QString());
        }
        rows << values.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('\n'));
}

class BillsMeasure : public ReportTender
{
};

TEST_F(BillsMeasure, GroupsTheViewedRoundsLeavesByCodeNameUnitAndExactPrice)
{
    auto tender = openTender();
    TrmGclBillsBGData module;
    const TndDataSet& table = *module.GetDataSet(*tender, 3, 0); // data type 2

    // 9101 and 9103 ("M3") are one item; 9104 at 0.3331 is another.
    const int group = rowOf(table, QStringLiteral("901-1"), 0.333);
    EXPECT_EQ(textAt(table, group, "Units"), QStringLiteral("m3"));
    EXPECT_EQ(textAt(table, group, "IndexCode"), MakeCodeSortKey(QStringLiteral("901-1")).left(20));
    EXPECT_DOUBLE_EQ(floatAt(table, group, "Quantity"), 30);
    EXPECT_DOUBLE_EQ(floatAt(table, group, "CurGatherTotalPrice"),
        viewed(*tender, 9101, &TStageRecord::GatherTotalPrice)
            + viewed(*tender, 9103, &TStageRecord::GatherTotalPrice));
    EXPECT_DOUBLE_EQ(floatAt(table, group, "EndQcTotalPrice"),
        viewed(*tender, 9101, &TStageRecord::EndQcTotalPrice) + viewed(*tender, 9103, &TStageRecord::EndQcTotalPrice));
    // Each change-order code once, letter case ignored, in the order met.
    EXPECT_EQ(textAt(table, group, "CurQcBGLCode"), QStringLiteral("BG-2;BG-1"));
    EXPECT_EQ(textAt(table, group, "EndPcBGLCode"), QStringLiteral("BG-1"));
    // The completion draws on the orders of both kinds: BG-1, a quantity and
    // a unit-price order of the group to date, is named once.
    EXPECT_EQ(textAt(table, group, "CurGatherBGLCode"), QStringLiteral("BG-2;BG-1"));
    EXPECT_EQ(textAt(table, group, "EndGatherBGLCode"), QStringLiteral("BG-2;BG-1"));
    EXPECT_NE(rowOf(table, QStringLiteral("901-1"), 0.3331), -1);
    expectOrderedBy(table, "IndexCode");
    EXPECT_EQ(module.ModuleName(), QStringLiteral("TrmGclBillsBGData"));
    // 902-1, changed in its unit price only, draws on that order to date.
    const TndDataSet& priced = *module.GetDataSet(*tender, 6, 0); // data type 19
    EXPECT_EQ(textAt(priced, rowOf(priced, QStringLiteral("902-1"), 5000), "EndGatherBGLCode"), QStringLiteral("BG-9"));
}

TEST_F(BillsMeasure, FilterColumnsKeepOnlyLeavesWithThatAmount)
{
    auto tender = openTender();
    TrmGclBillsBGData module;
    // Contract measurement (type 14): 901-2 takes its contract bill's values.
    const TndDataSet& deal = *module.GetDataSet(*tender, 0, 0);
    const int fill = rowOf(deal, QStringLiteral("901-2"), 2);
    EXPECT_DOUBLE_EQ(floatAt(deal, fill, "DealQuantity"), 7);
    EXPECT_DOUBLE_EQ(floatAt(deal, fill, "DealTotalPrice"), 14);
    EXPECT_TRUE(rowsWhere(deal, "B_Code", QStringLiteral("902-1")).empty());
    // Unit-price change (type 16): only 902-1 of the planted bills.
    const TndDataSet& pc = *module.GetDataSet(*tender, 2, 0);
    EXPECT_NE(rowOf(pc, QStringLiteral("902-1"), 5000), -1);
    EXPECT_TRUE(rowsWhere(pc, "B_Code", QStringLiteral("901-2")).empty());
    // A filter above 7 keeps every leaf with a stage record.
    const TndDataSet& all = *module.GetDataSet(*tender, 8, 0);
    for (const char* code : { "901-1", "901-2", "902-1" })
        EXPECT_FALSE(rowsWhere(all, "B_Code", QLatin1String(code)).empty()) << code;
}

// 台账 数量 and 金额 of a row are its bill's whole ledger figure: 901-1 at
// 0.333 stands in 9101 (10) and 9103 (20), and a list whose filter keeps
// only 9101 still shows 30. The measured columns and the rows kept are the
// filter's.
TEST_F(BillsMeasure, LedgerColumnsShowTheWholeBillWhicheverLeavesTheFilterKeeps)
{
    auto tender = openTender();
    const TBillsData& ledger = TLedgerModules::Of(*tender)->BillsData();
    double quantity = 0, amount = 0;
    for (int id : { 9101, 9103 }) {
        quantity += ledger.FindRecord(id)->Quantity()->AsFloat();
        amount += ledger.FindRecord(id)->TotalPrice()->AsFloat();
    }
    ASSERT_DOUBLE_EQ(quantity, 30);
    TrmGclBillsBGData module;
    const struct {
        int filter; // 0 keeps 9101 only (9103 has no contract measure); 3 both
        double curGather;
    } lists[] = { { 0, viewed(*tender, 9101, &TStageRecord::GatherTotalPrice) },
        { 3,
            viewed(*tender, 9101, &TStageRecord::GatherTotalPrice)
                + viewed(*tender, 9103, &TStageRecord::GatherTotalPrice) } };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.filter);
        const TndDataSet& table = *module.GetDataSet(*tender, list.filter, 0);
        const int group = rowOf(table, QStringLiteral("901-1"), 0.333);
        EXPECT_DOUBLE_EQ(floatAt(table, group, "Quantity"), quantity);
        EXPECT_DOUBLE_EQ(floatAt(table, group, "TotalPrice"), amount);
        EXPECT_DOUBLE_EQ(floatAt(table, group, "CurGatherTotalPrice"), list.curGather);
    }
    // The list by period has a row per leaf, each with its leaf's own
    // figure (10 and 20), not the bill's twice.
    const TndDataSet& byPeriod = *module.GetDataSet(*tender, 1, 1);
    const std::vector<int> rows = rowsWhere(byPeriod, "B_Code", QStringLiteral("901-1"));
    ASSERT_EQ(rows.size(), 2u);
    for (size_t i = 0; i < rows.size(); ++i) {
        const TBillsRecord* leaf = ledger.FindRecord(i == 0 ? 9101 : 9103);
        EXPECT_DOUBLE_EQ(floatAt(byPeriod, rows[i], "Quantity"), leaf->Quantity()->AsFloat());
        EXPECT_DOUBLE_EQ(floatAt(byPeriod, rows[i], "TotalPrice"), leaf->TotalPrice()->AsFloat());
    }
}

// The cumulative columns of a row are its bill's whole figures too: 9103
// (901-1 at 0.333 with 9101) has no contract measure in the period, so the
// list of the period's contract measure keeps only 9101, yet the row's End
// columns, the ledger's accumulated Add columns and the orders to date are
// those of both leaves. The period's columns are those of the leaves kept.
TEST_F(BillsMeasure, CumulativeColumnsShowTheWholeBillWhicheverLeavesTheFilterKeeps)
{
    auto tender = openTender();
    TBillsData& ledger = TLedgerModules::Of(*tender)->BillsData();
    const TStageRecord& kept = viewedRecord(*tender, 9101);
    const TStageRecord& other = viewedRecord(*tender, 9103);
    ASSERT_EQ(FloatOf(other.DealTotalPrice()), 0);
    ASSERT_NE(FloatOf(other.EndQcTotalPrice()), 0);
    // What the ledger has accumulated on each leaf.
    const struct {
        int id;
        double addGather;
        const char* addPcOrders;
    } added[] = { { 9101, 7, "" }, { 9103, 11, "BG-9" } };
    for (const auto& leaf : added) {
        TBillsRecord* bills = ledger.FindRecord(leaf.id);
        bills->AddGatherQuantity()->SetAsFloat(leaf.addGather);
        bills->AddGatherTotalPrice()->SetAsFloat(leaf.addGather * 10);
        bills->AddPcBGLCode()->SetAsString(QLatin1String(leaf.addPcOrders));
    }
    TrmGclBillsBGData module;
    for (const int filter : { 0, 3 }) { // 0 keeps 9101 only, 3 both
        SCOPED_TRACE(filter);
        const TndDataSet& table = *module.GetDataSet(*tender, filter, 0);
        const int group = rowOf(table, QStringLiteral("901-1"), 0.333);
        for (size_t i = 0; i < TReportStageValues::EndColumns().size(); ++i) {
            const char* column = TReportStageValues::EndColumns()[i];
            const QString name = QLatin1String(column);
            EXPECT_DOUBLE_EQ(
                floatAt(table, group, column), FloatOf(kept.ValueByName(name)) + FloatOf(other.ValueByName(name)))
                << column;
        }
        EXPECT_DOUBLE_EQ(floatAt(table, group, "AddGatherQuantity"), 18);
        EXPECT_DOUBLE_EQ(floatAt(table, group, "AddGatherTotalPrice"), 180);
        EXPECT_EQ(textAt(table, group, "EndQcBGLCode"), QStringLiteral("BG-2;BG-1"));
        EXPECT_EQ(textAt(table, group, "EndPcBGLCode"), QStringLiteral("BG-1")); // 9103's alone
        EXPECT_EQ(textAt(table, group, "EndGatherBGLCode"), QStringLiteral("BG-2;BG-1"));
        EXPECT_EQ(textAt(table, group, "AddPcBGLCode"), QStringLiteral("BG-9"));
    }
    const TndDataSet& deal = *module.GetDataSet(*tender, 0, 0);
    const int group = rowOf(deal, QStringLiteral("901-1"), 0.333);
    EXPECT_DOUBLE_EQ(floatAt(deal, group, "CurQcTotalPrice"), FloatOf(kept.QcTotalPrice()));
    EXPECT_DOUBLE_EQ(floatAt(deal, group, "CurGatherTotalPrice"), FloatOf(kept.GatherTotalPrice()));
}

// The leaves of one bill are found whatever the letter case of their codes,
// as the rows group them: 9103 typed with the code in the other case still
// adds its figures to the row its filter leaves to 9101.
TEST_F(BillsMeasure, CumulativeColumnsFindTheBillsLeavesWhateverTheLetterCase)
{
    auto tender = openTender();
    TBillsData& ledger = TLedgerModules::Of(*tender)->BillsData();
    const double whole = FloatOf(viewedRecord(*tender, 9101).EndQcTotalPrice())
        + FloatOf(viewedRecord(*tender, 9103).EndQcTotalPrice());
    ASSERT_NE(FloatOf(viewedRecord(*tender, 9103).EndQcTotalPrice()), 0);
    const struct {
        const char16_t* kept;
        const char16_t* other;
    } codes[] = { { u"901-1-a", u"901-1-A" }, { u"901-1-\uff41", u"901-1-\uff21" } }; // full-width a, A
    TrmGclBillsBGData module;
    for (const auto& code : codes) {
        const QString kept = QString::fromUtf16(code.kept);
        SCOPED_TRACE(kept.toStdString());
        ledger.FindRecord(9101)->B_Code()->SetAsString(kept);
        ledger.FindRecord(9103)->B_Code()->SetAsString(QString::fromUtf16(code.other));
        const TndDataSet& deal = *module.GetDataSet(*tender, 0, 0); // keeps 9101 only
        EXPECT_DOUBLE_EQ(floatAt(deal, rowOf(deal, kept, 0.333), "EndQcTotalPrice"), whole);
    }
}

// A priced leaf typed without a bill code (9102 回填 with its code cleared,
// 5 m3 at 2) is listed on a row of its own after the coded bills, so that the
// list of the period's completion totals the completion of every leaf.
TEST_F(BillsMeasure, APricedLeafWithoutACodeHasARowOfItsOwn)
{
    auto tender = openTender();
    TBillsRecord* fill = TLedgerModules::Of(*tender)->BillsData().FindRecord(9102);
    ASSERT_NE(fill, nullptr);
    fill->B_Code()->SetAsString(QString());
    TrmGclBillsBGData module;
    for (const auto& [filter, perPeriod] : { std::pair { 3, 0 }, std::pair { 0, 0 }, std::pair { 8, 1 } }) {
        SCOPED_TRACE(filter);
        const TndDataSet& table = *module.GetDataSet(*tender, filter, perPeriod);
        const std::vector<int> rows = rowsWhere(table, "Name", QStringLiteral("回填"));
        ASSERT_EQ(rows.size(), 1u);
        const int row = rows.front();
        EXPECT_EQ(textAt(table, row, "B_Code"), QString());
        EXPECT_DOUBLE_EQ(floatAt(table, row, "Price"), 2);
        EXPECT_DOUBLE_EQ(floatAt(table, row, "Quantity"), 5);
        EXPECT_DOUBLE_EQ(floatAt(table, row, "TotalPrice"), 10);
        EXPECT_DOUBLE_EQ(floatAt(table, row, "CurGatherTotalPrice"), 2);
        if (perPeriod == 0) {
            EXPECT_EQ(row, table.RecordCount() - 1) << "after the coded bills";
            expectOrderedBy(table, "IndexCode");
        }
    }
    // The list of the period's completion totals every measured leaf.
    double listed = 0, measured = 0;
    const TndDataSet& completion = *module.GetDataSet(*tender, 3, 0);
    for (int r = 0; r < completion.RecordCount(); ++r)
        listed += floatAt(completion, r, "CurGatherTotalPrice");
    const TStageData& stage = *TMeasureModule::Of(*tender)->StageData();
    const TMeasureBillsIDTree& tree = TMeasureModule::Of(*tender)->MeasureData()->Tree();
    for (int i = 0; i < tree.GetCount(); ++i) {
        const TndIDTreeNode* node = tree.GetItem(i);
        const TStageRecord* record = node->GetHasChildren() ? nullptr : stage.FindRecord(node->ID());
        if (record && record->GatherTotalPrice() && !record->GatherTotalPrice()->IsNull())
            measured += record->GatherTotalPrice()->AsFloat();
    }
    ASSERT_NE(measured, 0);
    EXPECT_NEAR(listed, measured, 1e-6);
}

TEST_F(BillsMeasure, PerPeriodLayoutHasAHeadingRowPerPeriodAndTheLeavesOfItsLastRound)
{
    auto tender = openTender();
    TrmGclBillsBGData module;
    const TndDataSet& table = *module.GetDataSet(*tender, 1, 1); // data type 30
    std::vector<int> headings;
    for (int r = 0; r < table.RecordCount(); ++r) {
        if (textAt(table, r, "B_Code").isEmpty())
            headings.push_back(r);
    }
    ASSERT_EQ(headings.size(), 3u);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(textAt(table, headings[n - 1], "Name"), QStringLiteral("第 %1 期").arg(n));
        EXPECT_EQ(intAt(table, headings[n - 1], "SerialNo"), n);
    }
    // Period 3's quantity changes, one row per leaf (not grouped), from the
    // period database's last round.
    const std::vector<int> rows = rowsWhere(table, "B_Code", QStringLiteral("901-1"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_GT(rows[0], headings[2]);
    EXPECT_EQ(intAt(table, rows[0], "SerialNo"), 3);
    EXPECT_EQ(textAt(table, rows[0], "Units"), QStringLiteral("m3"));
    EXPECT_EQ(textAt(table, rows[1], "Units"), QStringLiteral("M3"));
    EXPECT_DOUBLE_EQ(floatAt(table, rows[0], "CurQcTotalPrice"), 1);
    EXPECT_TRUE(isNullAt(table, rows[0], "DealQuantity"));
    for (int r = 1; r < table.RecordCount(); ++r) {
        const int a = intAt(table, r - 1, "SerialNo"), b = intAt(table, r, "SerialNo");
        EXPECT_TRUE(a < b || (a == b && textAt(table, r - 1, "IndexCode") <= textAt(table, r, "IndexCode")));
    }
    // The grouped layout right after leaves no row of this call.
    EXPECT_TRUE(module.GetDataSet(*tender, 3, 0)->RecordCount() > 0);
    EXPECT_TRUE(rowsWhere(*module.GetDataSet(*tender, 3, 0), "Name", QStringLiteral("第 1 期")).empty());
}

TEST_F(BillsMeasure, ATenderWithoutPeriodsGivesEmptyTables)
{
    auto tender = openTender(0);
    TrmGclBillsBGData module;
    EXPECT_EQ(module.GetDataSet(*tender, 3, 0)->RecordCount(), 0);
    EXPECT_EQ(module.GetDataSet(*tender, 1, 1)->RecordCount(), 0);
    TrmGclBillsAuditCompareData compare;
    EXPECT_EQ(compare.GetDataSet(*tender, 3)->RecordCount(), 0);
}

TEST_F(BillsMeasure, AuditComparisonSetsTheContractorsFiguresBesideTheLastRound)
{
    auto tender = openTender();
    TPhaseData& phase = tender->PhaseData();
    const int stageBefore = phase.StageIndex();
    const TndDataSet& mainList = TMainListModule::Of(*tender)->Data().nddMainDataList();
    const QString totalsBefore = tableSnapshot(mainList);
    const TStageData* stageData = TMeasureModule::Of(*tender)->StageData();

    TrmGclBillsAuditCompareData module;
    const TndDataSet& table = *module.GetDataSet(*tender, 3); // data type 31
    const int group = rowOf(table, QStringLiteral("901-1"), 0.333);
    EXPECT_DOUBLE_EQ(floatAt(table, group, "ReferCurDealQuantity"), 3);
    EXPECT_DOUBLE_EQ(floatAt(table, group, "ReplyCurDealQuantity"), viewed(*tender, 9101, &TStageRecord::DealQuantity));
    EXPECT_EQ(textAt(table, group, "ReferCurQcBGLCode"), QStringLiteral("BG-2;BG-1"));
    // Measured in the last round only: its contractor's columns are 0.
    const int lastOnly = rowOf(table, QStringLiteral("901-1"), 0.3331);
    EXPECT_EQ(floatAt(table, lastOnly, "ReferCurGatherTotalPrice"), 0);
    EXPECT_DOUBLE_EQ(
        floatAt(table, lastOnly, "ReplyCurGatherTotalPrice"), viewed(*tender, 9104, &TStageRecord::GatherTotalPrice));
    expectOrderedBy(table, "IndexCode");

    // The viewed round and the period totals are as they were.
    EXPECT_EQ(phase.StageIndex(), stageBefore);
    EXPECT_EQ(TMeasureModule::Of(*tender)->StageData(), stageData);
    EXPECT_EQ(tableSnapshot(mainList), totalsBefore);
}

TEST_F(BillsMeasure, AuditComparisonWhileTheContractorsRoundIsViewed)
{
    auto tender = openTender();
    tender->SwitchStage(0);
    TrmGclBillsAuditCompareData module;
    const TndDataSet& table = *module.GetDataSet(*tender, 3);
    const int group = rowOf(table, QStringLiteral("901-1"), 0.333);
    EXPECT_DOUBLE_EQ(floatAt(table, group, "ReferCurDealQuantity"), viewed(*tender, 9101, &TStageRecord::DealQuantity));
    EXPECT_DOUBLE_EQ(floatAt(table, group, "ReplyCurDealQuantity"), 1.5); // Audit2, read from its table
    EXPECT_EQ(tender->PhaseData().StageIndex(), 0);
}

TEST_F(BillsMeasure, HeaderRowOfTheTender)
{
    auto tender = openTender();
    TProjProperties& properties = tender->Properties();
    properties.Contract().ProjectName = QStringLiteral("某高速公路");
    properties.Contract().DealIndex = QStringLiteral("A1");
    properties.SetDeadline(QStringLiteral("2015-06-30"));
    TrmGridHeaderData module;
    module.Today = [] { return QDate(2026, 3, 9); };
    const TndDataSet& table = *module.GetDataSet(*tender);
    ASSERT_EQ(table.RecordCount(), 1);
    EXPECT_EQ(textAt(table, 0, "ProjectName"), QStringLiteral("某高速公路"));
    EXPECT_EQ(textAt(table, 0, "DealCode"), QStringLiteral("A1"));
    EXPECT_EQ(textAt(table, 0, "PhaseIndex"), QStringLiteral("3 期"));
    EXPECT_EQ(textAt(table, 0, "PhaseStr"), QStringLiteral("03"));
    EXPECT_EQ(textAt(table, 0, "CurTime"), QStringLiteral("202603"));
    EXPECT_EQ(textAt(table, 0, "DeadlineFormat"), QStringLiteral("201506"));
    EXPECT_EQ(intAt(table, 0, "FlowIndex"), 0);
    // The head lines and the form number of the open period.
    EXPECT_EQ(textAt(table, 0, "PhaseHead"), QStringLiteral("期数：3"));
    EXPECT_EQ(textAt(table, 0, "RoundHead"), QStringLiteral("审核：") + textAt(table, 0, "RoundText"));
    EXPECT_FALSE(textAt(table, 0, "RoundText").isEmpty());
    EXPECT_EQ(textAt(table, 0, "FormNo"), QStringLiteral("A1-HZ-03"));
    EXPECT_EQ(module.GetDataSet(*tender)->RecordCount(), 1) << "a second call replaces the row";
}

TEST_F(BillsMeasure, HeaderWithoutAnOpenPeriod)
{
    auto tender = openTender(0, false);
    TrmGridHeaderData module;
    const TndDataSet& table = *module.GetDataSet(*tender);
    EXPECT_EQ(textAt(table, 0, "PhaseIndex"), QStringLiteral("0 期"));
    EXPECT_EQ(textAt(table, 0, "PhaseNo"), QStringLiteral("0"));
    EXPECT_EQ(textAt(table, 0, "PhaseStr"), QStringLiteral("00"));
    // Nothing for the head lines that name a period.
    for (const char* field : { "PhaseHead", "RoundHead", "RoundText", "FormNo" })
        EXPECT_EQ(textAt(table, 0, field), QString()) << field;
}

TEST(GridHeaderTexts, PeriodAndDeadlineForms)
{
    EXPECT_EQ(TrmGridHeaderData::PhaseIndexText(12), QStringLiteral("12 期"));
    EXPECT_EQ(TrmGridHeaderData::PhaseStrText(12), QStringLiteral("12"));
    EXPECT_EQ(TrmGridHeaderData::PhaseStrText(1), QStringLiteral("01"));
    const QString code = QStringLiteral("HZ");
    EXPECT_EQ(TrmGridHeaderData::FormNoText(QStringLiteral("YJ3"), code, 12), QStringLiteral("YJ3-HZ-12"));
    EXPECT_EQ(TrmGridHeaderData::FormNoText(QStringLiteral(" "), code, 2), QStringLiteral("HZ-02"));
    EXPECT_EQ(TrmGridHeaderData::FormNoText(QStringLiteral("YJ3"), code, 0), QString());
    const struct {
        const char* deadline;
        const char* expected;
    } cases[] = { { "2015-06-30", "201506" }, { "2015/06/30", "" }, { "", "" }, { "2015-06-30 12:00", "" },
        { "2015-06", "" } };
    for (const auto& c : cases)
        EXPECT_EQ(TrmGridHeaderData::DeadlineYearMonth(QLatin1String(c.deadline)), QLatin1String(c.expected))
            << c.deadline;
}

} // namespace
