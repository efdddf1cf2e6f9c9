// The ledger bills module: a new tender's template, save and reopen, the
// values of the fixed nodes, the design-quantity rule, the locks of a new
// period, the columns derived from the tree and the neighbours it calls.

#include "tests/measure/LedgerFixture.h"
#include "tests/support/QtPrinters.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndField.h"
#include "dataset/TndValue.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/util/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

using Kind = IUserInteraction::Kind;

namespace
{

// Every column of every record, by ID, as variants.
std::map<int, QVariantList> snapshot(const TBillsData& bills)
{
    // Keyed by ID, so two snapshots compare equal whatever the row order. The values have no names
    // and stand in field order, so both sides need the same columns in the same order.
    std::map<int, QVariantList> rows;
    const TndDataSet& set = bills.nddBills();
    for (int i = 0; i < set.RecordCount(); ++i) {
        const TndDataRecord* record = set.Records(i);
        QVariantList values;
        for (int f = 0; f < set.FieldCount(); ++f)
            values << record->Values(f)->AsVariant();
        rows[record->ValueByName(QStringLiteral("ID"))->AsInteger()] = values;
    }
    return rows;
}

void installTemplate()
{
    // QFile::copy neither creates directories nor overwrites a file, so the path is made first and
    // the copy fails if a template is already there. The helper returns void because ASSERT_TRUE
    // leaves its function with a bare return.
    const QString target = GetTemplateXlsPath();
    QDir().mkpath(QFileInfo(target).absolutePath());
    ASSERT_TRUE(QFile::copy(QStringLiteral(QM_DATA_SOURCE_DIR "/Template.xls"), target));
}

} // namespace

// Takes one tender from template to edits, save and reopen. The template file must be in place
// before LoadTemplate, and the tree is rebuilt afterwards because the node lookups below go
// through it.
TEST(BillsData, NewTenderGetsTheTemplateAndSaveAndReopenKeepEveryValue)
{
    ScriptedInteraction ui;
    installTemplate();
    LedgerTender tender;
    tender.owner.openPhase = 0;
    tender.open(LedgerRows());
    tender.bills->LoadTemplate();
    tender.compile->RebuildTree();

    // The fixed nodes and their places.
    for (const int id : { 1, 2, 3, 7, 9, 15, 16, 34, 54 }) {
        SCOPED_TRACE(id);
        ASSERT_NE(tender.bills->FindRecord(id), nullptr);
        EXPECT_EQ(tender.number(id, "CreatePhaseID"), 0);
    }
    EXPECT_EQ(tender.number(54, "ParentID"), 7);
    EXPECT_EQ(tender.number(1, "ParentID"), -1);
    EXPECT_GE(tender.compile->Tree().FindNode(1)->GetChildCount(), 7);
    EXPECT_GE(tender.bills->GetMaxID(), 100);

    // Edits of every kind, then save and read the table again.
    const int item = tender.compile->Tree().FindNode(1)->GetChild(1)->GetChild(0)->ID();
    auto* node = static_cast<TBillsIDTreeNode*>(tender.compile->Tree().FindNode(item));
    tender.compile->Tree().SetSelectedIndex(node->FlatIndex());
    tender.type(item, "DgnQuantity1", QStringLiteral("12.5"));
    // Non-ASCII text and embedded quotation marks are the characters a save is likeliest to
    // mangle; the snapshot comparison after the reopen covers them.
    tender.type(item, "MemoStr", QStringLiteral("备注 \"引号\""));
    const int bill = tender.compile->Tree().Add(item, -1)->ID();
    tender.type(bill, "B_Code", QStringLiteral("203-1-a"));
    tender.type(bill, "Name", QStringLiteral("挖土方"));
    tender.type(bill, "Price", QStringLiteral("12.345"));
    // The leading equals sign only marks the entry as a formula: the text kept in OrgFormula, and
    // shown again for editing, is 100*1.5 without it.
    tender.type(bill, "OrgQuantity", QStringLiteral("=100*1.5"));
    tender.type(bill, "MisQuantity", QStringLiteral("10"));
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
    // Each component is rounded before the sum: 1852.5 and 123.5 become 1853 and 124. Multiplying
    // the joint quantity instead, 12.35 × 160, would give 1976. The sum is read at node 1, so it
    // has also climbed the tree from the new bill.
    EXPECT_EQ(tender.number(1, "TotalPrice"), 1977); // 12.35 × 150 → 1853, 12.35 × 10 → 124

    tender.bills->Save();
    // Taken after Save, because saving with the compile view open also fills the columns derived
    // from the tree; an earlier snapshot could differ from the reopened table in those alone.
    const auto saved = snapshot(*tender.bills);
    EXPECT_FALSE(tender.bills->nddBills().HasChanges());
    // SerialNo is the position in the flattened tree, counted from 0, so a first child comes
    // directly after its parent.
    EXPECT_EQ(tender.number(bill, "SerialNo"), node->FlatIndex() + 1);
    EXPECT_EQ(tender.number(bill, "LeafXmjParentID"), item);
    EXPECT_EQ(tender.text(bill, "IndexCode"), MakeCodeSortKey(QStringLiteral("203-1-a")));

    tender.reopen();
    EXPECT_EQ(snapshot(*tender.bills), saved);
    EXPECT_EQ(tender.text(bill, "OrgFormula"), QStringLiteral("100*1.5"));
    EXPECT_EQ(tender.editText(bill, "OrgQuantity"), QStringLiteral("100*1.5"));
}

