#pragma once

#include "dataset/TndADOProvider.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "measure/measurement/IMeasureOwner.h"
#include "measure/measurement/IStageHooks.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TStageData.h"
#include "platform/SqlDatabase.h"
#include "project/records/TBillsIDTree.h"

#include <QString>

// The ledger and the measurement of a generated tender folder opened without
// a tender, as the data benchmarks use them.

// A payment hook that only counts what reaches it.
struct CountingPayment final : IPhasePayHook {
    int calls = 0;
    void CalculateAll() override { ++calls; }
    void StageValueChanged(const TStageValueChange&) override { ++calls; }
};

// The owner of a measurement: the latest round of a connected period, fixed
// digits; whether it is read-only and whether the payment counts as set.
class BenchMeasureOwner : public IMeasureOwner
{
public:
    RoundingDigits digits { 3, 2, 2 };
    TStageData* stage = nullptr;
    TBillsMeasureData* measure = nullptr;
    CountingPayment payment;
    bool readOnly = false;
    bool withPayment = true;

    RoundingDigits MeasureDigits() const override { return digits; }
    bool SameTotalPrice(double a, double b) const override;
    bool IsPhaseConnected() const override { return true; }
    bool IsLatestStage() const override { return true; }
    bool IsMeasureReadOnly() const override { return readOnly; }
    bool IsHistoryPeriod() const override { return false; }
    TStageData* StageData() const override { return stage; }
    TBillsMeasureData* MeasureData() const override { return measure; }
    IPhasePayHook* PhasePay() const override;
};

// The bills of the folder's Main.dat (index idxID) with the ledger's compile
// tree over them, and the connection to Phase1.dat.
struct BenchLedger {
    explicit BenchLedger(const QString& folder);

    SqlDatabase mainDb;
    SqlDatabase phaseDb;
    TndADOProvider billsProvider;
    TndDataSet bills;
    TndDataView compileView;
    TCompileBillsIDTree compileTree;
};

// The measurement of the ledger over the stage table of `auditRounds` in
// Phase1.dat, open and linked to the stage records, and to the stage itself
// when `linkStage`. The owner is told of both.
struct BenchMeasurement {
    BenchMeasurement(BenchLedger& ledger, BenchMeasureOwner& owner, int auditRounds, bool linkStage = true);

    TBillsMeasureData measure;
    TStageData stage;
};
