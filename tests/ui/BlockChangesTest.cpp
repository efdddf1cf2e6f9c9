// Commands over a block of cells of 台账分解 and 计量台账 in the main window, as
// a user drives them: Ctrl+V, 竖向粘贴 of the pop-up menu, Ctrl+X, Delete, the
// fill handle and the selected block dragged away or, with Ctrl, copied.
// Over rows that may not change (locked once 新增一期计量 began a period,
// measured, or an earlier period viewed) each says once why, naming the
// rows, and changes nothing of the block; once the tender is unlocked and
// the rows' locks taken off, the paste goes through.

#include "controls/adapters/TndGridTreeDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TKxGridGeometry.h"
#include "controls/grid/model/TSelection.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TStageData.h"
#include "project/properties/TProjProperties.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/util/AppPaths.h"
#include "tests/support/QtPrinters.h"
#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/UiFixture.h"
#include "tools/TenderGenerator.h"
#include "ui/ledger/TBillsCompileFrame.h"
#include "ui/main/TMainForm.h"
#include "ui/measure/TBillsMeasureFrame.h"
#include "ui/project/TProjectFrame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

using Kind = IUserInteraction::Kind;

namespace
{

// The rows the commands work on: six bills one below the other, each with
// its code, name, unit and price set apart from the others.
constexpr int kRows = 6;

QString billCode(int i)
{
    return QStringLiteral("90%1-1").arg(i + 1);
}
QString billName(int i)
{
    return QStringLiteral("原名称%1").arg(i + 1);
}
QString billLabel(int i)
{
    return billCode(i) + QLatin1Char(' ') + billName(i);
}

// A text block of rows x cols cells, its cells "<row>-<col>".
QString blockText(int rows, int cols)
{
    QString text;
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        for (int c = 0; c < cols; ++c)
            cells << QStringLiteral("块%1-%2").arg(r + 1).arg(c + 1);
        text += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return text;
}

// Where the rows may not change, and on which page.
enum class State { LockedLedger, MeasuredLedger, ReadOnlyLedger, LockedMeasurement, ReadOnlyMeasurement };

void PrintTo(State state, std::ostream* out)
{
    const char* names[]
        = { "LockedLedger", "MeasuredLedger", "ReadOnlyLedger", "LockedMeasurement", "ReadOnlyMeasurement" };
    *out << names[static_cast<int>(state)];
}

// A grid of the work area and its tree adapter.
struct Page {
    TKXGrid* grid = nullptr;
    TndGridTreeDBA* adapter = nullptr;
    QMenu* popup = nullptr;
};

class BlockChanges : public MainWindowUiTest, public testing::WithParamInterface<State>
{
protected:
    BlockChanges() { showMainWindow(1200, 760); }

    // A generated tender of the list opened in its tab, with its periods;
    // the six rows prepared (the ledger recalculated).
    TProjectFrame& openTender(int periods)
    {
        TndIDTreeNode* node = addTender(QStringLiteral("一标段"), folder);
        TenderSpec spec;
        spec.bills = 300;
        spec.seed = 3; // a ledger with six bills one below the other
        spec.periods = periods;
        spec.auditRounds = periods > 0 ? 1 : 0;
        writeTenderFile(GetProjectsPath() + recordOf(node).FileName, spec);
        window->OpenProject(recordOf(node));
        area = window->GetActiveProjectFrame();
        EXPECT_NE(area, nullptr);
        prepareRows();
        ui.clear();
        return *area;
    }

    TProjectData& tender() const { return area->Tender(); }
    TBillsCompileData& compile() const { return TLedgerModules::Of(tender())->CompileData(); }

