// What the open tender takes from other files (the ledger of a tender inside
// an exchange file, a quantity take-off file, sub-contract gathers, the
// quantities of another tender's period) and the exchange files it writes.

#include "project/tender/TProjectData.h"

#include "platform/SqlDatabase.h"
#include "platform/UserInteraction.h"
#include "project/imports/ISubGatherImporter.h"
#include "project/imports/ITenderExchange.h"
#include "project/imports/ImportDialogRules.h"
#include "project/imports/TDbTreeImport.h"
#include "project/imports/TExchangeFileFolder.h"
#include "project/imports/TProjectFileImport.h"
#include "project/properties/TProjProperties.h"
#include "project/storage/StorageFiles.h"
#include "project/storage/TEncryptConnection.h"
#include "project/storage/TenderCipher.h"
#include "project/tender/ITenderDataHooks.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TStaffData.h"
#include "project/util/AppPaths.h"
#include "project/util/FileUtils.h"
#include "project/util/TLogUtils.h"
#include "project/util/UtilityLib.h"

#include <QDir>
#include <QFileInfo>

namespace
{

// Turns a missing hooks object into an error shown to the user, so callers can work with a
// reference and need no null checks. Called at the top of an import, it stops the work before a
// file is unpacked or a table closed.
ITenderDataHooks& requireHooks(ITenderDataHooks* hooks)
{
    if (!hooks)
        throw EQmError(QStringLiteral("当前标段没有打开台账，无法导入。"), QStringLiteral("no data hooks"));
    return *hooks;
}

// Deletes a folder when it leaves scope.
struct FolderGuard {
    QString path;
    // Runs on every way out of the scope, exceptions included.
    ~FolderGuard() { DeleteFileOrFolder(path); }
};

// The main database of the tender inside an exchange file, deciphered into
// plainCopy (in the private temporary folder). The unpacked folders are gone
// afterwards.
void extractMainDatabase(const QString& exchangeFile, const QString& plainCopy)
{
    const TExchangeFileFolder exchange(exchangeFile);
    // The guard takes the folder over as soon as it exists, so a failed unpack or a missing
    // Main.dat still removes it. Locals go in reverse order: this folder first, then the exchange
    // folder the tender file came from.
    const FolderGuard tender { CreateUniqueSubDir(GetAppTempPath()) };
    TProjectData::UnpackTenderFile(exchange.TenderFile(), tender.path);
    const QString mainDat = QDir(tender.path).filePath(QStringLiteral("Main.dat"));
    // Unpacking leaves unwanted entries out with only a log line, so an archive without a main
    // database gets this far. isFile also turns down a folder of that name.
    if (!QFileInfo(mainDat).isFile())
        throw EQmError(QStringLiteral("交换文件[%1]中的标段文件没有主数据库，无法导入。").arg(exchangeFile));
    // A stored database is deciphered; a plain one (as the connection also
    // opens) is copied as it is.
    if (HasTenderFileHeader(mainDat))
        DecipherFileInPlace(mainDat, plainCopy);
    else
        copyFileReplacing(mainDat, plainCopy);
    restrictToOwner(plainCopy);
}

} // namespace

// ---- exchange files ----------------------------------------------------------------

bool TProjectData::SubmitProject(const QString& target)
{
    ITenderExchange* exchange = tenderExchange();
    if (!exchange) {
        ShowError(QStringLiteral("本程序没有安装上报文件的功能。"));
        return false;
    }
    // Nothing is saved here first: the exchange gets the tender's name, ID and file name, not its
    // open modules. A false result can thus mean a missing exchange or the exchange's own answer.
    return exchange->SubmitProject(m_name, m_id, m_fileName, target);
}

bool TProjectData::ReplyProject(const QString& target)
{
    ITenderExchange* exchange = tenderExchange();
    if (!exchange) {
        ShowError(QStringLiteral("本程序没有安装批复文件的功能。"));
        return false;
    }
    return exchange->ReplyProject(m_name, m_id, m_fileName, target);
}

// ---- the bills trees ---------------------------------------------------------------

void TProjectData::DeactivateBillsTrees()
{
    // Without hooks this does nothing, whereas the imports raise an error through requireHooks.
    if (ITenderDataHooks* hooks = DataHooks())
        hooks->DeactivateBillsTrees();
}

void TProjectData::RebuildBillsTrees()
{
    if (ITenderDataHooks* hooks = DataHooks())
        hooks->RebuildBillsTrees();
}

// ---- the ledger of another tender --------------------------------------------------

void TProjectData::ImportProjectFile(const QString& exchangeFile)
{
    ITenderDataHooks& hooks = requireHooks(DataHooks());
    TempFileGuard plain(makePrivateTempFileName());
    extractMainDatabase(exchangeFile, plain.path());
    // Check and upgrade both work on the plain copy while the tender's own tables are still open,
    // so a failure up to here leaves the tender untouched.
    TProjectFileImport::CheckSource(plain.path(),
        QStringLiteral("交换文件[%1]中标段文件的主数据库“Main.dat”").arg(QFileInfo(exchangeFile).fileName()));
    TProjectFileImport::UpgradeSource(plain.path());

    // From here on the modules have no open tables, so success and failure must both pass through
    // reopenMainTables.
    hooks.CloseMainTables();
    try {
        TProjectFileImport::CopyTables(GetConnection(), plain.path(), ImportCopyHook);
    } catch (...) {
        // The tables are as they were: the modules load them again.
        try {
            // An error while reopening is only logged, so that the caller gets the copy's error,
            // the actual cause, from the rethrow below.
            reopenMainTables(false);
        } catch (const std::exception& error) {
            Log(QStringLiteral("Import Project --> Error: %1").arg(QString::fromLocal8Bit(error.what())));
        }
        throw;
    }
    // Stands outside the try block: an error here goes straight to the caller and does not start a
    // second reopening.
    reopenMainTables(true);
    Log(QStringLiteral("Import Project --> End"));
}

