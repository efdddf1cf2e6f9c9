/*
 * Lays out three grids, bills above their detail bills on the left and materials on the right, all
 * bound to views of the same bills data. The left grids get empty adapter options and read-only
 * columns; the materials grid can be edited, within limits that RefreshPhaseState sets from the
 * lock of the draft phase. The commands sit on two pop-up menus that renew their enabling just
 * before they show. The commands that add or apply materials test their condition again when they
 * run.
 */
#include "ui/pages/materials/TPriceMarginBillsFrame.h"

#include "controls/adapters/TndGridDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/kit/GuardedCall.h"
#include "controls/kit/actions/TKxDbaAction.h"
#include "controls/kit/small/TVokGradLabel.h"
#include "measure/materials/TDetailGLData.h"
#include "measure/materials/TMaterialModules.h"
#include "measure/materials/TPriceMarginBillsData.h"
#include "measure/materials/TProjectGLData.h"
#include "project/tender/TProjectData.h"
#include "ui/common/WaitCursor.h"
#include "ui/pages/materials/MaterialGridColumns.h"
#include "ui/pages/materials/TSelectDetailGLsForm.h"
#include "ui/panes/PaneSupport.h"

#include <QAction>
#include <QHBoxLayout>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

TKXGrid* makeGrid(const char* name, int fixedRows, QWidget* parent)
{
    auto* grid = new TKXGrid(parent);
    grid->setObjectName(QLatin1String(name));
    SetupPaneGrid(*grid, fixedRows);
    return grid;
}

// With an empty function the action is created disabled and stays unconnected. Otherwise the
// command runs through runGuarded, and the parent serves as the connection's context, so it is not
// called once the parent is gone.
QAction* makeAction(const char* name, const QString& caption, QObject* parent, std::function<void()> run)
{
    auto* action = new QAction(caption, parent);
    action->setObjectName(QLatin1String(name));
    if (run)
        QObject::connect(action, &QAction::triggered, parent, [run = std::move(run)] { runGuarded(run); });
    else
        action->setEnabled(false);
    return action;
}

const TndGridDBAOptions kMaterialsOpen
    = TndGridDBAOption::aoAllowEdit | TndGridDBAOption::aoAllowDelete | TndGridDBAOption::aoAutoInsert;
// Differs from the open set only in the missing delete right. Editing of the quantity is stopped
// separately, by the column's read-only flag in RefreshPhaseState.
const TndGridDBAOptions kMaterialsLocked = TndGridDBAOption::aoAllowEdit | TndGridDBAOption::aoAutoInsert;

} // namespace

TPriceMarginBillsFrame::TPriceMarginBillsFrame(TProjectData& tender, TMaterialModule& materials, QWidget* parent)
    : QWidget(parent)
    , m_tender(tender)
    , m_materials(materials)
    , m_zgGclBills(makeGrid("zgGclBills", 2, this))
    , m_zgDetailGclBills(makeGrid("zgDetailGclBills", 2, this))
    , m_zgDetailGL(makeGrid("zgDetailGL", 1, this))
    , m_gclAdapter(new TndGridDBA(this))
    , m_detailAdapter(new TndGridDBA(this))
{
    // Taking materials off the bill asks first, naming them; where one cannot
    // go (locked by a submitted period), the reason is said once and nothing
    // goes.
    auto* materialAdapter = new TPaneGridAdapter<TndGridDBA>(this);
    // The closure reads m_materialAdapter when a delete is asked for, not now, so it can be set
    // before that member gets its value a few lines below.
    materialAdapter->DeleteQuestion = [this] {
        TDetailGLData& data = m_materials.DetailGL();
        return AskDeleteViewRows(*m_zgDetailGL, *m_materialAdapter, QStringLiteral("该清单的调差工料"),
            TDetailGLData::Label, [&data](const TndDataRecord& row) { return data.DeleteRefusal(row); });
    };
    TellPeriodRefusesDeletes(*materialAdapter, m_tender, QStringLiteral("删除调差工料"), true);
    m_materialAdapter = materialAdapter;
    setObjectName(QStringLiteral("TPriceMarginBillsFrame"));
    m_gclAdapter->SetOptions({});
    m_gclAdapter->SetExtendRowCount(3);
    m_gclAdapter->SetGrid(m_zgGclBills);
    m_detailAdapter->SetOptions({});
    m_detailAdapter->SetExtendRowCount(3);
    m_detailAdapter->SetGrid(m_zgDetailGclBills);
    // Only a starting state: RefreshPhaseState at the end of the constructor sets the options
    // again to suit the lock.
    m_materialAdapter->SetOptions(kMaterialsOpen);
    m_materialAdapter->SetExtendRowCount(3);
    m_materialAdapter->SetGrid(m_zgDetailGL);
    createColumns();
    TPriceMarginBillsData& lists = materials.PriceMarginBills();
    m_gclAdapter->SetDataView(&lists.ndvGclBills());
    m_detailAdapter->SetDataView(&lists.ndvDetailGclBills());
    m_materialAdapter->SetDataView(&lists.ndvDetailGL());
    createActions();

    auto* detailPanel = new QWidget(this);
    auto* detailLayout = new QVBoxLayout(detailPanel);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(0);
    detailLayout->addWidget(MakePaneTitle(QStringLiteral(" 详细清单"), detailPanel));
    detailLayout->addWidget(m_zgDetailGclBills, 1);
    auto* left = new QSplitter(Qt::Vertical, this);
    left->setChildrenCollapsible(false);
    left->addWidget(m_zgGclBills);
    left->addWidget(detailPanel);
    // Spare height is shared 3 to 2 between the bills and their details. In the outer splitter
    // spare width goes to the left side, as the material panel has stretch 0.
    left->setStretchFactor(0, 3);
    left->setStretchFactor(1, 2);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    split->addWidget(left);
    split->addWidget(createMaterialPanel());
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);
    // Has to come last: it looks up the "Quantity" column and calls UpdateActions, which uses the
    // actions and the material adapter.
    RefreshPhaseState();
}

