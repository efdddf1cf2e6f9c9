#pragma once

#include "measure/changes/IChangeOrderOwner.h"
#include "measure/gathers/IGatherSources.h"
#include "project/tender/ITenderModule.h"

#include <memory>

class TBGLData;
class TProjectData;
struct TTenderListSummary;

// The change orders of an open tender as one of its modules: opened on the
// main database with the materials (open step 140), saved at step 60. The
// tender answers as their owner: its digits, the viewed period, the ledger's
// bills and the program's web session. The bills gather reads the change
// orders through it.
class TBGLModule final : public ITenderModule, public IChangeOrderOwner, public IGatherChangeOrders
{
public:
    static constexpr int kOpenProgress = 140;
    static constexpr int kSaveProgress = 60;

    explicit TBGLModule(TProjectData& tender);
    ~TBGLModule() override;

    static TBGLModule* Of(const TProjectData& tender);
    TBGLData& Data() const { return *m_data; }

    void openModule() override;
    void saveModule() override;
    // Adds the change orders' total to the ledger total of 台账+变更令.
    void fillListSummary(TTenderListSummary& summary) const override;

    RoundingDigits ChangeOrderDigits() const override;
    int ViewedPhase() const override;
    std::optional<TLedgerBillInfo> FindLedgerBill(const QString& bCode) const override;
    int PostGetInfoJson(const QString& path, const QStringList& fields, QString& reply) override;

    std::vector<TGatherChangeBill> GatherChangeBills() const override;
    std::optional<TGatherChangeOrder> FindGatherChangeOrder(int id) const override;

private:
    TProjectData& m_tender;
    std::unique_ptr<TBGLData> m_data;
};

// Adds the change orders to a tender that is being made.
void AddChangeOrderModule(TProjectData& tender);
