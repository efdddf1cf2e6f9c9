/*
 * Checks the choice of tenders to gather, first in the frame with its two grids and then in the
 * two dialogs built around it. A tick in the project grid adds a tender, or the tenders below a
 * folder, to the result grid in the order ticked; there a tender may take a type, and
 * ReadSelection() returns the rows with their types. The range dialog adds a first and a last
 * period, judges them anew when an edit or a tick changes, and bases its hint, its red marks and
 * its answer to OK on the resulting state.
 */
#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TKxGridGeometry.h"
#include "controls/grid/model/TkxCell.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/Shots.h"
#include "ui/gather/TProjGatherSelectForm.h"
#include "ui/gather/TProjGatherSelectFrame.h"
#include "ui/gather/TrpgZoneProjGatherSelectForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QValidator>
#include <gtest/gtest.h>

namespace
{

// Type 0 makes a folder and 1 a tender, and a parent of -1 means the top level. The level is not
// worked out from the parent, so callers must pass one that agrees with it.
TGatherListRow listRow(int id, int parentID, int level, const QString& name, int type, int periods = 0)
{
    TGatherListRow row;
    row.row.ID = id;
    row.row.ParentID = parentID;
    row.row.Name = name;
    row.row.Type = type;
    row.row.FileName = name + QStringLiteral(".dat");
    row.row.PhaseCount = periods;
    row.row.AuditStatus = periods > 0 ? 1 : 0;
    row.level = level;
    return row;
}

// A project folder with a sub-folder of two tenders, a tender of its own,
// and a tender at the top level.
std::vector<TGatherListRow> tenderList()
{
    // Rows follow the tree, each folder before its children. The ids run from 1 to 7 in that
    // order, so an id equals its grid row below the header. The range tests rely on the period
    // counts 5, 4, 6, 3 and 0 of the tenders.
    return { listRow(1, -1, 0, QStringLiteral("某高速公路项目"), 0), listRow(2, 1, 1, QStringLiteral("土建工程"), 0),
        listRow(3, 2, 2, QStringLiteral("LJ-1标段"), 1, 5), listRow(4, 2, 2, QStringLiteral("LJ-2标段"), 1, 4),
        listRow(5, 1, 1, QStringLiteral("路面工程LM-1标段"), 1, 6),
        listRow(6, -1, 0, QStringLiteral("交安工程JA-1标段"), 1, 3),
        listRow(7, -1, 0, QStringLiteral("新建LH-1标段"), 1, 0) };
}

QStringList resultNames(const TProjGatherSelectFrame& frame)
{
    QStringList names;
    // Row 0 holds the headings, so an empty selection gives an empty list.
    for (int r = 1; r < frame.zgResult().RowCount(); ++r)
        names << frame.zgResult().GetDisplayTextAt(1, r);
    return names;
}

// Turns an id into its row in the project grid: the index in the list plus 1 for the header row,
// or -1 for an unknown id.
int gridRowOf(int id)
{
    const auto rows = tenderList();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].row.ID == id)
            return int(i) + 1;
    return -1;
}