    // Six bills without sub-bills one below the other in the tree's order
    // (shown one below the other once their branches are open), given their
    // own codes, names, units and prices.
    void prepareRows()
    {
        TndIDTree& tree = compile().Tree();
        int run = 0;
        for (int i = 0; i < tree.GetCount() && ids.empty(); ++i) {
            const auto* bill = static_cast<const TBillsIDTreeNode*>(tree.GetItem(i));
            const bool leafBill = !bill->GetHasChildren() && !bill->GetBillsRecord()->B_Code()->AsString().isEmpty();
            run = leafBill ? run + 1 : 0;
            if (run == kRows) {
                for (int k = i - kRows + 1; k <= i; ++k)
                    ids.push_back(tree.GetItem(k)->ID());
            }
        }
        ASSERT_EQ(int(ids.size()), kRows) << "six bills one below the other";
        for (int i = 0; i < kRows; ++i) {
            TBillsRecord* bill = record(i);
            TMeasureBaseRecord::UpdateStringValue(bill->B_Code(), billCode(i));
            TMeasureBaseRecord::UpdateStringValue(bill->Name(), billName(i));
            TMeasureBaseRecord::UpdateStringValue(bill->Units(), QStringLiteral("单位%1").arg(i + 1));
            TMeasureBaseRecord::UpdateFloatValue(bill->Price(), 11 + i);
            TMeasureBaseRecord::UpdateIntegerValue(bill->CalcType(), 0);
            TMeasureBaseRecord::UpdateBooleanValue(bill->LockedInfo(), false);
        }
        compile().CalculateAll();
    }

    TBillsRecord* record(int i) const
    {
        return static_cast<TBillsIDTreeNode*>(compile().Tree().FindNode(ids[size_t(i)]))->GetBillsRecord();
    }

    // The 0号台账 total: the sum of the chapters.
    double ledgerTotal() const
    {
        double total = 0;
        for (const TndIDTreeNode* chapter = compile().Tree().GetFirstNode(); chapter;
             chapter = chapter->GetNextSibling())
            total += static_cast<const TBillsIDTreeNode*>(chapter)->GetBillsRecord()->TotalPrice()->AsFloat();
        return total;
    }

    // The page of the state, shown, its six rows opened and in view.
    Page showPage(bool measurement)
    {
        area->SideBarClick(measurement ? TProjectFrame::vBillsMeasure : TProjectFrame::vBillsCompile);
        Page page;
        if (measurement) {
            TBillsMeasureFrame& frame = *area->BillsMeasureFrame();
            page = { frame.Grid(), frame.Adapter(), frame.PopupMenu() };
        } else {
            TBillsCompileFrame& frame = *area->BillsCompileFrame();
            page = { frame.Grid(), frame.Adapter(), frame.PopupMenu() };
        }
        for (const int id : ids) {
            for (TndIDTreeNode* p = page.adapter->IDTree()->FindNode(id)->Parent(); p; p = p->Parent())
                p->SetExpanded(true);
        }
        EXPECT_EQ(rowOf(page, kRows - 1), rowOf(page, 0) + kRows - 1);
        page.grid->MakeCellVisible({ colOf(page, "B_Code"), rowOf(page, kRows - 1) });
        page.grid->MakeCellVisible({ colOf(page, "B_Code"), rowOf(page, 0) });
        page.grid->setFocus();
        return page;
    }
    int colOf(const Page& page, const char* field) const
    {
        return page.adapter->VisibleIndexOfField(QLatin1String(field)) + page.grid->FixedColCount();
    }
    // The grid row of the i-th of the six rows.
    int rowOf(const Page& page, int i) const
    {
        return page.adapter->IDTree()->FindNode(ids[size_t(i)])->FlatIndex() + page.grid->FixedRowCount();
    }

    // What the six rows show from their bill code to their price, row by
    // row, and the ledger's total.
    QStringList shown(const Page& page) const
    {
        QStringList texts;
        for (int i = 0; i < kRows; ++i) {
            QStringList cells;
            for (int col = colOf(page, "B_Code"); col <= colOf(page, "Price"); ++col)
                cells << page.grid->GetDisplayTextAt(col, rowOf(page, i));
            texts << cells.join(QLatin1Char('|'));
        }
        texts << QString::number(ledgerTotal(), 'f', 2);
        return texts;
    }

