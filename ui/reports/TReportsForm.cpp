#include "ui/reports/TReportsForm.h"

#include "controls/kit/GuardedCall.h"
#include "controls/kit/tree/TExTreeView.h"
#include "exchange/cloud/TPHPWeb.h"
#include "platform/QmError.h"
#include "platform/SqlDatabase.h"
#include "platform/UserInteraction.h"
#include "printcom/template/TPrintComXML.h"
#include "project/reportdata/TReportWorkTables.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "reports/ReportPrintSettings.h"
#include "reports/ReportProgramObjects.h"
#include "reports/TInteractInfo.h"
#include "reports/TMemoryReportManager.h"
#include "reports/TReportArchiver.h"
#include "reports/TReportConfig.h"
#include "reports/TReportConnection.h"
#include "reports/TReportPrepare.h"
#include "reports/TTemplateManager.h"
#include "reports/memory/MemoryReportProgram.h"
#include "ui/common/WaitCursor.h"
#include "ui/reports/ReportPrinter.h"
#include "ui/reports/ReportQueryDataSet.h"
#include "ui/reports/TAuditSelctForm.h"
#include "ui/reports/TReportManagerForm.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TReportWindowServices TReportWindowServices::Program(TProjectData& tender)
{
    return { &GetTemplateManager(), &GetReportConfig(), &GetMemoryReportManager(), &tender.GetConnection(), true };
}

TReportsForm::TReportsForm(TProjectData& tender, const TReportWindowServices& services, QWidget* parent)
    : QDialog(parent)
    , m_tender(tender)
    , m_services(services)
    , m_preview(std::make_unique<TPrintComXML>())
    , m_batch(std::make_unique<TPrintComXML>())
{
    setWindowTitle(QStringLiteral("报表"));
    // A wide form needs the whole screen: the window resizes and maximises.
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    auto* splitter = new QSplitter;
    auto* side = new QWidget;
    buildTreeSide(side);
    splitter->addWidget(side);
    splitter->addWidget(buildPreviewSide());
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({ 260, 900 });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(splitter);
    resize(1180, 760);
    bindEngine(*m_preview);
    bindEngine(*m_batch);

    // SetProject, then the opening state of the controls.
    m_prepare = m_services.TenderDatabase
        ? std::make_unique<TReportPrepare>(m_tender)
        : std::make_unique<TReportPrepare>(*m_services.MainDatabase, [](const auto&) {});
    m_connection = std::make_unique<TReportConnection>(m_tender, *m_services.MainDatabase);
    ApplyReportSettings(*m_preview, *m_services.Config, nullptr, chkFillZero->isChecked());
    InitControls();
    // The folder is read at every opening: a template placed there since
    // shows without a restart of the program.
    m_services.Templates->Reload();
    FillTemplateTree();
    if (m_services.Templates->GetCount() == 0)
        ShowInfo(QStringLiteral("没有找到报表模板。程序在以下文件夹中查找报表模板（*.srt）：\r\n%1\r\n"
                                "请将报表模板放入该文件夹，或用“导入模板”导入。")
                     .arg(QDir::toNativeSeparators(m_services.Templates->Folder())));
}

TReportsForm::~TReportsForm()
{
    // The manager lives on; a query of this window must not keep the
    // tender's database locked after it.
    if (m_services.Manager)
        m_services.Manager->CloseQuery();
}

