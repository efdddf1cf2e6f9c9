#pragma once

#include <QList>
#include <QString>

class QTreeWidget;
class TTemplateManager;
class TTemplateNode;

// A report template as the signing window lists it.
struct TSignTemplate {
    QString Category;
    QString CategoryName;
    QString SubCategory; // empty: the template hangs under its category
    QString SubCategoryName;
    QString Name;
    const TTemplateNode* Node = nullptr; // the listed template (not owned)
};

// The templates of the program's list, in list order.
QList<TSignTemplate> SignTemplatesOf(const TTemplateManager& templates);

// Fills a tree with templates under their category ("Category.CategoryName")
// and sub-category nodes, sorted by text at every level. A template node
// holds its index in the list under Qt::UserRole; category nodes hold -1.
class TTemplateManagerHelper
{
public:
    static void FillTree(QTreeWidget& tree, const QList<TSignTemplate>& templates);
    static void FillTree(QTreeWidget& tree, const TTemplateManager& templates)
    {
        FillTree(tree, SignTemplatesOf(templates));
    }
};
