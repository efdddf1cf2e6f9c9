// The bills cache tree of the imports: ordered insertion by code, finding a
// row by its hierarchical key, the placing of workbook rows by code and name,
// and the node bookkeeping of the base tree.

#include "project/cache/TBillsCacheTree.h"
#include "project/cache/CacheCodeOrder.h"
#include "project/util/UtilityLib.h"
#include "tests/support/QtPrinters.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <random>

namespace
{

// The keys of the children of a node (the top level when nullptr).
QStringList childKeys(const TBillsCacheTree& tree, const TCacheNode* parent = nullptr)
{
    // The casts to TBillsCacheNode are unchecked, so this helper is only for trees whose nodes are
    // all bills nodes, never for a plain TCacheTree.
    QStringList keys;
    for (TCacheNode* child : (parent ? parent : tree.Root())->Children())
        keys << static_cast<TBillsCacheNode*>(child)->Key();
    return keys;
}

QString keyOf(const TCacheNode* node)
{
    return node && node->ID() != -1 ? static_cast<const TBillsCacheNode*>(node)->Key() : QStringLiteral("<none>");
}

// Callers pass a tree that is still empty, so the separator is settled before the first key is
// split and the order holds from the first insertion on.
TBillsCacheTree& ordered(TBillsCacheTree& tree, QChar separator)
{
    tree.SetSeparator(separator);
    tree.SetOrdered(true);
    return tree;
}

// The links of every node agree with the children lists, and Nodes holds
// each placed node once.
void expectConsistent(const TBillsCacheTree& tree)
{
    // Walks from the root with an explicit stack, counting each child it meets. The root itself is
    // not counted, because Nodes does not hold it.
    int placed = 0;
    std::vector<const TCacheNode*> stack { tree.Root() };
    while (!stack.empty()) {
        const TCacheNode* parent = stack.back();
        stack.pop_back();
        const TCacheNodeList& children = parent->Children();
        for (int i = 0; i < children.GetCount(); ++i) {
            const TCacheNode* child = children.GetItem(i);
            ++placed;
            EXPECT_EQ(child->Parent(), parent);
            // For the first child this asks GetItem(-1), and the next line asks
            // GetItem(GetCount()) for the last. The check therefore relies on the list answering
            // an index outside its range with the same value that the sibling link has at that
            // end.
            EXPECT_EQ(child->PrevSibling(), children.GetItem(i - 1));
            EXPECT_EQ(child->NextSibling(), children.GetItem(i + 1));
            EXPECT_EQ(tree.Nodes().IndexOf(child) >= 0, true);
            stack.push_back(child);
        }
    }
    // The loop shows that each node in the tree is in Nodes; the equal counts show the reverse. A
    // deleted node left behind in Nodes, or one listed twice, would make Nodes the longer of the
    // two.
    EXPECT_EQ(placed, tree.Nodes().GetCount());
}

} // namespace

// GetNewID uses up the number it returns. After 1 is taken, AdjustNewID(101) makes 101 the next,
// the call with 50 changes nothing, and AddNode draws from the same counter and gets 102. Clear
// starts it again at 1.
TEST(TCacheTree, IdsComeFromTheCounterThatAdjustAndClearMove)
{
    TCacheTree tree;
    EXPECT_EQ(tree.Root()->ID(), -1);
    EXPECT_EQ(tree.GetNewID(), 1);
    tree.AdjustNewID(101);
    EXPECT_EQ(tree.GetNewID(), 101);
    tree.AdjustNewID(50); // never back
    EXPECT_EQ(tree.AddNode(nullptr, nullptr)->ID(), 102);
    tree.Clear();
    EXPECT_EQ(tree.Nodes().GetCount(), 0);
    EXPECT_EQ(tree.Root()->Children().GetCount(), 0);
    EXPECT_EQ(tree.GetFirstNode(), nullptr);
    EXPECT_EQ(tree.GetNewID(), 1);
}

