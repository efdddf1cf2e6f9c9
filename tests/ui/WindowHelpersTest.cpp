/*
 * Checks the helpers that windows share: docking frames, binding buttons to actions, fitting
 * texts, translating file filters and running commands. Most tests call a helper directly and look
 * at the widget or string it leaves. The RunCommand tests also create a ScriptedInteraction first,
 * which records the messages a command shows, and they nest commands to see which are let through
 * while another is running.
 */
#include "ui/common/WindowHelpers.h"
#include "platform/QmError.h"
#include "project/util/FilePickers.h"
#include "tests/support/ScriptedInteraction.h"
#include "ui/common/BusyGuard.h"
#include "ui/common/TWindowInteraction.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using Kind = IUserInteraction::Kind;

TEST(DockFrame, MovesTheFrameToItsNewParentAndFillsIt)
{
    QWidget first;
    QWidget second;
    second.resize(300, 200);
    // Created on the heap because its parent owns it; after docking, second deletes it.
    auto* frame = new QLabel(QStringLiteral("frame"), &first);
    DockFrame(frame, &second, TAlign::alClient);
    EXPECT_EQ(frame->parentWidget(), &second);
    EXPECT_TRUE(first.findChildren<QLabel*>().isEmpty());
    second.show();
    // Compared only after show(), so nothing is claimed about the frame's size inside a parent
    // that is still hidden.
    EXPECT_EQ(frame->size(), second.size());
    DockFrame(nullptr, &second, TAlign::alClient); // nothing for no frame
    EXPECT_EQ(frame->parentWidget(), &second);
}

TEST(BindBarButtonAction, TheButtonFollowsTheActionBoundLast)
{
    QObject owner;
    auto* button = new QAction(QStringLiteral("新建文件夹"), &owner);
    auto* first = new QAction(QStringLiteral("新建"), &owner);
    auto* second = new QAction(QStringLiteral("打开项目"), &owner);
    int firstRuns = 0;
    int secondRuns = 0;
    QObject::connect(first, &QAction::triggered, [&] { ++firstRuns; });
    QObject::connect(second, &QAction::triggered, [&] { ++secondRuns; });

    BindBarButtonAction(first, button);
    EXPECT_EQ(button->text(), QStringLiteral("新建"));
    // Changed after the binding, so the button has to follow later changes and not just copy the
    // state once.
    first->setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    button->trigger(); // a disabled action does not run
    EXPECT_EQ(firstRuns, 0);

    // first is still disabled here, so an enabled button shows that its state now comes from
    // second alone.
    BindBarButtonAction(second, button);
    EXPECT_EQ(button->text(), QStringLiteral("打开项目"));
    EXPECT_TRUE(button->isEnabled());
    second->setVisible(false);
    EXPECT_FALSE(button->isVisible());
    second->setVisible(true);
    button->trigger();
    EXPECT_EQ(secondRuns, 1);
    EXPECT_EQ(firstRuns, 0);
    // The earlier binding must be cut off: a change to first may no longer reach the button.
    first->setText(QStringLiteral("changed"));
    EXPECT_EQ(button->text(), QStringLiteral("打开项目"));
    BindBarButtonAction(second, nullptr); // nothing for no button
}

TEST(WrapTextToWidth, WrapsAtTheWidthAndJoinsTheLinesWithLfCr)
{
    // A text of blanks alone comes back empty, not as a blank line.
    EXPECT_EQ(WrapTextToWidth(QStringLiteral("   "), 100), QString());
    EXPECT_EQ(WrapTextToWidth(QStringLiteral("短"), 200), QStringLiteral("短"));
    const QString longText = QStringLiteral("路基土石方工程开挖与填筑以及排水防护工程");
    // The separator is LF then CR, the reverse of the usual CR LF, so splitting at "\r\n" would
    // find a single line.
    const QStringList lines = WrapTextToWidth(longText, 60).split(QStringLiteral("\n\r"));
    EXPECT_GT(lines.size(), 1);
    // Joined without a separator, the lines give the text back, so wrapping neither drops nor adds
    // a character.
    EXPECT_EQ(lines.join(QString()), longText);
}

TEST(EllipsizeText, KeepsAFittingTextAndCutsALongOneAfterItsFirstLine)
{
    EXPECT_EQ(EllipsizeText(QString(), 100), QString());
    EXPECT_EQ(EllipsizeText(QStringLiteral("一标段"), 300), QStringLiteral("一标段"));
    const QString longText = QStringLiteral("路基土石方工程开挖与填筑以及排水防护工程");
    const QString cut = EllipsizeText(longText, 80);
    EXPECT_TRUE(cut.endsWith(QStringLiteral("...")));
    // Without its three dots, the result must be an unchanged beginning of the text.
    EXPECT_TRUE(longText.startsWith(cut.chopped(3)));
    // At least one character must go: the text has 20, so the result stays under 23, which is at
    // most 19 kept plus the dots.
    EXPECT_LT(cut.size(), longText.size() + 3);
}

