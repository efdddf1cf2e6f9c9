// Escape in the window of 标段划分 as the main window's command shows it: with
// either grid of its page 基础信息 focused, the key closes the window as its
// close button does; nothing is asked or said, and the tender list is as it
// was. Built twice: offscreen, and on an X display, where the key comes to
// the window the X server gives the keyboard.

#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TSelection.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "project/manager/TProjectManagerData.h"
#include "project/util/AppPaths.h"
#include "tests/support/Shots.h"
#include "tests/support/WhenModal.h"
#include "tests/ui/UiFixture.h"
#include "tools/TenderGenerator.h"
#include "ui/partition/TSelectTendersForm.h"
#include "ui/partition/TtpMainForm.h"

#include <QApplication>
#include <QTest>
#include <QWindow>

namespace
{

// A road of two generated tenders in a folder of the tender list.
class PartitionKeys : public UiTest
{
protected:
    PartitionKeys()
    {
        road = addFolder(QStringLiteral("某高速公路"));
        for (const auto& [name, seed] :
            { std::pair { QStringLiteral("一标段"), 3u }, { QStringLiteral("二标段"), 4u } }) {
            TndIDTreeNode* node = addTender(name, road);
            TenderSpec spec;
            spec.bills = 300;
            spec.seed = seed;
            const GeneratedTender generated
                = writeTenderFile(GetProjectsPath() + list().GetRow(node->ID())->FileName, spec);
            list()
                .FindRecord(node->ID())
                ->ValueByName(QStringLiteral("DealTotalPrice"))
                ->SetAsFloat(generated.totalPrice);
        }
    }

    TndIDTreeNode* road = nullptr;
};

TEST_F(PartitionKeys, EscapeWithAGridFocusedClosesTheWindow)
{
    const int listed = list().Tree().GetCount();
    for (const bool tenders : { true, false }) {
        SCOPED_TRACE(tenders ? "参与汇总项目" : "无桩号数据");
        whenModal<TSelectTendersForm>([this](TSelectTendersForm& select) {
            select.SetTicked(road->ID(), true);
            select.accept();
        });
        bool closed = false;
        whenModal<TtpMainForm>([&](TtpMainForm& window) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
            TKXGrid& grid = tenders ? window.TendersGrid() : window.NoPegGrid();
            ASSERT_GT(grid.RowCount(), grid.FixedRowCount());
            grid.Selection().SetCurrent({ 1, grid.FixedRowCount() });
            grid.setFocus(Qt::MouseFocusReason);
            ASSERT_TRUE(waitFor([&grid] { return QApplication::focusWidget() == &grid; }));
            if (tenders)
                saveShot(
                    window, QStringLiteral("partition-window-before-escape-%1").arg(QGuiApplication::platformName()));
            typeToFocusWindow(Qt::Key_Escape);
            closed = waitFor([&window] { return !window.isVisible(); });
            EXPECT_EQ(window.result(), QDialog::Rejected);
        });
        ShowPartitionTool();
        EXPECT_TRUE(closed) << "Escape closed the window";
        EXPECT_TRUE(ui.messages().isEmpty());
        EXPECT_EQ(list().Tree().GetCount(), listed);
    }
}

} // namespace
