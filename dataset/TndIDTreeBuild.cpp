// Building an ID tree from the records of its view.
//
// The records are read once and the structure is worked out on plain integer
// arrays: every record's slot, a placeholder slot for each parent ID that no
// record carries, each slot's parent, each parent's children ordered by their
// stored next-sibling chain, and the display order (pre-order). Only then are
// the nodes made, in display order, so that the node objects lie in memory in
// the order the tree is walked. The result is that of adding the records one
// by one, in any order.
//
// Links that loop (a parent chain or a next-sibling chain that comes back to
// itself, as files of other parties may carry) never hang the build: each
// loop is cut at the member that came first in view order. A parent loop
// hangs that member under the root (a top-level node, its branch below it);
// a sibling loop stays under its parent, after the siblings in proper
// chains, starting with that member. The records are not changed.

#include "dataset/TndIDTree.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

struct TndIDTree::LoadEntry {
    int id;
    int parentID;
    int nextSiblingID;
    TndDataRecord* record;
};

namespace
{

using LoadEntry = TndIDTree::LoadEntry;

// Slots by ID: a table when the IDs are dense (the usual case: IDs counted
// up from 1 or 100), a hash map for sparse IDs and for IDs outside the table.
class SlotLookup
{
public:
    // idRange: the lowest and the highest ID.
    SlotLookup(std::pair<int, int> idRange, size_t count)
    {
        const qint64 range = qint64(idRange.second) - idRange.first + 1;
        if (count > 0 && range <= qint64(count) * 4 + 1024) {
            m_min = idRange.first;
            m_table.assign(static_cast<size_t>(range), -1);
        } else {
            m_map.reserve(count);
        }
    }

    int find(int id) const
    {
        if (inTable(id))
            return m_table[offset(id)];
        const auto it = m_map.find(id);
        return it == m_map.end() ? -1 : it->second;
    }
    // The slot of id; -1 when it has none yet (assign to give it one).
    int& slot(int id)
    {
        if (inTable(id))
            return m_table[offset(id)];
        return m_map.try_emplace(id, -1).first->second;
    }

    // Every slot, by ascending ID.
    std::vector<int> slotsByID(const std::vector<int>& idOfSlot) const
    {
        std::vector<int> extra;
        extra.reserve(m_map.size());
        for (const auto& [id, s] : m_map) {
            if (s >= 0)
                extra.push_back(s);
        }
        const auto byID = [&idOfSlot](int a, int b) { return idOfSlot[size_t(a)] < idOfSlot[size_t(b)]; };
        std::sort(extra.begin(), extra.end(), byID);
        std::vector<int> inTableOrder;
        inTableOrder.reserve(idOfSlot.size());
        for (const int s : m_table) {
            if (s >= 0)
                inTableOrder.push_back(s);
        }
        std::vector<int> sorted(inTableOrder.size() + extra.size());
        std::merge(inTableOrder.begin(), inTableOrder.end(), extra.begin(), extra.end(), sorted.begin(), byID);
        return sorted;
    }

private:
    bool inTable(int id) const
    {
        return !m_table.empty() && id >= m_min && qint64(id) - m_min < qint64(m_table.size());
    }
    size_t offset(int id) const { return static_cast<size_t>(qint64(id) - m_min); }

    int m_min = 0;
    std::vector<int> m_table;
    std::unordered_map<int, int> m_map;
};

// The structure of the records, worked out on integer arrays. Slot 0 is the
// hidden root; slots 1.. are the records' nodes and the placeholders.
class TreeLayout
{
public:
    explicit TreeLayout(const std::vector<LoadEntry>& entries)
        : m_entries(entries)
        , m_lookup(idRange(entries), entries.size())
    {
        makeSlots();
        linkParents();
        findNextSlots();
        m_mark.resize(size_t(slotCount()));
        m_successor.resize(size_t(slotCount()));
        // A walk from the root that misses slots has met parent loops: only
        // then are they cut and the structure worked out again.
        if (!arrange()) {
            cutParentLoops();
            arrange();
        }
    }

