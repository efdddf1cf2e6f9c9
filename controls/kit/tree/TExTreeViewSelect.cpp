// Multi-selection of the tree view: the primary node first, ranges with
// Shift, toggling with Ctrl, and the rules that keep the selection valid.
#include "controls/kit/tree/TExTreeView.h"

// Keeps the selected nodes in m_selection, an ordered list whose first entry is the primary node,
// and copies it to the widget. Changes are made to the list first; where nodes come in,
// validateSelection can then drop those the mode does not allow, and applySelection hands the
// result to Qt. Clicks go through clickSelect, which measures Shift ranges from m_anchor.
// Subselect raises no change event, nor does ClearSelection when it keeps the primary node. An
// index outside the list raises ETreeViewError here.
TExTreeNode* TExCustomTreeView::Selection(int index) const
{
    if (index < 0 || index >= m_selection.size())
        throw ETreeViewError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_selection[index];
}

void TExCustomTreeView::Select(TExTreeNode* node, Qt::KeyboardModifiers shift)
{
    if (!node)
        return;
    if (!m_multiSelect) {
        SetSelected(node);
        return;
    }
    clickSelect(node, shift);
}

void TExCustomTreeView::Select(const QList<TExTreeNode*>& nodes)
{
    m_selection.clear();
    // Null entries and repeats are dropped, and the first node left leads the list as primary.
    // Outside multi-selection, validation then keeps that one alone.
    for (TExTreeNode* node : nodes) {
        if (node && !m_selection.contains(node))
            m_selection << node;
    }
    validateSelection();
    applySelection();
    fireChange();
}

void TExCustomTreeView::Deselect(TExTreeNode* node)
{
    // A node that is not selected causes neither a redraw nor an event. If the primary node goes,
    // the next in the list takes its place.
    if (!m_selection.removeOne(node))
        return;
    applySelection();
    fireChange();
}

void TExCustomTreeView::Subselect(TExTreeNode* node, bool validate)
{
    if (!m_multiSelect)
        throw ETreeViewError(QStringLiteral("Multiselect mode must be on for this feature"));
    if (!node || m_selection.contains(node))
        return;
    // Added at the end, so an existing primary node keeps its place.
    m_selection << node;
    if (validate)
        validateSelection();
    applySelection();
}

void TExCustomTreeView::ClearSelection(bool keepPrimary)
{
    // value(0) gives null for an empty list, where first() would not be allowed.
    TExTreeNode* primary = m_selection.value(0);
    m_selection.clear();
    if (keepPrimary && primary)
        m_selection << primary;
    applySelection();
    if (!keepPrimary)
        fireChange();
}

bool TExCustomTreeView::isBelowSelected(const TExTreeNode* node) const
{
    for (const TExTreeNode* p = node->Parent(); p; p = p->Parent()) {
        if (m_selection.contains(const_cast<TExTreeNode*>(p)))
            return true;
    }
    return false;
}

// Looks for a node that is neither selected nor below a selected one: later siblings first, then
// earlier ones, then the same at each level up. With A, B, C as siblings, B primary and C also
// selected, the answer is A. Null means there is no primary node or nothing suitable.
TExTreeNode* TExCustomTreeView::FindNextToSelect() const
{
    TExTreeNode* primary = m_selection.value(0);
    if (!primary)
        return nullptr;
    const auto free = [this](TExTreeNode* n) { return !m_selection.contains(n) && !isBelowSelected(n); };
    for (TExTreeNode* node = primary; node; node = node->Parent()) {
        for (TExTreeNode* s = node->GetNextSibling(); s; s = s->GetNextSibling()) {
            if (free(s))
                return s;
        }
        for (TExTreeNode* s = node->GetPrevSibling(); s; s = s->GetPrevSibling()) {
            if (free(s))
                return s;
        }
    }
    // An ancestor itself is the last resort, after the siblings at every level; the nearest
    // unselected one wins.
    for (TExTreeNode* p = primary->Parent(); p; p = p->Parent()) {
        if (!m_selection.contains(p))
            return p;
    }
    return nullptr;
}

