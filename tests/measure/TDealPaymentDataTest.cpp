/*
 * Exercises the payment and deduction items of a tender: loading and numbering them, refusing
 * edits and deletions, and passing typed amounts through threshold, limit and plan. A test sets
 * figures on the fixture's tender, ledger and period, adds items, then types into the view or
 * calls the item table directly. Amounts live in two places, the item's accumulated TotalPrice and
 * the period row's TotalPrice0 and EndTotalPrice0, so amount tests read both. Messages pile up in
 * ui until it is cleared, which is why table-driven tests clear it per case. Without an opened
 * period a typed amount stores no more than its formula.
 */
#include "measure/payment/TDealPaymentData.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "measure/payment/PaymentValues.h"
#include "project/util/DealPaymentText.h"
#include "tests/measure/PaymentFixture.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace PaymentValues;
using Kind = IUserInteraction::Kind;

namespace
{

// The macro has to expand to a string literal, since the path is joined by the compiler and not at
// run time.
const QString shippedItems = QStringLiteral(QM_DATA_SOURCE_DIR "/DealPayment.txt");

// Writes the text as UTF-8 and returns the path. The file is closed, and so flushed, when the
// local QFile goes out of scope on return; a caller may read it at once. The directory must
// outlive the path, because QTemporaryDir deletes its contents when destroyed.
QString writeItemsFile(const QTemporaryDir& dir, const QString& text)
{
    const QString path = dir.filePath(QStringLiteral("DealPayment.txt"));
    QFile file(path);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function that returns a QString.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    return path;
}

// Adds shorthand for reading and writing item fields by ID. The setters write the field value
// straight into the record and so go round the text parsing and refusals of typeInto, which lets a
// test build states a user could not type. Reactions to a changed value still run, as the test
// that flips IsMinus shows. The ID must exist, since the result of FindRecord is dereferenced
// unchecked.
class DealPayment : public PaymentFixture
{
protected:
    int idOf(const TndDataRecord* item) { return intOf(*item, QStringLiteral("ID")); }
    void setFlag(int id, const char* field, bool on = true)
    {
        valueOf(*tender.items->FindRecord(id), QString::fromLatin1(field)).SetAsBoolean(on);
    }
    void setNumber(int id, const char* field, double value)
    {
        valueOf(*tender.items->FindRecord(id), QString::fromLatin1(field)).SetAsFloat(value);
    }
    void setText(int id, const char* field, const QString& value)
    {
        valueOf(*tender.items->FindRecord(id), QString::fromLatin1(field)).SetAsString(value);
    }
    // Gives an empty string when no error was shown, because last() on an empty list is not
    // allowed. A test looking for a message then fails with a readable result instead of crashing.
    QString lastError() const
    {
        const QStringList errors = ui.texts(Kind::Error);
        return errors.isEmpty() ? QString() : errors.last();
    }
};

} // namespace

// ---- default items ---------------------------------------------------------------

TEST_F(DealPayment, DefaultItemsComeFromTheShippedFile)
{
    // The expected values come from parsing the same file with readDealPaymentFile, so the test
    // follows changes to the shipped list and checks the copying into records, not the wording.
    tender.items->LoadDefaultsIfEmpty(shippedItems);
    const auto defaults = readDealPaymentFile(shippedItems);
    TndDataSet& items = tender.items->nddDealPayment();
    // Has to be fatal: the loop below indexes defaults by record number and would run past its end
    // if the counts differed.
    ASSERT_EQ(items.RecordCount(), int(defaults.size()));
    for (int i = 0; i < items.RecordCount(); ++i) {
        const TndDataRecord& item = *items.Records(i);
        const DealPaymentDefault& entry = defaults[size_t(i)];
        SCOPED_TRACE(entry.name.toStdString());
        // IDs and serial numbers of loaded defaults start at 1, unlike the serials Open gives to
        // stored rows without one, which start at 0. CreatePhaseID 0 marks an item that was made
        // before the first period.
        EXPECT_EQ(intOf(item, QStringLiteral("ID")), i + 1);
        EXPECT_EQ(intOf(item, QStringLiteral("SerialNo")), i + 1);
        EXPECT_EQ(intOf(item, QStringLiteral("CreatePhaseID")), 0);
        EXPECT_EQ(textOf(item, QStringLiteral("Name")), entry.name);
        EXPECT_EQ(textOf(item, QStringLiteral("Formula")), entry.formula);
        EXPECT_EQ(textOf(item, QStringLiteral("SFormula")), entry.sFormula);
        EXPECT_EQ(textOf(item, QStringLiteral("RFormula")), entry.rFormula);
        EXPECT_EQ(boolOf(item, QStringLiteral("PreDefined")), entry.preDefined);
    }
}

TEST_F(DealPayment, DefaultLinesAreSplitAndReadAsTheFileSays)
{
    const QTemporaryDir dir;
    // Field order is name, CalcType, IsMinus, threshold, limit, amount formula, PreDefined. The
    // first line has an eighth field, which is ignored; the second has six and is dropped, as is
    // the blank line. In the fourth, blanks around the separators are trimmed and the empty limit
    // still counts as a field.
    const QString file = writeItemsFile(dir,
        QStringLiteral("\"开工 预付款\";0;0;htj*0.3;-2.5e3;BQWC;true;extra\n"
                       "短行;0;0;0;0;true\n"
                       "\n"
                       "  违约金 ; x ; 1 ; 1000 ; ; 12.5 ; 0\n"
                       "无名 项目;0;0;0;0;;1\n"));
    tender.items->LoadDefaultsIfEmpty(file);
    TndDataSet& items = tender.items->nddDealPayment();
    ASSERT_EQ(items.RecordCount(), 3) << "the six-field line adds nothing";

    const TndDataRecord& quoted = *items.Records(0);
    EXPECT_EQ(textOf(quoted, QStringLiteral("Name")), QStringLiteral("开工 预付款"));
    EXPECT_EQ(textOf(quoted, QStringLiteral("SFormula")), QStringLiteral("htj*0.3"));
    // A threshold that is no number goes to SFormula and leaves the amount at 0; it is not
    // evaluated on loading. The limit beside it, -2.5e3, is read as a number with sign and
    // exponent.
    EXPECT_EQ(floatOf(quoted, QStringLiteral("StartedPrice")), 0);
    EXPECT_EQ(floatOf(quoted, QStringLiteral("RangePrice")), -2500);
    EXPECT_TRUE(boolOf(quoted, QStringLiteral("LockedFormula"))) << "bqwc in any case locks the formula";

    const TndDataRecord& blanks = *items.Records(1);
    EXPECT_EQ(textOf(blanks, QStringLiteral("Name")), QStringLiteral("违约金"));
    // The text x is no number and reads as 0, so a bad kind makes an ordinary item and does not
    // drop the line. For the flag fields 1 and true count as set, 0 as not set.
    EXPECT_EQ(intOf(blanks, QStringLiteral("CalcType")), 0);
    EXPECT_TRUE(boolOf(blanks, QStringLiteral("IsMinus")));
    EXPECT_EQ(floatOf(blanks, QStringLiteral("StartedPrice")), 1000);
    EXPECT_EQ(textOf(blanks, QStringLiteral("Formula")), QStringLiteral("12.5"));
    EXPECT_FALSE(boolOf(blanks, QStringLiteral("LockedFormula")));
    EXPECT_FALSE(boolOf(blanks, QStringLiteral("PreDefined")));

    // An unquoted blank splits the name: seven fields from a shifted line.
    const TndDataRecord& split = *items.Records(2);
    // After the split 项目 lands in CalcType and the later values move one place to the right, so
    // the closing 1 becomes an eighth field and is ignored.
    EXPECT_EQ(textOf(split, QStringLiteral("Name")), QStringLiteral("无名"));
    EXPECT_EQ(intOf(split, QStringLiteral("CalcType")), 0) << "项目 is no number";
}

