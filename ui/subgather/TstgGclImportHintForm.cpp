/*
 * Shows the failed items of an import as text in a grid and keeps their price and quantity as
 * numbers beside it. When the list is saved, an export source joins the two again, matching
 * figures to grid rows by position. The window is opened by a handler registered with the failure
 * list.
 */
#include "ui/subgather/TstgGclImportHintForm.h"

#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TkxCell.h"
#include "dataset/TndConvert.h"
#include "exchange/excel/TExcelExportor.h"
#include "gather/subcontract/TstgGclFailList.h"
#include "project/util/FilePickers.h"
#include "ui/common/BusyGuard.h"
#include "ui/common/ExcelCommands.h"
#include "ui/common/WaitCursor.h"
#include "ui/common/WindowHelpers.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// Grid columns counted from 0, where column 0 is the fixed one; they must match the order of the
// titles and texts set in the constructor.
constexpr int kPriceCol = 4;
constexpr int kQuantityCol = 5;

// The failure list as the workbook takes it: the unit price and the
// quantity of each item as number cells holding the item's figures, so that
// Excel reckons with them; codes, names and units stay text.
class FailListExcelSource : public TGridExcelSource
{
public:
    // Holds only a reference to the figures, so they must outlive the source and stay unchanged
    // during the export.
    FailListExcelSource(TKXGrid& grid, const std::vector<std::pair<double, double>>& figures)
        : TGridExcelSource(grid)
        , m_figures(figures)
    {
    }
    Cell GetCell(int col, int row) const override
    {
        Cell cell = TGridExcelSource::GetCell(col, row);
        // Turns a grid row into an index of the figures: with one title row, row 1 is item 0, and
        // the title row gives -1 and keeps its plain cell. A cell without text gets no number
        // either.
        const int index = row - Grid().FixedRowCount();
        if (index < 0 || index >= int(m_figures.size()) || cell.text.isEmpty())
            return cell;
        if (col == kPriceCol)
            cell.number = m_figures[index].first;
        else if (col == kQuantityCol)
            cell.number = m_figures[index].second;
        return cell;
    }

private:
    const std::vector<std::pair<double, double>>& m_figures;
};

} // namespace

TstgGclImportHintForm::TstgGclImportHintForm(const TstgGclFailList& fails, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TstgGclImportHintForm"));
    setWindowTitle(QStringLiteral("s未导入清单项"));
    resize(680, 400);
    m_grid = new TKXGrid(this);
    m_grid->setObjectName(QStringLiteral("zgFails"));
    m_grid->SetColCount(6);
    m_grid->SetFixedColCount(1);
    m_grid->SetFixedRowCount(1);
    // One row more than there are items, for the titles; an empty list leaves just the title row.
    m_grid->SetRowCount(fails.Count() + 1);
    m_grid->SetOptions(m_grid->Options() | TGridOption::goFixedColShowNo | TGridOption::goColSizing);
    const int widths[] = { 30, 120, 250, 60, 80, 100 };
    for (int c = 0; c < 6; ++c)
        m_grid->SetColWidths(c, widths[c]);
    const char* titles[] = { "清单编号", "名称", "单位", "单价", "合同计量" };
    // The titles start at column 1, hence the c - 1; no text is set in column 0.
    for (int c = 1; c <= 5; ++c)
        m_grid->GetCell(c, 0)->SetText(QString::fromUtf8(titles[c - 1]));
    for (int i = 0; i < fails.Count(); ++i) {
        const TstgGclSubGatherRow& fail = fails.Item(i);
        const QString texts[]
            = { fail.B_Code, fail.Name, fail.Units, ndPlainFloatText(fail.Price), ndPlainFloatText(fail.DealQuantity) };
        for (int c = 1; c <= 5; ++c)
            m_grid->GetCell(c, i + 1)->SetText(texts[c - 1]);
        // Added in the same pass as the row's texts, so entry i always belongs to grid row i + 1.
        // Sorting or removing rows on one side only would save wrong figures.
        m_figures.emplace_back(fail.Price, fail.DealQuantity);
    }
    auto* save = new QPushButton(QStringLiteral("保  存"), this);
    save->setObjectName(QStringLiteral("btnSave"));
    connect(save, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { btnSaveClick(); }); });
    auto* cancel = new QPushButton(QStringLiteral("取  消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
}

// The window closes with OK only after the export has returned; an exception from it skips accept
// and the list stays open.
void TstgGclImportHintForm::btnSaveClick()
{
    QString target;
    if (!SelectSaveExcelFile(target))
        return;
    {
        WaitCursor wait;
        TExcelExportor exportor;
        // The source is a temporary that lives until ExportGrid returns, so the exporter must not
        // keep it.
        exportor.ExportGrid(FailListExcelSource(*m_grid, m_figures), target);
    }
    accept();
}

// Replaces nothing in the import itself: the handler blocks in exec until the user closes the
// window, and the form is gone before the list is handed back.
void InstallGclFailWindow()
{
    TstgGclFailList::SetHintHandler([](const TstgGclFailList& fails) {
        TstgGclImportHintForm form(fails, GetDialogOwner());
        form.exec();
    });
}
