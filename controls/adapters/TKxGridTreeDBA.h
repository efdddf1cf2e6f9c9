#pragma once

// The tree adapter over a record set: shows a TKxIDTree in a grid the way
// TndGridTreeDBA shows a TndIDTree, one row per node in flat order with
// collapsed branches as hidden rows. Its record and level operations act on
// the node of the grid's current row; the grid's edit actions walk the
// selection themselves. The grid follows the record set's current record,
// opening a collapsed branch to show it. The rows and the tree column are
// the tree core's (TGridTreeCore), shared with TndGridTreeDBA.

#include "controls/adapters/TGridTreeCore.h"
#include "controls/adapters/TKxGridDBA.h"
#include "controls/adapters/TKxIDTreeCell.h"
#include "dataset/recordset/TKxIDTree.h"

// The failures of the tree adapter.
QM_DECLARE_ERROR(EKxGridTreeDBA, EKxGridDBA);

using TKxGridTreeDBAOption = TndGridTreeDBAOption;
using TKxGridTreeDBAOptions = TndGridTreeDBAOptions;

class TKxGridTreeDBA;
using TKxGridTreeCore = TGridTreeCore<TKxGridTreeDBA, TKxIDTree, TKxIDTreeNode, IKxIDTreeListener, TKxIDTreeCell>;

class TKxGridTreeDBA : public TKxGridDBA,
                       public TKxGridTreeCore,
                       public IGridTreeDBAAction,
                       public IGridDataSetTreeDBA,
                       public IKxTreeCellSource
{
public:
    explicit TKxGridTreeDBA(QObject* parent = nullptr);
    ~TKxGridTreeDBA() override;

    void SetIDTree(TKxIDTree* tree);
    void SetDataSet(TRecordSet* dataSet) override;
    void SetGrid(TKXGrid* grid) override;
    using LevelQueryEvent = std::function<void(QObject* sender, const QPoint& coord, bool& allow)>;
    LevelQueryEvent OnCanDownLevel;
    LevelQueryEvent OnCanUpLevel;

    // The text of the failed first value of an appended node.
    static QString BadNewNodeText();

    // ---- IKxIDTreeListener (the row notices are the core's)
    void DataSetChanged(TRecordSet* dataSet) override;
    void TreeDestroying(bool flag) override;

    // ---- the link's notices and the grid's events
    void ActiveChanged() override;
    void RefreshGrid() override;
    void RecordChanged(TRecordField* field) override;
    void RebuildRows() override;
    bool SetCurrentByRow(int row) override;
    void GridGetCellText(TKxGridModel* sender, const QPoint& coord, QString& value, bool displayText) override;
    void GridSetCellText(TKxGridModel* sender, const QPoint& coord, QString& value) override;
    void GridDrawCellText(
        QPainter& canvas, const QRect& rect, const QPoint& coord, const QString& text, bool& defaultDraw) override;
    void GridKeyDown(TKxGridModel* sender, int& key, Qt::KeyboardModifiers shift) override;
    void GridMoveCurrent(QPoint& newCurrent, TGridDir dir) override;

    // ---- operations on the current row's node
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

    // IGridDataSetTreeDBA
    void LockTree() override;
    void UnlockTree() override;
    int SelectedNodeDescendantCount() const override;

    // IKxTreeCellSource
    TKxIDTree* CellTree() const override { return m_idTree; }

protected:
    bool KeepsColumnClass(int gridCol) const override { return gridCol == m_treeCellCol; }

private:
    TKxIDTreeNode* selectCurrent();
    TKxIDTreeNode* nodeOfCurrentRecord() const;
    bool move(bool down);
    bool level(bool up);

    std::unique_ptr<TKxIDTree> m_ownTree;
};
