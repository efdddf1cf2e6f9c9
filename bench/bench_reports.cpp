// Report templates and preparation tables: listing 300 template files
// against a raw read of their header records; the rdp_ tables of 20,000
// gathered bills against a bare bulk insert of the same rows.
#include "bench/BenchReport.h"
#include "measure/gathers/TGclGatherModel.h"
#include "platform/SqlDatabase.h"
#include "project/util/AppPaths.h"
#include "reports/TReportArchiver.h"
#include "reports/TReportPrepare.h"
#include "reports/TTemplateManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <deque>
#include <memory>

namespace
{

constexpr int kTemplates = 300;
constexpr int kBills = 20000;

void benchTemplateList()
{
    const QString folder = GetReportTemplatesPath();
    QDir().mkpath(folder);
    // Numbers are padded to three digits, as in 报表008.srt, whose header has category 01 (8 % 7)
    // and data preparation 0. The 20,000-byte body makes each file much larger than what the
    // baseline reads from it.
    for (int i = 0; i < kTemplates; ++i) {
        SrtFile::WriteTemplateFile(folder + QStringLiteral("报表%1.srt").arg(i, 3, 10, QLatin1Char('0')),
            QStringLiteral("名称=报表%1\r\n分类=0%2\r\n分类名称=计量报表\r\n子分类=1\r\n子分类名称=中间计量\r\n"
                           "数据准备=%3\r\n数据库=0\r\n多表筛选=否\r\n")
                .arg(i)
                .arg(i % 7)
                .arg(i % 2),
            QStringLiteral("t.xml"), QByteArray(20000, 'x'));
    }
    int listed = 0;
    qsizetype rawBytes = 0;
    // A new manager is built in each run, so a list held by an earlier one cannot shorten the
    // next.
    const BenchTimes times = bestAlternating({ [&] { listed = TTemplateManager(folder).GetCount(); } }, { [&] {
        // Cleared in each run, so the printed total is that of one pass over the folder.
        rawBytes = 0;
        const QDir dir(folder);
        for (const QString& name : dir.entryList({ QStringLiteral("*.srt") }, QDir::Files)) {
            QFile file(dir.filePath(name));
            // Only the header is read. The search for the terminating zero makes the baseline look
            // through the header text, and the index it adds counts from the start of the file.
            if (file.open(QIODevice::ReadOnly))
                rawBytes += file.read(SrtFile::HeaderSize).indexOf('\0', SrtFile::HeaderTextOffset);
        }
    } });
    reportBench("report.template_list", times.ours, times.base);
    noteBench("report.template_list",
        "goal ratio <= 2; " + std::to_string(listed) + " templates, " + std::to_string(rawBytes) + " raw bytes");
}

// 20,000 gathered items, each with one ledger bill, one contract bill and
// one change-order bill, and 2,000 leaf work items.
struct BenchGather {
    // The leaves come first because each detail takes the address of one. Every item gets exactly
    // one detail, one contract bill and one change, which bareInsert relies on.
    BenchGather()
    {
        for (int i = 0; i < kBills / 10; ++i) {
            TLeafXmjNode& leaf = leaves.emplace_back();
            leaf.ID = i + 1;
            leaf.Code = QStringLiteral("1-%1").arg(i);
            leaf.Name = QStringLiteral("路基土石方");
            leaf.Peg = QStringLiteral("K%1+000~K%1+500").arg(i);
            leafList.push_back(&leaf);
        }
        for (int i = 0; i < kBills; ++i) {
            TGclNode& group = groups.emplace_back();
            group.ID = i + 1;
            group.B_Code = QStringLiteral("203-%1").arg(i);
            group.IndexCode = group.B_Code;
            group.Name = QStringLiteral("挖土方");
            group.Units = QStringLiteral("m3");
            group.Price = 12.5 + i % 100;
            group.Quantity = i;
            group.TotalPrice = i * 12.5;
            TDetailGclNode& detail = details.emplace_back();
            detail.ID = i + 1;
            detail.BillsID = 100000 + i;
            detail.TreeSerialNo = i;
            detail.Quantity = i;
            // The 2,000 leaves are shared out in turn, ten details to each: item 2005 goes to the
            // leaf at index 5.
            detail.LeafXmj = &leaves[size_t(i % leaves.size())];
            group.DetailGcl.push_back(&detail);
            TDetailDealNode& deal = deals.emplace_back();
            deal.ID = i + 1;
            deal.Quantity = 1;
            group.DetailDeal.push_back(&deal);
            TDetailBGLNode& change = changes.emplace_back();
            change.ID = i + 1;
            change.BGBillsID = i;
            change.BGID = 1;
            change.Code = QStringLiteral("BG-1");
            group.DetailBGL.push_back(&change);
            groupList.push_back(&group);
        }
    }
    // The deques own the nodes and everything else points into them. Adding at the end of a deque
    // leaves existing elements where they are, whereas a growing vector would move them and break
    // those pointers. A copy of this struct would still point into the original.
    std::deque<TLeafXmjNode> leaves;
    std::deque<TGclNode> groups;
    std::deque<TDetailGclNode> details;
    std::deque<TDetailDealNode> deals;
    std::deque<TDetailBGLNode> changes;
    std::vector<TGclNode*> groupList;
    std::vector<TLeafXmjNode*> leafList;
};

// The same rows into five plain tables of the same widths, in one
// transaction with prepared statements.
void bareInsert(SqlDatabase& db, const BenchGather& gather)
{
    // Each width is the number of leading values plus the number of reals passed to run below: 5 +
    // 37, 5 + 32, 3 + 2, 8 + 2 and 11 + 1. Changing one side means changing the other, or columns
    // stay NULL or a bind falls out of range.
    const std::pair<const char*, int> tables[] = { { "base_GclBills", 42 }, { "base_DetailGclBills", 37 },
        { "base_DetailDealBills", 5 }, { "base_DetailBGLBills", 10 }, { "base_LeafXmjs", 12 } };
    SqlTransaction transaction(db);
    // The statements are in the order of the tables above, and the loops below pick them by that
    // index.
    std::vector<SqlStatement> inserts;
    for (const auto& [name, columns] : tables) {
        QStringList defs;
        QStringList marks;
        for (int c = 0; c < columns; ++c) {
            defs.append(QStringLiteral("c%1").arg(c));
            marks.append(QStringLiteral("?"));
        }
        // The columns have no declared type, so SQLite stores values as they are bound. The table
        // has to exist before its INSERT can be prepared.
        db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(QLatin1String(name), defs.join(u',')));
        inserts.push_back(
            db.prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(QLatin1String(name), marks.join(u','))));
    }
    // Binds one row: the mixed values first, then the same real number repeated to fill the width.
    // The reset at the start makes the statement ready for reuse after the previous row.
    auto run = [](SqlStatement& insert, std::initializer_list<QVariant> texts, int reals, double value) {
        insert.reset();
        // Incremented before each use because SQL parameters are numbered from 1.
        int index = 0;
        for (const QVariant& text : texts)
            insert.bind(++index, text);
        for (int r = 0; r < reals; ++r)
            insert.bindReal(++index, value);
        insert.execute();
    };
    for (const TGclNode* group : gather.groupList) {
        run(inserts[0], { group->ID, group->IndexCode, group->B_Code, group->Name, group->Units }, 37, group->Price);
        // Taking the front is valid because the constructor gave every group one entry in each
        // list; on an empty list it would be undefined.
        const TDetailGclNode* detail = group->DetailGcl.front();
        run(inserts[1], { detail->ID, group->ID, detail->TreeSerialNo, detail->BillsID, detail->LeafXmj->ID }, 32,
            detail->Quantity);
        const TDetailDealNode* deal = group->DetailDeal.front();
        run(inserts[2], { deal->ID, group->ID, deal->DealID }, 2, deal->Quantity);
        const TDetailBGLNode* change = group->DetailBGL.front();
        run(inserts[3],
            { change->ID, group->ID, change->BGBillsID, change->BGID, change->Code, change->Name, change->ApprovalCode,
                change->DrawingCode },
            2, change->Quantity);
    }
    for (const TLeafXmjNode* leaf : gather.leafList) {
        run(inserts[4],
            { leaf->ID, leaf->Code, leaf->Name, leaf->Units, leaf->DrawingCode, leaf->NameDanWei, leaf->NameFenBu,
                leaf->NameFenXiang, leaf->NameUnit, leaf->Position, leaf->Peg },
            1, 500.0);
    }
    transaction.commit();
}

