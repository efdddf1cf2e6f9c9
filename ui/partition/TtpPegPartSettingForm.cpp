/*
 * Asks how many tenders to make and where each but the last ends, and turns the answers into
 * "start~end" texts. The grid cells hold what was typed: an end is copied into the start of the
 * next row, so neighbouring tenders share a station. A new count goes through SetCount to
 * buildGrid, which lays the rows out again and puts back the ends that still fit. Confirming runs
 * through done to Confirm, and Ranges is filled only when that succeeds.
 */
#include "ui/partition/TtpPegPartSettingForm.h"

#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TColor.h"
#include "controls/grid/model/TkxCell.h"
#include "gather/partition/TtpPartTenderSet.h"
#include "platform/UserInteraction.h"
#include "project/util/TPegFilter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace
{
constexpr int kStartCol = 1;
constexpr int kEndCol = 2;

// The start and end texts of a range as typed ("K1+000~K5+000").
QPair<QString, QString> splitRange(const QString& range)
{
    // "K1+000~K5+000" gives K1+000 and K5+000. Without a tilde the whole text is the start and the
    // end is empty.
    const qsizetype tilde = range.indexOf(QLatin1Char('~'));
    if (tilde < 0)
        return { range.trimmed(), QString() };
    return { range.left(tilde).trimmed(), range.mid(tilde + 1).trimmed() };
}
} // namespace

// The window hints leave a title bar without a close button, so the dialog is left by its buttons
// or the keyboard.
TtpPegPartSettingForm::TtpPegPartSettingForm(const QStringList& ranges, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_leCount(new QLineEdit(this))
    , m_labHint(new QLabel(this))
    , m_zgTenders(new TKXGrid(this))
    , m_btnOK(new QPushButton(QStringLiteral("确 定"), this))
    , m_btnCancel(new QPushButton(QStringLiteral("取 消"), this))
{
    setWindowTitle(QStringLiteral("标段划分-距离模式"));
    m_leCount->setObjectName(QStringLiteral("leCount"));
    m_zgTenders->setObjectName(QStringLiteral("zgTenders"));
    // At most four digits and no sign, so the text always fits an int and is never negative. The
    // upper limit on tenders is checked in SetCount.
    m_leCount->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), this));
    m_leCount->setAlignment(Qt::AlignRight);
    m_zgTenders->SetFixedColCount(1);
    m_zgTenders->SetFixedRowCount(1);
    m_zgTenders->SetColCount(3);
    m_zgTenders->SetColWidths(0, 30);
    m_zgTenders->SetColWidths(kStartCol, 150);
    m_zgTenders->SetColWidths(kEndCol, 150);
    // With three tenders the ends of rows 1 and 2 can be typed; the last end belongs to the road.
    m_zgTenders->OnCellCanEdit = [this](TKxGridModel*, const QPoint& coord, bool& allow) {
        allow = coord.x() == kEndCol && coord.y() >= 1 && coord.y() < m_count;
    };
    // Carries a typed end on to the start of the next row. The last row is left out because no row
    // follows it.
    m_zgTenders->OnCellTextChanged = [this](TKxGridModel*, int col, int row) {
        if (col == kEndCol && row >= 1 && row < m_count)
            m_zgTenders->Cells(kStartCol, row + 1)->SetText(EndOf(row));
    };

    // Has to come before buildGrid, which writes both road stations into the grid. If the last
    // range has no tilde, its single station serves as the road's end.
    if (!ranges.isEmpty()) {
        m_roadStart = splitRange(ranges.first()).first;
        const auto last = splitRange(ranges.last());
        m_roadEnd = last.second.isEmpty() ? last.first : last.second;
    }
    buildGrid(int(ranges.size()));
    // The list counts from 0 and the rows from 1, so ranges[row] is the tender after this row, and
    // its start is this row's end. For K0+000~K3+000 and K3+000~K8+000, row 1 gets the end K3+000.
    for (int row = 1; row < m_count; ++row)
        SetEnd(row, splitRange(ranges[row]).first);
    // Set before textChanged is connected, so the grid just filled is not built a second time.
    m_leCount->setText(QString::number(m_count));
    connect(m_leCount, &QLineEdit::textChanged, this, [this] { countEdited(); });
    connect(m_btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("划分标段数： "), this));
    countRow->addWidget(m_leCount);
    countRow->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(countRow);
    layout->addWidget(m_labHint);
    layout->addWidget(m_zgTenders, 1);
    layout->addLayout(buttons);
    resize(400, 420);
}

