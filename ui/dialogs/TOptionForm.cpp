/*
 * Builds a two-page settings dialog and moves a TConfigValues into its widgets and back.
 * ShowOptionsDialog drives the whole path: LoadOptions fills the controls, the modal loop runs,
 * and StoreOptions writes the values back only after OK, so a cancelled dialog leaves the caller's
 * options as they were. Between those two calls the widgets are the only copy of the user's edits.
 * Numbers are brought into range on the way out, since LoadOptions shows them as it gets them.
 */
#include "ui/dialogs/TOptionForm.h"

#include "project/options/TConfigInfo.h"
#include "ui/common/BusyGuard.h"
#include "ui/common/WindowHelpers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// Both limits are minutes, the upper one being a full day (24 * 60). Only IntervalFromText applies
// them, so the box itself can show a value outside them.
constexpr int kMinInterval = 1;
constexpr int kMaxInterval = 1440;

} // namespace

// Both page builders run here, which sets every widget pointer that the header starts as nullptr.
// LoadOptions and StoreOptions use those pointers without a check.
TOptionForm::TOptionForm(QWidget* parent)
    : QDialog(parent)
    , m_pcOptions(new QTabWidget(this))
{
    setWindowTitle(QStringLiteral("选项"));
    // The builders create their pages without a parent; addTab gives each page to the tab widget,
    // which then owns it.
    m_pcOptions->addTab(makeGeneralPage(), QStringLiteral("常规"));
    m_pcOptions->addTab(makeAdvancedPage(), QStringLiteral("高级"));
    // Index 1 is the second tab added, so the dialog opens on the advanced page.
    m_pcOptions->setCurrentIndex(1);

    auto* ok = new QPushButton(QStringLiteral("确  定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取  消"), this);
    ok->setDefault(true);
    // The buttons only end the modal loop with a result. Nothing is stored here; ShowOptionsDialog
    // does that after exec returns.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pcOptions, 1);
    layout->addLayout(buttons);
    resize(479, 338);
}

QWidget* TOptionForm::makeGeneralPage()
{
    auto* page = new QWidget;
    auto* title = new QLabel(QStringLiteral("常规选项"), page);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);

    m_cbAutoSave = new QCheckBox(QStringLiteral("启用自动保存"), page);
    m_lblInterval = new QLabel(QStringLiteral("时间间隔："), page);
    m_cbbSaveIntervall = new QComboBox(page);
    // Editable, so that intervals outside the five presets can be typed. The box has no validator,
    // which is why IntervalFromText must cope with any text.
    m_cbbSaveIntervall->setEditable(true);
    m_cbbSaveIntervall->addItems({ QStringLiteral("5"), QStringLiteral("15"), QStringLiteral("30"),
        QStringLiteral("60"), QStringLiteral("120") });
    m_lblMinutes = new QLabel(QStringLiteral("分钟"), page);
    // clicked comes from the user only, not from setChecked, so code that sets the box must call
    // autoSaveClicked itself, as LoadOptions does.
    connect(m_cbAutoSave, &QCheckBox::clicked, this, &TOptionForm::autoSaveClicked);
    auto* interval = new QHBoxLayout;
    interval->addSpacing(20);
    interval->addWidget(m_lblInterval);
    interval->addWidget(m_cbbSaveIntervall);
    interval->addWidget(m_lblMinutes);
    interval->addStretch();

    // "累计完成合同计量>" [quantity] "超" [percent] "% 时显示", read as one sentence.
    auto* overRange = new QGroupBox(QStringLiteral("清单汇总超计显示"), page);
    // The three buttons exclude one another because they share overRange as parent; no button
    // group is needed. OverRangeButton maps them to the stored numbers 0, 1 and 2.
    m_rbLedger = new QRadioButton(QStringLiteral("0号台账数量"), overRange);
    m_rbDeal = new QRadioButton(QStringLiteral("签约清单数量"), overRange);
    m_rbBoth = new QRadioButton(QStringLiteral("0号台账数量或签约清单数量"), overRange);
    m_edtOverRangePercent = new QLineEdit(overRange);
    m_edtOverRangePercent->setFixedWidth(48);
    // The pattern admits digits only, and also an empty text. That matters because a line edit
    // with a validator emits editingFinished only for acceptable text: an emptied field still
    // reaches percentLeft and becomes "50".
    m_edtOverRangePercent->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_edtOverRangePercent));
    connect(m_edtOverRangePercent, &QLineEdit::editingFinished, this, &TOptionForm::percentLeft);
    auto* sentence = new QGridLayout(overRange);
    sentence->addWidget(new QLabel(QStringLiteral("累计完成合同计量>"), overRange), 0, 0);
    sentence->addWidget(m_rbLedger, 0, 1);
    sentence->addWidget(m_rbDeal, 1, 1);
    sentence->addWidget(m_rbBoth, 2, 1);
    auto* percent = new QHBoxLayout;
    percent->addWidget(new QLabel(QStringLiteral("超"), overRange));
    percent->addWidget(m_edtOverRangePercent);
    percent->addWidget(new QLabel(QStringLiteral("% 时显示"), overRange));
    percent->addStretch();
    sentence->addLayout(percent, 3, 1);
    // The empty third column takes the spare width, which keeps the sentence together at the left.
    sentence->setColumnStretch(2, 1);

    auto* excel = new QGroupBox(QStringLiteral("导出Excel"), page);
    m_cbExcelWithMis = new QCheckBox(QStringLiteral("包含错漏增减数量"), excel);
    connect(m_cbExcelWithMis, &QCheckBox::clicked, this, &TOptionForm::autoSaveClicked);
    auto* excelLayout = new QVBoxLayout(excel);
    excelLayout->addWidget(m_cbExcelWithMis);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(title);
    layout->addWidget(m_cbAutoSave);
    layout->addLayout(interval);
    layout->addWidget(overRange);
    layout->addWidget(excel);
    layout->addStretch();
    return page;
}

