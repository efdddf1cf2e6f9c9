/*
 * Opens the BillsTree table of a standard bill library as a tree, refuses malformed ones, and
 * derives per-node values from the tree's shape. The provider feeds the data set, the data set
 * feeds the view, and the view feeds the tree, which is linked by ID, ParentID and NextID. Open()
 * checks the columns, loads the records, looks for loops and then for excessive depth, closing
 * again if either of the last two checks fails. Once open, FillTreeColumns() writes level, order,
 * path and leaf flag into the records, while JsonNodes() computes the same kind of values for
 * export without touching them.
 */
#include "project/options/TStandardBillsData.h"

#include "dataset/TndADOProvider.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "dataset/TndViewColumn.h"
#include "platform/SqlDatabase.h"
#include "project/records/BillsTreeLevels.h"

#include <QHash>
#include <algorithm>

namespace
{

const QString kTable = QStringLiteral("BillsTree");
// These columns are both shown by the view and required by Open(). The computed columns are left
// out, so a library without them still opens and fails just in FillTreeColumns().
constexpr const char* kViewColumns[] = { "ID", "ParentID", "NextID", "Code", "B_Code", "Name", "Unit" };

// A pointer here is null when the table lacks that column; FillTreeColumns() tests all four before
// using them.
struct ComputedFields {
    TndField* order;
    TndField* level;
    TndField* fullPath;
    TndField* isLeaf;
};

// The text of a field of the record; empty for null or no field.
QString textOf(const TndDataRecord* record, const TndField* field)
{
    const TndValue* value = record && field ? record->Values(field->Index()) : nullptr;
    return value && !value->IsNull() ? value->AsString() : QString();
}

TndValue* valueOf(TndDataRecord* record, const TndField* field)
{
    // Unlike textOf(), this checks nothing: the record and the field must both exist.
    return record->Values(field->Index());
}

// The IDs on loops of one kind of link (each ID names at most one other by
// it; a link to no ID of the table ends a chain), each loop's members once,
// in one pass over the links.
QList<int> loopMembers(const QHash<int, int>& links)
{
    // An ID without a state has not been walked yet. OnPath marks the walk in progress, Done the
    // finished ones.
    enum : quint8 { OnPath = 1, Done = 2 };
    QHash<int, quint8> state;
    QList<int> members;
    std::vector<int> path;
    for (auto start = links.cbegin(); start != links.cend(); ++start) {
        path.clear();
        int id = start.key();
        // The walk stops at an ID without a link or one seen before. With 1→2, 2→3 and 3→2,
        // starting at 1 walks 1, 2, 3 and stops at 2, so the loop is 2 and 3, and 1 merely leads
        // into it.
        while (links.contains(id) && !state.contains(id)) {
            state.insert(id, OnPath);
            path.push_back(id);
            id = links.value(id);
        }
        if (state.value(id) == OnPath) {
            // id is on the walk just made: the loop runs from it to the end.
            for (auto member = std::find(path.begin(), path.end(), id); member != path.end(); ++member)
                members << *member;
        }
        // Marking the walk as Done keeps a later walk that runs into it from reporting the same
        // loop again.
        for (const int walked : path)
            state.insert(walked, Done);
    }
    // QHash iterates in no fixed order, so sorting keeps the message the same from run to run.
    std::sort(members.begin(), members.end());
    return members;
}

QString idList(const QList<int>& ids)
{
    constexpr qsizetype kShown = 10;
    QStringList texts;
    // Twelve IDs show the first ten followed by "等"; ten or fewer are listed in full.
    for (qsizetype i = 0; i < std::min(kShown, ids.size()); ++i)
        texts << QString::number(ids[i]);
    return texts.join(QStringLiteral("、")) + (ids.size() > kShown ? QStringLiteral("等") : QString());
}

// Refuses a library whose parent links or sibling links (between children
// of one parent) loop: the tree would cut such a loop somewhere and show the
// library in a shape nobody wrote.
void checkNoLoops(const TndDataSet& dataSet)
{
    const TndField* id = dataSet.FindField(QStringLiteral("ID"));
    const TndField* parentID = dataSet.FindField(QStringLiteral("ParentID"));
    const TndField* nextID = dataSet.FindField(QStringLiteral("NextID"));
    // A null link reads as -1, which the tests below treat as no link.
    const auto integer = [](const TndDataRecord* record, const TndField* field) {
        const TndValue* value = record->Values(field->Index());
        return value && !value->IsNull() ? value->AsInteger() : -1;
    };
    QHash<int, int> parents;
    // Filled for the whole table first, because a link may name a record that comes later.
    QHash<int, int> parentOf;
    for (int i = 0; i < dataSet.RecordCount(); ++i) {
        const TndDataRecord* record = dataSet.Records(i);
        parentOf.insert(integer(record, id), integer(record, parentID));
    }
    QHash<int, int> nexts;
    for (int i = 0; i < dataSet.RecordCount(); ++i) {
        const TndDataRecord* record = dataSet.Records(i);
        const int self = integer(record, id);
        const int parent = integer(record, parentID);
        const int next = integer(record, nextID);
        // A parent that is not in the table ends the chain. A node naming itself as parent is kept
        // as a link and reported as a loop of one.
        if (parent >= 0 && parentOf.contains(parent))
            parents.insert(self, parent);
        // A node naming itself as its next sibling only ends its chain.
        if (next >= 0 && next != self && parentOf.contains(next) && parentOf.value(next) == parent)
            nexts.insert(self, next);
    }
    // Parent loops are reported first, so a library with both kinds gets this message.
    if (const QList<int> looping = loopMembers(parents); !looping.isEmpty())
        throw EQmError(QStringLiteral("节点的上下级关系构成循环（ID：%1）。").arg(idList(looping)),
            QStringLiteral("ParentID loop in BillsTree"));
    if (const QList<int> looping = loopMembers(nexts); !looping.isEmpty())
        throw EQmError(QStringLiteral("同级节点的前后关系构成循环（ID：%1）。").arg(idList(looping)),
            QStringLiteral("NextID loop in BillsTree"));
}

} // namespace

