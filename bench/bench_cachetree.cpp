// The ordered bills cache tree of the imports on the hierarchical numbers of
// a generated ledger of 20,000 rows ("1.2.3", in workbook order):
//   cachetree.build: every row found or added with AddXmjNode into an
//     ordered tree (separator ".", new IDs from 101), against inserting the
//     same rows' sort keys (numeric segments padded to 3 digits) into a
//     std::map.
#include "bench/BenchReport.h"
#include "project/cache/TBillsCacheTree.h"
#include "project/util/UtilityLib.h"
#include "tools/TenderGenerator.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <utility>

namespace
{

// The best times of ours and of the baseline, taken in turns so that a
// change of the machine's load falls on both.
std::pair<double, double> bestInTurns(const std::function<void()>& ours, const std::function<void()>& base, int rounds)
{
    double bestOurs = std::numeric_limits<double>::max();
    double bestBase = std::numeric_limits<double>::max();
    for (int i = 0; i < rounds; ++i) {
        bestOurs = std::min(bestOurs, bestSeconds(ours, 1));
        bestBase = std::min(bestBase, bestSeconds(base, 1));
    }
    return { bestOurs, bestBase };
}

// The hierarchical number of every row in tree order: its parent's number,
// "." and its position among its siblings (from 1).
QStringList hierarchicalNumbers(const GeneratedTender& tender)
{
    QHash<int, QString> numberOf;
    QHash<int, int> childCount;
    QStringList numbers;
    int topLevel = 0;
    for (const GeneratedBill& bill : tender.bills) {
        const int position = bill.parentId < 0 ? ++topLevel : ++childCount[bill.parentId];
        const QString number = bill.parentId < 0
            ? QString::number(position)
            : numberOf.value(bill.parentId) + QLatin1Char('.') + QString::number(position);
        numberOf.insert(bill.id, number);
        numbers << number;
    }
    return numbers;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TenderSpec spec;
    spec.bills = 20'000;
    spec.seed = 11;
    const GeneratedTender tender = generateLedger(spec);
    const QStringList keys = hierarchicalNumbers(tender);

    int nodes = 0;
    size_t entries = 0;
    const auto [ours, base] = bestInTurns(
        [&] {
            TBillsCacheTree tree;
            tree.SetSeparator(QLatin1Char('.'));
            tree.SetOrdered(true);
            tree.AdjustNewID(101);
            for (const QString& key : keys)
                tree.AddXmjNode(key, -1);
            nodes = tree.Nodes().GetCount();
        },
        [&] {
            std::map<QString, int> ordered;
            int id = 101;
            for (const QString& key : keys)
                ordered.emplace(ConvertDigitCode(key, 3, QLatin1Char('.')), id++);
            entries = ordered.size();
        },
        9);
    reportBench("cachetree.build", ours, base);
    noteBench("cachetree.build",
        std::to_string(keys.size()) + " rows, depth " + std::to_string(tender.maxLevel) + "; " + std::to_string(nodes)
            + " nodes, " + std::to_string(entries) + " map entries; goal ratio <= 3");
    return nodes == int(keys.size()) && entries == size_t(keys.size()) ? 0 : 1;
}
