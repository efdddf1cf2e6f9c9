/*
 * Shows a tender's payment items in a grid and lets the user edit amounts and formulas in the
 * cells or in an expression box above them. The constructor builds controls, columns, actions and
 * grid events, then RefreshPhaseState settles what may be edited in the viewed period. Moving to
 * another cell copies its text into the box, and leaving the box writes the text back through that
 * same cell, so both ways of typing share one path to the data. Item commands start from the
 * record on the current grid row, and the grid is repainted after they run.
 */
#include "ui/panes/TDealPaymentFrame.h"

#include "controls/adapters/TndGridDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TCellInfos.h"
#include "controls/grid/model/TSelection.h"
#include "controls/grid/model/TkxCell.h"
#include "controls/kit/GuardedCall.h"
#include "controls/kit/actions/TKxDbaAction.h"
#include "controls/kit/small/TVokGradLabel.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataView.h"
#include "dataset/TndField.h"
#include "dataset/TndViewColumn.h"
#include "measure/payment/PaymentColumns.h"
#include "measure/payment/PaymentValues.h"
#include "measure/payment/TDealPaymentCommands.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPaymentModules.h"
#include "platform/UserInteraction.h"
#include "project/properties/TDecimalManager.h"
#include "project/properties/TProjProperties.h"
#include "project/tender/TProjectData.h"
#include "ui/common/BillsTreeGrid.h"
#include "ui/common/WindowHelpers.h"
#include "ui/panes/PaneSupport.h"
#include "ui/panes/TDealPayPlanForm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

using namespace PaymentValues;
namespace cols = DealPaymentColumns;

