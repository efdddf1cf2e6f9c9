/*
 * Handles input, check boxes, selection changes, deletion, sorting and icons for a tree built on
 * QTreeWidget. A left press is tested against the check boxes first, then against dragging and
 * selection, and leaves flags that the following release reads. With single selection the widget's
 * current item drives m_selection through currentItemChanged. With multi-selection a click edits
 * m_selection itself, and m_syncingSelection mutes the widget's own current-item changes
 * meanwhile. Nodes are held as plain pointers in the selection, hover, anchor and right-click
 * fields, so deleteNode clears those before it frees a node.
 */
#include "controls/kit/tree/TExTreeView.h"

#include "controls/kit/GuardedCall.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolTip>
#include <utility>

// Expects a plain state from 0 to 3, so callers pass GetCheckState() and not the raw state index;
// 4 to 6 would come back unchanged. Repeated clicks from unchecked run 1, 3, 1 in cmFullAutoGray
// and cmNoGray, but 1, 2, 3, 1 in cmHalfAutoGray and cmManualGray.
int ToggledCheckState(TCheckMode mode, int state)
{
    switch (state) {
    case 1:
        return mode == TCheckMode::cmFullAutoGray || mode == TCheckMode::cmNoGray ? 3 : 2;
    case 2:
        return mode == TCheckMode::cmNoGray ? 2 : 3;
    case 3:
        return 1;
    default:
        return state;
    }
}

TExCustomTreeView::TExCustomTreeView(QWidget* parent)
    : QTreeWidget(parent)
    , m_items(new TExTreeNodes(*this))
{
    setColumnCount(1);
    setHeaderHidden(true);
    resize(121, 97);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    installDelegate();
    // Starting a running timer begins its wait again, so several quick changes end in one
    // OnChange.
    m_changeTimer.setSingleShot(true);
    connect(&m_changeTimer, &QTimer::timeout, this, [this] { fireChange(); });
    // Code that moves the current item for its own purposes sets m_syncingSelection around the
    // move; otherwise the move would replace m_selection and raise OnChange.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
        if (!m_syncingSelection)
            currentChanged(nodeOf(current));
    });
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { onExpanded(item); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { onCollapsed(item); });
    rebuildStateImages();
}

TExCustomTreeView::~TExCustomTreeView()
{
    m_changeTimer.stop();
    // The base destructor removes the items after this class's members are gone. A signal sent at
    // that point would run the constructor's lambdas on dead members.
    disconnect(this, nullptr, this, nullptr);
    // Nodes go without events once the view is being destroyed.
    OnDeletion = nullptr;
    OnChange = nullptr;
}

TExTreeNode* TExCustomTreeView::nodeOf(const QModelIndex& index) const
{
    // The cast relies on each item in the tree being a TExTreeNode. An invalid index gives null.
    return static_cast<TExTreeNode*>(itemFromIndex(index));
}

TExTreeNode* TExCustomTreeView::GetNodeAt(const QPoint& viewportPos) const
{
    return nodeOf(itemAt(viewportPos));
}

TExTreeNode* TExCustomTreeView::GetSelected() const
{
    // Set by a right press and cleared at the end of contextMenuEvent; in between it hides the
    // real selection from callers.
    if (m_rightClickNode)
        return m_rightClickNode;
    return m_selection.value(0);
}

void TExCustomTreeView::SetSelected(TExTreeNode* node)
{
    // Clearing bypasses OnChanging, and with the signal muted currentChanged does not run, so
    // m_selection has to be emptied by hand.
    if (!node) {
        m_syncingSelection = true;
        setCurrentItem(nullptr);
        clearSelection();
        m_syncingSelection = false;
        m_selection.clear();
        applySelection();
        return;
    }
    if (!askChanging(node))
        return;
    if (m_multiSelect) {
        m_selection = { node };
        applySelection();
    } else {
        // The rest happens through the signal: currentItemChanged leads to currentChanged, which
        // fills m_selection and raises or schedules OnChange.
        setCurrentItem(node);
    }
}

