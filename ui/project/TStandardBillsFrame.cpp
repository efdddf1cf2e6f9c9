/*
 * Shows one of two standard bills libraries as a read-only tree, inserts the selected entry into
 * the active tender's ledger and exports the library as JSON. The kind set by SetLibType() decides
 * the library, the code field read and the configured file. Changing the kind does not refill the
 * tree, so ShowLib() has to follow it. Tree items carry only a library node's ID, which is looked
 * up again in m_shown, the library the tree was last filled from. Choosing another file changes
 * the configured name first, and that name is put back if the opening throws.
 */
#include "ui/project/TStandardBillsFrame.h"

#include "controls/kit/GuardedCall.h"
#include "controls/kit/tree/TExTreeView.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TLedgerModules.h"
#include "platform/QmError.h"
#include "platform/UserInteraction.h"
#include "project/options/TConfigInfo.h"
#include "project/options/TStandardBillsData.h"
#include "project/options/TStandardLib.h"
#include "project/options/TStandardLibs.h"
#include "project/options/TSupportManager.h"
#include "project/tender/TOpenProjectManager.h"
#include "project/tender/TProgramContext.h"
#include "project/util/FilePickers.h"
#include "ui/common/WaitCursor.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

constexpr int kCodeColumn = 0;
constexpr int kNameColumn = 1;
constexpr int kUnitColumn = 2;

// A missing record or field gives an empty string, so an incomplete library row still appears in
// the tree.
QString fieldText(const TndIDTreeNode* node, const char* field)
{
    const TndDataRecord* record = node->GetRecord();
    const TndValue* value = record ? record->ValueByName(QLatin1String(field)) : nullptr;
    return value ? value->AsString() : QString();
}

const QString kNotInFolderSameName = QStringLiteral(
    "选择的标准清单不在默认路径下，默认路径下存在同名标准清单，仅可打开默认路径下的标准清单，是否继续？");
const QString kNotInFolderCopy = QStringLiteral("选择的标准清单不在默认路径下，是否复制到默认路径下并打开？");

} // namespace

QString UnknownStandardLibText()
{
    return QStringLiteral("选择的标准清单不可识别");
}

