#pragma once

#include "reports/TMemoryReportModule.h"
#include "ui/gather/TProjGatherSelectModel.h"

#include <QList>
#include <QString>
#include <vector>

// The roles a result column of the tender selection gives.
enum class TSelectRole {
    Feasibility,
    PreliminaryDesign,
    ConstructionDesign,
    ApprovedEstimate,
    MultiContract,
    DesignReview,
    DesignContract
};

// One result column of a selection mode: its title, width and role.
struct TSelectRoleColumn {
    QString Title;
    int Width = 0;
    TSelectRole Role = TSelectRole::PreliminaryDesign;
};

// What a selection mode (0..6) asks: its role columns, the caption's text,
// the client width, the fewest tenders and the width of "所选项目".
struct TSelectModeInfo {
    QList<TSelectRoleColumn> Columns;
    QString CaptionText;
    int ClientWidth = 729;
    int MinTenders = 2;
    int NameWidth = 270;
};
TSelectModeInfo SelectModeInfo(int mode);

bool RoleOf(const TSelectProject& entry, TSelectRole role);
void SetRole(TSelectProject& entry, TSelectRole role, bool value);

// The working selection of the tender selection of multi-tender reports,
// apart from its grids: the tender list in tree order, the entries in the
// order ticked (folders too), and the rules of ticks and roles.
class TProjectSelectModel
{
public:
    TProjectSelectModel(std::vector<TGatherListRow> rows, bool multi);

    const std::vector<TGatherListRow>& Rows() const { return m_rows; }
    bool Multi() const { return m_multi; }
    int Mode() const { return m_mode; }
    void SetMode(int mode) { m_mode = m_multi ? mode : 0; }
    TSelectModeInfo ModeInfo() const;

    const QList<TSelectProject>& Selection() const { return m_selection; }
    // Takes the entries whose node the tender list still has: a tender
    // deleted since it was picked is dropped, never handed back.
    void SetSelection(const QList<TSelectProject>& selection);

    bool IsTicked(int id) const { return indexOf(id) >= 0; }
    // Whether a tick of the node is allowed: a single pick ticks tenders only.
    bool CanTick(int id) const;
    // Ticks the node and, in a multi pick, everything below it (a single
    // pick first drops what was ticked); unticking removes the node and
    // everything below it. A refused tick changes nothing.
    void SetTicked(int id, bool ticked);

    // The tender entries that are still in the tender list, in order.
    QList<const TSelectProject*> ResultEntries() const;
    // Gives or takes a role of a result tender. A role given goes to this
    // tender alone, and the tender keeps no other role; the multi-contract
    // mark is the exception: it may be given to any number of tenders.
    void SetResultRole(int id, TSelectRole role, bool value);
    bool HasRole(TSelectRole role) const;

    // Whether OK may close: enough tenders and, per mode, its roles given.
    bool CanConfirm() const { return MissingText().isEmpty(); }
    // What OK still needs, as the user is told ("请至少选择两个标段。" or
    // the role columns ticked for no tender); empty when nothing.
    QString MissingText() const;
    // The picked tender of a single pick; -1 when none.
    int PickedID() const;
    QString NameOf(int id) const;

private:
    int indexOf(int id) const;
    const TGatherListRow* rowOf(int id) const;
    void collectBranch(int id, QList<int>& ids) const;

    std::vector<TGatherListRow> m_rows;
    bool m_multi;
    int m_mode = 0;
    QList<TSelectProject> m_selection;
};
