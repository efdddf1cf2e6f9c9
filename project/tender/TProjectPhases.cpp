// Periods, audit rounds and locks of the open tender: starting a period,
// switching the viewed period and stage, adding audit rounds, the locks of
// submissions and replies, the unlock password and the status questions.

#include "project/tender/TProjectData.h"

#include "platform/FileFault.h"
#include "platform/SqlDatabase.h"
#include "platform/UserInteraction.h"
#include "project/properties/TPhaseProperties.h"
#include "project/properties/TProjProperties.h"
#include "project/storage/EmptyDatabase.h"
#include "project/storage/StorageFiles.h"
#include "project/tender/PasswordInput.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TStaffData.h"
#include "project/util/AppPaths.h"

#include <QFile>
#include <QStringList>

#include <cerrno>

namespace
{

// The material adjustment columns of one audit stage in GLPrice.
const char* const kGLStageColumns[]
    = { "PM_Quantity", "PM_TotalPrice", "PAL_UsedQuantity", "PAL_UsedTotalPrice", "PAL_DeltaPrice", "PAL_Total" };

// The accumulated columns of a new period's GLPrice rows: previous value
// column and the final value of the period that is added to it.
const std::pair<const char*, const char*> kGLCarriedColumns[] = {
    { "PreUsedQuantity", "UsedQuantity" },
    { "PreUsedTotalPrice", "UsedTotalPrice" },
    { "PM_PreQuantity", "PM_Quantity_F" },
    { "PM_PreTotalPrice", "PM_TotalPrice_F" },
    { "PrePAL_UsedQuantity", "PAL_UsedQuantity_F" },
    { "PrePAL_UsedTotalPrice", "PAL_UsedTotalPrice_F" },
    { "PrePAL_DeltaPrice", "PAL_DeltaPrice_F" },
    { "PrePAL_Total", "PAL_Total_F" },
};

// Proves that a copy of the empty period database is the program's own
// empty database.
void proveEmptyDatabase(const QString& copy, const QString& source)
{
    bool shipped = false;
    QString detail = QStringLiteral("no empty database of this program");
    try {
        // The database is opened read-only and lives only inside the try block, so the copy is
        // unchanged and closed again before AddPhase moves it into place.
        SqlDatabase db = SqlDatabase::open(copy, SqlDatabase::Mode::ReadOnly);
        shipped = IsShippedEmptyDatabase(db);
    } catch (const ESqlError& error) {
        // A copy that cannot be read as a database ends in the same message as a foreign one; only
        // the detail differs.
        detail = error.detail();
    }
    if (!shipped)
        throw EQmError(QStringLiteral("空白计量期数据库“%1”已损坏，无法新增计量期。").arg(source), detail);
}

} // namespace

// ---- starting a period -----------------------------------------------------------

