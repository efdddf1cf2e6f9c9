/*
 * Opens a database file read-only and stacks a provider, a data set, a view and an ID tree on it,
 * each handed a raw pointer to the layer below. The constructor either ends with an active tree or
 * throws.
 */
#include "project/imports/TDbTreeData.h"

#include "dataset/TndADOProvider.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndIDTree.h"
#include "platform/SqlDatabase.h"

TDbTreeData::TDbTreeData(const QString& file, const QString& table)
    : m_connection(std::make_unique<SqlDatabase>(SqlDatabase::open(file, SqlDatabase::Mode::ReadOnly)))
    , m_provider(std::make_unique<TndADOProvider>())
    , m_dataSet(std::make_unique<TndDataSet>(QStringLiteral("nddDbTree")))
    , m_view(std::make_unique<TndDataView>(QStringLiteral("ndvDbTree")))
    , m_tree(std::make_unique<TndIDTree>())
{
    if (!m_connection->hasTable(table))
        throw EQmError(QStringLiteral("文件中没有数据表[%1]。").arg(table), file);
    m_provider->SetConnection(m_connection.get());
    m_provider->SetTableName(table);
    m_dataSet->SetProvider(m_provider.get());
    m_dataSet->Open();
    m_view->SetDataSet(m_dataSet.get());
    m_view->Open();
    // The three link fields are named before the view is attached, so the tree knows them when it
    // gets its rows.
    m_tree->SetKeyFieldName(QStringLiteral("ID"));
    m_tree->SetParentFieldName(QStringLiteral("ParentID"));
    m_tree->SetNextSiblingFieldName(QStringLiteral("NextSiblingID"));
    m_tree->SetDataView(m_view.get());
    if (!m_tree->Active())
        throw EQmError(QStringLiteral("文件中的数据表[%1]不是一棵树。").arg(table), file);
}

TDbTreeData::~TDbTreeData()
{
    // When the constructor throws, this body does not run and the members go in reverse order of
    // declaration, so that order must stay the same as here.
    m_tree.reset();
    m_view.reset();
    m_dataSet.reset();
    m_provider.reset();
    m_connection.reset();
}
