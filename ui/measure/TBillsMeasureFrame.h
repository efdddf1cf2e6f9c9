#pragma once

#include "measure/measurement/MeasureKind.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QLineEdit;
class QMenu;
class TBM_ColVisibleManager;
class TBillsMeasureData;
class TKXGrid;
class TKxSheet;
class TMeasureBillsIDTreeNode;
class TProjectData;
class TndGridColumn;
class TndGridTreeDBA;
class TndIDTreeNode;
struct TGridRect;

// The measurement of the viewed period and audit round (计量台账): the
// measurement tree in a grid of 50 columns whose visibility follows the
// tender's display switches, the expression box, the contract-property strip
// of bills with a contract code, the row colours with over-range marks and
// the change-order picker on the change-quantity cells.
class TBillsMeasureFrame : public QWidget
{
public:
    TBillsMeasureFrame(TProjectData& tender, TBillsMeasureData& data, QWidget* parent = nullptr);
    ~TBillsMeasureFrame() override;

    void SetShowPriceChange(bool show);
    void SetShowBGLCode(bool show);
    void SetShowDesignQuantity(bool show);
    void SetShowAlias(bool show);
    void SetShowApprovalCode(bool show);
    void SetShowGatherZJJL(bool show);
    bool ShowGatherZJJL() const { return m_showGatherZJJL; }
    // The measured columns follow whether the viewed round can be edited,
    // the ledger columns whether the period is approved.
    void RefreshLockState();

    void ExpandToLevel(int level);
    void ExpandToLeafXmj();
    void ExpandMeasured();
    void BeginBulkView();
    void EndBulkView();
    void ToggleNodeExpanded(TndIDTreeNode* node);

    // The change-order picker of a change-quantity column (grid column).
    void CellButtonClick(int gridCol);
    // The grid's keys: Ctrl+Shift+Alt+B, digits and clearing on the
    // change-quantity column.
    void GridKeyDown(int& key, Qt::KeyboardModifiers shift);
    void CellGetColor(const QPoint& coord, quint32& color) const;

    void CalculateAll();
    void SetStageBookmark();
    void LocateZJJL();
    void UpdateActions();
    QAction* Action(const QString& name) const { return m_actions.value(name); }
    QMenu* PopupMenu() const { return m_popup; }

    TKXGrid* Grid() const { return m_grid; }
    TKXGrid* DealPropertyGrid() const { return m_dealProperty; }
    QWidget* NodeDetailPanel() const { return m_pnlNodeDetail; }
    TndGridTreeDBA* Adapter() const { return m_adapter; }
    TBM_ColVisibleManager& ColVisibleManager() const { return *m_colVisible; }
    QLineEdit* ExprsEdit() const { return m_exprs; }
    TBillsMeasureData& Data() const { return m_data; }
    // The grid column showing a field; -1 while it is hidden.
    int GridColOf(const QString& field) const;

    std::function<void(bool bookmarked)> OnBookmarkChanged;
    std::function<bool(int billsID)> OnLocateZJJL;
    // "新增一期计量" of the pop-up menu; the work area runs it.
    std::function<void()> OnAddPhase;

private:
    void createControls();
    void createDealProperty();
    void createColumns();
    void createActions();
    void bindGridEvents();
    TndGridColumn* column(const QString& field) const;
    TMeasureBillsIDTreeNode* selectedNode() const;
    TMeasureBillsIDTreeNode* nodeAtRow(int row) const;
    int rowOfNode(const TndIDTreeNode* node) const;
    bool overRange(const TMeasureBillsIDTreeNode& node) const;

    void selectChangeOrders(MeasureKind kind, TMeasureBillsIDTreeNode& node);
    void clearQcMeasure();
    void currentChanged();
    void showDealProperty(const TMeasureBillsIDTreeNode* node);
    void storeDealProperty(int col);
    void showExpression();
    bool exprsColumnAt(int col) const;

    TProjectData& m_tender;
    TBillsMeasureData& m_data;
    QLineEdit* m_exprs = nullptr;
    QObject* m_stripWriter = nullptr;
    TKXGrid* m_grid = nullptr;
    TndGridTreeDBA* m_adapter = nullptr;
    QWidget* m_pnlNodeDetail = nullptr;
    TKXGrid* m_dealProperty = nullptr;
    QMenu* m_popup = nullptr;
    QHash<QString, QAction*> m_actions;
    std::unique_ptr<TBM_ColVisibleManager> m_colVisible;
    int m_previousRow = -1;
    bool m_showingDealProperty = false;
    bool m_showPriceChange = true;
    bool m_showBGLCode = true;
    bool m_showDesignQuantity = true;
    bool m_showAlias = true;
    bool m_showApprovalCode = true;
    bool m_showGatherZJJL = true;
};
