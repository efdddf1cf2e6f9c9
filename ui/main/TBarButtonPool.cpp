/*
 * Creates a fixed set of named actions and hands them out by name. The constructor turns a table
 * into actions, which a hash finds by name and a list keeps in table order, then puts seven of
 * them into a sub-menu and wraps a spin box in a widget action. The sub-menu shares the pool's own
 * action objects, so a change to a button shows there too. The names are the lookup keys, so the
 * table and the sub-menu list must agree on them.
 */
#include "ui/main/TBarButtonPool.h"

#include <QAction>
#include <QMenu>
#include <QSpinBox>
#include <QWidgetAction>

namespace
{

// The name must be unique: a second entry with the same name would replace the first in the hash,
// while Names() would list it twice.
struct PoolButton {
    const char* name;
    const char* caption;
};

// The buttons and their design captions.
constexpr PoolButton kButtons[] = {
    { "dxbtnNewProject", "新建文件夹" },
    { "dxbtnNewSubProject", "新建子文件夹" },
    { "dxbtnNewTender", "新建标段" },
    { "dxbtnOpenProject", "打开项目" },
    { "dxbtnDeleteProject", "删除项目" },
    { "dxbtnRename", "重命名" },
    { "dxbtnReceiveProject", "接收报审\\批复文件" },
    { "dxbtnOpenBackupFolder", "查看备份数据" },
    { "dxbtnCalculateLedger", "台账计算" },
    { "dxbtnCalculateAll", "全部计算" },
    { "dxbtnCalculatePhasePay", "计算本期合同支付" },
    { "dxbtnCopyBillsBlock", "复制整块" },
    { "dxbtnFinalAudit", "设为终审" },
    { "dxbtnSubmitProject", "上报计量文件" },
    { "dxbtnReplyProject", "批复终审文件" },
    { "dxbtnAcceptProject", "接收批复文件" },
    { "dxbtnFirstLevel", "第一层" },
    { "dxbtnSecondLevel", "第二层" },
    { "dxbtnThirdLevel", "第三层" },
    { "dxbtnFourthLevel", "第四层" },
    { "dxbtnFifthLevel", "第五层" },
    { "dxbtnAllLevel", "最底层" },
    { "dxbtnAllXmj", "只显示项目节" },
    { "dxbtnCurPhase", "只显示本期" },
    { "dxbtnAllPeg", "只显示桩号(项目节)" },
    { "dxbtnExportGridToExcel", "导出表格数据" },
    { "dxbtnRefresh", "刷新" },
    { "dxbtnBatchAddChild", "批量插入子项" },
    { "dxbtnBatchAddNext", "批量插入后项" },
    { "dxbtnReorderChildrenCode", "顺序重排子项编号" },
    { "dxbtnBatchReplaceBillsInfo", "批量替换清单信息" },
    { "dxbtnBatchWritePos_Reason", "一键填名称至原因" },
    { "dxbtnCheckAndClear", "检查清理" },
    { "dxbtnModifyDealBills", "修改签约清单" },
    { "dxbtnLocateBills", "定位至台账" },
    { "dxbtnLocateMeasureBills", "定位至计量台账" },
    { "dxbtnLocateCompileBills", "定位至台账分解" },
    { "dxbtnLocateZJJL", "定位至中间计量" },
    { "dxbtnSetBookmark", "设置/取消书签" },
    { "dxbtnLocateBookmark", "定位" },
    { "dxbtnImportGclBillsToXmj", "导入工程量清单至项目节" },
    { "dxbtnImportPlaneFxBillsToXmj", "导入台账(平面结构)至项目节" },
    { "dxbtnChangeDealBillsMode", "切换至XX模式" },
    { "dxbtnSetDealPayPlan", "设置计提期限" },
    { "dxbtnAddDetailGLs", "新增调差工料" },
    { "dxbtnCopyDetailGls", "复制调差工料" },
    { "dxbtnApplyToSameBills", "应用调差工料至相同清单" },
    { "dxbtnCalculatePriceMargin", "价差计算" },
    { "dxbtnFxZJJL", "0号台账格式" },
    { "dxbtnGclZJJL", "总量控制格式" },
    { "dxbtnGclGatherZJJL", "计量汇总格式" },
    { "dxbtnInsertCol", "新增一列" },
    { "dxbtnHidden", "隐藏" },
    { "dxbtnCancelHidden", "取消隐藏" },
    { "dxbtnCanCalc", "停用/启用" },
    { "dxbtnWithoutCalcCurPay", "不参与本期应付计算" },
    { "dxbtnInsertRow", "新增" },
    { "dxbtnDeleteRow", "删除" },
    { "dxbtnExportTenderError", "导出单标段错误信息" },
    { "dxbtnExportAllError", "导出全部错误信息" },
    { "dxbtnExportStgResult", "导出分包汇总结果" },
    { "dxbtnExportStgResultExcel", "导出分包汇总结果" },
    { "dxbtnExportStdJson", "导出标准清单json数据" },
};

// The buttons of the sub-menu "显示至...".
constexpr const char* kExpandItems[] = { "dxbtnFirstLevel", "dxbtnSecondLevel", "dxbtnThirdLevel", "dxbtnFourthLevel",
    "dxbtnFifthLevel", "dxbtnAllLevel", "dxbtnAllXmj" };

} // namespace

TBarButtonPool::TBarButtonPool(QObject* parent)
    : QObject(parent)
    , m_expandMenu(new QMenu)
    , m_expandTo(new QAction(QStringLiteral("显示至..."), this))
    , m_batchInsertSpin(new QSpinBox)
{
    for (const PoolButton& button : kButtons) {
        const QString name = QString::fromLatin1(button.name);
        auto* action = new QAction(QString::fromUtf8(button.caption), this);
        action->setObjectName(name);
        m_buttons.insert(name, action);
        m_order << name;
    }
    // This name must stay in kButtons, as Button() gives null for a name it lacks.
    Button(QStringLiteral("dxbtnModifyDealBills"))->setToolTip(QStringLiteral("须先解锁方可修改"));

    m_expandTo->setObjectName(QStringLiteral("dxsiExpandTo"));
    // The loop over kButtons must have run by now, because Button() finds only what is already in
    // the hash.
    for (const char* name : kExpandItems)
        m_expandMenu->addAction(Button(QString::fromLatin1(name)));
    m_expandTo->setMenu(m_expandMenu);

    m_batchInsertSpin->setRange(2, 200);
    m_batchInsertSpin->setValue(2);
    m_batchInsertSpin->setToolTip(QStringLiteral("批量插入"));
    auto* batch = new QWidgetAction(this);
    batch->setObjectName(QStringLiteral("dxseBatchInsert"));
    batch->setText(QStringLiteral("批量插入"));
    // The widget action takes ownership of the spin box, which was made without a parent, and
    // deletes it with itself.
    batch->setDefaultWidget(m_batchInsertSpin);
    m_batchInsert = batch;
}

TBarButtonPool::~TBarButtonPool()
{
    // The menu has no parent and setMenu() does not take it over, so the pool deletes it. The
    // actions in it are the pool's children and go afterwards, in the QObject destructor.
    delete m_expandMenu;
}

// Null for an unknown name; the match is exact, including case.
QAction* TBarButtonPool::Button(const QString& name) const
{
    return m_buttons.value(name, nullptr);
}

// Table order, which the hash could not give.
QStringList TBarButtonPool::Names() const
{
    return m_order;
}
