#pragma once

#include <QHash>
#include <QWidget>
#include <functional>

class QAction;
class QLineEdit;
class QMenu;
class TBillsCompileData;
class TBillsIDTreeNode;
class TKXGrid;
class TKxSheet;
class TProjectData;
class TndGridColumn;
class TndGridTreeDBA;
class TndIDTreeNode;
class TkxCell;
struct TGridRect;

// The ledger of a tender (台账分解): the compile tree in a grid with three
// caption rows, an expression box for quantity formulas and memos, the row
// colours, the lock rules that follow the viewed period and the ledger's
// commands (calculation, block copy and paste, batch insert, renumbering,
// batch replace, check and clear, bookmarks).
class TBillsCompileFrame : public QWidget
{
public:
    TBillsCompileFrame(TProjectData& tender, TBillsCompileData& data, QWidget* parent = nullptr);
    ~TBillsCompileFrame() override;

    // The display switches of the tender's properties.
    void SetShowDesignQuantity(bool show);
    void SetShowAlias(bool show);
    void SetShowApprovalCode(bool show);
    // The codes, names, units, prices and drawing codes are read-only once
    // the viewed period is approved; rows may be inserted only while it is
    // in progress; paste and cut are greyed while the viewed round is
    // read-only (the tree then takes no row either). The grid is repainted:
    // the lock check boxes look read-only while the tender's locks hold.
    void RefreshLockState();
    // The lock check boxes are shown editable again (the tender was
    // unlocked).
    void UnlockLockedInfo();

    void ExpandToLevel(int level);
    void ExpandToLeafXmj();
    // Bulk changes of the visible rows: the grid and the adapter stop
    // painting and colouring until the matching end.
    void BeginBulkView();
    void EndBulkView();
    // The expand button of a tree cell: large branches toggle inside the
    // bulk bracket with the hourglass.
    void ToggleNodeExpanded(TndIDTreeNode* node);

    // Re-runs the commands' enabling rules.
    void UpdateActions();
    // A command by its action name ("actnCopyBillsBlock", ...).
    QAction* Action(const QString& name) const { return m_actions.value(name); }
    QMenu* PopupMenu() const { return m_popup; }

    TKXGrid* Grid() const { return m_grid; }
    TndGridTreeDBA* Adapter() const { return m_adapter; }
    QLineEdit* ExprsEdit() const { return m_exprs; }
    TBillsCompileData& Data() const { return m_data; }

    // The row colour of a grid cell (the grid's own colour when no rule
    // applies).
    void CellGetColor(const QPoint& coord, quint32& color) const;

    // The bookmark toggle's new state.
    std::function<void(bool bookmarked)> OnBookmarkChanged;
    // "解锁" of the pop-up: the work area's unlock (the main window's
    // command); the item is off while none is set.
    std::function<void()> OnUnlock;
    // The main window's batch-insert count ("批量插入"), shown in the pop-up
    // after "插入" while it is open. One spin edit serves the pop-ups of
    // every open tender, so it is lent to a pop-up only while that shows.
    void SetBatchInsertAction(QAction* action) { m_batchInsert = action; }

    // The commands (also reached through their actions).
    void CalculateLedger();
    void CopyBillsBlock();
    void PasteBillsBlock();
    void BatchAdd(bool child);
    void ReorderChildrenCode();
    void BatchReplaceBillsInfo();
    void CheckAndClear();
    void ModifyDealBills();
    void SetBillsBookmark();

private:
    void createControls();
    void createColumns();
    void createActions();
    void createPopup();
    void bindGridEvents();
    TndGridColumn* column(const QString& field) const;
    void setColumnsVisible(const QStringList& fields, bool visible);
    TBillsIDTreeNode* selectedNode() const;
    TBillsIDTreeNode* nodeAtRow(int row) const;
    // The unlock rule of the commands that change a locked ledger.
    bool checkUnlocked() const;
    // A read-only viewed round takes no row: says so and answers true.
    bool refusesReadOnlyView() const;
    // An import of rows below the selected node: refused with the reason,
    // before the file is asked for, where the ledger takes no row below it.
    void importBelowSelected(void (*import)(TProjectData& tender, int parentID));

    void gridCopy(const TGridRect& bounds, bool& allow);
    // The bills block of the nodes on the rows of bounds onto the clipboard.
    void copyBlockAt(const TGridRect& bounds);
    void gridPaste(bool& allow);
    void showExpression();
    bool exprsEditAt(int col, QString* field = nullptr) const;

    TProjectData& m_tender;
    TBillsCompileData& m_data;
    QLineEdit* m_exprs = nullptr;
    QObject* m_stripWriter = nullptr;
    TKXGrid* m_grid = nullptr;
    TndGridTreeDBA* m_adapter = nullptr;
    QMenu* m_popup = nullptr;
    QAction* m_batchInsert = nullptr;
    QHash<QString, QAction*> m_actions;
    bool m_copyingBlock = false;
    bool m_showDesignQuantity = false;
    bool m_showAlias = false;
    bool m_showApprovalCode = false;
};
