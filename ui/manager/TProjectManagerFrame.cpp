/*
 * Shows the tender list as a tree in a grid, with a tool bar and a pop-up menu, and leads buttons,
 * menu entries and double clicks to one set of named actions. A triggered action hands its object
 * name to the command runner, after which the enabling is worked out again from the selected node
 * and the open tenders. The binding stands between the grid and the list's tree: it reports
 * selection, keys and moves through callbacks, and it turns a grid row into the node whose record
 * decides icon, colour and hint.
 */
#include "ui/manager/TProjectManagerFrame.h"

#include "controls/grid/TKXGrid.h"
#include "controls/kit/actions/ActionUpdater.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "project/manager/TProjectManagerData.h"
#include "project/tender/TOpenProjectManager.h"
#include "project/tender/TProgramContext.h"
#include "ui/common/BarButtonPool.h"
#include "ui/common/BusyGuard.h"
#include "ui/common/WindowHelpers.h"
#include "ui/manager/TTenderListBinding.h"
#include "ui/manager/TTenderListCommands.h"
#include "ui/manager/TenderListRules.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// Grid columns follow the order of listColumns, counted from 1 because column 0 is the narrow
// fixed one. Name, the first entry, is column 1 and AuditStatus, the eleventh, is column 11.
// Adding or moving an entry ahead of them means changing these numbers.
constexpr int kNameColumn = 1;
constexpr int kAuditStatusColumn = 11;
const QColor kWorkingColour(255, 153, 0);
const QColor kApprovedColour(212, 237, 218);

QList<TTenderListBinding::Column> listColumns()
{
    const Qt::Alignment right = Qt::AlignRight;
    const Qt::Alignment centre = Qt::AlignHCenter;
    return {
        { QStringLiteral("Name"), QStringLiteral("名称"), 220, Qt::AlignLeft },
        { QStringLiteral("DealTotalPrice"), QStringLiteral("0号台账合同"), 80, right },
        { QStringLiteral("PhaseTotalPrice"), QStringLiteral("本期完成"), 80, right },
        { QStringLiteral("EndDealTotalPrice"), QStringLiteral("截止本期合同"), 80, right },
        { QStringLiteral("EndChangeTotalPrice"), QStringLiteral("截止本期变更"), 80, right },
        { QStringLiteral("EndTotalPrice"), QStringLiteral("截止本期完成"), 80, right },
        { QStringLiteral("PreTotalPrice"), QStringLiteral("截止上期完成"), 80, right },
        { QStringLiteral("PhasePay"), QStringLiteral("本期应付"), 80, right },
        { QStringLiteral("Deal_BGLTotalPrice"), QStringLiteral("台账+变更令"), 80, right },
        { QStringLiteral("PhaseCount"), QStringLiteral("计量期数"), 38, centre },
        { QStringLiteral("AuditStatus"), QStringLiteral("审批状态"), 38, centre },
        { QStringLiteral("CreateDate"), QStringLiteral("日期"), 70, centre },
    };
}

// Gives 0 when the node, its record or the value is missing or null, so a caller cannot tell these
// cases from a stored 0.
int recordInt(const TndIDTreeNode* node, const char* field)
{
    const TndValue* value
        = node && node->GetRecord() ? node->GetRecord()->ValueByName(QString::fromLatin1(field)) : nullptr;
    return value && !value->IsNull() ? value->AsInteger() : 0;
}

// Missing and null values count as false, as they count as 0 in recordInt.
bool recordBool(const TndIDTreeNode* node, const char* field)
{
    const TndValue* value
        = node && node->GetRecord() ? node->GetRecord()->ValueByName(QString::fromLatin1(field)) : nullptr;
    return value && !value->IsNull() && value->AsBoolean();
}

} // namespace

