// The report preparation tables: filled from the bills gather in one
// transaction, built once per window, dropped when the window is done, and
// nothing half made when a step fails.
#include "measure/gathers/TGclGatherModel.h"
#include "platform/SqlDatabase.h"
#include "project/util/AppPaths.h"
#include "reports/TReportPrepare.h"
#include "reports/TrdpBillsGatherData.h"
#include "tests/support/QtPrinters.h"

#include <deque>
#include <gtest/gtest.h>

namespace
{

// A gather result made by hand: each item with two ledger bills (the second
// without a work item), one contract bill and one change-order bill.
struct FakeGather {
    // Three work items are made whatever itemCount is, so FakeGather(0) has no items but still
    // hands over three leaves. A test that wants empty tables must clear leafList as well.
    explicit FakeGather(int itemCount)
    {
        for (int i = 0; i < 3; ++i) {
            // The three leaves differ in Peg so that each takes another path to a length: a range
            // with two stakes, a text that names a place, and an empty string.
            TLeafXmjNode& leaf = leaves.emplace_back();
            leaf.ID = 100 + i;
            leaf.Code = QStringLiteral("1-1-%1").arg(i + 1);
            leaf.Name = QStringLiteral("路基%1").arg(i);
            leaf.Peg = i == 0 ? QStringLiteral("K1+000~K2+300") : (i == 1 ? QStringLiteral("桥头") : QString());
            leaf.Position = QStringLiteral("左幅");
        }
        for (int i = 0; i < itemCount; ++i) {
            TGclNode& group = groups.emplace_back();
            group.ID = i + 1;
            // The apostrophe is there on purpose: it would end an SQL string literal early, so the
            // code only comes back whole if the values are bound or quoted properly.
            group.B_Code = QStringLiteral("203-%1-a'b").arg(i);
            group.Name = QStringLiteral("挖土方");
            group.Units = QStringLiteral("m3");
            group.Price = 12.5;
            group.Quantity = 10 + i;
            group.TotalPrice = 125 + i;
            group.OrgQuantity = 9;
            group.EndGatherTotalPrice = 77.5;
            group.BGLTotalPrice = 3;
            for (int d = 0; d < 2; ++d) {
                TDetailGclNode& detail = details.emplace_back();
                // IDs run on across the items: item i = 1 owns details 3 and 4, with BillsID 5002
                // and 5003. The queries on ID 3 and ID 4 rely on this numbering.
                detail.ID = 2 * i + d + 1;
                detail.BillsID = 5000 + 2 * i + d;
                detail.TreeSerialNo = 2 * i + d;
                // A value is set here only to show that it does not reach the detail table, where
                // the column is expected to be null.
                detail.OrgQuantity = 4;
                detail.CurDealQuantity = 1.5;
                // The first detail of item i points to leaf i % 3, so detail 3 (i = 1) belongs to
                // the leaf with ID 101. The second has no leaf and must come out as -1.
                detail.LeafXmj = d == 0 ? &leaves[size_t(i % 3)] : nullptr;
                group.DetailGcl.push_back(&detail);
            }
            TDetailDealNode& deal = deals.emplace_back();
            deal.ID = i + 1;
            deal.Quantity = 2;
            group.DetailDeal.push_back(&deal);
            TDetailBGLNode& change = changes.emplace_back();
            change.ID = i + 1;
            change.BGBillsID = 900 + i;
            change.BGID = 7;
            change.Code = QStringLiteral("BG-%1").arg(i);
            change.Quantity = 1;
            group.DetailBGL.push_back(&change);
        }
        // The deques are complete by now, so these pointers and those already kept in the Detail
        // lists stay good. Copying or moving a FakeGather would leave them pointing at the old
        // object.
        for (TGclNode& group : groups)
            groupList.push_back(&group);
        for (TLeafXmjNode& leaf : leaves)
            leafList.push_back(&leaf);
    }

    // The runner captures this, so the FakeGather must outlive every TReportPrepare that is given
    // it. It calls back synchronously and counts its calls, which lets a test tell a fresh gather
    // from tables that are reused.
    TReportPrepare::GatherRunner runner()
    {
        return [this](const TGclGatherModel::GatheredEvent& onGathered) {
            ++runs;
            onGathered(groupList, leafList, TGatherNode {});
        };
    }

