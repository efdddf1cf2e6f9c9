/*
 * Asks for a name and keeps the dialog open until the name passes or the user cancels. OK runs
 * through accept() into done(), which calls CheckName; its tests write the reason for a refusal
 * into the tip label. The dialog knows other nodes only through the lookup function it is given,
 * which ShowNewProjectDialog ties to the project list.
 */
#include "ui/dialogs/TNewProjectForm.h"

#include "project/manager/TProjectManagerData.h"
#include "project/tender/TProgramContext.h"
#include "project/util/UtilityLib.h"
#include "ui/common/BusyGuard.h"
#include "ui/common/WindowHelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QString BlankNameTip()
{
    return QStringLiteral("名称不能为空,请重新输入!");
}

QString IllegalNameTip()
{
    return QStringLiteral("不能包含特殊字符[/ \\ : * ? \" < > |],请重新输入!");
}

QString DuplicateNameTip()
{
    return QStringLiteral("存在同名文件，请修改标段名称!");
}

TNewProjectForm::TNewProjectForm(
    const QString& caption, const QString& name, ChildLookup lookup, int ownID, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_ldeValue(new QLineEdit(name, this))
    , m_labTip(new QLabel(this))
    , m_btnOK(new QPushButton(QStringLiteral("确定"), this))
    , m_btnCancel(new QPushButton(QStringLiteral("取消"), this))
    , m_lookup(std::move(lookup))
    , m_ownID(ownID)
{
    setWindowTitle(caption);
    auto* label = new QLabel(QStringLiteral("名称:"), this);
    label->setBuddy(m_ldeValue);
    m_ldeValue->setMinimumWidth(260);
    // A fixed height keeps the row's place while the tip is empty, as the dialog's size is fixed
    // below.
    m_labTip->setFixedHeight(18);
    QPalette tipColours = m_labTip->palette();
    tipColours.setColor(QPalette::WindowText, Qt::red);
    m_labTip->setPalette(tipColours);
    m_btnOK->setDefault(true);
    connect(m_btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_ldeValue, 0, 1);
    grid->addWidget(m_labTip, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    setFixedSize(sizeHint());
    // Shows the tip at once when the proposed name is already taken.
    CheckDuplicate();
}

QString TNewProjectForm::Name() const
{
    return m_ldeValue->text();
}

void TNewProjectForm::SetName(const QString& name)
{
    m_ldeValue->setText(name);
}

QString TNewProjectForm::Tip() const
{
    return m_labTip->text();
}

bool TNewProjectForm::CheckDuplicate()
{
    const QString name = Name();
    // An empty name is never a duplicate.
    if (name.isEmpty() || !m_lookup)
        return true;
    const int id = m_lookup(name);
    // When node 7 is renamed and keeps its name, the lookup gives 7, which equals m_ownID, and the
    // name passes; 9 would refuse it.
    if (id == -1 || id == m_ownID)
        return true;
    m_labTip->setText(DuplicateNameTip());
    return false;
}

bool TNewProjectForm::CheckName()
{
    const QString name = Name();
    // Trimming serves this test alone; the other tests and Name() use the text as typed.
    if (name.trimmed().isEmpty()) {
        m_labTip->setText(BlankNameTip());
        return false;
    }
    if (!CheckFileNameLegal(name)) {
        m_labTip->setText(IllegalNameTip());
        return false;
    }
    if (!CheckDuplicate())
        return false;
    // Only a name that passes every test clears an earlier tip.
    m_labTip->clear();
    return true;
}

// accept() and reject() both end here; returning without the base call leaves the dialog open.
void TNewProjectForm::done(int result)
{
    if (result == QDialog::Accepted && !CheckName())
        return;
    QDialog::done(result);
}

bool ShowNewProjectDialog(QString& name, const QString& caption, const TndIDTreeNode* node, int ownID)
{
    BusyGuard busy;
    TProjectManagerData& list = GetProjectManagerData();
    // The lambda borrows `list` and `node`, which is enough as it lives no longer than this call.
    TNewProjectForm dialog(
        caption, name, [&list, node](const QString& text) { return list.FindChildIDByName(text, node); }, ownID,
        GetDialogOwner());
    const bool ok = dialog.exec() == QDialog::Accepted;
    name = dialog.Name();
    return ok;
}
