// A sub tender's measure that cannot reach the main tender is told, never
// dropped: the gather on a base file lists it among its errors with its
// amount, the bills-of-quantities gather warns of leaves without a number.

#include "dataset/TndDataSet.h"
#include "gather/subcontract/StgFields.h"
#include "gather/subcontract/TstgErrorChecker.h"
#include "gather/subcontract/TstgGatherCacheData.h"
#include "gather/subcontract/TstgGatherData.h"
#include "gather/subcontract/TstgGclGather.h"
#include "gather/subcontract/TstgGclGatherControl.h"
#include "gather/subcontract/TstgGclGatherData.h"
#include "gather/subcontract/TstgGclSubGatherFileHelper.h"
#include "gather/subcontract/TstgSubGatherFileHelper.h"
#include "gather/subcontract/TstgSubGatherImporter.h"
#include "gather/subcontract/TstgSubTenderFileGather.h"
#include "gather/subcontract/TstgSumBaseFileLoader.h"
#include "project/tender/ITenderDataHooks.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tests/gather/subcontract/StgLedgers.h"

#include <QMap>

using namespace stg;

namespace
{

using Kind = IUserInteraction::Kind;

StgBill xmj(int id, int parent, const QString& code, const QString& name, const QString& units = {}, double price = 0)
{
    return { id, parent, code, {}, name, units, price };
}

StgBill gcl(int id, int parent, const QString& bCode, const QString& name, const QString& units, double price)
{
    return { id, parent, {}, bCode, name, units, price };
}

// The main contract: two priced bills under 1-2-3 and a work item 1-2-5
// without bills and without a price.
QList<StgBill> mainLedger()
{
    return { xmj(1, -1, "1", "第一部分"), xmj(100, 1, "1-2", "路基工程"), xmj(101, 100, "1-2-3", "路基填方"),
        gcl(102, 101, "203-1-a", "挖土方", "m3", 10), gcl(103, 101, "203-1-b", "挖石方", "m3", 10),
        xmj(104, 100, "1-2-5", "临时便道养护", "km") };
}

// Rows 4 to 7 of the sub tender: 挖土方 arrives (its quantity at the main
// price); 挖石方 measured by amount alone, the priced leaf 1-2-3-9 folded
// into the base item 1-2-3 (which has bills) and 临时便道养护 priced only
// here cannot.
QList<StgBill> subLedger()
{
    return { xmj(1, -1, "1", "第一部分"), xmj(200, 1, "1-2", "路基工程"), xmj(201, 200, "1-2-3", "路基填方"),
        gcl(202, 201, "203-1-a", "挖土方", "m3", 8), gcl(203, 201, "203-1-b", "挖石方", "m3", 0),
        xmj(204, 201, "1-2-3-9", "临时排水", "项", 500), xmj(205, 200, "1-2-5", "临时便道养护", "km", 20000) };
}

QList<StgMeasure> subMeasures()
{
    StgMeasure earth { 202, 10 };
    earth.dealAmount = 80;
    StgMeasure rock { 203, 0 };
    rock.dealAmount = 300;
    StgMeasure drain { 204, 1 };
    drain.dealAmount = 500;
    StgMeasure road { 205, 2 };
    road.dealAmount = 40000;
    return { earth, rock, drain, road };
}

class TstgLostMeasure : public StgFixture
{
protected:
    TstgLostMeasure()
    {
        mainID = AddTender(QStringLiteral("总包"), mainLedger());
        subID = AddTender(QStringLiteral("分包一"), subLedger(), subMeasures());
        InstallSubGatherImporter();
    }
    ~TstgLostMeasure() override { installSubGatherImporter(nullptr); }

    void gatherOnBase()
    {
        TstgSumBaseFileLoader(cache.Tree(), ExportBase(mainID)).Load();
        const auto sub = OpenListed(subID);
        TstgSubTenderFileGather(cache).GatherTender(subID, sub->Name(), TstgSubTenderSource::MeasureTreeOf(*sub));
        cache.Tree().CalculateTotals();
        TstgErrorChecker().Check(cache);
        data.LoadFromCache(cache);
    }