TEST(GatherSelectTest, TickingAFolderTicksItsTendersInTheOrderTicked)
{
    TProjGatherSelectFrame frame;
    frame.resize(827, 480);
    int changes = 0;
    frame.OnChange = [&] { ++changes; };
    frame.Load(tenderList(), QStringList { QStringLiteral("概算"), QStringLiteral("设计") }, {});

    frame.SetRowTicked(gridRowOf(6), true);
    // A click on the folder's box, as the grid passes it on.
    frame.zgSelectProject().GetCell(TProjGatherSelectFrame::colSelect, gridRowOf(2))->SetText(QStringLiteral("True"));
    EXPECT_EQ(resultNames(frame),
        (QStringList { QStringLiteral("交安工程JA-1标段"), QStringLiteral("LJ-1标段"), QStringLiteral("LJ-2标段") }));
    EXPECT_EQ(frame.zgSelectProject().GetDisplayTextAt(TProjGatherSelectFrame::colSelect, gridRowOf(4)),
        QStringLiteral("True"));
    // One call for each action: the folder's tick adds two tenders but reports a single change.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(frame.zgResult().ColCount(), 4);
    EXPECT_EQ(frame.zgResult().GetColWidths(1), 308 - 90);

    // Types: one tender per type, one type per tender.
    frame.ToggleResultType(2, 1); // LJ-1 takes 概算
    frame.ToggleResultType(2, 2); // and moves to 设计
    frame.ToggleResultType(3, 2); // LJ-2 takes 设计 away from LJ-1
    // The arguments are column, then row, and type n stands in column n + 1. Row 2 is LJ-1 and row
    // 3 is LJ-2, so 设计 is now ticked in row 3, and LJ-1 is left without a type.
    EXPECT_EQ(frame.zgResult().GetDisplayTextAt(2, 2), QStringLiteral("False"));
    EXPECT_EQ(frame.zgResult().GetDisplayTextAt(3, 2), QStringLiteral("False"));
    EXPECT_EQ(frame.zgResult().GetDisplayTextAt(3, 3), QStringLiteral("True"));
    saveShot(frame, QStringLiteral("TProjGatherSelectFrame_types"));

    QList<TGatherProjInfo> picked = frame.ReadSelection();
    ASSERT_EQ(picked.size(), 3);
    EXPECT_EQ(picked[2].ProjType, 2);
    // LJ-2 lies two folders deep, so its direct parent and its top folder differ; JA-1 at the top
    // level has an empty parent name.
    EXPECT_EQ(picked[2].ParentName, QStringLiteral("土建工程"));
    EXPECT_EQ(picked[2].TopParentName, QStringLiteral("某高速公路项目"));
    EXPECT_EQ(picked[0].ParentName, QString());

    // Unticking the folder removes its tenders and their types.
    frame.SetRowTicked(gridRowOf(2), false);
    EXPECT_EQ(resultNames(frame), QStringList { QStringLiteral("交安工程JA-1标段") });
    picked = frame.ReadSelection();
    EXPECT_EQ(picked[0].ProjType, 0);
    // LJ-1 ticked again joins behind JA-1, hence index 1, and starts without a type.
    frame.SetRowTicked(gridRowOf(3), true);
    EXPECT_EQ(frame.ReadSelection()[1].ProjType, 0);
}

TEST(GatherSelectTest, OneClickOnABoxTicksItWhereverTheCursorStands)
{
    TProjGatherSelectFrame frame;
    frame.resize(827, 480);
    frame.Load(tenderList(), std::nullopt, {});
    frame.show();
    TKXGrid& grid = frame.zgSelectProject();
    const auto click = [&grid](int row) {
        // The geometry gives the cell in viewport coordinates, so the click goes to the viewport
        // and not to the grid widget itself.
        const QRect cell = TKxGridGeometry(grid).CellRectToClient(CellBlock(TProjGatherSelectFrame::colSelect, row));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    };
    click(gridRowOf(5)); // a tender below the cursor
    EXPECT_EQ(resultNames(frame), QStringList { QStringLiteral("路面工程LM-1标段") });
    click(gridRowOf(6)); // another tender, the cursor elsewhere again
    click(gridRowOf(2)); // a folder
    EXPECT_EQ(resultNames(frame),
        (QStringList { QStringLiteral("路面工程LM-1标段"), QStringLiteral("交安工程JA-1标段"),
            QStringLiteral("LJ-1标段"), QStringLiteral("LJ-2标段") }));
    saveShot(frame, QStringLiteral("TProjGatherSelectFrame_clicked"));
    click(gridRowOf(5)); // a click on a ticked box unticks it
    click(gridRowOf(5)); // and the next one on the same row ticks it again
    click(gridRowOf(3));
    // Unticking and ticking again moves LM-1 from the front to the end. The third click takes out
    // LJ-1 alone, although it came in with its folder: a folder's tick does not bind its tenders
    // afterwards.
    EXPECT_EQ(resultNames(frame),
        (QStringList {
            QStringLiteral("交安工程JA-1标段"), QStringLiteral("LJ-2标段"), QStringLiteral("路面工程LM-1标段") }));
    // A click on a tender's name only moves the cursor.
    const QRect name = TKxGridGeometry(grid).CellRectToClient(CellBlock(TProjGatherSelectFrame::colName, 4));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, name.center());
    EXPECT_EQ(resultNames(frame).size(), 3);
}

