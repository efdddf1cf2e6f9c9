#pragma once

#include "controls/kit/actions/IGridDBAAction.h"
#include "dataset/IndDataViewListener.h"
#include "dataset/TndIDTree.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QPainter;
class QPoint;
class TKXGrid;
class TndDataView;

// Shows the tender list's ID tree in a grid: one row per node in tree order
// (collapsed children as hidden rows), the tree column indented by level with
// an expand box, top-level rows in bold, the texts through the list view's
// columns, the grid's current row kept as the tree's selected node. Mouse
// presses select rows and open or close folders; double clicks, right
// clicks, Return and the pop-up keys go to the frame. Attached to the grid,
// it offers the main window's "上移" and "下移" (while the grid has the focus)
// the selected node's moves among its siblings.
//
// A small stand-in for the data-aware tree adapter of the grid over ID trees
// (TndGridTreeDBA), which replaces it once it exists; it offers no editing.
class TTenderListBinding : public QObject, public IGridDBAAction, private IndIDTreeListener, private IndDataViewListener
{
public:
    struct Column {
        QString field;
        QString title;
        int width;
        Qt::Alignment alignment;
    };
    static constexpr int kIndent = 20;

    TTenderListBinding(TKXGrid& grid, TndIDTree& tree, TndDataView& view, QList<Column> columns);
    ~TTenderListBinding() override;

    // Rebuilds the rows from the tree.
    void Reload();

    // The node of a grid row; nullptr for the fixed row and beyond the tree.
    TndIDTreeNode* NodeAt(int row) const;
    int RowOf(const TndIDTreeNode* node) const;
    // The tree's selected node.
    TndIDTreeNode* Selected() const;
    // Opens the node's ancestors, selects it and scrolls it into view.
    void Locate(TndIDTreeNode* node);
    // The text of a grid cell as the list's view formats it.
    QString CellText(int col, int row) const;

    // A double click with the left button, a hint asked over a cell.
    std::function<void(int col, int row)> OnDoubleClick;
    std::function<QString(int col, int row, const QPoint& pos)> OnHint;
    // The pop-up menu is asked for at a global position: by a press of the
    // right button at the mouse, or by the context-menu key or Shift+F10
    // under the selected row's name (at the top of the list without one).
    std::function<void(const QPoint& globalPos)> OnPopup;
    // Return or Enter: the selected node is to be opened.
    std::function<void()> OnOpenKey;
    // The tree's selected node changed.
    std::function<void()> OnSelectionChanged;
    // A node was moved among its siblings (the list is to be saved).
    std::function<void(TndIDTreeNode* node)> OnNodeMoved;

    // IGridDBAAction. The selected node moves with everything below it, one
    // place up or down among its siblings, never past the first or the last;
    // nodes are made and deleted by the list's own commands only.
    bool GetActive() const override;
    bool CanInsert() override { return false; }
    bool CanDelete() override { return false; }
    bool CanUpMove() override;
    bool CanDownMove() override;
    bool Insert() override { return false; }
    bool Delete() override { return false; }
    bool UpMove() override;
    bool DownMove() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // IndIDTreeListener
    void NodesDeleted(TndIDTree* tree, int index, int count) override;
    void NodesInserted(TndIDTree* tree, int index, int count) override;
    void NodesChanged(TndIDTree* tree, int index, int count) override;
    void NodeVisibleChanged(TndIDTreeNode* node, bool visible) override;
    void NodesVisibilityChanged(TndIDTree* tree, const std::vector<bool>& visibleList, int start, int count) override;
    void NodeRecordChanged(int id, TndNodeChangeKind kind) override;
    void DataViewChanged(TndDataView* view) override;
    void TreeDestroying() override;

    // IndDataViewListener: the rows' texts come from the view's records.
    void ClearDataView() override;
    void ActiveChanged() override;
    void RefreshGrid() override;
    void RecordChanged(int row) override;
    void InvalidateColumn(const QString& fieldName) override;
    void GotoRecord(int) override { }
    int GetCurRecordIndex() override { return -1; }
    void SetCurRecordIndex(int) override { }

    void setUpGrid();
    // Whether a listed column shows a number field of the view.
    bool showsFigures(int column) const;
    void drawTreeCell(QPainter& canvas, const QRect& rect, const QPoint& coord, bool& defaultDraw);
    QRect expanderRect(const QRect& cellRect, int level) const;
    bool pressAt(const QPoint& pos, Qt::MouseButton button, const QPoint& globalPos);
    // The keys the list takes from the grid's own moves.
    void keyDown(int& key, Qt::KeyboardModifiers shift);
    // Where the keys open the pop-up: under the selected row's name.
    QPoint popupPosition();
    void syncSelection(int row);
    bool moveSelected(bool down);

    TKXGrid& m_grid;
    TndIDTree* m_tree;
    TndDataView* m_view;
    QList<Column> m_columns;
    QList<int> m_viewColumns; // the view's column index for each grid column
};
