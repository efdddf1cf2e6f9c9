/*
 * Keeps a tree of nodes in step with the records of a data view, whose key, parent and
 * next-sibling columns describe the tree. Three structures have to agree: m_nodes owns the nodes,
 * sorted by ID; the child lists give the shape; m_flat holds the nodes in pre-order, with their
 * positions in m_flatIndex. Adding and moving go through addNode, deleting through deleteBlock,
 * which change the structures and report to NodeChanged. That method tells the listeners and
 * writes the links to the record or deletes it, except while loading.
 */
#include "dataset/TndIDTree.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndField.h"

#include <algorithm>
#include <functional>
#include <iterator>

namespace
{

const QString kClosedViewText = QStringLiteral("无法在一个关闭的数据集上执行该操作");

// The scratch mark of a node being deleted.
constexpr quint8 kDeleting = 1;

} // namespace

// ---- life

TndIDTree::TndIDTree()
{
    m_root = std::make_unique<TndIDTreeNode>(this);
    // The root is not in m_flat. Its index of -1 puts a first top-level node at -1 + 1 = 0 in
    // insertFlatBlock, and its flags make top-level nodes visible.
    m_root->m_expanded = true;
    m_root->m_visible = true;
    m_root->m_flatIndex = -1;
}

TndIDTree::~TndIDTree()
{
    Unlink();
    {
        // Clearing counts as loading, during which NodeChanged returns at once and so leaves the
        // records alone.
        LoadGuard loading(*this);
        clearNodes();
    }
    m_listeners.Broadcast([](IndIDTreeListener* l) { l->TreeDestroying(); });
}

void TndIDTree::SetDataView(TndDataView* view)
{
    if (view == m_dataView)
        return;
    // The resolved fields belong to the old view's columns, so the tree lets go of them before the
    // view changes.
    SetActive(false);
    m_dataView = view;
    if (view)
        SetActive(view->Active());
    m_listeners.Broadcast([view](IndIDTreeListener* l) { l->DataViewChanged(view); });
}

// Activation opens the view if needed, resolves the fields and loads the nodes. A missing field
// throws before m_active is set; a failed load frees the nodes, clears the fields and passes the
// exception on, but does not close the view again.
void TndIDTree::SetActive(bool active)
{
    if (active == m_active)
        return;
    if (active) {
        if (!m_dataView)
            throw EndTree(QStringLiteral("ndIDTree.DataView = nil"));
        if (!m_dataView->Active())
            m_dataView->Open();
        InitKeyFields(true);
        m_active = true;
        try {
            loadNodes();
        } catch (...) {
            m_active = false;
            LoadGuard loading(*this);
            freeAllNodes();
            InitKeyFields(false);
            throw;
        }
        return;
    }
    {
        LoadGuard loading(*this);
        clearNodes();
        InitKeyFields(false);
    }
    m_active = false;
    Unlink();
}

bool TndIDTree::GetDataActive() const
{
    return m_active && m_dataView && m_dataView->Active();
}

void TndIDTree::CheckViewOpen() const
{
    if (!m_dataView || !m_dataView->Active())
        throw EndTree(kClosedViewText);
}

// ---- key fields

namespace
{

TndField* columnField(const TndDataView* view, const QString& name)
{
    const TndViewColumn* column = view->FindColumn(name);
    return column ? column->Field() : nullptr;
}

} // namespace

// All or nothing: the members are set once the three columns are found, so a failure leaves them
// as they were.
void TndIDTree::InitKeyFields(bool active)
{
    if (!active) {
        m_keyField = m_parentField = m_nextSiblingField = nullptr;
        return;
    }
    TndField* key = m_dataView ? columnField(m_dataView, m_keyFieldName) : nullptr;
    TndField* parent = m_dataView ? columnField(m_dataView, m_parentFieldName) : nullptr;
    TndField* next = m_dataView ? columnField(m_dataView, m_nextSiblingFieldName) : nullptr;
    if (!key || !parent || !next)
        throw EndTree(QStringLiteral("Please assign key fields"));
    m_keyField = key;
    m_parentField = parent;
    m_nextSiblingField = next;
}

