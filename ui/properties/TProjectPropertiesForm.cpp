/*
 * Shows a tender's properties on three pages and writes them back after OK.
 * ShowProjectPropertiesDialog drives it: LoadFromProject works out the locks and fills the fields,
 * the user edits, OkClicked accepts only when the password fields pass, and SaveToProject then
 * stores everything section by section. Until then the edits stay in the widgets. The text fields
 * and switches are held in lists by property key, so loading and saving walk the same keys.
 */
#include "ui/properties/TProjectPropertiesForm.h"

#include "controls/kit/combo/TVokComboBox.h"
#include "controls/kit/small/TMScrollBox.h"
#include "dataset/TndConvert.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TMeasureModules.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPaymentModules.h"
#include "measure/payment/TPhasePayData.h"
#include "platform/UserInteraction.h"
#include "project/properties/TProjProperties.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/tender/TStaffData.h"
#include "ui/common/BusyGuard.h"
#include "ui/common/WindowHelpers.h"
#include "ui/project/TProjectFrame.h"
#include "ui/properties/TStaffGrid.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace
{

// These numbers are at once the index in m_pages and the button id in m_pageButtons, so the
// captions and the addWidget calls in the constructor must keep this order.
constexpr int kBasicPage = 0;
constexpr int kStaffPage = 1;
constexpr int kDisplayPage = 2;

// The contract texts by their property keys.
QString TContractInfo::*contractMember(const QString& key)
{
    // Loading and saving both go through this table. A key of m_textFields that neither this table
    // nor roadMember knows is skipped both ways, so a new text field needs an entry in one of
    // them.
    static const QList<QPair<QString, QString TContractInfo::*>> members = {
        { QStringLiteral("ProjectName"), &TContractInfo::ProjectName },
        { QStringLiteral("DealName"), &TContractInfo::DealName },
        { QStringLiteral("DealIndex"), &TContractInfo::DealIndex },
        { QStringLiteral("DealType"), &TContractInfo::DealType },
        { QStringLiteral("BName"), &TContractInfo::BName },
        { QStringLiteral("BLegal"), &TContractInfo::BLegal },
        { QStringLiteral("BDate"), &TContractInfo::BDate },
        { QStringLiteral("CName"), &TContractInfo::CName },
        { QStringLiteral("CLegal"), &TContractInfo::CLegal },
        { QStringLiteral("CDate"), &TContractInfo::CDate },
        { QStringLiteral("CName_2"), &TContractInfo::CName_2 },
        { QStringLiteral("CLegal_2"), &TContractInfo::CLegal_2 },
        { QStringLiteral("CDate_2"), &TContractInfo::CDate_2 },
        { QStringLiteral("SName"), &TContractInfo::SName },
        { QStringLiteral("SLegal"), &TContractInfo::SLegal },
        { QStringLiteral("SDate"), &TContractInfo::SDate },
        { QStringLiteral("SName_2"), &TContractInfo::SName_2 },
        { QStringLiteral("SLegal_2"), &TContractInfo::SLegal_2 },
        { QStringLiteral("SDate_2"), &TContractInfo::SDate_2 },
    };
    for (const auto& [name, member] : members) {
        if (name == key)
            return member;
    }
    return nullptr;
}

QString TRoadInfo::*roadMember(const QString& key)
{
    if (key == QLatin1String("DealPhase"))
        return &TRoadInfo::DealPhase;
    if (key == QLatin1String("StartPeg"))
        return &TRoadInfo::StartPeg;
    if (key == QLatin1String("EndPeg"))
        return &TRoadInfo::EndPeg;
    return nullptr;
}

double numberOf(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0;
}

// A stored date; today when it is missing or unreadable.
QDate dateOf(const QString& text)
{
    // The strict form comes first, then the looser ones: "2024-3-5" fails the first format and is
    // read by the second. As saveDates writes what the date edits hold, an unreadable date is
    // stored as today after OK.
    for (const char* format : { "yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d" }) {
        const QDate date = QDate::fromString(text.trimmed(), QLatin1String(format));
        if (date.isValid())
            return date;
    }
    return QDate::currentDate();
}

QString dateText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

TProjectPropertiesForm::TProjectPropertiesForm(TProjectData& tender, QWidget* parent)
    : QDialog(parent)
    , m_tender(tender)
    , m_pageButtons(new QButtonGroup(this))
    , m_sectionButtons(new QButtonGroup(this))
    , m_pages(new QStackedWidget(this))
    , m_cbbPhase(new TVokComboBox(this))
{
    setWindowTitle(QStringLiteral("项目属性"));
    // CustomizeWindowHint drops the default title bar buttons, so only the hints named here
    // remain: title, system menu and close.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint);
    auto* top = new QHBoxLayout;
    const char* captions[] = { "基础属性", "计量参与人", "显示设置" };
    for (int page = 0; page < 3; ++page) {
        auto* button = new QToolButton(this);
        button->setText(QString::fromUtf8(captions[page]));
        button->setCheckable(true);
        button->setFixedSize(90, 26);
        m_pageButtons->addButton(button, page);
        top->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, page] { ShowPage(page); });
    }
    top->addStretch();
    m_cbbPhase->setObjectName(QStringLiteral("cbbPhase"));
    m_cbbPhase->setFixedSize(145, 22);
    m_cbbPhase->DropDownBox().SetHeight(150);
    m_cbbPhase->DropDownBox().SetWidth(145);
    // The index counts from 0, while periods count from 1; phaseChosen makes the shift.
    m_cbbPhase->OnSelectItem = [this](int itemIndex, QString&) { phaseChosen(itemIndex); };
    top->addWidget(m_cbbPhase);

    m_pages->addWidget(makeBasicPage());
    m_pages->addWidget(makeStaffPage());
    m_pages->addWidget(makeDisplayPage());

    auto* ok = new QPushButton(QStringLiteral("确  定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取  消"), this);
    ok->setDefault(true);
    m_btnOk = ok;
    connect(ok, &QPushButton::clicked, this, &TProjectPropertiesForm::OkClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
    resize(530, 357);
    // Has to come after the pages and the period box exist, as it switches the one and hides the
    // other.
    ShowPage(kBasicPage);
}

