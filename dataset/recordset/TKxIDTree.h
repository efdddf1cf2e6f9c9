#pragma once

// A tree over the records of a record set, built from three integer fields
// of each record: its own ID, its parent's ID and the ID of the sibling that
// follows it (an ID below 0 means none). It keeps every node in display
// order (pre-order) in a flat list and edits the structure: add, delete,
// promote, demote, move up and down, expand and collapse. Every structural
// change is written back into the records' parent and next-sibling fields
// and told to the listeners (the tree grid over record sets).
//
// Each node knows the row of its record in the record set (its buffer row),
// so reaching the record is one move of the cursor; the key is searched only
// when the row no longer holds it. A node whose record cannot be found at
// all makes the write-back or delete fail with EKxTree.

#include "dataset/TndBracketGuard.h"
#include "dataset/TndTypes.h"

#include <QString>
#include <memory>
#include <vector>

class TKxIDTree;
class TKxIDTreeNode;
class TRecordField;
class TRecordSet;

// Raised by the ID trees over record sets.
QM_DECLARE_ERROR(EKxTree, EQmError);

// What the tree does with a node's record.
enum class TKxNodeChangeKind : int {
    Links = 0, // write the parent and next-sibling fields back when they differ
    Added = 1, // the node was just added: its record is reached
    Removed = 2, // delete the node's record
};

// What a tree tells the views that show it. Positions are positions in the
// tree's flat list.
class IKxIDTreeListener
{
public:
    virtual void NodesDeleted(TKxIDTree* tree, int index, int count) = 0;
    virtual void NodesInserted(TKxIDTree* tree, int index, int count) = 0;
    virtual void NodesChanged(TKxIDTree* tree, int index, int count) = 0;
    // One node's Visible flag was set (also to the value it had).
    virtual void NodeVisibleChanged(TKxIDTreeNode* node, bool visible) = 0;
    // The tree was given another record set (also nullptr).
    virtual void DataSetChanged(TRecordSet* dataSet) = 0;
    // The tree is being destroyed (the flag is always false).
    virtual void TreeDestroying(bool flag) = 0;

protected:
    ~IKxIDTreeListener() = default;
};

class TKxIDTreeNode
{
public:
    explicit TKxIDTreeNode(TKxIDTree* tree);
    virtual ~TKxIDTreeNode();
    TKxIDTreeNode(const TKxIDTreeNode&) = delete;
    TKxIDTreeNode& operator=(const TKxIDTreeNode&) = delete;

    TKxIDTree* Tree() const { return m_tree; }
    int ID() const { return m_id; }
    // nullptr for a top-level node.
    TKxIDTreeNode* Parent() const { return m_parent; }
    // Position in the flat list; -1 for the root and while building.
    int FlatIndex() const { return m_flatIndex; }
    bool Expanded() const { return m_expanded; }
    bool Visible() const { return m_visible; }
    // The row of the node's record in the record set.
    int BufferRow() const { return m_bufferRow; }
    int StoredNextSiblingID() const { return m_storedNextSiblingID; }
    // The node stands for a record (a placeholder for a missing parent does not).
    bool HasRecord() const { return m_hasRecord; }
    const std::vector<TKxIDTreeNode*>& Children() const { return m_children; }

    int GetParentID() const;
    TKxIDTreeNode* GetNextSibling() const;
    TKxIDTreeNode* GetPrevSibling() const;
    int GetNextSiblingID() const;
    TKxIDTreeNode* GetFirstChild() const;
    TKxIDTreeNode* GetLastChild() const;
    TKxIDTreeNode* GetChild(int index) const;
    int GetChildCount() const { return static_cast<int>(m_children.size()); }
    bool GetHasChildren() const { return !m_children.empty(); }
    int GetChildIndex() const;
    TKxIDTreeNode* GetLastDescendant() const;
    // Children plus their descendants.
    int GetDescendantCount() const;
    int GetLevel() const;
    bool GetExpanded() const { return m_expanded && m_visible; }
    void SetExpanded(bool expanded);

