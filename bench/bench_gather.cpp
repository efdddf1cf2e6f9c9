// The bills gather and the stage comparison on generated data:
//   gather.execute: the gather of a measured ledger whose 50,000 leaf bills
//     fall into 5,000 items (2,500 code/name/unit texts, written with mixed
//     letter case and trailing blanks, at two prices each), against grouping
//     the same leaves' keys (texts cut and lower-cased, price within 0.001)
//     in a std::unordered_map;
//   stagecompare.rebuild: the comparison table of a period with 15 stages of
//     50,000 bills each, rebuilt, against one INSERT…SELECT of the latest
//     stage's 50,000 rows into it (all 31 columns, so both write the same
//     table: the difference is reading fifteen stages instead of one).
#include "bench/BenchMeasure.h"
#include "bench/BenchReport.h"
#include "dataset/TndADOProvider.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndValue.h"
#include "measure/compare/TStageCompareData.h"
#include "measure/gathers/TGclGatherModel.h"
#include "measure/measurement/IMeasureOwner.h"
#include "measure/measurement/IStageHooks.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TStageData.h"
#include "platform/SqlDatabase.h"
#include "project/properties/TCalcDecimal.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/storage/TUpdateDB.h"
#include "project/tender/TPhaseData.h"
#include "tools/TenderGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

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

constexpr int kLeaves = 50'000;
constexpr int kTexts = 2'500; // two prices each: 5,000 items

// A tender with at least kLeaves leaf bills: the first kLeaves get the
// texts and prices of the items, the other leaves lose their bill code.
GeneratedTender writeGatherTender(const QString& folder)
{
    TenderSpec spec;
    spec.seed = 21;
    spec.periods = 1;
    spec.bills = 2 * kLeaves;
    for (;;) {
        const GeneratedTender probe = generateLedger(spec);
        if (probe.leafCount >= kLeaves + kLeaves / 20)
            break;
        spec.bills = spec.bills * (kLeaves + kLeaves / 10) / std::max(1, probe.leafCount);
    }
    const GeneratedTender tender = writeTenderFolder(folder, spec);
    SqlDatabase db = SqlDatabase::open(QDir(folder).filePath(QStringLiteral("Main.dat")));
    SqlTransaction transaction(db);
    SqlStatement update
        = db.prepare(QStringLiteral("UPDATE Bills SET B_Code = ?, Name = ?, Units = ?, Price = ? WHERE ID = ?"));
    int leaf = 0;
    for (const GeneratedBill& bill : tender.bills) {
        if (!bill.isLeaf || bill.bCode.isEmpty())
            continue;
        if (leaf >= kLeaves) {
            update.bindAll({ QVariant(), bill.name, bill.units, bill.price, bill.id });
            update.execute();
            continue;
        }
        const int text = leaf % kTexts;
        const int price = (leaf / kTexts) % 2;
        QString bCode = QStringLiteral("%1-%2-a").arg(100 + text / 25).arg(text % 25 + 1);
        if (leaf % 3 == 0)
            bCode = bCode.toUpper();
        if (leaf % 7 == 0)
            bCode += QStringLiteral("  ");
        update.bindAll(
            { bCode, QStringLiteral("清单项目%1").arg(text), leaf % 2 ? QStringLiteral("m3") : QStringLiteral("M3"),
                10 + text * 0.01 + price * 0.5 + (leaf % 5) * 0.0001, bill.id });
        update.execute();
        ++leaf;
    }
    transaction.commit();
    return tender;
}

