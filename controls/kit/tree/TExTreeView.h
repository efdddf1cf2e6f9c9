#pragma once

#include "controls/kit/tree/TExTreeNode.h"

#include <QList>
#include <QPixmap>
#include <QTimer>
#include <QTreeWidget>

class QMenu;
#include <functional>
#include <memory>

enum class TUIStyle { us3D, usFlat, usXP };
enum class TCheckMode { cmFullAutoGray, cmHalfAutoGray, cmManualGray, cmNoGray };
enum class TSortType { stNone, stData, stText, stBoth };
enum TMultiSelectStyleFlag { msControlSelect = 1, msShiftSelect = 2, msVisibleOnly = 4, msSiblingOnly = 8 };
// The stages of custom drawing, and what an item drawn is.
enum class TCustomDrawStage { cdPrePaint, cdPostPaint, cdPreErase, cdPostErase };
enum TCustomDrawStateFlag { cdsSelected = 1, cdsGrayed = 2, cdsDisabled = 4, cdsFocused = 16, cdsHot = 64 };
// A drag starts at once on a press (dmAutomatic) or only through BeginDrag.
enum class TDragMode { dmManual, dmAutomatic };
// What dragging the control does: drop something on a target, or dock it.
enum class TDragKind { dkDrag, dkDock };

// The check state a click on a node's check box gives in a check mode; a
// node without check box (0) keeps none.
int ToggledCheckState(TCheckMode mode, int state);

// A tree view with a check box in front of every node whose state is
// unchecked, grayed or checked, three looks for the boxes (hover pictures in
// the XP look), and rules that carry a click on a box down to the node's
// descendants and up through its ancestors. A click on a box neither
// selects the node nor starts anything else; keys do not toggle boxes.
// Otherwise it behaves as a standard tree view.
class TExCustomTreeView : public QTreeWidget
{
public:
    using TTVChangedEvent = std::function<void(TExCustomTreeView* sender, TExTreeNode* node)>;
    using TTVChangingEvent = std::function<void(TExCustomTreeView* sender, TExTreeNode* node, bool& allowChange)>;
    using TTVEditingEvent = std::function<void(TExCustomTreeView* sender, TExTreeNode* node, bool& allowEdit)>;
    using TTVEditedEvent = std::function<void(TExCustomTreeView* sender, TExTreeNode* node, QString& text)>;
    using TTVCompareEvent
        = std::function<void(TExCustomTreeView* sender, TExTreeNode* node1, TExTreeNode* node2, int& compare)>;
    // Custom drawing. The handlers draw on Canvas(); a font, pen (the text
    // colour) or brush (the background) an item handler sets on it is what
    // the default drawing of that item then uses. defaultDraw false leaves
    // the drawing to the handler.
    using TTVCustomDrawEvent = std::function<void(TExCustomTreeView* sender, const QRect& rect, bool& defaultDraw)>;
    using TTVCustomDrawItemEvent
        = std::function<void(TExCustomTreeView* sender, TExTreeNode* node, int state, bool& defaultDraw)>;
    using TTVAdvancedCustomDrawEvent
        = std::function<void(TExCustomTreeView* sender, const QRect& rect, TCustomDrawStage stage, bool& defaultDraw)>;
    using TTVAdvancedCustomDrawItemEvent = std::function<void(TExCustomTreeView* sender, TExTreeNode* node, int state,
        TCustomDrawStage stage, bool& paintImages, bool& defaultDraw)>;
    // The class of the nodes the tree makes: a maker of nodes.
    using TExTreeNodeClass = std::function<TExTreeNode*()>;
    using TTVCreateNodeClassEvent = std::function<void(TExCustomTreeView* sender, TExTreeNodeClass& nodeClass)>;
    // Drag and drop and docking; positions are in the viewport of the
    // control the event belongs to. source and target are the controls
    // dragged from and dropped on (none when the drop went nowhere).
    using TStartDragEvent = std::function<void(TExCustomTreeView* sender)>;
    using TDragOverEvent = std::function<void(TExCustomTreeView* sender, QObject* source, int x, int y, bool& accept)>;
    using TDragDropEvent = std::function<void(TExCustomTreeView* sender, QObject* source, int x, int y)>;
    using TEndDragEvent = std::function<void(TExCustomTreeView* sender, QObject* target, int x, int y)>;
    // Before the context menu shows; handled true keeps it from showing.
    using TContextPopupEvent = std::function<void(TExCustomTreeView* sender, const QPoint& mousePos, bool& handled)>;

    explicit TExCustomTreeView(QWidget* parent = nullptr);
    ~TExCustomTreeView() override;

    TExTreeNodes& Items() { return *m_items; }
    const TExTreeNodes& Items() const { return *m_items; }

    // The selected node (the right-clicked one while a right click is being
    // handled with RightClickSelect on); none clears the selection.
    TExTreeNode* GetSelected() const;
    void SetSelected(TExTreeNode* node);
    TExTreeNode* GetNodeAt(const QPoint& viewportPos) const;