    // Deletes the node with its descendants and their records, the last in
    // display order first; the cursor goes to the node that takes the
    // node's place. With free the node itself is destroyed too (its
    // descendants always are). Answers whether the cursor reached that node.
    virtual bool Delete(bool free);
    virtual bool CanExpand() const { return true; }
    virtual bool CanCollapse() const { return true; }
    virtual bool Expand();
    virtual bool Collapse();
    // The structure edits; false when refused.
    virtual bool UpLevel();
    virtual bool DownLevel();
    virtual bool UpMove();
    virtual bool DownMove();
    virtual bool CanUpLevel() const { return m_parent != nullptr; }
    virtual bool CanDownLevel() const { return GetPrevSibling() != nullptr; }
    virtual bool CanUpMove() const { return GetPrevSibling() != nullptr; }
    virtual bool CanDownMove() const { return GetNextSibling() != nullptr; }

private:
    friend class TKxIDTree;

    // On the parent (or the tree's root): links a child before the child
    // whose ID is nextSiblingID (appended when there is none).
    void insertChild(int nextSiblingID, TKxIDTreeNode* node);
    void removeChild(TKxIDTreeNode* node);
    const std::vector<TKxIDTreeNode*>& siblings() const;
    void renumberChildren(size_t from);
    void setVisible(bool visible);
    void showChildren();
    void hideDescendants();

    TKxIDTree* m_tree;
    int m_id = -1;
    std::vector<TKxIDTreeNode*> m_children;
    TKxIDTreeNode* m_parent = nullptr;
    int m_flatIndex = -1;
    bool m_expanded = false;
    bool m_visible = false;
    int m_bufferRow = -1;
    int m_storedNextSiblingID = -1;
    int m_childIndex = 0;
    bool m_hasRecord = false;
};

class TKxIDTree
{
public:
    TKxIDTree();
    virtual ~TKxIDTree();
    TKxIDTree(const TKxIDTree&) = delete;
    TKxIDTree& operator=(const TKxIDTree&) = delete;

    TKxIDTreeNode* Root() const { return m_root.get(); }
    int GetCount() const { return static_cast<int>(m_flat.size()); }
    TKxIDTreeNode* GetItem(int index) const;
    TKxIDTreeNode* FindNode(int id) const;
    TKxIDTreeNode* GetLastNode() const { return m_flat.empty() ? nullptr : m_flat.back(); }
    int SelectedIndex() const { return m_selectedIndex; }
    void SetSelectedIndex(int index) { m_selectedIndex = index; }
    TKxIDTreeNode* GetSelected() const { return GetItem(m_selectedIndex); }
    bool AutoExpand() const { return m_autoExpand; }
    void SetAutoExpand(bool value) { m_autoExpand = value; }

    const QString& KeyFieldName() const { return m_keyName; }
    const QString& ParentFieldName() const { return m_parentName; }
    const QString& NextSiblingFieldName() const { return m_nextName; }
    void SetKeyFieldName(const QString& name);
    void SetParentFieldName(const QString& name);
    void SetNextSiblingFieldName(const QString& name);

    TRecordSet* DataSet() const { return m_dataSet; }
    void SetDataSet(TRecordSet* dataSet);
    bool Active() const { return m_active; }
    // EKxTree "KxIDTree.DataSet = nil" without a record set; a missing key
    // field is a database error and leaves the tree inactive.
    void SetActive(bool active);
    bool GetDataActive() const;
    bool GetUpdating() const { return m_loadCount > 0; }

    // A counter only the grid reads.
    void Lock() { ++m_lockCount; }
    void Unlock();
    bool GetLocked() const { return m_lockCount > 0; }
    // The record set's controls; with clearBuffer the link's buffer empties.
    void DisableControls(bool clearBuffer);
    void EnableControls(bool renumber);
    bool GetControlsDisabled() const { return m_controlsDisabled > 0; }

    // Moves the cursor to the record of the node at that flat position;
    // true when it moved the whole way.
    bool GotoNode(int flatIndex);
    // Gives each node the row its record holds, from that row on.
    void RefreshBufferRows(int fromRow);

