// tender.open and tender.save on a generated tender of 50,000 bills with one
// period of one audit round, in the stored (enciphered) form, with every data
// module the program installs (the ledger, its views, the measurement, the
// viewed stage, the payment items): what a user waits for.
//   tender.open: TProjectData.Open against unzipping the same tender, in its
//     plain form, with the unzip tool and reading every row of every table
//     with raw SQLite statements. Goal: ratio at most 2.
//   tender.save: TProjectData.SaveProject (every module saved, encipher,
//     pack, prove, sync, replace) against zipping the working folder with the
//     zip tool and copying its databases. Goal: ratio at most 2.
// Both run in the same temporary program folder in the same run.

#include "bench/BenchReport.h"
#include "measure/TenderModules.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TMeasureModules.h"
#include "platform/QmError.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tools/TenderGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace
{

constexpr int kBills = 50000;

bool run(const QString& program, const QStringList& arguments, const QString& folder = {})
{
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Steps through every row of every table, touching each value.
qint64 readEveryTable(const QString& file)
{
    sqlite3* db = nullptr;
    qint64 values = 0;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    QStringList tables;
    sqlite3_stmt* list = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &list, nullptr);
    while (sqlite3_step(list) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
    sqlite3_finalize(list);
    for (const QString& table : tables) {
        sqlite3_stmt* select = nullptr;
        const QByteArray sql = QStringLiteral("SELECT * FROM \"%1\"").arg(table).toUtf8();
        sqlite3_prepare_v2(db, sql.constData(), -1, &select, nullptr);
        const int columns = sqlite3_column_count(select);
        while (sqlite3_step(select) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c)
                values += sqlite3_column_type(select, c) == SQLITE_TEXT ? sqlite3_column_bytes(select, c) : 1;
        }
        sqlite3_finalize(select);
    }
    sqlite3_close(db);
    return values;
}

int fail(const char* text)
{
    std::fprintf(stderr, "bench_tender: %s\n", text);
    return 1;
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
    // The program's own open and save: every module it installs joins.
    InstallTenderModules();

    const TenderSpec spec { .bills = kBills, .seed = 2024, .periods = 1, .auditRounds = 1, .stored = true };
    TenderSpec plainSpec = spec;
    plainSpec.stored = false;
    try {
        writeTenderFile(GetProjectsPath() + QStringLiteral("{BENCH}"), spec);
        writeTenderFile(GetAppTempPath() + QStringLiteral("plain.zip"), plainSpec);
    } catch (const EQmError& error) {
        std::fprintf(
            stderr, "bench_tender: %s %s\n", qUtf8Printable(error.userMessage()), qUtf8Printable(error.detail()));
        return 1;
    }
    TTenderListRecord record;
    record.ID = 1;
    record.Name = QStringLiteral("基准标段");
    record.FileName = QStringLiteral("{BENCH}");

    // ---- open
    bool opened = true;
    const double oursOpen = bestSeconds([&] {
        TProjectData tender;
        tender.Open(record);
        // The ledger, the measurement and the viewed stage were loaded.
        const TMeasureModule* measure = TMeasureModule::Of(tender);
        opened = opened && tender.PhaseData().IsConnected() && TLedgerModules::Of(tender) && measure
            && measure->StageData();
    });
    qint64 values = 0;
    bool unzipped = true;
    const double baseOpen = bestSeconds([&] {
        QTemporaryDir folder(GetAppTempPath() + QStringLiteral("base-XXXXXX"));
        unzipped = unzipped
            && run(QStringLiteral("unzip"),
                { QStringLiteral("-q"), QStringLiteral("-o"), GetAppTempPath() + QStringLiteral("plain.zip"),
                    QStringLiteral("-d"), folder.path() });
        values += readEveryTable(folder.filePath(QStringLiteral("Main.dat")));
        values += readEveryTable(folder.filePath(QStringLiteral("Phase1.dat")));
    });
    if (!opened || !unzipped || values <= 0)
        return fail("an open did not complete");
    reportBench("tender.open", oursOpen, baseOpen);
    noteBench("tender.open", "goal: ratio at most 2; 50000 bills, one period of one audit round");

    // ---- save
    TProjectData tender;
    tender.Open(record);
    bool saved = true;
    const double oursSave = bestSeconds([&] {
        try {
            tender.SaveProject();
        } catch (const EQmError&) {
            saved = false;
        }
    });
    bool zipped = true;
    const double baseSave = bestSeconds([&] {
        QTemporaryDir copies(GetAppTempPath() + QStringLiteral("copy-XXXXXX"));
        const QString target = GetAppTempPath() + QStringLiteral("base-save.zip");
        QFile::remove(target);
        zipped = zipped
            && run(QStringLiteral("zip"), { QStringLiteral("-q"), QStringLiteral("-r"), target, QStringLiteral(".") },
                tender.WorkDir());
        for (const QString& name : { QStringLiteral("Main.dat"), QStringLiteral("Phase1.dat") })
            zipped = zipped && QFile::copy(tender.GetWorkDir() + name, copies.filePath(name));
    });
    if (!saved || !zipped)
        return fail("a save did not complete");
    reportBench("tender.save", oursSave, baseSave);
    noteBench("tender.save", "goal: ratio at most 2; ours also enciphers, proves and syncs the packed file");
    return 0;
}
