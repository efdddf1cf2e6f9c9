/*
 * Keeps an in-memory tree in which m_owned owns the nodes, m_nodes lists them in creation order,
 * and m_children with the sibling pointers gives their places. A new node passes through NewNode,
 * Adopt and Place and gets its links in attach. Freeing runs the other way: the node is detached,
 * its descendants are collected, and freeNodes drops them from both lists. Derived trees follow
 * all this through virtual hooks, called while the nodes concerned still exist.
 */
#include "project/cache/TCacheTree.h"

#include <algorithm>
#include <unordered_set>

// ---- the node list ---------------------------------------------------------------

void TCacheNodeList::Insert(int index, TCacheNode* node)
{
    index = std::clamp(index, 0, GetCount());
    m_items.insert(m_items.begin() + index, node);
}

bool TCacheNodeList::Remove(TCacheNode* node)
{
    const auto found = std::find(m_items.begin(), m_items.end(), node);
    if (found == m_items.end())
        return false;
    m_items.erase(found);
    return true;
}

int TCacheNodeList::IndexOf(const TCacheNode* node) const
{
    const auto found = std::find(m_items.begin(), m_items.end(), node);
    return found == m_items.end() ? -1 : static_cast<int>(found - m_items.begin());
}

// ---- a node ----------------------------------------------------------------------

TCacheNode::TCacheNode(TCacheTree* tree, int id)
    : m_id(id)
    , m_tree(tree)
{
}

TCacheNode::~TCacheNode() = default;

// node must not be placed already: the links of an earlier place are overwritten, not undone. With
// children A, B and position 1, next is B and previous is A; with position 2 (the count), next is
// nullptr and node goes after B.
void TCacheNode::attach(TCacheNode* parent, int position, TCacheNode* node)
{
    TCacheNodeList& siblings = parent->m_children;
    TCacheNode* next = siblings.GetItem(position);
    TCacheNode* previous = position > 0 ? siblings.GetItem(position - 1) : nullptr;
    if (!next)
        previous = siblings.Last();
    node->m_parent = parent;
    node->m_prevSibling = previous;
    node->m_nextSibling = next;
    if (previous)
        previous->m_nextSibling = node;
    if (next)
        next->m_prevSibling = node;
    if (next)
        siblings.Insert(position, node);
    else
        siblings.Add(node);
    // Called last, so an override sees the node with its final parent and siblings.
    if (m_tree)
        m_tree->NodePlaced(node);
}

void TCacheNode::AddChild(TCacheNode* node)
{
    if (node)
        attach(this, m_children.GetCount(), node);
}

void TCacheNode::InsertBefore(TCacheNode* node)
{
    if (!node || !m_parent)
        return;
    attach(m_parent, m_parent->m_children.IndexOf(this), node);
}

void TCacheNode::RemoveChild(TCacheNode* node)
{
    if (!node || node->m_parent != this)
        return;
    // Comes before the unlinking, so an override can still read the node's parent.
    if (m_tree)
        m_tree->NodeUnplacing(node);
    if (node->m_prevSibling)
        node->m_prevSibling->m_nextSibling = node->m_nextSibling;
    if (node->m_nextSibling)
        node->m_nextSibling->m_prevSibling = node->m_prevSibling;
    m_children.Remove(node);
    node->m_parent = nullptr;
    node->m_prevSibling = nullptr;
    node->m_nextSibling = nullptr;
}

int TCacheNode::GetParentID() const
{
    return m_parent ? m_parent->m_id : -1;
}

int TCacheNode::GetNextSiblingID() const
{
    return m_nextSibling ? m_nextSibling->m_id : -1;
}

void TCacheNode::FreeChildren()
{
    if (m_tree)
        m_tree->freeDescendants(this);
}

// ---- the tree --------------------------------------------------------------------

TCacheTree::TCacheTree()
    : m_root(std::make_unique<TCacheNode>(this, -1))
{
}

TCacheTree::~TCacheTree()
{
    Clear();
}

void TCacheTree::AdjustNewID(int value)
{
    m_nextID = std::max(m_nextID, value);
}

std::unique_ptr<TCacheNode> TCacheTree::NewNode(int id)
{
    return std::make_unique<TCacheNode>(this, id);
}

TCacheNode* TCacheTree::Adopt(std::unique_ptr<TCacheNode> node)
{
    TCacheNode* adopted = node.get();
    m_owned.push_back(std::move(node));
    m_nodes.Add(adopted);
    NodeAdopted(adopted);
    return adopted;
}

TCacheNode* TCacheTree::CreateNode()
{
    return Adopt(NewNode(GetNewID()));
}

// nextSibling decides over parent: the node goes under nextSibling's parent even if another one is
// passed. A nextSibling that is itself unplaced is ignored.
void TCacheTree::Place(TCacheNode* node, TCacheNode* parent, TCacheNode* nextSibling)
{
    if (nextSibling && nextSibling->Parent())
        nextSibling->InsertBefore(node);
    else
        (parent ? parent : m_root.get())->AddChild(node);
}

TCacheNode* TCacheTree::AddNode(TCacheNode* parent, TCacheNode* nextSibling)
{
    TCacheNode* node = CreateNode();
    Place(node, parent, nextSibling);
    return node;
}

void TCacheTree::DeleteNode(TCacheNode* node)
{
    if (!node || node == m_root.get())
        return;
    if (node->m_parent)
        node->m_parent->RemoveChild(node);
    freeDescendants(node);
    freeNodes({ node });
}

void TCacheTree::freeDescendants(TCacheNode* node)
{
    // Depth first: the deepest nodes are collected first.
    std::vector<TCacheNode*> doomed;
    // An explicit stack instead of recursion, so deep trees do not use up the call stack. Each
    // entry holds a node and the index of its next child; for children A (with A1, A2) and B,
    // doomed becomes A1, A2, A, B.
    std::vector<std::pair<TCacheNode*, int>> stack { { node, 0 } };
    while (!stack.empty()) {
        auto& [current, next] = stack.back();
        if (next < current->m_children.GetCount()) {
            // next moves on before emplace_back, which may reallocate the stack and leave both
            // references dangling.
            TCacheNode* child = current->m_children.GetItem(next++);
            stack.emplace_back(child, 0);
            continue;
        }
        if (current != node)
            doomed.push_back(current);
        stack.pop_back();
    }
    node->m_children.Clear();
    freeNodes(doomed);
}

void TCacheTree::freeNodes(const std::vector<TCacheNode*>& nodes)
{
    if (nodes.empty())
        return;
    const std::unordered_set<const TCacheNode*> doomed(nodes.begin(), nodes.end());
    std::erase_if(m_nodes.m_items, [&](const TCacheNode* node) { return doomed.contains(node); });
    // The hook runs while the whole batch still exists; erasing from m_owned below destroys the
    // nodes.
    for (TCacheNode* node : nodes)
        NodeFreeing(node);
    std::erase_if(m_owned, [&](const std::unique_ptr<TCacheNode>& node) { return doomed.contains(node.get()); });
}

void TCacheTree::Clear()
{
    // NodeFreeing is not called for the single nodes here, so an override has to drop all its node
    // pointers at this point.
    Clearing();
    m_nextID = 1;
    m_root->m_children.Clear();
    m_nodes.Clear();
    m_owned.clear();
}
