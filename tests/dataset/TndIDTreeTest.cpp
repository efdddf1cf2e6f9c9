/*
 * Checks an ID tree that is built from flat records, each naming its parent and its next sibling,
 * and that writes structural edits back to those records. A test opens rows through the fixture,
 * edits the tree, then compares three things: the nested shape, the parent/next links stored in
 * the records, and the ordered log of listener notices. Parameterized tables cover building,
 * deleting and moving, while single tests cover notices, failures and lifetime. The linked tests
 * put two trees on one data set and require that an edit to either reaches both while the records
 * are written once.
 */
#include "tests/dataset/IDTreeFixture.h"

#include "dataset/TndDataRecord.h"

#include <QStringList>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>

namespace
{

// Turns an expected EndTree into its message so that a test can compare text. The marker returned
// when nothing was thrown differs from the messages tested for, so a missing error fails the
// comparison. Other exception types pass through and fail the test.
QString messageOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const EndTree& e) {
        return e.userMessage();
    }
    return QStringLiteral("<no EndTree>");
}

} // namespace

// ---- building

struct BuildCase {
    // Becomes the suffix of the generated test name, so it must be unique within the suite and
    // hold only letters and digits.
    const char* name;
    std::vector<TreeRow> rows; // in arrival (view) order
    // Children stand in brackets after their parent and siblings are split by spaces. A question
    // mark follows an ID that is only named as a parent and has no record, as in 9?[2].
    const char* shape;
};

// GoogleTest finds this overload through the type's namespace and uses it to print the parameter;
// without it a failure would show raw bytes.
void PrintTo(const BuildCase& c, std::ostream* os)
{
    *os << c.name;
}

class IDTreeBuild : public IDTreeFixture, public testing::WithParamInterface<BuildCase>
{
};

TEST_P(IDTreeBuild, BuildsTheStoredStructureWhateverTheOrder)
{
    const BuildCase& c = GetParam();
    open(c.rows);
    ASSERT_TRUE(tree.Active());
    EXPECT_EQ(shape(tree), QString::fromUtf8(c.shape));
    expectConsistent(tree);
    // Building reads the records and never writes them, not even to mend links.
    for (const TreeRow& row : c.rows)
        EXPECT_EQ(links(row.id), QStringLiteral("%1/%2").arg(row.parentID).arg(row.nextSiblingID));
    // Guards against a build that repairs broken links in the data set, since merely opening a
    // tree would then leave unsaved edits behind.
    EXPECT_FALSE(dataSet.HasChanges());
}

// Rows read ID, parent, next sibling, with -1 for none. Broken links must still give a full tree:
// a parent loop is cut at the member that arrived first, which becomes top-level, so 12, 10, 11 in
// a ring gives 12[10[11]]. A sibling loop also starts at its first arrival and goes after the
// proper chains, so 6 and 5 come before 2 and 3. A next sibling that names nobody ends the chain.
INSTANTIATE_TEST_SUITE_P(Cases, IDTreeBuild,
    testing::Values(
        BuildCase { "ChainListedBackwards", { { 1, -1, -1 }, { 4, 1, -1 }, { 3, 1, 4 }, { 2, 1, 3 } }, "1[2 3 4]" },
        BuildCase { "TopLevelChainShuffled", { { 3, -1, -1 }, { 1, -1, 2 }, { 2, -1, 3 } }, "1 2 3" },
        BuildCase { "ChildrenBeforeTheirParent", { { 3, 1, -1 }, { 2, 1, 3 }, { 1, -1, -1 } }, "1[2 3]" },
        BuildCase { "GrandchildFirst", { { 3, 2, -1 }, { 2, 1, -1 }, { 1, -1, -1 } }, "1[2[3]]" },
        BuildCase { "ParentZeroIsAnOrdinaryID", { { 0, -1, -1 }, { 5, 0, -1 } }, "0[5]" },
        BuildCase { "ParentThatNeverArrives", { { 2, 9, -1 }, { 1, -1, -1 } }, "9?[2] 1" },
        BuildCase { "NextSiblingNamingNobody", { { 1, -1, -1 }, { 2, 1, 99 }, { 3, 1, -1 } }, "1[2 3]" },
        BuildCase { "ParentLoopOfTwo", { { 1, 2, -1 }, { 2, 1, -1 }, { 3, -1, -1 } }, "1[2] 3" },
        BuildCase { "ParentLoopOfThreeWithABranch",
            { { 5, -1, -1 }, { 10, 12, -1 }, { 11, 10, -1 }, { 12, 11, -1 }, { 13, 11, -1 } }, "5 10[11[12 13]]" },
        BuildCase {
            "ParentLoopCutAtItsFirstArrival", { { 12, 11, -1 }, { 10, 12, -1 }, { 11, 10, -1 } }, "12[10[11]]" },
        BuildCase { "SiblingLoop", { { 1, -1, -1 }, { 2, 1, 3 }, { 3, 1, 4 }, { 4, 1, 2 } }, "1[2 3 4]" },
        BuildCase { "SiblingLoopAfterAProperChain",
            { { 1, -1, -1 }, { 5, 1, -1 }, { 2, 1, 3 }, { 3, 1, 2 }, { 6, 1, 5 } }, "1[6 5 2 3]" },
        BuildCase { "TopLevelSiblingLoop", { { 1, -1, 2 }, { 2, -1, 1 } }, "1 2" }),
    [](const testing::TestParamInfo<BuildCase>& caseInfo) { return std::string(caseInfo.param.name); });

