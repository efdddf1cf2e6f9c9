// The work area's frames of measurement review: the intermediate measurement
// pane, the bills gather page and the audit comparison page.
#include "controls/grid/TKXGrid.h"
#include "controls/kit/tabs/TVokPage.h"
#include "controls/kit/tabs/TVokPageControl.h"
#include "dataset/TndDataView.h"
#include "measure/certificates/TCertificateModules.h"
#include "measure/certificates/TZJJLData.h"
#include "measure/compare/TCompareModules.h"
#include "measure/compare/TPhaseCompareData.h"
#include "measure/compare/TStageCompareData.h"
#include "measure/gathers/TGatherModules.h"
#include "platform/UserInteraction.h"
#include "project/properties/TProjProperties.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "ui/common/WaitCursor.h"
#include "ui/common/WindowHelpers.h"
#include "ui/pages/TBillsGatherFrame.h"
#include "ui/pages/TPhaseCompareFrame.h"
#include "ui/panes/TZJJLFrame.h"
#include "ui/project/TProjectFrame.h"

#include <QToolButton>

namespace
{

// The viewed period's certificates; nullptr while no period is open.
TZJJLData* viewedCertificates(TProjectData& tender)
{
    TZJJLModule* module = TZJJLModule::Of(tender.PhaseData());
    return module && module->Data().IsOpen() ? &module->Data() : nullptr;
}

// Gives nullptr when the period data has no such module; entering and leaving the comparison then
// skip this part and go on.
TStageCompareData* viewedStageCompare(TProjectData& tender)
{
    TStageCompareModule* module = tender.PhaseData().FindModule<TStageCompareModule>();
    return module ? &module->Data() : nullptr;
}

} // namespace

bool TProjectFrame::createReviewFrame(TVokPage* page)
{
    if (page == m_assistantPages[aZJJL])
        createZJJLFrame();
    else if (page == m_mainPages[vBillsGather])
        createBillsGatherFrame();
    else
        return false;
    return true;
}

// The pane is created even while no period is open: it then starts with nullptr for its data, and
// bindZJJLFrame() supplies the certificates later.
void TProjectFrame::createZJJLFrame()
{
    m_zjjlFrame = new TZJJLFrame(m_tender, viewedCertificates(m_tender));
    DockFrame(m_zjjlFrame, m_assistantPages[aZJJL], TAlign::alClient);
    m_zjjlFrame->show();
    m_zjjlFrame->SetReadOnly(m_tender.PhaseData().IsReadOnly());
}

// Has to run after the viewed period changes or its object is replaced, as PhaseChosen() and
// AddPhase() do, because the pane holds the certificates of one period. Before the pane exists
// there is nothing to bind: createZJJLFrame() reads the current state itself.
void TProjectFrame::bindZJJLFrame()
{
    if (!m_zjjlFrame)
        return;
    m_zjjlFrame->SetReadOnly(m_tender.PhaseData().IsReadOnly());
    m_zjjlFrame->SetZJJLData(viewedCertificates(m_tender));
}

bool TProjectFrame::LocateZJJL(int billsID)
{
    QToolButton* button = m_assistantButtons[aZJJL];
    if (!button->isChecked()) {
        // setChecked() does not emit clicked(), so the click handler is called directly. A button
        // already checked is left alone.
        button->setChecked(true);
        assistantButtonClicked(aZJJL, true);
    }
    TZJJLData* data = viewedCertificates(m_tender);
    TndDataRecord* certificate = data ? data->FindByBills(billsID) : nullptr;
    // False when no period is open, the bill has no certificate or the move to its record fails.
    // The pane stays shown in each case.
    return certificate && data->ndvZJJL().GotoRecord(certificate);
}

