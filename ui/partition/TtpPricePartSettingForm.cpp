/*
 * Asks for the target amount of a tender, its shortest length in kilometres and the step in
 * metres. The dialog works on its own copy of the settings, filled from the caller's and changed
 * only when Confirm accepts all the input. While the amount is typed, targetEdited shows it in
 * formatted form beside the edit. Confirming passes through done, which keeps the dialog open as
 * long as Confirm refuses.
 */
#include "ui/partition/TtpPricePartSettingForm.h"

#include "dataset/TndConvert.h"
#include "gather/partition/TtpAmountText.h"
#include "platform/UserInteraction.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>

TtpPricePartSettingForm::TtpPricePartSettingForm(const TPricePartInfo& info, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_info(info)
    , m_lePartTotalPrice(new QLineEdit(this))
    , m_lblFormat(new QLabel(this))
    , m_leMinLength(new QSpinBox(this))
    , m_leMinStep(new QSpinBox(this))
    , m_btnOK(new QPushButton(QStringLiteral("确 定"), this))
    , m_btnCancel(new QPushButton(QStringLiteral("取 消"), this))
{
    setWindowTitle(QStringLiteral("标段划分-金额模式"));
    m_lePartTotalPrice->setObjectName(QStringLiteral("lePartTotalPrice"));
    // Lets through digits and dots only, but not necessarily a number: "1.2.3" can be typed. Such
    // text converts to 0 and is then turned down by Confirm.
    m_lePartTotalPrice->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]{0,20}")), this));
    m_lePartTotalPrice->setAlignment(Qt::AlignRight);
    // Without a positive target the edit starts empty instead of showing a 0.
    if (info.TargetAmount > 0)
        m_lePartTotalPrice->setText(ndPlainFloatText(info.TargetAmount));
    m_leMinLength->setObjectName(QStringLiteral("leMinLength"));
    // The range has to be set before the value, since a spin box clamps to the range it has at
    // that moment. Zero can be chosen here but is refused by Confirm.
    m_leMinLength->setRange(0, 50);
    m_leMinLength->setSingleStep(1);
    m_leMinLength->setValue(info.MinLengthKm);
    m_leMinLength->setAlignment(Qt::AlignRight);
    m_leMinStep->setObjectName(QStringLiteral("leMinStep"));
    // Qt's default upper limit is 99, so setting a value of 500 before this line would leave 99.
    // With the range in place, a stored 5 is raised to 10.
    m_leMinStep->setRange(10, 1000);
    m_leMinStep->setSingleStep(10);
    m_leMinStep->setValue(info.StepMetres);
    m_leMinStep->setAlignment(Qt::AlignRight);
    connect(m_lePartTotalPrice, &QLineEdit::textChanged, this, [this] { targetEdited(); });
    connect(m_btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("单标段目标金额(元)："), this), 0, 0);
    grid->addWidget(m_lePartTotalPrice, 0, 1);
    grid->addWidget(m_lblFormat, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("单标段最短长度(km)："), this), 1, 0);
    grid->addWidget(m_leMinLength, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("划分精度(m)："), this), 2, 0);
    grid->addWidget(m_leMinStep, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The starting amount was set before the signal was connected, so the label needs this one
    // call to match it.
    targetEdited();
    setMinimumSize(393, 101);
}

void TtpPricePartSettingForm::targetEdited()
{
    // Empty or malformed text gives 0, which hides and clears the label. The conversion expects a
    // dot as decimal sign whatever the system's language, matching the validator.
    const double target = m_lePartTotalPrice->text().toDouble();
    m_lblFormat->setVisible(target > 0);
    m_lblFormat->setText(target > 0 ? FormatAmountText(target) : QString());
}

QString TtpPricePartSettingForm::FormattedTarget() const
{
    // Tested relative to the dialog, so it also answers before the dialog is shown.
    return m_lblFormat->isVisibleTo(this) ? m_lblFormat->text() : QString();
}

bool TtpPricePartSettingForm::Confirm()
{
    const double target = m_lePartTotalPrice->text().toDouble();
    // Covers an empty edit and text that is no number as well as a plain 0. It comes first, so
    // with both entries wrong just this message appears.
    if (!(target > 0)) {
        ShowInfo(QStringLiteral("单标段目标金额应大于0。"));
        return false;
    }
    // A tender of no length would never move the road on.
    if (m_leMinLength->value() <= 0) {
        ShowInfo(QStringLiteral("单标段最短长度应大于0。"));
        return false;
    }
    // Written only after both checks, so a refused attempt leaves the settings as they were.
    m_info.TargetAmount = target;
    m_info.MinLengthKm = m_leMinLength->value();
    m_info.StepMetres = m_leMinStep->value();
    return true;
}

void TtpPricePartSettingForm::done(int result)
{
    // A refused confirmation returns before the base call, so the dialog stays open with its
    // input; cancelling goes straight through.
    if (result == QDialog::Accepted && !Confirm())
        return;
    QDialog::done(result);
}
