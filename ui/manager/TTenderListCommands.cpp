/*
 * Maps the action names of the tender list frame to operations on the node selected there. Run
 * finds the method for a name; the method reads the current selection, leaves quietly when the
 * node does not suit, asks the user where needed and then works through the shared project manager
 * data. New, received and imported nodes are located in the frame's binding, and NewTender depends
 * on that to open the tender it has just made. Receiving and importing save the list through a
 * scope object, so the save also happens when they fail.
 */
#include "ui/manager/TTenderListCommands.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "exchange/TProjectExport.h"
#include "exchange/TProjectImport.h"
#include "exchange/TReceiveProject.h"
#include "exchange/TTenderExport.h"
#include "exchange/TTenderImport.h"
#include "platform/QmError.h"
#include "platform/UserInteraction.h"
#include "project/manager/TProjectManagerData.h"
#include "project/properties/TProjProperties.h"
#include "project/tender/TOpenProjectManager.h"
#include "project/tender/TProgramContext.h"
#include "project/util/FilePickers.h"
#include "ui/common/DesktopOpener.h"
#include "ui/common/ExportFiles.h"
#include "ui/common/SaveOpenTenders.h"
#include "ui/common/WaitCursor.h"
#include "ui/dialogs/TNewProjectForm.h"
#include "ui/manager/TProjectManagerFrame.h"
#include "ui/manager/TTenderListBinding.h"
#include "ui/manager/TenderListRules.h"

#include <QDir>
#include <QFileInfo>

namespace
{

// Gives an empty string for a null node, a node without a record or a record without the field, so
// callers may pass a parent unchecked.
QString nodeName(const TndIDTreeNode* node)
{
    const TndValue* value
        = node && node->GetRecord() ? node->GetRecord()->ValueByName(QStringLiteral("Name")) : nullptr;
    return value ? value->AsString() : QString();
}

// One opener is shared by all instances. As a function-local static it is built on first use, so
// setting it does not depend on the start order of other statics.
TTenderListCommands::OnlineSignOpener& onlineSignOpener()
{
    static TTenderListCommands::OnlineSignOpener opener;
    return opener;
}

// A result of 0 covers a missing node, record, field or value alike.
int recordWebID(const TndIDTreeNode* node)
{
    const TndValue* value
        = node && node->GetRecord() ? node->GetRecord()->ValueByName(QStringLiteral("WebID")) : nullptr;
    return value && !value->IsNull() ? value->AsInteger() : 0;
}

// The tenders of a node: itself, or every tender below a folder.
QList<int> tenderIDsOf(const TndIDTreeNode* node)
{
    // The node must not be null: IsTenderNode would accept that, but the loop over the children
    // would not.
    QList<int> ids;
    if (IsTenderNode(node))
        ids.append(node->ID());
    for (const TndIDTreeNode* child : node->Children())
        ids.append(tenderIDsOf(child));
    return ids;
}

} // namespace

QString RenameOpenTenderText(const QString& name)
{
    return QStringLiteral("项目[%1]已经打开，无法重命名！").arg(name);
}

QString NoBackupText()
{
    return QStringLiteral("该项目暂无备份数据！");
}

// The name dialog and folder opener start with the real ones and can be replaced by their setters.
// The frame is kept by reference and must outlive this object.
TTenderListCommands::TTenderListCommands(TProjectManagerFrame& frame, OpenProjectHandler openProject)
    : m_frame(frame)
    , m_openProject(std::move(openProject))
    , m_nameDialog(&ShowNewProjectDialog)
    , m_openFolder(&OpenWithDesktop)
{
}

void TTenderListCommands::Run(const QString& actionName)
{
    // The table holds only methods without parameters, which is why signing, with its flag, is
    // handled apart. A name found in neither place does nothing.
    const std::pair<const char*, void (TTenderListCommands::*)()> commands[] = {
        { "actnOpen", &TTenderListCommands::OpenSelected },
        { "actnDelete", &TTenderListCommands::DeleteSelected },
        { "actnNewProject", &TTenderListCommands::NewFolder },
        { "actnNewSubProject", &TTenderListCommands::NewSubFolder },
        { "actnNewTender", &TTenderListCommands::NewTender },
        { "actnRename", &TTenderListCommands::Rename },
        { "actnReceiveProject", &TTenderListCommands::Receive },
        { "actnImport", &TTenderListCommands::Import },
        { "actnExport", &TTenderListCommands::Export },
        { "actnOpenBackupFolder", &TTenderListCommands::OpenBackupFolder },
    };
    if (actionName == QLatin1String("actnSignOnline") || actionName == QLatin1String("actnSketch"))
        SignOnline(actionName == QLatin1String("actnSketch"));
    for (const auto& [name, command] : commands) {
        if (actionName == QLatin1String(name))
            (this->*command)();
    }
}

TProjectManagerData& TTenderListCommands::list() const
{
    return GetProjectManagerData();
}

TndIDTreeNode* TTenderListCommands::selected() const
{
    return m_frame.Binding().Selected();
}

