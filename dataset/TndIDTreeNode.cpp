/*
 * Keeps the tree's listener list and implements the nodes: navigation, expanding, deleting and
 * structure edits. A node's place is held twice, as m_childIndex in its owner's m_children and as
 * m_flatIndex in the tree's pre-order list, and both must agree once an edit is done. An edit
 * changes the child lists first, reports the nodes whose links changed, moves the flat block where
 * the order differs, and finally relays itself to linked trees. The public edits run with
 * notification on; relayed ones run with it off and neither report link changes nor relay further.
 */
#include "dataset/TndIDTree.h"

#include "dataset/TndDataView.h"

#include <algorithm>

// ---- TndIDTreeListenerManager

void TndIDTreeListenerManager::AddListener(IndIDTreeListener* listener)
{
    // Null is ignored and a listener is held once, however often it is added.
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void TndIDTreeListenerManager::RemoveListener(IndIDTreeListener* listener)
{
    // During a broadcast the slot is only blanked, so the entries after it don't shift under the
    // running loop; broadcastDone removes the blanks later.
    if (m_broadcasting > 0)
        std::replace(m_listeners.begin(), m_listeners.end(), listener, static_cast<IndIDTreeListener*>(nullptr));
    else
        std::erase(m_listeners, listener);
}

int TndIDTreeListenerManager::Count() const
{
    // Slots blanked during a broadcast don't count as listeners.
    return static_cast<int>(m_listeners.size() - std::count(m_listeners.begin(), m_listeners.end(), nullptr));
}

void TndIDTreeListenerManager::broadcastDone() const
{
    // Broadcasts can nest, so blanks are erased only when the outermost one ends.
    if (--m_broadcasting == 0)
        std::erase(m_listeners, nullptr);
}

// ---- TndIDTreeNode: links

TndIDTreeNode::TndIDTreeNode(TndIDTree* tree)
    : m_tree(tree)
{
    if (tree) {
        m_expanded = tree->AutoExpand();
        m_visible = tree->AutoExpand();
    }
}

TndIDTreeNode::~TndIDTreeNode() = default;

int TndIDTreeNode::GetParentID() const
{
    // Top-level nodes have a null m_parent rather than the hidden root, so they report -1.
    return m_parent ? m_parent->m_id : -1;
}

TndIDTreeNode* TndIDTreeNode::GetNextSibling() const
{
    const std::vector<TndIDTreeNode*>* siblings = siblingList();
    if (!siblings || m_childIndex + 1 >= static_cast<int>(siblings->size()))
        return nullptr;
    return (*siblings)[static_cast<size_t>(m_childIndex) + 1];
}

TndIDTreeNode* TndIDTreeNode::GetPrevSibling() const
{
    const std::vector<TndIDTreeNode*>* siblings = siblingList();
    if (!siblings || m_childIndex <= 0)
        return nullptr;
    return (*siblings)[static_cast<size_t>(m_childIndex) - 1];
}

int TndIDTreeNode::GetNextSiblingID() const
{
    const TndIDTreeNode* next = GetNextSibling();
    return next ? next->m_id : -1;
}

TndIDTreeNode* TndIDTreeNode::GetFirstChild() const
{
    return m_children.empty() ? nullptr : m_children.front();
}

TndIDTreeNode* TndIDTreeNode::GetLastChild() const
{
    return m_children.empty() ? nullptr : m_children.back();
}

TndIDTreeNode* TndIDTreeNode::GetChild(int index) const
{
    return index >= 0 && index < GetChildCount() ? m_children[static_cast<size_t>(index)] : nullptr;
}

TndIDTreeNode* TndIDTreeNode::GetLastDescendant() const
{
    if (m_children.empty())
        return nullptr;
    TndIDTreeNode* node = m_children.back();
    while (!node->m_children.empty())
        node = node->m_children.back();
    return node;
}

int TndIDTreeNode::GetDescendantCount() const
{
    // In pre-order a subtree is one unbroken run, so the distance to its last descendant is the
    // count: a node at 4 whose last descendant is at 7 has 3. This needs current flat indexes.
    const TndIDTreeNode* last = GetLastDescendant();
    return last ? last->m_flatIndex - m_flatIndex : 0;
}

int TndIDTreeNode::GetLevel() const
{
    // Top-level nodes are level 0, since the root is not reachable through m_parent.
    int level = 0;
    for (const TndIDTreeNode* p = m_parent; p; p = p->m_parent)
        ++level;
    return level;
}

TndIDTreeNode* TndIDTreeNode::GetNext() const
{
    return m_tree->GetItem(m_flatIndex + 1);
}

// Gives the node whose m_children should list this one, with the root standing in for a null
// m_parent. A detached node gets the root too, so callers that need real membership go through
// siblingList.
TndIDTreeNode* TndIDTreeNode::container() const
{
    TndIDTreeNode* root = m_tree->Root();
    if (this == root)
        return nullptr;
    return m_parent ? m_parent : root;
}

const std::vector<TndIDTreeNode*>* TndIDTreeNode::siblingList() const
{
    const TndIDTreeNode* owner = container();
    // Confirms that the owner really holds this node at its index. A detached node has index -1
    // and gets null, as does the root, which has no owner.
    if (!owner || m_childIndex < 0 || m_childIndex >= owner->GetChildCount()
        || owner->m_children[static_cast<size_t>(m_childIndex)] != this)
        return nullptr;
    return &owner->m_children;
}

void TndIDTreeNode::renumberChildren(size_t from)
{
    for (size_t i = from; i < m_children.size(); ++i)
        m_children[i]->m_childIndex = static_cast<int>(i);
}

// Changes the child links only; the flat list is left to the caller. The position may equal the
// child count, which appends.
void TndIDTreeNode::attachChild(size_t position, TndIDTreeNode* node)
{
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(position), node);
    node->m_parent = this == m_tree->Root() ? nullptr : this;
    renumberChildren(position);
}

