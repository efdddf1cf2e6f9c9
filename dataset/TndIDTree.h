#pragma once

// A tree over the records of a data view. Each record names its own ID, its
// parent's ID and the ID of the sibling that follows it; the tree builds its
// nodes from these three integer columns (records may arrive in any order),
// keeps every node in display order (pre-order) in a flat list, and edits the
// structure: add, delete, promote, demote, move up and down, expand and
// collapse. Every structural change is written back into the records' parent
// and next-sibling columns, told to the listeners (the tree grid), and
// repeated in the trees linked to this one.
//
// Links: an ID below 0 means none (-1 for no parent and for the last
// sibling). Operations the tree refuses answer false or nullptr.

#include "dataset/TndBracketGuard.h"
#include "dataset/TndTypes.h"

#include <QString>
#include <memory>
#include <vector>

class TndDataView;
class TndField;
class TndIDTree;
class TndIDTreeNode;

// Raised by the ID tree.
QM_DECLARE_ERROR(EndTree, EQmError);

// What NodeChanged does with a node's record.
enum class TndNodeChangeKind : int {
    Links = 0, // write the parent and next-sibling values back when they differ
    Added = 1, // the node was just added: repaint its row
    Removed = 2, // delete the node's record from the view
};

// The operations a tree repeats in the trees linked to it.
enum class TndTreeRelay : int {
    Add = 0,
    Delete = 1,
    DeleteChildren = 2,
    Relink = 3,
    UpLevel = 4,
    DownLevel = 5,
    UpMove = 6,
    DownMove = 7,
};

// What a tree tells the views that show it (the tree grid implements it).
// Positions are positions in the tree's flat list.
class IndIDTreeListener
{
public:
    // count nodes were removed from the flat list at index.
    virtual void NodesDeleted(TndIDTree* tree, int index, int count) = 0;
    // count nodes were inserted into the flat list at index.
    virtual void NodesInserted(TndIDTree* tree, int index, int count) = 0;
    // The nodes at these positions changed: repaint them.
    virtual void NodesChanged(TndIDTree* tree, int index, int count) = 0;
    // One node's Visible flag was set. A node whose FlatIndex is -1 is not in
    // the flat list yet (the tree is being built).
    virtual void NodeVisibleChanged(TndIDTreeNode* node, bool visible) = 0;
    // visibleList[i] is the new visibility of the node at start + i.
    virtual void NodesVisibilityChanged(TndIDTree* tree, const std::vector<bool>& visibleList, int start, int count)
        = 0;
    // NodeChanged of this kind is about to be applied to the node with id.
    virtual void NodeRecordChanged(int id, TndNodeChangeKind kind) = 0;
    // The tree was given another data view (also nullptr).
    virtual void DataViewChanged(TndDataView* view) = 0;
    // The tree is being destroyed.
    virtual void TreeDestroying() = 0;

protected:
    ~IndIDTreeListener() = default;
};

// The listeners of a tree, called in the order they were added.
class TndIDTreeListenerManager
{
public:
    // Adds the listener unless it is there already.
    void AddListener(IndIDTreeListener* listener);
    // May be called from inside a broadcast: the removed listener is not
    // called any more.
    void RemoveListener(IndIDTreeListener* listener);
    bool IsEmpty() const { return Count() == 0; }
    int Count() const;

    // Calls fn(listener) for each listener in the order they were added.
    template <class Fn> void Broadcast(Fn fn) const
    {
        if (m_listeners.empty())
            return;
        ++m_broadcasting;
        struct Done {
            const TndIDTreeListenerManager& manager;
            ~Done() { manager.broadcastDone(); }
        } done { *this };
        for (size_t i = 0; i < m_listeners.size(); ++i) {
            if (IndIDTreeListener* listener = m_listeners[i])
                fn(listener);
        }
    }

private:
    void broadcastDone() const;

    // A listener removed during a broadcast leaves an empty slot until the
    // broadcast is over.
    mutable std::vector<IndIDTreeListener*> m_listeners;
    mutable int m_broadcasting = 0;
};