// A random tree of a few hundred nodes whose rows arrive shuffled builds
// exactly the tree the rows were made from, with dense and with sparse IDs.
TEST_F(IDTreeFixture, ShuffledRowsOfARandomTreeBuildThatTree)
{
    // Step 1 gives the IDs 7 to 406, while step 100003 spreads them up to 39901204, which still
    // fits an int.
    for (const int idStep : { 1, 100003 }) {
        SCOPED_TRACE(idStep);
        // A fixed seed repeats the same random sequence on each run, so a failure can be
        // reproduced.
        std::mt19937 random(4711);
        const int count = 400;
        std::map<int, std::vector<int>> children; // parent (-1: top) -> children in order
        std::vector<int> ids;
        for (int i = 0; i < count; ++i) {
            const int id = 7 + i * idStep;
            // The first node is top-level, and so is about one in five of the later ones. The
            // others pick a parent among the IDs already made, so the generated data cannot
            // contain a parent loop.
            const int parent = ids.empty() || random() % 5 == 0 ? -1 : ids[random() % ids.size()];
            children[parent].push_back(id);
            ids.push_back(id);
        }
        std::vector<TreeRow> rows;
        std::map<int, int> parentOf;
        for (const auto& [parent, list] : children) {
            // Each row points to the next ID in its parent's list and the last one gets -1. The
            // list order thus survives only in the links once the rows are shuffled.
            for (size_t k = 0; k < list.size(); ++k)
                rows.push_back({ list[k], parent, k + 1 < list.size() ? list[k + 1] : -1 });
        }
        std::shuffle(rows.begin(), rows.end(), random);
        // Renders the wanted shape straight from the generated lists, independently of the tree
        // under test. It has to be a std::function captured by reference, because the lambda calls
        // itself for each node that has children.
        const std::function<QString(int)> expected = [&](int parent) {
            QStringList parts;
            for (const int id : children[parent])
                parts << (children.count(id) ? QStringLiteral("%1[%2]").arg(id).arg(expected(id))
                                             : QString::number(id));
            return parts.join(QLatin1Char(' '));
        };

        TndDataSet ds(QStringLiteral("nddRandom"));
        FakeProvider p;
        p.columns = provider.columns;
        for (const TreeRow& row : rows)
            p.rows.push_back({ row.id, row.parentID, row.nextSiblingID, QString() });
        ds.SetProvider(&p);
        ds.Open();
        TndDataView v;
        v.SetDataSet(&ds);
        v.Open();
        TndIDTree t;
        configure(t);
        t.SetDataView(&v);
        EXPECT_EQ(shape(t), expected(-1));
        EXPECT_EQ(t.GetCount(), count);
        expectConsistent(t);
        for (const int id : ids)
            ASSERT_NE(t.FindNode(id), nullptr) << id;
        // The lowest ID is 7 for both steps, so 6 must find nothing.
        EXPECT_EQ(t.FindNode(6), nullptr);
    }
}

TEST_F(IDTreeFixture, ActivationAnnouncesEachNodeThenTheWholeList)
{
    open({ { 1, -1, -1 }, { 2, 1, -1 }, { 3, -1, -1 } });
    // The numbers after inserted, deleted and changed are a position in the flat list and a count;
    // those after visible are an ID and a flag. The old, empty list is cleared first. Node 2 is
    // announced as hidden because its parent 1 starts collapsed.
    EXPECT_EQ(listener.log,
        (QStringList { "deleted 0 0", "visible 1 1", "visible 2 0", "visible 3 1", "inserted 0 3", "view" }));
    EXPECT_TRUE(tree.FindNode(1)->Visible());
    EXPECT_FALSE(tree.FindNode(1)->Expanded());
    EXPECT_FALSE(tree.FindNode(2)->Visible());

    listener.log.clear();
    tree.SetActive(false);
    EXPECT_EQ(listener.log, QStringList { "deleted 0 3" });
    EXPECT_EQ(tree.GetCount(), 0);
    EXPECT_EQ(tree.FindNode(1), nullptr);
}

TEST_F(IDTreeFixture, AutoExpandBuildsEverythingExpandedAndShown)
{
    // Must be set before the rows are opened, since opening builds the tree and the nodes get
    // their expanded state then.
    tree.SetAutoExpand(true);
    open({ { 1, -1, -1 }, { 2, 1, -1 }, { 3, 2, -1 } });
    for (const int id : { 1, 2, 3 })
        EXPECT_TRUE(tree.FindNode(id)->GetExpanded()) << id;
}

TEST_F(IDTreeFixture, ActivationFailures)
{
    TndIDTree noView;
    EXPECT_EQ(messageOf([&] { noView.SetActive(true); }), QStringLiteral("ndIDTree.DataView = nil"));

    open({ { 1, -1, -1 } });
    TndIDTree misspelt;
    configure(misspelt);
    // One letter too many is enough to make the lookup fail, and the tree then stays inactive.
    misspelt.SetParentFieldName(QStringLiteral("ParentIDx"));
    EXPECT_EQ(messageOf([&] { misspelt.SetDataView(&view); }), QStringLiteral("Please assign key fields"));
    EXPECT_FALSE(misspelt.Active());
    // Renaming a key field on an active tree is checked at once, not at the next activation.
    EXPECT_EQ(messageOf([&] { tree.SetParentFieldName(QStringLiteral("Parent")); }),
        QStringLiteral("Please assign key fields"));
}