// An inactive tree just keeps the name, which InitKeyFields looks up on activation. In an active
// one the field changes at once; nodes already loaded are not rebuilt.
void TndIDTree::resolveKeyField(TndField*& field, const QString& name)
{
    if (!m_active || !m_dataView || !m_dataView->Active())
        return;
    TndField* found = columnField(m_dataView, name);
    if (!found)
        throw EndTree(QStringLiteral("Please assign key fields"));
    field = found;
}

void TndIDTree::SetKeyFieldName(const QString& name)
{
    m_keyFieldName = name;
    resolveKeyField(m_keyField, name);
}

void TndIDTree::SetParentFieldName(const QString& name)
{
    m_parentFieldName = name;
    resolveKeyField(m_parentField, name);
}

void TndIDTree::SetNextSiblingFieldName(const QString& name)
{
    m_nextSiblingFieldName = name;
    resolveKeyField(m_nextSiblingField, name);
}

int TndIDTree::RecordKey(const TndDataRecord* record) const
{
    return record->Values(m_keyField->Index())->AsInteger();
}

int TndIDTree::RecordParentID(const TndDataRecord* record) const
{
    return record->Values(m_parentField->Index())->AsInteger();
}

int TndIDTree::RecordNextSiblingID(const TndDataRecord* record) const
{
    return record->Values(m_nextSiblingField->Index())->AsInteger();
}

void TndIDTree::WriteRecordLinks(TndDataRecord* record, int parentID, int nextSiblingID)
{
    record->Values(m_parentField->Index())->SetAsInteger(parentID);
    record->Values(m_nextSiblingField->Index())->SetAsInteger(nextSiblingID);
}

void TndIDTree::WriteRecordKey(TndDataRecord* record, int id)
{
    record->Values(m_keyField->Index())->SetAsInteger(id);
}

// ---- hooks

void TndIDTree::AfterLoadNode(TndIDTreeNode*)
{
}

std::unique_ptr<TndIDTreeNode> TndIDTree::CreateNode()
{
    return std::make_unique<TndIDTreeNode>(this);
}

void TndIDTree::InitRecord(TndDataRecord*)
{
}

// ---- nodes

int TndIDTree::IndexOf(const TndIDTreeNode* node) const
{
    // Compares addresses only: callers may ask about a node that a deletion
    // has freed meanwhile.
    const auto it = std::find(m_flat.begin(), m_flat.end(), node);
    return it == m_flat.end() ? -1 : static_cast<int>(it - m_flat.begin());
}

TndIDTreeNode* TndIDTree::GetFirstNode() const
{
    return m_root->GetFirstChild();
}

TndIDTreeNode* TndIDTree::GetLastNode() const
{
    return m_flat.empty() ? nullptr : m_flat.back();
}

// Gives the place of the ID or, when missing, the place to insert it: with IDs 2, 5 and 9, 5 gives
// 1, 6 gives 2 and 10 gives 3, the end.
size_t TndIDTree::idPosition(int id) const
{
    const auto it = std::lower_bound(m_nodes.begin(), m_nodes.end(), id,
        [](const std::unique_ptr<TndIDTreeNode>& node, int v) { return node->m_id < v; });
    return static_cast<size_t>(it - m_nodes.begin());
}

TndIDTreeNode* TndIDTree::FindNode(int id) const
{
    if (m_nodes.empty() || id < m_nodes.front()->m_id || id > m_nodes.back()->m_id)
        return nullptr;
    const size_t position = idPosition(id);
    return position < m_nodes.size() && m_nodes[position]->m_id == id ? m_nodes[position].get() : nullptr;
}

