#pragma once

#include "gather/project/TGatherProjInfo.h"
#include "project/manager/TTenderListRow.h"

#include <QList>
#include <QStringList>
#include <optional>
#include <vector>

class TProjectManagerData;

// One row of the tender-list tree as the gather selection shows it.
struct TGatherListRow {
    TTenderListRow row;
    int level = 0; // 0 at the top level
};

// What the gather selection frame keeps, apart from its grids: the tender
// list in tree order, the ticked nodes (folders and tenders, in the order
// ticked), one slot per special type holding the tender assigned to it, and
// the tenders marked red because they lack the end period of a zone.
class TProjGatherSelectModel
{
public:
    // The tender list's tree, in tree order.
    static std::vector<TGatherListRow> RowsOf(const TProjectManagerData& list);

    void SetRows(std::vector<TGatherListRow> rows) { m_rows = std::move(rows); }
    const std::vector<TGatherListRow>& Rows() const { return m_rows; }
    // The type columns, or none; every slot starts empty.
    void SetSpecialTypes(const std::optional<QStringList>& types);
    const QStringList& SpecialTypes() const { return m_types; }
    int TypeCount() const { return int(m_types.size()); }

    // Ticks the tenders of a selection and restores their types.
    void LoadSelection(const QList<TGatherProjInfo>& tenders);
    bool IsTicked(int id) const { return m_ticked.contains(id); }
    // Ticks or unticks the node and every node below it; unticking frees
    // the type slots of the tenders it unticks.
    void SetTicked(int id, bool ticked);
    // The ticked tenders (not folders), in the order ticked.
    QList<int> ResultIDs() const;
    // The type (1-based) assigned to the tender; 0 when none.
    int TypeOf(int id) const;
    // Takes the type from the tender when it holds it; else gives it the
    // type, taking it from any other tender and the tender from any other type.
    void ToggleType(int id, int type);
    // One entry per result row, with its type.
    QList<TGatherProjInfo> ReadSelection() const;

    // Marks the result tenders with fewer periods than endPhase; true when
    // none is marked.
    bool MarkRed(int endPhase);
    void ClearRed() { m_red.clear(); }
    bool IsRed(int id) const { return m_red.contains(id); }

    // The latest period among the result tenders; 0 without one.
    int LatestPhase() const;
    // The first result tender whose periods all lie before beginPhase (a
    // tender without a period among them); nullptr when none.
    const TGatherListRow* FirstEndingBefore(int beginPhase) const;

    // nullptr when no row has the ID.
    const TGatherListRow* Find(int id) const;

private:
    void collectBranch(int id, QList<int>& ids) const;

    std::vector<TGatherListRow> m_rows;
    QList<int> m_ticked;
    QStringList m_types;
    QList<int> m_typeSlots; // per type the tender ID, -1 when none
    QList<int> m_red;
};
