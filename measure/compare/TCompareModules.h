#pragma once

#include "project/tender/IPhaseModule.h"
#include "project/tender/ITenderModule.h"

#include <memory>

class TPhaseCompareData;
class TPhaseData;
class TProjectData;
class TStageCompareData;

// The stage comparison of one period object. It takes no step of the
// period's open or save: the comparison page opens it when it is shown.
class TStageCompareModule final : public IPhaseModule
{
public:
    explicit TStageCompareModule(TPhaseData& phase);
    ~TStageCompareModule() override;

    TStageCompareData& Data() const { return *m_data; }

    void openModule(bool) override { }
    void saveModule(bool) override { }

private:
    std::unique_ptr<TStageCompareData> m_data;
};

// The tender's comparison view over the ledger; opened by the comparison
// page, not by the tender's open.
class TPhaseCompareModule final : public ITenderModule
{
public:
    explicit TPhaseCompareModule(TProjectData& tender);
    ~TPhaseCompareModule() override;

    static TPhaseCompareModule* Of(const TProjectData& tender);
    TPhaseCompareData& Data() const { return *m_data; }

    void openModule() override { }
    void saveModule() override { }

private:
    std::unique_ptr<TPhaseCompareData> m_data;
};

// Where the comparison joins: the tender's view after the period object,
// before the bills gather; a period's table after its certificates. Neither
// has a step in the open or save sequences.
void AddPhaseCompareModule(TProjectData& tender);
void AddStageCompareModule(TPhaseData& phase);
