/*
 * Gives tree widget items a node interface and keeps an indexed list over them. The structure
 * itself lives in QTreeWidgetItem; GetNext and GetPrev turn it into one depth-first order, on
 * which counting and lookup by index rest. TExTreeNodes adds and deletes through the owning view
 * and drops its cached position whenever it does so. For icons, sort order and selection a node
 * turns to its view, so these depend on the node being in a TExCustomTreeView.
 */
#include "controls/kit/tree/TExTreeNode.h"

#include "controls/kit/tree/TExTreeView.h"

#include <QIcon>
#include <cstdlib>

// ---------------------------------------------------------------------------
// TExTreeNode

TExTreeNode::TExTreeNode()
    : QTreeWidgetItem(kType)
{
}

// Null while the node is in no tree, or in a tree widget of another class; callers have to test
// for it.
TExCustomTreeView* TExTreeNode::TreeView() const
{
    return dynamic_cast<TExCustomTreeView*>(treeWidget());
}

int TExTreeNode::Level() const
{
    int level = 0;
    for (const QTreeWidgetItem* p = parent(); p; p = p->parent())
        ++level;
    return level;
}

// Position among the siblings, not in the whole tree; -1 for a node that has neither parent nor
// tree.
int TExTreeNode::Index() const
{
    if (parent())
        return parent()->indexOfChild(const_cast<TExTreeNode*>(this));
    if (treeWidget())
        return treeWidget()->indexOfTopLevelItem(const_cast<TExTreeNode*>(this));
    return -1;
}

TExTreeNode* TExTreeNode::Item(int index) const
{
    if (index < 0 || index >= childCount())
        throw ETreeViewError(QStringLiteral("List index out of bounds (%1)").arg(index));
    // The unchecked cast here and in the other walks requires every item in the tree to be a
    // TExTreeNode.
    return static_cast<TExTreeNode*>(child(index));
}

TExTreeNode* TExTreeNode::GetFirstChild() const
{
    return childCount() > 0 ? static_cast<TExTreeNode*>(child(0)) : nullptr;
}

TExTreeNode* TExTreeNode::GetLastChild() const
{
    return childCount() > 0 ? static_cast<TExTreeNode*>(child(childCount() - 1)) : nullptr;
}

TExTreeNode* TExTreeNode::GetNextSibling() const
{
    const int index = Index();
    // A negative index means a detached node, so below this test treeWidget() is not null. Past
    // the last sibling Qt returns null.
    if (index < 0)
        return nullptr;
    if (parent())
        return static_cast<TExTreeNode*>(parent()->child(index + 1));
    return static_cast<TExTreeNode*>(treeWidget()->topLevelItem(index + 1));
}

TExTreeNode* TExTreeNode::GetPrevSibling() const
{
    const int index = Index();
    if (index <= 0)
        return nullptr;
    if (parent())
        return static_cast<TExTreeNode*>(parent()->child(index - 1));
    return static_cast<TExTreeNode*>(treeWidget()->topLevelItem(index - 1));
}

// Goes to the first child, else to the next sibling of the nearest node upwards that has one. With
// A holding B and D, and B holding C, the order is A, B, C, D. Collapsed branches are walked too.
TExTreeNode* TExTreeNode::GetNext() const
{
    if (TExTreeNode* child = GetFirstChild())
        return child;
    for (const TExTreeNode* node = this; node; node = node->Parent()) {
        if (TExTreeNode* next = node->GetNextSibling())
            return next;
    }
    return nullptr;
}

// Exact reverse of GetNext: from D it takes B and descends to its last descendant C; from C, a
// first child, it goes up to B.
TExTreeNode* TExTreeNode::GetPrev() const
{
    TExTreeNode* node = GetPrevSibling();
    if (!node)
        return Parent();
    while (TExTreeNode* last = node->GetLastChild())
        node = last;
    return node;
}

// Looks only at whether the ancestors are expanded; a node scrolled out of sight still counts as
// visible.
bool TExTreeNode::IsVisible() const
{
    for (const QTreeWidgetItem* p = parent(); p; p = p->parent()) {
        if (!p->isExpanded())
            return false;
    }
    return true;
}

bool TExTreeNode::HasAsParent(const TExTreeNode* node) const
{
    for (const TExTreeNode* p = Parent(); p; p = p->Parent()) {
        if (p == node)
            return true;
    }
    return false;
}

void TExTreeNode::Expand(bool recursive)
{
    setExpanded(true);
    if (!recursive)
        return;
    for (int i = 0; i < childCount(); ++i)
        static_cast<TExTreeNode*>(child(i))->Expand(true);
}

// Without recursion the children keep their own expanded state, which shows again when this node
// is reopened.
void TExTreeNode::Collapse(bool recursive)
{
    if (recursive) {
        for (int i = 0; i < childCount(); ++i)
            static_cast<TExTreeNode*>(child(i))->Collapse(true);
    }
    setExpanded(false);
}

void TExTreeNode::SetImageIndex(int value)
{
    if (value == m_imageIndex)
        return;
    m_imageIndex = value;
    changed();
}

void TExTreeNode::SetSelectedIndex(int value)
{
    if (value == m_selectedIndex)
        return;
    m_selectedIndex = value;
    changed();
}

