/*
 * Turns the template sheet into rows and the rows into a linked tree. The constructor finds the
 * columns by header, collects the trimmed rows and passes them to BuildNodes, which feeds a
 * SkeletonBuilder one row at a time and then calls finish. While the tree grows, nodes refer to
 * each other by index into one vector. IDs, parents and next siblings are filled in at the end,
 * once every ID given by the sheet is known. Row order matters, since a parent is sought only
 * among nodes already added.
 */
#include "project/storage/BillsTemplateReader.h"

#include "platform/XlsReader.h"

#include <QHash>
#include <QStringList>

namespace
{

const QChar levelSeparator = QLatin1Char('.');

// Trims blanks and control characters at both ends.
QString trimBlanks(const QString& text)
{
    // For text made only of blanks begin runs up to end, and the result is empty.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

// An index of -1 means the header was not found. findColumns returns only when all five are set,
// so its caller can use them unchecked.
struct Columns {
    int key = -1;
    int code = -1;
    int bCode = -1;
    int name = -1;
    int units = -1;
};

Columns findColumns(const XlsReader& xls, const QString& path)
{
    Columns columns;
    // Header texts match exactly as stored; a later column with the same
    // header wins.
    for (int column = 0; column < xls.columnCount(); ++column) {
        const QString header = xls.cellText(0, column);
        if (header == QStringLiteral("层次编号"))
            columns.key = column;
        else if (header == QStringLiteral("项目节编号"))
            columns.code = column;
        else if (header == QStringLiteral("清单子目号"))
            columns.bCode = column;
        else if (header == QStringLiteral("名称"))
            columns.name = column;
        else if (header == QStringLiteral("单位"))
            columns.units = column;
    }
    const std::pair<int, const char*> required[] = {
        { columns.key, "层次编号" },
        { columns.code, "项目节编号" },
        { columns.bCode, "清单子目号" },
        { columns.name, "名称" },
        { columns.units, "单位" },
    };
    // Stops at the first column missing in the order above, so the message names one column even
    // if several are absent.
    for (const auto& [index, header] : required)
        if (index < 0)
            throw EBillsTemplate(
                QStringLiteral("Excel文件“%1”不是台账模板：缺少列“%2”。").arg(path, QString::fromUtf8(header)));
    return columns;
}

// The hierarchy number without its last level; empty for a one-level number.
QString prefixOf(const QString& key)
{
    const qsizetype dot = key.lastIndexOf(levelSeparator);
    return dot < 0 ? QString() : key.left(dot);
}

// A sort key in which every numeric level is widened to three digits, so that
// 1.10 sorts after 1.9.
QString sortKey(const QString& key)
{
    // "1.9" becomes "001.009" and "1.10" becomes "001.010", so plain text comparison gives the
    // numeric order. A level that is empty, has a non-digit or already has three characters stays
    // as it is.
    QStringList levels = key.split(levelSeparator);
    for (QString& level : levels) {
        bool numeric = !level.isEmpty();
        // isDigit also accepts digits of other scripts; the second test keeps the padding to ASCII
        // ones.
        for (QChar ch : level)
            numeric = numeric && ch.isDigit() && ch.unicode() < 0x80;
        if (numeric && level.size() < 3)
            level = QString(3 - level.size(), QLatin1Char('0')) + level;
    }
    return levels.join(levelSeparator);
}

// The tree while it is built: nodes by index, children as index lists.
class SkeletonBuilder
{
public:
    // The node of the row's hierarchy number, made when it is new.
    void addRow(const BillsTemplateRow& row)
    {
        int index = findByKey(row.key);
        if (index < 0)
            index = addNode(row);
        // A repeated number changes only these fields; the node keeps its place, wished ID and
        // sheet row from the first row that had it.
        Node& node = m_nodes[static_cast<size_t>(index)];
        node.out.code = row.code;
        node.out.bCode = row.bCode;
        node.out.name = row.name;
        node.out.units = row.units;
        node.out.flag = row.flag;
    }

    std::vector<BillsTemplateNode> finish()
    {
        // IDs come first, because linkSiblings copies them into the parent and sibling links.
        assignIDs();
        linkSiblings(m_topLevel, -1);
        for (const Node& node : m_nodes)
            linkSiblings(node.children, node.out.id);
        std::vector<BillsTemplateNode> result;
        result.reserve(m_nodes.size());
        for (const Node& node : m_nodes)
            result.push_back(node.out);
        return result;
    }

private:
    // Children are indexes into m_nodes in sort order, not pointers, because the vector moves its
    // nodes when it grows.
    struct Node {
        BillsTemplateNode out;
        int sheetRow = 0;
        std::optional<int> wishedID;
        std::vector<int> children;
    };

    const std::vector<int>& childrenOf(int index) const
    {
        return index < 0 ? m_topLevel : m_nodes[static_cast<size_t>(index)].children;
    }

    // Walks down from the top: a child with the key is the answer; a child
    // whose key is a level prefix of it is the only branch searched further.
    int findByKey(const QString& key) const
    {
        const std::vector<int>* level = &m_topLevel;
        for (;;) {
            const std::vector<int>* next = nullptr;
            for (int index : *level) {
                const QString& own = m_nodes[static_cast<size_t>(index)].out.key;
                if (own == key)
                    return index;
                // The separator is part of the test, so "1" leads to "1.2" but not to "10".
                if (key.startsWith(own + levelSeparator)) {
                    next = &m_nodes[static_cast<size_t>(index)].children;
                    break;
                }
            }
            if (!next)
                return -1;
            level = next;
        }
    }

    int findParent(const QString& key) const
    {
        // For "1.2.3" this tries "1.2", then "1"; with "1.2" absent the node hangs below "1". When
        // no prefix is left, -1 stands for the top level.
        for (QString prefix = prefixOf(key); !prefix.isEmpty(); prefix = prefixOf(prefix)) {
            const int index = findByKey(prefix);
            if (index >= 0)
                return index;
        }
        return -1;
    }

    int addNode(const BillsTemplateRow& row)
    {
        const int parent = findParent(row.key);
        const int index = static_cast<int>(m_nodes.size());
        Node node;
        node.out.key = row.key;
        node.sheetRow = row.sheetRow;
        node.wishedID = row.id;
        m_nodes.push_back(std::move(node));

        // Taken only after the push_back above, which may move the nodes and would leave an
        // earlier reference dangling.
        std::vector<int>& siblings = parent < 0 ? m_topLevel : m_nodes[static_cast<size_t>(parent)].children;
        const QString mine = sortKey(row.key);
        auto before = siblings.begin();
        // With <= a node goes behind siblings of equal sort key, so "1.1" and "1.01" keep the
        // order in which they were added.
        while (before != siblings.end() && sortKey(m_nodes[static_cast<size_t>(*before)].out.key) <= mine)
            ++before;
        siblings.insert(before, index);
        return index;
    }

    void assignIDs()
    {
        // Given IDs are gathered in a pass of their own, so that a new ID cannot clash with one
        // given further down the sheet. The message adds 1 to each zero-based row index to show
        // rows counted from 1.
        QHash<int, int> sheetRowOfID;
        for (const Node& node : m_nodes) {
            if (!node.wishedID)
                continue;
            const auto taken = sheetRowOfID.constFind(*node.wishedID);
            if (taken != sheetRowOfID.constEnd())
                throw EBillsTemplate(QStringLiteral("台账模板中的节点ID %1重复（第%2行与第%3行）。")
                                         .arg(*node.wishedID)
                                         .arg(*taken + 1)
                                         .arg(node.sheetRow + 1));
            sheetRowOfID.insert(*node.wishedID, node.sheetRow);
        }
        int next = BillsTemplateReader::FirstNewID;
        for (Node& node : m_nodes) {
            if (node.wishedID) {
                node.out.id = *node.wishedID;
                continue;
            }
            // With 101 and 103 given by the sheet, the first two nodes without an ID get 102 and
            // 104.
            while (sheetRowOfID.contains(next))
                ++next;
            node.out.id = next++;
        }
    }

    void linkSiblings(const std::vector<int>& siblings, int parentId)
    {
        // The list is already in sort order, so each node's successor is the next entry; the last
        // gets -1.
        for (size_t i = 0; i < siblings.size(); ++i) {
            BillsTemplateNode& node = m_nodes[static_cast<size_t>(siblings[i])].out;
            node.parentId = parentId;
            node.nextSiblingId = i + 1 < siblings.size() ? m_nodes[static_cast<size_t>(siblings[i + 1])].out.id : -1;
        }
    }

    std::vector<Node> m_nodes;
    std::vector<int> m_topLevel;
};

} // namespace

BillsTemplateReader::BillsTemplateReader(const QString& path)
{
    const XlsReader xls(path);
    const Columns columns = findColumns(xls, path);
    // These two columns are found by position, not by header: they must stand directly to the
    // right of the units column.
    const int idColumn = columns.units + 1;
    const int flagColumn = idColumn + 1;
    for (int row = 1; row < xls.rowCount(); ++row) {
        const QString key = trimBlanks(xls.cellText(row, columns.key));
        if (key.isEmpty())
            continue;
        // The values follow the member order of BillsTemplateRow; reordering that struct would put
        // cells into the wrong fields without notice where types agree.
        m_rows.push_back(
            { row, key, trimBlanks(xls.cellText(row, columns.code)), trimBlanks(xls.cellText(row, columns.bCode)),
                trimBlanks(xls.cellText(row, columns.name)), trimBlanks(xls.cellText(row, columns.units)),
                ParseID(xls.cellText(row, idColumn)), trimBlanks(xls.cellText(row, flagColumn)) });
    }
    m_nodes = BuildNodes(m_rows);
}

std::vector<BillsTemplateNode> BillsTemplateReader::BuildNodes(const std::vector<BillsTemplateRow>& rows)
{
    SkeletonBuilder builder;
    // Tests for an empty key again, since this static method also takes rows that did not come
    // through the constructor.
    for (const BillsTemplateRow& row : rows)
        if (!row.key.isEmpty())
            builder.addRow(row);
    return builder.finish();
}

std::optional<int> BillsTemplateReader::ParseID(const QString& cellText)
{
    bool ok = false;
    // Conversion fails for empty text, for "12.5" and for numbers beyond the range of int; each
    // then counts as no ID.
    const int id = trimBlanks(cellText).toInt(&ok, 10);
    if (!ok || id <= 0)
        return std::nullopt;
    return id;
}