namespace
{

// Heading rows above the records. Grid row and record index differ by this number, so row 1 shows
// record 0.
constexpr int kFixedRows = 1;

// The colours of the rows: the result item, items out of the payable, and
// items made after the viewed period or stopped in it.
constexpr TColor kResultRow = TColors::RGB(0xA6, 0xCA, 0xF0);
constexpr TColor kOutsideRow = TColors::RGB(0xE6, 0xE6, 0xE6);
constexpr TColor kLaterOrStopped = TColors::RGB(0xC0, 0xC0, 0xC0);

// The variables the payment formulas may use, as the parameter table lists
// them.
const char* const kParameters[][2] = {
    { "签约合同价", "htj" },
    { "签约开工预付款", "kgyfk" },
    { "签约材料预付款", "clyfk" },
    { "本期完成计量", "bqwc" },
    { "100章本期完成计量", "ybbqwc" },
};

// The signs and digits of a formula.
bool isFormulaSign(QChar ch)
{
    // Judges one character with no regard to its place, so an unfinished formula such as "(1+" can
    // still be typed.
    return (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || QStringLiteral("%()*+-./=[]^{}").contains(ch);
}

bool isOneOf(const char* letters, QChar ch)
{
    // strchr also finds the terminating zero, so a null character is ruled out first. The bound of
    // 128 keeps the narrowing to char exact: U+0168 would otherwise be cut to 0x68 and pass as
    // "h".
    return ch.unicode() > 0 && ch.unicode() < 128 && std::strchr(letters, char(ch.unicode())) != nullptr;
}

bool isFullStop(QChar ch)
{
    // The ideographic and the full-width full stop, which a Chinese input method may produce where
    // a decimal point is meant.
    return ch == QChar(0x3002) || ch == QChar(0xFF0E);
}

} // namespace

// The data and the tender are held by reference and must outlive the pane. The order of the calls
// matters: the columns need the adapter, the pop-up needs the actions, and RefreshPhaseState comes
// last because it looks up columns by field and writes to the expression box.
TDealPaymentFrame::TDealPaymentFrame(TProjectData& tender, TDealPaymentData& data, QWidget* parent)
    : QWidget(parent)
    , m_tender(tender)
    , m_data(data)
    , m_commands(std::make_unique<TDealPaymentCommands>(data.Tender()))
{
    setObjectName(QStringLiteral("TDealPaymentFrame"));
    RunPlanForm = [](TDealPayPlanForm& form) { return form.exec() == QDialog::Accepted; };
    createControls();
    createColumns();
    m_adapter->SetGrid(m_grid);
    m_adapter->SetDataView(&m_data.ndvDealPayment());
    fillParameters();
    createActions();
    createPopup();
    bindGridEvents();
    RefreshPhaseState();
}

TDealPaymentFrame::~TDealPaymentFrame()
{
    // The grid and the box are child widgets, deleted by the QWidget destructor after this class's
    // own members, m_commands among them, are gone. Clearing the handlers first keeps a late
    // repaint or change of cell from calling into a half-destroyed pane.
    m_grid->OnCurrentChanged = nullptr;
    m_grid->OnCellTextChanged = nullptr;
    m_grid->OnCellGetColor = nullptr;
    m_grid->OnShowHint = nullptr;
    m_grid->OnCanEditAcceptKey = nullptr;
    m_exprs->removeEventFilter(this);
    // The view belongs to the payment data and not to the pane, so the adapter lets go of it here
    // rather than staying attached while the widgets are torn down.
    m_adapter->SetDataView(nullptr);
    m_adapter->SetGrid(nullptr);
}

// ---- construction ----------------------------------------------------------

void TDealPaymentFrame::createControls()
{
    const ExpressionStrip strip = MakeExpressionStrip(this, this, 22);
    QWidget* pnlExprs = strip.panel;
    m_exprs = strip.edit;
    m_help = new QToolButton(pnlExprs);
    m_help->setObjectName(QStringLiteral("imgHelp"));
    m_help->setAutoRaise(true);
    m_help->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    m_help->setIconSize(QSize(16, 16));
    m_help->setToolTip(QStringLiteral("可选基数"));
    strip.layout->setSpacing(2);
    strip.layout->addWidget(m_help);

    m_grid = new TKXGrid(this);
    m_grid->setObjectName(QStringLiteral("zgDealPayment"));
    SetupPaneGrid(*m_grid, kFixedRows);
    m_grid->SetRowHeights(0, 32); // room for the two-line captions
    auto* adapter = new TPaneGridAdapter<TndGridDBA>(this);
    // An item is made by its name: "插入" opens the name cell of the empty
    // row below the items for it.
    adapter->InsertHook = [this] { return InsertItem(); };
    adapter->DeleteQuestion = [this] { return AskDeleteItems(); };
    adapter->MoveCheck = [this] { return CheckMoveItems(); };
    m_adapter = adapter;
    m_adapter->setObjectName(QStringLiteral("ndgDealPayment"));
    // The rows past the records carry no item, so itemAtRow gives nullptr for them and every user
    // of a row must allow for that. InsertItem opens the first of them.
    m_adapter->SetExtendRowCount(3);

    m_parameters = new TKXGrid(this);
    m_parameters->setObjectName(QStringLiteral("zgParameter"));
    // isHidden asks for the table's own state, whereas isVisible would also be false whenever the
    // whole pane is out of sight.
    connect(m_help, &QToolButton::clicked, this, [this] { m_parameters->setVisible(m_parameters->isHidden()); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(MakePaneTitle(QStringLiteral(" 合同支付"), this));
    layout->addWidget(pnlExprs);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_parameters);
}

void TDealPaymentFrame::createColumns()
{
    TndGridColumnList& columns = m_adapter->Columns();
    AddPaneColumns(columns,
        {
            { "Name", "名称" },
            { "IsMinus", "扣款", 35, Qt::AlignHCenter },
            { "CurTotalPrice", "本期金额 (表达式)", 60, Qt::AlignRight },
            { "EndTotalPrice", "截止本期金额", 60, Qt::AlignRight, true },
            { "TotalPrice", "累计金额", 60, Qt::AlignRight, true },
            { "StartedPrice", "起扣金额", 60, Qt::AlignRight },
            { "RangePrice", "付(扣)款限额", 60, Qt::AlignRight },
        });
    PaneColumnOf(columns, "IsMinus").SetEditType(TndGridEditType::sgeCheckBox);
    // The column stays in the list though it is not shown, so it can still be found by its field,
    // as fitAmountColumns does.
    PaneColumnOf(columns, "TotalPrice").SetVisible(false);
    fitAmountColumns();
}

void TDealPaymentFrame::fitAmountColumns()
{
    // The widest amounts the pane expects: twelve digits grouped by
    // thousands with a sign and the tender's payment decimals, and a limit
    // shown unrounded in the fifteen digits a double keeps. Narrower, a cell
    // shows "#" marks and a caption breaks inside its words.
    const int digits = m_tender.Properties().DecimalManager().DealPayDecimal().TotalPrice().GetEffectiveDigits();
    QString grouped = QStringLiteral("-888,888,888,888");
    if (digits > 0)
        grouped += QLatin1Char('.') + QString(digits, QLatin1Char('8'));
    const QString unrounded = QStringLiteral("-888888888888.888");
    constexpr int kTextMargins = 4 + 4; // what a cell keeps beside its text, and some air
    TndGridColumnList& columns = m_adapter->Columns();
    for (const char* field : { "CurTotalPrice", "EndTotalPrice", "TotalPrice", "StartedPrice", "RangePrice" }) {
        TndGridColumn& column = PaneColumnOf(columns, field);
        // Each column is measured in its own cell font and its caption in the title font, since
        // the two may differ.
        const QFontMetrics metrics(column.Font());
        const int amount = std::max(metrics.horizontalAdvance(grouped), metrics.horizontalAdvance(unrounded));
        const TndGridColumnTitle& title = column.Title();
        const int caption
            = QFontMetrics(title.Font()).horizontalAdvance(title.Caption()) + title.LeftMargin() + title.RightMargin();
        // The present width takes part in the maximum, so a column can only grow. With a width of
        // 60, an amount of 118 pixels and a caption of 90, the result is max(60, 126, 98) = 126.
        column.SetWidth(std::max({ column.Width(), amount + kTextMargins, caption + kTextMargins }));
    }
}

void TDealPaymentFrame::fillParameters()
{
    TKXGrid& grid = *m_parameters;
    grid.SetColCount(3);
    // One heading row and the five entries of kParameters. A new variable needs this count and the
    // limit of the loop below raised together.
    grid.SetRowCount(6);
    grid.SetFixedColCount(1);
    grid.SetFixedRowCount(1);
    grid.SetColWidths(0, 25);
    grid.SetColWidths(1, 150);
    grid.SetColWidths(2, 60);
    grid.SetOptions(grid.Options() | TGridOption::goFixedColShowNo);
    grid.SetColTextAlign(1, TCellTextAligns::AlignmentToCode(Qt::AlignLeft));
    grid.SetColTextAlign(2, TCellTextAligns::AlignmentToCode(Qt::AlignLeft));
    grid.Cells(1, 0)->SetText(QStringLiteral("可选基数"));
    grid.Cells(2, 0)->SetText(QStringLiteral("计算代号"));
    for (int row = 1; row <= 5; ++row) {
        grid.Cells(1, row)->SetText(QString::fromUtf8(kParameters[row - 1][0]));
        grid.Cells(2, row)->SetText(QLatin1String(kParameters[row - 1][1]));
    }
    // Read-only from here on.
    grid.OnCellCanEdit = [](TKxGridModel*, const QPoint&, bool& allow) { allow = false; };
    grid.OnCellCanModify = grid.OnCellCanEdit;
    // Adds up the rows with one pixel of line under each and two pixels at either end: six rows of
    // 20 give 2 + 6 * 21 + 2 = 130. The fixed height shows the whole table and leaves the
    // remaining space to the item grid.
    int height = 2;
    for (int row = 0; row < grid.RowCount(); ++row)
        height += grid.GetRowHeights(row) + 1;
    grid.setFixedHeight(height + 2);
}

// Makes an action owned by the pane whose trigger calls the given member function. The call goes
// through runGuarded, so each command made here gets the same handling of exceptions.
QAction* TDealPaymentFrame::addAction(const char* name, const QString& caption, void (TDealPaymentFrame::*run)())
{
    auto* action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    connect(action, &QAction::triggered, this, [this, run] { runGuarded([this, run] { (this->*run)(); }); });
    return action;
}

void TDealPaymentFrame::createActions()
{
    // Built by hand because its work is done by the free function DeleteSelectedRows, and
    // addAction takes only member functions of the pane.
    m_actnDelete = new QAction(QStringLiteral("删除"), this);
    m_actnDelete->setObjectName(QStringLiteral("actnDelete"));
    connect(m_actnDelete, &QAction::triggered, this,
        [this] { runGuarded([this] { DeleteSelectedRows(m_adapter, *m_grid); }); });
    m_actnCalculatePhasePay = addAction(
        "actnCalculatePhasePay", QStringLiteral("计算本期合同支付"), &TDealPaymentFrame::actnCalculatePhasePayExecute);
    m_actnSetDealPayPlan = addAction(
        "actnSetDealPayPlan", QStringLiteral("设置计提期限"), &TDealPaymentFrame::actnSetDealPayPlanExecute);
    m_actnSetDealPayPlan->setToolTip(QStringLiteral("达到条件时，即刻计量至付(扣)款限额"));
    m_actnSetDealPayPlan->setStatusTip(m_actnSetDealPayPlan->toolTip());
    m_actnCanCalc = addAction("actnCanCalc", QStringLiteral("停用/启用"), &TDealPaymentFrame::actnCanCalcExecute);
    m_actnWithoutCalcCurPay = addAction("actnWithoutCalcCurPay", QStringLiteral("不参与本期应付计算"),
        &TDealPaymentFrame::actnWithoutCalcCurPayExecute);
}

void TDealPaymentFrame::createPopup()
{
    m_popup = new TPanePopup(*m_grid, this);
    m_popup->setObjectName(QStringLiteral("pmDealPayment"));
    m_popup->addAction(m_actnDelete);
    for (QAction* action : { m_actnCalculatePhasePay, m_actnSetDealPayPlan, m_actnCanCalc, m_actnWithoutCalcCurPay }) {
        m_popup->addSeparator();
        m_popup->addAction(action);
    }
    // A change of the current row refreshes the expression box but not the actions, so their state
    // is worked out again each time the menu opens.
    m_popup->OnPopup = [this] { UpdateActions(); };
}

void TDealPaymentFrame::bindGridEvents()
{
    FollowCurrentCell(*m_grid, [this] { showExpression(); });
    m_grid->OnCellGetColor = [this](TKxGridModel*, const QPoint& coord, TColor& color) { CellGetColor(coord, color); };
    // Without a hint from CellHint both text and canShow keep the values the grid passed in, so
    // the grid's own hint stands.
    m_grid->OnShowHint = [this](QString& text, bool& canShow, THintInfo&, const QPoint& coord) {
        if (std::optional<QString> hint = CellHint(coord)) {
            text = *hint;
            canShow = true;
        }
    };
    m_grid->OnCanEditAcceptKey = [this](QChar& key, bool& accept) { gridAcceptKey(key, accept); };
}

// ---- state -----------------------------------------------------------------

void TDealPaymentFrame::RefreshPhaseState()
{
    TndGridColumnList& columns = m_adapter->Columns();
    // With no period at all the amounts stay editable, whatever IsMeasureReadOnly says.
    const bool amountsReadOnly = m_tender.HasPhase() && m_tender.IsMeasureReadOnly();
    PaneColumnOf(columns, "CurTotalPrice").SetReadOnly(amountsReadOnly);
    // The box writes into the same cell, so it has to follow the column. storeExpression also
    // relies on this flag to refuse a write.
    m_exprs->setReadOnly(amountsReadOnly);
    // These columns follow the approval of the period, not the read-only state of its measurement,
    // so they can be open while the amounts are locked, or the reverse.
    SetColumnsReadOnly(columns, { "Name", "IsMinus", "StartedPrice", "RangePrice" }, m_tender.IsPhaseApproved());
    // Items are added and reordered only in the period in progress.
    const bool inProgress = m_tender.IsPhaseInProgress();
    // Starts from the present options so that flags other than these three are kept.
    TndGridDBAOptions options = m_adapter->Options();
    options.setFlag(TndGridDBAOption::aoAllowInsert, inProgress);
    options.setFlag(TndGridDBAOption::aoAllowUpMove, inProgress);
    options.setFlag(TndGridDBAOption::aoAllowDownMove, inProgress);
    m_adapter->SetOptions(options);
    m_grid->InvalidateGrid();
    // The current cell may hold another text in the new period though the grid position did not
    // move, so the box is loaded again here.
    showExpression();
}

TndDataRecord* TDealPaymentFrame::itemAtRow(int row) const
{
    const TndDataView* view = m_adapter->DataView();
    // With three records, rows 1 to 3 give indexes 0 to 2. The heading row gives -1 and row 4
    // gives 3, and both end in nullptr.
    const int index = row - kFixedRows;
    return view && index >= 0 && index < view->RecordCount() ? view->Records(index) : nullptr;
}

TndDataRecord* TDealPaymentFrame::CurrentItem() const
{
    return itemAtRow(m_grid->GetCurRow());
}

QString TDealPaymentFrame::fieldAt(int col) const
{
    TndGridColumn* column = nullptr;
    return m_adapter->ColumnAtGridCol(col, column) && column ? column->FieldName() : QString();
}

// ---- row colours and hints --------------------------------------------------

void TDealPaymentFrame::CellGetColor(const QPoint& coord, TColor& color) const
{
    if (coord.x() < m_grid->FixedColCount())
        return;
    const TndDataRecord* item = itemAtRow(coord.y());
    if (!item)
        return;
    const int calcType = intOf(*item, cols::kCalcType);
    // Zero stands for no viewed period and leads to the plain window colour below.
    const int viewed = m_tender.HasPhase() ? m_tender.PhaseIndex() : 0;
    const int created = intOf(*item, cols::kCreatePhaseID);
    // The first matching rule wins, so the result item and items outside the payable keep their
    // colour whichever period made them. When period 3 is viewed, an item made in 5 is grey, one
    // made in 3 gets the info colour, and one made in 2 keeps the colour passed in.
    if (calcType == TDealPaymentData::kCalcResult)
        color = kResultRow;
    else if (calcType == TDealPaymentData::kCalcOutside)
        color = kOutsideRow;
    else if (viewed == 0)
        color = TColors::clWindow;
    else if (created > viewed)
        color = kLaterOrStopped;
    else if (created == viewed)
        color = kit::clInfoBk;
    // Tested after the chain, so being stopped overrides any colour chosen above.
    if (m_commands->IsStopped(*item))
        color = kLaterOrStopped;
}

std::optional<QString> TDealPaymentFrame::CellHint(const QPoint& coord)
{
    TndDataRecord* item = itemAtRow(coord.y());
    // Only a current amount that comes from a formula and has a plan gets a hint; a typed amount
    // or another column gives none.
    if (!item || fieldAt(coord.x()) != cols::kCurTotalPrice || textOf(*item, cols::kFormula).isEmpty()
        || intOf(*item, cols::kPlanType) == TDealPaymentData::kPlanNone)
        return std::nullopt;
    const QString plan = QStringLiteral("计提期限为（%1）").arg(m_data.GetPlanText(*item));
    TkxCell* cell = m_grid->GetCell(coord.x(), coord.y());
    // The notice that the deadline is reached needs an amount showing in the cell. With an empty
    // cell the hint gives the plan text alone.
    if (cell && !cell->GetDisplayText().isEmpty() && m_data.IsPlanReached(*item))
        return QStringLiteral("已达到计提期限，使用公式计算的当期金额须一次性计提至限额\n") + plan;
    return plan;
}

// ---- typing ----------------------------------------------------------------------

bool TDealPaymentFrame::ExprsAccepts(const QString& field, QChar ch)
{
    // Backspace (8) and control code 17 pass before the field is looked at, so they work even when
    // the field is empty.
    if (ch == QChar(8) || ch == QChar(17))
        return true;
    // Amount formulas and limit formulas admit different letters, so the same key can be taken in
    // one column and refused in the other.
    if (field == cols::kCurTotalPrice)
        return isFormulaSign(ch) || isOneOf(kAmountLetters, ch);
    if (field == cols::kStartedPrice || field == cols::kRangePrice)
        return isFormulaSign(ch) || isOneOf(kLimitLetters, ch);
    return false;
}

void TDealPaymentFrame::gridAcceptKey(QChar& key, bool& accept)
{
    // The adapter has judged by the column's field or, failing that, by the
    // field its value is looked up in; a current-amount column bound to
    // neither takes what the expression box takes.
    TndGridColumn* column = nullptr;
    if (!m_adapter->ColumnAtGridCol(m_grid->GetCurCol(), column) || !column)
        return;
    const TndViewColumn* viewColumn = column->ViewColumn();
    if (viewColumn && (viewColumn->Field() || viewColumn->LookupResult()))
        return;
    if (column->FieldName() == cols::kCurTotalPrice) {
        // Replaced before the test, because isFormulaSign knows only the ASCII point. The key is a
        // reference, so the grid goes on with the replaced character.
        if (isFullStop(key))
            key = QLatin1Char('.');
        accept = ExprsAccepts(cols::kCurTotalPrice, key);
        if (!accept)
            m_grid->SetKeyRefusal(KeyRefusalText(key, TKeyRefusal::NumberOrFormula));
    }
}

// ---- the expression box --------------------------------------------------------

bool TDealPaymentFrame::isExprsColumn(int col) const
{
    const QString field = fieldAt(col);
    return field == cols::kCurTotalPrice || field == cols::kStartedPrice || field == cols::kRangePrice;
}

void TDealPaymentFrame::showExpression()
{
    TkxCell* cell = m_grid->GetCurCell();
    if (!cell || !CurrentItem() || !isExprsColumn(m_grid->GetCurCol())) {
        m_exprs->clear();
        return;
    }
    // Takes GetText and not the display text, as this is the text storeExpression compares with
    // and writes back.
    m_exprs->setText(cell->GetText());
}

void TDealPaymentFrame::storeExpression()
{
    // The flag stops a nested call: if the write below makes the box lose focus again, the second
    // call returns at once.
    if (m_storingExpression || m_exprs->isReadOnly() || !isExprsColumn(m_grid->GetCurCol()) || !CurrentItem())
        return;
    TkxCell* cell = m_grid->GetCurCell();
    if (!cell)
        return;
    m_storingExpression = true;
    // Clears the flag on every way out, an exception from SetText included. Left set, it would
    // block all later writes from the box.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done { m_storingExpression };
    // Passing through the box without a change writes nothing to the data.
    if (cell->GetText() != m_exprs->text())
        cell->SetText(m_exprs->text());
    // Reads the cell back, so the box shows what the cell holds after the write, even if that is
    // not what was typed.
    showExpression();
}

bool TDealPaymentFrame::filterExprsKey(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Nothing is stored here directly: moving the focus sends FocusOut to the box, and
        // eventFilter then calls storeExpression.
        m_grid->setFocus();
        return true;
    }
    // Handled ahead of the character test, since Ctrl+C can arrive with a control character as its
    // text, which ExprsAccepts would refuse. Without a selection the clipboard keeps its content.
    if (event->matches(QKeySequence::Copy)) {
        if (m_exprs->hasSelectedText())
            QApplication::clipboard()->setText(m_exprs->selectedText());
        return true;
    }
    const QString text = event->text();
    if (text.isEmpty() || text.at(0) == QChar(0x7F))
        return false; // moves and deletions are no typed characters
    // Outside the formula columns the field is empty, and ExprsAccepts then refuses all but its
    // two control codes.
    const QString field = isExprsColumn(m_grid->GetCurCol()) ? fieldAt(m_grid->GetCurCol()) : QString();
    // A single refused character drops the whole key event, also when it carries several
    // characters.
    for (const QChar ch : text)
        if (!ExprsAccepts(field, ch))
            return true;
    return false;
}

// A refused key press ends here by returning true. FocusOut is passed on after the store because
// the line edit must still handle its own loss of focus, and runGuarded keeps exceptions from
// passing through Qt's event delivery.
bool TDealPaymentFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_exprs) {
        if (event->type() == QEvent::KeyPress && filterExprsKey(static_cast<QKeyEvent*>(event)))
            return true;
        if (event->type() == QEvent::FocusOut)
            runGuarded([this] { storeExpression(); });
    }
    return QWidget::eventFilter(watched, event);
}

