#pragma once

// Tenders made in memory for the project gather's tests: a bills tree, the
// stage values and payment amounts of some periods, payment items,
// properties and change orders.

#include "gather/project/IProjGatherTender.h"
#include "gather/project/TGatherProjInfo.h"

#include <QMap>
#include <map>
#include <memory>
#include <vector>

struct FakeBills {
    TGatherBillsRow row;
    std::vector<FakeBills> children;
};

// A bill or item row: quantity q at price p (total q × p).
TGatherBillsRow bills(
    int id, const QString& code, const QString& bCode, const QString& name, double price = 0, double quantity = 0);
FakeBills node(TGatherBillsRow row, std::vector<FakeBills> children = {});

struct FakePeriod : IGatherPeriod {
    std::map<int, TGatherStageValues> stage;
    std::map<int, TGatherPayValues> pay;
    std::optional<TGatherStageValues> StageValues(int id) const override;
    std::optional<TGatherPayValues> PayValues(int id) const override;
};

struct FakeTenderData {
    std::vector<FakeBills> top;
    std::vector<TGatherPayItem> payItems;
    QMap<QString, double> properties;
    TGatherTenderExtras extras;
    int phaseCount = 0;
    int openPeriod = 0; // 0: none connected
    std::map<int, FakePeriod> periods;
};

// Counts what the gather opened and freed.
struct FakeCounters {
    int opened = 0;
    int freed = 0;
    std::map<int, int> periodsAsked;
};

class FakeGatherTender : public IProjGatherTender
{
public:
    FakeGatherTender(const FakeTenderData& data, FakeCounters& counters);
    ~FakeGatherTender() override;

    void WalkBills(const BillsVisit& visit, void* parent) override;
    std::vector<TGatherPayItem> PayItems() override { return m_data.payItems; }
    const IGatherPeriod* OpenPeriod() override;
    const IGatherPeriod* Period(int n) override;
    int PhaseCount() const override { return m_data.phaseCount; }
    double ReadProperty(const QString& name) override { return m_data.properties.value(name); }
    TGatherTenderExtras Extras() override { return m_data.extras; }

private:
    const FakeTenderData& m_data;
    FakeCounters& m_counters;
};

// The gather's opener over tenders keyed by tender-list ID; an ID without
// data fails to open.
struct FakeTenderSet {
    std::map<int, FakeTenderData> tenders;
    FakeCounters counters;
    std::function<std::unique_ptr<IProjGatherTender>(const TGatherProjInfo&)> opener();
};

TGatherProjInfo entry(int id, const QString& name, int projType = 0);
