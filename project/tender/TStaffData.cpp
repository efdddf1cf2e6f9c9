/*
 * Keeps the signers of a tender's periods and audit rounds in one record set with two further
 * cursors over its rows. Open comes first: it loads the table and attaches the clones, and Save
 * posts what the clones still hold before it writes. Rows are added and changed through m_staff,
 * while m_update finds the row of the period before, so that neither search disturbs the other.
 * The current stage is that of period PhaseCount; the viewed period is PhaseIndex.
 */
#include "project/tender/TStaffData.h"

#include "dataset/recordset/TRecordField.h"
#include "dataset/recordset/TRecordSet.h"
#include "project/properties/TProjProperties.h"
#include "project/tender/TProjectData.h"

namespace
{

const QString kKey = QStringLiteral("PhaseID;StageID");

// The highest audit round a period can have.
constexpr int kMaxStage = 15;

} // namespace

TStaffData::TStaffData(TProjectData& tender)
    : m_tender(tender)
    , m_staff(std::make_unique<TRecordSet>(QStringLiteral("cdsStaff")))
    , m_view(std::make_unique<TRecordSet>(QStringLiteral("cdsStaffView")))
    , m_update(std::make_unique<TRecordSet>(QStringLiteral("cdsStaffUpdate")))
{
}

TStaffData::~TStaffData()
{
    // The clones go before the record set whose rows they show.
    m_update.reset();
    m_view.reset();
}

QString TStaffData::StageText(int stage)
{
    if (stage == 0)
        return QStringLiteral("原报");
    return stage > 0 ? QStringLiteral("%1审").arg(stage) : QString();
}

QString TStaffData::RoundText(int period, int stage) const
{
    // Negative stages count as the report here, whereas StageText gives them no text.
    if (stage <= 0)
        return QStringLiteral("原报");
    // The company is formatted apart and then appended, so a "%1" in its name is not taken for a
    // place marker. Stage 2 signed by "ABC" gives "第2审（ABC）".
    QString round = QStringLiteral("第%1审").arg(stage);
    const QString company = IsOpen()
        ? m_update->Lookup(kKey, QVariantList { period, stage }, QStringLiteral("Company")).toString().trimmed()
        : QString();
    if (!company.isEmpty())
        round += QStringLiteral("（%1）").arg(company);
    return round;
}

void TStaffData::Open(SqlDatabase& connection)
{
    Close();
    m_staff->SetTable(&connection, QStringLiteral("Staff"));
    m_staff->SetIndexFieldNames(kKey);
    m_staff->Open();
    // The clones are made once; m_cloned outlives Close, so a later Open reuses them with their
    // index and the StageID handler.
    if (!m_cloned) {
        m_view->CloneCursor(*m_staff);
        m_update->CloneCursor(*m_staff);
        m_view->SetIndexFieldNames(kKey);
        m_update->SetIndexFieldNames(kKey);
        m_view->FieldByName(QStringLiteral("StageID")).OnGetText = [](TRecordField& field, QString& text, bool) {
            text = field.IsNull() ? QString() : StageText(field.AsInteger());
        };
        m_cloned = true;
    } else {
        m_view->Open();
        m_update->Open();
    }
}

void TStaffData::Save()
{
    if (!IsOpen())
        return;
    // An edit still pending in a clone has to be posted first, or the update would not include it.
    m_view->CheckBrowseMode();
    m_update->CheckBrowseMode();
    m_staff->ApplyUpdates();
}

void TStaffData::Close()
{
    m_staff->Close();
}

bool TStaffData::IsOpen() const
{
    return m_staff->Active();
}

void TStaffData::FilterByPhase(int period)
{
    TRecordSet::ControlsGuard controls(*m_view);
    m_view->SetFiltered(false);
    m_view->SetFilter(QStringLiteral("PhaseID = %1").arg(period));
    m_view->SetFiltered(true);
}

// Moves the set to the row it finds; callers then edit or read that current row.
bool TStaffData::locate(TRecordSet& set, int period, int stage) const
{
    return set.Locate(kKey, QVariantList { period, stage });
}