TEST(BillsData, BillsTotalSumsTheFixedNodes)
{
    // The amounts differ from node to node, so leaving one out, counting it twice or giving it the
    // wrong sign changes the total.
    const std::pair<int, double> fixed[] = { { 1, 1000 }, { 2, 200 }, { 3, 30 }, { 7, 7 }, { 9, 9000 }, { 15, 150 },
        { 16, 16 }, { 34, 340 }, { 54, 54 } };
    // The second round has no node 34 at all: a missing fixed node must count as 0 and not spoil
    // the sum.
    for (const bool with34 : { true, false }) {
        SCOPED_TRACE(with34);
        LedgerTender tender;
        LedgerRows rows;
        for (const auto& [id, amount] : fixed) {
            if (id != 34 || with34)
                rows.add(id, -1, QString::number(id), {})
                    .with("TotalPrice", amount)
                    .with("AddGatherTotalPrice", amount / 10);
        }
        tender.open(rows);
        const double node34 = with34 ? 340 : 0;
        // Node 16 is subtracted and node 54 is left out, although it has an amount. The sum is
        // 10711 with node 34 and 10371 without it.
        EXPECT_DOUBLE_EQ(
            tender.bills->GetBillsTotal(BillsAmount::TotalPrice), 1000 + 200 + 30 + 7 + 150 - 16 + node34 + 9000);
        // Tenths have no exact binary form, so this sum is compared with a tolerance: 1071.1 with
        // node 34, 1037.1 without.
        EXPECT_NEAR(tender.bills->GetBillsTotal(BillsAmount::AddGather), 1037.1 + node34 / 10, 1e-9);
        // No row was given an amount of this kind, so empty cells add up to 0.
        EXPECT_EQ(tender.bills->GetBillsTotal(BillsAmount::AddDeal), 0);
        EXPECT_EQ(tender.bills->GetNodeValue(54, BillsAmount::TotalPrice), 54);
        EXPECT_EQ(tender.bills->GetNodeValue(1, static_cast<BillsAmount>(5)), 0); // no such kind
        EXPECT_EQ(tender.bills->GetNodeValue(77, BillsAmount::TotalPrice), 0); // no such node
        // Read by itself, node 16 keeps its positive sign; the minus belongs to the total only.
        EXPECT_EQ(tender.bills->GetNode16Value(BillsAmount::AddGather), 1.6);
    }
}

