#pragma once

// The read-only grids of the sub-contract gathers' result windows.

#include "ui/panes/PaneSupport.h"

#include <initializer_list>

class QObject;
class QSplitter;
class QWidget;
class TKXGrid;
class TndGridDBA;

// A pane grid named for the window's tests, with its fixed title rows.
TKXGrid* MakeResultGrid(QWidget* owner, const char* name, int fixedRows);
// An adapter that shows the columns in the grid and adds no rows.
TndGridDBA* MakeResultAdapter(QObject* owner, TKXGrid* grid, std::initializer_list<PaneColumn> columns);
// The two grids side by side, at the given widths to start with.
QSplitter* SplitResultGrids(QWidget* owner, QWidget* left, QWidget* right, int leftWidth, int rightWidth);
