// The project gather of ten generated tenders of 5,000 bills each (the same
// ledger in each, as the tenders of one project share their chapters), with
// two periods of one audit round and payment items, in the stored
// (enciphered) form, with every data module the program installs.
//   gather.projects: TProjGather.Run over the ten tender files (each opened
//     lightly, walked into the gather tree and freed, the tree finished)
//     against opening the same ten tenders lightly alone (the open the
//     gather makes of each, then freed). Goal: ratio at most 1.5.
//   gather.write: TrpgGatherData.WriteGather of that gather (a fresh file
//     from the empty database, the r_ tables made, every row written, the
//     file swapped in) against a bare prepared INSERT loop, in one
//     transaction, of the same rows into the same tables already made.
//     Goal: ratio at most 1.5.

#include "bench/BenchReport.h"
#include "gather/project/TProjGather.h"
#include "gather/project/TrpgGatherData.h"
#include "measure/TenderModules.h"
#include "platform/QmError.h"
#include "platform/SqlDatabase.h"
#include "platform/StepClock.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tools/TenderGenerator.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace
{

constexpr int kTenders = 10;
constexpr int kBills = 5000;
constexpr int kRepeats = 3;

int fail(const QString& text)
{
    std::fprintf(stderr, "bench_gather_project: %s\n", qUtf8Printable(text));
    return 1;
}

// Every row of every r_ table of a gather database, kept as values.
struct TableRows {
    QString name;
    QString createSql;
    int columns = 0;
    std::vector<QVariantList> rows;
};

std::vector<TableRows> readGatherRows(SqlDatabase& db)
{
    std::vector<TableRows> tables;
    SqlStatement list = db.prepare(
        QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name LIKE 'r\\_%' ESCAPE '\\'"));
    while (list.step())
        tables.push_back({ list.text(0), list.text(1), 0, {} });
    for (TableRows& table : tables) {
        SqlStatement rows
            = db.prepare(QStringLiteral("SELECT * FROM %1").arg(SqlDatabase::quoteIdentifier(table.name)));
        table.columns = rows.columnCount();
        while (rows.step()) {
            QVariantList row;
            for (int c = 0; c < table.columns; ++c)
                row << rows.value(c);
            table.rows.push_back(row);
        }
    }
    return tables;
}

// The baseline: the same rows through the SQLite C API, one prepared INSERT
// per table, in one transaction, into tables made beforehand.
class BareInsert
{
public:
    explicit BareInsert(const std::vector<TableRows>& tables)
        : m_tables(tables)
    {
    }
    ~BareInsert() { close(); }
    BareInsert(const BareInsert&) = delete;
    BareInsert& operator=(const BareInsert&) = delete;

    // A fresh file with the empty tables.
    void setup(const QString& file)
    {
        close();
        QFile::remove(file);
        sqlite3_open(QFile::encodeName(file).constData(), &m_db);
        exec("PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF");
        for (const TableRows& table : m_tables)
            exec(table.createSql.toUtf8());
    }

    void run()
    {
        exec("BEGIN");
        for (const TableRows& table : m_tables) {
            QByteArray sql = "INSERT INTO \"" + table.name.toUtf8() + "\" VALUES (";
            for (int c = 0; c < table.columns; ++c)
                sql += c ? ",?" : "?";
            sql += ")";
            sqlite3_stmt* insert = nullptr;
            sqlite3_prepare_v2(m_db, sql.constData(), -1, &insert, nullptr);
            for (const QVariantList& row : table.rows) {
                for (int c = 0; c < table.columns; ++c)
                    bind(insert, c + 1, row[c]);
                if (sqlite3_step(insert) != SQLITE_DONE)
                    m_ok = false;
                sqlite3_reset(insert);
            }
            sqlite3_finalize(insert);
        }
        exec("COMMIT");
    }

    bool ok() const { return m_ok; }

private:
    static void bind(sqlite3_stmt* insert, int index, const QVariant& value)
    {
        switch (value.typeId()) {
        case QMetaType::LongLong:
            sqlite3_bind_int64(insert, index, value.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(insert, index, value.toDouble());
            break;
        case QMetaType::QString: {
            const QByteArray text = value.toString().toUtf8();
            sqlite3_bind_text(insert, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        default:
            sqlite3_bind_null(insert, index);
        }
    }
    void exec(const QByteArray& sql)
    {
        if (sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            m_ok = false;
    }
    void close()
    {
        sqlite3_close(m_db);
        m_db = nullptr;
    }

    const std::vector<TableRows>& m_tables;
    sqlite3* m_db = nullptr;
    bool m_ok = true;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    if (!home.isValid())
        return fail(QStringLiteral("no temporary folder"));
    qputenv("QUMETRA_HOME", QFile::encodeName(home.path()));
    PrepareProgramFolder();
    if (!QFile::copy(QStringLiteral(QM_BASE_DAT), GetBaseDatPath()))
        return fail(QStringLiteral("no empty database"));
    InstallTenderModules();

    const TenderSpec spec { .bills = kBills,
        .seed = 77,
        .periods = 2,
        .auditRounds = 1,
        .stored = true,
        .paymentItems = 20,
        .contractPrice = 5e8 };
    QList<TGatherProjInfo> tenders;
    try {
        for (int i = 1; i <= kTenders; ++i) {
            TGatherProjInfo entry;
            entry.ID = i;
            entry.Name = QStringLiteral("第%1标段").arg(i);
            entry.FileName = QStringLiteral("{BENCH%1}").arg(i);
            entry.PhaseCount = spec.periods;
            writeTenderFile(GetProjectsPath() + entry.FileName, spec);
            tenders << entry;
        }
    } catch (const EQmError& error) {
        return fail(error.userMessage() + QLatin1Char(' ') + error.detail());
    }

    // ---- gather.projects
    bool gathered = true;
    const auto openAlone = [&] {
        for (const TGatherProjInfo& entry : tenders)
            TProjectData().OpenMeasureReportData(GetProjectsPath() + entry.FileName);
    };
    openAlone(); // what the first open of a run pays once falls on neither side
    const BenchTimes projects = bestAlternating({ .run =
                                                        [&] {
                                                            try {
                                                                TProjGather(0, 0, {}).Run(tenders, std::nullopt);
                                                            } catch (const EQmError&) {
                                                                gathered = false;
                                                            }
                                                        } },
        { .run = openAlone }, kRepeats);
    if (!gathered)
        return fail(QStringLiteral("a gather failed"));
    reportBench("gather.projects", projects.ours, projects.base);
    const std::string gatherSteps = timeSteps([&] { TProjGather(0, 0, {}).Run(tenders, std::nullopt); });
    const std::string openSteps = timeSteps(openAlone);
    // The floor under the ratio: the opens the base times plus what the
    // gather does beyond them (its steps after the opens; not its close of
    // each tender, which the base does too), the best of a few runs; and the
    // opens inside the gather against the opens alone.
    double opensInside = 1e9;
    double ownWork = 1e9;
    for (int run = 0; run < 3; ++run) {
        double opens = 0;
        double own = 0;
        const StepClock::Listener before = StepClock::SetListener([&](const QString& name, double seconds) {
            if (name == QLatin1String("gather open"))
                opens += seconds;
            else if (name.startsWith(QLatin1String("gather ")) && name != QLatin1String("gather close"))
                own += seconds;
        });
        TProjGather(0, 0, {}).Run(tenders, std::nullopt);
        StepClock::SetListener(before);
        opensInside = std::min(opensInside, opens);
        ownWork = std::min(ownWork, own);
    }
    noteBench("gather.projects",
        "goal: ratio at most 1.5; 10 tenders of 5000 bills, 2 periods; first runs ours="
            + std::to_string(projects.oursFirst) + " base=" + std::to_string(projects.baseFirst)
            + "; opens inside the gather " + std::to_string(opensInside) + " s against " + std::to_string(projects.base)
            + " s alone; the gather's own steps " + std::to_string(ownWork) + " s, a floor of "
            + std::to_string((projects.base + ownWork) / projects.base) + "; steps of ours: " + gatherSteps
            + "; of the base: " + openSteps);

    // ---- gather.write
    bool written = true;
    int rows = 0;
    TProjGather run(0, 0, [&](TProjGather& done) {
        TrpgGatherData data;
        data.WriteGather(done);
        const std::vector<TableRows> tables = readGatherRows(data.Connection());
        for (const TableRows& table : tables)
            rows += int(table.rows.size());
        BareInsert bare(tables);
        const QString bareFile = GetAppTempPath() + QStringLiteral("bare.dat");
        const BenchTimes write = bestAlternating({ .run =
                                                         [&] {
                                                             try {
                                                                 data.WriteGather(done);
                                                             } catch (const EQmError&) {
                                                                 written = false;
                                                             }
                                                         } },
            { .run = [&] { bare.run(); }, .setup = [&] { bare.setup(bareFile); } }, kRepeats);
        written = written && bare.ok();
        reportBench("gather.write", write.ours, write.base);
    });
    try {
        run.Run(tenders, std::nullopt);
    } catch (const EQmError& error) {
        return fail(error.userMessage());
    }
    if (!written)
        return fail(QStringLiteral("a write failed"));
    noteBench("gather.write", "goal: ratio at most 1.5; " + std::to_string(rows) + " rows in the r_ tables");
    UninstallTenderModules();
    return 0;
}
