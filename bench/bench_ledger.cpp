// The refresh of the tree-derived ledger columns before a save, on an
// unchanged ledger of 50,000 bills (depth up to 8), against one pre-order walk
// over the same tree that only reads the columns the refresh compares.
#include "bench/BenchReport.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndValue.h"
#include "measure/ledger/ILedgerOwner.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TBillsData.h"
#include "platform/SqlDatabase.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "tools/TenderGenerator.h"

#include <QCoreApplication>
#include <algorithm>
#include <string>

namespace
{

class BenchOwner : public ILedgerOwner
{
public:
    RoundingDigits LedgerDigits() const override { return {}; }
    int PhaseCount() const override { return 0; }
    int OpenPhaseNumber() const override { return 0; }
    bool Unlocked() const override { return false; }
};

// Reads, in tree order, every column the refresh compares.
qint64 readTreeFields(const TndIDTree& tree)
{
    qint64 sum = 0;
    for (int i = 0; i < tree.GetCount(); ++i) {
        const TndIDTreeNode* node = tree.GetItem(i);
        const auto* record = static_cast<const TBillsRecord*>(node->GetRecord());
        sum += node->GetChildCount();
        for (const TndValue* value : { record->SerialNo(), record->LeafXmjParentID(), record->ChapterParentID(),
                 record->NodeLevel(), record->B_CodeChapter() })
            sum += value->AsInteger();
        sum += record->IsLeaf()->AsBoolean();
        for (const TndValue* value : { record->Code(), record->B_Code(), record->XiangCode(), record->MuCode(),
                 record->JieCode(), record->XimuCode(), record->IndexCode() })
            sum += value->AsString().size();
    }
    return sum;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TenderSpec spec;
    spec.bills = 50'000;
    spec.seed = 3;
    SqlDatabase db = SqlDatabase::openMemory();
    const GeneratedTender generated = generateLedger(spec);
    writeLedger(db, generated);

    BenchOwner owner;
    int firstChanges = 0;
    {
        // Bring the stored columns up to date once, as the first save does.
        TBillsData bills(owner);
        TBillsCompileData compile(owner, bills);
        bills.Open(db);
        compile.Open();
        firstChanges = bills.RefreshTreeFields(compile.Tree());
        bills.Save();
    }

    TBillsData bills(owner);
    TBillsCompileData compile(owner, bills);
    bills.Open(db);
    compile.Open();
    const TCompileBillsIDTree& tree = compile.Tree();

    int changed = 0;
    const double cold = bestSeconds([&] { changed += bills.RefreshTreeFields(tree); }, 1);
    volatile qint64 sink = 0;
    // Ours and the baseline in turns, so that both meet the same load of the
    // machine.
    double ours = 1e9;
    double base = 1e9;
    for (int turn = 0; turn < 5; ++turn) {
        ours = std::min(ours, bestSeconds([&] { changed += bills.RefreshTreeFields(tree); }, 1));
        base = std::min(base, bestSeconds([&] { sink = sink + readTreeFields(tree); }, 1));
    }

    reportBench("ledger.refresh_tree_fields", ours, base);
    noteBench("ledger.refresh_tree_fields",
        std::to_string(tree.GetCount()) + " nodes, depth " + std::to_string(generated.maxLevel) + "; "
            + std::to_string(changed) + " records marked changed by the refreshes of the unchanged ledger ("
            + std::to_string(firstChanges) + " by the first one after generation); goal ratio <= 2");
    noteBench("ledger.refresh_tree_fields",
        "the first refresh after open alone: " + std::to_string(cold) + " s, ratio "
            + std::to_string(base > 0 ? cold / base : 0));
    noteBench("ledger.refresh_tree_fields",
        "data set changes pending: " + std::string(bills.nddBills().HasChanges() ? "yes" : "no"));
    return 0;
}