TProjectManagerFrame::TProjectManagerFrame(
    const IBarButtonPool& pool, ActionUpdater& updater, OpenProjectHandler openProject, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TProjectManagerFrame"));
    TProjectManagerData& list = GetProjectManagerData();
    // The order of these steps matters: the tool bar looks its actions up by name, the binding
    // needs the finished grid, and the menu's handlers use the binding and the command runner.
    // UpdateActions reads the binding, so it must not run before that exists.
    createActions();
    createToolBar();
    createGrid();
    m_binding = std::make_unique<TTenderListBinding>(*m_zgProjects, list.Tree(), list.ndvProjectsInfo(), listColumns());
    m_binding->OnDoubleClick = [this](int col, int row) { doubleClick(col, row); };
    m_binding->OnSelectionChanged = [this] { UpdateActions(); };
    // The new order is written back at once, as every change of the list.
    m_binding->OnNodeMoved = [](TndIDTreeNode*) { GetProjectManagerData().Save(); };
    m_binding->OnPopup = [this](const QPoint& at) { m_dxpmProjectManager->popup(at); };
    m_binding->OnOpenKey = [this] { openNode(m_binding->Selected()); };
    // The position arrives in the viewport's coordinates and is mapped to the frame, because
    // CellHint compares the end of the text with the frame's width.
    m_binding->OnHint = [this](int col, int row, const QPoint& pos) {
        return CellHint(col, row, m_zgProjects->viewport()->mapTo(this, pos).x());
    };
    m_commands = std::make_unique<TTenderListCommands>(*this, std::move(openProject));
    createPopupMenu(pool);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_zgProjects, 1);

    // The rule serves later refreshes, at the updater's times; the direct call below sets the
    // state before the constructor ends.
    updater.AddRule(this, [this] { UpdateActions(); });
    UpdateActions();
}

TProjectManagerFrame::~TProjectManagerFrame()
{
    // The binding leaves the tree (which outlives the frame) before the grid goes.
    m_binding.reset();
}

void TProjectManagerFrame::createActions()
{
    struct Spec {
        const char* name;
        const char* caption;
        QStyle::StandardPixmap icon;
    };
    // The first string becomes the object name, which is the key for Action() and the name passed
    // to the command runner. Renaming one here means renaming it in the tool bar and menu tables,
    // in UpdateActions and wherever the runner tells its commands apart.
    const Spec specs[] = {
        { "actnOpen", "打开项目", QStyle::SP_DialogOpenButton },
        { "actnDelete", "删除项目", QStyle::SP_TrashIcon },
        { "actnNewProject", "新建文件夹", QStyle::SP_FileDialogNewFolder },
        { "actnNewSubProject", "新建子文件夹", QStyle::SP_FileDialogNewFolder },
        { "actnNewTender", "新建标段", QStyle::SP_FileIcon },
        { "actnRename", "重命名项目", QStyle::SP_FileDialogDetailedView },
        { "actnReceiveProject", "接收报审/批复文件", QStyle::SP_ArrowDown },
        { "actnImport", "导入", QStyle::SP_ArrowDown },
        { "actnExport", "导出", QStyle::SP_ArrowUp },
        { "actnOpenBackupFolder", "查看备份数据", QStyle::SP_DirOpenIcon },
        { "actnSignOnline", "生成在线签署", QStyle::SP_DialogApplyButton },
        { "actnSketch", "插入计量草图", QStyle::SP_FileDialogContentsView },
    };
    for (const Spec& spec : specs) {
        auto* action = new QAction(style()->standardIcon(spec.icon), QString::fromUtf8(spec.caption), this);
        action->setObjectName(QString::fromLatin1(spec.name));
        m_actions.insert(action->objectName(), action);
    }
}

QAction* TProjectManagerFrame::Action(const QString& name) const
{
    // An unknown name gives nullptr. The tool bar and UpdateActions dereference the result at
    // once, so the names they use have to be in the table of createActions.
    return m_actions.value(name, nullptr);
}