    static constexpr int kRoot = 0;
    int slotCount() const { return static_cast<int>(m_id.size()); }
    int id(int s) const { return m_id[size_t(s)]; }
    // The record entry of a slot; -1 for the root and for placeholders.
    int entry(int s) const { return m_entry[size_t(s)]; }
    int parent(int s) const { return m_parent[size_t(s)]; }
    int childCount(int s) const { return m_childStart[size_t(s) + 1] - m_childStart[size_t(s)]; }
    // Every slot but the root, in display order.
    const std::vector<int>& preorder() const { return m_preorder; }
    // The slot of each entry.
    int slotOfEntry(size_t i) const { return m_slotOfEntry[i]; }
    std::vector<int> slotsByID() const { return m_lookup.slotsByID(m_id); }

private:
    // The lowest and the highest ID of the records, in one pass.
    static std::pair<int, int> idRange(const std::vector<LoadEntry>& entries)
    {
        if (entries.empty())
            return { 0, 0 };
        std::pair<int, int> range { entries.front().id, entries.front().id };
        for (const LoadEntry& e : entries) {
            range.first = std::min(range.first, e.id);
            range.second = std::max(range.second, e.id);
        }
        return range;
    }

    int addSlot(int id, int entry, qint64 order)
    {
        m_id.push_back(id);
        m_entry.push_back(entry);
        m_order.push_back(order);
        m_parent.push_back(kRoot);
        return slotCount() - 1;
    }

    // One slot per ID; a later record with the same ID takes the slot over.
    void makeSlots()
    {
        const size_t count = m_entries.size();
        m_id.reserve(count + 1);
        m_entry.reserve(count + 1);
        m_order.reserve(count + 1);
        m_parent.reserve(count + 1);
        addSlot(-1, -1, -1);
        m_slotOfEntry.resize(count);
        for (size_t i = 0; i < count; ++i) {
            int& s = m_lookup.slot(m_entries[i].id);
            if (s < 0)
                s = addSlot(m_entries[i].id, -1, 0);
            m_entry[size_t(s)] = static_cast<int>(i);
            m_order[size_t(s)] = qint64(i) * 2;
            m_slotOfEntry[i] = s;
        }
    }

    bool ownsEntry(size_t i) const { return m_entry[size_t(m_slotOfEntry[i])] == static_cast<int>(i); }

    // A parent ID without a record gets a placeholder at the top level,
    // placed as if made right after the record that named it first.
    void linkParents()
    {
        m_placeholderOfEntry.assign(m_entries.size(), -1);
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (!ownsEntry(i) || m_entries[i].parentID < 0)
                continue;
            int& p = m_lookup.slot(m_entries[i].parentID);
            if (p < 0) {
                p = addSlot(m_entries[i].parentID, -1, qint64(i) * 2 + 1);
                m_placeholderOfEntry[i] = p;
            }
            m_parent[size_t(m_slotOfEntry[i])] = p;
        }
    }

    void cutParentLoops()
    {
        enum : quint8 { Unvisited, OnPath, Done };
        std::vector<quint8> state(size_t(slotCount()), Unvisited);
        state[kRoot] = Done;
        std::vector<int> path;
        for (int start = 1; start < slotCount(); ++start) {
            path.clear();
            int s = start;
            while (state[size_t(s)] == Unvisited) {
                state[size_t(s)] = OnPath;
                path.push_back(s);
                s = m_parent[size_t(s)];
            }
            if (state[size_t(s)] == OnPath) {
                // s is on the walk just made: the loop runs from it to the end.
                const auto loop = std::find(path.begin(), path.end(), s);
                const int cut = *std::min_element(
                    loop, path.end(), [this](int a, int b) { return m_order[size_t(a)] < m_order[size_t(b)]; });
                m_parent[size_t(cut)] = kRoot;
            }
            for (const int walked : path)
                state[size_t(walked)] = Done;
        }
    }

