// The record set over a table, against plain SQLite doing the same reads and
// writes.
//   recordset.open_apply: a record set opens 20,000 rows, 5,000 of them are
//                         edited through the cursor (found by key, edited,
//                         posted) and the edits applied; the baseline steps a
//                         SELECT reading every column and runs a prepared
//                         UPDATE per edited row in one transaction.
#include "bench/BenchReport.h"
#include "dataset/recordset/TRecordField.h"
#include "dataset/recordset/TRecordSet.h"
#include "platform/SqlDatabase.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <sqlite3.h>
#include <vector>

namespace
{

// editedID divides this by kEdits in integers, so it has to stay a whole multiple of kEdits for
// the edits to spread evenly over the table.
constexpr int kRows = 20000;
constexpr int kEdits = 5000;

// A change-bill-like table: a key, an owner, codes, names and figures.
void generate(SqlDatabase& db)
{
    // SQLite treats INT PRIMARY KEY differently from INTEGER PRIMARY KEY: ID is not the rowid
    // here, so a lookup by ID goes through a separate index on both sides.
    db.exec(QStringLiteral("CREATE TABLE Items (ID INT NOT NULL, OwnerID INT, Code TEXT(50) COLLATE NOCASE, "
                           "Name TEXT(200) COLLATE NOCASE, Units TEXT(20) COLLATE NOCASE, Price DOUBLE, "
                           "Quantity DOUBLE, TotalPrice DOUBLE, UsedQuantity DOUBLE, Locked BIT, PRIMARY KEY (ID))"));
    SqlTransaction transaction(db);
    SqlStatement insert = db.prepare(QStringLiteral("INSERT INTO Items VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int row = 0; row < kRows; ++row) {
        // Every value derives from the row number, so each run has the same data. Row 5 gives ID
        // 6, OwnerID 2, Code 205-5, Price 15.5, Quantity 105, TotalPrice 1627.5 and Locked 1.
        insert.bindAll({ row + 1, row / 4 + 1, QStringLiteral("%1-%2").arg(200 + row % 97).arg(row % 13),
            QStringLiteral("变更清单项目%1").arg(row), QStringLiteral("m3"), 10.5 + row % 40, 100.0 + row % 7,
            (10.5 + row % 40) * (100.0 + row % 7), 0.0, row % 2 });
        insert.execute();
    }
    transaction.commit();
}

// Every column of every row into memory.
size_t rawOpen(SqlDatabase& db)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db.handle(), "SELECT * FROM Items", -1, &stmt, nullptr);
    const int columns = sqlite3_column_count(stmt);
    std::vector<std::vector<QVariant>> rows;
    rows.reserve(kRows);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::vector<QVariant>& row = rows.emplace_back();
        row.reserve(columns);
        for (int i = 0; i < columns; ++i) {
            // The branch follows the type stored in each value, not the column's declared type,
            // because SQLite can hold different types in one column.
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER:
                row.emplace_back(static_cast<qint64>(sqlite3_column_int64(stmt, i)));
                break;
            case SQLITE_FLOAT:
                row.emplace_back(sqlite3_column_double(stmt, i));
                break;
            case SQLITE_TEXT:
                // The text is copied into a QString because SQLite's pointer becomes invalid at
                // the next step or at finalize.
                row.emplace_back(QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)), sqlite3_column_bytes(stmt, i)));
                break;
            default:
                // NULL, and a blob too, becomes an invalid QVariant, which keeps the later columns
                // at their positions.
                row.emplace_back();
            }
        }
    }
    sqlite3_finalize(stmt);
    return rows.size();
}

// The edited rows: every fourth one, its used quantity.
int editedID(int n)
{
    // n runs from 0 to 4999 and gives 1, 5, 9 and so on up to 19997, so the IDs are distinct and
    // all exist in the table.
    return n * (kRows / kEdits) + 1;
}

// For a given n, two rounds differ by at least 0.25. Rounds start at 1, so even the first write
// differs from the generated 0.0; n = 7 in round 2 gives 7.5.
double usedQuantity(int n, int round)
{
    return n % 50 + round * 0.25;
}

