/*
 * Decides whether a report needs a new gather and runs it. GetConnection is the one path: it asks
 * for the tenders through an installed dialog, compares the confirmed choice in m_pending with
 * m_lastGathered, and then gathers or only adds special tables. The zone class keeps that path and
 * replaces its three virtual steps, adding a period range to the choice and the comparison. The
 * last-gathered values change only after a run has succeeded, so a failed one is tried again.
 */
#include "gather/project/TrpgGatherControl.h"

#include "gather/project/TProjGather.h"
#include "gather/project/TrpgGatherData.h"
#include "platform/UserInteraction.h"
#include "project/tender/TProjectData.h"

TGatherControlHooks::SelectDialog TGatherControlHooks::SelectProjects;
TGatherControlHooks::SelectDialog TGatherControlHooks::SelectZoneProjects;
std::function<TGatherRules()> TGatherControlHooks::Rules;

namespace
{

TGatherRules currentRules()
{
    return TGatherControlHooks::Rules ? TGatherControlHooks::Rules() : TGatherRules();
}

// Compares as sets: the order of picking doesn't matter, but the same tender under another type
// counts as a change. Both directions are needed: 1, 1, 2 is covered by 1, 2, 3 and has the same
// size, yet 3 is missing from the first.
bool sameTenders(const QList<TGatherProjInfo>& a, const QList<TGatherProjInfo>& b)
{
    const auto covered = [](const QList<TGatherProjInfo>& from, const QList<TGatherProjInfo>& in) {
        for (const TGatherProjInfo& entry : from) {
            const bool found = std::any_of(in.begin(), in.end(),
                [&](const TGatherProjInfo& other) { return other.ID == entry.ID && other.ProjType == entry.ProjType; });
            if (!found)
                return false;
        }
        return true;
    };
    return a.size() == b.size() && covered(a, b) && covered(b, a);
}

// The progress window while tenders are read and written.
class GatherHint
{
public:
    explicit GatherHint(int tenders)
    {
        ShowProgressHint(QStringLiteral("正在汇总项目数据，请稍候..."), tenders, QString(), 0);
    }
    // Closing in the destructor takes the window away also when a gather throws.
    ~GatherHint() { CloseProgressHint(); }
    GatherHint(const GatherHint&) = delete;
    GatherHint& operator=(const GatherHint&) = delete;
};

} // namespace

TrpgGatherControl::TrpgGatherControl(TProjectData& tender)
    : m_tender(tender)
    , m_data(std::make_unique<TrpgGatherData>())
{
    // Neither table name starts with r_, so WriteGather carries both over into each new database
    // and this one copy is enough.
    m_data->SetReportTenderID(tender.ID());
    m_data->CopyTenderTables(tender, { QStringLiteral("ProjProperties"), QStringLiteral("DealBills") });
}

TrpgGatherControl::~TrpgGatherControl() = default;

SqlDatabase* TrpgGatherControl::GetConnection(const TGatherTemplateInfo& templ)
{
    m_template = templ;
    // A dialog that isn't installed counts as a cancel too. After a cancel nothing is gathered and
    // the database stays as it was.
    m_pickerCancelled = !SelectProjects();
    if (!m_pickerCancelled) {
        if (!SelectionUnchanged())
            Gather();
        else if (m_template.HasInteractInfo)
            m_data->EnsureSpecialTables(m_template.SpecialGatherTypes);
    }
    return &m_data->Connection();
}

// No value means the template has no interaction information; an empty list means it has some but
// names no types.
std::optional<QStringList> TrpgGatherControl::specialTypes() const
{
    if (!m_template.HasInteractInfo)
        return std::nullopt;
    return m_template.SpecialGatherTypes;
}

bool TrpgGatherControl::SelectProjects()
{
    if (!TGatherControlHooks::SelectProjects)
        return false;
    TGatherSelection selection;
    selection.ReportTenderID = m_tender.ID();
    selection.Tenders = m_pending;
    // The type columns need both flags, while specialTypes() asks for the interaction information
    // alone.
    if (m_template.HasExtras && m_template.HasInteractInfo)
        selection.SpecialTypes = m_template.SpecialGatherTypes;
    if (!TGatherControlHooks::SelectProjects(selection))
        return false;
    m_pending = selection.Tenders;
    // Without type columns the user can't see or change a type, so one left from an earlier choice
    // must not stay on a tender.
    if (!selection.SpecialTypes)
        for (TGatherProjInfo& entry : m_pending)
            entry.ProjType = 0;
    return true;
}

bool TrpgGatherControl::SelectionUnchanged() const
{
    return sameTenders(m_lastGathered, m_pending);
}

void TrpgGatherControl::Gather()
{
    const GatherHint hint(int(m_pending.size()));
    const TGatherRules rules = currentRules();
    TProjGather run(rules.XmjRule, rules.BillsRule, [this](TProjGather& gathered) { m_data->WriteGather(gathered); });
    run.Run(m_pending, specialTypes());
    // Set last: if Run throws, m_lastGathered still describes the database in use, and confirming
    // the same tenders gathers again.
    m_lastGathered = m_pending;
}

// ---- zone -------------------------------------------------------------------------------

bool TrpgZoneGatherControl::SelectProjects()
{
    if (!TGatherControlHooks::SelectZoneProjects)
        return false;
    TGatherSelection selection;
    selection.ReportTenderID = m_tender.ID();
    selection.Tenders = m_pending;
    selection.BeginPhase = m_begin;
    selection.EndPhase = m_end;
    if (!TGatherControlHooks::SelectZoneProjects(selection))
        return false;
    m_pending = selection.Tenders;
    // A zone gather has no special types, so each tender counts as an ordinary one.
    for (TGatherProjInfo& entry : m_pending)
        entry.ProjType = 0;
    m_begin = selection.BeginPhase;
    m_end = selection.EndPhase;
    return true;
}

// The same tenders over another range of periods give other figures, so both ends must match as
// well.
bool TrpgZoneGatherControl::SelectionUnchanged() const
{
    return TrpgGatherControl::SelectionUnchanged() && m_lastBegin == m_begin && m_lastEnd == m_end;
}

void TrpgZoneGatherControl::Gather()
{
    const GatherHint hint(int(m_pending.size()));
    const TGatherRules rules = currentRules();
    TZoneProjGather run(
        rules.XmjRule, rules.BillsRule, [this](TProjGather& gathered) { m_data->WriteGather(gathered); });
    run.Run(m_pending, m_begin, m_end);
    m_lastGathered = m_pending;
    // Like the tender list, the range is recorded only after Run has returned.
    m_lastBegin = m_begin;
    m_lastEnd = m_end;
}