    int CheckedLeafCount() const;
    void UncheckAll();
    // What a click on the node's check box does: toggle by CheckMode, then
    // carry the state down and up when IsRecurCheck is on.
    void ClickCheckBox(TExTreeNode* node);
    // Where the node's check box is drawn, in viewport coordinates; empty
    // without a box.
    QRect CheckBoxRect(const TExTreeNode* node) const;

    void AlphaSort(bool recursive = true);
    void FullExpand();
    void FullCollapse();

    // Multi-selection: the primary node comes first.
    int SelectionCount() const { return int(m_selection.size()); }
    TExTreeNode* Selection(int index) const;
    void Select(TExTreeNode* node, Qt::KeyboardModifiers shift = {});
    void Select(const QList<TExTreeNode*>& nodes);
    void Deselect(TExTreeNode* node);
    // Adds a node to the selection; needs MultiSelect.
    void Subselect(TExTreeNode* node, bool validate = false);
    void ClearSelection(bool keepPrimary = false);
    // The node to select when the selected ones go: a sibling of the primary,
    // else of its parent and so on, else the nearest unselected ancestor.
    TExTreeNode* FindNextToSelect() const;

    // Properties.
    bool IsRecurCheck() const { return m_isRecurCheck; }
    void SetIsRecurCheck(bool value) { m_isRecurCheck = value; }
    TCheckMode CheckMode() const { return m_checkMode; }
    void SetCheckMode(TCheckMode value) { m_checkMode = value; }
    bool ShowCheckBox() const { return m_showCheckBox; }
    void SetShowCheckBox(bool value);
    TUIStyle UIStyle() const { return m_uiStyle; }
    void SetUIStyle(TUIStyle value);
    bool FullExpandNodes() const { return m_fullExpandNodes; }
    void SetFullExpandNodes(bool value);
    bool AutoExpand() const { return m_autoExpand; }
    void SetAutoExpand(bool value) { m_autoExpand = value; }
    int ChangeDelay() const { return m_changeDelay; }
    void SetChangeDelay(int ms) { m_changeDelay = ms; }
    bool HideSelection() const { return m_hideSelection; }
    void SetHideSelection(bool value);
    bool HotTrack() const { return m_hotTrack; }
    void SetHotTrack(bool value);
    int Indent() const { return indentation(); }
    void SetIndent(int value) { setIndentation(value); }
    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool value);
    int MultiSelectStyle() const { return m_multiSelectStyle; }
    void SetMultiSelectStyle(int flags) { m_multiSelectStyle = flags; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value);
    bool RightClickSelect() const { return m_rightClickSelect; }
    void SetRightClickSelect(bool value) { m_rightClickSelect = value; }
    bool ShowButtons() const { return m_showButtons; }
    void SetShowButtons(bool value);
    bool ShowLines() const { return m_showLines; }
    void SetShowLines(bool value);
    bool ShowRoot() const { return rootIsDecorated(); }
    void SetShowRoot(bool value) { setRootIsDecorated(value); }
    TSortType SortType() const { return m_sortType; }
    void SetSortType(TSortType value);
    bool ToolTips() const { return m_toolTips; }
    void SetToolTips(bool value) { m_toolTips = value; }
    const QList<QPixmap>& Images() const { return m_images; }
    void SetImages(const QList<QPixmap>& images);
    // The pictures of the check boxes in the current look, by state index.
    const QList<QPixmap>& StateImages() const { return m_stateImages; }
    // The node whose box shows the hover picture.
    TExTreeNode* HoverNode() const { return m_hoverNode; }
    // The menu a right click shows (not owned); none shows nothing.
    QMenu* PopupMenu() const { return m_popupMenu; }
    void SetPopupMenu(QMenu* menu) { m_popupMenu = menu; }

    // Custom drawing: the painter of the drawing under way, none outside it.
    QPainter* Canvas() const { return m_canvas; }
    // True while a custom-draw event is assigned.
    virtual bool IsCustomDrawn() const;

    // Drag and drop, and docking.
    TDragMode DragMode() const { return m_dragMode; }
    void SetDragMode(TDragMode mode) { m_dragMode = mode; }
    TDragKind DragKind() const { return m_dragKind; }
    void SetDragKind(TDragKind kind) { m_dragKind = kind; }
    // Starts dragging the control: at once, or after the pointer has moved
    // a few pixels with the button down.
    void BeginDrag(bool immediate);
    // Ends a drag: dropped on the control under the pointer when drop, else
    // cancelled.
    void EndDrag(bool drop);
    bool Dragging() const { return m_drag.active; }

    // Events.
    TTVChangedEvent OnChange;
    TTVChangingEvent OnChanging;
    TTVChangingEvent OnExpanding;
    TTVChangedEvent OnExpanded;
    TTVChangingEvent OnCollapsing;
    TTVChangedEvent OnCollapsed;
    TTVChangedEvent OnDeletion;
    TTVChangedEvent OnAddition;
    TTVChangedEvent OnGetImageIndex;
    TTVChangedEvent OnGetSelectedIndex;
    TTVCompareEvent OnCompare;
    TTVEditingEvent OnEditing;
    TTVEditedEvent OnEdited;
    std::function<void(TExCustomTreeView* sender)> OnClick;
    std::function<void(TExCustomTreeView* sender)> OnDblClick;
    TTVCustomDrawEvent OnCustomDraw;
    TTVCustomDrawItemEvent OnCustomDrawItem;
    TTVAdvancedCustomDrawEvent OnAdvancedCustomDraw;
    TTVAdvancedCustomDrawItemEvent OnAdvancedCustomDrawItem;
    TTVCreateNodeClassEvent OnCreateNodeClass;
    TStartDragEvent OnStartDrag;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TEndDragEvent OnEndDrag;
    TStartDragEvent OnStartDock;
    TEndDragEvent OnEndDock;
    TContextPopupEvent OnContextPopup;