TEST_F(DealPayment, DefaultsOnlyFillAnEmptyTable)
{
    // One item of the user's own is enough to keep all defaults out; the loader does not merge by
    // name.
    addItem({ .name = "自有项" });
    tender.items->LoadDefaultsIfEmpty(shippedItems);
    EXPECT_EQ(tender.items->nddDealPayment().RecordCount(), 1);
}

TEST_F(DealPayment, AMissingDefaultsFileAddsNothing)
{
    const QTemporaryDir dir;
    // The failure is thrown to the caller rather than shown as a message, and it leaves the table
    // empty, so a later call with a readable file can still fill it.
    EXPECT_THROW(tender.items->LoadDefaultsIfEmpty(dir.filePath(QStringLiteral("none.txt"))), EDealPaymentFile);
    EXPECT_EQ(tender.items->nddDealPayment().RecordCount(), 0);
}

// ---- open --------------------------------------------------------------------------

TEST_F(DealPayment, OpenNumbersItemsAndMarksLockedFormulasOfOlderFiles)
{
    // None of these rows has LockedFormula set, which is what makes Open treat the data as older
    // and derive the flag. It needs both Locked and a non-empty Formula: the second row lacks the
    // formula, the third the lock.
    const struct {
        const char* name;
        const char* note;
        bool locked, lockedFormula;
        const char* formula;
        bool expected;
    } rows[] = {
        { "甲", "locked with a formula gets the flag", true, false, "bqwc*0.1", true },
        { "乙", "locked without formula does not", true, false, "", false },
        { "丙", "unlocked does not", false, false, "htj", false },
    };
    int id = 0;
    for (const auto& r : rows) {
        // SerialNo is left out on purpose, so the stored rows have none and Open must number them.
        // The pre-increment gives IDs 1 to 3, matching FindRecord(i + 1) below.
        mainDb.execute(QStringLiteral("INSERT INTO DealPayment (ID, Name, Locked, LockedFormula, Formula) "
                                      "VALUES (?, ?, ?, ?, ?)"),
            { ++id, QString::fromUtf8(r.name), r.locked, r.lockedFormula, QString::fromUtf8(r.formula) });
    }
    // A second table on the same tender, so that what is checked comes from the database and not
    // from records already held by the fixture.
    TDealPaymentData reopened(tender);
    reopened.Open(mainDb);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].note);
        const TndDataRecord& item = *reopened.FindRecord(i + 1);
        EXPECT_EQ(intOf(item, QStringLiteral("SerialNo")), i) << "stored order numbered from 0";
        EXPECT_EQ(boolOf(item, QStringLiteral("LockedFormula")), rows[i].expected);
    }
    EXPECT_EQ(reopened.ndvDealPayment().RecordCount(), 3);
}

TEST_F(DealPayment, OpenLeavesFlagsAloneOnceAnyLockedFormulaIsMarked)
{
    // The second row is locked and has a formula, so on its own it would get the flag. The first
    // row already carries LockedFormula, and that one mark tells Open the flags were set
    // deliberately and must not be derived again.
    mainDb.execute(QStringLiteral("INSERT INTO DealPayment (ID, SerialNo, Name, Locked, LockedFormula, Formula) "
                                  "VALUES (1, 5, '甲', 1, 1, 'bqwc'), (2, 6, '乙', 1, 0, 'htj')"));
    TDealPaymentData reopened(tender);
    reopened.Open(mainDb);
    EXPECT_FALSE(boolOf(*reopened.FindRecord(2), QStringLiteral("LockedFormula")));
    EXPECT_EQ(intOf(*reopened.FindRecord(1), QStringLiteral("SerialNo")), 5) << "numbers that exist stay";
}

// ---- item rules --------------------------------------------------------------------

TEST_F(DealPayment, StartThresholdCountsEquality)
{
    const int id = idOf(addItem({ .name = "扣回", .startedPrice = 1500 }));
    // A threshold of 0 means there is none, so even a negative completion of -10 counts as
    // started. A negative threshold is a real one: -200 is below -100 and is not reached. Equality
    // counts, hence 1500 against 1500 passes and 1499 does not.
    const struct {
        double started, completed;
        bool reached;
    } cases[] = {
        { 0, 0, true },
        { 0, -10, true },
        { 1500, 1500, true },
        { 1500, 1499, false },
        { 1500, 2000, true },
        { 0.3, 0.1 + 0.2, true },
        { -100, -200, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.started << " against " << c.completed);
        setNumber(id, "StartedPrice", c.started);
        // The threshold is compared with the accumulated completion in the ledger, which is read
        // afresh on each call; changing the map between cases is enough.
        tender.ledger[BillsAmount::AddGather] = c.completed;
        EXPECT_EQ(tender.items->IsStartReached(id), c.reached);
    }
}

