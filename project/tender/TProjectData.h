#pragma once

#include "project/tender/ITenderModule.h"
#include "project/tender/TenderParts.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ITenderDataHooks;
class SqlDatabase;
class TAttachmentInfoData;
class TCheckers;
class TEncryptConnection;
class TPhaseData;
class TProjProperties;
class TProjectData;
class TStaffData;
class TUpFiles;
class TUpdateProjectDB;
struct TTenderListSummary;

// The fields of a tender-list record that opening a tender reads.
struct TTenderListRecord {
    int ID = -1;
    QString Name;
    QString FileName; // simple name of the tender file under "我的项目"
    int WebID = 0;
    int WebOwnerID = 0;
    int WebAuthorID = 0;
};

// The tender list as a saved tender reaches it: the summary of the tender's
// totals is written after every proved save, then the save backup ring turns.
class ITenderList
{
public:
    virtual ~ITenderList() = default;
    virtual void WriteListSummary(TProjectData& tender) = 0;
    virtual void BackupTenderAfterSave(int id) = 0;
};

// The open tender (标段): the tender file unpacked into a working folder of
// its own, the enciphered main database, the properties, the viewed period and
// the data modules, created, opened and saved in a fixed order. Temporary
// tenders read or change a tender file without showing it.
class TProjectData
{
public:
    // The stages of a save, for the test seam below.
    enum class SaveStage { Modules, Encipher, Pack, Proof, Summary };

    // Creates the working folder and every part; nothing is opened.
    TProjectData();
    // Frees the parts in reverse order and deletes the working folder (unless
    // KeepWorkDir is set); nothing is saved.
    ~TProjectData();
    TProjectData(const TProjectData&) = delete;
    TProjectData& operator=(const TProjectData&) = delete;

    // Opens the tender of a tender-list record, with status-bar progress.
    // Errors reach the caller; nothing is rolled back in the working folder.
    void Open(const TTenderListRecord& record);

    // Saves every module, enciphers the main database, packs the working
    // folder beside the tender file, proves the packed file (once more on a
    // failed proof), writes the tender-list summary and only then puts the new
    // file in the place of the old one and turns the backup ring. Any failure
    // leaves the tender file as it was, shows one error box and ends with
    // EAbort.
    void SaveProject();
    // Saves every module and the properties into the working folder and
    // enciphers Main.dat (and the open last period) there. Errors propagate.
    void SaveMainData();

    // Unpacks a tender file into a folder: only what a tender is made of (its
    // main and period databases, its attachment folders) is taken, within
    // bounds on size and entry count; anything else is left out with a log
    // line, so it is neither opened nor packed again. A damaged archive
    // raises EQmError saying so; a lack of disk space or permission raises
    // EFileAccessError, which says the file is sound.
    static void UnpackTenderFile(const QString& tenderFile, const QString& folder);