void TProjectFrame::createBillsGatherFrame()
{
    TBillsGatherModule* module = TBillsGatherModule::Of(m_tender);
    // Without the gather module no frame is made, which is why the gather methods below test the
    // pointer first.
    if (!module)
        return;
    m_billsGatherFrame = new TBillsGatherFrame(m_tender, module->Data());
    DockFrame(m_billsGatherFrame, m_mainPages[vBillsGather], TAlign::alClient);
    m_billsGatherFrame->show();
    m_billsGatherFrame->SetShowPriceChange(m_tender.Properties().ShowPriceChange());
    m_billsGatherFrame->SetMeasured(m_tender.PhaseCount() > 0);
    m_billsGatherFrame->OnLocateMeasureBills = [this](int id) { return LocateMeasureBills(id); };
    m_billsGatherFrame->OnLocateCompileBills = [this](int id) { return LocateCompileBills(id); };
}

// The order matters: the period data are saved before the comparison data open, and the data are
// open before the frame is built over them. A tender without the comparison module returns early
// and keeps its current page.
void TProjectFrame::enterStageCompare()
{
    const ProgressHintScope hint(QStringLiteral("正在准备审批比较数据，请稍候..."));
    const WaitCursor wait;
    // A failed step leaves the side bar on the view still shown.
    struct Reselect {
        TProjectFrame& area;
        int shown;
        bool done = false;
        // Runs on the early return and on an exception alike. The view to go back to was taken
        // before any step could change it.
        ~Reselect()
        {
            if (!done)
                area.selectSideBarItem(shown);
        }
    } reselect { *this, ShownView() };
    rememberAssistant();
    m_tender.PhaseData().Save();
    if (TStageCompareData* stages = viewedStageCompare(m_tender))
        stages->Open();
    TPhaseCompareModule* module = TPhaseCompareModule::Of(m_tender);
    if (!module)
        return;
    module->Data().Open();
    // From here the page really changes, so the highlight is no longer put back but moved to
    // vStageCompare below.
    reselect.done = true;
    // Entering again while a comparison is shown replaces its frame; with none shown the pointer
    // is null and the delete does nothing.
    delete m_phaseCompareFrame;
    m_phaseCompareFrame = new TPhaseCompareFrame(m_tender, module->Data());
    DockFrame(m_phaseCompareFrame, m_mainPages[vStageCompare], TAlign::alClient);
    m_phaseCompareFrame->show();
    m_jpsMain->SetActivePage(m_mainPages[vStageCompare]);
    selectSideBarItem(vStageCompare);
    updateToolRow(vStageCompare);
}

// The frame goes first because it was built over the module's data, which are closed after it.
// Clearing the pointer also matters to AddPhase(), which reads it to tell whether a comparison is
// shown.
void TProjectFrame::leaveStageCompare()
{
    delete m_phaseCompareFrame;
    m_phaseCompareFrame = nullptr;
    if (TPhaseCompareModule* module = TPhaseCompareModule::Of(m_tender))
        module->Data().Close();
    if (TStageCompareData* stages = viewedStageCompare(m_tender))
        stages->Close();
}

void TProjectFrame::refreshBillsGather()
{
    if (m_billsGatherFrame)
        m_billsGatherFrame->Refresh();
}

void TProjectFrame::applyGatherSettings()
{
    // Skipping a frame not yet created loses nothing, since createBillsGatherFrame() reads the
    // same property.
    if (m_billsGatherFrame)
        m_billsGatherFrame->SetShowPriceChange(m_tender.Properties().ShowPriceChange());
}

// Only redraws the grid; unlike refreshBillsGather() it does not call the frame's Refresh().
void TProjectFrame::RepaintBillsGather()
{
    if (m_billsGatherFrame)
        m_billsGatherFrame->Grid().InvalidateGrid();
}

// This and the two expand commands below act only between enterStageCompare() and
// leaveStageCompare(); otherwise the pointer is null and they do nothing.
void TProjectFrame::compareExpandToLevel(int level)
{
    if (m_phaseCompareFrame)
        m_phaseCompareFrame->ExpandToLevel(level);
}

void TProjectFrame::compareExpandToLeafXmj()
{
    if (m_phaseCompareFrame)
        m_phaseCompareFrame->ExpandToLeafXmj();
}

void TProjectFrame::compareExpandChanged()
{
    if (m_phaseCompareFrame)
        m_phaseCompareFrame->ExpandChanged();
}