    // Each parent's children in arrival order, packed into one array.
    void fillChildren()
    {
        std::vector<int> arrival;
        arrival.reserve(size_t(slotCount()));
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (ownsEntry(i))
                arrival.push_back(m_slotOfEntry[i]);
            if (m_placeholderOfEntry[i] >= 0)
                arrival.push_back(m_placeholderOfEntry[i]);
        }
        m_childStart.assign(size_t(slotCount()) + 1, 0);
        for (const int s : arrival)
            ++m_childStart[size_t(m_parent[size_t(s)]) + 1];
        for (size_t p = 1; p < m_childStart.size(); ++p)
            m_childStart[p] += m_childStart[p - 1];
        m_children.resize(arrival.size());
        std::vector<int> fill(m_childStart.begin(), m_childStart.end() - 1);
        for (const int s : arrival)
            m_children[size_t(fill[size_t(m_parent[size_t(s)])]++)] = s;
    }

    // The slot that each record's stored next-sibling ID names (-1 for none),
    // looked up once in view order rather than per child while ordering.
    void findNextSlots()
    {
        m_nextSlot.assign(size_t(slotCount()), -1);
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (ownsEntry(i) && m_entries[i].nextSiblingID >= 0)
                m_nextSlot[size_t(m_slotOfEntry[i])] = m_lookup.find(m_entries[i].nextSiblingID);
        }
    }

    // Follows the stored chains: first those that start at a child no
    // sibling names, in arrival order; then what is left (loops), each from
    // its earliest member. A child named by two siblings follows the first.
    void orderChildren(int owner)
    {
        const int begin = m_childStart[size_t(owner)];
        const int end = m_childStart[size_t(owner) + 1];
        if (end - begin < 2)
            return;
        enum : quint8 { HasPredecessor = 1, Placed = 2 };
        for (int k = begin; k < end; ++k) {
            const int c = m_children[size_t(k)];
            m_mark[size_t(c)] = 0;
            m_successor[size_t(c)] = -1;
        }
        for (int k = begin; k < end; ++k) {
            const int c = m_children[size_t(k)];
            const int next = m_nextSlot[size_t(c)];
            if (next > 0 && next != c && m_parent[size_t(next)] == owner && !(m_mark[size_t(next)] & HasPredecessor)) {
                m_successor[size_t(c)] = next;
                m_mark[size_t(next)] |= HasPredecessor;
            }
        }
        m_scratch.clear();
        const auto walk = [this](int from) {
            for (int s = from; s >= 0 && !(m_mark[size_t(s)] & Placed); s = m_successor[size_t(s)]) {
                m_mark[size_t(s)] |= Placed;
                m_scratch.push_back(s);
            }
        };
        for (int k = begin; k < end; ++k) {
            if (!(m_mark[size_t(m_children[size_t(k)])] & HasPredecessor))
                walk(m_children[size_t(k)]);
        }
        for (int k = begin; k < end; ++k)
            walk(m_children[size_t(k)]);
        std::copy(m_scratch.begin(), m_scratch.end(), m_children.begin() + begin);
    }

    // Children and display order by the parents as they stand; false when
    // the walk from the root did not reach every slot.
    bool arrange()
    {
        fillChildren();
        for (int s = 0; s < slotCount(); ++s)
            orderChildren(s);
        walkPreorder();
        return static_cast<int>(m_preorder.size()) == slotCount() - 1;
    }

    void walkPreorder()
    {
        m_preorder.clear();
        m_preorder.reserve(size_t(slotCount()));
        std::vector<int> stack;
        const auto pushChildren = [this, &stack](int s) {
            for (int k = m_childStart[size_t(s) + 1] - 1; k >= m_childStart[size_t(s)]; --k)
                stack.push_back(m_children[size_t(k)]);
        };
        pushChildren(kRoot);
        while (!stack.empty()) {
            const int s = stack.back();
            stack.pop_back();
            m_preorder.push_back(s);
            pushChildren(s);
        }
    }

    const std::vector<LoadEntry>& m_entries;
    SlotLookup m_lookup;
    std::vector<int> m_id;
    std::vector<int> m_entry;
    std::vector<qint64> m_order; // arrival: 2i for entry i, 2i+1 for a placeholder it named
    std::vector<int> m_parent;
    std::vector<int> m_slotOfEntry;
    std::vector<int> m_placeholderOfEntry;
    std::vector<int> m_nextSlot;
    std::vector<int> m_childStart;
    std::vector<int> m_children;
    std::vector<int> m_preorder;
    std::vector<quint8> m_mark;
    std::vector<int> m_successor;
    std::vector<int> m_scratch;
};

} // namespace

QString TndIDTree::BadLinkText()
{
    return QStringLiteral("加入节点的逻辑关系不正确");
}

void TndIDTree::loadNodes()
{
    LoadGuard loading(*this);
    clearNodes();
    if (!m_dataView)
        return;
    std::optional<TndDataSet::ControlsGuard> controlsOff;
    if (TndDataSet* dataSet = m_dataView->DataSet())
        controlsOff.emplace(*dataSet);
    const int count = m_dataView->RecordCount();
    std::vector<LoadEntry> entries;
    entries.reserve(static_cast<size_t>(count));
    for (int row = 0; row < count; ++row) {
        TndDataRecord* record = m_dataView->Records(row);
        const LoadEntry entry { RecordKey(record), RecordParentID(record), RecordNextSiblingID(record), record };
        if (entry.parentID == entry.id)
            throw EndTree(BadLinkText());
        entries.push_back(entry);
    }
    buildFrom(entries);
    if (!m_flat.empty())
        NodesInserted(0, GetCount());
}

