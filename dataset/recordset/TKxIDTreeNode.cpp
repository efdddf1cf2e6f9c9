// The nodes of the tree over a record set: links, expansion and the
// structure edits, each written back into the records.

#include "dataset/recordset/TKxIDTree.h"

#include <algorithm>

// With AutoExpand a node starts open and visible; insertChild later sets its visibility again from
// the parent.
TKxIDTreeNode::TKxIDTreeNode(TKxIDTree* tree)
    : m_tree(tree)
    , m_expanded(tree->AutoExpand())
    , m_visible(tree->AutoExpand())
{
}

TKxIDTreeNode::~TKxIDTreeNode() = default;

// ---- links ---------------------------------------------------------------------------

const std::vector<TKxIDTreeNode*>& TKxIDTreeNode::siblings() const
{
    // A top-level node has no parent pointer, so its siblings are the root's children.
    return (m_parent ? m_parent : m_tree->Root())->m_children;
}

int TKxIDTreeNode::GetParentID() const
{
    return m_parent ? m_parent->m_id : -1;
}

int TKxIDTreeNode::GetChildIndex() const
{
    // The position is stored rather than searched for, so every change to a child list must be
    // followed by renumberChildren from the first changed index.
    return m_childIndex;
}

TKxIDTreeNode* TKxIDTreeNode::GetNextSibling() const
{
    const auto& list = siblings();
    const size_t next = static_cast<size_t>(m_childIndex) + 1;
    // The comparison with this covers nodes that are not in the list: the root, whose siblings()
    // is its own child list, and nodes already unlinked from their parent.
    return next < list.size() && list[m_childIndex] == this ? list[next] : nullptr;
}

TKxIDTreeNode* TKxIDTreeNode::GetPrevSibling() const
{
    const auto& list = siblings();
    return m_childIndex > 0 && static_cast<size_t>(m_childIndex) < list.size() && list[m_childIndex] == this
        ? list[m_childIndex - 1]
        : nullptr;
}

int TKxIDTreeNode::GetNextSiblingID() const
{
    const TKxIDTreeNode* next = GetNextSibling();
    return next ? next->m_id : -1;
}

TKxIDTreeNode* TKxIDTreeNode::GetFirstChild() const
{
    return m_children.empty() ? nullptr : m_children.front();
}

TKxIDTreeNode* TKxIDTreeNode::GetLastChild() const
{
    return m_children.empty() ? nullptr : m_children.back();
}

TKxIDTreeNode* TKxIDTreeNode::GetChild(int index) const
{
    return index >= 0 && index < GetChildCount() ? m_children[index] : nullptr;
}

TKxIDTreeNode* TKxIDTreeNode::GetLastDescendant() const
{
    if (m_children.empty())
        return nullptr;
    // Follows the last child down to a leaf. In pre-order that leaf ends the subtree, so the
    // subtree fills the flat range from the node's own index to the leaf's. A node at 3 with two
    // children, the second having one child, ends at 6.
    TKxIDTreeNode* node = m_children.back();
    while (!node->m_children.empty())
        node = node->m_children.back();
    return node;
}

int TKxIDTreeNode::GetDescendantCount() const
{
    int count = 0;
    for (const TKxIDTreeNode* child : m_children)
        count += 1 + child->GetDescendantCount();
    return count;
}

int TKxIDTreeNode::GetLevel() const
{
    int level = 0;
    for (const TKxIDTreeNode* p = m_parent; p; p = p->m_parent)
        ++level;
    return level;
}

void TKxIDTreeNode::renumberChildren(size_t from)
{
    for (size_t i = from; i < m_children.size(); ++i)
        m_children[i]->m_childIndex = static_cast<int>(i);
}

