// The material price adjustment on a generated tender of 50,000 bills (depth
// up to 8), one period with two audit rounds viewed at its latest round, 200
// materials and 100,000 rows of materials per bill:
//   price_margin.calc: "价差计算" (every material's valid price difference,
//     the stage's sums with every bill's price margin from its materials,
//     every material's adjustment and analysis from the measured bills, the
//     summary), against the stage's sums alone as measure.recalc_all times
//     them (CalculateXmjTotals without materials). The two are timed in turns.
#include "bench/BenchMeasure.h"
#include "bench/BenchReport.h"
#include "dataset/TndADOProvider.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "measure/materials/IMaterialOwner.h"
#include "measure/materials/TDetailGLData.h"
#include "measure/materials/TProjectGLData.h"
#include "measure/measurement/IMeasureOwner.h"
#include "measure/measurement/IStageHooks.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureConductor.h"
#include "measure/measurement/TStageData.h"
#include "platform/SqlDatabase.h"
#include "project/properties/TCalcDecimal.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TPhaseData.h"
#include "tools/TenderGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <limits>
#include <string>

namespace
{

// The tender as both the measurement and the materials see it: the last
// period's latest round, editable, with the contractor's report locked.
class BenchOwner final : public BenchMeasureOwner, public IMaterialOwner, public IMaterialHook
{
public:
    // Holds a reference to the database, which must therefore outlive the owner. The digits are
    // set here, so they are in place before a data object is created with this owner.
    BenchOwner(SqlDatabase& mainDb, int stageIndex)
        : m_mainDb(mainDb)
        , m_stageIndex(stageIndex)
    {
        decimal.Quantity().SetDigits(3);
        decimal.Price().SetDigits(3);
        decimal.TotalPrice().SetDigits(2);
    }

    TCalcDecimal decimal;
    // These two pointers are not owned and stay null until main sets them. The hook methods below
    // dereference them directly, so nothing may be calculated before that.
    TProjectGLData* materials = nullptr;
    TDetailGLData* rows = nullptr;
    // Off: the stage's sums run without materials, as measure.recalc_all.
    bool materialsJoined = true;

    // IMeasureOwner
    IMaterialHook* Materials() const override { return materialsJoined ? const_cast<BenchOwner*>(this) : nullptr; }

    // IMaterialOwner
    bool IsMeasureReadOnly() const override { return BenchMeasureOwner::IsMeasureReadOnly(); }
    const TCalcDecimal& MaterialDecimal() const override { return decimal; }
    SqlDatabase& MainConnection() override { return m_mainDb; }
    // The count and index of the period match the single period in the generated tender, so they
    // must change together with spec.periods.
    int PhaseCount() const override { return 1; }
    int PhaseIndex() const override { return 1; }
    int StageIndex() const override { return m_stageIndex; }
    bool IsDraftPhaseLocked() const override { return false; }
    bool IsPhaseReadOnly() const override { return false; }
    // Tells an unknown bill from an unmeasured one: an ID missing from the tree gives no value,
    // while a bill without a stage record gives 0.
    std::optional<double> BillsGatherQuantity(int billsID) const override
    {
        const auto* node = static_cast<const TMeasureBillsIDTreeNode*>(measure->Tree().FindNode(billsID));
        if (!node)
            return std::nullopt;
        const TStageRecord* record = node->StageRecord();
        return record ? floatOf(record->GatherQuantity()) : 0.0;
    }
    // Visits every node of the tree, parents included and in tree order. Bills without a stage
    // record are reported with 0 and not skipped.
    void ForEachMeasuredBill(const std::function<void(int billsID, double gatherQuantity)>& visit) const override
    {
        const TMeasureBillsIDTree& tree = measure->Tree();
        for (int i = 0; i < tree.GetCount(); ++i) {
            const auto* node = static_cast<const TMeasureBillsIDTreeNode*>(tree.GetItem(i));
            const TStageRecord* record = node->StageRecord();
            visit(node->ID(), record ? floatOf(record->GatherQuantity()) : 0.0);
        }
    }
    // Looks the record up in the stage directly, not through the tree. A bill without a record has
    // a margin of 0.
    double BillsPriceMargin(int billsID) const override
    {
        const TStageRecord* record = stage->FindRecord(billsID);
        return record ? floatOf(record->PM_TotalPrice()) : 0.0;
    }
    // Goes through the conductor of the measurement and not straight to the stage record, so the
    // margin is worked out by the measurement's own rules.
    void RecalculateBillsPriceMargin(int billsID) override { measure->Conductor().CalculatePriceMargin(billsID); }
    void CalculateStageTotals() override { stage->CalculateXmjTotals(); }
    TProjectGLData* ProjectGLData() const override { return materials; }
    TDetailGLData* DetailGLData() const override { return rows; }
    TPriceMarginBillsData* PriceMarginBillsData() const override { return nullptr; }