void TReportsForm::buildTreeSide(QWidget* side)
{
    auto* bar = new QToolBar;
    const auto button = [bar](const QString& caption, const QString& hint, const std::function<void()>& act) {
        auto* tool = new QToolButton;
        tool->setText(caption);
        tool->setToolTip(hint.isEmpty() ? caption : hint);
        QObject::connect(tool, &QToolButton::clicked, tool, [act] { runGuarded(act); });
        bar->addWidget(tool);
        return tool;
    };
    btnRMgr = button(QStringLiteral("报表管理"), {}, [this] { btnRMgrClick(); });
    button(QStringLiteral("导入模板"), {}, [this] { tbImportSrtClick(); });
    button(QStringLiteral("导出模板"), QStringLiteral("导出报表模板"), [this] { tbExportSrtClick(); });
    button(QStringLiteral("删除模板"), QStringLiteral("删除报表模板"), [this] { tbDeleteSrtClick(); });
    m_tree = new TExTreeView;
    m_tree->setHeaderHidden(true);
    m_tree->SetCheckMode(TCheckMode::cmNoGray);
    m_tree->SetHotTrack(true);
    m_tree->SetReadOnly(true);
    m_tree->SetIndent(19);
    m_tree->SetHideSelection(false);
    m_tree->SetImages(
        { style()->standardPixmap(QStyle::SP_DirClosedIcon), style()->standardPixmap(QStyle::SP_DirOpenIcon),
            style()->standardPixmap(QStyle::SP_FileIcon), style()->standardPixmap(QStyle::SP_FileIcon) });
    m_tree->OnClick = [this](TExCustomTreeView*) { runGuarded([this] { ShowSelectedReport(); }); };
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_tree, 1);
}

void TReportsForm::bindEngine(TPrintComXML& engine)
{
    engine.OnGetDatasetEvent = [this](const TDatasetInfoRec& info, TndDataSet*& dataSet) {
        if (info.DatasetType != 0) {
            dataSet = m_services.Manager->GetDataSet(info.DatasetType, m_tender);
            if (!dataSet && m_services.Manager->PickerCancelled())
                throw EAbort(); // the report is not wanted after all
            return;
        }
        // Query data sets run the text of the template's interaction
        // information on the tender's main database.
        const TTemplateNode* current = m_services.Templates->Current;
        const QString sql = current && current->InteractInfo ? current->InteractInfo->SqlText : QString();
        const QString name = current ? current->Name : QString();
        // The rows are copied into the data set: the query is closed then,
        // whatever happened, so that it holds no lock on the database.
        const auto close = qScopeGuard([this] { m_services.Manager->CloseQuery(); });
        if (SqlStatement* query = m_services.Manager->OpenQuery(sql, m_services.MainDatabase->path(), name))
            dataSet = QueryDataSet(*query, [this] { return m_services.Manager->StepQuery(); });
    };
    engine.OnGetDataConnection = [this](SqlDatabase*& connection) { connection = m_connection->Connection(); };
    engine.OnContentDisplay = [this](TFontRec& font, int dataType, bool reading, int drawType, bool printing) {
        NarrowContentFont(*m_services.Config, font, dataType, reading, drawType, printing);
    };
    engine.OnCrossTabLabelShow = [&engine](int index, double& left, double& right, bool& show, int showType) {
        CrossTabLabelShow(engine, index, left, right, show, showType);
    };
}

void TReportsForm::InitControls()
{
    const QString paper = m_services.Config->PaperName;
    rdbtnA3->setChecked(paper.compare(rdbtnA3->text(), Qt::CaseInsensitive) == 0);
    rdbtnA4->setChecked(paper.compare(rdbtnA4->text(), Qt::CaseInsensitive) == 0);
    SetPrinterPaper(paper);
    // The online catalogue opens only where its button shows (a widget of a
    // tool bar hides through its action).
    if (auto* bar = qobject_cast<QToolBar*>(btnRMgr->parentWidget()))
        for (QAction* action : bar->actions())
            if (bar->widgetForAction(action) == btnRMgr)
                action->setVisible(false);
}

// ---- the template tree --------------------------------------------------------

