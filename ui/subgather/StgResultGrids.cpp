/*
 * Builds the parts of a result window: a grid, an adapter attached to it with its columns, and a
 * splitter for two grids. The data view is left for the window to set.
 */
#include "ui/subgather/StgResultGrids.h"

#include "controls/adapters/TndGridDBA.h"
#include "controls/grid/TKXGrid.h"

#include <QSplitter>

TKXGrid* MakeResultGrid(QWidget* owner, const char* name, int fixedRows)
{
    auto* grid = new TKXGrid(owner);
    grid->setObjectName(QLatin1String(name));
    SetupPaneGrid(*grid, fixedRows);
    return grid;
}

TndGridDBA* MakeResultAdapter(QObject* owner, TKXGrid* grid, std::initializer_list<PaneColumn> columns)
{
    auto* adapter = new TndGridDBA(owner);
    adapter->SetOptions({});
    adapter->SetExtendRowCount(0);
    adapter->SetGrid(grid);
    AddPaneColumns(adapter->Columns(), columns);
    return adapter;
}

// The sizes are given after both widgets are added, because setSizes assigns them in that order.
QSplitter* SplitResultGrids(QWidget* owner, QWidget* left, QWidget* right, int leftWidth, int rightWidth)
{
    auto* splitter = new QSplitter(Qt::Horizontal, owner);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setSizes({ leftWidth, rightWidth });
    return splitter;
}