    // Inserts a record (parent and next sibling set, InitRecord, posted) and
    // links its node; nullptr when CanAdd refuses.
    virtual TKxIDTreeNode* Add(int parentID, int nextSiblingID);
    bool DeleteNode(TKxIDTreeNode* node);
    // The tree's own rules, for callers that ask before they act.
    bool CanAddNode(int parentID, int nextSiblingID) const { return CanAdd(parentID, nextSiblingID); }
    bool CanDeleteNode(const TKxIDTreeNode* node) const { return CanDelete(node); }
    // Links (or re-links) the node of id under its parent before its next
    // sibling; a parent not seen yet stands at the top level meanwhile.
    TKxIDTreeNode* InternalAddNode(int id, int parentID, int nextSiblingID);
    // EKxTree when there is no record set or it is closed.
    void CheckDataSetOpen() const;

    void AddListener(IKxIDTreeListener* listener);
    void RemoveListener(IKxIDTreeListener* listener);

protected:
    virtual void InitKeyFields(bool active);
    virtual void AfterLoadNode(TKxIDTreeNode* node) { (void)node; }
    virtual std::unique_ptr<TKxIDTreeNode> CreateNode();
    virtual void NodeChanged(TKxIDTreeNode* node, TKxNodeChangeKind kind);
    virtual void NodesDeleted(int index, int count);
    virtual void NodesInserted(int index, int count);
    // A record being inserted by Add, before it is posted.
    virtual void InitRecord() { }
    // A record met while building; rejected records get no node.
    virtual void FilterRecord(TRecordSet& dataSet, bool& accept)
    {
        (void)dataSet;
        (void)accept;
    }
    virtual bool CanAdd(int parentID, int nextSiblingID) const
    {
        (void)parentID;
        (void)nextSiblingID;
        return true;
    }
    virtual bool CanDelete(const TKxIDTreeNode* node) const { return node != nullptr; }
    // Raises the tree's exception class.
    [[noreturn]] virtual void Raise(const QString& message) const;
    // Whether a node inserted outside building is shown before it enters
    // the flat list (the trees of report formulas do so).
    virtual bool VisibleBeforeFlat() const { return false; }

    // Frees every node (one NodesDeleted for all of them).
    void Clear();

private:
    friend class TKxIDTreeNode;
    class Link;

    void beginLoad() { ++m_loadCount; }
    void endLoad() { --m_loadCount; }
    using LoadGuard = TndBracketGuard<&TKxIDTree::beginLoad, &TKxIDTree::endLoad>;
    void loadNodes();
    void rebuildFlat();
    void renumber(int from);
    bool reachRecord(TKxIDTreeNode* node);
    void insertSorted(std::unique_ptr<TKxIDTreeNode> node);
    std::unique_ptr<TKxIDTreeNode> takeNode(TKxIDTreeNode* node);
    TKxIDTreeNode* findOrCreate(int id, bool& created);
    template <class Call> void tell(Call call);
    void nodeVisibleChanged(TKxIDTreeNode* node);
    void nodesChanged(int index, int count);
    void flatInsert(int position, TKxIDTreeNode* node);
    void flatErase(int position);

    std::unique_ptr<TKxIDTreeNode> m_root;
    std::vector<std::unique_ptr<TKxIDTreeNode>> m_nodes; // by ascending ID
    std::vector<TKxIDTreeNode*> m_flat;
    QString m_keyName;
    QString m_parentName;
    QString m_nextName;
    TRecordField* m_keyField = nullptr;
    TRecordField* m_parentField = nullptr;
    TRecordField* m_nextField = nullptr;
    int m_loadCount = 0;
    int m_controlsDisabled = 0;
    int m_lockCount = 0;
    TRecordSet* m_dataSet = nullptr;
    bool m_active = false;
    int m_selectedIndex = -1;
    std::unique_ptr<Link> m_link;
    bool m_autoExpand = false;
    std::vector<IKxIDTreeListener*> m_listeners;
};