    // ---- partial opens and their saves (project/tender/TProjectPartialOpens.cpp)
    // Each works on a fresh tender: the tender file is unpacked into the
    // working folder, the main database connected and upgraded, the
    // properties loaded, then only the parts named are opened (in the order
    // of the full open); ID is -1 afterwards. "The last period" is period
    // PhaseCount, when there is one. Errors reach the caller.
    //   OpenPropertiesAndPhase: the last period (basic).
    //   OpenStaffData: the signers.
    //   OpenCompileData: ledger, payment items, change orders.
    //   OpenCompileAndPhase: the same and the last period (basic).
    //   OpenBillsCompile: the ledger.
    //   OpenReplyData: the last period (basic), signers, materials.
    //   OpenReceiveData: ledger and measurement, the last period (basic),
    //     signers; the current measure flags go to history.
    //   OpenMeasureReportData: ledger, measurement, payment items, change
    //     orders, the last period with its stage.
    //   OpenDealReportData: ledger, contract bills, payment items, change
    //     orders, the last period with its stage.
    //   OpenMeasureToPhase, OpenToPhase: as OpenMeasureReportData on period n
    //     (the last one when n is outside 1 .. PhaseCount).
    //   OpenStageFromFile: ledger and measurement, period n (-1 the last;
    //     another outside 1 .. PhaseCount raises "输入的期数不存在") at stage
    //     (-1 the latest; one above its rounds raises "输入的角色不存在").
    //   OpenForReport: OpenMeasureToPhase on the record's tender file, then
    //     the report work tables.
    // Opens that write the ledger's one-time Org copy first: OpenCompileData,
    // OpenCompileAndPhase, OpenBillsCompile, the report opens and
    // OpenStageFromFile.
    void OpenPropertiesAndPhase(const QString& tenderFile);
    void OpenStaffData(const QString& tenderFile);
    // The same on a tender already unpacked into the working folder.
    void OpenStaffDataInWorkDir();
    void OpenCompileData(const QString& tenderFile);
    void OpenCompileAndPhase(const QString& tenderFile);
    void OpenBillsCompile(const QString& tenderFile);
    void OpenReplyData(const QString& tenderFile);
    void OpenReceiveData(const QString& tenderFile);
    void OpenMeasureReportData(const QString& tenderFile);
    void OpenDealReportData(const QString& tenderFile);
    void OpenMeasureToPhase(const QString& tenderFile, int period);
    void OpenToPhase(const QString& tenderFile, int period) { OpenMeasureToPhase(tenderFile, period); }
    void OpenStageFromFile(const QString& tenderFile, int period, int stage);
    void OpenForReport(const TTenderListRecord& record, int period);
    // The matching saves write back only what the open loaded of what they
    // name, then encipher Main.dat and pack the working folder into target
    // (replaced only by a complete archive):
    //   SavePropertiesAndPhase: the period (basic), the properties.
    //   SaveStaffData: the signers, the properties.
    //   SaveReplyData: materials, signers, the period (basic), properties.
    //   SaveReceiveData: signers, ledger, the period (basic), properties.
    void SavePropertiesAndPhase(const QString& target);
    void SaveStaffData(const QString& target);
    void SaveReplyData(const QString& target);
    void SaveReceiveData(const QString& target);
    // The parts the last partial open loaded; every part after a full open.
    bool IsPartOpen(TenderPart part) const { return !m_openedParts || m_openedParts->has(part); }

    // ---- roles of the signed-in web user on this tender
    bool IsWebOwner() const;
    bool IsWebAuthor() const;
    // Neither owner nor author.
    bool IsWebGuest() const;
    // Not the author and none of the tender's approvers.
    bool IsUserUninvolved() const;

    // ---- exchange files and imports (project/tender/TProjectImports.cpp)
    // A submission or reply file of the saved tender file through the
    // installed exchange; an empty target lets the user pick one. True when
    // the file was written.
    bool SubmitProject(const QString& target);
    bool ReplyProject(const QString& target);
    // Replaces the ledger, contract bills, payment items and properties with
    // those of the tender inside an exchange file, in one transaction; the
    // modules holding them load them again whatever happened, and modules
    // of the tables that stay keep their edits. The tender keeps none of
    // the other's status: PhaseCount reads 0 and there is no unlock password.
    void ImportProjectFile(const QString& exchangeFile);
    // The ledger from a quantity take-off file (".dmf"); false when the file
    // could not be read (the user was told).
    bool ImportBillsFromFile(const QString& file);
    // The sub-contract gather imports into the viewed stage, when it is
    // editable, through the installed importer; the tender is recalculated
    // afterwards in every case.
    void ImportSubGatherFile(const QString& file);
    void ImportGclSubGatherFile(const QString& file);
    void ImportGclSubGatherExcel(const QString& workbook);
    // The contract quantities of a period and stage of the tender inside an
    // exchange file (asked for in the period-and-role dialog) into the viewed
    // stage, matched by bills ID and name; lists what it could not take.
    void ImportStageFromTenderFile(const QString& file);
    // The bills trees around bulk changes of the ledger.
    void DeactivateBillsTrees();
    void RebuildBillsTrees();
    // Test seam of ImportProjectFile: called after each table was copied; an
    // exception thrown here fails the copy.
    std::function<void(const QString& table)> ImportCopyHook;

