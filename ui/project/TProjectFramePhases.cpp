// The work area's period and audit-round pickers and the commands that
// change the tender's period state: a new period, the check before a
// submission and unlocking.
#include "controls/kit/combo/TVokComboBox.h"
#include "platform/UserInteraction.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "ui/common/PhaseRules.h"
#include "ui/common/WaitCursor.h"
#include "ui/panes/TZJJLFrame.h"
#include "ui/project/TProjectFrame.h"

#include <QToolButton>

namespace
{

QString phaseItem(int period)
{
    return QStringLiteral(" 第 %1 期数据").arg(period);
}

} // namespace

void TProjectFrame::FillPhaseCombo()
{
    m_jcbPhase->Clear();
    for (int period = 1; period <= m_tender.PhaseCount(); ++period)
        m_jcbPhase->Items() << phaseItem(period);
    m_jcbPhase->SetItemIndex(int(m_jcbPhase->Items().size()) - 1);
    const bool any = !m_jcbPhase->Items().isEmpty();
    m_jcbPhase->setEnabled(any);
    m_assistantButtons[aZJJL]->setEnabled(any);
    m_assistantButtons[aBGL]->setEnabled(any);
}

void TProjectFrame::FillAuditCombo()
{
    // The selection outlives the clearing: refilled after a period switch it
    // either is the last round already or moves there.
    const int selected = m_jcbAudit->ItemIndex();
    m_jcbAudit->Clear();
    TPhaseData& phase = m_tender.PhaseData();
    if (!phase.IsConnected())
        return;
    QStringList& items = m_jcbAudit->Items();
    items << QStringLiteral(" 原报");
    for (int audit = 1; audit <= phase.GetAuditCount(); ++audit)
        items << QStringLiteral(" %1 审").arg(audit);
    const int last = int(items.size()) - 1;
    m_jcbAudit->SetItemIndex(last);
    if (selected == last)
        m_tender.RefreshMeasureViews();
    m_jcbAudit->setEnabled(!items.isEmpty());
}

void TProjectFrame::PhaseChosen(int index)
{
    const int period = index + 1;
    if (period == m_tender.PhaseIndex())
        return;
    WaitCursor wait;
    m_tender.SwitchPhase(period);
    FillAuditCombo();
    RefreshFrames();
    bindZJJLFrame();
    m_jcbPhase->update();
}

void TProjectFrame::AuditChosen(int index)
{
    if (index == m_tender.GetCurrentStage())
        return;
    WaitCursor wait;
    m_tender.SwitchStage(index);
    RefreshFrames();
}

bool TProjectFrame::AddPhase()
{
    // Every command that leads here is off unless a period may start; a
    // second one never begins over a period not yet replied.
    if (!CanAddPhase(m_tender))
        return false;
    if (!ShowQuestion(QStringLiteral("请检查合同支付的初始值，新增一期计量将锁定当前全部的清单数据，是否继续？")))
        return false;
    // The comparison reads the period object the new period replaces: it is
    // closed first and shown again over the new period.
    const bool comparing = m_phaseCompareFrame != nullptr;
    if (comparing)
        leaveStageCompare();
    {
        WaitCursor wait;
        m_tender.AddPhase();
    }
    for (QToolButton* button :
        { m_assistantButtons[aDealPayment], m_assistantButtons[aZJJL], m_assistantButtons[aBGL] })
        button->setEnabled(true);
    m_jcbPhase->setEnabled(true);
    m_jcbAudit->setEnabled(true);
    m_jcbPhase->Items() << phaseItem(int(m_jcbPhase->Items().size()) + 1);
    m_jcbPhase->SetItemIndex(int(m_jcbPhase->Items().size()) - 1);
    WaitCursor wait;
    // The new period is the one shown from here on, as the picker says; its
    // data start from the previous period's end.
    m_tender.SwitchPhase(m_tender.PhaseCount());
    m_tender.InitNewPhaseData();
    // The round picker would otherwise keep the rounds of the period shown
    // before.
    FillAuditCombo();
    RefreshFrames();
    // The period object was replaced: the pane takes the new one's
    // certificates.
    bindZJJLFrame();
    if (comparing)
        enterStageCompare();
    return true;
}

bool TProjectFrame::CheckZJJLBeforeSubmit()
{
    const bool ready = ShowConfirm(QStringLiteral("请检查中间计量数据是否生成。"));
    if (!ready) {
        selectSideBarItem(vBillsMeasure);
        SideBarClick(vBillsMeasure);
        QToolButton* zjjl = m_assistantButtons[aZJJL];
        zjjl->setChecked(true);
        assistantButtonClicked(aZJJL, true);
    }
    WaitCursor wait;
    m_tender.RecalculateAll();
    if (m_zjjlFrame)
        m_zjjlFrame->Refresh();
    return ready;
}

void TProjectFrame::UnlockInfo()
{
    if (!m_tender.CheckUnlockPassword())
        return;
    m_tender.Unlocked = true;
    unlockLedgerColumns();
    // A ticked 锁定 still keeps the row's information: the user clears it
    // where a row's code, name or figures are to change.
    ShowInfo(QStringLiteral("标段已解锁：锁定的清单可以移动和删除，“锁定”列可以勾选，直至关闭标段或新增一期计量。"
                            "清单的编号、名称、单位、单价、数量与金额等信息，须先取消该清单“锁定”列的勾选方可修改。"));
}
