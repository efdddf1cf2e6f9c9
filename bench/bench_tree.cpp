// Building the ID tree over 100,000 shuffled records of a ledger-shaped tree,
// against building a parent -> children hash map of the same rows read the
// same way. Goal: ratio at most 2.
#include "bench/BenchReport.h"
#include "dataset/IndProvider.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndField.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <malloc.h>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

struct Row {
    int id;
    int parentID;
    int nextSiblingID;
};

// Rows held in memory, loaded into the data set when it opens.
class MemoryProvider final : public IndProvider
{
public:
    explicit MemoryProvider(const std::vector<Row>& rows)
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
        for (const Row& row : m_rows) {
            TndDataRecord* record = m_dataSet->AddRecord(false);
            record->LoadFieldValue(0, row.id);
            record->LoadFieldValue(1, row.parentID);
            record->LoadFieldValue(2, row.nextSiblingID);
            record->MarkStored();
        }
        return true;
    }

private:
    const std::vector<Row>& m_rows;
    TndDataSet* m_dataSet = nullptr;
};

// Chapters, items and bills: each node's parent is a recent node, as in a
// ledger, with IDs counted up from 100; the rows come shuffled.
std::vector<Row> ledgerRows(int count)
{
    std::mt19937 random(20240611);
    std::vector<std::vector<int>> children(static_cast<size_t>(count) + 1);
    std::vector<int> parentOf(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        int parent = -1;
        if (i >= 10 && random() % 50 != 0)
            parent = std::max(0, i - 1 - static_cast<int>(random() % 40));
        parentOf[static_cast<size_t>(i)] = parent;
        children[static_cast<size_t>(parent + 1)].push_back(i);
    }
    std::vector<Row> rows;
    rows.reserve(static_cast<size_t>(count));
    for (const std::vector<int>& list : children) {
        for (size_t k = 0; k < list.size(); ++k) {
            const int i = list[k];
            const int parent = parentOf[static_cast<size_t>(i)];
            rows.push_back({ 100 + i, parent < 0 ? -1 : 100 + parent, k + 1 < list.size() ? 100 + list[k + 1] : -1 });
        }
    }
    std::shuffle(rows.begin(), rows.end(), random);
    return rows;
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
    // Freed memory stays with the process, for our code and the baseline
    // alike, so that the runs measure the code in a warm program and not the
    // first touch of fresh pages (very slow on virtual machines).
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    constexpr int kCount = 100'000;
    const std::vector<Row> rows = ledgerRows(kCount);

    TndDataSet dataSet(QStringLiteral("nddBills"));
    for (const char* name : { "ID", "ParentID", "NextSiblingID" }) {
        TndField* field = dataSet.Fields().Add();
        field->SetFieldName(QString::fromLatin1(name));
        field->SetDataType(TndFieldType::Integer);
    }
    MemoryProvider provider(rows);
    dataSet.SetProvider(&provider);
    dataSet.Open();
    TndDataView view(QStringLiteral("ndvBills"));
    view.SetDataSet(&dataSet);
    view.Open();

    TndIDTree tree;
    tree.SetKeyFieldName(QStringLiteral("ID"));
    tree.SetParentFieldName(QStringLiteral("ParentID"));
    tree.SetNextSiblingFieldName(QStringLiteral("NextSiblingID"));
    tree.SetDataView(&view);

    const TndField* idField = dataSet.FindField(QStringLiteral("ID"));
    const TndField* parentField = dataSet.FindField(QStringLiteral("ParentID"));
    std::unordered_map<int, std::vector<int>> children;
    const auto buildTree = [&] { tree.SetActive(true); };
    const auto buildMap = [&] {
        for (int row = 0; row < view.RecordCount(); ++row) {
            const TndDataRecord* record = view.Records(row);
            const int id = record->Values(idField->Index())->AsInteger();
            const int parentID = record->Values(parentField->Index())->AsInteger();
            children[parentID].push_back(id);
        }
    };
    // Alternating runs, so that both see the same load of the machine.
    double ours = std::numeric_limits<double>::max();
    double base = std::numeric_limits<double>::max();
    for (int run = 0; run < 9; ++run) {
        ours = std::min(ours, timed([&] { tree.SetActive(false); }, buildTree));
        base = std::min(base, timed([&] { children = {}; }, buildMap));
    }

    reportBench("tree.build", ours, base);
    noteBench("tree.build",
        std::to_string(tree.GetCount()) + " nodes, " + std::to_string(children.size())
            + " parents; goal: ratio at most 2");
    return tree.GetCount() == kCount ? 0 : 1;
}
