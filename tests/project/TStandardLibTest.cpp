/*
 * Writes small library databases below the program's folder, opens them through TStandardLib and
 * checks the computed columns, the tree, the JSON export and the messages of refused files. The
 * rows are stored first and the library opened afterwards, so what the tests read back comes from
 * Open and not from the fixture. The TStandardLibs tests go one step higher: an options file names
 * the libraries, and it must be written before the configuration object that reads it is built.
 * The last two tests open the shipped libraries instead and hold one of them against a list
 * derived from the ledger template and the bills library.
 */
#include "project/options/TStandardLib.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "platform/SqlDatabase.h"
#include "project/options/TConfigInfo.h"
#include "project/options/TStandardBillsData.h"
#include "project/options/TStandardLibs.h"
#include "project/options/TSupportManager.h"
#include "project/records/BillsTreeLevels.h"
#include "project/storage/BillsTemplateReader.h"
#include "project/util/AppPaths.h"
#include "project/util/TLogUtils.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <vector>

namespace
{

using Kind = IUserInteraction::Kind;

// One BillsTree row in the column order of the table, which the positional INSERT relies on. The
// links alone place a node: parentId is -1 for a top-level node and nextId is -1 for the last of
// its siblings. The texts are UTF-8.
struct LibRow {
    int id;
    int parentId;
    int nextId;
    const char* code;
    const char* bCode;
    const char* name;
    const char* unit;
};

// A library file as another program may have written it: the library's own
// columns only.
QString makeLibrary(const QString& fileName, const std::vector<LibRow>& rows)
{
    // The name may carry subfolders, as in 标准清单/工程量清单/清单.dat, so the folder of the whole path is
    // created and not just the program's own.
    const QString path = GetExePath() + fileName;
    QDir().mkpath(QFileInfo(path).absolutePath());
    SqlDatabase db = SqlDatabase::open(path);
    // BillsOrder, BillsLevel, FullPath and IsLeaf are left out on purpose, so a test that reads
    // them sees what opening the library supplied. ParentID and NextID carry no constraint, which
    // lets the loop tests store links that contradict each other; only a repeated ID is rejected.
    db.exec(QStringLiteral("CREATE TABLE BillsTree (ID INT NOT NULL PRIMARY KEY, ParentID INT, NextID INT, "
                           "Code TEXT(50), B_Code TEXT(50), Name TEXT(255), Unit TEXT(20))"));
    for (const LibRow& row : rows)
        db.execute(QStringLiteral("INSERT INTO BillsTree VALUES (?, ?, ?, ?, ?, ?, ?)"),
            { row.id, row.parentId, row.nextId, QString::fromUtf8(row.code), QString::fromUtf8(row.bCode),
                QString::fromUtf8(row.name), QString::fromUtf8(row.unit) });
    return path;
}

QVariant column(const TStandardLib& lib, int id, const char* field)
{
    // The record is found by ID through the index, so the caller need not know its position. An
    // unknown ID gives an invalid QVariant, which reads as 0, false or an empty text: an expected
    // false proves nothing by itself, but an expected order or level of 1 or more also proves that
    // the row is there.
    const TndDataRecord* record = lib.Data().nddStdBills().FindKey(QStringLiteral("idxID"), id);
    return record ? record->ValueByName(QString::fromLatin1(field))->AsVariant() : QVariant();
}

TEST(TStandardLib, TheComputedColumnsFollowTheTree)
{
    // 1 with the children 3 and 2 (in that order), 4 below 2, and 5 beside 1.
    const QString file = makeLibrary(QStringLiteral("lib.dat"),
        { { 1, -1, 5, "1", "", "路基工程", "km" }, { 2, 1, -1, "1-2", "", "填方", "m3" },
            { 3, 1, 2, "1-1", "", "挖方", "m3" }, { 4, 2, -1, "1-2-1", "", "利用土方", "m3" },
            { 5, -1, -1, "2", "", "路面工程", "km" } });
    // Taken before the library is opened, to show at the end that filling the computed columns
    // happens away from the file.
    const QByteArray original = readFile(file);

    TStandardLib lib;
    lib.Open(file);
    struct Expected {
        int id;
        int order;
        int level;
        const char* fullPath;
        bool isLeaf;
    };
    // Listed in tree order, not in row order. Node 1 names 5 as its next, and 3 names 2, so 3 is
    // the first child and 2 the second. Node 4 lies below 2, which lies below 1: level 3 and path
    // 1.2.4. Paths are made of IDs, not codes, which is why node 5 with the code 2 has the path 5.
    const Expected expected[] = { { 1, 1, 1, "1", false }, { 3, 1, 2, "1.3", true }, { 2, 2, 2, "1.2", false },
        { 4, 1, 3, "1.2.4", true }, { 5, 2, 1, "5", true } };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.id);
        EXPECT_EQ(column(lib, e.id, "BillsOrder").toInt(), e.order);
        EXPECT_EQ(column(lib, e.id, "BillsLevel").toInt(), e.level);
        EXPECT_EQ(column(lib, e.id, "FullPath").toString(), QString::fromLatin1(e.fullPath));
        EXPECT_EQ(column(lib, e.id, "IsLeaf").toBool(), e.isLeaf);
    }
    // The columns are filled while opening, yet no row may be left as a pending change, or a
    // library that was merely looked at would count as edited.
    EXPECT_FALSE(lib.Data().nddStdBills().HasChanges()) << "the columns were saved";
    EXPECT_TRUE(lib.Data().Tree().GetFirstNode()->Expanded()) << "the first top-level node opens expanded";
    EXPECT_EQ(lib.GetFileName(), file);
    EXPECT_EQ(lib.GetLibName(), QStringLiteral("lib"));
    EXPECT_EQ(readFile(file), original) << "the library file itself is never changed";
}