    TstgGatherCacheData cache;
    TstgGatherData data;
    int mainID = 0;
    int subID = 0;
};

struct ErrorRow {
    QString code;
    int serialNo;
    int type;
    double quantity;
    double amount;
    bool operator==(const ErrorRow&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ErrorRow& row)
{
    return out << row.code.toStdString() << " #" << row.serialNo << " type " << row.type << ' ' << row.quantity << ' '
               << row.amount;
}

TEST_F(TstgLostMeasure, WhatTheImportCannotCarryIsListedWithItsAmount)
{
    gatherOnBase();
    std::vector<ErrorRow> rows;
    const TndDataSet& errors = data.nddErrorDetail();
    for (int i = 0; i < errors.RecordCount(); ++i) {
        const TndDataRecord* r = errors.Records(i);
        EXPECT_EQ(textOf(r, "RelaCode"), textOf(r, "DetailCode"));
        EXPECT_EQ(intOf(r, "RelaSerialNo"), intOf(r, "DetailSerialNo"));
        rows.push_back({ textOf(r, "DetailCode"), intOf(r, "DetailSerialNo"), intOf(r, "ErrorType"),
            floatOf(r, "DealQuantity"), floatOf(r, "DealTotalPrice") });
    }
    EXPECT_EQ(rows,
        (std::vector<ErrorRow>({ { "1-2-3", 6, BaseParentMeasured, 1, 500 },
            { "203-1-b", 5, AmountWithoutQuantity, 0, 300 }, { "1-2-5", 7, BaseLeafNotPriced, 2, 40000 } })));
    EXPECT_EQ(intOf(data.nddSubTenders().Records(0), "ErrorCount"), 3);
    EXPECT_EQ(ErrorTypeText(BaseParentMeasured), QStringLiteral("计入总包父项，未能导入"));
    EXPECT_EQ(ErrorTypeText(BaseLeafNotPriced), QStringLiteral("总包不按单价计价，金额未能导入"));
    EXPECT_EQ(ErrorTypeText(AmountWithoutQuantity), QStringLiteral("只有金额没有数量，金额未能导入"));

    // Through the gather file into the main tender: the quantities arrive,
    // the amount only where the main tender prices a quantity; every other
    // amount is one of the listed ones.
    const QString sgf = GetExePath() + QStringLiteral("汇总.sgf");
    TstgSubGatherFileHelper::ExportGatherData(data, sgf);
    const auto tender = OpenListed(mainID);
    tender->ImportSubGatherFile(sgf);
    EXPECT_EQ(StgDealQuantities(*tender), (QMap<int, double>({ { 102, 10 }, { 104, 2 } })));
    EXPECT_DOUBLE_EQ(tender->DataHooks()->ViewedStageTotal(1, 1), 100);
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
}

TEST(TstgLostMeasureRule, AContributionThatArrivesIsNoError)
{
    struct Case {
        bool leaf;
        bool priced;
        double quantity;
        double amount;
        bool lost;
    };
    const Case cases[] = {
        { true, true, 10, 80, false }, // the main price applies to the quantity
        { true, true, 0, 0, false }, // nothing measured
        { true, true, 0, 300, true }, // an amount without a quantity
        { true, false, 2, 0, false }, // a quantity only, unpriced on both sides
        { true, false, 2, 40000, true }, // the main tender has no price
        { false, false, 1, 0, true }, // a parent takes nothing
        { false, false, 0, 500, true },
        { false, false, 0, 0, false },
    };
    TstgGatherTree tree;
    TstgGatherTreeNode* node = tree.AddSumBaseNode(nullptr, 100);
    for (const Case& c : cases) {
        node->IsLeaf = c.leaf;
        node->PricesQuantity = c.priced;
        TstgStageData measure;
        measure.DealQuantity = c.quantity;
        measure.DealTotalPrice = c.amount;
        EXPECT_EQ(TstgErrorChecker::LosesContractMeasure(*node, measure), c.lost)
            << c.leaf << c.priced << ' ' << c.quantity << ' ' << c.amount;
    }
}

TEST_F(TstgLostMeasure, TheBillsGatherWarnsOfLeavesWithoutANumberAndOfAmountsWithoutAQuantity)
{
    TstgGclGatherControl control;
    control.SetIDs({ subID });
    control.Execute();
    const QList<ScriptedInteraction::Message>& messages = ui.messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].kind, Kind::Warning);
    EXPECT_FALSE(messages[0].overProgress);
    // Both leaves without a number, with their rows and measures; the bills
    // are in the list instead, and the one measured by an amount alone is
    // named, for the list and the file carry only its quantity.
    const QStringList lines = messages[0].text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 5) << messages[0].text.toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("分包标段[分包一] 第6行 1-2-3-9 临时排水：合同计量 1 项，金额 500"));
    EXPECT_EQ(lines[2], QStringLiteral("分包标段[分包一] 第7行 1-2-5 临时便道养护：合同计量 2 km，金额 40000"));
    EXPECT_TRUE(lines[3].contains(QStringLiteral("只有金额没有数量"))) << lines[3].toStdString();
    EXPECT_EQ(lines[4], QStringLiteral("分包标段[分包一] 第5行 203-1-b 挖石方：合同计量 0 m3，金额 300"));
    ASSERT_EQ(control.Cache().Items().size(), 2u);

    // The file carries the bills; the main tender takes what matches.
    const QString sgfg = GetExePath() + QStringLiteral("汇总.sgfg");
    TstgGclSubGatherFileHelper::ExportGatherData(control.Data(), sgfg);
    const auto tender = OpenListed(mainID);
    tender->ImportGclSubGatherFile(sgfg);
    EXPECT_EQ(StgDealQuantities(*tender), (QMap<int, double>({ { 102, 10 } })));
}