void TKxIDTreeNode::insertChild(int nextSiblingID, TKxIDTreeNode* node)
{
    TKxIDTree& tree = *m_tree;
    if (!node)
        tree.Raise(QStringLiteral("Node is nil"));
    // Kept because the sibling it names may not be linked yet; the search at the end of this
    // method uses it when that sibling arrives.
    node->m_storedNextSiblingID = nextSiblingID;
    auto at = m_children.end();
    // An ID below 0, or one not found among the children, leaves the position at the end.
    if (nextSiblingID >= 0)
        at = std::find_if(m_children.begin(), m_children.end(),
            [nextSiblingID](const TKxIDTreeNode* c) { return c->m_id == nextSiblingID; });
    const size_t position = static_cast<size_t>(at - m_children.begin());
    m_children.insert(at, node);
    // Top-level nodes store nullptr instead of the root, so GetParentID gives -1 for them and
    // GetLevel gives 0.
    node->m_parent = this == tree.Root() ? nullptr : this;
    renumberChildren(position);

    const bool loading = tree.GetUpdating();
    // A child is shown when this parent is visible and open.
    const bool shown = m_visible && m_expanded;
    if (!loading && tree.VisibleBeforeFlat()) {
        node->m_visible = shown;
        tree.nodeVisibleChanged(node);
    }
    if (!loading) {
        const TKxIDTreeNode* previous = node->GetPrevSibling();
        const TKxIDTreeNode* before = previous ? previous->GetLastDescendant() : nullptr;
        if (previous && !before)
            before = previous;
        // The new entry goes behind the whole subtree of the previous sibling: if that sibling
        // stands at 4 and its last descendant at 6, the entry goes to 7. A first child goes right
        // behind its parent; the root's index of -1 makes that 0 at the top level.
        const int flat = before ? before->m_flatIndex + 1 : m_flatIndex + 1;
        tree.flatInsert(flat, node);
        tree.NodesInserted(flat, 1);
    }
    // The usual order: listeners learn of the entry first and of its visibility after. Trees with
    // VisibleBeforeFlat did this above, except while building.
    if (loading || !tree.VisibleBeforeFlat()) {
        node->m_visible = shown;
        tree.nodeVisibleChanged(node);
    }
    if (!loading)
        return;
    // While building, siblings arrive in any order: the one that names this
    // node as its next sibling goes right before it.
    const TKxIDTreeNode* previous = node->GetPrevSibling();
    if (previous && previous->m_storedNextSiblingID == node->m_id)
        return;
    // Example with the order 1, 2, 3, 4 arriving as 3, 1, 4, 2: after 4 the list is 3, 1, 4, but 3
    // names 4 as next, so 3 is moved and the list becomes 1, 3, 4. Record 2 then goes before 3.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        TKxIDTreeNode* child = *it;
        if (child != node && child->m_storedNextSiblingID == node->m_id) {
            const size_t index = static_cast<size_t>(child->m_childIndex);
            m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(index));
            renumberChildren(index);
            // The recursive call does the same search for the moved child, so a sibling naming
            // that child follows it, and so on along the chain. The loop must end here, as its
            // iterators no longer hold.
            insertChild(node->m_id, child);
            return;
        }
    }
}

void TKxIDTreeNode::removeChild(TKxIDTreeNode* node)
{
    const auto at = std::find(m_children.begin(), m_children.end(), node);
    if (at == m_children.end())
        return;
    const size_t index = static_cast<size_t>(at - m_children.begin());
    m_children.erase(at);
    renumberChildren(index);
    node->m_parent = nullptr;
    TKxIDTree& tree = *m_tree;
    // While building there is no flat list to mend, so unlinking from the parent is enough.
    if (tree.GetUpdating() || node->m_flatIndex < 0)
        return;
    // Outside building only childless nodes move: one flat entry.
    const int position = node->m_flatIndex;
    tree.flatErase(position);
    // At position 0 there is no entry above; GetItem then gives nullptr, which NodeChanged
    // ignores.
    tree.NodeChanged(tree.GetItem(position - 1), TKxNodeChangeKind::Links);
    tree.NodesDeleted(position, 1);
}

// ---- expansion -------------------------------------------------------------------------

void TKxIDTreeNode::setVisible(bool visible)
{
    m_visible = visible;
    m_tree->nodeVisibleChanged(this);
}

void TKxIDTreeNode::showChildren()
{
    for (TKxIDTreeNode* child : m_children) {
        child->setVisible(true);
        // Goes down only through open children: a closed child appears itself, while what lies
        // below it stays hidden.
        if (child->m_expanded)
            child->showChildren();
    }
}