    // Deques, since emplace_back at the end leaves references to earlier elements valid. With
    // vectors, a reallocation would break the pointers that items hold to their details and
    // details to their leaves.
    std::deque<TLeafXmjNode> leaves;
    std::deque<TGclNode> groups;
    std::deque<TDetailGclNode> details;
    std::deque<TDetailDealNode> deals;
    std::deque<TDetailBGLNode> changes;
    std::vector<TGclNode*> groupList;
    std::vector<TLeafXmjNode*> leafList;
    int runs = 0;
};

class ReportPrepare : public testing::Test
{
protected:
    // The table name is pasted into the SQL text, so pass only fixed names. The result is
    // dereferenced unchecked, which holds because COUNT(*) gives a row even for an empty table.
    int count(const char* table)
    {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)))->toInt();
    }
    QStringList rdpTables()
    {
        QStringList tables;
        for (const QString& table : db.tableNames()) {
            if (table.startsWith(QStringLiteral("rdp_")))
                tables.append(table);
        }
        return tables;
    }
    // When the query yields no value the result is an invalid QVariant, and isNull() is true for
    // that as well as for SQL NULL. A null check therefore means something only for a row known to
    // exist.
    QVariant value(const QString& sql) { return db.scalar(sql).value_or(QVariant()); }

    SqlDatabase db = SqlDatabase::open(GetExePath() + QStringLiteral("Main.dat"));
};

TEST_F(ReportPrepare, TheTablesHoldTheGatherAndAreGoneAfterTheWindow)
{
    FakeGather gather(4);
    {
        // The inner block ends the life of prepare before the last check: its destructor is what
        // drops the tables.
        TReportPrepare prepare(db, gather.runner());
        ASSERT_TRUE(prepare.Prepare(1));
        EXPECT_TRUE(prepare.Prepared());
        EXPECT_EQ(count("rdp_GclBills"), 4);
        EXPECT_EQ(count("rdp_DetailGclBills"), 8);
        EXPECT_EQ(count("rdp_DetailDealBills"), 4);
        EXPECT_EQ(count("rdp_DetailBGLBills"), 4);
        EXPECT_EQ(count("rdp_LeafXmjs"), 3);

        // ID 2 is the item made with i = 1, hence the code 203-1-a'b and the total price 125 + 1 =
        // 126.
        EXPECT_EQ(value(QStringLiteral("SELECT B_Code FROM rdp_GclBills WHERE ID = 2")), QStringLiteral("203-1-a'b"));
        EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT TotalPrice FROM rdp_GclBills WHERE ID = 2")).toDouble(), 126);
        EXPECT_DOUBLE_EQ(
            value(QStringLiteral("SELECT EndGatherTotalPrice FROM rdp_GclBills WHERE ID = 2")).toDouble(), 77.5);
        EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT OrgQuantity FROM rdp_GclBills WHERE ID = 2")).toDouble(), 9);
        // A detail: its item, its source bill, its work item or -1, no ledger
        // quantity columns of its own.
        EXPECT_EQ(value(QStringLiteral("SELECT BillsID || ',' || RelaBillsID || ',' || LeafXmjID FROM "
                                       "rdp_DetailGclBills WHERE ID = 3")),
            QStringLiteral("2,5002,101"));
        // Detail 4 is the second one of item i = 1, the one without a leaf.
        EXPECT_EQ(value(QStringLiteral("SELECT LeafXmjID FROM rdp_DetailGclBills WHERE ID = 4")).toInt(), -1);
        EXPECT_TRUE(value(QStringLiteral("SELECT OrgQuantity FROM rdp_DetailGclBills WHERE ID = 3")).isNull());
        EXPECT_DOUBLE_EQ(
            value(QStringLiteral("SELECT CurDealQuantity FROM rdp_DetailGclBills WHERE ID = 3")).toDouble(), 1.5);
        // BillsID here is the ID of the item, not of a source bill: item 4 was made with i = 3, so
        // its change order is BG-3.
        EXPECT_EQ(
            value(QStringLiteral("SELECT BGLCode FROM rdp_DetailBGLBills WHERE BillsID = 4")), QStringLiteral("BG-3"));
        // From K1+000 to K2+300 is 2300 - 1000 = 1300 metres. The two other leaves have no range,
        // and their length is null rather than 0.
        EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT PegLength FROM rdp_LeafXmjs WHERE ID = 100")).toDouble(), 1300);
        EXPECT_TRUE(value(QStringLiteral("SELECT PegLength FROM rdp_LeafXmjs WHERE ID = 101")).isNull());
        EXPECT_TRUE(value(QStringLiteral("SELECT PegLength FROM rdp_LeafXmjs WHERE ID = 102")).isNull());
        EXPECT_EQ(
            value(QStringLiteral("SELECT RelaPosition FROM rdp_LeafXmjs WHERE ID = 100")), QStringLiteral("左幅"));

        // A second template with the same mode finds the tables as they are.
        EXPECT_TRUE(prepare.Prepare(1));
        // Still one run after two calls of Prepare(1), so the second call neither gathers again
        // nor doubles the rows.
        EXPECT_EQ(gather.runs, 1);
        EXPECT_EQ(count("rdp_GclBills"), 4);
    }
    EXPECT_TRUE(rdpTables().isEmpty());
}

