// The material price adjustment page and its material picker over a
// generated tender with materials.

#include "controls/adapters/TndGridDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/grid/cells/TKxProCheckBoxCell.h"
#include "controls/grid/model/TSelection.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "measure/materials/TDetailGLData.h"
#include "measure/materials/TMaterialModules.h"
#include "measure/materials/TPriceMarginBillsData.h"
#include "measure/materials/TProjectGLData.h"
#include "measure/measurement/MeasureKind.h"
#include "project/properties/TCalcDecimal.h"
#include "project/properties/TDecimalManager.h"
#include "project/properties/TProjProperties.h"
#include "project/records/TDetailGLRecord.h"
#include "project/records/TProjectGLRecord.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Shots.h"
#include "tests/ui/panes/PaneFixture.h"
#include "ui/pages/materials/TPriceMarginBillsFrame.h"
#include "ui/pages/materials/TPriceMarginFrame.h"
#include "ui/pages/materials/TProjectGLFrame.h"
#include "ui/pages/materials/TSelectDetailGLsForm.h"
#include "ui/panes/PaneSupport.h"
#include "ui/project/TProjectFrame.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>

using Kind = IUserInteraction::Kind;

namespace
{

// The generator spec and the expected row counts both take this number. The picking test also
// walks the IDs from it down to 1, so it relies on the generated materials being numbered from 1
// without a gap.
constexpr int kMaterials = 8;

// Each test calls openPage, or builds its own frame as the work area test does, because the number
// of periods and audit rounds differs between them. The helpers below dereference module and
// frame, which are null until openPage has run. The tests act through the grids and actions and
// then read both the grid text and the records behind it.
class PriceMarginPage : public PaneTest
{
protected:
    // periods with the given audit rounds; without rounds the last period's
    // draft is open.
    void openPage(int periods, int rounds)
    {
        // The spec has to be filled in before open, so that the tender comes with materials and
        // with material rows on its bills.
        spec.materials = kMaterials;
        spec.materialRows = 400;
        open(periods, rounds);
        module = TMaterialModule::Of(*tender);
        ASSERT_NE(module, nullptr);
        // The frame refers to the same tender and module that the tests inspect, so a change made
        // through a grid can be read back from the records directly.
        frame = std::make_unique<TPriceMarginFrame>(*tender, *module);
        showPane(*frame, 1180, 560);
        frame->Refresh();
    }

    TProjectGLFrame& glFrame() const { return frame->ProjectGLFrame(); }
    TPriceMarginBillsFrame& billsFrame() const { return frame->PriceMarginBillsFrame(); }
    TProjectGLData& materials() const { return module->ProjectGL(); }
    TPriceMarginBillsData& lists() const { return module->PriceMarginBills(); }
    // The tests round their expected figures with the tender's own digits for materials. That is
    // what allows the plain EXPECT_EQ on doubles in the price test.
    RoundingDigits digits() const { return tender->Properties().DecimalManager().GLDecimal().GetRoundingDigits(); }
    // Columns are looked up by field name, so the tests don't depend on the order in which the
    // grid lays them out.
    int glCol(const char* field) const { return colOf(glFrame().ProjectGLAdapter(), field); }
    // The grid row of a material (its place in the view).
    int glRow(TProjectGLRecord& material) const
    {
        // The view counts from 0 and the grid starts with its header rows. With the two header
        // rows of this grid, the material at index 3 stands in row 5. The row has to be asked for
        // again after an edit that may sort the material elsewhere.
        return materials().ndvProjectGL().IndexOfRecord(&material) + glFrame().zgProjectGL().FixedRowCount();
    }
    double gridNumber(TKXGrid& grid, int col, int row) const { return text(grid, col, row).toDouble(); }

    // The first material with rows on bills measured in the viewed stage.
    TProjectGLRecord* adjustedMaterial() const
    {
        // The quantities looked at are those of the price margin calculation, so the tests trigger
        // actnCalculatePriceMargin before they call this. Without a material in question the
        // result is null, which the callers assert against.
        for (int i = 0; i < materials().nddProjectGL().RecordCount(); ++i) {
            auto* material = static_cast<TProjectGLRecord*>(materials().nddProjectGL().Records(i));
            if (floatOf(material->PM_Quantity()) != 0)
                return material;
        }
        return nullptr;
    }
    bool attached(int billsID, int glID) const
    {
        // Looks at the module's rows for the bill and not at the grid, so the answer doesn't
        // depend on which occurrence is current or which tab is open.
        for (const TDetailGLRecord* row : module->DetailGL().GetBillsMaterials(billsID))
            if (integerOf(row->GLID()) == glID)
                return true;
        return false;
    }