void TProjectData::AddPhase()
{
    // The old count and digit minimum are kept for the way back after a failure. The method
    // creates the period's file and raises the count but leaves m_phaseIndex alone: viewing the
    // new period is up to SwitchPhase, and its first rows come from InitNewPhaseData.
    const int oldCount = PhaseCount();
    const int oldPriceDigitMin = m_properties->PriceDigitMin();
    const int next = oldCount + 1;
    const QString target = GetPhaseFilePath(next);

    // The copy comes first: without a sound empty database nothing changes.
    const QString base = GetBaseDatPath();
    // The copy is made under a side name next to the target, so an unproven file never stands
    // under the period's own name. Until release the guard still owns it and clears it away on a
    // failure.
    TempFileGuard copy(makeSideFileName(target));
    // Cleared first, so that a value left by an earlier call is not taken for the reason of a
    // failed copy.
    errno = 0;
    if (!QFile::copy(base, copy.path())) {
        raiseOnFileFault(errno, copy.path());
        throw EQmError(QStringLiteral("无法复制空白计量期数据库“%1”，无法新增计量期。").arg(base));
    }
    proveEmptyDatabase(copy.path(), base);
    // The period left behind is history from here on and is never saved
    // again: what was measured in it since the last save is kept now.
    if (m_phaseData->IsConnected() && m_phaseIndex == oldCount)
        m_phaseData->Save();

    bool placed = false;
    try {
        SqlTransaction transaction(GetConnection());
        m_properties->SetPriceDigitMin(m_properties->PriceDigit());
        m_properties->SaveAll();
        m_properties->SetPhaseCount(next);
        m_properties->SetAuditStatus(0);
        // The file is placed inside the transaction and before the commit. If placing it fails,
        // the new count is rolled back; if the commit fails, the placed flag lets the handler
        // remove the file. Count and file thus appear together.
        replaceFile(copy.path(), target);
        copy.release();
        placed = true;
        transaction.commit();
    } catch (...) {
        // The rows are rolled back; the cached values follow them.
        if (placed)
            QFile::remove(target);
        m_properties->SetPhaseCount(oldCount);
        m_properties->SetPriceDigitMin(oldPriceDigitMin);
        throw;
    }
    // From here on the period exists: an exception in the steps below no longer takes it back.
    Log(QStringLiteral("Add Phase %1").arg(next));
    if (m_staffData->IsOpen())
        m_staffData->ResetForNewPhase();
    // The ledger locks its bills, and an unlock given before holds no more.
    Unlocked = false;
    notifyModules(TenderEvent::PhaseAdded);
}

void TProjectData::InitNewPhaseData()
{
    // The first period has no predecessor to take rows from, so only the period data and the
    // modules are initialised for it.
    const int count = PhaseCount();
    if (count > 1) {
        SqlTransaction transaction(GetConnection());
        // Targets and sources pair up by position, so a column added to one list needs its partner
        // at the same place in the other. The question mark in the sources is the new PhaseID and
        // is bound before the one in the WHERE clause, hence count first and count - 1 second.
        QStringList targets { QStringLiteral("GLID"), QStringLiteral("PhaseID"), QStringLiteral("InfoPrice"),
            QStringLiteral("InfoDate"), QStringLiteral("DeltaPrice"), QStringLiteral("ValidDeltaPrice") };
        QStringList sources { QStringLiteral("GLID"), QStringLiteral("?"), QStringLiteral("InfoPrice"),
            QStringLiteral("InfoDate"), QStringLiteral("DeltaPrice"), QStringLiteral("ValidDeltaPrice") };
        // With PreUsedQuantity 10 and UsedQuantity 4 in period 2, the row of period 3 starts with
        // PreUsedQuantity 14. The period's own quantities are not listed, so they are not carried
        // over.
        for (const auto& [previous, final] : kGLCarriedColumns) {
            targets << QString::fromLatin1(previous);
            // A value missing on either side counts 0, so that nothing
            // accumulated so far is lost.
            sources << QStringLiteral("IFNULL(%1, 0) + IFNULL(%2, 0)")
                           .arg(QString::fromLatin1(previous), QString::fromLatin1(final));
        }
        ExecuteSQL(QStringLiteral("INSERT INTO GLPrice (%1) SELECT %2 FROM GLPrice WHERE PhaseID = ?")
                       .arg(targets.join(QStringLiteral(", ")), sources.join(QStringLiteral(", "))),
            { count, count - 1 });
        // The rows with StageID -1 of the previous period become the StageID 0 rows of the new
        // one. An EndTotalPrice of 500 gives 500 as previous, 0 as current and again 500 as end
        // total.
        ExecuteSQL(QStringLiteral("INSERT INTO OMPhaseDetail (ID, PhaseID, StageID, PreTotalPrice, CurTotalPrice, "
                                  "EndTotalPrice) SELECT ID, ?, 0, EndTotalPrice, 0, EndTotalPrice FROM OMPhaseDetail "
                                  "WHERE PhaseID = ? AND StageID = -1"),
            { count, count - 1 });
        transaction.commit();
    }
    m_phaseData->InitFromPreviousPhase();
    notifyModules(TenderEvent::NewPhaseInitialised);
}

