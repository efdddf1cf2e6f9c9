/*
 * Lets the user pick change orders from a grid in a modal dialog and hands the ticked codes and
 * quantities back to the caller. The grid's cell text is the working state: ticks, quantities and
 * available amounts are written as text and parsed back for totals and checks. In Fixed mode the
 * quantity to distribute comes from the caller; in Free mode it follows the sum of the ticked
 * rows. The numeric decisions are left to m_rules, and m_rewriting keeps the grid callbacks from
 * reacting to the form's own writes.
 */
#include "ui/changes/TBGLSelectForm.h"

#include "controls/grid/TKXGrid.h"
#include "controls/grid/cells/TKxProCheckBoxCell.h"
#include "controls/grid/model/TCellInfos.h"
#include "controls/grid/model/TkxCell.h"
#include "controls/kit/KitColors.h"
#include "measure/changes/TBGLModule.h"
#include "measure/changes/TBGLSelectInfo.h"
#include "platform/UserInteraction.h"
#include "project/util/RoundUtils.h"
#include "project/util/TextUtils.h"
#include "ui/common/WindowHelpers.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace
{

// Starts at 1 because grid column 0 is the fixed column at the left edge; colCount therefore is 6
// and counts that column too.
enum Column { colSelect = 1, colCode, colName, colAvailable, colQuantity, colCount };

const QString kTrue = QStringLiteral("True");

double numberOf(const QString& text)
{
    bool ok = false;
    const double x = text.trimmed().toDouble(&ok);
    return ok ? x : 0;
}

} // namespace

TBGLSelectForm::TBGLSelectForm(TBGLData& data, const RoundingDigits& digits, const TBGLSelectInfo& oldSelection,
    double changeQuantity, Mode mode, QWidget* parent)
    : QDialog(parent)
    , m_data(data)
    , m_rules(digits)
    , m_old(oldSelection)
    , m_changeQuantity(changeQuantity)
    , m_mode(mode)
{
    buildLayout();
    // Needed here for Fixed mode, where FillCandidates leaves the label alone.
    updateInfoLabel();
    FillCandidates();
}

TBGLSelectForm::~TBGLSelectForm() = default;

