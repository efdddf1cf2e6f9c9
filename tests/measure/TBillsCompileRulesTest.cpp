// The rules a typed text passes in the ledger: refusals with their messages,
// rounding to the tender's digits, formulas, and what the cells show.

#include "tests/measure/LedgerFixture.h"
#include "tests/support/QtPrinters.h"

#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"

#include <functional>

using Kind = IUserInteraction::Kind;

namespace
{

class CompileRules : public testing::Test
{
protected:
    void SetUp() override { tender.open(standardLedger()); }

    ScriptedInteraction ui;
    LedgerTender tender;
};

} // namespace

TEST_F(CompileRules, EveryRefusalShowsItsMessageAndKeepsTheValue)
{
    struct Case {
        int id;
        const char* field;
        const char* text;
        QStringList errors; // empty: refused silently
    };
    // Before the first period the lock ticks are the user's: the refusal
    // says to clear the row's tick first.
    const QString locked
        = QStringLiteral("清单信息已被锁定，不允许修改编号、名称、单位、清单单价、0号台账数量与金额、图号！"
                         "如需修改，请先在台账分解中取消该清单“锁定”列的勾选。");
    const QString material = QStringLiteral("该清单为材料调差清单节点，结果由材料调差计算得到，不可编辑。");
    const QString hasChildren = QStringLiteral("该清单有子计算项，不能直接修改！");
    const Case cases[] = {
        { 103, "Name", "新名称", { locked } },
        { 103, "OrgQuantity", "1", { locked } },
        { 103, "DrawingCode", "图-1", { locked } },
        { 54, "Name", "调差", { material } },
        { 54, "OrgQuantity", "1", { material, hasChildren } }, // the only rule that lets later ones speak too
        { 100, "OrgQuantity", "5", { hasChildren } },
        { 100, "OthTotalPrice", "5", { hasChildren } },
        { 100, "Price", "5", { QStringLiteral("仅最底层清单可输入单价！") } },
        { 101, "OrgTotalPrice", "30",
            { QStringLiteral("该清单不可直接输入金额，如需直接输入金额，请先清空所有数量、单价！") } },
        { 102, "MisQuantity", "3",
            { QStringLiteral("该清单不可输入数量单价，如需使用数量×单价计算，请先清空所有直接输入的金额！") } },
        { 102, "Price", "3",
            { QStringLiteral("该清单不可输入数量单价，如需使用数量×单价计算，请先清空所有直接输入的金额！") } },
        { 101, "Code", "1-1-1", { QStringLiteral("已存在清单编号，不可输入项目节编号！") } },
        { 110, "B_Code", "102-1", { QStringLiteral("已存在项目节编号，不可输入清单编号！") } },
        { 104, "Price", "4", { QStringLiteral("该清单已经开始计量，不可修改单价！") } },
        { 105, "MisQuantity", "1", { QStringLiteral("变更清单不可填写0号台账数量与金额") } },
        { 104, "Name", "已计量", { QStringLiteral("该清单已经计量，不可修改清单编号") } },
        { 101, "DgnQuantity1", "5", { QStringLiteral("仅项目节可以输入设计数量！") } },
        { 101, "Price", "10", {} }, // the text the cell shows already
        { 110, "OrgQuantity", "", {} }, // clearing a cell that holds 0
        { 100, "OrgTotalPrice", "", {} }, // a parent's amount is a sum, never cleared
        { 100, "TotalPrice", "", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.field + " '" + c.text + "'");
        ui.clear();
        const QVariant before = tender.variant(c.id, c.field);
        const double parentTotal = tender.number(1, "TotalPrice");
        tender.type(c.id, c.field, QString::fromUtf8(c.text));
        EXPECT_EQ(ui.texts(Kind::Error), c.errors);
        EXPECT_EQ(tender.variant(c.id, c.field), before);
        EXPECT_EQ(tender.number(1, "TotalPrice"), parentTotal);
    }
}

