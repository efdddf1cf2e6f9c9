/*
 * Opens, saves and extends the database of one measurement period by building lists of steps, each
 * with a progress number, and running them in order. Modules supplied by an installer attach their
 * work to the steps whose numbers they name, so the period drives them only through their
 * interface. An open connects, upgrades, reads the properties and picks the stage before the
 * modules at 140 and later load. The working database, the audit count and the viewed stage index
 * are shared by these paths; the count is matched to the tables first, since the choice of stage
 * depends on it.
 */
#include "project/tender/TPhaseData.h"

#include "platform/SeamContext.h"
#include "platform/SqlDatabase.h"
#include "project/properties/TPhaseProperties.h"
#include "project/storage/EmptyDatabase.h"
#include "project/storage/StorageFiles.h"
#include "project/storage/TEncryptConnection.h"
#include "project/storage/TUpdateDB.h"
#include "project/tender/TProjectData.h"
#include "project/util/TLogUtils.h"

#include <QFileInfo>

namespace
{

const QString kOpening = QStringLiteral("正在打开文件");
const QString kUpgrading = QStringLiteral("正在升级文件");
const QString kReading = QStringLiteral("正在读取数据");
const QString kSaving = QStringLiteral("正在保存数据");
const QString kReady = QStringLiteral("就绪");
const QString kPreviousPhase = QStringLiteral("prevphase");

} // namespace

void TPhaseData::SetModuleInstaller(ModuleInstaller installer)
{
    SeamContext::Install<ModuleInstaller>(std::move(installer));
}

void TPhaseData::AddModule(std::unique_ptr<IPhaseModule> module, int openProgress, int saveProgress)
{
    // A progress number found in neither step list is no error: the module is then left out of
    // stepped opens and saves, while forEachModule still reaches it.
    m_modules.push_back({ std::move(module), openProgress, saveProgress });
}

void TPhaseData::ReleaseModules()
{
    // The order in which clear() destroys elements is unspecified, so entries are popped from the
    // back one by one. A repeated call finds nothing to do, which lets the destructor call this
    // after the owner already has.
    while (!m_modules.empty())
        m_modules.pop_back();
}

template <class Call> void TPhaseData::forEachModule(Call call)
{
    for (const ModuleEntry& entry : m_modules)
        call(*entry.module);
}

void TPhaseData::joinModules(TenderSteps& steps, bool opening, bool basic)
{
    for (TenderStep& step : steps) {
        std::vector<IPhaseModule*> joined;
        for (const ModuleEntry& entry : m_modules) {
            if ((opening ? entry.openProgress : entry.saveProgress) == step.progress)
                joined.push_back(entry.module.get());
        }
        if (joined.empty())
            continue;
        // The step's own work moves into the new function and runs before the modules. These are
        // captured as raw pointers, so the steps must run before ReleaseModules frees them.
        step.run = [own = std::move(step.run), joined, opening, basic] {
            if (own)
                own();
            for (IPhaseModule* module : joined) {
                if (opening)
                    module->openModule(basic);
                else
                    module->saveModule(basic);
            }
        };
    }
}

// The properties are built on the connection's database, so m_connection has to stay declared
// before m_properties in the class.
TPhaseData::TPhaseData(TProjectData& owner)
    : m_owner(owner)
    , m_connection(std::make_unique<TEncryptConnection>())
    , m_updater(std::make_unique<TUpdatePhaseDB>())
    , m_properties(std::make_unique<TPhaseProperties>(m_connection->GetConnection()))
{
    // Runs once all members exist, because the installer receives this object. Without an
    // installer the steps do just their own work.
    if (const ModuleInstaller* install = SeamContext::Get<ModuleInstaller>())
        (*install)(*this);
}

TPhaseData::~TPhaseData()
{
    ReleaseModules();
    m_properties.reset();
    m_updater.reset();
    m_connection.reset();
}

QString TPhaseData::GetStageTableName(int stage)
{
    return stage < 1 ? QStringLiteral("Refer") : TUpdatePhaseDB::AuditTableName(stage);
}

// ---- open --------------------------------------------------------------------

TenderSteps TPhaseData::openSteps(const QString& file, OpenKind kind, int stage)
{
    TenderSteps steps {
        { 35, kOpening, [this, file] { connect(file); } },
        { 40, kUpgrading, [this] { UpgradeDatabase(); } },
        { 50, kReading,
            [this, kind, stage] {
                // Brings the audit count in line with the tables before chooseStage compares
                // against it. A basic open skips that choice, so a new object keeps stage 0 even
                // when audit rounds exist.
                readProperties();
                if (kind == OpenKind::Full)
                    chooseStage(stage);
            } },
    };
    // The stage module opens at 140 (full opens only), the payment items at
    // 160, the certificates at 180 (full opens only).
    steps.push_back({ 140, {}, {} });
    // A basic open keeps these empty steps too and calls their modules with basic set, so leaving
    // work out is up to the module.
    steps.push_back({ 160, {}, {} });
    steps.push_back({ 180, {}, {} });
    steps.push_back({ 200, kReady, {} });
    joinModules(steps, true, kind == OpenKind::Basic);
    return steps;
}

