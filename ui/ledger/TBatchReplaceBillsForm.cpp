/*
 * Shows one bill twice, as a locked original row and as an editable replacement, and passes both
 * rows to ApplyBatchReplace after OK. Both grids have the same layout, so rowOf can read either
 * one into a TBillsIdentity. The edited price is checked and rounded as it is entered, and OK asks
 * only for a code. Replacing is a separate step after the dialog has closed, made while the form
 * still holds the grids.
 */
#include "ui/ledger/TBatchReplaceBillsForm.h"

#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TCellInfos.h"
#include "controls/grid/model/TkxCell.h"
#include "dataset/TndValue.h"
#include "measure/ledger/TBillsCompileData.h"
#include "platform/UserInteraction.h"
#include "project/records/TBillsRecord.h"
#include "project/util/RoundUtils.h"
#include "ui/common/WindowHelpers.h"

#include <QLabel>
#include <QPushButton>

namespace
{

// A missing field and a null one both show as an empty cell.
QString textOf(const TndValue* value)
{
    return value && !value->IsNull() ? value->AsString() : QString();
}

} // namespace

TBatchReplaceBillsForm::TBatchReplaceBillsForm(TBillsCompileData& compile, const TBillsRecord& record, QWidget* parent)
    : QDialog(parent)
    , m_compile(compile)
{
    setWindowTitle(QStringLiteral("批量替换清单数据"));
    setFixedSize(375, 218);
    m_orgBills = makeGrid(QStringLiteral("原清单"), 6);
    m_bills = makeGrid(QStringLiteral("替换为"), 90);
    const double price = record.Price() && !record.Price()->IsNull() ? record.Price()->AsFloat() : 0;
    // The replacement starts as a copy of the original, so only what should differ has to be
    // typed.
    for (TKXGrid* grid : { m_orgBills, m_bills }) {
        grid->GetCell(1, 1)->SetText(textOf(record.B_Code()));
        grid->GetCell(2, 1)->SetText(textOf(record.Name()));
        grid->GetCell(3, 1)->SetText(textOf(record.Units()));
        grid->GetCell(4, 1)->SetText(FloatToText(price));
    }
    // The original row identifies the records to be replaced, so it must stay as it was read.
    m_orgBills->OnCellCanEdit = [](TKxGridModel*, const QPoint&, bool& allow) { allow = false; };
    // Set after the first texts are in, so the starting price is shown unrounded and alike in both
    // grids.
    m_bills->OnCellTextChanged = [this](TKxGridModel*, int col, int row) { billsCellChanged(col, row); };

    auto* ok = new QPushButton(QStringLiteral("确  定"), this);
    ok->setGeometry(200, 182, 75, 25);
    auto* cancel = new QPushButton(QStringLiteral("取  消"), this);
    cancel->setGeometry(290, 182, 75, 25);
    connect(ok, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TBatchReplaceBillsForm::~TBatchReplaceBillsForm() = default;

// The grid sits 20 pixels below its caption's top and is 52 high: top 6 gives 26 to 78, top 90
// gives 110 to 162, clear of the buttons at 182.
TKXGrid* TBatchReplaceBillsForm::makeGrid(const QString& caption, int top)
{
    auto* label = new QLabel(caption, this);
    label->setGeometry(8, top, 100, 18);
    auto* grid = new TKXGrid(this);
    grid->setGeometry(8, top + 20, 359, 52);
    grid->SetFixedColCount(1);
    grid->SetFixedRowCount(1);
    grid->SetColCount(5);
    grid->SetRowCount(2);
    grid->SetColWidths(0, 12);
    const std::pair<const char*, int> columns[]
        = { { "清单编号", 80 }, { "名称", 120 }, { "单位", 50 }, { "单价", 60 } };
    for (int c = 0; c < 4; ++c) {
        grid->SetColWidths(c + 1, columns[c].second);
        grid->GetCell(c + 1, 0)->SetText(QString::fromUtf8(columns[c].first));
        grid->SetColTextAlign(
            c + 1, TCellTextAligns::AlignmentToCode((c == 3 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    return grid;
}

void TBatchReplaceBillsForm::billsCellChanged(int col, int row)
{
    // Only the price cell is checked; m_changing stops the rewriting below from coming back here.
    if (m_changing || col != 4 || row != 1)
        return;
    m_changing = true;
    TkxCell* cell = m_bills->GetCell(4, 1);
    const QString text = cell->GetText().trimmed();
    bool ok = false;
    const double price = text.toDouble(&ok);
    // Text that is no number is reported and cleared, whereas an empty cell passes and counts as
    // 0.
    if (!text.isEmpty() && !ok) {
        ShowError(QStringLiteral("单价只允许输入数字"));
        cell->SetText(QString());
    } else {
        cell->SetText(FloatToText(RoundPrice(m_compile.Digits(), ok ? price : 0)));
    }
    m_changing = false;
}

// The price is handed on as displayed text, like the other three columns.
TBillsIdentity TBatchReplaceBillsForm::rowOf(TKXGrid& grid)
{
    return { grid.GetDisplayTextAt(1, 1), grid.GetDisplayTextAt(2, 1), grid.GetDisplayTextAt(3, 1),
        grid.GetDisplayTextAt(4, 1) };
}

bool TBatchReplaceBillsForm::btnOkClick()
{
    // Name, units and price may be left empty; only the new code is required.
    if (m_bills->GetDisplayTextAt(1, 1).isEmpty()) {
        ShowError(QStringLiteral("请输入清单编号！"));
        return false;
    }
    accept();
    return true;
}

int TBatchReplaceBillsForm::ApplyReplace()
{
    return ApplyBatchReplace(m_compile, rowOf(*m_orgBills), rowOf(*m_bills));
}

bool ShowBatchReplaceBills(const TBillsRecord& record, TBillsCompileData& compile)
{
    TBatchReplaceBillsForm form(compile, record, GetDialogOwner());
    if (form.exec() != QDialog::Accepted)
        return false;
    // The number of changed records is not used: the answer is true after OK even if none changed.
    form.ApplyReplace();
    return true;
}