// One node of an ID tree: it stands for one record of the tree's view, or,
// with no record, for a parent ID that no record carries (a placeholder).
class TndIDTreeNode
{
public:
    explicit TndIDTreeNode(TndIDTree* tree);
    virtual ~TndIDTreeNode();
    TndIDTreeNode(const TndIDTreeNode&) = delete;
    TndIDTreeNode& operator=(const TndIDTreeNode&) = delete;

    TndIDTree* Tree() const { return m_tree; }
    int ID() const { return m_id; }
    // nullptr for a top-level node (a child of the tree's hidden root).
    TndIDTreeNode* Parent() const { return m_parent; }
    // Position in the tree's flat list; -1 for the root and for a node that
    // is not in the flat list.
    int FlatIndex() const { return m_flatIndex; }
    // The node's own expanded flag; GetExpanded also asks that it is shown.
    bool Expanded() const { return m_expanded; }
    // Shown: every ancestor is expanded.
    bool Visible() const { return m_visible; }
    // The next-sibling ID the node was inserted with (orders siblings while
    // the tree is built).
    int StoredNextSiblingID() const { return m_storedNextSiblingID; }
    TndDataRecord* GetRecord() const { return m_record; }
    const std::vector<TndIDTreeNode*>& Children() const { return m_children; }

    // -1 for a top-level node.
    int GetParentID() const;
    TndIDTreeNode* GetNextSibling() const;
    TndIDTreeNode* GetPrevSibling() const;
    // -1 for the last child.
    int GetNextSiblingID() const;
    TndIDTreeNode* GetFirstChild() const;
    TndIDTreeNode* GetLastChild() const;
    // nullptr outside 0..GetChildCount()-1.
    TndIDTreeNode* GetChild(int index) const;
    int GetChildCount() const { return static_cast<int>(m_children.size()); }
    bool GetHasChildren() const { return !m_children.empty(); }
    // Position among the parent's (or the root's) children.
    int GetChildIndex() const { return m_childIndex; }
    // Following last children down to a leaf; nullptr without children.
    TndIDTreeNode* GetLastDescendant() const;
    int GetDescendantCount() const;
    // 0 for a top-level node.
    int GetLevel() const;
    // The node after this one in the flat list.
    TndIDTreeNode* GetNext() const;
    bool GetExpanded() const { return m_expanded && m_visible; }

    // Expanding also expands every collapsed ancestor; collapsing a node
    // without children changes nothing.
    void SetExpanded(bool expanded);
    // True when the node was not expanded before.
    virtual bool Expand();
    // True when the node was expanded before.
    virtual bool Collapse();
    // Makes the node's record the view's current record; true when the
    // record is in the view. EndTree when the view is missing or closed.
    bool Locate();

    // Deletes the node with its descendants: their records are deleted from
    // the view, the deepest last descendant first and the node itself last.
    // With free the node is destroyed and must not be used afterwards.
    virtual void Delete(bool free, bool notify);
    // Deletes the node's descendants only.
    void DeleteChildren(bool free, bool notify);

    // The structure edits; false when refused. Each writes the changed links
    // back into the records, tells the listeners and is repeated in the
    // linked trees.
    virtual bool UpLevel();
    virtual bool DownLevel();
    virtual bool UpMove();
    virtual bool DownMove();
    // With notify false (a linked tree repeating the edit) no record is
    // written, nothing is relayed and only the structure is asked: the tree
    // that made the edit already asked its rules.
    virtual bool InternalUpLevel(bool notify);
    virtual bool InternalDownLevel(bool notify);
    virtual bool InternalUpMove(bool notify);
    virtual bool InternalDownMove(bool notify);

    virtual bool CanExpand() const { return true; }
    virtual bool CanCollapse() const { return true; }
    // Promote: the node has a parent.
    virtual bool CanUpLevel() const;
    // Demote: the node has a previous sibling.
    virtual bool CanDownLevel() const;
    // Not the first child.
    virtual bool CanUpMove() const;
    // Not the last child.
    virtual bool CanDownMove() const;

