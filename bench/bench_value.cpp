// dataset.value_set: the change protocol by itself. 1,000,000 float values
// (ten passes over 100,000 stored records, every value a change) are set
// through AsFloat with one after-change handler on the data set, which holds
// an index on a field that is not set. The baseline writes the same values in
// the same order to an in-memory SQLite table of the same rows, by a prepared
// UPDATE of the row with that ID, in one transaction. Every run starts from
// saved records, so each first pass keeps the stored values again.
#include "bench/BenchReport.h"

#include "dataset/IndProvider.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndField.h"
#include "dataset/TndValue.h"

#include <QString>
#include <chrono>
#include <cstdio>
#include <limits>
#include <random>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace
{

constexpr int kRecords = 100000;
constexpr int kPasses = 10;

struct Row {
    int id;
    int phaseId;
    QString code;
    QString name;
    double quantity;
    double price;
    double amount;
};

std::vector<Row> makeRows()
{
    std::mt19937 random(20261213);
    std::vector<Row> rows(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        Row& r = rows[i];
        r.id = i + 1;
        r.phaseId = static_cast<int>(random() % 12) + 1;
        r.code = QStringLiteral("%1-%2-%3").arg(100 + i / 1000).arg(i / 10 % 100).arg(i % 10);
        r.name = QStringLiteral("项目%1").arg(i % 997);
        r.quantity = static_cast<double>(random() % 1000000) / 1000;
        r.price = static_cast<double>(random() % 100000) / 100;
        r.amount = r.quantity * r.price;
    }
    return rows;
}

// The new quantity of a row in a pass: each pass differs from the one before.
double quantityOf(const Row& row, int pass)
{
    return row.quantity + pass + 1;
}

// Hands the rows to the data set when it opens; a save marks every change
// written, as a database provider does after its commit.
class RowsProvider final : public IndProvider
{
public:
    explicit RowsProvider(const std::vector<Row>& rows)
        : m_rows(rows)
    {
    }

    void ClearDataSet() override { m_dataSet = nullptr; }
    void SetDataSet(TndDataSet* dataSet) override { m_dataSet = dataSet; }
    void GetFieldNames(QStringList&) override { }
    void SetFilter(const QString&) override { }
    void FetchFieldDef(const QString&) override { }
    TndSaveResult Save() override { return TndSaveResult::Written; }
    bool Load() override
    {
        for (const Row& r : m_rows) {
            TndDataRecord* record = m_dataSet->AddRecord(false);
            record->LoadFieldValue(0, r.id);
            record->LoadFieldValue(1, r.phaseId);
            record->LoadFieldValue(2, r.code);
            record->LoadFieldValue(3, r.name);
            record->LoadFieldValue(4, r.quantity);
            record->LoadFieldValue(5, r.price);
            record->LoadFieldValue(6, r.amount);
            record->MarkStored();
        }
        return true;
    }

private:
    const std::vector<Row>& m_rows;
    TndDataSet* m_dataSet = nullptr;
};

void exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", error);
        sqlite3_free(error);
        std::exit(1);
    }
}

sqlite3* makeTable(const std::vector<Row>& rows)
{
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    exec(db,
        "CREATE TABLE Bills (ID INTEGER PRIMARY KEY, PhaseID INTEGER, Code TEXT, Name TEXT, Quantity REAL,"
        " Price REAL, TotalPrice REAL)");
    exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Bills VALUES (?,?,?,?,?,?,?)", -1, &insert, nullptr);
    for (const Row& r : rows) {
        const QByteArray code = r.code.toUtf8();
        const QByteArray name = r.name.toUtf8();
        sqlite3_bind_int(insert, 1, r.id);
        sqlite3_bind_int(insert, 2, r.phaseId);
        sqlite3_bind_text(insert, 3, code.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 5, r.quantity);
        sqlite3_bind_double(insert, 6, r.price);
        sqlite3_bind_double(insert, 7, r.amount);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    exec(db, "COMMIT");
    return db;
}

// Seconds of one run of work after setup (setup is not timed).
template <class Setup, class Work> double timed(Setup setup, Work work)
{
    setup();
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return spent.count();
}

} // namespace

int main()
{
    const std::vector<Row> rows = makeRows();
    RowsProvider provider(rows);
    TndDataSet bills(QStringLiteral("nddBills"));
    for (const auto& [name, type] : { std::pair { "ID", TndFieldType::Integer },
             std::pair { "PhaseID", TndFieldType::Integer }, std::pair { "Code", TndFieldType::String },
             std::pair { "Name", TndFieldType::String }, std::pair { "Quantity", TndFieldType::Float },
             std::pair { "Price", TndFieldType::Float }, std::pair { "TotalPrice", TndFieldType::Float } }) {
        TndField* field = bills.Fields().Add();
        field->SetFieldName(QString::fromLatin1(name));
        field->SetDataType(type);
    }
    bills.AddIndex(QStringLiteral("idxID"), QStringLiteral("ID"));
    bills.SetProvider(&provider);
    bills.Open();
    const int quantity = bills.FindField(QStringLiteral("Quantity"))->Index();
    long long handled = 0;
    double handledSum = 0;
    bills.AfterValueChanged = [&](TndValue* value) {
        ++handled;
        handledSum += value->AsFloat();
    };

    sqlite3* db = makeTable(rows);
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "UPDATE Bills SET Quantity = ? WHERE ID = ?", -1, &update, nullptr);

    const auto setValues = [&] {
        for (int pass = 0; pass < kPasses; ++pass) {
            for (int i = 0; i < kRecords; ++i)
                bills.Records(i)->Values(quantity)->SetAsFloat(quantityOf(rows[i], pass));
        }
    };
    const auto updateRows = [&] {
        exec(db, "BEGIN");
        for (int pass = 0; pass < kPasses; ++pass) {
            for (int i = 0; i < kRecords; ++i) {
                sqlite3_bind_double(update, 1, quantityOf(rows[i], pass));
                sqlite3_bind_int(update, 2, rows[i].id);
                sqlite3_step(update);
                sqlite3_reset(update);
            }
        }
        exec(db, "COMMIT");
    };
    // Alternating runs, so that both see the same load of the machine.
    double ours = std::numeric_limits<double>::max();
    double base = std::numeric_limits<double>::max();
    int runs = 0;
    for (; runs < 5; ++runs) {
        ours = std::min(ours, timed([&] { bills.Save(); }, setValues));
        base = std::min(base, timed([] {}, updateRows));
    }
    sqlite3_finalize(update);

    // Every set was a change the handler saw; the data set and the table end
    // with the same values.
    const long long expected = static_cast<long long>(runs) * kPasses * kRecords;
    bool same = bills.ChangedRecords().size() == static_cast<size_t>(kRecords);
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(db, "SELECT ID, Quantity FROM Bills ORDER BY ID", -1, &read, nullptr);
    for (int i = 0; same && sqlite3_step(read) == SQLITE_ROW; ++i)
        same = bills.Records(i)->Values(quantity)->AsFloat() == sqlite3_column_double(read, 1);
    sqlite3_finalize(read);
    sqlite3_close(db);

    reportBench("dataset.value_set", ours, base);
    noteBench("dataset.value_set",
        std::to_string(kPasses * kRecords) + " values set, " + std::to_string(handled) + " handler calls (expected "
            + std::to_string(expected) + "); goal: ratio at most 0.3");
    if (handled != expected || !same || handledSum == 0) {
        noteBench("dataset.value_set", "FAILED: the handler missed changes or the values differ from the table");
        return 1;
    }
    return 0;
}
