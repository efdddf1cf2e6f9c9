/*
 * Asks whether a report that was already sent should be generated again under a proposed name. The
 * caller supplies the name and gets back only yes or no.
 */
#include "ui/cloud/TRenameSignReportForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TRenameSignReportForm::TRenameSignReportForm(const QString& name, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("重命名"));
    lblNeedRename = new QLabel(QStringLiteral("该报表已存在，若要再次上传，请重命名后再生成。"), this);
    lblAffect = new QLabel(QStringLiteral("该名称不影响报表内的表头，仅作标识两张同名报表。"), this);
    edtName = new QLineEdit(name, this);
    // The name is shown but cannot be edited, so the caller can go on with the very name it passed
    // in.
    edtName->setReadOnly(true);
    btnOk = new QPushButton(QStringLiteral("确认生成"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    // The Enter key confirms.
    btnOk->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblNeedRename);
    layout->addWidget(edtName);
    layout->addWidget(lblAffect);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(366, 132);
}

bool ExecuteRenameSignReport(const QString& name, QWidget* parent)
{
    TRenameSignReportForm form(name, parent);
    // Cancel, Escape and closing the window all count as a refusal.
    return form.exec() == QDialog::Accepted;
}
