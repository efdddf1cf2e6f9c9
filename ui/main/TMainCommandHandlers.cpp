/*
 * Links the main window's commands to the code that carries them out. Register gives commands
 * their handlers and some of them a rule that tells whether they are enabled. Both find the tender
 * afresh through the window's active project frame: rules use activeTenderOrNull and deal with a
 * null themselves, while many handlers use activeTender, which throws when there is none. The file
 * imports written here refresh the frame once the data is in. The partition tool is held outside
 * the class, one for the whole program.
 */
#include "ui/main/TMainCommandHandlers.h"

#include "controls/kit/tabs/TVokTabSet.h"
#include "exchange/TTenderExport.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TLedgerModules.h"
#include "platform/QmError.h"
#include "platform/UserInteraction.h"
#include "project/options/TConfigInfo.h"
#include "project/options/TSupportManager.h"
#include "project/properties/TProjProperties.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProgramContext.h"
#include "project/tender/TProjectData.h"
#include "project/util/FilePickers.h"
#include "ui/common/DesktopOpener.h"
#include "ui/common/ExcelCommands.h"
#include "ui/common/ExportFiles.h"
#include "ui/common/PhaseRules.h"
#include "ui/common/ProductInfo.h"
#include "ui/common/SaveOpenTenders.h"
#include "ui/common/WaitCursor.h"
#include "ui/dialogs/TAboutForm.h"
#include "ui/dialogs/TOptionForm.h"
#include "ui/main/TMainCommands.h"
#include "ui/main/TMainForm.h"
#include "ui/main/TSubGatherCommands.h"
#include "ui/manager/TProjectManagerFrame.h"
#include "ui/project/TProjectFrame.h"
#include "ui/properties/TProjectPropertiesForm.h"

#include <QDesktopServices>
#include <QUrl>

namespace
{

// A gather command as the program installed it.
void RunSubGather(const std::function<void()>& opener)
{
    // Calling an empty std::function would throw std::bad_function_call, so a missing opener is
    // reported instead.
    if (!opener) {
        ShowError(QStringLiteral("本程序没有安装分包汇总功能。"));
        return;
    }
    opener();
}

} // namespace

namespace
{
TMainCommandHandlers::PartitionTool& partitionTool()
{
    // Built on the first call, so SetPartitionTool works however early it is called, and the
    // returned reference lets it assign the one shared copy.
    static TMainCommandHandlers::PartitionTool tool;
    return tool;
}
} // namespace

// An empty tool takes the command away again: HasPartitionTool then returns false, and so does the
// command's rule.
void TMainCommandHandlers::SetPartitionTool(PartitionTool tool)
{
    partitionTool() = std::move(tool);
}

bool TMainCommandHandlers::HasPartitionTool()
{
    return bool(partitionTool());
}

TMainCommandHandlers::TMainCommandHandlers(TMainForm& window)
    : m_window(window)
    , m_openUrl([](const QUrl& url) {
        if (url.isLocalFile())
            OpenWithDesktop(url.toLocalFile());
        else
            QDesktopServices::openUrl(url);
    })
{
}