// The second argument of AddNode is the sibling to stand before, and nullptr means last. The top
// level therefore reads 1, 3, 2 by ID, although the IDs were given in the order of creation.
TEST(TCacheTree, PlacesNodesBeforeASiblingOrLastUnderTheParent)
{
    TCacheTree tree;
    TCacheNode* a = tree.AddNode(nullptr, nullptr); // 1
    TCacheNode* c = tree.AddNode(nullptr, nullptr); // 2
    TCacheNode* b = tree.AddNode(nullptr, c); // 3, before 2
    TCacheNode* child = tree.AddNode(b, nullptr); // 4
    EXPECT_EQ(a->GetNextSiblingID(), b->ID());
    EXPECT_EQ(b->GetNextSiblingID(), c->ID());
    EXPECT_EQ(c->GetNextSiblingID(), -1);
    // -1 is the root's ID, so a top-level node reports it as its parent; the line above shows the
    // same value standing for "no next sibling".
    EXPECT_EQ(a->GetParentID(), -1);
    EXPECT_EQ(child->GetParentID(), b->ID());
    EXPECT_EQ(b->GetFirstChild(), child);
    EXPECT_EQ(tree.GetFirstNode(), a);
    // Nodes keeps the creation order, whatever the places.
    EXPECT_EQ(tree.Nodes().GetItem(2), b);
}

TEST(TCacheTree, DeletingANodeTakesItsDescendantsOutOfNodes)
{
    TBillsCacheTree tree;
    ordered(tree, QLatin1Char('-'));
    for (const char* key : { "1", "1-1", "1-1-1", "1-1-1-1", "1-2", "2" })
        tree.AddXmjNode(QString::fromLatin1(key), -1);
    // Takes out three rows at once: 1-1, 1-1-1 and 1-1-1-1.
    tree.DeleteNode(tree.FindByKey(QStringLiteral("1-1")));
    QStringList left;
    for (TCacheNode* node : tree.Nodes())
        left << keyOf(node);
    EXPECT_EQ(left, QStringList({ "1", "1-2", "2" }));
    EXPECT_EQ(childKeys(tree, tree.FindByKey(QStringLiteral("1"))), QStringList { "1-2" });
    // The index lets go of them too: the key can be added again.
    EXPECT_EQ(tree.FindByKey(QStringLiteral("1-1-1")), nullptr);
    // With 1-1 gone, the longest prefix of 1-1-1 that still exists is 1, so the row now hangs one
    // level higher than before.
    EXPECT_EQ(tree.AddXmjNode(QStringLiteral("1-1-1"), -1)->Parent(), tree.FindByKey(QStringLiteral("1")));
    expectConsistent(tree);

    TCacheNode* top = tree.FindByKey(QStringLiteral("1"));
    // Node 1 holds 1-2 and the 1-1-1 just added again. Freeing both takes Nodes from four entries
    // to two, 1 and 2.
    top->FreeChildren();
    EXPECT_EQ(top->Children().GetCount(), 0);
    EXPECT_EQ(tree.Nodes().GetCount(), 2);
    expectConsistent(tree);
}

// Compared as text, 1.10 would come before 1.2 and 10 before 2. The keys are added out of order so
// that appending alone could not give the expected lists.
TEST(TBillsCacheTree, OrderedKeysSortByTheValueOfEachSegment)
{
    TBillsCacheTree tree;
    ordered(tree, QLatin1Char('.'));
    // 1.9.1 comes while 1.9 does not exist yet, so it is placed under 1. When 1.9 arrives it goes
    // in before 1.9.1, as a shorter key sorts ahead of a longer one that begins with it.
    for (const char* key : { "1", "1.10", "1.2", "1.9.1", "1.1", "1.9", "2", "10", "3" })
        tree.AddXmjNode(QString::fromLatin1(key), -1);
    EXPECT_EQ(childKeys(tree), QStringList({ "1", "2", "3", "10" }));
    EXPECT_EQ(
        childKeys(tree, tree.FindByKey(QStringLiteral("1"))), QStringList({ "1.1", "1.2", "1.9", "1.9.1", "1.10" }));
    // 1.9 came after its child: the child stays where it was put.
    EXPECT_EQ(tree.FindByKey(QStringLiteral("1.9"))->Parent(), tree.FindByKey(QStringLiteral("1")));
    expectConsistent(tree);
}