void TKxIDTreeNode::hideDescendants()
{
    for (TKxIDTreeNode* child : m_children) {
        child->setVisible(false);
        // Hides every level but leaves the m_expanded flags, so opening the node again brings back
        // the same open branches.
        child->hideDescendants();
    }
}

void TKxIDTreeNode::SetExpanded(bool expanded)
{
    TKxIDTree& tree = *m_tree;
    if (expanded && CanExpand()) {
        // Opens the ancestors first, going up by recursion, since a node within a closed branch
        // could not be seen.
        if (m_parent && !m_parent->GetExpanded())
            m_parent->Expand();
        m_expanded = true;
        showChildren();
    } else if (!expanded && CanCollapse()) {
        // Closing a leaf changes nothing and tells nobody.
        if (m_children.empty())
            return;
        hideDescendants();
        m_expanded = false;
    } else {
        return;
    }
    tree.nodesChanged(m_flatIndex, 1);
}

bool TKxIDTreeNode::Expand()
{
    // GetExpanded asks for visibility too, so an open node within a closed branch counts as not
    // expanded here.
    const bool was = GetExpanded();
    SetExpanded(true);
    return !was;
}

bool TKxIDTreeNode::Collapse()
{
    const bool was = GetExpanded();
    SetExpanded(false);
    return was;
}

// ---- deleting ------------------------------------------------------------------------

bool TKxIDTreeNode::Delete(bool free)
{
    TKxIDTree& tree = *m_tree;
    // The subtree is the flat range from first to last.
    const int first = m_flatIndex;
    const TKxIDTreeNode* lastDescendant = GetLastDescendant();
    const int last = lastDescendant ? lastDescendant->m_flatIndex : first;
    TKxIDTreeNode* previous = GetPrevSibling();
    TKxIDTreeNode* parent = m_parent ? m_parent : tree.Root();
    {
        // Unlinked before any record is touched, so that previous already reports its new next
        // sibling when it is written back below.
        const auto at = std::find(parent->m_children.begin(), parent->m_children.end(), this);
        const size_t index = static_cast<size_t>(at - parent->m_children.begin());
        parent->m_children.erase(at);
        parent->renumberChildren(index);
    }
    // Holds the descendants after they leave m_nodes; they are destroyed only after the listeners
    // have been told.
    std::vector<std::unique_ptr<TKxIDTreeNode>> removed;
    std::unique_ptr<TKxIDTreeNode> self;
    tree.DisableControls(false);
    try {
        // Going backwards keeps the positions still to be visited valid and removes children
        // before their parents.
        for (int p = last; p >= first; --p) {
            TKxIDTreeNode* node = tree.GetItem(p);
            tree.NodeChanged(node, TKxNodeChangeKind::Removed);
            // The row is kept because the records behind the deleted one move up by one: after row
            // 4 goes, the former row 5 is row 4, so the refresh starts there.
            const int row = node->m_bufferRow;
            std::unique_ptr<TKxIDTreeNode> owned = tree.takeNode(node);
            tree.m_flat.erase(tree.m_flat.begin() + p);
            node->m_flatIndex = -1;
            tree.RefreshBufferRows(row);
            if (node == this)
                self = std::move(owned);
            else
                removed.push_back(std::move(owned));
        }
        tree.NodeChanged(previous, TKxNodeChangeKind::Links);
    } catch (...) {
        tree.EnableControls(false);
        throw;
    }
    tree.EnableControls(false);
    // The second bracket keeps renumber from refreshing rows itself; closing it with true then
    // reads all rows once from row 0, unless an outer bracket is still open.
    tree.DisableControls(false);
    tree.renumber(first);
    tree.EnableControls(true);
    tree.NodesDeleted(first, last - first + 1);
    removed.clear();
    if (!free)
        (void)self.release(); // the caller keeps the node
    // The index first now belongs to the entry that followed the subtree. If there was none, the
    // cursor stays.
    return tree.GotoNode(first);
}

// ---- promote, demote, moves ------------------------------------------------------------