    // Runs the work while the next modal dialog is up: the picker, handed to
    // answer, which must close it.
    static void whilePicking(const std::function<void(TSelectDetailGLsForm&)>& answer)
    {
        // The timer has to be set before the action that opens the picker: that action blocks in
        // the dialog's own event loop, and it is this loop that fires the timer. The function
        // itself returns at once, so answer is captured by copy, while the locals that the
        // caller's lambda refers to stay alive because the caller waits in the action.
        QTimer::singleShot(0, [answer] {
            auto* form = dynamic_cast<TSelectDetailGLsForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            saveShot(*form, QStringLiteral("dialog_select_detail_gls"));
            answer(*form);
            // An answer may leave the picker open, for instance when OK is refused. Rejecting it
            // then ends the modal loop; otherwise the action that opened it would never return and
            // the test would hang.
            if (form->isVisible())
                form->reject();
        });
    }
    // Ticks the row of a material through its check box cell.
    static void tick(TSelectDetailGLsForm& form, TProjectGLRecord& material)
    {
        // The row is found in the picker's own view and grid, whose header height differs from
        // that of the page's material grid. Going through the cell, and not through the list of
        // picked materials, exercises the path a click takes into Picked. The call toggles, so a
        // second call for the same material takes the tick off again.
        TKXGrid& grid = form.zgProjectGL();
        TndDataView& view = *form.Adapter().DataView();
        const int row = view.IndexOfRecord(&material) + grid.FixedRowCount();
        auto* cell = dynamic_cast<TKxProCheckBoxCell*>(grid.GetCell(colOf(form.Adapter(), "Select"), row));
        ASSERT_NE(cell, nullptr);
        cell->SetTicked(!cell->Ticked());
    }

    // Looked up from the tender in openPage and not owned here.
    TMaterialModule* module = nullptr;
    // Being a member of the derived class, the frame is destroyed before the members of PaneTest,
    // and so before the tender it refers to.
    std::unique_ptr<TPriceMarginFrame> frame;
};

} // namespace

TEST_F(PriceMarginPage, ShowsTheMaterialsAndTheMeasuredItemsOnTwoTabs)
{
    openPage(2, 0);
    glFrame().actnCalculatePriceMargin()->trigger();
    EXPECT_EQ(frame->CurrentPage(), 0);
    EXPECT_TRUE(frame->Tab(0).isChecked());
    TKXGrid& grid = glFrame().zgProjectGL();
    // Two header rows, the eight materials and three empty rows below them make 13. The first
    // empty row is where a new material is typed.
    EXPECT_EQ(grid.RowCount(), 2 + kMaterials + 3);
    EXPECT_EQ(text(grid, glCol("Code"), 0), QStringLiteral("编号"));
    // A grouped heading takes both header rows: row 0 has the title of the group and row 1 that of
    // the single column, so the InfoPrice column is checked in both.
    EXPECT_EQ(text(grid, glCol("InfoPrice"), 0), QStringLiteral("本期信息价"));
    EXPECT_EQ(text(grid, glCol("InfoPrice"), 1), QStringLiteral("价格"));
    EXPECT_EQ(text(grid, glCol("PAL_Total"), 1), QStringLiteral("节余金额"));
    TKXGrid& gather = glFrame().zgGather();
    // The summary has one header row and four fixed lines, with no empty rows below them, as
    // nothing is added there.
    EXPECT_EQ(gather.RowCount(), 1 + 4);
    EXPECT_EQ(text(gather, colOf(glFrame().GatherAdapter(), "CurTotalPrice"), 0), QStringLiteral("本期金额(元)"));
    saveShot(*frame, QStringLiteral("page_price_margin_materials"));

    frame->Tab(1).click();
    EXPECT_EQ(frame->CurrentPage(), 1);
    EXPECT_FALSE(frame->Tab(0).isChecked());
    EXPECT_TRUE(frame->Tab(1).isChecked());
    TKXGrid& items = billsFrame().zgGclBills();
    // Asserted and not just expected, because the first record and row 2 of the grid are read
    // below.
    ASSERT_GT(lists().ndvGclBills().RecordCount(), 0);
    EXPECT_EQ(items.RowCount(), 2 + lists().ndvGclBills().RecordCount() + 3);
    EXPECT_EQ(text(items, colOf(billsFrame().GclBillsAdapter(), "B_Code"), 2),
        field(lists().ndvGclBills().Records(0), "B_Code"));
    // The materials of the current occurrence's bill, with their codes.
    const int billsID = lists().CurrentBillsID();
    // The lower grid has to follow the occurrence that is current above it. The module is asked
    // for the same bill by its ID, and the two counts must agree.
    const auto rows = module->DetailGL().GetBillsMaterials(billsID);
    EXPECT_EQ(lists().ndvDetailGL().RecordCount(), int(rows.size()));
    saveShot(*frame, QStringLiteral("page_price_margin_bills"));
}