// The name goes in as the proposal and comes back as the answer. ownID is -1 for a new node and
// the node's own ID on renaming.
bool TTenderListCommands::askName(QString& name, const QString& caption, const TndIDTreeNode* node, int ownID)
{
    return m_nameDialog(name, caption, node, ownID);
}

void TTenderListCommands::OpenSelected()
{
    TndIDTreeNode* node = selected();
    // This also covers an empty selection, since a null node is no tender.
    if (!IsTenderNode(node))
        return;
    const std::optional<TTenderListRow> row = list().GetRow(node->ID());
    if (!row)
        return;
    WaitCursor wait;
    m_openProject(TProjectManagerData::OpenRecord(*row));
}

void TTenderListCommands::DeleteSelected()
{
    TndIDTreeNode* node = selected();
    if (!list().HasRecords() || !node)
        return;
    if (!ShowQuestion(list().DeleteQuestion(node)))
        return;
    // The wait cursor starts only after the question has been answered.
    WaitCursor wait;
    list().DeleteNode(node);
}

void TTenderListCommands::NewFolder()
{
    TndIDTreeNode* node = selected();
    QString name;
    // The dialog compares with the same names as the list: the siblings of
    // the selected node.
    if (!askName(name, QStringLiteral("新建"), node ? node->Parent() : nullptr, -1))
        return;
    // Without a selection the node is null here, and the dialog above was given no parent.
    m_frame.Binding().Locate(list().AddFolder(name, node));
}

void TTenderListCommands::NewSubFolder()
{
    TndIDTreeNode* node = selected();
    if (!node || IsTenderNode(node))
        return;
    QString name;
    // The new folder's siblings will be the children of the selected node, so that node itself is
    // passed, where NewFolder passes the parent.
    if (!askName(name, QStringLiteral("新建"), node, -1))
        return;
    m_frame.Binding().Locate(list().AddSubFolder(name, node));
}

void TTenderListCommands::NewTender()
{
    TndIDTreeNode* folder = selected();
    if (!folder || IsTenderNode(folder))
        return;
    QString name;
    if (!askName(name, QStringLiteral("新建"), folder, -1))
        return;
    TndIDTreeNode* tender = nullptr;
    {
        // The inner block ends this wait cursor before OpenSelected sets its own.
        WaitCursor wait;
        tender = list().AddTender(name, folder);
    }
    m_frame.Binding().Locate(tender);
    // Opens whatever is selected, so Locate has to come first.
    OpenSelected();
}

void TTenderListCommands::Rename()
{
    TndIDTreeNode* node = selected();
    if (!node || !node->GetRecord())
        return;
    const QString current = nodeName(node);
    // Only a tender that is itself open is refused; a folder is not checked for open tenders below
    // it.
    if (IsTenderNode(node) && GetOpenProjectManager().IndexOfProject(node->ID()) != -1) {
        ShowError(RenameOpenTenderText(current));
        return;
    }
    QString name = current;
    // An unchanged name counts as a cancel, so nothing is written or saved.
    if (!askName(name, QStringLiteral("重命名"), node->Parent(), node->ID()) || name == current)
        return;
    node->GetRecord()->ValueByName(QStringLiteral("Name"))->SetAsString(name);
    list().Save();
}

void TTenderListCommands::Receive()
{
    QString file;
    {
        // The block ends the wait cursor before the progress hint appears.
        WaitCursor wait;
        if (!SelectOpenFileFiltered(file, kReceiveDialogFilter))
            return;
    }
    ShowProgressHint(QStringLiteral("正在接收项目并升级数据"), 0, QString(), 0);
    // The destructor closes the hint on a normal return and also when ReceiveFile throws.
    struct CloseHint {
        ~CloseHint() { CloseProgressHint(); }
    } closeHint;
    ReceiveFile(file);
}

namespace
{
// Saves the tender list when a command ends, whatever the outcome; a failed
// save is told, never thrown out of the destructor.
struct SaveListOnExit {
    TProjectManagerData& list;
    ~SaveListOnExit()
    {
        // Destructors are noexcept by default, so an EQmError leaving this one would terminate the
        // program.
        try {
            list.Save();
        } catch (const EQmError& error) {
            ShowError(error.userMessage());
        }
    }
};

} // namespace

bool TTenderListCommands::ReceiveFile(const QString& fileName)
{
    // Declared before the receiver and so destroyed after it: the list is saved once the receiver
    // is gone, on the failure path too.
    const SaveListOnExit save { list() };
    TReceiveProject receive(selected());
    list().BeginNewRecord();
    TndIDTreeNode* node = receive.Execute(fileName);
    if (receive.Result() != TReceiveResult::Received) {
        ShowError(ReceiveResultMessage(receive.Result()));
        return false;
    }
    m_frame.Binding().Locate(node);
    ShowInfo(ReceivedText(fileName, node));
    return true;
}

