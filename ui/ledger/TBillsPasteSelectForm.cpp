/*
 * Asks in a small modal dialog where a pasted block goes relative to the target node, and gives
 * the choice back as a number. SelectPastePosition runs the dialog, and OK passes through
 * btnOkClick, which closes it only when a choice is made.
 */
#include "ui/ledger/TBillsPasteSelectForm.h"

#include "platform/UserInteraction.h"
#include "ui/common/WindowHelpers.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

TBillsPasteSelectForm::TBillsPasteSelectForm(bool childAllowed, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("位置选择"));
    setFixedSize(251, 124);
    auto* label = new QLabel(QStringLiteral("请选择插入节点的类型："), this);
    label->setGeometry(12, 10, 230, 18);
    m_child = new QRadioButton(QStringLiteral("子项"), this);
    m_child->setGeometry(20, 40, 60, 22);
    // Greyed when the target takes no child, so Mode cannot become 0 through the user's click.
    m_child->setEnabled(childAllowed);
    m_next = new QRadioButton(QStringLiteral("后项"), this);
    m_next->setGeometry(95, 40, 60, 22);
    // Preselected, so pressing OK at once yields mode 1. The buttons share one parent, and Qt then
    // keeps at most one of them checked.
    m_next->setChecked(true);
    m_pre = new QRadioButton(QStringLiteral("前项"), this);
    m_pre->setGeometry(170, 40, 60, 22);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setGeometry(60, 86, 75, 25);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setGeometry(150, 86, 75, 25);
    connect(ok, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TBillsPasteSelectForm::Mode() const
{
    if (m_child->isChecked())
        return 0;
    if (m_next->isChecked())
        return 1;
    return m_pre->isChecked() ? 2 : -1;
}

bool TBillsPasteSelectForm::btnOkClick()
{
    if (Mode() < 0) {
        ShowWarning(QStringLiteral("粘贴层次结构模式下，须选择插入节点的类型！"));
        return false;
    }
    accept();
    return true;
}

bool SelectPastePosition(int& mode, bool childAllowed, const QString& childRefusal)
{
    TBillsPasteSelectForm form(childAllowed, GetDialogOwner());
    form.rbChild().setToolTip(childRefusal);
    // On cancel mode keeps the caller's value.
    if (form.exec() != QDialog::Accepted)
        return false;
    mode = form.Mode();
    return true;
}