// The separator alone still decides the parent; only the place among the siblings depends on
// SetOrdered. 1.10 therefore stays ahead of 1.2 here.
TEST(TBillsCacheTree, WithoutOrderNewKeysAreAppended)
{
    TBillsCacheTree tree;
    tree.SetSeparator(QLatin1Char('.'));
    for (const char* key : { "1", "1.10", "1.2" })
        tree.AddXmjNode(QString::fromLatin1(key), -1);
    EXPECT_EQ(childKeys(tree, tree.FindByKey(QStringLiteral("1"))), QStringList({ "1.10", "1.2" }));
}

TEST(TBillsCacheTree, ARowHangsBelowItsLongestExistingPrefix)
{
    TBillsCacheTree tree;
    ordered(tree, QLatin1Char('-'));
    TBillsCacheNode* one = tree.AddXmjNode(QStringLiteral("1"), -1);
    // The prefixes are tried from the longest down: 1-2 does not exist, 1 does. No node is made
    // for the missing level.
    TBillsCacheNode* deep = tree.AddXmjNode(QStringLiteral("1-2-3"), -1);
    EXPECT_EQ(deep->Parent(), one);
    EXPECT_EQ(tree.AddXmjNode(QStringLiteral("7-1"), -1)->Parent(), tree.Root());
    EXPECT_EQ(tree.FindParentByKey(QStringLiteral("1-2-3-4")), deep);
    // No prefix gives nullptr here, whereas AddXmjNode turns the same case into a place under the
    // root, as 7-1 shows.
    EXPECT_EQ(tree.FindParentByKey(QStringLiteral("9")), nullptr);
    // Found again rather than added twice; the last node follows.
    EXPECT_EQ(tree.AddXmjNode(QStringLiteral("1-2-3"), -1), deep);
    // 7-1 was the last node added in between, so this holds only because finding an existing key
    // also moves the last node to it.
    EXPECT_EQ(tree.LastNode(), deep);
    EXPECT_EQ(tree.Nodes().GetCount(), 3);
}

TEST(TBillsCacheTree, FindByKeyFollowsWholeSegmentsOnly)
{
    TBillsCacheTree tree;
    ordered(tree, QLatin1Char('-'));
    tree.AddXmjNode(QStringLiteral("1"), -1);
    TBillsCacheNode* twelve = tree.AddXmjNode(QStringLiteral("1-2"), -1);
    TBillsCacheNode* zero = tree.AddXmjNode(QStringLiteral("1-2-0"), -1);
    EXPECT_EQ(zero->Parent(), twelve);
    // 1-20 is no child of 1-2: it is looked for beside it, not below it.
    EXPECT_EQ(tree.FindByKey(QStringLiteral("1-20")), nullptr);
    EXPECT_EQ(tree.FindByKey(QStringLiteral("1-2-0")), zero);
    TBillsCacheNode* twenty = tree.AddXmjNode(QStringLiteral("1-20"), -1);
    EXPECT_EQ(twenty->Parent(), tree.FindByKey(QStringLiteral("1")));
    EXPECT_EQ(tree.FindByKey(QStringLiteral("1-20")), twenty);
    // Once a search goes into a prefix, what that branch lacks is not found
    // elsewhere: 1-2-9 was put at the top before 1 existed.
    TBillsCacheTree early;
    early.SetSeparator(QLatin1Char('-'));
    TBillsCacheNode* stray = early.AddXmjNode(QStringLiteral("1-2-9"), -1);
    early.AddXmjNode(QStringLiteral("1"), -1);
    // At the top level stand 1-2-9 and then 1. The exact match is met first; had 1 stood before
    // it, the search would have gone into 1 and missed it.
    EXPECT_EQ(early.FindByKey(QStringLiteral("1-2-9")), stray); // first in sibling order
    // The new node goes in just before the stray row. The search now meets 1-2 first, enters it,
    // finds no children and gives up, although 1-2-9 is still in the tree.
    early.AddBillsNode(nullptr, stray, -1)->SetKey(QStringLiteral("1-2"));
    EXPECT_EQ(early.FindByKey(QStringLiteral("1-2-9")), nullptr);
}