void TPhaseData::Open(const QString& file)
{
    runTenderSteps(openSteps(file, OpenKind::Full, -1), true);
}

void TPhaseData::OpenWithStages(const QString& file)
{
    runTenderSteps(openSteps(file, OpenKind::Full, -1), false);
}

void TPhaseData::OpenStage(const QString& file, int stage)
{
    runTenderSteps(openSteps(file, OpenKind::Full, stage), false);
}

void TPhaseData::OpenBasic(const QString& file)
{
    runTenderSteps(openSteps(file, OpenKind::Basic, -1), false);
}

void TPhaseData::connect(const QString& file)
{
    m_connection->Open(file);
    // A period database without tables is damaged unless it is the
    // program's own empty database (a period just begun): it is never
    // upgraded into an empty period that the next save would keep.
    CheckTenderDatabase(GetConnection(), TenderDatabaseKind::Period,
        QStringLiteral("标段文件[%1]中的计量期数据库“%2”")
            .arg(m_owner.FileName().isEmpty() ? m_owner.WorkDir() : m_owner.FileName(), QFileInfo(file).fileName()));
}

void TPhaseData::readProperties()
{
    m_properties->Reload();
    SyncAuditCount();
}

void TPhaseData::chooseStage(int stage)
{
    // With 2 audit rounds, -1 views stage 2, stages 0 to 2 are taken as given, and 3 raises the
    // error with m_stageIndex unchanged.
    if (stage == -1)
        m_stageIndex = GetAuditCount();
    else if (stage > GetAuditCount())
        throw EPhaseData(QStringLiteral("输入的角色不存在"),
            QStringLiteral("stage %1 of a period with %2 audit rounds").arg(stage).arg(GetAuditCount()));
    else
        m_stageIndex = stage;
}

void TPhaseData::UpgradeDatabase()
{
    m_updater->UpdateEncrypted(*m_connection);
}

void TPhaseData::SyncAuditCount()
{
    SqlDatabase& db = GetConnection();
    int rounds = 0;
    // Tables Audit1, Audit2 and Audit4 give 2: the probe for Audit3 fails and ends the loop.
    while (db.hasTable(GetStageTableName(rounds + 1)))
        ++rounds;
    if (rounds != m_properties->AuditCount())
        m_properties->SetAuditCount(rounds);
}

// ---- save --------------------------------------------------------------------

TenderSteps TPhaseData::saveSteps()
{
    // The stage module saves at 80, the payment items at 150, the
    // certificates at 170.
    TenderSteps steps {
        { 30, kSaving, [] { /* each period property is written when it is set */ } },
        { 80, {}, {} },
        { 150, {}, {} },
        { 170, {}, {} },
        { 180, {}, [this] { m_connection->Save(); } },
        { 200, kReady, {} },
    };
    // The connection saves at 180, after the module steps, so that what they write is in the
    // database by then. A module joined at 180 would run after that save, because joined work
    // follows the step's own.
    joinModules(steps, false, false);
    return steps;
}

void TPhaseData::Save()
{
    m_owner.Log(QStringLiteral("Save Phase Data"));
    runTenderSteps(saveSteps(), true);
    m_owner.Log(QStringLiteral("Save Phase Data --> End"));
}

// Calls the modules in the order they joined, not through the save steps, so their saveProgress
// numbers play no part.
void TPhaseData::SaveBasic()
{
    // The payment items save; the properties are written when set.
    forEachModule([](IPhaseModule& module) { module.saveModule(true); });
    m_connection->Save();
}

void TPhaseData::SaveCopyTo(const QString& path)
{
    m_owner.Log(QStringLiteral("Save Phase Data"));
    forEachModule([](IPhaseModule& module) { module.saveModule(false); });
    m_connection->CopyPlainTo(path);
    m_owner.Log(QStringLiteral("Save Phase Data --> End"));
}

// ---- stages and audit rounds -------------------------------------------------

void TPhaseData::SetStage(int stage)
{
    // The totals of the stage being left are written first.
    if (&m_owner.PhaseData() == this)
        m_owner.UpdatePhaseTotals();
    // Set between the totals and the notices: UpdatePhaseTotals must still find the old stage,
    // stageChanged the new one.
    m_stageIndex = stage;
    forEachModule([](IPhaseModule& module) { module.stageChanged(); });
    // A period opened beside the tender's viewed one must not refresh the tender's views.
    if (&m_owner.PhaseData() == this)
        m_owner.RefreshMeasureViews();
}