void TndIDTreeNode::detachChild(TndIDTreeNode* node)
{
    // The node must be a child of this one, because its index is used unchecked.
    const size_t position = static_cast<size_t>(node->m_childIndex);
    m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(position));
    renumberChildren(position);
    node->m_childIndex = -1;
    node->m_parent = nullptr;
}

bool TndIDTreeNode::holdsChild(const TndIDTreeNode* node) const
{
    return node && node->m_childIndex >= 0 && node->m_childIndex < GetChildCount()
        && m_children[static_cast<size_t>(node->m_childIndex)] == node;
}

// ---- inserting and removing children

void TndIDTreeNode::InsertChild(int nextSiblingID, TndIDTreeNode* node)
{
    if (!node)
        throw EndTree(QStringLiteral("Node is nil"));
    node->m_storedNextSiblingID = nextSiblingID;
    // Appends unless the requested sibling is another child of this node. With children 5 and 8,
    // asking for 8 gives position 1, while -1 or an id under another parent gives 2.
    size_t position = m_children.size();
    if (nextSiblingID >= 0) {
        const TndIDTreeNode* next = m_tree->FindNode(nextSiblingID);
        if (next && next != node && holdsChild(next))
            position = static_cast<size_t>(next->m_childIndex);
    }
    attachChild(position, node);
    // A child shows only if its parent is itself visible and expanded.
    node->m_visible = m_visible && m_expanded;
    if (!m_tree->IsLoading())
        m_tree->insertFlatBlock(node);
    m_tree->notifyNodeVisible(node);
}

void TndIDTreeNode::RemoveChild(TndIDTreeNode* node)
{
    m_tree->removeChild(this, node, true);
}

// ---- expanding and collapsing

void TndIDTreeNode::SetExpanded(bool expanded)
{
    TndIDTree& tree = *m_tree;
    if (expanded) {
        // A refused change still reports this row, so listeners hear of it although the state
        // stays the same.
        if (!CanExpand()) {
            tree.NotifyNodesChanged(m_flatIndex, 1);
            return;
        }
        TndIDTreeNode* highest = nullptr;
        {
            TndIDTree::VisibilityGuard quiet(tree);
            for (TndIDTreeNode* ancestor = m_parent; ancestor; ancestor = ancestor->m_parent) {
                if (!ancestor->GetExpanded()) {
                    ancestor->Expand();
                    highest = ancestor;
                }
            }
            // Set even without children, so that a child inserted later starts out visible if this
            // node is.
            m_expanded = true;
            tree.refreshDescendantVisibility(this);
        }
        if (!m_children.empty()) {
            const TndIDTreeNode* top = highest ? highest : this;
            tree.NodesVisibilityChanged(
                tree.descendantVisibility(top), top->GetFirstChild()->m_flatIndex, top->GetDescendantCount());
        }
    } else {
        if (!CanCollapse()) {
            tree.NotifyNodesChanged(m_flatIndex, 1);
            return;
        }
        if (m_children.empty())
            return;
        {
            TndIDTree::VisibilityGuard quiet(tree);
            m_expanded = false;
            tree.refreshDescendantVisibility(this);
        }
        // Collapsing hides the whole subtree, whatever the state of nodes inside it. For a node at
        // 4 with 3 descendants this reports three false values starting at 5.
        const int count = GetDescendantCount();
        tree.NodesVisibilityChanged(
            std::vector<bool>(static_cast<size_t>(count), false), GetFirstChild()->m_flatIndex, count);
    }
    tree.NotifyNodesChanged(m_flatIndex, 1);
}

