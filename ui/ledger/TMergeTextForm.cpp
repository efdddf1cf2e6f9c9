/*
 * Lets the user edit a dash-separated code in three boxes. The constructor splits the text into
 * the boxes, MergedText joins them again, and EditMergeText runs the dialog and writes the result
 * to the caller's string only after OK.
 */
#include "ui/ledger/TMergeTextForm.h"

#include "project/util/TextUtils.h"
#include "ui/common/WindowHelpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TMergeTextForm::TMergeTextForm(const QString& title, const QString& text, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    setFixedSize(391, 117);
    const QStringList pieces = SplitDelimitedText(text, QLatin1Char('-'));
    // Guards the index, so a short text leaves boxes empty: "QD" gives "QD", "" and "", which
    // MergedText turns into "QD--".
    const auto piece = [&pieces](int i) { return i < pieces.size() ? pieces[i] : QString(); };
    // A label and its box are 60 wide each, so the starts 0, 125 and 250 keep 5 free between
    // groups, and the last box ends at 370 of 391.
    const auto makeEdit = [this](const QString& caption, int left, const QString& value) {
        auto* label = new QLabel(caption, this);
        label->setGeometry(left, 20, 60, 21);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* edit = new QLineEdit(value, this);
        edit->setGeometry(left + 60, 20, 60, 21);
        return edit;
    };
    m_preText = makeEdit(QStringLiteral("前缀： "), 0, piece(0));
    m_phaseIndex = makeEdit(QStringLiteral("期号： "), 125, piece(1));
    m_number = makeEdit(QStringLiteral("流水号： "), 250, piece(2));
    auto* ok = new QPushButton(QStringLiteral("确 定"), this);
    ok->setGeometry(200, 76, 75, 25);
    auto* cancel = new QPushButton(QStringLiteral("取 消"), this);
    cancel->setGeometry(290, 76, 75, 25);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TMergeTextForm::MergedText() const
{
    return m_preText->text() + QLatin1Char('-') + m_phaseIndex->text() + QLatin1Char('-') + m_number->text();
}

bool EditMergeText(const QString& title, QString& text)
{
    TMergeTextForm form(title, text, GetDialogOwner());
    if (form.exec() != QDialog::Accepted)
        return false;
    text = form.MergedText();
    return true;
}