bool TKxIDTreeNode::UpLevel()
{
    if (!CanUpLevel() || !m_parent)
        return false;
    TKxIDTree& tree = *m_tree;
    TKxIDTreeNode* formerParent = m_parent;
    TKxIDTreeNode* formerPrevious = GetPrevSibling();
    // The siblings that follow become this node's last children.
    const size_t index = static_cast<size_t>(m_childIndex);
    // The flat list needs no change here. With a, X, b under P and x1 under X, the order is P, a,
    // X, x1, b; afterwards X follows P and holds x1 and b, which reads the same.
    std::vector<TKxIDTreeNode*> following(
        formerParent->m_children.begin() + static_cast<std::ptrdiff_t>(index) + 1, formerParent->m_children.end());
    // Cuts off this node together with the siblings already copied to following.
    formerParent->m_children.resize(index);
    for (TKxIDTreeNode* child : following) {
        child->m_parent = this;
        m_children.push_back(child);
    }
    renumberChildren(0);
    TKxIDTreeNode* grandparent = formerParent->m_parent ? formerParent->m_parent : tree.Root();
    const size_t parentIndex = static_cast<size_t>(formerParent->m_childIndex);
    // The former parent's index is unchanged, so this node goes in directly behind it.
    grandparent->m_children.insert(
        grandparent->m_children.begin() + static_cast<std::ptrdiff_t>(parentIndex) + 1, this);
    m_parent = grandparent == tree.Root() ? nullptr : grandparent;
    grandparent->renumberChildren(parentIndex + 1);

    tree.DisableControls(false);
    try {
        // Four kinds of link may differ now: the former previous sibling has no next one, the
        // adopted children have a new parent, the former parent is followed by this node, and this
        // node has a new parent and next sibling. NodeChanged skips records that already agree.
        tree.NodeChanged(formerPrevious, TKxNodeChangeKind::Links);
        for (TKxIDTreeNode* child : m_children)
            tree.NodeChanged(child, TKxNodeChangeKind::Links);
        tree.NodeChanged(formerParent, TKxNodeChangeKind::Links);
        tree.NodeChanged(this, TKxNodeChangeKind::Links);
    } catch (...) {
        tree.EnableControls(false);
        throw;
    }
    tree.EnableControls(false);
    // The first child's visibility decides the state: a childless node that took over visible
    // siblings becomes open, and one still without children becomes closed.
    m_expanded = !m_children.empty() && m_children.front()->m_visible;
    tree.nodesChanged(m_flatIndex, 1);
    return true;
}

bool TKxIDTreeNode::DownLevel()
{
    // Read before the node is unlinked, as the lookup depends on its place among the siblings.
    TKxIDTreeNode* newParent = GetPrevSibling();
    if (!CanDownLevel() || !newParent)
        return false;
    TKxIDTree& tree = *m_tree;
    TKxIDTreeNode* parent = m_parent ? m_parent : tree.Root();
    const size_t index = static_cast<size_t>(m_childIndex);
    parent->m_children.erase(parent->m_children.begin() + static_cast<std::ptrdiff_t>(index));
    parent->renumberChildren(index);
    // Taken before this node is appended, else it would be the node itself. It is nullptr when the
    // new parent had no children.
    TKxIDTreeNode* newPrevious = newParent->GetLastChild();
    // As the last child of the sibling before it, the node keeps its place in display order, so
    // the flat list stays as it is.
    newParent->m_children.push_back(this);
    m_parent = newParent;
    newParent->renumberChildren(newParent->m_children.size() - 1);
    // The new parent is opened so that the node does not vanish from view.
    newParent->SetExpanded(true);
    tree.DisableControls(false);
    try {
        tree.NodeChanged(newParent, TKxNodeChangeKind::Links);
        tree.NodeChanged(newPrevious, TKxNodeChangeKind::Links);
        tree.NodeChanged(this, TKxNodeChangeKind::Links);
    } catch (...) {
        tree.EnableControls(false);
        throw;
    }
    tree.EnableControls(false);
    return true;
}