// ---- viewing periods and stages ----------------------------------------------------

void TProjectData::replacePhaseData()
{
    // The modules hear of the closing while the old period data still exists. It is then released
    // and destroyed before its successor is built, so two period objects never exist side by side.
    notifyModules(TenderEvent::PhaseClosing);
    m_phaseData->ReleaseModules();
    m_phaseData.reset();
    m_phaseData = std::make_unique<TPhaseData>(*this);
}

void TProjectData::SwitchPhase(int period)
{
    // Both updates and the leaving event must come before m_phaseIndex changes, as they still
    // concern the old period: the updates compare the index with the last period and would
    // otherwise judge the new one.
    UpdatePhaseTotals();
    UpdateDealPayFinal();
    notifyModules(TenderEvent::PhaseLeaving);

    // Kept because the save below has to know whether the period being left is the last one, and
    // m_phaseIndex already names the new one by then.
    const int old = m_phaseIndex;
    m_phaseIndex = period;
    m_properties->SetPhaseIndex(period);
    // Only the last period is ever saved; an earlier one is history.
    if (m_phaseData->IsConnected() && old == PhaseCount())
        m_phaseData->Save();
    replacePhaseData();
    m_phaseData->Open(GetPhaseFilePath(period));
    // The views are relinked to the newly opened period before the modules are told that it is
    // open.
    RefreshMeasureViews();
    notifyModules(TenderEvent::PhaseOpened);
}

void TProjectData::OpenPhaseBasic(int period)
{
    // A lighter change than SwitchPhase: no totals are updated, no leaving or opened event is
    // sent, and the stored viewed period stays as it is. A connected period is saved in its basic
    // form whichever it is.
    m_phaseIndex = period;
    if (m_phaseData->IsConnected())
        m_phaseData->SaveBasic();
    replacePhaseData();
    m_phaseData->OpenBasic(GetPhaseFilePath(period));
}

void TProjectData::SwitchStage(int stage)
{
    // The first event reaches the modules while the old stage is still set, the second when the
    // new one is.
    notifyModules(TenderEvent::StageLeaving);
    m_phaseData->SetStage(stage);
    notifyModules(TenderEvent::StageChanged);
}

int TProjectData::GetCurrentStage() const
{
    return m_phaseData->StageIndex();
}

void TProjectData::RefreshMeasureViews()
{
    notifyModules(TenderEvent::ViewsRelink);
}

void TProjectData::RecalculateAll()
{
    notifyModules(TenderEvent::RecalculateAll);
}

void TProjectData::RecalculateIfNeeded()
{
    // A history period or one that is read-only must keep its figures, so the check is not even
    // offered to the modules.
    if (!IsMeasureReadOnly())
        notifyModules(TenderEvent::RecalculationCheck);
}

void TProjectData::UpdatePhaseTotals()
{
    // Totals are due only for the last period at its latest stage. Looking at an earlier period or
    // stage must not overwrite them with older figures.
    if (m_phaseIndex == PhaseCount() && m_phaseData->IsConnected() && m_phaseData->IsLatestStage())
        notifyModules(TenderEvent::PhaseTotalsDue);
}

void TProjectData::UpdateDealPayFinal()
{
    // The extra count test excludes a tender without periods, where an index of 0 would equal the
    // count of 0.
    if (PhaseCount() > 0 && m_phaseIndex == PhaseCount() && m_phaseData->IsConnected() && m_phaseData->IsLatestStage())
        notifyModules(TenderEvent::DealPayFinalDue);
}

// ---- audit rounds ------------------------------------------------------------------