void TProjectManagerFrame::createToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolBar->setIconSize(QSize(16, 16));
    struct Spec {
        const char* name;
        const char* action;
        const char* caption; // beside the picture; empty for a picture with a hint
    };
    const Spec specs[] = {
        { "tobtnOpen", "actnOpen", "打开" },
        { "tobtnDelete", "actnDelete", "删除" },
        { "tobtnRenane", "actnRename", "重命名" },
        { "tobtnImport", "actnImport", "" },
        { "tobtnExport", "actnExport", "" },
    };
    for (const Spec& spec : specs) {
        QAction* action = Action(QString::fromLatin1(spec.action));
        // A button of its own caption that follows the action's state.
        auto* button = new QAction(action->icon(), QString::fromUtf8(spec.caption), m_toolBar);
        button->setObjectName(QString::fromLatin1(spec.name));
        button->setToolTip(action->text());
        connect(button, &QAction::triggered, action, &QAction::trigger);
        // Button and action both start enabled, and QAction emits changed when its enabled state
        // changes, so copying the state on that signal keeps them in step. The short caption stays
        // the button's own, since nothing else is copied.
        connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
        m_toolBar->addAction(button);
        // An empty caption marks a button that shows only its picture. The tool bar creates the
        // widget in addAction, so it can be fetched only after that call.
        if (!*spec.caption) {
            if (auto* tool = qobject_cast<QToolButton*>(m_toolBar->widgetForAction(button)))
                tool->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
    }
    m_toolBar->addSeparator();
}

void TProjectManagerFrame::createGrid()
{
    m_zgProjects = new TKXGrid(this);
    m_zgProjects->setObjectName(QStringLiteral("zgProjects"));
    m_zgProjects->SetOptions(TGridOption::goRangeSelect | TGridOption::goRowSizing | TGridOption::goColSizing
        | TGridOption::goCellNotMaintainData | TGridOption::goFixedRowShowNo | TGridOption::goFixedColShowNo
        | TGridOption::goAlwaysShowSelection | TGridOption::goShowTreeLine);
    m_zgProjects->SetFont(QFont(QStringLiteral("宋体"), 9));
    m_zgProjects->SetDefaultColWidth(73);
    m_zgProjects->SetDefaultFixedColWidth(25);
    m_zgProjects->SetDefaultFixedRowHeight(25);
    m_zgProjects->SetColWidths(0, 25);
    // Two lines of the narrow captions ("计量期数", "审批状态") fit.
    m_zgProjects->SetRowHeights(0, 2 * QFontMetrics(m_zgProjects->Font()).lineSpacing() + 4);
    m_zgProjects->OnDrawCellText
        = [this](QPainter& canvas, const QRect& rect, const QPoint& coord, TKxGridModel*, const QString& text,
              bool& defaultDraw) { drawNameCell(canvas, rect, coord, text, defaultDraw); };
    // When CellColor returns false the colour passed in stays as the grid set it.
    m_zgProjects->OnCellGetColor = [this](TKxGridModel*, const QPoint& coord, TColor& color) {
        QColor colour;
        if (CellColor(coord.x(), coord.y(), colour))
            color = TColors::RGB(colour.red(), colour.green(), colour.blue());
    };
}

