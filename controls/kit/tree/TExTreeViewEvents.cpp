// The tree view's custom drawing of the whole control, drag and drop with
// docking, and the class of the nodes it makes.
#include "controls/kit/GuardedCall.h"
#include "controls/kit/tree/TExTreeView.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>

// Gives handlers a say in creating nodes, in drawing the whole control and in dragging between
// trees. Without draw handlers a paint goes straight to QTreeWidget; otherwise the control stages
// run before and after the default drawing, and m_canvas points at the live painter just while
// they run. A drag lives in m_drag: BeginDrag fills it, dragMoved updates position and target, and
// EndDrag copies it, resets it and reports the result. OnDragOver and OnDragDrop are called on the
// target tree, the start and end events on the dragged one.
TExTreeNode* TExCustomTreeView::CreateNode()
{
    TExTreeNodeClass nodeClass = [] { return new TExTreeNode; };
    if (OnCreateNodeClass)
        OnCreateNodeClass(this, nodeClass);
    // An empty factory and one that returns null both end in a plain TExTreeNode, so the caller
    // gets a node either way.
    TExTreeNode* node = nodeClass ? nodeClass() : nullptr;
    return node ? node : new TExTreeNode;
}

// One handler of the four is enough, so an item handler alone also sends paintEvent through its
// staged path. The item delegate asks the same question before it calls CustomDrawItem.
bool TExCustomTreeView::IsCustomDrawn() const
{
    return OnCustomDraw || OnCustomDrawItem || OnAdvancedCustomDraw || OnAdvancedCustomDrawItem;
}

bool TExCustomTreeView::CustomDraw(const QRect& rect, TCustomDrawStage stage)
{
    bool defaultDraw = true;
    runGuarded([&] {
        // The plain handler takes part in the pre-paint stage alone. The advanced one runs in both
        // stages and after the plain one, so it has the last word.
        if (stage == TCustomDrawStage::cdPrePaint && OnCustomDraw)
            OnCustomDraw(this, rect, defaultDraw);
        if (OnAdvancedCustomDraw)
            OnAdvancedCustomDraw(this, rect, stage, defaultDraw);
    });
    return defaultDraw;
}

bool TExCustomTreeView::CustomDrawItem(TExTreeNode* node, int state, TCustomDrawStage stage, bool& paintImages)
{
    bool defaultDraw = true;
    runGuarded([&] {
        if (stage == TCustomDrawStage::cdPrePaint && OnCustomDrawItem)
            OnCustomDrawItem(this, node, state, defaultDraw);
        if (OnAdvancedCustomDrawItem)
            OnAdvancedCustomDrawItem(this, node, state, stage, paintImages, defaultDraw);
    });
    return defaultDraw;
}

void TExCustomTreeView::paintEvent(QPaintEvent* event)
{
    if (!IsCustomDrawn()) {
        QTreeWidget::paintEvent(event);
        return;
    }
    // One painter at a time on the viewport: the handlers' before and after
    // the default drawing's.
    const QRect rect = viewport()->rect();
    bool defaultDraw = true;
    {
        QPainter painter(viewport());
        m_canvas = &painter;
        defaultDraw = CustomDraw(rect, TCustomDrawStage::cdPrePaint);
        m_canvas = nullptr;
    }
    // A refusal before painting skips the whole default drawing, items included, but the
    // post-paint stage below still runs.
    if (defaultDraw)
        QTreeWidget::paintEvent(event);
    QPainter painter(viewport());
    m_canvas = &painter;
    CustomDraw(rect, TCustomDrawStage::cdPostPaint);
    m_canvas = nullptr;
}

// ---- drag and drop ------------------------------------------------------------

void TExCustomTreeView::BeginDrag(bool immediate)
{
    // A drag under way is left alone, while one that is merely pending starts afresh with a new
    // press position.
    if (m_drag.active)
        return;
    m_drag = DragState {};
    m_drag.pending = true;
    m_drag.pressPos = QCursor::pos();
    m_drag.lastPos = m_drag.pressPos;
    // A pending drag has raised no start event; if it ends in this state, EndDrag drops it without
    // raising an end event.
    if (!immediate)
        return;
    m_drag.active = true;
    runGuarded([&] {
        if (m_dragKind == TDragKind::dkDock) {
            if (OnStartDock)
                OnStartDock(this);
        } else if (OnStartDrag) {
            OnStartDrag(this);
        }
    });
}

TExCustomTreeView* TExCustomTreeView::dropTargetAt(const QPoint& globalPos) const
{
    // widgetAt gives the innermost widget, such as a tree's viewport, so the search climbs the
    // parents until it meets a tree.
    for (QWidget* widget = QApplication::widgetAt(globalPos); widget; widget = widget->parentWidget()) {
        if (auto* tree = dynamic_cast<TExCustomTreeView*>(widget))
            return tree;
    }
    return nullptr;
}

void TExCustomTreeView::dragMoved(const QPoint& globalPos)
{
    m_drag.lastPos = globalPos;
    if (m_dragKind == TDragKind::dkDock)
        return;
    TExCustomTreeView* target = dropTargetAt(globalPos);
    m_drag.over = target;
    // A control without a handler takes nothing; with one it takes what the
    // handler leaves accepted.
    m_drag.accepted = false;
    if (target && target->OnDragOver) {
        m_drag.accepted = true;
        const QPoint at = target->viewport()->mapFromGlobal(globalPos);
        runGuarded([&] { target->OnDragOver(target, this, at.x(), at.y(), m_drag.accepted); });
    }
    setCursor(m_drag.accepted ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

void TExCustomTreeView::EndDrag(bool drop)
{
    const DragState drag = m_drag;
    // The state is reset before any handler runs, so a handler already finds the drag over and may
    // begin another.
    m_drag = DragState {};
    if (!drag.active)
        return;
    unsetCursor();
    if (m_dragKind == TDragKind::dkDock) {
        QWidget* site = drop ? QApplication::widgetAt(drag.lastPos) : nullptr;
        const QPoint at = site ? site->mapFromGlobal(drag.lastPos) : viewport()->mapFromGlobal(drag.lastPos);
        if (OnEndDock)
            runGuarded([&] { OnEndDock(this, site, at.x(), at.y()); });
        return;
    }
    // A cancelled drag and a refused one both leave target null, which is what OnEndDrag then
    // receives, with the position relative to this tree's own viewport.
    TExCustomTreeView* target = drop && drag.accepted ? drag.over : nullptr;
    const QPoint at
        = target ? target->viewport()->mapFromGlobal(drag.lastPos) : viewport()->mapFromGlobal(drag.lastPos);
    runGuarded([&] {
        if (target && target->OnDragDrop)
            target->OnDragDrop(target, this, at.x(), at.y());
    });
    if (OnEndDrag)
        runGuarded([&] { OnEndDrag(this, target, at.x(), at.y()); });
}