bool TExCustomTreeView::askChanging(TExTreeNode* node)
{
    // Choosing the node that is selected already is no change, so the handler is not asked.
    // Otherwise the answer starts as true, and a handler that leaves it alone agrees.
    if (!OnChanging || node == GetSelected())
        return true;
    bool allow = true;
    OnChanging(this, node, allow);
    return allow;
}

void TExCustomTreeView::currentChanged(TExTreeNode* node)
{
    // Read before the list is cleared, because the automatic collapse below needs the node being
    // left.
    TExTreeNode* previous = m_selection.value(0);
    m_selection.clear();
    if (node)
        m_selection << node;
    if (m_multiSelect)
        applySelection();
    if (m_autoExpand && node) {
        node->setExpanded(true);
        // A node being left stays open when it is an ancestor of the new one, since collapsing it
        // would hide the new selection. Going from A to its child keeps A open; going from A to
        // its sibling B closes A.
        if (previous && previous != node && !node->HasAsParent(previous))
            previous->setExpanded(false);
    }
    // With a delay of 200 ms, changes at 0 and 150 ms give one event at 350 ms.
    if (m_changeDelay > 0)
        m_changeTimer.start(m_changeDelay);
    else
        fireChange();
}

void TExCustomTreeView::fireChange()
{
    // The selection is read when the event fires, so a delayed OnChange reports the node selected
    // by then, not the one that started the timer.
    if (OnChange)
        OnChange(this, GetSelected());
}

// ---------------------------------------------------------------------------
// Check boxes

QRect TExCustomTreeView::CheckBoxRect(const TExTreeNode* node) const
{
    if (!m_showCheckBox || !node || node->StateIndex() == 0)
        return {};
    const QRect item = visualItemRect(node);
    // A node below a collapsed parent has no place in the viewport and therefore no box.
    if (!item.isValid())
        return {};
    const int size = checkBoxSize();
    // The box is centred in the row. With an 11-pixel box in a row of height 18 at top 40, the
    // offset is 7 / 2 = 3, so the box starts at 43.
    return QRect(item.left() + 2, item.top() + (item.height() - size) / 2, size, size);
}

bool TExCustomTreeView::hitsCheckBox(const QPoint& viewportPos, TExTreeNode** node) const
{
    // An empty rectangle contains no point, so nodes without a box need no test of their own. The
    // output is written on a hit alone; callers start it as null.
    TExTreeNode* hit = GetNodeAt(viewportPos);
    if (!hit || !CheckBoxRect(hit).contains(viewportPos))
        return false;
    *node = hit;
    return true;
}

void TExCustomTreeView::ClickCheckBox(TExTreeNode* node)
{
    const int state = node ? node->GetCheckState() : 0;
    if (state == 0)
        return;
    // Read before the new state is stored, because SetCheckState writes a plain state and the
    // hover picture is lost. A hovered unchecked box (4) reads as 1, toggles to 3 in
    // cmFullAutoGray and ends as 6.
    const bool hover = node->Hover();
    const int toggled = ToggledCheckState(m_checkMode, state);
    node->SetCheckState(toggled);
    if (m_isRecurCheck) {
        carryDown(node, toggled);
        carryUp(node);
    }
    if (hover && m_uiStyle == TUIStyle::usXP)
        node->SetHover(true);
}

// Overwrites the whole branch, whatever its nodes held before. A grayed state travels too: in
// cmHalfAutoGray a click on an unchecked parent turns it and its descendants to 2.
void TExCustomTreeView::carryDown(TExTreeNode* node, int state)
{
    for (TExTreeNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        child->SetCheckState(state);
        carryDown(child, state);
    }
}

