// The ID trees over a record set and the plain trees of report formulas.

#include "dataset/recordset/TKxIDTree.h"
#include "dataset/recordset/TQvIDTree.h"
#include "tests/recordset/RecordSetFixture.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace
{

// One stored node. A parent of -1 makes it a root, and a next of -1 says that no sibling follows.
struct Row {
    int id;
    int parent;
    int next;
};

// Records what a tree tells its listeners.
class RecordingListener final : public IKxIDTreeListener
{
public:
    // Calls are kept as short texts in the order they arrive: "deleted 1+3" means three nodes from
    // index 1 on.
    QStringList calls;
    void NodesDeleted(TKxIDTree*, int index, int count) override
    {
        calls.append(QStringLiteral("deleted %1+%2").arg(index).arg(count));
    }
    void NodesInserted(TKxIDTree*, int index, int count) override
    {
        calls.append(QStringLiteral("inserted %1+%2").arg(index).arg(count));
    }
    void NodesChanged(TKxIDTree*, int index, int count) override
    {
        calls.append(QStringLiteral("changed %1+%2").arg(index).arg(count));
    }
    void NodeVisibleChanged(TKxIDTreeNode* node, bool visible) override
    {
        calls.append(QStringLiteral("visible %1 %2").arg(node->ID()).arg(visible ? 1 : 0));
    }
    void DataSetChanged(TRecordSet*) override { calls.append(QStringLiteral("dataset")); }
    void TreeDestroying(bool) override { calls.append(QStringLiteral("destroying")); }
};

// Gives each test an empty Nodes table of its own, with the record set, listener and tree still
// unconnected. A test writes its rows first and then opens the tree, or sets it up by hand where
// it needs other settings.
class KxIDTreeTest : public testing::Test
{
protected:
    KxIDTreeTest()
    {
        data.db.exec(QStringLiteral("CREATE TABLE Nodes (ID INT NOT NULL, ParentID INT, NextSiblingID INT, "
                                    "Name TEXT(20) COLLATE NOCASE, PRIMARY KEY (ID))"));
    }

    void writeRows(const std::vector<Row>& rows)
    {
        // Names are "n" and the ID, so sorting by Name is a text order in which n10 comes before
        // n2.
        for (const Row& row : rows)
            data.db.execute(QStringLiteral("INSERT INTO Nodes VALUES (?, ?, ?, ?)"),
                { row.id, row.parent, row.next, QStringLiteral("n%1").arg(row.id) });
    }

    // Activation comes last because it builds the tree from the open set through the three field
    // names; without a data set it throws. The order given here is that of the rows and need not
    // be that of the siblings.
    void openTree(const QString& order = QStringLiteral("ID"))
    {
        set.SetTable(&data.db, QStringLiteral("Nodes"));
        set.SetIndexFieldNames(order);
        set.Open();
        tree.SetKeyFieldName(QStringLiteral("ID"));
        tree.SetParentFieldName(QStringLiteral("ParentID"));
        tree.SetNextSiblingFieldName(QStringLiteral("NextSiblingID"));
        tree.SetAutoExpand(true);
        tree.SetDataSet(&set);
        tree.AddListener(&listener);
        tree.SetActive(true);
    }

    // "id(parent,next)" of every node in display order, with its level.
    QStringList shape() const
    {
        QStringList nodes;
        for (int i = 0; i < tree.GetCount(); ++i) {
            const TKxIDTreeNode* node = tree.GetItem(i);
            // One dot for each level and then the ID, so ".10" is node 10 directly below a root.
            // The links are not part of this text; storedLinks reads those.
            nodes.append(QStringLiteral("%1%2").arg(QString(node->GetLevel(), QLatin1Char('.'))).arg(node->ID()));
        }
        return nodes;
    }

    // The stored links "id:parent:next" of the rows of the record set, by ID.
    QStringList storedLinks()
    {
        // A cloned cursor can be sorted by ID and moved through the rows while the order and
        // position of the tree's own set stay as they are.
        TRecordSet byId;
        byId.CloneCursor(set);
        byId.SetIndexFieldNames(QStringLiteral("ID"));
        QStringList links;
        for (byId.First(); !byId.Eof(); byId.Next())
            links.append(QStringLiteral("%1:%2:%3")
                             .arg(byId.FieldByName(QStringLiteral("ID")).AsInteger())
                             .arg(byId.FieldByName(QStringLiteral("ParentID")).AsInteger())
                             .arg(byId.FieldByName(QStringLiteral("NextSiblingID")).AsInteger()));
        return links;
    }

    // Members are destroyed in reverse order: the tree goes first, then the listener, the record
    // set and last the database they rest on.
    RecordSetDatabase data;
    TRecordSet set { QStringLiteral("Nodes") };
    // Outlives the tree, which tells it that it goes.
    RecordingListener listener;
    TKxIDTree tree;
};

TEST_F(KxIDTreeTest, SiblingsFollowTheirLinksWhateverOrderTheRowsComeIn)
{
    // C, B, A under P, listed backwards; a child before its parent; an orphan.
    writeRows(
        { { 30, 1, -1 }, { 20, 1, 30 }, { 10, 1, 20 }, { 1, -1, 2 }, { 2, -1, -1 }, { 41, 40, -1 }, { 5, 99, -1 } });
    // By Name the rows come as 1, 10, 2, 20, 30, 41, 5, so 2 is read between two children of 1.
    openTree(QStringLiteral("Name"));
    // Parents 40 and 99 have no row. Each gets a placeholder root after the linked roots, 40 first
    // because n41 comes before n5.
    EXPECT_EQ(shape(), QStringList({ "1", ".10", ".20", ".30", "2", "40", ".41", "99", ".5" }));
    EXPECT_FALSE(tree.FindNode(40)->HasRecord());
    EXPECT_TRUE(tree.FindNode(41)->HasRecord());
    // Each node knows the row of its record in the record set's own order.
    for (int i = 0; i < tree.GetCount(); ++i) {
        const TKxIDTreeNode* node = tree.GetItem(i);
        // Placeholders have no record and thus no row to go to.
        if (!node->HasRecord())
            continue;
        set.SetActiveRecord(node->BufferRow());
        EXPECT_EQ(set.FieldByName(QStringLiteral("ID")).AsInteger(), node->ID());
    }
}

TEST_F(KxIDTreeTest, PromotingTheMiddleChildRewritesTheFourRecords)
{
    writeRows({ { 1, -1, -1 }, { 10, 1, 11 }, { 11, 1, 12 }, { 12, 1, -1 } });
    openTree();
    // Node 11 becomes the sibling following its former parent 1, and 12, which stood behind it,
    // becomes its child, so the display order stays the same.
    ASSERT_TRUE(tree.FindNode(11)->UpLevel());
    EXPECT_EQ(shape(), QStringList({ "1", ".10", "11", ".12" }));
    // Every row changes: 1 now points to 11, 10 loses its next sibling, 11 becomes a root without
    // one, and 12 gets 11 as its parent.
    EXPECT_EQ(storedLinks(), QStringList({ "1:-1:11", "10:1:-1", "11:-1:-1", "12:11:-1" }));
}

TEST_F(KxIDTreeTest, DemotingNeedsAPreviousSiblingAndExpandsIt)
{
    writeRows({ { 1, -1, 2 }, { 2, -1, -1 }, { 3, 1, -1 } });
    openTree();
    tree.FindNode(1)->Collapse();
    // Node 1 is the first root, so there is no previous sibling to take it in, and the call
    // returns false without throwing.
    EXPECT_FALSE(tree.FindNode(1)->DownLevel());
    // Node 2 goes in as the last child of 1, behind 3. So 3 now points to 2, and 1 no longer has a
    // next sibling.
    ASSERT_TRUE(tree.FindNode(2)->DownLevel());
    EXPECT_EQ(shape(), QStringList({ "1", ".3", ".2" }));
    // Node 1 was collapsed above and would otherwise hide the node just moved into it.
    EXPECT_TRUE(tree.FindNode(1)->GetExpanded());
    EXPECT_EQ(storedLinks(), QStringList({ "1:-1:-1", "2:1:-1", "3:1:2" }));
}

TEST_F(KxIDTreeTest, MovesSwapBlocksAndTheirLinks)
{
    writeRows({ { 1, -1, 2 }, { 2, -1, 3 }, { 3, -1, -1 }, { 21, 2, -1 } });
    openTree();
    // The child 21 travels with node 2, and its own row stays untouched because its parent is the
    // same. Among the roots only the links of 1 and 2 change: 2 points to 1, and 1 to 3.
    ASSERT_TRUE(tree.FindNode(2)->UpMove());
    EXPECT_EQ(shape(), QStringList({ "2", ".21", "1", "3" }));
    EXPECT_EQ(storedLinks(), QStringList({ "1:-1:3", "2:-1:1", "3:-1:-1", "21:2:-1" }));
    ASSERT_TRUE(tree.FindNode(2)->DownMove());
    ASSERT_TRUE(tree.FindNode(2)->DownMove());
    EXPECT_EQ(shape(), QStringList({ "1", "3", "2", ".21" }));
    EXPECT_EQ(storedLinks(), QStringList({ "1:-1:3", "2:-1:-1", "3:-1:2", "21:2:-1" }));
    // Node 2 is the last root by now, so there is nothing to change places with.
    EXPECT_FALSE(tree.FindNode(2)->DownMove());
}

TEST_F(KxIDTreeTest, DeletingABranchDeletesItsRecordsBottomUpAndMovesToTheNextNode)
{
    writeRows({ { 1, -1, 2 }, { 2, -1, 3 }, { 3, -1, -1 }, { 21, 2, 22 }, { 22, 2, -1 } });
    openTree();
    QStringList deleted;
    // The ID is read while the record still exists, which gives the order in which the tree
    // deletes its records.
    set.BeforeDelete
        = [&deleted](TRecordSet& s, bool&) { deleted.append(s.FieldByName(QStringLiteral("ID")).AsString()); };
    // Drops what was reported while the tree was built, leaving only the calls of the deletion.
    listener.calls.clear();
    ASSERT_TRUE(tree.DeleteNode(tree.FindNode(2)));
    // The children go from last to first and the node itself last, so at no moment does a stored
    // child lack its parent's record.
    EXPECT_EQ(deleted, QStringList({ "22", "21", "2" }));
    // Listeners hear of the branch once, as a block of three nodes from index 1.
    EXPECT_EQ(listener.calls.filter(QStringLiteral("deleted")), QStringList({ "deleted 1+3" }));
    EXPECT_EQ(shape(), QStringList({ "1", "3" }));
    // The gap is closed: 1 pointed to the deleted 2 and now points to 3.
    EXPECT_EQ(storedLinks(), QStringList({ "1:-1:3", "3:-1:-1" }));
    EXPECT_EQ(set.FieldByName(QStringLiteral("ID")).AsInteger(), 3);
}

// A tree whose new records get the next free ID.
class NumberingTree final : public TKxIDTree
{
public:
    int nextId = 100;

protected:
    // Fills in the key the table requires; the counter moves on, so each new record gets an ID of
    // its own.
    void InitRecord() override { DataSet()->FieldByName(QStringLiteral("ID")).SetAsInteger(nextId++); }
};

TEST_F(KxIDTreeTest, AddInsertsARecordAndFindsItAgainInAReSortedSet)
{
    writeRows({ { 1, -1, -1 }, { 2, 1, -1 } });
    // Set up by hand instead of through openTree, which would activate the fixture's plain tree
    // and not the numbering one.
    set.SetTable(&data.db, QStringLiteral("Nodes"));
    // Ordered by the next sibling: a new last child sorts first.
    set.SetIndexFieldNames(QStringLiteral("NextSiblingID;ID"));
    set.Open();
    NumberingTree numbering;
    numbering.SetKeyFieldName(QStringLiteral("ID"));
    numbering.SetParentFieldName(QStringLiteral("ParentID"));
    numbering.SetNextSiblingFieldName(QStringLiteral("NextSiblingID"));
    numbering.SetAutoExpand(true);
    numbering.SetDataSet(&set);
    numbering.SetActive(true);
    // Parent 1 and no next sibling: the new node becomes the last child of 1, behind 2.
    TKxIDTreeNode* added = numbering.Add(1, -1);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->ID(), 100);
    EXPECT_EQ(added->GetPrevSibling()->ID(), 2);
    // The former last child is rewritten as well, its link going from -1 to 100.
    EXPECT_EQ(set.Lookup(QStringLiteral("ID"), 2, QStringLiteral("NextSiblingID")).toInt(), 100);
    // Sorted by next sibling and then ID, the rows end up as 1, 100, 2, so writing the link of 2
    // moves its row. The node's row number must be the one after that sorting to lead to record
    // 100.
    set.SetActiveRecord(added->BufferRow());
    EXPECT_EQ(set.FieldByName(QStringLiteral("ID")).AsInteger(), 100);
}

