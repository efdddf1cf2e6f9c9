/*
 * Lets the user pick one of a tender's completed periods. Both public pickers go through
 * selectPhase and differ only in the hint; it fills the list from the tender's row, runs the
 * dialog and reads the period from the position of the chosen entry.
 */
#include "ui/cloud/TSelectOnlineSignPhaseForm.h"

#include "project/manager/TTenderListRow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TSelectOnlineSignPhaseForm::TSelectOnlineSignPhaseForm(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("选择期数"));
    lblHint = new QLabel(this);
    jcbPhase = new QComboBox(this);
    jcbPhase->setMinimumWidth(180);
    pbOk = new QPushButton(QStringLiteral("确定"), this);
    pbOk->setDefault(true);
    auto* phaseRow = new QHBoxLayout;
    phaseRow->addWidget(new QLabel(QStringLiteral("期数："), this));
    phaseRow->addWidget(jcbPhase, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHint);
    layout->addLayout(phaseRow);
    layout->addWidget(pbOk, 0, Qt::AlignRight);
    connect(pbOk, &QPushButton::clicked, this, [this] { pbOkClick(); });
}

// Five periods with status -1 give entries 1 to 5; with any other status they give 1 to 4. A
// single period still under audit leaves the list empty and nothing selected.
void TSelectOnlineSignPhaseForm::FillPhases(int phaseCount, int auditStatus)
{
    const int count = phaseCount - (auditStatus != -1 ? 1 : 0);
    jcbPhase->clear();
    for (int k = 1; k <= count; ++k)
        jcbPhase->addItem(QStringLiteral(" 第 %1 期数据").arg(k));
    jcbPhase->setCurrentIndex(count > 0 ? count - 1 : -1);
}

void TSelectOnlineSignPhaseForm::SetHint(const QString& hint)
{
    lblHint->setText(hint);
}

// Relies on FillPhases adding the periods in order from 1 without gaps: index 3 is period 4, and
// no selection (-1) gives 0.
int TSelectOnlineSignPhaseForm::Phase() const
{
    return jcbPhase->currentIndex() + 1;
}

// With an empty list OK does nothing and the dialog stays open, so an accepted dialog has a period
// of at least 1.
void TSelectOnlineSignPhaseForm::pbOkClick()
{
    if (jcbPhase->currentIndex() >= 0)
        accept();
}

namespace
{

// On cancel phase keeps the caller's value, so the result must be checked before it is used.
bool selectPhase(int& phase, const TTenderListRow& tender, const QString& hint, QWidget* parent)
{
    TSelectOnlineSignPhaseForm form(parent);
    form.FillPhases(tender.PhaseCount, tender.AuditStatus);
    form.SetHint(hint);
    if (form.exec() != QDialog::Accepted)
        return false;
    phase = form.Phase();
    return true;
}

} // namespace

bool SelectOnlineSignPhase(int& phase, const TTenderListRow& tender, QWidget* parent)
{
    return selectPhase(phase, tender, QStringLiteral("只能对已审批完成的标段进行签署报表生成"), parent);
}

bool SelectSketchPhase(int& phase, const TTenderListRow& tender, QWidget* parent)
{
    return selectPhase(phase, tender, QStringLiteral("只能对已审批完成的标段进行报表生成"), parent);
}