    // Inserts node among this node's children before the child whose ID is
    // nextSiblingID (appended when there is none). EndTree "Node is nil" for
    // nullptr.
    void InsertChild(int nextSiblingID, TndIDTreeNode* node);
    // Takes node out of this node's children.
    void RemoveChild(TndIDTreeNode* node);

private:
    friend class TndIDTree;

    // The parent, or the root for a top-level node; nullptr for the root.
    TndIDTreeNode* container() const;
    // The owner's child list when this node is in it, else nullptr.
    const std::vector<TndIDTreeNode*>* siblingList() const;
    bool holdsChild(const TndIDTreeNode* node) const;
    void renumberChildren(size_t from);
    void attachChild(size_t position, TndIDTreeNode* node);
    void detachChild(TndIDTreeNode* node);

    TndIDTree* m_tree;
    int m_id = 0;
    std::vector<TndIDTreeNode*> m_children;
    TndIDTreeNode* m_parent = nullptr;
    int m_flatIndex = -1;
    int m_childIndex = -1;
    bool m_expanded = false;
    bool m_visible = false;
    int m_storedNextSiblingID = -1;
    TndDataRecord* m_record = nullptr;
    // Scratch mark of a deletion.
    quint8 m_deleteMark = 0;
};

// The tree over a data view.
class TndIDTree
{
public:
    TndIDTree();
    virtual ~TndIDTree();
    TndIDTree(const TndIDTree&) = delete;
    TndIDTree& operator=(const TndIDTree&) = delete;

    // ---- set-up
    TndDataView* DataView() const { return m_dataView; }
    // Deactivates, takes the view, activates again with the view's open
    // state, and tells the listeners.
    void SetDataView(TndDataView* view);
    bool Active() const { return m_active; }
    // Activation opens the view when it is closed, resolves the key fields
    // and builds the tree. EndTree "ndIDTree.DataView = nil" without a view,
    // "Please assign key fields" when a field is no column of the view, and
    // "加入节点的逻辑关系不正确" for a record that is its own parent; the tree
    // then stays inactive and empty.
    void SetActive(bool active);
    // Active and the view is open.
    bool GetDataActive() const;

    const QString& KeyFieldName() const { return m_keyFieldName; }
    const QString& ParentFieldName() const { return m_parentFieldName; }
    const QString& NextSiblingFieldName() const { return m_nextSiblingFieldName; }
    void SetKeyFieldName(const QString& name);
    void SetParentFieldName(const QString& name);
    void SetNextSiblingFieldName(const QString& name);
    TndField* KeyField() const { return m_keyField; }
    TndField* ParentField() const { return m_parentField; }
    TndField* NextSiblingField() const { return m_nextSiblingField; }

    bool AutoExpand() const { return m_autoExpand; }
    // Nodes created from now on start expanded and visible.
    void SetAutoExpand(bool autoExpand) { m_autoExpand = autoExpand; }
    // With it, AddNode gives each new record a fresh ID.
    bool AutoCreateKey() const { return m_autoCreateKey; }
    void SetAutoCreateKey(bool autoCreateKey) { m_autoCreateKey = autoCreateKey; }
    int ExpandLevel() const { return m_expandLevel; }
    // Nodes above depth level are expanded, nodes at depth level collapsed,
    // deeper nodes are left alone.
    void SetExpandLevel(int level);

    // ---- nodes
    // The hidden root: its children are the top-level nodes.
    TndIDTreeNode* Root() const { return m_root.get(); }
    int GetCount() const { return static_cast<int>(m_flat.size()); }
    // The node at a flat position; nullptr outside 0..GetCount()-1.
    TndIDTreeNode* GetItem(int index) const
    {
        return index >= 0 && index < GetCount() ? m_flat[static_cast<size_t>(index)] : nullptr;
    }
    int IndexOf(const TndIDTreeNode* node) const;
    TndIDTreeNode* GetFirstNode() const;
    TndIDTreeNode* GetLastNode() const;
    // Binary search over the nodes sorted by ID; nullptr when none.
    TndIDTreeNode* FindNode(int id) const;

