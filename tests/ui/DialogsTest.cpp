/*
 * Drives the small dialogs one at a time, without the main window: a test builds a dialog, fills
 * it through its edits and buttons, and reads the outcome from its visibility, result and
 * accessors. Refused input leaves a dialog open, accepted input closes it, and most tests run a
 * table of such cases with a new dialog for each row. The options dialog is instead checked as a
 * round trip, from LoadOptions through clicks to StoreOptions. The tests share no state and can
 * run in any order.
 */
#include "project/options/TConfigInfo.h"
#include "tests/support/Shots.h"
#include "ui/common/ProductInfo.h"
#include "ui/dialogs/TAboutForm.h"
#include "ui/dialogs/TNewProjectForm.h"
#include "ui/dialogs/TOptionForm.h"
#include "ui/dialogs/TPasswordInputForm.h"
#include "ui/dialogs/TrmfImportForm.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// The children of the checked node: "一标段" has ID 7, "二标段" ID 8.
int lookUp(const QString& name)
{
    if (name == QStringLiteral("一标段"))
        return 7;
    if (name == QStringLiteral("二标段"))
        return 8;
    // -1 says that no child has the name. A name is free when this is returned or when the ID
    // found is the node's own: "一标段" gives 7, which is accepted for ownID 7 and refused for ownID
    // -1, a new node.
    return -1;
}

} // namespace

TEST(TNewProjectForm, AcceptsOnlyFreeLegalNames)
{
    struct Case {
        const char* name;
        int ownID;
        bool accepted;
        QString tip;
    };
    const Case cases[] = {
        { "三标段", -1, true, QString() },
        { "一标段", -1, false, DuplicateNameTip() },
        { "一标段", 7, true, QString() }, // renaming a node to its own name
        { "二标段", 7, false, DuplicateNameTip() },
        { "一标段 ", -1, true, QString() }, // compared exactly as typed
        { "", -1, false, BlankNameTip() },
        { "   ", -1, false, BlankNameTip() },
        { "K1/K2", -1, false, IllegalNameTip() },
        { "a:b", -1, false, IllegalNameTip() },
        { "标段\"一\"", -1, false, IllegalNameTip() },
        { "..", -1, false, IllegalNameTip() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TNewProjectForm dialog(QStringLiteral("新建"), QString(), &lookUp, c.ownID);
        dialog.SetName(QString::fromUtf8(c.name));
        dialog.show();
        // A refused name must leave the dialog open with its tip, so the click itself does not
        // close it.
        dialog.OkButton()->click();
        EXPECT_EQ(dialog.isVisible(), !c.accepted);
        // The result of a dialog still open is 0, the same as Rejected, so only the visibility
        // checked above tells a refusal from a cancel.
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(dialog.Tip(), c.tip);
    }
}

TEST(TNewProjectForm, ATakenStartNameShowsTheTipAtOnceAndCancelAlwaysCloses)
{
    TNewProjectForm dialog(QStringLiteral("导入"), QStringLiteral("二标段"), &lookUp, -1);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("导入"));
    // Checked before the dialog is shown and before OK is clicked: the start name is looked up
    // during construction.
    EXPECT_EQ(dialog.Tip(), DuplicateNameTip());
    dialog.show();
    saveShot(dialog, QStringLiteral("name-dialog-taken"));
    dialog.OkButton()->click();
    EXPECT_TRUE(dialog.isVisible());
    dialog.CancelButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // The name is what the edit held.
    EXPECT_EQ(dialog.Name(), QStringLiteral("二标段"));
}