    TProjectFrame* area = nullptr;
    std::vector<int> ids;
};

// A command over the block of the six rows' cells from bill code to price
// (four columns); the rows it writes (cleared or given text) and how many
// cells.
struct Route {
    const char* name;
    std::vector<int> rows;
    int cells;
    // Clipboard text it starts from; empty: a text of its own it must not
    // overwrite when refused.
    QString clipboard;
};

} // namespace

// Over rows that may not change each route says once why, naming the rows
// it would write (the locked, or the measured ones among them) or that the
// viewed period is read-only, and changes nothing: what the rows show, the
// ledger's total, and, for a cut or a move, the clipboard.
TEST_P(BlockChanges, ARouteOverRowsThatMayNotChangeSaysSoOnceAndChangesNothing)
{
    const State state = GetParam();
    const bool measurement = state == State::LockedMeasurement || state == State::ReadOnlyMeasurement;
    const bool locked = state == State::LockedLedger || state == State::LockedMeasurement;
    const bool readOnly = state == State::ReadOnlyLedger || state == State::ReadOnlyMeasurement;
    TProjectFrame& work = openTender(readOnly ? 2 : 0);
    if (locked) {
        // 新增一期计量 locks every bill of the ledger.
        tender().Properties().SetAuditStatus(-1);
        area->SideBarClick(TProjectFrame::vBillsMeasure);
        QAction* newPeriod = work.BillsMeasureFrame()->Action(QStringLiteral("actnAddPhase"));
        work.BillsMeasureFrame()->UpdateActions();
        ASSERT_TRUE(newPeriod->isEnabled());
        ui.answerQuestions({ true });
        newPeriod->trigger();
        ASSERT_EQ(tender().PhaseCount(), 1);
        ASSERT_FALSE(tender().IsTenderUnlocked());
        ASSERT_TRUE(record(0)->LockedInfo()->AsBoolean());
    } else if (readOnly) {
        work.PhaseChosen(0);
        ASSERT_TRUE(tender().IsMeasureReadOnly());
    } else {
        // Measured in an earlier period: the second and the fifth row.
        for (const int i : { 1, 4 })
            TMeasureBaseRecord::UpdateBooleanValue(record(i)->HisHasMeasure(), true);
    }
    const Page page = showPage(measurement);
    TKXGrid& grid = *page.grid;
    const int first = colOf(page, "B_Code");
    const int last = colOf(page, "Price");
    ASSERT_EQ(last - first, 3) << "bill code, name, unit and price side by side";
    const auto cellRect
        = [&](int col, int i) { return TKxGridGeometry(grid).CellRectToClient(CellBlock(col, rowOf(page, i))); };
    const auto selectBlock = [&](int top, int bottom) {
        grid.Selection().SetCurrent({ first, rowOf(page, top) });
        grid.Selection().Extend({ last, rowOf(page, bottom) });
    };
    // The selected block dragged by its frame three rows down.
    const auto dragDown = [&](Qt::KeyboardModifiers modifiers) {
        selectBlock(0, 2);
        const QRect block = TKxGridGeometry(grid).CellRectToClient(grid.Selection().GetBounds());
        const QPoint edge(block.x() + 20, block.y() + 1);
        ASSERT_EQ(grid.Selection().HitTest(edge.x(), edge.y()), 1);
        const int step = cellRect(first, 3).y() - cellRect(first, 0).y();
        QWidget* viewport = grid.viewport();
        QTest::mousePress(viewport, Qt::LeftButton, modifiers, edge);
        QTest::mouseMove(viewport, edge + QPoint(0, 4));
        QTest::mouseMove(viewport, edge + QPoint(0, step));
        ASSERT_TRUE(grid.Selection().IsMoving());
        QTest::mouseRelease(viewport, Qt::LeftButton, modifiers, edge + QPoint(0, step));
    };

    const QString kept = QStringLiteral("剪贴板原有的内容");
    struct Case {
        Route route;
        std::function<void()> run;
    };
    const Case cases[] = {
        { { "Ctrl+V", { 0, 1, 2 }, 12, blockText(3, 4) },
            [&] {
                grid.Selection().SetCurrent({ first, rowOf(page, 0) });
                QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
            } },
        { { "竖向粘贴 of the pop-up menu", { 0, 1, 2 }, 12, blockText(4, 3) },
            [&] {
                grid.Selection().SetCurrent({ first, rowOf(page, 0) });
                QAction* remap = nullptr;
                for (QAction* action : page.popup->actions()) {
                    if (action->objectName() == QLatin1String("actnRemapPaste"))
                        remap = action;
                }
                ASSERT_NE(remap, nullptr);
                Q_EMIT page.popup->aboutToShow();
                // Over a read-only period it is greyed.
                EXPECT_EQ(remap->isEnabled(), !readOnly);
                remap->trigger();
                Q_EMIT page.popup->aboutToHide();
            } },
        { { "Ctrl+X", { 0, 1, 2 }, 12, QString() },
            [&] {
                selectBlock(0, 2);
                QTest::keyClick(&grid, Qt::Key_X, Qt::ControlModifier);
            } },
        { { "Delete", { 0, 1, 2 }, 12, QString() },
            [&] {
                selectBlock(0, 2);
                QTest::keyClick(&grid, Qt::Key_Delete);
            } },
        { { "the fill handle", { 1, 2 }, 8, QString() },
            [&] {
                selectBlock(0, 0);
                const QRect block = TKxGridGeometry(grid).CellRectToClient(grid.Selection().GetBounds());
                const QPoint handle(RightOf(block), BottomOf(block));
                ASSERT_EQ(grid.Selection().HitTest(handle.x(), handle.y()), 2);
                const QPoint third(block.x() + 10, BottomOf(cellRect(first, 2)) - 3);
                QWidget* viewport = grid.viewport();
                QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, handle);
                QTest::mouseMove(viewport, third);
                ASSERT_TRUE(grid.Selection().IsFilling());
                QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, third);
            } },
        { { "a dragged block", { 0, 1, 2, 3, 4, 5 }, 24, QString() }, [&] { dragDown(Qt::NoModifier); } },
        { { "a block dragged with Ctrl", { 3, 4, 5 }, 12, QString() }, [&] { dragDown(Qt::ControlModifier); } },
    };

    QString reason;
    std::vector<int> refusing;
    if (state == State::LockedLedger) {
        reason = QStringLiteral("清单信息已被锁定，不允许修改编号、名称、单位、清单单价、0号台账数量与金额、图号！");
        refusing = { 0, 1, 2, 3, 4, 5 };
    } else if (state == State::LockedMeasurement) {
        reason = QStringLiteral("清单信息已被锁定，不允许修改编号、名称、单位、清单单价！");
        refusing = { 0, 1, 2, 3, 4, 5 };
    } else if (state == State::MeasuredLedger) {
        reason = QStringLiteral("该清单已经计量，不可修改清单编号");
        refusing = { 1, 4 };
    }
    const QStringList before = shown(page);
    for (const Case& c : cases) {
        const Route& route = c.route;
        SCOPED_TRACE(route.name);
        const bool greyed = readOnly && route.name == std::string("竖向粘贴 of the pop-up menu");
        QApplication::clipboard()->setText(route.clipboard.isEmpty() ? kept : route.clipboard);
        ui.clear();
        c.run();

        QString expected = TStageData::ReadOnlyMessage();
        if (!readOnly) {
            QStringList rows;
            for (const int i : route.rows) {
                if (std::find(refusing.begin(), refusing.end(), i) != refusing.end())
                    rows << billLabel(i);
            }
            QStringList named;
            for (const QString& row : rows.mid(0, 5))
                named << QStringLiteral("“%1”").arg(row);
            expected = named.join(QStringLiteral("、"))
                + (rows.size() > 5 ? QStringLiteral("等 %1 项").arg(rows.size()) : QString())
                + QStringLiteral("：%1\n共 %2 个单元格，其中 %3 个不能修改，未修改任何单元格。")
                      .arg(reason)
                      .arg(route.cells)
                      .arg(rows.size() * 4);
        }
        EXPECT_EQ(ui.texts(Kind::Error).join(QStringLiteral("\n--\n")).toStdString(),
            greyed ? std::string() : expected.toStdString());
        EXPECT_EQ(ui.messages().size(), greyed ? 0 : 1);
        EXPECT_EQ(shown(page).join(QLatin1Char('\n')).toStdString(), before.join(QLatin1Char('\n')).toStdString());
        if (route.clipboard.isEmpty() && route.name != std::string("the fill handle")
            && route.name != std::string("a block dragged with Ctrl"))
            EXPECT_EQ(QApplication::clipboard()->text().toStdString(), kept.toStdString())
                << "a refused cut or move copies nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(States, BlockChanges,
    testing::Values(State::LockedLedger, State::MeasuredLedger, State::ReadOnlyLedger, State::LockedMeasurement,
        State::ReadOnlyMeasurement),
    [](const testing::TestParamInfo<State>& info) {
        std::ostringstream name;
        PrintTo(info.param, &name);
        return name.str();
    });