// A tree that leaves out the record of ID 2.
class FilteringTree final : public TKxIDTree
{
protected:
    void FilterRecord(TRecordSet& dataSet, bool& accept) override
    {
        // Looks only at the record the set stands on and decides through the flag whether it gets
        // a node with a record.
        accept = dataSet.FieldByName(QStringLiteral("ID")).AsInteger() != 2;
    }
};

TEST_F(KxIDTreeTest, ARejectedRecordLeavesAPlaceholderForItsChildren)
{
    writeRows({ { 1, -1, 2 }, { 2, -1, -1 }, { 21, 2, -1 } });
    set.SetTable(&data.db, QStringLiteral("Nodes"));
    set.Open();
    FilteringTree filtering;
    filtering.SetKeyFieldName(QStringLiteral("ID"));
    filtering.SetParentFieldName(QStringLiteral("ParentID"));
    filtering.SetNextSiblingFieldName(QStringLiteral("NextSiblingID"));
    filtering.SetDataSet(&set);
    filtering.SetActive(true);
    // The three nodes are 1, 21 and a placeholder for 2, which is needed because 21 still names
    // the rejected record as its parent.
    ASSERT_EQ(filtering.GetCount(), 3);
    EXPECT_FALSE(filtering.FindNode(2)->HasRecord());
    EXPECT_EQ(filtering.FindNode(21)->Parent(), filtering.FindNode(2));
}

