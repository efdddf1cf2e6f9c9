/*
 * Runs a dialog in which positions, their quantities per bill and the bills themselves are typed,
 * pasted or taken from the signed contract, and hands them to TBillsBatchInsert. Quantity column c
 * of the position grid belongs to row c - 2 of the bills grid, so the two grids have to grow
 * together. Handlers on changed cells round the numbers and fill a bill in from its code, while
 * m_changing keeps their own writes from calling them again. OK checks the input and closes the
 * dialog; the ledger is written afterwards by ApplyInsert, which reads the grids once more while
 * the form object still exists.
 */
#include "ui/ledger/TBatchInsertBillsForm.h"

#include "controls/grid/TKXGrid.h"
#include "controls/grid/clipboard/TKxSheet.h"
#include "controls/grid/model/TCellInfos.h"
#include "controls/grid/model/TkxCell.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndValue.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TBillsData.h"
#include "platform/UserInteraction.h"
#include "project/options/TConfigInfo.h"
#include "project/util/RoundUtils.h"
#include "ui/common/WindowHelpers.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace
{

// Alignments in the grid's own code, the form in which both cells and whole columns take them.
const int kLeft = TCellTextAligns::AlignmentToCode(Qt::AlignLeft | Qt::AlignVCenter);
const int kCentre = TCellTextAligns::AlignmentToCode(Qt::AlignCenter);
const int kRight = TCellTextAligns::AlignmentToCode(Qt::AlignRight | Qt::AlignVCenter);

std::optional<double> numberOf(const QString& text)
{
    bool ok = false;
    const double x = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(x) ? std::optional<double>(x) : std::nullopt;
}

// A missing value and a null value both read as empty text, so callers need no test of their own.
QString fieldText(const TndDataRecord& record, const char* name)
{
    const TndValue* value = record.ValueByName(QLatin1String(name));
    return value && !value->IsNull() ? value->AsString() : QString();
}

// As fieldText, with 0 standing for a missing or null number.
double fieldNumber(const TndDataRecord& record, const char* name)
{
    const TndValue* value = record.ValueByName(QLatin1String(name));
    return value && !value->IsNull() ? value->AsFloat() : 0;
}

// The first record of a data set whose B_Code is code.
const TndDataRecord* findBill(const TndDataSet* set, const QString& code)
{
    // The dialog may be opened without contract bills; the search then finds nothing and the
    // caller goes on to the ledger.
    if (!set)
        return nullptr;
    // The comparison is exact, with case and spaces counting. When a code occurs twice the earlier
    // record wins.
    for (int i = 0; i < set->RecordCount(); ++i) {
        const TndDataRecord* record = set->Records(i);
        if (fieldText(*record, "B_Code") == code)
            return record;
    }
    return nullptr;
}

// Runs a function on double clicks of the left button in a widget.
class DoubleClickFilter : public QObject
{
public:
    DoubleClickFilter(QObject* parent, std::function<void()> onDoubleClick)
        : QObject(parent)
        , m_onDoubleClick(std::move(onDoubleClick))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The call is queued, so it runs from the event loop after the widget has dealt with the
        // double click itself. As this filter is the context object, a call still waiting is
        // dropped when the filter is destroyed.
        if (event->type() == QEvent::MouseButtonDblClick
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            QMetaObject::invokeMethod(this, m_onDoubleClick, Qt::QueuedConnection);
        // The event is passed on in either case, so the grid still sees the double click.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onDoubleClick;
};

} // namespace

TBatchInsertBillsForm::TBatchInsertBillsForm(
    TBillsCompileData& compile, Mode mode, const TndDataSet* dealBills, TConfigValues* config, QWidget* parent)
    : QDialog(parent)
    , m_compile(compile)
    , m_mode(mode)
    , m_dealBillsSet(dealBills)
    , m_config(config)
{
    setWindowTitle(mode == Mode::Child ? QStringLiteral("批量插入子项") : QStringLiteral("批量插入后项"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    // The order matters: setupGrids and fillDealBills work on widgets that buildLayout creates,
    // and resizing leads to resizeEvent, which needs both panels.
    buildLayout();
    setupGrids();
    fillDealBills();
    // Without a config the size comes from the defaults of a fresh TConfigValues.
    const TConfigValues defaults;
    resize(config ? config->BatchInsertFrmWidth : defaults.BatchInsertFrmWidth,
        config ? config->BatchInsertFrmHeight : defaults.BatchInsertFrmHeight);
}

TBatchInsertBillsForm::~TBatchInsertBillsForm() = default;

// Each widget and action gets a Qt parent, directly or through its layout, so the raw pointers
// kept in members are never deleted by hand.
void TBatchInsertBillsForm::buildLayout()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* body = new QHBoxLayout;
    body->setSpacing(2);
    outer->addLayout(body, 1);

    m_leftPanel = new QWidget(this);
    auto* left = new QVBoxLayout(m_leftPanel);
    left->setContentsMargins(4, 4, 0, 0);
    left->setSpacing(2);
    left->addWidget(new QLabel(QStringLiteral("部位数量复核表"), m_leftPanel));
    m_position = new TKXGrid(m_leftPanel);
    m_position->setMinimumHeight(60);
    left->addWidget(m_position, 1);
    m_billsPanel = new QWidget(m_leftPanel);
    auto* billsLayout = new QVBoxLayout(m_billsPanel);
    billsLayout->setContentsMargins(0, 0, 0, 0);
    billsLayout->setSpacing(2);
    billsLayout->addWidget(new QLabel(QStringLiteral("清单编号"), m_billsPanel));
    m_bills = new TKXGrid(m_billsPanel);
    m_bills->setMinimumHeight(40);
    billsLayout->addWidget(m_bills, 1);
    // Added without a stretch factor, because resizeEvent gives this panel a fixed height; the
    // position grid above it takes the rest.
    left->addWidget(m_billsPanel);
    auto* beginPanel = new QWidget(m_leftPanel);
    // These 25 pixels are the ones resizeEvent subtracts before it shares out the left panel's
    // height.
    beginPanel->setFixedHeight(25);
    auto* beginLayout = new QHBoxLayout(beginPanel);
    beginLayout->setContentsMargins(0, 0, 0, 0);
    beginLayout->setSpacing(0);
    beginLayout->addWidget(new QLabel(QStringLiteral("起始部位编号： "), beginPanel));
    m_beginCode = new QLineEdit(QStringLiteral("1"), beginPanel);
    m_beginCode->setFixedWidth(60);
    // The keys of a number: digits, "+", "-" and ".".
    m_beginCode->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9+\\-.]*")), m_beginCode));
    beginLayout->addWidget(m_beginCode);
    m_beginUpDown = new QSpinBox(beginPanel);
    m_beginUpDown->setRange(0, 10);
    m_beginUpDown->setValue(1);
    m_beginUpDown->setFixedWidth(18);
    m_beginUpDown->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // The link runs one way: the arrows write the spin box's value into the edit, but typing does
    // not move the spin box. With the spin box at 1, the up arrow puts "2" in the edit whatever
    // was typed there. The value 1 is set before connecting and equals the edit's first text.
    connect(m_beginUpDown, &QSpinBox::valueChanged, this,
        [this](int value) { m_beginCode->setText(QString::number(value)); });
    beginLayout->addWidget(m_beginUpDown);
    beginLayout->addStretch(1);
    left->addWidget(beginPanel);
    body->addWidget(m_leftPanel, 1);

    auto* right = new QWidget(this);
    right->setFixedWidth(299);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 4, 4, 0);
    rightLayout->setSpacing(2);
    rightLayout->addWidget(new QLabel(QStringLiteral("签约清单"), right));
    m_dealBills = new TKXGrid(right);
    rightLayout->addWidget(m_dealBills, 1);
    body->addWidget(right);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 6, 8, 6);
    auto* hint = new QLabel(QStringLiteral("可从签约合同清单处双击添加清单信息"), this);
    hint->hide();
    buttons->addWidget(hint);
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("确  定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取  消"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
    // OK is not tied to accept directly, since btnOkClick closes the dialog only when the checks
    // pass.
    connect(ok, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The three actions belong to the dialog, not to a menu, because showMenu builds a new menu
    // each time and changes their caption and visibility to suit the grid.
    m_insertCol = new QAction(QStringLiteral("插入一列"), this);
    m_insertRow = new QAction(QStringLiteral("新增"), this);
    m_deleteRow = new QAction(QStringLiteral("删除"), this);
    connect(m_insertCol, &QAction::triggered, this, [this] { insertCol(); });
    connect(m_insertRow, &QAction::triggered, this, [this] { insertRow(); });
    connect(m_deleteRow, &QAction::triggered, this, [this] { deleteRow(); });
}

void TBatchInsertBillsForm::setupGrids()
{
    // Row 0 and column 0 hold headings in all three grids, so data starts at 1. With this menu
    // policy a grid only emits a signal; the contract grid's signal is not connected, so it shows
    // no menu.
    for (TKXGrid* grid : { m_position, m_bills, m_dealBills }) {
        grid->SetFixedColCount(1);
        grid->SetFixedRowCount(1);
        grid->SetColWidths(0, 40);
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
    }
    // Nine columns are the heading, 部位, 图(册)号 and six quantities in columns 3 to 8. They match the
    // six data rows of the bills grid below.
    m_position->SetColCount(9);
    m_position->SetRowCount(5);
    m_position->SetColWidths(1, 100);
    m_position->SetColWidths(2, 100);
    m_position->GetCell(1, 0)->SetText(QStringLiteral("部位"));
    m_position->GetCell(2, 0)->SetText(QStringLiteral("图(册)号"));
    renewPositionCaptions();

    m_bills->SetColCount(6);
    m_bills->SetRowCount(7);
    const std::pair<const char*, int> billColumns[]
        = { { "编号", 80 }, { "名称", 120 }, { "单位", 60 }, { "单价", 60 }, { "图(册)号", 60 } };
    for (int c = 0; c < 5; ++c) {
        m_bills->SetColWidths(c + 1, billColumns[c].second);
        m_bills->GetCell(c + 1, 0)->SetText(QString::fromUtf8(billColumns[c].first));
    }
    // Codes of digits only and prices are shown whole: their columns widen
    // to them rather than show "#" marks.
    m_bills->SetColFitsFigures(1, true);
    m_bills->SetColFitsFigures(4, true);
    renewBillRows();

    // The handlers are set once the captions are in. They also skip row 0 themselves, because
    // captions are written again whenever columns are added.
    m_position->OnCellTextChanged = [this](TKxGridModel*, int col, int row) { positionCellChanged(col, row); };
    m_bills->OnCellTextChanged = [this](TKxGridModel*, int col, int row) { billsCellChanged(col, row); };
    m_position->OnCustomPaste
        = [this](TKxGridModel*, const TGridRect& bounds, TKxSheet& sheet) { CustomPaste(*m_position, bounds, sheet); };
    m_bills->OnCustomPaste
        = [this](TKxGridModel*, const TGridRect& bounds, TKxSheet& sheet) { CustomPaste(*m_bills, bounds, sheet); };
    // The contract bills are only a source to copy from, so every edit is refused.
    m_dealBills->OnCellCanEdit = [](TKxGridModel*, const QPoint&, bool& allow) { allow = false; };
    // The filter sits on the viewport because a scroll area receives its mouse events there, not
    // on the outer widget.
    m_dealBills->viewport()->installEventFilter(new DoubleClickFilter(this, [this] { TakeDealBill(); }));
    connect(m_position, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { showMenu(*m_position, at); });
    connect(m_bills, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { showMenu(*m_bills, at); });
}

void TBatchInsertBillsForm::fillDealBills()
{
    // Caption, width and alignment of columns 1 to 4. Their order has to agree with the fields
    // written below and with columns 1 to 4 of the bills grid, since TakeDealBill copies column by
    // column.
    const std::tuple<const char*, int, int> columns[]
        = { { "清单编号", 60, kLeft }, { "清单名称", 80, kLeft }, { "单位", 40, kCentre }, { "单价", 60, kRight } };
    m_dealBills->SetColCount(5);
    for (int c = 0; c < 4; ++c) {
        m_dealBills->SetColWidths(c + 1, std::get<1>(columns[c]));
        m_dealBills->SetColTextAlign(c + 1, std::get<2>(columns[c]));
        m_dealBills->GetCell(c + 1, 0)->SetText(QString::fromUtf8(std::get<0>(columns[c])));
    }
    m_dealBills->SetColFitsFigures(1, true);
    m_dealBills->SetColFitsFigures(4, true);
    // Without a data set only the heading row remains. Otherwise record i stands in row i + 1.
    const int count = m_dealBillsSet ? m_dealBillsSet->RecordCount() : 0;
    m_dealBills->SetRowCount(count + 1);
    for (int i = 0; i < count; ++i) {
        const TndDataRecord& record = *m_dealBillsSet->Records(i);
        m_dealBills->GetCell(1, i + 1)->SetText(fieldText(record, "B_Code"));
        m_dealBills->GetCell(2, i + 1)->SetText(fieldText(record, "Name"));
        m_dealBills->GetCell(3, i + 1)->SetText(fieldText(record, "Units"));
        m_dealBills->GetCell(4, i + 1)->SetText(FloatToText(fieldNumber(record, "Price")));
    }
}

void TBatchInsertBillsForm::renewPositionCaptions()
{
    // Column 3 is captioned 清单1 and column 8 清单6, the same numbers renewBillRows gives to rows 1
    // and 6 of the bills grid.
    for (int col = 3; col < m_position->ColCount(); ++col) {
        m_position->GetCell(col, 0)->SetText(QStringLiteral("清单%1").arg(col - 2));
        // A new column starts 50 wide and widens to the quantities it shows.
        if (col >= m_sizedPositionCols) {
            m_position->SetColWidths(col, 50);
            m_position->SetColFitsFigures(col, true);
        }
    }
    // Remembers how far widths have been set, so a later call leaves those columns alone. The
    // first call with 9 columns sizes 3 to 8 and stores 9; after one more column only column 9 is
    // sized.
    m_sizedPositionCols = std::max(m_sizedPositionCols, m_position->ColCount());
}

void TBatchInsertBillsForm::renewBillRows()
{
    // One heading row plus one row per quantity column: 9 columns give 7 rows. The lower bound of
    // 2 keeps at least one data row.
    m_bills->SetRowCount(std::max(2, m_position->ColCount() - 2));
    for (int row = 1; row < m_bills->RowCount(); ++row)
        m_bills->GetCell(0, row)->SetText(QStringLiteral("清单%1").arg(row));
}

void TBatchInsertBillsForm::positionCellChanged(int col, int row)
{
    // Row 0 holds captions, and m_changing is set while this handler itself rewrites the cell.
    if (m_changing || row < 1)
        return;
    TkxCell* cell = m_position->GetCell(col, row);
    // Position name and drawing number are free text, so only their alignment is set.
    if (col < 3) {
        cell->SetTextAlign(kLeft);
        return;
    }
    m_changing = true;
    // A quantity is rounded to the project's digits as soon as it is entered. Text that is no
    // number is emptied rather than turned into 0, so Positions later reports the cell as having
    // no quantity.
    if (const auto x = numberOf(cell->GetText()))
        cell->SetText(FloatToText(RoundQuantity(m_compile.Digits(), *x)));
    else if (!cell->GetText().isEmpty())
        cell->SetText(QString());
    cell->SetTextAlign(kRight);
    m_changing = false;
}

void TBatchInsertBillsForm::billsCellChanged(int col, int row)
{
    if (m_changing || row < 1)
        return;
    // Raised before the lookup, so the name, units and price written below do not come back here.
    // That is why their alignments are set by hand and the price taken from a record is not
    // rounded again.
    m_changing = true;
    TkxCell* cell = m_bills->GetCell(col, row);
    if (col == 1) {
        cell->SetTextAlign(kLeft);
        const QString code = cell->GetText();
        // The signed-contract bills are asked first and the ledger's own bills only when they lack
        // the code. An unknown or empty code leaves the other columns as they are, while a known
        // one replaces what was typed there.
        const TndDataRecord* found = code.isEmpty() ? nullptr : findBill(m_dealBillsSet, code);
        if (!found && !code.isEmpty())
            found = findBill(&m_compile.BillsData().nddBills(), code);
        if (found) {
            m_bills->GetCell(2, row)->SetText(fieldText(*found, "Name"));
            m_bills->GetCell(2, row)->SetTextAlign(kLeft);
            m_bills->GetCell(3, row)->SetText(fieldText(*found, "Units"));
            m_bills->GetCell(3, row)->SetTextAlign(kCentre);
            m_bills->GetCell(4, row)->SetText(FloatToText(fieldNumber(*found, "Price")));
            m_bills->GetCell(4, row)->SetTextAlign(kRight);
            // The drawing number is not taken from the record found; its cell is only aligned.
            m_bills->GetCell(5, row)->SetTextAlign(kLeft);
        }
    } else if (col == 4) {
        // Unlike a quantity, a price that is empty or not a number counts as 0.
        cell->SetText(FloatToText(RoundPrice(m_compile.Digits(), numberOf(cell->GetText()).value_or(0))));
        cell->SetTextAlign(kRight);
    } else {
        cell->SetTextAlign(col == 3 ? kCentre : kLeft);
    }
    m_changing = false;
}

void TBatchInsertBillsForm::TakeDealBill()
{
    const int from = m_dealBills->GetCurRow();
    const int to = m_bills->GetCurRow();
    // Row 0 is the heading, so a current row below 1 in either grid means there is nothing to take
    // or nowhere to put it.
    if (from < 1 || to < 1)
        return;
    // The code has to be written first: it makes billsCellChanged fill in the first record with
    // that code. Columns 2 to 4 then overwrite this with the row actually chosen, which matters
    // when a code occurs twice.
    for (int col = 1; col <= 4; ++col)
        m_bills->GetCell(col, to)->SetText(m_dealBills->GetDisplayTextAt(col, from));
}

void TBatchInsertBillsForm::CustomPaste(TKXGrid& grid, const TGridRect& bounds, TKxSheet& sheet)
{
    // At least one empty column and row follow the pasted block.
    const int cols = bounds.Left + sheet.ColCount() + 1;
    // A block of 2 columns and 3 rows pasted at column 3, row 4 needs 3 + 2 + 1 = 6 columns and 4
    // + 3 + 1 = 8 rows, leaving column 5 and row 7 free. A grid that is already larger is not cut
    // down.
    const int rows = bounds.Top + sheet.RowCount() + 1;
    if (grid.ColCount() < cols)
        grid.SetColCount(cols);
    if (grid.RowCount() < rows)
        grid.SetRowCount(rows);
    if (&grid == m_position)
        renewPositionCaptions();
    for (int r = 0; r < sheet.RowCount(); ++r) {
        for (int c = 0; c < sheet.ColCount(); ++c) {
            const QPoint at(bounds.Left + c, bounds.Top + r);
            // Asked cell by cell, so a refused cell is skipped while the rest of the block goes
            // in. SetText sets off the change handlers, so pasted quantities and prices are
            // rounded and pasted codes are looked up.
            if (grid.DoCellCanEdit(at))
                grid.GetCell(at.x(), at.y())->SetText(sheet.GetCellText(c, r));
        }
    }
    // The paste may have added quantity columns, and each needs its row in the bills grid.
    if (&grid == m_position)
        renewBillRows();
}

void TBatchInsertBillsForm::insertCol()
{
    // The column is added at the right end wherever the cursor stands, so existing quantities keep
    // their bills. The bill rows are renewed last because they are counted from the position
    // columns.
    m_position->SetColCount(m_position->ColCount() + 1);
    renewPositionCaptions();
    renewBillRows();
}

void TBatchInsertBillsForm::insertRow()
{
    // With the cursor on the heading the new row becomes row 1. For row 2 of 5, the count rises to
    // 6, then row 5 takes the text of 4, 4 that of 3 and 3 that of 2; going upwards, no text is
    // overwritten before it is copied.
    const int at = std::max(1, m_position->GetCurRow());
    m_position->SetRowCount(m_position->RowCount() + 1);
    // Rows below move down one.
    for (int row = m_position->RowCount() - 1; row > at; --row) {
        for (int col = 1; col < m_position->ColCount(); ++col)
            m_position->GetCell(col, row)->SetText(m_position->GetDisplayTextAt(col, row - 1));
    }
    // The old text of this row now stands one row lower, which leaves the current row free for the
    // new position.
    for (int col = 1; col < m_position->ColCount(); ++col)
        m_position->GetCell(col, at)->SetText(QString());
}

void TBatchInsertBillsForm::deleteRow()
{
    const int at = m_position->GetCurRow();
    // The heading cannot be deleted, and the last data row always stays.
    if (at < 1 || m_position->RowCount() <= 2)
        return;
    // Here the copying runs downwards for the same reason. Deleting row 2 of 5 moves 3 to 2 and 4
    // to 3; the leftover copy in row 4 goes with the shorter row count.
    for (int row = at; row < m_position->RowCount() - 1; ++row) {
        for (int col = 1; col < m_position->ColCount(); ++col)
            m_position->GetCell(col, row)->SetText(m_position->GetDisplayTextAt(col, row + 1));
    }
    m_position->SetRowCount(m_position->RowCount() - 1);
}

void TBatchInsertBillsForm::showMenu(TKXGrid& grid, const QPoint& at)
{
    const bool onPositions = &grid == m_position;
    // Both captions belong to one action: a new quantity column in the position grid is also a new
    // row in the bills grid. The bills grid has no row actions of its own, since its rows follow
    // those columns.
    m_insertCol->setText(onPositions ? QStringLiteral("插入一列") : QStringLiteral("插入一行"));
    m_insertRow->setVisible(onPositions);
    m_deleteRow->setVisible(onPositions);
    QMenu menu(this);
    menu.addAction(QStringLiteral("复制"), &grid, [&grid] { grid.CopySelection(); });
    menu.addAction(QStringLiteral("粘贴"), &grid, [&grid] { grid.PasteAtSelection(); });
    menu.addAction(m_insertCol);
    menu.addAction(m_insertRow);
    menu.addAction(m_deleteRow);
    if (!onPositions)
        menu.addAction(QStringLiteral("竖向粘贴"), &grid, [&grid] { grid.PasteRemappedAtSelection(); });
    menu.exec(grid.mapToGlobal(at));
}

void TBatchInsertBillsForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The size is stored at every resize, so it is kept after Cancel as well as after OK.
    if (m_config) {
        m_config->BatchInsertFrmHeight = height();
        m_config->BatchInsertFrmWidth = width();
    }
    // The bills panel takes 9/22 of the left panel above the begin code.
    const int height = static_cast<int>(std::lround((m_leftPanel->height() - 25) / 22.0 * 9));
    // A left panel 465 high gives (465 - 25) / 22 * 9 = 180. A panel lower than 25 would give a
    // negative height, which becomes 0.
    m_billsPanel->setFixedHeight(std::max(0, height));
}