TEST_F(PriceMarginPage, AnEditedInformationPriceReachesTheAdjustmentFigures)
{
    openPage(2, 0);
    ASSERT_FALSE(tender->IsDraftPhaseLocked());
    // The calculation fills PM_Quantity, by which adjustedMaterial chooses. A material with a
    // quantity is needed, or the adjustment amount would stay 0 whatever price is typed.
    glFrame().actnCalculatePriceMargin()->trigger();
    TProjectGLRecord* material = adjustedMaterial();
    ASSERT_NE(material, nullptr);
    const double base = floatOf(material->BasePrice());
    const double risk = floatOf(material->RiskRange());
    const double quantity = floatOf(material->PM_Quantity());
    const double gatherBefore
        = floatOf(materials().nddGather().Records(0)->ValueByName(QStringLiteral("CurTotalPrice")));

    // Half again the base price: well beyond any risk range.
    const double info = RoundPrice(digits(), base * 1.5);
    TKXGrid& grid = glFrame().zgProjectGL();
    const int row = glRow(*material);
    // Nothing triggers the calculation again after this. The edit alone has to carry the new price
    // through the deltas and the amount to the summary.
    typeInto(grid, glCol("InfoPrice"), row, QString::number(info, 'f', 2));

    // The expected deltas come from the same CalcDelta that the module offers, so this test checks
    // that an edit reaches the figures and the cells, not the formula itself. The assertion below
    // makes sure the rise goes beyond the risk range; a valid delta of 0 would make the amount 0
    // and the comparisons empty.
    const TMaterialDelta delta = TProjectGLData::CalcDelta(base, risk, info, digits());
    ASSERT_GT(delta.validDeltaPrice, 0);
    EXPECT_EQ(floatOf(material->InfoPrice()), info);
    EXPECT_EQ(gridNumber(grid, glCol("DeltaPrice"), row), delta.deltaPrice);
    EXPECT_EQ(gridNumber(grid, glCol("ValidDeltaPrice"), row), delta.validDeltaPrice);
    // The amount is the quantity times the part of the price change that counts, rounded as a
    // total: a quantity of 20 and a valid delta of 3.5 give 70.
    const double amount = RoundTotalPrice(digits(), quantity * delta.validDeltaPrice);
    EXPECT_EQ(floatOf(material->PM_TotalPrice()), amount);
    EXPECT_EQ(gridNumber(grid, glCol("PM_TotalPrice"), row), amount);
    // The summary's adjustment of the period follows, in its grid.
    const double total = RoundTotalPrice(digits(), materials().GetPriceMarginTotal());
    TKXGrid& gather = glFrame().zgGather();
    // Row 1 lies just under the single header row and shows record 0 of the summary, the record
    // gatherBefore was read from. Comparing it with the old value as well shows that the summary
    // really moved and wasn't equal to the total from the start.
    const double shown = gridNumber(gather, colOf(glFrame().GatherAdapter(), "CurTotalPrice"), 1);
    EXPECT_EQ(shown, total);
    EXPECT_NE(shown, gatherBefore);
    EXPECT_TRUE(ui.messages().isEmpty());
    saveShot(*frame, QStringLiteral("page_price_margin_edited_price"));
}