    // IMaterialHook
    double BillsMaterialDeltaSum(int billsID) const override { return rows->BillsMaterialDeltaSum(billsID); }
    std::optional<double> MaterialAdjustmentTotal() const override { return materials->GetPriceMarginTotal(); }
    void CalculatePriceMargin() override { materials->CalculatePriceMargin(); }
    // Only the materials used by the changed bill are recalculated. The gather rows are rebuilt
    // afterwards, so that they are made from the new figures.
    void BillsQuantityChanged(int billsID) override
    {
        materials->RecalculateMaterials(rows->GetBillsMaterials(billsID));
        materials->BuildGatherRows();
    }

private:
    SqlDatabase& m_mainDb;
    int m_stageIndex;
};

// Times a single run, unlike bestSeconds with its repeat count, so the caller keeps the minimum
// itself. The steady clock isn't moved by changes to the system time.
double secondsOf(const std::function<void()>& fn)
{
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    TenderSpec spec;
    spec.bills = 50'000;
    spec.seed = 5;
    spec.periods = 1;
    spec.auditRounds = 2;
    spec.materials = 200;
    spec.materialRows = 100'000;
    // The result is kept because its list of bills decides the exit code at the end.
    const GeneratedTender generated = writeTenderFolder(folder.path(), spec);

    BenchLedger ledger(folder.path());

    // The owner and the data objects need each other. The owner is built first and passed to all
    // four, then gets their addresses, and only after that is anything opened.
    BenchOwner owner(ledger.mainDb, spec.auditRounds);
    TBillsMeasureData measure(owner, ledger.bills, ledger.compileTree);
    TStageData stage(owner);
    TProjectGLData materials(owner);
    TDetailGLData rows(owner);
    owner.measure = &measure;
    owner.stage = &stage;
    owner.materials = &materials;
    owner.rows = &rows;
    // The table name carries the audit round, so it has to be set before Open. The number of
    // rounds picks the latest one.
    stage.SetTableName(TPhaseData::GetStageTableName(spec.auditRounds));
    stage.Open(ledger.phaseDb);
    measure.Open();
    // Linking comes after both the stage and the measurement are open, since it joins the bills of
    // the one to the records of the other.
    measure.LinkStage();
    measure.LinkStageRecords();
    materials.Open(ledger.mainDb);
    rows.Open(ledger.mainDb);

    // The first calculation gives the parents their records and every bill
    // its margin; afterwards the tender is consistent.
    const double first = secondsOf([&] { materials.CalculatePriceMargin(); });
    // Starting from the largest double lets the first turn's time replace it.
    double ours = std::numeric_limits<double>::max();
    double base = std::numeric_limits<double>::max();
    for (int turn = 0; turn < 10; ++turn) {
        // While this is off, Materials() returns null and the stage sums run without material
        // margins, which gives the base.
        owner.materialsJoined = false;
        base = std::min(base, secondsOf([&] { stage.CalculateXmjTotals(); }));
        // Must be on again before CalculatePriceMargin, whose stage sums ask the owner for the
        // materials. As this half comes last in each turn, the figures read after the loop are
        // those with materials.
        owner.materialsJoined = true;
        ours = std::min(ours, secondsOf([&] { materials.CalculatePriceMargin(); }));
    }

    // Each comparison adds 1 for a material whose adjustment isn't zero, so the note shows how
    // many of the materials really took part.
    int adjusted = 0;
    for (int i = 0; i < materials.nddProjectGL().RecordCount(); ++i)
        adjusted += materials.nddProjectGL().Records(i)->ValueByName(QStringLiteral("PM_TotalPrice"))->AsFloat() != 0;
    reportBench("price_margin.calc", ours, base);
    noteBench("price_margin.calc",
        std::to_string(measure.Tree().GetCount()) + " bills, " + std::to_string(stage.nddStage().RecordCount())
            + " stage records, " + std::to_string(materials.nddProjectGL().RecordCount()) + " materials ("
            + std::to_string(adjusted) + " adjusted), " + std::to_string(rows.nddDetailGL().RecordCount())
            + " rows of materials per bill; the first calculation " + std::to_string(first) + " s; margin total "
            + std::to_string(materials.GetPriceMarginTotal()) + "; goal ratio <= 2");
    // An empty generated tender would make the times meaningless, so it ends the run with a
    // failing exit code.
    return generated.bills.isEmpty() ? 1 : 0;
}
