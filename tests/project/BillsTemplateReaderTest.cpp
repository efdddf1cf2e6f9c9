#include "project/storage/BillsTemplateReader.h"
#include "platform/XlsReader.h"
#include "project/records/LedgerTemplateItems.h"
#include "tests/support/QtPrinters.h"

#include <QHash>
#include <QSet>
#include <gtest/gtest.h>
#include <map>

namespace
{

const QString shippedTemplate = QStringLiteral(QM_DATA_SOURCE_DIR "/Template.xls");
const QString fixtures = QStringLiteral(QM_TEST_DATA_DIR);

// Follows the ID links only: the children of parentId in next-sibling order.
// Fails the test when the links do not form one chain per parent.
std::vector<const BillsTemplateNode*> childrenOf(const std::vector<BillsTemplateNode>& nodes, int parentId)
{
    QHash<int, const BillsTemplateNode*> byID;
    QSet<int> pointedTo;
    std::vector<const BillsTemplateNode*> members;
    for (const BillsTemplateNode& node : nodes) {
        byID.insert(node.id, &node);
        if (node.parentId == parentId) {
            members.push_back(&node);
            if (node.nextSiblingId >= 0)
                pointedTo.insert(node.nextSiblingId);
        }
    }
    std::vector<const BillsTemplateNode*> chain;
    for (const BillsTemplateNode* node : members)
        if (!pointedTo.contains(node->id))
            chain.push_back(node);
    EXPECT_LE(chain.size(), 1u) << "more than one first child of " << parentId;
    if (chain.empty())
        return chain;
    while (chain.back()->nextSiblingId >= 0 && chain.size() <= members.size()) {
        const BillsTemplateNode* next = byID.value(chain.back()->nextSiblingId);
        EXPECT_TRUE(next && next->parentId == parentId) << "sibling link leaves parent " << parentId;
        if (!next || next->parentId != parentId)
            break;
        chain.push_back(next);
    }
    EXPECT_EQ(chain.size(), members.size()) << "sibling chain of " << parentId << " misses children";
    return chain;
}

// The tree as text, read through the ID links: key:ID, children in brackets.
QString outline(const std::vector<BillsTemplateNode>& nodes, int parentId = -1)
{
    QStringList parts;
    for (const BillsTemplateNode* node : childrenOf(nodes, parentId)) {
        QString part = node->key + QLatin1Char(':') + QString::number(node->id);
        const QString below = outline(nodes, node->id);
        if (!below.isEmpty())
            part += QLatin1Char('[') + below + QLatin1Char(']');
        parts << part;
    }
    return parts.join(QLatin1Char(','));
}

BillsTemplateRow row(const char* key, std::optional<int> id = std::nullopt, const char* name = "")
{
    BillsTemplateRow r;
    r.key = QString::fromUtf8(key);
    r.id = id;
    r.name = QString::fromUtf8(name);
    return r;
}

const BillsTemplateNode& nodeWithID(const std::vector<BillsTemplateNode>& nodes, int id)
{
    for (const BillsTemplateNode& node : nodes)
        if (node.id == id)
            return node;
    throw std::runtime_error("no node with ID " + std::to_string(id));
}

} // namespace