TEST(TOptionForm, LoadsAndStoresTheOptions)
{
    // The values set here are partly changed by the clicks below and partly left alone, so that
    // the stored set shows both kinds.
    TConfigValues values;
    values.AutoSave = false;
    values.AutoSaveInterval = 30;
    values.OverRangeType = 2;
    values.OverRangePercent = 80;
    values.ExcelWithMis = true;
    values.GatherZJJLSelect = 1;
    TOptionForm dialog;
    dialog.LoadOptions(values);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("选项"));
    EXPECT_EQ(dialog.Pages()->currentIndex(), 1); // opens on "高级"
    EXPECT_FALSE(dialog.AutoSaveBox()->isChecked());
    EXPECT_FALSE(dialog.IntervalBox()->isEnabled());
    EXPECT_FALSE(dialog.MinutesLabel()->isEnabled());
    // The interval is loaded even though automatic saving is off and its box is disabled.
    EXPECT_EQ(dialog.IntervalBox()->currentText(), QStringLiteral("30"));
    EXPECT_TRUE(dialog.OverRangeButton(2)->isChecked());
    EXPECT_EQ(dialog.PercentEdit()->text(), QStringLiteral("80"));

    // The click turns automatic saving on, and the interval's controls are enabled with it.
    dialog.AutoSaveBox()->click();
    EXPECT_TRUE(dialog.IntervalBox()->isEnabled());
    EXPECT_TRUE(dialog.IntervalLabel()->isEnabled());
    dialog.OverRangeButton(1)->click();
    dialog.GatherZJJLSelect()->button(2)->click();
    dialog.ExcelWithMisBox()->click();
    // Starts from a fresh set of values, so the 30 and 80 expected below must come from the
    // dialog, which has kept them since loading.
    TConfigValues stored;
    dialog.StoreOptions(stored);
    EXPECT_TRUE(stored.AutoSave);
    EXPECT_EQ(stored.AutoSaveInterval, 30);
    EXPECT_EQ(stored.OverRangeType, 1);
    EXPECT_EQ(stored.OverRangePercent, 80);
    EXPECT_FALSE(stored.ExcelWithMis);
    EXPECT_EQ(stored.GatherZJJLSelect, 2);

    dialog.Pages()->setCurrentIndex(0);
    // isVisible is true only when the parents are shown as well, so the hint panel can be checked
    // only after this.
    dialog.show();
    saveShot(dialog, QStringLiteral("options-general"));
    dialog.Pages()->setCurrentIndex(1);
    dialog.HelpButton()->click();
    EXPECT_TRUE(dialog.HintPanel()->isVisible());
    saveShot(dialog, QStringLiteral("options-advanced-hint"));
    dialog.HelpButton()->click();
    EXPECT_FALSE(dialog.HintPanel()->isVisible());
}

TEST(TOptionForm, ClampsThePercentAndTheInterval)
{
    struct PercentCase {
        const char* typed;
        const char* kept;
    };
    // The percent is kept between 50 and 100: 3 rises to 50, 150 falls to 100 and 77 stays. Empty
    // text counts as the lower bound.
    const PercentCase percents[] = {
        { "3", "50" },
        { "150", "100" },
        { "", "50" },
        { "50", "50" },
        { "77", "77" },
        { "100", "100" },
    };
    for (const PercentCase& c : percents) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(TOptionForm::ClampPercentText(QString::fromLatin1(c.typed)), QString::fromLatin1(c.kept));
    }
    struct IntervalCase {
        const char* typed;
        int minutes;
    };
    // Text that is no number gives 15 minutes, while a number out of range goes to the nearer
    // bound, 1 or 1440 (one day): -3 gives 1 and 100000 gives 1440.
    const IntervalCase intervals[] = {
        { "abc", 15 },
        { "", 15 },
        { "5", 5 },
        { "120", 120 },
        { "0", 1 },
        { "-3", 1 },
        { "1440", 1440 },
        { "100000", 1440 },
    };
    for (const IntervalCase& c : intervals) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(TOptionForm::IntervalFromText(QString::fromLatin1(c.typed)), c.minutes);
    }

    // The edit takes digits only and is clamped when it is left.
    TOptionForm dialog;
    dialog.LoadOptions(TConfigValues());
    dialog.Pages()->setCurrentIndex(0);
    dialog.show();
    // A widget gets the keyboard focus only in the active window.
    QApplication::setActiveWindow(&dialog);
    QLineEdit* edit = dialog.PercentEdit();
    edit->setFocus();
    edit->clear();
    // The letters are dropped and 150 stands, above the upper bound: the range is not applied
    // while typing, since the first digits of a valid number may be too small. Return then brings
    // it to 100.
    QTest::keyClicks(edit, QStringLiteral("1a5x0"));
    EXPECT_EQ(edit->text(), QStringLiteral("150"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->text(), QStringLiteral("100"));
    // This text is never confirmed with a key, so StoreOptions itself has to turn it into 15.
    dialog.IntervalBox()->setEditText(QStringLiteral("abc"));
    TConfigValues stored;
    dialog.StoreOptions(stored);
    EXPECT_EQ(stored.AutoSaveInterval, 15);
    EXPECT_EQ(stored.OverRangePercent, 100);
}