TEST_F(DealPayment, LimitsWithAndWithoutPlans)
{
    const int id = idOf(addItem({ .name = "预付款" }));
    // These are the figures plans are measured by: 3 periods, contract work 800, changes 50 plus
    // price changes 30, completion 900. The deadlines in the table sit on or next to them to test
    // equality.
    tender.phaseCount = 3;
    tender.ledger = { { BillsAmount::AddDeal, 800 }, { BillsAmount::AddQc, 50 }, { BillsAmount::AddPc, 30 },
        { BillsAmount::AddGather, 900 } };
    // The remainder is range minus previous, here 1000 - 300 = 700. With no plan reached the
    // result is the smaller of value and remainder, so 800 becomes 700 and 500 stays. A reached
    // plan returns the whole remainder even when value is smaller, so 100 becomes 700. With 1200
    // already paid the remainder is -200, which takes the excess back. A range of 0 switches both
    // limit and plan off.
    const struct {
        const char* note;
        double range;
        int planType, planSubType;
        double deadline, value, previous, expected;
    } cases[] = {
        { "no limit", 0, 0, 0, 0, 500, 300, 500 },
        { "no limit, even with a reached plan", 0, 1, 0, 2, 500, 300, 500 },
        { "below the remainder", 1000, 0, 0, 0, 500, 300, 500 },
        { "cut to the remainder", 1000, 0, 0, 0, 800, 300, 700 },
        { "negative remainder", 1000, 0, 0, 0, 100, 1200, -200 },
        { "plan by periods reached: the whole remainder", 1000, 1, 0, 3, 100, 300, 700 },
        { "plan by periods not reached", 1000, 1, 0, 4, 100, 300, 100 },
        { "plan by completed amount reached at equality", 1000, 2, 0, 900, 0, 300, 700 },
        { "plan by contract amount not reached", 1000, 2, 1, 900, 0, 300, 0 },
        { "plan by change amount reached", 1000, 9, 2, 50, 10, 300, 700 },
        { "the change amount holds price changes too", 1000, 2, 2, 80, 10, 300, 700 },
        { "the change amount one cent short", 1000, 2, 2, 80.01, 10, 300, 10 },
        { "an unknown measure counts 0", 1000, 2, 7, 1, 10, 300, 10 },
        { "an unknown measure reaches a plan at 0", 1000, 2, 7, 0, 10, 300, 700 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        setNumber(id, "RangePrice", c.range);
        // Type 1 compares the number of periods with the deadline. Type 2 compares a ledger amount
        // chosen by PlanSubType, and so does the odd type 9: 50 + 30 = 80 reaches a deadline of 50
        // or 80 but not 80.01. An unknown subtype measures 0 and therefore reaches a deadline of
        // 0.
        valueOf(*tender.items->FindRecord(id), QStringLiteral("PlanType")).SetAsInteger(c.planType);
        valueOf(*tender.items->FindRecord(id), QStringLiteral("PlanSubType")).SetAsInteger(c.planSubType);
        setNumber(id, "PlanDeadline", c.deadline);
        EXPECT_DOUBLE_EQ(tender.items->LimitAmount(id, c.value, c.previous), c.expected);
    }
}

TEST_F(DealPayment, PlanTexts)
{
    // Periods are shown as a whole number, amounts with two decimals. Type 3 is worded like type
    // 2, so the subtype alone picks the measure there. For an unknown subtype the text passed as
    // second argument comes back unchanged, which the last case shows.
    const struct {
        int planType, planSubType;
        double deadline;
        const char* text;
    } cases[] = {
        { 0, 0, 5, "无" },
        { 1, 0, 6, "计量期数 >= 6" },
        { 2, 0, 1234.5, "累计完成计量金额 >= 1234.50" },
        { 3, 1, 10, "累计合同计量金额 >= 10.00" },
        { 2, 2, 0, "累计变更计量金额 >= 0.00" },
        { 2, 5, 7, "原有" },
    };
    TndDataRecord* item = addItem({ .name = "计提" });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        valueOf(*item, QStringLiteral("PlanType")).SetAsInteger(c.planType);
        valueOf(*item, QStringLiteral("PlanSubType")).SetAsInteger(c.planSubType);
        valueOf(*item, QStringLiteral("PlanDeadline")).SetAsFloat(c.deadline);
        EXPECT_EQ(tender.items->GetPlanText(*item, QStringLiteral("原有")), QString::fromUtf8(c.text));
    }
}

TEST_F(DealPayment, TotalsNumberingAndLookups)
{
    addItem({ .name = "付甲" }); // 1
    addItem({ .name = "扣甲", .isMinus = true }); // 2
    addItem({ .name = "付乙" }); // 3
    addItem({ .name = "应付", .calcType = 1 }); // 4
    addItem({ .name = "手工", .calcType = 2 }); // 5
    addItem({ .name = "另计", .calcType = 3 }); // 6
    addItem({ .name = "扣乙", .isMinus = true }); // 7
    // Indexed by ID minus 1, which relies on addItem handing out IDs 1 to 7 in the order above.
    const double totals[] = { 100, 30, 50, 120, 7, 9, 1.5 };
    for (int id = 1; id <= 7; ++id)
        tender.items->SetTotalPrice(id, totals[id - 1]);
    tender.items->AddToTotalPrice(3, 0.25);

    // Payments are 100 + 50 + 0.25, deductions 30 + 1.5. The items with CalcType 1, 2 and 3 stay
    // out of both sums, so the result item's 120 is not counted a second time.
    EXPECT_DOUBLE_EQ(tender.items->GetPayTotal(), 150.25);
    EXPECT_DOUBLE_EQ(tender.items->GetDeductTotal(), 31.5);
    EXPECT_DOUBLE_EQ(tender.items->GetCalcType2Total(), 7);

    tender.items->NumberLinkSerials();
    // Payments and deductions are counted separately, each from 1 in table order: items 1 and 3
    // become payments 1 and 2, items 2 and 7 deductions 1 and 2. Items of another CalcType get 0.
    const int expected[] = { 1, 1, 2, 0, 0, 0, 2 };
    for (int id = 1; id <= 7; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(intOf(*tender.items->FindRecord(id), QStringLiteral("LinkSerialNo")), expected[id - 1]);
    }
    EXPECT_EQ(tender.items->FindByName(QStringLiteral("付乙")), tender.items->FindRecord(3));
    EXPECT_EQ(tender.items->FindByName(QStringLiteral("没有")), nullptr);
    EXPECT_DOUBLE_EQ(tender.items->GetStartedPrice(1), 0);
}