// A new node gets its ID and its place in m_nodes here; addNode gives it the parent and record.
// Other nodes keep their addresses, as the vector holds pointers.
TndIDTreeNode* TndIDTree::findOrCreate(int id, bool& created)
{
    const size_t position = idPosition(id);
    if (position < m_nodes.size() && m_nodes[position]->m_id == id) {
        created = false;
        return m_nodes[position].get();
    }
    std::unique_ptr<TndIDTreeNode> node = CreateNode();
    node->m_id = id;
    created = true;
    return m_nodes.insert(m_nodes.begin() + static_cast<std::ptrdiff_t>(position), std::move(node))->get();
}

TndIDTreeNode* TndIDTree::nodeOfRecord(const TndDataRecord* record) const
{
    if (!record || !m_keyField)
        return nullptr;
    TndIDTreeNode* node = FindNode(RecordKey(record));
    // An equal key is not enough, as another record may carry the same ID.
    return node && node->m_record == record ? node : nullptr;
}

// ---- IDs

void TndIDTree::SetNewID(int value)
{
    m_newIDSeed = value;
    m_newIDSeed = GetNewID();
}

// Moves the seed to the first free ID from its present value on: with nodes 5 and 6, seed 5 gives
// 7. Nothing reserves the ID, so another call can return it again until a node uses it.
int TndIDTree::GetNewID()
{
    while (FindNode(m_newIDSeed))
        ++m_newIDSeed;
    const int id = m_newIDSeed;
    const std::vector<TndIDTree*> linked = m_linkedTrees;
    for (TndIDTree* tree : linked) {
        // Where trees are linked both ways the call comes back here; skipping a tree that has the
        // same seed ends the exchange.
        if (tree->m_newIDSeed != id)
            tree->SetNewID(id);
    }
    return id;
}

// ---- adding

bool TndIDTree::CanAdd(int, int)
{
    return true;
}

TndIDTreeNode* TndIDTree::Add(int parentID, int nextSiblingID)
{
    return AddNode(parentID, nextSiblingID, false);
}

// With beginUpdate the new record stays in its update, and the caller has to end it. The -1 stands
// for no key and is not written.
TndIDTreeNode* TndIDTree::AddNode(int parentID, int nextSiblingID, bool beginUpdate)
{
    CheckViewOpen();
    if (!CanAdd(parentID, nextSiblingID))
        return nullptr;
    return appendRecordNode(parentID, nextSiblingID, beginUpdate, m_autoCreateKey ? GetNewID() : -1);
}

TndIDTreeNode* TndIDTree::appendRecordNode(int parentID, int nextSiblingID, bool beginUpdate, int newKey)
{
    // An inactive tree over an open view has not resolved its fields yet.
    if (!m_keyField || !m_parentField || !m_nextSiblingField)
        throw EndTree(QStringLiteral("Please assign key fields"));
    TndDataRecord* record = m_dataView->AddRecord(true);
    if (!record)
        return nullptr;
    int id = 0;
    try {
        WriteRecordLinks(record, parentID, nextSiblingID);
        if (m_autoCreateKey)
            WriteRecordKey(record, newKey);
        InitRecord(record);
        // Read back because InitRecord may have set the key. The self-link test that follows
        // repeats the one in addNode while the record can still be cancelled.
        id = RecordKey(record);
        if (parentID == id)
            throw EndTree(BadLinkText());
    } catch (...) {
        // A record that could not be set up is dropped, never kept half made.
        record->Cancel();
        throw;
    }
    if (!beginUpdate)
        record->EndUpdate();
    return addNode(id, parentID, nextSiblingID, record, true, true);
}

TndIDTreeNode* TndIDTree::InternalAddNode(int id, int parentID, int nextSiblingID, TndDataRecord* record, bool notify)
{
    return addNode(id, parentID, nextSiblingID, record, notify, true);
}