protected:
    // A node of the class OnCreateNodeClass gives, TExTreeNode by default.
    virtual TExTreeNode* CreateNode();
    // The custom-draw stages of the whole control, around the default
    // drawing; false when the default drawing is to be left out.
    virtual bool CustomDraw(const QRect& rect, TCustomDrawStage stage);
    // The same for one item; paintImages false leaves out its picture.
    virtual bool CustomDrawItem(TExTreeNode* node, int state, TCustomDrawStage stage, bool& paintImages);

    void paintEvent(QPaintEvent* event) override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;

private:
    friend class TExTreeNodes;
    friend class TExTreeNode;
    friend class TExTreeDelegate;

    TExTreeNode* nodeOf(const QModelIndex& index) const;
    TExTreeNode* nodeOf(QTreeWidgetItem* item) const { return static_cast<TExTreeNode*>(item); }
    bool hitsCheckBox(const QPoint& viewportPos, TExTreeNode** node) const;
    void carryDown(TExTreeNode* node, int state);
    void carryUp(TExTreeNode* node);
    void setHoverNode(TExTreeNode* node);
    bool askChanging(TExTreeNode* node);
    void currentChanged(TExTreeNode* node);
    void fireChange();
    void nodeAdded(TExTreeNode* node);
    void deleteNode(TExTreeNode* node);
    void sortChildrenOf(TExTreeNode* parent, bool recursive);
    void onExpanded(QTreeWidgetItem* item);
    void onCollapsed(QTreeWidgetItem* item);
    int compareNodes(TExTreeNode* a, TExTreeNode* b);
    QIcon iconOf(TExTreeNode* node);
    void rebuildStateImages();
    void installDelegate();
    int checkBoxSize() const { return m_uiStyle == TUIStyle::us3D ? 12 : 11; }
    // Multi-selection.
    void clickSelect(TExTreeNode* node, Qt::KeyboardModifiers modifiers);
    void selectRange(TExTreeNode* from, TExTreeNode* to, bool join);
    void validateSelection();
    void applySelection();
    bool isBelowSelected(const TExTreeNode* node) const;
    // Drag and drop.
    TExCustomTreeView* dropTargetAt(const QPoint& globalPos) const;
    void dragMoved(const QPoint& globalPos);

    std::unique_ptr<TExTreeNodes> m_items;
    QList<TExTreeNode*> m_selection;
    TExTreeNode* m_anchor = nullptr;
    TExTreeNode* m_hoverNode = nullptr;
    TExTreeNode* m_rightClickNode = nullptr;
    bool m_consumeRelease = false;
    bool m_pressToggledBox = false; // the last press toggled a check box
    bool m_releaseEndsDoubleClick = false; // the next release ends a double click
    bool m_syncingSelection = false;
    bool m_undoingExpand = false;
    QTimer m_changeTimer;
    QList<QPixmap> m_images;
    QList<QPixmap> m_stateImages;

    bool m_isRecurCheck = true;
    TCheckMode m_checkMode = TCheckMode::cmFullAutoGray;
    bool m_showCheckBox = true;
    TUIStyle m_uiStyle = TUIStyle::usFlat;
    bool m_fullExpandNodes = true;
    bool m_autoExpand = false;
    int m_changeDelay = 0;
    bool m_hideSelection = true;
    bool m_hotTrack = false;
    bool m_multiSelect = false;
    int m_multiSelectStyle = msControlSelect;
    bool m_readOnly = false;
    bool m_rightClickSelect = false;
    bool m_showButtons = true;
    bool m_showLines = true;
    TSortType m_sortType = TSortType::stNone;
    bool m_toolTips = true;
    QMenu* m_popupMenu = nullptr;
    QPainter* m_canvas = nullptr;
    TDragMode m_dragMode = TDragMode::dmManual;
    TDragKind m_dragKind = TDragKind::dkDrag;
    struct DragState {
        bool pending = false; // pressed, waiting for the pointer to move
        bool active = false;
        QPoint pressPos; // global
        QPoint lastPos; // global
        TExCustomTreeView* over = nullptr; // the control under the pointer
        bool accepted = false; // what that control said to the last move
    } m_drag;
};

// The published tree view.
class TExTreeView : public TExCustomTreeView
{
public:
    using TExCustomTreeView::TExCustomTreeView;
};