    // ---- report work tables and summaries (project/tender/TProjectReportData.cpp)
    // Writes the "P_" work tables the report templates read into the working
    // main database (saving every module first when asked).
    void PrepareReportData(bool saveFirst);
    void DropReportTables() { DropTablesWithPrefix(QStringLiteral("P_")); }
    void DropRdpTables() { DropTablesWithPrefix(QStringLiteral("rdp_")); }
    // Drops the tables whose names begin with the prefix (case-sensitive).
    void DropTablesWithPrefix(const QString& prefix);
    // The two summary files of the online approval.
    void ExportBillsSummaryJson(const QString& file);
    void ExportPhaseSummaryJson(const QString& file);
    // A plain copy of the working main database.
    void SaveWorkCopyTo(const QString& path);

    // What the layers above offer to the partial opens, imports and report
    // tables; nullptr when no such module joined.
    ITenderDataHooks* DataHooks() const;

    // Every period file Phase1.dat .. Phase<PhaseCount>.dat is in the working
    // folder (true without periods).
    bool PhaseFilesExist() const;
    // The last period's file is in the working folder (true without periods).
    bool LastPhaseFileExists() const;
    // Opens every period file of the working folder there is and checks that
    // it is a tender's period database (CheckTenderDatabase); raises EQmError
    // naming the first that is not. The files stay as they are.
    void CheckPhaseDatabases() const;

    QString GetWorkDir() const { return m_workDir + QLatin1Char('/'); }
    QString GetMainDatPath() const { return GetWorkDir() + QStringLiteral("Main.dat"); }
    // The period file of period n in the working folder.
    QString GetPhaseFilePath(int period) const;
    SqlDatabase& GetConnection();
    TEncryptConnection& Connection() { return *m_connection; }
    // Runs one statement on Main.dat with bound values.
    void ExecuteSQL(const QString& statement, const QVariantList& params = {});
    // Writes "<tender name>: <text>" to the program log when logging is on.
    void Log(const QString& text) const;

    const QString& WorkDir() const { return m_workDir; }
    const QString& Name() const { return m_name; }
    const QString& FileName() const { return m_fileName; }
    int ID() const { return m_id; }
    bool IsNewFile() const { return m_isNewFile; }
    // Whether the tender file holds the tender as once saved: false while a
    // tender opened from the empty file of a new tender is not yet saved.
    bool HasSavedFile() const { return !m_isNewFile || m_savedSinceOpen; }
    int PhaseIndex() const { return m_phaseIndex; }
    int PhaseCount() const;
    TProjProperties& Properties() { return *m_properties; }
    TPhaseData& PhaseData() { return *m_phaseData; }
    const TPhaseData& PhaseData() const { return *m_phaseData; }
    TCheckers& Checkers() { return *m_checkers; }
    TUpFiles& UpFiles() { return *m_upFiles; }
    TAttachmentInfoData& AttachmentInfoData() { return *m_attachmentInfoData; }
    // The signers of every period and stage.
    TStaffData& StaffData() { return *m_staffData; }
    int WebID() const { return m_webId; }
    int WebOwnerID() const { return m_webOwnerId; }
    int WebAuthorID() const { return m_webAuthorId; }
    // The user gave 解锁 in this opening; a new period locks the ledger again.
    bool Unlocked = false;
    // The working folder outlives the tender: set for a tender that failed to
    // save when the program closes, so its unsaved changes stay on disk. The
    // kept folder leaves the list of leftovers (TTempOwner) and is named in
    // the log.
    bool KeepWorkDir = false;
    int ChangeSwitch() const { return m_changeSwitch; }

