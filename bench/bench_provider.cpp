// Loading and saving a ledger-sized table through the provider, against plain
// SQLite loops doing the same reads and writes.
//   provider.load: a data set loads 100,000 rows of 90 columns; the baseline
//                  steps a SELECT and reads every column into a vector.
//   provider.save: a data set saves 10,000 changed rows; the baseline runs a
//                  prepared UPDATE per row in one transaction.
#include "bench/BenchReport.h"
#include "dataset/TndADOProvider.h"
#include "dataset/TndDataSet.h"
#include "platform/SqlDatabase.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <malloc.h>
#include <sqlite3.h>
#include <vector>

namespace
{

constexpr int kRows = 100000;
constexpr int kChangedRows = 10000;

struct Column {
    QString name;
    JetType type;
    int size = 0;
};

// A Bills-like layout: a key and tree links, codes and names, flags, and a
// long run of quantities and amounts.
std::vector<Column> billsColumns()
{
    std::vector<Column> columns;
    for (const char* name : { "ID", "ParentID", "NextSiblingID", "SerialNo", "LeafXmjParentID", "ChapterParentID",
             "NodeLevel", "B_CodeChapter", "CreatePhaseID", "LockedPhaseID" })
        columns.push_back({ QString::fromLatin1(name), JetType::Integer });
    for (const char* name : { "IsLeaf", "Locked", "HasMeasure", "IsCloud" })
        columns.push_back({ QString::fromLatin1(name), JetType::Bit });
    const std::pair<const char*, int> texts[] = {
        { "XiangCode", 10 },
        { "MuCode", 10 },
        { "JieCode", 10 },
        { "XiMuCode", 30 },
        { "IndexCode", 50 },
        { "Code", 50 },
        { "B_Code", 50 },
        { "Name", 200 },
        { "Units", 20 },
        { "OrgFormula", 200 },
        { "MisFormula", 200 },
        { "MemoStr", 255 },
    };
    for (const auto& [name, size] : texts)
        columns.push_back({ QString::fromLatin1(name), JetType::Text, size });
    columns.push_back({ QStringLiteral("ModifyTime"), JetType::DateTime });
    for (int i = static_cast<int>(columns.size()); i < 90; ++i)
        columns.push_back({ QStringLiteral("Amount%1").arg(i), JetType::Double });
    return columns;
}

QVariant sampleValue(const Column& column, int row, int index)
{
    switch (column.type) {
    case JetType::Integer:
        return index == 0 ? row + 1 : (row * 7 + index) % 5000;
    case JetType::Bit:
        return (row + index) % 3 == 0;
    case JetType::Text:
        if (column.name == QLatin1String("Name"))
            return QStringLiteral("路基土石方开挖第%1段 (K%2+300)").arg(row % 97).arg(row % 40);
        if ((row + index) % 4 == 0)
            return QString(QLatin1String(""));
        return QStringLiteral("%1-%2").arg(index).arg(row % 1000);
    case JetType::DateTime:
        return 46000.25 + row % 400;
    default:
        if ((row + index) % 3 == 0)
            return {};
        return (row % 1000) * 1.25 + index / 8.0;
    }
}

void generate(SqlDatabase& db, const std::vector<Column>& columns)
{
    QStringList defs;
    QStringList markers;
    for (const Column& column : columns) {
        defs.append(SqlDatabase::quoteIdentifier(column.name) + QChar(' ') + sqlDeclaredType(column.type, column.size));
        markers.append(QStringLiteral("?"));
    }
    db.exec(QStringLiteral("CREATE TABLE Bills (%1, PRIMARY KEY (ID))").arg(defs.join(QStringLiteral(", "))));
    SqlTransaction transaction(db);
    SqlStatement insert
        = db.prepare(QStringLiteral("INSERT INTO Bills VALUES (%1)").arg(markers.join(QStringLiteral(", "))));
    for (int row = 0; row < kRows; ++row) {
        for (int i = 0; i < static_cast<int>(columns.size()); ++i)
            insert.bind(i + 1, sampleValue(columns[i], row, i));
        insert.execute();
    }
    transaction.commit();
}

// Every column of every row into memory, as plainly as SQLite allows.
size_t rawLoad(SqlDatabase& db)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db.handle(), "SELECT * FROM Bills", -1, &stmt, nullptr);
    const int columns = sqlite3_column_count(stmt);
    std::vector<std::vector<QVariant>> rows;
    rows.reserve(kRows);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::vector<QVariant>& row = rows.emplace_back();
        row.reserve(columns);
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER:
                row.emplace_back(static_cast<qint64>(sqlite3_column_int64(stmt, i)));
                break;
            case SQLITE_FLOAT:
                row.emplace_back(sqlite3_column_double(stmt, i));
                break;
            case SQLITE_TEXT:
                row.emplace_back(QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)), sqlite3_column_bytes(stmt, i)));
                break;
            default:
                row.emplace_back();
            }
        }
    }
    sqlite3_finalize(stmt);
    return rows.size();
}