TEST(BillsData, DesignQuantitiesBelongToWorkBreakdownItems)
{
    ScriptedInteraction ui;
    LedgerTender tender;
    tender.open(standardLedger());
    TBillsRecord& bill = tender.record(101);
    struct Case {
        const char* field;
        QVariant value;
        bool refused;
    };
    // Record 101 is a bill, so a non-zero design quantity is refused in each of the three columns.
    // Zero and null must pass without a message, or a cell could not be cleared.
    const Case cases[] = {
        { "DgnQuantity1", 5.0, true },
        { "DgnQuantity2", 0.5, true },
        { "DealDgnQuantity1", 1.0, true },
        { "DgnQuantity1", 0.0, false },
        { "DgnQuantity1", QVariant(), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Messages pile up in the fixture, so those of the previous case are dropped before this
        // one is judged.
        ui.clear();
        TndValue* value = bill.ValueByName(QString::fromLatin1(c.field));
        value->SetAsVariant(c.value);
        EXPECT_EQ(ui.texts(Kind::Error),
            c.refused ? QStringList { QStringLiteral("仅项目节可以输入设计数量！") } : QStringList {});
        EXPECT_EQ(value->AsFloat(), c.refused ? 0 : c.value.toDouble());
    }
    // Work-breakdown items take them; bulk imports switch the check off.
    tender.set(100, "DgnQuantity1", 5.0);
    EXPECT_EQ(tender.number(100, "DgnQuantity1"), 5);
    // The switch acts on values as they are written: the 5 given to bill 101 while the check is
    // off survives switching it on again. Bill 102, written afterwards, shows that the check is
    // back.
    tender.bills->DisableDesignQuantityCheck();
    tender.set(101, "DgnQuantity1", 5.0);
    tender.bills->EnableDesignQuantityCheck();
    EXPECT_EQ(tender.number(101, "DgnQuantity1"), 5);
    tender.set(102, "DgnQuantity1", 5.0);
    EXPECT_EQ(tender.number(102, "DgnQuantity1"), 0);
}

TEST(BillsData, ComponentCellsTakeFormulaCharactersAndIDsStartAt100)
{
    LedgerTender tender;
    LedgerRows rows;
    rows.add(1, -1, QStringLiteral("1"), {});
    rows.add(7, 1, QStringLiteral("1-1"), {});
    tender.open(rows);
    const TndDataSet& bills = tender.bills->nddBills();
    // These six columns accept formula characters as well as digits, but no letters. Price, tested
    // after the loop, takes no operator.
    for (const char* field :
        { "OrgQuantity", "OrgTotalPrice", "MisQuantity", "MisTotalPrice", "OthQuantity", "OthTotalPrice" }) {
        SCOPED_TRACE(field);
        for (const char c : { '*', '/', '(', ']', '{', '^', '%', '=', '5' })
            EXPECT_TRUE(bills.FindField(QString::fromLatin1(field))->IsProcessChar(QLatin1Char(c))) << c;
        EXPECT_FALSE(bills.FindField(QString::fromLatin1(field))->IsProcessChar(QLatin1Char('x')));
    }
    EXPECT_FALSE(bills.FindField(QStringLiteral("Price"))->IsProcessChar(QLatin1Char('*')));

    // With 7 as the highest ID in the table, GetMaxID answers its floor of 100, so that result
    // does not prove a row 100 exists. The first added row takes 100 itself, the second 101, and
    // from then on the answer is the highest ID in use.
    EXPECT_EQ(tender.bills->GetMaxID(), 100);
    const int added = tender.compile->Tree().Add(7, -1)->ID();
    EXPECT_EQ(added, 100);
    tender.compile->Tree().Add(7, -1);
    EXPECT_EQ(tender.bills->GetMaxID(), 101);
}

TEST(BillsData, NewPeriodLocksTheLedger)
{
    LedgerTender tender;
    LedgerRows rows;
    rows.add(1, -1, QStringLiteral("1"), {});
    // Three states of NewPrice: zero here, 12.5 in row 102, never set in row 103. Only the
    // non-zero price gets its own lock, while the level and info locks go on every row.
    rows.add(101, 1, {}, QStringLiteral("101")).with("NewPrice", 0.0);
    rows.add(102, 1, {}, QStringLiteral("102")).with("NewPrice", 12.5);
    rows.add(103, 1, {}, QStringLiteral("103"));
    tender.open(rows);
    tender.bills->LockForNewPhase();
    for (const int id : { 1, 101, 102, 103 }) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(tender.variant(id, "LockedLevel").toBool());
        EXPECT_TRUE(tender.variant(id, "LockedInfo").toBool());
        EXPECT_EQ(tender.variant(id, "LockedNewPrice").toBool(), id == 102);
    }
}

