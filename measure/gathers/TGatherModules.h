#pragma once

#include "project/tender/ITenderModule.h"

#include <memory>

class TBillsGatherData;
class TProjectData;

// The bills gather page of a tender as one of its modules: its tables are
// made with the tender and filled by Refresh; it takes no step of the open
// or save sequences and saves nothing.
class TBillsGatherModule final : public ITenderModule
{
public:
    explicit TBillsGatherModule(TProjectData& tender);
    ~TBillsGatherModule() override;

    static TBillsGatherModule* Of(const TProjectData& tender);
    TBillsGatherData& Data() const { return *m_data; }

    void openModule() override { }
    void saveModule() override { }

private:
    std::unique_ptr<TBillsGatherData> m_data;
};

// Joins after the comparison view, before the contract payment items.
void AddBillsGatherModule(TProjectData& tender);
