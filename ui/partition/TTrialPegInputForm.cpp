/*
 * Asks for a chainage range and hands it back as typed, closing with OK only when TPegFilter can
 * parse the text.
 */
#include "ui/partition/TTrialPegInputForm.h"

#include "platform/UserInteraction.h"
#include "project/util/TPegFilter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TTrialPegInputForm::TTrialPegInputForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_lePeg(new QLineEdit(this))
    , m_btnOK(new QPushButton(QStringLiteral("确  定"), this))
    , m_btnCancel(new QPushButton(QStringLiteral("取  消"), this))
{
    setWindowTitle(QStringLiteral("试算桩号范围"));
    m_lePeg->setObjectName(QStringLiteral("lePeg"));
    m_lePeg->setMinimumWidth(240);
    connect(m_btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* edit = new QHBoxLayout;
    edit->addWidget(new QLabel(QStringLiteral("起讫桩号："), this));
    edit->addWidget(m_lePeg);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请输入试算的桩号范围："), this));
    layout->addLayout(edit);
    layout->addLayout(buttons);
    // Comes last because sizeHint depends on the finished layout.
    setFixedSize(sizeHint());
}

QString TTrialPegInputForm::PegText() const
{
    return m_lePeg->text();
}

void TTrialPegInputForm::SetPegText(const QString& text)
{
    m_lePeg->setText(text);
}

bool TTrialPegInputForm::Confirm()
{
    // Blank text gets its own message, before the parser could answer it with the format warning.
    if (PegText().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("请输入起点桩号。"));
        return false;
    }
    // The filter serves as a syntax test and its result is thrown away; the caller reads the raw,
    // untrimmed PegText.
    TPegFilter filter;
    if (!filter.ParsePegRange(PegText())) {
        ShowWarning(QStringLiteral("请按格式“K###+###~K###+###”输入桩号"));
        return false;
    }
    return true;
}

void TTrialPegInputForm::done(int result)
{
    // Both OK and the Enter key arrive here through accept(). Skipping the base call leaves the
    // dialog open with the text still in place for correction, while cancelling closes without a
    // check.
    if (result == QDialog::Accepted && !Confirm())
        return;
    QDialog::done(result);
}
