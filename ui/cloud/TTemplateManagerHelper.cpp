/*
 * Builds the tree of the signing window from a flat list, and builds that list from the template
 * manager. While the tree is being filled it serves as its own index: a grouping node is looked up
 * by its text and made when missing, so templates of one group need not stand next to each other
 * in the list.
 */
#include "ui/cloud/TTemplateManagerHelper.h"

#include "reports/TTemplateManager.h"

#include <QTreeWidget>

namespace
{

QTreeWidgetItem* childWithText(QTreeWidgetItem& parent, const QString& text)
{
    for (int i = 0; i < parent.childCount(); ++i) {
        if (parent.child(i)->text(0) == text)
            return parent.child(i);
    }
    return nullptr;
}

QTreeWidgetItem* categoryNode(QTreeWidget& tree, const QString& text)
{
    // Case is ignored here but not in childWithText(): "1.Main" and "1.MAIN" share one category
    // node, while as sub-categories they would become two.
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        if (tree.topLevelItem(i)->text(0).compare(text, Qt::CaseInsensitive) == 0)
            return tree.topLevelItem(i);
    }
    auto* node = new QTreeWidgetItem(&tree, QStringList { text });
    node->setData(0, Qt::UserRole, -1);
    return node;
}

} // namespace

void TTemplateManagerHelper::FillTree(QTreeWidget& tree, const QList<TSignTemplate>& templates)
{
    tree.clear();
    for (qsizetype index = 0; index < templates.size(); ++index) {
        const TSignTemplate& entry = templates[index];
        QTreeWidgetItem* parent = categoryNode(tree, entry.Category + QLatin1Char('.') + entry.CategoryName);
        if (!entry.SubCategory.isEmpty()) {
            const QString text = entry.SubCategory + QLatin1Char('.') + entry.SubCategoryName;
            QTreeWidgetItem* sub = childWithText(*parent, text);
            if (!sub) {
                sub = new QTreeWidgetItem(parent, QStringList { text });
                sub->setData(0, Qt::UserRole, -1);
            }
            parent = sub;
        }
        auto* node = new QTreeWidgetItem(parent, QStringList { entry.Name });
        // The index is stored before the sort, so it stays the position in templates wherever
        // sortItems() moves the node.
        node->setData(0, Qt::UserRole, int(index));
    }
    tree.sortItems(0, Qt::AscendingOrder);
}

QList<TSignTemplate> SignTemplatesOf(const TTemplateManager& templates)
{
    QList<TSignTemplate> list;
    for (int i = 0; i < templates.GetCount(); ++i) {
        const TTemplateNode* node = templates.GetTemplate(i);
        list.append({ node->Category, node->CategoryName, node->SubCategory, node->SubCategoryName, node->Name, node });
    }
    return list;
}