TEST(TBillsCacheTree, SetSeparatorRewritesEveryKey)
{
    TBillsCacheTree tree;
    ordered(tree, QLatin1Char('.'));
    for (const char* key : { "1", "1.2", "1.2.3" })
        tree.AddXmjNode(QString::fromLatin1(key), -1);
    // The keys already stored are rewritten, not just the setting. Later look-ups and insertions
    // split them by the new separator, so 1-10 still finds its parent 1 and its place after 1-2.
    tree.SetSeparator(QLatin1Char('-'));
    EXPECT_EQ(keyOf(tree.FindByKey(QStringLiteral("1-2-3"))), QStringLiteral("1-2-3"));
    EXPECT_EQ(tree.FindByKey(QStringLiteral("1.2")), nullptr);
    EXPECT_EQ(tree.AddXmjNode(QStringLiteral("1-10"), -1)->Parent(), tree.FindByKey(QStringLiteral("1")));
    EXPECT_EQ(childKeys(tree, tree.FindByKey(QStringLiteral("1"))), QStringList({ "1-2", "1-10" }));
}

TEST(TBillsCacheTree, BillsGoUnderTheNearestItemWithACode)
{
    TBillsCacheTree tree;
    ordered(tree, QLatin1Char('-'));
    tree.AdjustNewID(101);
    TBillsCacheNode* item = tree.AddXmjNode(QStringLiteral("1-2"), -1);
    // AddXmjNode sets the key but not Code. The caller must fill Code in before adding bills,
    // because the search for an item goes by Code, as the bare tree below shows.
    item->Code = QStringLiteral("1-2");
    TBillsCacheNode* bill = tree.AddGclNodeUnderXmj(QStringLiteral("203-1"));
    bill->B_Code = QStringLiteral("203-1");
    // The bill's key is the item's key, the separator and the bill's own code: 1-2 and 203-1 give
    // 1-2-203-1.
    EXPECT_EQ(bill->Key(), QStringLiteral("1-2-203-1"));
    EXPECT_EQ(bill->Parent(), item);
    EXPECT_EQ(bill->ID(), 102);
    // From a bill, the next one finds the same item again.
    EXPECT_EQ(tree.AddGclNodeUnderXmj(QStringLiteral("203-2"))->Parent(), item);

    TBillsCacheTree bare;
    bare.SetSeparator(QLatin1Char('-'));
    bare.AddXmjNode(QStringLiteral("x"), -1); // no Code: no item to hang a bill under
    try {
        bare.AddGclNodeUnderXmj(QStringLiteral("203-1"));
        FAIL() << "a bill without an item above it was placed";
    } catch (const EBillsCacheTree& error) {
        EXPECT_TRUE(error.userMessage().contains(QStringLiteral("203-1"))) << error.userMessage().toStdString();
    }
    // The refused bill leaves nothing behind: only the row x is counted, so the parent is settled
    // before any node is added.
    EXPECT_EQ(bare.Nodes().GetCount(), 1);
}