// A locked bill (103) stays on a delete as its typed edits do, once the
// tender has a period, until the tender is unlocked. A bill that is not
// locked (101) goes at any time.
TEST_F(CompileRules, ALockedBillGoesOnlyBeforeThePeriodsOrOnceUnlocked)
{
    struct Case {
        const char* name;
        int phases;
        bool unlocked;
        bool goes;
    };
    const Case cases[] = {
        { "a period, locked", 1, false, false },
        { "no period yet", 0, false, true },
        { "a period, unlocked", 1, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCompileBillsIDTree& tree = tender.compile->Tree();
        tender.owner.phaseCount = c.phases;
        tender.owner.unlocked = c.unlocked;
        const int count = tree.GetCount();
        ASSERT_NE(tree.FindNode(103), nullptr);
        EXPECT_EQ(tree.CanDelete(tree.FindNode(103)), c.goes);
        EXPECT_EQ(tree.DeleteNode(tree.FindNode(103)), c.goes);
        EXPECT_EQ(tree.GetCount(), c.goes ? count - 1 : count);
        if (c.goes)
            tender.reopen();
    }
    tender.owner.phaseCount = 1;
    tender.owner.unlocked = false;
    TCompileBillsIDTree& tree = tender.compile->Tree();
    EXPECT_TRUE(tree.DeleteNode(tree.FindNode(101)));
}

// A figure the tender's digits cannot hold (a quantity, a price, or the
// amount they make) is refused where it is typed, with its message; nothing
// changes, and what is saved and read again holds no infinity.
TEST_F(CompileRules, FiguresBeyondTheTendersDigitsAreRefusedAndNeverStored)
{
    // Bill 110 takes a large price, which on its own fits.
    tender.type(110, "Price", QStringLiteral("1e9"));
    ASSERT_EQ(tender.number(110, "Price"), 1e9);
    struct Case {
        int id;
        const char* field;
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        { 101, "Price", "1e200", "单价超出允许范围" },
        { 101, "OrgQuantity", "1e200", "数量超出允许范围" },
        { 101, "MisQuantity", "-1e200", "数量超出允许范围" },
        { 101, "OthQuantity", "1e12", "数量超出允许范围" }, // 3 decimals: below 10^12
        { 101, "OrgQuantity", "=99999999*99999999", "数量超出允许范围" },
        { 102, "OrgTotalPrice", "1e200", "金额超出允许范围" },
        { 102, "MisTotalPrice", "1e15", "金额超出允许范围" }, // whole units: below 10^15
        { 110, "OrgQuantity", "1e7", "金额超出允许范围" }, // 1e9 × 1e7
        { 110, "DgnQuantity1", "1e200", "数量超出允许范围" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.field + " '" + c.text + "'");
        ui.clear();
        const QVariant before = tender.variant(c.id, c.field);
        const double total = tender.number(1, "TotalPrice");
        tender.type(c.id, c.field, QString::fromUtf8(c.text));
        ASSERT_EQ(ui.texts(Kind::Error).size(), 1);
        EXPECT_TRUE(ui.texts(Kind::Error).first().startsWith(QString::fromUtf8(c.error)))
            << ui.texts(Kind::Error).first().toStdString();
        EXPECT_EQ(tender.variant(c.id, c.field), before);
        EXPECT_EQ(tender.number(1, "TotalPrice"), total);
    }

    // The largest figures that fit are taken: bill 102 takes what its
    // ancestors' sums leave.
    ui.clear();
    tender.type(101, "OrgQuantity", QStringLiteral("99999999999.999"));
    const double room = 999999999999999.0 - (tender.number(1, "TotalPrice") - tender.number(102, "OrgTotalPrice"));
    tender.type(102, "OrgTotalPrice", QString::number(room, 'f', 0));
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty()) << ui.texts(Kind::Error).join(u'\n').toStdString();
    EXPECT_EQ(tender.number(101, "OrgTotalPrice"), 1e12); // 10 × 99999999999.999 in whole units
    EXPECT_EQ(tender.number(102, "OrgTotalPrice"), room);
    EXPECT_EQ(tender.number(1, "TotalPrice"), 999999999999999.0);

    tender.bills->Save();
    tender.reopen();
    const auto largest = tender.db.scalar(QStringLiteral(
        "SELECT max(max(abs(ifnull(Price, 0)), abs(ifnull(OrgQuantity, 0)), abs(ifnull(MisQuantity, 0)), "
        "abs(ifnull(OrgTotalPrice, 0)), abs(ifnull(MisTotalPrice, 0)), abs(ifnull(TotalPrice, 0)))) FROM Bills"));
    ASSERT_TRUE(largest.has_value());
    EXPECT_LT(largest->toDouble(), 1e16);
}

