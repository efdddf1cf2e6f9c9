// The ledger frame (台账分解) on generated tenders: its columns and caption
// areas, the lock rules by period state, the unlock rule of its commands, the
// deletes of a selection by every route, the expression box and whole blocks of bills copied
// from one tender into another.

#include "controls/adapters/TndGridTreeDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/grid/clipboard/TKxSheet.h"
#include "controls/grid/model/TKxGridGeometry.h"
#include "controls/grid/model/TSelection.h"
#include "controls/grid/model/TkxCell.h"
#include "controls/kit/actions/TKxDbaAction.h"
#include "controls/kit/actions/TKxGridAction.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TMeasureModules.h"
#include "measure/measurement/TStageData.h"
#include "project/properties/TDecimalManager.h"
#include "project/properties/TProjProperties.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TPhaseData.h"
#include "project/util/AppPaths.h"
#include "project/util/RoundUtils.h"
#include "tests/support/DrawnCellTexts.h"
#include "tests/support/ListedTender.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Shots.h"
#include "tests/ui/RealSizeFigures.h"
#include "tests/ui/UiFixture.h"
#include "tools/TenderGenerator.h"
#include "ui/ledger/BillsBlockClipboard.h"
#include "ui/ledger/BillsRowColors.h"
#include "ui/ledger/TBatchInsertBillsForm.h"
#include "ui/ledger/TBatchReplaceBillsForm.h"
#include "ui/ledger/TBillsCompileFrame.h"
#include "ui/ledger/TBillsPasteSelectForm.h"
#include "ui/ledger/TCheckAndClearForm.h"
#include "ui/ledger/TDealBillsForm.h"
#include "ui/project/TProjectFrame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>

using Kind = IUserInteraction::Kind;

namespace
{

std::unique_ptr<TProjectData> openGenerated(const QString& file, const TenderSpec& spec)
{
    writeTenderFile(GetProjectsPath() + file, spec);
    return OpenListedTender(file, file);
}

TBillsCompileData& compileOf(TProjectData& tender)
{
    return TLedgerModules::Of(tender)->CompileData();
}

// How many levels a branch has below its node.
int heightOf(const TndIDTreeNode* node)
{
    int height = 0;
    for (const TndIDTreeNode* child : node->Children())
        height = std::max(height, heightOf(child) + 1);
    return height;
}

// The shape of a branch: per node its level below the branch, its code, bill
// code and name, in tree order.
QStringList shapeOf(const TndIDTreeNode* node, int base = -1)
{
    if (base < 0)
        base = node->GetLevel();
    const auto* record = static_cast<const TBillsRecord*>(node->GetRecord());
    QStringList shape { QStringLiteral("%1 %2 %3 %4")
                            .arg(node->GetLevel() - base)
                            .arg(
                                record->Code()->AsString(), record->B_Code()->AsString(), record->Name()->AsString()) };
    for (const TndIDTreeNode* child : node->Children())
        shape << shapeOf(child, base);
    return shape;
}

QList<const TndIDTreeNode*> branchOf(const TndIDTreeNode* node)
{
    QList<const TndIDTreeNode*> nodes { node };
    for (const TndIDTreeNode* child : node->Children())
        nodes << branchOf(child);
    return nodes;
}

// Answers the next modal paste-position dialog with a position.
void answerPastePosition(int mode, bool* seen)
{
    QTimer::singleShot(0, [mode, seen] {
        auto* form = dynamic_cast<TBillsPasteSelectForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        *seen = true;
        QRadioButton* buttons[] = { &form->rbChild(), &form->rbNext(), &form->rbPre() };
        buttons[mode]->setChecked(true);
        form->btnOkClick();
    });
}

class LedgerFrame : public UiTest
{
protected:
    void open(int periods, int bills = 300)
    {
        TenderSpec spec;
        spec.bills = bills;
        spec.periods = periods;
        spec.auditRounds = periods > 0 ? 1 : 0;
        tender = openGenerated(QStringLiteral("{LEDGER}"), spec);
        frame = std::make_unique<TBillsCompileFrame>(*tender, compileOf(*tender));
        frame->resize(1100, 560);
        frame->show();
        ui.clear();
    }
    ~LedgerFrame() override
    {
        frame.reset();
        tender.reset();
    }

    TKXGrid& grid() { return *frame->Grid(); }
    int colOf(const char* field) { return frame->Adapter()->VisibleIndexOfField(QLatin1String(field)) + 1; }
    int rowOf(const TndIDTreeNode* node) { return node->FlatIndex() + grid().FixedRowCount(); }
    // Makes the node's row current (its branch opened above it).
    void select(const TndIDTreeNode* node, const char* field = "Name")
    {
        for (TndIDTreeNode* p = node->Parent(); p; p = p->Parent())
            p->SetExpanded(true);
        grid().Selection().SetCurrent({ colOf(field), rowOf(node) });
        ASSERT_EQ(compileOf(*tender).Tree().GetSelected(), node);
    }
    TBillsIDTreeNode* firstNode(const std::function<bool(const TBillsIDTreeNode*)>& test)
    {
        return firstBillsNode(compileOf(*tender).Tree(), test);
    }
    // A leaf work-breakdown item that takes bills: the first unmeasured one,
    // its own price and quantity cleared (the generator prices every leaf).
    TBillsIDTreeNode* itemTakingBills()
    {
        TBillsIDTreeNode* item = firstNode([](const TBillsIDTreeNode* n) {
            return !n->GetHasChildren() && !n->GetBillsRecord()->Code()->AsString().isEmpty() && !n->HasMeasured();
        });
        if (item) {
            for (TndValue* value : { item->GetBillsRecord()->Price(), item->GetBillsRecord()->Quantity() })
                TMeasureBaseRecord::UpdateFloatValue(value, 0);
        }
        return item;
    }
    TBillsIDTreeNode* leafBill()
    {
        return firstNode([](const TBillsIDTreeNode* n) {
            return !n->GetHasChildren() && !n->GetBillsRecord()->B_Code()->AsString().isEmpty() && n->GetLevel() > 1;
        });
    }

    std::unique_ptr<TProjectData> tender;
    std::unique_ptr<TBillsCompileFrame> frame;
};

} // namespace