void TProjectManagerFrame::createPopupMenu(const IBarButtonPool& pool)
{
    m_dxpmProjectManager = new QMenu(this);
    m_dxpmProjectManager->setObjectName(QStringLiteral("dxpmProjectManager"));
    m_dxpmProjectManager->setToolTipsVisible(true);
    // Ties the pool's buttons to this frame's actions, so the entries added below trigger them.
    // dxbtnRename is tied as well, although the menu does not list it.
    const std::pair<const char*, const char*> bindings[] = {
        { "actnNewProject", "dxbtnNewProject" },
        { "actnNewSubProject", "dxbtnNewSubProject" },
        { "actnNewTender", "dxbtnNewTender" },
        { "actnOpen", "dxbtnOpenProject" },
        { "actnDelete", "dxbtnDeleteProject" },
        { "actnReceiveProject", "dxbtnReceiveProject" },
        { "actnOpenBackupFolder", "dxbtnOpenBackupFolder" },
        { "actnRename", "dxbtnRename" },
    };
    for (const auto& [action, button] : bindings)
        BindBarButtonAction(Action(QString::fromLatin1(action)), pool.Button(QString::fromLatin1(button)));
    // Entries appear in this order, and a dash stands for a separator.
    for (const char* name : { "dxbtnNewProject", "dxbtnNewSubProject", "dxbtnNewTender", "dxbtnOpenProject",
             "dxbtnDeleteProject", "-", "dxbtnReceiveProject", "-", "dxbtnOpenBackupFolder" }) {
        if (name[0] == '-')
            m_dxpmProjectManager->addSeparator();
        else
            m_dxpmProjectManager->addAction(pool.Button(QString::fromLatin1(name)));
    }
    // The online commands, where the program has the signing windows.
    if (TTenderListCommands::HasOnlineSignOpener()) {
        // Whether these entries exist is settled once, while the frame is made, so an opener
        // installed later does not add them.
        m_dxpmProjectManager->addSeparator();
        m_dxpmProjectManager->addAction(Action(QStringLiteral("actnSignOnline")));
        m_dxpmProjectManager->addAction(Action(QStringLiteral("actnSketch")));
    }
    // The selection and the open tenders may have changed since the last refresh, so the entries
    // are brought up to date just before they show.
    connect(m_dxpmProjectManager, &QMenu::aboutToShow, this, &TProjectManagerFrame::UpdateActions);
    // Each command runs as one user command.
    for (QAction* action : m_actions)
        connect(action, &QAction::triggered, this, [this, action] {
            // The same handler serves each action, told apart by object name, including those that
            // are not in the menu. The refresh afterwards is needed because a command can change
            // the list or the open tenders.
            RunCommand([this, action] { m_commands->Run(action->objectName()); });
            UpdateActions();
        });
}

void TProjectManagerFrame::UpdateActions()
{
    const TOpenProjectManager& open = GetOpenProjectManager();
    // The lambda answers whether the tender with a given id is open, which the manager expresses
    // as an index other than -1. The decisions are made by TenderListEnabling from these facts;
    // the lines below only copy them to the actions.
    const TTenderListFacts facts
        = TenderListFactsOf(m_binding->Selected(), [&open](int id) { return open.IndexOfProject(id) != -1; });
    const TTenderListEnabling enabling = TenderListEnabling(facts);
    Action(QStringLiteral("actnOpen"))->setEnabled(enabling.open);
    Action(QStringLiteral("actnDelete"))->setEnabled(enabling.remove);
    Action(QStringLiteral("actnNewProject"))->setEnabled(enabling.newFolder);
    Action(QStringLiteral("actnNewSubProject"))->setEnabled(enabling.newSubFolder);
    Action(QStringLiteral("actnNewTender"))->setEnabled(enabling.newTender);
    Action(QStringLiteral("actnRename"))->setEnabled(enabling.rename);
    Action(QStringLiteral("actnImport"))->setEnabled(enabling.import);
    Action(QStringLiteral("actnExport"))->setEnabled(enabling.exportFile);
    Action(QStringLiteral("actnOpenBackupFolder"))->setEnabled(enabling.backupFolder);
    // Both online actions need a row that allows signing and an installed opener. They exist even
    // without an opener, when the menu leaves them out, and are then disabled.
    const bool signing = enabling.signOnline && TTenderListCommands::HasOnlineSignOpener();
    Action(QStringLiteral("actnSignOnline"))->setEnabled(signing);
    Action(QStringLiteral("actnSketch"))->setEnabled(signing);
}

// Finds the list row of a tender or folder by id. The selected node is tried first, which spares
// the search and leaves the grid as it is. Otherwise the tree is walked from its first item, nodes
// without a record are passed over, and the node found is located in the grid, so a call can move
// the user's place in the list. An id that is not in the tree gives nullopt and moves nothing.
std::optional<TTenderListRow> TProjectManagerFrame::FindRecordByID(int id)
{
    TProjectManagerData& list = GetProjectManagerData();
    TndIDTreeNode* selected = m_binding->Selected();
    if (selected && selected->ID() == id)
        return list.GetRow(id);
    TndIDTree& tree = list.Tree();
    for (int i = 0; i < tree.GetCount(); ++i) {
        if (TndIDTreeNode* node = tree.GetItem(i); node->ID() == id && node->GetRecord()) {
            m_binding->Locate(node);
            return list.GetRow(id);
        }
    }
    return std::nullopt;
}