TStandardBillsFrame::TStandardBillsFrame(TStandardLibs& libs, QWidget* parent)
    : QWidget(parent)
    , m_libs(libs)
    , m_spbtnLibs(new QToolButton(this))
    , m_edtLibName(new QLineEdit(this))
    , m_tree(new TExTreeView(this))
    , m_actnInsertBillsFromLib(new QAction(QStringLiteral("添加清单"), this))
    , m_actnExportStdJson(new QAction(QStringLiteral("导出标准清单JSON数据"), this))
{
    setObjectName(QStringLiteral("TStandardBillsFrame"));
    // The default source of the tender that receives inserted bills. It can be replaced or
    // emptied, so it is tested before each call.
    ActiveTender = [] { return GetOpenProjectManager().GetActiveProject(); };

    auto* top = new QWidget(this);
    top->setFixedHeight(24);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(2);
    m_edtLibName->setEnabled(false);
    m_spbtnLibs->setText(QStringLiteral("标准库"));
    m_spbtnLibs->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_spbtnLibs->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_spbtnLibs->setFixedWidth(67);
    topLayout->addWidget(m_edtLibName, 1);
    topLayout->addWidget(m_spbtnLibs);

    m_tree->setObjectName(QStringLiteral("zgBills"));
    m_tree->SetReadOnly(true);
    m_tree->SetShowCheckBox(false);
    m_tree->SetAutoExpand(false);
    m_tree->SetShowLines(true);
    m_tree->setColumnCount(3);
    m_tree->setHeaderHidden(false);
    m_tree->header()->setStretchLastSection(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(m_tree, 1);

    connect(m_spbtnLibs, &QToolButton::clicked, this, [this] { runGuarded([this] { spbtnLibsClick(); }); });
    connect(m_actnInsertBillsFromLib, &QAction::triggered, this,
        [this] { runGuarded([this] { actnInsertBillsFromLibExecute(); }); });
    connect(
        m_actnExportStdJson, &QAction::triggered, this, [this] { runGuarded([this] { actnExportStdJsonExecute(); }); });
    // Goes through the action rather than its method, so disabling the action also stops insertion
    // by double click.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { m_actnInsertBillsFromLib->trigger(); });
    // Sets only the headings and widths, and needs the tree built above. No library is shown until
    // ShowLib() is called.
    SetLibType(0);
}

TStandardBillsFrame::~TStandardBillsFrame() = default;

void TStandardBillsFrame::SetLibType(int kind)
{
    // Any value but 1 counts as 0, so 2 or -1 both give kind 0 and the later tests need to tell
    // only two cases apart.
    m_kind = kind == 1 ? 1 : 0;
    m_tree->setHeaderLabels({ m_kind == 0 ? QStringLiteral("项目节编号") : QStringLiteral("清单编号"),
        QStringLiteral("名称"), QStringLiteral("单位") });
    m_tree->setColumnWidth(kCodeColumn, m_kind == 0 ? 120 : 80);
    m_tree->setColumnWidth(kNameColumn, 150);
    m_tree->setColumnWidth(kUnitColumn, 50);
    m_tree->headerItem()->setTextAlignment(kUnitColumn, Qt::AlignCenter);
}

TStandardLib* TStandardBillsFrame::Library() const
{
    return m_kind == 0 ? m_libs.GetXmLib() : m_libs.GetGclLib();
}

// With no library of the current kind, both the tree and the name box end up empty.
void TStandardBillsFrame::ShowLib()
{
    TStandardLib* lib = Library();
    fillTree(lib);
    m_edtLibName->setText(lib ? lib->GetLibName() : QString());
}

void TStandardBillsFrame::fillTree(TStandardLib* lib)
{
    m_tree->clear();
    // Set even when lib is nullptr, so that lookups never go to the library shown before.
    m_shown = lib;
    if (!lib)
        return;
    // Painting is held back while the items are added, so a large library is not redrawn item by
    // item.
    m_tree->setUpdatesEnabled(false);
    for (const TndIDTreeNode* node = lib->Data().Tree().GetFirstNode(); node; node = node->GetNextSibling())
        addNode(nullptr, node);
    m_tree->setUpdatesEnabled(true);
}

// Adds the node and then its whole subtree by recursion, keeping the library's order. A null
// parent makes a top-level item.
void TStandardBillsFrame::addNode(TExTreeNode* parent, const TndIDTreeNode* libraryNode)
{
    auto* item = new TExTreeNode;
    item->setText(kCodeColumn, fieldText(libraryNode, m_kind == 0 ? "Code" : "B_Code"));
    item->setText(kNameColumn, fieldText(libraryNode, "Name"));
    item->setText(kUnitColumn, fieldText(libraryNode, "Unit"));
    item->setTextAlignment(kUnitColumn, Qt::AlignCenter);
    // The ID is the item's only link back to the library; LibraryNodeOf() turns it into a node
    // again.
    item->SetData(QVariant::fromValue(libraryNode->ID()));
    if (parent)
        parent->addChild(item);
    else
        m_tree->addTopLevelItem(item);
    for (const TndIDTreeNode* child : libraryNode->Children())
        addNode(item, child);
}

const TndIDTreeNode* TStandardBillsFrame::LibraryNodeOf(const TExTreeNode* node) const
{
    if (!node || !m_shown)
        return nullptr;
    // Searches the library the tree was filled from, not Library(), which may already be the other
    // one after SetLibType().
    return m_shown->Data().Tree().FindNode(node->Data().toInt());
}

const TndIDTreeNode* TStandardBillsFrame::SelectedLibraryNode() const
{
    return LibraryNodeOf(m_tree->GetSelected());
}

// Walks the items from the top and resolves each by its ID until one matches, so the cost grows
// with the size of the tree. Gives nullptr when the node is not shown.
TExTreeNode* TStandardBillsFrame::TreeNodeOf(const TndIDTreeNode* libraryNode) const
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        // The cast holds because addNode() fills the tree with TExTreeNode items only.
        auto* node = static_cast<TExTreeNode*>(*it);
        if (LibraryNodeOf(node) == libraryNode)
            return node;
    }
    return nullptr;
}