void TExCustomTreeView::clickSelect(TExTreeNode* node, Qt::KeyboardModifiers modifiers)
{
    TExTreeNode* primaryBefore = m_selection.value(0);
    // A modifier counts only if the selection style allows it; otherwise the click is treated as a
    // plain one.
    const bool shift = (modifiers & Qt::ShiftModifier) && (m_multiSelectStyle & msShiftSelect);
    const bool ctrl = (modifiers & Qt::ControlModifier) && (m_multiSelectStyle & msControlSelect);
    if (shift) {
        // The anchor survives further Shift clicks, so each new range turns about the same node
        // until a click without Shift clears it.
        if (!m_anchor)
            m_anchor = primaryBefore ? primaryBefore : nodeOf(currentItem());
        if (!m_anchor)
            m_anchor = node;
        selectRange(m_anchor, node, ctrl);
    } else {
        m_anchor = nullptr;
        if (ctrl) {
            if (m_selection.contains(node))
                m_selection.removeOne(node);
            else
                m_selection.prepend(node);
        } else if (m_selection.contains(node) && node != primaryBefore) {
            // A plain click on a selected node that is not primary moves it to the front and keeps
            // the others selected.
            m_selection.removeOne(node);
            m_selection.prepend(node);
        } else {
            m_selection = { node };
        }
    }
    validateSelection();
    applySelection();
    // Ctrl and Shift can change the list behind an unchanged primary node, so they report a change
    // regardless.
    if (m_selection.value(0) != primaryBefore || ctrl || shift)
        fireChange();
}

void TExCustomTreeView::selectRange(TExTreeNode* from, TExTreeNode* to, bool join)
{
    const bool visibleOnly = m_multiSelectStyle & msVisibleOnly;
    const auto walk = [&](bool forward) {
        QList<TExTreeNode*> range;
        for (TExTreeNode* n = from; n; n = forward ? n->GetNext() : n->GetPrev()) {
            if (!visibleOnly || n->IsVisible())
                range << n;
            if (n == to)
                return range;
        }
        return QList<TExTreeNode*>();
    };
    // An empty result means the forward walk did not give a range, as when the clicked node lies
    // above the anchor, so the walk is repeated backwards.
    QList<TExTreeNode*> range = walk(true);
    if (range.isEmpty())
        range = walk(false);
    if (!join)
        m_selection.clear();
    for (TExTreeNode* n : std::as_const(range)) {
        if (!m_selection.contains(n))
            m_selection << n;
    }
    // The clicked node becomes the primary one.
    m_selection.removeOne(to);
    // A range from A to C is collected as A, B, C and ends up as C, A, B.
    m_selection.prepend(to);
}

void TExCustomTreeView::validateSelection()
{
    // Nodes being deleted go first, so that none of them can be taken as the primary node the
    // rules below compare with.
    m_selection.removeIf([](TExTreeNode* n) { return n->Deleting(); });
    if (m_selection.isEmpty())
        return;
    if (!m_multiSelect) {
        m_selection = { m_selection.first() };
        return;
    }
    TExTreeNode* primary = m_selection.first();
    // The primary node is exempt from the visibility rule, so the list cannot become empty here.
    if (m_multiSelectStyle & msVisibleOnly)
        m_selection.removeIf([primary](TExTreeNode* n) { return n != primary && !n->IsVisible(); });
    if (m_multiSelectStyle & msSiblingOnly)
        m_selection.removeIf([primary](TExTreeNode* n) { return n->Parent() != primary->Parent(); });
}

void TExCustomTreeView::applySelection()
{
    // Stays set while the widget's selection is rewritten, so code that reacts to those changes
    // can tell them apart.
    m_syncingSelection = true;
    if (m_multiSelect) {
        selectionModel()->clearSelection();
        for (TExTreeNode* node : std::as_const(m_selection))
            node->setSelected(true);
        // NoUpdate moves the current item without disturbing the selection just built.
        if (TExTreeNode* primary = m_selection.value(0))
            setCurrentItem(primary, 0, QItemSelectionModel::NoUpdate);
    } else if (TExTreeNode* primary = m_selection.value(0)) {
        setCurrentItem(primary);
    }
    m_syncingSelection = false;
    viewport()->update();
}
