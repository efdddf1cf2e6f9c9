/*
 * Holds the ticked entries and applies the rules for ticks, roles and modes without touching a
 * widget. SetTicked decides which nodes are in the selection, SetResultRole changes their role
 * flags, and MissingText compares the outcome with what SelectModeInfo asks for the mode. The
 * selection may contain folders, but ResultEntries passes on tenders only, and the count and role
 * checks are built on it.
 */
#include "ui/reports/TProjectSelectModel.h"

namespace
{

// Gives the flag of TSelectProject that stores a role, so RoleOf and SetRole share one mapping. A
// role without a case here would read and write the PreliminaryDesign flag.
bool TSelectProject::*memberOf(TSelectRole role)
{
    switch (role) {
    case TSelectRole::Feasibility:
        return &TSelectProject::Feasibility;
    case TSelectRole::PreliminaryDesign:
        return &TSelectProject::PreliminaryDesign;
    case TSelectRole::ConstructionDesign:
        return &TSelectProject::ConstructionDesign;
    case TSelectRole::ApprovedEstimate:
        return &TSelectProject::ApprovedEstimate;
    case TSelectRole::MultiContract:
        return &TSelectProject::MultiContract;
    case TSelectRole::DesignReview:
        return &TSelectProject::DesignReview;
    case TSelectRole::DesignContract:
        return &TSelectProject::DesignContract;
    }
    return &TSelectProject::PreliminaryDesign;
}

// Has to name every role, because SetResultRole goes through this list to clear a tender's other
// roles; one left out would survive.
constexpr TSelectRole kAllRoles[] = { TSelectRole::Feasibility, TSelectRole::PreliminaryDesign,
    TSelectRole::ConstructionDesign, TSelectRole::ApprovedEstimate, TSelectRole::MultiContract,
    TSelectRole::DesignReview, TSelectRole::DesignContract };

} // namespace

bool RoleOf(const TSelectProject& entry, TSelectRole role)
{
    return entry.*memberOf(role);
}

void SetRole(TSelectProject& entry, TSelectRole role, bool value)
{
    entry.*memberOf(role) = value;
}

// Each case sets only what differs from the defaults of TSelectModeInfo: mode 2 keeps the width of
// 729 and the minimum of two tenders. Mode 0 and unknown modes get the defaults alone, without
// role columns.
TSelectModeInfo SelectModeInfo(int mode)
{
    TSelectModeInfo info;
    const auto column = [](const char* title, int width, TSelectRole role) {
        return TSelectRoleColumn { QString::fromUtf8(title), width, role };
    };
    switch (mode) {
    case 1:
        info.Columns = { column("初步设计概算", 47, TSelectRole::PreliminaryDesign),
            column("施工图设计预算", 55, TSelectRole::ConstructionDesign) };
        info.CaptionText = QStringLiteral("，并勾选初步设计、施工图设计项目");
        info.MinTenders = 3;
        info.NameWidth = 200;
        break;
    case 2:
        info.Columns = { column("批准概(预)算", 42, TSelectRole::ApprovedEstimate) };
        info.CaptionText = QStringLiteral("，并勾选批准概(预)算项目");
        info.NameWidth = 230;
        break;
    case 3:
        info.Columns = { column("多合同项目", 42, TSelectRole::MultiContract) };
        info.CaptionText = QStringLiteral("，并勾选其中的多合同项目");
        info.NameWidth = 230;
        break;
    case 4:
        info.ClientWidth = 384;
        break;
    case 5:
        info.Columns = { column("初步设计概算", 47, TSelectRole::PreliminaryDesign),
            column("施工图设计审查预算", 60, TSelectRole::DesignReview),
            column("施工图设计合同费用", 60, TSelectRole::DesignContract) };
        info.CaptionText = QStringLiteral("，并勾选初步设计、施工图设计审查预算、施工图设计合同费用项目");
        info.ClientWidth = 809;
        info.MinTenders = 4;
        info.NameWidth = 200;
        break;
    case 6:
        info.Columns = { column("工程可行性研究", 60, TSelectRole::Feasibility),
            column("初步设计", 47, TSelectRole::PreliminaryDesign),
            column("施工图设计", 50, TSelectRole::ConstructionDesign) };
        info.CaptionText = QStringLiteral("，并勾选工程可行性研究、初步设计、施工图设计项目");
        info.ClientWidth = 799;
        info.MinTenders = 4;
        info.NameWidth = 200;
        break;
    default:
        break;
    }
    return info;
}

TProjectSelectModel::TProjectSelectModel(std::vector<TGatherListRow> rows, bool multi)
    : m_rows(std::move(rows))
    , m_multi(multi)
{
}

// A single pick uses the defaults of mode 0 but needs one tender instead of two.
TSelectModeInfo TProjectSelectModel::ModeInfo() const
{
    TSelectModeInfo info = SelectModeInfo(m_multi ? m_mode : 0);
    if (!m_multi)
        info.MinTenders = 1;
    return info;
}

void TProjectSelectModel::SetSelection(const QList<TSelectProject>& selection)
{
    m_selection.clear();
    for (const TSelectProject& entry : selection)
        if (rowOf(entry.ProjectID))
            m_selection.append(entry);
}