TPriceMarginBillsFrame::~TPriceMarginBillsFrame() = default;

void TPriceMarginBillsFrame::createColumns()
{
    // A one-part caption with a merge height of 2 fills both header rows. In a group the first
    // column carries the upper text and the span, here "3|1" for three columns, and the columns
    // after it have an empty upper part and "0|1".
    AddMaterialGridColumns(m_gclAdapter->Columns(),
        {
            { "B_Code", "清单编号", "1", 2, 0, kLeft, true },
            { "Name", "名称", "1", 2, 180, kLeft, true },
            { "Units", "单位", "1", 2, 45, kCentre, true },
            { "Price", "单价", "1", 2, 60, kRight, true },
            { "CurDealQuantity", "本期计量数量|合同", "3|1", 1, 65, kRight, true },
            { "CurQcQuantity", "|数量变更", "0|1", 1, 65, kRight, true },
            { "CurGatherQuantity", "|小计", "0|1", 1, 65, kRight, true },
        });
    // The groups take 3, 5 and 3 columns, followed by one single column, 12 in all. Adding a
    // column to a group means raising the span on the group's first entry too.
    AddMaterialGridColumns(m_detailAdapter->Columns(),
        {
            { "XmjCode", "所属项目节|编号", "3|1", 1, 80, kLeft, true },
            { "XmjName", "|名称", "0|1", 1, 0, kLeft, true },
            { "XmjUnits", "|单位", "0|1", 1, 45, kCentre, true },
            { "Peg", "部位信息|桩号", "5|1", 1, 80, kLeft, true },
            { "NameDanWei", "|单位工程", "0|1", 1, 80, kLeft, true },
            { "NameFenBu", "|分部工程", "0|1", 1, 80, kLeft, true },
            { "NameFenXiang", "|分项工程", "0|1", 1, 80, kLeft, true },
            { "NameUnit", "|计量单元", "0|1", 1, 80, kLeft, true },
            { "CurDealQuantity", "本期计量数量|合同", "3|1", 1, 60, kRight, true },
            { "CurQcQuantity", "|数量变更", "0|1", 1, 60, kRight, true },
            { "CurGatherQuantity", "|小计", "0|1", 1, 60, kRight, true },
            { "PM_TotalPrice", "本期价差", "1", 2, 60, kRight, true },
        });
    // This grid has one header row, so captions have one part and a merge height of 1. "Quantity"
    // is the only column open to editing, and RefreshPhaseState finds it by that name.
    AddMaterialGridColumns(m_materialAdapter->Columns(),
        {
            { "Code", "编号", "1", 1, 50, kCentre, true },
            { "Name", "名称", "1", 1, 120, kLeft, true },
            { "Units", "单位", "1", 1, 45, kCentre, true },
            { "Quantity", "数量", "1", 1, 60, kRight, false },
        });
}

