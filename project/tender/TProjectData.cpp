#include "project/tender/TProjectData.h"

#include "platform/FileFault.h"
#include "platform/SeamContext.h"
#include "platform/SqlDatabase.h"
#include "platform/StepClock.h"
#include "platform/UserInteraction.h"
#include "platform/ZipArchive.h"
#include "project/properties/TProjProperties.h"
#include "project/storage/EmptyDatabase.h"
#include "project/storage/StorageFiles.h"
#include "project/storage/TEncryptConnection.h"
#include "project/storage/TTenderZipCompleteChecker.h"
#include "project/storage/TUpdateDB.h"
#include "project/tender/TAttachmentInfoData.h"
#include "project/tender/TCheckers.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TStaffData.h"
#include "project/tender/TUpFiles.h"
#include "project/tender/TenderListSummary.h"
#include "project/util/AppPaths.h"
#include "project/util/FileUtils.h"
#include "project/util/TLogUtils.h"
#include "project/util/TTempOwner.h"
#include "project/util/UtilityLib.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace
{

const QString kOpeningProject = QStringLiteral("正在打开项目");
const QString kUpgrading = QStringLiteral("正在升级文件");
const QString kReading = QStringLiteral("正在读取数据");
const QString kSaving = QStringLiteral("正在保存数据");
const QString kReady = QStringLiteral("就绪");

// What a tender file is made of: its main database, its period databases
// and its attachment folders.
bool isTenderEntry(const QString& relativePath)
{
    static const QRegularExpression entry(QStringLiteral("^(Main\\.dat|Phase[1-9][0-9]{0,3}\\.dat|Attachment/.*)$"));
    return entry.match(relativePath).hasMatch();
}

// A new working folder in the program's temporary folder, claimed for this
// instance so that a crash leaves it to the next start to remove.
QString makeWorkDir()
{
    const QString folder = CreateUniqueSubDir(GetAppTempPath());
    TTempOwner::Claim(folder);
    return folder;
}

// True when the folder holds a file of exactly this name (letter case
// counts, whatever the file system does).
bool hasFileNamed(const QString& folder, const QString& name)
{
    return QDir(folder).entryList({ name }, QDir::Files).contains(name, Qt::CaseSensitive);
}

} // namespace

void TProjectData::SetModuleInstaller(ModuleInstaller installer)
{
    SeamContext::Install<ModuleInstaller>(std::move(installer));
}

void TProjectData::AddModule(std::unique_ptr<ITenderModule> module, int openProgress, int saveProgress)
{
    m_modules.push_back({ std::move(module), openProgress, saveProgress });
}

void TProjectData::joinModules(TenderSteps& steps, bool opening) const
{
    for (TenderStep& step : steps) {
        std::vector<ITenderModule*> joined;
        for (const ModuleEntry& entry : m_modules) {
            if ((opening ? entry.openProgress : entry.saveProgress) == step.progress)
                joined.push_back(entry.module.get());
        }
        if (joined.empty())
            continue;
        step.run = [own = std::move(step.run), joined, opening] {
            if (own)
                own();
            for (ITenderModule* module : joined) {
                if (opening)
                    module->openModule();
                else
                    module->saveModule();
            }
        };
    }
}

QString SaveErrorText()
{
    return QStringLiteral("保存数据出错。请重试，如仍不能保存，请联系软件技术支持。");
}

TProjectData::TProjectData()
    : m_checkers(std::make_unique<TCheckers>())
    , m_workDir(makeWorkDir())
    , m_connection(std::make_unique<TEncryptConnection>())
    , m_updater(std::make_unique<TUpdateProjectDB>())
    , m_properties(std::make_unique<TProjProperties>())
    , m_phaseData(std::make_unique<TPhaseData>(*this))
    , m_staffData(std::make_unique<TStaffData>(*this))
    , m_upFiles(std::make_unique<TUpFiles>())
    , m_attachmentInfoData(std::make_unique<TAttachmentInfoData>(*this))
{
    if (const ModuleInstaller* install = SeamContext::Get<ModuleInstaller>())
        (*install)(*this);
}

