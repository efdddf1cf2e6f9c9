// Partial opens of a tender file and their saves: each loads only the parts
// its caller needs (exchange files, reports, gathers, the proof of a saved
// file), and each save writes back only what was loaded. Also the roles of
// the signed-in web user on the tender.

#include "project/tender/TProjectData.h"

#include "platform/SqlDatabase.h"
#include "platform/StepClock.h"
#include "project/properties/TProjProperties.h"
#include "project/storage/TEncryptConnection.h"
#include "project/tender/ITenderDataHooks.h"
#include "project/tender/IWebSession.h"
#include "project/tender/TCheckers.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TStaffData.h"
#include "project/util/AppPaths.h"
#include "project/util/FileUtils.h"

#include <algorithm>

namespace
{

// Where the tender's own parts stand in the order of the full open.
constexpr int kPeriodStep = 90;
// The period and the signers are not entries of m_modules, so openPartial sorts them among the
// module steps by these two numbers: a module with open step 120 would open after the period and
// before the signers.
constexpr int kStaffStep = 160;

const TenderParts kCompileParts = TenderPart::Ledger | TenderPart::DealPayment | TenderPart::ChangeOrders;
// The measure reports need everything the compile set has plus the measuring part, so a part added
// to kCompileParts reaches the report opens as well.
const TenderParts kMeasureReportParts = kCompileParts | TenderPart::Measure;

} // namespace

ITenderDataHooks* TProjectData::DataHooks() const
{
    return FindModule<ITenderDataHooks>();
}

// The answer of the hooks wins; the open step number decides only when there are no hooks or they
// name no part. Opens and saves both ask this method, so a change here shifts what is loaded and
// what is written back together.
TenderPart TProjectData::partOf(const ModuleEntry& entry) const
{
    const ITenderDataHooks* hooks = DataHooks();
    const TenderPart named = hooks ? hooks->PartOf(*entry.module) : TenderPart::None;
    return named != TenderPart::None ? named : TenderPartOfOpenStep(entry.openProgress);
}

// ---- opens -----------------------------------------------------------------------

void TProjectData::openPartial(const QString& tenderFile, const PartialOpen& open)
{
    // The preparation has a fixed order: the file is unpacked, its main database opened and
    // checked, then upgraded, and only then are the properties read from it. The record of opened
    // parts starts empty and grows module by module, so after a failure it names only parts of
    // which some module did open.
    m_id = -1;
    m_openedParts = TenderParts();
    {
        const StepClock::Step step(TenderOpenStepName(5));
        unpackTenderFile(tenderFile);
    }
    {
        const StepClock::Step step(TenderOpenStepName(10));
        openMainDatabase();
        CheckEmptyDatabase();
    }
    {
        const StepClock::Step step(TenderOpenStepName(15));
        UpgradeMainData();
    }
    {
        const StepClock::Step step(TenderOpenStepName(20));
        m_properties->Load(GetConnection());
        if (open.updateFlag)
            ApplyUpdateFlag();
    }

    // The asked modules, the period and the signers, in the order of the
    // full open.
    std::vector<std::pair<int, std::function<void()>>> steps;
    for (const ModuleEntry& entry : m_modules) {
        const TenderPart part = partOf(entry);
        // A negative openProgress keeps a module out of every partial open, whatever its part;
        // savePartial applies the same test.
        if (entry.openProgress >= 0 && open.parts.has(part))
            steps.emplace_back(entry.openProgress, [this, module = entry.module.get(), part] {
                // The part is recorded after openModule returns, so a module that throws does not
                // add its part to the opened ones.
                module->openModule();
                *m_openedParts = *m_openedParts | part;
            });
    }
    // The options are captured by copy and the module above as a plain pointer; both are enough
    // because the steps run before this method returns.
    if (open.period != PeriodOpen::None)
        steps.emplace_back(kPeriodStep, [this, open] { openPartialPeriod(open); });
    if (open.staff)
        steps.emplace_back(kStaffStep, [this] { m_staffData->Open(GetConnection()); });
    // The sort must be stable: modules with the same step keep their order in m_modules, and on a
    // tie with the period or the signers the modules go first, having been added first.
    std::stable_sort(steps.begin(), steps.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& step : steps) {
        const StepClock::Step timed(TenderOpenStepName(step.first));
        step.second();
    }
}

