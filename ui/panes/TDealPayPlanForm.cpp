/*
 * Edits the accrual deadline of one record on working members and controls, leaving the record
 * untouched until SaveToRecord. loadFromRecord fills the members once; after that, clicks and
 * edits pass through SetKind, SetSubKind or the event filter into UpdateResult, which evaluates
 * the limit and lets describe word the result. m_limit and m_limitText belong together: the text
 * tells which input the number was computed from, and a difference from the edit means the limit
 * has to be evaluated again. TryAccept relies on this before it checks the limit and closes.
 */
#include "ui/panes/TDealPayPlanForm.h"

#include "controls/kit/GuardedCall.h"
#include "measure/payment/PaymentColumns.h"
#include "measure/payment/PaymentValues.h"
#include "measure/payment/TDealPaymentCommands.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPaymentModules.h"
#include "platform/QmError.h"
#include "platform/UserInteraction.h"
#include "project/tender/TProjectData.h"
#include "project/util/RoundUtils.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

using namespace PaymentValues;
namespace cols = DealPaymentColumns;

namespace
{

// The highest plan type, and also the index of its radio button in m_kinds.
constexpr int kPlanByAmount = 2;
const QColor kDisabledCaption(80, 80, 80);

// Throws instead of giving nothing back, as the commands need a reference. It runs in the
// constructor's initializer list, so without the module no dialog comes into being.
IPaymentOwner& paymentOf(TProjectData& tender)
{
    TDealPaymentModule* module = tender.FindModule<TDealPaymentModule>();
    if (!module)
        throw EQmError(QStringLiteral("标段没有合同支付数据。"), QStringLiteral("no TDealPaymentModule"));
    return *module;
}

// Sized at once, so that the caller can place the next control by this one's width.
QLabel* label(const QString& text, QWidget* parent, int x, int y)
{
    auto* result = new QLabel(text, parent);
    result->move(x, y);
    result->adjustSize();
    return result;
}

QRadioButton* radio(const QString& text, QWidget* parent, int x, int y)
{
    auto* result = new QRadioButton(text, parent);
    result->move(x, y);
    result->adjustSize();
    return result;
}

// A group's caption is black while it can be used, dark grey otherwise.
void setGroupEnabled(QGroupBox& group, bool enabled)
{
    group.setEnabled(enabled);
    QPalette palette = group.palette();
    palette.setColor(QPalette::Disabled, QPalette::WindowText, kDisabledCaption);
    palette.setColor(QPalette::Active, QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, Qt::black);
    group.setPalette(palette);
}

} // namespace

// The record is kept by reference and read again by SaveToRecord, so it must outlive the dialog.
// The controls have to exist before loadFromRecord fills them.
TDealPayPlanForm::TDealPayPlanForm(TndDataRecord& item, TProjectData& tender, QWidget* parent)
    : QDialog(parent)
    , m_item(item)
    , m_tender(tender)
    , m_commands(std::make_unique<TDealPaymentCommands>(paymentOf(tender)))
{
    setObjectName(QStringLiteral("TDealPayPlanForm"));
    setWindowTitle(QStringLiteral("设置计提期限"));
    // The controls stand at fixed coordinates without a layout, so the size is fixed as well.
    setFixedSize(403, 259);
    createControls();
    loadFromRecord();
}

TDealPayPlanForm::~TDealPayPlanForm() = default;