void TExTreeNode::SetCheckState(int value)
{
    // Keeps the low seven bits: 0x83 becomes 3.
    m_stateIndex = value & 0x7F;
    changed();
}

// States 1 to 3 pair with 4 to 6: hovering turns 2 into 5 and leaving turns it back. Repeating
// either call changes nothing more, and state 0 stays 0.
void TExTreeNode::SetHover(bool value)
{
    if (value && m_stateIndex >= 1 && m_stateIndex <= 3)
        m_stateIndex += 3;
    else if (!value && m_stateIndex > 3)
        m_stateIndex -= 3;
    changed();
}

bool TExTreeNode::Selected() const
{
    TExCustomTreeView* view = TreeView();
    if (!view)
        return false;
    for (int i = 0; i < view->SelectionCount(); ++i) {
        if (view->Selection(i) == this)
            return true;
    }
    return false;
}

QVariant TExTreeNode::data(int column, int role) const
{
    // The view asks for the images each time it draws, through its events
    // when they are assigned.
    if (role == Qt::DecorationRole && column == 0) {
        if (TExCustomTreeView* view = TreeView()) {
            const QIcon icon = view->iconOf(const_cast<TExTreeNode*>(this));
            return icon.isNull() ? QVariant() : QVariant::fromValue(icon);
        }
    }
    return QTreeWidgetItem::data(column, role);
}

// Sorting comes through here. The type test makes the cast valid; a node outside the view, or
// another kind of item, falls back to Qt's comparison.
bool TExTreeNode::operator<(const QTreeWidgetItem& other) const
{
    TExCustomTreeView* view = TreeView();
    if (view && other.type() == kType)
        return view->compareNodes(
                   const_cast<TExTreeNode*>(this), static_cast<TExTreeNode*>(const_cast<QTreeWidgetItem*>(&other)))
            < 0;
    return QTreeWidgetItem::operator<(other);
}

// ---------------------------------------------------------------------------
// TExTreeNodes

int TExTreeNodes::GetCount() const
{
    int count = 0;
    for (TExTreeNode* node = GetFirstNode(); node; node = node->GetNext())
        ++count;
    return count;
}

TExTreeNode* TExTreeNodes::GetFirstNode() const
{
    return static_cast<TExTreeNode*>(m_owner.topLevelItem(0));
}

// Index counts in GetNext order, from 0. With index 100 cached, asking for 98 takes two steps
// back, while 3 starts from the first node because 97 is not below 3. Past the end the result is
// null and the cache stays as it was.
TExTreeNode* TExTreeNodes::GetNodeFromIndex(int index) const
{
    if (index < 0)
        throw ETreeViewError(QStringLiteral("Invalid index"));
    TExTreeNode* node = GetFirstNode();
    int at = 0;
    // Walk from the cached node when it lies nearer.
    if (m_cacheNode && std::abs(m_cacheIndex - index) < index) {
        node = m_cacheNode;
        at = m_cacheIndex;
    }
    while (node && at < index) {
        node = node->GetNext();
        ++at;
    }
    while (node && at > index) {
        node = node->GetPrev();
        --at;
    }
    if (node) {
        m_cacheNode = node;
        m_cacheIndex = index;
    }
    return node;
}

TExTreeNode* TExTreeNodes::AddChildObject(TExTreeNode* parent, const QString& text, const QVariant& data)
{
    // Tested before CreateNode, so a refused call leaves no stray node behind.
    if (parent && parent->TreeView() != &m_owner)
        throw ETreeViewError(QStringLiteral("Unable to insert an item"));
    TExTreeNode* node = m_owner.CreateNode();
    node->SetText(text);
    node->SetData(data);
    if (parent)
        parent->addChild(node);
    else
        m_owner.addTopLevelItem(node);
    // A node added inside the tree shifts the indexes after it; the cache goes before nodeAdded so
    // that nothing there can look up by an old position.
    invalidateCache();
    m_owner.nodeAdded(node);
    return node;
}

TExTreeNode* TExTreeNodes::AddObject(TExTreeNode* sibling, const QString& text, const QVariant& data)
{
    return AddChildObject(sibling ? sibling->Parent() : nullptr, text, data);
}

void TExTreeNodes::Delete(TExTreeNode* node)
{
    if (!node)
        return;
    // The cached node may be this one or lie beneath it, so it is forgotten before the deletion.
    invalidateCache();
    m_owner.deleteNode(node);
}

void TExTreeNodes::Clear()
{
    BeginUpdate();
    // Deleting a top-level node takes its branch along. deleteNode has to remove the node at once,
    // or this loop would not end.
    while (TExTreeNode* node = GetFirstNode())
        Delete(node);
    EndUpdate();
}

// Calls nest: only the outermost pair switches painting off and on.
void TExTreeNodes::BeginUpdate()
{
    if (m_updateCount++ == 0)
        m_owner.setUpdatesEnabled(false);
}

void TExTreeNodes::EndUpdate()
{
    // A surplus call is ignored, so the count cannot fall below zero and upset the next pair.
    if (m_updateCount == 0)
        return;
    if (--m_updateCount == 0)
        m_owner.setUpdatesEnabled(true);
}