TEST(ToDialogFilter, TurnsTheProgramsFiltersIntoDialogFilters)
{
    struct Case {
        const char* filter;
        const char* dialog;
        const char* firstExtension;
    };
    // Input pairs a label with its patterns, split by '|'; output puts the patterns in brackets
    // and joins entries with ";;". The rows cover a missing label, a stray ';' after a pattern,
    // "*.*" becoming "*" with no extension to offer, and several patterns in one entry, parted by
    // spaces.
    const Case cases[] = {
        { "(*.xls)|*.xls", "(*.xls)", ".xls" },
        { "所有文件(*.*)|*.*", "所有文件 (*)", "" },
        { "Excel文件(*.xls)|*.xls;|Excel文件(*.xlsx)|*.xlsx;", "Excel文件 (*.xls);;Excel文件 (*.xlsx)", ".xls" },
        { "(*.mtf)|*.mtf|(*.mpf)|*.mpf", "(*.mtf);;(*.mpf)", ".mtf" },
        { "标段文件(*.rmf;*.arf)|*.rmf;*.arf", "标段文件 (*.rmf *.arf)", ".rmf" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        const QString dialog = ToDialogFilter(QString::fromUtf8(c.filter));
        EXPECT_EQ(dialog, QString::fromUtf8(c.dialog));
        // Only the part before the first ";;" is passed on, and the first pattern in it decides:
        // "(*.rmf *.arf)" gives ".rmf".
        EXPECT_EQ(
            FilterEntryExtension(dialog.section(QStringLiteral(";;"), 0, 0)), QString::fromUtf8(c.firstExtension));
    }
}

TEST(ToDialogFilter, TheProgramsFiltersOfferEveryKindACommandTakesInTheirFirstEntry)
{
    // A Qt file dialog starts on its first filter unless told otherwise, so that entry has to show
    // each kind of file the command accepts.
    const std::pair<QString, QString> cases[] = {
        { kExcelDialogFilter, QStringLiteral("Excel文件 (*.xlsx *.xls)") },
        { kReceiveDialogFilter, QStringLiteral("报审/批复文件 (*.rmf *.arf)") },
        { kTenderImportDialogFilter, QStringLiteral("标段/项目文件 (*.mtf *.mpf)") },
    };
    for (const auto& [filter, first] : cases)
        EXPECT_EQ(ToDialogFilter(filter).section(QStringLiteral(";;"), 0, 0), first);
    // Here the whole filter goes in, not one entry, and the first pattern still decides: .xlsx
    // stands before .xls.
    EXPECT_EQ(FilterEntryExtension(ToDialogFilter(kExcelDialogFilter)), QStringLiteral(".xlsx"));
}

TEST(RunCommand, ShowsAFailureDropsANestedCommandAndEndsAnAbortQuietly)
{
    ScriptedInteraction ui;
    EXPECT_FALSE(RunCommand([] { throw EQmError(QStringLiteral("无法保存")); }));
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0].kind, Kind::Error);
    EXPECT_EQ(ui.messages()[0].title, QStringLiteral("错误"));
    EXPECT_EQ(ui.messages()[0].text, QStringLiteral("无法保存"));

    // EAbort also makes the command return false, but the count stays at the one message from the
    // failure above.
    EXPECT_FALSE(RunCommand([] { throw EAbort(); }));
    EXPECT_EQ(ui.messages().size(), 1);

    int inner = 0;
    bool busyInside = false;
    // The outer command still succeeds: refusing the nested one returns false to its caller and
    // throws nothing that would end the outer one.
    EXPECT_TRUE(RunCommand([&] {
        busyInside = BusyGuard::IsBusy();
        EXPECT_FALSE(RunCommand([&] { ++inner; }));
    }));
    EXPECT_TRUE(busyInside);
    EXPECT_EQ(inner, 0);
    EXPECT_FALSE(BusyGuard::IsBusy());
}

TEST(RunCommand, RunsFromTheModalWindowTheRunningCommandWaitsInAndRefusesTheRestWithAMessage)
{
    ScriptedInteraction ui;
    QWidget behind;
    QDialog window;
    auto* button = new QPushButton(QStringLiteral("导出"), &window);
    // Each flag starts as the opposite of what is expected, so the test fails if the timer's code
    // never runs.
    struct {
        bool fromWindow = false;
        bool againFromWindow = true;
        bool fromBehind = true;
        bool fromMain = true;
        bool busyInside = false;
    } ran;
    EXPECT_TRUE(RunCommand([&] {
        // Queued before exec(), it fires inside the dialog's event loop, while the outer command
        // is still waiting there. That is the only moment at which the dialog's own commands may
        // run.
        QTimer::singleShot(0, &window, [&] {
            ran.fromWindow = RunCommand(button, [&] {
                ran.busyInside = BusyGuard::IsBusy();
                // This one opened no window: the window's next command waits.
                ran.againFromWindow = RunCommand(button, [] {});
            });
            // The inner command has finished by now, but the outer one has not, so a widget of
            // another window is refused, and so is a call that names no widget.
            ran.fromBehind = RunCommand(&behind, [] {});
            ran.fromMain = RunCommand([] {});
            // Ends exec(); without it the outer command would never return.
            window.reject();
        });
        window.exec();
    }));
    EXPECT_TRUE(ran.fromWindow);
    EXPECT_TRUE(ran.busyInside);
    EXPECT_FALSE(ran.againFromWindow);
    EXPECT_FALSE(ran.fromBehind);
    EXPECT_FALSE(ran.fromMain);
    // One message for each refusal: the dialog's second command, the one from behind and the one
    // without a widget.
    EXPECT_EQ(ui.texts(Kind::Info), QStringList(3, QString::fromUtf8(kBusyRefusalText)));
    // With nothing running, any command runs.
    EXPECT_TRUE(MayRunCommand(nullptr));
    // The same widget was refused above, so the refusal came from the running command and not from
    // the widget.
    EXPECT_TRUE(RunCommand(&behind, [] {}));
}
