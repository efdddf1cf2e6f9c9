/*
 * Ties the bookmark lists to a tender: the constructor builds them over the ledger's data set,
 * openModule opens them, and later tender events relink or refilter them.
 */
#include "measure/bookmarks/TBookmarkModule.h"

#include "measure/bookmarks/TBillsBookmarkData.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TMeasureModules.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"

TBookmarkModule::TBookmarkModule(TProjectData& tender)
    : m_tender(tender)
{
    // The ledger is looked up only here, so its module must already be on the tender; otherwise
    // m_data stays null and openModule and tenderEvent do nothing.
    if (TLedgerModules* ledger = TLedgerModules::Of(tender))
        m_data = std::make_unique<TBillsBookmarkData>(*this, ledger->BillsData().nddBills());
}

TBookmarkModule::~TBookmarkModule() = default;

TBookmarkModule* TBookmarkModule::Of(const TProjectData& tender)
{
    return tender.FindModule<TBookmarkModule>();
}

void TBookmarkModule::openModule()
{
    if (m_data)
        m_data->Open();
}

void TBookmarkModule::tenderEvent(TenderEvent event)
{
    // An event that arrives before the lists are open is dropped.
    if (!m_data || !m_data->IsOpen())
        return;
    // LinkStage also filters the stage list again, so no separate refresh follows it.
    if (event == TenderEvent::ViewsRelink || event == TenderEvent::NewPhaseInitialised)
        m_data->LinkStage();
    else if (event == TenderEvent::PhaseClosing)
        m_data->RefreshStageBookmarks();
}

bool TBookmarkModule::HasPhase() const
{
    return m_tender.HasPhase();
}

bool TBookmarkModule::IsPhaseConnected() const
{
    return m_tender.PhaseData().IsConnected();
}

TBillsMeasureData* TBookmarkModule::MeasureData() const
{
    const TMeasureModule* measure = TMeasureModule::Of(m_tender);
    return measure ? measure->MeasureData() : nullptr;
}

void AddBookmarkModule(TProjectData& tender)
{
    tender.AddModule(std::make_unique<TBookmarkModule>(tender), 65, -1);
}