void TProjectData::openPartialPeriod(const PartialOpen& open)
{
    // A tender without periods opens without period data and without an error, even when the
    // caller named a period.
    const int count = PhaseCount();
    if (count <= 0)
        return;
    // The last period is the default. With 5 periods and number 7, a Stage open throws, while
    // WithStages falls back to period 5; number 3 gives period 3 in both. Basic ignores the number
    // and takes the last period.
    int period = count;
    if (open.period == PeriodOpen::Stage && open.periodNumber != -1) {
        if (open.periodNumber <= 0 || open.periodNumber > count)
            throw EQmError(QStringLiteral("输入的期数不存在"),
                QStringLiteral("period %1 of a tender with %2 periods").arg(open.periodNumber).arg(count));
        period = open.periodNumber;
    } else if (open.period == PeriodOpen::WithStages && open.periodNumber >= 1 && open.periodNumber <= count) {
        period = open.periodNumber;
    }
    m_phaseIndex = period;
    // A period chosen by the caller is also the tender's viewed period.
    if (open.period == PeriodOpen::Stage || open.periodNumber != -1)
        m_properties->SetPhaseIndex(period);
    const QString file = GetPhaseFilePath(period);
    switch (open.period) {
    case PeriodOpen::Basic:
        m_phaseData->OpenBasic(file);
        break;
    case PeriodOpen::WithStages:
        m_phaseData->OpenWithStages(file);
        break;
    case PeriodOpen::Stage:
        m_phaseData->OpenStage(file, open.stage);
        break;
    case PeriodOpen::None:
        break;
    }
}

void TProjectData::OpenPropertiesAndPhase(const QString& tenderFile)
{
    openPartial(tenderFile, { .period = PeriodOpen::Basic });
}

void TProjectData::OpenStaffData(const QString& tenderFile)
{
    openPartial(tenderFile, { .staff = true });
}

void TProjectData::OpenStaffDataInWorkDir()
{
    // The same preparation as in openPartial but without unpacking, so the tender's files must
    // already lie in the work folder. No module and no period is opened.
    m_id = -1;
    m_openedParts = TenderParts();
    openMainDatabase();
    CheckEmptyDatabase();
    UpgradeMainData();
    m_properties->Load(GetConnection());
    m_staffData->Open(GetConnection());
}

void TProjectData::OpenCompileData(const QString& tenderFile)
{
    openPartial(tenderFile, { .parts = kCompileParts, .updateFlag = true });
}

void TProjectData::OpenCompileAndPhase(const QString& tenderFile)
{
    openPartial(tenderFile, { .parts = kCompileParts, .updateFlag = true, .period = PeriodOpen::Basic });
}

void TProjectData::OpenBillsCompile(const QString& tenderFile)
{
    openPartial(tenderFile, { .parts = TenderPart::Ledger, .updateFlag = true });
}

void TProjectData::OpenReplyData(const QString& tenderFile)
{
    openPartial(tenderFile, { .parts = TenderPart::Materials, .period = PeriodOpen::Basic, .staff = true });
}

void TProjectData::OpenReceiveData(const QString& tenderFile)
{
    openPartial(
        tenderFile, { .parts = TenderPart::Ledger | TenderPart::Measure, .period = PeriodOpen::Basic, .staff = true });
    // The views are relinked only now that the modules and the period are open, and before the
    // hooks move the measure flags.
    RefreshMeasureViews();
    if (ITenderDataHooks* hooks = DataHooks())
        hooks->MoveCurMeasureFlagsToHistory();
}

void TProjectData::OpenMeasureReportData(const QString& tenderFile)
{
    openPartial(tenderFile, { .parts = kMeasureReportParts, .updateFlag = true, .period = PeriodOpen::WithStages });
    RefreshMeasureViews();
}

void TProjectData::OpenDealReportData(const QString& tenderFile)
{
    openPartial(tenderFile,
        { .parts = kCompileParts | TenderPart::DealBills, .updateFlag = true, .period = PeriodOpen::WithStages });
}