TEST_F(ReportPrepare, AWindowDropsTheTablesLeftBehindAndNoOthers)
{
    // The tables are made before the TReportPrepare exists, as if an earlier run had ended without
    // dropping them. Its constructor alone has to clear them, since Prepare is not called here.
    db.exec(QStringLiteral("CREATE TABLE rdp_GclBills (ID INT); CREATE TABLE P_Keep (ID INT); "
                           "CREATE TABLE RDP_Upper (ID INT);"));
    FakeGather gather(1);
    TReportPrepare prepare(db, gather.runner());
    EXPECT_TRUE(rdpTables().isEmpty());
    EXPECT_TRUE(db.hasTable(QStringLiteral("P_Keep")));
    EXPECT_TRUE(db.hasTable(QStringLiteral("RDP_Upper"))) << "the prefix is matched as written";
}

TEST_F(ReportPrepare, AFailureLeavesNoPartialTableAndTheNextTemplateTriesAgain)
{
    FakeGather gather(3);
    TReportPrepare prepare(db, gather.runner());
    // The hook is called with the name of a table and can throw, which puts a failure in the
    // middle of the build. Tables finished before that point must vanish too.
    prepare.BeforeTable = [](const QString& table) {
        if (table == QStringLiteral("rdp_LeafXmjs"))
            throw EQmError(QStringLiteral("注入的故障"));
    };
    // The EQmError does not leave Prepare; the caller sees only false.
    EXPECT_FALSE(prepare.Prepare(1));
    EXPECT_FALSE(prepare.Prepared());
    EXPECT_TRUE(rdpTables().isEmpty()) << rdpTables().join(u',').toStdString();

    // The same object is used again, so a failure must not be remembered: with the hook gone, the
    // next Prepare(1) runs the whole build and fills the tables.
    prepare.BeforeTable = nullptr;
    EXPECT_TRUE(prepare.Prepare(1));
    EXPECT_EQ(count("rdp_GclBills"), 3);
    EXPECT_EQ(count("rdp_LeafXmjs"), 3);
}

TEST_F(ReportPrepare, ATenderWithoutBillsGetsEmptyTablesAndOtherModesDoNothing)
{
    FakeGather gather(0);
    // The three leaves still exist in the deque, but the runner passes leafList, so clearing that
    // list is enough to hand over nothing.
    gather.leafList.clear();
    TReportPrepare prepare(db, gather.runner());
    // Modes 0 and 2 succeed without gathering or creating a table. A true result thus means that
    // nothing failed, not that the tables are there; Prepared() is the question to ask for that.
    EXPECT_TRUE(prepare.Prepare(0));
    EXPECT_TRUE(prepare.Prepare(2));
    EXPECT_EQ(gather.runs, 0);
    EXPECT_TRUE(rdpTables().isEmpty());
    EXPECT_TRUE(prepare.Prepare(1));
    // An empty gather still creates all five tables, so a template's query finds them and returns
    // no rows instead of failing on a missing table.
    EXPECT_EQ(rdpTables().size(), 5);
    for (const QString& table : TrdpBillsGatherData::TableNames())
        EXPECT_EQ(count(table.toLatin1().constData()), 0) << table.toStdString();
}

TEST_F(ReportPrepare, TheTablesHaveTheirColumnsAndKeys)
{
    FakeGather gather(0);
    TReportPrepare prepare(db, gather.runner());
    ASSERT_TRUE(prepare.Prepare(1));
    // Only the number of columns is pinned here. Adding or removing a column in one of these
    // tables means changing its figure in this list.
    const std::pair<const char*, int> widths[] = { { "rdp_LeafXmjs", 12 }, { "rdp_GclBills", 42 },
        { "rdp_DetailGclBills", 37 }, { "rdp_DetailDealBills", 5 }, { "rdp_DetailBGLBills", 10 } };
    for (const auto& [table, columns] : widths)
        EXPECT_EQ(db.columns(QLatin1String(table)).size(), columns) << table;
    int keys = 0;
    // A column outside the primary key has position 0, so counting the positions above 0 gives the
    // width of the composite key: five columns.
    for (const SqlColumnInfo& column : db.columns(QStringLiteral("rdp_DetailGclBills")))
        keys += column.primaryKeyPosition > 0 ? 1 : 0;
    EXPECT_EQ(keys, 5);
}

} // namespace