TProjectPropertiesForm::~TProjectPropertiesForm() = default;

// ---- navigation ------------------------------------------------------------------

void TProjectPropertiesForm::ShowPage(int page)
{
    m_pages->setCurrentIndex(page);
    // setChecked does not emit clicked, so this does not call ShowPage again. It keeps the button
    // right when code, and not a click, changes the page.
    if (QAbstractButton* button = m_pageButtons->button(page))
        button->setChecked(true);
    // The period only filters the staff grid, so its box is hidden on the other pages.
    m_cbbPhase->setVisible(page == kStaffPage);
}

int TProjectPropertiesForm::CurrentPage() const
{
    return m_pages->currentIndex();
}

void TProjectPropertiesForm::ScrollToSection(TPropertiesSection section)
{
    SetScrollPosition(SectionPosition(section));
    // The scroll bar limits the value to its range, so a section near the bottom may not reach its
    // start position. The button is therefore pressed by the section asked for and not by the
    // position reached.
    m_sectionButtons->button(static_cast<int>(section))->setChecked(true);
}

void TProjectPropertiesForm::SetScrollPosition(int position)
{
    m_sbBasic->verticalScrollBar()->setValue(position);
}

int TProjectPropertiesForm::ScrollPosition() const
{
    return m_sbBasic->verticalScrollBar()->value();
}

TPropertiesSection TProjectPropertiesForm::PressedSection() const
{
    return static_cast<TPropertiesSection>(m_sectionButtons->checkedId());
}

void TProjectPropertiesForm::scrolled()
{
    // Here the position decides: at 600 the Road button is pressed, as Road covers 528 to 687.
    m_sectionButtons->button(static_cast<int>(SectionAtScroll(ScrollPosition())))->setChecked(true);
}

QAbstractButton* TProjectPropertiesForm::PageButton(int page) const
{
    return m_pageButtons->button(page);
}

QAbstractButton* TProjectPropertiesForm::SectionButton(TPropertiesSection section) const
{
    return m_sectionButtons->button(static_cast<int>(section));
}