TEST(GatherSelectTest, PreviousSelectionIsRestoredAndATemplateWithoutTypesShowsNoTypeColumns)
{
    TGatherSelection selection;
    // Index 3 is LJ-2. The last argument gives it type 1, the first special type, which shows as a
    // tick in column 2 of result row 1.
    TGatherProjInfo lj2 = TGatherProjInfo::FromRow(tenderList()[3].row, {}, {}, 1);
    selection.Tenders = { lj2 };
    selection.SpecialTypes = QStringList { QStringLiteral("概算") };
    TProjGatherSelectForm typed(tenderList(), selection);
    EXPECT_EQ(typed.Frame().zgResult().GetDisplayTextAt(2, 1), QStringLiteral("True"));
    EXPECT_EQ(typed.Frame().ReadSelection()[0].ProjType, 1);

    // Without special types there are no type columns, and the type 1 still stored with the tender
    // is read back as 0.
    selection.SpecialTypes.reset();
    TProjGatherSelectForm plain(tenderList(), selection);
    EXPECT_EQ(plain.Frame().zgResult().ColCount(), 2);
    EXPECT_EQ(plain.Frame().ReadSelection()[0].ProjType, 0);
    EXPECT_EQ(plain.windowTitle(), QStringLiteral("选择汇总项目"));
    saveShot(plain, QStringLiteral("TProjGatherSelectForm"));
}

TEST(GatherSelectTest, OkNeedsATender)
{
    ScriptedInteraction ui;
    TProjGatherSelectForm form(tenderList(), {});
    EXPECT_FALSE(form.btnOkClick());
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Warning), QStringList { QStringLiteral("请勾选汇总项目。") });
    form.Frame().SetRowTicked(gridRowOf(5), true);
    EXPECT_TRUE(form.btnOkClick());
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(GatherSelectTest, ZoneRangeIsCheckedAndShortTendersAreMarkedRed)
{
    ScriptedInteraction ui;
    TGatherSelection selection;
    selection.Tenders = { TGatherProjInfo::FromRow(tenderList()[2].row, {}, {}),
        TGatherProjInfo::FromRow(tenderList()[3].row, {}, {}) };
    selection.BeginPhase = 3;
    selection.EndPhase = 2;
    TrpgZoneProjGatherSelectForm form(tenderList(), selection);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("选择区间汇总项目"));
    EXPECT_EQ(form.PhaseState(), TrpgZoneProjGatherSelectForm::EndBeforeBegin);
    // The form has not been shown at this point, so isVisible() would be false for the label in
    // any case; isHidden() tells whether the label itself was hidden.
    EXPECT_FALSE(form.lblPhaseHint().isHidden());
    EXPECT_EQ(form.lblPhaseHint().text(), QStringLiteral("截止期应大于起始期。"));
    EXPECT_FALSE(form.btnOkClick());
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Warning), QStringList { QStringLiteral("截止期应大于起始期。") });

    // LJ-2 has 4 periods: end 5 marks it red and asks before gathering.
    form.leEndPhaseIndex().setText(QStringLiteral("5"));
    EXPECT_EQ(form.PhaseState(), TrpgZoneProjGatherSelectForm::TendersShort);
    EXPECT_EQ(form.lblPhaseHint().text(), QStringLiteral("标记为红色的标段，未达第5期"));
    // LJ-1 has exactly 5 periods and reaches the end, LJ-2 with 4 does not. In this list 3 and 4
    // are both the ids and the grid rows.
    EXPECT_TRUE(form.Frame().Model().IsRed(4));
    EXPECT_FALSE(form.Frame().Model().IsRed(3));
    EXPECT_EQ(form.Frame().zgSelectProject().GetCellColor(2, gridRowOf(4)), TColor(6580990));
    saveShot(form, QStringLiteral("TrpgZoneProjGatherSelectForm_short"));
    // Short tenders need a confirmation, not a correction: the first OK is answered no and is
    // refused, the second is answered yes and accepts the range 3 to 5.
    ui.answerQuestions({ false, true });
    EXPECT_FALSE(form.btnOkClick());
    EXPECT_EQ(
        ui.texts(IUserInteraction::Kind::Confirm).last(), QStringLiteral("部分选中标段未达第5期，是否继续汇总？"));
    EXPECT_TRUE(form.btnOkClick());
    EXPECT_EQ(form.BeginPhase(), 3);
    EXPECT_EQ(form.EndPhase(), 5);

    // Unticking the short tender clears its mark.
    form.Frame().SetRowTicked(gridRowOf(4), false);
    EXPECT_EQ(form.PhaseState(), TrpgZoneProjGatherSelectForm::Valid);
    EXPECT_TRUE(form.lblPhaseHint().isHidden());
}