void TStaffData::appendRow(int period, int stage, bool enabled)
{
    m_staff->Append();
    m_staff->FieldByName(QStringLiteral("PhaseID")).SetAsInteger(period);
    m_staff->FieldByName(QStringLiteral("StageID")).SetAsInteger(stage);
    m_staff->FieldByName(QStringLiteral("Locked")).SetAsBoolean(false);
    m_staff->FieldByName(QStringLiteral("Enable")).SetAsBoolean(enabled);
    m_staff->Post();
}

// Existing rows are not looked for, so a period must get this call once.
void TStaffData::AddPhaseRows(int period)
{
    for (int stage = 0; stage <= 9; ++stage)
        appendRow(period, stage, stage == 0);
}

void TStaffData::ResetForNewPhase()
{
    // PhaseCount must already include the new period: at 4, rows (4, 0) to (4, 9) are appended and
    // the signer comes from (3, 0).
    const int period = m_tender.Properties().PhaseCount();
    AddPhaseRows(period);
    CopySignerFromPreviousPhase(period, 0);
}

void TStaffData::CopySignerFromPreviousPhase(int period, int stage)
{
    if (!locate(*m_staff, period, stage))
        return;
    // Searching through m_update leaves m_staff on the row to be edited. When nothing is found, as
    // in the first period, the texts stay and the row is still enabled.
    const bool previous = locate(*m_update, period - 1, stage);
    m_staff->Edit();
    if (previous) {
        for (const char* name : { "Company", "Role", "Name" }) {
            const QString field = QString::fromLatin1(name);
            m_staff->FieldByName(field).SetAsVariant(m_update->FieldByName(field).AsVariant());
        }
    }
    m_staff->FieldByName(QStringLiteral("Enable")).SetAsBoolean(true);
    m_staff->Post();
}

void TStaffData::CopySignerForNewAudit()
{
    const int period = m_tender.PhaseIndex();
    const int stage = m_tender.Properties().GetAuditStatus();
    // The ten rows of a period end with round 9; a later round gets its row
    // now, so that it has a signer and the tender an audit company.
    if (stage > 0 && stage <= kMaxStage && !locate(*m_staff, period, stage))
        appendRow(period, stage, false);
    // For period 3 and round 10 the row (3, 10) was appended disabled; this call enables it and
    // copies (2, 10) if there is one.
    CopySignerFromPreviousPhase(period, stage);
}

void TStaffData::LockCurrentSigner()
{
    if (!locate(*m_staff, m_tender.Properties().PhaseCount(), m_tender.Properties().GetAuditStatus()))
        return;
    m_staff->Edit();
    m_staff->FieldByName(QStringLiteral("Locked")).SetAsBoolean(true);
    m_staff->Post();
}

void TStaffData::LockPhaseSigners()
{
    const QString filter = m_staff->Filter();
    const bool filtered = m_staff->Filtered();
    m_staff->SetFilter(QStringLiteral("PhaseID = %1").arg(m_tender.PhaseIndex()));
    m_staff->SetFiltered(true);
    // Puts the earlier filter back even when an Edit or Post throws. Cancel first drops the
    // unfinished edit; exceptions are swallowed because one leaving a destructor would end the
    // program.
    struct Restore {
        TRecordSet& set;
        QString filter;
        bool filtered;
        ~Restore()
        {
            try {
                set.Cancel();
                set.SetFiltered(false);
                set.SetFilter(filter);
                set.SetFiltered(filtered);
            } catch (...) {
            }
        }
    } restore { *m_staff, filter, filtered };
    // Locked is in neither the index nor the filter, so a posted row keeps its place and Next does
    // not skip any.
    for (m_staff->First(); !m_staff->Eof(); m_staff->Next()) {
        m_staff->Edit();
        m_staff->FieldByName(QStringLiteral("Locked")).SetAsBoolean(true);
        m_staff->Post();
    }
}

QString TStaffData::GetAuditCompany() const
{
    if (!IsOpen())
        return {};
    TProjProperties& properties = m_tender.Properties();
    return m_update
        ->Lookup(kKey, QVariantList { properties.PhaseCount(), properties.GetAuditStatus() }, QStringLiteral("Company"))
        .toString();
}