// ---- insert and delete ----------------------------------------------------------

bool TDealPaymentFrame::InsertItem()
{
    if (!m_adapter->GetActive())
        return false;
    if (!m_adapter->CanInsert()) {
        TellPeriodRefuses(m_tender, QStringLiteral("新增合同支付项"));
        return false;
    }
    // A typed name makes the item (an item without a name is refused), so
    // the new item's row is the first empty row, with its name cell open.
    const int nameCol = m_adapter->VisibleIndexOfField(cols::kName) + m_adapter->FirstGridCol();
    // With one heading row and four records, the records fill rows 1 to 4 and the new item's name
    // opens in row 5.
    const int row = m_grid->FixedRowCount() + m_adapter->GetRecordCount();
    // Ends an edit still open in another cell before the current cell moves.
    m_grid->SetEditing(false);
    m_grid->setFocus();
    m_grid->Selection().SetCurrent({ nameCol, row });
    m_grid->SetEditing(true);
    // The grid may decline to open the cell, so the result is read from it and not assumed.
    return m_grid->Editing();
}

bool TDealPaymentFrame::CheckMoveItems()
{
    // The same condition RefreshPhaseState uses for the move options; asked again here so that the
    // user gets a reason.
    if (m_tender.IsPhaseInProgress())
        return true;
    TellPeriodRefuses(m_tender, QStringLiteral("调整合同支付项的顺序"));
    return false;
}