    int SelectedIndex() const { return m_selectedIndex; }
    void SetSelectedIndex(int index) { m_selectedIndex = index; }
    TndIDTreeNode* GetSelected() const { return GetItem(m_selectedIndex); }

    // ---- IDs
    int NewIDSeed() const { return m_newIDSeed; }
    // Restarts the search for free IDs at value.
    void SetNewID(int value);
    // The first ID from the seed on that no node carries. The seed stays on
    // it until a node takes it; linked trees follow the seed.
    int GetNewID();

    // ---- editing
    // AddNode without leaving the record's bracket open.
    virtual TndIDTreeNode* Add(int parentID, int nextSiblingID);
    // Appends a record to the view with these links (and a fresh ID with
    // AutoCreateKey) and adds its node before the sibling nextSiblingID.
    // With beginUpdate the record's edit bracket stays open for the caller.
    // nullptr when CanAdd refuses or the view refuses the record; EndTree
    // when the view is missing or closed.
    TndIDTreeNode* AddNode(int parentID, int nextSiblingID, bool beginUpdate);
    // Adds the node of id (or re-links it when it exists) under parentID
    // before nextSiblingID. A parent that does not exist yet is made a
    // top-level placeholder until its own record arrives. EndTree
    // "加入节点的逻辑关系不正确" when parentID equals id.
    TndIDTreeNode* InternalAddNode(int id, int parentID, int nextSiblingID, TndDataRecord* record, bool notify);
    // Deletes the node and its subtree when CanDelete allows it.
    virtual bool DeleteNode(TndIDTreeNode* node);
    // Re-links the existing node of id.
    void MoveNode(int id, int parentID, int nextSiblingID, bool notify);
    virtual bool CanAdd(int parentID, int nextSiblingID);
    virtual bool CanDelete(TndIDTreeNode* node);

    // Writes back, repaints or deletes the record of a node (see
    // TndNodeChangeKind); the listeners hear NodeRecordChanged first. Nothing
    // while the tree is being built.
    virtual void NodeChanged(TndIDTreeNode* node, TndNodeChangeKind kind);

    // ---- linked trees
    // Links this tree with tree and every tree already linked to it. With
    // copyNodes this tree takes a copy of tree's nodes (same IDs and
    // records). EndTree "Can not link by a linked IDTree" when this tree is
    // linked already.
    void LinkTo(TndIDTree* tree, bool copyNodes);
    void Unlink();
    const std::vector<TndIDTree*>& LinkedTrees() const { return m_linkedTrees; }

    // ---- listeners
    void AddListener(IndIDTreeListener* listener) { m_listeners.AddListener(listener); }
    void RemoveListener(IndIDTreeListener* listener) { m_listeners.RemoveListener(listener); }

    // ---- brackets
    // While open the data set's views do not pass row changes on.
    void BeginUpdate();
    void EndUpdate();
    bool InUpdate() const { return m_updateCount > 0; }
    using UpdateGuard = TndBracketGuard<&TndIDTree::BeginUpdate, &TndIDTree::EndUpdate>;
    bool IsLoading() const { return m_loadCount > 0; }

    // The text of EndTree for links that would make a node its own ancestor.
    static QString BadLinkText();

    // The links of one record as the build reads them.
    struct LoadEntry;

    // EndTree "无法在一个关闭的数据集上执行该操作" without an open view.
    void CheckViewOpen() const;

    // The record's values of the three key fields, read as integers.
    int RecordKey(const TndDataRecord* record) const;
    int RecordParentID(const TndDataRecord* record) const;
    int RecordNextSiblingID(const TndDataRecord* record) const;

protected:
    // Resolves the three key fields through the view's columns (true) or
    // forgets them (false).
    virtual void InitKeyFields(bool active);
    // Called for each node built from a record, and for each copied node.
    virtual void AfterLoadNode(TndIDTreeNode* node);
    virtual std::unique_ptr<TndIDTreeNode> CreateNode();
    // Called for a record that AddNode has just appended, before its node.
    virtual void InitRecord(TndDataRecord* record);
    virtual void NodesDeleted(int index, int count);
    virtual void NodesInserted(int index, int count);
    virtual void NodesVisibilityChanged(const std::vector<bool>& visibleList, int start, int count);

