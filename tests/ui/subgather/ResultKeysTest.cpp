// Escape in the result window of 分包汇总 as the main window's command shows
// it: with the grid of either page focused, the key closes the window as its
// close button does, and nothing is asked, said or written. Built twice:
// offscreen, and on an X display, where the key comes to the window the X
// server gives the keyboard.

#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TSelection.h"
#include "tests/gather/subcontract/StgLedgers.h"
#include "tests/support/Shots.h"
#include "tests/support/WaitFor.h"
#include "tests/support/WhenModal.h"
#include "ui/common/BusyGuard.h"
#include "ui/subgather/SubGatherCommands.h"
#include "ui/subgather/TstgResultForm.h"
#include "ui/subgather/TstgSelectFileForm.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QWindow>

namespace
{

class SubGatherResultKeys : public StgGathered
{
};

TEST_F(SubGatherResultKeys, EscapeWithAGridFocusedClosesTheResultWindow)
{
    const QString base = ExportBase(baseID);
    for (const int page : { 0, 1 }) {
        SCOPED_TRACE(page == 0 ? "汇总结果" : "错误列表");
        whenModal<TstgSelectFileForm>([&](TstgSelectFileForm& form) {
            form.leSumBaseFile()->setText(base);
            form.SetTicked(subID, true);
            form.btnOkClick();
        });
        bool shown = false;
        bool closed = false;
        whenModal<TstgResultForm>([&](TstgResultForm& form) {
            shown = QTest::qWaitForWindowActive(&form);
            form.jtsGatherData().setCurrentIndex(page);
            TKXGrid& grid = page == 0 ? form.zgGatherTree() : form.zgErrorInfo();
            ASSERT_GT(grid.RowCount(), grid.FixedRowCount());
            grid.Selection().SetCurrent({ 1, grid.FixedRowCount() });
            grid.setFocus(Qt::MouseFocusReason);
            ASSERT_TRUE(waitFor([&grid] { return QApplication::focusWidget() == &grid; }));
            saveShot(
                form, QStringLiteral("stg-result-before-escape-%1-%2").arg(page).arg(QGuiApplication::platformName()));
            QWindow* keyboard = QGuiApplication::focusWindow();
            ASSERT_EQ(keyboard, form.windowHandle()) << "the window has the keyboard";
            QTest::keyClick(keyboard, Qt::Key_Escape);
            closed = waitFor([&form] { return !form.isVisible(); });
            EXPECT_EQ(form.result(), QDialog::Rejected);
        });
        EXPECT_TRUE(RunCommand([] { RunStgGather(); }));
        EXPECT_TRUE(shown);
        EXPECT_TRUE(closed) << "Escape closed the window";
        EXPECT_TRUE(ui.messages().isEmpty());
        EXPECT_TRUE(ui.pickerCalls().isEmpty()) << "nothing is written";
    }
}

} // namespace