QLineEdit* TProjectPropertiesForm::TextField(const QString& key) const
{
    // These five fields hold numbers and have members of their own, because they are converted on
    // load and save. The plain texts are found in m_textFields.
    if (key == QLatin1String("ContractPrice"))
        return m_edtContractPrice;
    if (key == QLatin1String("StartedSubsist"))
        return m_edtStartedSubsist;
    if (key == QLatin1String("MaterialSubsist"))
        return m_edtMaterialSubsist;
    if (key == QLatin1String("LoadLength"))
        return m_edtLoadLength;
    if (key == QLatin1String("LaneCount"))
        return m_edtLaneCount;
    for (const auto& [name, edit] : m_textFields) {
        if (name == key)
            return edit;
    }
    return nullptr;
}

QCheckBox* TProjectPropertiesForm::SwitchBox(const QString& key) const
{
    // Gives nullptr for an unknown key. The load, save and enabling code uses the result
    // unchecked, so each key named there needs its box in m_switches.
    for (const auto& [name, box] : m_switches) {
        if (name == key)
            return box;
    }
    return nullptr;
}

bool TProjectPropertiesForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_sbBasic->viewport() && event->type() == QEvent::Wheel) {
        // One notch, one line.
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        QScrollBar* bar = m_sbBasic->verticalScrollBar();
        // A positive delta is the wheel turned away from the user, which moves the page up and so
        // lowers the value. The size of the delta plays no part.
        if (delta != 0)
            bar->setValue(bar->value() + (delta > 0 ? -bar->singleStep() : bar->singleStep()));
        // Taking the event keeps the scroll area from adding its own wheel step to this one.
        return true;
    }
    // The password checks run as the focus leaves a field. The event is not taken here, so the
    // field still handles its own focus change.
    if (event->type() == QEvent::FocusOut) {
        if (watched == m_edtCurrentPassword)
            LeaveCurrentPassword();
        else if (watched == m_edtNewPassword)
            LeaveNewPassword();
        else if (watched == m_edtConfirmPassword)
            LeaveConfirmPassword();
    }
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) {
        // A click into a money field or the start period takes the whole text.
        auto* edit = qobject_cast<QLineEdit*>(watched);
        // A spin box keeps its text in an inner line edit, and the event may arrive for either of
        // them. Both ways lead to the same edit, which the test below knows by its parent.
        if (!edit)
            if (auto* box = qobject_cast<QSpinBox*>(watched))
                edit = box->findChild<QLineEdit*>();
        const bool money = edit
            && (edit == m_edtContractPrice || edit == m_edtStartedSubsist || edit == m_edtMaterialSubsist
                || edit->parent() == m_seSubsistStart);
        // The filter runs before the edit handles the press, which would place the cursor and drop
        // a selection made now. The zero timer selects after that. With the edit as context,
        // nothing runs if it is destroyed first.
        if (money && !edit->isReadOnly())
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    }
    return QDialog::eventFilter(watched, event);
}

// ---- password fields ---------------------------------------------------------------

void TProjectPropertiesForm::setPasswordFault(int field, const QString& hint, bool fault)
{
    // Each field has its own mark, but all three share one hint label, so the latest call decides
    // its text.
    PasswordMark(field)->setVisible(fault);
    m_lblPasswordHint->setText(fault ? hint : QString());
}

void TProjectPropertiesForm::LeaveCurrentPassword()
{
    // Only the form of the password is checked here, which is enough to open the new password
    // field. Whether it is the stored one is decided in passwordChange.
    const bool valid = IsValidUnlockPassword(m_edtCurrentPassword->text());
    setPasswordFault(0, CurrentPasswordHint(), !valid);
    m_edtNewPassword->setReadOnly(!valid);
}

void TProjectPropertiesForm::LeaveNewPassword()
{
    const bool valid = IsValidUnlockPassword(m_edtNewPassword->text());
    setPasswordFault(1, NewPasswordHint(), !valid);
    // The confirmation opens only after a valid new password: "abc12" is too short and keeps it
    // read-only, "abc123" opens it.
    m_edtConfirmPassword->setReadOnly(!valid);
    if (!m_edtConfirmPassword->text().isEmpty())
        LeaveConfirmPassword();
}

void TProjectPropertiesForm::LeaveConfirmPassword()
{
    const bool differs
        = IsValidUnlockPassword(m_edtNewPassword->text()) && m_edtNewPassword->text() != m_edtConfirmPassword->text();
    setPasswordFault(2, ConfirmPasswordHint(), differs);
}

