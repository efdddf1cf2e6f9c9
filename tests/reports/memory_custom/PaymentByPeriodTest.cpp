// The intermediate payments by period: the tender's contract amounts on
// every row, the change amount up to each period, and the payment items
// sorted into their columns at each period's own last audit round.

#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPaymentModules.h"
#include "measure/payment/TPhasePayData.h"
#include "platform/SqlDatabase.h"
#include "platform/ZipArchive.h"
#include "project/storage/TUpdateDB.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "project/util/DealPaymentText.h"
#include "reports/memory/TrmDelgoZqzfGatherData.h"
#include "tests/reports/memory/ReportTenderFixture.h"
#include "tests/support/ListedTender.h"
#include "tools/TenderGenerator.h"

#include <QDir>
#include <QFile>
#include <span>

namespace
{

struct Item {
    int id;
    const char* name;
    bool isMinus;
    int calcType;
    const char* formula = "";
    const char* limit = ""; // 付(扣)款限额
    bool preDefined = false; // one of the default items
};

// The payment items of the tender; amounts of item i in period p at the
// read stage: in the period i * 10 + p, before it i * 1000, cumulative
// i * 100 + p.
const Item kItems[] = {
    { 1, "本期完成计量", false, 1 },
    { 2, "扣保留金", true, 0 },
    { 3, "扣保留金（按比例）", true, 2 },
    { 4, "预留农民工工资保证金", true, 0 },
    { 5, "动员预付款", false, 0 },
    { 6, "扣回动员预付款", true, 0 },
    { 7, "奖金", false, 0 },
    { 8, "本期应付", false, 1 },
    { 9, "本期应付（复核）", false, 1 },
};

class PaymentByPeriod : public ReportTender
{
protected:
    // A tender of three periods with two audit rounds each, except period 2
    // which was approved after three; the other-cost branch is planted when
    // asked.
    std::unique_ptr<TProjectData> openPaymentTender(
        int periods, bool otherCost, std::span<const Item> items = std::span<const Item>(kItems))
    {
        TenderSpec spec;
        spec.bills = 200;
        spec.seed = 39;
        spec.periods = periods;
        spec.auditRounds = periods > 0 ? 2 : 0;
        const QString folder = scratch.filePath(QStringLiteral("pay"));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        writeTenderFolder(folder, spec);
        {
            SqlDatabase main = SqlDatabase::open(folder + QStringLiteral("/Main.dat"));
            plantItems(main, items);
            if (otherCost)
                plantOtherCost(main);
        }
        for (int p = 1; p <= periods; ++p)
            plantPaymentRows(folder + QStringLiteral("/Phase%1.dat").arg(p), p, p == 2 ? 3 : 2);
        zipFolder(folder, GetProjectsPath() + QStringLiteral("{Z}"));
        return OpenListedTender(QStringLiteral("{Z}"), QStringLiteral("二标段"));
    }

    static void plantItems(SqlDatabase& db, std::span<const Item> items)
    {
        for (const Item& item : items) {
            db.execute(QStringLiteral("INSERT INTO DealPayment (ID, SerialNo, Name, CalcType, IsMinus, Formula, "
                                      "RFormula, PreDefined) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                { item.id, item.id, QString::fromUtf8(item.name), item.calcType, item.isMinus,
                    QString::fromUtf8(item.formula), QString::fromUtf8(item.limit), item.preDefined });
        }
        // Change orders made in periods 1 and 2.
        db.execute(QStringLiteral("INSERT INTO BGL (ID, Code, Name, CreatePhaseID, TotalPrice) VALUES "
                                  "(1, 'BG-1', '变更一', 1, 100), (2, 'BG-2', '变更二', 2, 50)"));
    }