// Handlers and rules capture this and run after Register has returned, so the object must live as
// long as commands can call them.
void TMainCommandHandlers::Register(TMainCommands& commands)
{
    using C = TCommandId;
    commands.SetHandler(C::CloseProject, [this] { CloseProject(); });
    commands.SetHandler(C::SaveProject, [this] { SaveProject(); });
    commands.SetHandler(C::ExportLedgerFile, [this] { ExportTenderFile(QStringLiteral(".ctf")); });
    commands.SetHandler(C::ExportBaseFile, [this] { ExportTenderFile(QStringLiteral(".sbf")); });
    commands.SetHandler(C::ExportBillsJson, [this] { ExportBillsJson(); });
    commands.SetHandler(C::ImportLedgerFile, [this] { ImportLedgerFile(); });
    commands.SetHandler(C::ImportTakeOffFile, [this] { ImportTakeOffFile(); });
    commands.SetHandler(C::ImportStageFile, [this] { ImportStageFile(); });
    commands.SetHandler(C::Submit, [this] { SubmitOrReply(false); });
    commands.SetHandler(C::Reply, [this] { SubmitOrReply(true); });
    // The Excel imports and exports of the open tender.
    commands.SetHandler(C::ImportLedgerExcel, [this] { ImportLedgerExcel(activeTender()); });
    // activeTender() is evaluated before the import is entered, so with no tender open the import
    // never starts.
    commands.SetHandler(C::ImportPriceExcel, [this] { ImportPriceExcel(activeTender()); });
    commands.SetHandler(C::ImportDealBillsExcel, [this] { ImportDealBillsExcel(activeTender()); });
    commands.SetHandler(C::ExportLedgerExcel, [this] { ExportLedgerExcel(activeTender(), true); });
    commands.SetHandler(C::ExportItemsExcel, [this] { ExportLedgerExcel(activeTender(), false); });
    commands.SetHandler(C::ExportBillsPosExcel, [this] { ExportBillsPosExcel(activeTender()); });
    // The sub-contract gathers and the imports of their files.
    commands.SetHandler(C::StgGather, [] { RunSubGather(SubGatherOpeners().stgGather); });
    // The opener is looked up at each run, so one installed after Register is found too.
    commands.SetHandler(C::StgGclGather, [] { RunSubGather(SubGatherOpeners().stgGclGather); });
    commands.SetHandler(
        C::ImportSubGatherFile, [this] { ImportSubGatherData(activeTender(), TSubGatherFileKind::Sgf); });
    commands.SetHandler(
        C::ImportGclSubGatherFile, [this] { ImportSubGatherData(activeTender(), TSubGatherFileKind::Sgfg); });
    commands.SetHandler(
        C::ImportGclSubGatherExcel, [this] { ImportSubGatherData(activeTender(), TSubGatherFileKind::Excel); });
    commands.SetHandler(C::ProjectProperties, [this] { ProjectProperties(); });
    commands.SetHandler(C::Options, [this] { Options(); });
    commands.SetHandler(C::HelpCentre, [this] { HelpCentre(); });
    commands.SetHandler(C::About, [this] { About(); });
    commands.SetHandler(C::AddPhase, [this] {
        if (TProjectFrame* frame = m_window.GetActiveProjectFrame())
            frame->AddPhase();
    });
    commands.SetHandler(C::Unlock, [this] {
        if (TProjectFrame* frame = m_window.GetActiveProjectFrame())
            frame->UnlockInfo();
    });

    // The tests of the tender's state (run only for commands that are built).
    auto auditStatus = [this] {
        TProjectData* tender = activeTenderOrNull();
        return tender ? tender->Properties().GetAuditStatus() : -1;
    };
    auto phaseCount = [this] {
        TProjectData* tender = activeTenderOrNull();
        return tender ? tender->PhaseCount() : 0;
    };
    commands.SetRule(C::AddPhase, [this] {
        TProjectData* tender = activeTenderOrNull();
        return tender && CanAddPhase(*tender);
    });
    commands.SetRule(C::HelpCentre, [] { return !product::HelpFile().isEmpty(); });
    commands.SetHandler(C::Partition, [this] {
        // Runs a copy, so the callable stays alive even if the tool is replaced while it works.
        if (const PartitionTool tool = partitionTool())
            tool(&m_window);
    });
    commands.SetRule(C::Partition, [] { return HasPartitionTool(); });
    // Takes the two helpers by value, since they are locals of Register and the rule outlives
    // them. Two phases and status 13 allow the command, status 14 does not; without a tender the
    // values are 0 and -1, and both tests fail.
    auto uploadable = [auditStatus, phaseCount] {
        const int status = auditStatus();
        return phaseCount() > 0 && status >= 0 && status <= 13;
    };
    commands.SetRule(C::Submit, uploadable);
    commands.SetRule(C::Reply, uploadable);
    // Goes by the phase index, where the ledger and take-off imports below go by the number of
    // phases; false with no tender.
    auto beforeMeasuring = [this] {
        TProjectData* tender = activeTenderOrNull();
        return tender && tender->PhaseIndex() <= 0;
    };
    for (C id : { C::ImportLedgerExcel, C::ImportPriceExcel, C::ImportDealBillsExcel })
        commands.SetRule(id, beforeMeasuring);
    for (C id : { C::ImportLedgerFile, C::ImportTakeOffFile })
        commands.SetRule(id, [phaseCount] { return phaseCount() == 0; });
    // The viewed stage takes the quantities: a period is measured and the
    // stage shown is still open.
    commands.SetRule(C::ImportStageFile, [this] {
        TProjectData* tender = activeTenderOrNull();
        return tender && tender->PhaseCount() > 0 && !tender->IsMeasureReadOnly();
    });
    auto noAuditYet = [this] {
        // A stage count of 0 or 1 allows the imports, 2 ends them.
        TProjectData* tender = activeTenderOrNull();
        return tender && tender->PhaseData().GetStageCount() < 2;
    };
    for (C id : { C::ImportSubGatherFile, C::ImportGclSubGatherFile, C::ImportGclSubGatherExcel })
        commands.SetRule(id, noAuditYet);
}

// Null while no project frame is active. Callers ask again on each run rather than keep the
// pointer, because the active tab can change in between.
TProjectData* TMainCommandHandlers::activeTenderOrNull() const
{
    TProjectFrame* frame = m_window.GetActiveProjectFrame();
    return frame ? &frame->Tender() : nullptr;
}

// Turns a missing tender into EAbort, so a handler that starts with this call stops before it
// changes anything and needs no test of its own.
TProjectData& TMainCommandHandlers::activeTender() const
{
    TProjectData* tender = activeTenderOrNull();
    if (!tender)
        throw EAbort();
    return *tender;
}

