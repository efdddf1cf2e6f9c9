// The dialogs of the report window: the settings, the tender selection of
// reports over several tenders and the audit opinions.
#include "gather/project/TrpgGatherControl.h"
#include "platform/SqlDatabase.h"
#include "project/tender/TCheckers.h"
#include "project/util/AppPaths.h"
#include "reports/ReportGatherControls.h"
#include "reports/TInteractInfo.h"
#include "reports/TReportConfig.h"
#include "reports/TTemplateNode.h"
#include "reports/memory/BillsGatherRows.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/Shots.h"
#include "ui/reports/ReportPrinter.h"
#include "ui/reports/TAuditSelctForm.h"
#include "ui/reports/TProjectSelectForm.h"
#include "ui/reports/TReportAdjustForm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace
{

// A file that cannot be opened reads as empty, so a missing file and an empty one look the same to
// the comparisons below.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the dialog through ShowReportAdjust, changing it and closing it with
// OK or Cancel once it shows.
bool runSettings(TReportConfig& config, bool ok)
{
    // ShowReportAdjust blocks until the dialog closes, so the changes are queued beforehand: the
    // zero timer fires inside the dialog's own event loop, when the dialog is the active modal
    // widget.
    QTimer::singleShot(0, [ok] {
        auto* form = dynamic_cast<TReportAdjustForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(form);
        form->seLeftEdge->setValue(25);
        // This is deliberately no number; saving it must fall back to a width of 0.75.
        form->edtReportCellLine->setText(QStringLiteral("粗"));
        form->chkRepBorderVerLine->setChecked(true);
        form->gbGclCompare->button(2)->setChecked(true);
        ok ? form->accept() : form->reject();
    });
    return ShowReportAdjust(config, nullptr);
}

// Cancel runs first on the same config object, so the OK run that follows starts from untouched
// settings and its changes can be told apart from them.
TEST(ReportSettings, OkRewritesReportIniAndCancelLeavesItUntouched)
{
    // The defaults are written out once, so that the cancelled run has existing bytes to be
    // compared with.
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Report.ini"));
    {
        TReportConfig config(ini);
        config.SaveToIni();
    }
    const QByteArray before = readAll(ini);
    TReportConfig config(ini);
    EXPECT_FALSE(runSettings(config, false));
    EXPECT_EQ(readAll(ini), before);
    // 12 is the margin before the dialog typed 25, so Cancel must leave the object in memory alone
    // as well as the file.
    EXPECT_EQ(config.LeftMargin, 12);

    EXPECT_TRUE(runSettings(config, true));
    EXPECT_NE(readAll(ini), before);
    // A second object loaded from the file shows that the values were really written and are not
    // just held by config.
    const TReportConfig reread(ini);
    EXPECT_EQ(reread.LeftMargin, 25);
    EXPECT_DOUBLE_EQ(reread.GridLineWidth, 0.75) << "a width that is no number stores 0.75";
    EXPECT_TRUE(reread.BorderVertLines);
    // This checks config itself: the button with id 2 that was ticked must also reach the object
    // the caller passed in.
    EXPECT_EQ(config.BillsRule, 2);
}

TEST(ReportSettings, TheGridLineWidthIsOfferedAsItIsAndSavedUnchanged)
{
    QTemporaryDir dir;
    // The first width has more digits than Qt's default six-digit formatting keeps, and the second
    // would come out as 1e-05 in that formatting.
    for (const double width : { 0.123456789, 0.00001 }) {
        SCOPED_TRACE(width);
        TReportConfig config(dir.filePath(QStringLiteral("Report.ini")));
        config.GridLineWidth = width;
        TReportAdjustForm form(config);
        form.Init();
        const QString shown = form.edtReportCellLine->text();
        EXPECT_FALSE(shown.contains(QLatin1Char('e'), Qt::CaseInsensitive)) << shown.toStdString();
        form.Save();
        // The comparison is exact on purpose: the text put into the edit must parse back to the
        // very same double, or pressing OK without a change would alter the setting.
        EXPECT_EQ(config.GridLineWidth, width) << shown.toStdString();
    }
}

TEST(ReportSettings, ShotsOfThePages)
{
    QTemporaryDir dir;
    TReportConfig config(dir.filePath(QStringLiteral("Report.ini")));
    TReportAdjustForm form(config);
    form.Init();
    form.show();
    // After tile 2 is selected the size box must show the size of the body font.
    form.SelectFontTile(2);
    EXPECT_EQ(form.cbFontSize->currentText(), QString::number(config.BodyFont.Size));
    const char* const names[] = { "paper", "page", "format", "gather" };
    for (int page = 0; page < 4; ++page) {
        form.ShowPage(page);
        EXPECT_FALSE(saveShot(form, QStringLiteral("report_settings_%1").arg(QLatin1String(names[page]))).isEmpty());
    }
}

// ---- the tender selection ------------------------------------------------------

TGatherListRow listRow(int id, int parentID, int level, const QString& name, int type)
{
    // In the lists built here type 0 is a folder and type 1 a tender. The level is the depth and
    // has to agree with the parent: -1 goes with level 0, and a child of a level 0 row has level
    // 1.
    TGatherListRow row;
    row.row.ID = id;
    row.row.ParentID = parentID;
    row.row.Name = name;
    row.row.Type = type;
    row.level = level;
    return row;
}

// A project folder with a sub-folder of two tenders and a tender of its own,
// and two tenders at the top level.
std::vector<TGatherListRow> tenderList()
{
    // The rows stand in tree order, each parent before its children: 1 holds 2 and 5, 2 holds 3
    // and 4, while 6 and 7 stand alone. The tests rely on these IDs and on 3 to 7 being the
    // tenders.
    return { listRow(1, -1, 0, QStringLiteral("某高速公路项目"), 0), listRow(2, 1, 1, QStringLiteral("土建工程"), 0),
        listRow(3, 2, 2, QStringLiteral("LJ-1标段"), 1), listRow(4, 2, 2, QStringLiteral("LJ-2标段"), 1),
        listRow(5, 1, 1, QStringLiteral("路面工程LM-1标段"), 1),
        listRow(6, -1, 0, QStringLiteral("交安工程JA-1标段"), 1),
        listRow(7, -1, 0, QStringLiteral("房建工程FJ-1标段"), 1) };
}

// The order of the selection is kept, so a comparison with the result checks the sequence as well
// as the members.
QList<int> ids(const QList<TSelectProject>& selection)
{
    QList<int> out;
    for (const TSelectProject& entry : selection)
        out << entry.ProjectID;
    return out;
}

TEST(ProjectSelect, TickingAFolderTakesEverythingBelowItInTreeOrder)
{
    TProjectSelectForm form(tenderList(), true, {}, -1);
    // Tender 6 is ticked before folder 1 and therefore stays in front, although it comes later in
    // the tree. The folder then adds 1, 2, 3, 4, 5. The selection keeps the folders 1 and 2, but
    // the result grid shows just the tenders 6, 3, 4 and 5, hence four rows.
    form.SetTicked(6, true);
    form.SetTicked(1, true);
    EXPECT_EQ(ids(form.GetSelection()), (QList<int> { 6, 1, 2, 3, 4, 5 }));
    EXPECT_EQ(form.zgResult().rowCount(), 4) << "folders are not listed";
    EXPECT_EQ(form.zgResult().item(0, 0)->text(), QStringLiteral("交安工程JA-1标段"));
    // Unticking the folder takes back its whole subtree and leaves the separately ticked tender.
    form.SetTicked(1, false);
    EXPECT_EQ(ids(form.GetSelection()), (QList<int> { 6 }));
}

TEST(ProjectSelect, ASinglePickKeepsOneTenderAndRefusesFolders)
{
    // The false asks for a single pick, and the last argument is the ID picked at the start.
    TProjectSelectForm form(tenderList(), false, {}, 3);
    EXPECT_EQ(form.GetPickedID(), 3);
    form.SetTicked(5, true);
    EXPECT_EQ(ids(form.GetSelection()), (QList<int> { 5 }));
    // 2 is a folder, so the tick is refused and the pick of tender 5 survives it.
    form.SetTicked(2, true);
    EXPECT_EQ(ids(form.GetSelection()), (QList<int> { 5 }));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("请选择原报项目"));
    // 99 is not in the list, so nothing is picked and OK has nothing to accept.
    TProjectSelectForm none(tenderList(), false, {}, 99);
    EXPECT_EQ(none.GetPickedID(), -1);
    none.btnOkClick();
    EXPECT_NE(none.result(), QDialog::Accepted);
}