// Adds a node, or moves an existing one with its descendants. A negative parentID means top level.
// The link checks come before any change, so a refused link leaves the tree as it was. MoveNode
// passes relayAdd as false because it relays Relink itself.
TndIDTreeNode* TndIDTree::addNode(
    int id, int parentID, int nextSiblingID, TndDataRecord* record, bool notify, bool relayAdd)
{
    if (parentID == id)
        throw EndTree(BadLinkText());
    // A node never goes below itself: that would make a loop.
    if (parentID >= 0) {
        const TndIDTreeNode* existing = FindNode(id);
        // Climbs from the new parent to the top: with 3 below 2 and 2 below 1, moving 1 below 3
        // meets 3, 2 and then 1, and is refused. An ID new to the tree has no descendants and
        // skips this.
        for (const TndIDTreeNode* p = FindNode(parentID); existing && p; p = p->m_parent) {
            if (p == existing)
                throw EndTree(BadLinkText());
        }
    }
    bool created = false;
    TndIDTreeNode* node = findOrCreate(id, created);
    if (!created) {
        if (TndIDTreeNode* owner = node->container(); owner && owner->holdsChild(node))
            removeChild(owner, node, notify);
    }
    TndIDTreeNode* parent = nullptr;
    if (parentID >= 0) {
        bool parentCreated = false;
        // An unknown parent is created at the top level without a record. When its own record
        // comes, findOrCreate finds it and it moves into place with its children, so a child can
        // arrive before its parent.
        parent = findOrCreate(parentID, parentCreated);
        if (parentCreated)
            m_root->InsertChild(-1, parent);
    }
    (parent ? parent : m_root.get())->InsertChild(nextSiblingID, node);
    node->m_record = record;

    if (notify && !IsLoading()) {
        if (TndIDTreeNode* prev = node->GetPrevSibling())
            NodeChanged(prev, TndNodeChangeKind::Links);
        if (created) {
            NodeChanged(node, TndNodeChangeKind::Added);
            if (parent)
                NodeChanged(parent, TndNodeChangeKind::Links);
        } else {
            NodeChanged(node, TndNodeChangeKind::Links);
        }
        if (relayAdd)
            relay(TndTreeRelay::Add, id);
    }
    return node;
}

void TndIDTree::MoveNode(int id, int parentID, int nextSiblingID, bool notify)
{
    TndIDTreeNode* node = FindNode(id);
    if (!node)
        return;
    // Taken before the move, which changes the neighbours. Its next-sibling link is checked once
    // more after the move, when the final order is known.
    TndIDTreeNode* formerPrev = node->GetPrevSibling();
    addNode(id, parentID, nextSiblingID, node->m_record, notify, false);
    if (notify && !IsLoading()) {
        if (formerPrev)
            NodeChanged(formerPrev, TndNodeChangeKind::Links);
        relay(TndTreeRelay::Relink, id);
    }
}

// ---- deleting

bool TndIDTree::CanDelete(TndIDTreeNode* node)
{
    return node != nullptr;
}

bool TndIDTree::DeleteNode(TndIDTreeNode* node)
{
    if (!node || !CanDelete(node))
        return false;
    node->Delete(true, true);
    return true;
}