// The materials stand in the order of their codes: a code typed that moves
// its material elsewhere (a new one to the top, an old one to the bottom)
// takes the current cell along, so that the name typed next is that
// material's, and no other material changes.
TEST_F(PriceMarginPage, TheCurrentCellStaysOnAMaterialItsCodeMoves)
{
    openPage(2, 0);
    TKXGrid& grid = glFrame().zgProjectGL();
    TndDataView& view = materials().ndvProjectGL();
    const int fixed = grid.FixedRowCount();
    // The cases run one after the other on the same grid. The first adds a material, so the second
    // starts with nine, and the material in its first row is the one that was just added as -3 and
    // sorted to the top.
    const struct {
        const char* what;
        bool newMaterial;
        QString code;
        QString name;
    } cases[] = {
        { "a new material typed below the others", true, QStringLiteral("-3"), QStringLiteral("备用钢绞线") },
        { "the first material given a code that sorts last", false, QStringLiteral("999"), QStringLiteral("改名碎石") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int count = view.RecordCount();
        // A new material is typed into the first empty row, which is row 10 with two header rows
        // and eight materials. An existing one is retyped in row 2, the first below the header.
        const int typedRow = c.newMaterial ? fixed + count : fixed;
        QStringList namesBefore;
        for (int i = 0; i < count; ++i)
            namesBefore << textOf(static_cast<TProjectGLRecord*>(view.Records(i))->Name());
        ui.clear();
        typeInto(grid, glCol("Code"), typedRow, c.code);
        ASSERT_TRUE(ui.messages().isEmpty()) << qPrintable(ui.messages().first().text);
        // The count catches a code that made a second record, or none, before the search below
        // looks for the material by that code.
        ASSERT_EQ(view.RecordCount(), c.newMaterial ? count + 1 : count);
        // The material is found by its code and not by its row, since its row is just what the
        // code changes.
        TProjectGLRecord* material = nullptr;
        for (int i = 0; i < view.RecordCount(); ++i) {
            auto* record = static_cast<TProjectGLRecord*>(view.Records(i));
            if (textOf(record->Code()) == c.code)
                material = record;
        }
        ASSERT_NE(material, nullptr);
        // Without a move the checks that follow would pass even if the current cell simply stayed
        // where it was.
        ASSERT_NE(glRow(*material), typedRow) << "the code moved the material";
        // The grid and the view each keep a current position, and both have to follow the
        // material. If just one did, the cell shown as current and the record being edited would
        // differ.
        EXPECT_EQ(grid.GetCurRow(), glRow(*material));
        EXPECT_EQ(grid.GetCurCol(), glCol("Code"));
        EXPECT_EQ(view.Current(), material);

        // The next keys: on to the name, and the name typed there.
        QTest::keyClick(&grid, Qt::Key_Right);
        // The step to the right reaches the name because that column stands next to the code. A
        // column put between them would need another key here.
        ASSERT_EQ(grid.GetCurCol(), glCol("Name"));
        // The name goes to whatever cell is current, not to a row worked out from the material. A
        // current cell left behind would therefore rename another material, which the comparison
        // of the other names shows.
        typeInto(grid, grid.GetCurCol(), grid.GetCurRow(), c.name);
        EXPECT_EQ(textOf(material->Name()), c.name);
        QStringList namesAfter;
        for (int i = 0; i < view.RecordCount(); ++i)
            if (view.Records(i) != material)
                namesAfter << textOf(static_cast<TProjectGLRecord*>(view.Records(i))->Name());
        QStringList othersBefore = namesBefore;
        // An existing material is retyped at index 0, so its old name is the first in the list and
        // is taken out. A new material had no name before, so nothing is removed for it.
        if (!c.newMaterial)
            othersBefore.removeFirst();
        // The order of the rows isn't under test here, so both lists are sorted and compared as
        // sets of names that may hold duplicates.
        std::sort(othersBefore.begin(), othersBefore.end());
        std::sort(namesAfter.begin(), namesAfter.end());
        EXPECT_EQ(namesAfter, othersBefore) << "no other material took the name";
    }
    saveShot(*frame, QStringLiteral("page_price_margin_code_moves_material"));
}

TEST_F(PriceMarginPage, PickingMaterialsAttachesThemToTheCurrentOccurrencesBill)
{
    openPage(2, 0);
    frame->ShowPage(1);
    const int billsID = lists().CurrentBillsID();
    ASSERT_GE(billsID, 0);
    // Filled from the highest ID down, so that ticking missing[0] and then missing[1] goes against
    // the order of the list. At least two are needed for that.
    QList<TProjectGLRecord*> missing;
    for (int id = kMaterials; id >= 1; --id)
        if (!attached(billsID, id))
            missing << materials().FindRecord(id);
    ASSERT_GE(missing.size(), 2);

    // Prepare brings the pop-up's actions up to date with the current bill before their enabled
    // state is read; the test never opens the menu itself.
    billsFrame().DetailGLPopup().Prepare();
    ASSERT_TRUE(billsFrame().actnAddDetailGLs()->isEnabled());
    whilePicking([&](TSelectDetailGLsForm& form) {
        // Ticked in reverse code order, one ticked twice (off again).
        tick(form, *missing[0]);
        // Three toggles in a row mean on, off and on, so this material ends up ticked. Picked must
        // then hold it once, after missing[0]: it gives the materials in the order they were
        // ticked and not in that of the view.
        tick(form, *missing[1]);
        tick(form, *missing[1]);
        tick(form, *missing[1]);
        EXPECT_EQ(form.Picked(), (std::vector<TProjectGLRecord*> { missing[0], missing[1] }));
        // The picker has a single header row, hence the 1 added to the index, where the page's
        // material grid would need 2.
        EXPECT_EQ(text(form.zgProjectGL(), colOf(form.Adapter(), "Select"),
                      form.Adapter().DataView()->IndexOfRecord(missing[0]) + 1),
            QStringLiteral("True"));
        form.btnOk().click();
    });
    // Returns only once the picker has been closed by the answer set up above, so the rows can be
    // checked right after it.
    billsFrame().actnAddDetailGLs()->trigger();

    EXPECT_TRUE(ui.messages().isEmpty());
    for (TProjectGLRecord* material : { missing[0], missing[1] }) {
        SCOPED_TRACE(textOf(material->Name()).toStdString());
        EXPECT_TRUE(attached(billsID, integerOf(material->ID())));
    }
    // The new row records the period it was made in, which is the last of the tender's periods, 2
    // in this test, and carries the code of its material.
    for (const TDetailGLRecord* row : module->DetailGL().GetBillsMaterials(billsID))
        if (integerOf(row->GLID()) == integerOf(missing[0]->ID())) {
            EXPECT_EQ(integerOf(row->CreatePhaseID()), tender->PhaseCount());
            EXPECT_EQ(integerOf(row->Code()), integerOf(missing[0]->Code()));
        }
    // The material grid of the occurrence shows them.
    TKXGrid& shown = billsFrame().zgDetailGL();
    QStringList codes;
    for (int r = 1; r < 1 + lists().ndvDetailGL().RecordCount(); ++r)
        codes << text(shown, colOf(billsFrame().DetailGLAdapter(), "Code"), r);
    EXPECT_TRUE(codes.contains(textOf(missing[0]->Code())));
    EXPECT_TRUE(codes.contains(textOf(missing[1]->Code())));

    // Cancelled: nothing attached.
    const int rows = module->DetailGL().nddDetailGL().RecordCount();
    whilePicking([&](TSelectDetailGLsForm& form) {
        tick(form, *missing.last());
        form.btnCancel().click();
    });
    billsFrame().actnAddDetailGLs()->trigger();
    EXPECT_EQ(module->DetailGL().nddDetailGL().RecordCount(), rows);
    saveShot(*frame, QStringLiteral("page_price_margin_picked"));
}

TEST_F(PriceMarginPage, ThePickersSearchWrapsRoundToTheCurrentRow)
{
    openPage(2, 0);
    // The form is made and shown directly, without a modal loop, so no timer is needed and the
    // search can be run several times on one form.
    TSelectDetailGLsForm form(materials());
    form.resize(472, 495);
    form.show();
    // The picker moves the current record of the module's own view. The start of each search is
    // therefore set there, and the result is read there too.
    TndDataView& view = materials().ndvProjectGL();
    TKXGrid& grid = form.zgProjectGL();
    const auto nameAt = [&](int index) { return field(view.Records(index), "Name"); };
    const int last = view.RecordCount() - 1;
    // The second case starts at index 2, so the view needs three materials or more.
    ASSERT_GE(last, 2);

    struct Case {
        const char* what;
        int from;
        QString text;
        int found;
    };
    // With eight materials the searches run from index 7 on to 0, from 2 all the way round to 2
    // again, and from 0 to 7. The search starts after the current row and tries that row last.
    // This relies on no other material having the searched name within its own code or name, or
    // the search would stop there earlier.
    const Case cases[] = {
        { "from the last row to the first", last, nameAt(0), 0 },
        { "a text only the current row holds", 2, nameAt(2), 2 },
        { "the next match after the current row", 0, nameAt(last), last },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.SetCurrentIndex(c.from);
        form.edtSearch().setText(c.text);
        form.btnSearch().click();
        EXPECT_EQ(view.CurrentIndex(), c.found);
        // The view and the grid must agree on the row found, or the user would not see where the
        // search went.
        EXPECT_EQ(grid.GetCurRow(), c.found + grid.FixedRowCount());
    }
    EXPECT_TRUE(ui.messages().isEmpty());
    saveShot(form, QStringLiteral("dialog_select_detail_gls_search"));
}

TEST_F(PriceMarginPage, RefusalsSayWhyInTheirOwnWords)
{
    openPage(2, 0);
    frame->ShowPage(1);
    const int billsID = lists().CurrentBillsID();
    ASSERT_GE(billsID, 0);
    // A copy of the row pointers as they are now. Its size is compared at the end, and its first
    // row names a material that the bill already has.
    const std::vector<TDetailGLRecord*> own = module->DetailGL().GetBillsMaterials(billsID);
    ASSERT_FALSE(own.empty());
    TProjectGLRecord* held = materials().FindRecord(integerOf(own.front()->GLID()));
    ASSERT_NE(held, nullptr);

    struct Case {
        const char* what;
        std::function<void()> act;
        Kind kind;
        QString text;
    };
    // Builds a fresh picker for each search. The form needs no showing, since the button's click
    // runs the search either way.
    const auto search = [this](const QString& text) {
        TSelectDetailGLsForm form(materials());
        form.edtSearch().setText(text);
        form.btnSearch().click();
    };
    // Each case runs on the state left by the one before. The last one switches the tender to
    // period 1, so a case that needs the current period has to stand before it.
    const Case cases[] = {
        { "OK with nothing picked keeps the picker open",
            [this] {
                TSelectDetailGLsForm form(materials());
                form.show();
                // The handler is called directly because its result tells whether the picker may
                // close. False means that it was refused, and the form must still be visible.
                EXPECT_FALSE(form.btnOkClick());
                EXPECT_TRUE(form.isVisible());
            },
            Kind::Info, QStringLiteral("没有选择任何工料。") },
        { "a search without a match", [&] { search(QStringLiteral("不存在的料")); }, Kind::Info,
            QStringLiteral("找不到编号、名称含有“不存在的料”的工料。") },
        { "an empty search", [&] { search(QString()); }, Kind::Info, QStringLiteral("找不到编号、名称含有“”的工料。") },
        { "a material the bill has already",
            [&] {
                // The refusal comes from within the action, so the picker is answered the same way
                // as in a successful pick, and whilePicking closes it if OK did not.
                whilePicking([&](TSelectDetailGLsForm& form) {
                    tick(form, *held);
                    form.btnOk().click();
                });
                billsFrame().DetailGLPopup().Prepare();
                billsFrame().actnAddDetailGLs()->trigger();
            },
            Kind::Info,
            QStringLiteral("以下工料已添加至该清单，请勿重复添加：\n编号：%1 名称：%2")
                .arg(textOf(held->Code()), textOf(held->Name())) },
        { "价差计算 of an earlier period",
            [this] {
                tender->SwitchPhase(1);
                frame->RefreshPhaseState();
                glFrame().actnCalculatePriceMargin()->trigger();
            },
            Kind::Info, QStringLiteral("历史数据不可重新计算。") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.clear();
        c.act();
        // Exactly one message is asserted, so a refusal that is told twice fails here, and the
        // first message can be read below.
        ASSERT_EQ(ui.messages().size(), 1);
        EXPECT_EQ(ui.messages().first().kind, c.kind);
        EXPECT_EQ(ui.messages().first().text, c.text);
    }
    // None of the refused attempts may have added a row, the repeated material above all.
    EXPECT_EQ(int(module->DetailGL().GetBillsMaterials(billsID).size()), int(own.size()));
}

// A delete of materials the bills use says once, before any question,
// which material cannot go and how many of them, and none goes; a material
// no bill uses is named in the question and goes once confirmed.
TEST_F(PriceMarginPage, ADeleteOfMaterialsSaysWhyOnceOrAsksNamingThem)
{
    openPage(2, 0);
    TKXGrid& grid = glFrame().zgProjectGL();
    TndDataView& view = materials().ndvProjectGL();
    const int count = view.RecordCount();
    // The labels are collected in the order of the view, as the refusal lists the materials in
    // that order and names the first five.
    QStringList used;
    for (int i = 0; i < count; ++i) {
        const auto* material = static_cast<const TProjectGLRecord*>(view.Records(i));
        if (module->DetailGL().HasMaterialRows(integerOf(material->ID())))
            used << QStringLiteral("%1 %2").arg(textOf(material->Code()), textOf(material->Name()));
    }
    ASSERT_FALSE(used.isEmpty());
    // A new material no bill uses, below the others.
    typeInto(grid, glCol("Code"), grid.FixedRowCount() + count, QStringLiteral("99"));
    // The name goes to the same row as the code, so 99 has to sort after all the generated codes.
    // A code that moved the new material up would leave this row empty again.
    typeInto(grid, glCol("Name"), grid.FixedRowCount() + count, QStringLiteral("备用钢绞线"));
    ASSERT_EQ(view.RecordCount(), count + 1);

    const struct {
        const char* route;
        std::function<void()> run;
    } routes[] = {
        { "the pop-up",
            [this] {
                // The actions are updated after the rows have been selected, as this function runs
                // after SelectRows.
                glFrame().UpdateActions();
                glFrame().actnDelete()->trigger();
            } },
        { "Ctrl+Delete", [&grid] { QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier); } },
    };
    for (const auto& route : routes) {
        SCOPED_TRACE(route.route);
        grid.setFocus();
        // Takes in the new material too, which could go by itself. With eight materials the rows
        // are 2 to 10, and the refusal has to keep all nine.
        grid.Selection().SelectRows(grid.FixedRowCount(), grid.FixedRowCount() + count);
        ui.clear();
        route.run();
        EXPECT_TRUE(ui.texts(Kind::Question).isEmpty());
        QStringList lines;
        // If all eight generated materials are in use, this gives five lines, then a line saying
        // there are 8 in all, then the closing line with 9 selected and 8 that can't go. With five
        // or fewer in use the line with the total is left out.
        for (const QString& material : used.mid(0, 5))
            lines << QStringLiteral("工料“%1”已被应用，不可删除。").arg(material);
        if (used.size() > 5)
            lines << QStringLiteral("……等 %1 项").arg(used.size());
        lines << QStringLiteral("所选的 %1 项中有 %2 项不可删除，未删除任何一项。").arg(count + 1).arg(used.size());
        EXPECT_EQ(ui.texts(Kind::Error), QStringList { lines.join(QLatin1Char('\n')) });
        EXPECT_EQ(view.RecordCount(), count + 1);
    }

    grid.Selection().SelectRows(grid.FixedRowCount() + count, grid.FixedRowCount() + count);
    ui.clear();
    // The answer has to be ready before the key is sent, since the question is asked while the key
    // is being handled.
    ui.answerQuestions({ true });
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(ui.texts(Kind::Question),
        QStringList { QStringLiteral("将删除调差工料“99 备用钢绞线”。\n请确认是否执行删除操作") });
    EXPECT_EQ(view.RecordCount(), count);
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
}

// The materials of a bill: one locked by a submitted period among the
// selected says why once and none goes; the others go once confirmed.
TEST_F(PriceMarginPage, TakingMaterialsOffABillSaysWhyOnceOrAsksNamingThem)
{
    openPage(2, 0);
    frame->ShowPage(1);
    TndDataView& rows = lists().ndvDetailGL();
    ASSERT_GE(rows.RecordCount(), 2);
    const int count = rows.RecordCount();
    auto* locked = static_cast<TDetailGLRecord*>(rows.Records(count - 1));
    // The lock is set on the record itself, which stands for a row submitted in period 1 without a
    // tender that has gone through it. The last row is taken so that the first stays free for the
    // delete below.
    locked->LockedPhaseID()->SetAsInteger(1);
    const auto label = [](const TDetailGLRecord* row) {
        return QStringLiteral("%1 %2").arg(textOf(row->Code()), textOf(row->Material()->Name()));
    };
    TKXGrid& grid = billsFrame().zgDetailGL();
    grid.setFocus();
    // This grid has one header row, so rows 1 to count are all the materials of the bill.
    grid.Selection().SelectRows(1, count);
    ui.clear();
    billsFrame().UpdateActions();
    billsFrame().actnDelete()->trigger();
    EXPECT_TRUE(ui.texts(Kind::Question).isEmpty());
    EXPECT_EQ(ui.texts(Kind::Error),
        QStringList {
            QStringLiteral("调差工料“%1”已被锁定，不可删除。\n所选的 %2 项中有 1 项不可删除，未删除任何一项。")
                .arg(label(locked))
                .arg(count) });
    EXPECT_EQ(rows.RecordCount(), count);

    // The label is made before the delete, because the record it is read from is gone afterwards.
    const QString first = label(static_cast<TDetailGLRecord*>(rows.Records(0)));
    grid.Selection().SelectRows(1, 1);
    ui.clear();
    ui.answerQuestions({ true });
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(ui.texts(Kind::Question),
        QStringList { QStringLiteral("将删除该清单的调差工料“%1”。\n请确认是否执行删除操作").arg(first) });
    EXPECT_EQ(rows.RecordCount(), count - 1);
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
}

TEST_F(PriceMarginPage, ALockedDraftKeepsTheBaseDataButStillRecalculates)
{
    // The audit rounds submit the last period, which locks the base data of the draft but doesn't
    // make the period read-only. The two assertions pin down this mixed state, on which the rest
    // of the test depends.
    openPage(2, 2);
    ASSERT_TRUE(tender->IsDraftPhaseLocked());
    ASSERT_FALSE(module->IsPhaseReadOnly());
    TKXGrid& grid = glFrame().zgProjectGL();
    for (const char* field : { "Code", "Name", "Units", "Specs", "BasePrice", "InfoPrice", "InfoDate", "RiskRange",
             "DeltaPrice", "PM_TotalPrice" }) {
        SCOPED_TRACE(field);
        EXPECT_FALSE(canEdit(grid, glCol(field), 2));
    }
    // The used quantity is the one field of those tried here that stays open, which shows that the
    // grid isn't simply read-only as a whole.
    EXPECT_TRUE(canEdit(grid, glCol("UsedQuantity"), 2));
    EXPECT_FALSE(glFrame().ProjectGLAdapter().CanInsert());
    EXPECT_FALSE(glFrame().ProjectGLAdapter().CanDelete());
    // Typing below the materials adds none.
    const int count = materials().nddProjectGL().RecordCount();
    // The first empty row is tried in the column that can still be edited. In any of the locked
    // columns the typing would be refused for another reason, and the check would say nothing
    // about adding.
    typeInto(grid, glCol("UsedQuantity"), 2 + count, QStringLiteral("5"));
    EXPECT_EQ(materials().nddProjectGL().RecordCount(), count);

    frame->ShowPage(1);
    billsFrame().DetailGLPopup().Prepare();
    billsFrame().DetailGclBillsPopup().Prepare();
    EXPECT_FALSE(billsFrame().actnAddDetailGLs()->isEnabled());
    EXPECT_FALSE(billsFrame().actnApplyToSameBills()->isEnabled());
    EXPECT_FALSE(billsFrame().actnCopyDetailGLs()->isEnabled());
    ASSERT_GT(lists().ndvDetailGL().RecordCount(), 0);
    EXPECT_FALSE(canEdit(billsFrame().zgDetailGL(), colOf(billsFrame().DetailGLAdapter(), "Quantity"), 1));
    EXPECT_FALSE(billsFrame().DetailGLAdapter().CanDelete());

    // The adjustment is still made again: a spoilt figure comes back.
    glFrame().actnCalculatePriceMargin()->trigger();
    TProjectGLRecord* material = adjustedMaterial();
    ASSERT_NE(material, nullptr);
    const double quantity = floatOf(material->PM_Quantity());
    // Any figure that differs from the calculated one would do. The second run must work the
    // quantity out afresh, not add to it or keep what it finds.
    material->PM_Quantity()->SetAsFloat(quantity + 1000);
    glFrame().actnCalculatePriceMargin()->trigger();
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(floatOf(material->PM_Quantity()), quantity);
    frame->ShowPage(0);
    // Ctrl+Delete says why the materials stay, before any question.
    grid.setFocus();
    grid.Selection().SelectRows(2, 2);
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    // No clear is needed before this: the messages were found empty after the calculation, so the
    // one listed here comes from the key.
    EXPECT_EQ(ui.texts(Kind::Info), QStringList { QStringLiteral("本期计量已上报，不能删除调差工料。") });
    EXPECT_TRUE(ui.texts(Kind::Question).isEmpty());
    EXPECT_EQ(materials().nddProjectGL().RecordCount(), count);
    saveShot(*frame, QStringLiteral("page_price_margin_locked"));
}

TEST_F(PriceMarginPage, TheWorkAreaShowsThePageFromItsSideBar)
{
    spec.materials = kMaterials;
    spec.materialRows = 400;
    // The tender is opened without openPage, because the work area makes its own price margin
    // page. The fixture's frame and module stay null in this test.
    open(2, 0);
    TProjectFrame area(*tender);
    showPane(area, 1200, 600);
    ASSERT_NE(area.PriceMarginFrame(), nullptr);
    area.SideBarClick(TProjectFrame::vPriceMargin);
    EXPECT_EQ(area.ShownView(), TProjectFrame::vPriceMargin);
    // The view's number is also its row in the side bar, so the two have to be kept in the same
    // order.
    EXPECT_EQ(area.SideBar()->currentRow(), TProjectFrame::vPriceMargin);
    EXPECT_TRUE(area.PriceMarginFrame()->isVisibleTo(&area));
    // Entering the page gathered the measured items.
    EXPECT_GT(TMaterialModule::Of(*tender)->PriceMarginBills().ndvGclBills().RecordCount(), 0);
    EXPECT_TRUE(ui.texts(Kind::Info).isEmpty());
    saveShot(area, QStringLiteral("work_area_price_margin"));

    // Viewing the earlier period locks the draft's base data on the page.
    TProjectGLFrame& page = area.PriceMarginFrame()->ProjectGLFrame();
    const int code = colOf(page.ProjectGLAdapter(), "Code");
    EXPECT_TRUE(canEdit(page.zgProjectGL(), code, 2));
    // The choice is counted from 0 and the periods from 1, so choosing 0 shows period 1. The cell
    // was editable just before, which ties the change to the switch of period.
    area.PhaseChosen(0);
    ASSERT_EQ(tender->PhaseIndex(), 1);
    EXPECT_FALSE(canEdit(page.zgProjectGL(), code, 2));
    EXPECT_FALSE(page.ProjectGLAdapter().CanInsert());
}
