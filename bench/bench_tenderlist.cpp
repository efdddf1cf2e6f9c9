// tenderlist.open: opening a tender list of 2,000 rows (folders and tenders
// six levels deep) and recomputing the folder totals from a deepest tender,
// against a raw SELECT of every column of the same table in the same run.
#include "bench/BenchReport.h"
#include "dataset/TndIDTree.h"
#include "platform/SqlDatabase.h"
#include "project/manager/TProjectManagerData.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>

namespace
{

constexpr int kRows = 2000;
constexpr int kDepth = 6;

struct ListBuilder {
    SqlStatement insert;
    int nextId = 1;
    int deepestParent = -1;

    // Adds the children of parent, each linked to the next, until `left`
    // rows are written: four folders at the top, three in each folder above
    // the last level, six tenders in each folder of the level before it.
    void addLevel(int parent, int level, int& left)
    {
        const int children = level == 1 ? 4 : level == kDepth ? 6 : 3;
        std::vector<int> ids;
        for (int i = 0; i < children && left > 0; ++i, --left)
            ids.push_back(nextId++);
        for (size_t i = 0; i < ids.size(); ++i) {
            const bool tender = level == kDepth;
            insert.bindAll({ ids[i], parent, i + 1 < ids.size() ? ids[i + 1] : -1,
                QStringLiteral("%1 %2").arg(tender ? QStringLiteral("标段") : QStringLiteral("文件夹")).arg(ids[i]),
                tender ? 1 : 0, tender ? 123456.78 * ids[i] : 0.0, tender ? 2 : 0, tender ? 1 : 0 });
            insert.execute();
            if (tender)
                deepestParent = parent;
        }
        if (level < kDepth)
            for (int id : ids)
                addLevel(id, level + 1, left);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("QUMETRA_HOME", QFile::encodeName(home.path()));
    const QString path = TProjectManagerData::ListDatabasePath();
    {
        // The empty list gets its tables from the first open.
        TProjectManagerData list;
        list.Open();
    }
    int deepestParent = -1;
    {
        SqlDatabase db = SqlDatabase::open(path);
        SqlTransaction transaction(db);
        ListBuilder builder { db.prepare(QStringLiteral(
            "INSERT INTO ProjectsInfo (ID, ParentID, NextSiblingID, Name, Type, DealTotalPrice, CommonDigit, "
            "DealPayDigit) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")) };
        int left = kRows;
        builder.addLevel(-1, 1, left);
        transaction.commit();
        deepestParent = builder.deepestParent;
    }
    noteBench("tenderlist.open", "2000 rows, 6 levels; goal ratio <= 3");

    const auto ours = [&] {
        TProjectManagerData list;
        list.Open();
        list.UpdateFolderTotals(deepestParent);
    };

    const auto base = [&] {
        SqlDatabase db = SqlDatabase::open(path, SqlDatabase::Mode::ReadOnly);
        SqlStatement select = db.prepare(QStringLiteral("SELECT * FROM ProjectsInfo"));
        QVariantList values;
        values.reserve(kRows * 28);
        while (select.step())
            for (int column = 0; column < select.columnCount(); ++column)
                values.append(select.value(column));
    };

    // Ours and the baseline take turns, so both meet the same load of the
    // machine; each keeps its best time.
    double oursBest = 1e9;
    double baseBest = 1e9;
    for (int run = 0; run < 10; ++run) {
        oursBest = std::min(oursBest, bestSeconds(ours, 1));
        baseBest = std::min(baseBest, bestSeconds(base, 1));
    }
    reportBench("tenderlist.open", oursBest, baseBest);
    return 0;
}