void TProjectManagerFrame::doubleClick(int col, int row)
{
    // A double click opens only from the name column and only when its row is the selected one,
    // because the open action works out its enabling from the selection and not from the row
    // clicked.
    TndIDTreeNode* node = m_binding->NodeAt(row);
    if (col == kNameColumn && node && node == m_binding->Selected())
        openNode(node);
}

// Opens a tender or expands a folder; a folder already expanded stays so. The node has to be the
// selected one, as it is for both callers, since the enabling is computed from the selection.
void TProjectManagerFrame::openNode(TndIDTreeNode* node)
{
    if (!node)
        return;
    if (!IsTenderNode(node)) {
        if (!node->Expanded())
            node->Expand();
        return;
    }
    TKxGridModel::UpdateGuard update(*m_zgProjects);
    // QAction::trigger does nothing on a disabled action, so the state is refreshed first; one
    // left over from another node could swallow the open.
    UpdateActions();
    Action(QStringLiteral("actnOpen"))->trigger();
}

// ---- looks -----------------------------------------------------------------------

void TProjectManagerFrame::drawNameCell(
    QPainter& canvas, const QRect& rect, const QPoint& coord, const QString& text, bool& defaultDraw)
{
    // Outside the name column, and on rows without a node, defaultDraw is left alone and the grid
    // draws the text itself.
    const TndIDTreeNode* node = m_binding->NodeAt(coord.y());
    if (coord.x() != kNameColumn || !node)
        return;
    const QIcon icon = style()->standardIcon(IsTenderNode(node) ? QStyle::SP_FileIcon : QStyle::SP_DirIcon);
    // The 16 px picture is centred in the row's height: in a row 24 px high it starts 4 px from
    // the top. It spans x + 2 to x + 18, and the text begins where it ends.
    const QRect picture(rect.x() + 2, rect.y() + (rect.height() - 16) / 2, 16, 16);
    icon.paint(&canvas, picture);
    const QRect textRect = rect.adjusted(16 + 2, 0, -2, 0);
    canvas.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    // The text is already painted, so the grid must not draw it a second time.
    defaultDraw = false;
}

bool TProjectManagerFrame::CellColor(int col, int row, QColor& color) const
{
    const TndIDTreeNode* node = m_binding->NodeAt(row);
    // Folders, the fixed column and rows without a node keep the grid's own colour.
    if (!node || col < 1 || !IsTenderNode(node))
        return false;
    // Tested first, so this colour wins over the approved one, and it fills the row's cells from
    // column 1 on, while the approved colour marks a single cell.
    if (recordBool(node, "WebMeWorking")) {
        color = kWorkingColour;
        return true;
    }
    // A tender without periods stays plain even with status -1. A missing status reads as 0 and so
    // does not match either.
    if (col == kAuditStatusColumn && recordInt(node, "AuditStatus") == -1 && recordInt(node, "PhaseCount") != 0) {
        color = kApprovedColour;
        return true;
    }
    return false;
}

// Returns the cell's full text when it may be cut off, and an empty string when no hint is needed.
QString TProjectManagerFrame::CellHint(int col, int row, int frameX) const
{
    const TndIDTreeNode* node = m_binding->NodeAt(row);
    if (!node || col < 1)
        return {};
    const QString text = m_binding->CellText(col, row);
    if (text.isEmpty())
        return {};
    QFont font = m_zgProjects->Font();
    // Top-level nodes are measured in bold, which usually runs wider than the plain font.
    font.setBold(node->GetLevel() == 0);
    const int width = QFontMetrics(font).horizontalAdvance(text);
    // The indent of the node's level and a fixed 36 px are added to the text in whichever column
    // it stands. At level 0 a text of 50 px needs 86 px: it fits the name column at its initial
    // 220 px but gets a hint in one of 80 px.
    const int needed = width + TTenderListBinding::kIndent * node->GetLevel() + 36;
    // A column that is wide enough can still reach past the frame's right edge, so text of this
    // width starting at frameX must also end within the frame.
    const bool fits = needed <= m_zgProjects->GetColWidths(col) && frameX + width <= this->width();
    return fits ? QString() : text;
}