TEST(TStandardLib, TheJsonExportOfASmallTree)
{
    // The names hold what JSON has to escape: quotes and a backslash in the second row, a line
    // break in the third.
    const QString file = makeLibrary(QStringLiteral("lib.dat"),
        { { 1, -1, -1, "", "101", "通则", "" }, { 2, 1, 3, "", "101-1", "保险费 \"一切险\"\\附加", "总额" },
            { 3, 1, -1, "", "101-2", "第三者\n责任险", "总额" } });
    TStandardLib lib;
    lib.Open(file);
    const QString json = GetExePath() + QStringLiteral("lib.json");
    lib.Data().SaveToJsonFile(json);

    const QByteArray bytes = readFile(json);
    // The exact bytes are compared because a parser would accept other spacing. The layout
    // includes the CRLF line ends, the indent and the blank before the colon of is_leaf.
    EXPECT_TRUE(bytes.startsWith(
        "[{\r\n  \"id\": 1, \"pid\": -1, \"order\": 1, \"full_path\": \"1\", \"level\": 1, "
        "\"is_leaf\" : 0, \"code\": \"\", \"b_code\": \"101\", \"name\": \"通则\", \"unit\": \"\"\r\n},{"))
        << bytes.toStdString();
    EXPECT_TRUE(bytes.endsWith("}]\r\n"));
    QJsonParseError error;
    const QJsonArray rows = QJsonDocument::fromJson(bytes, &error).array();
    // Both assertions stop the test here, so the loop below indexes three rows that do exist.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    ASSERT_EQ(rows.size(), 3);
    struct Expected {
        int id;
        int pid;
        int order;
        const char* fullPath;
        int level;
        int isLeaf;
        const char* name;
    };
    // The export joins the IDs of a path with hyphens, 1-2, where the FullPath column uses dots,
    // 1.2. The names are the ones stored, since parsing undoes the escapes.
    const Expected expected[] = { { 1, -1, 1, "1", 1, 0, "通则" }, { 2, 1, 1, "1-2", 2, 1, "保险费 \"一切险\"\\附加" },
        { 3, 1, 2, "1-3", 2, 1, "第三者\n责任险" } };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject row = rows[i].toObject();
        EXPECT_EQ(row[QStringLiteral("id")].toInt(), expected[i].id);
        EXPECT_EQ(row[QStringLiteral("pid")].toInt(), expected[i].pid);
        EXPECT_EQ(row[QStringLiteral("order")].toInt(), expected[i].order);
        EXPECT_EQ(row[QStringLiteral("full_path")].toString(), QString::fromLatin1(expected[i].fullPath));
        EXPECT_EQ(row[QStringLiteral("level")].toInt(), expected[i].level);
        EXPECT_EQ(row[QStringLiteral("is_leaf")].toInt(), expected[i].isLeaf);
        EXPECT_EQ(row[QStringLiteral("name")].toString(), QString::fromUtf8(expected[i].name));
    }
    EXPECT_EQ(rows[1].toObject()[QStringLiteral("unit")].toString(), QStringLiteral("总额"));
}

