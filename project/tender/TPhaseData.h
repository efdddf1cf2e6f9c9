#pragma once

#include "platform/QmError.h"
#include "project/tender/IPhaseModule.h"
#include "project/tender/ITenderModule.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class SqlDatabase;
class TEncryptConnection;
class TPhaseProperties;
class TProjectData;
class TUpdatePhaseDB;

// A stage that the period does not hold ("输入的角色不存在"), or an audit round
// beyond the last one the payment and comparison tables provide for.
QM_DECLARE_ERROR(EPhaseData, EQmError);

// The database of one measurement period, Phase<n>.dat in the tender's
// working folder: one stage table per audit stage ("Refer" for the
// contractor's report, stage 0; "Audit1", "Audit2" ... for the audit rounds),
// the period's properties, payment items and certificates. The open tender
// holds one for the viewed period; other code opens further ones.
class TPhaseData
{
public:
    // Stages are 0 .. AuditCount; the payment and comparison tables hold
    // stages 0 .. 14, so a period has at most 14 audit rounds.
    static constexpr int kMaxAuditCount = 14;

    explicit TPhaseData(TProjectData& owner);
    ~TPhaseData();
    TPhaseData(const TPhaseData&) = delete;
    TPhaseData& operator=(const TPhaseData&) = delete;

    // "Refer" below 1, else "Audit" + stage.
    static QString GetStageTableName(int stage);

    // Full open of a period file with status-bar progress (35 to 200); the
    // latest stage is viewed.
    void Open(const QString& file);
    // The same without progress.
    void OpenWithStages(const QString& file);
    // The same for a chosen stage: -1 the latest; a stage above the audit
    // rounds raises EPhaseData "输入的角色不存在".
    void OpenStage(const QString& file, int stage);
    // Connects, upgrades and reads the properties and payment items only; the
    // viewed stage is not changed.
    void OpenBasic(const QString& file);

    // Saves every module and enciphers the database back over its file.
    void Save();
    // Payment items and properties, then enciphers.
    void SaveBasic();
    // Saves into the working copy and writes a plain copy of it to path; the
    // period file itself is not rewritten.
    void SaveCopyTo(const QString& path);

    void UpgradeDatabase();
    // Makes AuditCount agree with the audit tables present: the number of
    // consecutive tables Audit1, Audit2 ... (the count stops at the first
    // missing round).
    void SyncAuditCount();
    // Views another stage.
    void SetStage(int stage);
    // Adds an audit round holding a copy of every row of the latest stage and
    // views it. Runs in one transaction: on failure the new table is gone,
    // AuditCount and the viewed stage are as before, and the error reaches
    // the caller. A 15th round is refused with EPhaseData.
    void AddAudit();
    // Creates the table of stage AuditCount (replacing a stale table of that
    // name) and fills it with every row of stage AuditCount - 1.
    void CopyStageTable();
    // Fills a new period from the one before; nothing for period 1.
    void InitFromPreviousPhase();

    SqlDatabase& GetConnection();
    TEncryptConnection& Connection() { return *m_connection; }
    bool IsConnected() const;
    TPhaseProperties& Properties();
    int GetAuditCount() const;
    int GetStageCount() const { return GetAuditCount() + 1; }
    int StageIndex() const { return m_stageIndex; }
    bool IsLatestStage() const { return m_stageIndex == GetAuditCount(); }
    bool IsAuditOpen() const;
    // True when the viewed stage is not the latest or the period was finally
    // approved.
    bool IsReadOnly() const;
    // The tender's viewed period number.
    int GetPhaseIndex() const;
    TProjectData& Owner() const { return m_owner; }

    // The modules of the layers above (the viewed stage, the payment items,
    // the certificates) join every period object through the one installer
    // the program sets; it runs when the object is made. A module opens in
    // the open step whose progress is openProgress and saves in the save step
    // whose progress is saveProgress, in the order the modules joined; the
    // period frees them, the last added first, before its own parts.
    using ModuleInstaller = std::function<void(TPhaseData&)>;
    static void SetModuleInstaller(ModuleInstaller installer);
    void AddModule(std::unique_ptr<IPhaseModule> module, int openProgress, int saveProgress);
    // Frees the modules, the last added first; the owner calls it while this
    // object is still its period, before it goes.
    void ReleaseModules();
    // The first module of that class; nullptr when none joined.
    template <class Module> Module* FindModule() const
    {
        for (const ModuleEntry& entry : m_modules) {
            if (auto* module = dynamic_cast<Module*>(entry.module.get()))
                return module;
        }
        return nullptr;
    }

private:
    struct ModuleEntry {
        std::unique_ptr<IPhaseModule> module;
        int openProgress = -1;
        int saveProgress = -1;
    };
    // Adds the modules' open or save (basic or full) to the steps of their
    // progress.
    void joinModules(TenderSteps& steps, bool opening, bool basic);
    template <class Call> void forEachModule(Call call);

    enum class OpenKind { Full, Basic };
    TenderSteps openSteps(const QString& file, OpenKind kind, int stage);
    TenderSteps saveSteps();
    void connect(const QString& file);
    void readProperties();
    void chooseStage(int stage);

    TProjectData& m_owner;
    // Created in this order, freed in reverse.
    std::unique_ptr<TEncryptConnection> m_connection;
    std::unique_ptr<TUpdatePhaseDB> m_updater;
    std::unique_ptr<TPhaseProperties> m_properties;
    int m_stageIndex = 0;
    // The stage, payment items, certificates and stage comparison.
    std::vector<ModuleEntry> m_modules;
};
