/*
 * Asks before an Excel import and hands back two options. The constructor builds the dialog, a
 * click handler ties the second box to the first, and ExecuteImportExcelHint runs the dialog and
 * translates the boxes into its two results.
 */
#include "ui/dialogs/TImportExcelHintForm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TImportExcelHintForm::TImportExcelHintForm(QWidget* parent)
    : QDialog(parent)
    , m_hint(new QLabel(QStringLiteral("导入0号台账Excel将覆盖当前0号台账的所有数据，是否继续？"), this))
    , m_withoutLevelCode(new QCheckBox(QStringLiteral("分项清单格式"), this))
    , m_withoutGclBills(new QCheckBox(QStringLiteral("只导项目节"), this))
{
    setWindowTitle(QStringLiteral("导入Excel"));
    m_hint->setObjectName(QStringLiteral("lblHint"));
    m_withoutLevelCode->setObjectName(QStringLiteral("cbWithoutLevelCode"));
    m_withoutGclBills->setObjectName(QStringLiteral("cbWithoutGclBills"));
    // Matches the first box, which starts unchecked; the handler runs only on clicks, since
    // setChecked does not send `clicked`.
    m_withoutGclBills->setEnabled(false);
    connect(m_withoutLevelCode, &QCheckBox::clicked, this, [this] { cbWithoutLevelCodeClick(); });

    auto* ok = new QPushButton(QStringLiteral("确  认"), this);
    auto* cancel = new QPushButton(QStringLiteral("取  消"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    cancel->setObjectName(QStringLiteral("btnCancel"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_hint);
    auto* options = new QHBoxLayout;
    options->addWidget(m_withoutLevelCode);
    options->addWidget(m_withoutGclBills);
    options->addStretch();
    layout->addLayout(options);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

void TImportExcelHintForm::cbWithoutLevelCodeClick()
{
    const bool itemised = m_withoutLevelCode->isChecked();
    m_withoutGclBills->setEnabled(itemised);
    // Cleared as well as disabled, because ExecuteImportExcelHint reads the check mark whether or
    // not the box is enabled.
    if (!itemised)
        m_withoutGclBills->setChecked(false);
}

bool ExecuteImportExcelHint(bool& withLevelCode, bool& onlyXmj)
{
    TImportExcelHintForm form;
    if (form.exec() != QDialog::Accepted)
        return false;
    // No box ticked gives withLevelCode true and onlyXmj false; both ticked give false and true.
    withLevelCode = !form.cbWithoutLevelCode()->isChecked();
    onlyXmj = form.cbWithoutGclBills()->isChecked();
    return true;
}