void TStandardBillsFrame::actnInsertBillsFromLibExecute()
{
    const TndIDTreeNode* node = SelectedLibraryNode();
    TProjectData* tender = ActiveTender ? ActiveTender() : nullptr;
    TLedgerModules* ledger = tender ? TLedgerModules::Of(*tender) : nullptr;
    // Without a selected entry, an active tender or its ledger module the command does nothing and
    // shows no message.
    if (!node || !ledger)
        return;
    ledger->CompileData().InsertStandardBills(node, m_kind);
}

// Taken from the configured file's path, so each kind can have its own folder.
QString TStandardBillsFrame::libraryFolder() const
{
    TConfigInfo& config = GetSupportManager().ConfigInfo();
    return QFileInfo(m_kind == 0 ? config.GetXmLibFile() : config.GetGclLibFile()).absolutePath();
}

QString TStandardBillsFrame::configuredName() const
{
    const TConfigValues& values = GetSupportManager().ConfigInfo().Values();
    return m_kind == 0 ? values.XmLib : values.GclLib;
}

void TStandardBillsFrame::setConfiguredName(const QString& name)
{
    TConfigInfo& config = GetSupportManager().ConfigInfo();
    if (m_kind == 0)
        config.SetXmLib(name);
    else
        config.SetGclLib(name);
}

void TStandardBillsFrame::spbtnLibsClick()
{
    // The picker opens on the library folder, which lists the libraries
    // shipped beside the configured one.
    const QString folder = libraryFolder();
    QString chosen = folder + QLatin1Char('/') + configuredName();
    if (!SelectOpenFileIn(chosen, QStringLiteral(".dat"), folder))
        return;
    const QFileInfo file(chosen);
    // Comparing as QDir rather than as text lets different spellings of one folder match.
    if (QDir(file.absolutePath()) == QDir(folder)) {
        OpenLibFile(file.absoluteFilePath());
        return;
    }
    // Only files in the library folder are opened, by their simple name.
    const QString inFolder = folder + QLatin1Char('/') + file.fileName();
    // A file of the same name in the library folder wins: choosing a.dat elsewhere opens the
    // folder's a.dat after confirmation, and the chosen file is neither read nor copied.
    if (QFileInfo::exists(inFolder)) {
        if (ShowConfirm(kNotInFolderSameName))
            OpenLibFile(inFolder);
        return;
    }
    if (!ShowConfirm(kNotInFolderCopy))
        return;
    QFile::copy(file.absoluteFilePath(), inFolder); // a failure shows as the open's refusal
    OpenLibFile(inFolder);
}

// Uses only the simple name of fileName; the folder comes from the configuration, so the file must
// already be in the library folder.
void TStandardBillsFrame::OpenLibFile(const QString& fileName)
{
    WaitCursor wait;
    const QString remembered = configuredName();
    try {
        // The name has to be stored before the open, because the path passed to OpenChecked() is
        // read back from the configuration.
        setConfiguredName(QFileInfo(fileName).fileName());
        TConfigInfo& config = GetSupportManager().ConfigInfo();
        m_libs.OpenChecked(m_kind == 0 ? config.GetXmLibFile() : config.GetGclLibFile());
        // Stands inside the try, so a failure while filling the tree also restores the old name.
        ShowLib();
    } catch (const std::exception&) {
        ShowError(UnknownStandardLibText());
        setConfiguredName(remembered);
        // Fills the tree again from whatever library m_libs now holds, since the failure may have
        // come when it was partly filled.
        ShowLib();
    }
}

void TStandardBillsFrame::actnExportStdJsonExecute()
{
    // Exports the whole library of the current kind, whatever is selected in the tree.
    TStandardLib* lib = Library();
    if (!lib)
        return;
    // Only a suggestion: the picker may change it, and cancelling writes nothing.
    QString target = lib->GetLibName() + QStringLiteral(".json");
    if (!SelectSaveFile(target, QStringLiteral(".json")))
        return;
    WaitCursor wait;
    lib->Data().SaveToJsonFile(target);
}
