/*
 * Builds the result dialog of a sub-contract gather and exports what it shows. The constructor
 * makes two pages of paired grids, a tab bar that switches between them, and the export actions
 * with their pop-up menus. The grids have no view until SetGatherData attaches the adapters to the
 * views of a result object, whose pointer the tree colouring and the export handlers then share.
 * Each export checks for data first, asks for a target file next and writes last, under a wait
 * cursor. The destructor detaches the adapters and the colour callback again.
 */
#include "ui/subgather/TstgResultForm.h"

#include "controls/adapters/TndGridDBA.h"
#include "controls/adapters/TndGridTreeDBA.h"
#include "controls/grid/TKXGrid.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataView.h"
#include "dataset/TndIDTree.h"
#include "gather/subcontract/StgFields.h"
#include "gather/subcontract/TstgExcelExport.h"
#include "gather/subcontract/TstgGatherData.h"
#include "gather/subcontract/TstgSubGatherFileHelper.h"
#include "platform/UserInteraction.h"
#include "project/util/FilePickers.h"
#include "ui/common/BillsTreeGrid.h"
#include "ui/common/BusyGuard.h"
#include "ui/common/WaitCursor.h"
#include "ui/panes/PaneSupport.h"
#include "ui/subgather/StgResultGrids.h"

#include <QAction>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace
{

// Alignments for the column tables below, all centred vertically: names and codes go left, units,
// positions and counts to the centre, quantities and prices right.
constexpr Qt::Alignment L = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment C = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment R = Qt::AlignRight | Qt::AlignVCenter;

} // namespace

TstgResultForm::TstgResultForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TstgResultForm"));
    setWindowTitle(QStringLiteral("分包汇总"));
    setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint);
    resize(1100, 620);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("jtsGatherData"));
    m_tabs->addTab(QStringLiteral("汇总结果"));
    m_tabs->addTab(QStringLiteral("错误列表"));
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("jpsResult"));
    m_pages->addWidget(createGatherPage());
    m_pages->addWidget(createErrorPage());
    // The tab index is used directly as the page index, so tabs and pages have to be added in the
    // same order: 0 is the gather result, 1 the error list.
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_tabs);
    layout->addWidget(m_pages, 1);
    // Has to come after both pages are built, because the pop-up menus are attached to
    // m_gatherTree and m_errorInfo by reference.
    createActions();
}

// The body runs before the base class deletes the child widgets, so the grids can still be reached
// here. Each adapter lets go of its view first and of its grid second.
TstgResultForm::~TstgResultForm()
{
    for (TndGridDBA* adapter : { m_billsDetailAdapter, m_errorInfoAdapter, m_errorDetailAdapter }) {
        adapter->SetDataView(nullptr);
        adapter->SetGrid(nullptr);
    }
    m_gatherTreeAdapter->SetDataView(nullptr);
    m_gatherTreeAdapter->SetGrid(nullptr);
    // The callback captures this dialog; clearing it keeps the grid from calling into a dialog
    // that is already being torn down.
    m_gatherTree->OnCellGetColor = nullptr;
}

// Builds the first page: the gather tree on the left, the contributions of its current row on the
// right. The tree adapter is configured before it is given its grid, and the columns are added
// after that.
QWidget* TstgResultForm::createGatherPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("jpsResultBillsDetail"));
    m_gatherTree = MakeResultGrid(page, "zgGatherTree", 1);
    m_gatherTree->SetOptions(m_gatherTree->Options() | TGridOption::goShowTreeLine);
    m_gatherTreeAdapter = MakeBillsTreeAdapter(this, QStringLiteral("saGatherTree"));
    m_gatherTreeAdapter->SetTreeCellCol(1);
    m_gatherTreeAdapter->SetExtendRowCount(0);
    m_gatherTreeAdapter->SetOptions({});
    m_gatherTreeAdapter->SetGrid(m_gatherTree);
    AddPaneColumns(m_gatherTreeAdapter->Columns(),
        { { "Code", "项目节编号", 180, L, true }, { "B_Code", "清单编号", 80, L, true },
            { "Name", "名称", 240, L, true }, { "Units", "单位", 50, C, true }, { "ID", "ID", 40, L, true },
            { "ParentID", "ParentID", 40, L, true }, { "NextSiblingID", "NextSiblingID", 40, L, true },
            { "DealQuantity", "合同计量", 90, R, true }, { "QcQuantity", "数量变更计量", 90, R, true } });
    // The three tree link fields stay in the column set but are not shown. They are looked up by
    // field name, so this has to follow AddPaneColumns.
    for (const char* hidden : { "ID", "ParentID", "NextSiblingID" })
        PaneColumnOf(m_gatherTreeAdapter->Columns(), hidden).SetVisible(false);
    // The colour passes through a local unsigned because gatherTreeCellColor takes an unsigned
    // reference; a cell it leaves alone gets its own colour back.
    m_gatherTree->OnCellGetColor = [this](TKxGridModel*, const QPoint& coord, TColor& color) {
        unsigned value = color;
        gatherTreeCellColor(coord, value);
        color = value;
    };
    m_billsDetail = MakeResultGrid(page, "zgBillsDetail", 1);
    m_billsDetailAdapter = MakeResultAdapter(this, m_billsDetail,
        { { "TenderName", "标段", 120, L, true }, { "SerialNo", "位置", 50, C, true },
            { "DealQuantity", "合同计量", 85, R, true }, { "QcQuantity", "数量变更计量", 85, R, true } });
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SplitResultGrids(page, m_gatherTree, m_billsDetail, 760, 400));
    return page;
}