TEST(TStandardLib, AnEmptyTreeExportsAnEmptyArray)
{
    TStandardLib lib;
    lib.Open(makeLibrary(QStringLiteral("empty.dat"), {}));
    const QString json = GetExePath() + QStringLiteral("empty.json");
    lib.Data().SaveToJsonFile(json);
    // Without nodes the brackets close at once, and the final line end is still written.
    EXPECT_EQ(readFile(json), "[]\r\n");
}

TEST(TStandardLib, MissingAndForeignFilesAreRefusedWithAMessage)
{
    TStandardLib lib;
    try {
        lib.Open(GetExePath() + QStringLiteral("none.dat"));
        // Reached only when Open returns without throwing; without it a file that opened would
        // pass unnoticed.
        ADD_FAILURE() << "opened";
    } catch (const EQmError& error) {
        EXPECT_EQ(
            error.userMessage(), QStringLiteral("文件[%1]不存在!").arg(GetExePath() + QStringLiteral("none.dat")));
    }
    writeFile(GetExePath() + QStringLiteral("text.dat"), "no database");
    EXPECT_THROW(lib.Open(GetExePath() + QStringLiteral("text.dat")), EQmError);
    // The temporary connection ends with this statement, before Open gets the file. This one is a
    // real database, unlike text.dat, but it has no BillsTree table.
    SqlDatabase::open(GetExePath() + QStringLiteral("other.dat")).exec(QStringLiteral("CREATE TABLE Bills (ID INT)"));
    EXPECT_THROW(lib.Open(GetExePath() + QStringLiteral("other.dat")), EQmError);
}

// A library of one chain: node n (1 .. levels) is the only child of n - 1.
QString makeChainLibrary(const QString& fileName, int levels)
{
    // The table is created empty and then filled by one recursive statement. For 3 levels it makes
    // the nodes 1, 2 and 3 with the parents -1, 1 and 2, named 节点1 to 节点3, and each with -1 as
    // next because it has no sibling. The first row does not depend on the bound, so a count below
    // 1 still gives one node.
    const QString path = makeLibrary(fileName, {});
    SqlDatabase::open(path).execute(
        QStringLiteral("WITH RECURSIVE chain(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM chain WHERE n < ?) "
                       "INSERT INTO BillsTree SELECT n, CASE WHEN n = 1 THEN -1 ELSE n - 1 END, -1, 'C' || n, '', "
                       "'节点' || n, '' FROM chain"),
        { levels });
    return path;
}

TEST(TStandardLib, TheDeepestLibraryOpensWithItsPathsAndADeeperOneIsRefused)
{
    TStandardLib lib;
    lib.Open(makeChainLibrary(QStringLiteral("deepest.dat"), kMaxBillsTreeLevels));
    // The IDs on the way down to the deepest node. For 100 levels the digits take 9 + 180 + 3 =
    // 192 characters and the separators 99, so the whole path has 291 and the column's 255 do cut
    // it off.
    QStringList ids;
    for (int id = 1; id <= kMaxBillsTreeLevels; ++id)
        ids << QString::number(id);
    // The column holds as much of the path as its 255 characters take; the
    // JSON export writes it whole.
    EXPECT_EQ(column(lib, kMaxBillsTreeLevels, "FullPath").toString(), ids.join(QLatin1Char('.')).left(255));
    // The nodes come parent before child, so in a chain the last one is the deepest.
    const std::vector<BillsJsonNode> json = lib.Data().JsonNodes();
    ASSERT_EQ(json.size(), size_t(kMaxBillsTreeLevels));
    EXPECT_EQ(json.back().fullPath, ids.join(QLatin1Char('-')));
    EXPECT_EQ(json.back().level, kMaxBillsTreeLevels);
    EXPECT_EQ(column(lib, kMaxBillsTreeLevels, "BillsLevel").toInt(), kMaxBillsTreeLevels);
    EXPECT_EQ(column(lib, kMaxBillsTreeLevels, "BillsOrder").toInt(), 1);
    EXPECT_TRUE(column(lib, kMaxBillsTreeLevels, "IsLeaf").toBool());
    // The node just above the deepest has a child, so the leaf flag must change exactly at the end
    // of the chain.
    EXPECT_FALSE(column(lib, kMaxBillsTreeLevels - 1, "IsLeaf").toBool());

    TStandardLib deeper;
    try {
        // One level more than allowed. The refusal must also leave the library closed, which is
        // checked after the catch.
        deeper.Open(makeChainLibrary(QStringLiteral("deeper.dat"), kMaxBillsTreeLevels + 1));
        ADD_FAILURE() << "opened";
    } catch (const EQmError& error) {
        EXPECT_EQ(error.userMessage(), QStringLiteral("清单深达101层，超过了最多100层的限制。"));
    }
    EXPECT_FALSE(deeper.Data().IsOpen());
}

