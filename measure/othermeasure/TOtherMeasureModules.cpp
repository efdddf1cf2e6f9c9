/*
 * Connects the two lists of other measurement items to the tender. TOtherMeasureOwner answers the
 * lists' questions about digits, period, stage and editability straight from the tender, so
 * nothing is cached here. Each module owns one data object and passes itself to it as that owner.
 * The tender drives opening and saving, and the per-period module also turns tender events into
 * saving, loading or recalculating.
 */
#include "measure/othermeasure/TOtherMeasureModules.h"

#include "measure/othermeasure/TOtherMeasureOnceData.h"
#include "measure/othermeasure/TOtherMeasurePhaseData.h"
#include "project/properties/TDecimalManager.h"
#include "project/properties/TProjProperties.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"

// ---- the tender ------------------------------------------------------------------

RoundingDigits TOtherMeasureOwner::Digits() const
{
    return m_tender.Properties().DecimalManager().GetRoundingDigits();
}

int TOtherMeasureOwner::PhaseIndex() const
{
    return m_tender.PhaseIndex();
}

int TOtherMeasureOwner::StageIndex() const
{
    return m_tender.GetCurrentStage();
}

int TOtherMeasureOwner::PhaseCount() const
{
    return m_tender.PhaseCount();
}

bool TOtherMeasureOwner::IsMeasureEditable() const
{
    return !m_tender.IsMeasureReadOnly();
}

// ---- one-off items ---------------------------------------------------------------

TOtherMeasureOnceModule::TOtherMeasureOnceModule(TProjectData& tender)
    : TOtherMeasureOwner(tender)
    , m_data(std::make_unique<TOtherMeasureOnceData>(*this))
{
}

// Defaulted here and not in the header, where the data class is only forward-declared and
// unique_ptr could not delete it.
TOtherMeasureOnceModule::~TOtherMeasureOnceModule() = default;

TOtherMeasureOnceModule* TOtherMeasureOnceModule::Of(const TProjectData& tender)
{
    return tender.FindModule<TOtherMeasureOnceModule>();
}

void TOtherMeasureOnceModule::openModule()
{
    m_data->Open(m_tender.GetConnection());
}

void TOtherMeasureOnceModule::saveModule()
{
    if (m_data->IsOpen())
        m_data->Save();
}

// ---- items per period --------------------------------------------------------------

TOtherMeasurePhaseModule::TOtherMeasurePhaseModule(TProjectData& tender)
    : TOtherMeasureOwner(tender)
    , m_data(std::make_unique<TOtherMeasurePhaseData>(*this))
{
}

TOtherMeasurePhaseModule::~TOtherMeasurePhaseModule() = default;

TOtherMeasurePhaseModule* TOtherMeasurePhaseModule::Of(const TProjectData& tender)
{
    return tender.FindModule<TOtherMeasurePhaseModule>();
}

void TOtherMeasurePhaseModule::openModule()
{
    m_data->Open(m_tender.GetConnection());
}

void TOtherMeasurePhaseModule::saveModule()
{
    if (m_data->IsOpen())
        m_data->Save();
}

// The leaving events must arrive while the owner still reports the old period and stage: Save
// files the amounts under whatever it reports at that moment, and the later load overwrites them
// in the records.
void TOtherMeasurePhaseModule::tenderEvent(TenderEvent event)
{
    // Before the items are open there is nothing to save, load or calculate.
    if (!m_data->IsOpen())
        return;
    switch (event) {
    case TenderEvent::PhaseLeaving:
    case TenderEvent::StageLeaving:
        m_data->Save();
        break;
    case TenderEvent::PhaseOpened:
    case TenderEvent::StageChanged:
    case TenderEvent::NewPhaseInitialised:
        m_data->LoadPhaseDetail();
        break;
    case TenderEvent::RecalculateAll:
        m_data->CalculateAll();
        break;
    default:
        break;
    }
}

void AddOtherMeasureModules(TProjectData& tender)
{
    // Ownership passes to the tender; the static Of functions find the modules there by type.
    tender.AddModule(std::make_unique<TOtherMeasureOnceModule>(tender), 190, 165);
    tender.AddModule(std::make_unique<TOtherMeasurePhaseModule>(tender), 190, 165);
}
