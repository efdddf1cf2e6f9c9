/*
 * Keeps the gather's results in a private database file that starts as a copy of Base.dat and is
 * deleted with its owner. WriteGather builds a complete new file beside the present one, carries
 * the tables without the r_ prefix across, writes all results and only then swaps the files, so a
 * failure leaves the old database in use. Tender tables are read by attaching a temporary copy of
 * the tender under one alias. EnsureSpecialTables is the exception that extends the present file
 * in place.
 */
#include "gather/project/TrpgGatherData.h"

#include "gather/project/GatherTables.h"
#include "gather/project/TProjGather.h"
#include "gather/project/TProjGatherDealPay.h"
#include "gather/project/TProjGatherTree.h"
#include "gather/project/TrpgGatherRows.h"
#include "project/storage/StorageFiles.h"
#include "project/storage/TQvUpdater.h"
#include "project/tender/TOpenProjectManager.h"
#include "project/tender/TProgramContext.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "project/util/FileUtils.h"
#include "project/util/WorkPoint.h"

#include <QFile>

namespace
{

const QString kSourceAlias = QStringLiteral("gather_src");

QString quoted(const QString& name)
{
    return SqlDatabase::quoteIdentifier(name);
}

// Deletes a file on leaving unless released.
class FileGuard
{
public:
    explicit FileGuard(QString path)
        : m_path(std::move(path))
    {
    }
    // An empty path, as release() leaves it, means the file now belongs to someone else and stays.
    ~FileGuard()
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }
    FileGuard(const FileGuard&) = delete;
    FileGuard& operator=(const FileGuard&) = delete;
    void release() { m_path.clear(); }

private:
    QString m_path;
};

// "CREATE TABLE to AS SELECT * FROM alias.from", after dropping to.
void copyTable(SqlDatabase& db, const QString& alias, const QString& from, const QString& to)
{
    // Dropping first lets the copy replace a table that came with Base.dat or from an earlier
    // copy.
    db.exec(QStringLiteral("DROP TABLE IF EXISTS main.%1").arg(quoted(to)));
    // CREATE TABLE AS takes over column names and rows, but no primary key, index or default.
    db.exec(QStringLiteral("CREATE TABLE main.%1 AS SELECT * FROM %2.%3").arg(quoted(to), quoted(alias), quoted(from)));
}

// Copies tables (from, to) of a tender's plain working copy into db.
void copyFromTender(SqlDatabase& db, TProjectData& tender, const QList<std::pair<QString, QString>>& tables)
{
    // A plain copy of a tender: in the private folder, claimed for the
    // start-up clean-up should the program die before the guard runs.
    const QString copy = makePrivateTempFileName();
    // Declared before the attachment, so it is destroyed after it: the copy is detached first and
    // deleted then. In the other order the file would still be open when it is removed.
    const FileGuard removeCopy(copy);
    tender.SaveWorkCopyTo(copy);
    PassWorkPoint("gather-tender-copied");
    const SqlAttachment attached(db, copy, kSourceAlias);
    // A table the tender doesn't have is passed over without an error, and db keeps whatever it
    // had under the target name.
    for (const auto& [from, to] : tables)
        if (db.hasTable(from, kSourceAlias))
            copyTable(db, kSourceAlias, from, to);
    PassWorkPoint("gather-tables-copied");
}

// The prefix decides what survives a gather: r_ tables are made anew each time, all others are
// carried over. The comparison is case-sensitive.
bool isGatherTable(const QString& name)
{
    return name.startsWith(QStringLiteral("r_"));
}

} // namespace

TrpgGatherData::TrpgGatherData()
    : m_path(makeFile())
{
    // When a constructor throws, the destructor doesn't run, so the file made by makeFile must be
    // removed here.
    try {
        m_db = SqlDatabase::open(m_path, SqlDatabase::Mode::ReadWrite);
    } catch (...) {
        QFile::remove(m_path);
        throw;
    }
}

