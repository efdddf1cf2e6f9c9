#pragma once

// The core of the tree adapters, over either kind of ID tree (TndIDTree
// over data views, TKxIDTree over record sets): one grid row per node in
// the tree's flat order with collapsed branches as hidden rows, the tree
// column with its cell class and tree lines, the tree's notices about its
// rows, the tree options and before-events, the bold top level and the
// Ctrl keys of a tree. Adapter is the tree adapter that derives from it
// (TndGridTreeDBA, TKxGridTreeDBA); it offers Grid(), ExtendRowCount()
// and the record and level operations.

#include "controls/grid/TKXGrid.h"

#include <QFlags>
#include <QObject>
#include <algorithm>
#include <functional>

enum class TndGridTreeDBAOption : quint32 {
    aoAllowUpLevel = 1u << 0,
    aoAllowDownLevel = 1u << 1,
};
Q_DECLARE_FLAGS(TndGridTreeDBAOptions, TndGridTreeDBAOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TndGridTreeDBAOptions)

// Listener is the tree's listener interface, Cell the tree column's cell.
template <class Adapter, class Tree, class Node, class Listener, class Cell> class TGridTreeCore : public Listener
{
public:
    Tree* IDTree() const { return m_idTree; }

    // ---- the tree column
    int TreeCellCol() const { return m_treeCellCol; }
    void SetTreeCellCol(int col)
    {
        if (col == m_treeCellCol)
            return;
        TKXGrid* grid = self().Grid();
        if (grid && grid->GetColCellClass(m_treeCellCol) == &Cell::Class())
            grid->SetColCellClass(m_treeCellCol, nullptr);
        m_treeCellCol = col;
        if (grid)
            grid->SetColCellClass(m_treeCellCol, &Cell::Class());
    }
    bool ShowTreeLine() const { return m_showTreeLine; }
    void SetShowTreeLine(bool value)
    {
        m_showTreeLine = value;
        TKXGrid* grid = self().Grid();
        if (!grid)
            return;
        TGridOptions options = grid->Options();
        options.setFlag(TGridOption::goShowTreeLine, value);
        grid->SetOptions(options);
        grid->InvalidateCols(m_treeCellCol, 1);
    }
    TndGridTreeDBAOptions TreeOptions() const { return m_treeOptions; }
    void SetTreeOptions(TndGridTreeDBAOptions options) { m_treeOptions = options; }
    bool TopLevelBold() const { return m_topLevelBold; }
    void SetTopLevelBold(bool value) { m_topLevelBold = value; }

    // ---- forwarded to the current tree
    void SetAutoExpand(bool value)
    {
        if (Tree* tree = m_idTree)
            tree->SetAutoExpand(value);
    }
    void SetKeyFieldName(const QString& name)
    {
        if (Tree* tree = m_idTree)
            tree->SetKeyFieldName(name);
    }
    void SetParentFieldName(const QString& name)
    {
        if (Tree* tree = m_idTree)
            tree->SetParentFieldName(name);
    }
    void SetNextSiblingFieldName(const QString& name)
    {
        if (Tree* tree = m_idTree)
            tree->SetNextSiblingFieldName(name);
    }

    // ---- events asked before the operations
    using QueryEvent = std::function<void(QObject* sender, bool& allow)>;
    QueryEvent OnBeforeDownLevel;
    QueryEvent OnBeforeUpLevel;
    QueryEvent OnBeforeDownMove;
    QueryEvent OnBeforeUpMove;
    QueryEvent OnBeforeDelete;
    // Asked by every insert (Ctrl+Insert, "插入") with the current row's node
    // selected, before the adapter's own option: a grid that takes no row
    // there can say why.
    QueryEvent OnBeforeInsert;

    // ---- the tree's notices about its rows
    void NodesDeleted(Tree*, int index, int count) override
    {
        TKXGrid* grid = self().Grid();
        if (!grid)
            return;
        grid->DeleteRows(index + grid->FixedRowCount(), count);
        if (grid->RowCount() < grid->FixedRowCount() + self().ExtendRowCount())
            grid->SetRowCount(grid->FixedRowCount() + self().ExtendRowCount());
    }
    void NodesInserted(Tree* tree, int index, int count) override
    {
        TKXGrid* grid = self().Grid();
        if (!grid || !tree)
            return;
        // Runs of nodes alike in visibility go in as one insertion each.
        int p = index;
        const int end = index + count;
        while (p < end) {
            const Node* node = tree->GetItem(p);
            const bool visible = node ? node->Visible() : true;
            int run = 1;
            while (p + run < end) {
                const Node* next = tree->GetItem(p + run);
                if ((next ? next->Visible() : true) != visible)
                    break;
                ++run;
            }
            grid->SetInsertedRowsVisible(visible);
            grid->InsertRows(std::min(p + grid->FixedRowCount(), grid->RowCount()), run);
            p += run;
        }
    }
    void NodesChanged(Tree*, int index, int count) override
    {
        if (TKXGrid* grid = self().Grid()) {
            grid->InvalidateCols(m_treeCellCol, 1);
            grid->InvalidateRows(index + grid->FixedRowCount(), count);
        }
    }
    void NodeVisibleChanged(Node* node, bool visible) override
    {
        TKXGrid* grid = self().Grid();
        if (grid && node && node->FlatIndex() >= 0)
            grid->SetRowVisible(node->FlatIndex() + grid->FixedRowCount(), visible);
    }

protected:
    TGridTreeCore() = default;
    ~TGridTreeCore() = default;

    // Listens to another tree; false when it is the current one.
    bool ChangeTree(Tree* tree)
    {
        if (tree == m_idTree)
            return false;
        if (m_idTree)
            m_idTree->RemoveListener(this);
        m_idTree = tree;
        if (m_idTree)
            m_idTree->AddListener(this);
        return true;
    }

    // Gives a newly attached grid the tree column's cell class and lines.
    void ShowTreeColumn(TKXGrid& grid)
    {
        grid.SetColCellClass(m_treeCellCol, &Cell::Class());
        SetShowTreeLine(m_showTreeLine);
    }

    static bool Asked(const QueryEvent& event, QObject* sender)
    {
        bool allow = true;
        if (event)
            event(sender, allow);
        return allow;
    }

    // Clears the grid and inserts the rows of every node of the tree;
    // showRows first shows the grid's empty rows again.
    void RefillRows(TKXGrid& grid, bool showRows)
    {
        TKxGridModel::UpdateGuard update(grid);
        grid.ClearCells();
        grid.SetRowCount(grid.FixedRowCount() + self().ExtendRowCount());
        if (showRows) {
            for (int row = grid.FixedRowCount(); row < grid.RowCount(); ++row)
                grid.SetRowVisible(row, true);
        }
        NodesInserted(m_idTree, 0, m_idTree->GetCount());
    }

    // Whether the text of a data row is drawn bold: its node is a top one.
    bool BoldRow(int row) const
    {
        const Tree* tree = m_idTree;
        const TKXGrid* grid = self().Grid();
        const Node* node = tree && grid ? tree->GetItem(row - grid->FixedRowCount()) : nullptr;
        return node && node->GetLevel() == 0 && m_topLevelBold;
    }

    enum class TreeKey { Used, OutsideTheTree, Other };
    // Ctrl+Left, Ctrl+Up, Ctrl+Right and Ctrl+Down promote, move up, demote
    // and move down in the tree column only; Ctrl+Insert and Ctrl+Delete act
    // anywhere. A used key becomes 0.
    TreeKey RunTreeKey(int& key)
    {
        Adapter& adapter = self();
        const bool arrow = key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
        if (arrow && adapter.Grid()->GetCurCol() != m_treeCellCol)
            return TreeKey::OutsideTheTree;
        switch (key) {
        case Qt::Key_Left:
            adapter.UpLevel();
            break;
        case Qt::Key_Up:
            adapter.UpMove();
            break;
        case Qt::Key_Right:
            adapter.DownLevel();
            break;
        case Qt::Key_Down:
            adapter.DownMove();
            break;
        case Qt::Key_Insert:
            adapter.Insert();
            break;
        case Qt::Key_Delete:
            adapter.Delete();
            break;
        default:
            return TreeKey::Other;
        }
        key = 0;
        return TreeKey::Used;
    }

    Tree* m_idTree = nullptr;
    int m_treeCellCol = 1;
    bool m_topLevelBold = true;
    bool m_showTreeLine = true;
    TndGridTreeDBAOptions m_treeOptions
        = TndGridTreeDBAOptions(TndGridTreeDBAOption::aoAllowUpLevel) | TndGridTreeDBAOption::aoAllowDownLevel;

private:
    Adapter& self() { return static_cast<Adapter&>(*this); }
    const Adapter& self() const { return static_cast<const Adapter&>(*this); }
};