void TProjectData::AddAuditToOpenPhases()
{
    // The status is raised once for the whole call, not per period. After a submission it stands
    // at -1 and becomes 0; in a period just added it goes from 0 to 1.
    const int auditStatus = m_properties->GetAuditStatus() + 1;
    m_properties->SetAuditStatus(auditStatus);
    const int count = PhaseCount();
    // Periods up to the final audit count are closed and get no further round. With 3 periods and
    // a final count of 2, only period 3 is opened. It stays open when the loop ends.
    for (int period = m_properties->GetFinalAuditCount() + 1; period <= count; ++period) {
        OpenPhaseBasic(period);
        m_phaseData->AddAudit();
        // The signer of the new round takes the one of the same round in the
        // period before.
        if (m_staffData->IsOpen())
            m_staffData->CopySignerForNewAudit();
        // Round 0 has no earlier round whose columns could be copied, so the copying starts with
        // round 1.
        if (count <= 0 || auditStatus <= 0)
            continue;
        QStringList copies;
        for (const char* column : kGLStageColumns) {
            const QString name = QString::fromLatin1(column);
            // For round 2 this gives PM_Quantity2 = PM_Quantity1 and so on: the new round starts
            // from the values of the one before. The table must have the columns of that round, or
            // the statement fails.
            copies << QStringLiteral("%1%2 = %1%3").arg(name).arg(auditStatus).arg(auditStatus - 1);
        }
        SqlTransaction transaction(GetConnection());
        ExecuteSQL(QStringLiteral("UPDATE GLPrice SET %1 WHERE PhaseID = ?").arg(copies.join(QStringLiteral(", "))),
            { count });
        // The rows with StageID -1 are the source here too; they are copied unchanged under the
        // number of the new round.
        ExecuteSQL(QStringLiteral("INSERT INTO OMPhaseDetail (ID, PhaseID, StageID, PreTotalPrice, CurTotalPrice, "
                                  "EndTotalPrice) SELECT ID, ?, ?, PreTotalPrice, CurTotalPrice, EndTotalPrice "
                                  "FROM OMPhaseDetail WHERE PhaseID = ? AND StageID = -1"),
            { period, auditStatus, period });
        transaction.commit();
    }
}

// ---- locks -------------------------------------------------------------------------

void TProjectData::LockBills()
{
    ExecuteSQL(QStringLiteral("UPDATE Bills SET LockedInfo = 1, LockedLevel = 1"));
    // A bill whose new price is 0 or NULL is not matched, so this lock is not set on it.
    ExecuteSQL(QStringLiteral("UPDATE Bills SET LockedNewPrice = 1 WHERE NewPrice <> 0"));
}

void TProjectData::LockDealPayment()
{
    ExecuteSQL(QStringLiteral("UPDATE DealPayment SET Locked = 1"));
    ExecuteSQL(QStringLiteral("UPDATE DealPayment SET LockedFormula = 1 WHERE Formula <> ''"));
}

void TProjectData::LockProjectGL()
{
    // Only rows not locked yet are touched, so a lock keeps the period it was first set in: a row
    // locked in period 2 still says 2 after the submission of period 5. Rows without any final
    // quantity in GLPrice stay open.
    ExecuteSQL(QStringLiteral("UPDATE ProjectGL SET LockedPhaseID = ? "
                              "WHERE (LockedPhaseID IS NULL OR LockedPhaseID = 0) AND EXISTS "
                              "(SELECT 1 FROM GLPrice G WHERE G.GLID = ProjectGL.ID AND G.PM_Quantity_F <> 0)"),
        { PhaseCount() });
}

void TProjectData::LockDetailGL()
{
    // Earlier locks keep their period number here as well; the condition is the last bills
    // quantity in the row itself.
    ExecuteSQL(QStringLiteral("UPDATE DetailGL SET LockedPhaseID = ? "
                              "WHERE LastBillsQuantity <> 0 AND (LockedPhaseID IS NULL OR LockedPhaseID = 0)"),
        { PhaseCount() });
}