// A bill whose own figures fit is refused all the same when the sum of an
// ancestor would not: no sum of the ledger goes beyond what the tender's
// digits hold, and nothing changes.
TEST_F(CompileRules, AnEditThatWouldPushAnAncestorsSumBeyondTheDigitsIsRefused)
{
    tender.type(102, "OrgTotalPrice", QStringLiteral("999000000000000"));
    ASSERT_TRUE(ui.texts(Kind::Error).isEmpty()) << ui.texts(Kind::Error).join(u'\n').toStdString();
    struct Case {
        int id;
        const char* field;
        const char* text;
        const char* sum; // of the bills' item 1-1, which the message names
    };
    const Case cases[] = {
        { 102, "OrgTotalPrice", "999999999999999", "1000000000000019" }, // the bill fits, its parents do not
        { 102, "OthTotalPrice", "999999999999", "1000000000000019" }, // the bill's total at the bound
        { 101, "OrgQuantity", "99999999999.999", "1000000000000000" }, // 10 × the quantity: 1e12
        { 101, "Price", "1000000000000", "1001000000000000" }, // × the quantity 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.field + " '" + c.text + "'");
        ui.clear();
        const QVariant before = tender.variant(c.id, c.field);
        const double sums[] = { tender.number(100, "TotalPrice"), tender.number(1, "TotalPrice"),
            tender.number(100, "OrgTotalPrice"), tender.number(1, "OrgTotalPrice") };
        tender.type(c.id, c.field, QString::fromUtf8(c.text));
        ASSERT_EQ(ui.texts(Kind::Error).size(), 1);
        EXPECT_TRUE(
            ui.texts(Kind::Error)
                .first()
                .startsWith(
                    QStringLiteral("项目节“1-1 节点100”的金额合计将为%1。金额超出允许范围").arg(QLatin1String(c.sum))))
            << ui.texts(Kind::Error).first().toStdString();
        EXPECT_EQ(tender.variant(c.id, c.field), before);
        const double after[] = { tender.number(100, "TotalPrice"), tender.number(1, "TotalPrice"),
            tender.number(100, "OrgTotalPrice"), tender.number(1, "OrgTotalPrice") };
        EXPECT_TRUE(std::equal(std::begin(sums), std::end(sums), std::begin(after)));
    }

    // A change that lowers a sum, and one that fills it to the bound, are taken.
    ui.clear();
    tender.type(102, "OrgTotalPrice", QStringLiteral("990000000000000"));
    const double room = 999999999999999.0 - tender.number(1, "TotalPrice");
    tender.type(102, "MisTotalPrice", QString::number(room, 'f', 0));
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty()) << ui.texts(Kind::Error).join(u'\n').toStdString();
    EXPECT_EQ(tender.number(1, "TotalPrice"), 999999999999999.0);
    tender.bills->Save();
    tender.reopen();
    EXPECT_EQ(tender.db.scalar(QStringLiteral("SELECT max(abs(TotalPrice)) FROM Bills")).value(),
        QVariant(999999999999999.0));
}

TEST_F(CompileRules, AcceptedEditsOfLeavesAndParents)
{
    // A parent's code may be cleared without the measured check.
    tender.set(100, "CurHasMeasure", true);
    tender.type(100, "Code", QString());
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
    EXPECT_EQ(tender.text(100, "Code"), QString());

    // A design quantity of a work-breakdown item is no bill's.
    tender.type(110, "DgnQuantity1", QStringLiteral("4"));
    EXPECT_EQ(tender.number(110, "DgnQuantity1"), 4);

    // A bill whose amount was typed takes another amount.
    tender.type(102, "OrgTotalPrice", QStringLiteral("600"));
    EXPECT_EQ(tender.number(102, "OrgTotalPrice"), 600);
    EXPECT_EQ(tender.number(100, "OrgTotalPrice"), 620);
    EXPECT_EQ(tender.number(1, "TotalPrice"), 620);
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
}

