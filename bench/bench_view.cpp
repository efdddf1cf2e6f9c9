// Filters and sorted views over 100,000 records of 10 fields.
//   dataset.filter     a filter expression evaluated over every record, against
//                      the same condition counted by SQLite over an in-memory
//                      table of the same rows.
//   dataset.view_edit  10,000 key edits (texts made beforehand), each
//                      re-placed in a sorted view, against rebuilding that
//                      view once (every index sorted afresh and the view
//                      filled again). Runs alternate with the baseline.
#include "bench/BenchReport.h"

#include "dataset/IndProvider.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndField.h"
#include "dataset/TndIndex.h"
#include "dataset/TndValue.h"

#include <QCoreApplication>
#include <random>
#include <sqlite3.h>
#include <vector>

namespace
{

constexpr int kRecords = 100000;
constexpr int kEdits = 10000;

struct Row {
    int id;
    QString code;
    QString name; // empty: null
    QString unit;
    double qty;
    double price;
    double amount;
    int phase;
    int bills;
    double day;
};

std::vector<Row> makeRows()
{
    std::mt19937 random(20240305);
    std::uniform_int_distribution<int> code(0, 999999);
    std::uniform_real_distribution<double> price(0.0, 100.0);
    std::uniform_real_distribution<double> qty(0.0, 1000.0);
    const QString units[] = { QStringLiteral("m"), QStringLiteral("m3"), QStringLiteral("t"), QStringLiteral("个") };
    std::vector<Row> rows;
    rows.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        Row r;
        r.id = i + 1;
        r.code = QString::number(code(random));
        r.name = i % 50 == 0 ? QString() : QStringLiteral("项目%1").arg(i);
        r.unit = units[i % 4];
        r.qty = qty(random);
        r.price = price(random);
        r.amount = r.qty * r.price;
        r.phase = i % 12 + 1;
        r.bills = i / 10;
        r.day = 45000 + i % 365;
        rows.push_back(r);
    }
    return rows;
}

