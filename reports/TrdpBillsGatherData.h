#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class SqlDatabase;
struct TGclNode;
struct TLeafXmjNode;

// The bills gather of a tender written into the report preparation tables of
// its working main database, which the templates with "数据准备=1" read:
//   rdp_GclBills        one row per gathered bill item
//   rdp_DetailGclBills  its ledger bills (LeafXmjID -1 without a work item)
//   rdp_DetailDealBills its signed-contract bills
//   rdp_DetailBGLBills  its change-order bills
//   rdp_LeafXmjs        the leaf work-breakdown items of the gather
class TrdpBillsGatherData
{
public:
    // The five tables, in the order they are created.
    static const QStringList& TableNames();
    // Creates the tables that are missing through the table upgrader.
    // Raises EQmError when one cannot be made.
    static void CreateTables(SqlDatabase& db);

    explicit TrdpBillsGatherData(SqlDatabase& db);

    // Adds the rows of one gather run: the items with their details, then
    // the leaf work items. Runs inside the caller's transaction.
    void WriteGather(const std::vector<TGclNode*>& groups, const std::vector<TLeafXmjNode*>& leafItems);

    // Test seam: called before the rows of each table are written; an
    // exception thrown here fails the write.
    std::function<void(const QString& table)> BeforeTable;

private:
    void writeGroups(const std::vector<TGclNode*>& groups);
    void writeLeafItems(const std::vector<TLeafXmjNode*>& leafItems);

    SqlDatabase& m_db;
};