// The baseline: the same leaves' keys grouped in a std::unordered_map.
int groupKeys(const TMeasureBillsIDTree& tree)
{
    struct Group {
        double price;
        int count;
    };
    std::unordered_map<QString, std::vector<Group>> groups;
    int made = 0;
    for (int i = 0; i < tree.GetCount(); ++i) {
        const auto* node = static_cast<const TBillsIDTreeNode*>(tree.GetItem(i));
        const TBillsRecord* bills = node->GetBillsRecord();
        if (node->GetHasChildren() || !bills || bills->B_Code()->IsNull())
            continue;
        const QString bCode = bills->B_Code()->AsString();
        if (bCode.isEmpty())
            continue;
        const QString key = bCode.trimmed().toLower() + QChar(0x1F) + bills->Name()->AsString().trimmed().toLower()
            + QChar(0x1F) + bills->Units()->AsString().trimmed().toLower();
        const double price = bills->Price()->AsFloat();
        std::vector<Group>& bucket = groups[key];
        bool found = false;
        for (Group& group : bucket) {
            if (std::abs(group.price - price) < 0.001) {
                ++group.count;
                found = true;
                break;
            }
        }
        if (!found) {
            bucket.push_back({ price, 1 });
            ++made;
        }
    }
    return made;
}

void benchGather()
{
    QTemporaryDir folder;
    const GeneratedTender generated = writeGatherTender(folder.path());
    BenchLedger ledger(folder.path());
    BenchMeasureOwner owner;
    owner.readOnly = true;
    owner.withPayment = false;
    BenchMeasurement opened(ledger, owner, 0, false);
    TBillsMeasureData& measure = opened.measure;
    TStageData& stage = opened.stage;

    TCalcDecimal decimal;
    decimal.Quantity().SetDigits(3);
    decimal.Price().SetDigits(2);
    decimal.TotalPrice().SetDigits(2);
    TGatherSource source;
    source.tree = &measure.Tree();
    source.decimal = &decimal;
    TGclGatherModel model(source);
    size_t groups = 0;
    size_t details = 0;
    size_t leafItems = 0;
    model.OnGathered
        = [&](const std::vector<TGclNode*>& list, const std::vector<TLeafXmjNode*>& items, const TGatherNode&) {
              groups = list.size();
              leafItems = items.size();
              details = 0;
              for (const TGclNode* group : list)
                  details += group->DetailGcl.size();
          };
    int baseGroups = 0;
    const auto [ours, base] = bestInTurns([&] { model.Execute(); }, [&] { baseGroups = groupKeys(measure.Tree()); }, 9);
    reportBench("gather.execute", ours, base);
    noteBench("gather.execute",
        std::to_string(measure.Tree().GetCount()) + " bills, " + std::to_string(details) + " leaf bills in "
            + std::to_string(groups) + " items (the baseline " + std::to_string(baseGroups) + ") under "
            + std::to_string(leafItems) + " work-breakdown items, " + std::to_string(stage.nddStage().RecordCount())
            + " stage records; goal ratio <= 2");
    (void)generated;
}

