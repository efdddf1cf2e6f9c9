#pragma once

#include <QString>

class QHBoxLayout;
class QLineEdit;
class QObject;
class QWidget;
class TKXGrid;
class TndGridTreeDBA;

// The parts the ledger frame and the measurement frame share.

// The strip "表达式：" with its line edit above a grid, the given height; the
// edit's keys go through the filter. The layout takes further widgets at its
// right end.
struct ExpressionStrip {
    QWidget* panel = nullptr;
    QLineEdit* edit = nullptr;
    QHBoxLayout* layout = nullptr;
};
ExpressionStrip MakeExpressionStrip(QWidget* owner, QObject* keyFilter, int height);

// A grid of the bills tree: range selection, row and column sizing, row
// numbers in the fixed column, tree lines.
TKXGrid* MakeBillsTreeGrid(QWidget* owner, const QString& name, int fixedRows, int defaultColWidth);

// An adapter over a bills ID tree (ID, ParentID, NextSiblingID), the tree
// drawn in column 2, top level bold, three extension rows.
TndGridTreeDBA* MakeBillsTreeAdapter(QObject* owner, const QString& name);
