// The intermediate certificates of one period on a generated tender of 50,000
// bills with one measured period:
//   zjjl.build_gathered: the gathered rebuild (every measured bill grouped
//     under its ticked work-breakdown item, one certificate with its texts
//     and detail rows per group) of a period that has its certificates
//     already, as when a period is opened and built again, against a plain
//     walk over the same tree that groups the same bills by the same key in a
//     hash map. The very first rebuild of the period, which makes every row,
//     is noted beside it.
#include "bench/BenchMeasure.h"
#include "bench/BenchReport.h"
#include "dataset/TndADOProvider.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "measure/certificates/IZJJLOwner.h"
#include "measure/certificates/TZJJLData.h"
#include "measure/measurement/IMeasureOwner.h"
#include "measure/measurement/MeasureKind.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TStageData.h"
#include "platform/SqlDatabase.h"
#include "project/properties/TPhaseProperties.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TPhaseData.h"
#include "tools/TenderGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <bit>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

class BenchZJJLOwner final : public IZJJLOwner
{
public:
    BenchZJJLOwner(TBillsMeasureData& measure, SqlDatabase& phaseDb)
        : m_measure(measure)
        , m_properties(phaseDb)
    {
        m_properties.Load();
    }
    TBillsMeasureData* MeasureData() const override { return &m_measure; }
    RoundingDigits Digits() const override { return { 3, 2, 2 }; }
    QString TenderZJJLPreText() const override { return QStringLiteral("A1"); }
    TPhaseProperties& PhaseProperties() const override { return m_properties; }
    int PhaseIndex() const override { return 1; }
    bool IsPhaseReadOnly() const override { return false; }

private:
    TBillsMeasureData& m_measure;
    mutable TPhaseProperties m_properties;
};

// The baseline's key: code, name, unit, exact price and gather node.
struct Key {
    QString bCode, name, units;
    quint64 price = 0;
    const TndIDTreeNode* node = nullptr;
    bool operator==(const Key&) const = default;
};
struct KeyHash {
    size_t operator()(const Key& k) const { return qHashMulti(0, k.bCode, k.name, k.units, k.price, k.node); }
};
using Groups = std::unordered_map<Key, std::vector<const TndIDTreeNode*>, KeyHash>;

bool measured(const TndIDTreeNode* node)
{
    const TStageRecord* record = static_cast<const TMeasureBillsIDTreeNode*>(node)->StageRecord();
    return record && (floatOf(record->GatherQuantity()) != 0 || floatOf(record->GatherTotalPrice()) != 0);
}

void group(Groups& groups, const TndIDTreeNode* leaf, const TndIDTreeNode* node)
{
    const TBillsRecord* bills = static_cast<const TBillsIDTreeNode*>(leaf)->GetBillsRecord();
    const double price = floatOf(bills->Price());
    groups[{ textOf(bills->B_Code()), textOf(bills->Name()), textOf(bills->Units()),
               std::bit_cast<quint64>(price == 0 ? 0.0 : price), node }]
        .push_back(leaf);
}

// The same walk and grouping over the tree, nothing written.
void walk(const TndIDTreeNode* parent, Groups& groups)
{
    for (const TndIDTreeNode* node : parent->Children()) {
        if (!node->GetHasChildren()) {
            if (measured(node))
                group(groups, node, node);
            continue;
        }
        if (!booleanOf(static_cast<const TBillsIDTreeNode*>(node)->GetBillsRecord()->IsGatherZJJL())) {
            walk(node, groups);
            continue;
        }
        const int end = node->FlatIndex() + 1 + node->GetDescendantCount();
        for (int i = node->FlatIndex() + 1; i < end; ++i) {
            const TndIDTreeNode* below = node->Tree()->GetItem(i);
            if (!below->GetHasChildren() && measured(below))
                group(groups, below, node);
        }
    }
}

// Ticks the lowest work-breakdown items: the nodes with a code whose first
// child is a bill.
int tickLowestItems(const TMeasureBillsIDTree& tree)
{
    int ticked = 0;
    for (int i = 0; i < tree.GetCount(); ++i) {
        const auto* node = static_cast<const TBillsIDTreeNode*>(tree.GetItem(i));
        const TndIDTreeNode* first = node->GetFirstChild();
        TBillsRecord* bills = node->GetBillsRecord();
        if (!first || textOf(bills->Code()).isEmpty()
            || textOf(static_cast<const TBillsIDTreeNode*>(first)->GetBillsRecord()->B_Code()).isEmpty())
            continue;
        bills->IsGatherZJJL()->SetAsBoolean(true);
        ++ticked;
    }
    return ticked;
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
    const GeneratedTender generated = writeTenderFolder(folder.path(), spec);
    BenchLedger ledger(folder.path());

    BenchMeasureOwner owner;
    owner.withPayment = false;
    BenchMeasurement opened(ledger, owner, 0);
    TBillsMeasureData& measure = opened.measure;
    const int ticked = tickLowestItems(measure.Tree());

    BenchZJJLOwner zjjlOwner(measure, ledger.phaseDb);
    TZJJLData zjjl(zjjlOwner);
    zjjl.Open(ledger.phaseDb);

    // The first rebuild makes every row; later ones take the rows over.
    const double first = bestSeconds([&] { zjjl.BuildGathered(); }, 1);
    Groups groups;
    double ours = 1e9;
    double base = 1e9;
    // In turns, so that both see the same state of the machine.
    for (int round = 0; round < 15; ++round) {
        ours = std::min(ours, bestSeconds([&] { zjjl.BuildGathered(); }, 1));
        base = std::min(base,
            bestSeconds(
                [&] {
                    groups.clear();
                    walk(measure.Tree().Root(), groups);
                },
                1));
    }
    reportBench("zjjl.build_gathered", ours, base);
    noteBench("zjjl.build_gathered",
        std::to_string(measure.Tree().GetCount()) + " bills, depth " + std::to_string(generated.maxLevel) + ", "
            + std::to_string(ticked) + " ticked items, " + std::to_string(zjjl.nddZJJL().RecordCount())
            + " certificates (baseline groups " + std::to_string(groups.size()) + "), "
            + std::to_string(zjjl.nddZJJLDetail().RecordCount()) + " detail rows; the first rebuild "
            + std::to_string(first) + " s; goal ratio <= 3");
    return zjjl.nddZJJL().RecordCount() == int(groups.size()) ? 0 : 1;
}