TPasswordChange TProjectPropertiesForm::passwordChange() const
{
    TProjProperties& properties = m_tender.Properties();
    const QString current = m_edtCurrentPassword->text();
    // For a tender without a password only an empty field matches. loadPassword clears and hides
    // the field in that case, so the new password can be set straight away.
    const bool matches
        = properties.HasUnlockInfoPassword() ? properties.CheckUnlockInfoPassword(current) : current.isEmpty();
    return DecidePasswordChange(matches, current, m_edtNewPassword->text(), m_edtConfirmPassword->text());
}

void TProjectPropertiesForm::OkClicked()
{
    // The dialog closes only when there is no refusal text, that is for Keep and Change. The
    // password itself is stored later, in savePassword.
    const TPasswordChange change = passwordChange();
    const QString refusal = PasswordRefusalText(change);
    if (refusal.isEmpty()) {
        accept();
        return;
    }
    ShowError(refusal);
    // The page and the section are brought into view first, so that the field given the focus
    // below is visible.
    ShowPage(kBasicPage);
    ScrollToSection(TPropertiesSection::Security);
    // Keep and Change have left above, so the last branch stands for Mismatch alone.
    QLineEdit* field = change == TPasswordChange::WrongCurrent ? m_edtCurrentPassword
        : change == TPasswordChange::InvalidNew                ? m_edtNewPassword
                                                               : m_edtConfirmPassword;
    field->setFocus();
    field->selectAll();
}

// ---- enabling ----------------------------------------------------------------------

TPropertiesState TProjectPropertiesForm::state() const
{
    TPropertiesState s;
    TProjProperties& properties = m_tender.Properties();
    s.phaseCount = properties.PhaseCount();
    s.auditStatus = properties.GetAuditStatus();
    // Without periods the defaults stand: not read-only and stage 0. PropertiesLocks then leaves
    // the digits open.
    if (s.phaseCount > 0) {
        // A period that is not open cannot take new price digits.
        const bool connected = m_tender.PhaseData().IsConnected();
        s.phaseReadOnly = !connected || m_tender.PhaseData().IsReadOnly();
        // Stage 0 for a closed period does not open the price digits, because phaseReadOnly is
        // already true then.
        s.viewedStage = connected ? m_tender.GetCurrentStage() : 0;
    }
    s.viewedPeriod = m_tender.PhaseIndex();
    return s;
}

void TProjectPropertiesForm::dealPayAloneClicked()
{
    applyDealPayDigitRule();
}

void TProjectPropertiesForm::applyDealPayDigitRule()
{
    // Two separate conditions: existing periods make the digit read-only, while the check box
    // decides whether the box is enabled at all. It can be edited only with the box checked and no
    // period present.
    m_seDealPayDigit->setReadOnly(m_locks.dealPayDigitReadOnly);
    m_seDealPayDigit->setEnabled(m_cbDealPayAlone->isChecked());
}

void TProjectPropertiesForm::updateDateHint()
{
    // Equal dates are accepted. The hint is only shown; it does not hold back OK.
    m_lblDateHint->setVisible(m_deDeadline->date() < m_deBaseline->date());
}

void TProjectPropertiesForm::updateDisplayEnabling()
{
    m_edtReportShading->setEnabled(SwitchBox(QStringLiteral("ShowReportShading"))->isChecked());
    const bool showState = SwitchBox(QStringLiteral("ReportShowState"))->isChecked();
    // The text and the "without reply" switch only matter while the state is shown. Disabling them
    // leaves their values alone, and saveDisplay still stores them.
    m_edtReportShowStateText->setEnabled(showState);
    SwitchBox(QStringLiteral("ReportShowStateWithoutReply"))->setEnabled(showState);
}

void TProjectPropertiesForm::phaseChosen(int itemIndex)
{
    // A negative index means that no period is chosen, so the filter stays as it was.
    if (itemIndex < 0)
        return;
    // Index 0 is period 1. The filter is set on the tender's own staff data at once, without
    // waiting for OK, and the grid must be reloaded to follow it.
    m_tender.StaffData().FilterByPhase(itemIndex + 1);
    m_staffGrid->Reload();
}

// ---- load --------------------------------------------------------------------------