    static void plantOtherCost(SqlDatabase& db)
    {
        db.execute(QStringLiteral("UPDATE Bills SET NextSiblingID = 9500 WHERE ParentID = 1 AND NextSiblingID = -1"));
        db.execute(QStringLiteral(
            "INSERT INTO Bills (ID, ParentID, NextSiblingID, SerialNo, NodeLevel, Name, TotalPrice) VALUES "
            "(9500, 1, -1, 9500, 2, '建安工程其他费用', 1000), (9501, 9500, 9502, 9501, 3, '索赔费用', 30), "
            "(9502, 9500, 9503, 9502, 3, '违约罚金', 20), (9503, 9500, -1, 9503, 3, '价差调整', 10)"));
    }

    static void plantPaymentRows(const QString& file, int period, int audits)
    {
        SqlDatabase db = SqlDatabase::open(file);
        if (audits == 3) {
            ASSERT_TRUE(TUpdatePhaseDB::CreateAuditTable(db, 3));
            db.execute(QStringLiteral("UPDATE PhaseProperty SET PropValue = '3' WHERE Name = 'AUDITCOUNT'"));
        }
        db.execute(QStringLiteral("DELETE FROM PhasePay"));
        for (const Item& item : kItems) {
            // The row of item 9 is missing in period 3.
            if (item.id == 9 && period == 3)
                continue;
            // The rounds before the last one carry figures the report never reads.
            db.execute(QStringLiteral("INSERT INTO PhasePay (ID, TotalPrice%1, PreTotalPrice%1, EndTotalPrice%1, "
                                      "TotalPrice1, EndTotalPrice1) VALUES (?, ?, ?, ?, -1, -1)")
                           .arg(audits),
                { item.id, item.id * 10 + period, item.id * 1000, item.id * 100 + period });
        }
    }
};

TEST_F(PaymentByPeriod, RowsPerPeriodWithItemsInTheirColumns)
{
    auto tender = openPaymentTender(3, true);
    TrmDelgoZqzfGatherData module;
    const TndDataSet& table = *module.GetDataSet(*tender);
    ASSERT_EQ(table.RecordCount(), 3);
    const TBillsData& bills = TLedgerModules::Of(*tender)->BillsData();
    const double tzpf = bills.GetNode1Value(BillsAmount::TotalPrice) + bills.GetNode2Value(BillsAmount::TotalPrice)
        + bills.GetNode3Value(BillsAmount::TotalPrice) + bills.GetNode7Value(BillsAmount::TotalPrice);
    for (int r = 0; r < 3; ++r) {
        const int p = r + 1;
        SCOPED_TRACE(p);
        EXPECT_EQ(intAt(table, r, "PhaseIndex"), p);
        EXPECT_DOUBLE_EQ(floatAt(table, r, "tzpf"), tzpf);
        EXPECT_DOUBLE_EQ(floatAt(table, r, "Fhqd"), tzpf - 1000);
        EXPECT_DOUBLE_EQ(floatAt(table, r, "Sp"), 30);
        EXPECT_DOUBLE_EQ(floatAt(table, r, "Wy"), 20);
        EXPECT_DOUBLE_EQ(floatAt(table, r, "Cljg"), 10);
        const double bg = p == 1 ? 100 : 150;
        EXPECT_DOUBLE_EQ(floatAt(table, r, "Bg"), bg);
        EXPECT_DOUBLE_EQ(floatAt(table, r, "Bgh"), tzpf - 1000 + bg + 60);
        // 本期完成计量 (item 1): cumulative, before, in the period.
        EXPECT_DOUBLE_EQ(floatAt(table, r, "EndGather"), 100 + p);
        EXPECT_DOUBLE_EQ(floatAt(table, r, "PreGather"), 1000);
        EXPECT_DOUBLE_EQ(floatAt(table, r, "CurGather"), 10 + p);
        // 扣保留金 of CalcType 0 counts; the one of CalcType 2 nowhere.
        EXPECT_DOUBLE_EQ(floatAt(table, r, "AddKhBlj"), 200 + p);
        EXPECT_DOUBLE_EQ(floatAt(table, r, "CurKhBlj"), 20 + p);
        // 预留农民工工资保证金 counts as wages deducted and as the guarantee.
        EXPECT_DOUBLE_EQ(floatAt(table, r, "CurKhNmggz"), 40 + p);
        EXPECT_DOUBLE_EQ(floatAt(table, r, "AddYlnmggzbzj"), 400 + p);
        EXPECT_DOUBLE_EQ(floatAt(table, r, "Dyyfk"), 50 + p);
        EXPECT_DOUBLE_EQ(floatAt(table, r, "CurKhDyyfk"), 60 + p);
        EXPECT_DOUBLE_EQ(floatAt(table, r, "jj"), 70 + p);
        EXPECT_DOUBLE_EQ(floatAt(table, r, "fk"), 0);
        // The payable is the first item named so.
        EXPECT_DOUBLE_EQ(floatAt(table, r, "CurSjzf"), 80 + p);
        EXPECT_TRUE(isNullAt(table, r, "Memo"));
    }
}

// The default items are called otherwise ("本期完成清单金额" computes bqwc,
// the result item has CalcType 1): their roles find them. A tender without
// them says so on the form.
TEST_F(PaymentByPeriod, TheDefaultItemsAreFoundByTheirRoleOrMissedAloud)
{
    struct Case {
        const char* trace;
        Item completion;
        Item result;
        double curGather, curSjzf;
        const char* memo;
    };
    const Case cases[] = {
        { "default items", { 1, "本期完成清单金额", false, 0, "bqwc" }, { 8, "应付金额合计", false, 1 }, 11, 81,
            nullptr },
        { "none of them", { 1, "计量金额", false, 0, "ybbqwc" }, { 8, "应付金额合计", false, 0 }, 0, 0,
            "标段缺少支付项：本期完成清单金额、本期应付金额" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        const Item items[] = { c.completion, { 2, "扣保留金", true, 0 }, c.result };
        auto tender = openPaymentTender(1, false, items);
        TrmDelgoZqzfGatherData module;
        const TndDataSet& table = *module.GetDataSet(*tender);
        ASSERT_EQ(table.RecordCount(), 1);
        EXPECT_DOUBLE_EQ(floatAt(table, 0, "CurGather"), c.curGather);
        EXPECT_DOUBLE_EQ(floatAt(table, 0, "CurSjzf"), c.curSjzf);
        if (c.memo)
            EXPECT_EQ(textAt(table, 0, "Memo"), QString::fromUtf8(c.memo));
        else
            EXPECT_TRUE(isNullAt(table, 0, "Memo"));
        tender.reset();
    }
}

// The default deductions and the advance are called otherwise than the
// columns' words: 开工预付款 (formula kgyfk) is the advance paid, 扣回开工预付款
// (recovered up to kgyfk) its recovery, 质量保证金 (a share of bqwc) the
// retention; a recovery of the material advance, also a share of bqwc, is
// no retention. Items named with the words keep their columns.
TEST_F(PaymentByPeriod, TheAdvanceAndTheRetentionAreFoundByTheirRoleUnlessNamed)
{
    const Item defaults[] = {
        { 1, "本期完成清单金额", false, 0, "bqwc" },
        { 2, "开工预付款", false, 0, "kgyfk", "kgyfk" },
        { 3, "扣回材料预付款", true, 0, "bqwc*0.1", "clyfk" },
        { 4, "质量保证金", true, 0, "bqwc*0.05", "htj*0.03" },
        { 5, "扣回开工预付款", true, 0, "bqwc*kgyfk*2/htj", "kgyfk" },
        { 8, "本期应付金额", false, 1 },
    };
    const Item named[] = { defaults[0], defaults[1], defaults[2], defaults[3], defaults[4], { 6, "扣保留金", true, 0 },
        { 7, "扣回动员预付款", true, 0 }, defaults[5] };
    struct Case {
        const char* trace;
        std::span<const Item> items;
        double dyyfk, curKhDyyfk, addKhDyyfk, curKhBlj, addKhBlj;
    };
    const Case cases[] = {
        { "default items", defaults, 21, 51, 501, 41, 401 },
        // 扣回动员预付款 is no advance paid: 开工预付款 still is.
        { "items named with the words", named, 21, 71, 701, 61, 601 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        auto tender = openPaymentTender(1, false, c.items);
        TrmDelgoZqzfGatherData module;
        const TndDataSet& table = *module.GetDataSet(*tender);
        ASSERT_EQ(table.RecordCount(), 1);
        EXPECT_DOUBLE_EQ(floatAt(table, 0, "Dyyfk"), c.dyyfk);
        EXPECT_DOUBLE_EQ(floatAt(table, 0, "CurKhDyyfk"), c.curKhDyyfk);
        EXPECT_DOUBLE_EQ(floatAt(table, 0, "AddKhDyyfk"), c.addKhDyyfk);
        EXPECT_DOUBLE_EQ(floatAt(table, 0, "CurKhBlj"), c.curKhBlj);
        EXPECT_DOUBLE_EQ(floatAt(table, 0, "AddKhBlj"), c.addKhBlj);
        EXPECT_DOUBLE_EQ(floatAt(table, 0, "CurGather"), 11);
        EXPECT_DOUBLE_EQ(floatAt(table, 0, "CurSjzf"), 81);
        tender.reset();
    }
}

// The default items as a tender starts with them, beside a user's
// deduction of a share of the completion (农民工工资保证金, before 质量保证金
// in the list), a second payment of the advance and an item whose name
// merely holds 本期完成计量. Each column takes the item that plays its part:
// 质量保证金 is the retention and 开工预付款 the advance also after an amount
// typed on the payment page has replaced their formulas; both advance
// payments are shown; the completion is 本期完成清单金额, as on the other
// forms.
TEST_F(PaymentByPeriod, EachPartIsTheItemThatPlaysItAlsoAfterATypedAmount)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(QM_DATA_SOURCE_DIR "/DealPayment.txt"), dealPaymentTxtPath()));
    const Item items[] = {
        { 1, "本期完成清单金额", false, 0, "bqwc", "", true },
        { 2, "开工预付款", false, 0, "kgyfk", "kgyfk", true },
        { 3, "农民工工资保证金", true, 0, "bqwc*0.02" },
        { 4, "质量保证金", true, 0, "bqwc*0.05", "htj*0.03", true },
        { 5, "扣回开工预付款", true, 0, "bqwc*kgyfk*2/htj", "kgyfk", true },
        { 6, "开工预付款（第二笔）", false, 0, "kgyfk*0.5" },
        { 7, "本期完成计量调整", false, 0 },
        { 8, "本期应付金额", false, 1, "", "", true },
    };
    const auto typeAmount = [](TProjectData& tender, const char* item, const char* amount) {
        TDealPaymentData& data = tender.FindModule<TDealPaymentModule>()->Data();
        TndDataView& view = data.ndvDealPayment();
        TndDataRecord* record = data.FindByName(QString::fromUtf8(item));
        ASSERT_NE(record, nullptr) << item;
        view.SetCellText(view.IndexOfRecord(record), view.FindColumn(QStringLiteral("CurTotalPrice"))->Index(),
            QString::fromLatin1(amount));
        // The typed amount replaced the formula.
        EXPECT_EQ(record->ValueByName(QStringLiteral("Formula"))->AsString(), QString()) << item;
    };
    for (const bool typed : { false, true }) {
        SCOPED_TRACE(typed ? "amounts typed into 质量保证金 and 开工预付款" : "as the items were made");
        auto tender = openPaymentTender(1, false, items);
        if (typed) {
            typeAmount(*tender, "质量保证金", "1234");
            typeAmount(*tender, "开工预付款", "5000");
        }
        TrmDelgoZqzfGatherData module;
        const TndDataSet& table = *module.GetDataSet(*tender);
        ASSERT_EQ(table.RecordCount(), 1);
        // The viewed period's row is what the contract payment page shows:
        // item i's amounts in period 1 as planted (i * 10 + 1 in it,
        // i * 100 + 1 to its end), the typed ones where amounts were typed.
        const auto page = [&](int id, bool toTheEnd) {
            const TndDataRecord* row = tender->PhaseData().FindModule<TPhasePayModule>()->Data()->FindRecord(id);
            const int stage = tender->PhaseData().StageIndex();
            return row
                ->ValueByName(
                    toTheEnd ? TPhasePayData::EndTotalPriceField(stage) : TPhasePayData::TotalPriceField(stage))
                ->AsFloat();
        };
        if (typed) {
            EXPECT_DOUBLE_EQ(floatAt(table, 0, "CurKhBlj"), 1234);
            EXPECT_DOUBLE_EQ(floatAt(table, 0, "Dyyfk"), 5000 + 61);
        } else {
            EXPECT_DOUBLE_EQ(floatAt(table, 0, "CurKhBlj"), 41);
            EXPECT_DOUBLE_EQ(floatAt(table, 0, "AddKhBlj"), 401);
            EXPECT_DOUBLE_EQ(floatAt(table, 0, "Dyyfk"), 21 + 61);
            EXPECT_DOUBLE_EQ(floatAt(table, 0, "CurSjzf"), 81);
        }
        EXPECT_DOUBLE_EQ(floatAt(table, 0, "CurKhBlj"), page(4, false));
        EXPECT_DOUBLE_EQ(floatAt(table, 0, "AddKhBlj"), page(4, true));
        EXPECT_DOUBLE_EQ(floatAt(table, 0, "CurKhNmggz"), 31);
        EXPECT_DOUBLE_EQ(floatAt(table, 0, "Dyyfk"), page(2, false) + page(6, false));
        EXPECT_DOUBLE_EQ(floatAt(table, 0, "CurKhDyyfk"), 51);
        EXPECT_DOUBLE_EQ(floatAt(table, 0, "CurGather"), 11);
        EXPECT_DOUBLE_EQ(floatAt(table, 0, "EndGather"), 101);
        EXPECT_DOUBLE_EQ(floatAt(table, 0, "CurSjzf"), page(8, false));
        tender.reset();
    }
}

