#pragma once

#include <QString>
#include <memory>

class SqlDatabase;
class TndADOProvider;
class TndDataSet;
class TndDataView;
class TndIDTree;

// One table of a plain database file read as a tree by ID, ParentID and
// NextSiblingID: a connection, a provider, a data set, a view over it and
// the tree over the view, made and opened in this order and freed in
// reverse.
class TDbTreeData
{
public:
    // Opens the file read-only and the table. Raises EQmError when the file
    // is no database, lacks the table or the tree cannot be built.
    TDbTreeData(const QString& file, const QString& table);
    ~TDbTreeData();
    TDbTreeData(const TDbTreeData&) = delete;
    TDbTreeData& operator=(const TDbTreeData&) = delete;

    TndDataSet& nddDbTree() const { return *m_dataSet; }
    TndDataView& ndvDbTree() const { return *m_view; }
    TndIDTree& Tree() const { return *m_tree; }

private:
    std::unique_ptr<SqlDatabase> m_connection;
    std::unique_ptr<TndADOProvider> m_provider;
    std::unique_ptr<TndDataSet> m_dataSet;
    std::unique_ptr<TndDataView> m_view;
    std::unique_ptr<TndIDTree> m_tree;
};