// The tabs over the materials: "调差工料" pressed; "清单父项" shows nothing.
QWidget* TPriceMarginBillsFrame::createMaterialPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlDetailGL"));
    auto* tabs = new QHBoxLayout;
    tabs->setContentsMargins(2, 2, 2, 0);
    tabs->setSpacing(2);
    const QString captions[] = { QStringLiteral("  调差工料  "), QStringLiteral("清单父项") };
    for (int i = 0; i < 2; ++i) {
        auto* tab = new QToolButton(panel);
        tab->setText(captions[i]);
        tab->setCheckable(true);
        tab->setChecked(i == 0);
        // Only the first tab is enabled, so the second cannot be pressed.
        tab->setEnabled(i == 0);
        tabs->addWidget(tab);
    }
    tabs->addStretch(1);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(tabs);
    layout->addWidget(m_zgDetailGL, 1);
    // The four middle numbers repeat the column widths of the material table, 50 + 120 + 45 + 60 =
    // 275. With 25 and 24 added the panel is at least 324 wide, so a changed column width should
    // be carried over here.
    panel->setMinimumWidth(25 + 50 + 120 + 45 + 60 + 24);
    return panel;
}

void TPriceMarginBillsFrame::createActions()
{
    m_actnAddDetailGLs
        = makeAction("actnAddDetailGLs", QStringLiteral("新增调差工料"), this, [this] { actnAddDetailGLsExecute(); });
    m_actnApplyToSameBills = makeAction("actnApplyToSameBills", QStringLiteral("应用调差工料至相同清单"), this,
        [this] { actnApplyToSameBillsExecute(); });
    // Copying materials has no command behind it.
    m_actnCopyDetailGLs = makeAction("actnCopyDetailGLs", QStringLiteral("复制调差工料"), this, {});
    // Deletes go through the material adapter, the one that holds the delete question set in the
    // constructor.
    m_actnDelete = makeAction(
        "actnDelete", QStringLiteral("删除"), this, [this] { DeleteSelectedRows(m_materialAdapter, *m_zgDetailGL); });
    QAction* paste
        = makeAction("actnPaste", QStringLiteral("粘贴"), this, [this] { m_zgDetailGclBills->PasteAtSelection(); });

    m_materialPopup = new TPanePopup(*m_zgDetailGL, this);
    m_materialPopup->setObjectName(QStringLiteral("pmDetailGL"));
    m_materialPopup->addAction(m_actnAddDetailGLs);
    m_materialPopup->addAction(m_actnDelete);
    // Enabling is worked out here because the current bill may have changed since the last
    // RefreshPhaseState.
    m_materialPopup->OnPopup = [this] { UpdateActions(); };
    m_detailPopup = new TPanePopup(*m_zgDetailGclBills, this);
    m_detailPopup->setObjectName(QStringLiteral("pmDetailGclBills"));
    m_detailPopup->addAction(m_actnApplyToSameBills);
    m_detailPopup->addSeparator();
    m_detailPopup->addAction(m_actnCopyDetailGLs);
    m_detailPopup->addAction(paste);
    m_detailPopup->OnPopup = [this] { UpdateActions(); };
}

// Needs both an unlocked draft phase and a current bill. A negative ID means no bill, while 0
// counts as one.
bool TPriceMarginBillsFrame::canChangeMaterials() const
{
    return !m_tender.IsDraftPhaseLocked() && m_materials.PriceMarginBills().CurrentBillsID() >= 0;
}

void TPriceMarginBillsFrame::UpdateActions()
{
    const bool open = canChangeMaterials();
    m_actnAddDetailGLs->setEnabled(open);
    m_actnApplyToSameBills->setEnabled(open);
    // Deleting follows the adapter's own answer instead of the condition used for the other two
    // commands.
    m_actnDelete->setEnabled(m_materialAdapter->CanDelete());
}

void TPriceMarginBillsFrame::RefreshPhaseState()
{
    const bool locked = m_tender.IsDraftPhaseLocked();
    PaneColumnOf(m_materialAdapter->Columns(), "Quantity").SetReadOnly(locked);
    // The options are set before UpdateActions is called, since that asks the adapter whether it
    // can delete.
    m_materialAdapter->SetOptions(locked ? kMaterialsLocked : kMaterialsOpen);
    m_zgDetailGL->InvalidateGrid();
    UpdateActions();
}

void TPriceMarginBillsFrame::actnAddDetailGLsExecute()
{
    // The enabled state is only as fresh as the last UpdateActions, so the condition is tested
    // again before the picker opens.
    if (!canChangeMaterials())
        return;
    std::vector<TProjectGLRecord*> picked;
    // A false result ends the command before the bill's materials are touched.
    if (!PickDetailGLs(m_materials.ProjectGL(), picked))
        return;
    // This single call receives the picked records; whatever becomes of them, duplicates included,
    // is decided in the bills data.
    m_materials.PriceMarginBills().CheckDuplicateMaterials(picked);
}

void TPriceMarginBillsFrame::actnApplyToSameBillsExecute()
{
    if (!canChangeMaterials())
        return;
    // Declared as a local so that it lasts until the function returns, also when the call below
    // throws.
    WaitCursor wait;
    m_materials.PriceMarginBills().ApplyToSameBills();
}