TEST_F(CompileRules, DisplayShowsZeroAsBlankAndEditShowsFormulas)
{
    tender.set(110, "Price", 0.0);
    EXPECT_EQ(tender.display(110, "Price"), QString());
    EXPECT_EQ(tender.display(110, "OrgQuantity"), QString()); // null
    EXPECT_EQ(tender.display(101, "OrgTotalPrice"), QStringLiteral("20"));

    tender.type(101, "OrgQuantity", QStringLiteral("=2*3.5"));
    EXPECT_EQ(tender.number(101, "OrgQuantity"), 7);
    EXPECT_EQ(tender.text(101, "OrgFormula"), QStringLiteral("2*3.5"));
    EXPECT_EQ(tender.number(101, "CalcType"), 0);
    EXPECT_EQ(tender.editText(101, "OrgQuantity"), QStringLiteral("2*3.5"));
    EXPECT_EQ(tender.display(101, "OrgQuantity"), QStringLiteral("7"));
    EXPECT_EQ(tender.number(101, "OrgTotalPrice"), 70);
    EXPECT_EQ(tender.number(1, "TotalPrice"), 570);

    // Typing the same formula again is no edit; a plain number drops it.
    tender.type(101, "OrgQuantity", QStringLiteral("2*3.5"));
    EXPECT_EQ(tender.text(101, "OrgFormula"), QStringLiteral("2*3.5"));
    tender.type(101, "OrgQuantity", QStringLiteral(" 8 "));
    EXPECT_EQ(tender.number(101, "OrgQuantity"), 8);
    EXPECT_EQ(tender.text(101, "OrgFormula"), QString());
    EXPECT_EQ(tender.editText(101, "OrgQuantity"), QStringLiteral("8"));
}

TEST_F(CompileRules, AmountFormulaMakesTheAmountTyped)
{
    tender.type(110, "MisTotalPrice", QStringLiteral("100/3"));
    EXPECT_EQ(tender.number(110, "MisTotalPrice"), 33);
    EXPECT_EQ(tender.text(110, "MisFormula"), QStringLiteral("100/3"));
    EXPECT_EQ(tender.number(110, "CalcType"), 1);
    EXPECT_EQ(tender.editText(110, "MisTotalPrice"), QStringLiteral("100/3"));
    EXPECT_EQ(tender.number(1, "MisTotalPrice"), 33);
    EXPECT_EQ(tender.number(1, "TotalPrice"), 553);
}

TEST_F(CompileRules, AnInvalidFormulaIsRefusedWithItsReason)
{
    tender.type(101, "OrgQuantity", QStringLiteral("2*(3"));
    ASSERT_EQ(ui.texts(Kind::Error).size(), 1);
    EXPECT_EQ(tender.number(101, "OrgQuantity"), 2);
    EXPECT_EQ(tender.text(101, "OrgFormula"), QString());
    EXPECT_EQ(tender.number(1, "TotalPrice"), 520);
}

TEST_F(CompileRules, CodeChangesRenameTheBranchAndBillCodesDropDesignQuantities)
{
    LedgerTender other;
    LedgerRows rows;
    rows.add(1, -1, QStringLiteral("1"), {});
    rows.add(100, 1, QStringLiteral("1-2"), {});
    rows.add(101, 100, QStringLiteral("1-2-5"), {}).with("LockedInfo", true);
    rows.add(102, 100, QStringLiteral("1-20-1"), {});
    rows.add(103, 101, {}, QStringLiteral("203-1")).with("DgnQuantity1", 0.0).with("DgnQuantity2", 3.0);
    other.open(rows);
    other.type(100, "Code", QStringLiteral("1-3"));
    EXPECT_EQ(other.text(100, "Code"), QStringLiteral("1-3"));
    EXPECT_EQ(other.text(101, "Code"), QStringLiteral("1-3-5"));
    EXPECT_FALSE(other.variant(101, "LockedInfo").toBool());
    EXPECT_EQ(other.text(102, "Code"), QStringLiteral("1-20-1"));

    other.type(103, "B_Code", QStringLiteral("203-2"));
    EXPECT_EQ(other.text(103, "B_Code"), QStringLiteral("203-2"));
    EXPECT_TRUE(other.variant(103, "DgnQuantity2").isNull());
}