    // Writes the links (and with AutoCreateKey the key) into a record.
    void WriteRecordLinks(TndDataRecord* record, int parentID, int nextSiblingID);
    void WriteRecordKey(TndDataRecord* record, int id);
    // Appends a record to the view with these links and, with AutoCreateKey,
    // the key newKey; InitRecord; then adds its node. A record that fails to
    // be set up is dropped again. nullptr when the view refuses the record.
    TndIDTreeNode* appendRecordNode(int parentID, int nextSiblingID, bool beginUpdate, int newKey);
    void NotifyNodesChanged(int index, int count);
    const TndIDTreeListenerManager& Listeners() const { return m_listeners; }

private:
    friend class TndIDTreeNode;
    void beginLoad() { ++m_loadCount; }
    void endLoad() { --m_loadCount; }
    using LoadGuard = TndBracketGuard<&TndIDTree::beginLoad, &TndIDTree::endLoad>;
    // Single-node visibility announcements wait while one is alive.
    void beginVisibilityUpdate() { ++m_visibilityUpdateCount; }
    void endVisibilityUpdate() { --m_visibilityUpdateCount; }
    using VisibilityGuard = TndBracketGuard<&TndIDTree::beginVisibilityUpdate, &TndIDTree::endVisibilityUpdate>;

    void resolveKeyField(TndField*& field, const QString& name);
    void loadNodes();
    void buildFrom(const std::vector<LoadEntry>& entries);
    void rebuildFlatList(bool announce);
    void freeAllNodes();
    void clearNodes();
    void copyNodesFrom(const TndIDTree& source);
    size_t idPosition(int id) const;
    TndIDTreeNode* findOrCreate(int id, bool& created);
    TndIDTreeNode* nodeOfRecord(const TndDataRecord* record) const;
    TndIDTreeNode* addNode(int id, int parentID, int nextSiblingID, TndDataRecord* record, bool notify, bool relayAdd);
    void removeChild(TndIDTreeNode* owner, TndIDTreeNode* node, bool notify);
    void deleteBlock(TndIDTreeNode* node, bool childrenOnly, bool free, bool notify);
    void renumberFlat(size_t from, size_t to);
    void renumberFlat(size_t from) { renumberFlat(from, m_flat.size()); }
    void insertFlatBlock(TndIDTreeNode* node);
    void moveFlatRange(int first, int middle, int end);
    void refreshDescendantVisibility(TndIDTreeNode* node);
    std::vector<bool> descendantVisibility(const TndIDTreeNode* node) const;
    void notifyNodeVisible(TndIDTreeNode* node);
    void writeLinks(TndIDTreeNode* node);
    void relay(TndTreeRelay kind, int id);

    std::unique_ptr<TndIDTreeNode> m_root;
    // Every node, sorted by ascending ID (owned).
    std::vector<std::unique_ptr<TndIDTreeNode>> m_nodes;
    // Every node but the root in pre-order.
    std::vector<TndIDTreeNode*> m_flat;
    // Nodes deleted without being freed, kept until the tree goes.
    std::vector<std::unique_ptr<TndIDTreeNode>> m_detached;
    QString m_keyFieldName;
    QString m_parentFieldName;
    QString m_nextSiblingFieldName;
    TndField* m_keyField = nullptr;
    TndField* m_parentField = nullptr;
    TndField* m_nextSiblingField = nullptr;
    int m_loadCount = 0;
    int m_updateCount = 0;
    TndDataSet* m_updateDataSet = nullptr;
    int m_visibilityUpdateCount = 0;
    TndDataView* m_dataView = nullptr;
    bool m_active = false;
    int m_selectedIndex = -1;
    bool m_autoExpand = false;
    int m_expandLevel = 0;
    bool m_autoCreateKey = false;
    int m_newIDSeed = 0;
    TndIDTreeListenerManager m_listeners;
    std::vector<TndIDTree*> m_linkedTrees;
};
