#pragma once

// The tree adapter: shows an ID tree in a grid, one row per node in the
// tree's flat order, collapsed branches as hidden rows and one tree column
// drawn by TndIDTreeCell. Its record operations act on tree nodes: insert a
// sibling, delete nodes with their branches, move branches up and down
// among their siblings, promote and demote them; each asks its before-event
// first. The rows follow the tree's notices.

#include "controls/adapters/TndGridDBA.h"
#include "controls/adapters/TndIDTreeCell.h"
#include "dataset/TndIDTree.h"

enum class TndGridTreeDBAOption : quint32 {
    aoAllowUpLevel = 1u << 0,
    aoAllowDownLevel = 1u << 1,
};
Q_DECLARE_FLAGS(TndGridTreeDBAOptions, TndGridTreeDBAOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TndGridTreeDBAOptions)

class TndGridTreeDBA : public TndCustomGridDBA,
                       public IndIDTreeListener,
                       public IGridTreeDBAAction,
                       public IndTreeCellSource
{
public:
    explicit TndGridTreeDBA(QObject* parent = nullptr);
    ~TndGridTreeDBA() override;

    // ---- binding
    TndIDTree* IDTree() const { return m_idTree; }
    // Rebuilds every row from the tree.
    void SetIDTree(TndIDTree* tree);
    void SetDataView(TndDataView* view) override;
    void SetGrid(TKXGrid* grid) override;
    int TreeCellCol() const { return m_treeCellCol; }
    void SetTreeCellCol(int col);
    bool ShowTreeLine() const { return m_showTreeLine; }
    void SetShowTreeLine(bool value);
    TndGridTreeDBAOptions TreeOptions() const { return m_treeOptions; }
    void SetTreeOptions(TndGridTreeDBAOptions options) { m_treeOptions = options; }
    bool TopLevelBold() const override { return m_topLevelBold; }
    void SetTopLevelBold(bool value) { m_topLevelBold = value; }
    // Those of the current tree (false or empty without one).
    bool AutoExpand() const { return m_idTree && m_idTree->AutoExpand(); }
    void SetAutoExpand(bool value);
    QString KeyFieldName() const { return m_idTree ? m_idTree->KeyFieldName() : QString(); }
    QString ParentFieldName() const { return m_idTree ? m_idTree->ParentFieldName() : QString(); }
    QString NextSiblingFieldName() const { return m_idTree ? m_idTree->NextSiblingFieldName() : QString(); }
    void SetKeyFieldName(const QString& name);
    void SetParentFieldName(const QString& name);
    void SetNextSiblingFieldName(const QString& name);

    // ---- events
    using QueryEvent = std::function<void(QObject* sender, bool& allow)>;
    std::function<void(QObject* sender, const QPoint& coord, bool& allow)> OnCanChangeLevel;
    QueryEvent OnBeforeDownLevel;
    QueryEvent OnBeforeUpLevel;
    QueryEvent OnBeforeDownMove;
    QueryEvent OnBeforeUpMove;
    QueryEvent OnBeforeDelete;

    // ---- IndIDTreeListener
    void NodesDeleted(TndIDTree* tree, int index, int count) override;
    void NodesInserted(TndIDTree* tree, int index, int count) override;
    void NodesChanged(TndIDTree* tree, int index, int count) override;
    void NodeVisibleChanged(TndIDTreeNode* node, bool visible) override;
    void NodesVisibilityChanged(TndIDTree* tree, const std::vector<bool>& visibleList, int start, int count) override;
    void NodeRecordChanged(int id, TndNodeChangeKind kind) override;
    void DataViewChanged(TndDataView* view) override;
    void TreeDestroying() override;

    // ---- the view's notices and the grid's hooks
    void ActiveChanged() override;
    void RefreshGrid() override;
    void RecordChanged(int index) override;
    void GotoRecord(int index) override;
    int GetCurRecordIndex() override;
    void SetCurRecordIndex(int index) override;
    bool SetCurrentByRow(int row) override;
    void GridGetCellText(const QPoint& coord, QString& value, bool displayText) override;
    void GridSetCellText(const QPoint& coord, QString& value) override;
    void GridDrawCellText(
        QPainter& canvas, const QRect& rect, const QPoint& coord, const QString& text, bool& defaultDraw) override;
    void GridKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void GridMoveCurrent(QPoint& newCurrent, TGridDir dir) override;
    void GridBeforePasteRow(int) override { }
    void GridAfterPasteRow(int) override { }

    // ---- record and level operations
    bool CanInsert() override;
    bool CanDelete() override;
    bool CanUpMove() override;
    bool CanDownMove() override;
    bool Insert() override;
    bool Delete() override;
    bool UpMove() override;
    bool DownMove() override;
    bool CanUpLevel() override;
    bool CanDownLevel() override;
    bool UpLevel() override;
    bool DownLevel() override;

    // IndTreeCellSource
    TndIDTree* CellTree() const override { return m_idTree; }

protected:
    bool KeepsColumnClass(int gridCol) const override { return gridCol == m_treeCellCol; }

private:
    enum class Op { UpMove, DownMove, UpLevel, DownLevel };

    bool viewOpen() const;
    void rebuildRows();
    void selectCurrentRow();
    // The first nodes of the branches of the selected block, top to bottom.
    std::vector<TndIDTreeNode*> blockBranches(int* count = nullptr) const;
    bool canRun(Op op);
    bool run(Op op);
    static bool nodeCan(const TndIDTreeNode* node, Op op);
    TndIDTreeNode* nodeOfRecordAt(int index) const;

    int m_treeCellCol = 1;
    TndIDTree* m_idTree = nullptr;
    std::unique_ptr<TndIDTree> m_ownTree;
    bool m_topLevelBold = true;
    bool m_showTreeLine = true;
    TndGridTreeDBAOptions m_treeOptions
        = TndGridTreeDBAOptions(TndGridTreeDBAOption::aoAllowUpLevel) | TndGridTreeDBAOption::aoAllowDownLevel;
};
