/*
 * Asks for a password in a modal dialog and refuses to close with OK while the text is invalid.
 * CheckPassword is the one place that judges the text and sets the warning; it runs when the edit
 * loses focus, through the event filter, and again when done receives an accepted result. Execute
 * wraps the construction, the modal loop and the reading of the text.
 */
#include "ui/dialogs/TPasswordInputForm.h"

#include "project/util/TextUtils.h"
#include "ui/common/BusyGuard.h"
#include "ui/common/WindowHelpers.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>

TPasswordInputForm::TPasswordInputForm(QWidget* parent)
    : QDialog(parent)
    , m_lePassword(new QLineEdit(this))
    , m_imgError(new QLabel(this))
    , m_lblWarning(new QLabel(QStringLiteral("由6-16位大小写英文字母与数字组成"), this))
{
    setWindowTitle(QStringLiteral("输入密码"));
    auto* label = new QLabel(QStringLiteral("密码："), this);
    label->setBuddy(m_lePassword);
    m_lePassword->setEchoMode(QLineEdit::Password);
    m_lePassword->setToolTip(QStringLiteral("由6-16位英文字母或数字组成"));
    // Limits the characters only. The length is left to CheckPassword, because a half-typed
    // password must be allowed while typing.
    m_lePassword->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9]*")), m_lePassword));
    m_lePassword->installEventFilter(this);
    m_imgError->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(16, 16));
    QPalette red = m_lblWarning->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    m_lblWarning->setPalette(red);
    m_imgError->hide();
    m_lblWarning->hide();

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_lePassword, 0, 1, 1, 2);
    grid->addWidget(m_imgError, 1, 1);
    grid->addWidget(m_lblWarning, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 3);
    grid->setColumnStretch(2, 1);
}

QString TPasswordInputForm::Password() const
{
    return m_lePassword->text();
}

// isHidden reports the label's own state, so the answer is right even while the dialog itself is
// not on the screen.
bool TPasswordInputForm::WarningShown() const
{
    return !m_lblWarning->isHidden();
}

bool TPasswordInputForm::CheckPassword()
{
    const bool valid = IsValidPasswordText(Password());
    m_imgError->setVisible(!valid);
    m_lblWarning->setVisible(!valid);
    return valid;
}

// accept ends up here, so returning without the base call keeps the dialog open with its warning.
// Cancel passes through without a check.
void TPasswordInputForm::done(int result)
{
    if (result == QDialog::Accepted && !CheckPassword())
        return;
    QDialog::done(result);
}

// Only watches: the event goes on to the base class, so that the edit still handles its loss of
// focus.
bool TPasswordInputForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_lePassword && event->type() == QEvent::FocusOut)
        CheckPassword();
    return QDialog::eventFilter(watched, event);
}

// nullopt means that the dialog was not accepted, so callers must test the result before using the
// text.
std::optional<QString> TPasswordInputForm::Execute()
{
    BusyGuard busy;
    TPasswordInputForm dialog(GetDialogOwner());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Password();
}
