// library.open: opening a standard bill library of 10,000 nodes (a working
// copy, the computed columns filled and saved, the tree built) and writing its
// JSON export, against a raw SELECT of the same rows turned into the same
// JSON by QJsonDocument, in the same run.
#include "bench/BenchReport.h"
#include "platform/SqlDatabase.h"
#include "project/options/TStandardBillsData.h"
#include "project/options/TStandardLib.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>
#include <algorithm>

namespace
{

constexpr int kChapters = 10;
constexpr int kSections = 20;
constexpr int kItems = 10;
constexpr int kSubItems = 4; // 10 + 200 + 2000 + 8000 = 10,210 nodes

// A bills library as shipped libraries are laid out, without the computed
// columns, so every open fills them all.
void makeLibrary(const QString& path)
{
    SqlDatabase db = SqlDatabase::open(path);
    db.exec(QStringLiteral("CREATE TABLE BillsTree (ID INT NOT NULL PRIMARY KEY, ParentID INT, NextID INT, "
                           "Code TEXT(50) COLLATE NOCASE, B_Code TEXT(50) COLLATE NOCASE, "
                           "Name TEXT(255) COLLATE NOCASE, Unit TEXT(20) COLLATE NOCASE)"));
    SqlTransaction transaction(db);
    SqlStatement insert = db.prepare(QStringLiteral("INSERT INTO BillsTree VALUES (?, ?, ?, ?, ?, ?, ?)"));
    int id = 0;
    const auto add = [&](int parent, const QString& code, const QString& name, const QString& unit) {
        ++id;
        insert.bindAll({ id, parent, QVariant(), QVariant(), code, name, unit });
        insert.execute();
        return id;
    };
    for (int c = 1; c <= kChapters; ++c) {
        const int chapter = add(-1, QString(), QStringLiteral("第%1章").arg(c * 100), QString());
        for (int s = 1; s <= kSections; ++s) {
            const QString sectionCode = QString::number(c * 100 + s);
            const int section = add(chapter, sectionCode, QStringLiteral("节 %1").arg(sectionCode), {});
            for (int i = 1; i <= kItems; ++i) {
                const QString itemCode = sectionCode + QLatin1Char('-') + QString::number(i);
                const int item = add(section, itemCode, QStringLiteral("子目 %1").arg(itemCode), {});
                for (int k = 0; k < kSubItems; ++k) {
                    const QString subCode = itemCode + QLatin1Char('-') + QChar(u'a' + k);
                    add(item, subCode, QStringLiteral("细目 \"%1\"").arg(subCode), QStringLiteral("m3"));
                }
            }
        }
    }
    // Each node links to the next node of its parent.
    db.exec(QStringLiteral("UPDATE BillsTree SET NextID = COALESCE((SELECT MIN(b.ID) FROM BillsTree b "
                           "WHERE b.ParentID = BillsTree.ParentID AND b.ID > BillsTree.ID), -1)"));
    transaction.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("QUMETRA_HOME", QFile::encodeName(home.path()));
    const QString library = home.filePath(QStringLiteral("library.dat"));
    makeLibrary(library);
    const QString json = home.filePath(QStringLiteral("library.json"));
    noteBench("library.open", "10210 nodes, 4 levels, computed columns empty; goal ratio <= 2");

    const auto ours = [&] {
        TStandardLib lib;
        lib.Open(library);
        lib.Data().SaveToJsonFile(json);
    };

    const auto base = [&] {
        SqlDatabase db = SqlDatabase::open(library, SqlDatabase::Mode::ReadOnly);
        SqlStatement select = db.prepare(
            QStringLiteral("SELECT ID, ParentID, NextID, Code, B_Code, Name, Unit FROM BillsTree ORDER BY ID"));
        QJsonArray rows;
        while (select.step()) {
            QJsonObject row;
            row.insert(QStringLiteral("id"), qint64(select.int64(0)));
            row.insert(QStringLiteral("pid"), qint64(select.int64(1)));
            row.insert(QStringLiteral("next"), qint64(select.int64(2)));
            row.insert(QStringLiteral("code"), select.text(3));
            row.insert(QStringLiteral("b_code"), select.text(4));
            row.insert(QStringLiteral("name"), select.text(5));
            row.insert(QStringLiteral("unit"), select.text(6));
            rows.append(row);
        }
        QSaveFile file(json);
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(rows).toJson(QJsonDocument::Indented));
        file.commit();
    };

    // Ours and the baseline take turns, so both meet the same load of the
    // machine; each keeps its best time.
    double oursBest = 1e9;
    double baseBest = 1e9;
    for (int run = 0; run < 10; ++run) {
        oursBest = std::min(oursBest, bestSeconds(ours, 1));
        baseBest = std::min(baseBest, bestSeconds(base, 1));
    }
    reportBench("library.open", oursBest, baseBest);
    return 0;
}