TEST(TStandardLib, LinksThatLoopAreRefusedWithTheirIDs)
{
    // In the first two cases the parent links never lead up to a top-level node, and in the third
    // no sibling comes first; the message names the IDs in the loop. The last case has to open: 2
    // and 5 name each other as next but have different parents, so they are not siblings, and 6
    // merely names itself. Such links do not make a loop among siblings.
    const struct {
        const char* name;
        std::vector<LibRow> rows;
        const char* message; // empty: the library opens
    } cases[] = {
        { "two nodes each the other's parent",
            { { 1, -1, -1, "1", "", "a", "" }, { 2, 3, -1, "1-1", "", "b", "" }, { 3, 2, -1, "1-2", "", "c", "" } },
            "节点的上下级关系构成循环（ID：2、3）。" },
        { "a node its own parent", { { 1, -1, -1, "1", "", "a", "" }, { 2, 2, -1, "1-1", "", "b", "" } },
            "节点的上下级关系构成循环（ID：2）。" },
        { "siblings each naming the other next",
            { { 1, -1, -1, "1", "", "a", "" }, { 2, 1, 3, "1-1", "", "b", "" }, { 3, 1, 2, "1-2", "", "c", "" } },
            "同级节点的前后关系构成循环（ID：2、3）。" },
        { "a next sibling under another parent, and a node naming itself next",
            { { 1, -1, 4, "1", "", "a", "" }, { 2, 1, 5, "1-1", "", "b", "" }, { 4, -1, -1, "2", "", "c", "" },
                { 5, 4, 2, "2-1", "", "d", "" }, { 6, 4, 6, "2-2", "", "e", "" } },
            "" },
    };
    int file = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a file of its own, loop1.dat to loop4.dat, because the table can be
        // created only once in a file.
        const QString path = makeLibrary(QStringLiteral("loop%1.dat").arg(++file), c.rows);
        TStandardLib lib;
        try {
            lib.Open(path);
            EXPECT_STREQ(c.message, "") << "opened";
            // Opening is not enough: a node whose next link was disregarded must still have its
            // place in the tree.
            EXPECT_EQ(lib.Data().Tree().GetCount(), static_cast<int>(c.rows.size()));
        } catch (const EQmError& error) {
            EXPECT_EQ(error.userMessage(), QString::fromUtf8(c.message));
        }
    }
}

// ---- the libraries of the options ----------------------------------------------

void writeOptions(const QString& xmLib, const QString& gclLib)
{
    // Written to the default place, so it has to be there before a TConfigInfo or TSupportManager
    // is created. The two-argument arg puts both names in at once, so a percent sign in the first
    // is not taken for a placeholder.
    writeFile(TConfigInfo::DefaultFileName(),
        QStringLiteral("[Other]\nIsLog=0\n[StdFiles]\nXmLib=%1\nGclLib=%2\n").arg(xmLib, gclLib).toUtf8());
}