TProjectData::~TProjectData()
{
    // The viewed period's modules lean on the tender's: they go first, while
    // the period object is still in its place.
    m_phaseData->ReleaseModules();
    while (!m_modules.empty())
        m_modules.pop_back();
    m_checkers.reset();
    m_attachmentInfoData.reset();
    m_staffData.reset();
    m_phaseData.reset();
    m_properties.reset();
    m_upFiles.reset();
    m_updater.reset();
    m_connection.reset();
    if (KeepWorkDir)
        keepWorkDir();
    else
        DeleteFileOrFolder(m_workDir);
    if (!m_debugFolder.isEmpty())
        DeleteFileOrFolder(m_debugFolder);
}

void TProjectData::keepWorkDir() const noexcept
{
    // The folder is the user's now: off the list of leftovers that the next
    // start removes, and named in the log whether logging is on or not.
    TTempOwner::Release(m_workDir);
    try {
        GetLogUtils().WriteLog(QStringLiteral("%1: Keep Work Folder %2").arg(m_name, m_workDir));
    } catch (const std::exception&) {
        // The user was shown the folder when it was kept.
    }
}

// ---- open --------------------------------------------------------------------

void TProjectData::Open(const TTenderListRecord& record)
{
    m_name = record.Name;
    m_fileName = GetProjectsPath() + record.FileName;
    m_id = record.ID;
    m_webId = record.WebID;
    m_webOwnerId = record.WebOwnerID;
    m_webAuthorId = record.WebAuthorID;
    m_upFiles->SetProjectData(this);
    m_upFiles->LoadFromWeb();
    try {
        runTenderSteps(openSteps(), true);
    } catch (const EFileAccessError&) {
        throw;
    } catch (const std::exception& error) {
        // A full disk or a refused write deep inside a step is told as what
        // it is, never as a damaged tender file.
        if (std::optional<EFileAccessError> fault = findFileFault(error)) {
            Log(QStringLiteral("Open Project --> Error: %1").arg(fault->detail()));
            throw *fault;
        }
        throw;
    }
}

TenderSteps TProjectData::openSteps()
{
    TenderSteps steps {
        { 5, kOpeningProject, [this] { unpackTenderFile(m_fileName); } },
        { 10, kOpeningProject,
            [this] {
                openMainDatabase();
                CheckEmptyDatabase();
            } },
        { 15, kUpgrading, [this] { UpgradeMainData(); } },
        { 20, kReading,
            [this] {
                m_properties->Load(GetConnection());
                if (m_isNewFile)
                    m_properties->SetUpdateFlag(1);
                ApplyUpdateFlag();
                // The view columns take their number formats here
                // (BindDecimalColumns, TDecimalManager.BindColumns).
            } },
        { 25, {}, {} }, // ledger bills (with the template when new), compile and measurement views
        { 65, {}, {} }, // bookmarks
        { 70, {}, {} }, // contract bills
        { 80, {}, {} }, // contract payment items (with the default items when new)
        { 90, {}, [this] { OpenLastPhase(); } },
        { 140, {}, {} }, // materials, materials per bill, change orders
        { 160, {}, [this] { m_staffData->Open(GetConnection()); } },
        { 180, {}, {} }, // period totals, payment item amounts per period
        { 190, {},
            [this] {
                // One-off and per-period other measured items open first.
                m_attachmentInfoData->openModule();
            } },
        { 200, kReady, {} },
    };
    joinModules(steps, true);
    for (TenderStep& step : steps) {
        if (step.run)
            step.run = [name = TenderOpenStepName(step.progress), run = std::move(step.run)] {
                const StepClock::Step timed(name);
                run();
            };
    }
    return steps;
}

void TProjectData::unpackTenderFile(const QString& tenderFile)
{
    UnpackTenderFile(tenderFile, m_workDir);
}