TEST_F(KxIDTreeTest, AWriteBackWhoseRecordIsGoneFailsInsteadOfBeingLost)
{
    writeRows({ { 1, -1, 2 }, { 2, -1, -1 } });
    openTree();
    TRecordSet other;
    other.CloneCursor(set);
    // The deletion acts on the current record, so the test must stop if record 1 is not found.
    ASSERT_TRUE(other.Locate(QStringLiteral("ID"), 1));
    // The clone shares its records with the set, so record 1 is gone for the tree too, while the
    // tree still has its node.
    other.Delete();
    // Moving 2 below 1 also means clearing the next sibling stored for 1. That record can no
    // longer be found, and the tree throws instead of skipping the write.
    EXPECT_THROW(tree.FindNode(2)->DownLevel(), EKxTree);
}

TEST_F(KxIDTreeTest, FailuresOfActivationAndAdd)
{
    // No data set has been assigned yet.
    EXPECT_THROW(tree.SetActive(true), EKxTree);
    writeRows({ { 1, 1, -1 } });
    set.SetTable(&data.db, QStringLiteral("Nodes"));
    set.Open();
    tree.SetKeyFieldName(QStringLiteral("Nope"));
    tree.SetDataSet(&set);
    // An unknown key field shows up as the database error, not as the tree's own exception. The
    // tree stays inactive, so the names can be corrected and activation tried again.
    EXPECT_THROW(tree.SetActive(true), EDatabaseError);
    EXPECT_FALSE(tree.Active());
    tree.SetKeyFieldName(QStringLiteral("ID"));
    tree.SetParentFieldName(QStringLiteral("ParentID"));
    tree.SetNextSiblingFieldName(QStringLiteral("NextSiblingID"));
    EXPECT_THROW(tree.SetActive(true), EKxTree); // a record that is its own parent
    set.Close();
    // With the set closed there is nowhere to insert a record, so adding throws and does not
    // return null.
    EXPECT_THROW(tree.Add(-1, -1), EKxTree);
}