TEST(TStandardLibs, AMissingLibraryLeavesItsPaneEmptyWithOneWarning)
{
    ScriptedInteraction ui;
    // Only the bills library is made. The work-breakdown setting names a file that does not exist,
    // so one request succeeds while the other fails.
    makeLibrary(QStringLiteral("标准清单/工程量清单/清单.dat"), { { 1, -1, -1, "", "101", "通则", "" } });
    writeOptions(QStringLiteral("没有.dat"), QStringLiteral("清单.dat"));
    {
        TSupportManager support;
        EXPECT_FALSE(IsLogEnabled()) << "IsLog switches the log";
        TStandardLibs& libs = support.StandardLibs();
        EXPECT_EQ(libs.GetXmLib(), nullptr);
        ASSERT_NE(libs.GetGclLib(), nullptr);
        EXPECT_EQ(libs.GetGclLib()->GetLibName(), QStringLiteral("清单"));
        // Asked a second time on purpose: the failure has to be remembered, or the count of
        // warnings below would be two.
        EXPECT_EQ(libs.GetXmLib(), nullptr);
        const QStringList warnings = ui.texts(Kind::Warning);
        ASSERT_EQ(warnings.size(), 1) << "one warning, however often the library is asked for";
        EXPECT_TRUE(warnings[0].contains(QStringLiteral("没有.dat")));

        // A new setting opens the new file on first use.
        makeLibrary(QStringLiteral("标准清单/项目节清单/项目节.dat"), { { 1, -1, -1, "1", "", "临时工程", "" } });
        // Changing the setting must also drop the remembered failure, otherwise the getter would
        // go on returning null. The file is made first because the next call opens it.
        support.ConfigInfo().SetXmLib(QStringLiteral("项目节.dat"));
        ASSERT_NE(libs.GetXmLib(), nullptr);
        EXPECT_EQ(libs.Count(), 2);
    }
    // The log switch is global and the options above turned it off, so it is turned on again for
    // the tests that follow, after the manager is gone.
    SetLogEnabled(true);
}