// The first time the range runs from period 1 to the latest period of the
// tenders ticked: the end follows the ticks until the user types one. OK
// without a tender says what to tick.
TEST(GatherSelectTest, ZoneRangeStartsAtPeriodOneAndEndsAtTheLatestPeriodTicked)
{
    ScriptedInteraction ui;
    TrpgZoneProjGatherSelectForm form(tenderList(), TGatherSelection {});
    EXPECT_EQ(form.leBeginPhaseIndex().text(), QStringLiteral("1"));
    EXPECT_EQ(form.leEndPhaseIndex().text(), QString());
    EXPECT_TRUE(form.lblPhaseHint().isHidden()) << "nothing to say of the range before a tick";
    EXPECT_FALSE(form.btnOkClick());
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Warning), QStringList { QStringLiteral("请勾选汇总项目。") });
    EXPECT_NE(form.result(), QDialog::Accepted);

    form.Frame().SetRowTicked(gridRowOf(4), true); // LJ-2: 4 periods
    EXPECT_EQ(form.leEndPhaseIndex().text(), QStringLiteral("4"));
    form.Frame().SetRowTicked(gridRowOf(5), true); // LM-1: 6
    EXPECT_EQ(form.leEndPhaseIndex().text(), QStringLiteral("6"));
    // The end follows the largest period count among the ticked tenders, not the smallest: with 4
    // and 6 it becomes 6, which leaves LJ-2 short.
    EXPECT_EQ(form.PhaseState(), TrpgZoneProjGatherSelectForm::TendersShort);
    form.Frame().SetRowTicked(gridRowOf(5), false);
    EXPECT_EQ(form.leEndPhaseIndex().text(), QStringLiteral("4"));
    EXPECT_EQ(form.PhaseState(), TrpgZoneProjGatherSelectForm::Valid);

    // An end the user types stays.
    form.leEndPhaseIndex().selectAll();
    QTest::keyClicks(&form.leEndPhaseIndex(), QStringLiteral("2"));
    form.Frame().SetRowTicked(gridRowOf(5), true);
    EXPECT_EQ(form.leEndPhaseIndex().text(), QStringLiteral("2"));
    EXPECT_TRUE(form.btnOkClick());
    EXPECT_EQ(form.BeginPhase(), 1);
    EXPECT_EQ(form.EndPhase(), 2);

    // A range chosen before comes back as it was.
    TGatherSelection again;
    again.Tenders = form.Selection();
    again.BeginPhase = 2;
    again.EndPhase = 3;
    // The stored range wins over the latest period: LM-1 is ticked and has 6, yet the end stays 3.
    TrpgZoneProjGatherSelectForm next(tenderList(), again);
    EXPECT_EQ(next.leBeginPhaseIndex().text(), QStringLiteral("2"));
    EXPECT_EQ(next.leEndPhaseIndex().text(), QStringLiteral("3"));
}

