/*
 * Checks the properties dialog of a tender from three sides. Plain tests run tables through the
 * rule functions for sections, locks and passwords. The ProjectProperties fixture writes a
 * generated tender, opens it, loads the dialog, edits fields and reads the tender's properties
 * after SaveToProject. DigitsInWindow runs the command in the main window and reads the ledger
 * page and the tender list. Values the dialog should show must be set on the tender before
 * dialog() loads it. Shared helpers price two bills so that a change of amount digits becomes
 * visible, and work out the ledger's figures a second time for comparison.
 */
#include "controls/adapters/TndGridTreeDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TkxCell.h"
#include "controls/kit/combo/TVokComboBox.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndValue.h"
#include "dataset/recordset/TRecordField.h"
#include "dataset/recordset/TRecordSet.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPaymentModules.h"
#include "project/manager/TProjectManagerData.h"
#include "project/properties/TProjProperties.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TStaffData.h"
#include "project/tender/TenderListSummary.h"
#include "project/util/AppPaths.h"
#include "tests/support/ListedTender.h"
#include "tests/support/Shots.h"
#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/UiFixture.h"
#include "tools/TenderGenerator.h"
#include "ui/ledger/TBillsCompileFrame.h"
#include "ui/main/TMainCommands.h"
#include "ui/main/TMainForm.h"
#include "ui/project/TProjectFrame.h"
#include "ui/properties/PropertiesRules.h"
#include "ui/properties/TProjectPropertiesForm.h"
#include "ui/properties/TStaffGrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace
{

using Section = TPropertiesSection;
using Kind = IUserInteraction::Kind;

// A generated tender with the number of periods (each with two audit rounds)
// opened as the program opens it, and the properties dialog loaded from it.
class ProjectProperties : public UiTest
{
protected:
    // Writes the tender file first and then opens it under the same name, keeping the result in
    // the fixture. Audit rounds are asked for only together with periods, and paymentItems = 0
    // leaves the payment list empty for a test that wants the default items.
    TProjectData& open(int periods, int paymentItems = 6)
    {
        TenderSpec spec;
        spec.bills = 300;
        spec.seed = 25;
        spec.periods = periods;
        spec.auditRounds = periods > 0 ? 2 : 0;
        spec.paymentItems = paymentItems;
        spec.contractPrice = 12345678.5;
        writeTenderFile(GetProjectsPath() + QStringLiteral("{PROPS}"), spec);
        tender = OpenListedTender(QStringLiteral("{PROPS}"), QStringLiteral("属性标段"));
        return *tender;
    }
    // Builds and loads a new form each time, so it shows the properties as they are at this call.
    // The assignment destroys the form of an earlier call, and references to that one must not be
    // used any more.
    TProjectPropertiesForm& dialog()
    {
        form = std::make_unique<TProjectPropertiesForm>(*tender);
        form->LoadFromProject();
        form->show();
        return *form;
    }
    // QLineEdit::setText does not emit editingFinished and moves no focus, so the form's leave
    // handler is called by hand. An edit that is neither the current nor the new password field is
    // taken for the confirmation.
    void leave(QLineEdit* edit, const QString& text)
    {
        edit->setText(text);
        if (edit == form->CurrentPasswordEdit())
            form->LeaveCurrentPassword();
        else if (edit == form->NewPasswordEdit())
            form->LeaveNewPassword();
        else
            form->LeaveConfirmPassword();
    }
    TProjProperties& properties() { return tender->Properties(); }

    // The form is built on *tender, and members are destroyed in reverse order: declared second,
    // the form goes first, while its tender still exists.
    std::unique_ptr<TProjectData> tender;
    std::unique_ptr<TProjectPropertiesForm> form;
};

TBillsCompileData& ledgerOf(const TProjectData& tender)
{
    return TLedgerModules::Of(tender)->CompileData();
}

// A field the record does not hold counts as 0, so a misspelt field name reads as a zero amount
// instead of failing.
double figure(const TBillsRecord& record, const char* field)
{
    const TndValue* value = record.ValueByName(QLatin1String(field));
    return value ? value->AsFloat() : 0;
}

// The rows of the ledger whose figures are not what "台账计算" makes of them
// with the tender's digits: a leaf's amounts its price times its quantities
// (typed amounts stand), a parent's the sums of its rows. Empty when every
// figure is right.
QStringList figuresOffTheDigits(const TProjectData& tender)
{
    const TBillsCompileData& ledger = ledgerOf(tender);
    const RoundingDigits digits = ledger.Digits();
    const char* const amounts[] = { "OrgTotalPrice", "MisTotalPrice", "OthTotalPrice" };
    const char* const quantities[] = { "OrgQuantity", "MisQuantity", "OthQuantity" };
    QStringList off;
    for (int i = 0; i < ledger.Tree().GetCount(); ++i) {
        const auto* node = static_cast<const TBillsIDTreeNode*>(ledger.Tree().GetItem(i));
        const TBillsRecord& record = *node->GetBillsRecord();
        double expected[3] {};
        for (int k = 0; k < 3; ++k) {
            if (node->GetHasChildren()) {
                // A parent adds up the amounts its direct children hold, which are already
                // rounded. Because every node of the tree is visited, checking one level at a time
                // covers the whole depth.
                for (const TndIDTreeNode* child : node->Children())
                    expected[k] += figure(*static_cast<const TBillsIDTreeNode*>(child)->GetBillsRecord(), amounts[k]);
            } else {
                // Only a leaf with CalcType 0 has amounts derived from price and quantity. With
                // another CalcType the amount itself is the input, so the stored value is its own
                // expectation.
                expected[k] = figure(record, "CalcType") == 0 ? figure(record, "Price") * figure(record, quantities[k])
                                                              : figure(record, amounts[k]);
            }
        }
        // A leaf rounds its three amounts before adding them: with whole units 0.4 + 0.4 + 0.4
        // totals 0, where rounding the sum 1.2 would give 1. A parent adds first and is rounded
        // below. Floating-point addition depends on grouping and the comparison is exact, so
        // regrouping the terms could flip a result at a rounding edge.
        const double total = node->GetHasChildren() ? expected[2] + (expected[0] + expected[1])
                                                    : RoundTotalPrice(digits, expected[0])
                + RoundTotalPrice(digits, expected[1]) + RoundTotalPrice(digits, expected[2]);
        bool right = RoundTotalPrice(digits, total) == figure(record, "TotalPrice");
        for (int k = 0; k < 3; ++k)
            right = right && RoundTotalPrice(digits, expected[k]) == figure(record, amounts[k]);
        // Collects the row's name instead of stopping, so one failed comparison against an empty
        // list prints all the rows that are off.
        if (!right)
            off << billsRowName(node);
    }
    return off;
}

// Two bills of a generated tender priced so that whole units and cents
// round apart: 1 × 280,000.5 and 45,678.5 × 32.15, their amounts as the
// ledger holds them with whole units. Answers their IDs.
std::pair<int, int> priceTwoBills(const TProjectData& tender)
{
    // Pricing writes into the generated ledger itself, so the parents' sums change too. A caller
    // that compares figures must do it after this has run.
    TBillsCompileData& ledger = ledgerOf(tender);
    // A usable bill is a leaf with a code and CalcType 0; with another CalcType its amounts would
    // not follow the price and quantity set below.
    const auto priced = [](const TBillsIDTreeNode* n) {
        return !n->GetHasChildren() && !n->GetBillsRecord()->B_Code()->AsString().isEmpty()
            && figure(*n->GetBillsRecord(), "CalcType") == 0;
    };
    const TBillsIDTreeNode* first = firstBillsNode(ledger.Tree(), priced);
    const TBillsIDTreeNode* second
        = firstBillsNode(ledger.Tree(), [&](const TBillsIDTreeNode* n) { return n != first && priced(n); });
    // EXPECT is used because a fatal ASSERT cannot return from a function with a result. The test
    // below leaves with -1 for both IDs, which stand for no bill.
    EXPECT_TRUE(first && second);
    if (!first || !second)
        return { -1, -1 };
    // The other two quantities are set to 0, so the total comes from price times OrgQuantity alone
    // and the generated values cannot add to it.
    const auto set = [](const TBillsIDTreeNode* bill, double price, double quantity) {
        TBillsRecord& record = *bill->GetBillsRecord();
        record.Price()->SetAsFloat(price);
        record.OrgQuantity()->SetAsFloat(quantity);
        record.MisQuantity()->SetAsFloat(0);
        record.OthQuantity()->SetAsFloat(0);
    };
    set(first, 280'000.5, 1);
    set(second, 32.15, 45'678.5);
    // Derives the amounts once both bills are set. With whole units 280,000.5 becomes 280,001, and
    // 45,678.5 × 32.15 = 1,468,563.775 becomes 1,468,564.
    ledger.CalculateAll();
    return { first->ID(), second->ID() };
}

// The id must belong to a bill of this tender, since the node found is used without a test for
// null. The record is looked up anew at each call, so it also works on a tender that was closed
// and opened again.
const TBillsRecord& billOf(const TProjectData& tender, int id)
{
    return *static_cast<const TBillsIDTreeNode*>(ledgerOf(tender).Tree().FindNode(id))->GetBillsRecord();
}

// The ledger's total as the tender list takes it when the tender is saved.
double listedTotal(TProjectData& tender)
{
    return tender.GetListSummary().DealTotalPrice;
}

} // namespace

TEST(PropertiesRules, ScrollPositionsPressTheSectionInView)
{
    // Each border is tested from both sides, such as 527 and 528: the section changes exactly at
    // the second value. A position far past the last section, 5000, still answers Dates.
    const std::pair<int, Section> cases[] = {
        { 0, Section::Contract },
        { 527, Section::Contract },
        { 528, Section::Road },
        { 687, Section::Road },
        { 688, Section::Payment },
        { 815, Section::Payment },
        { 816, Section::Security },
        { 956, Section::Security },
        { 957, Section::Digits },
        { 1162, Section::Digits },
        { 1163, Section::Dates },
        { 5000, Section::Dates },
    };
    for (const auto& [position, section] : cases) {
        SCOPED_TRACE(position);
        EXPECT_EQ(SectionAtScroll(position), section);
    }
    // Scrolling to a section must press that same section's button, so the two functions have to
    // agree for each section; moving a position without its border breaks this.
    for (int i = 0; i < kPropertiesSectionCount; ++i)
        EXPECT_EQ(SectionAtScroll(SectionPosition(Section(i))), Section(i));
}

TEST(PropertiesRules, LocksFollowPeriodsAuditStatusAndTheViewedRound)
{
    struct Case {
        const char* what;
        TPropertiesState state;
        bool moneyReadOnly, digits, priceDigit, dealPayAlone, staff;
    };
    // The locks do not all close together. One period in the contractor's round keeps the money
    // open but already shuts the amount digits; a second period shuts the money as well. The price
    // digits stay open with two periods and close in audit or on a read-only period. The signers
    // run the other way: they open with the first period.
    const Case cases[] = {
        { "no period", { 0, 0, false, 0, 0 }, false, true, true, true, false },
        { "one period, contractor's round", { 1, 0, false, 0, 1 }, false, false, true, false, true },
        { "one period, submitted", { 1, -1, false, 0, 1 }, true, false, true, false, true },
        { "one period, in audit", { 1, 1, false, 1, 1 }, true, false, false, false, true },
        { "two periods", { 2, 0, false, 0, 2 }, true, false, true, false, true },
        { "read-only period", { 2, 0, true, 0, 2 }, true, false, false, false, true },
        { "history period viewed", { 2, 0, true, 2, 1 }, true, false, false, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TPropertiesLocks locks = PropertiesLocks(c.state);
        EXPECT_EQ(locks.moneyReadOnly, c.moneyReadOnly);
        EXPECT_EQ(locks.digitsEnabled, c.digits);
        EXPECT_EQ(locks.priceDigitEnabled, c.priceDigit);
        EXPECT_EQ(locks.dealPayAloneEnabled, c.dealPayAlone);
        // This lock has no column of its own: the deal-pay digits must be read-only exactly when
        // the deal-pay switch is disabled.
        EXPECT_EQ(locks.dealPayDigitReadOnly, !c.dealPayAlone);
        EXPECT_EQ(locks.staffEnabled, c.staff);
    }
}

TEST(PropertiesRules, PasswordChangeTable)
{
    using P = TPasswordChange;
    // matches is the outcome of comparing the current password with the stored one, handed in
    // ready-made, so the decision can be tested without a tender. The three texts are what stands
    // in the fields.
    struct Case {
        const char* what;
        bool matches;
        const char *current, *fresh, *confirm;
        P change;
    };
    // The rows fix which rule wins. "123" with an empty confirmation is InvalidNew, not Mismatch,
    // so the length is judged before the confirmation. An empty current password against a stored
    // one means Keep even when a new one is typed, while a right current password with nothing
    // else is a Change to no password.
    const Case cases[] = {
        { "nothing typed, no password", true, "", "", "", P::Keep },
        { "first password", true, "", "abc123", "abc123", P::Change },
        { "first password, confirm differs", true, "", "abc123", "abc124", P::Mismatch },
        { "new password too short, not confirmed", true, "", "123", "", P::InvalidNew },
        { "new password too short, confirmed", true, "", "123", "123", P::InvalidNew },
        { "right current, new one too long", true, "abc123", "abcdefghij1234567", "abcdefghij1234567", P::InvalidNew },
        { "wrong current", false, "wrong1", "abc123", "abc123", P::WrongCurrent },
        { "password kept, current left empty", false, "", "abc123", "abc123", P::Keep },
        { "right current, nothing else: cleared", true, "abc123", "", "", P::Change },
        { "right current, new one", true, "abc123", "Xyz789", "Xyz789", P::Change },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecidePasswordChange(c.matches, QString::fromLatin1(c.current), QString::fromLatin1(c.fresh),
                      QString::fromLatin1(c.confirm)),
            c.change);
    }
    // Both ends of the allowed length are covered: "abc123" has 6 characters and the other 16. In
    // the list below, "abc12" has 5 and the longest 17.
    for (const char* valid : { "abc123", "ABCDEFGHijklmn16" })
        EXPECT_TRUE(IsValidUnlockPassword(QString::fromLatin1(valid))) << valid;
    // The last entry is not ASCII, so these texts are read as UTF-8; read as Latin-1 it would turn
    // into other characters than the ones meant.
    for (const char* invalid : { "", "abc12", "ABCDEFGHijklmn167", "abc 123", "abc_123", "密码abcdef" })
        EXPECT_FALSE(IsValidUnlockPassword(QString::fromUtf8(invalid))) << invalid;
}

TEST_F(ProjectProperties, SectionButtonsScrollAndScrollingPressesTheButton)
{
    open(0);
    TProjectPropertiesForm& form = dialog();
    EXPECT_EQ(form.CurrentPage(), 0);
    EXPECT_EQ(form.ScrollPosition(), 0);
    EXPECT_TRUE(form.SectionButton(Section::Contract)->isChecked());
    saveShot(form, QStringLiteral("properties-basic"));
    // Going backward, the first click leaves the opening section and the last one has to come back
    // to it. Going forward, the first click would land where the view already stands and prove
    // nothing.
    for (int i = kPropertiesSectionCount - 1; i >= 0; --i) {
        SCOPED_TRACE(i);
        form.SectionButton(Section(i))->click();
        EXPECT_EQ(form.ScrollPosition(), SectionPosition(Section(i)));
        EXPECT_EQ(form.PressedSection(), Section(i));
        // Exactly one button may be pressed at a time, so the other buttons are checked for having
        // been released.
        for (int j = 0; j < kPropertiesSectionCount; ++j)
            EXPECT_EQ(form.SectionButton(Section(j))->isChecked(), i == j);
    }
    // Here the view moves without a button, and the pressed button has to follow: 956 is the last
    // position of Security and 957 the first of Digits.
    form.SetScrollPosition(956);
    EXPECT_EQ(form.PressedSection(), Section::Security);
    form.SetScrollPosition(957);
    EXPECT_EQ(form.PressedSection(), Section::Digits);
    form.ScrollToSection(Section::Security);
    saveShot(form, QStringLiteral("properties-basic-security"));
    form.ScrollToSection(Section::Dates);
    saveShot(form, QStringLiteral("properties-basic-dates"));
}

TEST_F(ProjectProperties, ATenderWithoutPeriodsHasEverythingOpenButTheSigners)
{
    open(0);
    TProjectPropertiesForm& form = dialog();
    EXPECT_FALSE(form.PageButton(1)->isEnabled());
    EXPECT_FALSE(form.TextField(QStringLiteral("ContractPrice"))->isReadOnly());
    EXPECT_EQ(form.TextField(QStringLiteral("ContractPrice"))->text(), QStringLiteral("12345678.5"));
    for (QSpinBox* box : { form.QuantityDigitBox(), form.TotalPriceDigitBox(), form.PriceDigitBox() })
        EXPECT_TRUE(box->isEnabled() && !box->isReadOnly());
    EXPECT_TRUE(form.DealPayAloneBox()->isEnabled());
    // The digit box follows the switch whatever its starting state; the click then tests the
    // opposite state with the same comparison.
    EXPECT_EQ(form.DealPayDigitBox()->isEnabled(), form.DealPayAloneBox()->isChecked());
    form.DealPayAloneBox()->click();
    EXPECT_EQ(form.DealPayDigitBox()->isEnabled(), form.DealPayAloneBox()->isChecked());
    EXPECT_FALSE(form.DealPayDigitBox()->isReadOnly());
    EXPECT_FALSE(form.PhasePicker()->isVisible());
}

TEST_F(ProjectProperties, NumbersShowInPlainDigitsAndSaveBackUnchanged)
{
    open(0);
    // The values are set before dialog() because the form takes them over when it loads. They are
    // chosen to tempt a short number format: 1e12 could show as 1e+12, 0.00005 as 5e-05 and
    // 1234567.89 as 1.23457e+06.
    properties().SetContractPrice(600000);
    properties().SetStartedSubsist(1e12);
    properties().SetMaterialSubsist(1234567.89);
    properties().Road().LoadLength = 0.00005;
    TProjectPropertiesForm& form = dialog();
    const std::pair<const char*, const char*> shown[] = {
        { "ContractPrice", "600000" },
        { "StartedSubsist", "1000000000000" },
        { "MaterialSubsist", "1234567.89" },
        { "LoadLength", "0.00005" },
    };
    for (const auto& [key, text] : shown)
        EXPECT_EQ(form.TextField(QLatin1String(key))->text(), QLatin1String(text)) << key;
    form.ScrollToSection(Section::Payment);
    saveShot(form, QStringLiteral("properties-payment-600000"));
    form.SaveToProject();
    // Exact comparison is intended: the save reads the numbers back from the field texts, so a
    // digit lost in the display would be lost in the tender.
    EXPECT_EQ(properties().ContractPrice(), 600000);
    EXPECT_EQ(properties().StartedSubsist(), 1e12);
    EXPECT_EQ(properties().MaterialSubsist(), 1234567.89);
    EXPECT_EQ(properties().Road().LoadLength, 0.00005);
}

TEST_F(ProjectProperties, TwoPeriodsLockTheMoneyAndTheDigits)
{
    open(2);
    ASSERT_EQ(tender->PhaseCount(), 2);
    TProjectPropertiesForm& form = dialog();
    EXPECT_TRUE(form.PageButton(1)->isEnabled());
    for (const char* key : { "ContractPrice", "StartedSubsist", "MaterialSubsist" })
        EXPECT_TRUE(form.TextField(QString::fromLatin1(key))->isReadOnly()) << key;
    EXPECT_FALSE(form.QuantityDigitBox()->isEnabled());
    EXPECT_FALSE(form.TotalPriceDigitBox()->isEnabled());
    EXPECT_FALSE(form.DealPayAloneBox()->isEnabled());
    EXPECT_TRUE(form.DealPayDigitBox()->isReadOnly());
    // The last period's audit round 2 is viewed: no price digits either.
    EXPECT_EQ(tender->GetCurrentStage(), 2);
    EXPECT_FALSE(form.PriceDigitBox()->isEnabled());

    // Typed money on locked fields stays as it was.
    form.TextField(QStringLiteral("ContractPrice"))->setText(QStringLiteral("1"));
    // Read after the text was typed and before the save. setText works on a read-only field, as
    // read-only only stops the user, so it is SaveToProject that has to leave the locked value
    // alone.
    const double before = properties().ContractPrice();
    form.SaveToProject();
    EXPECT_EQ(properties().ContractPrice(), before);
    // The locked field is passed over silently; no message tells the user about it.
    EXPECT_TRUE(ui.messages().isEmpty());
}

// The contract price, the advance and the amount digits changed in one OK:
// the start amounts and limits of the default payment items are rounded
// with the new digits, not with the old ones.
TEST_F(ProjectProperties, PaymentLimitsFollowTheDigitsSetInTheSameOk)
{
    // Zero payment items leave the list empty, which LoadDefaultsIfEmpty below needs in order to
    // fill it.
    open(0, 0);
    ASSERT_EQ(properties().TotalPriceDigit(), 0);
    // The default items a new tender gets.
    TDealPaymentData& payment = tender->FindModule<TDealPaymentModule>()->Data();
    payment.LoadDefaultsIfEmpty();
    TProjectPropertiesForm& form = dialog();
    form.TextField(QStringLiteral("ContractPrice"))->setText(QStringLiteral("283085525.49"));
    form.TextField(QStringLiteral("StartedSubsist"))->setText(QStringLiteral("28308552.55"));
    // The digits change from 0 to 2 in the same save as the two sums. If the payment formulas ran
    // before the new digits were in force, the limits would come out in whole units.
    form.TotalPriceDigitBox()->setValue(2);
    form.SaveToProject();

    ASSERT_EQ(properties().TotalPriceDigit(), 2);
    // 283,085,525.49 × 0.3 is 84,925,657.647, in cents 84,925,657.65; whole units would give
    // 84,925,658. In the same way × 0.03 is 8,492,565.7647, in cents 8,492,565.76.
    const struct {
        const char* item;
        const char* field;
        double amount;
    } cases[] = {
        { "扣回开工预付款", "StartedPrice", 84'925'657.65 }, // htj*0.3
        { "扣回开工预付款", "RangePrice", 28'308'552.55 }, // kgyfk
        { "开工预付款", "RangePrice", 28'308'552.55 }, { "质量保证金", "RangePrice", 8'492'565.76 }, // htj*0.03
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.field);
        TndDataRecord* item = payment.FindByName(QString::fromUtf8(c.item));
        ASSERT_NE(item, nullptr);
        // The tolerance only absorbs binary fractions. It is far below a cent, so an amount
        // rounded with the wrong digits still fails.
        EXPECT_NEAR(item->ValueByName(QLatin1String(c.field))->AsFloat(), c.amount, 1e-6);
    }
}

// Before period 1 the amounts go from whole units to two decimals: every
// figure the ledger derives takes the new digits at once, as "台账计算" makes
// it, the prices and quantities staying as typed. 1 × 280,000.5 is
// 280,000.50 where it was 280,001, 45,678.5 × 32.15 is 1,468,563.78 where it
// was 1,468,564, every parent is the sum of its rows in cents and the total
// the tender list takes is the ledger's; also after a save and a reopen.
TEST_F(ProjectProperties, NewAmountDigitsRecomputeEveryFigureTheLedgerDerives)
{
    open(0);
    // The first ID names the bill priced 280,000.5, the second the one priced 32.15; both are used
    // again after the tender is reopened.
    const auto [whole, cents] = priceTwoBills(*tender);
    ASSERT_EQ(billOf(*tender, whole).TotalPrice()->AsFloat(), 280'001);
    ASSERT_EQ(billOf(*tender, cents).TotalPrice()->AsFloat(), 1'468'564);
    TProjectPropertiesForm& form = dialog();
    form.TotalPriceDigitBox()->setValue(2);
    form.SaveToProject();

    // Reads through the fixture's tender at each call, so the same checks apply to the tender in
    // memory and to the one loaded from the file. The price of 280,000.5 and the quantity of
    // 45,678.5 must come through unrounded, since only amounts take the amount digits.
    const auto expectCents = [&] {
        EXPECT_EQ(properties().TotalPriceDigit(), 2);
        EXPECT_EQ(billOf(*tender, whole).TotalPrice()->AsFloat(), 280'000.5);
        EXPECT_EQ(billOf(*tender, whole).Price()->AsFloat(), 280'000.5);
        EXPECT_EQ(billOf(*tender, cents).TotalPrice()->AsFloat(), 1'468'563.78);
        EXPECT_EQ(billOf(*tender, cents).Price()->AsFloat(), 32.15);
        EXPECT_EQ(billOf(*tender, cents).OrgQuantity()->AsFloat(), 45'678.5);
        EXPECT_EQ(figuresOffTheDigits(*tender), QStringList());
        EXPECT_EQ(
            listedTotal(*tender), TLedgerModules::Of(*tender)->BillsData().GetBillsTotal(BillsAmount::TotalPrice));
    };
    expectCents();
    tender->SaveProject();
    // The old tender is released before the file is opened again. Without this line the new one
    // would be opened first, as the right side of the assignment runs before the old object is
    // destroyed.
    tender.reset();
    tender = OpenListedTender(QStringLiteral("{PROPS}"), QStringLiteral("属性标段"));
    expectCents();
}

TEST_F(ProjectProperties, SaveWritesTextsNumbersDigitsDatesAndSwitches)
{
    open(0);
    TProjectPropertiesForm& form = dialog();
    form.TextField(QStringLiteral("DealName"))->setText(QStringLiteral("某高速公路第三合同段"));
    form.TextField(QStringLiteral("SLegal_2"))->setText(QStringLiteral("王五"));
    form.TextField(QStringLiteral("StartPeg"))->setText(QStringLiteral("K10+000"));
    form.TextField(QStringLiteral("ContractPrice"))->setText(QStringLiteral("2000000"));
    form.TextField(QStringLiteral("StartedSubsist"))->setText(QStringLiteral("二十万")); // no number: 0
    form.TextField(QStringLiteral("LoadLength"))->setText(QStringLiteral("12.75"));
    // A text that is no number is stored as 0 in a whole-number field too, as the check of
    // LaneCount shows.
    form.TextField(QStringLiteral("LaneCount"))->setText(QStringLiteral("四"));
    form.LoadLevelBox()->setCurrentIndex(2);
    form.SubsistStartBox()->setValue(3);
    form.QuantityDigitBox()->setValue(4);
    form.PriceDigitBox()->setValue(3);
    form.BaselineEdit()->setDate(QDate(2026, 3, 1));
    form.DeadlineEdit()->setDate(QDate(2026, 3, 31));
    form.SwitchBox(QStringLiteral("ShowAlias"))->setChecked(true);
    form.SwitchBox(QStringLiteral("ShowBGLCode"))->setChecked(false);
    form.ReportStateTextEdit()->setText(QStringLiteral("未批复"));
    form.SaveToProject();

    TProjProperties& p = properties();
    EXPECT_EQ(p.Contract().DealName, QStringLiteral("某高速公路第三合同段"));
    EXPECT_EQ(p.Contract().SLegal_2, QStringLiteral("王五"));
    EXPECT_EQ(p.Road().StartPeg, QStringLiteral("K10+000"));
    EXPECT_EQ(p.Road().LoadLevel, 2);
    EXPECT_DOUBLE_EQ(p.Road().LoadLength, 12.75);
    EXPECT_EQ(p.Road().LaneCount, 0);
    EXPECT_DOUBLE_EQ(p.ContractPrice(), 2000000);
    EXPECT_DOUBLE_EQ(p.StartedSubsist(), 0);
    EXPECT_EQ(p.SubsistStart(), 3);
    EXPECT_EQ(p.QuantityDigit(), 4);
    EXPECT_EQ(p.PriceDigit(), 3);
    // The quantity digits have to arrive in the property and in two decimal settings,
    // ProjectDecimal and GLDecimal; a change that updates only the property would be caught here.
    EXPECT_EQ(p.DecimalManager().ProjectDecimal().Quantity().Digits(), 4);
    EXPECT_EQ(p.DecimalManager().GLDecimal().Quantity().Digits(), 4);
    EXPECT_EQ(p.DecimalManager().ProjectDecimal().Price().Digits(), 3);
    // The dates are kept as text in the form yyyy-MM-dd, so March 1 is written with leading zeros.
    EXPECT_EQ(p.Baseline(), QStringLiteral("2026-03-01"));
    EXPECT_EQ(p.Deadline(), QStringLiteral("2026-03-31"));
    EXPECT_TRUE(p.ShowAlias());
    EXPECT_FALSE(p.ShowBGLCode());
    EXPECT_EQ(p.ReportShowStateText(), QStringLiteral("未批复"));
    // A switch the test never touched must come out of the save still off.
    EXPECT_FALSE(p.ShowPriceChange());

    // The setters wrote their rows at once, the contract and road texts are
    // written with the tender: a fresh load reads them all back.
    p.SaveAll();
    p.Reload();
    EXPECT_EQ(p.Deadline(), QStringLiteral("2026-03-31"));
    EXPECT_EQ(p.QuantityDigit(), 4);
    EXPECT_FALSE(p.ShowBGLCode());

    // And the dialog shows them again.
    TProjectPropertiesForm& again = dialog();
    // The second dialog() call destroyed the first form, so from here on only the new one may be
    // used.
    EXPECT_EQ(again.TextField(QStringLiteral("LoadLength"))->text(), QStringLiteral("12.75"));
    EXPECT_EQ(again.BaselineEdit()->date(), QDate(2026, 3, 1));
    EXPECT_EQ(again.LoadLevelBox()->currentIndex(), 2);
}

TEST_F(ProjectProperties, DateHintShowsOnlyWhileTheEndLiesBeforeTheStart)
{
    open(0);
    properties().SetBaseline(QStringLiteral("2026-05-10"));
    // The stored text says "not a date" and cannot be read as one, so the field falls back to
    // today instead of staying empty.
    properties().SetDeadline(QStringLiteral("不是日期"));
    TProjectPropertiesForm& form = dialog();
    EXPECT_EQ(form.BaselineEdit()->date(), QDate(2026, 5, 10));
    EXPECT_EQ(form.DeadlineEdit()->date(), QDate::currentDate());
    form.DeadlineEdit()->setDate(QDate(2026, 5, 9));
    EXPECT_TRUE(form.DateHint()->isVisibleTo(&form));
    EXPECT_EQ(form.DateHint()->text(), QStringLiteral("当前截止日期 ＜ 起始日期，请核查"));
    // The border case: an end on the same day as the start is not before it, so the hint goes
    // away.
    form.DeadlineEdit()->setDate(QDate(2026, 5, 10));
    EXPECT_FALSE(form.DateHint()->isVisibleTo(&form));
}

TEST_F(ProjectProperties, PasswordFieldsTakeOnlyLettersAndDigitsAndShowNothing)
{
    open(0);
    TProjectPropertiesForm& form = dialog();
    QLineEdit* fresh = form.NewPasswordEdit();
    // A tender without a password has none to ask for, so the row for the current one is hidden.
    // The confirmation stays read-only until a valid new password has been entered.
    EXPECT_FALSE(form.CurrentPasswordRow()->isVisibleTo(&form));
    EXPECT_FALSE(fresh->isReadOnly());
    EXPECT_TRUE(form.ConfirmPasswordEdit()->isReadOnly());
    for (QLineEdit* edit : { form.CurrentPasswordEdit(), fresh, form.ConfirmPasswordEdit() }) {
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        EXPECT_EQ(edit->maxLength(), 16);
        EXPECT_TRUE(edit->text().isEmpty());
    }
    fresh->setFocus();
    // The keys go through the field's input filter, which drops the exclamation mark, the space
    // and the dash one by one and keeps the rest in order.
    QTest::keyClicks(fresh, QStringLiteral("ab!c 1-2"));
    EXPECT_EQ(fresh->text(), QStringLiteral("abc12"));

    // Leaving the fields: the marks and the shared hint.
    leave(fresh, QStringLiteral("abc12"));
    // Mark 1 belongs to the new password and mark 2 to the confirmation, while one hint label
    // serves all the fields. "abc12" is one character short, so the confirmation stays shut.
    EXPECT_TRUE(form.PasswordMark(1)->isVisibleTo(&form));
    EXPECT_EQ(form.PasswordHint()->text(), NewPasswordHint());
    EXPECT_TRUE(form.ConfirmPasswordEdit()->isReadOnly());
    leave(fresh, QStringLiteral("abc123"));
    EXPECT_FALSE(form.PasswordMark(1)->isVisibleTo(&form));
    EXPECT_FALSE(form.ConfirmPasswordEdit()->isReadOnly());
    leave(form.ConfirmPasswordEdit(), QStringLiteral("abc124"));
    EXPECT_TRUE(form.PasswordMark(2)->isVisibleTo(&form));
    EXPECT_EQ(form.PasswordHint()->text(), ConfirmPasswordHint());
    form.ScrollToSection(Section::Security);
    saveShot(form, QStringLiteral("properties-password-mismatch"));
    leave(form.ConfirmPasswordEdit(), QStringLiteral("abc123"));
    EXPECT_FALSE(form.PasswordMark(2)->isVisibleTo(&form));
    // With the last fault mended the shared hint must be empty again, not left with the text of an
    // earlier one.
    EXPECT_TRUE(form.PasswordHint()->text().isEmpty());
    // A faulty current password takes the hint over and also shuts the new password field,
    // although the text in that field is valid.
    leave(form.CurrentPasswordEdit(), QStringLiteral("x1"));
    EXPECT_EQ(form.PasswordHint()->text(), CurrentPasswordHint());
    EXPECT_TRUE(fresh->isReadOnly());
}

TEST_F(ProjectProperties, PasswordChangesAreStoredAsHashesAndRefusedWithTheirMessages)
{
    open(0);
    const QString stored = QStringLiteral("UnlockInfoPassword");
    struct Step {
        const char* what;
        const char *current, *fresh, *confirm;
        const char* error; // nullptr: no message
        bool passwordAfter;
        const char* accepted; // a password that unlocks afterwards
    };
    // The steps run in this order on one tender, each starting from the password the one before
    // left. "abc123" is set in the third and survives two refusals and an ignored change, becomes
    // "Xyz789" in the seventh and is removed in the last. Reordering the rows changes what they
    // test.
    const Step steps[] = {
        { "nothing typed", "", "", "", nullptr, false, nullptr },
        { "new passwords differ", "", "abc123", "abc124", "两次密码输入不一致，密码修改不成功！", false, nullptr },
        { "first password", "", "abc123", "abc123", nullptr, true, "abc123" },
        { "wrong current", "abc124", "Xyz789", "Xyz789", "原密码输入错误，密码修改不成功！", true, "abc123" },
        { "current left empty", "", "Xyz789", "Xyz789", nullptr, true, "abc123" },
        { "case counts", "ABC123", "", "", "原密码输入错误，密码修改不成功！", true, "abc123" },
        { "changed", "abc123", "Xyz789", "Xyz789", nullptr, true, "Xyz789" },
        { "cleared", "Xyz789", "", "", nullptr, false, nullptr },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Drops the messages of the step before, so the comparison below sees only what this save
        // reported.
        ui.clear();
        TProjectPropertiesForm& form = dialog();
        EXPECT_TRUE(form.CurrentPasswordEdit()->text().isEmpty());
        // The row for the current password has to appear and vanish with the stored password from
        // step to step.
        EXPECT_EQ(form.CurrentPasswordRow()->isVisibleTo(&form), properties().HasUnlockInfoPassword());
        form.CurrentPasswordEdit()->setText(QString::fromLatin1(s.current));
        form.NewPasswordEdit()->setText(QString::fromLatin1(s.fresh));
        form.ConfirmPasswordEdit()->setText(QString::fromLatin1(s.confirm));
        form.SaveToProject();
        EXPECT_EQ(ui.texts(Kind::Error), s.error ? QStringList { QString::fromUtf8(s.error) } : QStringList());
        EXPECT_EQ(properties().HasUnlockInfoPassword(), s.passwordAfter);
        if (s.accepted) {
            const QString row = properties().ReadString(stored);
            // The raw stored row may neither equal the password nor contain it, yet the check has
            // to accept the password.
            EXPECT_NE(row, QString::fromLatin1(s.accepted));
            EXPECT_FALSE(row.contains(QString::fromLatin1(s.accepted)));
            EXPECT_TRUE(properties().CheckUnlockInfoPassword(QString::fromLatin1(s.accepted)));
        }
    }
}

// OK with a password change that would be refused says why and keeps the
// dialog open, so nothing typed in it is lost; mended, OK closes it.
TEST_F(ProjectProperties, ARefusedPasswordKeepsTheDialogOpenAndSaysTheRuleItBroke)
{
    open(0);
    TProjectPropertiesForm& form = dialog();
    // A widget has keyboard focus only while its window is active, so without this wait the
    // hasFocus checks below could fail for no fault of the form.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QLineEdit* dealName = form.TextField(QStringLiteral("DealName"));
    dealName->setText(QStringLiteral("路基工程施工合同"));
    // Presses OK and expects a refusal: exactly one error with this text, the dialog still open
    // and scrolled to the password section, the cursor in the field to mend, and nothing stored.
    // The deal name stands for the other input that must survive.
    const auto refusedWith = [&](const QString& text, QLineEdit* field) {
        ui.clear();
        form.OkButton()->click();
        EXPECT_EQ(ui.texts(Kind::Error), QStringList { text });
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.PressedSection(), Section::Security);
        EXPECT_TRUE(field->hasFocus());
        EXPECT_EQ(dealName->text(), QStringLiteral("路基工程施工合同"));
        EXPECT_FALSE(properties().HasUnlockInfoPassword());
    };

    // Too short: the confirmation stays shut, yet the length is the fault.
    leave(form.NewPasswordEdit(), QStringLiteral("123"));
    // The field is read-only, so the keys change nothing and the confirmation stays empty. The
    // setText further down gets past that and makes both texts equal, and the refusal must still
    // be about the length.
    QTest::keyClicks(form.ConfirmPasswordEdit(), QStringLiteral("123"));
    refusedWith(NewPasswordHint(), form.NewPasswordEdit());
    saveShot(form, QStringLiteral("project-properties-password-refused"));
    form.ConfirmPasswordEdit()->setText(QStringLiteral("123"));
    refusedWith(NewPasswordHint(), form.NewPasswordEdit());
    // A valid password confirmed differently.
    leave(form.NewPasswordEdit(), QStringLiteral("abc123"));
    leave(form.ConfirmPasswordEdit(), QStringLiteral("abc124"));
    refusedWith(PasswordMismatchText(), form.ConfirmPasswordEdit());

    leave(form.ConfirmPasswordEdit(), QStringLiteral("abc123"));
    // Clears the last refusal, so an empty error list really means that this OK raised none.
    ui.clear();
    form.OkButton()->click();
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    form.SaveToProject();
    EXPECT_TRUE(properties().CheckUnlockInfoPassword(QStringLiteral("abc123")));
    EXPECT_EQ(properties().Contract().DealName, QStringLiteral("路基工程施工合同"));
}

TEST_F(ProjectProperties, DisplaySwitchesEnableTheirTextFields)
{
    open(0);
    TProjectPropertiesForm& form = dialog();
    form.ShowPage(2);
    QCheckBox* shading = form.SwitchBox(QStringLiteral("ShowReportShading"));
    QCheckBox* state = form.SwitchBox(QStringLiteral("ReportShowState"));
    QCheckBox* withoutReply = form.SwitchBox(QStringLiteral("ReportShowStateWithoutReply"));
    EXPECT_FALSE(shading->isChecked());
    EXPECT_FALSE(form.ReportShadingEdit()->isEnabled());
    EXPECT_TRUE(state->isChecked());
    EXPECT_EQ(form.ReportStateTextEdit()->text(), QStringLiteral("标段未批复"));
    EXPECT_TRUE(form.SwitchBox(QStringLiteral("ShowBGLCode"))->isChecked());
    EXPECT_TRUE(form.SwitchBox(QStringLiteral("ShowOverRange"))->isChecked());
    saveShot(form, QStringLiteral("properties-display"));
    shading->click();
    EXPECT_TRUE(form.ReportShadingEdit()->isEnabled());
    state->click();
    EXPECT_FALSE(form.ReportStateTextEdit()->isEnabled());
    EXPECT_FALSE(withoutReply->isEnabled());
    // Unchecks the disabled box from code, which Qt allows. Turning the state switch on again must
    // then enable the box and also check it, rather than bring back what it held.
    withoutReply->setChecked(false);
    state->click();
    EXPECT_TRUE(withoutReply->isEnabled());
    EXPECT_TRUE(withoutReply->isChecked());
}

TEST_F(ProjectProperties, SignersPageShowsEachRoundAndGuardsLockedRows)
{
    open(2);
    TStaffData& staff = tender->StaffData();
    // The signer rows may not exist yet in the opened tender; they are added for both periods,
    // because Locate below needs them.
    if (staff.cdsStaff().IsEmpty()) {
        staff.AddPhaseRows(1);
        staff.AddPhaseRows(2);
    }
    TRecordSet& rows = staff.cdsStaff();
    // Locate moves the cursor to the row, and Edit, the field writes and Post then act on that
    // row. A failed Locate would let the edit hit another row, hence the ASSERT.
    ASSERT_TRUE(rows.Locate(QStringLiteral("PhaseID;StageID"), QVariantList { 2, 0 }));
    rows.Edit();
    rows.FieldByName(QStringLiteral("Company")).SetAsString(QStringLiteral("某路桥公司"));
    rows.FieldByName(QStringLiteral("Locked")).SetAsVariant(true);
    rows.Post();
    ASSERT_TRUE(rows.Locate(QStringLiteral("PhaseID;StageID"), QVariantList { 2, 1 }));
    rows.Edit();
    rows.FieldByName(QStringLiteral("Enable")).SetAsVariant(true);
    rows.Post();
    staff.FilterByPhase(2);

    TProjectPropertiesForm& form = dialog();
    form.PageButton(1)->click();
    EXPECT_EQ(form.CurrentPage(), 1);
    EXPECT_TRUE(form.PhasePicker()->isVisible());
    EXPECT_EQ(form.PhasePicker()->Items(), (QStringList { QStringLiteral("第 1 期"), QStringLiteral("第 2 期") }));
    // The picker opens on the last period: index 1 is period 2, the one the rows were filtered to.
    EXPECT_EQ(form.PhasePicker()->ItemIndex(), 1);
    TStaffGrid& grid = *form.StaffGrid();
    TKXGrid& cells = *grid.Grid();
    ASSERT_EQ(cells.RowCount(), 11);
    // The first signer row is grid row 1, so a round stands one row below its StageID: StageID 0,
    // the original report, is row 1, and StageID 2 is row 3.
    EXPECT_EQ(cells.GetDisplayTextAt(TStaffGrid::colStage, 1), QStringLiteral("原报"));
    EXPECT_EQ(cells.GetDisplayTextAt(TStaffGrid::colStage, 3), QStringLiteral("2审"));
    EXPECT_EQ(cells.GetDisplayTextAt(TStaffGrid::colCompany, 1), QStringLiteral("某路桥公司"));
    // The period column exists but has width 0, so it is not seen.
    EXPECT_EQ(cells.GetColWidths(TStaffGrid::colPhase), 0);
    // Row 1 locked, row 2 open, row 3 not in use.
    EXPECT_FALSE(grid.CanEditCell(TStaffGrid::colCompany, 1));
    EXPECT_TRUE(grid.CanEditCell(TStaffGrid::colCompany, 2));
    // The round's name cannot be edited even in a row that is open for its other columns.
    EXPECT_FALSE(grid.CanEditCell(TStaffGrid::colStage, 2));
    EXPECT_FALSE(grid.CanEditCell(TStaffGrid::colName, 3));
    // Colors tell the two reasons apart: a locked row gets grey text, a row not in use a grey
    // background, and an open row keeps the palette's colors.
    EXPECT_EQ(grid.RowText(1), QColor(0xA9, 0xA9, 0xA9));
    EXPECT_EQ(grid.RowText(2), grid.palette().color(QPalette::Text));
    EXPECT_EQ(grid.RowBackground(3), QColor(0xDC, 0xDC, 0xDC));
    EXPECT_EQ(grid.RowBackground(2), grid.palette().color(QPalette::Base));
    saveShot(form, QStringLiteral("properties-signers"));

    // An edited cell reaches its record.
    cells.Cells(TStaffGrid::colName, 2)->SetText(QStringLiteral("李四"));
    // Moves the cursor to the edited signer first, since FieldByName reads the current row.
    ASSERT_TRUE(rows.Locate(QStringLiteral("PhaseID;StageID"), QVariantList { 2, 1 }));
    EXPECT_EQ(rows.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("李四"));

    // Choosing a period filters the signers to it.
    QString chosen = QStringLiteral("第 1 期");
    form.PhasePicker()->OnSelectItem(0, chosen);
    EXPECT_EQ(staff.cdsStaffView().Filter(), QStringLiteral("PhaseID = 1"));
    // The company was entered only for period 2, so an empty cell shows that the grid now displays
    // period 1.
    EXPECT_EQ(cells.GetDisplayTextAt(TStaffGrid::colCompany, 1), QString());
}

namespace
{

// The main window with a generated tender of the list, before period 1.
class DigitsInWindow : public MainWindowUiTest
{
protected:
    // The order matters: the list entry comes first because its record supplies the file name, the
    // tender is written to that path, and only then can the window open it. No periods are asked
    // for, which leaves the amount digits open to change.
    DigitsInWindow()
    {
        showMainWindow(1200, 700);
        listed = addTender(QStringLiteral("一标段"), folder);
        record = recordOf(listed);
        TenderSpec spec;
        spec.bills = 300;
        spec.seed = 25;
        writeTenderFile(GetProjectsPath() + record.FileName, spec);
        openLedger();
    }
    // Also called again after the tender was closed. It is a function without a result because a
    // fatal ASSERT needs one; it returns from here only and does not stop the test that called it.
    void openLedger()
    {
        window->OpenProject(record);
        ASSERT_NE(window->GetActiveProjectFrame(), nullptr);
        area().SideBarClick(TProjectFrame::vBillsCompile);
    }
    // Asks the window for the active frame each time: after closing there is none, and a pointer
    // kept from the first opening would not be the one to use after the second.
    TProjectFrame& area() const { return *window->GetActiveProjectFrame(); }
    TProjectData& tender() const { return area().Tender(); }
    // The amount of a bill as the ledger page shows it.
    QString shownAmount(int id) const
    {
        TBillsCompileFrame& frame = *area().BillsCompileFrame();
        // The grid's column is one more than the adapter's visible index, and its row is the
        // node's position plus the fixed rows at the top. Both are worked out at each call, so the
        // text read belongs to the bill wherever it stands.
        const int col = frame.Adapter()->VisibleIndexOfField(QStringLiteral("TotalPrice")) + 1;
        const TndIDTreeNode* node = ledgerOf(tender()).Tree().FindNode(id);
        return frame.Grid()->GetDisplayTextAt(col, node->FlatIndex() + frame.Grid()->FixedRowCount());
    }

    TndIDTreeNode* listed = nullptr;
    // Taken once in the constructor and used for both openings, so both refer to the same list
    // entry.
    TTenderListRecord record;
};

} // namespace

// 项目属性 from the main window's command, 金额 set to two decimals and OK:
// the ledger page shows every amount in cents at once, its rows adding up,
// and the tender list shows the ledger's total once the tender is saved,
// also after it is closed and opened again.
TEST_F(DigitsInWindow, AmountDigitsSetInTheDialogReachTheLedgerPageAndTheTenderList)
{
    const auto [whole, cents] = priceTwoBills(tender());
    ASSERT_EQ(shownAmount(whole), QStringLiteral("280001"));
    bool answered = false;
    // The trigger below does not return while the dialog is open, so its answers are queued first
    // and run inside the dialog's event loop. answered turns true only if the dialog was found,
    // and the test checks it afterwards.
    QTimer::singleShot(0, [&answered] {
        auto* form = dynamic_cast<TProjectPropertiesForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->ScrollToSection(TPropertiesSection::Digits);
        form->TotalPriceDigitBox()->setFocus();
        // Selecting the old digit makes the typed 2 replace it instead of standing beside it.
        form->TotalPriceDigitBox()->selectAll();
        QTest::keyClicks(form->TotalPriceDigitBox(), QStringLiteral("2"));
        answered = true;
        form->OkButton()->click();
    });
    window->Action(TCommandId::ProjectProperties)->trigger();
    ASSERT_TRUE(answered);

    const auto expectCents = [&] {
        // The page shows no trailing zero: the amount in cents, 280,000.50, reads 280000.5, where
        // it was rounded up to 280001 before.
        EXPECT_EQ(shownAmount(whole), QStringLiteral("280000.5"));
        EXPECT_EQ(shownAmount(cents), QStringLiteral("1468563.78"));
        EXPECT_EQ(figuresOffTheDigits(tender()), QStringList());
    };
    expectCents();
    saveShot(*window, QStringLiteral("ledger-amounts-in-cents"));
    window->Action(TCommandId::SaveProject)->trigger();
    // Read after the save and kept in a variable, because the tender is closed below and the list
    // must still show the same total after the reopening.
    const double total = TLedgerModules::Of(tender())->BillsData().GetBillsTotal(BillsAmount::TotalPrice);
    EXPECT_EQ(list().GetRow(listed->ID())->DealTotalPrice, total);

    window->Action(TCommandId::CloseProject)->trigger();
    ASSERT_EQ(window->GetActiveProjectFrame(), nullptr);
    openLedger();
    expectCents();
    EXPECT_EQ(list().GetRow(listed->ID())->DealTotalPrice, total);
}