namespace
{

// The child of parent (or root node) with the text, letter case ignored.
TExTreeNode* childWithText(TExTreeView& tree, TExTreeNode* parent, const QString& text)
{
    TExTreeNode* node = parent ? parent->GetFirstChild() : tree.Items().GetFirstNode();
    for (; node; node = node->GetNextSibling())
        if (node->Text().compare(text, Qt::CaseInsensitive) == 0)
            return node;
    return nullptr;
}

TExTreeNode* anyNodeWithText(TExTreeView& tree, const QString& text)
{
    for (TExTreeNode* node = tree.Items().GetFirstNode(); node; node = node->GetNext())
        if (node->Text().compare(text, Qt::CaseInsensitive) == 0)
            return node;
    return nullptr;
}

TExTreeNode* addCategory(TExTreeView& tree, TExTreeNode* parent, const QString& text)
{
    TExTreeNode* node = tree.Items().AddChildObject(parent, text, {});
    node->SetImageIndex(0);
    node->SetSelectedIndex(1);
    node->SetCheckState(1);
    return node;
}

} // namespace

void TReportsForm::FillTemplateTree()
{
    m_tree->Items().Clear();
    for (int i = 0; i < m_services.Templates->GetCount(); ++i)
        AddTemplateNode(*m_services.Templates->GetTemplate(i));
    m_tree->AlphaSort(true);
    m_tree->FullExpand();
    m_tree->SetSelected(m_tree->Items().GetFirstNode());
}

TExTreeNode* TReportsForm::AddTemplateNode(TTemplateNode& node)
{
    // A template whose header names no category (a damaged file) stands at
    // the top of the tree rather than under a category called ".".
    TExTreeNode* parent = nullptr;
    if (!node.Category.isEmpty() || !node.CategoryName.isEmpty()) {
        const QString rootText = node.Category + QLatin1Char('.') + node.CategoryName;
        parent = anyNodeWithText(*m_tree, rootText);
        if (!parent)
            parent = addCategory(*m_tree, nullptr, rootText);
    }
    const std::pair<const QString*, const QString*> levels[] = { { &node.SubCategory, &node.SubCategoryName },
        { &node.Category3, &node.Category3Name }, { &node.Category4, &node.Category4Name } };
    for (const auto& [code, name] : levels) {
        if (!parent || code->isEmpty())
            break;
        const QString text = *code + QLatin1Char('.') + *name;
        TExTreeNode* child = childWithText(*m_tree, parent, text);
        parent = child ? child : addCategory(*m_tree, parent, text);
    }
    TExTreeNode* leaf = m_tree->Items().AddChildObject(parent, node.Name, QVariant::fromValue<void*>(&node));
    leaf->SetImageIndex(2);
    leaf->SetSelectedIndex(3);
    leaf->SetCheckState(1);
    if (parent && !parent->GetExpanded())
        parent->SetExpanded(true);
    return leaf;
}

TTemplateNode* TReportsForm::selectedTemplate() const
{
    TExTreeNode* node = m_tree->GetSelected();
    return node ? static_cast<TTemplateNode*>(node->Data().value<void*>()) : nullptr;
}

TExTreeNode* TReportsForm::templateLeaf(const QString& name) const
{
    for (TExTreeNode* node = m_tree->Items().GetFirstNode(); node; node = node->GetNext())
        if (!node->GetHasChildren() && node->Text() == name && node->Data().value<void*>())
            return node;
    return nullptr;
}

bool TReportsForm::SelectTemplate(const QString& name)
{
    TExTreeNode* leaf = templateLeaf(name);
    if (!leaf)
        return false;
    m_tree->SetSelected(leaf);
    ShowSelectedReport();
    return true;
}

void TReportsForm::btnRMgrClick()
{
    // The catalogue talks to the report template service named in
    // "Cloud.ini"; without one it says so and opens nothing.
    if (!PHPWeb().CheckServer())
        return;
    TReportManagerForm catalogue([this] { RefreshTemplates(); }, this);
    catalogue.exec();
}

void TReportsForm::RefreshTemplates()
{
    m_services.Templates->Reload();
    FillTemplateTree();
    ShowSelectedReport();
}

