// The report engine's data side: a data set read into report fields against a
// plain copy loop; a compiled formula over 100,000 rows against the same loop
// in C++; the cross table of 10,000 rows against std::sort of its keys.
#include "bench/BenchReport.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndField.h"
#include "dataset/TndMemoryProvider.h"
#include "dataset/TndValue.h"
#include "printcom/data/PrintComData.h"
#include "printcom/data/TCrossTab.h"
#include "printcom/formula/TPrintComFormula.h"
#include "printcom/template/TPrintCom.h"

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace
{
// The records sit behind unique_ptr, so their addresses hold while the vector grows and callers
// can keep raw pointers to them. IDs start at 1, one above the index.
std::vector<std::unique_ptr<TFieldRec>> makeFields(int count, int dataType)
{
    std::vector<std::unique_ptr<TFieldRec>> fields;
    for (int i = 0; i < count; ++i) {
        fields.push_back(std::make_unique<TFieldRec>());
        fields.back()->ID = i + 1;
        fields.back()->DataType = dataType;
    }
    return fields;
}

void benchFetch()
{
    constexpr int kRows = 10000;
    constexpr int kColumns = 8;
    // Declared before the data set that points to it, so it is destroyed after it.
    TndMemoryProvider provider;
    TndDataSet dataSet(QStringLiteral("nddBench"));
    dataSet.SetProvider(&provider);
    for (int c = 0; c < kColumns; ++c) {
        TndField* field = dataSet.Fields().Add();
        field->SetFieldName(QStringLiteral("F%1").arg(c));
        field->SetDataType(TndFieldType::Float);
    }
    // Builds the rows anew: record 3 gets 3.5 in column F2. Each AddRecord(true) is matched by an
    // EndUpdate once its values are set.
    auto fill = [&] {
        dataSet.Open();
        for (int r = 0; r < kRows; ++r) {
            TndDataRecord* record = dataSet.AddRecord(true);
            for (int c = 0; c < kColumns; ++c)
                record->Values(c)->SetAsFloat(r * 0.5 + c);
            record->EndUpdate();
        }
    };
    auto fields = makeFields(kColumns, ValueType::Double);
    // Holds borrowed pointers only; fields owns the records and has to outlive the list.
    QList<TFieldRec*> list;
    for (auto& f : fields)
        list.push_back(f.get());
    TFetchContext context;
    std::vector<QVector<QVariant>> copy(kColumns); // one variant per cell, as the report holds values
    const BenchTimes times
        = bestAlternating({ [&] {
                               // The offset is a fresh variable in each run, so every fetch starts
                               // writing at 0.
                               int offset = 0;
                               PrintComData::ReadDataSetIntoFields(dataSet, list, context, 0, offset);
                           },
                              fill },
            { [&] {
                 // New vectors are allocated inside the timed part, so the copy pays for its
                 // storage in each run.
                 for (auto& column : copy)
                     column = QVector<QVariant>(kRows);
                 for (int r = 0; r < kRows; ++r) {
                     const TndDataRecord* record = dataSet.Records(r);
                     for (int c = 0; c < kColumns; ++c)
                         copy[size_t(c)][r] = record->Values(c)->AsVariant();
                 }
             },
                [&] {
                    // The fetch closes the data set while the copy leaves it open, so rows are
                    // added here only when a fetch has emptied it.
                    if (!dataSet.Active())
                        fill();
                } });
    reportBench("report.fetch", times.ours, times.base);
    noteBench("report.fetch", "goal: at most 2");
    // Where the time of one fetch goes: reading the values into the report's
    // fields, and closing the data set (freeing its records), which the
    // fetch does and the plain copy does not.
    fill();
    noteBench("report.fetch", "steps: " + timeSteps([&] {
        int offset = 0;
        PrintComData::ReadDataSetIntoFields(dataSet, list, context, 0, offset);
    }));
}

// Gives the formula its operands by number. The other lookups return null, so an expression used
// with this owner can refer to fields only as f(n).
class Owner : public IFormulaOwner
{
public:
    std::vector<std::unique_ptr<TFieldRec>> fields;
    TFieldRec* FindFieldByID(int id) const override
    {
        // With four fields, ID 3 returns the record at index 2, while 0 and 5 return null instead
        // of reading outside the vector.
        return id >= 1 && id <= int(fields.size()) ? fields[size_t(id - 1)].get() : nullptr;
    }
    TFieldRec* FindFieldByName(const QString&) const override { return nullptr; }
    TParamRec* FindParamByID(int) const override { return nullptr; }
    TParamRec* FindParamByName(const QString&) const override { return nullptr; }
};

void benchFormula()
{
    constexpr int kRows = 100000;
    Owner owner;
    owner.fields = makeFields(4, ValueType::Double);
    // Field 3 is left out because it is the target that the formula writes.
    for (int id : { 1, 2, 4 }) {
        TFieldRec& f = *owner.fields[size_t(id - 1)];
        // The count is set first, since the loop below assigns by index.
        SetValueCount(f, kRows);
        for (int r = 0; r < kRows; ++r)
            f.Values[r] = double(r % 97) + id;
    }
    TPrintComFormula formula(&owner);
    // Row 10 holds 11, 12 and 14 in fields 1, 2 and 4, so field 3 becomes 11 * 12 + 14 / 2 = 139.
    // Changing this expression means changing the baseline's arithmetic too.
    formula.SetExpression(QStringLiteral("f(3):=f(1)*f(2)+f(4)/2"));
    std::vector<double> a(kRows), b(kRows), d(kRows), out(kRows);
    for (int r = 0; r < kRows; ++r) {
        a[size_t(r)] = owner.fields[0]->Values[r].toDouble();
        b[size_t(r)] = owner.fields[1]->Values[r].toDouble();
        d[size_t(r)] = owner.fields[3]->Values[r].toDouble();
    }
    // Writes to a volatile must be carried out, which keeps the baseline's result in use and its
    // loop from being optimised away.
    volatile double sink = 0;
    const BenchTimes times = bestAlternating({ [&] { formula.Calculate(); } }, { [&] {
        // the same arithmetic over the same variants, written in C++
        TFieldRec& target = *owner.fields[2];
        SetValueCount(target, kRows);
        for (int r = 0; r < kRows; ++r) {
            const double x = owner.fields[0]->Values[r].toDouble();
            const double y = owner.fields[1]->Values[r].toDouble();
            const double z = owner.fields[3]->Values[r].toDouble();
            // The test for zero costs a comparison per row but does not alter the result: field 4
            // is at least 4 in this data, and a zero would give 0 either way.
            target.Values[r] = x * y + (z == 0 ? 0.0 : z / 2);
        }
        // The last row has 90, 91 and 93 as operands, so 8236.5 is added in each run.
        sink = sink + target.Values[kRows - 1].toDouble();
    } });
    reportBench("report.formula", times.ours, times.base);
    noteBench("report.formula", "goal: at most 5");
}

void benchCrossTab()
{
    constexpr int kRows = 10000;
    // A fixed seed gives the same sequence in every run, so timings compare the same keys.
    std::mt19937 random(7);
    auto rowField = makeFields(1, ValueType::Int);
    auto colField = makeFields(1, ValueType::Int);
    SetValueCount(*rowField[0], kRows);
    SetValueCount(*colField[0], kRows);
    std::vector<std::pair<int, int>> keys(kRows);
    for (int r = 0; r < kRows; ++r) {
        // The remainder is taken on the unsigned number before the cast, so keys lie in 0 to 99.
        // The pair is kept beside the fields to give both sides identical input.
        keys[size_t(r)] = { int(random() % 100), int(random() % 100) };
        rowField[0]->Values[r] = keys[size_t(r)].first;
        colField[0]->Values[r] = keys[size_t(r)].second;
    }
    TCrossContentRec rowHead, colHead;
    rowHead.Content.Field = rowField[0].get();
    colHead.Content.Field = colField[0].get();
    TCrossTab::Objects objects;
    // Only pointers are stored, from the objects to the heads and from the heads to the fields, so
    // all of them must live until the last Build.
    objects.RowHeads = { &rowHead };
    objects.ColumnHeads = { &colHead };
    TCrossTabSettings settings;
    TCrossTab table;
    const BenchTimes times = bestAlternating({ [&] { table.Build(objects, settings, {}); } }, { [&] {
        // The copy is made inside the timed part because sorting in place would hand later runs
        // keys already in order.
        std::vector<std::pair<int, int>> rows = keys;
        std::sort(rows.begin(), rows.end());
        std::vector<int> cols(kRows);
        for (int r = 0; r < kRows; ++r)
            cols[size_t(r)] = keys[size_t(r)].second;
        // The column keys are sorted apart from the pairs, since ordering by row first leaves the
        // second keys unordered overall.
        std::sort(cols.begin(), cols.end());
    } });
    reportBench("report.crosstab", times.ours, times.base);
    noteBench("report.crosstab", "goal: at most 4");
}
} // namespace

int main()
{
    benchFetch();
    benchFormula();
    benchCrossTab();
    return 0;
}
