#pragma once

// The tree adapter: shows an ID tree in a grid, one row per node in the
// tree's flat order, collapsed branches as hidden rows and one tree column
// drawn by TndIDTreeCell. Its record operations act on tree nodes: insert a
// sibling, delete nodes with their branches, move branches up and down
// among their siblings, promote and demote them; each asks its before-event
// first. The rows follow the tree's notices, kept by the tree core
// (TGridTreeCore) this adapter shares with TKxGridTreeDBA.

#include "controls/adapters/TGridTreeCore.h"
#include "controls/adapters/TndGridDBA.h"
#include "controls/adapters/TndIDTreeCell.h"
#include "dataset/TndIDTree.h"

class TndGridTreeDBA;
using TndGridTreeCore = TGridTreeCore<TndGridTreeDBA, TndIDTree, TndIDTreeNode, IndIDTreeListener, TndIDTreeCell>;

class TndGridTreeDBA : public TndCustomGridDBA,
                       public TndGridTreeCore,
                       public IGridTreeDBAAction,
                       public IndTreeCellSource
{
public:
    explicit TndGridTreeDBA(QObject* parent = nullptr);
    ~TndGridTreeDBA() override;

    // ---- binding
    // Rebuilds every row from the tree.
    void SetIDTree(TndIDTree* tree);
    void SetDataView(TndDataView* view) override;
    void SetGrid(TKXGrid* grid) override;
    bool TopLevelBold() const override { return m_topLevelBold; }
    // Those of the current tree (false or empty without one).
    bool AutoExpand() const { return m_idTree && m_idTree->AutoExpand(); }
    QString KeyFieldName() const { return m_idTree ? m_idTree->KeyFieldName() : QString(); }
    QString ParentFieldName() const { return m_idTree ? m_idTree->ParentFieldName() : QString(); }
    QString NextSiblingFieldName() const { return m_idTree ? m_idTree->NextSiblingFieldName() : QString(); }

    // ---- events
    std::function<void(QObject* sender, const QPoint& coord, bool& allow)> OnCanChangeLevel;

    // ---- IndIDTreeListener (the row notices are the core's)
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

    // The nodes a delete of the selection takes, top to bottom, each with
    // its branch: the nodes of the selected rows that lie below no other of
    // them (rows past the last node left out).
    std::vector<TndIDTreeNode*> SelectedBranches() const { return blockBranches(); }
    // The node of a branch that the tree keeps from a delete (or that
    // alsoKept keeps), nullptr when the whole branch may go. Of several, the
    // first in tree order and then the deepest kept one below it.
    TndIDTreeNode* KeptInBranch(
        TndIDTreeNode* node, const std::function<bool(const TndIDTreeNode*)>& alsoKept = {}) const;

    // IndTreeCellSource
    TndIDTree* CellTree() const override { return m_idTree; }

protected:
    bool KeepsColumnClass(int gridCol) const override { return gridCol == m_treeCellCol; }

private:
    enum class Op { UpMove, DownMove, UpLevel, DownLevel };

    bool viewOpen() const;
    void selectCurrentRow();
    // The first nodes of the branches of the selected block, top to bottom.
    std::vector<TndIDTreeNode*> blockBranches(int* count = nullptr) const;
    bool canRun(Op op);
    bool run(Op op);
    static bool nodeCan(const TndIDTreeNode* node, Op op);
    TndIDTreeNode* nodeOfRecordAt(int index) const;

    std::unique_ptr<TndIDTree> m_ownTree;
};