TEST_F(IDTreeFixture, ARecordThatIsItsOwnParentStopsTheBuild)
{
    // Longer parent loops are cut and still built, but a record naming itself as parent aborts the
    // whole build. Node 1, which arrived before it, must not remain in the tree either.
    EXPECT_EQ(messageOf([&] {
        open({ { 1, -1, -1 }, { 2, 2, -1 }, { 3, -1, -1 } });
    }),
        QStringLiteral("加入节点的逻辑关系不正确"));
    EXPECT_FALSE(tree.Active());
    EXPECT_EQ(tree.GetCount(), 0);
    EXPECT_EQ(tree.FindNode(1), nullptr);
}

// ---- adding

TEST_F(IDTreeFixture, AddNodeAppendsARecordAndWritesTheNeighboursLinks)
{
    open({ { 1, -1, -1 }, { 2, 1, 3 }, { 3, 1, -1 } });
    tree.SetAutoCreateKey(true);
    // Sets the first ID to hand out: the two adds with a given parent take 100 and 101, and the
    // top-level one takes 102.
    tree.SetNewID(100);
    listener.log.clear();

    // The arguments are the parent, the sibling to insert before (-1 appends) and whether the
    // record stays in its edit bracket.
    TndIDTreeNode* added = tree.AddNode(1, -1, false);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->ID(), 100);
    EXPECT_EQ(shape(tree), QStringLiteral("1[2 3 100]"));
    EXPECT_EQ(links(100), QStringLiteral("1/-1"));
    EXPECT_EQ(links(3), QStringLiteral("1/100"));
    EXPECT_FALSE(added->GetRecord()->InUpdate());
    // The node is inserted before any link is written. Then come the former last sibling 3, the
    // new record and the parent 1, each followed by a change notice at its flat position. The
    // digit after a record's ID is 0 for an edit and 1 for an added record; deletions show 2.
    EXPECT_EQ(listener.log,
        (QStringList { "inserted 3 1", "visible 100 0", "record 3 0", "changed 2 1", "record 100 1", "changed 3 1",
            "record 1 0", "changed 0 1" }));

    // Before a given sibling, with the record left in its edit bracket.
    TndIDTreeNode* first = tree.AddNode(1, 2, true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ID(), 101);
    EXPECT_TRUE(first->GetRecord()->InUpdate());
    // With true as the last argument the bracket stays open, so the caller has to close it once
    // its own fields are filled in.
    first->GetRecord()->EndUpdate();
    EXPECT_EQ(shape(tree), QStringLiteral("1[101 2 3 100]"));
    EXPECT_EQ(links(101), QStringLiteral("1/2"));
    expectConsistent(tree);

    // A new top-level node when the tree is empty of siblings after it.
    EXPECT_EQ(tree.Add(-1, -1)->ID(), 102);
    EXPECT_EQ(shape(tree), QStringLiteral("1[101 2 3 100] 102"));
    // Node 1 was the last top-level node, so its next link goes from -1 to 102.
    EXPECT_EQ(links(1), QStringLiteral("-1/102"));
}

TEST_F(IDTreeFixture, AddNodeRefusedByTheDataSetAddsNothing)
{
    open({ { 1, -1, -1 } });
    tree.SetAutoCreateKey(true);
    // The veto comes back as a null node rather than an exception, so callers have to test the
    // result of AddNode.
    dataSet.BeforeAddRecord = [](TndDataRecord*, bool& allow) { allow = false; };
    EXPECT_EQ(tree.AddNode(1, -1, false), nullptr);
    EXPECT_EQ(dataSet.RecordCount(), 1);
    EXPECT_EQ(shape(tree), QStringLiteral("1"));
}

TEST_F(IDTreeFixture, ARecordThatFailsToBeSetUpIsDroppedNotKeptHalfMade)
{
    struct FailingTree : TndIDTree {
        // Throws after the data set has already appended the record, which is the point where a
        // half-made row could be left behind.
        void InitRecord(TndDataRecord*) override { throw EQmError(QStringLiteral("refused")); }
    } failing;
    configure(failing);
    open({ { 1, -1, -1 } });
    failing.SetDataView(&view);
    failing.SetAutoCreateKey(true);
    // The exception reaches the caller, and the appended record has to be gone from the data set,
    // the view and the tree alike.
    EXPECT_THROW(failing.AddNode(1, -1, false), EQmError);
    EXPECT_EQ(dataSet.RecordCount(), 1);
    EXPECT_EQ(view.RecordCount(), 1);
    EXPECT_EQ(shape(failing), QStringLiteral("1"));

    // Without a fresh key the new record's ID (0) cannot be its parent's.
    tree.SetAutoCreateKey(false);
    EXPECT_EQ(messageOf([&] { tree.AddNode(0, -1, false); }), QStringLiteral("加入节点的逻辑关系不正确"));
    EXPECT_EQ(dataSet.RecordCount(), 1);
}