// Removes a node with its descendants, or just these with childrenOnly; in pre-order they form one
// unbroken range of m_flat. The lists are put in order before NodeChanged deletes the records, and
// the nodes go last. Without free they move to m_detached and stay alive.
void TndIDTree::deleteBlock(TndIDTreeNode* node, bool childrenOnly, bool free, bool notify)
{
    TndIDTreeNode* top = childrenOnly ? node->GetFirstChild() : node;
    if (node == m_root.get() || !top || top->m_flatIndex < 0)
        return;
    // Kept for relay at the end, when the node may already be freed.
    const int id = node->m_id;
    const int first = top->m_flatIndex;
    const TndIDTreeNode* lastDescendant = node->GetLastDescendant();
    const int last = lastDescendant ? lastDescendant->m_flatIndex : node->m_flatIndex;
    TndIDTreeNode* prevSibling = childrenOnly ? nullptr : node->GetPrevSibling();
    const TndIDTreeNode* before = GetItem(first - 1);
    const TndIDTreeNode* after = GetItem(last + 1);

    // The view's current record stays current when it lies below the block.
    TndDataRecord* current = m_dataView ? m_dataView->Current() : nullptr;
    TndDataRecord* keepCurrent = nullptr;
    // Equal to last means that the current node is itself removed; currentRemoved is then set and
    // goes first below.
    if (const TndIDTreeNode* currentNode = nodeOfRecord(current); currentNode && currentNode->m_flatIndex >= last)
        keepCurrent = current;

    if (childrenOnly)
        node->m_children.clear();
    else if (TndIDTreeNode* owner = node->container(); owner && owner->holdsChild(node))
        owner->detachChild(node);

    std::vector<TndIDTreeNode*> collected;
    collected.reserve(static_cast<size_t>(last - first + 1));
    std::vector<std::unique_ptr<TndIDTreeNode>> removed;
    bool currentRemoved = false;
    {
        UpdateGuard update(*this);
        // Runs backwards, so the records are later deleted children first: the range 4 to 6 is
        // collected as 6, 5, 4.
        for (int position = last; position >= first; --position) {
            TndIDTreeNode* n = m_flat[static_cast<size_t>(position)];
            if (current && n->m_record == current)
                currentRemoved = true;
            n->m_deleteMark = kDeleting;
            n->m_flatIndex = -1;
            collected.push_back(n);
        }
        m_flat.erase(m_flat.begin() + first, m_flat.begin() + last + 1);
        removed.reserve(collected.size());
        size_t kept = 0;
        // Closes the gaps in place and keeps the order by ID that idPosition needs. With the
        // second of four nodes marked, the third goes to slot 1, the fourth to slot 2, and three
        // remain.
        for (size_t i = 0; i < m_nodes.size(); ++i) {
            if (m_nodes[i]->m_deleteMark == kDeleting)
                removed.push_back(std::move(m_nodes[i]));
            else if (kept++ != i)
                m_nodes[kept - 1] = std::move(m_nodes[i]);
        }
        m_nodes.resize(kept);
        if (notify && prevSibling)
            NodeChanged(prevSibling, TndNodeChangeKind::Links);
    }
    renumberFlat(static_cast<size_t>(first));

    for (size_t i = 0; i < collected.size(); ++i) {
        if (!notify)
            continue;
        // Set just before the topmost node's record is deleted. If the current record was in the
        // block, the node after it is preferred, then the one before, then none.
        if (i + 1 == collected.size() && m_dataView) {
            if (currentRemoved)
                m_dataView->SetPendingGoto(after ? after->m_record : before ? before->m_record : nullptr);
            else if (keepCurrent)
                m_dataView->SetPendingGoto(keepCurrent);
        }
        NodeChanged(collected[i], TndNodeChangeKind::Removed);
    }
    for (auto& n : removed)
        n->m_deleteMark = 0;
    if (!free)
        std::move(removed.begin(), removed.end(), std::back_inserter(m_detached));
    removed.clear();
    // Sent even without notify, because the flat positions have shifted all the same.
    NodesDeleted(first, last - first + 1);
    if (notify)
        relay(childrenOnly ? TndTreeRelay::DeleteChildren : TndTreeRelay::Delete, id);
}

// ---- the flat list

void TndIDTree::renumberFlat(size_t from, size_t to)
{
    for (size_t i = from; i < to && i < m_flat.size(); ++i)
        m_flat[i]->m_flatIndex = static_cast<int>(i);
}

// Needs the node in its container's child list already, as the position follows from the previous
// sibling, and not yet in m_flat.
void TndIDTree::insertFlatBlock(TndIDTreeNode* node)
{
    const TndIDTreeNode* prev = node->GetPrevSibling();
    int position;
    if (prev) {
        const TndIDTreeNode* last = prev->GetLastDescendant();
        // Goes behind the sibling's whole subtree: with the sibling at 3 and its last descendant
        // at 6 the position is 7.
        position = (last ? last : prev)->m_flatIndex + 1;
    } else {
        position = node->container()->m_flatIndex + 1;
    }
    // The node comes with its descendants, in pre-order.
    std::vector<TndIDTreeNode*> block;
    std::vector<TndIDTreeNode*> stack { node };
    while (!stack.empty()) {
        TndIDTreeNode* n = stack.back();
        stack.pop_back();
        block.push_back(n);
        // Pushed in reverse, so the first child is popped first and its subtree comes before the
        // next child.
        stack.insert(stack.end(), n->m_children.rbegin(), n->m_children.rend());
    }
    m_flat.insert(m_flat.begin() + position, block.begin(), block.end());
    renumberFlat(static_cast<size_t>(position));
    refreshDescendantVisibility(node);
    NodesInserted(position, static_cast<int>(block.size()));
}