int TProjectSelectModel::indexOf(int id) const
{
    for (int i = 0; i < m_selection.size(); ++i)
        if (m_selection[i].ProjectID == id)
            return i;
    return -1;
}

// The rows are set by the constructor and not changed afterwards, so the returned pointer stays
// usable while the model lives.
const TGatherListRow* TProjectSelectModel::rowOf(int id) const
{
    for (const TGatherListRow& row : m_rows)
        if (row.row.ID == id)
            return &row;
    return nullptr;
}

QString TProjectSelectModel::NameOf(int id) const
{
    const TGatherListRow* row = rowOf(id);
    return row ? row->row.Name : QString();
}

// Appends the node and then, by recursion, every row below it, so a parent comes before its
// children in ids. The second test keeps a row that names itself as parent from recursing
// endlessly.
void TProjectSelectModel::collectBranch(int id, QList<int>& ids) const
{
    ids.append(id);
    for (const TGatherListRow& row : m_rows)
        if (row.row.ParentID == id && row.row.ID != id)
            collectBranch(row.row.ID, ids);
}

bool TProjectSelectModel::CanTick(int id) const
{
    const TGatherListRow* row = rowOf(id);
    // Type 1 is a tender; SetTicked fills IsTender by the same test.
    return row && (m_multi || row->row.Type == 1);
}

void TProjectSelectModel::SetTicked(int id, bool ticked)
{
    if (!CanTick(id))
        return;
    QList<int> branch;
    if (m_multi)
        collectBranch(id, branch);
    else
        branch.append(id);
    if (!ticked) {
        // The index is looked up anew for each node because removeAt shifts the entries behind it.
        // Nodes of the branch that were not ticked are passed over.
        for (int node : std::as_const(branch))
            if (const int at = indexOf(node); at >= 0)
                m_selection.removeAt(at);
        return;
    }
    // Keeps a single pick to one entry at most, which PickedID depends on when it returns the
    // first one.
    if (!m_multi)
        m_selection.clear();
    for (int node : std::as_const(branch)) {
        // An entry already present is left alone, so ticking a folder again creates no duplicates
        // and keeps the roles its tenders were given.
        if (indexOf(node) >= 0)
            continue;
        TSelectProject entry;
        entry.ProjectID = node;
        // rowOf finds a row here: the node itself passed CanTick, and the others were collected
        // from the rows.
        entry.IsTender = rowOf(node)->row.Type == 1;
        m_selection.append(entry);
    }
}

// The pointers lead into m_selection, so they must not be used after entries are added or removed.
QList<const TSelectProject*> TProjectSelectModel::ResultEntries() const
{
    QList<const TSelectProject*> entries;
    for (const TSelectProject& entry : m_selection)
        if (entry.IsTender && rowOf(entry.ProjectID))
            entries.append(&entry);
    return entries;
}

void TProjectSelectModel::SetResultRole(int id, TSelectRole role, bool value)
{
    const int at = indexOf(id);
    if (at < 0)
        return;
    // Taking a role away, or setting the multi-contract mark either way, concerns this entry alone
    // and leaves its other flags as they are.
    if (!value || role == TSelectRole::MultiContract) {
        SetRole(m_selection[at], role, value);
        return;
    }
    // If A has PreliminaryDesign and B has ConstructionDesign, giving PreliminaryDesign to B takes
    // it from A and clears ConstructionDesign on B, so nobody holds that role until it is given
    // again. A multi-contract mark on B is cleared as well.
    for (TSelectProject& entry : m_selection) {
        const bool self = entry.ProjectID == id;
        SetRole(entry, role, self);
        if (self)
            for (TSelectRole other : kAllRoles)
                if (other != role)
                    SetRole(entry, other, false);
    }
}

bool TProjectSelectModel::HasRole(TSelectRole role) const
{
    for (const TSelectProject* entry : ResultEntries())
        if (RoleOf(*entry, role))
            return true;
    return false;
}

QString TProjectSelectModel::MissingText() const
{
    const TSelectModeInfo info = ModeInfo();
    // Ticked folders do not count: in mode 1, two tenders and their folder still fall short of
    // three.
    if (ResultEntries().size() < info.MinTenders) {
        if (!m_multi)
            return QStringLiteral("请选择一个标段。");
        // The index is the number itself, with an empty text in place 0; a minimum above four is
        // written in digits.
        static const QStringList numerals
            = { QString(), QStringLiteral("一"), QStringLiteral("两"), QStringLiteral("三"), QStringLiteral("四") };
        const QString count
            = info.MinTenders < numerals.size() ? numerals[info.MinTenders] : QString::number(info.MinTenders);
        return QStringLiteral("请至少选择%1个标段。").arg(count);
    }
    if (!m_multi)
        return QString();
    // Every role column but the multi-contract mark must be given.
    QStringList missing;
    for (const TSelectRoleColumn& column : info.Columns)
        if (column.Role != TSelectRole::MultiContract && !HasRole(column.Role))
            missing << column.Title;
    if (missing.isEmpty())
        return QString();
    // The separator closes one quotation mark and opens the next, so each missing title stands in
    // its own quotes.
    return QStringLiteral("请在所选结果中为“%1”勾选标段。").arg(missing.join(QStringLiteral("”、“")));
}

int TProjectSelectModel::PickedID() const
{
    return m_selection.isEmpty() ? -1 : m_selection.first().ProjectID;
}