// Wires the four objects together without loading data. The view's columns have just names at this
// point and are matched to fields in Open().
TStandardBillsData::TStandardBillsData()
    : m_provider(std::make_unique<TndADOProvider>())
    , m_dataSet(std::make_unique<TndDataSet>(QStringLiteral("nddStdBills")))
    , m_view(std::make_unique<TndDataView>(QStringLiteral("ndvStdBills")))
    , m_tree(std::make_unique<TndIDTree>())
{
    m_provider->SetTableName(kTable);
    m_dataSet->SetProvider(m_provider.get());
    for (const char* name : kViewColumns)
        m_view->Columns().Add()->SetFieldName(QString::fromLatin1(name));
    m_view->SetDataSet(m_dataSet.get());
    m_tree->SetKeyFieldName(QStringLiteral("ID"));
    m_tree->SetParentFieldName(QStringLiteral("ParentID"));
    m_tree->SetNextSiblingFieldName(QStringLiteral("NextID"));
    m_tree->SetAutoExpand(false);
}

// Released from the tree down to the provider, so each object goes before the one it was given a
// pointer to.
TStandardBillsData::~TStandardBillsData()
{
    m_tree.reset();
    m_view.reset();
    m_dataSet.reset();
    m_provider.reset();
}

void TStandardBillsData::Open(SqlDatabase& connection)
{
    // Closing first means that a file refused for missing columns also leaves the previous library
    // closed.
    Close();
    // Starts with all the required names and strikes out those the table has, ignoring letter
    // case. What remains goes into the error detail.
    QStringList missing;
    for (const char* name : kViewColumns)
        missing.append(QString::fromLatin1(name));
    for (const SqlColumnInfo& column : connection.columns(kTable))
        missing.removeIf(
            [&column](const QString& name) { return name.compare(column.name, Qt::CaseInsensitive) == 0; });
    if (!missing.isEmpty())
        throw EQmError(QStringLiteral("文件[%1]不是标准清单文件！").arg(connection.path()),
            QStringLiteral("BillsTree lacks ") + missing.join(QLatin1Char(',')));

    // Just the address is handed over, so the connection has to outlive the open library; Close()
    // sets it back to null.
    m_provider->SetConnection(&connection);
    m_dataSet->Open();
    m_dataSet->AddIndex(QStringLiteral("idxID"), QStringLiteral("ID"));
    m_dataSet->AddIndex(QStringLiteral("ndxCode"), QStringLiteral("Code"));
    m_dataSet->AddIndex(QStringLiteral("nddBCode"), QStringLiteral("B_Code"));
    // The columns find their fields once the table's fields are loaded.
    m_view->Columns().ResolveFields();
    m_view->Open();
    try {
        // Runs on the plain records before the tree gets its view, while the links are still as
        // they were written.
        checkNoLoops(*m_dataSet);
        m_tree->SetDataView(m_view.get());
        // The depth is measured on the built tree, so this has to follow SetDataView(). A library
        // of exactly kMaxBillsTreeLevels levels is accepted.
        if (const int levels = DeepestLevel(*m_tree); levels > kMaxBillsTreeLevels)
            throw EQmError(QStringLiteral("清单深达%1层，超过了最多%2层的限制。").arg(levels).arg(kMaxBillsTreeLevels),
                QStringLiteral("BillsTree has %1 levels").arg(levels));
    } catch (...) {
        Close();
        throw;
    }
    // With automatic expansion off, this opens the first node alone. An empty table has no first
    // node.
    if (TndIDTreeNode* first = m_tree->GetFirstNode())
        first->Expand();
}