namespace
{

// Moves the block of flat entries [first, last] so that it starts at target
// (target outside the block), keeping its order.
void moveBlock(std::vector<TKxIDTreeNode*>& flat, int first, int last, int target)
{
    // With A B C D E, moving 3..4 to target 1 gives A D E B C, and moving 0..1 to target 3 gives C
    // D E A B. Only the pointers move; the caller must renumber afterwards to set the nodes' flat
    // indexes.
    const auto begin = flat.begin();
    if (target < first)
        std::rotate(begin + target, begin + first, begin + last + 1);
    else
        std::rotate(begin + first, begin + last + 1, begin + target + (last - first) + 1);
}

} // namespace

bool TKxIDTreeNode::UpMove()
{
    TKxIDTreeNode* previous = GetPrevSibling();
    if (!CanUpMove() || !previous)
        return false;
    TKxIDTree& tree = *m_tree;
    const int first = m_flatIndex;
    const TKxIDTreeNode* lastDescendant = GetLastDescendant();
    const int last = lastDescendant ? lastDescendant->m_flatIndex : first;
    // The subtree goes to where the previous sibling starts: with that sibling at 4..6 and this
    // one at 7..8, this one ends at 4..5 and the sibling at 6..8.
    const int target = previous->m_flatIndex;
    TKxIDTreeNode* parent = m_parent ? m_parent : tree.Root();
    std::swap(parent->m_children[m_childIndex - 1], parent->m_children[m_childIndex]);
    parent->renumberChildren(static_cast<size_t>(m_childIndex - 1));
    tree.DisableControls(false);
    try {
        // A swap changes three next-sibling links. With p, q, this, r becoming p, this, q, r, this
        // node now names q, p names this node, and q names r.
        tree.NodeChanged(this, TKxNodeChangeKind::Links);
        tree.NodeChanged(GetPrevSibling(), TKxNodeChangeKind::Links);
        tree.NodeChanged(previous, TKxNodeChangeKind::Links);
        moveBlock(tree.m_flat, first, last, target);
        tree.renumber(target);
    } catch (...) {
        tree.EnableControls(false);
        throw;
    }
    tree.EnableControls(false);
    // Both subtrees changed position, so visibility is told again for the whole range they cover.
    for (int p = target; p <= last; ++p)
        tree.nodeVisibleChanged(tree.GetItem(p));
    tree.nodesChanged(m_flatIndex, 1);
    return true;
}

bool TKxIDTreeNode::DownMove()
{
    TKxIDTreeNode* next = GetNextSibling();
    if (!CanDownMove() || !next)
        return false;
    TKxIDTree& tree = *m_tree;
    const int first = m_flatIndex;
    const TKxIDTreeNode* lastDescendant = GetLastDescendant();
    const int last = lastDescendant ? lastDescendant->m_flatIndex : first;
    const TKxIDTreeNode* nextLast = next->GetLastDescendant();
    // The end of the next sibling's subtree, which is also the end of the range this move touches.
    const int nextEnd = nextLast ? nextLast->m_flatIndex : next->m_flatIndex;
    TKxIDTreeNode* parent = m_parent ? m_parent : tree.Root();
    const int index = m_childIndex;
    std::swap(parent->m_children[index], parent->m_children[index + 1]);
    parent->renumberChildren(static_cast<size_t>(index));
    tree.DisableControls(false);
    try {
        tree.NodeChanged(this, TKxNodeChangeKind::Links);
        tree.NodeChanged(next, TKxNodeChangeKind::Links);
        // After the swap this is the node that stood before the pair; it must now name next. It is
        // nullptr when the pair is at the front.
        tree.NodeChanged(next->GetPrevSibling(), TKxNodeChangeKind::Links);
        // The target is where the block starts after the move, so its own length is taken off:
        // with this node at 2..3 and the next at 4..6, the target is 6 - 1 = 5, giving 5..6 for
        // this node and 2..4 for the other.
        moveBlock(tree.m_flat, first, last, nextEnd - (last - first));
        tree.renumber(first);
    } catch (...) {
        tree.EnableControls(false);
        throw;
    }
    tree.EnableControls(false);
    for (int p = first; p <= nextEnd; ++p)
        tree.nodeVisibleChanged(tree.GetItem(p));
    tree.nodesChanged(m_flatIndex, 1);
    return true;
}
