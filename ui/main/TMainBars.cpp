/*
 * Builds the menu bar and two tool bars from tables of text items. The constructor passes the menu
 * tables to fillMenu, which calls itself for sub-menus, and the bar tables to makeToolBar; both
 * look up names among the actions passed in. Menus and bars show the same action objects, so a
 * command's enabled state is the same wherever it appears. A name that matches no action is left
 * out without a message.
 */
#include "ui/main/TMainBars.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace
{

// An item is an action's object name, "-" for a group separator, ">caption"
// to open a sub-menu and "<" to close it.
struct BarSpec {
    const char* caption;
    // The first character alone decides what an item is, so no action name may begin with "-", "<"
    // or ">".
    QList<const char*> items;
};

const QList<BarSpec> kMenus = {
    { "文件(&F)",
        { "actnProjectProperties", "-", ">导入Excel", "actnImportLedgerExcel", "actnImportPriceExcel",
            "actnImportDealBillsExcel", "<", ">导出Excel", "actnExportLedgerExcel", "actnExportItemsExcel", "<", "-",
            "actnExportLedgerFile", "actnImportLedgerFile", "-", "actnImportTakeOffFile", "actnImportStageFile", "-",
            "actnExportBaseFile", ">导入分包汇总数据", "actnImportSubGatherFile", "actnImportGclSubGatherFile",
            "actnImportGclSubGatherExcel", "<", "actnExportBillsJson", "actnExportBillsPosExcel" } },
    { "编辑(&E)",
        { "KxGridCopy", "KxGridCut", "KxGridPaste", "-", "KxDbaInsert", "KxDbaDelete", "-", "KxDbaUpMove",
            "KxDbaDownMove", "KxTreeDbaUpLevel", "KxTreeDbaDownLevel" } },
    // The measurement round's commands, which the tool bars show too, open
    // the data menu, so that the keyboard reaches them.
    { "数据(&D)",
        { "actnNewPhase", "-", "actnSubmitProject", "actnReplyProject", "-", "actnPartition", ">分包项目汇总",
            "actnStgGather", "actnStgGclGather", "<" } },
    { "帮助(&H)", { "actnHelpCentre", "-", "actnOptions", "-", "actnAbout" } },
};

const BarSpec kToolBar = { "工具栏",
    { "actnSaveProject", "-", "KxGridCopy", "KxGridCut", "KxGridPaste", "-", "KxDbaInsert", "KxDbaDelete", "-",
        "KxDbaUpMove", "KxDbaDownMove", "KxTreeDbaUpLevel", "KxTreeDbaDownLevel", "-", "actnNewPhase",
        "actnUnlockInfo" } };

const BarSpec kUploadBar = { "上报审核", { "actnSubmitProject", "-", "actnReplyProject" } };

// Compares whole names, case included, and returns the first match or null.
QAction* findAction(const QList<QAction*>& actions, const char* name)
{
    const QString wanted = QString::fromLatin1(name);
    for (QAction* action : actions) {
        if (action->objectName() == wanted)
            return action;
    }
    return nullptr;
}

// Fills a menu; sub-menus nest.
void fillMenu(QMenu* menu, const QList<const char*>& items, int& i, const QList<QAction*>& actions)
{
    // The recursion shares i, so the caller resumes after the part a sub-menu used. In the data
    // menu the sub-menu opens at item 6, its call reads items 7 to 9, and the return on "<" leaves
    // i at 10, the end of the list.
    while (i < items.size()) {
        // The step past the item comes before the tests, so the "<" that ends a sub-menu is not
        // read again by the caller, whose loop it would end too.
        const char* item = items[i++];
        if (item[0] == '<')
            return;
        if (item[0] == '-') {
            menu->addSeparator();
        } else if (item[0] == '>') {
            QMenu* sub = menu->addMenu(QString::fromUtf8(item + 1));
            sub->setToolTipsVisible(true);
            fillMenu(sub, items, i, actions);
        } else if (QAction* action = findAction(actions, item)) {
            menu->addAction(action);
        }
    }
}

// Handles only separators and actions: a sub-menu mark would be looked up as a name and dropped.
QToolBar* makeToolBar(QMainWindow& window, const BarSpec& spec, const QList<QAction*>& actions)
{
    auto* bar = window.addToolBar(QString::fromUtf8(spec.caption));
    bar->setObjectName(QString::fromUtf8(spec.caption));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const char* item : spec.items) {
        if (item[0] == '-')
            bar->addSeparator();
        else if (QAction* action = findAction(actions, item))
            bar->addAction(action);
    }
    return bar;
}

} // namespace

TMainBars::TMainBars(QMainWindow& window, const QList<QAction*>& actions)
{
    QMenuBar* menuBar = window.menuBar();
    menuBar->setObjectName(QStringLiteral("菜单"));
    for (const BarSpec& spec : kMenus) {
        QMenu* menu = menuBar->addMenu(QString::fromUtf8(spec.caption));
        menu->setToolTipsVisible(true);
        int i = 0;
        fillMenu(menu, spec.items, i, actions);
        m_menus << menu;
    }
    m_toolBar = makeToolBar(window, kToolBar, actions);
    m_uploadBar = makeToolBar(window, kUploadBar, actions);
    m_uploadBar->hide();
    // The bars' own customising pop-up stays closed.
    for (QToolBar* bar : { m_toolBar, m_uploadBar }) {
        // The settings work together: the bar's toggle entry is hidden, the bar swallows right
        // clicks instead of passing them to the window, and the window, set to NoContextMenu
        // below, opens no pop-up of its own.
        bar->toggleViewAction()->setVisible(false);
        bar->setContextMenuPolicy(Qt::PreventContextMenu);
    }
    window.setContextMenuPolicy(Qt::NoContextMenu);
}
