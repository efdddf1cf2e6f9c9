#pragma once

#include "project/ITenderModule.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

class SqlDatabase;
class TAttachmentInfoData;
class TCheckers;
class TEncryptConnection;
class TPhaseData;
class TProjProperties;
class TProjectData;
class TUpFiles;
class TUpdateProjectDB;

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
    // Frees the parts in reverse order and deletes the working folder; nothing
    // is saved.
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

    // Partial open for the proof of a packed file and for submissions: the
    // main database and properties (the signers module joins here). ID is -1
    // afterwards.
    void OpenStaffData(const QString& tenderFile);
    // The same on a tender already unpacked into the working folder.
    void OpenStaffDataInWorkDir();

    // Every period file Phase1.dat .. Phase<PhaseCount>.dat is in the working
    // folder (true without periods).
    bool PhaseFilesExist() const;
    // The last period's file is in the working folder (true without periods).
    bool LastPhaseFileExists() const;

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
    int PhaseIndex() const { return m_phaseIndex; }
    int PhaseCount() const;
    TProjProperties& Properties() { return *m_properties; }
    TPhaseData& PhaseData() { return *m_phaseData; }
    TCheckers& Checkers() { return *m_checkers; }
    TUpFiles& UpFiles() { return *m_upFiles; }
    TAttachmentInfoData& AttachmentInfoData() { return *m_attachmentInfoData; }
    int WebID() const { return m_webId; }
    int WebOwnerID() const { return m_webOwnerId; }
    int WebAuthorID() const { return m_webAuthorId; }
    bool Unlocked = false;
    int ChangeSwitch() const { return m_changeSwitch; }

    // The list that receives the summary after a save; none for temporary
    // tenders.
    void SetTenderList(ITenderList* list) { m_tenderList = list; }

    // Test seam: runs before each stage of a save with the file the stage
    // works on (for Pack and Proof the new archive beside the tender file).
    // An exception thrown here counts as a failure of that stage.
    std::function<void(SaveStage, const QString& file)> SaveStageHook;

    void CheckEmptyDatabase();
    void UpgradeMainData();
    void ApplyUpdateFlag();
    void OpenLastPhase();
    void WriteListSummary();

private:
    enum class Attempt { Saved, ProofFailed, Failed };

    TenderSteps openSteps();
    TenderSteps saveSteps();
    void unpackTenderFile(const QString& tenderFile);
    void openMainDatabase();
    Attempt saveAndZip();
    bool checkTenderZip(const QString& packedFile);
    void runSaveStage(SaveStage stage, const QString& file);
    void showSaveError() const;

    // In creation order; the destructor frees them in the tender's own order.
    std::unique_ptr<TCheckers> m_checkers;
    QString m_workDir;
    QString m_name;
    QString m_fileName;
    int m_id = -1;
    std::unique_ptr<TEncryptConnection> m_connection;
    std::unique_ptr<TUpdateProjectDB> m_updater;
    bool m_isNewFile = false;
    QString m_debugFolder;
    // TBillsData, TBillsCompileData, TBillsMeasureData, TBillsBookmarkData and
    // TDealBillsData join here.
    std::unique_ptr<TProjProperties> m_properties;
    int m_phaseIndex = 0;
    std::unique_ptr<TPhaseData> m_phaseData;
    // TPhaseCompareData, TBillsGatherData, TDealPaymentData, TBGLData,
    // TStaffData, TSearchData, TMainListData, TDealPayFinalData,
    // TProjectGLData, TDetailGLData, TPriceMarginBillsData,
    // TOtherMeasureOnceData and TOtherMeasurePhaseData join here.
    std::unique_ptr<TUpFiles> m_upFiles;
    std::unique_ptr<TAttachmentInfoData> m_attachmentInfoData;
    int m_webId = 0;
    int m_webOwnerId = 0;
    int m_webAuthorId = 0;
    int m_changeSwitch = -1;
    ITenderList* m_tenderList = nullptr;
};

// The text shown when a save fails.
QString SaveErrorText();