void TtpPegPartSettingForm::countEdited()
{
    SetCount(m_leCount->text().toInt()); // an empty edit reads 0
}

bool TtpPegPartSettingForm::SetCount(int count)
{
    // Returns before anything is touched, so the count, the hint and the grid stay as they were.
    // The edit still holds the refused number; Count gives the one in force.
    if (count > TtpPartTenderSet::kMaxPartCount) {
        ShowWarning(QStringLiteral("最多仅支持划分为%1个标段。").arg(TtpPartTenderSet::kMaxPartCount));
        return false;
    }
    buildGrid(count);
    return true;
}

void TtpPegPartSettingForm::buildGrid(int count)
{
    count = std::max(count, 0);
    // The ends typed so far stay where the rows stay.
    QStringList ends;
    // Read before the count and the cells change. The old last row is skipped because its end was
    // the road's and not typed. Going from 4 tenders to 3 keeps the ends of rows 1 and 2; going
    // from 3 to 5 keeps the same two and leaves rows 3 and 4 empty.
    for (int row = 1; row < std::min(m_count, count); ++row)
        ends << EndOf(row);
    // Set before the rows are written, because SetEnd and the grid's handlers check rows against
    // it.
    m_count = count;
    if (count == 1)
        m_labHint->setText(QStringLiteral("仅划分为1个标段"));
    else if (count > 1)
        m_labHint->setText(
            QStringLiteral("请输入%1~%2之间的前%3个标段的终点桩号：").arg(m_roadStart, m_roadEnd).arg(count - 1));
    else
        m_labHint->clear();

    TKXGrid& grid = *m_zgTenders;
    grid.SetRowCount(count + 1);
    grid.Cells(kStartCol, 0)->SetText(QStringLiteral("起点桩号"));
    grid.Cells(kEndCol, 0)->SetText(QStringLiteral("终点桩号"));
    for (int row = 1; row <= count; ++row) {
        grid.Cells(0, row)->SetText(QString::number(row));
        TkxCell* start = grid.Cells(kStartCol, row);
        TkxCell* end = grid.Cells(kEndCol, row);
        start->SetColor(TColor(kReadOnlyColor));
        end->SetColor(row == count ? TColor(kReadOnlyColor) : TColors::clWindow);
        // Only the first start and the last end are known from the road; the others are blanked
        // here. With one tender, row 1 gets both.
        start->SetText(row == 1 ? m_roadStart : QString());
        end->SetText(row == count ? m_roadEnd : QString());
    }
    // A loop of its own, because SetEnd also writes the start of the next row, which the loop
    // above would blank again on its next pass.
    for (int row = 1; row < count; ++row) {
        if (row - 1 < ends.size())
            SetEnd(row, ends[row - 1]);
    }
}

void TtpPegPartSettingForm::SetEnd(int row, const QString& peg)
{
    // The last row is refused along with rows outside the grid, so the road's end cannot be
    // overwritten.
    if (row < 1 || row >= m_count)
        return;
    // Writes both cells, keeping the rule that a tender starts where the one above it ends.
    m_zgTenders->Cells(kEndCol, row)->SetText(peg);
    m_zgTenders->Cells(kStartCol, row + 1)->SetText(peg);
}

QString TtpPegPartSettingForm::StartOf(int row) const
{
    return m_zgTenders->Cells(kStartCol, row)->GetText();
}

QString TtpPegPartSettingForm::EndOf(int row) const
{
    return m_zgTenders->Cells(kEndCol, row)->GetText();
}

QString TtpPegPartSettingForm::Hint() const
{
    return m_labHint->text();
}

bool TtpPegPartSettingForm::Confirm()
{
    // Collected in a local list, so an empty cell halfway leaves the earlier Ranges untouched.
    QStringList ranges;
    for (int row = 1; row <= m_count; ++row) {
        const QString start = StartOf(row).trimmed();
        const QString end = EndOf(row).trimmed();
        if (start.isEmpty() || end.isEmpty()) {
            ShowWarning(QStringLiteral("请填写需要的桩号信息。"));
            return false;
        }
        ranges << start + QLatin1Char('~') + end;
    }
    m_ranges = ranges;
    return true;
}

void TtpPegPartSettingForm::done(int result)
{
    // QDialog::accept ends up here. Returning without calling the base keeps the dialog open for
    // correction, while cancelling skips the check.
    if (result == QDialog::Accepted && !Confirm())
        return;
    QDialog::done(result);
}
