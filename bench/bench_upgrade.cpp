// storage.upgrade_noop: upgrading a main database whose schema is current,
// against listing the columns of each of its tables with PRAGMA table_info.
// Both run on the same open file in a temporary folder, alternately. Goal:
// ratio at most 2.

#include "bench/BenchReport.h"
#include "platform/SqlDatabase.h"
#include "project/schema/MainSchema.h"
#include "project/storage/TUpdateDB.h"

#include <QTemporaryDir>
#include <cstdio>

namespace
{

// Both sides repeat their work this many times inside one timed run, so the ratio still compares
// one upgrade with one listing of all tables.
constexpr int kRounds = 200;

// SQLite raises this number whenever the schema changes, so equal readings mean no table was
// created, altered or dropped in between.
qint64 schemaVersion(SqlDatabase& db)
{
    return db.scalar(QStringLiteral("PRAGMA schema_version")).value().toLongLong();
}

} // namespace

int main()
{
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "bench_upgrade: no temporary folder\n");
        return 1;
    }
    SqlDatabase db = SqlDatabase::open(folder.filePath(QStringLiteral("Main.dat")));
    // The first update builds the tables in the new file, so the timed ones find a current schema.
    if (!TUpdateProjectDB().Update(db)) {
        std::fprintf(stderr, "bench_upgrade: the main database could not be created\n");
        return 1;
    }
    const qint64 versionBefore = schemaVersion(db);

    bool allPassed = true;
    qint64 columnsListed = 0;
    const BenchTimes times = bestAlternating({ [&] {
        // Update stands left of && so that it still runs after an earlier round failed; swapped,
        // the remaining rounds would be skipped and the time would shrink.
        for (int i = 0; i < kRounds; ++i)
            allPassed = TUpdateProjectDB().Update(db) && allPassed;
    } },
        { [&] {
            for (int i = 0; i < kRounds; ++i) {
                for (const TQvTableSchema& table : mainSchemaTables()) {
                    SqlStatement statement = db.prepare(
                        QStringLiteral("PRAGMA table_info(%1)").arg(SqlDatabase::quoteIdentifier(table.Name())));
                    while (statement.step()) {
                        // Adds up name length, type length, not-null flag and key position, so the
                        // values are really read: an ID INTEGER primary key without NOT NULL adds
                        // 2 + 7 + 0 + 1 = 10.
                        columnsListed += statement.text(1).size() + statement.text(2).size() + statement.int64(3)
                            + statement.int64(5);
                    }
                }
            }
        } },
        7);
    const double ours = times.ours;
    const double base = times.base;

    reportBench("storage.upgrade_noop", ours, base);
    noteBench(
        "storage.upgrade_noop", "goal: ratio at most 2; " + std::to_string(kRounds) + " upgrades of the 16 tables");
    if (!allPassed || schemaVersion(db) != versionBefore || columnsListed == 0) {
        noteBench("storage.upgrade_noop", "FAILED: the upgrade of a current database changed its schema or failed");
        return 1;
    }
    return 0;
}
