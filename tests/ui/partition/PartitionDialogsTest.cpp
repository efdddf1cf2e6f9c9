/*
 * Drives the length, amount and trial dialogs directly, without the main window, and checks which
 * input Confirm accepts and what each dialog holds afterwards. Messages go to a
 * ScriptedInteraction, created before the dialog, and are compared as whole lists by kind, so an
 * extra message fails a test as surely as a missing one. The length dialog is checked both through
 * its accessors and through its grid. The last test checks the amount formatter on its own.
 */
#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TkxCell.h"
#include "gather/partition/TtpAmountText.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/Shots.h"
#include "ui/partition/TTrialPegInputForm.h"
#include "ui/partition/TtpPegPartSettingForm.h"
#include "ui/partition/TtpPricePartSettingForm.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

using Kind = IUserInteraction::Kind;

// The start and end texts of every tender row of the length dialog.
QStringList rows(const TtpPegPartSettingForm& form)
{
    QStringList texts;
    // Tender rows count from 1, as row 0 of the grid is its heading.
    for (int row = 1; row <= form.Count(); ++row)
        texts << form.StartOf(row) + QLatin1Char('~') + form.EndOf(row);
    return texts;
}

TEST(LengthDialog, OpensWithTheRangesAndTheirEnds)
{
    TtpPegPartSettingForm form({ "K0+000~K5+000", "K5+000~K9+000", "K9+000~K12+500" });
    EXPECT_EQ(form.CountEdit()->text(), QStringLiteral("3"));
    EXPECT_EQ(rows(form), QStringList({ "K0+000~K5+000", "K5+000~K9+000", "K9+000~K12+500" }));
    // Three tenders need two typed ends, since the last one closes at the road's end.
    EXPECT_EQ(form.Hint(), QStringLiteral("请输入K0+000~K12+500之间的前2个标段的终点桩号："));
    // Starts and the road's end are grey; the ends to type have the window colour.
    TKXGrid& grid = *form.Grid();
    // Cells takes the column first: column 1 holds the starts, column 2 the ends, so (2, 3) is the
    // end of the last tender.
    EXPECT_EQ(grid.Cells(1, 2)->GetColor(), TtpPegPartSettingForm::kReadOnlyColor);
    EXPECT_EQ(grid.Cells(2, 3)->GetColor(), TtpPegPartSettingForm::kReadOnlyColor);
    EXPECT_NE(grid.Cells(2, 1)->GetColor(), TtpPegPartSettingForm::kReadOnlyColor);
}

TEST(LengthDialog, ACountAbove30WarnsAndKeepsTheGrid)
{
    ScriptedInteraction ui;
    TtpPegPartSettingForm form({ "K0+000~K5+000", "K5+000~K12+500" });
    // Pasted in one go.
    form.CountEdit()->setText(QStringLiteral("31"));
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList({ "最多仅支持划分为30个标段。" }));
    EXPECT_EQ(form.Count(), 2);
    EXPECT_EQ(rows(form), QStringList({ "K0+000~K5+000", "K5+000~K12+500" }));
    // Two tenders and the heading row make 3, so the refused 31 added no rows.
    EXPECT_EQ(form.Grid()->RowCount(), 3);
    // 30 is allowed.
    EXPECT_TRUE(form.SetCount(30));
    EXPECT_EQ(form.Grid()->RowCount(), 31);
}

TEST(LengthDialog, ATypedEndStartsTheNextTender)
{
    ScriptedInteraction ui;
    TtpPegPartSettingForm form({ "K0+000~K12+500" });
    EXPECT_EQ(form.Hint(), QStringLiteral("仅划分为1个标段"));
    // Selecting first lets the typed 3 replace the count already shown instead of joining it,
    // which would give a number such as 13.
    form.CountEdit()->selectAll();
    QTest::keyClicks(form.CountEdit(), QStringLiteral("3"));
    EXPECT_EQ(form.Hint(), QStringLiteral("请输入K0+000~K12+500之间的前2个标段的终点桩号："));
    // Only the ends of the first two rows can be typed.
    TKXGrid& grid = *form.Grid();
    EXPECT_TRUE(grid.DoCellCanEdit({ 2, 1 }));
    EXPECT_FALSE(grid.DoCellCanEdit({ 1, 2 }));
    EXPECT_FALSE(grid.DoCellCanEdit({ 2, 3 }));
    grid.Cells(2, 1)->SetText(QStringLiteral("K5+000"));
    // The test raises the change notification itself, as no editor is open to do it; the start of
    // row 2 is expected to follow from it.
    grid.DoCellTextChanged(grid.Cells(2, 1));
    EXPECT_EQ(form.StartOf(2), QStringLiteral("K5+000"));

    // A row without its end is refused.
    EXPECT_FALSE(form.Confirm());
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList({ "请填写需要的桩号信息。" }));
    // With K9+200 in row 2 the third tender runs from there to K12+500, the road's end, which
    // stays as given.
    form.SetEnd(2, QStringLiteral("K9+200"));
    saveShot(form, QStringLiteral("partition-length-dialog"));
    ASSERT_TRUE(form.Confirm());
    EXPECT_EQ(form.Ranges(), QStringList({ "K0+000~K5+000", "K5+000~K9+200", "K9+200~K12+500" }));
}