TEST(CompileDigits, EachTenderRoundsWithItsOwnDigits)
{
    ScriptedInteraction ui;
    // Tender A: 3 quantity, 2 price, 0 amount decimals; tender B: 2, 3, 2.
    LedgerTender a(RoundingDigits { 3, 2, 0 });
    LedgerTender b(RoundingDigits { 2, 3, 2 });
    for (LedgerTender* tender : { &a, &b }) {
        LedgerRows rows;
        rows.add(1, -1, QStringLiteral("1"), {});
        rows.add(100, 1, QStringLiteral("1-1"), {});
        rows.add(101, 100, {}, QStringLiteral("101-1"));
        rows.add(102, 100, {}, QStringLiteral("101-2"));
        tender->open(rows);
    }
    struct Case {
        int id;
        const char* field;
        const char* text;
        const char* checked;
        double inA;
        double inB;
    };
    const Case cases[] = {
        { 101, "OrgQuantity", "12.3456", "OrgQuantity", 12.346, 12.35 },
        { 101, "Price", "3.14159", "Price", 3.14, 3.142 },
        { 101, "Price", "3.14159", "OrgTotalPrice", 39, 38.8 }, // 3.14 × 12.346, 3.142 × 12.35
        { 101, "MisQuantity", "0.0005", "Quantity", 12.347, 12.35 },
        { 102, "OthTotalPrice", "1234.567", "OthTotalPrice", 1235, 1234.57 },
        { 102, "OthTotalPrice", "1234.567", "TotalPrice", 1235, 1234.57 },
        { 100, "DgnQuantity1", "2.0005", "DgnQuantity1", 2.001, 2 },
        { 100, "DgnQuantity1", "2.0005", "DgnPrice", 636.68, 636.685 }, // 1274 / 2.001, 1273.37 / 2
        { 1, "TotalPrice", nullptr, "TotalPrice", 1274, 1273.37 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.field + " → " + c.checked);
        if (c.text) {
            a.type(c.id, c.field, QString::fromUtf8(c.text));
            b.type(c.id, c.field, QString::fromUtf8(c.text));
        }
        EXPECT_DOUBLE_EQ(a.number(c.id, c.checked), c.inA);
        EXPECT_DOUBLE_EQ(b.number(c.id, c.checked), c.inB);
    }
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());

    // A change of a tender's digits applies to its next edit at once.
    a.owner.digits.quantity = 1;
    a.type(101, "OrgQuantity", QStringLiteral("1.26"));
    EXPECT_DOUBLE_EQ(a.number(101, "OrgQuantity"), 1.3);
    b.type(101, "OrgQuantity", QStringLiteral("1.26"));
    EXPECT_DOUBLE_EQ(b.number(101, "OrgQuantity"), 1.26);
}