// ---- showing a report -----------------------------------------------------------

void TReportsForm::prepareTemplate(TTemplateNode& node)
{
    m_services.Templates->Current = &node;
    if (node.InteractType == 1) {
        TAuditSelctForm opinions(*m_services.MainDatabase,
            m_tender.PhaseCount() > 0 ? &m_tender.PhaseData().GetConnection() : nullptr, m_tender.Checkers(), node,
            this);
        if (opinions.exec() == QDialog::Accepted)
            opinions.SaveSelections();
    }
    if (node.DataPrepare != 0)
        m_prepare->Prepare(node.DataPrepare);
    if (!m_connection->SelectConnection(node))
        throw EAbort(); // the tender picker of its gather was cancelled
}

void TReportsForm::ShowSelectedReport()
{
    TTemplateNode* node = selectedTemplate();
    if (!node)
        return;
    const WaitCursor wait;
    TTemplateNode* const shownTemplate = m_services.Templates->Current;
    // The report is built in an engine of its own: when the user cancels a
    // tender picker on the way, the report shown before stays as it was.
    auto engine = std::make_unique<TPrintComXML>();
    bindEngine(*engine);
    TRefusal refusal;
    try {
        // The document first: a report that cannot be shown asks for no
        // opinions and prepares nothing.
        refusal = loadDocument(*node, *engine);
        if (refusal.isEmpty()) {
            prepareTemplate(*node);
            fetchPages(*engine);
        }
    } catch (const EAbort&) {
        m_services.Templates->Current = shownTemplate;
        if (TExTreeNode* shown = templateLeaf(m_shownName))
            m_tree->SetSelected(shown);
        return;
    } catch (const EQmError& e) {
        // Errors of the data and the engine: the user is told, the window
        // stays, and no report is shown: the engine drops whatever pages it
        // holds (a previous report's) so that no command outputs them.
        ShowError(e.userMessage());
        m_shownRefusal = {};
        m_shownName.clear();
        m_shownHint.clear();
        m_preview->ClearTemplate();
        setPageLists();
        clearPreview();
        return;
    }
    m_preview = std::move(engine);
    m_shownName = node->Name;
    m_shownHint = node->NoDataHint;
    m_shownRefusal = refusal;
    if (!m_shownRefusal.isEmpty() && !m_shownRefusal.Damaged) {
        ShowInfo(m_shownRefusal.What + QStringLiteral("。") + m_shownRefusal.Hint);
        m_preview->ClearTemplate();
        setPageLists();
        clearPreview();
        return;
    }
    if (m_preview->GetPageCount() == 0)
        ShowInfo(noDataText(node->Name, node->NoDataHint)); // the preview shows the template's layout
    try {
        showPages();
    } catch (const EQmError&) {
        ShowInfo(QStringLiteral("当前报表显示可能存在问题,请与软件的技术支持联系。"));
        clearPreview();
    }
}

QString TReportsForm::noDataText(const QString& name, const QString& hint, const QString& action)
{
    if (action.isEmpty() && hint.isEmpty())
        return QStringLiteral("报表无数据,请选择其他报表。");
    const QString what = action.isEmpty() ? QStringLiteral("报表“%1”无数据。").arg(name)
                                          : QStringLiteral("报表“%1”无数据，无法%2。").arg(name, action);
    return what + (hint.isEmpty() ? QStringLiteral("请选择其他报表。") : hint);
}

TReportsForm::TRefusal TReportsForm::LoadTemplate(TTemplateNode& node, TPrintComXML& engine)
{
    TRefusal refusal = loadDocument(node, engine);
    if (refusal.isEmpty())
        fetchPages(engine);
    return refusal;
}