bool TndIDTreeNode::Expand()
{
    // Read before the change, as the result tells whether the node was collapsed beforehand.
    const bool was = GetExpanded();
    SetExpanded(true);
    return !was;
}

bool TndIDTreeNode::Collapse()
{
    const bool was = GetExpanded();
    SetExpanded(false);
    return was;
}

bool TndIDTreeNode::Locate()
{
    m_tree->CheckViewOpen();
    return m_tree->DataView()->GotoRecord(m_record);
}

// ---- deleting

void TndIDTreeNode::Delete(bool free, bool notify)
{
    // Must stay the last statement: with free this node is gone afterwards.
    m_tree->deleteBlock(this, false, free, notify);
}

void TndIDTreeNode::DeleteChildren(bool free, bool notify)
{
    m_tree->deleteBlock(this, true, free, notify);
}

// ---- structure edits

bool TndIDTreeNode::UpLevel()
{
    return InternalUpLevel(true);
}

bool TndIDTreeNode::DownLevel()
{
    return InternalDownLevel(true);
}

bool TndIDTreeNode::UpMove()
{
    return InternalUpMove(true);
}

bool TndIDTreeNode::DownMove()
{
    return InternalDownMove(true);
}

bool TndIDTreeNode::CanUpLevel() const
{
    return m_parent != nullptr;
}

bool TndIDTreeNode::CanDownLevel() const
{
    return GetPrevSibling() != nullptr;
}

bool TndIDTreeNode::CanUpMove() const
{
    return siblingList() && m_childIndex > 0;
}

bool TndIDTreeNode::CanDownMove() const
{
    const std::vector<TndIDTreeNode*>* siblings = siblingList();
    return siblings && m_childIndex + 1 < static_cast<int>(siblings->size());
}

bool TndIDTreeNode::InternalUpLevel(bool notify)
{
    // The qualified call skips any override, so a relayed edit meets only the basic structural
    // rule and not a subclass's own conditions. The other Internal edits do the same.
    if (!(notify ? CanUpLevel() : TndIDTreeNode::CanUpLevel()) || !m_parent || !siblingList())
        return false;
    TndIDTree& tree = *m_tree;
    TndIDTreeNode* formerParent = m_parent;
    TndIDTreeNode* formerPrev = GetPrevSibling();

    // The siblings that follow become this node's last children; the flat
    // (pre-order) sequence stays as it is.
    const size_t position = static_cast<size_t>(m_childIndex);
    // With A holding X, N and Y, and N holding C, the result is A holding X, followed by its new
    // sibling N holding C and Y. The pre-order A, X, N, C, Y is the same before and after.
    std::vector<TndIDTreeNode*>& siblings = formerParent->m_children;
    std::vector<TndIDTreeNode*> following(siblings.begin() + static_cast<std::ptrdiff_t>(position) + 1, siblings.end());
    siblings.resize(position);
    m_childIndex = -1;
    const size_t firstAdopted = m_children.size();
    for (TndIDTreeNode* child : following) {
        child->m_parent = this;
        m_children.push_back(child);
    }
    // Only the adopted nodes need new indexes; earlier children keep theirs.
    renumberChildren(firstAdopted);
    TndIDTreeNode* newOwner = formerParent->container();
    newOwner->attachChild(static_cast<size_t>(formerParent->m_childIndex) + 1, this);

    {
        TndIDTree::UpdateGuard update(tree);
        if (notify) {
            if (formerPrev)
                tree.NodeChanged(formerPrev, TndNodeChangeKind::Links);
            for (TndIDTreeNode* child : m_children)
                tree.NodeChanged(child, TndNodeChangeKind::Links);
            tree.NodeChanged(formerParent, TndNodeChangeKind::Links);
            tree.NodeChanged(this, TndNodeChangeKind::Links);
        }
        // A node that had no children takes its state from the first adopted sibling, and one left
        // without children counts as collapsed.
        m_expanded = !m_children.empty() && m_children.front()->m_visible;
    }
    tree.NotifyNodesChanged(m_flatIndex, 1);
    if (notify)
        tree.relay(TndTreeRelay::UpLevel, m_id);
    return true;
}