void TStandardBillsData::Close()
{
    // Users are detached before their sources: tree, view, data set, then connection. Open() also
    // calls this on an object that was never opened.
    m_tree->SetDataView(nullptr);
    m_view->Close();
    m_dataSet->Close();
    // Open() adds its three indexes each time, so the old ones must go first or they would pile up
    // under the same names.
    m_dataSet->IndexList().Clear();
    m_provider->SetConnection(nullptr);
}

bool TStandardBillsData::IsOpen() const
{
    return m_dataSet->Active();
}

void TStandardBillsData::Save()
{
    // FillTreeColumns() does not call this itself, so a caller who wants the computed values
    // stored saves afterwards.
    m_dataSet->Save();
}

void TStandardBillsData::FillTreeColumns()
{
    const ComputedFields fields { m_dataSet->FindField(QStringLiteral("BillsOrder")),
        m_dataSet->FindField(QStringLiteral("BillsLevel")), m_dataSet->FindField(QStringLiteral("FullPath")),
        m_dataSet->FindField(QStringLiteral("IsLeaf")) };
    // Checked before the first record is changed, so a missing column cannot leave the table half
    // filled.
    if (!fields.order || !fields.level || !fields.fullPath || !fields.isLeaf)
        throw EQmError(QStringLiteral("标准清单缺少计算列"), QStringLiteral("BillsTree lacks a computed column"));
    // In tree order a node's parent was met last at the level above: one
    // pass, each path made once from its parent's.
    const std::vector<int> levels = NodeLevels(*m_tree);
    std::vector<QString> paths; // the path of the last node met at each level
    for (int i = 0; i < m_tree->GetCount(); ++i) {
        const TndIDTreeNode* node = m_tree->GetItem(i);
        const size_t level = static_cast<size_t>(levels[static_cast<size_t>(i)]);
        // Levels start at 1, and the resize drops paths deeper than this node. For IDs 1, 4, 9 and
        // 7 at levels 1, 2, 3 and 2 the paths are "1", "1.4", "1.4.9" and "1.7".
        paths.resize(level);
        paths[level - 1] = level == 1 ? QString::number(node->ID())
                                      : paths[level - 2] + QLatin1Char('.') + QString::number(node->ID());
        TndDataRecord* record = node->GetRecord();
        // The path is already noted above, so the children of a node without a record still build
        // on it.
        if (!record)
            continue;
        record->BeginUpdate();
        valueOf(record, fields.level)->SetAsInteger(static_cast<int>(level));
        // The child index counts from 0, the stored order from 1.
        valueOf(record, fields.order)->SetAsInteger(node->GetChildIndex() + 1);
        valueOf(record, fields.fullPath)->SetAsString(paths[level - 1]);
        valueOf(record, fields.isLeaf)->SetAsBoolean(!node->GetHasChildren());
        record->EndUpdate();
    }
}

std::vector<BillsJsonNode> TStandardBillsData::JsonNodes() const
{
    std::vector<BillsJsonNode> nodes;
    nodes.reserve(size_t(m_tree->GetCount()));
    // A column that is not found gives empty text through textOf() instead of an error.
    const TndField* code = m_dataSet->FindField(QStringLiteral("Code"));
    const TndField* bCode = m_dataSet->FindField(QStringLiteral("B_Code"));
    const TndField* name = m_dataSet->FindField(QStringLiteral("Name"));
    const TndField* unit = m_dataSet->FindField(QStringLiteral("Unit"));
    const std::vector<int> levels = NodeLevels(*m_tree);
    std::vector<QString> paths; // the path of the last node seen at each depth
    for (int i = 0; i < m_tree->GetCount(); ++i) {
        const TndIDTreeNode* node = m_tree->GetItem(i);
        // Depth counts from 0 here, one less than in FillTreeColumns(); json.level adds the one
        // back, so both give the same level.
        const int level = levels[static_cast<size_t>(i)] - 1;
        paths.resize(size_t(level) + 1);
        // Paths are joined with "-" here and with "." in the FullPath column, so the two texts are
        // not interchangeable: "1-4-9" against "1.4.9".
        paths[size_t(level)] = level == 0 ? QString::number(node->ID())
                                          : paths[size_t(level) - 1] + QLatin1Char('-') + QString::number(node->ID());
        const TndDataRecord* record = node->GetRecord();
        BillsJsonNode json;
        json.id = node->ID();
        json.parentId = node->GetParentID();
        json.order = node->GetChildIndex() + 1;
        json.fullPath = paths[size_t(level)];
        json.level = level + 1;
        json.isLeaf = !node->GetHasChildren();
        // A node without a record is still exported, with these four texts empty, so its children
        // keep a parent in the output.
        json.code = textOf(record, code);
        json.bCode = textOf(record, bCode);
        json.name = textOf(record, name);
        json.unit = textOf(record, unit);
        nodes.push_back(std::move(json));
    }
    return nodes;
}

void TStandardBillsData::SaveToJsonFile(const QString& fileName) const
{
    // The nodes are computed afresh from the tree, so this does not depend on FillTreeColumns()
    // having run.
    WriteBillsJsonFile(fileName, JsonNodes());
}