TEST_F(IDTreeFixture, EditsNeedAnOpenView)
{
    const QString closed = QStringLiteral("无法在一个关闭的数据集上执行该操作");
    EXPECT_EQ(messageOf([&] { tree.AddNode(-1, -1, false); }), closed);
    open({ { 1, -1, -1 } });
    // Fetched while the view is open, so that Locate below fails because of the closed view and
    // not for want of a node.
    TndIDTreeNode* node = tree.FindNode(1);
    view.Close();
    EXPECT_EQ(messageOf([&] { tree.AddNode(-1, -1, false); }), closed);
    EXPECT_EQ(messageOf([&] { node->Locate(); }), closed);

    // A tree that stayed inactive while its view was closed has no fields yet.
    tree.SetDataView(nullptr);
    // The view is still closed here, so assigning it does not activate the tree, and opening the
    // view afterwards does not do so either. The open check then passes and the unresolved key
    // fields are what stops the add.
    tree.SetDataView(&view);
    view.Open();
    ASSERT_FALSE(tree.Active());
    EXPECT_EQ(messageOf([&] { tree.AddNode(-1, -1, false); }), QStringLiteral("Please assign key fields"));
    EXPECT_EQ(dataSet.RecordCount(), 1);
}

TEST_F(IDTreeFixture, LocateMakesTheNodesRecordCurrent)
{
    open({ { 1, -1, 2 }, { 2, -1, 3 }, { 3, -1, -1 } });
    EXPECT_TRUE(tree.FindNode(3)->Locate());
    EXPECT_EQ(view.Current(), record(3));
}

TEST_F(IDTreeFixture, NewIDsSkipTakenIDsAndStayUntilUsed)
{
    open({ { 100, -1, 101 }, { 101, -1, 103 }, { 103, -1, -1 } });
    tree.SetNewID(100);
    // 100 and 101 are taken, so the seed moves to 102. GetNewID only looks at it, which is why two
    // calls agree. Once Add has used 102, the next candidate 103 is taken too and the result is
    // 104.
    EXPECT_EQ(tree.NewIDSeed(), 102);
    EXPECT_EQ(tree.GetNewID(), 102);
    EXPECT_EQ(tree.GetNewID(), 102);
    tree.SetAutoCreateKey(true);
    tree.Add(-1, -1);
    EXPECT_EQ(tree.GetNewID(), 104);
}

// ---- deleting

// 1[10 20[21 22] 30], flat 1 10 20 21 22 30.
const std::vector<TreeRow> kDeleteRows { { 1, -1, -1 }, { 10, 1, 20 }, { 20, 1, 30 }, { 21, 20, 22 }, { 22, 20, -1 },
    { 30, 1, -1 } };

TEST_F(IDTreeFixture, DeleteRemovesTheSubtreeBottomUpInOneNotice)
{
    open(kDeleteRows);
    // The hook can still read the ID of a record that has just been deleted, which lets the test
    // note the order.
    QList<int> deletedIDs;
    dataSet.AfterDeleteRecord
        = [&](TndDataRecord* r) { deletedIDs << r->ValueByName(QStringLiteral("ID"))->AsInteger(); };
    listener.log.clear();
    EXPECT_TRUE(tree.DeleteNode(tree.FindNode(20)));
    EXPECT_EQ(deletedIDs, (QList<int> { 22, 21, 20 }));
    // The previous sibling 10 is relinked from 20 to 30 before anything is removed. The records
    // then go in reverse flat order, so children go before their parent, and a single notice
    // covers the three nodes from flat position 2.
    EXPECT_EQ(listener.log,
        (QStringList { "record 10 0", "changed 1 1", "record 22 2", "record 21 2", "record 20 2", "deleted 2 3" }));
    EXPECT_EQ(shape(tree), QStringLiteral("1[10 30]"));
    EXPECT_EQ(links(10), QStringLiteral("1/30"));
    EXPECT_EQ(record(21), nullptr);
    EXPECT_EQ(tree.FindNode(21), nullptr);
    expectConsistent(tree);

    EXPECT_FALSE(tree.DeleteNode(nullptr));
}

TEST_F(IDTreeFixture, DeleteChildrenKeepsTheNode)
{
    open(kDeleteRows);
    listener.log.clear();
    tree.FindNode(20)->DeleteChildren(true, true);
    EXPECT_EQ(shape(tree), QStringLiteral("1[10 20 30]"));
    // No sibling link changes, because node 20 itself stays; only its two children at flat
    // positions 3 and 4 are reported.
    EXPECT_EQ(listener.log, (QStringList { "record 22 2", "record 21 2", "deleted 3 2" }));
    EXPECT_EQ(dataSet.RecordCount(), 4);
}

// All three fields are record IDs: the node deleted, the view's current record before the delete
// and the one expected after it.
struct CurrentCase {
    int deleted;
    int current;
    int currentAfter;
};

void PrintTo(const CurrentCase& c, std::ostream* os)
{
    *os << "delete " << c.deleted << " current " << c.current;
}

class IDTreeDeleteCurrent : public IDTreeFixture, public testing::WithParamInterface<CurrentCase>
{
};

TEST_P(IDTreeDeleteCurrent, TheViewsCurrentRecordLandsNextToTheBlock)
{
    const CurrentCase& c = GetParam();
    open(kDeleteRows);
    view.GotoRecord(record(c.current));
    ASSERT_TRUE(tree.DeleteNode(tree.FindNode(c.deleted)));
    EXPECT_EQ(view.Current(), record(c.currentAfter));
}

