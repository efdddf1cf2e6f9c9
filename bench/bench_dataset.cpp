// The data set against plain baselines on the same 100,000 records of 10
// fields (codes, names, units, quantities, prices, amounts, ids, periods):
//   dataset.append      append and assign inside BeginUpdate / SQLite inserts
//                       into an in-memory table in one transaction
//   dataset.index_sort  indexes on Code and on PhaseID;Code / std::stable_sort
//                       of the same keys
//   dataset.findkey     100,000 FindKey calls / std::lower_bound
#include "bench/BenchReport.h"

#include "dataset/IndProvider.h"
#include "dataset/TndDataSet.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <limits>
#include <malloc.h>
#include <memory>
#include <random>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace
{

constexpr int kRecords = 100000;

struct Row {
    int id;
    int parentId;
    int phaseId;
    QString code;
    QString name;
    QString units;
    double quantity;
    double price;
    double amount;
    bool locked;
    std::string codeUtf8, nameUtf8, unitsUtf8;
};

// The records arrive in an order unrelated to their codes, as a table read
// from a file does; each row's texts are made in row order.
std::vector<Row> makeRows()
{
    const QStringList words = { QStringLiteral("挖方"), QStringLiteral("填方"), QStringLiteral("混凝土"),
        QStringLiteral("钢筋"), QStringLiteral("沥青"), QStringLiteral("路基"), QStringLiteral("桥梁"),
        QStringLiteral("涵洞"), QStringLiteral("隧道") };
    const QStringList units
        = { QStringLiteral("m3"), QStringLiteral("kg"), QStringLiteral("m2"), QStringLiteral("项") };
    std::mt19937 random(20261213);
    std::vector<int> order(kRecords);
    for (int i = 0; i < kRecords; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    std::vector<Row> rows(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        Row& r = rows[i];
        const int n = order[i];
        r.id = n + 1;
        r.parentId = n / 10;
        r.phaseId = static_cast<int>(random() % 12);
        r.code = QStringLiteral("%1-%2-%3").arg(100 + n / 1000).arg(n / 10 % 100).arg(n % 10);
        r.name = words[random() % words.size()] + words[random() % words.size()] + QString::number(n % 97);
        r.units = units[random() % units.size()];
        r.quantity = static_cast<double>(random() % 1000000) / 1000;
        r.price = static_cast<double>(random() % 100000) / 100;
        r.amount = r.quantity * r.price;
        r.locked = random() % 2;
        r.codeUtf8 = r.code.toStdString();
        r.nameUtf8 = r.name.toStdString();
        r.unitsUtf8 = r.units.toStdString();
    }
    return rows;
}

class NoStorage : public IndProvider
{
public:
    void ClearDataSet() override { }
    void SetDataSet(TndDataSet*) override { }
    void GetFieldNames(QStringList&) override { }
    void SetFilter(const QString&) override { }
    void FetchFieldDef(const QString&) override { }
    TndSaveResult Save() override { return TndSaveResult::NothingStored; }
    bool Load() override { return true; }
};

std::unique_ptr<TndDataSet> makeDataSet(NoStorage& provider)
{
    auto dataSet = std::make_unique<TndDataSet>(QStringLiteral("nddBench"));
    const std::pair<const char*, TndFieldType> fields[] = {
        { "ID", TndFieldType::Integer },
        { "ParentID", TndFieldType::Integer },
        { "PhaseID", TndFieldType::Integer },
        { "Code", TndFieldType::String },
        { "Name", TndFieldType::String },
        { "Units", TndFieldType::String },
        { "Quantity", TndFieldType::Float },
        { "Price", TndFieldType::Currency },
        { "TotalPrice", TndFieldType::Currency },
        { "Locked", TndFieldType::Boolean },
    };
    for (const auto& [name, type] : fields) {
        TndField* field = dataSet->Fields().Add();
        field->SetFieldName(QString::fromLatin1(name));
        field->SetDataType(type);
    }
    dataSet->SetProvider(&provider);
    dataSet->Open();
    return dataSet;
}

void appendRows(TndDataSet& dataSet, const std::vector<Row>& rows)
{
    TndDataSet::UpdateGuard update(dataSet);
    for (const Row& r : rows) {
        TndDataRecord* record = dataSet.AddRecord(false);
        record->Values(0)->SetAsInteger(r.id);
        record->Values(1)->SetAsInteger(r.parentId);
        record->Values(2)->SetAsInteger(r.phaseId);
        record->Values(3)->SetAsString(r.code);
        record->Values(4)->SetAsString(r.name);
        record->Values(5)->SetAsString(r.units);
        record->Values(6)->SetAsFloat(r.quantity);
        record->Values(7)->SetAsFloat(r.price);
        record->Values(8)->SetAsFloat(r.amount);
        record->Values(9)->SetAsBoolean(r.locked);
    }
}

void check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// Inserts the rows into a fresh in-memory table by a prepared INSERT in one
// transaction; the table is made before and the database closed after.
BenchSide sqliteAppend(const std::vector<Row>& rows, sqlite3*& db)
{
    return {
        [&rows, &db] {
            sqlite3_stmt* insert = nullptr;
            check(sqlite3_prepare_v2(db, "INSERT INTO Bills VALUES (?,?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr), db);
            check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
            for (const Row& r : rows) {
                sqlite3_bind_int(insert, 1, r.id);
                sqlite3_bind_int(insert, 2, r.parentId);
                sqlite3_bind_int(insert, 3, r.phaseId);
                sqlite3_bind_text(insert, 4, r.codeUtf8.data(), static_cast<int>(r.codeUtf8.size()), SQLITE_STATIC);
                sqlite3_bind_text(insert, 5, r.nameUtf8.data(), static_cast<int>(r.nameUtf8.size()), SQLITE_STATIC);
                sqlite3_bind_text(insert, 6, r.unitsUtf8.data(), static_cast<int>(r.unitsUtf8.size()), SQLITE_STATIC);
                sqlite3_bind_double(insert, 7, r.quantity);
                sqlite3_bind_double(insert, 8, r.price);
                sqlite3_bind_double(insert, 9, r.amount);
                sqlite3_bind_int(insert, 10, r.locked ? 1 : 0);
                check(sqlite3_step(insert), db);
                sqlite3_reset(insert);
            }
            check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
            sqlite3_finalize(insert);
        },
        [&db] {
            check(sqlite3_open(":memory:", &db), db);
            check(sqlite3_exec(db,
                      "CREATE TABLE Bills (ID INT, ParentID INT, PhaseID INT, Code TEXT, Name TEXT, "
                      "Units TEXT, Quantity DOUBLE, Price MONEY, TotalPrice MONEY, Locked BIT)",
                      nullptr, nullptr, nullptr),
                db);
        },
        [&db] { sqlite3_close(db); }
    };
}

} // namespace

// An argument limits the run to the figures whose name contains it.
int main(int argc, char** argv)
{
    // Freed memory stays with the process, for our code and the baseline
    // alike, so that the repeats measure the code in a warm program and not
    // the first touch of fresh pages (very slow on virtual machines). The
    // first, cold run of the append is printed as a remark.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    const std::string only = argc > 1 ? argv[1] : "";
    const auto runs = [&](const char* name) { return std::string(name).find(only) != std::string::npos; };
    const std::vector<Row> rows = makeRows();
    NoStorage provider;

    // dataset.append
    if (runs("dataset.append")) {
        std::unique_ptr<TndDataSet> dataSet;
        sqlite3* db = nullptr;
        const BenchTimes times = bestAlternating(
            { [&] { appendRows(*dataSet, rows); }, [&] { dataSet = makeDataSet(provider); }, [&] { dataSet.reset(); } },
            sqliteAppend(rows, db), 7);
        reportBench("dataset.append", times.ours, times.base);
        noteBench("dataset.append",
            "goal: ratio at most 0.3; cold first run ours " + std::to_string(times.oursFirst) + " s, base "
                + std::to_string(times.baseFirst) + " s");
    }

    std::unique_ptr<TndDataSet> dataSet = makeDataSet(provider);
    appendRows(*dataSet, rows);

    // dataset.index_sort
    if (runs("dataset.index_sort")) {
        TndIndex* byCode = dataSet->AddIndex(QStringLiteral("idxCode"), QStringLiteral("Code"));
        TndIndex* byPhaseCode = dataSet->AddIndex(QStringLiteral("idxPhaseCode"), QStringLiteral("PhaseID;Code"));
        std::vector<QString> codes;
        std::vector<std::pair<int, QString>> pairs;
        const BenchTimes times = bestAlternating({ [&] {
            byCode->Sort();
            byPhaseCode->Sort();
        } },
            { [&] {
                 std::stable_sort(codes.begin(), codes.end());
                 std::stable_sort(pairs.begin(), pairs.end());
             },
                [&] {
                    codes.clear();
                    pairs.clear();
                    for (const Row& r : rows) {
                        codes.push_back(r.code);
                        pairs.emplace_back(r.phaseId, r.code);
                    }
                } },
            7);
        const double ours = times.ours;
        const double base = times.base;
        int differ = 0;
        for (int i = 0; i < kRecords; ++i)
            differ += byCode->Records(i)->Values(3)->AsString() != codes[i];
        reportBench("dataset.index_sort", ours, base);
        noteBench("dataset.index_sort",
            "goal: ratio at most 1.2; positions differing from the baseline: " + std::to_string(differ));
    }

    // dataset.findkey
    if (runs("dataset.findkey")) {
        if (!dataSet->FindIndex(QStringLiteral("idxCode")))
            dataSet->AddIndex(QStringLiteral("idxCode"), QStringLiteral("Code"));
        std::vector<QVariant> keys;
        std::vector<QString> wanted;
        std::mt19937 random(7);
        for (int i = 0; i < kRecords; ++i) {
            wanted.push_back(rows[random() % rows.size()].code);
            keys.emplace_back(wanted.back());
        }
        std::vector<QString> sorted;
        for (const Row& r : rows)
            sorted.push_back(r.code);
        std::sort(sorted.begin(), sorted.end());
        int found = 0;
        int baseFound = 0;
        const BenchTimes times
            = bestAlternating({ [&] {
                                   for (const QVariant& key : keys)
                                       found += dataSet->FindKey(QStringLiteral("idxCode"), key) != nullptr;
                               },
                                  [&] { found = 0; } },
                { [&] {
                     for (const QString& key : wanted) {
                         const auto it = std::lower_bound(sorted.begin(), sorted.end(), key);
                         baseFound += it != sorted.end() && *it == key;
                     }
                 },
                    [&] { baseFound = 0; } },
                7);
        const double ours = times.ours;
        const double base = times.base;
        reportBench("dataset.findkey", ours, base);
        noteBench("dataset.findkey",
            "goal: ratio at most 1.5; found " + std::to_string(found) + " of " + std::to_string(kRecords)
                + ", baseline " + std::to_string(baseFound));
    }
    return 0;
}