// Builds the second page: the sub tenders with their error counts on the left, the error rows on
// the right.
QWidget* TstgResultForm::createErrorPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("jpsResultErrorDetail"));
    m_errorInfo = MakeResultGrid(page, "zgErrorInfo", 1);
    m_errorInfoAdapter = MakeResultAdapter(
        this, m_errorInfo, { { "Name", "名称", 300, L, true }, { "ErrorCount", "未正确汇总", 80, C, true } });
    m_errorDetail = MakeResultGrid(page, "zgErrorDetail", 2);
    // Columns with a split caption come in neighbouring pairs. The first carries the group caption
    // and "2|1", the second starts its caption with the bar and carries "0|1", as in "出错源|编号"
    // followed by "|位置". Keep both halves together and in this order when columns are added or
    // moved.
    m_errorDetailAdapter = MakeResultAdapter(this, m_errorDetail,
        { { "RelaCode", "出错源|编号", 100, L, true, "2|1" }, { "RelaSerialNo", "|位置", 50, C, true, "0|1" },
            { "DetailCode", "可计量清单|编号", 100, L, true, "2|1" }, { "DetailSerialNo", "|位置", 50, C, true, "0|1" },
            { "ErrorType", "错误类型", 200, L, true }, { "DealQuantity", "未汇总合同计量|数量", 70, R, true, "2|1" },
            { "DealTotalPrice", "|金额", 90, R, true, "0|1" } });
    // This is the one column here without a split caption, so its title covers both caption rows.
    PaneColumnOf(m_errorDetailAdapter->Columns(), "ErrorType").Title().SetCaptionAcrossRows(2);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SplitResultGrids(page, m_errorInfo, m_errorDetail, 410, 690));
    return page;
}

void TstgResultForm::createActions()
{
    // Makes an action owned by the dialog and routes its trigger through RunCommand, so all four
    // commands run inside the same wrapper. The inner lambdas copy the handler pointer because
    // make has long returned when the action fires.
    const auto make = [this](const char* name, const char* caption, void (TstgResultForm::*handler)()) {
        auto* action = new QAction(QString::fromUtf8(caption), this);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this,
            [this, handler] { RunCommand(this, [this, handler] { (this->*handler)(); }); });
        return action;
    };
    m_exportAllError = make("actnExportAllError", "导出全部错误信息", &TstgResultForm::actnExportAllErrorExecute);
    m_exportTenderError
        = make("actnExportTenderError", "导出单标段错误信息", &TstgResultForm::actnExportTenderErrorExecute);
    m_exportResultExcel
        = make("actnExportStgResultExcel", "导出分包汇总Excel格式", &TstgResultForm::actnExportStgResultExcelExecute);
    m_exportResult = make("actnExportStgResult", "导出分包汇总软件格式", &TstgResultForm::actnExportStgResultExecute);
    // Menus are made for the two left-hand grids. The gather exports belong to the tree, the error
    // exports to the sub tender list, whose current row decides which tender is exported alone.
    auto* gatherMenu = new TPanePopup(*m_gatherTree, this);
    gatherMenu->setObjectName(QStringLiteral("dxpmGatherTree"));
    gatherMenu->addAction(m_exportResult);
    gatherMenu->addAction(m_exportResultExcel);
    auto* errorMenu = new TPanePopup(*m_errorInfo, this);
    errorMenu->setObjectName(QStringLiteral("dxpmError"));
    errorMenu->addAction(m_exportTenderError);
    errorMenu->addAction(m_exportAllError);
}