TEST_F(LedgerFrame, ItsThirtyTwoColumnsStackTheirCaptionsInThreeRows)
{
    open(0);
    const TndGridColumnList& columns = frame->Adapter()->Columns();
    ASSERT_EQ(columns.Count(), 32);
    EXPECT_EQ(grid().FixedRowCount(), 3);
    const char* const fields[] = { "IsGatherZJJL", "Code", "B_Code", "Name", "Alias", "Units", "Price", "DgnQuantity1",
        "DgnQuantity2", "DgnPrice", "OrgQuantity", "OrgTotalPrice", "MisQuantity", "MisTotalPrice", "OthQuantity",
        "OthTotalPrice", "Quantity", "TotalPrice", "ParentID", "NextSiblingID", "DrawingCode", "ApprovalCode",
        "MemoStr", "LockedInfo", "IsMeasureAdd", "DealCode", "DealCompany", "ChapterParentID", "ID", "ParentID",
        "NextSiblingID", "IndexCode" };
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(columns.GetItem(i)->FieldName(), QLatin1String(fields[i])) << i;
    // The tree lines and expand buttons sit in the code column.
    EXPECT_EQ(frame->Adapter()->TreeCellCol(), 2);
    EXPECT_EQ(colOf("Code"), 2);

    // The caption areas as the grid merges them: (field, header row) ->
    // (text, width in columns, height in rows). Design quantities are hidden
    // by default, so the ledger's group spans its eight columns from
    // OrgQuantity.
    struct Area {
        const char* field;
        int row;
        const char* text;
        int width, height;
    };
    const Area areas[] = {
        { "IsGatherZJJL", 0, "计量汇总", 1, 3 },
        { "Name", 0, "名称", 1, 3 },
        { "OrgQuantity", 0, "0号台账合同", 8, 1 },
        { "OrgQuantity", 1, "施工图原设计", 2, 1 },
        { "OrgQuantity", 2, "数量", 1, 1 },
        { "OrgTotalPrice", 2, "金额", 1, 1 },
        { "MisQuantity", 1, "设计错漏增减", 2, 1 },
        { "OthQuantity", 1, "其他错漏增减", 2, 1 },
        { "Quantity", 1, "小计", 2, 1 },
        { "TotalPrice", 2, "金额", 1, 1 },
        { "LockedInfo", 0, "锁定", 1, 3 },
    };
    for (const Area& a : areas) {
        SCOPED_TRACE(std::string(a.field) + " row " + std::to_string(a.row));
        const int col = colOf(a.field);
        const TGridRect rect = grid().GetUnionRect(col, a.row);
        EXPECT_EQ(rect.Left, col);
        EXPECT_EQ(rect.Width(), a.width);
        EXPECT_EQ(rect.Height(), a.height);
        EXPECT_EQ(grid().GetDisplayTextAt(col, a.row), QString::fromUtf8(a.text));
    }
    // With the design quantities shown, their caption spans two columns and
    // two rows above "数量1" and "数量2".
    frame->SetShowDesignQuantity(true);
    const int dgn = colOf("DgnQuantity1");
    EXPECT_EQ(grid().GetUnionRect(dgn, 0).Width(), 2);
    EXPECT_EQ(grid().GetUnionRect(dgn, 0).Height(), 2);
    EXPECT_EQ(grid().GetDisplayTextAt(dgn, 0), QStringLiteral("设计数量"));
    EXPECT_EQ(grid().GetDisplayTextAt(dgn + 1, 2), QStringLiteral("数量2"));
    EXPECT_EQ(grid().GetDisplayTextAt(colOf("DgnPrice"), 0), QStringLiteral("经济指标"));
    frame->SetShowAlias(true);
    EXPECT_EQ(grid().GetDisplayTextAt(colOf("Alias"), 0), QStringLiteral("别名"));
    frame->SetShowApprovalCode(false);
    EXPECT_FALSE(columns.FindColumn(QStringLiteral("ApprovalCode"))->Visible());
}

