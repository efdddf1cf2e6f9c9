/*
 * Builds a modal dialog that shows a bills view in a grid. The constructor creates the grid, gives
 * an adapter one column for each entry of a table, then ties the adapter to the grid and to the
 * view held by the caller's data. Edits pass through the adapter, so the dialog has no OK step and
 * no copy to write back.
 */
#include "ui/ledger/TDealBillsForm.h"

#include "controls/adapters/TndGridDBA.h"
#include "controls/grid/TKXGrid.h"
#include "measure/contract/TDealBillsData.h"
#include "ui/common/WindowHelpers.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace
{

struct ColumnSpec {
    const char* field;
    const char* caption;
    int width;
    Qt::Alignment align;
};

// Entries stand in display order, left to right. The widths add up to 455, and with the fixed
// column of 25 the grid needs 480, which fits the 578 the window leaves between its margins.
const ColumnSpec kColumns[] = {
    { "B_Code", "清单编号", 80, Qt::AlignLeft | Qt::AlignVCenter },
    { "Name", "名称", 150, Qt::AlignLeft | Qt::AlignVCenter },
    { "Units", "单位", 45, Qt::AlignHCenter | Qt::AlignVCenter },
    { "Price", "单价", 60, Qt::AlignRight | Qt::AlignVCenter },
    { "Quantity", "数量", 60, Qt::AlignRight | Qt::AlignVCenter },
    { "TotalPrice", "金额", 60, Qt::AlignRight | Qt::AlignVCenter },
};

} // namespace

TDealBillsForm::TDealBillsForm(TDealBillsData& data, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TDealBillsForm"));
    setWindowTitle(QStringLiteral("修改签约清单"));
    resize(586, 563);
    auto* title = new QLabel(QStringLiteral("签约清单"), this);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    m_grid = new TKXGrid(this);
    m_grid->setObjectName(QStringLiteral("zgDealBills"));
    m_grid->SetFixedRowCount(1);
    m_grid->SetFixedColCount(1);
    m_grid->SetOptions(TGridOption::goRangeSelect | TGridOption::goRowSizing | TGridOption::goColSizing
        | TGridOption::goCellNotMaintainData | TGridOption::goFixedColShowNo);
    m_grid->SetDefaultFixedColWidth(25);

    m_adapter = new TndGridDBA(this);
    m_adapter->setObjectName(QStringLiteral("saDealBills"));
    m_adapter->SetOptions(TndGridDBAOptions(TndGridDBAOption::aoAllowInsert) | TndGridDBAOption::aoAllowEdit
        | TndGridDBAOption::aoAutoInsert);
    m_adapter->SetExtendRowCount(3);
    for (const ColumnSpec& spec : kColumns) {
        TndGridColumn* column = m_adapter->Columns().Add();
        column->SetFieldName(QLatin1String(spec.field));
        column->Title().SetCaption(QString::fromUtf8(spec.caption));
        column->SetWidth(spec.width);
        column->SetAlignment(spec.align);
    }
    m_adapter->SetGrid(m_grid);
    // The view belongs to data, which must therefore outlive the form.
    m_adapter->SetDataView(&data.ndvDealBills());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(title);
    layout->addWidget(line);
    layout->addWidget(m_grid, 1);
}

TDealBillsForm::~TDealBillsForm()
{
    // Cuts both links while grid and adapter still exist; as children of the form they are deleted
    // later, in the base class destructor.
    m_adapter->SetDataView(nullptr);
    m_adapter->SetGrid(nullptr);
}

void ShowDealBillsForm(TDealBillsData& data)
{
    TDealBillsForm form(data, GetDialogOwner());
    form.exec();
}
