// The report data of the customised sets on generated tenders:
//   report.chapters: the chapter gather of set one (bills by chapter) over
//     10 tenders of 20,000 ledger records each, opened lightly from their
//     files, against opening the same tenders lightly and summing their leaf
//     bills by chapter in a plain loop. Goal: ratio at most 1.5.
#include "bench/BenchReport.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndValue.h"
#include "measure/TenderModules.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "platform/QmError.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "reports/TMemoryReportManager.h"
#include "reports/memory/TrmFenwyCustomizedData.h"
#include "tools/TenderGenerator.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <array>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{

// Tenders are known by the ids 1 to kTenders. main writes one file per id and sumByChapter opens
// the same ids, both through fileOf, so the loops must cover the same range.
constexpr int kTenders = 10;

int fail(const char* text)
{
    std::fprintf(stderr, "bench_reports_custom: %s\n", text);
    return 1;
}

// The braces are part of the name: id 3 gives {CH3}. It carries no folder, so callers that open or
// write the file put GetProjectsPath() in front, while the tender record takes the bare name.
QString fileOf(int id)
{
    return QStringLiteral("{CH%1}").arg(id);
}

// The baseline: each tender opened lightly, its leaf bills summed by the
// hundreds of their first code part.
double sumByChapter()
{
    // Slots 1 to 9 hold the chapters and slot 19 takes everything else; the remaining slots stay
    // zero.
    std::array<double, 20> chapters {};
    for (int id = 1; id <= kTenders; ++id) {
        // Declared inside the loop, so each tender is destroyed before the next one is opened.
        TProjectData tender;
        tender.OpenCompileData(GetProjectsPath() + fileOf(id));
        const TndDataSet& bills = TLedgerModules::Of(tender)->BillsData().nddBills();
        for (int r = 0; r < bills.RecordCount(); ++r) {
            const auto* record = static_cast<const TBillsRecord*>(bills.Records(r));
            if (!record->IsLeaf()->AsBoolean() || record->B_Code()->AsString().isEmpty())
                continue;
            // The part before the first hyphen is divided as an integer: "403-1" gives 403 / 100 =
            // 4. Text that is no number makes toInt return 0, and "1000" gives 10; both then go to
            // slot 19, which also keeps the index inside the array.
            const int chapter = record->B_Code()->AsString().section(QLatin1Char('-'), 0, 0).toInt() / 100;
            chapters[chapter >= 1 && chapter <= 9 ? chapter : 19] += record->TotalPrice()->AsFloat();
        }
    }
    // Slot 19 is left out, so bills outside chapters 1 to 9 don't count towards the total.
    double total = 0;
    for (int c = 1; c <= 9; ++c)
        total += chapters[c];
    return total;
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
        manager.FindTenderRecord = [](int id) -> std::optional<TTenderListRecord> {
            TTenderListRecord record;
            record.ID = id;
            record.Name = QStringLiteral("标段%1").arg(id);
            record.FileName = fileOf(id);
            return record;
        };
        // No tender is ever reported as open, so the manager cannot borrow a loaded one and the
        // gather pays for opening, as the baseline does.
        manager.FindOpenTender = [](int) -> TProjectData* { return nullptr; };
        QList<TSelectProject> entries;
        for (int id = 1; id <= kTenders; ++id) {
            const TenderSpec spec {
                .bills = 20000, .seed = static_cast<unsigned>(100 + id), .periods = 1, .auditRounds = 1
            };
            writeTenderFile(GetProjectsPath() + fileOf(id), spec);
            TSelectProject entry;
            entry.ProjectID = id;
            entry.IsTender = true;
            entries.append(entry);
        }
        // Filled only once entries is complete, because appending to entries could move its
        // elements and leave these pointers dangling.
        QList<const TSelectProject*> selection;
        for (const TSelectProject& entry : std::as_const(entries))
            selection.append(&entry);

        TrmFenwyCustomizedData module(manager);
        int rows = 0;
        double baseTotal = 0;
        const BenchTimes chapters
            = bestAlternating({ [&] { rows = module.GetDataSet(selection, 1, false)->RecordCount(); } },
                { [&] { baseTotal = sumByChapter(); } }, 3);
        // Both results are kept from the timed lambdas so that a run that gathered or summed
        // nothing fails here instead of reporting a ratio.
        if (rows <= 0 || baseTotal <= 0)
            return fail("the chapter gather came out empty");
        reportBench("report.chapters", chapters.ours, chapters.base);
        noteBench("report.chapters",
            "goal: ratio at most 1.5; 10 tenders of 20000 ledger records, " + std::to_string(rows) + " rows");
    } catch (const EQmError& error) {
        std::fprintf(stderr, "bench_reports_custom: %s %s\n", qUtf8Printable(error.userMessage()),
            qUtf8Printable(error.detail()));
        return 1;
    }
    return 0;
}