bool TDealPaymentFrame::AskDeleteItems()
{
    // An item the user made goes with its name and formulas, once confirmed.
    // An item that may not go (of the default list, locked, or holding an
    // amount) says why at once, with no question, and nothing goes.
    const TGridRect bounds = m_grid->Selection().GetBounds();
    QStringList names;
    QStringList refusals;
    // Bottom is exclusive: bounds of 2 and 4 cover rows 2 and 3. Selected rows without an item are
    // passed over.
    for (int row = bounds.Top; row < bounds.Bottom; ++row) {
        const TndDataRecord* item = itemAtRow(row);
        if (!item)
            continue;
        if (const QString refusal = m_data.DeleteRefusal(*item); !refusal.isEmpty())
            refusals << refusal;
        // Refused items are counted here too, so TellDeleteRefused gets the number of all selected
        // items beside the list of refusals.
        names << textOf(*item, cols::kName);
    }
    if (TellDeleteRefused(refusals, names.size()))
        return false;
    // A selection of empty rows only has nothing to confirm and returns true without a question.
    return names.isEmpty() || AskDeleteRows(QStringLiteral("合同支付项"), names);
}

// ---- commands -------------------------------------------------------------------

void TDealPaymentFrame::UpdateActions()
{
    TndDataRecord* item = CurrentItem();
    m_actnDelete->setEnabled(m_adapter->CanDelete());
    m_actnCalculatePhasePay->setEnabled(!m_tender.IsMeasureReadOnly());
    m_actnSetDealPayPlan->setEnabled(item != nullptr);

    // True only with an item present; the dereference of item further down depends on this test
    // coming first.
    const bool userItem = item && TDealPaymentCommands::IsUserItem(*item);
    const bool canEditDraft = m_tender.CanEditDraftPhase();
    m_actnCanCalc->setVisible(userItem && canEditDraft);
    m_actnCanCalc->setText(item && m_commands->IsStopped(*item) ? QStringLiteral("启用") : QStringLiteral("停用"));
    // Offered only for an item made in the viewed period itself, while that period is an editable
    // draft or when the tender has no period.
    m_actnWithoutCalcCurPay->setVisible(userItem && intOf(*item, cols::kCreatePhaseID) == m_tender.PhaseIndex()
        && (canEditDraft || !m_tender.HasPhase()));
}

