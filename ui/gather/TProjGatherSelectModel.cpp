/*
 * Keeps the selection as lists of IDs beside the rows: ticked nodes, one tender per type slot, and
 * red marks. Results are not stored but worked out from the ticks on each call, so they follow
 * every change at once. Rows are found by a linear search over the list. SetSpecialTypes must come
 * before types are loaded or toggled, as it creates the slots.
 */
#include "ui/gather/TProjGatherSelectModel.h"

#include "dataset/TndIDTree.h"
#include "project/manager/TProjectManagerData.h"

#include <algorithm>

namespace
{

void walk(const TProjectManagerData& list, const TndIDTreeNode* node, int level, std::vector<TGatherListRow>& rows)
{
    for (; node; node = node->GetNextSibling()) {
        // A node without a list row is left out, but its children are still visited, one level
        // deeper.
        if (const std::optional<TTenderListRow> row = list.GetRow(node->ID()))
            rows.push_back({ *row, level });
        walk(list, node->GetFirstChild(), level + 1, rows);
    }
}

} // namespace

std::vector<TGatherListRow> TProjGatherSelectModel::RowsOf(const TProjectManagerData& list)
{
    std::vector<TGatherListRow> rows;
    walk(list, list.Tree().GetFirstNode(), 0, rows);
    return rows;
}

void TProjGatherSelectModel::SetSpecialTypes(const std::optional<QStringList>& types)
{
    m_types = types.value_or(QStringList());
    // Setting the types anew drops all earlier assignments.
    m_typeSlots = QList<int>(m_types.size(), -1);
}

const TGatherListRow* TProjGatherSelectModel::Find(int id) const
{
    for (const TGatherListRow& row : m_rows)
        if (row.row.ID == id)
            return &row;
    return nullptr;
}

void TProjGatherSelectModel::LoadSelection(const QList<TGatherProjInfo>& tenders)
{
    for (const TGatherProjInfo& entry : tenders) {
        // An ID without a row is kept as ticked too; ResultIDs passes over it later.
        if (!m_ticked.contains(entry.ID))
            m_ticked.append(entry.ID);
        // A type beyond the current columns is dropped and the tender stays ticked. If two entries
        // name the same type, the later one gets it.
        if (entry.ProjType >= 1 && entry.ProjType <= TypeCount())
            m_typeSlots[entry.ProjType - 1] = entry.ID;
    }
}

void TProjGatherSelectModel::collectBranch(int id, QList<int>& ids) const
{
    ids.append(id);
    // The second test keeps a row that names itself as parent from recursing forever.
    for (const TGatherListRow& row : m_rows)
        if (row.row.ParentID == id && row.row.ID != id)
            collectBranch(row.row.ID, ids);
}

void TProjGatherSelectModel::SetTicked(int id, bool ticked)
{
    QList<int> branch;
    collectBranch(id, branch);
    for (int node : branch) {
        if (ticked) {
            // A node already ticked keeps its place in the order.
            if (!m_ticked.contains(node))
                m_ticked.append(node);
            continue;
        }
        m_ticked.removeAll(node);
        for (int& slot : m_typeSlots)
            if (slot == node)
                slot = -1;
    }
}

QList<int> TProjGatherSelectModel::ResultIDs() const
{
    QList<int> ids;
    for (int id : m_ticked) {
        const TGatherListRow* row = Find(id);
        if (row && row->row.Type == 1)
            ids.append(id);
    }
    return ids;
}

int TProjGatherSelectModel::TypeOf(int id) const
{
    const int slot = m_typeSlots.indexOf(id);
    // Slots count from 0 and types from 1, so slot 0 gives 1 and a miss gives 0.
    return slot < 0 ? 0 : slot + 1;
}

void TProjGatherSelectModel::ToggleType(int id, int type)
{
    if (type < 1 || type > TypeCount())
        return;
    int& slot = m_typeSlots[type - 1];
    if (slot == id) {
        slot = -1;
        return;
    }
    // Frees the tender's former type before it takes the new one. With slots [7, 9], toggling type
    // 2 for tender 7 gives [-1, 7]: tender 9 loses its type.
    for (int& other : m_typeSlots)
        if (other == id)
            other = -1;
    slot = id;
}

QList<TGatherProjInfo> TProjGatherSelectModel::ReadSelection() const
{
    QList<TGatherProjInfo> tenders;
    for (int id : ResultIDs()) {
        const TGatherListRow* row = Find(id);
        QString parentName;
        QString topParentName;
        // Climbs to the top: the first non-empty name becomes the parent's, the last one reached
        // the top parent's. Below a top-level folder both are the same; a tender at the top level
        // leaves both empty.
        for (const TGatherListRow* up = Find(row->row.ParentID); up; up = Find(up->row.ParentID)) {
            if (parentName.isEmpty())
                parentName = up->row.Name;
            topParentName = up->row.Name;
        }
        tenders.append(TGatherProjInfo::FromRow(row->row, parentName, topParentName, TypeOf(id)));
    }
    return tenders;
}

bool TProjGatherSelectModel::MarkRed(int endPhase)
{
    m_red.clear();
    for (int id : ResultIDs())
        if (Find(id)->row.PhaseCount < endPhase)
            m_red.append(id);
    return m_red.isEmpty();
}

int TProjGatherSelectModel::LatestPhase() const
{
    int latest = 0;
    for (int id : ResultIDs())
        latest = std::max(latest, Find(id)->row.PhaseCount);
    return latest;
}

const TGatherListRow* TProjGatherSelectModel::FirstEndingBefore(int beginPhase) const
{
    for (int id : ResultIDs())
        if (const TGatherListRow* row = Find(id); row->row.PhaseCount < beginPhase)
            return row;
    return nullptr;
}