// A tender viewed at an earlier period: the rows run to the viewed period,
// the viewed one at the viewed round (period 2 viewed at round 1 of its
// three, whose planted figures are -1), the others at their last round.
TEST_F(PaymentByPeriod, AnEarlierPeriodListsThePeriodsUpToItAtTheViewedRound)
{
    auto tender = openPaymentTender(3, false);
    tender->SwitchPhase(2);
    tender->SwitchStage(1);
    TrmDelgoZqzfGatherData module;
    const TndDataSet& table = *module.GetDataSet(*tender);
    ASSERT_EQ(table.RecordCount(), 2);
    EXPECT_EQ(intAt(table, 0, "PhaseIndex"), 1);
    EXPECT_EQ(intAt(table, 1, "PhaseIndex"), 2);
    EXPECT_DOUBLE_EQ(floatAt(table, 0, "CurGather"), 11);
    EXPECT_DOUBLE_EQ(floatAt(table, 0, "EndGather"), 101);
    EXPECT_DOUBLE_EQ(floatAt(table, 1, "CurGather"), -1);
    EXPECT_DOUBLE_EQ(floatAt(table, 1, "EndGather"), -1);
}

TEST_F(PaymentByPeriod, WithoutTheOtherCostNodeNothingIsSubtracted)
{
    auto tender = openPaymentTender(1, false);
    TrmDelgoZqzfGatherData module;
    const TndDataSet& table = *module.GetDataSet(*tender);
    ASSERT_EQ(table.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(floatAt(table, 0, "Fhqd"), floatAt(table, 0, "tzpf"));
    EXPECT_NE(floatAt(table, 0, "tzpf"), 0);
}

TEST_F(PaymentByPeriod, ATenderWithoutPeriodsGivesNoRows)
{
    auto tender = openPaymentTender(0, true);
    TrmDelgoZqzfGatherData module;
    EXPECT_EQ(module.GetDataSet(*tender)->RecordCount(), 0);
}

} // namespace