// Unhooks a node without freeing it. Its own child list stays, so insertFlatBlock can put the
// whole subtree back elsewhere.
void TndIDTree::removeChild(TndIDTreeNode* owner, TndIDTreeNode* node, bool notify)
{
    if (!owner->holdsChild(node))
        return;
    TndIDTreeNode* formerPrev = node->GetPrevSibling();
    const int position = node->m_flatIndex;
    const int count = 1 + node->GetDescendantCount();
    owner->detachChild(node);
    // While loading, or for a node outside m_flat, the child list is all that changes.
    if (IsLoading() || position < 0)
        return;
    for (int i = position; i < position + count; ++i)
        m_flat[static_cast<size_t>(i)]->m_flatIndex = -1;
    m_flat.erase(m_flat.begin() + position, m_flat.begin() + position + count);
    renumberFlat(static_cast<size_t>(position));
    // The former previous sibling's next-sibling link changed (when it has
    // children it is not the node now before the position).
    if (notify)
        NodeChanged(formerPrev ? formerPrev : GetItem(position - 1), TndNodeChangeKind::Links);
    NodesDeleted(position, count);
}

// Swaps two neighbouring stretches and keeps the order inside both: with 2, 4 and 7, items 4 to 6
// go to 2 to 4, and items 2 and 3 to 5 and 6. Positions outside the range stay, so renumbering
// stops at end.
void TndIDTree::moveFlatRange(int first, int middle, int end)
{
    std::rotate(m_flat.begin() + first, m_flat.begin() + middle, m_flat.begin() + end);
    renumberFlat(static_cast<size_t>(first), static_cast<size_t>(end));
    for (int i = first; i < end; ++i)
        notifyNodeVisible(m_flat[static_cast<size_t>(i)]);
}

// The node's own flags have to be right beforehand. Parents precede their children in m_flat, so a
// parent's flag is settled when the child reads it, and one pass is enough.
void TndIDTree::refreshDescendantVisibility(TndIDTreeNode* node)
{
    const int first = node->m_flatIndex + 1;
    const int end = first + node->GetDescendantCount();
    for (int i = first; i < end; ++i) {
        TndIDTreeNode* n = m_flat[static_cast<size_t>(i)];
        const TndIDTreeNode* owner = n->m_parent ? n->m_parent : m_root.get();
        n->m_visible = owner->m_visible && owner->m_expanded;
    }
}

