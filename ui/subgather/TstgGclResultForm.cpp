/*
 * Shows the gathered bills on the left and a second grid of tender sections on the right, each
 * filled by its own adapter from a view of the same data object. The window only borrows that
 * data, which arrives through SetGatherData after construction. The popup menu on the left grid
 * starts the two exports, one from the grid and one from the data itself.
 */
#include "ui/subgather/TstgGclResultForm.h"

#include "controls/adapters/TndGridDBA.h"
#include "controls/grid/TKXGrid.h"
#include "gather/subcontract/TstgGclGatherData.h"
#include "gather/subcontract/TstgGclSubGatherFileHelper.h"
#include "project/util/FilePickers.h"
#include "ui/common/BusyGuard.h"
#include "ui/common/ExcelCommands.h"
#include "ui/common/WaitCursor.h"
#include "ui/panes/PaneSupport.h"
#include "ui/subgather/StgResultGrids.h"

#include <QAction>
#include <QSplitter>
#include <QTabBar>
#include <QVBoxLayout>

namespace
{

constexpr Qt::Alignment L = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment C = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment R = Qt::AlignRight | Qt::AlignVCenter;

} // namespace

TstgGclResultForm::TstgGclResultForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TstgGclResultForm"));
    setWindowTitle(QStringLiteral("分包汇总"));
    setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint);
    resize(1000, 560);
    // This is a bare tab bar, not a tab widget: it holds no pages, so the page is placed below it
    // by the window's layout.
    auto* tabs = new QTabBar(this);
    tabs->setObjectName(QStringLiteral("jtsGatherData"));
    tabs->addTab(QStringLiteral("汇总结果"));

    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("jpsResultBillsDetail"));
    m_gatherGcl = MakeResultGrid(page, "zgGatherGcl", 1);
    // The adapters belong to the window while the grids belong to the page, which is why the
    // destructor has to separate them.
    m_gatherGclAdapter = MakeResultAdapter(this, m_gatherGcl,
        { { "B_Code", "清单编号", 120, L, true }, { "Name", "名称", 250, L, true }, { "Units", "单位", 60, C, true },
            { "Price", "单价", 80, R, true }, { "DealQuantity", "合同计量", 90, R, true },
            { "QcQuantity", "数量变更计量", 90, R, true } });
    m_billsDetail = MakeResultGrid(page, "zgBillsDetail", 1);
    m_billsDetailAdapter = MakeResultAdapter(this, m_billsDetail,
        { { "TenderName", "标段", 120, L, true }, { "SerialNo", "位置", 50, C, true },
            { "DealQuantity", "合同计量", 85, R, true }, { "QcQuantity", "数量变更计量", 85, R, true } });
    // The starting widths add up to 1000, the width given to the window above.
    QSplitter* splitter = SplitResultGrids(page, m_gatherGcl, m_billsDetail, 680, 320);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(splitter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(tabs);
    layout->addWidget(page, 1);

    m_exportResultExcel = new QAction(QStringLiteral("导出分包汇总Excel格式"), this);
    m_exportResultExcel->setObjectName(QStringLiteral("actnExportStgResultExcel"));
    // The actions hang on the window and run through RunCommand; the menu below merely lists them.
    connect(m_exportResultExcel, &QAction::triggered, this,
        [this] { RunCommand(this, [this] { actnExportStgResultExcelExecute(); }); });
    m_exportResult = new QAction(QStringLiteral("导出分包汇总软件格式"), this);
    m_exportResult->setObjectName(QStringLiteral("actnExportStgResult"));
    connect(m_exportResult, &QAction::triggered, this,
        [this] { RunCommand(this, [this] { actnExportStgResultExecute(); }); });
    auto* menu = new TPanePopup(*m_gatherGcl, this);
    menu->setObjectName(QStringLiteral("dxpmGatherTree"));
    menu->addAction(m_exportResult);
    menu->addAction(m_exportResultExcel);
}

// The child objects are deleted after this body, and the page with its grids was created before
// the adapters. Detaching first keeps an adapter from holding a deleted grid or a view of the
// data.
TstgGclResultForm::~TstgGclResultForm()
{
    for (TndGridDBA* adapter : { m_gatherGclAdapter, m_billsDetailAdapter }) {
        adapter->SetDataView(nullptr);
        adapter->SetGrid(nullptr);
    }
}

// The data must stay alive until the window is destroyed or another object is set. Null detaches
// both views and makes the export of the data do nothing.
void TstgGclResultForm::SetGatherData(TstgGclGatherData* data)
{
    m_data = data;
    m_gatherGclAdapter->SetDataView(data ? &data->ndvGatherGcl() : nullptr);
    m_billsDetailAdapter->SetDataView(data ? &data->ndvBillsDetail() : nullptr);
}

// Exports the left grid alone, with the columns of its adapter; the detail grid is not written.
void TstgGclResultForm::actnExportStgResultExcelExecute()
{
    ExportGridToExcel(*m_gatherGcl, *m_gatherGclAdapter);
}

// Writes from the gather data, not from what the grid shows. Without data, or when no file is
// chosen, nothing is written.
void TstgGclResultForm::actnExportStgResultExecute()
{
    if (!m_data)
        return;
    QString target;
    if (!SelectSaveFile(target, QStringLiteral(".sgfg")))
        return;
    // Set after the file has been chosen, so the hourglass does not cover the dialog; it lasts
    // until the method returns.
    WaitCursor wait;
    TstgGclSubGatherFileHelper::ExportGatherData(*m_data, target);
}
