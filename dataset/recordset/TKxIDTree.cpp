// The tree over a record set: building, the node list, reaching records and
// writing them back. The structure edits of the nodes are in
// TKxIDTreeNode.cpp.

#include "dataset/recordset/TKxIDTree.h"

#include "dataset/recordset/TRecordField.h"
#include "dataset/recordset/TRecordSet.h"
#include "dataset/recordset/TRecordSetLink.h"

#include <algorithm>

// The tree's link to its record set: it sizes its buffer to the rows and
// passes nothing else on, as a change of the rows does not rebuild the tree.
class TKxIDTree::Link final : public TRecordSetLink
{
protected:
    // The buffer spans the whole record set, so the link's ActiveRecord can be used as a row
    // number from 0 to RecordCount - 1. The rows kept in the nodes and the walk in
    // RefreshBufferRows depend on that.
    void DataSetChanged() override { SetBufferCount(RecordCount()); }
    void ActiveChanged() override { SetBufferCount(RecordCount()); }
};

TKxIDTree::TKxIDTree()
    : m_link(std::make_unique<Link>())
{
    // Made once every member is set: a node reads the tree's AutoExpand.
    m_root = std::make_unique<TKxIDTreeNode>(this);
    // insertChild shows a child when its parent is both visible and expanded, so these two flags
    // are what make top-level nodes appear.
    m_root->m_expanded = true;
    m_root->m_visible = true;
}

TKxIDTree::~TKxIDTree()
{
    // Clearing comes first, while the listeners are still registered, so they hear NodesDeleted
    // before TreeDestroying.
    Clear();
    m_link->SetRecordSet(nullptr);
    // A copy is walked because a listener may remove itself from m_listeners during the call.
    const std::vector<IKxIDTreeListener*> listeners = m_listeners;
    for (IKxIDTreeListener* listener : listeners)
        listener->TreeDestroying(false);
}

template <class Call> void TKxIDTree::tell(Call call)
{
    // The round runs over a copy, so listeners may add or remove others meanwhile. The second
    // lookup skips one that was removed earlier in the same round; one added during the round is
    // first called on the next event.
    const std::vector<IKxIDTreeListener*> listeners = m_listeners;
    for (IKxIDTreeListener* listener : listeners)
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
            call(listener);
}

