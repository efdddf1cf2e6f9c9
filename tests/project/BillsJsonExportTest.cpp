/*
 * Checks the export of a bills tree as JSON, both as a list of text lines and as a file. The nodes
 * are written as a flat array in the order given, with the tree kept only in their id and pid
 * values. One test pins the exact text, another reads the file back with Qt's parser to show that
 * awkward texts survive.
 */
#include "project/util/BillsJsonExport.h"
#include "platform/QmError.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Derives the code from the id, sets a fixed unit and leaves bCode empty; a test that needs a
// bCode sets it afterwards.
BillsJsonNode node(int id, int parentId, int order, const QString& path, int level, bool leaf, const QString& name)
{
    BillsJsonNode n;
    n.id = id;
    n.parentId = parentId;
    n.order = order;
    n.fullPath = path;
    n.level = level;
    n.isLeaf = leaf;
    n.code = QString::number(id);
    n.name = name;
    n.unit = QStringLiteral("m3");
    return n;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // EXPECT rather than ASSERT, since ASSERT can only be used in functions that return void.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

} // namespace

TEST(BillsJsonExport, EmptyTreeIsOneLine)
{
    EXPECT_EQ(BillsJsonLines({}), QStringList { QStringLiteral("[]") });
}

TEST(BillsJsonExport, TwoTopLevelNodesGiveFiveLinesInKeyOrder)
{
    const QStringList lines = BillsJsonLines({ node(1, -1, 1, QStringLiteral("1"), 1, true, QStringLiteral("甲")),
        node(2, -1, 2, QStringLiteral("2"), 1, true, QStringLiteral("乙")) });
    // An opening line, one line per node, a separator between nodes and a closing line: 2 × 2 + 1
    // = 5.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("[{"));
    // Compared as text, so key order and spacing count too, including the blank before the colon
    // of is_leaf.
    EXPECT_EQ(lines[1],
        QStringLiteral("  \"id\": 1, \"pid\": -1, \"order\": 1, \"full_path\": \"1\", \"level\": 1, "
                       "\"is_leaf\" : 1, \"code\": \"1\", \"b_code\": \"\", \"name\": \"甲\", "
                       "\"unit\": \"m3\""));
    EXPECT_EQ(lines[2], QStringLiteral("},{"));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("  \"id\": 2, \"pid\": -1, \"order\": 2")));
    EXPECT_EQ(lines[4], QStringLiteral("}]"));
}

TEST(BillsJsonExport, TextsWithQuotesBackslashesAndControlsStayValidJson)
{
    const QString nasty = QStringLiteral("桩 \"A\" \\ 1\t2\n3");
    BillsJsonNode parent = node(1, -1, 1, QStringLiteral("1"), 1, false, nasty);
    parent.bCode = QStringLiteral("\\");
    // This name looks like the end of an object and an array; unescaped, it would break the
    // structure.
    BillsJsonNode child = node(101, 1, 1, QStringLiteral("1-101"), 2, true, QStringLiteral("\"}],{"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bills.json"));
    WriteBillsJsonFile(path, { parent, child });
    const QByteArray bytes = readAll(path);
    ASSERT_FALSE(bytes.startsWith("\xEF\xBB\xBF")); // no byte-order mark
    // Two nodes make five lines, and each of them, the last included, ends in CR LF. The line
    // break inside the name must not add another.
    EXPECT_EQ(bytes.count("\r\n"), 5);

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonArray array = document.array();
    ASSERT_EQ(array.size(), 2);
    // The parsed name equals the original, so quotes, backslash, tab and line feed were each
    // escaped exactly once.
    EXPECT_EQ(array[0].toObject()[QStringLiteral("name")].toString(), nasty);
    EXPECT_EQ(array[0].toObject()[QStringLiteral("b_code")].toString(), QStringLiteral("\\"));
    EXPECT_EQ(array[0].toObject()[QStringLiteral("is_leaf")].toInt(), 0);
    EXPECT_EQ(array[1].toObject()[QStringLiteral("name")].toString(), QStringLiteral("\"}],{"));
    EXPECT_EQ(array[1].toObject()[QStringLiteral("full_path")].toString(), QStringLiteral("1-101"));
    EXPECT_EQ(array[1].toObject()[QStringLiteral("pid")].toInt(), 1);
    EXPECT_EQ(array[1].toObject()[QStringLiteral("level")].toInt(), 2);
}

TEST(BillsJsonExport, UnwritableTargetRaisesAndLeavesNoFile)
{
    QTemporaryDir dir;
    // The folder is never created, so the file cannot be opened; the export must raise an error
    // instead of creating the folder, even with no nodes to write.
    const QString path = dir.filePath(QStringLiteral("missing/bills.json"));
    EXPECT_THROW(WriteBillsJsonFile(path, {}), EQmError);
    EXPECT_FALSE(QFile::exists(path));
}
