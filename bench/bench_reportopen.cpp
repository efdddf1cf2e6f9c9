// What a report waits for, on a generated tender of 50,000 bills with three
// periods of three audit rounds and payment items, in the stored (enciphered)
// form, with every data module the program installs.
//   tender.open_partial: the open reports use (OpenMeasureToPhase on the last
//     period: ledger, measurement, payment items, change orders, the period
//     with its stages) against the full open (TProjectData.Open) of the same
//     tender file. A partial open must never cost more than the open it
//     saves. Goal: ratio at most 0.9; the time of each step of both opens
//     is printed beside the figure.
//   report.prepare: PrepareReportData on the tender so opened (the period's
//     plain copy, the totals of the viewed stage, every P_ work table, the
//     link serials) against the same statements, with the same attach, total
//     row and transaction, run through raw SQLite on plain copies of the same
//     two databases. Goal: ratio at most 1.5.
// The ledger holds contract bills matching its bills, plus some no bill
// matches, so that the contract columns and P_FilterDealBills have work.

#include "bench/BenchReport.h"
#include "measure/TenderModules.h"
#include "measure/measurement/TMeasureModules.h"
#include "platform/QmError.h"
#include "platform/SqlDatabase.h"
#include "project/reportdata/TReportWorkTables.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tools/TenderGenerator.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <sqlite3.h>

namespace
{

constexpr int kBills = 50000;
constexpr int kRepeats = 3;

int fail(const char* text)
{
    std::fprintf(stderr, "bench_reportopen: %s\n", text);
    return 1;
}

// The statements PrepareReportData runs, through the SQLite C API on a
// plain main database, with the plain period database attached by a bound
// path.
class RawPreparation
{
public:
    RawPreparation(const QString& mainFile, const QString& periodFile, int stage, int auditCount)
        : m_periodFile(QFile::encodeName(periodFile))
    {
        m_ok = sqlite3_open_v2(QFile::encodeName(mainFile).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr)
            == SQLITE_OK;
        for (const QString& statement : TReportWorkTables::LedgerStatements())
            m_ledger << statement.toUtf8();
        for (const QString& statement : TReportWorkTables::StageCopyStatements(stage, auditCount))
            m_stage << statement.toUtf8();
        for (const QString& statement : TReportWorkTables::CertificateAndPaymentStatements(stage, auditCount))
            m_rest << statement.toUtf8();
    }
    ~RawPreparation() { sqlite3_close(m_db); }
    RawPreparation(const RawPreparation&) = delete;
    RawPreparation& operator=(const RawPreparation&) = delete;

    bool ok() const { return m_ok; }

    void run(const TReportWorkTables::StageTotals& totals)
    {
        const QByteArray alias = TReportWorkTables::PeriodAlias().toUtf8();
        sqlite3_stmt* attach = nullptr;
        sqlite3_prepare_v2(m_db, "ATTACH DATABASE ? AS " + alias, -1, &attach, nullptr);
        sqlite3_bind_text(attach, 1, m_periodFile.constData(), int(m_periodFile.size()), SQLITE_STATIC);
        step(attach);
        exec("BEGIN");
        QList<QByteArray> work;
        sqlite3_stmt* names = nullptr;
        sqlite3_prepare_v2(
            m_db, "SELECT name FROM main.sqlite_master WHERE type = 'table' AND name GLOB 'P_*'", -1, &names, nullptr);
        while (sqlite3_step(names) == SQLITE_ROW)
            work << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(names, 0)));
        sqlite3_finalize(names);
        for (const QByteArray& table : work)
            exec("DROP TABLE \"" + table + '"');
        for (const QByteArray& statement : m_ledger)
            exec(statement);
        for (const QByteArray& statement : m_stage)
            exec(statement);
        sqlite3_stmt* total = nullptr;
        sqlite3_prepare_v2(m_db,
            "INSERT INTO P_Stage (BillsID, DealTotalPrice, QcTotalPrice, PcTotalPrice, GatherTotalPrice, "
            "EndDealTotalPrice, EndQcTotalPrice, EndPcTotalPrice, EndGatherTotalPrice, PreDealTotalPrice, "
            "PreQcTotalPrice, PrePcTotalPrice, PreGatherTotalPrice) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            -1, &total, nullptr);
        sqlite3_bind_int(total, 1, -2);
        for (size_t i = 0; i < totals.size(); ++i)
            sqlite3_bind_double(total, int(i) + 2, totals[i]);
        step(total);
        for (const QByteArray& statement : m_rest)
            exec(statement);
        exec("COMMIT");
        exec("DETACH DATABASE " + alias);
    }

private:
    void exec(const QByteArray& sql)
    {
        char* message = nullptr;
        if (sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            std::fprintf(stderr, "bench_reportopen: %s\n", message ? message : "error");
            m_ok = false;
        }
        sqlite3_free(message);
    }
    void step(sqlite3_stmt* statement)
    {
        if (sqlite3_step(statement) != SQLITE_DONE) {
            std::fprintf(stderr, "bench_reportopen: %s\n", sqlite3_errmsg(m_db));
            m_ok = false;
        }
        sqlite3_finalize(statement);
    }

    sqlite3* m_db = nullptr;
    QByteArray m_periodFile;
    QList<QByteArray> m_ledger, m_stage, m_rest;
    bool m_ok = true;
};