// The neighbour is taken from the flat list, not from the siblings. After 30, the last node, is
// deleted the current record becomes 22, which is a child of the previous sibling 20.
INSTANTIATE_TEST_SUITE_P(Cases, IDTreeDeleteCurrent,
    testing::Values(CurrentCase { 20, 21, 30 }, // inside: the node after the block
        CurrentCase { 20, 20, 30 }, CurrentCase { 20, 30, 30 }, // below: kept
        CurrentCase { 20, 10, 10 }, // above: untouched
        CurrentCase { 30, 30, 22 })); // no node after: the one before

// ---- promote and demote

// 1[2 3[6] 4] 5
const std::vector<TreeRow> kPromoteRows { { 1, -1, 5 }, { 2, 1, 3 }, { 3, 1, 4 }, { 4, 1, -1 }, { 5, -1, -1 },
    { 6, 3, -1 } };

TEST_F(IDTreeFixture, PromoteAdoptsTheFollowingSiblingsAndKeepsTheDisplayOrder)
{
    open(kPromoteRows);
    // Promoting 3 out of 1 would normally put it behind its old sibling 4. Making 4 a child of 3
    // instead keeps the flat order 1 2 3 6 4 5, so no row moves on screen.
    const QString flatBefore = flat(tree);
    listener.log.clear();
    ASSERT_TRUE(tree.FindNode(3)->UpLevel());
    EXPECT_EQ(shape(tree), QStringLiteral("1[2] 3[6 4] 5"));
    EXPECT_EQ(flat(tree), flatBefore);
    // Former previous sibling, every child, former parent, the node.
    EXPECT_EQ(listener.only(QStringLiteral("record")),
        (QStringList { "record 2 0", "record 6 0", "record 4 0", "record 1 0", "record 3 0" }));
    EXPECT_EQ(listener.log.last(), QStringLiteral("changed 2 1"));
    EXPECT_EQ(links(2), QStringLiteral("1/-1"));
    EXPECT_EQ(links(1), QStringLiteral("-1/3"));
    EXPECT_EQ(links(4), QStringLiteral("3/-1"));
    EXPECT_EQ(links(3), QStringLiteral("-1/5"));
    EXPECT_EQ(links(6), QStringLiteral("3/4")); // its own child is now followed by the adopted sibling
    // Its Expanded flag follows its first child's visibility (1 was collapsed).
    EXPECT_FALSE(tree.FindNode(3)->Expanded());

    listener.log.clear();
    // A top-level node has no level to rise to, so the call returns false and sends no notice.
    EXPECT_FALSE(tree.FindNode(5)->UpLevel());
    EXPECT_TRUE(listener.log.isEmpty());
}

TEST_F(IDTreeFixture, DemoteMakesTheNodeTheLastChildOfItsPreviousSibling)
{
    open({ { 1, -1, 2 }, { 2, -1, 3 }, { 3, -1, -1 }, { 4, 1, -1 } });
    // Node 1 has no previous sibling that could take it in.
    EXPECT_FALSE(tree.FindNode(1)->DownLevel());
    listener.log.clear();
    ASSERT_TRUE(tree.FindNode(2)->DownLevel());
    EXPECT_EQ(shape(tree), QStringLiteral("1[4 2] 3"));
    EXPECT_EQ(flat(tree), QStringLiteral("1 4 2 3"));
    EXPECT_TRUE(tree.FindNode(1)->GetExpanded());
    EXPECT_EQ(links(1), QStringLiteral("-1/3"));
    EXPECT_EQ(links(4), QStringLiteral("1/2"));
    EXPECT_EQ(links(2), QStringLiteral("1/-1"));
    // The new parent 1 is expanded first, so the demoted node stays in sight. Then the three
    // records are written: 1 now points to 3, the former last child 4 points to 2, and 2 gets
    // parent 1 and no next sibling.
    EXPECT_EQ(listener.log,
        (QStringList { "visibility 1 2 11", "changed 0 1", "record 1 0", "changed 0 1", "record 4 0", "changed 1 1",
            "record 2 0", "changed 2 1" }));
}

// ---- moving

// 1[11 12] 2[21] 3, flat 1 11 12 2 21 3.
const std::vector<TreeRow> kMoveRows { { 1, -1, 2 }, { 2, -1, 3 }, { 3, -1, -1 }, { 11, 1, 12 }, { 12, 1, -1 },
    { 21, 2, -1 } };

struct MoveCase {
    const char* name;
    int id;
    bool up;
    // The expected return value; a refused move must also leave shape and links as they were.
    bool done;
    const char* shape;
    // Pairs of an ID and its stored parent/next after the call, including some links that must
    // stay unchanged.
    std::vector<std::pair<int, const char*>> links;
};

void PrintTo(const MoveCase& c, std::ostream* os)
{
    *os << c.name;
}

class IDTreeMove : public IDTreeFixture, public testing::WithParamInterface<MoveCase>
{
};

TEST_P(IDTreeMove, MovesTheBranchAndWritesTheThreeChangedLinks)
{
    const MoveCase& c = GetParam();
    open(kMoveRows);
    TndIDTreeNode* node = tree.FindNode(c.id);
    // The branch moves as a whole, so children keep their own links and only siblings around the
    // node are rewritten.
    EXPECT_EQ(c.up ? node->UpMove() : node->DownMove(), c.done);
    EXPECT_EQ(shape(tree), QString::fromUtf8(c.shape));
    expectConsistent(tree);
    for (const auto& [id, expected] : c.links)
        EXPECT_EQ(links(id), QString::fromUtf8(expected)) << id;
}