QWidget* TOptionForm::makeAdvancedPage()
{
    auto* page = new QWidget;
    auto* group = new QGroupBox(QStringLiteral("中间计量汇总层次"), page);
    // The ids given below are the caption positions 0 to 2, and they are also the stored values:
    // LoadOptions looks a button up by id and StoreOptions saves checkedId. Reordering the
    // captions would change the meaning of options already stored.
    m_rgGatherZJJLSelect = new QButtonGroup(this);
    auto* items = new QHBoxLayout(group);
    const QStringList captions
        = { QStringLiteral("无"), QStringLiteral("跨级选择项目节"), QStringLiteral("同级选择项目节") };
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QRadioButton(captions[i], group);
        m_rgGatherZJJLSelect->addButton(button, i);
        items->addWidget(button);
    }

    auto* help = new QToolButton(page);
    help->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    help->setAutoRaise(true);
    help->setCursor(Qt::PointingHandCursor);
    m_imgHelp = help;
    m_pnlGatherZJJLSelectHint = new QWidget(page);
    auto* hint = new QVBoxLayout(m_pnlGatherZJJLSelectHint);
    hint->addWidget(
        new QLabel(QStringLiteral("跨级选择项目节：自动勾选同一章级下的，同层节点"), m_pnlGatherZJJLSelectHint));
    hint->addWidget(
        new QLabel(QStringLiteral("同级选择项目节：自动勾选父项下的，同层节点"), m_pnlGatherZJJLSelectHint));
    // Hidden explicitly, so that the first click on the help button finds isHidden true and shows
    // the panel; each further click toggles it.
    m_pnlGatherZJJLSelectHint->hide();
    connect(help, &QToolButton::clicked, this,
        [this] { m_pnlGatherZJJLSelectHint->setVisible(m_pnlGatherZJJLSelectHint->isHidden()); });

    auto* top = new QHBoxLayout;
    top->addWidget(group, 1);
    top->addWidget(help, 0, Qt::AlignTop | Qt::AlignRight);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(m_pnlGatherZJJLSelectHint);
    layout->addStretch();
    return page;
}

