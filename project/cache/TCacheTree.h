#pragma once

// Light in-memory trees without data set, listeners or display order, for
// code that turns a flat list of rows into a hierarchy: the Excel imports of
// bills, the import of bills from another tender, and the report modules that
// merge the bills of several sources or periods into one tree of rows. The
// tree owns every node, keeps them in a list in creation order and hands out
// node IDs from a counter; each kind of tree adds the fields of its rows and
// its own rules for finding a row or the place of a new one.

#include <memory>
#include <vector>

class TCacheNode;
class TCacheTree;

// An ordered list of nodes that does not own them.
class TCacheNodeList
{
public:
    void Add(TCacheNode* node) { m_items.push_back(node); }
    // Inserts at a position (0 .. count; the count appends).
    void Insert(int index, TCacheNode* node);
    // Removes the first entry of that node; false when it is not listed.
    bool Remove(TCacheNode* node);
    // -1 when the node is not listed.
    int IndexOf(const TCacheNode* node) const;
    // nullptr when empty.
    TCacheNode* First() const { return m_items.empty() ? nullptr : m_items.front(); }
    TCacheNode* Last() const { return m_items.empty() ? nullptr : m_items.back(); }
    int GetCount() const { return static_cast<int>(m_items.size()); }
    // nullptr outside 0 .. count - 1.
    TCacheNode* GetItem(int index) const
    {
        return index >= 0 && index < GetCount() ? m_items[static_cast<size_t>(index)] : nullptr;
    }
    void Clear() { m_items.clear(); }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    friend class TCacheTree;
    std::vector<TCacheNode*> m_items;
};

// One node: its ID, its place among its parent's children and its tree. A
// top-level node's parent is the tree's root (ID -1); only the root has no
// parent.
class TCacheNode
{
public:
    TCacheNode(TCacheTree* tree, int id);
    virtual ~TCacheNode();
    TCacheNode(const TCacheNode&) = delete;
    TCacheNode& operator=(const TCacheNode&) = delete;

    int ID() const { return m_id; }
    TCacheTree* Tree() const { return m_tree; }
    TCacheNode* Parent() const { return m_parent; }
    TCacheNode* NextSibling() const { return m_nextSibling; }
    TCacheNode* PrevSibling() const { return m_prevSibling; }
    // In sibling order.
    const TCacheNodeList& Children() const { return m_children; }

    // Appends node as the last child.
    void AddChild(TCacheNode* node);
    // Puts node just before this node, under the same parent.
    void InsertBefore(TCacheNode* node);
    // Takes node out of the children; its former neighbours are linked to
    // each other. Nothing when node is not a child of this one.
    void RemoveChild(TCacheNode* node);

    // nullptr without children.
    TCacheNode* GetFirstChild() const { return m_children.First(); }
    TCacheNode* GetLastChild() const { return m_children.Last(); }
    // -1 at the top level (and for the root).
    int GetParentID() const;
    // -1 for a last child.
    int GetNextSiblingID() const;
    // Frees every descendant, deepest first; the children list is empty
    // afterwards.
    void FreeChildren();

private:
    friend class TCacheTree;
    void attach(TCacheNode* parent, int position, TCacheNode* node);

    int m_id;
    TCacheNode* m_parent = nullptr;
    TCacheNode* m_nextSibling = nullptr;
    TCacheNode* m_prevSibling = nullptr;
    TCacheNodeList m_children;
    TCacheTree* m_tree;
};

class TCacheTree
{
public:
    TCacheTree();
    virtual ~TCacheTree();
    TCacheTree(const TCacheTree&) = delete;
    TCacheTree& operator=(const TCacheTree&) = delete;

    // Every node but the root, in creation order.
    const TCacheNodeList& Nodes() const { return m_nodes; }
    // The hidden root, ID -1; its children are the top-level nodes.
    TCacheNode* Root() const { return m_root.get(); }

    // The counter's value, which then moves on by one.
    int GetNewID() { return m_nextID++; }
    // The counter becomes at least value (after nodes with stored IDs were
    // loaded, or to start new IDs at 101).
    void AdjustNewID(int value);
    int NextID() const { return m_nextID; }

    // A new node of the tree's class with the next ID, listed in Nodes but
    // not yet placed.
    TCacheNode* CreateNode();
    // A new node placed just before nextSibling when it is given, else as the
    // last child of parent (the root when nullptr).
    TCacheNode* AddNode(TCacheNode* parent, TCacheNode* nextSibling);
    // The node leaves its parent; it and its descendants are freed and leave
    // Nodes.
    void DeleteNode(TCacheNode* node);
    // Frees every node below the root; the counter starts at 1 again.
    void Clear();
    // The node created first (nullptr when empty); walks over the top level
    // go on through NextSibling from there.
    TCacheNode* GetFirstNode() const { return m_nodes.First(); }

    // Offered to the nodes: node was placed under a parent, or is about to
    // leave one.
    virtual void NodePlaced(TCacheNode* node) { (void)node; }
    virtual void NodeUnplacing(TCacheNode* node) { (void)node; }

protected:
    // A node of the tree's own class; not yet listed or placed.
    virtual std::unique_ptr<TCacheNode> NewNode(int id);
    // Lists a made node in Nodes; the tree owns it from now on.
    TCacheNode* Adopt(std::unique_ptr<TCacheNode> node);
    // Places a listed node as AddNode places a new one.
    void Place(TCacheNode* node, TCacheNode* parent, TCacheNode* nextSibling);
    // A node was listed in Nodes.
    virtual void NodeAdopted(TCacheNode* node) { (void)node; }
    // Each node is about to be freed, no longer listed in Nodes (the tree's
    // own indexes let go of it).
    virtual void NodeFreeing(TCacheNode* node) { (void)node; }
    // Every node is about to be freed by Clear.
    virtual void Clearing() { }

private:
    friend class TCacheNode;
    // Frees the descendants of node (not node itself) and unlists them.
    void freeDescendants(TCacheNode* node);
    // Frees and unlists the nodes, which are detached already.
    void freeNodes(const std::vector<TCacheNode*>& nodes);

    TCacheNodeList m_nodes;
    // The owners of the nodes of m_nodes, in the same order.
    std::vector<std::unique_ptr<TCacheNode>> m_owned;
    std::unique_ptr<TCacheNode> m_root;
    int m_nextID = 1;
};