void TBGLSelectForm::buildLayout()
{
    setWindowTitle(QStringLiteral("变更令选择"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(475, 281);
    m_info = new QLabel(this);
    m_info->setGeometry(10, 8, 455, 18);
    auto* title = new QLabel(QStringLiteral("可选变更令列表"), this);
    title->setGeometry(10, 32, 90, 18);
    auto* bar = new QFrame(this);
    bar->setFrameShape(QFrame::HLine);
    bar->setFrameShadow(QFrame::Sunken);
    bar->setGeometry(100, 40, 365, 2);
    m_grid = new TKXGrid(this);
    m_grid->setGeometry(10, 54, 455, 186);
    m_includeZero = new QCheckBox(QStringLiteral("显示可变更数量为0项"), this);
    m_includeZero->setGeometry(10, 250, 180, 22);
    m_ok = new QPushButton(QStringLiteral("确  定"), this);
    m_ok->setGeometry(300, 248, 75, 25);
    auto* cancel = new QPushButton(QStringLiteral("取  消"), this);
    cancel->setGeometry(390, 248, 75, 25);

    connect(m_includeZero, &QCheckBox::clicked, this, [this] { FillCandidates(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The callbacks are in place before the first fill, so that fill already depends on
    // m_rewriting to keep them quiet.
    m_grid->OnCellCanEdit = [this](TKxGridModel*, const QPoint& coord, bool& allow) { cellCanEdit(coord, allow); };
    m_grid->OnCellTextChanging = [this](TKxGridModel*, const QPoint& coord, QString& value, bool& accept) {
        cellTextChanging(coord, value, accept);
    };
    m_grid->OnCellValueChanged = [this](TkxCell* cell) { cellValueChanged(cell->GetCol(), cell->GetRow()); };
    m_grid->OnCellGetColor = [this](TKxGridModel*, const QPoint& coord, TColor& color) { cellGetColor(coord, color); };
}

void TBGLSelectForm::setupColumns()
{
    m_grid->SetFixedColCount(1);
    m_grid->SetFixedRowCount(1);
    m_grid->SetColCount(colCount);
    m_grid->SetColWidths(0, 25);
    const struct {
        int col;
        const char* caption;
        int width;
        Qt::Alignment alignment;
    } columns[] = {
        { colSelect, "选择", 35, Qt::AlignCenter },
        { colCode, "变更令号", 90, Qt::AlignLeft | Qt::AlignVCenter },
        { colName, "名称", 150, Qt::AlignLeft | Qt::AlignVCenter },
        { colAvailable, "可变更数量", 80, Qt::AlignRight | Qt::AlignVCenter },
        { colQuantity, "变更数量", 60, Qt::AlignRight | Qt::AlignVCenter },
    };
    for (const auto& column : columns) {
        m_grid->SetColWidths(column.col, column.width);
        m_grid->SetColTextAlign(column.col, TCellTextAligns::AlignmentToCode(column.alignment));
        m_grid->GetCell(column.col, 0)->SetText(QString::fromUtf8(column.caption));
        m_grid->GetCell(column.col, 0)->SetTextAlign(TCellTextAligns::AlignmentToCode(Qt::AlignCenter));
    }
    m_grid->SetColCellClass(colSelect, &TKxCheckBoxCell::Class());
}

// Rebuilds the list from nothing, also when the zero-quantity box is clicked. Rows start unticked,
// so earlier ticks are lost and the old selection is not ticked again. Candidate i goes to grid
// row i + 1, below the header row.
void TBGLSelectForm::FillCandidates()
{
    m_rewriting = true;
    m_grid->SetRowCount(1);
    setupColumns();
    m_rows = m_rules.Candidates(m_data, m_old, m_includeZero->isChecked());
    m_grid->SetRowCount(static_cast<int>(m_rows.size()) + 1);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        setCellText(colSelect, row, QStringLiteral("False"));
        setCellText(colCode, row, m_rows[i].code);
        setCellText(colName, row, m_rows[i].name);
        setCellText(colAvailable, row, FloatToText(m_rows[i].available));
    }
    m_rewriting = false;
    // The refill has cleared the ticks, so the total that follows them must be taken again; a
    // Fixed quantity belongs to the caller and stays.
    if (m_mode == Mode::Free) {
        m_changeQuantity = chosenTotal();
        updateInfoLabel();
    }
}

void TBGLSelectForm::updateInfoLabel()
{
    m_info->setText(QStringLiteral("当前变更清单：%1 变更数量：%2").arg(m_old.B_Code, FloatToText(m_changeQuantity)));
}

QString TBGLSelectForm::cellText(int col, int row) const
{
    return m_grid->GetDisplayTextAt(col, row);
}

void TBGLSelectForm::setCellText(int col, int row, const QString& text)
{
    m_grid->GetCell(col, row)->SetText(text);
}

bool TBGLSelectForm::ticked(int row) const
{
    return cellText(colSelect, row).compare(kTrue, Qt::CaseInsensitive) == 0;
}

// Sums the quantities of the ticked rows and rounds once at the end. exceptRow leaves one row out,
// for a caller that needs what the other rows already take: with 2, 3 and 4 ticked in rows 1 to 3,
// leaving out row 2 sums 6.
double TBGLSelectForm::chosenTotal(int exceptRow) const
{
    double total = 0;
    for (int row = 1; row < m_grid->RowCount(); ++row) {
        if (row != exceptRow && ticked(row))
            total += numberOf(cellText(colQuantity, row));
    }
    return m_rules.Round(total);
}

// A quantity can be typed only in a ticked row, since unticked rows do not count towards the
// total.
void TBGLSelectForm::cellCanEdit(const QPoint& coord, bool& allow) const
{
    allow = coord.y() >= 1 && (coord.x() == colSelect || (coord.x() == colQuantity && ticked(coord.y())));
}

// Runs before the new tick is stored, so newValue tells the coming state and the row itself is
// left out of the total. Ticking fills in a proposed quantity, unticking blanks it. For a Fixed
// quantity of 10 with 6 taken by other rows and 3 available here, Propose receives 10, 6 and 3.
void TBGLSelectForm::cellTextChanging(const QPoint& coord, QString& newValue, bool&)
{
    if (m_rewriting || coord.x() != colSelect || coord.y() < 1)
        return;
    m_rewriting = true;
    if (newValue.compare(kTrue, Qt::CaseInsensitive) != 0) {
        setCellText(colQuantity, coord.y(), QString());
    } else {
        const double available = numberOf(cellText(colAvailable, coord.y()));
        const double proposed
            = m_rules.Propose(m_mode == Mode::Fixed, m_changeQuantity, chosenTotal(coord.y()), available);
        setCellText(colQuantity, coord.y(), FloatToText(proposed));
    }
    m_rewriting = false;
}

// Runs once the cell holds its new text. A typed quantity is rounded and written back, or blanked
// after a message when the rules refuse it; blank text skips the check. The Free total is updated
// last, so it sees the corrected quantity as well as the one cellTextChanging filled in under the
// guard.
void TBGLSelectForm::cellValueChanged(int col, int row)
{
    if (m_rewriting || row < 1)
        return;
    if (col == colQuantity) {
        const QString text = cellText(colQuantity, row);
        if (!text.trimmed().isEmpty()) {
            const double v = m_rules.Round(numberOf(text));
            const double available = numberOf(cellText(colAvailable, row));
            m_rewriting = true;
            if (m_rules.Accepts(available, v)) {
                setCellText(colQuantity, row, FloatToText(v));
            } else {
                ShowError(QStringLiteral("当前输入的变更数量大于可变更数量，请重新输入！"));
                setCellText(colQuantity, row, QString());
            }
            m_rewriting = false;
        }
    }
    if (m_mode == Mode::Free && (col == colSelect || col == colQuantity)) {
        m_changeQuantity = chosenTotal();
        updateInfoLabel();
    }
}

// Leaves color as the grid passed it unless the quantity is out of range for the available amount.
void TBGLSelectForm::cellGetColor(const QPoint& coord, TColor& color) const
{
    if (coord.x() != colQuantity || coord.y() < 1)
        return;
    if (TBGLPickRules::IsOverRange(
            numberOf(cellText(colAvailable, coord.y())), numberOf(cellText(colQuantity, coord.y()))))
        color = kit::clRed;
}

// On an error from CheckClose the dialog stays open with the entries kept. In Free mode
// m_changeQuantity was itself set from chosenTotal().
bool TBGLSelectForm::btnOkClick()
{
    bool anyTicked = false;
    for (int row = 1; row < m_grid->RowCount() && !anyTicked; ++row)
        anyTicked = !cellText(colCode, row).isEmpty() && ticked(row);
    if (const auto error = m_rules.CheckClose(anyTicked, chosenTotal(), m_changeQuantity)) {
        ShowError(*error);
        return false;
    }
    accept();
    return true;
}

// Codes and quantities are appended in pairs, so entry n of one list belongs to entry n of the
// other. Rows A with 2 and B with 3.5 give A, B and 2, 3.5, with the rounded sum of 5.5 as
// Quantity.
void TBGLSelectForm::WriteSelection(TBGLSelectInfo& selection) const
{
    QStringList codes;
    QStringList quantities;
    for (int row = 1; row < m_grid->RowCount(); ++row) {
        if (cellText(colCode, row).isEmpty() || !ticked(row))
            continue;
        codes << cellText(colCode, row);
        quantities << cellText(colQuantity, row);
    }
    selection.Quantity = chosenTotal();
    selection.SetBGLCodeText(JoinDelimitedText(codes));
    selection.SetBGLNumText(JoinDelimitedText(quantities));
}

namespace
{

// selection is both input and output: its Quantity seeds the form, and it is overwritten only
// after OK. False means there was no tender or module, or the user cancelled; selection is then
// unchanged.
bool showPicker(
    const TBGLSelectInfo& oldSelection, TBGLSelectInfo& selection, TProjectData* tender, TBGLSelectForm::Mode mode)
{
    TBGLModule* module = tender ? TBGLModule::Of(*tender) : nullptr;
    if (!module)
        return false;
    TBGLSelectForm form(
        module->Data(), module->ChangeOrderDigits(), oldSelection, selection.Quantity, mode, GetDialogOwner());
    if (form.exec() != QDialog::Accepted)
        return false;
    form.WriteSelection(selection);
    return true;
}

} // namespace

bool ShowBGLSelectForm(const TBGLSelectInfo& oldSelection, TBGLSelectInfo& selection, TProjectData* tender)
{
    return showPicker(oldSelection, selection, tender, TBGLSelectForm::Mode::Fixed);
}

// The incoming selection.Quantity has no lasting effect here, as the first fill replaces it with
// the total of the ticked rows.
bool ShowBGLSelectFormFree(const TBGLSelectInfo& oldSelection, TBGLSelectInfo& selection, TProjectData* tender)
{
    return showPicker(oldSelection, selection, tender, TBGLSelectForm::Mode::Free);
}

bool TBGLSelectPicker::ShowBGLSelectForm(const TBGLSelectInfo& current, TBGLSelectInfo& selection, TProjectData* tender)
{
    // The leading :: is required: without it the name finds this member first and the call would
    // recurse without end.
    return ::ShowBGLSelectForm(current, selection, tender);
}