TrpgGatherData::~TrpgGatherData()
{
    // Closed before the removal because Windows doesn't delete a file that is still open.
    m_db.close();
    QFile::remove(m_path);
}

QString TrpgGatherData::makeFile()
{
    const QString path = makePrivateTempFileName();
    if (!QFile::copy(GetBaseDatPath(), path))
        throw EQmError(QStringLiteral("无法创建汇总数据库，请检查程序目录下的“Data\\Base.dat”。"),
            QStringLiteral("copy %1 to %2").arg(GetBaseDatPath(), path));
    // QFile::copy takes the permissions of the source along; if Base.dat is installed read-only,
    // the copy couldn't be written without this.
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

void TrpgGatherData::CopyTenderTables(TProjectData& tender, const QStringList& tables)
{
    QList<std::pair<QString, QString>> pairs;
    for (const QString& table : tables)
        pairs.append({ table, table });
    copyFromTender(m_db, tender, pairs);
}

void TrpgGatherData::CopyReportTenderProperties(int tenderListID)
{
    copyReportTenderProperties(m_db, tenderListID);
}

// Stored under an r_ name, so it is not carried over but read afresh for each gather. Without a
// program context, or when the tender isn't open, the table is simply not copied.
void TrpgGatherData::copyReportTenderProperties(SqlDatabase& db, int tenderListID)
{
    if (!ProgramContext())
        return;
    if (TProjectData* tender = GetOpenProjectManager().FindProject(tenderListID))
        copyFromTender(db, *tender, { { QStringLiteral("ProjProperties"), QStringLiteral("r_ProjProperties") } });
}

// ---- the gather ---------------------------------------------------------------------

void TrpgGatherData::WriteGather(TProjGather& run)
{
    const QString sidePath = makeFile();
    // Guards the new file until the swap is done. As side is declared after it, a failure closes
    // the connection first and deletes the file then.
    FileGuard removeSide(sidePath);
    SqlDatabase side = SqlDatabase::open(sidePath, SqlDatabase::Mode::ReadWrite);
    // The side file is thrown away whole on any failure: its journal may
    // stay in memory.
    side.exec(QStringLiteral("PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF"));
    // Must come before the swap, since it reads the old file through m_path.
    carryTables(side);

    TQvUpdater updater;
    updater.SetAlterAllColumns(true);
    updater.Prepare(side);
    AddTables(updater, run.ProjectCount(), run.SpecialCount());
    if (!updater.Execute())
        throw EQmError(QStringLiteral("创建汇总数据表失败。"), sidePath);

    {
        // One transaction for all rows: committing thousands of inserts one by one would be far
        // slower.
        SqlTransaction transaction(side);
        WriteAll(run, side);
        transaction.commit();
    }
    copyReportTenderProperties(side, m_reportTenderID);
    // Later writes, such as those of EnsureSpecialTables, go to a file that is in use and no
    // longer thrown away on failure, so the rollback journal goes back to disk.
    side.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));

    // Complete: the new file takes the place of the old one.
    m_db.close();
    QFile::remove(m_path);
    // m_db stays the same object and only takes over the new connection; statements prepared on
    // the old one must not be used after this.
    m_db = std::move(side);
    m_path = sidePath;
    // From here m_path answers for the file, and the destructor or the next WriteGather deletes
    // it.
    removeSide.release();
}

void TrpgGatherData::carryTables(SqlDatabase& side)
{
    QList<QString> carried;
    for (const QString& table : m_db.tableNames())
        if (!isGatherTable(table))
            carried.append(table);
    if (carried.isEmpty())
        return;
    // Attached only when there is something to carry; the old database is read by file name while
    // m_db still has it open.
    const SqlAttachment attached(side, m_path, kSourceAlias);
    for (const QString& table : carried)
        copyTable(side, kSourceAlias, table, table);
}