std::vector<TBillsBatchInsert::Position> TBatchInsertBillsForm::Positions() const
{
    std::vector<TBillsBatchInsert::Position> positions;
    for (int row = 1; row < m_position->RowCount(); ++row) {
        TBillsBatchInsert::Position position;
        position.row = row;
        position.name = m_position->GetDisplayTextAt(1, row);
        position.drawingCode = m_position->GetDisplayTextAt(2, row);
        // Entry i of the quantities comes from column i + 3 and belongs to entry i of Bills(). An
        // empty cell is passed as nullopt, which keeps it apart from a quantity of 0.
        for (int col = 3; col < m_position->ColCount(); ++col)
            position.quantities.push_back(numberOf(m_position->GetDisplayTextAt(col, row)));
        positions.push_back(std::move(position));
    }
    return positions;
}

// Blank rows are returned too; leaving them out would shift the later bills against the quantities
// that refer to them by position.
std::vector<TBillsBatchInsert::Bill> TBatchInsertBillsForm::Bills() const
{
    std::vector<TBillsBatchInsert::Bill> bills;
    for (int row = 1; row < m_bills->RowCount(); ++row) {
        TBillsBatchInsert::Bill bill;
        bill.bCode = m_bills->GetDisplayTextAt(1, row);
        bill.name = m_bills->GetDisplayTextAt(2, row);
        bill.units = m_bills->GetDisplayTextAt(3, row);
        bill.price = numberOf(m_bills->GetDisplayTextAt(4, row)).value_or(0);
        bill.drawingCode = m_bills->GetDisplayTextAt(5, row);
        bills.push_back(std::move(bill));
    }
    return bills;
}