    // ---- periods, audit rounds and locks
    // Begins period PhaseCount + 1: the payment digits are kept, the ledger
    // locks, AuditStatus becomes 0 and the period gets a copy of the empty
    // database. The copy is made and proved first; when any step fails the
    // tender is as it was and the error reaches the caller.
    void AddPhase();
    // Fills the new, viewed period from the one before: material prices and
    // other measured items carry over, the period database takes the
    // previous end values.
    void InitNewPhaseData();
    // Views period n: the period left behind is saved when it was the last
    // one; the new one is opened fully.
    void SwitchPhase(int period);
    // Views period n through a basic open (payment items and properties).
    void OpenPhaseBasic(int period);
    // Views another stage of the viewed period.
    void SwitchStage(int stage);
    int GetCurrentStage() const;
    // Adds one audit round to every period not yet finally approved.
    void AddAuditToOpenPhases();
    void BeginNextAudit() { AddAuditToOpenPhases(); }
    // The locks of a received submission or reply, and of the final approval.
    void LockForReply();
    void LockForSubmit();
    void LockBills();
    void LockDealPayment();
    void LockProjectGL();
    void LockDetailGL();
    // True without an unlock password; otherwise asks for it and checks it
    // against the stored hash ("您输入的密码不正确！" when wrong).
    bool CheckUnlockPassword();
    bool IsTenderUnlocked() const;

    // Status questions, without side effects.
    bool HasPhase() const { return PhaseCount() > 0; }
    bool IsHistoryPhase() const { return m_phaseIndex < PhaseCount(); }
    bool IsPhaseInProgress() const;
    bool IsPhaseApproved() const;
    bool IsMeasureReadOnly() const;
    bool CanEditDraftPhase();
    bool IsDraftPhaseLocked() { return !CanEditDraftPhase(); }
    bool MatchesPhaseStatus(int periods, int status);

    // Relinks the views to the viewed period and stage.
    void RefreshMeasureViews();
    // "全部计算": the ledger, the price margin, the measured stage, the
    // ledger's accumulated columns, the payment items and the other items, in
    // this order.
    void RecalculateAll();
    // Before a save of an editable period: the full calculation when a
    // measured total disagrees with the bills below it.
    void RecalculateIfNeeded();
    // The viewed period's totals, when it is the last one at its latest stage.
    void UpdatePhaseTotals();
    // The final payment amounts, when the last period is viewed at its
    // latest stage.
    void UpdateDealPayFinal();

    // The list that receives the summary after a save; none for temporary
    // tenders.
    void SetTenderList(ITenderList* list) { m_tenderList = list; }

    // The data modules of the layers above (ledger, measurement, payment,
    // ...) join every tender through the one installer the program sets: it
    // runs when a tender is made and adds them. A module opens inside the
    // open step whose progress is openProgress, and saves inside the save
    // step whose progress is saveProgress, after that step's own work and in
    // the order the modules were added; -1 keeps it out of that sequence. The
    // tender frees its modules, the last added first, before its own parts.
    using ModuleInstaller = std::function<void(TProjectData&)>;
    static void SetModuleInstaller(ModuleInstaller installer);
    void AddModule(std::unique_ptr<ITenderModule> module, int openProgress, int saveProgress);
    // The first module of that class; nullptr when none joined.
    template <class Module> Module* FindModule() const
    {
        for (const ModuleEntry& entry : m_modules) {
            if (auto* module = dynamic_cast<Module*>(entry.module.get()))
                return module;
        }
        return nullptr;
    }

    // Test seam: runs before each stage of a save with the file the stage
    // works on (for Pack and Proof the new archive beside the tender file).
    // An exception thrown here counts as a failure of that stage.
    std::function<void(SaveStage, const QString& file)> SaveStageHook;

