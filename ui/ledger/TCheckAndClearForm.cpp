/*
 * Finds ledger rows with an empty unit, a zero price or a zero quantity, lists them and deletes
 * the ticked ones. A search fills m_results, and fillGrid writes them to the grid so that result i
 * is on grid row i + 1. Deleting and locating turn a row back into a node ID through that same
 * offset, so the list and the grid must change together. The ticks live only in the grid's cells,
 * as the texts True and False.
 */
#include "ui/ledger/TCheckAndClearForm.h"

#include "controls/grid/TKXGrid.h"
#include "controls/grid/cells/TKxProCheckBoxCell.h"
#include "controls/grid/model/TCellInfos.h"
#include "controls/grid/model/TkxCell.h"
#include "dataset/TndDataView.h"
#include "dataset/TndIDTree.h"
#include "measure/ledger/TBillsCompileData.h"
#include "project/records/TBillsIDTree.h"
#include "project/util/RoundUtils.h"
#include "ui/common/WindowHelpers.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>

namespace
{

const QString kTrue = QStringLiteral("True");

} // namespace

TCheckAndClearForm::TCheckAndClearForm(TBillsCompileData& compile, QWidget* parent)
    : QDialog(parent)
    , m_compile(compile)
    , m_check(compile)
{
    setWindowTitle(QStringLiteral("检查清理"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(493, 233);
    m_units = new QCheckBox(QStringLiteral("单位为空"), this);
    m_units->setGeometry(10, 8, 90, 22);
    m_price = new QCheckBox(QStringLiteral("单价为0"), this);
    m_price->setGeometry(110, 8, 90, 22);
    m_quantity = new QCheckBox(QStringLiteral("数量为0"), this);
    m_quantity->setGeometry(210, 8, 90, 22);
    auto* search = new QPushButton(QStringLiteral("搜 索"), this);
    search->setGeometry(408, 6, 75, 25);
    m_grid = new TKXGrid(this);
    m_grid->setGeometry(10, 38, 473, 155);
    m_selectAll = new QCheckBox(QStringLiteral("全选/全不选"), this);
    m_selectAll->setGeometry(10, 203, 120, 22);
    auto* remove = new QPushButton(QStringLiteral("删 除"), this);
    remove->setGeometry(408, 201, 75, 25);
    connect(search, &QPushButton::clicked, this, [this] { btnSearchClick(); });
    connect(remove, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    // Connected to clicked, which Qt emits for the user's clicks but not for setChecked; the reset
    // in btnSearchClick therefore does not run through the rows again.
    connect(m_selectAll, &QCheckBox::clicked, this, [this] { cbSelectAllClick(); });
    setupGrid();
}

TCheckAndClearForm::~TCheckAndClearForm() = default;

void TCheckAndClearForm::setupGrid()
{
    // One narrow fixed column plus the six of the table make seven, which is why entry c of the
    // table goes to grid column c + 1. Only the caption row exists until a search.
    m_grid->SetFixedColCount(1);
    m_grid->SetFixedRowCount(1);
    m_grid->SetColCount(7);
    m_grid->SetRowCount(1);
    m_grid->SetColWidths(0, 12);
    const std::tuple<const char*, int, Qt::Alignment> columns[] = {
        { "选择", 35, Qt::AlignCenter },
        { "清单编号", 80, Qt::AlignLeft },
        { "名称", 120, Qt::AlignLeft },
        { "单位", 40, Qt::AlignHCenter },
        { "单价", 60, Qt::AlignRight },
        { "数量", 60, Qt::AlignRight },
    };
    for (int c = 0; c < 6; ++c) {
        m_grid->SetColWidths(c + 1, std::get<1>(columns[c]));
        m_grid->SetColTextAlign(c + 1, TCellTextAligns::AlignmentToCode(std::get<2>(columns[c]) | Qt::AlignVCenter));
        m_grid->GetCell(c + 1, 0)->SetText(QString::fromUtf8(std::get<0>(columns[c])));
        m_grid->GetCell(c + 1, 0)->SetTextAlign(TCellTextAligns::AlignmentToCode(Qt::AlignCenter));
    }
    m_grid->SetColCellClass(1, &TKxCheckBoxCell::Class());
    // Only the tick column below the caption row takes edits; the found values are for reading.
    m_grid->OnCellCanEdit
        = [](TKxGridModel*, const QPoint& coord, bool& allow) { allow = coord.x() == 1 && coord.y() >= 1; };
    // A double click on a data cell shows its node in the ledger.
    m_grid->viewport()->installEventFilter(this);
}

void TCheckAndClearForm::fillGrid()
{
    // One row more than the results, for the caption. Every refill writes False into column 1, so
    // earlier ticks are lost.
    m_grid->SetRowCount(static_cast<int>(m_results.size()) + 1);
    for (size_t i = 0; i < m_results.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        const TBillsCheckAndClear::TNodeData& data = m_results[i];
        m_grid->GetCell(1, row)->SetText(QStringLiteral("False"));
        m_grid->GetCell(2, row)->SetText(data.bCode);
        m_grid->GetCell(3, row)->SetText(data.name);
        m_grid->GetCell(4, row)->SetText(data.units);
        m_grid->GetCell(5, row)->SetText(FloatToText(data.price));
        m_grid->GetCell(6, row)->SetText(FloatToText(data.quantity));
    }
}

void TCheckAndClearForm::btnSearchClick()
{
    const TBillsCheckAndClear::Criteria criteria { m_units->isChecked(), m_price->isChecked(),
        m_quantity->isChecked() };
    // Without a criterion nothing is searched, and the previous results stay listed.
    if (!criteria.any())
        return;
    m_results = m_check.Search(criteria);
    fillGrid();
    // The new rows all start unticked, so the box is brought into line with them.
    m_selectAll->setChecked(false);
}

void TCheckAndClearForm::cbSelectAllClick()
{
    const QString text = m_selectAll->isChecked() ? kTrue : QStringLiteral("False");
    for (int row = 1; row < m_grid->RowCount(); ++row)
        m_grid->GetCell(1, row)->SetText(text);
}

void TCheckAndClearForm::btnDeleteClick()
{
    std::vector<int> ticked;
    for (int row = 1; row < m_grid->RowCount(); ++row) {
        // The tick is read from the cell's text, ignoring case, and row 1 belongs to m_results[0].
        if (m_grid->GetDisplayTextAt(1, row).compare(kTrue, Qt::CaseInsensitive) == 0)
            ticked.push_back(m_results[static_cast<size_t>(row - 1)].id);
    }
    if (ticked.empty())
        return;
    // The IDs were gathered beforehand, so neither the deletion nor the shrinking list can shift
    // the row numbers while they are read. With results 7, 9 and 12 and a tick at 9, the list
    // keeps 7 and 12, now on rows 1 and 2, without a new search.
    m_check.Delete(ticked);
    std::erase_if(m_results, [&](const TBillsCheckAndClear::TNodeData& data) {
        return std::find(ticked.begin(), ticked.end(), data.id) != ticked.end();
    });
    fillGrid();
}

void TCheckAndClearForm::LocateRow(int row)
{
    // Row 0 is the caption, and an empty list lets no row through.
    if (row < 1 || row > static_cast<int>(m_results.size()))
        return;
    // The results are a snapshot taken by the search, so the node is looked up again by ID and may
    // be gone from the tree by now.
    const TndIDTreeNode* node = m_compile.Tree().FindNode(m_results[static_cast<size_t>(row - 1)].id);
    if (!node || !node->GetRecord())
        return;
    TndDataView& view = m_compile.ndvBillsCompile();
    const int index = view.IndexOfRecord(node->GetRecord());
    // A negative index means that the view does not hold the record; its current row then stays
    // where it is.
    if (index >= 0)
        view.SetCurrentIndex(index);
}

bool TCheckAndClearForm::eventFilter(QObject* watched, QEvent* event)
{
    // Column 1 is left out so that quick clicks on a tick box do not move the ledger. The event is
    // not consumed: it goes on to the base class and the grid still gets it.
    if (event->type() == QEvent::MouseButtonDblClick && m_grid->GetCurCol() >= 2)
        LocateRow(m_grid->GetCurRow());
    return QDialog::eventFilter(watched, event);
}

void ShowCheckAndClear(TBillsCompileData& compile)
{
    TCheckAndClearForm form(compile, GetDialogOwner());
    form.exec();
}