// After 解锁 the lock ticks of the ledger take a paste (the three rows'
// locks taken off), and the block that was refused goes into the rows,
// changing their prices and the ledger's total.
TEST_F(BlockChanges, OnceUnlockedThePasteGoesThrough)
{
    TProjectFrame& work = openTender(0);
    tender().Properties().SetAuditStatus(-1);
    area->SideBarClick(TProjectFrame::vBillsMeasure);
    work.BillsMeasureFrame()->UpdateActions();
    ui.answerQuestions({ true });
    work.BillsMeasureFrame()->Action(QStringLiteral("actnAddPhase"))->trigger();
    ASSERT_FALSE(tender().IsTenderUnlocked());
    const Page page = showPage(false);
    TKXGrid& grid = *page.grid;
    const QString block
        = QStringLiteral("801-1\t新名称1\t米\t21.5\r\n802-1\t新名称2\t吨\t22.5\r\n803-1\t新名称3\t个\t23.5\r\n");
    QApplication::clipboard()->setText(block);
    grid.Selection().SetCurrent({ colOf(page, "B_Code"), rowOf(page, 0) });
    ui.clear();
    QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(ui.texts(Kind::Error).size(), 1);
    const double total = ledgerTotal();

    work.UnlockInfo();
    ASSERT_TRUE(tender().IsTenderUnlocked());
    ui.clear();
    QApplication::clipboard()->setText(QStringLiteral("False\r\nFalse\r\nFalse\r\n"));
    grid.Selection().SetCurrent({ colOf(page, "LockedInfo"), rowOf(page, 0) });
    QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(record(i)->LockedInfo()->AsBoolean()) << "row " << i;
    EXPECT_TRUE(record(3)->LockedInfo()->AsBoolean());

    QApplication::clipboard()->setText(block);
    grid.Selection().SetCurrent({ colOf(page, "B_Code"), rowOf(page, 0) });
    QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().value(0).text.toStdString();
    const char* units[] = { "米", "吨", "个" };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(record(i)->B_Code()->AsString(), QStringLiteral("80%1-1").arg(i + 1));
        EXPECT_EQ(record(i)->Name()->AsString(), QStringLiteral("新名称%1").arg(i + 1));
        EXPECT_EQ(record(i)->Units()->AsString(), QString::fromUtf8(units[i]));
        EXPECT_EQ(record(i)->Price()->AsFloat(), 21.5 + i);
    }
    EXPECT_NE(ledgerTotal(), total);
}