void TExCustomTreeView::carryUp(TExTreeNode* node)
{
    // In the manual gray mode the user sets the ancestors' states alone.
    if (m_checkMode == TCheckMode::cmManualGray)
        return;
    // Works from the parent up to the root, because each level is judged by the states of its
    // children and the level below must be settled first.
    for (TExTreeNode* ancestor = node->Parent(); ancestor; ancestor = ancestor->Parent()) {
        bool someMarked = false;
        bool allChecked = true;
        bool allUnchecked = true;
        for (TExTreeNode* child = ancestor->GetFirstChild(); child; child = child->GetNextSibling()) {
            const int state = child->GetCheckState();
            if (state == 2) {
                someMarked = true;
                allChecked = false;
                allUnchecked = false;
                // One grayed child decides the result, so its remaining siblings cannot change it.
                break;
            }
            if (state == 3) {
                someMarked = true;
                allUnchecked = false;
            } else if (state == 1) {
                allChecked = false;
            }
        }
        const bool hover = ancestor->Hover();
        // The three tests overlap and the later ones win. Children 3 and 1 give 2, or 3 in
        // cmNoGray; children 3 and 3 first give 2 and are then corrected to 3. A child without a
        // box (0) counts for neither side, so 3 and 0 give 3.
        if (someMarked)
            ancestor->SetCheckState(m_checkMode == TCheckMode::cmNoGray ? 3 : 2);
        if (allChecked)
            ancestor->SetCheckState(3);
        if (allUnchecked)
            ancestor->SetCheckState(1);
        if (hover)
            ancestor->SetHover(true);
    }
}

int TExCustomTreeView::CheckedLeafCount() const
{
    int count = 0;
    for (TExTreeNode* node = m_items->GetFirstNode(); node; node = node->GetNext()) {
        // GetCheckState reads a hovered checked box (6) as 3, so it is counted as well. Grayed
        // leaves are not.
        if (!node->GetHasChildren() && node->GetCheckState() == 3)
            ++count;
    }
    return count;
}

void TExCustomTreeView::UncheckAll()
{
    // Nothing has to be carried up or down, as all nodes end in the same state.
    for (TExTreeNode* node = m_items->GetFirstNode(); node; node = node->GetNext())
        node->SetCheckState(1);
}

void TExCustomTreeView::setHoverNode(TExTreeNode* node)
{
    // Mouse moves call this constantly; staying on the same box must not touch the nodes again.
    if (node == m_hoverNode)
        return;
    if (m_hoverNode)
        m_hoverNode->SetHover(false);
    m_hoverNode = node;
    if (m_hoverNode)
        m_hoverNode->SetHover(true);
}

// ---------------------------------------------------------------------------
// Mouse

void TExCustomTreeView::mousePressEvent(QMouseEvent* event)
{
    // Reset at each press, so that a release that never arrived cannot affect the next click.
    m_consumeRelease = false;
    m_pressToggledBox = false;
    m_releaseEndsDoubleClick = false;
    const QPoint pos = event->position().toPoint();
    TExTreeNode* node = nullptr;
    // A press on a check box toggles it and does nothing else.
    if (event->button() == Qt::LeftButton && hitsCheckBox(pos, &node)) {
        runGuarded([&] { ClickCheckBox(node); });
        if (m_uiStyle == TUIStyle::usXP) {
            // Emptying the field first gets past the early return in setHoverNode, so the hover
            // picture is set again even on a node that was hovered before the click.
            m_hoverNode = nullptr;
            setHoverNode(node);
        }
        m_consumeRelease = true;
        m_pressToggledBox = true;
        event->accept();
        return;
    }
    node = GetNodeAt(pos);
    if (event->button() == Qt::RightButton) {
        // A right press selects nothing; with RightClickSelect the node under
        // it stands for the selection while the press is handled.
        if (m_rightClickSelect)
            m_rightClickNode = node;
        event->accept();
        return;
    }
    // A row is also found for points in its indentation. The x test leaves those, such as the
    // expand button, to the base class without asking OnChanging.
    const bool onItem = node && pos.x() >= visualItemRect(node).left();
    // An automatic drag starts once the pointer moves with the button down.
    if (onItem && event->button() == Qt::LeftButton && m_dragMode == TDragMode::dmAutomatic && !m_drag.active) {
        // This arms the drag without starting it; mouseMoveEvent measures the distance from the
        // global press position stored next.
        BeginDrag(false);
        m_drag.pressPos = event->globalPosition().toPoint();
        m_drag.lastPos = m_drag.pressPos;
    }
    if (onItem && event->button() == Qt::LeftButton) {
        bool allowed = true;
        // Asked before the base class sees the press, since that would already move the current
        // item. After a refusal the release is swallowed too, so the base class gets neither half
        // of the click.
        runGuarded([&] { allowed = askChanging(node); });
        if (!allowed) {
            m_consumeRelease = true;
            event->accept();
            return;
        }
        if (m_multiSelect) {
            // The base class still handles the press, but its current-item change must not cut
            // m_selection down to one node before clickSelect has applied the modifier keys.
            m_syncingSelection = true;
            QTreeWidget::mousePressEvent(event);
            m_syncingSelection = false;
            clickSelect(node, event->modifiers());
            return;
        }
    }
    QTreeWidget::mousePressEvent(event);
}

void TExCustomTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && (m_drag.active || m_drag.pending)) {
        // Read before EndDrag ends the drag. A drag that was still waiting for movement did not
        // happen, so its release goes on as an ordinary click.
        const bool dragged = m_drag.active;
        m_drag.lastPos = event->globalPosition().toPoint();
        EndDrag(true);
        if (dragged) {
            event->accept();
            return;
        }
    }
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    if (m_consumeRelease) {
        m_consumeRelease = false;
        event->accept();
    } else {
        m_syncingSelection = m_multiSelect;
        QTreeWidget::mouseReleaseEvent(event);
        m_syncingSelection = false;
    }
    // A press that toggled a check box was the box's alone, and the release
    // that ends a double click ends no new click (the first release of the
    // double click was the click): neither is a click on the node, whose
    // owner would act on its selection again.
    const bool toggledBox = std::exchange(m_pressToggledBox, false);
    const bool endsDoubleClick = std::exchange(m_releaseEndsDoubleClick, false);
    // A release swallowed because OnChanging refused still counts as a click here, and so does one
    // on empty space.
    if (event->button() == Qt::LeftButton && OnClick && !toggledBox && !endsDoubleClick)
        runGuarded([&] { OnClick(this); });
}

void TExCustomTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    TExTreeNode* node = nullptr;
    // Qt sends a double click in place of the second press, so mousePressEvent does not see it.
    // Toggling here makes two quick clicks count as two: 1 to 3 and back to 1 in cmFullAutoGray.
    if (event->button() == Qt::LeftButton && hitsCheckBox(event->position().toPoint(), &node)) {
        runGuarded([&] { ClickCheckBox(node); });
        m_consumeRelease = true;
        m_pressToggledBox = true;
        event->accept();
        return;
    }
    // Set before OnDblClick runs, because the release can arrive while a handler runs an event
    // loop of its own.
    m_releaseEndsDoubleClick = event->button() == Qt::LeftButton;
    QTreeWidget::mouseDoubleClickEvent(event);
    if (OnDblClick)
        runGuarded([&] { OnDblClick(this); });
}

void TExCustomTreeView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_drag.pending && (event->buttons() & Qt::LeftButton)) {
        const QPoint global = event->globalPosition().toPoint();
        // The distance is the sum of both axes: with a start distance of 10, a move of 6 across
        // and 4 down begins the drag.
        if (!m_drag.active && (global - m_drag.pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            const QPoint pressPos = m_drag.pressPos;
            BeginDrag(true);
            m_drag.pressPos = pressPos;
        }
        if (m_drag.active) {
            dragMoved(global);
            event->accept();
            return;
        }
    }
    if (m_uiStyle == TUIStyle::usXP) {
        TExTreeNode* node = nullptr;
        // Away from a box this passes null, which takes the hover picture off the previous node.
        setHoverNode(hitsCheckBox(event->position().toPoint(), &node) ? node : nullptr);
    }
    QTreeWidget::mouseMoveEvent(event);
}

void TExCustomTreeView::leaveEvent(QEvent* event)
{
    // No move event follows once the pointer has left, so the picture would otherwise stay.
    setHoverNode(nullptr);
    QTreeWidget::leaveEvent(event);
}

void TExCustomTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    // The handler may show a menu of its own, or keep the popup menu away.
    bool handled = false;
    if (OnContextPopup)
        runGuarded([&] { OnContextPopup(this, event->pos(), handled); });
    if (!handled && m_popupMenu)
        m_popupMenu->popup(event->globalPos());
    else if (!handled)
        QTreeWidget::contextMenuEvent(event);
    event->accept();
    // Up to here the handlers get the right-clicked node from GetSelected(); from now on it gives
    // the ordinary selection again.
    m_rightClickNode = nullptr;
}

bool TExCustomTreeView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // A node whose text does not fit shows it whole.
        const auto* help = static_cast<QHelpEvent*>(event);
        TExTreeNode* node = GetNodeAt(help->pos());
        if (m_toolTips && node) {
            const QRect rect = visualItemRect(node);
            const int textWidth = fontMetrics().horizontalAdvance(node->Text());
            // An estimate of the room the row needs. With left 40, text 100 and an 11-pixel box
            // the sum is 175, so a viewport 160 wide shows the tip.
            if (rect.left() + textWidth + checkBoxSize() + 24 > viewport()->width()) {
                QToolTip::showText(help->globalPos(), node->Text(), this, rect);
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QTreeWidget::viewportEvent(event);
}

QModelIndex TExCustomTreeView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex next = QTreeWidget::moveCursor(cursorAction, modifiers);
    TExTreeNode* node = nodeOf(next);
    bool allowed = true;
    if (node)
        runGuarded([&] { allowed = askChanging(node); });
    // Keyboard moves pass through here, so OnChanging can refuse them too. Returning the current
    // index keeps the cursor where it is.
    return allowed ? next : currentIndex();
}

bool TExCustomTreeView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Also stops an edit started by code, which the edit triggers set in SetReadOnly do not
    // prevent.
    if (m_readOnly)
        return false;
    // The base view also calls this with NoEditTriggers to hand mouse events to the delegate. No
    // edit begins then, so OnEditing is not asked.
    if (OnEditing && trigger != QAbstractItemView::NoEditTriggers) {
        bool allow = true;
        if (TExTreeNode* node = nodeOf(index))
            OnEditing(this, node, allow);
        if (!allow)
            return false;
    }
    return QTreeWidget::edit(index, trigger, event);
}

void TExCustomTreeView::onExpanded(QTreeWidgetItem* item)
{
    if (m_undoingExpand)
        return;
    TExTreeNode* node = nodeOf(item);
    if (OnExpanding) {
        bool allow = true;
        OnExpanding(this, node, allow);
        if (!allow) {
            // The signal comes after the node has opened, so a refusal has to close it again. The
            // flag keeps that from raising OnCollapsing and OnCollapsed.
            m_undoingExpand = true;
            item->setExpanded(false);
            m_undoingExpand = false;
            return;
        }
    }
    if (OnExpanded)
        OnExpanded(this, node);
}

void TExCustomTreeView::onCollapsed(QTreeWidgetItem* item)
{
    if (m_undoingExpand)
        return;
    TExTreeNode* node = nodeOf(item);
    if (OnCollapsing) {
        bool allow = true;
        OnCollapsing(this, node, allow);
        if (!allow) {
            // The mirror case: reopening the node must not raise OnExpanding and OnExpanded.
            m_undoingExpand = true;
            item->setExpanded(true);
            m_undoingExpand = false;
            return;
        }
    }
    if (OnCollapsed)
        OnCollapsed(this, node);
}

// ---------------------------------------------------------------------------
// Nodes

void TExCustomTreeView::nodeAdded(TExTreeNode* node)
{
    // Sorting comes before OnAddition, so the handler finds the node in its final place. Text and
    // data must be set by then, since the comparison reads them.
    if (m_sortType == TSortType::stText || m_sortType == TSortType::stBoth || m_sortType == TSortType::stData)
        sortChildrenOf(node->Parent(), false);
    if (OnAddition)
        OnAddition(this, node);
}

