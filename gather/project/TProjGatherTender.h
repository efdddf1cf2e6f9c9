#pragma once

#include "gather/project/IProjGatherTender.h"

#include <map>
#include <memory>

class TGatherProjInfo;
class TPhaseData;
class TProjectData;

// One tender as the project gather reads it. The tender open in the program
// under the entry's tender-list ID is read as it stands and never freed;
// any other is opened lightly for reports (ledger, measurement, payment
// items, change orders and the last period with its stages) from its tender
// file into a working folder of its own, and freed with this object, also
// when a later step fails. Periods other than the open one are opened when
// asked and freed once, before the tender.
class TProjGatherTender : public IProjGatherTender
{
public:
    // The tender of the entry; an open that fails frees what it made and
    // raises.
    static std::unique_ptr<TProjGatherTender> Open(const TGatherProjInfo& entry);
    // Reads a tender the caller keeps open.
    explicit TProjGatherTender(TProjectData& tender);
    ~TProjGatherTender() override;

    void WalkBills(const BillsVisit& visit, void* parent) override;
    std::vector<TGatherPayItem> PayItems() override;
    const IGatherPeriod* OpenPeriod() override;
    const IGatherPeriod* Period(int n) override;
    int PhaseCount() const override;
    int OpenPeriodIndex() const override;
    double ReadProperty(const QString& name) override;
    TGatherTenderExtras Extras() override;

    // The tender read, and whether this object freed it.
    TProjectData& Tender() const { return m_tender; }
    bool OwnsTender() const { return m_owned != nullptr; }

private:
    class PeriodData;
    TProjGatherTender(std::unique_ptr<TProjectData> owned);
    int payStage() const;

    std::unique_ptr<TProjectData> m_owned; // the lightly opened tender, freed last
    TProjectData& m_tender;
    std::unique_ptr<PeriodData> m_openPeriod;
    std::map<int, std::unique_ptr<PeriodData>> m_periods; // periods other than the open one
};