// The question a paste asks before it writes a block: for a text in a cell
// of the ledger, under the tender's states, CheckText answers what typing
// that text says (the same messages, or that it changes nothing), and says
// and changes nothing itself. A text the cell takes but cannot read is the
// edit's own to refuse.
TEST(CompileTextCheck, AnswersWhatTypingSaysWithoutSayingOrChangingIt)
{
    enum class State { Open, Locked, ReadOnlyView };
    const QString locked
        = QStringLiteral("清单信息已被锁定，不允许修改编号、名称、单位、清单单价、0号台账数量与金额、图号！");
    // Where no lock holds the tick is the user's to clear, and the refusal
    // says so.
    const QString lockedTick = locked + QStringLiteral("如需修改，请先在台账分解中取消该清单“锁定”列的勾选。");
    const QString hasChildren = QStringLiteral("该清单有子计算项，不能直接修改！");
    struct Case {
        const char* what;
        State state;
        int id;
        const char* field;
        const char* text;
        QStringList refusals;
        bool noEdit = false;
        // The kind of box typing the text shows its refusal in.
        Kind kind = Kind::Error;
        std::function<void(LedgerTender&)> setUp = nullptr;
    };
    const auto lockedItem = [](LedgerTender& t) { t.set(110, "LockedInfo", true); };
    const Case cases[] = {
        { "a locked bill's name", State::Open, 103, "Name", "新名称", { lockedTick } },
        { "a locked bill's quantity", State::Locked, 103, "OrgQuantity", "1", { locked } },
        { "a lock tick while the tender is locked", State::Locked, 101, "LockedInfo", "True",
            { QStringLiteral("开始计量后，锁定列不可编辑，如需修改，请先解锁。") } },
        { "a lock tick before the first period", State::Open, 101, "LockedInfo", "True", {} },
        { "a new code over a locked item", State::Locked, 1, "Code", "2",
            { QStringLiteral("“1-2 节点110”已被锁定，须先解锁：修改“1 节点1”的编号会改变它的编号。") }, false,
            Kind::Error, lockedItem },
        { "a new code over a locked item before the first period", State::Open, 1, "Code", "2", {}, false, Kind::Error,
            lockedItem },
        { "a read-only view", State::ReadOnlyView, 101, "Name", "新名称", { BillsReadOnlyViewMessage() } },
        { "a parent's quantity", State::Open, 100, "OrgQuantity", "5", { hasChildren } },
        { "the material item", State::Open, 54, "OrgQuantity", "1",
            { QStringLiteral("该清单为材料调差清单节点，结果由材料调差计算得到，不可编辑。"), hasChildren } },
        { "a measured bill's price", State::Open, 104, "Price", "4",
            { QStringLiteral("该清单已经开始计量，不可修改单价！") } },
        { "a measured bill's name", State::Open, 104, "Name", "新名称",
            { QStringLiteral("该清单已经计量，不可修改清单编号") } },
        { "a change bill's quantity", State::Open, 105, "MisQuantity", "1",
            { QStringLiteral("变更清单不可填写0号台账数量与金额") } },
        { "the text the cell shows", State::Open, 101, "Price", "10", {}, true },
        { "a parent's amount cleared", State::Open, 100, "OrgTotalPrice", "", {}, true },
        { "a gather tick while the tender is locked", State::Locked, 101, "IsGatherZJJL", "True",
            { QStringLiteral("开始计量后，计量汇总列不可编辑，如需修改，请先解锁。") }, false, Kind::Warning },
        { "a gather tick once unlocked", State::Open, 101, "IsGatherZJJL", "True", {} },
        { "a quantity", State::Locked, 101, "OrgQuantity", "3", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedInteraction ui;
        RecordingStageLink round;
        LedgerTender tender;
        tender.owner.stage = &round;
        tender.open(standardLedger());
        tender.owner.phaseCount = c.state == State::Locked ? 1 : 0;
        round.readOnly = c.state == State::ReadOnlyView;
        if (c.setUp)
            c.setUp(tender);
        const QVariant before = tender.variant(c.id, c.field);
        const QString text = QString::fromUtf8(c.text);

        const TBillsTextCheck check = tender.compile->CheckText(tender.rowOf(c.id), tender.columnOf(c.field), text);
        EXPECT_EQ(check.refusals, c.refusals);
        EXPECT_EQ(check.noEdit, c.noEdit);
        EXPECT_TRUE(ui.messages().isEmpty());
        EXPECT_EQ(tender.variant(c.id, c.field), before);

        tender.type(c.id, c.field, text);
        EXPECT_EQ(ui.texts(c.kind), c.refusals);
        EXPECT_EQ(ui.messages().size(), c.refusals.size());
        if (c.refusals.isEmpty() && !c.noEdit)
            EXPECT_NE(tender.variant(c.id, c.field), before) << "the text was taken";
        else
            EXPECT_EQ(tender.variant(c.id, c.field), before);
    }

    // A formula that cannot be read is taken by the question; the edit
    // refuses it with its own message.
    ScriptedInteraction ui;
    LedgerTender tender;
    tender.open(standardLedger());
    const QString formula = QStringLiteral("2*(3");
    EXPECT_FALSE(tender.compile->CheckText(tender.rowOf(101), tender.columnOf("OrgQuantity"), formula).Refused());
    tender.type(101, "OrgQuantity", formula);
    EXPECT_EQ(ui.texts(Kind::Error).size(), 1);
    EXPECT_EQ(tender.number(101, "OrgQuantity"), 2.0);
}
