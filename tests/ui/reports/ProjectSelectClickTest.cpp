// One click on the box of a tender in the report's tender selection ticks it,
// and one click on a role box of a tender chosen gives or takes the role.
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/Shots.h"
#include "ui/reports/TProjectSelectForm.h"

#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

namespace
{

TGatherListRow row(int id, int parentID, int level, const QString& name, int type)
{
    TGatherListRow out;
    out.row.ID = id;
    out.row.ParentID = parentID;
    out.row.Name = name;
    out.row.Type = type;
    out.level = level;
    return out;
}

QTreeWidgetItem* itemNamed(QTreeWidget& tree, const QString& name)
{
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        if ((*it)->text(1) == name)
            return *it;
    return nullptr;
}

TEST(ProjectSelectClick, OneClickOnATendersBoxTicksIt)
{
    ScriptedInteraction ui;
    TProjectSelectForm form({ row(1, -1, 0, QStringLiteral("项目"), 0), row(2, 1, 1, QStringLiteral("LJ-1标段"), 1),
                                row(3, 1, 1, QStringLiteral("LJ-2标段"), 1) },
        true, {}, -1);
    form.show();
    QTreeWidget& tree = form.zgSelectProject();
    tree.expandAll();
    for (const QString& name : { QStringLiteral("LJ-2标段"), QStringLiteral("项目") }) {
        QTreeWidgetItem* item = itemNamed(tree, name);
        ASSERT_NE(item, nullptr);
        // The box stands first in the item's cell.
        const QRect cell = tree.visualItemRect(item);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 10, cell.center().y()));
        EXPECT_EQ(item->checkState(0), Qt::Checked) << name.toStdString();
    }
}

// A role box takes a click anywhere in its cell (not only on the small box
// drawn at its left), whether or not its row was current: one click gives
// the role, the next takes it back, a double click is two clicks and leaves
// it as it was, and Space gives the current box's role as before.
TEST(ProjectSelectClick, OneClickAnywhereOnARoleBoxTicksIt)
{
    ScriptedInteraction ui;
    TProjectSelectForm form(
        { row(1, -1, 0, QStringLiteral("项目"), 0), row(2, 1, 1, QStringLiteral("LJ-1标段"), 1),
            row(3, 1, 1, QStringLiteral("LJ-2标段"), 1), row(4, 1, 1, QStringLiteral("LJ-3标段"), 1) },
        true, {}, -1);
    form.SetMode(5);
    form.SetTicked(1, true);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTableWidget& result = form.zgResult();
    ASSERT_EQ(result.rowCount(), 3);
    ASSERT_EQ(result.columnCount(), 4);
    const auto middle = [&result](int r, int c) { return result.visualRect(result.model()->index(r, c)).center(); };
    const auto ticked = [&result](int r, int c) { return result.item(r, c)->checkState() == Qt::Checked; };
    const auto roles = [&form] {
        int given = 0;
        for (const TSelectProject& entry : form.GetSelection())
            given += entry.PreliminaryDesign + entry.DesignReview + entry.DesignContract;
        return given;
    };
    const struct {
        const char* what;
        int row;
        int col;
        bool twice;
        bool after;
    } steps[] = {
        { "a click on a box of the last row", 2, 1, false, true },
        { "a click on it again", 2, 1, false, false },
        { "a click on a box of another row", 1, 2, false, true },
        { "a double click on a box of a third row", 0, 3, true, false },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        QWidget* viewport = result.viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, middle(step.row, step.col));
        if (step.twice) {
            QTest::mouseDClick(viewport, Qt::LeftButton, {}, middle(step.row, step.col));
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, middle(step.row, step.col));
        }
        EXPECT_EQ(ticked(step.row, step.col), step.after);
    }
    EXPECT_EQ(roles(), 1) << "LJ-2's role only";
    saveShot(form, QStringLiteral("report_project_select_role_clicked"));
    result.setCurrentCell(0, 3);
    QTest::keyClick(&result, Qt::Key_Space);
    EXPECT_TRUE(ticked(0, 3)) << "Space";
    EXPECT_TRUE(ui.messages().isEmpty());
}

} // namespace