// The checks run in order and stop at the first failure, so the user sees one message at a time.
// The edit's validator limits only the characters, so whether they form a code is decided here.
// TBillsBatchInsert's own check comes last, when the simple conditions hold.
bool TBatchInsertBillsForm::btnOkClick()
{
    // Whether a data row of the grid has text in one of the columns.
    const auto anyText = [](TKXGrid& grid, std::initializer_list<int> cols) {
        for (int row = 1; row < grid.RowCount(); ++row) {
            for (int col : cols) {
                if (!grid.GetDisplayTextAt(col, row).isEmpty())
                    return true;
            }
        }
        return false;
    };
    const QString beginCode = m_beginCode->text();
    QString error;
    if (!anyText(*m_position, { 1 }))
        error = QStringLiteral("请输入部位数量复核数据！");
    else if (!anyText(*m_bills, { 1, 2 })) // a bill without 编号 goes in by its name
        error = QStringLiteral("请输入清单编号等数据！");
    else if (beginCode.isEmpty())
        error = QStringLiteral("请输入起始编号！");
    else if (!TBillsBatchInsert::IsValidBeginCode(beginCode))
        error = QStringLiteral("请输入规范的起始部位编号，如1或1-1等。");
    else
        error = TBillsBatchInsert(m_compile).Check(m_mode, Positions(), Bills());
    if (!error.isEmpty()) {
        // The dialog stays open with its input untouched, so the user can correct it.
        ShowError(error);
        return false;
    }
    accept();
    return true;
}

// Reads the grids and the begin code afresh and repeats none of the checks of btnOkClick, so it
// belongs after that method has answered true.
std::vector<TndIDTreeNode*> TBatchInsertBillsForm::ApplyInsert()
{
    return TBillsBatchInsert(m_compile).Apply(m_mode, m_beginCode->text(), Positions(), Bills());
}

bool ShowBatchInsertBills(
    TBillsCompileData& compile, TBillsBatchInsert::Mode mode, const TndDataSet* dealBills, TConfigValues* config)
{
    // The form lives on the stack beyond exec: closing only hides it, so ApplyInsert can still
    // read its grids.
    TBatchInsertBillsForm form(compile, mode, dealBills, config, GetDialogOwner());
    if (form.exec() != QDialog::Accepted)
        return false;
    // OK alone is not enough for true; an insertion that yields no nodes answers false.
    return !form.ApplyInsert().empty();
}