TEST_F(DealPayment, NewItemsAreNumberedAndRememberTheirPeriod)
{
    tender.phaseIndex = 4;
    TndDataView& view = tender.items->ndvDealPayment();
    // The view keeps these values for its next AddRecord. With an empty name that add is refused
    // with a null result and must leave no half-made record behind, which the count below
    // confirms.
    view.SetNewRecordValues(QStringLiteral("Name"), QString());
    EXPECT_EQ(view.AddRecord(), nullptr) << "a new row needs a name";
    EXPECT_EQ(tender.items->nddDealPayment().RecordCount(), 0);

    view.SetNewRecordValues(QStringLiteral("Name"), QStringLiteral("新增项"));
    TndDataRecord* first = view.AddRecord();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(intOf(*first, QStringLiteral("ID")), 1);
    EXPECT_EQ(intOf(*first, QStringLiteral("SerialNo")), 1);
    // The new item records the tender's current phaseIndex, so it can be told later in which
    // period it was made.
    EXPECT_EQ(intOf(*first, QStringLiteral("CreatePhaseID")), 4);

    // Written past the item table, so it is unknown to it when Save runs. Save must add item 1 and
    // leave this row alone, or the numbering below would not see ID 7.
    mainDb.execute(QStringLiteral("INSERT INTO DealPayment (ID, SerialNo, Name) VALUES (7, 3, '甲')"));
    tender.items->Save();
    TDealPaymentData reopened(tender);
    reopened.Open(mainDb);
    // New numbers are one above the largest stored ones: 7 + 1 = 8 and 3 + 1 = 4. Counting the two
    // records would give 3 for both, which could collide with existing numbers. The add goes
    // through the data set, where a missing name is no reason to refuse.
    TndDataRecord* next = reopened.nddDealPayment().AddRecord();
    EXPECT_EQ(intOf(*next, QStringLiteral("ID")), 8);
    EXPECT_EQ(intOf(*next, QStringLiteral("SerialNo")), 4);
}

// ---- deleting ------------------------------------------------------------------------

TEST_F(DealPayment, DeleteRulesInTheirOrder)
{
    // The first case meets all three reasons and the second two of them, so the single message
    // shows which check runs first. The amount -5 shows that a negative total blocks deletion as a
    // positive one does.
    const struct {
        const char* note;
        bool locked, preDefined;
        double total;
        const char* message;
    } cases[] = {
        { "locked first", true, true, 5, "该支付（扣款）项“保留金”已锁定，不可删除！" },
        { "then predefined", false, true, 5, "此项“保留金”为预定义项，不允许删除！" },
        { "then an amount", false, false, -5, "该支付（扣款）项“保留金”存在数据，如需删除请先清除本期金额！" },
        { "else it goes", false, false, 0, nullptr },
    };
    openPeriod();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        ui.clear();
        const int id = idOf(addItem({ .name = "保留金" }));
        setFlag(id, "Locked", c.locked);
        setFlag(id, "PreDefined", c.preDefined);
        // The period row is made by hand so that both outcomes can be seen: it must survive a
        // refused deletion and disappear with a deleted item.
        pay->AddRecord(id);
        tender.items->SetTotalPrice(id, c.total);
        const bool deleted = tender.items->nddDealPayment().DeleteRecord(tender.items->FindRecord(id));
        EXPECT_EQ(deleted, c.message == nullptr);
        if (c.message) {
            EXPECT_EQ(ui.texts(Kind::Error), QStringList { QString::fromUtf8(c.message) });
            EXPECT_NE(row(id), nullptr);
        } else {
            EXPECT_TRUE(ui.messages().isEmpty());
            EXPECT_EQ(row(id), nullptr) << "the period row goes with the item";
        }
    }
}

TEST_F(DealPayment, DeletingTheResultItemFollowsTheSameRules)
{
    // CalcType 1 alone is no bar to deletion. The item is unlocked, not predefined and without an
    // amount, so it goes, although the same kind of item refuses edits to its name, kind,
    // threshold, limit and amount.
    const int id = idOf(addItem({ .name = "本期应付", .calcType = 1 }));
    EXPECT_TRUE(tender.items->nddDealPayment().DeleteRecord(tender.items->FindRecord(id)));
}

// ---- editing ---------------------------------------------------------------------------