int countRows(SqlDatabase& db, const QString& table)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(SqlDatabase::quoteIdentifier(table)))
        .value_or(QVariant())
        .toInt();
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

    const TenderSpec spec { .bills = kBills,
        .seed = 2024,
        .periods = 3,
        .auditRounds = 3,
        .stored = true,
        .paymentItems = 20,
        .chapterFormulas = 2,
        .contractPrice = 8e8 };
    try {
        writeTenderFile(GetProjectsPath() + QStringLiteral("{BENCH}"), spec);
    } catch (const EQmError& error) {
        std::fprintf(
            stderr, "bench_reportopen: %s %s\n", qUtf8Printable(error.userMessage()), qUtf8Printable(error.detail()));
        return 1;
    }
    TTenderListRecord record;
    record.ID = 1;
    record.Name = QStringLiteral("基准标段");
    record.FileName = QStringLiteral("{BENCH}");
    const QString tenderFile = GetProjectsPath() + record.FileName;

    // ---- tender.open_partial
    // Each open once before the turns: what the first open of a run pays
    // once (libraries, codecs, the file in the system's cache) would
    // otherwise fall on whichever side runs first.
    TProjectData().OpenMeasureToPhase(tenderFile, -1);
    TProjectData().Open(record);
    std::unique_ptr<TProjectData> partial;
    std::unique_ptr<TProjectData> full;
    bool opened = true;
    const BenchTimes open = bestAlternating({
                                                .run = [&] { partial->OpenMeasureToPhase(tenderFile, -1); },
                                                .setup = [&] { partial = std::make_unique<TProjectData>(); },
                                                .teardown =
                                                    [&] {
                                                        const TMeasureModule* measure = TMeasureModule::Of(*partial);
                                                        opened = opened && partial->PhaseData().IsConnected() && measure
                                                            && measure->StageData();
                                                        partial.reset();
                                                    },
                                            },
        {
            .run = [&] { full->Open(record); },
            .setup = [&] { full = std::make_unique<TProjectData>(); },
            .teardown =
                [&] {
                    opened = opened && full->PhaseData().IsConnected();
                    full.reset();
                },
        },
        kRepeats);
    if (!opened)
        return fail("an open did not complete");
    reportBench("tender.open_partial", open.ours, open.base);
    std::string partialSteps;
    std::string fullSteps;
    {
        TProjectData once;
        partialSteps = timeSteps([&] { once.OpenMeasureToPhase(tenderFile, -1); });
    }
    {
        TProjectData once;
        fullSteps = timeSteps([&] { once.Open(record); });
    }
    noteBench("tender.open_partial",
        "goal: ratio at most 0.9; 50000 bills, 3 periods of 3 audit rounds; first runs ours="
            + std::to_string(open.oursFirst) + " base=" + std::to_string(open.baseFirst)
            + "; steps of ours: " + partialSteps + "; of the base: " + fullSteps);

    // ---- report.prepare
    TProjectData tender;
    tender.OpenMeasureToPhase(tenderFile, -1);
    SqlDatabase& db = tender.GetConnection();
    // Contract bills: one per bill of the ledger with a bill code, and a
    // tenth more that no bill matches.
    db.execute(QStringLiteral("INSERT INTO DealBills (ID, B_Code, Name, Units, Price, Quantity, TotalPrice) "
                              "SELECT ID, B_Code, Name, Units, Price, Quantity, TotalPrice FROM Bills "
                              "WHERE IsLeaf = 1 AND B_Code <> ''"));
    db.execute(QStringLiteral("INSERT INTO DealBills (ID, B_Code, Name, Units, Price, Quantity, TotalPrice) "
                              "SELECT ID + ?, B_Code || '-x', Name, Units, Price, Quantity, TotalPrice FROM DealBills "
                              "WHERE ID % 10 = 0"),
        { kBills * 10 });
    const int stage = tender.PhaseData().StageIndex();
    const int auditCount = tender.PhaseData().GetAuditCount();

    QTemporaryDir copies(GetAppTempPath() + QStringLiteral("raw-XXXXXX"));
    const QString mainCopy = copies.filePath(QStringLiteral("Main.dat"));
    const QString periodCopy = copies.filePath(QStringLiteral("Phase.dat"));
    tender.SaveWorkCopyTo(mainCopy);
    tender.PhaseData().SaveCopyTo(periodCopy);
    RawPreparation raw(mainCopy, periodCopy, stage, auditCount);
    TReportWorkTables::StageTotals totals {};
    for (size_t i = 0; i < totals.size(); ++i)
        totals[i] = 1000.0 * double(i + 1);

    bool prepared = true;
    const BenchTimes prepare = bestAlternating(
        {
            .run =
                [&] {
                    try {
                        tender.PrepareReportData(false);
                    } catch (const EQmError&) {
                        prepared = false;
                    }
                },
        },
        { .run = [&] { raw.run(totals); } }, kRepeats);
    if (!prepared || !raw.ok())
        return fail("a preparation did not complete");
    const int stageRows = countRows(db, QStringLiteral("P_Stage"));
    const int unmatched = countRows(db, QStringLiteral("P_FilterDealBills"));
    if (stageRows <= 1 || unmatched <= 0)
        return fail("the work tables are empty");
    reportBench("report.prepare", prepare.ours, prepare.base);
    noteBench("report.prepare",
        "goal: ratio at most 1.5; stage " + std::to_string(stage) + " of " + std::to_string(auditCount)
            + " audit rounds, P_Stage " + std::to_string(stageRows) + " rows, " + std::to_string(unmatched)
            + " unmatched contract bills; first runs ours=" + std::to_string(prepare.oursFirst)
            + " base=" + std::to_string(prepare.baseFirst));
    return 0;
}