void benchPrepare()
{
    // Built once, outside the timing, and captured by reference, so it has to outlive both sides.
    const BenchGather gather;
    SqlDatabase db = SqlDatabase::open(GetExePath() + QStringLiteral("Main.dat"));
    // Held by pointer so that each turn can start with a new object and drop it afterwards, both
    // outside the timed run.
    std::unique_ptr<TReportPrepare> prepare;
    bool prepared = false;
    const BenchSide ours { [&] { prepared = prepare->Prepare(1); },
        [&] {
            // Stands in for the real gathering: it passes on the ready lists with an empty gather
            // node, so the time covers the tables and not the collecting of bills.
            prepare = std::make_unique<TReportPrepare>(db, [&](const TGclGatherModel::GatheredEvent& onGathered) {
                onGathered(gather.groupList, gather.leafList, TGatherNode {});
            });
        },
        [&] { prepare.reset(); } };
    // The empty setup is there to fill the second position, so that the dropping of the tables
    // lands in the third, the teardown.
    const BenchSide base { [&] { bareInsert(db, gather); }, [] {},
        [&] {
            // bareInsert creates these tables without checking for them, so they must be gone
            // before its next run. Dropping them here keeps that work out of the baseline's time.
            for (const char* table : { "base_GclBills", "base_DetailGclBills", "base_DetailDealBills",
                     "base_DetailBGLBills", "base_LeafXmjs" })
                db.exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
        } };
    const BenchTimes times = bestAlternating(ours, base, 7);
    reportBench("report.prepare", times.ours, times.base);
    // Shows the result of the last Prepare, so a quick time from a failed one can be recognised.
    noteBench("report.prepare", std::string("goal ratio <= 1.5; ") + (prepared ? "built" : "FAILED"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    // Set before the program folder is prepared and before either benchmark asks for a path, so it
    // is in effect for all of them.
    qputenv("QUMETRA_HOME", QFile::encodeName(home.path()));
    PrepareProgramFolder();
    try {
        benchTemplateList();
        benchPrepare();
    } catch (const EQmError& error) {
        std::fprintf(
            stderr, "bench_reports: %s %s\n", qUtf8Printable(error.userMessage()), qUtf8Printable(error.detail()));
        return 1;
    }
    return 0;
}
