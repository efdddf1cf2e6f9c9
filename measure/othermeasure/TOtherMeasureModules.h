#pragma once

#include "measure/othermeasure/IOtherMeasureOwner.h"
#include "project/tender/ITenderModule.h"

#include <memory>

class TOtherMeasureOnceData;
class TOtherMeasurePhaseData;
class TProjectData;

// The tender as both lists of other measurement items see it.
class TOtherMeasureOwner : public IOtherMeasureOwner
{
public:
    explicit TOtherMeasureOwner(TProjectData& tender)
        : m_tender(tender)
    {
    }
    RoundingDigits Digits() const override;
    int PhaseIndex() const override;
    int StageIndex() const override;
    int PhaseCount() const override;
    bool IsMeasureEditable() const override;

protected:
    TProjectData& m_tender;
};

// The one-off items: opened and saved with the main database.
class TOtherMeasureOnceModule final : public ITenderModule, public TOtherMeasureOwner
{
public:
    explicit TOtherMeasureOnceModule(TProjectData& tender);
    ~TOtherMeasureOnceModule() override;

    static TOtherMeasureOnceModule* Of(const TProjectData& tender);
    TOtherMeasureOnceData& Data() const { return *m_data; }

    void openModule() override;
    void saveModule() override;

private:
    std::unique_ptr<TOtherMeasureOnceData> m_data;
};

// The items measured per period: opened and saved with the main database;
// their amounts follow the viewed period and stage, are saved before another
// period or stage is viewed and take part in "全部计算" after the payment items.
class TOtherMeasurePhaseModule final : public ITenderModule, public TOtherMeasureOwner
{
public:
    explicit TOtherMeasurePhaseModule(TProjectData& tender);
    ~TOtherMeasurePhaseModule() override;

    static TOtherMeasurePhaseModule* Of(const TProjectData& tender);
    TOtherMeasurePhaseData& Data() const { return *m_data; }

    void openModule() override;
    void saveModule() override;
    void tenderEvent(TenderEvent event) override;

private:
    std::unique_ptr<TOtherMeasurePhaseData> m_data;
};

// Where they join: both at progress 190 (open) and 165 (save), the one-off
// items first; they join last, so that their part of "全部计算" comes after
// the payment items.
void AddOtherMeasureModules(TProjectData& tender);