// Moving 2 up past 1 turns the chain 1, 2, 3 into 2, 1, 3: 2 points to 1, 1 points to 3 and 3
// still ends the chain. The last three cases sit at the end of their sibling list and must return
// false, even where a node of another branch follows in the flat list.
INSTANTIATE_TEST_SUITE_P(Cases, IDTreeMove,
    testing::Values(MoveCase { "UpPastABranch", 2, true, true, "2[21] 1[11 12] 3",
                        { { 2, "-1/1" }, { 1, "-1/3" }, { 3, "-1/-1" } } },
        MoveCase {
            "DownPastALeaf", 2, false, true, "1[11 12] 3 2[21]", { { 1, "-1/3" }, { 3, "-1/2" }, { 2, "-1/-1" } } },
        MoveCase { "UpAmongChildren", 12, true, true, "1[12 11] 2[21] 3", { { 12, "1/11" }, { 11, "1/-1" } } },
        MoveCase { "FirstCannotMoveUp", 1, true, false, "1[11 12] 2[21] 3", { { 1, "-1/2" } } },
        MoveCase { "LastCannotMoveDown", 3, false, false, "1[11 12] 2[21] 3", { { 3, "-1/-1" } } },
        MoveCase { "LastChildCannotMoveDown", 12, false, false, "1[11 12] 2[21] 3", { { 12, "1/-1" } } }),
    [](const testing::TestParamInfo<MoveCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(IDTreeFixture, MoveUpWritesBackThenAnnouncesTheRenumberedRange)
{
    open(kMoveRows);
    listener.log.clear();
    ASSERT_TRUE(tree.FindNode(2)->UpMove());
    // Write-backs carry the positions from before the move.
    EXPECT_EQ(listener.log,
        (QStringList { "record 2 0", "changed 3 1", "record 1 0", "changed 0 1", "visible 2 1", "visible 21 0",
            "visible 1 1", "visible 11 0", "visible 12 0", "changed 0 1" }));
}

TEST_F(IDTreeFixture, MoveNodeRelinksABranchAndMendsItsFormerNeighbour)
{
    // 1[2[21] 3] 4
    open({ { 1, -1, 4 }, { 2, 1, 3 }, { 3, 1, -1 }, { 21, 2, -1 }, { 4, -1, -1 } });
    // In the flat list 21 comes right before 3, yet the link to mend belongs to the sibling 2.
    tree.MoveNode(3, 4, -1, true);
    EXPECT_EQ(shape(tree), QStringLiteral("1[2[21]] 4[3]"));
    EXPECT_EQ(links(3), QStringLiteral("4/-1"));
    EXPECT_EQ(links(2), QStringLiteral("1/-1")); // the former previous sibling has children of its own
    expectConsistent(tree);

    tree.MoveNode(2, -1, 1, true);
    EXPECT_EQ(shape(tree), QStringLiteral("2[21] 1 4[3]"));
    EXPECT_EQ(links(2), QStringLiteral("-1/1"));
    EXPECT_EQ(links(1), QStringLiteral("-1/4"));
    expectConsistent(tree);

    // Never below itself.
    EXPECT_EQ(messageOf([&] { tree.MoveNode(2, 21, -1, true); }), QStringLiteral("加入节点的逻辑关系不正确"));
    EXPECT_EQ(shape(tree), QStringLiteral("2[21] 1 4[3]"));
    expectConsistent(tree);
}

// ---- expanding and collapsing

TEST_F(IDTreeFixture, ExpandingAHiddenNodeExpandsItsAncestorsFirst)
{
    open({ { 1, -1, 4 }, { 2, 1, -1 }, { 3, 2, -1 }, { 4, -1, -1 } }); // 1[2[3]] 4
    listener.log.clear();
    EXPECT_TRUE(tree.FindNode(2)->Expand());
    // The final digits give the visibility of each node in the range. Expanding 1 shows 2 but not
    // 3 (10), because 2 is still collapsed; expanding 2 then shows both (11).
    EXPECT_EQ(listener.log, (QStringList { "visibility 1 2 10", "changed 0 1", "visibility 1 2 11", "changed 1 1" }));
    EXPECT_TRUE(tree.FindNode(3)->Visible());

    listener.log.clear();
    EXPECT_TRUE(tree.FindNode(1)->Collapse());
    EXPECT_EQ(listener.log, (QStringList { "visibility 1 2 00", "changed 0 1" }));
    // Expanded is the node's own flag and survives the collapse of its parent, whereas GetExpanded
    // turns false once an ancestor is collapsed.
    EXPECT_TRUE(tree.FindNode(2)->Expanded());
    EXPECT_FALSE(tree.FindNode(2)->GetExpanded());
}

TEST_F(IDTreeFixture, CollapsingALeafSendsNothingAndKeepsItsFlag)
{
    open({ { 1, -1, -1 } });
    TndIDTreeNode* leaf = tree.FindNode(1);
    EXPECT_TRUE(leaf->Expand());
    ASSERT_TRUE(leaf->Expanded());
    listener.log.clear();
    // With no children to hide, the collapse is ignored: the flag set by Expand stays, and
    // listeners hear nothing.
    leaf->Collapse();
    EXPECT_TRUE(listener.log.isEmpty());
    EXPECT_TRUE(leaf->Expanded());
}

TEST_F(IDTreeFixture, ExpandLevelOpensTheUpperLevelsAndClosesTheLevelBelow)
{
    tree.SetAutoExpand(false);
    open({ { 1, -1, 5 }, { 2, 1, -1 }, { 3, 2, -1 }, { 4, 3, -1 }, { 5, -1, -1 }, { 6, 5, -1 } }); // 1[2[3[4]]] 5[6]
    // Opens the ancestors 1, 2 and 3 as well, so that SetExpandLevel has something to close.
    tree.FindNode(4)->Expand();
    tree.SetExpandLevel(2);
    EXPECT_EQ(tree.ExpandLevel(), 2);
    // Top-level nodes count as level 1, so level 2 takes in 1, 5, 2 and 6. Node 3 on level 3
    // remains in sight but is closed, which hides 4.
    for (const int id : { 1, 2, 5, 6 })
        EXPECT_TRUE(tree.FindNode(id)->GetExpanded()) << id;
    EXPECT_FALSE(tree.FindNode(3)->Expanded());
    EXPECT_TRUE(tree.FindNode(3)->Visible());
    EXPECT_FALSE(tree.FindNode(4)->Visible());
    EXPECT_TRUE(tree.FindNode(4)->Expanded()); // deeper levels keep their flags
}

// ---- linked trees

class LinkedIDTrees : public IDTreeFixture
{
protected:
    // Builds a second tree with its own view on the same data set and links it to the first. The
    // counter and the cleared logs come last, so the tests see only what their own edits cause.
    void openLinked(const std::vector<TreeRow>& rows)
    {
        open(rows);
        view2.SetDataSet(&dataSet);
        view2.Open();
        configure(tree2);
        tree2.SetDataView(&view2);
        tree2.AddListener(&listener2);
        tree2.LinkTo(&tree, true);
        dataSet.AfterValueChanged = [this](TndValue*) { ++valueChanges; };
        listener.log.clear();
        listener2.log.clear();
    }
    // Compares both nesting and display order, then checks the second tree by itself.
    void expectSame()
    {
        EXPECT_EQ(shape(tree2), shape(tree));
        EXPECT_EQ(flat(tree2), flat(tree));
        expectConsistent(tree2);
    }

    // Members are destroyed in reverse order, so tree2 goes first. It still notifies its listener
    // while being destroyed, so view2 and listener2 must be declared before it.
    TndDataView view2 { QStringLiteral("ndvTree2") };
    RecordingTreeListener listener2;
    TndIDTree tree2;
    int valueChanges = 0;
};

TEST_F(LinkedIDTrees, AnEditOnOneTreeWritesOnceAndBothTreesFollow)
{
    openLinked(kPromoteRows);
    ASSERT_EQ(tree2.LinkedTrees(), std::vector<TndIDTree*> { &tree });
    expectSame();

    ASSERT_TRUE(tree.FindNode(3)->UpLevel());
    // Six field writes for two trees: the linked tree repeats the move on its own nodes and leaves
    // the records alone, so its listener gets no record notices.
    EXPECT_EQ(valueChanges, 6); // 2.next, 6.next, 4.parent, 1.next, 3.parent, 3.next
    expectSame();
    EXPECT_TRUE(listener2.only(QStringLiteral("record")).isEmpty());
    EXPECT_EQ(listener2.log.last(), QStringLiteral("changed 2 1"));

    // Now the edit starts from the other tree, since the link has to work in both directions.
    ASSERT_TRUE(tree2.FindNode(3)->UpMove());
    expectSame();
    EXPECT_EQ(shape(tree), QStringLiteral("3[6 4] 1[2] 5"));
    EXPECT_EQ(links(3), QStringLiteral("-1/1"));

    tree.SetAutoCreateKey(true);
    tree.SetNewID(100);
    // The ID seed is shared by the group, so linked trees cannot hand out the same new ID.
    EXPECT_EQ(tree2.NewIDSeed(), 100);
    ASSERT_NE(tree.AddNode(1, -1, false), nullptr);
    expectSame();
    EXPECT_NE(tree2.FindNode(100)->GetRecord(), nullptr);
    EXPECT_EQ(tree2.FindNode(100)->GetRecord(), tree.FindNode(100)->GetRecord());
    // The flat list was 3 6 4 1 2 5, so a new last child of 1 lands at position 5.
    EXPECT_TRUE(listener2.log.contains(QStringLiteral("inserted 5 1")));

    int deletions = 0;
    dataSet.AfterDeleteRecord = [&](TndDataRecord*) { ++deletions; };
    listener2.log.clear();
    ASSERT_TRUE(tree2.DeleteNode(tree2.FindNode(3)));
    // Nodes 3, 6 and 4 are deleted once each, although both trees drop them.
    EXPECT_EQ(deletions, 3);
    expectSame();
    EXPECT_EQ(listener2.log.last(), QStringLiteral("deleted 0 3"));
    EXPECT_EQ(listener.log.last(), QStringLiteral("deleted 0 3"));

    ASSERT_TRUE(tree.FindNode(5)->DownLevel());
    expectSame();
    tree.MoveNode(5, -1, 1, true);
    expectSame();
    EXPECT_EQ(shape(tree), QStringLiteral("5 1[2 100]"));
}

TEST_F(LinkedIDTrees, LinkingJoinsTheWholeGroupOnce)
{
    openLinked({ { 1, -1, -1 } });
    TndIDTree third;
    third.LinkTo(&tree2, false);
    // The list holds the other members and not the tree itself, so a group of three shows two in
    // each. Linking to tree2 was enough to join tree as well.
    EXPECT_EQ(tree.LinkedTrees().size(), 2u);
    EXPECT_EQ(tree2.LinkedTrees().size(), 2u);
    EXPECT_EQ(third.LinkedTrees().size(), 2u);
    // A tree that already belongs to a group cannot be linked again, even to a member of that same
    // group.
    EXPECT_EQ(messageOf([&] { third.LinkTo(&tree, false); }), QStringLiteral("Can not link by a linked IDTree"));

    third.Unlink();
    EXPECT_EQ(tree.LinkedTrees(), std::vector<TndIDTree*> { &tree2 });
    tree2.SetActive(false); // deactivation leaves the group
    EXPECT_TRUE(tree.LinkedTrees().empty());
}

// ---- life

TEST_F(IDTreeFixture, ChangingTheViewAndDestroyingAreAnnounced)
{
    open({ { 1, -1, -1 }, { 2, -1, -1 } });
    listener.log.clear();
    tree.SetDataView(nullptr);
    EXPECT_EQ(listener.log, (QStringList { "deleted 0 2", "view" }));
    EXPECT_FALSE(tree.Active());

    // Declared outside the block so that it outlives the tree and can still receive its last
    // notice.
    RecordingTreeListener other;
    {
        auto temporary = std::make_unique<TndIDTree>();
        configure(*temporary);
        temporary->AddListener(&other);
        temporary->SetDataView(&view);
        other.log.clear();
    }
    // Leaving the block destroys the tree, which first reports its nodes as gone and then itself.
    // Unlike a change of view, this sends no view notice.
    EXPECT_EQ(other.log, (QStringList { "deleted 0 2", "destroying" }));
}

TEST_F(IDTreeFixture, ListenersAreCalledOnceInOrderAndMayLeaveDuringACall)
{
    open({ { 1, -1, -1 } });
    // A listener that, on its first call, takes itself and the next one off.
    struct Leaving final : RecordingTreeListener {
        TndIDTree* tree = nullptr;
        IndIDTreeListener* alsoRemove = nullptr;
        // Records the call first, then changes the listener list while the tree is still going
        // through it.
        void NodesChanged(TndIDTree* t, int index, int count) override
        {
            RecordingTreeListener::NodesChanged(t, index, count);
            tree->RemoveListener(this);
            tree->RemoveListener(alsoRemove);
        }
    } leaving;
    RecordingTreeListener removed;
    RecordingTreeListener last;
    leaving.tree = &tree;
    leaving.alsoRemove = &removed;
    tree.AddListener(&leaving);
    // Adding the same listener twice must not make it hear a notice twice.
    tree.AddListener(&leaving);
    tree.AddListener(&removed);
    tree.AddListener(&last);
    listener.log.clear();

    tree.FindNode(1)->Expand(); // a leaf: one NodesChanged
    EXPECT_EQ(listener.log, QStringList { "changed 0 1" });
    EXPECT_EQ(leaving.log, QStringList { "changed 0 1" });
    // This listener was registered when the notice began but was taken off before its turn, so it
    // must be skipped. The one after it must still be reached.
    EXPECT_TRUE(removed.log.isEmpty());
    EXPECT_EQ(last.log, QStringList { "changed 0 1" });

    tree.FindNode(1)->Expand();
    EXPECT_EQ(leaving.log.size(), 1);
    EXPECT_EQ(last.log.size(), 2);
    // The local listener dies before the fixture's tree, so it has to be taken off first. The
    // other two removed themselves earlier.
    tree.RemoveListener(&last);
}

TEST_F(IDTreeFixture, InsertingNoNodeIsRefused)
{
    open({ { 1, -1, -1 } });
    EXPECT_EQ(messageOf([&] { tree.Root()->InsertChild(-1, nullptr); }), QStringLiteral("Node is nil"));
}

// A tree that writes down each node it is given after the build.
class HookedTree : public TndIDTree
{
public:
    QStringList loaded; // "ID@row of its record"

protected:
    void AfterLoadNode(TndIDTreeNode* node) override
    {
        // Writes -1 as the row when a node has no record, so such a node would show up in the
        // list.
        loaded << QStringLiteral("%1@%2").arg(node->ID()).arg(node->GetRecord() ? node->GetRecord()->RecordNo() : -1);
    }
};

TEST_F(IDTreeFixture, EveryRecordsNodeIsHandedOverOnceInViewOrder)
{
    // A second record with ID 5 takes its node over; 9 is a parent no record
    // carries, whose stand-in node stands for no record.
    open({ { 5, -1, -1 }, { 7, 5, 8 }, { 5, -1, -1 }, { 3, 9, -1 }, { 8, 5, -1 } });
    HookedTree hooked;
    configure(hooked);
    hooked.SetDataView(&view);
    ASSERT_TRUE(hooked.Active());
    // One entry per record, not per node: both records with ID 5 yield the same node. Its first
    // entry already shows row 2, because the hook runs after all records are in and the later one
    // has taken over. Parent 9 has no record and gets no entry.
    EXPECT_EQ(hooked.loaded,
        QStringList({ QStringLiteral("5@2"), QStringLiteral("7@1"), QStringLiteral("5@2"), QStringLiteral("3@3"),
            QStringLiteral("8@4") }));
    EXPECT_EQ(shape(hooked), QStringLiteral("5[7 8] 9?[3]"));
}
