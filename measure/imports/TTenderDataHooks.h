#pragma once

#include "project/tender/ITenderDataHooks.h"
#include "project/tender/ITenderModule.h"

class TProjectData;
class TStageData;

// What the tender's partial opens, imports, report tables and summaries ask
// of the ledger, measurement, payment and change-order modules, answered
// over those modules of one tender. It takes no step of the open or save
// sequences itself.
class TTenderDataHooks final : public ITenderModule, public ITenderDataHooks
{
public:
    explicit TTenderDataHooks(TProjectData& tender);
    ~TTenderDataHooks() override;

    void openModule() override { }
    void saveModule() override { }

    TenderPart PartOf(const ITenderModule& module) const override;

    void DeactivateBillsTrees() override;
    void RebuildBillsTrees() override;
    void CalculateLedger() override;
    void ReplaceBills(
        const std::vector<TImportedBill>& bills, const std::function<void(size_t index)>& onWritten) override;
    void CloseMainTables() override;
    void OpenMainTables() override;

    void MoveCurMeasureFlagsToHistory() override;
    bool HasViewedStage() const override;
    std::vector<TStageDealQuantity> ViewedStageDealQuantities() const override;
    std::optional<QString> BillsName(int id) const override;
    void ReplaceStageDealQuantities(const std::vector<std::pair<int, double>>& quantities) override;

    double LedgerTotal() const override;
    double ViewedStageTotal(int period, int kind) const override;
    void NumberLinkSerials() override;
    std::vector<TBillsSummaryRow> MeasureTreeRows() const override;

private:
    TStageData* viewedStage() const;

    TProjectData& m_tender;
};

// Joins last: it answers over the modules that joined before it.
void AddTenderDataHooks(TProjectData& tender);
