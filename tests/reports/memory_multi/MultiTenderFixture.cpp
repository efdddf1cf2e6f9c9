/*
 * Builds small tender archives on disk from hand-written ledger rows and wires a report manager to
 * find and open them. writeTender generates a tender folder, replaces its Bills with the given
 * rows, zips it into the projects folder and lists it in records. The manager's callbacks read
 * records and openTenders when they are called, so a test can still add tenders after
 * construction. A tender must be added before the report request that reads it; select only wraps
 * IDs and does not check that they are listed.
 */
#include "tests/reports/memory_multi/MultiTenderFixture.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndValue.h"
#include "measure/TenderModules.h"
#include "platform/SqlDatabase.h"
#include "platform/ZipArchive.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tests/support/ListedTender.h"
#include "tools/TenderGenerator.h"

#include <QDir>

namespace
{

// A null pointer becomes an invalid QVariant rather than an empty string, so a row without a code
// stays distinct from one whose code is empty.
QVariant textOrNull(const char* text)
{
    return text ? QVariant(QString::fromUtf8(text)) : QVariant();
}

// The amounts of a row: its own for a bill, its descendants' for an item
// (the ledger stores both).
struct RowAmounts {
    double total = 0, deal = 0, qc = 0;
};

// Recurses down to the leaves, so the price and quantities of a row with children are ignored. A
// leaf of price 10, quantity 20000 and dealQuantity 10000 gives total 200000 and deal 100000.
// Parent links must not form a cycle, or the recursion never ends.
RowAmounts amountsOf(const QList<LedgerRow>& rows, const LedgerRow& row)
{
    RowAmounts sum;
    bool hasChildren = false;
    for (const LedgerRow& child : rows) {
        if (child.parent != row.id)
            continue;
        hasChildren = true;
        const RowAmounts part = amountsOf(rows, child);
        sum.total += part.total;
        sum.deal += part.deal;
        sum.qc += part.qc;
    }
    // A TotalPrice in extra replaces price times quantity, so a leaf of price 0 can still carry an
    // amount, which its ancestors then sum.
    if (!hasChildren)
        sum = { row.extra.value(QStringLiteral("TotalPrice"), row.price * row.quantity).toDouble(),
            row.price * row.dealQuantity, row.price * row.qcQuantity };
    return sum;
}

void writeLedgerRows(SqlDatabase& db, const QList<LedgerRow>& rows)
{
    db.execute(QStringLiteral("DELETE FROM Bills"));
    int serial = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const LedgerRow& row = rows[i];
        // The nearest later row with the same parent is the next sibling, so list order decides
        // sibling order; -1 marks the last one.
        int next = -1;
        for (int j = i + 1; j < rows.size(); ++j) {
            if (rows[j].parent == row.parent) {
                next = rows[j].id;
                break;
            }
        }
        const bool leaf
            = std::none_of(rows.begin(), rows.end(), [&](const LedgerRow& r) { return r.parent == row.id; });
        const RowAmounts amounts = amountsOf(rows, row);
        const double total = amounts.total;
        const double dealTotal = amounts.deal;
        const double qcTotal = amounts.qc;
        QVariantMap values { { "ID", row.id }, { "ParentID", row.parent }, { "NextSiblingID", next },
            { "SerialNo", ++serial }, { "IsLeaf", leaf }, { "Code", textOrNull(row.code) },
            { "B_Code", textOrNull(row.bCode) }, { "Name", textOrNull(row.name) }, { "Units", textOrNull(row.units) },
            { "Price", row.price }, { "Quantity", row.quantity }, { "TotalPrice", total },
            { "OrgQuantity", row.quantity }, { "OrgTotalPrice", total }, { "AddDealQuantity", row.dealQuantity },
            { "AddDealTotalPrice", dealTotal }, { "AddQcQuantity", row.qcQuantity }, { "AddQcTotalPrice", qcTotal },
            { "AddGatherQuantity", row.dealQuantity + row.qcQuantity },
            { "AddGatherTotalPrice", dealTotal + qcTotal } };
        // Merged last, so a column given in extra wins over the computed value of the same name.
        for (auto it = row.extra.constBegin(); it != row.extra.constEnd(); ++it)
            values[it.key()] = it.value();
        QStringList columns;
        QVariantList params;
        // One pass fills both lists, which keeps each column name aligned with its bound value.
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            columns << it.key();
            params << it.value();
        }
        db.execute(QStringLiteral("INSERT INTO Bills (%1) VALUES (%2)")
                       .arg(columns.join(QLatin1Char(',')),
                           QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))),
            params);
    }
}

} // namespace

MultiTender::MultiTender()
{
    PrepareTenderFolders();
    InstallTenderModules();
    manager.FindTenderRecord = [this](int id) -> std::optional<TTenderListRecord> {
        if (!records.contains(id))
            return std::nullopt;
        return records.value(id);
    };
    manager.FindOpenTender = [this](int id) { return openTenders.value(id, nullptr); };
    // The caller owns the opened tender; only its folder path is kept here, so a test can look at
    // it after the tender is gone.
    manager.OpenTenderFile = [this](const QString& file) {
        auto tender = std::make_unique<TProjectData>();
        tender->OpenCompileData(file);
        lightFolders << tender->GetWorkDir();
        return tender;
    };
}

MultiTender::~MultiTender()
{
    UninstallTenderModules();
}

void MultiTender::addTender(int id, const QString& name, const QList<LedgerRow>& rows, const QStringList& sql)
{
    writeTender(id, name, rows, sql, 0, {});
}

void MultiTender::addMeasuredTender(
    int id, const QString& name, const QList<LedgerRow>& rows, const QStringList& sql, const QStringList& phaseSql)
{
    writeTender(id, name, rows, sql, 1, phaseSql);
}

void MultiTender::writeTender(int id, const QString& name, const QList<LedgerRow>& rows, const QStringList& sql,
    int periods, const QStringList& phaseSql)
{
    TenderSpec spec;
    spec.bills = 20;
    spec.seed = unsigned(id);
    spec.periods = periods;
    spec.auditRounds = periods > 0 ? 1 : 0;
    const QString folder = scratch.filePath(QStringLiteral("gen%1").arg(id));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    writeTenderFolder(folder, spec);
    {
        // The inner scope destroys the database object before the folder is zipped. The further
        // statements run after the rows are in, so they can alter them.
        SqlDatabase db = SqlDatabase::open(folder + QStringLiteral("/Main.dat"));
        writeLedgerRows(db, rows);
        for (const QString& statement : sql)
            db.execute(statement);
    }
    if (periods > 0) {
        SqlDatabase db = SqlDatabase::open(folder + QStringLiteral("/Phase%1.dat").arg(periods));
        for (const char* table : { "Refer", "Audit1" })
            db.execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        for (const QString& statement : phaseSql)
            db.execute(statement);
    }
    const QString fileName = QStringLiteral("%1.qmt").arg(id);
    zipFolder(folder, GetProjectsPath() + fileName);
    TTenderListRecord record;
    record.ID = id;
    record.Name = name;
    record.FileName = fileName;
    records.insert(id, record);
}

QList<const TSelectProject*> MultiTender::select(const QList<int>& ids)
{
    QList<const TSelectProject*> selection;
    for (int id : ids) {
        // Entries are held by pointer, so growth of m_entries leaves the addresses handed out by
        // this and earlier calls valid for the life of the fixture.
        auto& entry = m_entries.emplace_back(std::make_unique<TSelectProject>());
        entry->ProjectID = id;
        entry->IsTender = true;
        selection.append(entry.get());
    }
    return selection;
}