void TExCustomTreeView::deleteNode(TExTreeNode* node)
{
    const auto inside = [node](const TExTreeNode* n) { return n == node || (n && n->HasAsParent(node)); };
    bool selectionGoes = false;
    for (TExTreeNode* selected : std::as_const(m_selection))
        selectionGoes = selectionGoes || inside(selected);
    // Looked up while the tree is still whole. A candidate inside the doomed branch is dropped
    // below.
    TExTreeNode* next = m_multiSelect && selectionGoes ? FindNextToSelect() : nullptr;
    if (next && inside(next))
        next = nullptr;

    // Deepest first, every node of the branch is marked and announced.
    QList<TExTreeNode*> branch;
    // In depth-first order a branch is one unbroken run, so the walk stops at the first node
    // outside it. For A with children A1 (holding A1a) and A2 the list is A, A1, A1a, A2, and the
    // events go A2, A1a, A1, A.
    for (TExTreeNode* n = node; n && (n == node || n->HasAsParent(node)); n = n->GetNext())
        branch << n;
    for (auto it = branch.rbegin(); it != branch.rend(); ++it) {
        (*it)->m_deleting = true;
        if (OnDeletion)
            OnDeletion(this, *it);
    }
    // Done after the OnDeletion handlers, which may still ask for the selection, and before the
    // delete. With single selection the delete can run currentChanged, which would otherwise use
    // the dead node as the previous one.
    m_selection.removeIf(inside);
    if (inside(m_hoverNode))
        m_hoverNode = nullptr;
    if (inside(m_anchor))
        m_anchor = nullptr;
    if (inside(m_rightClickNode))
        m_rightClickNode = nullptr;

    if (m_multiSelect)
        m_syncingSelection = true;
    delete node;
    m_syncingSelection = false;
    // The widget's own change was muted, so the replacement is set here. OnChange fires at once,
    // without ChangeDelay, and only if a selected node went.
    if (m_multiSelect && selectionGoes) {
        if (m_selection.isEmpty() && next)
            m_selection << next;
        applySelection();
        fireChange();
    }
}

int TExCustomTreeView::compareNodes(TExTreeNode* a, TExTreeNode* b)
{
    // A handler replaces the built-in rules entirely; if it leaves the result at 0, the nodes
    // count as equal.
    if (OnCompare) {
        int compare = 0;
        OnCompare(this, a, b, compare);
        return compare;
    }
    if (m_sortType == TSortType::stData || m_sortType == TSortType::stBoth) {
        const QPartialOrdering order = QVariant::compare(a->Data(), b->Data());
        if (order == QPartialOrdering::Less)
            return -1;
        if (order == QPartialOrdering::Greater)
            return 1;
        if (m_sortType == TSortType::stData)
            return 0;
    }
    // Reached for text sorting, for AlphaSort with stNone, and in stBoth when the data is equal or
    // cannot be ordered: data 5 with "b" and data 5 with "a" are decided by text.
    return QString::localeAwareCompare(a->Text(), b->Text());
}

void TExCustomTreeView::sortChildrenOf(TExTreeNode* parent, bool recursive)
{
    // Keep the expanded state of the branch across taking and re-adding.
    QList<TExTreeNode*> children;
    QList<TExTreeNode*> expanded;
    const auto noteExpanded = [&](TExTreeNode* root) {
        // Covers all depths, because taking a child out of the widget loses the expanded state of
        // its whole branch.
        for (TExTreeNode* n = root; n && (n == root || n->HasAsParent(root)); n = n->GetNext()) {
            if (n->isExpanded())
                expanded << n;
        }
    };
    const int count = parent ? parent->childCount() : topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        auto* child = static_cast<TExTreeNode*>(parent ? parent->child(i) : topLevelItem(i));
        children << child;
        noteExpanded(child);
    }
    QList<TExTreeNode*> sorted = children;
    // Equal nodes keep their order. An OnCompare handler must rank nodes consistently, or the sort
    // has undefined behaviour.
    std::stable_sort(
        sorted.begin(), sorted.end(), [this](TExTreeNode* a, TExTreeNode* b) { return compareNodes(a, b) < 0; });
    // Nodes already in order are not taken out, so the widget is left untouched.
    if (sorted != children) {
        m_syncingSelection = true;
        TExTreeNode* current = nodeOf(currentItem());
        if (parent)
            parent->takeChildren();
        else
            while (topLevelItemCount() > 0)
                takeTopLevelItem(0);
        for (TExTreeNode* child : std::as_const(sorted)) {
            if (parent)
                parent->addChild(child);
            else
                addTopLevelItem(child);
        }
        for (TExTreeNode* n : std::as_const(expanded))
            n->setExpanded(true);
        // Taking the nodes out may have moved the current item. It is put back while the signal is
        // muted, so m_selection stays as it was and no OnChange results.
        if (current)
            setCurrentItem(current);
        m_syncingSelection = false;
        applySelection();
        // The cache pairs a node with its depth-first index, which the new order has changed.
        m_items->invalidateCache();
    }
    // Children are sorted even when this level was in order already.
    if (recursive) {
        for (TExTreeNode* child : std::as_const(sorted))
            sortChildrenOf(child, true);
    }
}