TEST(TBillsCacheTree, WorkbookRowsByCodeAndName)
{
    TBillsCacheTree tree;
    ordered(tree, QLatin1Char('-'));
    // AddNodeByCodeName only finds or places the node; the caller fills in the fields. They must
    // be set before the next row is added, since that row is matched and placed by the Code, Name
    // and B_Code of the rows already there.
    const auto add = [&](const QString& code, const QString& name, const QString& bCode = {}) {
        TBillsCacheNode* node = tree.AddNodeByCodeName(code, name);
        node->Code = code;
        node->Name = name;
        node->B_Code = bCode;
        return node;
    };
    TBillsCacheNode* chapter = add(QStringLiteral("1"), QStringLiteral("第一部分"));
    TBillsCacheNode* item = add(QStringLiteral("1-1"), QStringLiteral("临时工程"));
    EXPECT_EQ(item->Parent(), chapter);
    EXPECT_EQ(add(QStringLiteral("1-1"), QStringLiteral("临时工程")), item); // found, not added
    EXPECT_EQ(tree.FindByKey(QStringLiteral("1-1")), item);

    // A row without code goes under the current item; the next row without
    // code under the first.
    TBillsCacheNode* first = add(QString(), QStringLiteral("便道"));
    EXPECT_EQ(first->Parent(), item);
    EXPECT_EQ(tree.LastNoCodeNode(), first);
    TBillsCacheNode* second = add(QString(), QStringLiteral("便桥"));
    EXPECT_EQ(second->Parent(), first);

    // Fee rows stand at the top level whatever came before.
    for (const QString& fee : { QStringLiteral("其他费用项目"), QStringLiteral("建设期贷款利息"),
             QStringLiteral("第九部分 公路功能以外的工程费用") })
        EXPECT_EQ(add(QString(), fee)->Parent(), tree.Root()) << fee.toStdString();

    // After a coded row the rows without code start under the item again,
    // unless the last row without code stands after bills.
    TBillsCacheTree billsFirst;
    billsFirst.SetSeparator(QLatin1Char('-'));
    TBillsCacheNode* work = billsFirst.AddNodeByCodeName(QStringLiteral("2"), QStringLiteral("路基"));
    work->Code = QStringLiteral("2");
    // This bill is what makes the difference to the tree above: it stands before the first row
    // without code, so the second such row becomes a sibling of the first instead of its child.
    billsFirst.AddBillsNode(work, nullptr, -1)->B_Code = QStringLiteral("203-1");
    TBillsCacheNode* loose = billsFirst.AddNodeByCodeName(QString(), QStringLiteral("挖方"));
    EXPECT_EQ(loose->Parent(), work);
    EXPECT_EQ(billsFirst.AddNodeByCodeName(QString(), QStringLiteral("填方"))->Parent(), work);
}

TEST(TBillsCacheTree, ChildLookupsIgnoreLetterCase)
{
    TBillsCacheTree tree;
    // A given ID is taken as it is; -1, used by the other tests, asks for a new one from the
    // counter.
    TBillsCacheNode* bill = tree.AddBillsNode(nullptr, nullptr, 5);
    bill->B_Code = QStringLiteral("203-1-A");
    bill->Name = QStringLiteral("Earth");
    bill->Units = QStringLiteral("M3");
    bill->Price = 12.5;
    bill->Code = QStringLiteral("X-1");
    EXPECT_EQ(bill->ID(), 5);
    EXPECT_EQ(
        tree.FindBillsChild(nullptr, QStringLiteral("203-1-a"), QStringLiteral("earth"), QStringLiteral("m3"), 12.5),
        bill);
    // Letter case is forgiven but the price is not: a difference of 0.0001 is already another
    // bill.
    EXPECT_EQ(
        tree.FindBillsChild(nullptr, QStringLiteral("203-1-a"), QStringLiteral("earth"), QStringLiteral("m3"), 12.5001),
        nullptr);
    EXPECT_EQ(tree.FindChildByCodeName(tree.Root(), QStringLiteral("x-1"), QStringLiteral("EARTH")), bill);
    EXPECT_EQ(tree.FindChildByCodeName(tree.Root(), QStringLiteral("x-2"), QStringLiteral("EARTH")), nullptr);
}