// Declares one bills table and one deal pay table for each tender and each special type, numbered
// from 1. The per-tender tables share their column definition with the matching TransProj table,
// which WriteAll relies on when it copies whole rows.
void TrpgGatherData::AddTables(TQvUpdater& updater, int projectCount, int specialCount)
{
    using namespace GatherTables;
    updater.AddTable(QStringLiteral("r_GatherProj"), kGatherProj);
    updater.AddTable(QStringLiteral("r_Bills"), kBills);
    updater.AddTable(QStringLiteral("r_Bills_Gather"), kBillsCalc);
    for (int i = 1; i <= projectCount; ++i)
        updater.AddTable(BillsProj(i), kBillsCalc);
    updater.AddTable(QStringLiteral("r_Bills_TransProj"), kBillsCalc);
    for (int k = 1; k <= specialCount; ++k)
        updater.AddTable(BillsSProj(k), kBillsCalc);
    updater.AddTable(QStringLiteral("r_BGL_TransProj"), kBGL);
    updater.AddTable(QStringLiteral("r_DealPay_Gather"), kDealPay);
    for (int i = 1; i <= projectCount; ++i)
        updater.AddTable(DealPayProj(i), kDealPay);
    updater.AddTable(QStringLiteral("r_DealPay_TransProj"), kDealPay);
    for (int k = 1; k <= specialCount; ++k)
        updater.AddTable(DealPaySProj(k), kDealPay);
    updater.AddTable(QStringLiteral("r_ProjProperties_TransProj"), kProperties);
    updater.AddTable(QStringLiteral("r_Projproperties_Gather"), kPropertiesGather);
}

// Rows are told apart by ProjID and ProjType: -2 with 0 for the sum, the 0-based tender index with
// 0 for an ordinary tender, and -3 with the type for a special one. Table numbers count from 1, so
// tender 0 is written to BillsProj(1).
void TrpgGatherData::WriteAll(TProjGather& run, SqlDatabase& db)
{
    using namespace GatherTables;
    const TProjGatherTree& tree = run.Tree();
    const TProjGatherDealPayList& pays = run.DealPays();
    TrpgGatherProjData(db).Write(run.OrdinaryList(), run.SpecialList());
    TrpgBillsData(db).Write(tree);
    TrpgBillsCalcData(db, -2, 0).Write(
        QStringLiteral("r_Bills_Gather"), tree, [](const TProjGatherTreeNode& node) { return &node.Total; });
    TrgpDealPayData(db, -2, 0).Write(QStringLiteral("r_DealPay_Gather"), pays,
        [](const TProjGatherDealPayNode& node) -> const TDealPayCalcData& { return node.Total; });

    // SQLite ignores case in table names, so this is the r_Projproperties_Gather that AddTables
    // declares.
    SqlStatement property = db.prepare(QStringLiteral(
        "INSERT INTO r_ProjProperties_Gather (ID, ProjID, ProjType, Name, PropValue) VALUES (?, -2, 0, ?, ?)"));
    const auto& properties = run.Properties().Items();
    for (int i = 0; i < int(properties.size()); ++i) {
        // The ID is the position in the list, from 0. Names are stored in upper case, so a reader
        // has to look for them that way.
        property.bindAll({ i, properties[size_t(i)].Name.toUpper(), properties[size_t(i)].Value });
        property.execute();
    }

    for (int i = 0; i < run.ProjectCount(); ++i) {
        // FindProjectCalc gives nullptr for a bill this tender has no figures on, unlike the sum
        // above, which exists on each node.
        TrpgBillsCalcData(db, i, 0).Write(
            BillsProj(i + 1), tree, [i](const TProjGatherTreeNode& node) { return node.FindProjectCalc(i); });
        // SELECT * matches columns by position, so both tables must keep the same columns in the
        // same order.
        db.exec(QStringLiteral("INSERT INTO r_Bills_TransProj SELECT * FROM %1").arg(quoted(BillsProj(i + 1))));
        if (const TGatherTenderExtras* extras = run.OrdinaryExtras(i))
            WriteTenderExtras(db, *extras, i, 0);
        TrgpDealPayData(db, i, 0).Write(
            DealPayProj(i + 1), pays, [i](const TProjGatherDealPayNode& node) -> const TDealPayCalcData& {
                // Indexed directly, without a look-up for missing cells: each deal pay node must
                // hold an entry for each tender.
                return node.ProjectCalcs[size_t(i)];
            });
        db.exec(QStringLiteral("INSERT INTO r_DealPay_TransProj SELECT * FROM %1").arg(quoted(DealPayProj(i + 1))));
    }

    // k is the type number from 1, while the extras and the deal pay cells are indexed from 0,
    // hence k - 1. These bills and deal pays are not added to the TransProj tables as the ordinary
    // tenders' are.
    for (int k = 1; k <= run.SpecialCount(); ++k) {
        TrpgBillsCalcData(db, -3, k).Write(
            BillsSProj(k), tree, [k](const TProjGatherTreeNode& node) { return node.FindSpecialCalc(k); });
        if (const TGatherTenderExtras* extras = run.SpecialExtras(k - 1))
            WriteTenderExtras(db, *extras, -3, run.SpecialList()[k - 1].ProjType);
        TrgpDealPayData(db, -3, k).Write(
            DealPaySProj(k), pays, [k](const TProjGatherDealPayNode& node) -> const TDealPayCalcData& {
                return node.SpecialCalcs[size_t(k - 1)];
            });
    }
}