TEST_F(DealPayment, EditRulesRefuseWithTheirMessages)
{
    openPeriod();
    // The cases fall into groups: an empty name, the fixed result item, a locked base formula, a
    // locked item, an item already measured, and formulas that are forbidden or fail. Variable
    // names are matched regardless of case. A total of either sign counts as measured, hence 10
    // and -10. In the last case htj is 0, so the division fails during evaluation and not while
    // parsing.
    const struct {
        const char* note;
        ItemSpec item;
        bool locked, lockedFormula;
        double total;
        const char* column;
        const char* text;
        const char* message;
    } cases[] = {
        { "empty name", { .name = "甲" }, false, false, 0, "Name", "  ",
            "合同支付项名称不允许为空，如需删除，请点击右键进行删除" },
        { "result item name", { .name = "应付", .calcType = 1 }, false, false, 0, "Name", "新", "固定项不可修改！" },
        { "result item kind", { .name = "应付", .calcType = 1 }, false, false, 0, "IsMinus", "True",
            "固定项不可修改！" },
        { "result item threshold", { .name = "应付", .calcType = 1 }, false, false, 0, "StartedPrice", "5",
            "固定项不可修改！" },
        { "result item limit", { .name = "应付", .calcType = 1 }, false, false, 0, "RangePrice", "5",
            "固定项不可修改！" },
        { "result item amount", { .name = "应付", .calcType = 1 }, false, false, 0, "CurTotalPrice", "5",
            "固定项不可修改！" },
        { "locked formula with a variable", { .name = "甲", .formula = "bqwc*0.1" }, false, true, 0, "CurTotalPrice",
            "5", "该支付(扣款)项已设置基数计算公式且被锁定，不可修改！" },
        { "locked formula with a variable in capitals", { .name = "甲", .formula = "HTJ*0.1" }, false, true, 0,
            "CurTotalPrice", "5", "该支付(扣款)项已设置基数计算公式且被锁定，不可修改！" },
        { "locked threshold", { .name = "甲" }, true, false, 0, "StartedPrice", "5",
            "该支付(扣款)项的起扣金额被锁定，不可修改！" },
        { "locked limit", { .name = "甲" }, true, false, 0, "RangePrice", "5",
            "该支付(扣款)项的付(扣)款限额被锁定，不可修改！" },
        { "locked name", { .name = "甲" }, true, false, 0, "Name", "乙", "该项已被锁定，不可修改！" },
        { "locked kind", { .name = "甲" }, true, false, 0, "IsMinus", "True", "该项已被锁定，不可修改！" },
        { "threshold after measuring", { .name = "甲" }, false, false, 10, "StartedPrice", "5",
            "该付(扣)款金额已经计量，不可修改起扣金额！" },
        { "limit after measuring", { .name = "甲" }, false, false, -10, "RangePrice", "5",
            "该付(扣)款金额已经计量，不可修改付(扣)款限额！" },
        { "threshold from the completion", { .name = "甲" }, false, false, 0, "StartedPrice", "bqwc*0.3",
            "起扣金额不可引用“本期计算价”进行计算！" },
        { "threshold from the completion in capitals", { .name = "甲" }, false, false, 0, "StartedPrice", "YBBQWC",
            "起扣金额不可引用“本期计算价”进行计算！" },
        { "limit from the completion", { .name = "甲" }, false, false, 0, "RangePrice", "bqwc",
            "付(扣)款限额不可引用“本期计算价”进行计算！" },
        { "threshold formula that cannot be evaluated", { .name = "甲" }, false, false, 0, "StartedPrice", "htj*(2",
            "括号不匹配" },
        { "amount formula that cannot be evaluated", { .name = "甲" }, false, false, 0, "CurTotalPrice", "kgyfk/htj",
            "除数不能为零" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        ui.clear();
        const int id = idOf(addItem(c.item));
        setFlag(id, "Locked", c.locked);
        setFlag(id, "LockedFormula", c.lockedFormula);
        tender.items->SetTotalPrice(id, c.total);
        // Formula0 of this row is read at the end of the loop, so the row has to exist even where
        // the edit is refused.
        pay->AddRecord(id);
        const QString before
            = tender.items->ndvDealPayment().GetEditText(viewRow(id), column(QString::fromLatin1(c.column)));
        const QString formula = itemText(id, QStringLiteral("Formula"));
        typeInto(id, QString::fromLatin1(c.column), QString::fromUtf8(c.text));
        // A contained text is enough, because an evaluation error may be wrapped in further
        // wording. The count of one message after it makes sure a refusal is not followed by a
        // second notice.
        EXPECT_TRUE(lastError().contains(QString::fromUtf8(c.message))) << lastError().toStdString();
        EXPECT_EQ(ui.messages().size(), 1);
        // A refused edit must leave no trace: the edit text, the item's Formula and the row's
        // Formula0 are all compared with their state before typing.
        EXPECT_EQ(
            tender.items->ndvDealPayment().GetEditText(viewRow(id), column(QString::fromLatin1(c.column))), before);
        EXPECT_EQ(itemText(id, QStringLiteral("Formula")), formula);
        EXPECT_EQ(textOf(*row(id), QStringLiteral("Formula0")), QString());
    }
}

TEST_F(DealPayment, LockedItemsKeepTheirAmountEditable)
{
    openPeriod();
    // The amount stays open although both flags are set. LockedFormula protects a formula with a
    // variable in it, and Locked covers name, kind, threshold and limit but not this period's
    // amount.
    const int id = idOf(addItem({ .name = "甲", .formula = "1000" }));
    setFlag(id, "Locked");
    setFlag(id, "LockedFormula"); // a plain number is no base formula
    typeInto(id, QStringLiteral("CurTotalPrice"), QStringLiteral("250"));
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
    EXPECT_DOUBLE_EQ(rowAmount(id, QStringLiteral("TotalPrice0")), 250);
    EXPECT_DOUBLE_EQ(itemAmount(id, QStringLiteral("TotalPrice")), 250);
}

TEST_F(DealPayment, ThresholdsAndLimitsTakeNumbersOrFormulas)
{
    // In formulas htj reads contractPrice and kgyfk reads startedSubsist, so htj*0.3 gives 600000
    // and KGYFK gives 300000. The text is trimmed before it is stored but keeps its capitals.
    tender.contractPrice = 2000000;
    tender.startedSubsist = 300000;
    const int id = idOf(addItem({ .name = "扣回开工预付款", .isMinus = true }));
    typeInto(id, QStringLiteral("StartedPrice"), QStringLiteral(" htj*0.3 "));
    EXPECT_EQ(itemText(id, QStringLiteral("SFormula")), QStringLiteral("htj*0.3"));
    EXPECT_DOUBLE_EQ(itemAmount(id, QStringLiteral("StartedPrice")), 600000);
    typeInto(id, QStringLiteral("RangePrice"), QStringLiteral("KGYFK"));
    EXPECT_EQ(itemText(id, QStringLiteral("RFormula")), QStringLiteral("KGYFK"));
    EXPECT_DOUBLE_EQ(itemAmount(id, QStringLiteral("RangePrice")), 300000);

    // The edit text shows the formula, the display the number.
    TndDataView& view = tender.items->ndvDealPayment();
    EXPECT_EQ(view.GetEditText(viewRow(id), column(QStringLiteral("StartedPrice"))), QStringLiteral("htj*0.3"));
    EXPECT_EQ(view.GetDisplayText(viewRow(id), column(QStringLiteral("StartedPrice"))), QStringLiteral("600000"));

    // A plain number replaces the formula as well as the amount. If the old SFormula stayed, the
    // next CalculateLimits would overwrite the typed 12.5.
    typeInto(id, QStringLiteral("StartedPrice"), QStringLiteral("12.5"));
    EXPECT_EQ(itemText(id, QStringLiteral("SFormula")), QString());
    EXPECT_DOUBLE_EQ(itemAmount(id, QStringLiteral("StartedPrice")), 12.5) << "a number is kept as typed";
    typeInto(id, QStringLiteral("RangePrice"), QString());
    EXPECT_EQ(itemText(id, QStringLiteral("RFormula")), QString());
    EXPECT_EQ(view.GetDisplayText(viewRow(id), column(QStringLiteral("RangePrice"))), QString());
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(DealPayment, AmountsTypedBeforeTheFirstPeriodKeepOnlyTheFormula)
{
    const int id = idOf(addItem({ .name = "甲" }));
    // No period is open here, so there is no row to hold an amount. The formula is kept on the
    // item for later and TotalPrice stays null, not 0.
    typeInto(id, QStringLiteral("CurTotalPrice"), QStringLiteral("bqwc*0.1"));
    EXPECT_EQ(itemText(id, QStringLiteral("Formula")), QStringLiteral("bqwc*0.1"));
    EXPECT_TRUE(valueOf(*tender.items->FindRecord(id), QStringLiteral("TotalPrice")).IsNull());
    EXPECT_EQ(tender.items->ndvDealPayment().GetEditText(viewRow(id), column(QStringLiteral("CurTotalPrice"))),
        QStringLiteral("bqwc*0.1"));
    // A number has nowhere to go before the first period: it clears the formula and is not stored,
    // so the total reads 0 and not 300.
    typeInto(id, QStringLiteral("CurTotalPrice"), QStringLiteral("300"));
    EXPECT_EQ(itemText(id, QStringLiteral("Formula")), QString());
    EXPECT_DOUBLE_EQ(itemAmount(id, QStringLiteral("TotalPrice")), 0);
}

TEST_F(DealPayment, TypedAmountsPassStartLimitAndPlan)
{
    // The ledger and the period both report 5000 completed in total, 2000 of it in this period.
    // They are set together because threshold and plan are checked against accumulated completion,
    // while bqwc starts from this period's share.
    tender.ledger[BillsAmount::AddGather] = 5000; // accumulated completion of the ledger
    period.periodCompleted = 2000;
    period.endCompleted = 5000;
    openPeriod(2);
    // The amount 123.4 is rounded to 123. With a threshold of 4000 and nothing paid before, bqwc
    // counts just what lies above it, 5000 - 4000 = 1000, so the formula gives 100 and not 200. A
    // limit of 1000 with 700 paid leaves 300: it cuts 500 down and, once the plan is reached at
    // 5000, raises 10 up. A stopped item gives 0 without a notice.
    const struct {
        const char* note;
        ItemSpec item;
        double previous;
        bool stop;
        const char* text;
        double amount;
        const char* info;
    } cases[] = {
        { "a number", { .name = "甲" }, 0, false, "123.4", 123, nullptr },
        { "a formula of this period's completion", { .name = "甲" }, 100, false, "bqwc*0.1", 200, nullptr },
        { "the threshold cuts the completion before the first amount", { .name = "甲", .startedPrice = 4000 }, 0, false,
            "bqwc*0.1", 100, nullptr },
        { "not started", { .name = "甲", .startedPrice = 6000 }, 0, false, "500", 0,
            "“甲”未达到起扣金额，本期金额计零。" },
        { "the limit cuts", { .name = "甲", .rangePrice = 1000 }, 700, false, "500", 300,
            "“甲”已达扣款限额，本期金额计300。" },
        { "the plan raises to the remainder", { .name = "甲", .rangePrice = 1000, .planType = 2, .planDeadline = 5000 },
            700, false, "10", 300, "“甲”已达计提期限，本期金额计300。" },
        { "a stopped item", { .name = "甲" }, 0, true, "500", 0, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        ui.clear();
        const int id = idOf(addItem(c.item));
        TndDataRecord* r = pay->AddRecord(id);
        // The row's previous amount and the item's total must agree before typing, since both are
        // expected to end at previous plus the new amount, for example 700 + 300 = 1000.
        valueOf(*r, QStringLiteral("PreTotalPrice0")).SetAsFloat(c.previous);
        valueOf(*r, QStringLiteral("StopCalc")).SetAsBoolean(c.stop);
        tender.items->SetTotalPrice(id, c.previous);
        typeInto(id, QStringLiteral("CurTotalPrice"), QString::fromUtf8(c.text));
        EXPECT_TRUE(ui.texts(Kind::Error).isEmpty()) << ui.texts(Kind::Error).join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(ui.texts(Kind::Info), c.info ? QStringList { QString::fromUtf8(c.info) } : QStringList {});
        EXPECT_DOUBLE_EQ(rowAmount(id, QStringLiteral("TotalPrice0")), c.amount);
        EXPECT_DOUBLE_EQ(rowAmount(id, QStringLiteral("EndTotalPrice0")), c.previous + c.amount);
        EXPECT_DOUBLE_EQ(itemAmount(id, QStringLiteral("TotalPrice")), c.previous + c.amount);
        // The row keeps what was typed even where the amount was cut or zeroed, so 500 stays
        // readable beside an amount of 300 or 0.
        EXPECT_EQ(textOf(*r, QStringLiteral("Formula0")), QString::fromUtf8(c.text));
        // Among these cases the letter q occurs only in bqwc, which makes it a cheap test for a
        // formula. A plain number must leave the item's Formula empty, or it would be taken over
        // as a rule for later periods.
        const bool isFormula = QString::fromUtf8(c.text).contains(QLatin1Char('q'));
        EXPECT_EQ(itemText(id, QStringLiteral("Formula")), isFormula ? QString::fromUtf8(c.text) : QString());
    }
}

TEST_F(DealPayment, TheFirstAmountOfAnItemWithoutRowMakesTheRow)
{
    // Completion of 100 is below the threshold of 1000 on the third item, and the period's 4000
    // gives 400 for bqwc*0.1.
    tender.ledger[BillsAmount::AddGather] = 100;
    period.periodCompleted = 4000;
    openPeriod();
    const int plain = idOf(addItem({ .name = "甲" }));
    const int limited = idOf(addItem({ .name = "乙", .rangePrice = 500 }));
    const int waiting = idOf(addItem({ .name = "丙", .startedPrice = 1000 }));
    // Takes away rows the items may already have, so that typing has to create them.
    for (int id : { plain, limited, waiting })
        pay->DeleteItem(id);

    typeInto(plain, QStringLiteral("CurTotalPrice"), QStringLiteral("bqwc*0.1"));
    ASSERT_NE(row(plain), nullptr);
    EXPECT_DOUBLE_EQ(rowAmount(plain, QStringLiteral("TotalPrice0")), 400);
    EXPECT_EQ(itemText(plain, QStringLiteral("Formula")), QStringLiteral("bqwc*0.1"));

    typeInto(limited, QStringLiteral("CurTotalPrice"), QStringLiteral("800"));
    EXPECT_DOUBLE_EQ(rowAmount(limited, QStringLiteral("TotalPrice0")), 500);
    EXPECT_EQ(textOf(*row(limited), QStringLiteral("Formula0")), QStringLiteral("800"));

    typeInto(waiting, QStringLiteral("CurTotalPrice"), QStringLiteral("70"));
    EXPECT_DOUBLE_EQ(rowAmount(waiting, QStringLiteral("TotalPrice0")), 0);
    // ui is not cleared in between, so the list also proves that the first item gave no notice and
    // that the other two came in the order of typing.
    EXPECT_EQ(ui.texts(Kind::Info),
        (QStringList { QStringLiteral("“乙”已达扣款限额，本期金额计500。"),
            QStringLiteral("“丙”未达到起扣金额，本期金额计零。") }));

    // A formula that cannot be evaluated makes no row.
    const int broken = idOf(addItem({ .name = "丁" }));
    pay->DeleteItem(broken);
    typeInto(broken, QStringLiteral("CurTotalPrice"), QStringLiteral("1/(htj)"));
    EXPECT_EQ(row(broken), nullptr);
    EXPECT_TRUE(lastError().contains(QStringLiteral("除数不能为零")));
}

// An amount the tender's digits cannot hold (typed, or the value of a typed
// formula), or one that would make such an end, accumulated or result
// amount, is refused with its message and nothing of the edit is stored.
TEST_F(DealPayment, AmountsBeyondTheTendersDigitsAreRefusedAndNothingIsStored)
{
    tender.contractPrice = 1e6;
    openPeriod(2);
    const int paid = idOf(addItem({ .name = "甲" }));
    const int other = idOf(addItem({ .name = "乙" }));
    const int deducted = idOf(addItem({ .name = "丙", .isMinus = true }));
    // This payment of 9e14 stays for the whole test and takes up most of the room in the result.
    // An amount that fits alone can therefore still be refused beside it.
    typeInto(other, QStringLiteral("CurTotalPrice"), QStringLiteral("900000000000000"));
    ASSERT_TRUE(ui.texts(Kind::Error).isEmpty());
    // Rows are needed so that a previous amount can be set on them; the check avoids adding one
    // where it already exists.
    for (const int id : { paid, deducted })
        if (!row(id))
            pay->AddRecord(id);
    const int fresh = idOf(addItem({ .name = "丁" }));
    pay->DeleteItem(fresh);
    // The formula gives 1e6 * 1e10 = 1e16. The deduction fits by itself, but its end of 9e14 +
    // 2e14 = 1.1e15 does not, and the payment of 2e14 fails on the same sum with the other item's
    // 9e14. The last two cases show that threshold and limit are bound by the same digits.
    const struct {
        const char* note;
        int id;
        const char* column;
        const char* text;
        double previous;
    } cases[] = {
        { "an account number as this period's amount", paid, "CurTotalPrice", "6222021234567890123", 0 },
        { "a formula whose amount does not fit", paid, "CurTotalPrice", "htj*10000000000", 0 },
        { "an amount whose end does not fit", deducted, "CurTotalPrice", "2e14", 9e14 },
        { "a payment the result cannot take beside another", paid, "CurTotalPrice", "2e14", 0 },
        { "an account number for an item without a row", fresh, "CurTotalPrice", "6222021234567890123", 0 },
        { "an account number as a threshold", paid, "StartedPrice", "6222021234567890123", 0 },
        { "a limit formula whose amount does not fit", paid, "RangePrice", "htj*10000000000", 0 },
    };
    // Snapshot of the stored fields of an item and, if present, its row. An item without a row
    // gives a shorter list, so a row created by mistake shows up as a difference too.
    const auto stored = [this](int id) {
        QStringList values;
        for (const char* field : { "TotalPrice", "Formula", "StartedPrice", "SFormula", "RangePrice", "RFormula" })
            values << itemText(id, QString::fromLatin1(field));
        if (const TndDataRecord* r = row(id))
            for (const char* field : { "TotalPrice0", "Formula0", "EndTotalPrice0" })
                values << textOf(*r, QString::fromLatin1(field));
        return values;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        if (TndDataRecord* r = row(c.id)) {
            valueOf(*r, QStringLiteral("PreTotalPrice0")).SetAsFloat(c.previous);
            tender.items->SetTotalPrice(c.id, c.previous);
        }
        const QStringList before = stored(c.id);
        // The neighbouring payment is compared as well, because a check that involves the result
        // could leave a recalculation behind in other items.
        const QStringList others = stored(other);
        ui.clear();
        typeInto(c.id, QString::fromLatin1(c.column), QString::fromUtf8(c.text));
        const QStringList errors = ui.texts(Kind::Error);
        EXPECT_EQ(errors.size(), 1);
        // value(0) yields an empty string when the list is empty, so a failed count above does not
        // turn into an access out of range.
        EXPECT_TRUE(errors.value(0).startsWith(QStringLiteral("金额超出允许范围"))) << errors.value(0).toStdString();
        EXPECT_EQ(stored(c.id), before);
        EXPECT_EQ(stored(other), others);
    }
    EXPECT_EQ(row(fresh), nullptr) << "no row is made for a refused amount";
    // What fits beside the other payment is taken.
    ui.clear();
    // 900000000000000 + 99999999999999 is 999999999999999, fifteen nines, which is still accepted.
    // It also shows that the refusals before it left nothing behind that takes up room.
    typeInto(paid, QStringLiteral("CurTotalPrice"), QStringLiteral("99999999999999"));
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_DOUBLE_EQ(rowAmount(paid, QStringLiteral("TotalPrice0")), 99999999999999.0);
}

TEST_F(DealPayment, DisplayAndEditTexts)
{
    openPeriod();
    const int id = idOf(addItem({ .name = "甲", .startedPrice = 0, .rangePrice = 900 }));
    // Stored without being evaluated, so the limit stays at 900 while the formula says something
    // else. That difference shows which of the two a text is taken from.
    setText(id, "RFormula", QStringLiteral("htj*0.1"));
    TndDataRecord* r = pay->AddRecord(id);
    valueOf(*r, QStringLiteral("Formula0")).SetAsString(QStringLiteral("bqwc"));
    valueOf(*r, QStringLiteral("TotalPrice0")).SetAsFloat(0);
    TndDataView& view = tender.items->ndvDealPayment();
    const int at = viewRow(id);
    // Display takes the amount and shows zero as blank; editing takes the formula if there is one
    // and otherwise the number, with zero as 0. For CurTotalPrice the formula comes from the
    // period row, not from the item.
    const struct {
        const char* column;
        const char* display;
        const char* edit;
    } cases[] = {
        { "StartedPrice", "", "0" }, // zero amounts show blank
        { "RangePrice", "900", "htj*0.1" },
        { "CurTotalPrice", "", "bqwc" },
        { "EndTotalPrice", "", "0" },
        { "Name", "甲", "甲" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(view.GetDisplayText(at, column(QString::fromLatin1(c.column))), QString::fromUtf8(c.display));
        EXPECT_EQ(view.GetEditText(at, column(QString::fromLatin1(c.column))), QString::fromUtf8(c.edit));
    }
    // The item itself remains, so its view row number is still valid; just the period's amount has
    // lost its source.
    pay->DeleteItem(id);
    EXPECT_EQ(view.GetEditText(at, column(QStringLiteral("CurTotalPrice"))), QString()) << "no row, no text";
}

TEST_F(DealPayment, LimitsAreCalculatedOnlyBeforeMeasuring)
{
    tender.startedSubsist = 100;
    const int ordinary = idOf(addItem({ .name = "甲" }));
    const int manual = idOf(addItem({ .name = "乙", .calcType = 2 }));
    for (int id : { ordinary, manual })
        setText(id, "SFormula", QStringLiteral("htj*0.3"));
    setText(ordinary, "RFormula", QStringLiteral("kgyfk"));

    // Limits are recalculated with no period yet, or in the first one while its auditStatus is 0.
    // A second period or a status of 1 freezes them. The frozen cases must come first: the limit
    // is expected to be 0 there, and it would read 100 after a run.
    const struct {
        int phaseCount, auditStatus;
        bool runs;
    } cases[] = { { 2, -1, false }, { 1, 1, false }, { 1, 0, true }, { 0, -1, true } };
    double contractPrice = 1000;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.phaseCount << "/" << c.auditStatus);
        tender.phaseCount = c.phaseCount;
        tender.auditStatus = c.auditStatus;
        const double before = itemAmount(ordinary, QStringLiteral("StartedPrice"));
        // The price rises in each case, so a threshold that was not recalculated cannot match by
        // chance. The two running cases see 4000 and 5000 and expect 1200 and 1500.
        tender.contractPrice = contractPrice += 1000;
        tender.items->CalculateLimits();
        EXPECT_DOUBLE_EQ(itemAmount(ordinary, QStringLiteral("StartedPrice")), c.runs ? contractPrice * 0.3 : before);
        EXPECT_DOUBLE_EQ(itemAmount(ordinary, QStringLiteral("RangePrice")), c.runs ? 100 : 0);
        EXPECT_DOUBLE_EQ(itemAmount(manual, QStringLiteral("StartedPrice")), 0) << "only ordinary items";
    }
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(DealPayment, ALimitFormulaThatFailsKeepsItsAmountAndIsNamed)
{
    tender.contractPrice = 1000;
    const int good = idOf(addItem({ .name = "甲" }));
    const int broken = idOf(addItem({ .name = "丙", .startedPrice = 7 }));
    setText(good, "SFormula", QStringLiteral("htj*0.3"));
    // With htj at 1000 the divisor is 0. The item starts with a threshold of 7 so that keeping the
    // old amount can be told from resetting it to 0.
    setText(broken, "SFormula", QStringLiteral("kgyfk/(htj-1000)"));
    tender.items->CalculateLimits();
    EXPECT_DOUBLE_EQ(itemAmount(good, QStringLiteral("StartedPrice")), 300);
    EXPECT_DOUBLE_EQ(itemAmount(broken, QStringLiteral("StartedPrice")), 7);
    // One warning names the item, its formula and the cause. The formula that works is calculated
    // in the same run and is not mentioned.
    const QStringList warnings = ui.texts(Kind::Warning);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("“丙”：公式“kgyfk/(htj-1000)”有误：除数不能为零")))
        << warnings[0].toStdString();
}

TEST_F(DealPayment, ChangingTheKindRecalculatesTheResultItem)
{
    openPeriod();
    const int payment = idOf(addItem({ .name = "甲", .formula = "100" }));
    const int result = idOf(addItem({ .name = "应付", .calcType = 1 }));
    pay->CalculateAll(); // rows for the new items
    typeInto(payment, QStringLiteral("CurTotalPrice"), QStringLiteral("100"));
    EXPECT_DOUBLE_EQ(rowAmount(result, QStringLiteral("TotalPrice0")), 100);
    // Writing the flag is enough to turn 100 into -100 in the result row; no call to CalculateAll
    // follows. The reaction hangs on the field change itself.
    setFlag(payment, "IsMinus");
    EXPECT_DOUBLE_EQ(rowAmount(result, QStringLiteral("TotalPrice0")), -100);
}

TEST_F(DealPayment, ItemsAreFoundByIDThroughAddsDeletesAndRenumbering)
{
    TndDataSet& items = tender.items->nddDealPayment();
    const int a = idOf(addItem({ .name = "甲" }));
    const int b = idOf(addItem({ .name = "乙" }));
    ASSERT_EQ(idOf(tender.items->FindRecord(b)), b);
    EXPECT_EQ(tender.items->FindRecord(99), nullptr);

    ASSERT_TRUE(items.DeleteRecord(tender.items->FindRecord(a)));
    EXPECT_EQ(tender.items->FindRecord(a), nullptr);
    // Renumbering through the field must move the lookup as well: the old ID finds nothing and 40
    // finds the same item. A lookup filled on adding alone would fail here.
    valueOf(*tender.items->FindRecord(b), QStringLiteral("ID")).SetAsInteger(40);
    EXPECT_EQ(tender.items->FindRecord(b), nullptr);
    ASSERT_NE(tender.items->FindRecord(40), nullptr);
    EXPECT_EQ(textOf(*tender.items->FindRecord(40), QStringLiteral("Name")), QStringLiteral("乙"));

    // An add that is cancelled leaves nothing to be found.
    TndDataRecord* dropped = items.AddRecord(true);
    const int droppedID = idOf(dropped);
    EXPECT_EQ(tender.items->FindRecord(droppedID), dropped);
    dropped->Cancel();
    EXPECT_EQ(tender.items->FindRecord(droppedID), nullptr);
    EXPECT_EQ(items.RecordCount(), 1);
}