void TKxIDTree::AddListener(IKxIDTreeListener* listener)
{
    // Null and duplicates are ignored, so a listener gets one call per event however often it is
    // added.
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void TKxIDTree::RemoveListener(IKxIDTreeListener* listener)
{
    std::erase(m_listeners, listener);
}

void TKxIDTree::Raise(const QString& message) const
{
    throw EKxTree(message);
}

// ---- the record set ---------------------------------------------------------------

void TKxIDTree::SetDataSet(TRecordSet* dataSet)
{
    if (dataSet == m_dataSet)
        return;
    // Nodes and field pointers refer to the old record set, so both are dropped before the new one
    // is attached. The tree stays inactive afterwards: nodes appear once SetActive(true) is
    // called.
    m_active = false;
    Clear();
    InitKeyFields(false);
    m_dataSet = dataSet;
    m_link->SetRecordSet(dataSet);
    m_link->SetBufferCount(m_link->RecordCount());
    tell([dataSet](IKxIDTreeListener* l) { l->DataSetChanged(dataSet); });
}

void TKxIDTree::SetActive(bool active)
{
    if (active == m_active)
        return;
    if (!active) {
        Clear();
        InitKeyFields(false);
        m_active = false;
        return;
    }
    if (!m_dataSet)
        Raise(QStringLiteral("KxIDTree.DataSet = nil"));
    if (!m_dataSet->Active())
        m_dataSet->Open();
    m_link->SetBufferCount(m_dataSet->RecordCount());
    // The fields are looked up before m_active is set, so a missing field leaves the tree
    // inactive.
    InitKeyFields(true);
    m_active = true;
    try {
        loadNodes();
    } catch (...) {
        // A load that fails halfway leaves no partial tree: the flag goes back and the nodes built
        // so far are freed.
        m_active = false;
        Clear();
        throw;
    }
}

bool TKxIDTree::GetDataActive() const
{
    // The record set can be closed while the tree still counts as active, so both states are
    // asked.
    return m_active && m_dataSet && m_dataSet->Active();
}

void TKxIDTree::InitKeyFields(bool active)
{
    if (!active) {
        m_keyField = m_parentField = m_nextField = nullptr;
        return;
    }
    m_keyField = &m_dataSet->FieldByName(m_keyName);
    m_parentField = &m_dataSet->FieldByName(m_parentName);
    m_nextField = &m_dataSet->FieldByName(m_nextName);
}

void TKxIDTree::SetKeyFieldName(const QString& name)
{
    // The name is kept in any case; the field itself is looked up now only while data is open,
    // otherwise by InitKeyFields on activation. Existing nodes are not rebuilt.
    m_keyName = name;
    if (GetDataActive())
        m_keyField = &m_dataSet->FieldByName(name);
}

void TKxIDTree::SetParentFieldName(const QString& name)
{
    m_parentName = name;
    if (GetDataActive())
        m_parentField = &m_dataSet->FieldByName(name);
}

void TKxIDTree::SetNextSiblingFieldName(const QString& name)
{
    m_nextName = name;
    if (GetDataActive())
        m_nextField = &m_dataSet->FieldByName(name);
}

void TKxIDTree::CheckDataSetOpen() const
{
    if (!m_dataSet || !m_dataSet->Active())
        Raise(QStringLiteral("无法在一个关闭的数据集上执行该操作"));
}

void TKxIDTree::Unlock()
{
    if (m_lockCount > 0)
        --m_lockCount;
}

void TKxIDTree::DisableControls(bool clearBuffer)
{
    // Calls nest and each one is passed on to the record set, so every DisableControls needs its
    // own EnableControls, also on the exception path.
    ++m_controlsDisabled;
    if (m_dataSet)
        m_dataSet->DisableControls();
    if (clearBuffer)
        m_link->SetBufferCount(0);
}

void TKxIDTree::EnableControls(bool renumber)
{
    if (m_controlsDisabled > 0)
        --m_controlsDisabled;
    if (m_dataSet)
        m_dataSet->EnableControls();
    // The buffer gets its full size back before the rows are read, as DisableControls may have
    // emptied it. Only the outermost call renumbers.
    m_link->SetBufferCount(m_link->RecordCount());
    if (m_controlsDisabled == 0 && renumber)
        RefreshBufferRows(0);
}

// ---- nodes ----------------------------------------------------------------------------

TKxIDTreeNode* TKxIDTree::GetItem(int index) const
{
    return index >= 0 && index < GetCount() ? m_flat[index] : nullptr;
}

TKxIDTreeNode* TKxIDTree::FindNode(int id) const
{
    // Binary search over m_nodes, which is kept by ascending ID; IDs outside the range are turned
    // away first. It also finds nodes that are not in the flat list yet, which building relies on.
    if (m_nodes.empty() || id < m_nodes.front()->ID() || id > m_nodes.back()->ID())
        return nullptr;
    const auto it = std::lower_bound(
        m_nodes.begin(), m_nodes.end(), id, [](const auto& node, int value) { return node->ID() < value; });
    return it != m_nodes.end() && (*it)->ID() == id ? it->get() : nullptr;
}

std::unique_ptr<TKxIDTreeNode> TKxIDTree::CreateNode()
{
    return std::make_unique<TKxIDTreeNode>(this);
}

void TKxIDTree::insertSorted(std::unique_ptr<TKxIDTreeNode> node)
{
    // The ID must be set before this call, since it decides the position; changing it later would
    // break the searches.
    const int id = node->ID();
    const auto it = std::lower_bound(
        m_nodes.begin(), m_nodes.end(), id, [](const auto& n, int value) { return n->ID() < value; });
    m_nodes.insert(it, std::move(node));
}

std::unique_ptr<TKxIDTreeNode> TKxIDTree::takeNode(TKxIDTreeNode* node)
{
    // Hands ownership to the caller. The parent's child list and the flat list still point to the
    // node, so the caller has to unlink it there.
    const auto it = std::lower_bound(
        m_nodes.begin(), m_nodes.end(), node->ID(), [](const auto& n, int value) { return n->ID() < value; });
    if (it == m_nodes.end() || it->get() != node)
        return nullptr;
    std::unique_ptr<TKxIDTreeNode> owned = std::move(*it);
    m_nodes.erase(it);
    return owned;
}

TKxIDTreeNode* TKxIDTree::findOrCreate(int id, bool& created)
{
    created = false;
    if (TKxIDTreeNode* node = FindNode(id))
        return node;
    std::unique_ptr<TKxIDTreeNode> node = CreateNode();
    node->m_id = id;
    // The raw pointer stays good when m_nodes grows or shifts, because only the owning pointers
    // move, not the nodes.
    TKxIDTreeNode* raw = node.get();
    insertSorted(std::move(node));
    created = true;
    return raw;
}

void TKxIDTree::Clear()
{
    const int count = GetCount();
    // The flat list and the root's children are plain pointers, so they are emptied before m_nodes
    // destroys the nodes. The count is taken beforehand for the listeners.
    m_flat.clear();
    m_root->m_children.clear();
    m_nodes.clear();
    m_selectedIndex = -1;
    NodesDeleted(0, count);
}

void TKxIDTree::NodesDeleted(int index, int count)
{
    tell([this, index, count](IKxIDTreeListener* l) { l->NodesDeleted(this, index, count); });
}

void TKxIDTree::NodesInserted(int index, int count)
{
    tell([this, index, count](IKxIDTreeListener* l) { l->NodesInserted(this, index, count); });
}

void TKxIDTree::nodeVisibleChanged(TKxIDTreeNode* node)
{
    tell([node](IKxIDTreeListener* l) { l->NodeVisibleChanged(node, node->Visible()); });
}

void TKxIDTree::nodesChanged(int index, int count)
{
    tell([this, index, count](IKxIDTreeListener* l) { l->NodesChanged(this, index, count); });
}

void TKxIDTree::flatInsert(int position, TKxIDTreeNode* node)
{
    m_flat.insert(m_flat.begin() + position, node);
    renumber(position);
}

void TKxIDTree::flatErase(int position)
{
    // An index of -1 marks a node as outside the flat list; removeChild tests for it.
    m_flat[position]->m_flatIndex = -1;
    m_flat.erase(m_flat.begin() + position);
    renumber(position);
}

void TKxIDTree::renumber(int from)
{
    for (int i = std::max(from, 0); i < GetCount(); ++i)
        m_flat[i]->m_flatIndex = i;
    // While loading or with controls disabled the rows are left alone: whoever opened that bracket
    // sees to them. Otherwise they are read again from the cursor's row on.
    if (m_loadCount == 0 && m_controlsDisabled == 0 && GetDataActive())
        RefreshBufferRows(m_link->ActiveRecord());
}

void TKxIDTree::rebuildFlat()
{
    m_flat.clear();
    // Pre-order without recursion: children are pushed in reverse so that the first one is popped
    // first. With top level A, D and B, C under A, the stack starts as D, A; popping A pushes C,
    // B, which gives A, B, C, D.
    std::vector<TKxIDTreeNode*> stack(m_root->m_children.rbegin(), m_root->m_children.rend());
    while (!stack.empty()) {
        TKxIDTreeNode* node = stack.back();
        stack.pop_back();
        node->m_flatIndex = static_cast<int>(m_flat.size());
        m_flat.push_back(node);
        stack.insert(stack.end(), node->m_children.rbegin(), node->m_children.rend());
    }
}

// ---- building ---------------------------------------------------------------------------

void TKxIDTree::loadNodes()
{
    // While this guard lives, insertChild leaves the flat list alone and NodeChanged writes
    // nothing, so reading the records does not edit them. The flat list is made in one go at the
    // end and told as a single insertion.
    LoadGuard loading(*this);
    Clear();
    if (!m_dataSet)
        return;
    TRecordSet::ControlsGuard controls(*m_dataSet);
    m_dataSet->First();
    while (!m_dataSet->Eof()) {
        bool accept = true;
        FilterRecord(*m_dataSet, accept);
        if (accept) {
            const int next = m_nextField->AsInteger();
            const int parent = m_parentField->AsInteger();
            const int id = m_keyField->AsInteger();
            TKxIDTreeNode* node = InternalAddNode(id, parent, next);
            node->m_bufferRow = m_link->ActiveRecord();
            AfterLoadNode(node);
        }
        m_dataSet->Next();
    }
    rebuildFlat();
    if (GetCount() > 0) {
        NodesInserted(0, GetCount());
        GotoNode(0);
    }
}

TKxIDTreeNode* TKxIDTree::InternalAddNode(int id, int parentID, int nextSiblingID)
{
    // A node cannot be its own parent.
    if (parentID == id)
        Raise(QStringLiteral("加入节点的逻辑关系不正确"));
    bool created = false;
    TKxIDTreeNode* node = findOrCreate(id, created);
    // The node is already there either as a placeholder or because it is being re-linked, so it
    // leaves its old place first. If record 5 names parent 9 before 9 is read, 9 is made at the
    // top level with 5 below it; when 9's own record comes, 9 is taken out and linked again with 5
    // still attached.
    if (!created)
        (node->m_parent ? node->m_parent : m_root.get())->removeChild(node);
    TKxIDTreeNode* parent = nullptr;
    if (parentID >= 0) {
        bool parentCreated = false;
        parent = findOrCreate(parentID, parentCreated);
        // A parent not seen yet waits at the top level for its own record.
        if (parentCreated)
            m_root->insertChild(-1, parent);
    }
    (parent ? parent : m_root.get())->insertChild(nextSiblingID, node);
    node->m_hasRecord = true;
    if (m_loadCount > 0)
        return node;
    // A new record shifts the rows behind it, and the write-back below reaches records by row.
    RefreshBufferRows(0);
    // The sibling before this node must now name it as its next one. The node itself comes last,
    // which puts the cursor on its record; a created node needs no write, as its record already
    // holds the links.
    if (TKxIDTreeNode* previous = node->GetPrevSibling())
        NodeChanged(previous, TKxNodeChangeKind::Links);
    NodeChanged(node, created ? TKxNodeChangeKind::Added : TKxNodeChangeKind::Links);
    return node;
}

// ---- records ------------------------------------------------------------------------

bool TKxIDTree::GotoNode(int flatIndex)
{
    const TKxIDTreeNode* node = GetItem(flatIndex);
    if (!m_dataSet || !m_dataSet->Active())
        return false;
    // An index outside the list asks for a move of 0 rows, so the cursor stays.
    const int distance = node ? node->m_bufferRow - m_link->ActiveRecord() : 0;
    return m_dataSet->MoveBy(distance) == distance;
}

void TKxIDTree::RefreshBufferRows(int fromRow)
{
    if (!m_link->Active() || m_nodes.empty() || !m_keyField)
        return;
    const int keep = m_link->ActiveRecord();
    // Puts the link's active row back on every way out, also when reading a field throws.
    struct Restore {
        Link& link;
        int row;
        ~Restore() { link.SetActiveRecord(row); }
    } restore { *m_link, keep };
    for (int row = std::max(fromRow, 0); row < m_link->RecordCount(); ++row) {
        m_link->SetActiveRecord(row);
        // Records without a node, such as those FilterRecord rejected, are passed over.
        if (TKxIDTreeNode* node = FindNode(m_keyField->AsInteger()))
            node->m_bufferRow = row;
    }
}

bool TKxIDTree::reachRecord(TKxIDTreeNode* node)
{
    // Moves by the difference of rows: with the node at row 7 and the cursor at row 4, by 3. The
    // key is then compared, as the stored row may be out of date, and a mismatch falls back to a
    // search by key.
    m_dataSet->MoveBy(node->m_bufferRow - m_link->ActiveRecord());
    if (m_dataSet->RecordCount() > 0 && m_keyField->AsInteger() == node->ID())
        return true;
    return m_dataSet->Locate(m_keyName, node->ID());
}

void TKxIDTree::NodeChanged(TKxIDTreeNode* node, TKxNodeChangeKind kind)
{
    // Null is accepted, so callers can pass GetPrevSibling() or GetItem() straight in.
    if (m_loadCount > 0 || !node || !m_dataSet || !m_keyField)
        return;
    // A placeholder for a missing parent has no record to write.
    if (!node->m_hasRecord)
        return;
    if (!reachRecord(node))
        Raise(QStringLiteral("找不到节点 %1 的记录，树结构无法写回。").arg(node->ID()));
    switch (kind) {
    case TKxNodeChangeKind::Removed:
        m_dataSet->Delete();
        node->m_hasRecord = false;
        break;
    case TKxNodeChangeKind::Links:
        // Nothing is edited or posted when both fields already hold the right IDs. A null field
        // counts as different and is written.
        if (m_parentField->AsInteger() == node->GetParentID() && !m_parentField->IsNull()
            && m_nextField->AsInteger() == node->GetNextSiblingID() && !m_nextField->IsNull())
            break;
        {
            const int before = m_link->ActiveRecord();
            m_dataSet->Edit();
            m_parentField->SetAsInteger(node->GetParentID());
            m_nextField->SetAsInteger(node->GetNextSiblingID());
            m_dataSet->Post();
            // A record set ordered by the links moves the row on post.
            const int after = m_link->ActiveRecord();
            // Only rows from the smaller of the two positions on can have changed: a record that
            // went from row 6 to row 2 needs a refresh from row 2.
            if (after != before)
                RefreshBufferRows(std::min(before, after));
            break;
        }
    case TKxNodeChangeKind::Added:
        break;
    }
}

TKxIDTreeNode* TKxIDTree::Add(int parentID, int nextSiblingID)
{
    CheckDataSetOpen();
    if (!CanAdd(parentID, nextSiblingID))
        return nullptr;
    int id = -1;
    m_dataSet->Insert();
    try {
        m_parentField->SetAsInteger(parentID);
        m_nextField->SetAsInteger(nextSiblingID);
        InitRecord();
        // The ID is read after InitRecord, which may set the key, and before Post, after which the
        // cursor may stand on another record.
        id = m_keyField->AsInteger();
        m_dataSet->Post();
    } catch (...) {
        m_dataSet->Cancel();
        throw;
    }
    // A record set that re-sorts on post puts the record elsewhere.
    if (m_keyField->AsInteger() != id)
        m_dataSet->Locate(m_keyName, id);
    return InternalAddNode(id, parentID, nextSiblingID);
}

bool TKxIDTree::DeleteNode(TKxIDTreeNode* node)
{
    if (!node || !CanDelete(node))
        return false;
    // The node is destroyed here, so the caller's pointer must not be used afterwards.
    node->Delete(true);
    return true;
}
