#include "project/TPhaseData.h"

#include "platform/SqlDatabase.h"
#include "project/CommonUtils.h"
#include "project/StorageFiles.h"
#include "project/TEncryptConnection.h"
#include "project/TPhaseProperties.h"
#include "project/TProjectData.h"
#include "project/TUpdateDB.h"

namespace
{

const QString kOpening = QStringLiteral("正在打开文件");
const QString kUpgrading = QStringLiteral("正在升级文件");
const QString kReading = QStringLiteral("正在读取数据");
const QString kSaving = QStringLiteral("正在保存数据");
const QString kReady = QStringLiteral("就绪");
const QString kPreviousPhase = QStringLiteral("prevphase");

// Detaches an attached database when it leaves scope.
struct DetachGuard {
    SqlDatabase& db;
    QString alias;
    ~DetachGuard()
    {
        try {
            db.detach(alias);
        } catch (const std::exception& error) {
            WriteLog(QStringLiteral("Detach %1 --> Error: %2").arg(alias, QString::fromLocal8Bit(error.what())));
        }
    }
};

} // namespace

TPhaseData::TPhaseData(TProjectData& owner)
    : m_owner(owner)
    , m_connection(std::make_unique<TEncryptConnection>())
    , m_updater(std::make_unique<TUpdatePhaseDB>())
    , m_properties(std::make_unique<TPhaseProperties>(m_connection->GetConnection()))
{
}

TPhaseData::~TPhaseData()
{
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
                readProperties();
                if (kind == OpenKind::Full)
                    chooseStage(stage);
            } },
    };
    if (kind == OpenKind::Full) {
        // {140, {}, stage module: SetTableName(GetStageTableName(m_stageIndex)), then its open},
    }
    // {160, {}, payment items of the period (TPhasePayData)},
    if (kind == OpenKind::Full) {
        // {180, {}, certificates (TZJJLData)},
    }
    steps.push_back({ 200, kReady, {} });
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
}

void TPhaseData::readProperties()
{
    m_properties->Reload();
    SyncAuditCount();
}

void TPhaseData::chooseStage(int stage)
{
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
    while (db.hasTable(GetStageTableName(rounds + 1)))
        ++rounds;
    if (rounds != m_properties->AuditCount())
        m_properties->SetAuditCount(rounds);
}

// ---- save --------------------------------------------------------------------

TenderSteps TPhaseData::saveSteps()
{
    return {
        { 30, kSaving, [] { /* each period property is written when it is set */ } },
        // {80, {}, stage module save},
        // {150, {}, payment items save},
        // {170, {}, certificates save},
        { 180, {}, [this] { m_connection->Save(); } },
        { 200, kReady, {} },
    };
}

void TPhaseData::Save()
{
    m_owner.Log(QStringLiteral("Save Phase Data"));
    runTenderSteps(saveSteps(), true);
    m_owner.Log(QStringLiteral("Save Phase Data --> End"));
}

void TPhaseData::SaveBasic()
{
    // Payment items (TPhasePayData) save here; the properties are written
    // when set.
    m_connection->Save();
}

void TPhaseData::SaveCopyTo(const QString& path)
{
    m_owner.Log(QStringLiteral("Save Phase Data"));
    // The stage, payment items and certificates save into the working copy here.
    m_connection->CopyPlainTo(path);
    m_owner.Log(QStringLiteral("Save Phase Data --> End"));
}

// ---- stages and audit rounds -------------------------------------------------

void TPhaseData::SetStage(int stage)
{
    // The owner's UpdatePhaseTotals writes the totals of the stage being
    // left first, once the period totals module exists.
    m_stageIndex = stage;
    // The stage module reloads here (saving the stage it leaves), then the
    // owner relinks its measurement views (RefreshMeasureViews).
}

void TPhaseData::AddAudit()
{
    const int previousCount = GetAuditCount();
    if (previousCount >= kMaxAuditCount) {
        throw EPhaseData(QStringLiteral("每期最多进行%1轮审核，不能再新增审核。").arg(kMaxAuditCount),
            QStringLiteral("period already has %1 audit rounds").arg(previousCount));
    }
    const int previousStage = m_stageIndex;
    SqlDatabase& db = GetConnection();
    try {
        SqlTransaction transaction(db);
        m_properties->SetAuditCount(previousCount + 1);
        CopyStageTable();
        SetStage(GetAuditCount());
        // The payment items copy the previous stage's columns here
        // (TPhasePayData.CopyPreviousStage).
        transaction.commit();
    } catch (...) {
        // The transaction was rolled back: the property row and the new table
        // are as before; bring the cached state back in line.
        m_properties->Reload();
        m_stageIndex = previousStage;
        throw;
    }
}

void TPhaseData::CopyStageTable()
{
    SqlDatabase& db = GetConnection();
    const int round = GetAuditCount();
    const QString target = GetStageTableName(round);
    const QString source = GetStageTableName(round - 1);
    // A table of this round left over from an earlier, lost round count would
    // mix its old rows with the copy.
    if (db.hasTable(target))
        db.exec(QStringLiteral("DROP TABLE %1").arg(SqlDatabase::quoteIdentifier(target)));
    if (!TUpdatePhaseDB::CreateAuditTable(db, round))
        throw EAbort(); // the upgrader has shown what failed
    db.execute(QStringLiteral("INSERT INTO %1 SELECT * FROM %2")
                   .arg(SqlDatabase::quoteIdentifier(target), SqlDatabase::quoteIdentifier(source)));
}

void TPhaseData::InitFromPreviousPhase()
{
    const int period = GetPhaseIndex();
    if (period <= 1)
        return;
    TPhaseData previous(m_owner);
    TempFileGuard plainCopy(makePrivateTempFileName());
    previous.OpenBasic(m_owner.GetWorkDir() + QStringLiteral("Phase%1.dat").arg(period - 1));
    previous.SaveCopyTo(plainCopy.path());

    SqlDatabase& db = GetConnection();
    db.attach(plainCopy.path(), kPreviousPhase);
    const DetachGuard detach { db, kPreviousPhase };
    // The stage module takes the previous period's end values from
    // prevphase.<GetStageTableName(previous.GetAuditCount())> here, then the
    // payment items copy theirs and recalculate.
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
    return m_owner.PhaseIndex();
}