void TProjectData::LockForReply()
{
    {
        // The transaction has its own block so that it is committed and gone before the modules
        // react to LocksWritten. Unlike a submission, a reply leaves ProjectGL and DetailGL
        // unlocked.
        SqlTransaction transaction(GetConnection());
        LockBills();
        LockDealPayment();
        transaction.commit();
    }
    notifyModules(TenderEvent::LocksWritten);
    if (m_staffData->IsOpen()) {
        m_properties->SetAuditCompany(m_staffData->GetAuditCompany());
        m_staffData->LockCurrentSigner();
    }
}

void TProjectData::LockForSubmit()
{
    {
        SqlTransaction transaction(GetConnection());
        LockBills();
        LockDealPayment();
        LockProjectGL();
        LockDetailGL();
        transaction.commit();
    }
    notifyModules(TenderEvent::LocksWritten);
    if (m_phaseData->IsConnected())
        m_phaseData->Properties().SetFinalAudit(true);
    // The status, the final audit count and the company are written in one transaction of their
    // own, after the locks are committed and announced.
    SqlTransaction transaction(GetConnection());
    if (m_staffData->IsOpen())
        m_properties->SetAuditCompany(m_staffData->GetAuditCompany());
    // CanEditDraftPhase refuses this status, and the raised count makes AddAuditToOpenPhases pass
    // over all the present periods.
    m_properties->SetAuditStatus(-1);
    m_properties->SetFinalAuditCount(PhaseCount());
    transaction.commit();
    if (m_staffData->IsOpen())
        m_staffData->LockPhaseSigners();
}

bool TProjectData::CheckUnlockPassword()
{
    // A tender without a password needs no question. Cancelling the input gives false without a
    // message, a wrong password gives false with one. The result is only returned: Unlocked is not
    // set here.
    if (!m_properties->HasUnlockInfoPassword())
        return true;
    const std::optional<QString> typed = askUnlockPassword();
    if (!typed)
        return false;
    if (!m_properties->CheckUnlockInfoPassword(*typed)) {
        ShowError(QStringLiteral("您输入的密码不正确！"));
        return false;
    }
    return true;
}

bool TProjectData::IsTenderUnlocked() const
{
    // Before the first period nothing needs unlocking. After that the flag decides, and AddPhase
    // clears it for each new period.
    return PhaseCount() < 1 || Unlocked;
}

// ---- status ------------------------------------------------------------------------

bool TProjectData::IsPhaseInProgress() const
{
    // The last period counts as in progress while its data is not connected, because its audit
    // state cannot be asked then.
    return !IsHistoryPhase() && (!m_phaseData->IsConnected() || m_phaseData->IsAuditOpen());
}

bool TProjectData::IsPhaseApproved() const
{
    // An earlier period counts as approved as well, since IsPhaseInProgress is false for history.
    return PhaseCount() > 0 && !IsPhaseInProgress();
}

bool TProjectData::IsMeasureReadOnly() const
{
    // The connection is tested first: without open period data there is nothing to edit, and the
    // period is not asked for its own state.
    return !m_phaseData->IsConnected() || IsHistoryPhase() || m_phaseData->IsReadOnly();
}

bool TProjectData::CanEditDraftPhase()
{
    // Editable as a draft only while the last period is open, has a single stage and has not been
    // submitted, which LockForSubmit marks with -1.
    return m_phaseData->IsConnected() && m_phaseIndex == PhaseCount() && m_phaseData->GetStageCount() == 1
        && m_properties->GetAuditStatus() != -1;
}

bool TProjectData::MatchesPhaseStatus(int periods, int status)
{
    // Both numbers must equal those of the tender. For a status other than -1 in a tender with
    // periods, the audit count of the period data must agree too: status 2 with only 1 audit round
    // there is no match.
    if (periods != PhaseCount() || status != m_properties->GetAuditStatus())
        return false;
    return periods <= 0 || status == -1 || status == m_phaseData->GetAuditCount();
}

void TProjectData::notifyModules(TenderEvent event)
{
    // The modules are called one after another in the order of m_modules, and an exception from
    // one keeps the event from those behind it.
    for (const ModuleEntry& entry : m_modules)
        entry.module->tenderEvent(event);
}