std::vector<bool> TndIDTree::descendantVisibility(const TndIDTreeNode* node) const
{
    const int first = node->m_flatIndex + 1;
    const int count = node->GetDescendantCount();
    std::vector<bool> visible(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        visible[static_cast<size_t>(i)] = m_flat[static_cast<size_t>(first + i)]->m_visible;
    return visible;
}

// Level 0 collapses the top-level nodes, level 1 expands them and collapses their children. Nodes
// below a collapsed one are not visited and keep their state, and a negative level never reaches
// 0, so it expands everything.
void TndIDTree::SetExpandLevel(int level)
{
    m_expandLevel = level;
    const std::function<void(TndIDTreeNode*, int)> apply = [&apply](TndIDTreeNode* node, int remaining) {
        if (remaining == 0) {
            node->Collapse();
            return;
        }
        node->Expand();
        const std::vector<TndIDTreeNode*> children = node->m_children;
        for (TndIDTreeNode* child : children)
            apply(child, remaining - 1);
    };
    const std::vector<TndIDTreeNode*> topLevel = m_root->m_children;
    for (TndIDTreeNode* node : topLevel)
        apply(node, level);
}

// ---- notifications

void TndIDTree::NodeChanged(TndIDTreeNode* node, TndNodeChangeKind kind)
{
    // Nodes being loaded come from the records, so nothing is written back. Null is ignored, which
    // lets removeChild pass on a missing neighbour.
    if (IsLoading() || !node)
        return;
    const int id = node->m_id;
    // Sent before the record is touched. For Removed the listeners get an ID that deleteBlock has
    // already taken out of m_nodes.
    m_listeners.Broadcast([id, kind](IndIDTreeListener* l) { l->NodeRecordChanged(id, kind); });
    if (!m_dataView)
        return;
    switch (kind) {
    case TndNodeChangeKind::Links:
        writeLinks(node);
        NotifyNodesChanged(node->m_flatIndex, 1);
        break;
    case TndNodeChangeKind::Added:
        NotifyNodesChanged(node->m_flatIndex, 1);
        break;
    case TndNodeChangeKind::Removed:
        if (TndDataRecord* record = node->m_record) {
            // Cleared first, so nothing called during the deletion reaches the record through the
            // node.
            node->m_record = nullptr;
            m_dataView->DeleteRecord(record);
        }
        break;
    }
}

// The comparison avoids an edit when the links already agree. Parents created ahead of their
// record have none and are passed over.
void TndIDTree::writeLinks(TndIDTreeNode* node)
{
    TndDataRecord* record = node->m_record;
    if (!record || !m_parentField || !m_nextSiblingField)
        return;
    const int parentID = node->GetParentID();
    const int nextSiblingID = node->GetNextSiblingID();
    if (RecordParentID(record) == parentID && RecordNextSiblingID(record) == nextSiblingID)
        return;
    TndDataRecord::UpdateGuard edit(*record);
    WriteRecordLinks(record, parentID, nextSiblingID);
}

void TndIDTree::NotifyNodesChanged(int index, int count)
{
    m_listeners.Broadcast([this, index, count](IndIDTreeListener* l) { l->NodesChanged(this, index, count); });
}

void TndIDTree::NodesDeleted(int index, int count)
{
    m_listeners.Broadcast([this, index, count](IndIDTreeListener* l) { l->NodesDeleted(this, index, count); });
}

void TndIDTree::NodesInserted(int index, int count)
{
    m_listeners.Broadcast([this, index, count](IndIDTreeListener* l) { l->NodesInserted(this, index, count); });
}

void TndIDTree::NodesVisibilityChanged(const std::vector<bool>& visibleList, int start, int count)
{
    m_listeners.Broadcast([&](IndIDTreeListener* l) { l->NodesVisibilityChanged(this, visibleList, start, count); });
}

void TndIDTree::notifyNodeVisible(TndIDTreeNode* node)
{
    if (m_visibilityUpdateCount > 0)
        return;
    const bool visible = node->m_visible;
    m_listeners.Broadcast([node, visible](IndIDTreeListener* l) { l->NodeVisibleChanged(node, visible); });
}

// ---- brackets

void TndIDTree::BeginUpdate()
{
    // Brackets nest, and the outermost one alone disables the controls. The data set is
    // remembered, so the same one is enabled again even if the view has changed meanwhile.
    if (m_updateCount++ == 0) {
        m_updateDataSet = m_dataView ? m_dataView->DataSet() : nullptr;
        if (m_updateDataSet)
            m_updateDataSet->DisableControls();
    }
}

void TndIDTree::EndUpdate()
{
    if (m_updateCount == 0)
        return;
    if (--m_updateCount == 0 && m_updateDataSet) {
        TndDataSet* dataSet = m_updateDataSet;
        // Cleared before the call, since EnableControls may lead to a new BeginUpdate that stores
        // its own data set.
        m_updateDataSet = nullptr;
        dataSet->EnableControls();
    }
}
