/*
 * Opens a generated ledger from a tender folder and sets a measurement over it. The measurement
 * works on the ledger's bills and compile tree and calls back into its owner, so ledger and owner
 * must both outlive it. The owner's pointers to measure and stage hold only while the measurement
 * lives.
 */
#include "bench/BenchMeasure.h"

#include "project/records/TBillsRecord.h"
#include "project/tender/TPhaseData.h"

#include <QDir>
#include <cmath>

bool BenchMeasureOwner::SameTotalPrice(double a, double b) const
{
    return std::abs(a - b) < 0.001;
}

IPhasePayHook* BenchMeasureOwner::PhasePay() const
{
    // The method is const but the hook counts its calls, hence the cast.
    return withPayment ? const_cast<CountingPayment*>(&payment) : nullptr;
}

BenchLedger::BenchLedger(const QString& folder)
    : mainDb(SqlDatabase::open(QDir(folder).filePath(QStringLiteral("Main.dat"))))
    , phaseDb(SqlDatabase::open(QDir(folder).filePath(QStringLiteral("Phase1.dat"))))
    , bills(QStringLiteral("nddBills"))
    , compileView(QStringLiteral("ndvBillsCompile"))
{
    billsProvider.SetTableName(QStringLiteral("Bills"));
    billsProvider.SetConnection(&mainDb);
    bills.SetProvider(&billsProvider);
    // Has to be set before Open, which loads the records.
    bills.OnGetRecordClass = [](TndRecordClass& recordClass) { recordClass = ndRecordClass<TBillsRecord>(); };
    bills.Open();
    bills.AddIndex(QStringLiteral("idxID"), QStringLiteral("ID"));
    compileView.SetDataSet(&bills);
    compileView.Open();
    compileTree.SetDataView(&compileView);
}

BenchMeasurement::BenchMeasurement(BenchLedger& ledger, BenchMeasureOwner& owner, int auditRounds, bool linkStage)
    : measure(owner, ledger.bills, ledger.compileTree)
    , stage(owner)
{
    // Set before the opens below, so that the owner can already answer for both.
    owner.measure = &measure;
    owner.stage = &stage;
    stage.SetTableName(TPhaseData::GetStageTableName(auditRounds));
    stage.Open(ledger.phaseDb);
    measure.Open();
    if (linkStage)
        measure.LinkStage();
    measure.LinkStageRecords();
}