bool TDealPaymentFrame::CanSetPlan(const TndDataRecord& item)
{
    // An empty refusal means the plan may be set. Otherwise the refusal itself says whether it is
    // shown as information or as an error.
    const std::optional<TDealPaymentCommands::Refusal> refusal = m_commands->PlanRefusal(item);
    if (!refusal)
        return true;
    if (refusal->info)
        ShowInfo(refusal->text);
    else
        ShowError(refusal->text);
    return false;
}

void TDealPaymentFrame::actnCalculatePhasePayExecute()
{
    // The command may be reached after the viewed period changed under it.
    if (!m_commands->CalculatePhasePay() && m_tender.HasPhase())
        ShowInfo(QStringLiteral("历史数据不可重新计算。"));
    m_grid->InvalidateGrid();
    showExpression();
}

void TDealPaymentFrame::actnSetDealPayPlanExecute()
{
    TndDataRecord* item = CurrentItem();
    if (!item || !CanSetPlan(*item))
        return;
    // The record is written only after OK; on cancel the form is dropped and the item keeps its
    // plan.
    TDealPayPlanForm form(*item, m_tender, this);
    if (RunPlanForm(form))
        form.SaveToRecord();
    m_grid->InvalidateGrid();
}

// Stopping changes the row's colour and may change the amount, while the current cell stays where
// it is. Both the grid and the box are therefore refreshed by hand.
void TDealPaymentFrame::actnCanCalcExecute()
{
    if (TndDataRecord* item = CurrentItem()) {
        m_commands->ToggleStop(*item);
        m_grid->InvalidateGrid();
        showExpression();
    }
}

// The current item is tested again because UpdateActions does not run on every change of row, so
// the action may be triggered with no item.
void TDealPaymentFrame::actnWithoutCalcCurPayExecute()
{
    if (TndDataRecord* item = CurrentItem()) {
        m_commands->TakeOutOfPayable(*item);
        m_grid->InvalidateGrid();
        showExpression();
    }
}

TDealPaymentFrame* DockDealPaymentFrame(TProjectData& tender, QWidget* page)
{
    // Checked before anything is made, so a tender without open payment data leaves the page
    // untouched. The pane keeps a reference to the module's data, which must stay alive as long as
    // the pane does.
    TDealPaymentModule* module = tender.FindModule<TDealPaymentModule>();
    if (!module || !module->Data().IsOpen())
        return nullptr;
    auto* frame = new TDealPaymentFrame(tender, module->Data());
    DockFrame(frame, page, TAlign::alClient);
    frame->show();
    return frame;
}