TReportsForm::TRefusal TReportsForm::loadDocument(TTemplateNode& node, TPrintComXML& engine)
{
    const QString file = node.DocumentFileName(m_tender.PhaseIndex());
    engine.ClearTemplate();
    std::optional<QByteArray> document;
    try {
        TReportArchiver archiver;
        archiver.OpenArchive(file);
        document = archiver.ExtractToStream();
    } catch (const EQmError& e) {
        ShowWarning(e.userMessage());
    }
    if (!document || !engine.LoadFromStream(*document))
        return { QStringLiteral("报表模板文件“%1”已损坏或无法读取").arg(QDir::toNativeSeparators(file)),
            QStringLiteral("请重新导入该报表模板。"), true };
    if (needsMissingPeriod(node, engine)) {
        engine.ClearTemplate();
        return { QStringLiteral("本标段还没有计量期，报表“%1”要用计量期的数据").arg(node.Name),
            QStringLiteral("请先“新增一期计量”，再打开此报表。") };
    }
    ApplyReportSettings(engine, *m_services.Config, &node, chkFillZero->isChecked());
    QByteArray adjusted;
    if (engine.SaveToStream(adjusted))
        engine.LoadFromStream(adjusted);
    engine.Settings.PadDecimals = chkFillZero->isChecked();
    ApplyPaper(engine, *m_services.Config);
    // The stamp of a tender not yet approved (none for a tender whose
    // properties were never read, such as one made for a gather).
    TReportStateStamp stamp;
    try {
        stamp = ReportStateStampOf(m_tender);
    } catch (const EQmError&) {
    }
    engine.WatermarkOn = stamp.Show;
    engine.WatermarkText = stamp.Text;
    return {};
}

namespace
{

// Whether the text names the table as a word of its own.
bool namesTable(const QString& sql, const QString& table)
{
    const QRegularExpression word(
        QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(table)), QRegularExpression::CaseInsensitiveOption);
    return word.match(sql).hasMatch();
}

} // namespace

bool TReportsForm::needsMissingPeriod(const TTemplateNode& node, const TPrintComXML& engine) const
{
    // Only the tender's own database holds the period's work tables.
    if (m_tender.PhaseCount() > 0 || node.DatabaseKind != 0)
        return false;
    QStringList texts;
    const TTemplateLists& lists = engine.Lists();
    for (const auto* dataSets : { &lists.BillDatasets, &lists.FlowDatasets })
        for (const auto& dataSet : *dataSets)
            if (TMemoryReportManager::ReadsPeriods(dataSet->DatasetType))
                return true;
    for (const auto* queries : { &lists.BillQueries, &lists.FlowQueries })
        for (const auto& query : *queries)
            texts << query->SQL;
    if (node.InteractInfo)
        texts << node.InteractInfo->SqlText;
    // Besides the period's work tables, the tender's own tables whose rows
    // each belong to a period (the material prices of a period, its totals,
    // its other measured items) hold nothing before the first period.
    static const QStringList periodRows { QStringLiteral("GLPrice"), QStringLiteral("MainDataList"),
        QStringLiteral("OMPhaseDetail") };
    for (const QString& text : texts)
        for (const QString& table : TReportWorkTables::PeriodTableNames() + periodRows)
            if (namesTable(text, table))
                return true;
    return false;
}

void TReportsForm::fetchPages(TPrintComXML& engine)
{
    engine.FetchData();
    engine.Paginate();
}

void TReportsForm::showPages()
{
    setPageLists();
    pressViewButton(xlbRealSize);
    m_fitMode = false;
    m_pagesPerView = 1;
    m_currentPage = 1;
    RefreshPreview();
}

// ---- the window -----------------------------------------------------------------

void ShowReportsForm(TProjectData& tender, QWidget* parent)
{
    tender.PrepareReportData(true);
    struct DropTables {
        TProjectData& tender;
        ~DropTables() { tender.DropReportTables(); }
    } drop { tender };
    TReportsForm form(tender, TReportWindowServices::Program(tender), parent);
    form.exec();
}
