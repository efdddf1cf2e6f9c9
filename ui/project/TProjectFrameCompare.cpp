// The work area's frames of measurement review: the intermediate measurement
// pane, the bills gather page and the audit comparison page.
#include "controls/kit/tabs/TVokPage.h"
#include "measure/certificates/TCertificateModules.h"
#include "measure/certificates/TZJJLData.h"
#include "measure/gathers/TGatherModules.h"
#include "project/properties/TProjProperties.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "ui/common/WindowHelpers.h"
#include "ui/pages/TBillsGatherFrame.h"
#include "ui/panes/TZJJLFrame.h"
#include "ui/project/TProjectFrame.h"

namespace
{

// The viewed period's certificates; nullptr while no period is open.
TZJJLData* viewedCertificates(TProjectData& tender)
{
    TZJJLModule* module = TZJJLModule::Of(tender.PhaseData());
    return module && module->Data().IsOpen() ? &module->Data() : nullptr;
}

} // namespace

void TProjectFrame::createZJJLFrame()
{
    m_zjjlFrame = new TZJJLFrame(m_tender, viewedCertificates(m_tender));
    DockFrame(m_zjjlFrame, m_assistantPages[aZJJL], TAlign::alClient);
    m_zjjlFrame->show();
    m_zjjlFrame->SetReadOnly(m_tender.PhaseData().IsReadOnly());
}

void TProjectFrame::bindZJJLFrame()
{
    if (!m_zjjlFrame)
        return;
    m_zjjlFrame->SetReadOnly(m_tender.PhaseData().IsReadOnly());
    m_zjjlFrame->SetZJJLData(viewedCertificates(m_tender));
}

void TProjectFrame::createBillsGatherFrame()
{
    TBillsGatherModule* module = TBillsGatherModule::Of(m_tender);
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
