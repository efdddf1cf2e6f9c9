// Makes a standard bill library database that ships beside the program from
// its source table in data/ (XmLib.tsv, the work-breakdown library laid out
// as the ledger template; XmBudgetLib.tsv, the budget-estimate breakdown;
// GclLib.tsv, the bills library).
//
// The table is UTF-8 text, tab separated, with a header line and the columns
// 层次编号 (hierarchy number, levels joined by "."), 项目节编号 (Code),
// 清单子目号 (B_Code), 名称 (Name), 单位 (Unit) and, optionally, 固定ID
// (StaticID: the ledger's fixed node the row stands for, a whole number from
// 1 to 99, empty for none). Rows come in tree order; each row's hierarchy
// number is its parent's followed by the next position among that parent's
// children ("2", "2.1", "2.2", "2.2.1", "3", ...).
//
// The library gets the table "BillsTree" with the nodes numbered 1, 2, ... in
// tree order, their links (ParentID, NextID; -1 for none), StaticID (null for
// none) and the four computed columns already filled, so that opening it
// changes nothing.
//
// Usage: make_std_lib <source.tsv> <output.dat>

#include "platform/SqlDatabase.h"
#include "project/options/TStandardBillsData.h"
#include "project/storage/TUpdateDB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <vector>

namespace
{

struct Node {
    int id = 0;
    int parentId = -1;
    int nextId = -1;
    QString code;
    QString bCode;
    QString name;
    QString unit;
    int staticId = 0; // 0: none
};

int fail(const QString& text)
{
    std::fprintf(stderr, "make_std_lib: %s\n", qUtf8Printable(text));
    return 1;
}

// The nodes of the table in tree order; an error text when the table is not
// laid out as described above.
std::vector<Node> readTable(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("cannot read ") + path;
        return {};
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    std::vector<Node> nodes;
    // The hierarchy number of the last node seen at each depth, and its node.
    QStringList lastNumber;
    std::vector<int> lastNode;
    for (int lineNo = 1; lineNo < lines.size(); ++lineNo) {
        const QString line = lines[lineNo];
        if (line.trimmed().isEmpty())
            continue;
        const QStringList cells = line.split(QLatin1Char('\t'));
        const QString where = QStringLiteral("%1:%2: ").arg(path).arg(lineNo + 1);
        if (cells.size() < 5 || cells[3].trimmed().isEmpty()) {
            error = where + QStringLiteral("five columns with a name expected");
            return {};
        }
        const QStringList levels = cells[0].trimmed().split(QLatin1Char('.'));
        const qsizetype depth = levels.size() - 1;
        // A row goes one level below the row before at most, under the same
        // parent as it, at the next position there.
        const bool hasSibling = depth < lastNumber.size();
        const int expected = hasSibling ? lastNumber[depth].toInt() + 1 : 1;
        if (depth > lastNumber.size() || levels.mid(0, depth) != lastNumber.mid(0, depth)
            || levels.last() != QString::number(expected)) {
            error = where + QStringLiteral("hierarchy number %1 does not follow the rows before it").arg(cells[0]);
            return {};
        }
        Node node;
        node.id = int(nodes.size()) + 1;
        node.parentId = depth > 0 ? lastNode[size_t(depth) - 1] : -1;
        node.code = cells[1].trimmed();
        node.bCode = cells[2].trimmed();
        node.name = cells[3].trimmed();
        node.unit = cells[4].trimmed();
        if (const QString staticId = cells.value(5).trimmed(); !staticId.isEmpty()) {
            bool ok = false;
            node.staticId = staticId.toInt(&ok);
            if (!ok || node.staticId < 1 || node.staticId > 99) {
                error = where + QStringLiteral("fixed ID %1 is no whole number from 1 to 99").arg(staticId);
                return {};
            }
        }
        if (hasSibling)
            nodes[size_t(lastNode[size_t(depth)]) - 1].nextId = node.id;
        lastNumber = lastNumber.mid(0, depth);
        lastNumber.append(levels.last());
        lastNode.resize(size_t(depth) + 1);
        lastNode[size_t(depth)] = node.id;
        nodes.push_back(node);
    }
    if (nodes.empty())
        error = path + QStringLiteral(": no rows");
    return nodes;
}

void writeLibrary(const QString& path, const std::vector<Node>& nodes)
{
    SqlDatabase db = SqlDatabase::open(path);
    db.exec(QStringLiteral("CREATE TABLE BillsTree (ID %1 NOT NULL PRIMARY KEY, ParentID %1, NextID %1, Code %2, "
                           "B_Code %2, Name %3, Unit %4, StaticID %1)")
                .arg(sqlDeclaredType(JetType::Integer), sqlDeclaredType(JetType::Text, 50),
                    sqlDeclaredType(JetType::Text, 255), sqlDeclaredType(JetType::Text, 20)));
    SqlTransaction transaction(db);
    SqlStatement insert = db.prepare(QStringLiteral("INSERT INTO BillsTree (ID, ParentID, NextID, Code, B_Code, Name, "
                                                    "Unit, StaticID) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    const auto textOrNull = [](const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); };
    for (const Node& node : nodes) {
        insert.bindAll({ node.id, node.parentId, node.nextId, textOrNull(node.code), textOrNull(node.bCode), node.name,
            textOrNull(node.unit), node.staticId > 0 ? QVariant(node.staticId) : QVariant() });
        insert.execute();
    }
    transaction.commit();

    // The computed columns, as the program fills them when it opens a library.
    TStandBillsUpdateDB updater;
    if (!updater.Update(db))
        throw EQmError(QStringLiteral("the computed columns could not be added"));
    TStandardBillsData library;
    library.Open(db);
    library.FillTreeColumns();
    library.Save();
    if (library.JsonNodes().size() != nodes.size())
        throw EQmError(QStringLiteral("the tree of the library does not hold every row"));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return fail(QStringLiteral("usage: make_std_lib <source.tsv> <output.dat>"));
    const QString source = QFile::decodeName(argv[1]);
    const QString target = QFile::decodeName(argv[2]);
    QString error;
    const std::vector<Node> nodes = readTable(source, error);
    if (!error.isEmpty())
        return fail(error);

    const QString side = target + QStringLiteral(".tmp");
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return fail(QStringLiteral("cannot create the folder of ") + target);
    QFile::remove(side);
    try {
        writeLibrary(side, nodes);
        // Prove the result: every row reads back.
        SqlDatabase db = SqlDatabase::open(side, SqlDatabase::Mode::ReadOnly);
        const auto count = db.scalar(QStringLiteral("SELECT COUNT(*) FROM BillsTree WHERE FullPath IS NOT NULL"));
        if (!count || count->toLongLong() != qint64(nodes.size()))
            throw EQmError(QStringLiteral("the library does not read back"));
    } catch (const EQmError& e) {
        QFile::remove(side);
        return fail(e.userMessage() + QStringLiteral(": ") + e.detail());
    }
    QFile::remove(target);
    if (!QFile::rename(side, target))
        return fail(QStringLiteral("cannot write ") + target);
    return 0;
}
