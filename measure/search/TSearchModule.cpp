/*
 * Connects the search to an open tender by answering its questions from the tender's other
 * modules. Each answer is looked up at the call and not kept, so a search sees the period and
 * modules of that moment; a missing measurement or ledger module gives a null pointer.
 */
#include "measure/search/TSearchModule.h"

#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TMeasureModules.h"
#include "project/records/TBillsIDTree.h"
#include "project/tender/TProjectData.h"

// The search data receives this object while it is still being built, which works because its
// constructor only stores the reference.
TSearchModule::TSearchModule(TProjectData& tender)
    : m_tender(tender)
    , m_data(std::make_unique<TSearchData>(*this))
{
}

TSearchModule::~TSearchModule() = default;

TSearchModule* TSearchModule::Of(const TProjectData& tender)
{
    return tender.FindModule<TSearchModule>();
}

TBillsMeasureData* TSearchModule::MeasureData() const
{
    const TMeasureModule* measure = TMeasureModule::Of(m_tender);
    return measure ? measure->MeasureData() : nullptr;
}

TndIDTree* TSearchModule::CompileTree() const
{
    const TLedgerModules* ledger = TLedgerModules::Of(m_tender);
    return ledger ? &ledger->CompileData().Tree() : nullptr;
}

int TSearchModule::ViewedPhase() const
{
    return m_tender.PhaseIndex();
}

const TUpFiles* TSearchModule::UpFiles() const
{
    return &m_tender.UpFiles();
}

void AddSearchModule(TProjectData& tender)
{
    tender.AddModule(std::make_unique<TSearchModule>(tender), -1, -1);
}
