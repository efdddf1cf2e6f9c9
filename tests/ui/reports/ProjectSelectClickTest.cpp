// One click on the box of a tender in the report's tender selection ticks it.
#include "tests/support/ScriptedInteraction.h"
#include "ui/reports/TProjectSelectForm.h"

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

} // namespace
