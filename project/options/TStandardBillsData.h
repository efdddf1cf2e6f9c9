#pragma once

#include "project/util/BillsJsonExport.h"

#include <QString>
#include <memory>
#include <vector>

class SqlDatabase;
class TndADOProvider;
class TndDataSet;
class TndDataView;
class TndIDTree;

// One standard bill library as the program shows it: the table "BillsTree"
// of the library file, whose own columns (ID, ParentID, NextID, Code,
// B_Code, Name, Unit) the program reads and whose four computed columns
// (BillsOrder, BillsLevel, FullPath, IsLeaf) it keeps in step with the
// tree.
class TStandardBillsData
{
public:
    TStandardBillsData();
    ~TStandardBillsData();
    TStandardBillsData(const TStandardBillsData&) = delete;
    TStandardBillsData& operator=(const TStandardBillsData&) = delete;

    // Loads the table of the database, adds the indexes "idxID", "ndxCode"
    // and "nddBCode", builds the tree and expands its first top-level node.
    // Raises EQmError, and stays closed, for a database that is no library,
    // for parent or sibling links that loop, and for a tree deeper than
    // kMaxBillsTreeLevels.
    void Open(SqlDatabase& connection);
    void Close();
    bool IsOpen() const;
    // Writes the changed rows back.
    void Save();

    // Sets the computed columns of every node: BillsLevel (1 at the top),
    // BillsOrder (1-based among its siblings), FullPath (the IDs from the
    // top down joined by ".") and IsLeaf. Only values that differ change.
    // One pass in tree order, each path made from its parent's.
    void FillTreeColumns();

    // The nodes in tree order as the JSON export writes them.
    std::vector<BillsJsonNode> JsonNodes() const;
    // The library tree as a JSON file (UTF-8, lines ended with CR LF); an
    // empty tree gives "[]".
    void SaveToJsonFile(const QString& fileName) const;

    TndDataSet& nddStdBills() const { return *m_dataSet; }
    TndDataView& ndvStdBills() const { return *m_view; }
    TndIDTree& Tree() const { return *m_tree; }

private:
    std::unique_ptr<TndADOProvider> m_provider;
    std::unique_ptr<TndDataSet> m_dataSet;
    std::unique_ptr<TndDataView> m_view;
    std::unique_ptr<TndIDTree> m_tree;
};