void TDealPayPlanForm::createControls()
{
    QLabel* before = label(QStringLiteral("请设置付(扣)款项"), this, 16, 14);
    QLabel* name = label(textOf(m_item, cols::kName), this, before->x() + before->width(), 14);
    name->setObjectName(QStringLiteral("labItemName"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    // Bold text is wider; the size is taken again because the label that follows is placed by it.
    name->adjustSize();
    label(QStringLiteral("的计提期限"), this, name->x() + name->width() + 6, 14);

    label(QStringLiteral("限制模式为："), this, 16, 42);
    const QString kindNames[] = { QStringLiteral("无"), QStringLiteral("计量期数"), QStringLiteral("计量金额") };
    const int kindX[] = { 96, 156, 246 };
    for (int kind = 0; kind < 3; ++kind) {
        m_kinds[size_t(kind)] = radio(kindNames[kind], this, kindX[kind], 40);
        // The form does the excluding itself in applyKind. Without auto-exclusion a click on the
        // checked button unchecks it, which SetKind puts right.
        m_kinds[size_t(kind)]->setAutoExclusive(false);
        connect(m_kinds[size_t(kind)], &QRadioButton::clicked, this,
            [this, kind] { runGuarded([this, kind] { SetKind(kind); }); });
    }

    m_gbPeriods = new QGroupBox(QStringLiteral("计量期数模式"), this);
    m_gbPeriods->setGeometry(8, 64, 387, 46);
    label(QStringLiteral("限制期数： "), m_gbPeriods, 12, 21);
    m_periods = new QSpinBox(m_gbPeriods);
    m_periods->setObjectName(QStringLiteral("edtPeriods"));
    m_periods->setGeometry(84, 17, 80, 22);
    // setValue clamps to this range, so a stored deadline of 60 periods shows as 50.
    m_periods->setRange(2, 50);
    m_periods->setValue(2);
    // Lets eventFilter catch Enter here, as for the limit edit below.
    m_periods->installEventFilter(this);
    connect(m_periods, &QSpinBox::valueChanged, this, [this] { runGuarded([this] { UpdateResult(); }); });

    m_gbAmount = new QGroupBox(QStringLiteral("计量金额模式"), this);
    m_gbAmount->setGeometry(8, 114, 387, 76);
    const int subX[] = { 8, 134, 260 };
    for (int sub = 0; sub < 3; ++sub) {
        // The names come from the same function that describe uses, so button and result text
        // agree.
        m_subKinds[size_t(sub)] = radio(TDealPaymentCommands::PlanMeasureName(sub), m_gbAmount, subX[sub], 20);
        m_subKinds[size_t(sub)]->setAutoExclusive(false);
        connect(m_subKinds[size_t(sub)], &QRadioButton::clicked, this,
            [this, sub] { runGuarded([this, sub] { SetSubKind(sub); }); });
    }
    label(QStringLiteral("限制金额： "), m_gbAmount, 12, 49);
    m_limitEdit = new QLineEdit(m_gbAmount);
    m_limitEdit->setObjectName(QStringLiteral("edtLimit"));
    m_limitEdit->setGeometry(84, 45, 180, 22);
    m_limitEdit->installEventFilter(this);
    label(QStringLiteral("="), m_gbAmount, 270, 49);
    m_value = label(QStringLiteral("0"), m_gbAmount, 282, 49);
    m_value->setObjectName(QStringLiteral("labValue"));
    m_value->setFixedWidth(92);

    label(QStringLiteral("设置为："), this, 16, 196);
    m_result = label(QStringLiteral("无"), this, 68, 196);
    m_result->setObjectName(QStringLiteral("labResult"));
    m_result->setFixedWidth(320);
    m_note = label(QStringLiteral("当期金额直接计量至(扣款限额 - 截止上期金额)"), this, 16, 214);
    m_note->setObjectName(QStringLiteral("labNote"));

    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setGeometry(230, 230, 75, 25);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setGeometry(316, 230, 75, 25);
    // Enter in an edit moves on to "确定" instead of closing the dialog.
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, [this] { runGuarded([this] { TryAccept(); }); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TDealPayPlanForm::loadFromRecord()
{
    const int planType = intOf(m_item, cols::kPlanType);
    // An unknown plan type falls back to 0, which leaves both groups disabled.
    m_kind = planType >= 0 && planType <= kPlanByAmount ? planType : 0;
    m_subKind = 0;
    if (m_kind == TDealPaymentData::kPlanByPeriods) {
        // Keeps valueChanged from running UpdateResult while the form is still half loaded.
        const QSignalBlocker quiet(m_periods);
        m_periods->setValue(int(floatOf(m_item, cols::kPlanDeadline)));
    } else if (m_kind == kPlanByAmount) {
        const int sub = intOf(m_item, cols::kPlanSubType);
        m_subKind = sub >= 0 && sub <= 2 ? sub : 0;
        m_limit = floatOf(m_item, cols::kPlanDeadline);
        // The stored number and the formula it came from are taken as a pair. As the edit then
        // equals m_limitText, an untouched formula is not evaluated again on leaving the edit or
        // on OK.
        m_limitText = textOf(m_item, QStringLiteral("PDFormula"));
        m_limitEdit->setText(m_limitText);
    }
    m_value->setText(FloatToText(m_limit));
    applyKind();
    for (int sub = 0; sub < 3; ++sub)
        m_subKinds[size_t(sub)]->setChecked(sub == m_subKind);
    // Only describes: going through UpdateResult would evaluate the formula, and could report an
    // error, while the dialog is still being made.
    describe();
}

// Brings buttons and groups in line with m_kind. setChecked emits no clicked signal, so this does
// not lead back into SetKind.
void TDealPayPlanForm::applyKind()
{
    for (int kind = 0; kind < 3; ++kind)
        m_kinds[size_t(kind)]->setChecked(kind == m_kind);
    setGroupEnabled(*m_gbPeriods, m_kind == TDealPaymentData::kPlanByPeriods);
    setGroupEnabled(*m_gbAmount, m_kind == kPlanByAmount);
}

void TDealPayPlanForm::SetKind(int kind)
{
    if (kind == m_kind) {
        m_kinds[size_t(kind)]->setChecked(true); // a click never unchecks
        return;
    }
    m_kind = kind;
    applyKind();
    // Changing to the amount kind evaluates the limit text at once, so an error in it is reported
    // here already.
    UpdateResult();
}

// Has no early return for the same measure: the loop checks the clicked button again, and the
// limit is evaluated anew.
void TDealPayPlanForm::SetSubKind(int subKind)
{
    m_subKind = subKind;
    for (int sub = 0; sub < 3; ++sub)
        m_subKinds[size_t(sub)]->setChecked(sub == m_subKind);
    UpdateResult();
}

void TDealPayPlanForm::UpdateResult()
{
    if (m_kind == kPlanByAmount) {
        // Remembered before anything is reported, so that the edit losing its focus to the message
        // finds the text unchanged and does not evaluate it a second time.
        m_limitText = m_limitEdit->text();
        const TDealPaymentCommands::Limit limit = m_commands->PlanLimit(m_limitText);
        // Taken over with or without an error, so the label and m_limit show the same evaluation.
        m_limit = limit.value;
        m_value->setText(FloatToText(m_limit));
        if (!limit.error.isEmpty())
            ShowError(limit.error);
    }
    describe();
}

void TDealPayPlanForm::describe()
{
    switch (m_kind) {
    case TDealPaymentData::kPlanByPeriods:
        m_result->setText(QStringLiteral("当 计量期数 >= %1 时，").arg(m_periods->value()));
        break;
    case kPlanByAmount:
        // Two decimals for display only: 1234.5 reads 1234.50, while m_limit keeps its full
        // precision. Both arguments go into one arg call, so a percent sign in the first could not
        // be taken for a placeholder.
        m_result->setText(QStringLiteral("当 %1 >= %2 时")
                              .arg(TDealPaymentCommands::PlanMeasureName(m_subKind), QString::number(m_limit, 'f', 2)));
        break;
    default:
        m_result->setText(QStringLiteral("无"));
    }
    m_note->setVisible(m_kind != TDealPaymentData::kPlanNone);
}

// The other two kinds close without a check. A refusal leaves the dialog open with the input as it
// was.
bool TDealPayPlanForm::TryAccept()
{
    if (m_kind == kPlanByAmount) {
        // A limit typed and not yet evaluated counts as it reads now.
        if (m_limitEdit->text() != m_limitText)
            UpdateResult();
        if (const std::optional<QString> refusal = m_commands->PlanLimitRefusal(m_subKind, m_limit)) {
            ShowError(*refusal);
            return false;
        }
    }
    accept();
    return true;
}

// Hands over the values of all kinds along with the chosen one, and both the number and the text
// of the limit. It reads the controls, so call it while the dialog object still exists.
void TDealPayPlanForm::SaveToRecord()
{
    TDealPaymentCommands::SavePlan(m_item, m_kind, m_subKind, m_periods->value(), m_limit, m_limitEdit->text());
}

bool TDealPayPlanForm::eventFilter(QObject* watched, QEvent* event)
{
    const bool edit = watched == m_periods || watched == m_limitEdit;
    if (edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_ok->setFocus();
            // The key stops here and reaches neither the edit nor the dialog.
            return true;
        }
    }
    // Leaving the limit evaluates it once per text: a refused formula is
    // not reported again at every change of focus.
    if (watched == m_limitEdit && event->type() == QEvent::FocusOut && m_limitEdit->text() != m_limitText)
        runGuarded([this] { UpdateResult(); });
    // A focus change goes on to the edit even after the evaluation above, since the edit needs it
    // for its own state.
    return QDialog::eventFilter(watched, event);
}