// The look-ups through the index and the binary search give the answers of
// the plain walk and scan, also after keys changed, rows were deleted, put
// out of order by hand and the separator changed.
TEST(TBillsCacheTree, IndexedLookupsAgreeWithThePlainWalk)
{
    // The reference for FindByKey. At each level the first child in sibling order that equals the
    // key ends the search, and the first whose key plus separator begins it is entered. There is
    // no way back out of a branch, so the order of siblings can change the answer.
    const auto plainFind = [](const TBillsCacheTree& tree, const QString& key) -> TCacheNode* {
        const TCacheNode* level = tree.Root();
        for (;;) {
            TCacheNode* next = nullptr;
            for (TCacheNode* child : level->Children()) {
                const QString& childKey = static_cast<TBillsCacheNode*>(child)->Key();
                if (childKey == key)
                    return child;
                if (key.startsWith(childKey + tree.Separator())) {
                    next = child;
                    break;
                }
            }
            if (!next)
                return nullptr;
            level = next;
        }
    };
    // The reference for FindInsertPosition: it finds the parent by the longest existing prefix,
    // then returns the first child that sorts after the key. nullptr means append. An equal key is
    // not greater, so a new row would go behind its equals.
    const auto plainInsertPosition = [&](const TBillsCacheTree& tree, const QString& key) -> TCacheNode* {
        TCacheNode* parent = nullptr;
        // For 1-2-3 this tries 1-2 and then 1. It stops at the first prefix found, or when an
        // empty prefix says that none is left.
        for (QString prefix = GetPrefixOfCode(key, tree.Separator()); !parent && !prefix.isEmpty();
             prefix = GetPrefixOfCode(prefix, tree.Separator()))
            parent = plainFind(tree, prefix);
        const QString wanted = ConvertDigitCode(key, 3, tree.Separator());
        for (TCacheNode* child : (parent ? parent : tree.Root())->Children()) {
            if (CompareCodeOrder(
                    ConvertDigitCode(static_cast<TBillsCacheNode*>(child)->Key(), 3, tree.Separator()), wanted)
                > 0)
                return child;
        }
        return nullptr;
    };

    // The fixed seed repeats the same sequence on each run with the same standard library, so a
    // failing step can be reproduced.
    std::mt19937 rng(17);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // One to four segments with values from 1 to 12: few enough that keys often meet existing rows
    // and prefixes, and reaching two digits, where order by value and order by text differ.
    const auto randomKey = [&](QChar separator) {
        QStringList segments;
        const int depth = 1 + pick(4);
        for (int i = 0; i < depth; ++i)
            segments << QString::number(1 + pick(12));
        return segments.join(separator);
    };

    TBillsCacheTree tree;
    ordered(tree, QLatin1Char('-'));
    int checks = 0;
    for (int step = 0; step < 3000; ++step) {
        const QString key = randomKey(tree.Separator());
        // Out of 20, 0 to 11 add a row, 12 and 13 change a key, 14 deletes, 15 appends by hand and
        // 16 switches the separator; 17 to 19 only probe. While the tree is empty, 12 to 15 fall
        // through to the separator switch.
        const int action = pick(20);
        if (action < 12) {
            // A new node goes under the longest existing prefix, at the place
            // the plain scan gives.
            TCacheNode* existing = plainFind(tree, key);
            // The expected parent and place are worked out before AddXmjNode runs, because the
            // plain walk would afterwards find the new node itself.
            TCacheNode* parent = nullptr;
            for (QString prefix = GetPrefixOfCode(key, tree.Separator()); !parent && !prefix.isEmpty();
                 prefix = GetPrefixOfCode(prefix, tree.Separator()))
                parent = plainFind(tree, prefix);
            TCacheNode* next = plainInsertPosition(tree, key);
            TBillsCacheNode* node = tree.AddXmjNode(key, -1);
            if (existing) {
                ASSERT_EQ(node, existing);
            } else {
                ASSERT_EQ(node->Parent(), parent ? parent : tree.Root()) << key.toStdString();
                ASSERT_EQ(node->NextSibling(), next) << key.toStdString();
            }
        } else if (action < 14 && tree.Nodes().GetCount() > 0) {
            // A key changed by hand (rows out of order).
            static_cast<TBillsCacheNode*>(tree.Nodes().GetItem(pick(tree.Nodes().GetCount())))->SetKey(key);
        } else if (action < 15 && tree.Nodes().GetCount() > 0) {
            // The descendants go too, so no node pointer is kept from one step to the next.
            tree.DeleteNode(tree.Nodes().GetItem(pick(tree.Nodes().GetCount())));
        } else if (action < 16 && tree.Nodes().GetCount() > 0) {
            // A row appended by hand somewhere, and a duplicate key.
            TCacheNode* parent = tree.Nodes().GetItem(pick(tree.Nodes().GetCount()));
            // The parent is picked without regard to the key, so rows may stand where no search by
            // prefix leads.
            tree.AddBillsNode(parent, nullptr, -1)->SetKey(key);
        } else if (action < 17) {
            tree.SetSeparator(tree.Separator() == QLatin1Char('-') ? QLatin1Char('.') : QLatin1Char('-'));
        }
        for (int probe = 0; probe < 3; ++probe) {
            // The separator is read again here, since this step may just have switched it.
            const QString asked = randomKey(tree.Separator());
            // Comparing keys first gives a readable failure. The next line compares the nodes
            // themselves, because duplicate keys would let the wrong one of two equal rows pass.
            ASSERT_EQ(keyOf(tree.FindByKey(asked)), keyOf(plainFind(tree, asked))) << asked.toStdString();
            ASSERT_EQ(tree.FindByKey(asked), plainFind(tree, asked)) << asked.toStdString();
            // Hand-changed keys leave some children unsorted, and there too the answer must be the
            // first greater child, as a scan from the front finds it.
            ASSERT_EQ(tree.FindInsertPosition(asked), plainInsertPosition(tree, asked)) << asked.toStdString();
            ++checks;
        }
    }
    expectConsistent(tree);
    // Guards against a run that agrees only because the tree stayed nearly empty.
    EXPECT_GT(tree.Nodes().GetCount(), 100);
    // 3000 steps with three probes each.
    EXPECT_EQ(checks, 9000);
}