// Gives nullptr for a tag outside 0 to 2. The loops in LoadOptions and StoreOptions dereference
// the result unchecked, so their bound of 3 must match the cases here.
QRadioButton* TOptionForm::OverRangeButton(int tag) const
{
    switch (tag) {
    case 0:
        return m_rbLedger;
    case 1:
        return m_rbDeal;
    case 2:
        return m_rbBoth;
    default:
        return nullptr;
    }
}

// Greys out the interval box and its two labels while auto-save is off. The interval text stays
// and is still stored.
void TOptionForm::autoSaveClicked()
{
    const bool on = m_cbAutoSave->isChecked();
    m_lblInterval->setEnabled(on);
    m_cbbSaveIntervall->setEnabled(on);
    m_lblMinutes->setEnabled(on);
}

void TOptionForm::percentLeft()
{
    m_edtOverRangePercent->setText(ClampPercentText(m_edtOverRangePercent->text()));
}

// Text that does not convert counts as 0 and so ends at the lower limit. "30" gives "50", "75"
// stays "75", "250" gives "100" and an empty text gives "50".
QString TOptionForm::ClampPercentText(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return QString::number(qBound(50, ok ? value : 0, 100));
}

// " 20 " gives 20, "0" gives 1, "2000" gives 1440 and "abc" gives 15. The default is used only
// when the conversion fails, not for a number out of range.
int TOptionForm::IntervalFromText(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? qBound(kMinInterval, value, kMaxInterval) : 15;
}

void TOptionForm::LoadOptions(const TConfigValues& values)
{
    m_cbAutoSave->setChecked(values.AutoSave);
    autoSaveClicked();
    // setEditText shows any number, including one such as 45 that is not in the preset list.
    m_cbbSaveIntervall->setEditText(QString::number(values.AutoSaveInterval));
    // A stored type outside 0 to 2 matches no tag, so on a new form no button is checked and
    // StoreOptions then saves 0.
    for (int tag = 0; tag < 3; ++tag)
        OverRangeButton(tag)->setChecked(tag == values.OverRangeType);
    m_edtOverRangePercent->setText(QString::number(values.OverRangePercent));
    m_cbExcelWithMis->setChecked(values.ExcelWithMis);
    // button returns nullptr for an id it does not know; the selection then stays as it is, on a
    // new form empty.
    if (QAbstractButton* button = m_rgGatherZJJLSelect->button(values.GatherZJJLSelect))
        button->setChecked(true);
}

// Reads the widgets only and changes none of them, so the texts on screen may differ from the
// bounded numbers that are stored.
void TOptionForm::StoreOptions(TConfigValues& values) const
{
    values.AutoSave = m_cbAutoSave->isChecked();
    values.AutoSaveInterval = IntervalFromText(m_cbbSaveIntervall->currentText());
    // Stands when none of the three buttons is checked.
    values.OverRangeType = 0;
    for (int tag = 0; tag < 3; ++tag) {
        if (OverRangeButton(tag)->isChecked())
            values.OverRangeType = tag;
    }
    bool ok = false;
    const int percent = m_edtOverRangePercent->text().toInt(&ok);
    // Bounded again because percentLeft runs only after editing: a loaded 20 that nobody touches
    // is still stored as 50.
    values.OverRangePercent = ok ? qBound(50, percent, 100) : 100;
    values.ExcelWithMis = m_cbExcelWithMis->isChecked();
    // checkedId is -1 when no button is checked, which is stored as 0, the first choice.
    values.GatherZJJLSelect = qMax(0, m_rgGatherZJJLSelect->checkedId());
}

bool ShowOptionsDialog(TConfigValues& values)
{
    // A local object, so it spans the loading, the modal loop and the storing, and ends on both
    // return paths.
    BusyGuard busy;
    TOptionForm dialog(GetDialogOwner());
    dialog.LoadOptions(values);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.StoreOptions(values);
    return true;
}