// Hands the rows to a data set when it opens.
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
    TndSaveResult Save() override { return TndSaveResult::NothingStored; }
    bool Load() override
    {
        const struct {
            const char* name;
            TndFieldType type;
        } fields[] = {
            { "ID", TndFieldType::Integer },
            { "Code", TndFieldType::String },
            { "Name", TndFieldType::String },
            { "Unit", TndFieldType::String },
            { "Qty", TndFieldType::Float },
            { "Price", TndFieldType::Float },
            { "Amount", TndFieldType::Float },
            { "PhaseID", TndFieldType::Integer },
            { "BillsID", TndFieldType::Integer },
            { "Day", TndFieldType::DateTime },
        };
        for (const auto& f : fields) {
            TndField* field = m_dataSet->Fields().Add();
            field->SetFieldName(QString::fromLatin1(f.name));
            field->SetDataType(f.type);
        }
        for (const Row& r : m_rows) {
            TndDataRecord* record = m_dataSet->AddRecord(false);
            record->LoadFieldValue(0, r.id);
            record->LoadFieldValue(1, r.code);
            record->LoadFieldValue(2, r.name.isNull() ? QVariant() : QVariant(r.name));
            record->LoadFieldValue(3, r.unit);
            record->LoadFieldValue(4, r.qty);
            record->LoadFieldValue(5, r.price);
            record->LoadFieldValue(6, r.amount);
            record->LoadFieldValue(7, r.phase);
            record->LoadFieldValue(8, r.bills);
            record->LoadFieldValue(9, r.day);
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
        "CREATE TABLE Items (ID INTEGER, Code TEXT, Name TEXT, Unit TEXT, Qty REAL, Price REAL, Amount REAL,"
        " PhaseID INTEGER, BillsID INTEGER, Day REAL)");
    exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Items VALUES (?,?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr);
    for (const Row& r : rows) {
        const QByteArray code = r.code.toUtf8();
        const QByteArray name = r.name.toUtf8();
        const QByteArray unit = r.unit.toUtf8();
        sqlite3_bind_int(insert, 1, r.id);
        sqlite3_bind_text(insert, 2, code.constData(), -1, SQLITE_TRANSIENT);
        if (r.name.isNull())
            sqlite3_bind_null(insert, 3);
        else
            sqlite3_bind_text(insert, 3, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, unit.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 5, r.qty);
        sqlite3_bind_double(insert, 6, r.price);
        sqlite3_bind_double(insert, 7, r.amount);
        sqlite3_bind_int(insert, 8, r.phase);
        sqlite3_bind_int(insert, 9, r.bills);
        sqlite3_bind_double(insert, 10, r.day);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    exec(db, "COMMIT");
    return db;
}

void benchFilter(TndDataSet& items, sqlite3* db)
{
    // "or" binds tighter than "and" in the filter language.
    const QString filter = QStringLiteral("Code like '1*' and Price > 10 or Name = null");
    const char* sql = "SELECT count(*) FROM Items WHERE Code LIKE '1%' AND (Price > 10 OR Name IS NULL)";

    // A view in record order, filtered afresh each time: the text is read and
    // every record evaluated.
    TndDataView view(QStringLiteral("ndvItems"));
    view.SetDataSet(&items);
    view.SetFilter(filter);
    view.Open();
    int base = 0;
    const BenchTimes times = bestAlternating({ [&] { view.SetFiltered(true); } }, { [&] {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        sqlite3_step(statement);
        base = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    } },
        15);
    const double oursSeconds = times.ours;
    const double baseSeconds = times.base;
    const int ours = view.RecordCount();

    if (ours != base)
        noteBench("dataset.filter", "counts differ: ours " + std::to_string(ours) + ", SQLite " + std::to_string(base));
    noteBench(
        "dataset.filter", std::to_string(ours) + " of " + std::to_string(kRecords) + " records kept; goal ratio <= 1");
    reportBench("dataset.filter", oursSeconds, baseSeconds);
}

// The edits of one run, made beforehand: a record and its new text.
struct Edit {
    int record;
    QString text;
};

std::vector<Edit> makeEdits(std::mt19937& random)
{
    std::uniform_int_distribution<int> pick(0, kRecords - 1);
    std::uniform_int_distribution<int> code(0, 999999);
    std::vector<Edit> edits;
    edits.reserve(kEdits);
    for (int i = 0; i < kEdits; ++i) {
        const int record = pick(random);
        edits.push_back({ record, QString::number(code(random)) });
    }
    return edits;
}

void applyEdits(TndDataSet& items, const std::vector<Edit>& edits, int field)
{
    for (const Edit& edit : edits)
        items.Records(edit.record)->Values(field)->SetAsString(edit.text);
}

void benchViewEdit(TndDataSet& items)
{
    items.AddIndex(QStringLiteral("idxCode"), QStringLiteral("Code"));
    TndDataView view(QStringLiteral("ndvItems"));
    view.SetDataSet(&items);
    view.SetIndexName(QStringLiteral("idxCode"));
    view.Open();

    // Each run edits other records, each new to its first change since the
    // load (so its stored value is kept), as an editing session does.
    constexpr int kRuns = 5;
    std::mt19937 random(7);
    std::vector<std::vector<Edit>> runs;
    for (int i = 0; i < 4 * kRuns; ++i)
        runs.push_back(makeEdits(random));
    size_t next = 0;
    const std::vector<Edit>* edits = nullptr;
    const auto nextEdits = [&] { edits = &runs[next++]; };
    // What a bulk change ends with: every index sorted afresh and the view
    // filled again from it.
    const BenchTimes times
        = bestAlternating({ [&] { applyEdits(items, *edits, 1); }, nextEdits }, { [&] { items.EndUpdate(); } }, kRuns);

    // The same edits with the view closed: what the values and the indexes
    // cost by themselves, so the view's own share shows.
    view.Close();
    double withoutView = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        nextEdits();
        withoutView = std::min(withoutView, bestSeconds([&] { applyEdits(items, *edits, 1); }, 1));
    }
    view.Open();
    noteBench("dataset.view_edit", "the same edits without the view: " + std::to_string(withoutView) + " s");
    // The same number of edits of a field that no index holds: what the
    // change protocol costs on records spread over memory, the floor under
    // any re-placement.
    double nonKey = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        nextEdits();
        nonKey = std::min(nonKey, bestSeconds([&] { applyEdits(items, *edits, 2); }, 1));
    }
    noteBench(
        "dataset.view_edit", "the same number of edits of a field no index holds: " + std::to_string(nonKey) + " s");
    // Reaching each edited record's value and the first letter of its text,
    // as the edits do, in records no earlier run chose in that order: what
    // touching records spread over memory costs before anything is changed.
    // Each reach waits for the one before (the shift keeps the record as it
    // is), as an edit waits for the edit before it.
    qsizetype reached = 0;
    double reach = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        nextEdits();
        reach = std::min(reach,
            bestSeconds(
                [&] {
                    for (const Edit& edit : *edits) {
                        const int record = edit.record + static_cast<int>(reached >> 62);
                        const QString& text = items.Records(record)->Values(1)->RawText();
                        reached += text.size() + (text.isEmpty() ? 0 : text.front().unicode());
                    }
                },
                1));
    }
    noteBench("dataset.view_edit",
        "reaching the edited values alone: " + std::to_string(reach) + " s (" + std::to_string(reached % 2) + ")");

    // The view must show exactly the index's order after all those edits.
    const TndIndex* index = view.Index();
    bool ordered = view.RecordCount() == kRecords && index->RecordCount() == kRecords;
    for (int row = 0; ordered && row < view.RecordCount(); ++row)
        ordered = view.Records(row) == index->Records(row);
    if (!ordered)
        noteBench("dataset.view_edit", "the view is out of order");
    noteBench("dataset.view_edit", std::to_string(kEdits) + " key edits; goal ratio <= 0.2");
    reportBench("dataset.view_edit", times.ours, times.base);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::vector<Row> rows = makeRows();
    RowsProvider provider(rows);
    TndDataSet items(QStringLiteral("nddItems"));
    items.SetProvider(&provider);
    items.Open();
    sqlite3* db = makeTable(rows);

    benchFilter(items, db);
    benchViewEdit(items);
    sqlite3_close(db);
    return 0;
}