// Of a bill's two measures the warning names each whose amount has no
// quantity, with its amount; a measure with a quantity arrives and is not
// named. The amounts stay in their items.
TEST_F(TstgLostMeasure, TheBillsGatherNamesEachMeasureWhoseAmountHasNoQuantity)
{
    const QList<StgBill> ledger { xmj(1, -1, "1", "第一部分"), gcl(300, 1, "602-1", "波形梁护栏", "m", 0),
        gcl(301, 1, "602-2", "缆索护栏", "m", 0), gcl(302, 1, "602-3", "混凝土护栏", "m", 0),
        gcl(303, 1, "602-4", "防撞垫", "个", 0), gcl(304, 1, "602-5", "护栏端头", "个", 20) };
    const auto measure = [](int id, double deal, double dealAmount, double qc, double qcAmount) {
        StgMeasure m { id, deal, qc };
        m.dealAmount = dealAmount;
        m.qcAmount = qcAmount;
        return m;
    };
    const int guardrails = AddTender(QStringLiteral("分包三"), ledger,
        { measure(300, 0, 3000, 0, 0), measure(301, 2, 400, 0, 0), measure(302, 2, 0, 0, 500),
            measure(303, 0, 100, 0, 50), measure(304, 1, 20, 1, 20) });
    TstgGclGatherControl control;
    control.SetIDs({ guardrails });
    control.Execute();
    ASSERT_EQ(ui.messages().size(), 1);
    const QStringList lines = ui.messages()[0].text.split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.mid(1),
        QStringList({ "分包标段[分包三] 第2行 602-1 波形梁护栏：合同计量 0 m，金额 3000",
            "分包标段[分包三] 第4行 602-3 混凝土护栏：数量变更计量 0 m，金额 500",
            "分包标段[分包三] 第5行 602-4 防撞垫：合同计量 0 个，金额 100；数量变更计量 0 个，金额 50" }))
        << ui.messages()[0].text.toStdString();
    ASSERT_EQ(control.Cache().Items().size(), 5u);
    EXPECT_DOUBLE_EQ(control.Cache().Items()[0]->StageData.DealTotalPrice, 3000);
}

// A leaf under a fixed item of the ledger template other than 清单合计 and
// 计日工合计 (here 奖励) is no bill, with a bill code or without: the list
// and the file leave it out, and the warning names each measured one with
// its tender, row and amount.
TEST_F(TstgLostMeasure, TheBillsGatherLeavesOutLeavesUnderFixedItemsThatHoldNoBills)
{
    const QList<StgBill> ledger { xmj(1, -1, "", "第100章至700章清单合计"), gcl(300, 1, "203-1-a", "挖土方", "m3", 8),
        xmj(15, -1, "", "奖励"), gcl(301, 15, "JL-1", "安全生产奖", "项", 3000),
        xmj(302, 15, "", "文明施工奖", "项", 500), gcl(303, 15, "JL-2", "质量奖", "项", 800) };
    const auto measure = [](int id, double deal, double dealAmount) {
        StgMeasure m { id, deal };
        m.dealAmount = dealAmount;
        return m;
    };
    const int rewarded = AddTender(
        QStringLiteral("分包四"), ledger, { measure(300, 10, 80), measure(301, 1, 3000), measure(302, 1, 500) });
    TstgGclGatherControl control;
    control.SetIDs({ rewarded });
    control.Execute();

    ASSERT_EQ(control.Cache().Items().size(), 1u);
    EXPECT_EQ(control.Cache().Items()[0]->B_Code, QStringLiteral("203-1-a"));
    EXPECT_DOUBLE_EQ(control.Cache().Items()[0]->StageData.DealTotalPrice, 80);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0].kind, Kind::Warning);
    const QStringList lines = ui.messages()[0].text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3) << ui.messages()[0].text.toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("不是工程量清单"))) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("分包标段[分包四] 第4行 JL-1 安全生产奖：合同计量 1 项，金额 3000"));
    EXPECT_EQ(lines[2], QStringLiteral("分包标段[分包四] 第5行 文明施工奖：合同计量 1 项，金额 500"));

    // The result list (and so the gather file) holds the bill alone.
    EXPECT_EQ(control.Data().nddGatherGcl().RecordCount(), 1);
}

TEST_F(TstgLostMeasure, TheBillsGatherIsSilentWhenNoMeasureIsLeftOut)
{
    const int unmeasured = AddTender(QStringLiteral("分包二"), subLedger(), { subMeasures()[0] });
    TstgGclGatherControl control;
    control.SetIDs({ unmeasured });
    control.Execute();
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_TRUE(UngatheredLeavesText(control.Cache()).isEmpty());
}

} // namespace