void TMainCommandHandlers::CloseProject()
{
    TVokTabSet* tabs = m_window.TabSet();
    // Tab 0 holds no project, so project numbers are tab indexes less one: tab 3 closes project 2.
    if (tabs->TabIndex() <= 0)
        return;
    {
        WaitCursor wait;
        // Saving comes before closing, so if it throws the tab stays open.
        activeTender().SaveProject();
    }
    m_window.CloseProjectTab(tabs->TabIndex() - 1);
    // The index is read anew, because closing a tab can change it.
    m_window.ShowProjectTab(tabs->TabIndex() - 1);
    // The next key acts on what the window now shows.
    m_window.FocusShownTab();
}

void TMainCommandHandlers::SaveProject()
{
    TProjectData& tender = activeTender();
    WaitCursor wait;
    tender.SaveProject();
}

void TMainCommandHandlers::SubmitOrReply(bool reply)
{
    TProjectFrame* frame = m_window.GetActiveProjectFrame();
    if (!frame || !frame->CheckZJJLBeforeSubmit())
        return;
    TProjectData& tender = frame->Tender();
    SaveTendersFirst({ &tender }, TSaveFirst::Always, QStringLiteral("上报"));
    const auto write = [&] { return reply ? tender.ReplyProject({}) : tender.SubmitProject({}); };
    // The second call runs only when the first returned false, so there are at most two tries, and
    // the error shows when both fail. An exception leaves at once, without a second try.
    if (write() || write())
        return;
    ShowError(reply ? QStringLiteral("批复项目失败！") : QStringLiteral("上报项目失败！"));
}

void TMainCommandHandlers::ExportTenderFile(const QString& extension)
{
    TProjectData& tender = activeTender();
    // The save comes before the path is asked for, so cancelling the file dialog does not undo it.
    SaveTendersFirst({ &tender }, TSaveFirst::Always, QStringLiteral("导出"));
    QString target;
    if (!AskExportFile(target, tender.Name(), extension))
        return;
    WaitCursor wait;
    // The exporter works from the tender's row in the project list, not from the open tender
    // object. The row can be absent, so it must be tested before it is dereferenced.
    const std::optional<TTenderListRow> row = m_window.ManagerFrame()->FindRecordByID(tender.ID());
    if (!row)
        throw EQmError(QStringLiteral("标段[%1]不在项目列表中，无法导出！").arg(tender.Name()));
    TTenderExport(*row, target).ExportTo();
}

void TMainCommandHandlers::ImportLedgerFile()
{
    TProjectData& tender = activeTender();
    QString file;
    if (!SelectOpenFile(file, QStringLiteral(".ctf")))
        return;
    {
        // The braces drop the wait cursor before the frame is refreshed; an exception from the
        // import skips the refresh.
        WaitCursor wait;
        tender.ImportProjectFile(file);
    }
    if (TProjectFrame* frame = m_window.GetActiveProjectFrame()) {
        frame->ApplyDisplaySettings();
        frame->RefreshFrames();
    }
}

void TMainCommandHandlers::ImportTakeOffFile()
{
    TProjectData& tender = activeTender();
    QString file;
    if (!SelectOpenFile(file, QStringLiteral(".dmf")))
        return;
    {
        WaitCursor wait;
        tender.ImportBillsFromFile(file);
    }
    if (TProjectFrame* frame = m_window.GetActiveProjectFrame())
        frame->RefreshFrames();
}

void TMainCommandHandlers::ImportStageFile()
{
    TProjectData& tender = activeTender();
    QString file;
    if (!SelectOpenFile(file, QStringLiteral(".mtf")))
        return;
    tender.ImportStageFromTenderFile(file);
    if (TProjectFrame* frame = m_window.GetActiveProjectFrame())
        frame->RefreshFrames();
}

void TMainCommandHandlers::ExportBillsJson()
{
    TProjectData& tender = activeTender();
    // Null when the tender has no ledger modules, which is tested before the user is asked for a
    // path.
    TLedgerModules* ledger = TLedgerModules::Of(tender);
    if (!ledger)
        throw EQmError(QStringLiteral("标段[%1]没有台账数据！").arg(tender.Name()));
    QString target = OutputFileOf(tender.Name()) + QStringLiteral(".json");
    if (!SelectSaveFile(target, QStringLiteral(".json")))
        return;
    WaitCursor wait;
    // No save comes first, unlike in ExportTenderFile: the export is made by the ledger's own data
    // object.
    ledger->CompileData().ExportJson(target);
}

void TMainCommandHandlers::Options()
{
    TConfigValues& values = GetSupportManager().ConfigInfo().Values();
    if (ShowOptionsDialog(values)) {
        if (TProjectFrame* frame = m_window.GetActiveProjectFrame())
            frame->RepaintBillsGather();
    }
    // Runs whatever the dialog returned, while the repaint above needs a true result.
    m_window.ApplyAutoSaveOptions();
}

void TMainCommandHandlers::ProjectProperties()
{
    if (TProjectFrame* frame = m_window.GetActiveProjectFrame())
        ShowProjectPropertiesDialog(*frame);
}

void TMainCommandHandlers::HelpCentre()
{
    const QString help = product::HelpFile();
    if (help.isEmpty())
        return; // the command is disabled then
    m_openUrl(QUrl::fromLocalFile(help));
}

void TMainCommandHandlers::About()
{
    ShowAboutBox();
}