TEST(TPasswordInputForm, ClosesOnlyWithAValidPassword)
{
    struct Case {
        const char* typed;
        bool accepted;
    };
    // An empty password is accepted; otherwise the length decides. 3 characters are too few, 6 and
    // 16 are accepted and 17 are too many. The cases do not fix the exact lower limit.
    const Case cases[] = {
        { "abc", false }, { "", true }, { "abc123", true }, { "abcdefghijklmnop", true }, // 16
        { "abcdefghijklmnopq", false }, // 17
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TPasswordInputForm dialog;
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        dialog.Edit()->setFocus();
        // All 17 characters of the last case have to reach the edit. If it cut them at 16, the
        // password would be accepted.
        QTest::keyClicks(dialog.Edit(), QString::fromLatin1(c.typed));
        QTest::keyClick(dialog.Edit(), Qt::Key_Return);
        EXPECT_EQ(dialog.isVisible(), !c.accepted);
        EXPECT_EQ(dialog.WarningShown(), !c.accepted);
        if (c.accepted) {
            EXPECT_EQ(dialog.Password(), QString::fromLatin1(c.typed));
        }
    }
    // Only letters and digits are taken.
    TPasswordInputForm dialog;
    // Keys are sent straight to the edit, so this dialog need not be shown. "!", "-" and the space
    // are dropped, and the characters after them are still taken.
    QTest::keyClicks(dialog.Edit(), QStringLiteral("ab!c-1 2"));
    EXPECT_EQ(dialog.Password(), QStringLiteral("abc12"));
}

TEST(TrmfImportForm, TakesTwoWholeNumbersOfZeroOrMore)
{
    struct Case {
        const char* phase;
        const char* stage;
        bool accepted;
    };
    // Both numbers are needed: a word, an empty edit or a negative number in either refuses the
    // pair. The stage may be 0.
    const Case cases[] = {
        { "2", "0", true },
        { "1", "原报", false },
        { "", "0", false },
        { "-1", "1", false },
        { "3", "2", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        TrmfImportForm dialog;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("请输入要导入的期数和角色"));
        // setText bypasses any filter on typed keys, so accept must check the text itself.
        dialog.PhaseEdit()->setText(QString::fromUtf8(c.phase));
        dialog.StageEdit()->setText(QString::fromUtf8(c.stage));
        dialog.show();
        dialog.accept();
        EXPECT_EQ(dialog.isVisible(), !c.accepted);
    }
}

TEST(TAboutForm, ShowsTheTitleAndTheVersion)
{
    TAboutForm box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("关于"));
    EXPECT_EQ(box.SoftName(), product::Title());
    // Only the four parts are checked, not their values, so a new version number does not break
    // the test.
    EXPECT_EQ(box.Version().split(QLatin1Char('.')).size(), 4);
    box.show();
    saveShot(box, QStringLiteral("about-box"));
}