// A range that holds no period of a ticked tender is refused with the
// reason, shown beside the range and at OK, and the dialog stays open.
TEST(GatherSelectTest, ZoneRangeWithoutAPeriodIsRefusedWithTheReason)
{
    // Each row gives the two texts, the ids ticked and the message expected; the hint shows the
    // reason alone, while the warning at OK adds the advice. In the fifth row LM-1 has periods 4
    // to 6, but JA-1 ends at 3, before the range begins, and that one tender is enough to refuse
    // it.
    const struct {
        const char* what;
        const char* begin;
        const char* end;
        QList<int> ticked;
        const char* reason;
        const char* advice;
    } cases[] = {
        { "an empty begin", "", "4", { 4 }, "请填写汇总区间的起始期和截止期。", "" },
        { "an empty end", "1", "", { 4 }, "请填写汇总区间的起始期和截止期。", "" },
        { "period 0", "0", "0", { 4 }, "汇总区间从第1期算起，起始期至少为1。", "" },
        { "from period 0", "0", "3", { 4 }, "汇总区间从第1期算起，起始期至少为1。", "" },
        { "beyond a tender's last period", "4", "6", { 5, 6 },
            "标段“交安工程JA-1标段”只有3期，汇总区间中没有它的计量期。", "请调整汇总区间或取消勾选该标段。" },
        { "a tender without a period", "1", "3", { 6, 7 }, "标段“新建LH-1标段”还没有计量期。", "请取消勾选该标段。" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new one for each case, so the list of warnings holds this case's alone.
        ScriptedInteraction ui;
        TrpgZoneProjGatherSelectForm form(tenderList(), TGatherSelection {});
        for (const int id : c.ticked)
            form.Frame().SetRowTicked(gridRowOf(id), true);
        // Ticks fill in the end period themselves, so the edits are set afterwards; the other way
        // round, a tick could replace the text under test.
        form.leBeginPhaseIndex().setText(QString::fromUtf8(c.begin));
        form.leEndPhaseIndex().setText(QString::fromUtf8(c.end));
        // Empty edits, period 0 and a tender with no period in the range share this state; only
        // the text tells them apart.
        EXPECT_EQ(form.PhaseState(), TrpgZoneProjGatherSelectForm::NoPeriod);
        EXPECT_FALSE(form.lblPhaseHint().isHidden());
        EXPECT_EQ(form.lblPhaseHint().text(), QString::fromUtf8(c.reason));
        EXPECT_FALSE(form.btnOkClick());
        EXPECT_EQ(ui.texts(IUserInteraction::Kind::Warning),
            QStringList { QString::fromUtf8(c.reason) + QString::fromUtf8(c.advice) });
        EXPECT_NE(form.result(), QDialog::Accepted);
    }
}

TEST(GatherSelectTest, PeriodEditsTakeNumbersUpToFifty)
{
    TGatherSelection selection;
    selection.BeginPhase = 0;
    selection.EndPhase = 60; // beyond the range: shown empty
    TrpgZoneProjGatherSelectForm form(tenderList(), selection);
    EXPECT_EQ(form.leBeginPhaseIndex().text(), QStringLiteral("0"));
    // The stored 60 lies beyond 50 and is dropped, not cut down to 50; the empty edit then reads
    // as -1.
    EXPECT_EQ(form.leEndPhaseIndex().text(), QString());
    EXPECT_EQ(form.EndPhase(), -1);
    form.leEndPhaseIndex().setText(QStringLiteral("51"));
    EXPECT_EQ(form.leEndPhaseIndex().text(), QString());
    form.leEndPhaseIndex().setText(QStringLiteral("50"));
    EXPECT_EQ(form.EndPhase(), 50);
    EXPECT_FALSE(form.leEndPhaseIndex().validator() == nullptr);
    // validate() takes both arguments by reference, so they need variables. Invalid, unlike
    // Intermediate, makes a line edit refuse the keystroke itself.
    QString letters = QStringLiteral("1a");
    int position = 0;
    EXPECT_EQ(form.leEndPhaseIndex().validator()->validate(letters, position), QValidator::Invalid);
}

} // namespace
