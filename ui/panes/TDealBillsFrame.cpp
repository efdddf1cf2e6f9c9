/*
 * Lists the contract bills in a grid that works in two modes, switched by one popup action.
 * setEditMode is the single place that changes the mode: it sets the read-only state of the
 * columns and the texts together, so these always agree with m_editMode. A double click goes to
 * zgDealBillsDblClick, which hands the current record to the ledger in reading mode and does
 * nothing in editing mode.
 */
#include "ui/panes/TDealBillsFrame.h"

#include "controls/adapters/TndGridDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/kit/GuardedCall.h"
#include "controls/kit/small/TVokGradLabel.h"
#include "dataset/TndDataView.h"
#include "measure/contract/TContractModules.h"
#include "measure/contract/TDealBillsData.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TLedgerModules.h"
#include "project/tender/TProjectData.h"
#include "ui/panes/PaneSupport.h"

#include <QAction>
#include <QVBoxLayout>

namespace
{

// The fields setEditMode locks and unlocks. They must match the columns the constructor adds: one
// added there and not here would keep its read-only state in both modes.
const char* const kColumns[] = { "B_Code", "Name", "Units", "Price", "Quantity", "TotalPrice" };

// The texts of one mode as UTF-8. The title describes the mode itself, while caption and hint
// speak of the other one, to which the action leads.
struct ModeTexts {
    const char* title;
    const char* caption;
    const char* hint;
};
constexpr ModeTexts kReading { " 签约清单 -- 阅读模式（双击可添加选中清单至0号台账）", "切换至编辑模式",
    "编辑模式下可双击修改清单信息" };
constexpr ModeTexts kEditing { " 签约清单 -- 编辑模式（双击单元格修改清单信息）", "切换至阅读模式",
    "阅读模式下可双击添加清单至0号台账" };

} // namespace

// The popup is built on *m_grid, so m_grid has to stay declared before m_popup in the class:
// members are initialized in the order of their declaration.
TDealBillsFrame::TDealBillsFrame(TProjectData& tender, QWidget* parent)
    : QWidget(parent)
    , m_tender(tender)
    , m_title(MakePaneTitle(QString(), this))
    , m_grid(new TKXGrid(this))
    , m_adapter(new TndGridDBA(this))
    , m_actnChangeDealBillsMode(new QAction(this))
    , m_popup(new TPanePopup(*m_grid, this))
{
    setObjectName(QStringLiteral("TDealBillsFrame"));
    m_grid->setObjectName(QStringLiteral("zgDealBills"));
    SetupPaneGrid(*m_grid, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_title);
    layout->addWidget(m_grid, 1);

    // Set once for both modes; in reading mode the read-only columns are what holds edits back.
    m_adapter->SetOptions(
        TndGridDBAOption::aoAllowInsert | TndGridDBAOption::aoAllowEdit | TndGridDBAOption::aoAutoInsert);
    m_adapter->SetExtendRowCount(3);
    m_adapter->SetGrid(m_grid);
    AddPaneColumns(m_adapter->Columns(),
        {
            { "B_Code", "清单编号", 80 },
            { "Name", "名称", 150 },
            { "Units", "单位", 45, Qt::AlignHCenter },
            { "Price", "单价", 60, Qt::AlignRight },
            { "Quantity", "数量", 60, Qt::AlignRight },
            { "TotalPrice", "金额", 60, Qt::AlignRight },
        });
    if (TDealBillsModule* module = TDealBillsModule::Of(tender))
        m_adapter->SetDataView(&module->Data().ndvDealBills());

    m_actnChangeDealBillsMode->setObjectName(QStringLiteral("actnChangeDealBillsMode"));
    connect(m_actnChangeDealBillsMode, &QAction::triggered, this,
        [this] { runGuarded([this] { actnChangeDealBillsModeExecute(); }); });
    m_popup->addAction(m_actnChangeDealBillsMode);
    OnGridDoubleClick(*m_grid, [this] { zgDealBillsDblClick(); });
    // Comes last because it needs the columns, the title and the action to exist.
    setEditMode(false);
}

TDealBillsFrame::~TDealBillsFrame() = default;

void TDealBillsFrame::setEditMode(bool edit)
{
    m_editMode = edit;
    for (const char* field : kColumns)
        PaneColumnOf(m_adapter->Columns(), field).SetReadOnly(!edit);
    const ModeTexts& texts = edit ? kEditing : kReading;
    m_title->setText(QString::fromUtf8(texts.title));
    m_actnChangeDealBillsMode->setText(QString::fromUtf8(texts.caption));
    m_actnChangeDealBillsMode->setToolTip(QString::fromUtf8(texts.hint));
    m_actnChangeDealBillsMode->setStatusTip(QString::fromUtf8(texts.hint));
    // Repaints the grid after the columns have changed their state.
    m_grid->InvalidateGrid();
}

// The password is asked on the way into editing only. When it is not granted, the mode and its
// texts stay as they are.
void TDealBillsFrame::actnChangeDealBillsModeExecute()
{
    if (m_editMode)
        setEditMode(false);
    else if (m_tender.CheckUnlockPassword())
        setEditMode(true);
}

void TDealBillsFrame::zgDealBillsDblClick()
{
    if (m_editMode)
        return;
    TndDataView* view = m_adapter->DataView();
    const int index = m_grid->GetCurRow() - m_grid->FixedRowCount();
    TLedgerModules* ledger = TLedgerModules::Of(m_tender);
    // Rows without a record are passed over: with one fixed row and 5 records, rows 1 to 5 give
    // indexes 0 to 4, and the first extension row gives 5.
    if (!view || !ledger || index < 0 || index >= view->RecordCount())
        return;
    ledger->CompileData().AddGclFromRecord(*view->Records(index));
}