void TProjectPropertiesForm::LoadFromProject()
{
    // The locks come first, since loadPayment, loadDigits and loadStaff read them. They are a
    // snapshot taken at load.
    m_locks = PropertiesLocks(state());
    loadContract();
    loadRoad();
    loadPayment();
    loadPassword();
    loadDigits();
    loadDates();
    loadStaff();
    loadDisplay();
    ScrollToSection(TPropertiesSection::Contract);
    ShowPage(kBasicPage);
}

void TProjectPropertiesForm::loadContract()
{
    const TContractInfo& contract = m_tender.Properties().Contract();
    for (const auto& [key, edit] : m_textFields) {
        // m_textFields also holds the road texts. Their keys give no contract member and are left
        // to loadRoad.
        if (auto member = contractMember(key))
            edit->setText(contract.*member);
    }
}

void TProjectPropertiesForm::loadRoad()
{
    const TRoadInfo& road = m_tender.Properties().Road();
    m_cbLoadLevel->setCurrentIndex(road.LoadLevel);
    m_edtLoadLength->setText(ndPlainFloatText(road.LoadLength));
    m_edtLaneCount->setText(QString::number(road.LaneCount));
    for (const auto& [key, edit] : m_textFields) {
        if (auto member = roadMember(key))
            edit->setText(road.*member);
    }
}

void TProjectPropertiesForm::loadPayment()
{
    TProjProperties& properties = m_tender.Properties();
    const std::pair<QLineEdit*, double> values[] = {
        { m_edtContractPrice, properties.ContractPrice() },
        { m_edtStartedSubsist, properties.StartedSubsist() },
        { m_edtMaterialSubsist, properties.MaterialSubsist() },
    };
    for (const auto& [edit, value] : values) {
        edit->setText(ndPlainFloatText(value));
        edit->setReadOnly(m_locks.moneyReadOnly);
    }
    // moneyReadOnly does not cover the start period; savePayment likewise stores it whatever the
    // lock.
    m_seSubsistStart->setValue(properties.SubsistStart());
}

void TProjectPropertiesForm::loadPassword()
{
    // The stored value is a hash: nothing of it is ever put into a field.
    const bool hasPassword = m_tender.Properties().HasUnlockInfoPassword();
    for (QLineEdit* edit : { m_edtCurrentPassword, m_edtNewPassword, m_edtConfirmPassword })
        edit->clear();
    // With a stored password the new field stays read-only until LeaveCurrentPassword sees a
    // well-formed current one. Without one the panel is hidden and the new field is open from the
    // start.
    m_pnlCurrentPassword->setVisible(hasPassword);
    m_edtNewPassword->setReadOnly(hasPassword);
    m_edtConfirmPassword->setReadOnly(true);
    for (int field = 0; field < 3; ++field)
        PasswordMark(field)->hide();
    m_lblPasswordHint->clear();
}

void TProjectPropertiesForm::loadDigits()
{
    TProjProperties& properties = m_tender.Properties();
    m_seQuantityDigit->setValue(properties.QuantityDigit());
    m_seTotalPriceDigit->setValue(properties.TotalPriceDigit());
    for (QSpinBox* box : { m_seQuantityDigit, m_seTotalPriceDigit }) {
        box->setEnabled(m_locks.digitsEnabled);
        box->setReadOnly(!m_locks.digitsEnabled);
    }
    // Set before the value, because a spin box limits the value to its range. The minimum is at
    // most 5: a PriceDigitMin of 7 would still allow 5.
    m_sePriceDigit->setMinimum(std::min(properties.PriceDigitMin(), 5));
    m_sePriceDigit->setValue(properties.PriceDigit());
    m_sePriceDigit->setEnabled(m_locks.priceDigitEnabled);
    m_sePriceDigit->setReadOnly(!m_locks.priceDigitEnabled);
    m_cbDealPayAlone->setChecked(properties.DealPayAloneDigit());
    m_cbDealPayAlone->setEnabled(m_locks.dealPayAloneEnabled);
    // Read from the decimal manager, which is also where saveDigits puts it back.
    m_seDealPayDigit->setValue(properties.DecimalManager().DealPayDecimal().TotalPrice().Digits());
    applyDealPayDigitRule();
}

void TProjectPropertiesForm::loadDates()
{
    TProjProperties& properties = m_tender.Properties();
    m_deBaseline->setDate(dateOf(properties.Baseline()));
    m_deDeadline->setDate(dateOf(properties.Deadline()));
    updateDateHint();
}