void TrpgGatherData::EnsureSpecialTables(const QStringList& types)
{
    using namespace GatherTables;
    // Before the first gather there are no bills to make rows for.
    if (!m_db.hasTable(QStringLiteral("r_Bills")))
        return;
    int count = 0;
    // Existing tables are taken to be numbered from 1 without gaps. With one present and three
    // types asked for, count is 1 and tables 2 and 3 are made; with as many as types or more,
    // nothing changes.
    for (const QString& table : m_db.tableNames())
        if (table.contains(QStringLiteral("r_Bills_SProj")))
            ++count;
    if (count >= types.size())
        return;
    TQvUpdater updater;
    updater.SetAlterAllColumns(true);
    updater.Prepare(m_db);
    for (int k = count + 1; k <= types.size(); ++k)
        updater.AddTable(BillsSProj(k), kBillsCalc);
    if (!updater.Execute())
        throw EQmError(QStringLiteral("创建汇总数据表失败。"), m_path);

    // Zero in every number column up to EndGatherTotalPrice_Rc, an empty
    // text in the design texts; the Zone columns stay empty.
    QStringList columns { QStringLiteral("ID"), QStringLiteral("ProjID"), QStringLiteral("ProjType") };
    // Gives one row for each bill in r_Bills with that bill's ID, under ProjID -3 as WriteAll uses
    // for special types; the placeholder takes the type number k.
    QStringList values { QStringLiteral("ID"), QStringLiteral("-3"), QStringLiteral("?") };
    const int zoneStart = kCalcFirstMeasure + 4 * 9;
    // columns and values must grow together, as the INSERT pairs them by position.
    for (int c = kCalcFirstCompile; c < zoneStart; ++c) {
        const TQvFieldDef& field = kBillsCalc[size_t(c)];
        columns << quoted(field.Name());
        values << (field.dataType == JetType::Text ? QStringLiteral("''") : QStringLiteral("0"));
    }
    // All new tables are filled together or, on a failure, none of them.
    SqlTransaction transaction(m_db);
    for (int k = count + 1; k <= types.size(); ++k)
        m_db.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM r_Bills")
                         .arg(quoted(BillsSProj(k)), columns.join(QLatin1Char(',')), values.join(QLatin1Char(','))),
            { k });
    transaction.commit();
}
