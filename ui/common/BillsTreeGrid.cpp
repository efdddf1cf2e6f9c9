#include "ui/common/BillsTreeGrid.h"

#include "controls/adapters/TndGridTreeDBA.h"
#include "controls/grid/TKXGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

ExpressionStrip MakeExpressionStrip(QWidget* owner, QObject* keyFilter, int height)
{
    ExpressionStrip strip;
    strip.panel = new QWidget(owner);
    strip.panel->setObjectName(QStringLiteral("pnlExprs"));
    strip.panel->setFixedHeight(height);
    auto* label = new QLabel(QStringLiteral("表达式："), strip.panel);
    strip.edit = new QLineEdit(strip.panel);
    strip.edit->setObjectName(QStringLiteral("laEdtExprs"));
    strip.edit->installEventFilter(keyFilter);
    strip.layout = new QHBoxLayout(strip.panel);
    strip.layout->setContentsMargins(2, 0, 2, 0);
    strip.layout->addWidget(label);
    strip.layout->addWidget(strip.edit, 1);
    return strip;
}

TKXGrid* MakeBillsTreeGrid(QWidget* owner, const QString& name, int fixedRows, int defaultColWidth)
{
    auto* grid = new TKXGrid(owner);
    grid->setObjectName(name);
    grid->SetFixedRowCount(fixedRows);
    grid->SetFixedColCount(1);
    grid->SetOptions(TGridOption::goRangeSelect | TGridOption::goRowSizing | TGridOption::goColSizing
        | TGridOption::goCellNotMaintainData | TGridOption::goFixedColShowNo | TGridOption::goAlwaysShowSelection
        | TGridOption::goShowTreeLine);
    grid->SetDefaultColWidth(defaultColWidth);
    grid->SetDefaultFixedColWidth(30);
    return grid;
}

TndGridTreeDBA* MakeBillsTreeAdapter(QObject* owner, const QString& name)
{
    auto* adapter = new TndGridTreeDBA(owner);
    adapter->setObjectName(name);
    adapter->SetKeyFieldName(QStringLiteral("ID"));
    adapter->SetParentFieldName(QStringLiteral("ParentID"));
    adapter->SetNextSiblingFieldName(QStringLiteral("NextSiblingID"));
    adapter->SetTreeCellCol(2);
    adapter->SetTopLevelBold(true);
    adapter->SetExtendRowCount(3);
    return adapter;
}