void TProjectData::UnpackTenderFile(const QString& tenderFile, const QString& folder)
{
    if (!QFileInfo::exists(tenderFile))
        throw EQmError(QStringLiteral("文件[%1]不存在!").arg(tenderFile));
    QStringList skipped;
    try {
        skipped = extractZip(tenderFile, folder, { .filter = isTenderEntry, .limits = {} });
    } catch (const EFileAccessError&) {
        throw;
    } catch (const EZipError& error) {
        WriteLog(QStringLiteral("Unzip --> Error: %1 %2").arg(error.userMessage(), error.detail()));
        throw EQmError(QStringLiteral("标段文件[%1]已损坏，无法解压。").arg(tenderFile),
            error.userMessage() + QLatin1Char(' ') + error.detail());
    }
    for (const QString& name : skipped)
        WriteLog(
            QStringLiteral("Unzip: entry \"%1\" of %2 is no part of a tender and was left out").arg(name, tenderFile));
}

QString TProjectData::shownFileName() const
{
    return m_fileName.isEmpty() ? m_workDir : m_fileName;
}

void TProjectData::openMainDatabase()
{
    m_connection->Open(GetMainDatPath());
}

void TProjectData::CheckEmptyDatabase()
{
    // Only the program's own empty database is a new tender; a main database
    // without tables and without its mark is damaged.
    m_isNewFile = CheckTenderDatabase(GetConnection(), TenderDatabaseKind::Main,
        QStringLiteral("标段文件[%1]中的主数据库“Main.dat”").arg(shownFileName()));
}

void TProjectData::UpgradeMainData()
{
    if (m_connection->IsFormatNewer()) {
        ShowWarning(QStringLiteral("标段文件(%1)高于当前软件支持：\n"
                                   "1. 请升级软件到最新版本后再打开；\n"
                                   "2. 或联系软件技术支持，确认该文件能否升级。")
                        .arg(m_connection->GetFormatVersion()));
    }
    m_updater->UpdateEncrypted(*m_connection);
}

void TProjectData::ApplyUpdateFlag()
{
    if (m_properties->UpdateFlag() == 1)
        return;
    // The flag and the copy land together, so a failed copy runs again at
    // the next open.
    SqlTransaction transaction(GetConnection());
    m_properties->SetUpdateFlag(1);
    ExecuteSQL(QStringLiteral("UPDATE Bills SET OrgQuantity = Quantity, OrgTotalPrice = TotalPrice"));
    transaction.commit();
}

void TProjectData::OpenLastPhase()
{
    const int count = PhaseCount();
    if (count <= 0)
        return;
    m_phaseIndex = count;
    m_properties->SetPhaseIndex(count);
    m_phaseData->Open(GetPhaseFilePath(count));
    const StepClock::Step step(QStringLiteral("views"));
    RefreshMeasureViews();
}

// ---- save --------------------------------------------------------------------

void TProjectData::SaveProject()
{
    Log(QStringLiteral("Save Project"));
    m_saveFaultText.clear();
    Attempt attempt = saveAndZip();
    if (attempt == Attempt::ProofFailed) {
        Log(QStringLiteral("Save Project --> Error"));
        attempt = saveAndZip();
        if (attempt != Attempt::Saved)
            Log(QStringLiteral("Save Project --> Error-2"));
    } else if (attempt != Attempt::Saved) {
        Log(QStringLiteral("Save Project --> Error"));
    }
    if (attempt != Attempt::Saved) {
        showSaveError();
        m_saveFaultText.clear();
        throw EAbort();
    }
    m_savedSinceOpen = true;
    if (m_tenderList && m_id >= 0)
        m_tenderList->BackupTenderAfterSave(m_id);
    Log(QStringLiteral("Save Project --> End"));
}

