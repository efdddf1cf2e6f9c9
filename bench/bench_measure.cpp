// The measurement of one period on a generated tender of 50,000 bills (depth
// up to 8), one period with two audit rounds, viewed at its latest round:
//   measure.recalc_all: the measurement's share of "全部计算" (every leaf from
//     its quantities, every parent summed, the ledger's accumulated columns
//     copied) on a consistent tender, against one walk over plain arrays doing
//     the same arithmetic and rounding;
//   measure.edit: one measured quantity typed through the view at depth 8
//     with its full propagation (ancestors, gather, ledger, price margin,
//     payment through a counting stand-in), against measure.recalc_all.
#include "bench/BenchMeasure.h"
#include "bench/BenchReport.h"
#include "dataset/TndADOProvider.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndValue.h"
#include "measure/measurement/IMeasureOwner.h"
#include "measure/measurement/IStageHooks.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TStageData.h"
#include "platform/SqlDatabase.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TPhaseData.h"
#include "project/util/UtilityLib.h"
#include "tools/TenderGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

namespace
{

// The tree and the values of the calculation as plain arrays, in pre-order.
struct Flat {
    // The members stand in the order in which flatten fills them by brace initialisation, so a
    // member moved or inserted here puts values into the wrong column without a compile error.
    struct Kind {
        double quantity = 0, totalPrice = 0, preQuantity = 0, preTotalPrice = 0, endQuantity = 0, endTotalPrice = 0;
        int flag = 0;
    };
    // Links are indices into nodes, and -1 means none. A node is a leaf exactly when firstChild is
    // negative, and that test picks between the two branches of calculateFlat.
    struct Node {
        int firstChild = -1, nextSibling = -1;
        bool hasRecord = false;
        int calcType = 0;
        double price = 0, newPrice = 0;
        // Indexed by the MeasureKind value minus one, so index 0 holds the kind with value 1.
        Kind kinds[3];
        double gatherQuantity = 0, gatherTotalPrice = 0, preGatherQuantity = 0, preGatherTotalPrice = 0,
               endGatherQuantity = 0, endGatherTotalPrice = 0, margin = 0, preMargin = 0;
        // The ledger's accumulated columns.
        double addQuantity[4] = {}, addTotalPrice[4] = {}, addMargin = 0, addRate = 0, totalPrice = 0;
    };
    std::vector<Node> nodes;
    std::vector<int> roots;
};

// Copies the tree in one forward walk and links each node as it is met. It relies on GetItem
// giving a parent before its children, the same order calculateFlat needs for its backward pass.
Flat flatten(const TMeasureBillsIDTree& tree)
{
    Flat flat;
    flat.nodes.resize(size_t(tree.GetCount()));
    int previousRoot = -1;
    // The latest child linked so far under each node, or -1. With it a new child is appended to
    // its siblings' chain without walking that chain.
    std::vector<int> lastChild(flat.nodes.size(), -1);
    for (int i = 0; i < tree.GetCount(); ++i) {
        const auto* node = static_cast<const TMeasureBillsIDTreeNode*>(tree.GetItem(i));
        Flat::Node& n = flat.nodes[size_t(i)];
        const TBillsRecord* bills = node->GetBillsRecord();
        n.calcType = integerOf(bills->CalcType());
        n.price = floatOf(bills->Price());
        n.newPrice = floatOf(bills->NewPrice());
        n.totalPrice = floatOf(bills->TotalPrice());
        // A bill without a stage record keeps zeros and hasRecord stays false, so calculateFlat
        // skips it as a leaf and leaves it out of its parent's sums.
        if (const TStageRecord* r = node->StageRecord()) {
            n.hasRecord = true;
            for (MeasureKind kind : kMeasureKinds) {
                const StageKindColumns c = stageKindColumns(*r, kind);
                Flat::Kind& k = n.kinds[int(kind) - 1];
                k = { floatOf(c.quantity), floatOf(c.totalPrice), floatOf(c.preQuantity), floatOf(c.preTotalPrice),
                    floatOf(c.endQuantity), floatOf(c.endTotalPrice), integerOf(c.flag) };
            }
            n.gatherQuantity = floatOf(r->GatherQuantity());
            n.gatherTotalPrice = floatOf(r->GatherTotalPrice());
            n.preGatherQuantity = floatOf(r->PreGatherQuantity());
            n.preGatherTotalPrice = floatOf(r->PreGatherTotalPrice());
            n.endGatherQuantity = floatOf(r->EndGatherQuantity());
            n.endGatherTotalPrice = floatOf(r->EndGatherTotalPrice());
            n.margin = floatOf(r->PM_TotalPrice());
            n.preMargin = floatOf(r->PM_PreTotalPrice());
        }
        const TndIDTreeNode* parent = node->Parent();
        // Top-level nodes are chained through nextSibling like children, so they are handled apart
        // from nodes with a parent.
        if (!parent) {
            if (previousRoot >= 0)
                flat.nodes[size_t(previousRoot)].nextSibling = i;
            else
                flat.roots.push_back(i);
            previousRoot = i;
            continue;
        }
        // The parent's FlatIndex is used as a position in flat.nodes, so it must count nodes the
        // same way as GetItem does.
        const int p = parent->FlatIndex();
        if (lastChild[size_t(p)] < 0)
            flat.nodes[size_t(p)].firstChild = i;
        else
            flat.nodes[size_t(lastChild[size_t(p)])].nextSibling = i;
        lastChild[size_t(p)] = i;
    }
    return flat;
}

// Writes x unless it is held already, as the modules do.
inline int store(double& target, double x)
{
    // The comparison is exact, with no tolerance. A second pass over unchanged input rounds to the
    // same values and therefore returns 0 for every cell.
    if (target == x)
        return 0;
    target = x;
    return 1;
}

// The same calculation on the arrays: leaves from their quantities, parents
// summed with rounding at every step, then the accumulated columns.
int calculateFlat(Flat& flat, const RoundingDigits& d)
{
    int writes = 0;
    // Children follow their parent in pre-order, so a backward pass sees
    // every child before its parent.
    for (int i = int(flat.nodes.size()) - 1; i >= 0; --i) {
        Flat::Node& n = flat.nodes[size_t(i)];
        // Leaves are worked out from their own quantities and then skip the summing below. One
        // without a record is left untouched.
        if (n.firstChild < 0) {
            if (!n.hasRecord)
                continue;
            // No kind reads another's values inside this loop, so the order of the indices doesn't
            // affect the result.
            for (int k : { 0, 2, 1 }) {
                Flat::Kind& kind = n.kinds[k];
                // With another calcType, or with flag 2, the total price already held is kept and
                // not derived from the quantity. It still enters the end total and the gather sums
                // below.
                if (n.calcType == 0 && kind.flag != 2) {
                    // The kind at index 2 is valued at the change of price, not at the price. With
                    // price 10, newPrice 12.5 and quantity 4 its total is 2.5 × 4 = 10, while
                    // index 0 would give 40.
                    const double unit = k == 2 ? n.newPrice - n.price : n.price;
                    writes += store(kind.totalPrice, RoundTotalPrice(d, unit * kind.quantity));
                }
                writes += store(kind.endQuantity, RoundQuantity(d, kind.quantity + kind.preQuantity));
                writes += store(kind.endTotalPrice, RoundTotalPrice(d, kind.totalPrice + kind.preTotalPrice));
            }
            // The gathered quantity leaves out index 2 although the gathered amount includes it.
            // Quantities of 100, 5 and 100 gather to 105, since the third kind carries only a
            // price difference.
            const double gq = RoundQuantity(d, n.kinds[0].quantity + n.kinds[1].quantity);
            const double gt = RoundTotalPrice(d, n.kinds[0].totalPrice + n.kinds[1].totalPrice + n.kinds[2].totalPrice);
            writes += store(n.gatherQuantity, gq);
            writes += store(n.gatherTotalPrice, gt);
            writes += store(n.endGatherQuantity, RoundQuantity(d, gq + n.preGatherQuantity));
            writes += store(n.endGatherTotalPrice, RoundTotalPrice(d, gt + n.preGatherTotalPrice));
            // The factor is zero, so a leaf with a record gets margin 0, yet the multiplication,
            // rounding and comparison are still carried out as part of the work being timed.
            writes += store(n.margin, RoundTotalPrice(d, gq * 0.0));
            continue;
        }
        // A parent counts as having a record even if none of its children has one. Its own parent
        // then includes it, with sums of zero.
        n.hasRecord = true;
        double sums[3] = {};
        double margin = 0;
        for (int c = n.firstChild; c >= 0; c = flat.nodes[size_t(c)].nextSibling) {
            const Flat::Node& child = flat.nodes[size_t(c)];
            if (!child.hasRecord)
                continue;
            // Rounding the running sum after each child, not once at the end, is part of the
            // calculation being matched. Moving it out of the loop could change both the result
            // and the cost.
            for (int k = 0; k < 3; ++k)
                sums[k] = RoundTotalPrice(d, sums[k] + child.kinds[k].totalPrice);
            margin = RoundTotalPrice(d, margin + child.margin);
        }
        // The grouping is deliberate to keep: floating-point addition depends on order, so adding
        // the three sums differently can change the value before it is rounded.
        const double g = RoundTotalPrice(d, sums[2] + (sums[0] + sums[1]));
        // The end total is refreshed only when the total itself changed. This relies on the end
        // totals copied by flatten being consistent already, and on preTotalPrice staying fixed
        // afterwards.
        for (int k = 0; k < 3; ++k)
            if (store(n.kinds[k].totalPrice, sums[k]))
                writes += 1 + store(n.kinds[k].endTotalPrice, RoundTotalPrice(d, sums[k] + n.kinds[k].preTotalPrice));
        if (store(n.gatherTotalPrice, g))
            writes += 1 + store(n.endGatherTotalPrice, RoundTotalPrice(d, g + n.preGatherTotalPrice));
        writes += store(n.margin, margin);
    }
    // This pass needs the finished end values from the pass above. Each node reads only its own
    // fields, so the direction doesn't matter here.
    for (Flat::Node& n : flat.nodes) {
        if (!n.hasRecord)
            continue;
        for (int k = 0; k < 3; ++k) {
            // Quantities are accumulated on leaves alone, because the pass above sums amounts but
            // no quantities for parents.
            if (n.firstChild < 0)
                writes += store(n.addQuantity[k], n.kinds[k].endQuantity);
            writes += store(n.addTotalPrice[k], n.kinds[k].endTotalPrice);
        }
        if (n.firstChild < 0)
            writes += store(n.addQuantity[3], n.endGatherQuantity);
        writes += store(n.addTotalPrice[3], n.endGatherTotalPrice);
        writes += store(n.addMargin, n.preMargin + n.margin);
        // The rate is the accumulated gather amount as a percentage of the ledger amount plus the
        // accumulated amounts at indices 1 and 2. With 1000, 100 and -100 the base is 1000, and an
        // accumulated 250 gives 25. If the base is zero, the previous rate stays.
        const double base = RoundTotalPrice(d, n.totalPrice + n.addTotalPrice[1] + n.addTotalPrice[2]);
        if (base != 0)
            writes += store(n.addRate, AdvRoundTo(n.addTotalPrice[3] / base * 100, -2));
    }
    return writes;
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
    // The folder object is declared before the ledger opened from it, so it is destroyed after it
    // and the files outlast their use.
    const GeneratedTender generated = writeTenderFolder(folder.path(), spec);

    BenchLedger ledger(folder.path());

    BenchMeasureOwner owner;
    // The number of audit rounds also serves as the round to open, which makes it the latest one.
    BenchMeasurement opened(ledger, owner, spec.auditRounds);
    TBillsMeasureData& measure = opened.measure;
    TStageData& stage = opened.stage;

    // The stage goes first, because the accumulated columns are taken from the totals it has just
    // worked out.
    const auto recalculate = [&] {
        stage.CalculateXmjTotals();
        measure.CalculateAddValues();
    };
    // The first calculation gives the parents their records and the ledger
    // its accumulated columns; afterwards the tender is consistent.
    const double first = bestSeconds(recalculate, 1);
    // With this variable set the program only repeats the recalculation, giving a profiler a long
    // uniform run, and leaves before anything is reported.
    if (qEnvironmentVariableIsSet("PROFILE_RECALC")) {
        for (int i = 0; i < 300; ++i)
            recalculate();
        return 0;
    }
    // Flattened after the first calculation, so the arrays start from the same settled values as
    // the modules.
    Flat flat = flatten(measure.Tree());
    int flatWrites = calculateFlat(flat, owner.digits);
    // The untimed pass above may still settle some cells, and its count is dropped. What
    // accumulates from here belongs to the timed passes, so zero in the note means the baseline
    // found nothing to change.
    flatWrites = 0;
    // Ours and the baseline in turns, so that both meet the same load of the
    // machine.
    double ours = 1e9;
    double base = 1e9;
    for (int turn = 0; turn < 9; ++turn) {
        ours = std::min(ours, bestSeconds(recalculate, 1));
        base = std::min(base, bestSeconds([&] { flatWrites += calculateFlat(flat, owner.digits); }, 1));
    }
    // The two parts are timed in separate runs, so they need not add up exactly to the combined
    // time.
    const double stageShare = bestSeconds([&] { stage.CalculateXmjTotals(); }, 5);
    const double ledgerShare = bestSeconds([&] { measure.CalculateAddValues(); }, 5);

    reportBench("measure.recalc_all", ours, base);
    noteBench("measure.recalc_all",
        std::to_string(measure.Tree().GetCount()) + " bills, depth " + std::to_string(generated.maxLevel) + ", "
            + std::to_string(stage.nddStage().RecordCount()) + " stage records; the first calculation "
            + std::to_string(first) + " s; array writes after the first: " + std::to_string(flatWrites)
            + "; goal ratio <= 1.2");
    noteBench("measure.recalc_all",
        "the stage's sums " + std::to_string(stageShare) + " s, the ledger's accumulated columns "
            + std::to_string(ledgerShare) + " s");

    // One quantity typed at depth 8, alternating so that every edit changes it.
    TMeasureBillsIDTreeNode* leaf = nullptr;
    // GetLevel counts from zero, so 7 is depth 8. The search stops at the first such leaf in tree
    // order.
    for (int i = 0; i < measure.Tree().GetCount() && !leaf; ++i) {
        auto* node = static_cast<TMeasureBillsIDTreeNode*>(measure.Tree().GetItem(i));
        if (!node->GetHasChildren() && node->GetLevel() == 7)
            leaf = node;
    }
    // Without a leaf that deep the edit can't be measured as described, so the run ends with a
    // failing exit code.
    if (!leaf) {
        noteBench("measure.edit", "no leaf at depth 8 in the generated tender");
        return 1;
    }
    TndDataView& view = measure.ndvBillsMeasure();
    // Row and column are looked up once, outside the timed part, so the measurement covers the
    // typing and what it sets off.
    const int row = view.IndexOfRecord(leaf->GetRecord());
    const int column = view.FindColumn(QStringLiteral("CurDealQuantity"))->Index();
    int edits = 0;
    // The counter makes the typed texts alternate: the first edit types 11.0005, the second
    // 10.0005, the third 11.0005 again. Repeating one text would leave nothing to propagate after
    // the first edit.
    const double edit = bestSeconds(
        [&] { view.SetCellText(row, column, QString::number(10 + (++edits % 2), 'f', 3) + QStringLiteral("5")); }, 200);
    reportBench("measure.edit", edit, ours);
    noteBench("measure.edit",
        "leaf " + std::to_string(leaf->ID()) + " at level " + std::to_string(leaf->GetLevel() + 1) + "; "
            + std::to_string(owner.payment.calls) + " payment calculations for " + std::to_string(edits)
            + " edits; goal ratio <= 0.001");
    return 0;
}