void TProjectPropertiesForm::loadStaff()
{
    PageButton(kStaffPage)->setEnabled(m_locks.staffEnabled);
    m_staffGrid->Reload();
    QStringList items;
    // With three periods the box lists 1 to 3 and selects index 2, the latest. With none the list
    // is empty and the index is -1.
    for (int period = 1; period <= m_tender.Properties().PhaseCount(); ++period)
        items << QStringLiteral("第 %1 期").arg(period);
    m_cbbPhase->SetItems(items);
    m_cbbPhase->SetItemIndex(int(items.size()) - 1);
}

void TProjectPropertiesForm::loadDisplay()
{
    TProjProperties& p = m_tender.Properties();
    const std::pair<const char*, bool> values[] = {
        { "ShowAlias", p.ShowAlias() },
        { "ShowBGLCode", p.ShowBGLCode() },
        { "ShowDesignQuantity", p.ShowDesignQuantity() },
        { "ShowApprovalCode", p.ShowApprovalCode() },
        { "ShowReportShading", p.ShowReportShading() },
        { "ReportShowState", p.ReportShowState() },
        { "ReportShowStateWithoutReply", p.ReportShowStateWithoutReply() },
        { "ShowOverRange", p.ShowOverRange() },
    };
    for (const auto& [key, value] : values)
        SwitchBox(QString::fromLatin1(key))->setChecked(value);
    m_edtReportShading->setText(p.ReportShading());
    m_edtReportShowStateText->setText(p.ReportShowStateText());
    // Comes after the switches are set, as it reads their state to enable the dependent fields.
    updateDisplayEnabling();
}

// ---- save --------------------------------------------------------------------------

void TProjectPropertiesForm::SaveToProject()
{
    savePayment();
    saveContract();
    saveRoad();
    savePassword();
    saveDigits();
    // After the digits: the limits round with the digits this same OK sets.
    recalculatePayment();
    saveDates();
    saveDisplay();
}

void TProjectPropertiesForm::savePayment()
{
    TProjProperties& properties = m_tender.Properties();
    properties.SetSubsistStart(m_seSubsistStart->value());
    // Under the lock the stored amounts are left untouched and not written back from their text
    // form.
    if (!m_locks.moneyReadOnly) {
        properties.SetContractPrice(numberOf(m_edtContractPrice->text()));
        properties.SetStartedSubsist(numberOf(m_edtStartedSubsist->text()));
        properties.SetMaterialSubsist(numberOf(m_edtMaterialSubsist->text()));
    }
}

void TProjectPropertiesForm::recalculatePayment()
{
    // A tender without the payment module is passed over, and so is the period step when there is
    // no period pay data. The limits are calculated before the period.
    if (auto* payment = m_tender.FindModule<TDealPaymentModule>()) {
        payment->Data().CalculateLimits();
        if (TPhasePayData* period = payment->PhasePayData())
            period->CalculateAll();
    }
}

void TProjectPropertiesForm::saveContract()
{
    TContractInfo& contract = m_tender.Properties().Contract();
    for (const auto& [key, edit] : m_textFields) {
        if (auto member = contractMember(key))
            contract.*member = edit->text();
    }
}

void TProjectPropertiesForm::saveRoad()
{
    TRoadInfo& road = m_tender.Properties().Road();
    road.LoadLevel = m_cbLoadLevel->currentIndex();
    road.LoadLength = numberOf(m_edtLoadLength->text());
    // The lane count is cut to a whole number: "2.7" is stored as 2, and text that is no number as
    // 0.
    road.LaneCount = static_cast<int>(numberOf(m_edtLaneCount->text()));
    for (const auto& [key, edit] : m_textFields) {
        if (auto member = roadMember(key))
            road.*member = edit->text();
    }
}

void TProjectPropertiesForm::savePassword()
{
    // Decided anew from the fields, so a caller that saves without going through OkClicked still
    // cannot store a refused password. Keep has no refusal text and does nothing.
    const TPasswordChange change = passwordChange();
    if (change == TPasswordChange::Change)
        m_tender.Properties().SetUnlockInfoPassword(m_edtNewPassword->text());
    else if (const QString refusal = PasswordRefusalText(change); !refusal.isEmpty())
        ShowError(refusal);
}