TProjectData::Attempt TProjectData::saveAndZip()
{
    const auto failed = [this](const char* stage, const std::exception& error) {
        const auto* qmError = dynamic_cast<const EQmError*>(&error);
        Log(QStringLiteral("%1 --> Error: %2")
                .arg(QString::fromLatin1(stage),
                    qmError ? qmError->userMessage() + QLatin1Char(' ') + qmError->detail()
                            : QString::fromLocal8Bit(error.what())));
        // A lack of space or permission is what the user is told.
        if (std::optional<EFileAccessError> fault = findFileFault(error))
            m_saveFaultText = fault->userMessage();
        return Attempt::Failed;
    };

    try {
        const StepClock::Step step(QStringLiteral("save main data"));
        SaveMainData();
    } catch (const std::exception& error) {
        return failed("Save Main Data", error);
    }

    // The new archive goes beside the tender file and replaces it only once
    // it is proved; until then the tender file stays as it was.
    TempFileGuard packed(makeSideFileName(m_fileName));
    try {
        runSaveStage(SaveStage::Pack, packed.path());
        const StepClock::Step step(QStringLiteral("pack"));
        zipFolder(m_workDir, packed.path());
    } catch (const std::exception& error) {
        return failed("Zip", error);
    }
    try {
        runSaveStage(SaveStage::Proof, packed.path());
    } catch (const std::exception& error) {
        failed("Check Tender File", error);
        return Attempt::ProofFailed;
    }
    try {
        const StepClock::Step step(QStringLiteral("proof"));
        if (!checkTenderZip(packed.path()))
            return Attempt::ProofFailed;
    } catch (const std::exception& error) {
        // The proof itself had no room or no right to work: trying again
        // would not help.
        return failed("Check Tender File", error);
    }

    try {
        runSaveStage(SaveStage::Summary, m_fileName);
        WriteListSummary();
        // The new file is on the disk before it takes the old one's place.
        replaceFile(packed.path(), m_fileName, FileDurability::Durable);
        packed.release();
    } catch (const std::exception& error) {
        return failed("Write Summary", error);
    }
    return Attempt::Saved;
}

void TProjectData::SaveMainData()
{
    Log(QStringLiteral("Save Main Data"));
    try {
        runTenderSteps(saveSteps(), true);
    } catch (...) {
        Log(QStringLiteral("Save Main Data --> Error"));
        throw;
    }
    Log(QStringLiteral("Save Main Data --> End"));
}

TenderSteps TProjectData::saveSteps()
{
    TenderSteps steps {
        // A recalculation when the measured totals disagree comes first
        // (RecalculateIfNeeded), then the viewed period's totals.
        { 5, kSaving,
            [this] {
                runSaveStage(SaveStage::Modules, GetMainDatPath());
                RecalculateIfNeeded();
                UpdatePhaseTotals();
                UpdateDealPayFinal();
            } },
        { 10, {},
            [this] {
                // Only the last period is ever saved; an earlier one is history.
                if (m_phaseData->IsConnected() && m_phaseIndex == PhaseCount())
                    m_phaseData->Save();
            } },
        { 40, {}, {} }, // payment item amounts per period, period totals, contract payment items
        { 50, {}, [this] { m_staffData->Save(); } },
        { 60, {}, {} }, // change orders
        { 70, {}, {} }, // contract bills
        { 80, {}, {} }, // materials, materials per bill
        { 100, {}, {} }, // lock flags of the compile view
        { 110, {}, {} }, // ledger bills
        { 165, {},
            [this] {
                // One-off and per-period other measured items save first.
                m_attachmentInfoData->saveModule();
            } },
        { 170, {},
            [this] {
                if (m_staffData->IsOpen())
                    m_properties->SetAuditCompany(m_staffData->GetAuditCompany());
                m_properties->SaveAll();
            } },
        { 180, {},
            [this] {
                runSaveStage(SaveStage::Encipher, GetMainDatPath());
                m_connection->Save();
            } },
        { 200, kReady, {} },
    };
    joinModules(steps, false);
    return steps;
}

bool TProjectData::checkTenderZip(const QString& packedFile)
{
    TTenderZipCompleteChecker checker;
    checker.Mode = 1;
    return checker.Check(packedFile);
}

void TProjectData::runSaveStage(SaveStage stage, const QString& file)
{
    if (SaveStageHook)
        SaveStageHook(stage, file);
}