// The rows the save changes: every tenth one, three values each.
void rawSave(SqlDatabase& db, int round)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_exec(db.handle(), "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(
        db.handle(), "UPDATE Bills SET Amount30 = ?, Amount31 = ?, Name = ? WHERE ID = ?", -1, &stmt, nullptr);
    for (int n = 0; n < kChangedRows; ++n) {
        const int row = n * (kRows / kChangedRows);
        sqlite3_bind_double(stmt, 1, row + round * 0.5);
        sqlite3_bind_double(stmt, 2, row * 2.0 + round);
        const QByteArray name = QStringLiteral("改后名称%1-%2").arg(row).arg(round).toUtf8();
        sqlite3_bind_text(stmt, 3, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(stmt, 4, row + 1);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(db.handle(), "COMMIT", nullptr, nullptr, nullptr);
}

void editDataSet(TndDataSet& dataSet, int round)
{
    TndField* amount30 = dataSet.FindField(QStringLiteral("Amount30"));
    TndField* amount31 = dataSet.FindField(QStringLiteral("Amount31"));
    TndField* name = dataSet.FindField(QStringLiteral("Name"));
    for (int n = 0; n < kChangedRows; ++n) {
        const int row = n * (kRows / kChangedRows);
        TndDataRecord* record = dataSet.Records(row);
        record->Values(amount30->Index())->SetAsFloat(row + round * 0.5);
        record->Values(amount31->Index())->SetAsFloat(row * 2.0 + round);
        record->Values(name->Index())->SetAsString(QStringLiteral("改后名称%1-%2").arg(row).arg(round));
    }
}

double seconds(const std::function<void()>& fn)
{
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    // Freed memory stays with the process, for our code and the baseline
    // alike, so that the repeats measure the code in a warm program and not
    // the first touch of fresh pages (very slow on virtual machines).
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    SqlDatabase db = SqlDatabase::open(dir.filePath(QStringLiteral("Main.dat")));
    generate(db, billsColumns());

    size_t rawRows = 0;
    int loadedRows = 0;
    // Five rounds each, alternately: the first touch of this much memory
    // varies a lot from run to run on a busy machine.
    const BenchTimes load = bestAlternating({ [&] {
        TndDataSet dataSet(QStringLiteral("nddBills"));
        TndADOProvider provider;
        provider.SetConnection(&db);
        provider.SetTableName(QStringLiteral("Bills"));
        dataSet.SetProvider(&provider);
        dataSet.Open();
        loadedRows = dataSet.RecordCount();
    } },
        { [&] { rawRows = rawLoad(db); } }, 5);
    const double oursLoad = load.ours;
    const double baseLoad = load.base;
    reportBench("provider.load", oursLoad, baseLoad);
    noteBench("provider.load",
        QStringLiteral("goal ratio <= 1.2; rows %1 / %2, 90 columns").arg(loadedRows).arg(rawRows).toStdString());

    TndDataSet dataSet(QStringLiteral("nddBills"));
    TndADOProvider provider;
    provider.SetConnection(&db);
    provider.SetTableName(QStringLiteral("Bills"));
    dataSet.SetProvider(&provider);
    dataSet.Open();
    double oursSave = 1e9;
    double baseSave = 1e9;
    for (int round = 1; round <= 3; ++round) {
        baseSave = std::min(baseSave, seconds([&] { rawSave(db, round * 2); }));
        editDataSet(dataSet, round * 2 + 1);
        oursSave = std::min(oursSave, seconds([&] { dataSet.Save(); }));
    }
    reportBench("provider.save", oursSave, baseSave);
    noteBench("provider.save",
        QStringLiteral("goal ratio <= 1.5; %1 changed rows, 3 values each").arg(kChangedRows).toStdString());
    return 0;
}