QString TTenderListCommands::ReceivedText(const QString& fileName, const TndIDTreeNode* node)
{
    QString status;
    if (const std::optional<TTenderListRow> row = node ? list().GetRow(node->ID()) : std::nullopt)
        status = GetAuditStatusText(row->AuditStatus, row->PhaseCount).trimmed();
    // A node whose parent is missing or has no record sits at the top level and is reported under
    // the list's own title.
    const QString folder
        = node && node->Parent() && node->Parent()->GetRecord() ? nodeName(node->Parent()) : QStringLiteral("项目列表");
    // All four texts go into one arg call, so a "%2" inside a file or tender name is not taken for
    // a placeholder.
    return QStringLiteral("已接收文件“%1”：标段“%2”（%3）已放入“%4”下。")
        .arg(QDir::toNativeSeparators(fileName), nodeName(node), status, folder);
}

TndIDTreeNode* TTenderListCommands::ImportTarget(TndIDTreeNode* selected, const QString& fileName)
{
    if (!selected)
        return nullptr;
    // The suffix is the part after the last dot: "a.b.MTF" counts as a tender file. Import must
    // use the same test to choose its importer.
    if (QFileInfo(fileName).suffix().compare(QLatin1String("mtf"), Qt::CaseInsensitive) == 0)
        return IsTenderNode(selected) ? selected->Parent() : selected;
    return selected->Parent();
}

void TTenderListCommands::Import()
{
    QString file;
    if (!SelectOpenFileFiltered(file, kTenderImportDialogFilter))
        return;
    TndIDTreeNode* node = selected();
    TndIDTreeNode* target = ImportTarget(node, file);
    // Drops only the last suffix, so "road.v2.mtf" proposes "road.v2".
    QString name = QFileInfo(file).completeBaseName();
    const SaveListOnExit save { list() };
    // A name taken under the target asks for another until a free one is given.
    while (list().NameExistsUnder(name, target)) {
        // Cancelling leaves by exception, which still passes the save object above.
        if (!askName(name, QStringLiteral("导入"), target, -1))
            throw EAbort();
    }
    WaitCursor wait;
    // The importers receive the selected node, not the target, which serves only the name check
    // and its dialog.
    TndIDTreeNode* imported = nullptr;
    if (QFileInfo(file).suffix().compare(QLatin1String("mtf"), Qt::CaseInsensitive) == 0)
        imported = TTenderImport(node, name, file).Execute();
    else
        imported = TProjectImport(node, name, file).Execute();
    m_frame.Binding().Locate(imported);
}

void TTenderListCommands::Export()
{
    TndIDTreeNode* node = selected();
    if (!node || !node->GetRecord())
        return;
    const bool tender = IsTenderNode(node);
    const QString extension = tender ? QStringLiteral(".mtf") : QStringLiteral(".mpf");
    // The file carries what the windows show of a tender open in a tab.
    if (!SaveTendersFirst(OpenTendersAmong(tenderIDsOf(node)), TSaveFirst::Ask, QStringLiteral("导出")))
        return;
    QString target;
    if (!AskExportFile(target, nodeName(node), extension))
        return;
    WaitCursor wait;
    if (tender) {
        // Looked up after the save and the file dialog, so the exporter gets the row as it stands
        // then.
        const std::optional<TTenderListRow> row = list().GetRow(node->ID());
        if (row)
            TTenderExport(*row, target).ExportTo();
    } else {
        TProjectExport(node, target).ExportTo();
    }
}

void TTenderListCommands::OpenBackupFolder()
{
    TndIDTreeNode* node = selected();
    if (!IsTenderNode(node))
        return;
    const std::optional<TTenderListRow> row = list().GetRow(node->ID());
    // A tender without a row gets the same message as one without a backup.
    if (!row || row->BackupFolder.isEmpty()) {
        ShowInfo(NoBackupText());
        return;
    }
    // The path comes from the list, not from the row's field; an empty one opens nothing and shows
    // no message.
    const QString folder = list().GetBackupFolder(node->ID());
    if (!folder.isEmpty())
        m_openFolder(folder);
}

void TTenderListCommands::SetOnlineSignOpener(OnlineSignOpener opener)
{
    // Replaces the opener for every instance; an empty function switches the signing commands off
    // again.
    onlineSignOpener() = std::move(opener);
}

bool TTenderListCommands::HasOnlineSignOpener()
{
    return bool(onlineSignOpener());
}

void TTenderListCommands::SignOnline(bool sketches)
{
    TndIDTreeNode* node = selected();
    if (!IsTenderNode(node) || !HasOnlineSignOpener())
        return;
    const std::optional<TTenderListRow> row = list().GetRow(node->ID());
    if (!row)
        return;
    // Climbs until a node has no parent. For a tender in folder B inside a parentless folder A
    // this ends at A; a tender without a parent is its own top.
    const TndIDTreeNode* top = node;
    while (top->Parent())
        top = top->Parent();
    onlineSignOpener()(*row, recordWebID(top), sketches, &m_frame);
}