void TProjectData::showSaveError() const
{
    if (m_saveFaultText.isEmpty())
        ShowError(SaveErrorText());
    else
        ShowError(m_saveFaultText + QStringLiteral("\n本次保存没有完成，标段文件仍是上次保存的内容。"));
}

void TProjectData::WriteListSummary()
{
    if (m_tenderList && m_id >= 0)
        m_tenderList->WriteListSummary(*this);
}

TTenderListSummary TProjectData::GetListSummary()
{
    TTenderListSummary summary;
    summary.PhaseCount = PhaseCount();
    summary.AuditStatus = m_properties->GetAuditStatus();
    const TDecimalManager& digits = m_properties->DecimalManager();
    summary.CommonDigit = std::max(0, digits.ProjectDecimal().TotalPrice().GetEffectiveDigits());
    summary.DealPayDigit = std::max(0, digits.DealPayDecimal().TotalPrice().GetEffectiveDigits());
    // The last period's totals as its save left them in MainDataList.
    SqlStatement row = GetConnection().prepare(
        QStringLiteral("SELECT GatherTotalPrice, EndDealTotalPrice, EndQcTotalPrice, EndPcTotalPrice, "
                       "EndGatherTotalPrice, PreGatherTotalPrice, PhasePay FROM MainDataList WHERE PhaseID = ?"));
    row.bind(1, summary.PhaseCount);
    if (row.step()) {
        summary.PhaseTotalPrice = row.real(0);
        summary.EndDealTotalPrice = row.real(1);
        summary.EndChangeTotalPrice
            = SafeRoundTo(-summary.CommonDigit, RoundMode::HalfAwayFromZero, row.real(2) + row.real(3));
        summary.EndTotalPrice = row.real(4);
        summary.PreTotalPrice = row.real(5);
        summary.PhasePay = row.real(6);
    }
    for (const ModuleEntry& entry : m_modules)
        entry.module->fillListSummary(summary);
    // The ledger and the change orders add up there; their sum is kept to
    // the tender's digits as the bills gather shows it.
    summary.Deal_BGLTotalPrice
        = SafeRoundTo(-summary.CommonDigit, RoundMode::HalfAwayFromZero, summary.Deal_BGLTotalPrice);
    return summary;
}

// ---- state -------------------------------------------------------------------

bool TProjectData::PhaseFilesExist() const
{
    for (int period = 1; period <= PhaseCount(); ++period)
        if (!hasFileNamed(m_workDir, QStringLiteral("Phase%1.dat").arg(period)))
            return false;
    return true;
}

bool TProjectData::LastPhaseFileExists() const
{
    const int count = PhaseCount();
    return count <= 0 || hasFileNamed(m_workDir, QStringLiteral("Phase%1.dat").arg(count));
}

void TProjectData::CheckPhaseDatabases() const
{
    for (int period = 1; period <= PhaseCount(); ++period) {
        const QString name = QStringLiteral("Phase%1.dat").arg(period);
        if (!hasFileNamed(m_workDir, name))
            continue;
        TEncryptConnection connection;
        connection.Open(GetWorkDir() + name);
        CheckTenderDatabase(connection.GetConnection(), TenderDatabaseKind::Period,
            QStringLiteral("标段文件[%1]中的计量期数据库“%2”").arg(shownFileName(), name));
    }
}

QString TProjectData::GetPhaseFilePath(int period) const
{
    return GetWorkDir() + QStringLiteral("Phase%1.dat").arg(period);
}

SqlDatabase& TProjectData::GetConnection()
{
    return m_connection->GetConnection();
}

void TProjectData::ExecuteSQL(const QString& statement, const QVariantList& params)
{
    GetConnection().execute(statement, params);
}

void TProjectData::Log(const QString& text) const
{
    WriteLog(QStringLiteral("%1: %2").arg(m_name, text));
}

int TProjectData::PhaseCount() const
{
    return m_properties->PhaseCount();
}