// Loads the properties before the modules open their tables, then rebuilds the trees and relinks
// the views on the fresh data. With copied false it only restores what was open; with true it also
// sets the update flag and calculates the ledger last, once everything is linked.
void TProjectData::reopenMainTables(bool copied)
{
    ITenderDataHooks& hooks = requireHooks(DataHooks());
    m_properties->Load(GetConnection());
    hooks.OpenMainTables();
    if (copied)
        m_properties->SetUpdateFlag(1);
    hooks.RebuildBillsTrees();
    RefreshMeasureViews();
    if (copied)
        hooks.CalculateLedger();
}

bool TProjectData::ImportBillsFromFile(const QString& file)
{
    TDbTreeImport import(*this);
    return import.Import(file, QStringLiteral("Bills"));
}

// ---- sub-contract gathers ----------------------------------------------------------

void TProjectData::runSubGatherImport(const std::function<void()>& import)
{
    // Checked before the import runs, because the callers' lambdas use subGatherImporter() without
    // a null check. This exit skips the recalculation.
    if (!subGatherImporter()) {
        ShowError(QStringLiteral("本程序没有安装分包汇总文件的导入功能。"));
        return;
    }
    try {
        // A period that is not connected or is read-only skips the import without a message; the
        // recalculation below still runs.
        if (m_phaseData->IsConnected() && !m_phaseData->IsReadOnly()) {
            import();
            RefreshMeasureViews();
        }
    } catch (...) {
        // A failed import may already have changed some quantities, so the totals are calculated
        // again before the error goes on. If the calculation throws too, its error replaces the
        // import's.
        RecalculateAll();
        throw;
    }
    RecalculateAll();
}

void TProjectData::ImportSubGatherFile(const QString& file)
{
    runSubGatherImport([&] { subGatherImporter()->ImportToStage(*this, file); });
}

void TProjectData::ImportGclSubGatherFile(const QString& file)
{
    runSubGatherImport([&] { subGatherImporter()->ImportToProject(*this, file); });
}

void TProjectData::ImportGclSubGatherExcel(const QString& workbook)
{
    runSubGatherImport([&] { subGatherImporter()->ImportExcel(*this, workbook); });
}

// ---- the quantities of another tender's period -------------------------------------

void TProjectData::ImportStageFromTenderFile(const QString& file)
{
    // Asked first, so cancelling ends the import before anything is checked or unpacked.
    const std::optional<TPeriodRole> choice = askImportPeriodRole();
    if (!choice)
        return;
    ITenderDataHooks& hooks = requireHooks(DataHooks());
    if (!hooks.HasViewedStage()) {
        ShowError(QStringLiteral("当前没有打开的计量期，无法导入。"));
        return;
    }
    if (IsMeasureReadOnly()) {
        ShowError(QStringLiteral("当前计量期（审核）已锁定，不能导入。"));
        return;
    }
    const TExchangeFileFolder view(file);
    // A second tender with its own working folder, so opening the other file leaves this tender's
    // files and viewed period alone. It must outlive otherHooks, which refers into it.
    TProjectData other;
    other.OpenStageFromFile(view.TenderFile(), choice->period, choice->role);
    ITenderDataHooks& otherHooks = requireHooks(other.DataHooks());

    std::vector<std::pair<int, double>> quantities;
    QStringList missed;
    for (const TStageDealQuantity& row : otherHooks.ViewedStageDealQuantities()) {
        // Rows without a bill and parent rows are passed over silently; they do not appear in the
        // list of missed ones.
        if (!row.BillsFound || !row.IsLeaf)
            continue;
        // The ID is looked up in this tender and the name compared with the other's. If ID 12 is
        // "A" here but "B" there, or does not exist here, the row is listed as missed and its
        // quantity is not taken.
        const std::optional<QString> name = hooks.BillsName(row.BillsID);
        if (name && *name == row.Name)
            quantities.emplace_back(row.BillsID, row.DealQuantity);
        else
            missed << QStringLiteral("ID: %1").arg(row.BillsID);
    }
    // Handed over in one call after the loop, so an error while reading the other tender leaves
    // this stage unchanged. Missed rows do not hold back the matched ones, and the call is made
    // even when nothing matched.
    hooks.ReplaceStageDealQuantities(quantities);
    Log(QStringLiteral("Import Stage --> %1 imported, %2 missed").arg(quantities.size()).arg(missed.size()));
    if (!missed.isEmpty())
        ShowWarning(QStringLiteral("未能导入的清单：\r\n") + missed.join(QStringLiteral("\r\n")));
}