    void CheckEmptyDatabase();
    void UpgradeMainData();
    void ApplyUpdateFlag();
    void OpenLastPhase();
    void WriteListSummary();
    // The totals for the tender list: the counts, status and digits, the
    // last period's row of MainDataList and what the modules add.
    TTenderListSummary GetListSummary();

private:
    enum class Attempt { Saved, ProofFailed, Failed };

    struct ModuleEntry {
        std::unique_ptr<ITenderModule> module;
        int openProgress = -1;
        int saveProgress = -1;
    };

    // A partial open: the parts, the ledger's one-time copy, the period (none,
    // basic, with its stage, or a chosen period and stage) and the signers.
    enum class PeriodOpen { None, Basic, WithStages, Stage };
    struct PartialOpen {
        TenderParts parts;
        bool updateFlag = false;
        PeriodOpen period = PeriodOpen::None;
        int periodNumber = -1; // -1: the last one
        int stage = -1;
        bool staff = false;
    };
    void openPartial(const QString& tenderFile, const PartialOpen& open);
    void openPartialPeriod(const PartialOpen& open);
    // Saves the modules of the parts that were opened, the signers and the
    // basic period when asked, the properties, then enciphers and packs.
    void savePartial(const QString& target, TenderParts parts, bool staff, bool basicPeriod);
    TenderPart partOf(const ModuleEntry& entry) const;
    void runSubGatherImport(const std::function<void()>& import);
    void reopenMainTables(bool copied);

    TenderSteps openSteps();
    TenderSteps saveSteps();
    // Tells every module, in the order they joined.
    void notifyModules(TenderEvent event);
    // Frees the viewed period object (links into it dropped first) and puts a
    // fresh one in its place.
    void replacePhaseData();
    // Adds the work of the joined modules to the steps of their progress.
    void joinModules(TenderSteps& steps, bool opening) const;
    void keepWorkDir() const noexcept;
    void unpackTenderFile(const QString& tenderFile);
    void openMainDatabase();
    Attempt saveAndZip();
    bool checkTenderZip(const QString& packedFile);
    void runSaveStage(SaveStage stage, const QString& file);
    void showSaveError() const;
    // The tender file as the messages name it.
    QString shownFileName() const;

    // In creation order; the destructor frees them in the tender's own order.
    std::unique_ptr<TCheckers> m_checkers;
    QString m_workDir;
    QString m_name;
    QString m_fileName;
    int m_id = -1;
    std::unique_ptr<TEncryptConnection> m_connection;
    std::unique_ptr<TUpdateProjectDB> m_updater;
    bool m_isNewFile = false;
    bool m_savedSinceOpen = false;
    QString m_debugFolder;
    // TBillsData, TBillsCompileData, TBillsMeasureData, TBillsBookmarkData and
    // TDealBillsData join here.
    std::unique_ptr<TProjProperties> m_properties;
    int m_phaseIndex = 0;
    std::unique_ptr<TPhaseData> m_phaseData;
    // TPhaseCompareData, TBillsGatherData, TDealPaymentData and TBGLData
    // join here.
    std::unique_ptr<TStaffData> m_staffData;
    // TSearchData, TMainListData, TDealPayFinalData,
    // TProjectGLData, TDetailGLData, TPriceMarginBillsData,
    // TOtherMeasureOnceData and TOtherMeasurePhaseData join here.
    std::unique_ptr<TUpFiles> m_upFiles;
    std::unique_ptr<TAttachmentInfoData> m_attachmentInfoData;
    int m_webId = 0;
    int m_webOwnerId = 0;
    int m_webAuthorId = 0;
    int m_changeSwitch = -1;
    ITenderList* m_tenderList = nullptr;
    std::vector<ModuleEntry> m_modules;
    // The parts the last partial open loaded; none after a full open.
    std::optional<TenderParts> m_openedParts;
    // The message of a save that failed for want of space or permission.
    QString m_saveFaultText;
};

// The text shown when a save fails.
QString SaveErrorText();