TEST(BillsTemplateReader, ShippedTemplateHoldsTheFixedNodesInTheirRoles)
{
    const BillsTemplateReader reader(shippedTemplate);
    const std::vector<BillsTemplateNode>& nodes = reader.nodes();

    // The top level in sibling order: the chapters' total first, the bid
    // summary lines, then the contract-price adjustments.
    std::vector<int> topLevel;
    for (const BillsTemplateNode* node : childrenOf(nodes, -1))
        topLevel.push_back(node->id);
    EXPECT_EQ(topLevel, (std::vector<int> { 1, 10, 11, 2, 3, 12, 7, 34, 9, 15, 16 }));

    // The nodes of the bills total are all top-level, so no amount is counted
    // twice; the material adjustment is a leaf below one of them.
    const int totalNodes[] = { 1, 2, 3, 7, 9, 15, 16, 34 };
    for (int id : totalNodes) {
        SCOPED_TRACE(id);
        EXPECT_EQ(nodeWithID(nodes, id).parentId, -1);
        EXPECT_FALSE(nodeWithID(nodes, id).name.isEmpty());
    }
    EXPECT_EQ(nodeWithID(nodes, 54).parentId, 7);
    EXPECT_TRUE(childrenOf(nodes, 54).empty());
    EXPECT_EQ(nodeWithID(nodes, 1).name, QStringLiteral("第100章至700章清单合计"));
    EXPECT_EQ(nodeWithID(nodes, 54).name, QStringLiteral("材料价差调整"));

    // Node 1 holds the seven chapters in order, each with its sections.
    const auto chapters = childrenOf(nodes, 1);
    ASSERT_EQ(chapters.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(chapters[i]->code, QStringLiteral("1-%1").arg(i + 1));
        EXPECT_TRUE(chapters[i]->name.startsWith(QStringLiteral("第%1章").arg((i + 1) * 100)));
        EXPECT_FALSE(childrenOf(nodes, chapters[i]->id).empty());
    }
    QStringList pavementCodes;
    for (const BillsTemplateNode* section : childrenOf(nodes, chapters[2]->id))
        pavementCodes << section->code;
    ASSERT_EQ(pavementCodes.size(), 12);
    for (int i = 0; i < pavementCodes.size(); ++i)
        EXPECT_EQ(pavementCodes[i], QStringLiteral("1-3-%1").arg(i + 1));

    // Every node without a fixed ID is numbered from 101 in sheet order; the
    // skeleton holds only work-breakdown items.
    int next = BillsTemplateReader::FirstNewID;
    for (const BillsTemplateNode& node : nodes) {
        SCOPED_TRACE(node.key.toStdString());
        EXPECT_TRUE(node.bCode.isEmpty());
        EXPECT_EQ(node.code, QString(node.key).replace(QLatin1Char('.'), QLatin1Char('-')));
        if (node.id < 100)
            EXPECT_EQ(node.flag, QStringLiteral("1"));
        else
            EXPECT_EQ(node.id, next++);
    }
    EXPECT_EQ(reader.rows().size(), nodes.size());
}

// Where the ledger counts a leaf follows the shipped template's top-level
// items: every one is an item of the template, and only the leaves under
// 第100章至700章清单合计 and 计日工合计 are bills; those under the others
// (7-2 价格指数调差 under 价格调整, a sub-item of 索赔 …) count in their rows.
// A top-level item of another ledger is none of the template's: a chapter
// kept at the top under one of its IDs, an item of another layout (40), an
// item of the user's.
TEST(BillsTemplateReader, EveryTopLevelItemOfTheShippedTemplateSaysWhetherItHoldsBills)
{
    const BillsTemplateReader reader(shippedTemplate);
    QList<int> bills;
    for (const BillsTemplateNode* node : childrenOf(reader.nodes(), -1)) {
        SCOPED_TRACE(node->id);
        const int item = LedgerTemplateItemOf(node->id, node->name);
        EXPECT_EQ(item, node->id);
        if (CountsAsBills(item))
            bills << node->id;
    }
    EXPECT_EQ(bills, (QList<int> { 1, 2 }));
    const struct {
        int id;
        const char* name;
    } others[] = { { 3, "第300章 路面" }, { 7, "第700章 绿化及环境保护设施" }, { 40, "计日工" }, { 54, "材料价差调整" },
        { 150, "路基工程" } };
    for (const auto& other : others) {
        EXPECT_EQ(LedgerTemplateItemOf(other.id, QString::fromUtf8(other.name)), 0) << other.id;
    }
}