void TProjectData::OpenMeasureToPhase(const QString& tenderFile, int period)
{
    // Any number outside the periods stands for the last one, which the
    // tender then views as well.
    openPartial(tenderFile,
        { .parts = kMeasureReportParts,
            .updateFlag = true,
            .period = PeriodOpen::WithStages,
            .periodNumber = period == -1 ? 0 : period });
    const StepClock::Step step(QStringLiteral("views"));
    RefreshMeasureViews();
}

void TProjectData::OpenStageFromFile(const QString& tenderFile, int period, int stage)
{
    // The number goes through unchanged, unlike in OpenMeasureToPhase: one outside the periods is
    // an error here, and only -1 stands for the last period.
    openPartial(tenderFile,
        { .parts = TenderPart::Ledger | TenderPart::Measure,
            .updateFlag = true,
            .period = PeriodOpen::Stage,
            .periodNumber = period,
            .stage = stage });
    RefreshMeasureViews();
}

void TProjectData::OpenForReport(const TTenderListRecord& record, int period)
{
    // The name and the web ids come from the list record. They are set before the open because
    // PrepareReportData passes the name on to the work tables, and the role questions below
    // compare these ids.
    m_name = record.Name;
    m_webId = record.WebID;
    m_webOwnerId = record.WebOwnerID;
    m_webAuthorId = record.WebAuthorID;
    OpenMeasureToPhase(GetProjectsPath() + record.FileName, period);
    PrepareReportData(false);
}

// ---- saves -----------------------------------------------------------------------

void TProjectData::savePartial(const QString& target, TenderParts parts, bool staff, bool basicPeriod)
{
    {
        const StepClock::Step step(QStringLiteral("save modules"));
        // The order matters: signers, modules and properties are saved first, then the main
        // database is saved, and the work folder is packed last. Packing earlier would leave the
        // latest changes out of the target file.
        if (staff && m_staffData->IsOpen())
            m_staffData->Save();
        for (const ModuleEntry& entry : m_modules) {
            const TenderPart part = partOf(entry);
            // A part is written only if it was asked for and is open, so a save can name a part
            // that this open did not load without touching its data.
            if (entry.openProgress >= 0 && parts.has(part) && IsPartOpen(part))
                entry.module->saveModule();
        }
    }
    // Without a connected period, as in a tender that has none, this step is skipped and the rest
    // is saved as usual.
    if (basicPeriod && m_phaseData->IsConnected()) {
        const StepClock::Step step(QStringLiteral("save period"));
        m_phaseData->SaveBasic();
    }
    m_properties->SaveAll();
    {
        const StepClock::Step step(QStringLiteral("save main database"));
        m_connection->Save();
    }
    const StepClock::Step step(QStringLiteral("pack"));
    ZipFolder(m_workDir, target);
}

void TProjectData::SavePropertiesAndPhase(const QString& target)
{
    savePartial(target, {}, false, true);
}

void TProjectData::SaveStaffData(const QString& target)
{
    savePartial(target, {}, true, false);
}

void TProjectData::SaveReplyData(const QString& target)
{
    // Saves the set that OpenReplyData loads: materials, signers and the basic period data.
    savePartial(target, TenderPart::Materials, true, true);
}

void TProjectData::SaveReceiveData(const QString& target)
{
    savePartial(target, TenderPart::Ledger, true, true);
}

// ---- roles of the web user -----------------------------------------------------

bool TProjectData::IsWebOwner() const
{
    return CurrentWebUserID() == m_webOwnerId;
}

bool TProjectData::IsWebAuthor() const
{
    return CurrentWebUserID() == m_webAuthorId;
}

bool TProjectData::IsWebGuest() const
{
    // The checkers are not consulted, so a checker who is neither owner nor author counts as a
    // guest here; IsUserUninvolved is the question that takes them into account.
    return !IsWebOwner() && !IsWebAuthor();
}

bool TProjectData::IsUserUninvolved() const
{
    // Only the author and the listed checkers count as involved. Being the owner alone does not,
    // so an owner who is neither of the two gets true.
    const int user = CurrentWebUserID();
    if (user == m_webAuthorId)
        return false;
    for (int i = 0; i < m_checkers->GetCount(); ++i)
        if (m_checkers->GetChecker(i)->UserID() == user)
            return false;
    return true;
}