// Passing nullptr detaches all four views and makes the exports refuse. The views belong to the
// data object, so it has to outlive the binding.
void TstgResultForm::SetGatherData(TstgGatherData* data)
{
    m_data = data;
    m_gatherTreeAdapter->SetAutoExpand(true);
    m_gatherTreeAdapter->SetDataView(data ? &data->ndvGatherTree() : nullptr);
    m_billsDetailAdapter->SetDataView(data ? &data->ndvBillsDetail() : nullptr);
    m_errorInfoAdapter->SetDataView(data ? &data->ndvSubTenders() : nullptr);
    m_errorDetailAdapter->SetDataView(data ? &data->ndvErrorDetail() : nullptr);
}

// Runs on every show, so a reopened dialog is scrolled back as well. Row numbers include the fixed
// header rows, which makes FixedRowCount the first data row.
void TstgResultForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The grids were filled while they had no height: they start at the top.
    for (TKXGrid* grid : { m_gatherTree, m_billsDetail, m_errorInfo, m_errorDetail })
        grid->SetTopRow(grid->FixedRowCount());
}

// Changes the colour only for rows flagged IsSubTender and leaves it untouched otherwise,
// including in fixed columns and while no data is bound.
void TstgResultForm::gatherTreeCellColor(const QPoint& coord, unsigned& color) const
{
    const TndIDTree* tree = m_gatherTreeAdapter->IDTree();
    if (!m_data || !tree || coord.x() < m_gatherTree->FixedColCount())
        return;
    // Grid rows count the header, tree items do not: with one fixed row, grid row 5 is item 4.
    const TndIDTreeNode* node = tree->GetItem(coord.y() - m_gatherTree->FixedRowCount());
    if (node && stg::boolOf(node->GetRecord(), "IsSubTender"))
        color = kSubTenderColor;
}

// Reports missing data itself and returns nullptr, so the callers just test the pointer and show
// no second message.
TstgErrorExcelExport* TstgResultForm::errorExporter()
{
    if (!m_data) {
        ShowError(QStringLiteral("当前无汇总数据，无法导出"));
        return nullptr;
    }
    if (!m_errorExporter)
        m_errorExporter = std::make_unique<TstgErrorExcelExport>(*m_data);
    return m_errorExporter.get();
}

void TstgResultForm::actnExportAllErrorExecute()
{
    TstgErrorExcelExport* exporter = errorExporter();
    QString target;
    // The exporter is tested before the picker is called, so without data no file is asked for. A
    // cancelled picker ends the command silently.
    if (!exporter || !SelectSaveExcelFile(target))
        return;
    // Created after the picker has closed, so the wait cursor covers only the writing; it lasts
    // until the end of the scope.
    WaitCursor wait;
    exporter->ExportAllErrors(target);
}

void TstgResultForm::actnExportTenderErrorExecute()
{
    TstgErrorExcelExport* exporter = errorExporter();
    // The view's current record is the sub tender selected in the error list. With data but no
    // current record the command ends without a message.
    const TndDataRecord* tender = m_data ? m_data->ndvSubTenders().Current() : nullptr;
    QString target;
    if (!exporter || !tender || !SelectSaveExcelFile(target))
        return;
    WaitCursor wait;
    exporter->ExportTenderErrors(stg::intOf(tender, "ID"), stg::textOf(tender, "Name"), target);
}

void TstgResultForm::actnExportStgResultExcelExecute()
{
    if (!m_data) {
        ShowError(QStringLiteral("当前无汇总数据，无法导出"));
        return;
    }
    QString target;
    if (!SelectSaveExcelFile(target))
        return;
    WaitCursor wait;
    // A temporary exporter is enough here, as nothing of it is needed after the workbook is
    // written.
    TstgGatherExcelExport(*m_data).ExportGather(target);
}

void TstgResultForm::actnExportStgResultExecute()
{
    if (!m_data) {
        ShowError(QStringLiteral("当前无汇总数据，无法导出"));
        return;
    }
    QString target;
    // The target is preset to the software's own ".sgf" type, not a workbook; cancelling leaves
    // everything as it was.
    if (!SelectSaveFile(target, QStringLiteral(".sgf")))
        return;
    WaitCursor wait;
    TstgSubGatherFileHelper::ExportGatherData(*m_data, target);
}