void writeStages(SqlDatabase& db, int rounds, int rows)
{
    if (!TUpdatePhaseDB().Update(db))
        throw EQmError(QStringLiteral("period schema"));
    SqlTransaction transaction(db);
    for (int round = 1; round <= rounds; ++round)
        TUpdatePhaseDB::CreateAuditTable(db, round);
    for (int stage = 0; stage <= rounds; ++stage) {
        SqlStatement insert = db.prepare(
            QStringLiteral("INSERT INTO %1 (BillsID, DealQuantity, DealTotalPrice, PreDealQuantity, PreDealTotalPrice, "
                           "EndDealQuantity, EndDealTotalPrice, GatherQuantity, GatherTotalPrice, EndGatherQuantity, "
                           "EndGatherTotalPrice) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .arg(TPhaseData::GetStageTableName(stage)));
        for (int i = 0; i < rows; ++i) {
            // Each stage stores its bills in an order of its own.
            const int id = 100 + (i * 7919 + stage * 104729) % rows;
            const double quantity = (id % 1000) + stage * 0.5;
            const double total = quantity * 12.5;
            insert.bindAll({ id, quantity, total, 1.0, 12.5, quantity + 1, total + 12.5, quantity, total, quantity + 1,
                total + 12.5 });
            insert.execute();
        }
    }
    transaction.commit();
}

void benchStageCompare()
{
    constexpr int rounds = 14;
    constexpr int rows = 50'000;
    QTemporaryDir folder;
    SqlDatabase db = SqlDatabase::open(QDir(folder.path()).filePath(QStringLiteral("Phase1.dat")));
    writeStages(db, rounds, rows);

    // The latest stage's rows written once into the comparison table, every
    // stage column filled from it: the table the rebuild writes, read from
    // one stage instead of fifteen.
    QStringList columns { QStringLiteral("BillsID") };
    QStringList values { QStringLiteral("BillsID") };
    for (int stage = 0; stage <= rounds; ++stage) {
        columns << QStringLiteral("Quantity%1").arg(stage) << QStringLiteral("TotalPrice%1").arg(stage);
        values << QStringLiteral("GatherQuantity") << QStringLiteral("GatherTotalPrice");
    }
    const QString insertSelect = QStringLiteral("INSERT INTO StageCompare (%1) SELECT %2 FROM Audit14")
                                     .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    const auto writeOnce = [&] {
        SqlTransaction transaction(db);
        db.execute(insertSelect);
        transaction.commit();
    };
    // In turns: the rebuild (which drops the table the baseline filled), then
    // the baseline into the emptied table.
    double ours = std::numeric_limits<double>::max();
    double base = std::numeric_limits<double>::max();
    int compared = 0;
    for (int turn = 0; turn < 7; ++turn) {
        ours = std::min(ours, bestSeconds([&] { TStageCompareData::RebuildTable(db, rounds); }, 1));
        compared = db.scalar(QStringLiteral("SELECT COUNT(*) FROM StageCompare"))->toInt();
        db.exec(QStringLiteral("DELETE FROM StageCompare"));
        base = std::min(base, bestSeconds(writeOnce, 1));
    }
    reportBench("stagecompare.rebuild", ours, base);

    // For comparison, once: the table filled from the latest stage and then
    // updated from each earlier stage by a joined UPDATE, as a plain
    // statement sequence would do it.
    const double stepwise = bestSeconds(
        [&] {
            SqlTransaction transaction(db);
            db.exec(QStringLiteral("DELETE FROM StageCompare"));
            db.execute(QStringLiteral("INSERT INTO StageCompare (BillsID, Quantity14, TotalPrice14) SELECT BillsID, "
                                      "GatherQuantity, GatherTotalPrice FROM Audit14"));
            for (int stage = 0; stage < rounds; ++stage) {
                db.execute(QStringLiteral("UPDATE StageCompare SET Quantity%1 = A.GatherQuantity, TotalPrice%1 = "
                                          "A.GatherTotalPrice FROM %2 AS A WHERE StageCompare.BillsID = A.BillsID")
                               .arg(stage)
                               .arg(TPhaseData::GetStageTableName(stage)));
            }
            transaction.commit();
        },
        1);
    // The floor under the rebuild: reading the three figures of every row of
    // the fifteen stages, nothing done with them, plus the baseline's write.
    double sink = 0;
    const double readStages = bestSeconds(
        [&] {
            for (int stage = 0; stage <= rounds; ++stage) {
                SqlStatement select
                    = db.prepare(QStringLiteral("SELECT BillsID, GatherQuantity, GatherTotalPrice FROM %1")
                                     .arg(SqlDatabase::quoteIdentifier(TPhaseData::GetStageTableName(stage))));
                while (select.step())
                    sink += static_cast<double>(select.int64(0)) + select.real(1) + select.real(2);
            }
        },
        3);
    const std::string steps = timeSteps([&] { TStageCompareData::RebuildTable(db, rounds); });
    noteBench("stagecompare.rebuild",
        std::to_string(rounds + 1) + " stages of " + std::to_string(rows) + " rows; " + std::to_string(compared)
            + " rows compared; the statement-by-statement update takes " + std::to_string(stepwise)
            + " s; goal ratio <= 3; floor: reading the stages " + std::to_string(readStages)
            + " s + the base's write = " + std::to_string((readStages + base) / base) + " times the base, ours is "
            + std::to_string(ours / (readStages + base)) + " times that floor; steps of ours: " + steps
            + (sink == -1 ? " " : ""));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchGather();
    benchStageCompare();
    return 0;
}
