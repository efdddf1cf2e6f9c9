// The report data across tenders on generated tenders of "我的项目":
//   report.gather: the bills gather of 20 tenders of 20,000 ledger records
//     each (data type 9, the whole hierarchy), every tender opened lightly
//     and released in turn, against opening the same 20 tenders lightly and
//     walking every node of their ledger trees without merging. Goal: ratio
//     at most 1.5.
#include "bench/BenchReport.h"
#include "dataset/TndDataSet.h"
#include "measure/TenderModules.h"
#include "platform/QmError.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "reports/TMemoryReportManager.h"
#include "reports/memory/BillsGatherRows.h"
#include "reports/memory/ReportTenderParts.h"
#include "reports/memory/TrmBillsGatherData.h"
#include "tools/TenderGenerator.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{

// Shared by the file generation, the record lookup and the baseline walk, which must all agree on
// the ids 1 to kTenders.
constexpr int kTenders = 20;
constexpr int kBills = 20000;

int fail(const char* text)
{
    std::fprintf(stderr, "bench_reports_multi: %s\n", text);
    return 1;
}

// Opens every tender lightly in turn and reads every node of its ledger.
qint64 walkWithoutMerging(TMemoryReportManager& manager)
{
    // Counts ledger nodes with a nonzero ID over all tenders; main compares it with the number of
    // gathered rows.
    qint64 items = 0;
    for (int id = 1; id <= kTenders; ++id) {
        // The optional is dereferenced without a check, which holds because the loop stays within
        // the ids for which main's FindTenderRecord returns a record.
        TMemoryReportManager::OpenedTender opened = manager.OpenSelectedTender(*manager.FindTenderRecord(id));
        ForEachNode(*CompileTreeOf(*opened.Tender), [&items](TndIDTreeNode* node) {
            // Nodes without a bills record are skipped. Building the gather item for each of the
            // others makes the baseline pay for reading the record, though only its ID is used.
            if (const TBillsRecord* bills = BillsRecordOf(node))
                items += TGatherLedgerItem::Of(*bills).ID != 0 ? 1 : 0;
        });
        // Released before the next id is opened, so the walk holds one tender at a time.
        TMemoryReportManager::ReleaseTender(opened);
    }
    return items;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    if (!home.isValid())
        return fail("no temporary folder");
    qputenv("QUMETRA_HOME", QFile::encodeName(home.path()));
    PrepareProgramFolder();
    InstallTenderModules();
    try {
        TMemoryReportManager manager;
        // Answers that no tender is open, so both timed sides, which share this manager, have to
        // open the files themselves.
        manager.FindOpenTender = [](int) { return nullptr; };
        manager.FindTenderRecord = [](int id) -> std::optional<TTenderListRecord> {
            // Ids outside the generated range have no file, so they get no record.
            if (id < 1 || id > kTenders)
                return std::nullopt;
            TTenderListRecord record;
            record.ID = id;
            record.Name = QStringLiteral("标段%1").arg(id);
            record.FileName = QStringLiteral("{G%1}").arg(id);
            return record;
        };
        // Sized in full before the loop, so the addresses put into selection stay valid; growing
        // the vector there could move the entries. Id 1 sits at index 0.
        std::vector<TSelectProject> entries(kTenders);
        QList<const TSelectProject*> selection;
        for (int id = 1; id <= kTenders; ++id) {
            // The name must match the FileName that FindTenderRecord builds for the same id, or
            // the manager would look for a file that was not written.
            writeTenderFile(GetProjectsPath() + QStringLiteral("{G%1}").arg(id),
                TenderSpec { .bills = kBills, .seed = unsigned(40 + id) });
            entries[size_t(id - 1)].ProjectID = id;
            entries[size_t(id - 1)].IsTender = true;
            selection.append(&entries[size_t(id - 1)]);
        }
        TrmBillsGatherData gather(manager);
        gather.Settings = [] { return TBillsGatherSettings {}; };
        int rows = 0;
        qint64 items = 0;
        const BenchTimes times = bestAlternating({ [&] { rows = gather.GetDataSet(0, selection)->RecordCount(); } },
            { [&] { items = walkWithoutMerging(manager); } }, 2);
        // The walk counts nodes before any merging, so it should find at least as many as the
        // gather has rows: an item found in all 20 tenders counts 20 times in the walk but can
        // merge into one row. Fewer items than rows, or no rows, stops the run before a ratio is
        // reported.
        if (rows <= 0 || items < rows)
            return fail("the gather came out empty");
        reportBench("report.gather", times.ours, times.base);
        noteBench("report.gather",
            "goal: ratio at most 1.5; " + std::to_string(kTenders) + " tenders of " + std::to_string(kBills)
                + " ledger records, " + std::to_string(rows) + " gathered rows");
    } catch (const EQmError& error) {
        std::fprintf(stderr, "bench_reports_multi: %s %s\n", qUtf8Printable(error.userMessage()),
            qUtf8Printable(error.detail()));
        return 1;
    }
    return 0;
}