void TndIDTree::buildFrom(const std::vector<LoadEntry>& entries)
{
    if (entries.empty())
        return;
    const TreeLayout layout(entries);
    const std::vector<int>& order = layout.preorder();
    const size_t count = order.size();

    // Each slot's node: its display position and its rank by ID.
    struct Place {
        int position = -1;
        int rank = -1;
    };
    std::vector<Place> places(size_t(layout.slotCount()));
    for (size_t k = 0; k < count; ++k)
        places[size_t(order[k])].position = static_cast<int>(k);
    const std::vector<int> byID = layout.slotsByID();
    for (size_t r = 0; r < byID.size(); ++r)
        places[size_t(byID[r])].rank = static_cast<int>(r);

    // What each node needs, put in display order first. The records are
    // read in view order and each shape is written to its display position:
    // scattered writes do not hold the loop up as scattered reads would.
    struct Shape {
        int id;
        int parent; // display position, -1 for the root
        int rank;
        int entry; // the record's, -1 for a placeholder
        int childCount;
        TndDataRecord* record;
    };
    std::vector<Shape> shapes(count);
    // The node of each entry, filled as the nodes are made; an entry whose
    // ID a later record took over names that record's node by position.
    std::vector<TndIDTreeNode*> nodeOfEntry(entries.size(), nullptr);
    std::vector<int> takenOver;
    const auto shapeOf = [&](int s, int entry) {
        const Place place = places[size_t(s)];
        shapes[size_t(place.position)] = { layout.id(s), places[size_t(layout.parent(s))].position, place.rank, entry,
            layout.childCount(s), entry >= 0 ? entries[size_t(entry)].record : nullptr };
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        const int s = layout.slotOfEntry(i);
        if (layout.entry(s) == static_cast<int>(i))
            shapeOf(s, static_cast<int>(i));
        else
            takenOver.push_back(static_cast<int>(i));
    }
    for (int s = 1; s < layout.slotCount(); ++s) {
        if (layout.entry(s) < 0) // a placeholder
            shapeOf(s, -1);
    }

    // In display order: each node finds its parent made already and joins
    // its children in sibling order; it goes to its place in the ID order,
    // which the tree takes once every node is made.
    std::vector<std::unique_ptr<TndIDTreeNode>> ranked(count);
    m_root->m_children.reserve(size_t(layout.childCount(TreeLayout::kRoot)));
    m_flat.reserve(count);
    for (size_t k = 0; k < count; ++k) {
        const Shape& shape = shapes[k];
        std::unique_ptr<TndIDTreeNode>& owned = ranked[size_t(shape.rank)];
        owned = CreateNode();
        TndIDTreeNode* node = owned.get();
        node->m_id = shape.id;
        if (shape.entry >= 0) {
            node->m_record = shape.record;
            node->m_storedNextSiblingID = entries[size_t(shape.entry)].nextSiblingID;
            nodeOfEntry[size_t(shape.entry)] = node;
        }
        TndIDTreeNode* owner = shape.parent < 0 ? m_root.get() : m_flat[size_t(shape.parent)];
        node->m_parent = shape.parent < 0 ? nullptr : owner;
        node->m_childIndex = static_cast<int>(owner->m_children.size());
        owner->m_children.push_back(node);
        node->m_children.reserve(size_t(shape.childCount));
        node->m_visible = owner->m_visible && owner->m_expanded;
        notifyNodeVisible(node);
        node->m_flatIndex = static_cast<int>(k);
        m_flat.push_back(node);
    }
    m_nodes = std::move(ranked);
    for (const int entry : takenOver)
        nodeOfEntry[size_t(entry)] = m_flat[size_t(places[size_t(layout.slotOfEntry(size_t(entry)))].position)];

    for (TndIDTreeNode* node : nodeOfEntry)
        AfterLoadNode(node);
}

void TndIDTree::rebuildFlatList(bool announce)
{
    m_flat.clear();
    m_flat.reserve(m_nodes.size());
    std::vector<TndIDTreeNode*> stack(m_root->m_children.rbegin(), m_root->m_children.rend());
    while (!stack.empty()) {
        TndIDTreeNode* node = stack.back();
        stack.pop_back();
        const TndIDTreeNode* owner = node->m_parent ? node->m_parent : m_root.get();
        node->m_visible = owner->m_visible && owner->m_expanded;
        node->m_flatIndex = -1;
        if (announce)
            notifyNodeVisible(node);
        node->m_flatIndex = static_cast<int>(m_flat.size());
        m_flat.push_back(node);
        stack.insert(stack.end(), node->m_children.rbegin(), node->m_children.rend());
    }
}

void TndIDTree::freeAllNodes()
{
    m_root->m_children.clear();
    m_flat.clear();
    m_nodes.clear();
}

void TndIDTree::clearNodes()
{
    const int former = GetCount();
    freeAllNodes();
    NodesDeleted(0, former);
}