void rawApply(SqlDatabase& db, int round)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_exec(db.handle(), "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db.handle(), "UPDATE Items SET UsedQuantity = ? WHERE ID = ?", -1, &stmt, nullptr);
    for (int n = 0; n < kEdits; ++n) {
        sqlite3_bind_double(stmt, 1, usedQuantity(n, round));
        sqlite3_bind_int64(stmt, 2, editedID(n));
        sqlite3_step(stmt);
        // A stepped statement must be reset before it accepts new bindings. Both parameters are
        // bound again on each pass, so nothing carries over from the previous row.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(db.handle(), "COMMIT", nullptr, nullptr, nullptr);
}

// The parts of the best round: open, edits, apply; of the baseline, its
// select and its updates.
double g_parts[3] = { 1e9, 1e9, 1e9 };
// The huge start values make the first measured round replace them.
double g_baseParts[2] = { 1e9, 1e9 };

// Returns the seconds since start and moves start to now, so consecutive calls measure adjoining
// stretches with no gap between them.
double since(std::chrono::steady_clock::time_point& start)
{
    const auto now = std::chrono::steady_clock::now();
    const double spent = std::chrono::duration<double>(now - start).count();
    start = now;
    return spent;
}

size_t rawOpenApply(SqlDatabase& db, int round)
{
    auto start = std::chrono::steady_clock::now();
    const size_t rows = rawOpen(db);
    const double open = since(start);
    rawApply(db, round);
    const double apply = since(start);
    // The two parts are replaced together, by the round with the smaller sum. A round with a
    // faster select but a slower total leaves them as they are, so the printed parts belong to one
    // real round.
    if (open + apply < g_baseParts[0] + g_baseParts[1]) {
        g_baseParts[0] = open;
        g_baseParts[1] = apply;
    }
    return rows;
}

int oursOpenApply(SqlDatabase& db, int round)
{
    auto start = std::chrono::steady_clock::now();
    double parts[3];
    TRecordSet items(QStringLiteral("cdsItems"));
    items.SetTable(&db, QStringLiteral("Items"));
    items.SetIndexFieldNames(QStringLiteral("ID"));
    items.Open();
    parts[0] = since(start);
    // The field is looked up once after Open and reused for every edit; it reads and writes
    // whichever record the cursor is on.
    TRecordField& used = items.FieldByName(QStringLiteral("UsedQuantity"));
    for (int n = 0; n < kEdits; ++n) {
        // The order matters: Locate moves the cursor, Edit opens that record for change, the field
        // takes the value, and Post completes the edit before the next move.
        items.Locate(QStringLiteral("ID"), editedID(n));
        items.Edit();
        used.SetAsFloat(usedQuantity(n, round));
        items.Post();
    }
    parts[1] = since(start);
    // Counted before the apply, while the edits are still pending.
    const int changes = items.ChangeCount();
    items.ApplyUpdates();
    parts[2] = since(start);
    if (parts[0] + parts[1] + parts[2] < g_parts[0] + g_parts[1] + g_parts[2])
        std::copy(parts, parts + 3, g_parts);
    return changes;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Declared before the database, so the database is destroyed first and the folder is removed
    // after it.
    QTemporaryDir dir;
    SqlDatabase db = SqlDatabase::open(dir.filePath(QStringLiteral("Main.dat")));
    generate(db);

    // Each round writes other values, so every edit is a real change.
    double ours = 1e9;
    double base = 1e9;
    size_t rawRows = 0;
    int changes = 0;
    int round = 0;
    for (int i = 0; i < 5; ++i) {
        // Both sides update the same table and share the counter: the baseline takes the odd
        // rounds and the record set the even ones, so neither finds its own values already stored.
        base = std::min(base, bestSeconds([&] { rawRows = rawOpenApply(db, ++round); }, 1));
        ours = std::min(ours, bestSeconds([&] { changes = oursOpenApply(db, ++round); }, 1));
    }
    reportBench("recordset.open_apply", ours, base);
    noteBench("recordset.open_apply",
        QStringLiteral("goal ratio <= 1.5; rows %1, changes applied %2 of %3")
            .arg(rawRows)
            .arg(changes)
            .arg(kEdits)
            .toStdString());
    noteBench("recordset.open_apply",
        QStringLiteral("open %1 s, edits %2 s, apply %3 s; baseline select %4 s, updates %5 s")
            .arg(g_parts[0])
            .arg(g_parts[1])
            .arg(g_parts[2])
            .arg(g_baseParts[0])
            .arg(g_baseParts[1])
            .toStdString());
    return 0;
}