TEST(TStandardLibs, OneFileNamedByBothSettingsIsOpenedOnce)
{
    ScriptedInteraction ui;
    makeLibrary(QStringLiteral("标准清单/项目节清单/同一.dat"), { { 1, -1, -1, "1", "", "临时工程", "" } });
    // The second name climbs out of the bills folder and into 项目节清单, so two different spellings
    // lead to the same file.
    writeOptions(QStringLiteral("同一.dat"), QStringLiteral("../项目节清单/同一.dat"));
    TConfigInfo config(TConfigInfo::DefaultFileName());
    TStandardLibs libs(config);
    EXPECT_EQ(libs.Count(), 1);
    // Both getters share one object, so the libraries have to be told apart by file and not by
    // setting.
    EXPECT_EQ(libs.GetGclLib(), libs.GetXmLib());
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST(TStandardLibs, TheShippedLibrariesOpenWithTheirComputedColumnsInPlace)
{
    // What is expected of one shipped library. minNodes is a lower bound, so a library may gain
    // rows without a change here.
    struct Case {
        const char* file;
        int minNodes;
        bool codes; // work-breakdown codes, else bill item numbers
        bool leafUnits; // every leaf has a unit
    };
    // The default 项目节清单 keeps the template's own rows without units
    // (its sections, 计日工 and 价格调整 with theirs); the test below checks
    // its units item by item.
    const Case cases[]
        = { { QM_XM_LIB, 190, true, false }, { QM_XM_BUDGET_LIB, 150, true, true }, { QM_GCL_LIB, 250, false, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TStandardLib lib;
        lib.Open(QString::fromUtf8(c.file));
        TStandardBillsData& data = lib.Data();
        EXPECT_FALSE(data.nddStdBills().HasChanges()) << "the shipped file has its columns filled already";
        const std::vector<BillsJsonNode> nodes = data.JsonNodes();
        EXPECT_GE(int(nodes.size()), c.minNodes);
        // A row whose links do not lead into the tree would be missing from the nodes but still be
        // counted as a record.
        EXPECT_EQ(int(nodes.size()), data.nddStdBills().RecordCount()) << "every row is in the tree";
        QStringList numbers; // the code or item number of the last node at each level
        for (const BillsJsonNode& node : nodes) {
            SCOPED_TRACE(node.name.toStdString());
            EXPECT_FALSE(node.name.isEmpty());
            const QString number = c.codes ? node.code : node.bCode;
            // A library uses one kind of number only; the other column has to stay empty in each
            // row.
            EXPECT_TRUE(c.codes ? node.bCode.isEmpty() : node.code.isEmpty());
            // Keeps the ancestors' numbers and drops those of the branch just left, which works
            // because the nodes come parent before child. After 1, 1-2 and 1-2-4, a node at level
            // 2 leaves only 1, so 1-3 is compared with 1. The hyphen added in the comparison keeps
            // 10-1 from passing as a child of 1.
            numbers = numbers.mid(0, node.level - 1);
            if (c.codes || node.level > 1) {
                EXPECT_FALSE(number.isEmpty());
                // Below the top (and below a chapter of bills) a number
                // extends its parent's.
                if (node.level > (c.codes ? 1 : 2))
                    EXPECT_TRUE(number.startsWith(numbers.last() + QLatin1Char('-'))) << number.toStdString();
            }
            // Appended even when a chapter of bills has no number, so that the position in the
            // list stays equal to the level.
            numbers.append(number);
            if (node.isLeaf && c.leafUnits)
                EXPECT_FALSE(node.unit.isEmpty()) << "every leaf has a unit";
        }
    }
}

// The default 项目节清单 is the ledger template's tree, so that its items find
// their place in a tender made from the template: the template's total with
// its chapters and sections, 计日工合计 and 价格调整 with their rows, each with
// the template's code and name and its fixed ID as StaticID; below each
// section one finer item for each sub-item (子目) of the bills library's
// clause of that name, numbered in order, with the unit its bills share.
// Nothing else, and nothing below 7-1 材料价差调整, which takes no row.
TEST(TStandardLibs, TheDefaultWorkBreakdownLibraryIsTheLedgerTemplatesTreeWithTheBillsSubItems)
{
    const BillsTemplateReader ledgerTemplate(QStringLiteral(QM_DATA_SOURCE_DIR "/Template.xls"));
    TStandardLib bills;
    bills.Open(QStringLiteral(QM_GCL_LIB));
    TStandardLib library;
    library.Open(QStringLiteral(QM_XM_LIB));

    // A missing field and a null value both read as an empty text, so nodes can be compared as
    // plain strings.
    const auto text = [](const TndIDTreeNode* node, const char* field) {
        const TndValue* value = node->GetRecord()->ValueByName(QLatin1String(field));
        return value && !value->IsNull() ? value->AsString() : QString();
    };
    // Gives the first node with exactly this name, or null when there is none; the caller below
    // relies on the null to skip sections without a clause.
    const auto childNamed = [&text](const std::vector<TndIDTreeNode*>& nodes, const QString& name) {
        const auto found = std::find_if(
            nodes.begin(), nodes.end(), [&](const TndIDTreeNode* node) { return text(node, "Name") == name; });
        return found == nodes.end() ? nullptr : *found;
    };
    // The unit of a sub-item's bills when they share one.
    const auto sharedUnit = [&text](const TndIDTreeNode* subItem) {
        QStringList units;
        for (const TndIDTreeNode* bill : subItem->Children())
            units << text(bill, "Unit");
        // A sub-item without bills stands for itself with its own unit. Otherwise bills in m3 and
        // m3 give m3, while m3 and m2 give no unit.
        if (units.isEmpty())
            units << text(subItem, "Unit");
        units.removeDuplicates();
        return units.size() == 1 ? units.front() : QString();
    };

    // What the library must hold, "code|name|unit|StaticID" in tree order.
    QHash<QString, std::optional<int>> fixedIDs;
    // A row may have no fixed ID, and looking up an unknown key gives the same empty optional, so
    // either one ends up without a StaticID.
    for (const BillsTemplateRow& row : ledgerTemplate.rows())
        fixedIDs.insert(row.key, row.id);
    std::map<int, std::vector<const BillsTemplateNode*>> children; // by parent ID, in sibling order
    std::map<int, const BillsTemplateNode*> byID;
    // Filled completely before the sibling chains are followed, since a next sibling may come
    // anywhere in the list.
    for (const BillsTemplateNode& node : ledgerTemplate.nodes())
        byID[node.id] = &node;
    for (const BillsTemplateNode& node : ledgerTemplate.nodes()) {
        // A node that no other names as its next is the first of its siblings. Each chain is
        // walked from there, which gives the children in sibling order whatever the order of the
        // template's nodes.
        const bool first = std::none_of(ledgerTemplate.nodes().begin(), ledgerTemplate.nodes().end(),
            [&node](const BillsTemplateNode& other) { return other.nextSiblingId == node.id; });
        if (!first)
            continue;
        // The walk ends at a next ID that is not positive; an ID the map does not know yields null
        // and ends it too.
        for (const BillsTemplateNode* n = &node; n; n = n->nextSiblingId > 0 ? byID[n->nextSiblingId] : nullptr)
            children[node.parentId].push_back(n);
    }
    QStringList expected;
    int clausesPlaced = 0;
    // Adds a node, then its template children, then the sub-items of its clause, the order in
    // which the tree lists them. It is a std::function because it calls itself. Levels count from
    // 0 at the top row, so a section of a chapter is at level 2.
    const std::function<void(const BillsTemplateNode*, int)> expect = [&](const BillsTemplateNode* node, int level) {
        const std::optional<int> fixed = fixedIDs.value(node->key);
        expected << QStringLiteral("%1|%2|%3|%4")
                        .arg(node->code, node->name, node->units, fixed ? QString::number(*fixed) : QString());
        for (const BillsTemplateNode* child : children[node->id])
            expect(child, level + 1);
        if (level != 2 || node->parentId < 0)
            return;
        // A section of a chapter of the total: the sub-items of its clause.
        const TndIDTreeNode* chapter = childNamed(bills.Data().Tree().Root()->Children(), byID[node->parentId]->name);
        // The template and the bills library share no IDs here, so chapter and clause are matched
        // by name, and the clause only within its chapter. A section without a matching clause
        // keeps just its template rows.
        const TndIDTreeNode* clause = chapter ? childNamed(chapter->Children(), node->name) : nullptr;
        if (!clause)
            return;
        ++clausesPlaced;
        int number = 0;
        // The number restarts at 1 for each section and extends its code: the first sub-item below
        // 1-2-4 becomes 1-2-4-1. The closing bar leaves StaticID empty, as these rows are not from
        // the template.
        for (const TndIDTreeNode* subItem : clause->Children())
            expected << QStringLiteral("%1-%2|%3|%4|")
                            .arg(node->code)
                            .arg(++number)
                            .arg(text(subItem, "Name"), sharedUnit(subItem));
    };
    for (const BillsTemplateNode* top : children[-1]) {
        // Of the template's top rows only these three belong in the library. An empty optional
        // never equals a number, so rows without a fixed ID are passed over.
        if (fixedIDs.value(top->key) == 1 || fixedIDs.value(top->key) == 2 || fixedIDs.value(top->key) == 7)
            expect(top, 0);
    }

    QStringList held;
    const TndIDTree& tree = library.Data().Tree();
    for (int i = 0; i < tree.GetCount(); ++i) {
        const TndIDTreeNode* node = tree.GetItem(i);
        held << QStringLiteral("%1|%2|%3|%4")
                    .arg(text(node, "Code"), text(node, "Name"), text(node, "Unit"), text(node, "StaticID"));
    }
    // Comparing the whole lists also catches a surplus row, a missing one and a changed order.
    EXPECT_EQ(held, expected);
    // The expected list is worked out by the test itself, so two known entries are checked
    // literally, to keep a mistake in its making from going unseen.
    EXPECT_TRUE(expected.contains(QStringLiteral("1-2-4-1|软土地基处理||"))) << "205-1 below 1-2-4";
    EXPECT_TRUE(expected.contains(QStringLiteral("7-1|材料价差调整||54")));
    // Every clause of the bills library has its section in the template.
    int clauses = 0;
    for (const TndIDTreeNode* chapter : bills.Data().Tree().Root()->Children())
        clauses += chapter->GetChildCount();
    // A clause whose name or chapter matches no section would be left out of the expected list
    // without a sound; only the two counts reveal it.
    EXPECT_EQ(clausesPlaced, clauses);
}

} // namespace
