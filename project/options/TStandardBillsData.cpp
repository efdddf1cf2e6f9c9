#include "project/options/TStandardBillsData.h"

#include "dataset/TndADOProvider.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "dataset/TndViewColumn.h"
#include "platform/SqlDatabase.h"

namespace
{

const QString kTable = QStringLiteral("BillsTree");
constexpr const char* kViewColumns[] = { "ID", "ParentID", "NextID", "Code", "B_Code", "Name", "Unit" };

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
    return record->Values(field->Index());
}

void fillNode(const TndIDTreeNode* node, int order, const QString& parentPath, const ComputedFields& fields)
{
    const QString path = parentPath.isEmpty() ? QString::number(node->ID())
                                              : parentPath + QLatin1Char('.') + QString::number(node->ID());
    if (TndDataRecord* record = node->GetRecord()) {
        record->BeginUpdate();
        valueOf(record, fields.level)->SetAsInteger(node->GetLevel() + 1);
        valueOf(record, fields.order)->SetAsInteger(order);
        valueOf(record, fields.fullPath)->SetAsString(path);
        valueOf(record, fields.isLeaf)->SetAsBoolean(!node->GetHasChildren());
        record->EndUpdate();
    }
    int childOrder = 1;
    for (const TndIDTreeNode* child : node->Children())
        fillNode(child, childOrder++, path, fields);
}

} // namespace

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

TStandardBillsData::~TStandardBillsData()
{
    m_tree.reset();
    m_view.reset();
    m_dataSet.reset();
    m_provider.reset();
}

void TStandardBillsData::Open(SqlDatabase& connection)
{
    Close();
    QStringList missing;
    for (const char* name : kViewColumns)
        missing.append(QString::fromLatin1(name));
    for (const SqlColumnInfo& column : connection.columns(kTable))
        missing.removeIf(
            [&column](const QString& name) { return name.compare(column.name, Qt::CaseInsensitive) == 0; });
    if (!missing.isEmpty())
        throw EQmError(QStringLiteral("文件[%1]不是标准清单文件！").arg(connection.path()),
            QStringLiteral("BillsTree lacks ") + missing.join(QLatin1Char(',')));

    m_provider->SetConnection(&connection);
    m_dataSet->Open();
    m_dataSet->AddIndex(QStringLiteral("idxID"), QStringLiteral("ID"));
    m_dataSet->AddIndex(QStringLiteral("ndxCode"), QStringLiteral("Code"));
    m_dataSet->AddIndex(QStringLiteral("nddBCode"), QStringLiteral("B_Code"));
    // The columns find their fields once the table's fields are loaded.
    m_view->Columns().ResolveFields();
    m_view->Open();
    m_tree->SetDataView(m_view.get());
    if (TndIDTreeNode* first = m_tree->GetFirstNode())
        first->Expand();
}

void TStandardBillsData::Close()
{
    m_tree->SetDataView(nullptr);
    m_view->Close();
    m_dataSet->Close();
    m_dataSet->IndexList().Clear();
    m_provider->SetConnection(nullptr);
}

bool TStandardBillsData::IsOpen() const
{
    return m_dataSet->Active();
}

void TStandardBillsData::Save()
{
    m_dataSet->Save();
}

void TStandardBillsData::FillTreeColumns()
{
    const ComputedFields fields { m_dataSet->FindField(QStringLiteral("BillsOrder")),
        m_dataSet->FindField(QStringLiteral("BillsLevel")), m_dataSet->FindField(QStringLiteral("FullPath")),
        m_dataSet->FindField(QStringLiteral("IsLeaf")) };
    if (!fields.order || !fields.level || !fields.fullPath || !fields.isLeaf)
        throw EQmError(QStringLiteral("标准清单缺少计算列"), QStringLiteral("BillsTree lacks a computed column"));
    int order = 1;
    for (const TndIDTreeNode* node : m_tree->Root()->Children())
        fillNode(node, order++, QString(), fields);
}

std::vector<BillsJsonNode> TStandardBillsData::JsonNodes() const
{
    std::vector<BillsJsonNode> nodes;
    nodes.reserve(size_t(m_tree->GetCount()));
    const TndField* code = m_dataSet->FindField(QStringLiteral("Code"));
    const TndField* bCode = m_dataSet->FindField(QStringLiteral("B_Code"));
    const TndField* name = m_dataSet->FindField(QStringLiteral("Name"));
    const TndField* unit = m_dataSet->FindField(QStringLiteral("Unit"));
    std::vector<QString> paths; // the path of the last node seen at each depth
    for (int i = 0; i < m_tree->GetCount(); ++i) {
        const TndIDTreeNode* node = m_tree->GetItem(i);
        const int level = node->GetLevel();
        paths.resize(size_t(level) + 1);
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
    WriteBillsJsonFile(fileName, JsonNodes());
}
