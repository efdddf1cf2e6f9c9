#pragma once

#include "measure/certificates/IZJJLOwner.h"
#include "measure/measurement/IStageHooks.h"
#include "project/tender/IPhaseModule.h"

#include <memory>

class TPhaseData;
class TZJJLData;

// The intermediate certificates of one period object: opened with the period
// (not in a basic open) and saved with it. It answers the measurement which
// bills have a certificate of their own.
class TZJJLModule final : public IPhaseModule, public IZJJLOwner, public ICertificateHook
{
public:
    explicit TZJJLModule(TPhaseData& phase);
    ~TZJJLModule() override;

    static TZJJLModule* Of(const TPhaseData& phase);
    TZJJLData& Data() const { return *m_data; }

    void openModule(bool basic) override;
    void saveModule(bool basic) override;

    bool HasCertificate(int billsID) const override;
    // Certificates are made on request ("自动生成") from what is measured
    // then; a measured change leaves them as they are. What they show of
    // it, the sums of their bills, is read from the stage when asked
    // (SumStageField), so nothing here goes stale.
    void StageValueChanged(const TStageValueChange& change) override;

    // The measurement and the stage links it reads belong to the viewed
    // period: another period object has none.
    TBillsMeasureData* MeasureData() const override;
    RoundingDigits Digits() const override;
    QString TenderZJJLPreText() const override;
    TPhaseProperties& PhaseProperties() const override;
    int PhaseIndex() const override;
    bool IsPhaseReadOnly() const override;

private:
    bool isViewedPeriod() const;

    TPhaseData& m_phase;
    std::unique_ptr<TZJJLData> m_data;
};

// Joins a period at progress 180 (open) and 170 (save).
void AddZJJLModule(TPhaseData& phase);