TEST(ProjectSelect, ModeOneNeedsThreeTendersAndBothRoles)
{
    TProjectSelectForm form(tenderList(), true, {}, -1);
    form.SetMode(1);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("请选择汇总项目，并勾选初步设计、施工图设计项目"));
    form.SetTicked(3, true);
    form.SetTicked(4, true);
    // The arguments are result row, role column and state. Rows follow the ticking order here, so
    // tender 3 gets role 0 and tender 4 role 1. With both roles given, the number of tenders is
    // the one thing left for OK to refuse.
    form.SetResultRole(0, 0, true);
    form.SetResultRole(1, 1, true);
    form.btnOkClick();
    EXPECT_NE(form.result(), QDialog::Accepted) << "two tenders are too few";
    // The third tender needs no role; it just brings the count up to three.
    form.SetTicked(6, true);
    form.btnOkClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(ProjectSelect, ARoleBelongsToOneTenderAndATenderHoldsOneRole)
{
    TProjectSelectForm form(tenderList(), true, {}, -1);
    form.SetMode(1);
    for (int id : { 3, 4, 6 })
        form.SetTicked(id, true);
    form.SetResultRole(0, 0, true); // A: 初步设计概算
    form.SetResultRole(0, 1, true); // A: 施工图设计预算 as well
    // No folder is ticked, so the selection holds tenders alone and its indexes match the result
    // rows.
    QList<TSelectProject> selection = form.GetSelection();
    EXPECT_FALSE(selection[0].PreliminaryDesign);
    EXPECT_TRUE(selection[0].ConstructionDesign);
    // Giving A the first role again takes the second one from it, and the next line moves the
    // first role to B. A then holds nothing and the second role has no holder, which is why OK is
    // refused at the end.
    form.SetResultRole(0, 0, true);
    form.SetResultRole(1, 0, true); // B takes 初步设计概算 from A
    selection = form.GetSelection();
    EXPECT_FALSE(selection[0].PreliminaryDesign);
    EXPECT_TRUE(selection[1].PreliminaryDesign);
    // Column 0 of the grid holds the tender's name, so role column 0 is found in grid column 1.
    EXPECT_EQ(form.zgResult().item(0, 1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(form.zgResult().item(1, 1)->checkState(), Qt::Checked);
    form.btnOkClick();
    EXPECT_NE(form.result(), QDialog::Accepted) << "施工图设计预算 is given to nobody";
}

TEST(ProjectSelect, ModeThreeLetsSeveralTendersBeMultiContract)
{
    TProjectSelectForm form(tenderList(), true, {}, -1);
    form.SetMode(3);
    for (int id : { 3, 4, 5 })
        form.SetTicked(id, true);
    // Rows 0 and 2 hold the same role at once. In mode 1 the second call would have taken the role
    // from the first tender.
    form.SetResultRole(0, 0, true);
    form.SetResultRole(2, 0, true);
    const QList<TSelectProject> selection = form.GetSelection();
    EXPECT_TRUE(selection[0].MultiContract);
    EXPECT_FALSE(selection[1].MultiContract);
    EXPECT_TRUE(selection[2].MultiContract);
    form.btnOkClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(ProjectSelect, ModeFourIsNarrowAndNeedsTwoTenders)
{
    TProjectSelectForm form(tenderList(), true, {}, -1);
    form.SetMode(4);
    EXPECT_EQ(form.width(), 384);
    // No role is set in this mode; the number of tenders alone decides whether OK is accepted.
    form.SetTicked(3, true);
    form.btnOkClick();
    EXPECT_NE(form.result(), QDialog::Accepted);
    form.SetTicked(7, true);
    form.btnOkClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(ProjectSelect, ATenderDeletedFromTheListIsNeverHandedBack)
{
    // The last choice held tender 9 and folder 8, both deleted from the
    // tender list since; tender 6 is still listed.
    QList<TSelectProject> last;
    for (const auto& [id, isTender] : { std::pair { 6, true }, std::pair { 9, true }, std::pair { 8, false } }) {
        TSelectProject entry;
        entry.ProjectID = id;
        entry.IsTender = isTender;
        last << entry;
    }
    // The list holds the IDs 1 to 7, so 9 and 8 are dropped from the last choice, whether tender
    // or folder, and just 6 is taken over.
    TProjectSelectForm form(tenderList(), true, last, -1);
    EXPECT_EQ(ids(form.GetSelection()), (QList<int> { 6 }));
    form.SetTicked(7, true);
    EXPECT_EQ(ids(form.GetSelection()), (QList<int> { 6, 7 }));

    // A single pick goes through the same check: 9 is no longer listed, so the form starts with no
    // pick, even though tender 6 of the last choice still exists.
    TProjectSelectForm single(tenderList(), false, last, 9);
    EXPECT_EQ(single.GetPickedID(), -1) << "the last pick was deleted";
}

// OK with the choice incomplete keeps the dialog open and says what is
// missing: too few tenders for the form, or a role given to no tender.
TEST(ProjectSelect, OkSaysWhatTheChoiceLacksAndKeepsTheDialogOpen)
{
    // Each case is a choice that lacks something, the exact warning OK must give for it, and the
    // ticks or roles that make the same dialog acceptable. In the mode 5 case two roles are
    // missing, and one warning has to name both.
    const struct {
        bool multi;
        int mode;
        QList<int> ticked;
        QList<QPair<int, int>> roles; // result row, role column
        QString missing;
        QList<QPair<int, int>> completing; // the roles that complete it
        QList<int> moreTicked; // the tenders that complete it
    } cases[] = {
        { true, 0, { 3 }, {}, QStringLiteral("请至少选择两个标段。"), {}, { 4 } },
        { true, 1, { 3, 4 }, { { 0, 0 }, { 1, 1 } }, QStringLiteral("请至少选择三个标段。"), {}, { 6 } },
        { true, 1, { 3, 4, 6 }, { { 0, 0 } }, QStringLiteral("请在所选结果中为“施工图设计预算”勾选标段。"),
            { { 1, 1 } }, {} },
        { true, 2, { 3, 4 }, {}, QStringLiteral("请在所选结果中为“批准概(预)算”勾选标段。"), { { 0, 0 } }, {} },
        { true, 5, { 3, 4, 5, 6 }, { { 1, 1 } },
            QStringLiteral("请在所选结果中为“初步设计概算”、“施工图设计合同费用”勾选标段。"), { { 0, 0 }, { 2, 2 } },
            {} },
        { false, 0, {}, {}, QStringLiteral("请选择一个标段。"), {}, { 5 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing.toStdString());
        // Each case gets its own recorder, made before the form, so the warnings compared below
        // belong to this case alone.
        ScriptedInteraction ui;
        TProjectSelectForm form(tenderList(), c.multi, {}, -1);
        form.SetMode(c.mode);
        for (int id : c.ticked)
            form.SetTicked(id, true);
        for (const auto& [row, column] : c.roles)
            form.SetResultRole(row, column, true);
        // The form has to be shown first, or the visibility check after OK would fail even when
        // the dialog was kept open.
        form.show();
        form.btnOkClick();
        EXPECT_EQ(ui.texts(IUserInteraction::Kind::Warning), QStringList { c.missing });
        EXPECT_TRUE(form.isVisible());
        EXPECT_NE(form.result(), QDialog::Accepted);
        // Tenders are added before roles, because a role is addressed by result row and that row
        // must exist.
        for (int id : c.moreTicked)
            form.SetTicked(id, true);
        for (const auto& [row, column] : c.completing)
            form.SetResultRole(row, column, true);
        // The first warning is cleared, so the empty list below speaks for the second OK alone.
        ui.clear();
        form.btnOkClick();
        EXPECT_TRUE(ui.messages().isEmpty());
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
}

TEST(ReportSettings, ThePaperShownIsTheSettingsNotThePrinters)
{
    QTemporaryDir dir;
    TReportConfig config(dir.filePath(QStringLiteral("Report.ini")));
    config.PaperName = QStringLiteral("A3");
    // Another print left A4 on the printer.
    SetPrinterPaper(QStringLiteral("A4"));
    TReportAdjustForm form(config);
    form.Init();
    EXPECT_EQ(form.cbPageName->currentText(), QStringLiteral("A3"));
    // A3 is 42 cm high in portrait and A4 29.7 cm, so the label tells which of the two papers the
    // form took.
    EXPECT_TRUE(form.lblHeight->text().endsWith(QStringLiteral("42")));
    form.Save();
    // The paper is read back through a new object, so it is the saved file that is checked.
    EXPECT_EQ(TReportConfig(config.FileName()).PaperName, QStringLiteral("A3"))
        << "OK with nothing changed keeps the paper";
}

TEST(ReportSettings, ConfirmedGatherSettingsReachTheGathers)
{
    // The file must be the one in the program folder, because the gathers read their settings
    // there and not from a config object handed to them.
    const QString ini = GetExePath() + QStringLiteral("Report.ini");
    TReportConfig config(ini);
    TReportAdjustForm form(config);
    form.Init();
    form.rgGatherLevel->button(2)->setChecked(true);
    form.gbXmjCompare->button(1)->setChecked(true);
    form.gbGclCompare->button(2)->setChecked(true);
    form.Save();
    // The gathers read the settings of the program folder's "Report.ini".
    InstallReportGatherControls();
    // The saved choice is read along two paths, through the installed hooks and directly from the
    // ini settings. Both must give the ids of the buttons checked above; the level is checked on
    // the second path.
    const TGatherRules rules = TGatherControlHooks::Rules();
    EXPECT_EQ(rules.XmjRule, 1);
    EXPECT_EQ(rules.BillsRule, 2);
    const TBillsGatherSettings settings = ReportIniGatherSettings();
    EXPECT_EQ(settings.Level, 2);
    EXPECT_EQ(settings.XmjRule, 1);
    EXPECT_EQ(settings.BillsRule, 2);
}

TEST(ProjectSelect, ShotOfModeFive)
{
    // Tender 5 comes from the last choice and also lies below folder 1, which is ticked next. It
    // must not be listed twice: 3, 4, 5 and 7 make four rows.
    TSelectProject kept;
    kept.ProjectID = 5;
    kept.IsTender = true;
    kept.DesignReview = true;
    TProjectSelectForm form(tenderList(), true, { kept }, -1);
    form.SetMode(5);
    form.SetTicked(1, true);
    form.SetTicked(7, true);
    form.SetResultRole(0, 0, true);
    form.zgSelectProject().expandAll();
    form.show();
    EXPECT_EQ(form.zgResult().rowCount(), 4);
    EXPECT_FALSE(saveShot(form, QStringLiteral("report_project_select_mode5")).isEmpty());
}

// ---- the audit opinions --------------------------------------------------------

TEST(AuditSelect, PositionsGetTheirStoredApproversAndOkStoresTheChoice)
{
    QTemporaryDir dir;
    // Two databases take part: main holds the choices stored earlier, which the form starts from,
    // and phase receives the approvers' names on OK.
    SqlDatabase main = SqlDatabase::openMemory();
    SqlDatabase phase = SqlDatabase::openMemory();
    main.exec(QStringLiteral("create table P_ReportData (Flag integer, SubFlag integer, SerialNo integer, Select1 "
                             "text, Result1 text, Result2 text)"));
    phase.exec(QStringLiteral("create table ReportData (Flag integer, SubFlag integer, SerialNo integer, Select1 text, "
                              "Result1 text, Result2 text)"));
    // The first position has no stored row, the second stores index 1 and the third index 7. With
    // two checkers the valid indexes are 0 and 1, so the form starts with -1, 1, -1.
    main.execute(QStringLiteral("insert into P_ReportData values (1, 0, 2, '1', '', ''), (1, 0, 3, '7', '', '')"));
    TCheckers checkers;
    checkers.AddChecker(1, QStringLiteral("王工"), QStringLiteral("监理"), QStringLiteral("情况属实，同意"), {});
    checkers.AddChecker(2, QStringLiteral("赵工"), QStringLiteral("业主"), QStringLiteral("同意支付"), {});
    // No template file is written; the interaction type and information are set by hand. The XML
    // names three positions, which gives the form its three choices.
    TTemplateNode node(dir.filePath(QStringLiteral("none.srt")));
    node.InteractType = 1;
    node.InteractInfo = std::make_shared<TInteractInfo>(QString(),
        QByteArrayLiteral("<报表模板><附加信息><审核意见><a 职位=\"专业监理工程师\"/><a 职位=\"总监理工程师\"/><a "
                          "职位=\"业主\"/></审核意见></附加信息></报表模板>"));
    TAuditSelctForm form(main, &phase, checkers, node);
    EXPECT_EQ(form.Choices(), (QList<int> { -1, 1, -1 })) << "an index beyond the list shows nobody";
    form.SetChoice(0, 0);
    form.show();
    EXPECT_FALSE(saveShot(form, QStringLiteral("report_audit_select")).isEmpty());
    form.SaveSelections();
    // The names are joined in the order of SerialNo: checker 0, checker 1, then an empty name for
    // the position without a choice. The trailing comma proves that this third row was stored too.
    EXPECT_EQ(phase
                  .scalar(QStringLiteral("select group_concat(Result2, ',') from (select Result2 from ReportData "
                                         "order by SerialNo)"))
                  ->toString(),
        QStringLiteral("王工,赵工,"));
    // The choices are now 0, 1 and -1, so the index 7 that matched nobody has been replaced and
    // exactly one row holds -1.
    EXPECT_EQ(main.scalar(QStringLiteral("select count(*) from P_ReportData where Select1 = '-1'"))->toInt(), 1);
}

} // namespace