TEST(CacheCodeOrder, PaddedCodeIsTheUtilityKey)
{
    // The odd shapes matter most here: an empty code, empty segments from doubled or outer
    // separators, letters beside digits, a number longer than either width, and a full-width
    // digit.
    for (const char* code :
        { "", "1", "1-2-3", "1-10", "12345", "1--2", "-1-", "a-1b-2", "0-00-000", "203-1-a", "１-2" }) {
        const QString text = QString::fromUtf8(code);
        for (int width : { 3, 4 }) {
            EXPECT_EQ(PaddedCode(text, width, QLatin1Char('-')), ConvertDigitCode(text, width, QLatin1Char('-')))
                << code << " " << width;
        }
        // A null separator is a case of its own: both functions must agree on it as well.
        EXPECT_EQ(PaddedCode(text, 3, QChar()), ConvertDigitCode(text, 3, QChar())) << code;
    }
}

TEST(CacheCodeOrder, OrdersByCodePageBytes)
{
    EXPECT_LT(CompareCodeOrder(u"001-002", u"001-010"), 0);
    EXPECT_EQ(CompareCodeOrder(u"a", u"a"), 0);
    EXPECT_LT(CompareCodeOrder(u"a", u"ab"), 0);
    // An ASCII letter is a single byte below 0x80, while the Chinese character starts with a byte
    // above that, so the letter comes first.
    EXPECT_LT(CompareCodeOrder(u"z", u"路"), 0);
    // 啊 (B0A1) before 一 (D2BB) in the code page, though not in UTF-16.
    EXPECT_LT(CompareCodeOrder(u"1-啊", u"1-一"), 0);
    // In UTF-16 the two are 0x554A and 0x4E00, the reverse of the code page order, so a plain
    // QString comparison could not replace CompareCodeOrder.
    EXPECT_GT(QStringView(u"啊").compare(QStringView(u"一")), 0);
}