bool TndIDTreeNode::InternalDownLevel(bool notify)
{
    if (!(notify ? CanDownLevel() : TndIDTreeNode::CanDownLevel()))
        return false;
    // Fetched before detaching, which resets the index that GetPrevSibling relies on. The null
    // check still matters because an override of CanDownLevel may allow the edit without a
    // previous sibling.
    TndIDTreeNode* newParent = GetPrevSibling();
    if (!newParent)
        return false;
    TndIDTree& tree = *m_tree;
    container()->detachChild(this);
    // Taken before attaching, since afterwards the last child would be this node itself.
    TndIDTreeNode* newPrev = newParent->GetLastChild();
    // No flat move is needed: the new parent's subtree already ended right before this node, so
    // becoming its last child keeps the pre-order. The flat indexes that SetExpanded uses are
    // therefore valid.
    newParent->attachChild(newParent->m_children.size(), this);
    newParent->SetExpanded(true);
    if (notify) {
        TndIDTree::UpdateGuard update(tree);
        tree.NodeChanged(newParent, TndNodeChangeKind::Links);
        if (newPrev)
            tree.NodeChanged(newPrev, TndNodeChangeKind::Links);
        tree.NodeChanged(this, TndNodeChangeKind::Links);
    }
    if (notify)
        tree.relay(TndTreeRelay::DownLevel, m_id);
    return true;
}

bool TndIDTreeNode::InternalUpMove(bool notify)
{
    if (!(notify ? CanUpMove() : TndIDTreeNode::CanUpMove()))
        return false;
    TndIDTreeNode* prev = GetPrevSibling();
    if (!prev)
        return false;
    TndIDTree& tree = *m_tree;
    // Both blocks are measured before the move. With the previous sibling at 3 to 4 and this node
    // at 5 to 7, the flat call gets 3, 5 and 8: start, boundary and one past the end.
    const int first = m_flatIndex;
    const int last = first + GetDescendantCount();
    const int prevFirst = prev->m_flatIndex;

    TndIDTreeNode* owner = container();
    const size_t position = static_cast<size_t>(m_childIndex);
    std::swap(owner->m_children[position - 1], owner->m_children[position]);
    owner->renumberChildren(position - 1);

    TndIDTree::UpdateGuard update(tree);
    if (notify) {
        tree.NodeChanged(this, TndNodeChangeKind::Links);
        // After the swap this is the node ahead of both; its next sibling changed from prev to
        // this node, so it is reported as well.
        if (TndIDTreeNode* newPrev = GetPrevSibling())
            tree.NodeChanged(newPrev, TndNodeChangeKind::Links);
        tree.NodeChanged(prev, TndNodeChangeKind::Links);
    }
    tree.moveFlatRange(prevFirst, first, last + 1);
    tree.NotifyNodesChanged(m_flatIndex, 1);
    if (notify)
        tree.relay(TndTreeRelay::UpMove, m_id);
    return true;
}

bool TndIDTreeNode::InternalDownMove(bool notify)
{
    if (!(notify ? CanDownMove() : TndIDTreeNode::CanDownMove()))
        return false;
    TndIDTreeNode* next = GetNextSibling();
    if (!next)
        return false;
    TndIDTree& tree = *m_tree;
    const int first = m_flatIndex;
    const int last = first + GetDescendantCount();
    // The mirror of InternalUpMove: this node's block comes first and the next sibling's block
    // follows. With this node at 3 to 4 and the next at 5 to 7, the flat call again gets 3, 5 and
    // 8.
    const int nextLast = next->m_flatIndex + next->GetDescendantCount();

    TndIDTreeNode* owner = container();
    const size_t position = static_cast<size_t>(m_childIndex);
    std::swap(owner->m_children[position], owner->m_children[position + 1]);
    owner->renumberChildren(position);

    TndIDTree::UpdateGuard update(tree);
    if (notify) {
        tree.NodeChanged(this, TndNodeChangeKind::Links);
        tree.NodeChanged(next, TndNodeChangeKind::Links);
        // This node used to follow beforeNext; now next does, so that link changed too. If this
        // node was the first child, there is none to report.
        if (TndIDTreeNode* beforeNext = next->GetPrevSibling())
            tree.NodeChanged(beforeNext, TndNodeChangeKind::Links);
    }
    tree.moveFlatRange(first, last + 1, nextLast + 1);
    tree.NotifyNodesChanged(m_flatIndex, 1);
    // Passes only the id; each linked tree finds its own node and swaps it there.
    if (notify)
        tree.relay(TndTreeRelay::DownMove, m_id);
    return true;
}