TEST(AmountDialog, RefusesNoTargetAndNoLength)
{
    ScriptedInteraction ui;
    TPricePartInfo info;
    TtpPricePartSettingForm form(info);
    EXPECT_TRUE(form.TargetEdit()->text().isEmpty());
    EXPECT_TRUE(form.FormattedTarget().isEmpty());
    EXPECT_FALSE(form.Confirm());
    QTest::keyClicks(form.TargetEdit(), QStringLiteral("12345678.5"));
    EXPECT_EQ(form.FormattedTarget(), QStringLiteral("12,345,678.5"));
    // Zero can be entered as the length and is left for Confirm to refuse, while a step of 0 is
    // raised to 10 on entry.
    form.MinLengthEdit()->setValue(0);
    EXPECT_FALSE(form.Confirm());
    EXPECT_EQ(ui.texts(Kind::Info), QStringList({ "单标段目标金额应大于0。", "单标段最短长度应大于0。" }));
    // The step never goes below 10 m.
    form.StepEdit()->setValue(0);
    EXPECT_EQ(form.StepEdit()->value(), 10);
    form.MinLengthEdit()->setValue(3);
    ASSERT_TRUE(form.Confirm());
    EXPECT_EQ(form.Info().TargetAmount, 12345678.5);
    EXPECT_EQ(form.Info().MinLengthKm, 3);
    EXPECT_EQ(form.Info().StepMetres, 10);
}

TEST(AmountDialog, OffersTheTargetItWasGivenInPlainDigits)
{
    ScriptedInteraction ui;
    // Qt's default number text keeps six significant digits and would turn 1234567.89 into
    // 1.23457e+06 and 1e12 into 1e+12.
    for (const double target : { 1234567.89, 600000.0, 1e12 }) {
        SCOPED_TRACE(target);
        TPricePartInfo info;
        info.TargetAmount = target;
        TtpPricePartSettingForm form(info);
        const QString shown = form.TargetEdit()->text();
        EXPECT_FALSE(shown.contains(QLatin1Char('e'), Qt::CaseInsensitive)) << shown.toStdString();
        EXPECT_EQ(shown.toDouble(), target);
        // A final zero is wrong only behind a decimal point: 600000 has to keep its zeros.
        EXPECT_FALSE(shown.endsWith(QLatin1Char('0')) && shown.contains(QLatin1Char('.'))) << shown.toStdString();
    }
}

TEST(TrialDialog, NeedsAChainage)
{
    ScriptedInteraction ui;
    TTrialPegInputForm form;
    EXPECT_FALSE(form.Confirm());
    form.SetPegText(QStringLiteral("路基"));
    EXPECT_FALSE(form.Confirm());
    // An empty text gives an Info, a text without a chainage a Warning; a single chainage such as
    // K1+500 is then enough.
    EXPECT_EQ(ui.texts(Kind::Info), QStringList({ "请输入起点桩号。" }));
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList({ "请按格式“K###+###~K###+###”输入桩号" }));
    form.SetPegText(QStringLiteral("K1+500"));
    EXPECT_TRUE(form.Confirm());
}

TEST(AmountText, GroupsThousandsAndDropsTrailingZeros)
{
    // Amounts are rounded to two decimals before zeros are dropped: 1234567.891 gives .89,
    // 1234567.5 loses the zero of .50, and 0.004 becomes plain 0.
    const struct {
        double amount;
        const char* text;
    } cases[] = { { 0, "0" }, { 999, "999" }, { 1000, "1,000" }, { 1234567.891, "1,234,567.89" },
        { 1234567.5, "1,234,567.5" }, { -2500.05, "-2,500.05" }, { 0.004, "0" } };
    for (const auto& c : cases)
        EXPECT_EQ(FormatAmountText(c.amount), QString::fromUtf8(c.text)) << c.amount;
}

} // namespace