void TExCustomTreeView::AlphaSort(bool recursive)
{
    sortChildrenOf(nullptr, recursive);
}

void TExCustomTreeView::FullExpand()
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        nodeOf(topLevelItem(i))->Expand(true);
}

void TExCustomTreeView::FullCollapse()
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        nodeOf(topLevelItem(i))->Collapse(true);
}

// ---------------------------------------------------------------------------
// Properties

void TExCustomTreeView::SetShowCheckBox(bool value)
{
    m_showCheckBox = value;
    // The flag changes no node. Clicks miss the hidden boxes because CheckBoxRect turns empty.
    viewport()->update();
}

void TExCustomTreeView::SetUIStyle(TUIStyle value)
{
    m_uiStyle = value;
    // Moves outside the XP look do not update the hover node, so one left over would keep its
    // hover picture.
    if (value != TUIStyle::usXP)
        setHoverNode(nullptr);
    rebuildStateImages();
    viewport()->update();
}

void TExCustomTreeView::SetFullExpandNodes(bool value)
{
    m_fullExpandNodes = value;
    if (value)
        FullExpand();
    else
        FullCollapse();
}

void TExCustomTreeView::SetHideSelection(bool value)
{
    m_hideSelection = value;
    viewport()->update();
}

void TExCustomTreeView::SetHotTrack(bool value)
{
    m_hotTrack = value;
    viewport()->update();
}

void TExCustomTreeView::SetMultiSelect(bool value)
{
    if (value == m_multiSelect)
        return;
    m_multiSelect = value;
    // The widget's own selection is switched off for multi-selection, where m_selection holds the
    // selected nodes.
    setSelectionMode(value ? QAbstractItemView::NoSelection : QAbstractItemView::SingleSelection);
    validateSelection();
    applySelection();
}

void TExCustomTreeView::SetReadOnly(bool value)
{
    m_readOnly = value;
    setEditTriggers(value ? QAbstractItemView::NoEditTriggers
                          : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
}

void TExCustomTreeView::SetShowButtons(bool value)
{
    m_showButtons = value;
    viewport()->update();
}

void TExCustomTreeView::SetShowLines(bool value)
{
    m_showLines = value;
    viewport()->update();
}

void TExCustomTreeView::SetSortType(TSortType value)
{
    m_sortType = value;
    // Going back to stNone leaves the nodes in their present order.
    if (value != TSortType::stNone)
        AlphaSort(true);
}

void TExCustomTreeView::SetImages(const QList<QPixmap>& images)
{
    m_images = images;
    viewport()->update();
}

QIcon TExCustomTreeView::iconOf(TExTreeNode* node)
{
    if (m_images.isEmpty())
        return {};
    // The handlers may set the node's image indexes, so these are read afterwards. Without images
    // the handlers are not called.
    if (OnGetImageIndex)
        OnGetImageIndex(this, node);
    if (OnGetSelectedIndex)
        OnGetSelectedIndex(this, node);
    QIcon icon;
    const int image = node->ImageIndex();
    const int selected = node->SelectedIndex();
    if (image >= 0 && image < m_images.size())
        icon.addPixmap(m_images[image], QIcon::Normal);
    // With no valid selected index, QIcon derives the selected look from the normal picture.
    if (selected >= 0 && selected < m_images.size())
        icon.addPixmap(m_images[selected], QIcon::Selected);
    return icon;
}
