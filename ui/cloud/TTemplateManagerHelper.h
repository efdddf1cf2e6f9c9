#pragma once

#include <QList>
#include <QString>

class QTreeWidget;

// A report template as the signing window lists it.
struct TSignTemplate {
    QString Category;
    QString CategoryName;
    QString SubCategory; // empty: the template hangs under its category
    QString SubCategoryName;
    QString Name;
};

// Fills a tree with templates under their category ("Category.CategoryName")
// and sub-category nodes, sorted by text at every level. A template node
// holds its index in the list under Qt::UserRole; category nodes hold -1.
class TTemplateManagerHelper
{
public:
    static void FillTree(QTreeWidget& tree, const QList<TSignTemplate>& templates);
};