TEST(BillsData, TreeFieldsAreDerivedAndAnUnchangedLedgerStaysUnchanged)
{
    LedgerTender tender;
    LedgerRows rows;
    rows.add(1, -1, QStringLiteral("1"), {});
    rows.add(100, 1, QStringLiteral("1-3"), {});
    rows.add(101, 100, QStringLiteral("1-3-7"), {});
    rows.add(102, 101, QStringLiteral("1-3-7-2"), {});
    rows.add(103, 102, QStringLiteral("1-3-7-2-5-6"), {});
    rows.add(104, 103, {}, QStringLiteral("0101"));
    rows.add(105, 104, {}, QStringLiteral("A-1"));
    rows.add(106, 1, QStringLiteral("2-10"), {});
    rows.add(107, 106, QStringLiteral("1-2-3-4-5-6-7-8-9-10-11-12-13-14-15-16"), {});
    // SerialNo and IsLeaf start out wrong on purpose, and the refresh must replace them with 9 and
    // true. The blanks before the bill code must not hide its chapter, 2.
    rows.add(2, -1, {}, QStringLiteral("  203-1")).with("SerialNo", 99).with("IsLeaf", false);
    tender.open(rows);
    // The return value counts the records that changed; on this first run that is all ten rows.
    EXPECT_EQ(tender.bills->RefreshTreeFields(tender.compile->Tree()), 10);

    struct Case {
        int id;
        int serialNo, level, leafXmj, chapter, bChapter;
        bool leaf;
        const char *xiang, *mu, *jie, *ximu;
    };
    // The number of parts in the code, not the tree level, picks the column: two parts fill
    // XiangCode as a Chinese numeral, three MuCode, four JieCode, and more put everything from the
    // fifth part on into XimuCode, so 1-3-7-2-5-6 gives 5-6. LeafXmjParentID skips bills: 105 lies
    // under bill 104 yet names 103. ChapterParentID is the level-1 ancestor, and -1 for nodes at
    // level 1 or above.
    const Case cases[] = {
        { 1, 0, 0, -1, -1, -1, false, "", "", "", "" },
        { 100, 1, 1, -1, -1, -1, false, "三", "", "", "" },
        { 101, 2, 2, -1, 100, -1, false, "", "7", "", "" },
        { 102, 3, 3, -1, 100, -1, false, "", "", "2", "" },
        { 103, 4, 4, -1, 100, -1, false, "", "", "", "5-6" },
        { 104, 5, 5, 103, 100, 1, false, "", "", "", "" },
        { 105, 6, 6, 103, 100, -1, true, "", "", "", "" },
        { 106, 7, 1, -1, -1, -1, false, "十", "", "", "" },
        { 2, 9, 0, -1, -1, 2, true, "", "", "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(tender.number(c.id, "SerialNo"), c.serialNo);
        EXPECT_EQ(tender.number(c.id, "NodeLevel"), c.level);
        EXPECT_EQ(tender.number(c.id, "LeafXmjParentID"), c.leafXmj);
        EXPECT_EQ(tender.number(c.id, "ChapterParentID"), c.chapter);
        EXPECT_EQ(tender.number(c.id, "B_CodeChapter"), c.bChapter);
        EXPECT_EQ(tender.variant(c.id, "IsLeaf").toBool(), c.leaf);
        EXPECT_EQ(tender.text(c.id, "XiangCode"), QString::fromUtf8(c.xiang));
        EXPECT_EQ(tender.text(c.id, "MuCode"), QString::fromUtf8(c.mu));
        EXPECT_EQ(tender.text(c.id, "JieCode"), QString::fromUtf8(c.jie));
        EXPECT_EQ(tender.text(c.id, "XimuCode"), QString::fromUtf8(c.ximu));
    }
    // The sort key comes from the bill code alone, so row 100, which has only an item code, keeps
    // it empty.
    EXPECT_EQ(tender.text(104, "IndexCode"), MakeCodeSortKey(QStringLiteral("0101")));
    EXPECT_TRUE(tender.text(100, "IndexCode").isEmpty());
    // A part longer than its column is stored cut, and stays so.
    EXPECT_EQ(tender.text(107, "XimuCode").size(), 30);

    tender.bills->Save();
    // A refresh that finds the same values must write nothing; otherwise merely saving or opening
    // a ledger would mark it as changed. The count stays 0 after the reopen too, so the stored
    // values match the freshly derived ones.
    EXPECT_EQ(tender.bills->RefreshTreeFields(tender.compile->Tree()), 0);
    EXPECT_FALSE(tender.bills->nddBills().HasChanges());
    tender.reopen();
    EXPECT_EQ(tender.bills->RefreshTreeFields(tender.compile->Tree()), 0);

    // A moved node renumbers what follows it.
    ASSERT_TRUE(tender.compile->Tree().FindNode(106)->UpMove());
    // The order is now 1, 106, 107, 100 and so on: 106 goes from 7 to 1, 107 from 8 to 2, and 100
    // from 1 to 3. Node 2 stays last at 9.
    EXPECT_GT(tender.bills->RefreshTreeFields(tender.compile->Tree()), 0);
    EXPECT_EQ(tender.number(106, "SerialNo"), 1);
    EXPECT_EQ(tender.number(107, "SerialNo"), 2);
    EXPECT_EQ(tender.number(100, "SerialNo"), 3);
    // What the codes give follows each node to its new place, and a changed
    // code gives its own parts.
    EXPECT_EQ(tender.text(106, "XiangCode"), QStringLiteral("十"));
    EXPECT_EQ(tender.text(100, "XiangCode"), QStringLiteral("三"));
    tender.bills->FindRecord(101)->Code()->SetAsString(QStringLiteral("1-3-9"));
    tender.bills->FindRecord(104)->B_Code()->SetAsString(QStringLiteral("203-2"));
    // Exactly the two edited records count. The rows below 101 keep their own codes, so their
    // parts do not change with their parent's.
    EXPECT_EQ(tender.bills->RefreshTreeFields(tender.compile->Tree()), 2);
    EXPECT_EQ(tender.text(101, "MuCode"), QStringLiteral("9"));
    EXPECT_EQ(tender.text(104, "IndexCode"), MakeCodeSortKey(QStringLiteral("203-2")));
    EXPECT_EQ(tender.number(104, "B_CodeChapter"), 2);
}

TEST(BillsData, SaveRefreshesTreeFieldsOnlyWhileTheCompileViewIsOpen)
{
    LedgerTender tender;
    LedgerRows rows;
    rows.add(1, -1, QStringLiteral("1"), {});
    rows.add(100, 1, QStringLiteral("1-2"), {});
    tender.open(rows);
    // With the view closed, Save leaves the derived columns null. Once it is open again, the next
    // Save fills them.
    tender.compile->Close();
    tender.bills->Save();
    EXPECT_TRUE(tender.variant(100, "NodeLevel").isNull());
    tender.compile->Open();
    tender.bills->Save();
    EXPECT_EQ(tender.number(100, "NodeLevel"), 1);
    // Reads the database itself rather than the record, which shows that the derived values are
    // set before the rows are written.
    EXPECT_EQ(tender.db.scalar(QStringLiteral("SELECT XiangCode FROM Bills WHERE ID = 100"))->toString(),
        QStringLiteral("二"));
}

TEST(BillsData, NewRecordsTakeTheOpenPeriodAndDeletesReachTheStage)
{
    RecordingStageLink stage;
    LedgerTender tender;
    tender.owner.stage = &stage;
    tender.open(standardLedger());

    // Changed after the ledger was opened: the period is looked up when a row is added, not
    // remembered from opening.
    tender.owner.openPhase = 3;
    const int added = tender.compile->Tree().Add(110, -1)->ID();
    EXPECT_GE(added, 100);
    EXPECT_EQ(tender.number(added, "CreatePhaseID"), 3);

    tender.compile->Tree().DeleteNode(tender.compile->Tree().FindNode(added));
    EXPECT_TRUE(stage.deleted.empty()); // no period begun yet
    // From the first period on, a deleted bill is reported to the stage. The earlier deletion is
    // not reported late, so the list holds 105 alone.
    tender.owner.phaseCount = 1;
    tender.compile->Tree().DeleteNode(tender.compile->Tree().FindNode(105));
    EXPECT_EQ(stage.deleted, std::vector<int> { 105 });
}

// While the tender views a read-only round the ledger takes no row: nothing
// is added, nothing goes and no round loses a bill's record. The open round
// takes both again.
TEST(BillsData, AReadOnlyRoundTakesNoRow)
{
    RecordingStageLink stage;
    LedgerTender tender;
    tender.owner.stage = &stage;
    tender.open(standardLedger());
    tender.owner.phaseCount = 2;
    tender.owner.openPhase = 2;
    tender.owner.unlocked = true;
    TBillsIDTree& tree = tender.compile->Tree();
    const int count = tree.GetCount();

    // Only this flag differs between the refusals here and the successes below, so nothing else in
    // the set-up can be what blocks the calls.
    stage.readOnly = true;
    EXPECT_FALSE(tree.CanAdd(110, -1));
    EXPECT_EQ(tree.Add(110, -1), nullptr);
    // The refusal can be asked for without trying to delete, and it names the rule that applies.
    EXPECT_EQ(TBillsIDTree::DeleteRefusalOf(tree.FindNode(105)).rule, TBillsRule::ReadOnlyView);
    EXPECT_FALSE(tree.DeleteNode(tree.FindNode(105)));
    EXPECT_EQ(tree.GetCount(), count);
    EXPECT_NE(tree.FindNode(105), nullptr);
    EXPECT_TRUE(stage.deleted.empty());

    stage.readOnly = false;
    EXPECT_NE(tree.Add(110, -1), nullptr);
    EXPECT_TRUE(tree.DeleteNode(tree.FindNode(105)));
    EXPECT_EQ(stage.deleted, std::vector<int> { 105 });
}

TEST(BillsData, GatherTicksSpreadByTheOption)
{
    // 1 [1]
    //   100 [1-1]      110 [1-2]
    //     101 [1-1-1]    111 [1-2-1]
    //       102 bill       112 [1-2-2]
    // 2 [2]
    //   200 [2-1]
    //     201 [2-1-1]
    LedgerRows rows;
    rows.add(1, -1, QStringLiteral("1"), {});
    rows.add(100, 1, QStringLiteral("1-1"), {});
    rows.add(101, 100, QStringLiteral("1-1-1"), {});
    rows.add(102, 101, {}, QStringLiteral("101-1"));
    rows.add(110, 1, QStringLiteral("1-2"), {});
    rows.add(111, 110, QStringLiteral("1-2-1"), {});
    rows.add(112, 110, QStringLiteral("1-2-2"), {});
    rows.add(2, -1, QStringLiteral("2"), {});
    rows.add(200, 2, QStringLiteral("2-1"), {});
    rows.add(201, 200, QStringLiteral("2-1-1"), {});
    struct Case {
        int option;
        int ticked;
        std::vector<int> expected;
    };
    // Option 0 leaves the tick where it was set, option 1 spreads it to items of the same level
    // within a limited branch, and option 2 spreads it to the siblings. Ticking 111 under option 1
    // therefore reaches 112 but not 101, which hangs under 100.
    const Case cases[] = {
        { 0, 111, { 111 } },
        { 1, 111, { 111, 112 } }, // the level-2 items under its level-1 ancestor
        { 1, 100, { 100, 110 } }, // a level-1 item: the level-1 items of its chapter
        { 1, 102, { 102 } }, // bills take no ticks from others
        { 2, 1, { 1, 2 } }, // the top-level nodes
        { 2, 112, { 111, 112 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.option) + " " + std::to_string(c.ticked));
        // Each case opens a tender of its own, so ticks from one case cannot show up in the next.
        LedgerTender tender;
        tender.owner.gatherSelect = c.option;
        tender.open(rows);
        tender.set(c.ticked, "IsGatherZJJL", true);
        tender.bills->SpreadGatherZJJL(tender.compile->Tree().FindNode(c.ticked), tender.compile->Tree());
        std::vector<int> ticked;
        // All ten rows are looked at, so a tick that spread too far fails the case just as a
        // missing one does.
        for (const int id : { 1, 100, 101, 102, 110, 111, 112, 2, 200, 201 }) {
            if (tender.variant(id, "IsGatherZJJL").toBool())
                ticked.push_back(id);
        }
        // Both lists are sorted because only the set of ticked rows matters; the expected one is
        // copied first, as the cases are const.
        std::sort(ticked.begin(), ticked.end());
        std::vector<int> expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ticked, expected);
    }
}