void TPhaseData::AddAudit()
{
    const int previousCount = GetAuditCount();
    // With 13 rounds a 14th is still added; with 14 the call ends here, before anything has
    // changed.
    if (previousCount >= kMaxAuditCount) {
        throw EPhaseData(QStringLiteral("每期最多进行%1轮审核，不能再新增审核。").arg(kMaxAuditCount),
            QStringLiteral("period already has %1 audit rounds").arg(previousCount));
    }
    const int previousStage = m_stageIndex;
    SqlDatabase& db = GetConnection();
    try {
        // Declared inside the try block so that unwinding ends the transaction before the handler
        // reloads the properties.
        SqlTransaction transaction(db);
        // Raised before the copy, because CopyStageTable takes its target from the count: going
        // from 2 to 3 copies Audit2 into Audit3.
        m_properties->SetAuditCount(previousCount + 1);
        CopyStageTable();
        SetStage(GetAuditCount());
        forEachModule([](IPhaseModule& module) { module.auditAdded(); });
        transaction.commit();
    } catch (...) {
        // The transaction was rolled back: the property row and the new table
        // are as before; bring the cached state back in line.
        m_properties->Reload();
        if (m_stageIndex != previousStage) {
            m_stageIndex = previousStage;
            try {
                forEachModule([](IPhaseModule& module) { module.stageChanged(); });
            } catch (const std::exception& error) {
                // Only logged, so that a second failure does not replace the error that made the
                // round fail, which is rethrown below.
                WriteLog(QStringLiteral("Add Audit --> Error: %1").arg(QString::fromLocal8Bit(error.what())));
            }
        }
        throw;
    }
}

void TPhaseData::CopyStageTable()
{
    SqlDatabase& db = GetConnection();
    const int round = GetAuditCount();
    const QString target = GetStageTableName(round);
    // For round 1 the source is stage 0, the table "Refer".
    const QString source = GetStageTableName(round - 1);
    // A table of this round left over from an earlier, lost round count would
    // mix its old rows with the copy.
    if (db.hasTable(target))
        db.exec(QStringLiteral("DROP TABLE %1").arg(SqlDatabase::quoteIdentifier(target)));
    if (!TUpdatePhaseDB::CreateAuditTable(db, round))
        throw EAbort(); // the upgrader has shown what failed
    // SELECT * matches columns by position, so both stage tables need the same columns in the same
    // order.
    db.execute(QStringLiteral("INSERT INTO %1 SELECT * FROM %2")
                   .arg(SqlDatabase::quoteIdentifier(target), SqlDatabase::quoteIdentifier(source)));
}

void TPhaseData::InitFromPreviousPhase()
{
    const int period = GetPhaseIndex();
    if (period <= 1)
        return;
    // A second period object on the same owner, with its own connection and modules. For period 3
    // it opens Phase2.dat.
    TPhaseData previous(m_owner);
    TempFileGuard plainCopy(makePrivateTempFileName());
    previous.OpenBasic(m_owner.GetWorkDir() + QStringLiteral("Phase%1.dat").arg(period - 1));
    previous.SaveCopyTo(plainCopy.path());

    SqlDatabase& db = GetConnection();
    // Declared after plainCopy and so destroyed before it: the attachment ends before the guard
    // lets go of the file.
    const SqlAttachment attached(db, plainCopy.path(), kPreviousPhase);
    // The stage takes the previous period's end values first; the payment
    // items then copy theirs and recalculate on them.
    const int previousAuditCount = previous.GetAuditCount();
    forEachModule([&](IPhaseModule& module) { module.initFromPreviousPhase(plainCopy.path(), previousAuditCount); });
}

// ---- state -------------------------------------------------------------------

SqlDatabase& TPhaseData::GetConnection()
{
    return m_connection->GetConnection();
}

bool TPhaseData::IsConnected() const
{
    return m_connection->GetConnected();
}

TPhaseProperties& TPhaseData::Properties()
{
    return *m_properties;
}

int TPhaseData::GetAuditCount() const
{
    return m_properties->AuditCount();
}

bool TPhaseData::IsAuditOpen() const
{
    return !m_properties->FinalAudit();
}

bool TPhaseData::IsReadOnly() const
{
    return !IsLatestStage() || m_properties->FinalAudit();
}

int TPhaseData::GetPhaseIndex() const
{
    // Asks the tender, so a period opened beside the viewed one also answers with the viewed
    // number, not that of its own file.
    return m_owner.PhaseIndex();
}
