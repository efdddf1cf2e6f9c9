/*
 * Asks for two whole numbers, a period and a role, and closes with OK only when neither is
 * negative. Phase and Stage parse the edits afresh on each call, so done checks the same texts
 * that Execute reads afterwards. Ask offers the same dialog with an optional as its result.
 */
#include "ui/dialogs/TrmfImportForm.h"

#include "ui/common/BusyGuard.h"
#include "ui/common/WindowHelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{

// " 12 " gives 12, while "1.5" and an empty text give -1. A typed "-3" comes back as -3, so
// callers must test for below 0, not for -1.
int wholeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : -1;
}

QLabel* redLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QPalette red = label->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(red);
    return label;
}

} // namespace

TrmfImportForm::TrmfImportForm(QWidget* parent)
    : QDialog(parent)
    , m_lePhase(new QLineEdit(this))
    , m_leStage(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("请输入要导入的期数和角色"));
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("期数："), this), 0, 0);
    grid->addWidget(m_lePhase, 0, 1);
    grid->addWidget(redLabel(QStringLiteral("请自己控制期数和角色的正确性"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("角色："), this), 1, 0);
    grid->addWidget(m_leStage, 1, 1);
    grid->addWidget(redLabel(QStringLiteral("角色请输入数字，原报为0，1审为1，以此类推"), this), 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 3);
    resize(418, 94);
}

int TrmfImportForm::Phase() const
{
    return wholeNumber(m_lePhase->text());
}

int TrmfImportForm::Stage() const
{
    return wholeNumber(m_leStage->text());
}

// Returning without the base call keeps the dialog open for correction; no message is shown.
// Cancel closes whatever the edits hold.
void TrmfImportForm::done(int result)
{
    if (result == QDialog::Accepted && (Phase() < 0 || Stage() < 0))
        return;
    QDialog::done(result);
}

bool TrmfImportForm::Execute(int& period, int& role)
{
    BusyGuard busy;
    TrmfImportForm dialog(GetDialogOwner());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Written only after OK, so on Cancel the caller's variables keep their values.
    period = dialog.Phase();
    role = dialog.Stage();
    return true;
}

// Turns Execute's flag and two output values into one result; the default-made choice is dropped
// on Cancel.
std::optional<TPeriodRole> TrmfImportForm::Ask()
{
    TPeriodRole choice;
    if (!Execute(choice.period, choice.role))
        return std::nullopt;
    return choice;
}