TEST(BillsTemplateReader, ReadsColumnsByTheirHeadersAndTrimsCells)
{
    const BillsTemplateReader reader(fixtures + QStringLiteral("/TemplateColumns.xls"));
    const std::vector<BillsTemplateRow>& rows = reader.rows();
    ASSERT_EQ(rows.size(), 6u); // the row with a blank hierarchy number is skipped
    EXPECT_EQ(rows[0].key, QStringLiteral("1"));
    EXPECT_EQ(rows[0].name, QStringLiteral("总则"));
    EXPECT_EQ(rows[0].code, QStringLiteral("1"));
    EXPECT_EQ(rows[0].id, 8);
    EXPECT_EQ(rows[0].flag, QStringLiteral("1"));
    EXPECT_EQ(rows[0].sheetRow, 1);
    EXPECT_EQ(rows[2].bCode, QStringLiteral("203-1"));
    EXPECT_EQ(rows[2].units, QStringLiteral("m3"));
    EXPECT_EQ(rows[5].units, QStringLiteral("总额"));
    EXPECT_EQ(rows[5].id, 9);

    // IDs "abc", "0", "-3" and "2.5" are no IDs: those nodes are numbered anew.
    EXPECT_EQ(outline(reader.nodes()), QStringLiteral("1:8[1.1:101,1.2:102,1.3:103],2:104,3:9"));
}

TEST(BillsTemplateReader, RefusesWorkbooksItCannotUse)
{
    try {
        BillsTemplateReader reader(fixtures + QStringLiteral("/TemplateNoLevel.xls"));
        ADD_FAILURE() << "read a template without hierarchy numbers";
    } catch (const EBillsTemplate& e) {
        EXPECT_TRUE(e.userMessage().contains(QStringLiteral("层次编号"))) << e.what();
    }
    EXPECT_THROW(BillsTemplateReader(fixtures + QStringLiteral("/NoSuchTemplate.xls")), EXlsReader);
}

TEST(BillsTemplateReader, BuildsTheTreeFromHierarchyNumbers)
{
    struct Case {
        const char* what;
        std::vector<BillsTemplateRow> rows;
        const char* outline;
    } cases[] = {
        { "numeric levels sort by value", { row("1"), row("1.10"), row("1.2"), row("1.9") },
            "1:101[1.2:103,1.9:104,1.10:102]" },
        { "a missing level hangs below the longest existing prefix", { row("1"), row("1.2.3"), row("1.2") },
            "1:101[1.2:103,1.2.3:102]" },
        { "without any prefix a node is top-level", { row("2.1"), row("1") }, "1:102,2.1:101" },
        { "1.20 is not looked for below 1.2", { row("1"), row("1.2"), row("1.20"), row("1.20.1") },
            "1:101[1.2:102,1.20:103[1.20.1:104]]" },
        { "given IDs stay and new IDs pass them by", { row("1", 5), row("2"), row("3", 101), row("4") },
            "1:5,2:102,3:101,4:103" },
        { "rows without a hierarchy number are left out", { row(""), row("1") }, "1:101" },
        { "no rows", {}, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(outline(BillsTemplateReader::BuildNodes(c.rows)), QString::fromUtf8(c.outline));
    }
}

TEST(BillsTemplateReader, RepeatedHierarchyNumberUpdatesTheFirstNode)
{
    const auto nodes = BillsTemplateReader::BuildNodes({ row("1", 7, "旧名"), row("1.1"), row("1", 8, "新名") });
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].id, 7);
    EXPECT_EQ(nodes[0].name, QStringLiteral("新名"));
    EXPECT_EQ(nodes[1].parentId, 7);
}

TEST(BillsTemplateReader, RefusesTheSameIDOnTwoNodes)
{
    std::vector<BillsTemplateRow> rows = { row("1", 3), row("2", 3) };
    rows[0].sheetRow = 1;
    rows[1].sheetRow = 4;
    try {
        BillsTemplateReader::BuildNodes(rows);
        ADD_FAILURE() << "accepted a duplicate ID";
    } catch (const EBillsTemplate& e) {
        EXPECT_EQ(e.userMessage(), QStringLiteral("台账模板中的节点ID 3重复（第2行与第5行）。"));
    }
}

TEST(BillsTemplateReader, ParsesIDCells)
{
    const std::pair<const char*, std::optional<int>> cases[] = {
        { "54", 54 },
        { " 7 ", 7 },
        { "", std::nullopt },
        { "abc", std::nullopt },
        { "0", std::nullopt },
        { "-3", std::nullopt },
        { "2.5", std::nullopt },
        { "1e2", std::nullopt },
    };
    for (const auto& [text, id] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(BillsTemplateReader::ParseID(QString::fromUtf8(text)), id);
    }
}
