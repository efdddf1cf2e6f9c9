#pragma once

#include "measure/gathers/IGatherSources.h"
#include "project/tender/ITenderModule.h"

#include <memory>

class TDealBillsData;
class TMainListData;
class TProjectData;
struct TPhaseTotals;

// The signed-contract bills of an open tender as one of its modules: opened
// and saved with the main database; the bills gather reads them.
class TDealBillsModule final : public ITenderModule, public IGatherDealBills
{
public:
    explicit TDealBillsModule(TProjectData& tender);
    ~TDealBillsModule() override;

    static TDealBillsModule* Of(const TProjectData& tender);
    TDealBillsData& Data() const { return *m_data; }

    void openModule() override;
    void saveModule() override;

    // Every bill in stored order; none while the list is closed.
    std::vector<TGatherDealBill> GatherDealBills() const override;

private:
    TProjectData& m_tender;
    std::unique_ptr<TDealBillsData> m_data;
};

// The totals of every period: opened and saved with the main database; when
// the viewed period's totals are due its row takes them from the viewed
// stage, the period's payment items and the material adjustment node.
class TMainListModule final : public ITenderModule
{
public:
    explicit TMainListModule(TProjectData& tender);
    ~TMainListModule() override;

    static TMainListModule* Of(const TProjectData& tender);
    TMainListData& Data() const { return *m_data; }

    void openModule() override;
    void saveModule() override;
    void tenderEvent(TenderEvent event) override;

    // The totals of the viewed stage, its payment items and node 54.
    TPhaseTotals ViewedPhaseTotals() const;

private:
    TProjectData& m_tender;
    std::unique_ptr<TMainListData> m_data;
};

// Where they join: the contract bills at progress 70 (open and save), the
// period totals at 180 (open) and 40 (save).
void AddDealBillsModule(TProjectData& tender);
void AddMainListModule(TProjectData& tender);
