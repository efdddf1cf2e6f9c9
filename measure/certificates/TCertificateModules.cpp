/*
 * Attaches the certificates to one period object and supplies what they need to know about it.
 * Properties, number and read-only state come from the period, digits and number prefix from its
 * tender, and the measurement only while this period is the viewed one. Saving and certificate
 * lookups take effect only once the data is open.
 */
#include "measure/certificates/TCertificateModules.h"

#include "measure/certificates/TZJJLData.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "project/properties/TDecimalManager.h"
#include "project/properties/TProjProperties.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"

TZJJLModule::TZJJLModule(TPhaseData& phase)
    : m_phase(phase)
    , m_data(std::make_unique<TZJJLData>(*this))
{
}

TZJJLModule::~TZJJLModule() = default;

TZJJLModule* TZJJLModule::Of(const TPhaseData& phase)
{
    return phase.FindModule<TZJJLModule>();
}

void TZJJLModule::openModule(bool basic)
{
    // A basic open leaves the data closed; HasCertificate then answers false and even a full save
    // skips it.
    if (basic)
        return;
    // The upgrade of old certificates reads the stage records of the bills,
    // which the measurement links only once the period is open.
    if (TBillsMeasureData* measure = MeasureData())
        measure->LinkStageRecords();
    m_data->Open(m_phase.GetConnection());
}

void TZJJLModule::saveModule(bool basic)
{
    if (!basic && m_data->IsOpen())
        m_data->Save();
}

bool TZJJLModule::HasCertificate(int billsID) const
{
    return m_data->IsOpen() && m_data->FindByBills(billsID);
}

void TZJJLModule::StageValueChanged(const TStageValueChange&)
{
}

bool TZJJLModule::isViewedPeriod() const
{
    // Compares addresses, not period numbers: a second object for the same period does not count
    // as viewed.
    return &m_phase.Owner().PhaseData() == &m_phase;
}

TBillsMeasureData* TZJJLModule::MeasureData() const
{
    // With nullptr here the Build methods return at once and the upgrade of old certificates is
    // skipped, leaving their version at 0.
    const TMeasureModule* measure = isViewedPeriod() ? TMeasureModule::Of(m_phase.Owner()) : nullptr;
    return measure ? measure->MeasureData() : nullptr;
}

RoundingDigits TZJJLModule::Digits() const
{
    return m_phase.Owner().Properties().DecimalManager().GetRoundingDigits();
}

QString TZJJLModule::TenderZJJLPreText() const
{
    return m_phase.Owner().Properties().ZJJLPreText();
}

TPhaseProperties& TZJJLModule::PhaseProperties() const
{
    return m_phase.Properties();
}

int TZJJLModule::PhaseIndex() const
{
    return m_phase.GetPhaseIndex();
}

bool TZJJLModule::IsPhaseReadOnly() const
{
    return m_phase.IsReadOnly();
}

void AddZJJLModule(TPhaseData& phase)
{
    phase.AddModule(std::make_unique<TZJJLModule>(phase), 180, 170);
}