TEST_F(LedgerFrame, TheLockStateFollowsTheViewedPeriod)
{
    struct Case {
        const char* what;
        int periods;
        int viewed; // 0: as opened
        bool readOnly;
        bool insert;
    };
    const Case cases[] = {
        { "no period yet", 0, 0, false, true },
        { "the open last period", 2, 0, false, true },
        { "an approved earlier period", 2, 1, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame.reset();
        open(c.periods);
        if (c.viewed > 0)
            tender->SwitchPhase(c.viewed);
        frame->RefreshLockState();
        for (const char* field : { "Code", "B_Code", "Name", "Units", "Price", "DrawingCode" })
            EXPECT_EQ(frame->Adapter()->Columns().FindColumn(QLatin1String(field))->ReadOnly(), c.readOnly) << field;
        EXPECT_FALSE(frame->Adapter()->Columns().FindColumn(QStringLiteral("MemoStr"))->ReadOnly());
        EXPECT_EQ(frame->Adapter()->HasOption(TndGridDBAOption::aoAllowInsert), c.insert);
        // The lock check boxes can be set by hand only before the first period.
        const TBillsIDTreeNode* bill = leafBill();
        ASSERT_NE(bill, nullptr);
        select(bill, "LockedInfo");
        EXPECT_EQ(grid().GetCell(colOf("LockedInfo"), rowOf(bill))->CanEdit(), c.periods == 0);
    }
}

TEST_F(LedgerFrame, ALockedTenderRefusesItsLedgerCommandsUntilUnlocked)
{
    open(1);
    TBillsIDTreeNode* xmj = itemTakingBills();
    ASSERT_NE(xmj, nullptr);
    select(xmj);
    frame->UpdateActions();
    QAction* batchChild = frame->Action(QStringLiteral("actnBatchAddChild"));
    ASSERT_TRUE(batchChild->isEnabled());
    const int before = compileOf(*tender).Tree().GetCount();
    batchChild->trigger();
    // A bills block on the clipboard is refused the same way.
    CopyBillsBlock(compileOf(*tender).BillsData(), leafBill(), 1);
    grid().PasteAtSelection();
    EXPECT_EQ(ui.texts(Kind::Info), QStringList(2, QStringLiteral("当前标段未解锁，如需使用此功能，请先解锁标段")));
    EXPECT_EQ(compileOf(*tender).Tree().GetCount(), before);
    // Once a period exists the ledger's renumbering and replacing are off,
    // and the contract bills wait for the unlock password.
    EXPECT_FALSE(frame->Action(QStringLiteral("actnReorderChildrenCode"))->isEnabled());
    EXPECT_FALSE(frame->Action(QStringLiteral("actnModifiedDealBills"))->isEnabled());

    TProjectFrame area(*tender);
    area.UnlockInfo();
    ASSERT_TRUE(tender->IsTenderUnlocked());
    EXPECT_FALSE(area.BillsCompileFrame()->Adapter()->Columns().FindColumn(QStringLiteral("LockedInfo"))->ReadOnly());
    frame->UpdateActions();
    EXPECT_TRUE(frame->Action(QStringLiteral("actnModifiedDealBills"))->isEnabled());
}

namespace
{

// The ways a user deletes the selected rows of the ledger: Ctrl+Delete in
// the grid, "删除" of the grid's pop-up menu, and "删除" of the main window's
// tool bar and 编辑 menu (the grid edit action).
enum class DeleteRoute { CtrlDelete, PopupMenu, ToolBar };

class LedgerDeletes : public LedgerFrame, public testing::WithParamInterface<DeleteRoute>
{
protected:
    // Deletes the selection by the route; false when the route's command is
    // greyed, so nothing could be run.
    bool runDelete()
    {
        switch (GetParam()) {
        case DeleteRoute::CtrlDelete:
            grid().setFocus();
            QTest::keyClick(&grid(), Qt::Key_Delete, Qt::ControlModifier);
            return true;
        case DeleteRoute::PopupMenu: {
            frame->UpdateActions();
            QAction* remove = frame->Action(QStringLiteral("actnDelete"));
            if (!remove->isEnabled())
                return false;
            remove->trigger();
            return true;
        }
        case DeleteRoute::ToolBar: {
            TKxDbaDelete remove;
            remove.UpdateTarget(grid());
            if (!remove.isEnabled())
                return false;
            remove.ExecuteTarget(grid());
            return true;
        }
        }
        return false;
    }
    // A selection the ledger keeps whole, and the one refusal it gives.
    struct KeptSelection {
        const char* name;
        TndIDTreeNode* current;
        TndIDTreeNode* corner;
        bool collapse; // the current row's branch folded
        QString refusal;
        bool currentMayGo;
    };
    // Deletes the selection by the route: greyed only over a kept current
    // row, else refused once with the reason before any question; answers
    // whether the ledger still holds its count of rows.
    bool deleteKeepsEveryRow(const KeptSelection& c, int count)
    {
        SCOPED_TRACE(c.name);
        TndIDTree& tree = compileOf(*tender).Tree();
        ui.clear();
        ui.answerQuestions({ true });
        if (c.collapse)
            c.current->SetExpanded(false);
        selectRows(c.current, c.corner);
        const bool ran = runDelete();
        EXPECT_EQ(ran, c.currentMayGo || GetParam() == DeleteRoute::CtrlDelete) << "greyed only over a kept row";
        EXPECT_EQ(ui.texts(Kind::Error), ran ? QStringList { c.refusal } : QStringList());
        EXPECT_TRUE(ui.texts(Kind::Question).isEmpty());
        EXPECT_EQ(tree.GetCount(), count);
        return tree.GetCount() == count;
    }
    // The rows from current to corner selected, the current row's cell in
    // the name column.
    void selectRows(const TndIDTreeNode* current, const TndIDTreeNode* corner)
    {
        select(current);
        for (TndIDTreeNode* p = corner->Parent(); p; p = p->Parent())
            p->SetExpanded(true);
        grid().Selection().Extend({ colOf("Name"), rowOf(corner) });
    }
    // A row as the ledger shows it: its item or bill code and its name.
    static QString labelOf(const TndIDTreeNode* node) { return billsRowName(node); }
    // A row below a chapter whose first three children are bills without
    // rows of their own (the sub-bills "203-1-a" .. of a bill "203-1", or
    // the bills of an item).
    TBillsIDTreeNode* parentOfThreeBills()
    {
        return firstNode([](const TBillsIDTreeNode* n) {
            if (n->GetLevel() < 1 || n->GetChildCount() < 3)
                return false;
            for (int i = 0; i < 3; ++i) {
                const auto* child = static_cast<const TBillsIDTreeNode*>(n->GetChild(i));
                if (child->GetHasChildren() || child->GetBillsRecord()->B_Code()->AsString().isEmpty())
                    return false;
            }
            return true;
        });
    }
};

} // namespace

// A selection that holds a row the ledger keeps (a bill measured in an
// earlier period, in the selection or below a selected item, or a chapter of
// the template) deletes nothing and says once, before any question, why the
// first such row stays and how many of the selected rows do. Where the
// current row itself must stay, the menus' "删除" is greyed and Ctrl+Delete
// says why.
TEST_P(LedgerDeletes, ARowThatMustStayKeepsEveryRowAndIsNamedOnce)
{
    open(0);
    TBillsIDTreeNode* item = parentOfThreeBills();
    ASSERT_NE(item, nullptr);
    TndIDTreeNode* first = item->GetChild(0);
    auto* measured = static_cast<TBillsIDTreeNode*>(item->GetChild(1));
    TndIDTreeNode* third = item->GetChild(2);
    TMeasureBaseRecord::UpdateBooleanValue(measured->GetBillsRecord()->HisHasMeasure(), true);
    ASSERT_TRUE(measured->HasMeasured());
    ASSERT_FALSE(item->HasMeasured()) << "the item is kept for its bill alone";
    TndIDTreeNode* chapter = compileOf(*tender).Tree().GetItem(0);
    ASSERT_LT(chapter->ID(), 100);
    const int count = compileOf(*tender).Tree().GetCount();
    const QString kept = QStringLiteral("“%1”已计量，不允许删除").arg(labelOf(measured));
    const QString oneOfTwo = QStringLiteral("\n所选的 2 项中有 1 项不可删除，未删除任何一项。");

    const KeptSelection cases[] = {
        { "an item over a measured bill, folded", item, item, true,
            QStringLiteral("“%1”下的%2").arg(labelOf(item), kept), true },
        { "a measured bill below the current row", first, measured, false, kept + oneOfTwo, true },
        { "the current row measured", measured, third, false, kept + oneOfTwo, false },
        { "a chapter of the template", chapter, chapter, false,
            QStringLiteral("“%1”为台账模板的固定项目，不允许删除").arg(labelOf(chapter)), false },
    };
    for (const KeptSelection& c : cases)
        deleteKeepsEveryRow(c, count);
}

// A delete that may go asks once, naming the rows that go and how many rows
// go along below them (the rows folded under an item included, though not
// counted as selected); cancelled it keeps everything, confirmed it takes
// exactly those rows.
TEST_P(LedgerDeletes, ADeleteThatMayGoAsksOnceNamingWhatGoesAndTakesExactlyThat)
{
    open(0);
    TndIDTree& tree = compileOf(*tender).Tree();
    TBillsIDTreeNode* item = firstNode([](const TBillsIDTreeNode* n) {
        return n->GetLevel() >= 2 && n->GetChildCount() >= 2 && n->GetNextSibling() && n->GetPrevSibling();
    });
    ASSERT_NE(item, nullptr);
    TndIDTreeNode* next = item->GetNextSibling();
    const TndIDTreeNode* before = item->GetPrevSibling();
    const TndIDTreeNode* after = next->GetNextSibling();
    QList<int> going;
    for (const TndIDTreeNode* node : branchOf(item) + branchOf(next))
        going << node->ID();
    const int count = tree.GetCount();
    item->SetExpanded(false);
    selectRows(item, next);
    const QString question = QStringLiteral("将删除“%1”、“%2”及其下级 %3 项。\n请确认是否执行删除操作")
                                 .arg(labelOf(item), labelOf(next))
                                 .arg(item->GetDescendantCount() + next->GetDescendantCount());

    ui.answerQuestions({ false });
    ASSERT_TRUE(runDelete());
    EXPECT_EQ(ui.texts(Kind::Question), QStringList { question });
    EXPECT_EQ(tree.GetCount(), count);

    ui.clear();
    ui.answerQuestions({ true });
    ASSERT_TRUE(runDelete());
    EXPECT_EQ(ui.texts(Kind::Question), QStringList { question });
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
    EXPECT_EQ(tree.GetCount(), count - going.size());
    for (const int id : going)
        EXPECT_EQ(tree.FindNode(id), nullptr) << id;
    EXPECT_NE(tree.IndexOf(before), -1);
    if (after)
        EXPECT_NE(tree.IndexOf(after), -1);
}

// "新增一期计量" locks every row: a delete whose rows hold a locked row (the
// row itself, or a bill below a selected item that is not locked) keeps
// every row and says once, before any question, which row must be unlocked
// first; over a locked current row the menus' "删除" is greyed. A bill added
// after the lock goes after the question; once the tender is unlocked (解锁)
// so does the locked bill.
TEST_P(LedgerDeletes, ALockedRowKeepsEveryRowUntilTheTenderIsUnlocked)
{
    open(1);
    TndIDTree& tree = compileOf(*tender).Tree();
    // A row over two bills of its own, none of them measured.
    TBillsIDTreeNode* item = firstNode([](const TBillsIDTreeNode* n) {
        if (n->GetLevel() < 1 || n->GetChildCount() < 2 || n->HasMeasured())
            return false;
        for (int i = 0; i < 2; ++i) {
            const auto* bill = static_cast<const TBillsIDTreeNode*>(n->GetChild(i));
            if (bill->GetHasChildren() || bill->HasMeasured() || bill->GetBillsRecord()->B_Code()->AsString().isEmpty())
                return false;
        }
        return true;
    });
    ASSERT_NE(item, nullptr);
    TLedgerModules::Of(*tender)->BillsData().LockForNewPhase();
    ASSERT_FALSE(tender->IsTenderUnlocked());
    // The item's own lock taken off: it is kept only for its bills.
    TMeasureBaseRecord::UpdateBooleanValue(item->GetBillsRecord()->LockedInfo(), false);
    TndIDTreeNode* locked = item->GetChild(0);
    // A bill added after the lock, as the item's second.
    select(locked);
    TndIDTreeNode* added = tree.Add(item->ID(), item->GetChild(1)->ID());
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(added->GetPrevSibling(), locked);
    TBillsRecord* addedBill = static_cast<TBillsIDTreeNode*>(added)->GetBillsRecord();
    TMeasureBaseRecord::UpdateStringValue(addedBill->B_Code(), QStringLiteral("999-9"));
    TMeasureBaseRecord::UpdateStringValue(addedBill->Name(), QStringLiteral("锁定后新增"));
    const QString refusal = QStringLiteral("“%1”已被锁定，须先解锁方可删除").arg(labelOf(locked));
    const int count = tree.GetCount();

    const KeptSelection cases[] = {
        { "the locked bill", locked, locked, false, refusal, false },
        { "the bill added and the locked one above it", added, locked, false,
            refusal + QStringLiteral("\n所选的 2 项中有 1 项不可删除，未删除任何一项。"), true },
        { "the item, folded", item, item, true, QStringLiteral("“%1”下的%2").arg(labelOf(item), refusal), true },
    };
    for (const KeptSelection& c : cases)
        ASSERT_TRUE(deleteKeepsEveryRow(c, count)) << "a row went: the rows named below may be gone";

    const struct {
        const char* name;
        TndIDTreeNode* row;
        bool unlock;
    } goes[] = { { "the bill added after the lock", added, false }, { "the locked bill, unlocked", locked, true } };
    for (const auto& g : goes) {
        SCOPED_TRACE(g.name);
        if (g.unlock) {
            TProjectFrame area(*tender);
            area.UnlockInfo();
            ASSERT_TRUE(tender->IsTenderUnlocked());
        }
        ui.clear();
        ui.answerQuestions({ true });
        const int id = g.row->ID();
        const int before = tree.GetCount();
        const QString question = QStringLiteral("将删除“%1”。\n请确认是否执行删除操作").arg(labelOf(g.row));
        selectRows(g.row, g.row);
        ASSERT_TRUE(runDelete());
        EXPECT_EQ(ui.texts(Kind::Question), QStringList { question });
        EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
        EXPECT_EQ(tree.GetCount(), before - 1);
        EXPECT_EQ(tree.FindNode(id), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, LedgerDeletes,
    testing::Values(DeleteRoute::CtrlDelete, DeleteRoute::PopupMenu, DeleteRoute::ToolBar),
    [](const testing::TestParamInfo<DeleteRoute>& param) {
        return param.param == DeleteRoute::CtrlDelete ? std::string("CtrlDelete")
            : param.param == DeleteRoute::PopupMenu   ? std::string("PopupMenu")
                                                      : std::string("ToolBar");
    });

// While the tender views a read-only round (an earlier period while a later
// one is open, or an earlier audit round of the open period) the ledger takes
// no row: 删除, 插入, 粘贴, 剪切, 竖向粘贴, 批量插入子项/后项 and the lent 批量插入
// are greyed in the pop-up, 删除, 插入, 粘贴 and 剪切 on the tool bar and in
// the 编辑 menu; Ctrl+Delete, Ctrl+V and Ctrl+Insert say that the viewed data
// is read-only before any question. No row comes or goes,
// and a bill's record in the latest round of the open period stays with its
// bill. Back on that round the delete asks and takes the bill with its
// record, as before.
TEST_F(LedgerFrame, AReadOnlyRoundTakesNoRowAndLeavesNoRecordBehind)
{
    open(2);
    // The locks play no part here.
    tender->Unlocked = true;
    TndIDTree& tree = compileOf(*tender).Tree();
    const auto stage = [this] { return tender->PhaseData().FindModule<TStageModule>()->Data(); };
    const auto backToTheOpenRound = [this] {
        if (tender->PhaseIndex() != tender->PhaseCount())
            tender->SwitchPhase(tender->PhaseCount());
        if (tender->GetCurrentStage() != 1)
            tender->SwitchStage(1);
        frame->RefreshLockState();
        ASSERT_FALSE(tender->IsMeasureReadOnly());
    };
    // An unmeasured bill without a record in the earlier period, given one in
    // the latest round of the open period (as a bookmark would).
    tender->SwitchPhase(1);
    const TBillsIDTreeNode* bill = firstNode([&stage](const TBillsIDTreeNode* n) {
        return !n->GetHasChildren() && n->GetLevel() > 1 && !n->GetBillsRecord()->B_Code()->AsString().isEmpty()
            && !n->HasMeasured() && !stage()->FindRecord(n->ID());
    });
    ASSERT_NE(bill, nullptr);
    const int id = bill->ID();
    const QString name = bill->GetBillsRecord()->Name()->AsString();
    backToTheOpenRound();
    ASSERT_NE(stage()->LocateOrAddRecord(id), nullptr);
    const int xmjID = firstNode([](const TBillsIDTreeNode* n) {
        return !n->GetHasChildren() && !n->GetBillsRecord()->Code()->AsString().isEmpty();
    })->ID();
    QAction batchInsert(QStringLiteral("批量插入"));
    frame->SetBatchInsertAction(&batchInsert);
    QApplication::clipboard()->setText(QStringLiteral("粘贴的名称"));

    const struct {
        const char* name;
        std::function<void()> view;
    } cases[] = {
        { "an earlier period", [this] { tender->SwitchPhase(1); } },
        { "an earlier audit round", [this] { tender->SwitchStage(0); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.view();
        frame->RefreshLockState();
        ASSERT_TRUE(tender->IsMeasureReadOnly());
        ASSERT_EQ(stage()->FindRecord(id), nullptr);
        const int count = tree.GetCount();
        ui.clear();
        ui.answerQuestions({ true, true });

        // An item without rows of its own, where every command is on in the
        // open round.
        select(tree.FindNode(xmjID));
        Q_EMIT frame->PopupMenu()->aboutToShow();
        for (const char* action : { "actnDelete", "actnInsert", "actnPaste", "actnCut", "actnRemapPaste",
                 "actnBatchAddChild", "actnBatchAddNext" })
            EXPECT_FALSE(frame->Action(QLatin1String(action))->isEnabled()) << action;
        EXPECT_FALSE(batchInsert.isEnabled());
        Q_EMIT frame->PopupMenu()->aboutToHide();
        EXPECT_TRUE(batchInsert.isEnabled()) << "the main window's spin edit is given back";
        TKxDbaDelete remove;
        TKxDbaInsert insert;
        TKxGridPaste paste;
        TKxGridCut cut;
        for (GridTargetAction* action : std::initializer_list<GridTargetAction*> { &remove, &insert, &paste, &cut }) {
            action->UpdateTarget(grid());
            EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
        }

        select(tree.FindNode(id));
        grid().setFocus();
        QTest::keyClick(&grid(), Qt::Key_Delete, Qt::ControlModifier);
        QTest::keyClick(&grid(), Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(&grid(), Qt::Key_Insert, Qt::ControlModifier);
        EXPECT_EQ(ui.texts(Kind::Error), QStringList(3, TStageData::ReadOnlyMessage()));
        EXPECT_TRUE(ui.texts(Kind::Question).isEmpty());
        EXPECT_EQ(tree.GetCount(), count);
        const TndIDTreeNode* kept = tree.FindNode(id);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(static_cast<const TBillsIDTreeNode*>(kept)->GetBillsRecord()->Name()->AsString(), name);
        EXPECT_EQ(stage()->FindRecord(id), nullptr);

        backToTheOpenRound();
        EXPECT_NE(stage()->FindRecord(id), nullptr) << "the bill's record in the open round stays with it";
    }

    const int count = tree.GetCount();
    ui.clear();
    ui.answerQuestions({ true });
    select(tree.FindNode(id));
    frame->UpdateActions();
    for (const char* action : { "actnDelete", "actnInsert", "actnPaste", "actnCut" })
        EXPECT_TRUE(frame->Action(QLatin1String(action))->isEnabled()) << action;
    grid().setFocus();
    QTest::keyClick(&grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(ui.texts(Kind::Question).size(), 1);
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
    EXPECT_EQ(tree.FindNode(id), nullptr);
    EXPECT_EQ(tree.GetCount(), count - 1);
    EXPECT_EQ(stage()->FindRecord(id), nullptr) << "its record went with it";
}

TEST_F(LedgerFrame, TheExpressionBoxEditsFormulasAndMemos)
{
    open(0);
    TBillsIDTreeNode* leaf = leafBill();
    TBillsRecord* record = leaf->GetBillsRecord();
    const auto click = [&](const char* field) {
        select(leaf, field);
        grid().OnMouseDown(&grid(), Qt::LeftButton, {}, 0, 0);
    };
    QLineEdit* box = frame->ExprsEdit();
    click("OrgQuantity");
    EXPECT_FALSE(box->isReadOnly());
    box->setText(QStringLiteral("2*3.5"));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(record->OrgQuantity()->AsFloat(), 7);
    click("OrgQuantity");
    EXPECT_EQ(box->text(), QStringLiteral("2*3.5"));

    click("MemoStr");
    box->setText(QStringLiteral("K1+200 左侧"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(record->MemoStr()->AsString(), QStringLiteral("K1+200 左侧"));
    // A locked bill's quantity formula is never editable; its memo always is.
    record->LockedInfo()->SetAsBoolean(true);
    click("MisQuantity");
    EXPECT_TRUE(box->isReadOnly());
    click("MemoStr");
    EXPECT_FALSE(box->isReadOnly());
    click("Name");
    EXPECT_TRUE(box->text().isEmpty());
}

TEST_F(LedgerFrame, TheExpressionBoxFollowsTheCurrentCellThroughKeysClicksAndEdits)
{
    open(0);
    TBillsIDTreeNode* leaf = leafBill();
    ASSERT_NE(leaf, nullptr);
    QLineEdit* box = frame->ExprsEdit();
    const int quantity = colOf("OrgQuantity");
    const int row = rowOf(leaf);
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    select(leaf, "OrgQuantity");
    grid().setFocus();
    const auto cellText = [this](int col, int r) { return grid().GetCell(col, r)->GetText(); };
    const auto press = [this](Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &grid(), key);
    };
    const QRect nameCell = TKxGridGeometry(grid()).CellRectToClient(CellBlock(colOf("Name"), row));
    const QRect quantityCell = TKxGridGeometry(grid()).CellRectToClient(CellBlock(quantity, row));

    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, quantityCell.center());
    ASSERT_EQ(grid().GetCurCol(), quantity);
    EXPECT_EQ(box->text(), cellText(quantity, row));
    for (const QChar ch : QStringLiteral("8000")) {
        QWidget* focus = QApplication::focusWidget();
        QTest::sendKeyEvent(QTest::Click, focus ? focus : &grid(), Qt::Key(ch.unicode()), QString(ch), Qt::NoModifier);
    }
    press(Qt::Key_Return);
    ASSERT_EQ(cellText(quantity, row), QStringLiteral("8000"));
    ASSERT_EQ(grid().GetCurRow(), row + 1);
    EXPECT_EQ(box->text(), cellText(quantity, row + 1));
    press(Qt::Key_Up);
    EXPECT_EQ(box->text(), QStringLiteral("8000"));
    press(Qt::Key_Delete);
    ASSERT_NE(cellText(quantity, row), QStringLiteral("8000"));
    EXPECT_EQ(box->text(), cellText(quantity, row));
    press(Qt::Key_Right);
    EXPECT_EQ(box->text(), QString()) << "the amount is no expression column";
    press(Qt::Key_Right);
    ASSERT_EQ(grid().GetCurCol(), colOf("MisQuantity"));
    EXPECT_EQ(box->text(), cellText(colOf("MisQuantity"), row));
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, nameCell.center());
    EXPECT_EQ(box->text(), QString());
}

TEST_F(LedgerFrame, RowsTakeTheLedgerPalette)
{
    open(0);
    TBillsIDTreeNode* leaf = leafBill();
    select(leaf);
    quint32 color = 0x123456;
    frame->CellGetColor({ colOf("Name"), rowOf(leaf) }, color);
    EXPECT_EQ(color, 0x123456u) << "a bill keeps the grid's colour";
    frame->SetBillsBookmark();
    EXPECT_TRUE(leaf->GetBillsRecord()->HasBookMark()->AsBoolean());
    frame->CellGetColor({ colOf("Name"), rowOf(leaf) }, color);
    EXPECT_EQ(color, billscolors::kBookmarked);
    frame->SetBillsBookmark();
    EXPECT_FALSE(leaf->GetBillsRecord()->HasBookMark()->AsBoolean());
    const TndIDTreeNode* chapterChild = firstNode([](const TBillsIDTreeNode* n) { return n->GetParentID() == 1; });
    ASSERT_NE(chapterChild, nullptr);
    color = 0;
    frame->CellGetColor({ colOf("Name"), rowOf(chapterChild) }, color);
    EXPECT_EQ(color, billscolors::kChapterChild);
}

// The palette rules every bills tree frame applies, from the kept colour.
TEST(BillsRowColors, TreePlaceAndAddingPeriodColourARow)
{
    using namespace billscolors;
    constexpr TColor kept = 0x123456;
    const struct {
        int parentID;
        bool workBreakdown;
        int level;
        TColor expected;
    } places[] = {
        { 1, false, 1, kChapterChild }, // a child of node 1, bill or not
        { 7, true, 2, kXmj }, { 7, true, 0, kept }, // the top level keeps its colour
        { 7, false, 2, kept }, // a bill
    };
    for (const auto& c : places) {
        TColor color = kept;
        ColorByTreePlace(c.parentID, c.workBreakdown, c.level, color);
        EXPECT_EQ(color, c.expected) << c.parentID << " " << c.workBreakdown << " " << c.level;
    }
    const struct {
        int created, viewed;
        TColor expected;
    } periods[] = {
        { 0, 3, kept }, // a ledger bill
        { 4, 3, kAddedLater },
        { 3, 3, kAddedNow },
        { 2, 3, kept },
    };
    for (const auto& c : periods) {
        TColor color = kept;
        ColorByAddingPeriod(c.created, c.viewed, kAddedLater, kAddedNow, color);
        EXPECT_EQ(color, c.expected) << c.created << " seen in " << c.viewed;
    }
}

TEST_F(LedgerFrame, ABlockOfThreeLevelsPastesAsChildIntoAnotherTender)
{
    open(0, 400);
    TBillsIDTreeNode* branch = firstNode([](const TBillsIDTreeNode* n) { return heightOf(n) == 2; });
    ASSERT_NE(branch, nullptr);
    const QStringList shape = shapeOf(branch);
    QMap<QString, double> quantities;
    for (const TndIDTreeNode* node : branchOf(branch)) {
        const auto* record = static_cast<const TBillsRecord*>(node->GetRecord());
        quantities.insert(record->B_Code()->AsString() + record->Name()->AsString(), record->OrgQuantity()->AsFloat());
    }
    select(branch);
    frame->Action(QStringLiteral("actnCopyBillsBlock"))->trigger();
    ASSERT_TRUE(HasBillsBlock());
    EXPECT_EQ(grid().Selection().GetBounds().Left, grid().FixedColCount()) << "whole rows are selected";

    // The other tender counts quantities to one decimal.
    TenderSpec spec;
    spec.bills = 120;
    spec.seed = 5;
    std::unique_ptr<TProjectData> other = openGenerated(QStringLiteral("{OTHER}"), spec);
    other->Properties().SetQuantityDigit(1);
    other->Properties().DecimalManager().ProjectDecimal().Quantity().SetDigits(1);
    TBillsCompileFrame target(*other, compileOf(*other));
    target.resize(900, 400);
    target.show();
    TndIDTree& tree = compileOf(*other).Tree();
    TBillsIDTreeNode* parent = static_cast<TBillsIDTreeNode*>(tree.GetItem(0)->GetChild(0));
    ASSERT_NE(parent, nullptr);
    ASSERT_TRUE(parent->GetHasChildren());
    const int lastChildBefore = parent->GetLastChild()->ID();
    const int maxIdBefore = tree.NewIDSeed();
    for (TndIDTreeNode* p = parent; p; p = p->Parent())
        p->SetExpanded(true);
    target.Grid()->Selection().SetCurrent({ 3, parent->FlatIndex() + 3 });
    ASSERT_EQ(tree.GetSelected(), parent);

    bool seen = false;
    answerPastePosition(0, &seen);
    target.Grid()->PasteAtSelection();
    EXPECT_TRUE(seen);
    const TndIDTreeNode* pasted = parent->GetLastChild();
    ASSERT_NE(pasted->ID(), lastChildBefore);
    EXPECT_EQ(shapeOf(pasted), shape);
    const RoundingDigits digits = TLedgerModules::Of(*other)->LedgerDigits();
    ASSERT_EQ(digits.quantity, 1);
    for (const TndIDTreeNode* node : branchOf(pasted)) {
        EXPECT_GE(node->ID(), maxIdBefore) << "a new ID";
        const auto* record = static_cast<const TBillsRecord*>(node->GetRecord());
        const double source = quantities.value(record->B_Code()->AsString() + record->Name()->AsString());
        EXPECT_DOUBLE_EQ(record->OrgQuantity()->AsFloat(), RoundQuantity(digits, source));
    }
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
}

TEST_F(LedgerFrame, ACyclicBlockIsRefusedWithNothingChanged)
{
    open(0);
    const QByteArray cyclic
        = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<BillsBlock_M><BillsBlockNodes>"
          "<BillsBlockNode ID=\"1\" ParentID=\"-1\" NextSiblingID=\"2\" CalcType=\"0\" Price=\"1\" OrgQuantity=\"0\" "
          "OrgTotalPrice=\"0\" MisQuantity=\"0\" MisTotalPrice=\"0\" OthQuantity=\"0\" OthTotalPrice=\"0\" "
          "Quantity=\"0\" TotalPrice=\"0\" DgnQuantity1=\"0\" DgnQuantity2=\"0\" Name=\"a\"/>"
          "<BillsBlockNode ID=\"2\" ParentID=\"-1\" NextSiblingID=\"1\" CalcType=\"0\" Price=\"1\" OrgQuantity=\"0\" "
          "OrgTotalPrice=\"0\" MisQuantity=\"0\" MisTotalPrice=\"0\" OthQuantity=\"0\" OthTotalPrice=\"0\" "
          "Quantity=\"0\" TotalPrice=\"0\" DgnQuantity1=\"0\" DgnQuantity2=\"0\" Name=\"b\"/>"
          "</BillsBlockNodes></BillsBlock_M>";
    auto* mime = new QMimeData;
    mime->setData(BillsBlockMimeType(), cyclic);
    QGuiApplication::clipboard()->setMimeData(mime);
    ASSERT_TRUE(HasBillsBlock());
    TndIDTreeNode* parent = compileOf(*tender).Tree().GetItem(0)->GetChild(0);
    select(parent);
    const QStringList before = shapeOf(compileOf(*tender).Tree().GetItem(0));
    const int count = compileOf(*tender).Tree().GetCount();
    bool seen = false;
    answerPastePosition(0, &seen);
    grid().PasteAtSelection();
    EXPECT_TRUE(seen);
    EXPECT_EQ(ui.texts(Kind::Error).size(), 1);
    EXPECT_EQ(compileOf(*tender).Tree().GetCount(), count);
    EXPECT_EQ(shapeOf(compileOf(*tender).Tree().GetItem(0)), before);
}

TEST_F(LedgerFrame, TextPasteSkipsRowsUnderCollapsedNodes)
{
    open(0);
    // Three sibling bills; the middle one's row is hidden under a collapsed
    // node, so the three pasted lines fall on the first and the third.
    TBillsIDTreeNode* first = firstNode([](const TBillsIDTreeNode* n) {
        const TndIDTreeNode* next = n->GetNextSibling();
        return !n->GetHasChildren() && next && !next->GetHasChildren() && next->GetNextSibling()
            && !n->GetBillsRecord()->B_Code()->AsString().isEmpty();
    });
    ASSERT_NE(first, nullptr);
    select(first, "MemoStr");
    TndIDTreeNode* second = first->GetNextSibling();
    TndIDTreeNode* third = second->GetNextSibling();
    grid().SetRowVisible(rowOf(second), false);
    TKxSheet sheet;
    sheet.SetColCount(1);
    sheet.SetRowCount(3);
    for (int r = 0; r < 3; ++r)
        sheet.SetCellText(0, r, QStringLiteral("备注%1").arg(r + 1));
    grid().PasteSheet(sheet, { colOf("MemoStr"), rowOf(first), colOf("MemoStr") + 1, rowOf(first) + 1 });
    const auto memo
        = [](const TndIDTreeNode* n) { return static_cast<TBillsRecord*>(n->GetRecord())->MemoStr()->AsString(); };
    EXPECT_EQ(memo(first), QStringLiteral("备注1"));
    EXPECT_NE(memo(second), QStringLiteral("备注2"));
    EXPECT_EQ(memo(third), QStringLiteral("备注3"));
}

TEST_F(LedgerFrame, ItsCommandsOpenTheLedgerDialogsOverTheSelectedRow)
{
    open(0);
    tender->Unlocked = true;
    TBillsIDTreeNode* xmj = itemTakingBills();
    TBillsIDTreeNode* bill = leafBill();
    ASSERT_NE(xmj, nullptr);
    ASSERT_NE(bill, nullptr);
    struct Case {
        const char* action;
        TBillsIDTreeNode* row;
        const char* title;
        // What the dialog must show of the selected row, when anything.
        std::function<void(QDialog*)> check;
    };
    const QString billCode = bill->GetBillsRecord()->B_Code()->AsString();
    const Case cases[] = {
        { "actnBatchAddChild", xmj, "批量插入子项",
            [](QDialog* d) { EXPECT_NE(dynamic_cast<TBatchInsertBillsForm*>(d), nullptr); } },
        { "actnBatchReplaceBillsInfo", bill, "批量替换清单数据",
            [&](QDialog* d) {
                auto* form = dynamic_cast<TBatchReplaceBillsForm*>(d);
                ASSERT_NE(form, nullptr);
                EXPECT_EQ(form->zgOrgBills().GetDisplayTextAt(1, 1), billCode);
            } },
        { "actnCheckAndClear", bill, "检查清理",
            [](QDialog* d) { EXPECT_NE(dynamic_cast<TCheckAndClearForm*>(d), nullptr); } },
        { "actnModifiedDealBills", bill, "修改签约清单",
            [](QDialog* d) { EXPECT_NE(dynamic_cast<TDealBillsForm*>(d), nullptr); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        select(c.row);
        frame->UpdateActions();
        QAction* action = frame->Action(QLatin1String(c.action));
        ASSERT_TRUE(action->isEnabled());
        bool seen = false;
        // A timer of this scope: it never fires into a later test.
        QTimer answer;
        answer.setSingleShot(true);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seen = true;
            EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(c.title));
            c.check(dialog);
            dialog->reject();
        });
        answer.start(0);
        action->trigger();
        EXPECT_TRUE(seen);
    }
    EXPECT_TRUE(ui.messages().isEmpty());

    // Batch insert from the command puts its rows below the selected item.
    const int childrenBefore = xmj->GetChildCount();
    const QString base = xmj->GetBillsRecord()->Code()->AsString();
    select(xmj);
    frame->UpdateActions();
    QTimer answer;
    answer.setSingleShot(true);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* form = dynamic_cast<TBatchInsertBillsForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->zgPosition().GetCell(1, 1)->SetText(QStringLiteral("K2+050"));
        form->zgPosition().GetCell(3, 1)->SetText(QStringLiteral("4"));
        form->zgBills().GetCell(1, 1)->SetText(QStringLiteral("999-1"));
        form->zgBills().GetCell(2, 1)->SetText(QStringLiteral("临时排水沟"));
        form->zgBills().GetCell(4, 1)->SetText(QStringLiteral("12.5"));
        saveShot(*form, QStringLiteral("batch-insert-from-ledger"));
        if (!form->btnOkClick())
            form->reject();
    });
    answer.start(0);
    frame->Action(QStringLiteral("actnBatchAddChild"))->trigger();
    ASSERT_EQ(xmj->GetChildCount(), childrenBefore + 1);
    const auto* position = static_cast<TBillsIDTreeNode*>(xmj->GetChild(childrenBefore));
    EXPECT_EQ(position->GetBillsRecord()->Code()->AsString(), base + QStringLiteral("-1"));
    EXPECT_EQ(position->GetBillsRecord()->Name()->AsString(), QStringLiteral("K2+050"));
    ASSERT_EQ(position->GetChildCount(), 1);
    const auto* added = static_cast<TBillsIDTreeNode*>(position->GetChild(0))->GetBillsRecord();
    EXPECT_EQ(added->B_Code()->AsString(), QStringLiteral("999-1"));
    EXPECT_DOUBLE_EQ(added->OrgQuantity()->AsFloat(), 4);
    EXPECT_DOUBLE_EQ(added->OrgTotalPrice()->AsFloat(), 50);
}

TEST_F(LedgerFrame, TheWorkAreaShowsTheLedger)
{
    TenderSpec spec;
    spec.bills = 500;
    spec.periods = 1;
    spec.auditRounds = 1;
    spec.paymentItems = 8;
    tender = openGenerated(QStringLiteral("{SHOT}"), spec);
    TProjectFrame area(*tender);
    area.resize(1280, 680);
    area.show();
    ASSERT_NE(area.BillsCompileFrame(), nullptr);
    area.ExpandToLevel(2);
    TndIDTree& tree = compileOf(*tender).Tree();
    int shown = 0;
    for (int i = 0; i < tree.GetCount(); ++i)
        shown += area.BillsCompileFrame()->Grid()->IsRowVisible(i + 3) ? 1 : 0;
    EXPECT_GT(shown, 10);
    EXPECT_LT(shown, tree.GetCount());
    area.AssistantButton(TProjectFrame::aDealPayment)->click();
    QApplication::processEvents();
    saveShot(area, QStringLiteral("ledger-frame"));
}

// The ledger of a tender of 410,383,152,129.00: every amount, price and
// quantity in view is shown whole, also once an edit makes it wider.
TEST_F(LedgerFrame, RealSizeFiguresAreShownWholeNotAsMarks)
{
    TenderSpec spec;
    spec.bills = 300;
    const RealSizeTender made
        = writeRealSizeTender(GetProjectsPath() + QStringLiteral("{REALSIZE}"), spec, 410'383'152'129);
    tender = OpenListedTender(QStringLiteral("{REALSIZE}"), QStringLiteral("{REALSIZE}"));
    TBillsCompileData& ledger = compileOf(*tender);
    double total = 0;
    for (const TndIDTreeNode* chapter : ledger.Tree().Root()->Children())
        total += static_cast<const TBillsRecord*>(chapter->GetRecord())->TotalPrice()->AsFloat();
    ASSERT_DOUBLE_EQ(total, 410'383'152'129.0);

    frame = std::make_unique<TBillsCompileFrame>(*tender, ledger);
    frame->resize(1280, 600);
    frame->ExpandToLevel(1);
    TndIDTreeNode* lumpSum = ledger.Tree().FindNode(made.lumpSumId);
    TndIDTreeNode* large = ledger.Tree().FindNode(made.largeQuantityId);
    ASSERT_TRUE(lumpSum && large);
    for (TndIDTreeNode* p = lumpSum->Parent(); p; p = p->Parent())
        p->SetExpanded(true);
    frame->show();
    QApplication::processEvents();

    QList<int> figures;
    for (const char* field : { "Price", "DgnQuantity1", "DgnQuantity2", "DgnPrice", "OrgQuantity", "OrgTotalPrice",
             "MisQuantity", "MisTotalPrice", "OthQuantity", "OthTotalPrice", "Quantity", "TotalPrice" })
        figures << colOf(field);
    // The figure a cell shows, thousands separators or not.
    const auto shown = [&](const TndIDTreeNode* node, const char* field) {
        return grid().GetDisplayTextAt(colOf(field), rowOf(node)).remove(QLatin1Char(','));
    };
    const TndIDTreeNode* chapter = lumpSum;
    while (chapter->GetLevel() > 0)
        chapter = chapter->Parent();
    ASSERT_TRUE(grid().IsRowVisible(rowOf(large)));
    ASSERT_LE(rowOf(large), TKxGridGeometry(grid()).GetLastVisibleCoord(true, true).y()) << "the bill is in view";
    EXPECT_EQ(shown(large, "OrgQuantity"), QStringLiteral("1234567.89"));
    EXPECT_GT(shown(chapter, "TotalPrice").toDouble(), 4e11) << qPrintable(shown(chapter, "TotalPrice"));
    EXPECT_EQ(FiguresShownAsMarks(grid(), figures), "");
    for (int col : figures)
        EXPECT_GE(grid().GetColWidths(col), 60) << "the configured width is the least";
    EXPECT_EQ(grid().GetColWidths(colOf("Name")), 180);
    saveShot(*frame, QStringLiteral("ledger-frame-real-size-figures"));

    // A quantity typed wider than every one in view widens its column.
    const int quantityWidth = grid().GetColWidths(colOf("OrgQuantity"));
    grid().GetCell(colOf("OrgQuantity"), rowOf(large))->SetText(QStringLiteral("123456789.12"));
    QApplication::processEvents();
    EXPECT_EQ(shown(large, "OrgQuantity"), QStringLiteral("123456789.12"));
    EXPECT_GT(grid().GetColWidths(colOf("OrgQuantity")), quantityWidth);
    EXPECT_EQ(FiguresShownAsMarks(grid(), figures), "");
    saveShot(*frame, QStringLiteral("ledger-frame-real-size-figures-edited"));
}

// A bill code of twelve digits typed into the 清单编号 column is shown whole,
// as the forms print it, not as "#" marks.
TEST_F(LedgerFrame, ATwelveDigitBillCodeIsShownWhole)
{
    open(0);
    TBillsIDTreeNode* bill = leafBill();
    ASSERT_NE(bill, nullptr);
    select(bill, "B_Code");
    const QString code = QStringLiteral("010101001001");
    grid().GetCell(colOf("B_Code"), rowOf(bill))->SetText(code);
    ASSERT_EQ(bill->GetBillsRecord()->B_Code()->AsString(), code);
    QApplication::processEvents();
    EXPECT_EQ(grid().GetColWidths(colOf("B_Code")), 60);
    const QList<TDrawnCellText> drawn = DrawnCellTexts(grid(), colOf("B_Code"), rowOf(bill));
    ASSERT_EQ(drawn.size(), 1);
    EXPECT_EQ(drawn[0].Text, code);
    EXPECT_LE(drawn[0].Width, CellTextAreaWidth(grid(), colOf("B_Code"), rowOf(bill)));
    saveShot(*frame, QStringLiteral("ledger-frame-twelve-digit-code"));
}