void TProjectPropertiesForm::saveDigits()
{
    TProjProperties& properties = m_tender.Properties();
    TDecimalManager& decimals = properties.DecimalManager();
    // Must be taken before any digit is set, or the comparison below could not tell what changed.
    const RoundingDigits before = decimals.GetRoundingDigits();
    const TPropertiesState s = state();
    // The cases follow PropertiesLocks but use the state at saving: no period opens all digits, an
    // editable period at stage 0 only the price digits, anything else none.
    if (s.phaseCount == 0) {
        // Quantity, price and amount digits are held twice, in the properties and in the decimal
        // manager, so both must be set together.
        properties.SetQuantityDigit(m_seQuantityDigit->value());
        properties.SetTotalPriceDigit(m_seTotalPriceDigit->value());
        properties.SetPriceDigit(m_sePriceDigit->value());
        decimals.ProjectDecimal().Quantity().SetDigits(m_seQuantityDigit->value());
        decimals.ProjectDecimal().TotalPrice().SetDigits(m_seTotalPriceDigit->value());
        decimals.ProjectDecimal().Price().SetDigits(m_sePriceDigit->value());
        decimals.GLDecimal().Quantity().SetDigits(m_seQuantityDigit->value());
        decimals.GLDecimal().TotalPrice().SetDigits(m_seTotalPriceDigit->value());
        properties.SetDealPayAloneDigit(m_cbDealPayAlone->isChecked());
        decimals.DealPayDecimal().TotalPrice().SetDigits(m_seDealPayDigit->value());
    } else if (!s.phaseReadOnly && s.viewedStage == 0) {
        properties.SetPriceDigit(m_sePriceDigit->value());
        decimals.ProjectDecimal().Price().SetDigits(m_sePriceDigit->value());
    } else {
        // Nothing was changed, so the columns need no new binding and the ledger no recalculation.
        return;
    }
    if (auto* ledger = TLedgerModules::Of(m_tender)) {
        ledger->BindDecimalColumns();
        // Every figure the ledger derives takes the new digits at once, as
        // "台账计算" makes it; what was typed stays as typed.
        const RoundingDigits after = decimals.GetRoundingDigits();
        // The ledger is recalculated only when one of these digits differs. Going from 3 to 2
        // quantity digits triggers it; an OK with the same digits leaves the figures alone.
        if (after.quantity != before.quantity || after.price != before.price || after.totalPrice != before.totalPrice)
            ledger->CompileData().CalculateAll();
    }
    if (auto* measure = TMeasureModule::Of(m_tender))
        measure->BindDecimalColumns();
}

void TProjectPropertiesForm::saveDates()
{
    TProjProperties& properties = m_tender.Properties();
    properties.SetBaseline(dateText(m_deBaseline->date()));
    properties.SetDeadline(dateText(m_deDeadline->date()));
}

void TProjectPropertiesForm::saveDisplay()
{
    TProjProperties& p = m_tender.Properties();
    auto checked = [this](const char* key) { return SwitchBox(QString::fromLatin1(key))->isChecked(); };
    p.SetShowAlias(checked("ShowAlias"));
    p.SetShowBGLCode(checked("ShowBGLCode"));
    p.SetShowDesignQuantity(checked("ShowDesignQuantity"));
    p.SetShowApprovalCode(checked("ShowApprovalCode"));
    p.SetShowReportShading(checked("ShowReportShading"));
    p.SetReportShading(m_edtReportShading->text());
    p.SetReportShowState(checked("ReportShowState"));
    p.SetReportShowStateText(m_edtReportShowStateText->text());
    p.SetReportShowStateWithoutReply(checked("ReportShowStateWithoutReply"));
    p.SetShowOverRange(checked("ShowOverRange"));
    p.SetShowPriceChange(p.ShowPriceChange());
}

void ShowProjectPropertiesDialog(TProjectFrame& frame)
{
    BusyGuard busy;
    TProjectPropertiesForm dialog(frame.Tender(), GetDialogOwner());
    dialog.LoadFromProject();
    // Cancel leaves here, before anything is saved from the fields.
    if (dialog.exec() != QDialog::Accepted)
        return;
    dialog.SaveToProject();
    // Follows the save, so that the frame works from the new display switches.
    frame.ApplyDisplaySettings();
}