TEST(QvIDTreeTest, RowsWithoutNextSiblingsKeepTheirOrderAndAreShownBeforeTheyAreListed)
{
    RecordingListener listener;
    TQvIDTree tree;
    tree.SetAutoExpand(true);
    tree.AddListener(&listener);
    // Nodes are given directly as ID, parent and next sibling, with no record set behind them;
    // Data carries a number of the caller's own.
    tree.InternalAddNode(1, -1, -1)->Data = 1;
    tree.InternalAddNode(3, 1, -1)->Data = 2;
    tree.InternalAddNode(2, 1, -1)->Data = 3;
    ASSERT_EQ(tree.GetCount(), 3);
    // Both children name no next sibling, so the one added later is placed behind the earlier one:
    // 3 and then 2, not sorted by ID.
    EXPECT_EQ(tree.GetItem(1)->ID(), 3);
    EXPECT_EQ(tree.GetItem(2)->ID(), 2);
    EXPECT_EQ(tree.GetItem(2)->Data, 3);
    EXPECT_EQ(tree.FindNode(1)->GetChildCount(), 2);
    EXPECT_EQ(tree.GetItem(1)->GetNextSibling()->ID(), 2);
    EXPECT_EQ(tree.GetItem(2)->GetLevel(), 1);
    // Node 1 is reported visible before its insertion at index 0, so a listener cannot count on
    // finding a node in the list when it hears that it is shown.
    EXPECT_EQ(listener.calls.mid(0, 2), QStringList({ "visible 1 1", "inserted 0+1" }));
    // A node naming itself as parent is refused at once, here with the exception type of the plain
    // tree.
    EXPECT_THROW(tree.InternalAddNode(7, 7, -1), EQvTree);
}

} // namespace
