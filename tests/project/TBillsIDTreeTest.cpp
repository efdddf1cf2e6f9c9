#include "tests/project/RecordFixtures.h"
#include "tests/support/ScriptedInteraction.h"

#include "dataset/TndDataView.h"
#include "dataset/TndValue.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"

#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <map>

namespace
{

using Values = std::vector<std::pair<const char*, QVariant>>;

// The ledger of these tests (chapters 1, 2, 3 have fixed IDs):
// 1[100[101 102[104] 103] 110[111]] 2[200] 3 500
const std::vector<std::array<int, 3>> kLedger { { 1, -1, 2 }, { 2, -1, 3 }, { 3, -1, 500 }, { 500, -1, -1 },
    { 100, 1, 110 }, { 110, 1, -1 }, { 101, 100, 102 }, { 102, 100, 103 }, { 103, 100, -1 }, { 104, 102, -1 },
    { 111, 110, -1 }, { 200, 2, -1 } };

bool isLinkColumn(const QString& name)
{
    return name == QLatin1String("ID") || name == QLatin1String("ParentID") || name == QLatin1String("NextSiblingID");
}

} // namespace

class BillsTreeFixture : public testing::Test
{
protected:
    BillsTreeFixture()
    {
        provider.columns = columnsOf(mainTableFields("Bills"));
        dataSet.SetProvider(&provider);
        dataSet.OnGetRecordClass = [](TndRecordClass& recordClass) { recordClass = ndRecordClass<TBillsRecord>(); };
        tree.OnCalculate = [this](int id) { log << QStringLiteral("calc %1").arg(id); };
    }

    // Opens the ledger; extra holds further stored values per bill.
    void open(const std::map<int, Values>& extra = {})
    {
        for (const auto& [id, parent, next] : kLedger) {
            Values values { { "ID", id }, { "ParentID", parent }, { "NextSiblingID", next },
                { "B_Code", QStringLiteral("b%1").arg(id) } };
            if (const auto it = extra.find(id); it != extra.end())
                values.insert(values.end(), it->second.begin(), it->second.end());
            QVariantList row = rowOf(provider, {});
            for (const auto& [name, value] : values) {
                for (size_t c = 0; c < provider.columns.size(); ++c) {
                    if (provider.columns[c].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                        row[static_cast<int>(c)] = value;
                }
            }
            provider.rows.push_back(row);
        }
        dataSet.Open();
        view.SetDataSet(&dataSet);
        view.Open();
        tree.SetDataView(&view);
        tree.SetNewID(100);
        // Value changes other than the links, in order.
        dataSet.AfterValueChanged = [this](TndValue* value) {
            if (!isLinkColumn(value->FieldName()))
                log << QStringLiteral("set %1.%2=%3")
                           .arg(value->DataRecord()->ValueByName(QStringLiteral("ID"))->AsInteger())
                           .arg(value->FieldName(), value->AsString());
        };
    }

    TBillsIDTreeNode* node(int id) const { return dynamic_cast<TBillsIDTreeNode*>(tree.FindNode(id)); }
    TBillsRecord* bill(int id) const { return node(id) ? node(id)->GetBillsRecord() : nullptr; }

    static QString shape(const TndIDTreeNode* owner)
    {
        QStringList parts;
        for (const TndIDTreeNode* child : owner->Children())
            parts << (child->GetHasChildren() ? QStringLiteral("%1[%2]").arg(child->ID()).arg(shape(child))
                                              : QString::number(child->ID()));
        return parts.join(QLatin1Char(' '));
    }
    QString shape() const { return shape(tree.Root()); }

    // The measurement tree over its own view of the open ledger, following
    // the compile tree.
    void linkMeasureTree()
    {
        measureView.SetDataSet(&dataSet);
        measureView.Open();
        measure.SetDataView(&measureView);
        measure.LinkTo(&tree, true);
        measure.SetCompileTree(&tree);
    }

    FakeProvider provider;
    TndDataSet dataSet { QStringLiteral("nddBills") };
    TndDataView view { QStringLiteral("ndvBills") };
    TCompileBillsIDTree tree;
    TndDataView measureView { QStringLiteral("ndvBillsMeasure") };
    TMeasureBillsIDTree measure;
    QStringList log;
};

// ---- structure rules

enum class Op { Delete, UpLevel, DownLevel, UpMove, DownMove };

struct RuleCase {
    const char* name;
    std::map<int, Values> stored;
    Op op;
    int id;
    bool done;
    QStringList log; // value changes and recalculations, in order
    const char* shape = nullptr; // the ledger afterwards, when it matters
    // What the user is told: a leaf with figures of its own that became a
    // parent.
    QStringList info = {};
};

void PrintTo(const RuleCase& c, std::ostream* os)
{
    *os << c.name;
}

class BillsTreeRules : public BillsTreeFixture, public testing::WithParamInterface<RuleCase>
{
};

TEST_P(BillsTreeRules, AllowRefuseAndRecalculate)
{
    const RuleCase& c = GetParam();
    ScriptedInteraction user;
    open(c.stored);
    const QString before = shape();
    TBillsIDTreeNode* target = node(c.id);
    ASSERT_NE(target, nullptr);
    bool done = false;
    switch (c.op) {
    case Op::Delete:
        done = tree.DeleteNode(target);
        break;
    case Op::UpLevel:
        done = target->UpLevel();
        break;
    case Op::DownLevel:
        done = target->DownLevel();
        break;
    case Op::UpMove:
        done = target->UpMove();
        break;
    case Op::DownMove:
        done = target->DownMove();
        break;
    }
    EXPECT_EQ(done, c.done);
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(user.texts(IUserInteraction::Kind::Info), c.info);
    if (c.shape) {
        EXPECT_EQ(shape(), QString::fromUtf8(c.shape));
    } else if (!c.done) {
        EXPECT_EQ(shape(), before);
    }
}

const QStringList kZero102 { "set 102.OrgQuantity=0", "set 102.MisQuantity=0", "set 102.OthQuantity=0",
    "set 102.Quantity=0", "set 102.Price=0" };
const QStringList kZero101 { "set 101.OrgQuantity=0", "set 101.MisQuantity=0", "set 101.OthQuantity=0",
    "set 101.Quantity=0", "set 101.Price=0" };
const Values kQuantities { { "Price", 3.0 }, { "OrgQuantity", 2.0 }, { "MisQuantity", 1.0 }, { "OthQuantity", 4.0 },
    { "Quantity", 7.0 } };

INSTANTIATE_TEST_SUITE_P(Cases, BillsTreeRules,
    testing::Values(
        // Deleting: fixed chapters and measured nodes stay; the former parent
        // is recalculated either way.
        RuleCase { "DeleteFixedChapterRefused", {}, Op::Delete, 3, false, {} },
        RuleCase { "DeleteTopLevelNodeWithAFreeID", {}, Op::Delete, 500, true, {},
            "1[100[101 102[104] 103] 110[111]] 2[200] 3" },
        RuleCase { "DeleteMeasuredLevel1Refused", { { 110, { { "CurHasMeasure", true } } } }, Op::Delete, 110, false,
            { "calc 1" } },
        RuleCase { "DeleteTinyMeasuredLeafRefused", { { 101, { { "AddDealQuantity", 0.0000001 } } } }, Op::Delete, 101,
            false, { "calc 100" } },
        RuleCase { "DeleteUnmeasuredLeaf", {}, Op::Delete, 103, true, { "calc 100" },
            "1[100[101 102[104]] 110[111]] 2[200] 3 500" },
        RuleCase { "DeleteLockedRefusedWhileLocksHold", { { 103, { { "LockedInfo", true } } } }, Op::Delete, 103, false,
            { "calc 100" } },
        RuleCase { "DeleteUnderALockedItem", { { 100, { { "LockedInfo", true } } } }, Op::Delete, 103, true,
            { "calc 100" }, "1[100[101 102[104]] 110[111]] 2[200] 3 500" },
        RuleCase { "DeleteAsksOnlyTheNodeItself", { { 111, { { "AddQcTotalPrice", 5.0 } } } }, Op::Delete, 110, true,
            { "calc 1" }, "1[100[101 102[104] 103]] 2[200] 3 500" },
        // Promoting: from level 2 on, unlocked, and nothing measured moves below it.
        RuleCase { "PromoteLevel1Refused", {}, Op::UpLevel, 100, false, {} },
        RuleCase { "PromoteChapterRefused", {}, Op::UpLevel, 1, false, {} },
        RuleCase { "PromoteWithMeasuredFollowingSiblingRefused", { { 103, { { "AddDealQuantity", 1.0 } } } },
            Op::UpLevel, 102, false, {} },
        RuleCase { "PromoteLockedRefused", { { 102, { { "LockedLevel", true } } } }, Op::UpLevel, 102, false, {} },
        RuleCase { "PromoteMeasuredRefused", { { 102, { { "HisHasMeasure", true } } } }, Op::UpLevel, 102, false, {} },
        RuleCase { "PromoteAdoptingSiblingsClearsItsQuantities", { { 101, kQuantities } }, Op::UpLevel, 101, true,
            kZero101 + QStringList { "calc 100", "calc 1" }, "1[100 101[102[104] 103] 110[111]] 2[200] 3 500",
            { "“b101”已成为上级项，它原有的数量与单价已由其子项合计取代。" } },
        RuleCase { "PromoteLastChildKeepsItsQuantities", { { 103, kQuantities } }, Op::UpLevel, 103, true,
            { "calc 100", "calc 1" }, "1[100[101 102[104]] 103 110[111]] 2[200] 3 500" },
        // Demoting: from level 1 on, and a measured leaf never becomes a parent.
        RuleCase { "DemoteChapterRefused", {}, Op::DownLevel, 2, false, {} },
        RuleCase { "DemoteFirstChildRefused", {}, Op::DownLevel, 101, false, {} },
        RuleCase { "DemoteUnderMeasuredLeafRefused", { { 101, { { "AddPcQuantity", 2.0 } } } }, Op::DownLevel, 102,
            false, {} },
        RuleCase { "DemoteUnderMeasuredParentAllowed", { { 102, { { "AddDealTotalPrice", 9.0 }, { "Price", 5.0 } } } },
            Op::DownLevel, 103, true, kZero102 + QStringList { "calc 102", "calc 100" },
            "1[100[101 102[104 103]] 110[111]] 2[200] 3 500" },
        // A leaf with an amount typed of its own (by a formula) keeps nothing
        // of it as a parent, and the user is told.
        RuleCase { "DemoteUnderALeafWithATypedAmount",
            { { 101,
                { { "OrgTotalPrice", 5.0 }, { "TotalPrice", 5.0 }, { "OrgFormula", QStringLiteral("2*2.5") },
                    { "CalcType", 1 } } } },
            Op::DownLevel, 102, true,
            kZero101 + QStringList { "set 101.OrgFormula=", "set 101.CalcType=0", "calc 101", "calc 100" },
            "1[100[101[102[104]] 103] 110[111]] 2[200] 3 500",
            { "“b101”已成为上级项，它原有的金额已由其子项合计取代。" } },
        // A leaf's change price (变更单价) goes with its price, and the lock
        // a period put on it: nothing comes back when its rows go again.
        RuleCase { "DemoteUnderALeafWithAChangePrice", { { 101, { { "NewPrice", 8.0 }, { "LockedNewPrice", true } } } },
            Op::DownLevel, 102, true,
            kZero101 + QStringList { "set 101.NewPrice=0", "set 101.LockedNewPrice=False", "calc 101", "calc 100" },
            "1[100[101[102[104]] 103] 110[111]] 2[200] 3 500",
            { "“b101”已成为上级项，它原有的单价已由其子项合计取代。" } },
        RuleCase { "DemoteLockedRefused", { { 102, { { "LockedLevel", true } } } }, Op::DownLevel, 102, false, {} },
        RuleCase { "DemoteMeasuredRefused", { { 102, { { "CurHasMeasure", true } } } }, Op::DownLevel, 102, false, {} },
        RuleCase { "DemoteLevel1UnderItsSibling", {}, Op::DownLevel, 110, true,
            QStringList { "set 100.OrgQuantity=0", "set 100.MisQuantity=0", "set 100.OthQuantity=0",
                "set 100.Quantity=0", "set 100.Price=0", "calc 100", "calc 1" },
            "1[100[101 102[104] 103 110[111]]] 2[200] 3 500" },
        // Moving keeps the sums: no recalculation.
        RuleCase { "MoveUpLockedRefused", { { 102, { { "LockedLevel", true } } } }, Op::UpMove, 102, false, {} },
        RuleCase { "MoveUp", {}, Op::UpMove, 102, true, {}, "1[100[102[104] 101 103] 110[111]] 2[200] 3 500" },
        RuleCase { "MoveDownLockedRefused", { { 102, { { "LockedLevel", true } } } }, Op::DownMove, 102, false, {} },
        RuleCase { "MoveDownMeasured", { { 102, { { "CurHasMeasure", true } } } }, Op::DownMove, 102, true, {},
            "1[100[101 103 102[104]] 110[111]] 2[200] 3 500" },
        // While the tender is locked (the tree is not told it is unlocked), no
        // row whose information is locked moves, is passed or adopted, and
        // none with figures of its own is made a parent, whichever row the
        // command acts on. A locked leaf without figures of its own has
        // nothing its children's sums would replace.
        RuleCase { "DemoteUnderALockedLeafRefused",
            { { 101,
                { { "LockedInfo", true }, { "Price", 100.0 }, { "OrgQuantity", 10.0 },
                    { "OrgTotalPrice", 1000.0 } } } },
            Op::DownLevel, 102, false, {} },
        RuleCase { "DemoteUnderALockedLeafWithAnAmountRefused",
            { { 101, { { "LockedInfo", true }, { "OrgTotalPrice", 5.0 } } } }, Op::DownLevel, 102, false, {} },
        RuleCase { "DemoteUnderALockedLeafWithoutFiguresAllowed", { { 101, { { "LockedInfo", true } } } },
            Op::DownLevel, 102, true, kZero101 + QStringList { "calc 101", "calc 100" },
            "1[100[101[102[104]] 103] 110[111]] 2[200] 3 500" },
        RuleCase { "DemoteUnderALockedParentAllowed", { { 102, { { "LockedInfo", true } } } }, Op::DownLevel, 103, true,
            kZero102 + QStringList { "calc 102", "calc 100" }, "1[100[101 102[104 103]] 110[111]] 2[200] 3 500" },
        RuleCase { "DemoteALockedRowRefused", { { 103, { { "LockedInfo", true } } } }, Op::DownLevel, 103, false, {} },
        RuleCase { "PromoteAdoptingALockedSiblingRefused", { { 103, { { "LockedInfo", true } } } }, Op::UpLevel, 102,
            false, {} },
        RuleCase {
            "PromoteWithALockedRowBelowRefused", { { 104, { { "LockedInfo", true } } } }, Op::UpLevel, 102, false, {} },
        RuleCase {
            "MoveUpPastALockedSiblingRefused", { { 101, { { "LockedInfo", true } } } }, Op::UpMove, 102, false, {} },
        RuleCase {
            "MoveDownPastALockedBranchRefused", { { 104, { { "LockedInfo", true } } } }, Op::DownMove, 101, false, {} },
        RuleCase { "MoveUpALockedRowRefused", { { 103, { { "LockedInfo", true } } } }, Op::UpMove, 103, false, {} },
        RuleCase { "MoveBesideLockedRowsElsewhere", { { 101, { { "LockedInfo", true } } } }, Op::DownMove, 102, true,
            {}, "1[100[101 103 102[104]] 110[111]] 2[200] 3 500" }),
    [](const testing::TestParamInfo<RuleCase>& caseInfo) { return std::string(caseInfo.param.name); });

// ---- adding

TEST_F(BillsTreeFixture, FixedIDsAreGivenOnceThenNewIDsTakeOver)
{
    open();
    struct Case {
        int wished;
        int got;
    };
    // Taken IDs: 1, 2, 3, 100..104, 110, 111, 200, 500.
    for (const Case& c :
        { Case { 5, 5 }, Case { 5, 105 }, Case { 3, 106 }, Case { 150, 107 }, Case { 0, 108 }, Case { 99, 99 } }) {
        SCOPED_TRACE(c.wished);
        TndIDTreeNode* added = tree.AddNodeWithID(-1, -1, c.wished);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->ID(), c.got);
        EXPECT_EQ(added->Parent(), nullptr);
        EXPECT_EQ(added->GetRecord()->ValueByName(QStringLiteral("ID"))->AsInteger(), c.got);
        EXPECT_FALSE(added->GetRecord()->InUpdate());
    }
    EXPECT_EQ(shape(), QStringLiteral("1[100[101 102[104] 103] 110[111]] 2[200] 3 500 5 105 106 107 108 99"));
}

TEST_F(BillsTreeFixture, WithAChapterSelectedANewNodeBecomesItsLastChild)
{
    open();
    tree.SetSelectedIndex(node(2)->FlatIndex());
    TndIDTreeNode* added = tree.Add(100, 101);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetParentID(), 2);
    EXPECT_EQ(added->GetPrevSibling(), node(200));
    EXPECT_EQ(added->GetRecord()->ValueByName(QStringLiteral("ParentID"))->AsInteger(), 2);
    EXPECT_EQ(bill(200)->NextSiblingID()->AsInteger(), added->ID());

    // Any other selection leaves the request as it is.
    tree.SetSelectedIndex(node(101)->FlatIndex());
    TndIDTreeNode* sibling = tree.Add(100, 101);
    ASSERT_NE(sibling, nullptr);
    EXPECT_EQ(sibling->GetParentID(), 100);
    EXPECT_EQ(sibling->GetNextSibling(), node(101));
}

// A row added below a leaf, whichever way of adding the route takes, makes
// it a parent at once: its own quantities and price go and it is
// recalculated (with its ancestors, by the compile module); where it had
// figures of its own the user is told which its rows' sum replaced. Below a
// parent, and where the add is refused, nothing of the kind happens.
TEST_F(BillsTreeFixture, ARowAddedBelowALeafMakesItAParentAtOnce)
{
    ScriptedInteraction user;
    bool readOnly = false;
    tree.IsReadOnlyView = [&readOnly] { return readOnly; };
    open({ { 101, { { "Price", 3.0 }, { "OrgQuantity", 2.0 }, { "Quantity", 2.0 }, { "OrgTotalPrice", 6.0 } } },
        { 103, { { "OthTotalPrice", 500.0 }, { "CalcType", 1 } } } });
    const auto zeroOf = [](int id) {
        QStringList sets;
        for (const char* field : { "OrgQuantity", "MisQuantity", "OthQuantity", "Quantity", "Price" })
            sets << QStringLiteral("set %1.%2=0").arg(id).arg(QLatin1String(field));
        return sets;
    };
    const auto replaced = [](const char* row, const char* figures) {
        return QStringList { QStringLiteral("“%1”已成为上级项，它原有的%2已由其子项合计取代。")
                                 .arg(QLatin1String(row), QString::fromUtf8(figures)) };
    };
    const struct {
        const char* name;
        std::function<TndIDTreeNode*()> add;
        bool added;
        QStringList log;
        QStringList info;
    } cases[] = {
        { "Add below a priced leaf", [this] { return tree.Add(101, -1); }, true,
            zeroOf(101) + QStringList { "calc 101" }, replaced("b101", "数量、单价与金额") },
        { "AddNodeWithID below a leaf with a typed amount", [this] { return tree.AddNodeWithID(103, -1, 0); }, true,
            zeroOf(103) + QStringList { "set 103.CalcType=0", "calc 103" }, replaced("b103", "金额") },
        { "Add below a leaf without figures", [this] { return tree.Add(111, -1); }, true,
            zeroOf(111) + QStringList { "calc 111" }, {} },
        { "Add below a parent", [this] { return tree.Add(100, -1); }, true, {}, {} },
        { "AddNodeWithID below a parent", [this] { return tree.AddNodeWithID(101, -1, 0); }, true, {}, {} },
        { "Add refused in a read-only view",
            [this, &readOnly] {
                readOnly = true;
                return tree.Add(200, -1);
            },
            false, {}, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        user.clear();
        EXPECT_EQ(c.add() != nullptr, c.added);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(user.texts(IUserInteraction::Kind::Info), c.info);
    }
}

TEST_F(BillsTreeFixture, AddingOnAClosedViewWarnsOrRaises)
{
    const QString text = QStringLiteral("无法在一个关闭的数据集上执行该操作");
    ScriptedInteraction user;
    EXPECT_EQ(tree.AddNodeWithID(-1, -1, 5), nullptr); // no view at all
    open();
    view.Close();
    EXPECT_EQ(tree.AddNodeWithID(-1, -1, 5), nullptr);
    EXPECT_EQ(user.texts(IUserInteraction::Kind::Warning), (QStringList { text, text }));
    EXPECT_EQ(user.messages().front().title, QStringLiteral("警告"));
    try {
        tree.Add(-1, -1);
        ADD_FAILURE() << "Add on a closed view must raise";
    } catch (const EndTree& e) {
        EXPECT_EQ(e.userMessage(), text);
    }
}

// ---- the node tests

TEST_F(BillsTreeFixture, ATenMillionthCountsAsNonZeroInEveryTest)
{
    open({ { 101, { { "Price", 0.0000001 } } }, { 102, { { "Quantity", 0.0000001 } } },
        { 103, { { "OthTotalPrice", 0.0000001 } } }, { 104, { { "AddPcTotalPrice", 0.0000001 } } },
        { 111, { { "HisHasMeasure", true } } } });
    struct Case {
        int id;
        bool quantityOrPrice, priceOrQuantity, totalPrice, measured;
    };
    for (const Case& c : { Case { 101, true, true, false, false }, Case { 102, false, true, false, false },
             Case { 103, false, false, true, false }, Case { 104, false, false, true, true },
             Case { 111, false, false, false, true }, Case { 200, false, false, false, false } }) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(node(c.id)->HasQuantityOrPrice(), c.quantityOrPrice);
        EXPECT_EQ(node(c.id)->HasPriceOrQuantity(), c.priceOrQuantity);
        EXPECT_EQ(node(c.id)->HasTotalPrice(), c.totalPrice);
        EXPECT_EQ(node(c.id)->HasMeasured(), c.measured);
    }
    // Typing: a quantity while there is no bare total; a total while there is
    // no quantity or price.
    EXPECT_TRUE(node(101)->CanInputQuantity());
    EXPECT_FALSE(node(101)->CanInputTotalPrice());
    EXPECT_FALSE(node(103)->CanInputQuantity());
    EXPECT_TRUE(node(103)->CanInputTotalPrice());
    EXPECT_TRUE(node(200)->CanInputQuantity());
    EXPECT_TRUE(node(200)->CanInputTotalPrice());
}

TEST_F(BillsTreeFixture, ANodeWithoutRecordFailsEveryTest)
{
    open({ { 101, { { "ParentID", 900 }, { "AddDealQuantity", 1.0 } } } }); // 900 never arrives
    TBillsIDTreeNode* placeholder = node(900);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->GetBillsRecord(), nullptr);
    EXPECT_FALSE(placeholder->HasQuantityOrPrice());
    EXPECT_FALSE(placeholder->HasPriceOrQuantity());
    EXPECT_FALSE(placeholder->HasTotalPrice());
    EXPECT_FALSE(placeholder->HasMeasured());
    EXPECT_FALSE(placeholder->LockedLevel());
    EXPECT_TRUE(node(101)->HasMeasured());
}

TEST_F(BillsTreeFixture, ChapterParentIsTheLevelOneAncestor)
{
    open();
    EXPECT_EQ(node(104)->GetChapterParent(), node(100));
    EXPECT_EQ(node(101)->GetChapterParentID(), 100);
    EXPECT_EQ(node(100)->GetChapterParent(), nullptr);
    EXPECT_EQ(node(1)->GetChapterParentID(), -1);
}

// ---- code prefixes

// Renaming locked rows comes after the tender was unlocked.
TEST_F(BillsTreeFixture, PrefixRenamesTouchWholeSegmentsOfTheBranchOnly)
{
    tree.IsUnlocked = [] { return true; };
    open({ { 100, { { "B_Code", QStringLiteral("1-2") }, { "Code", QStringLiteral("1-2") }, { "LockedInfo", true } } },
        { 101, { { "B_Code", QStringLiteral("1-2-5") }, { "Code", QStringLiteral("1-2-5") }, { "LockedInfo", true } } },
        { 102,
            { { "B_Code", QStringLiteral("1-20-1") }, { "Code", QStringLiteral("1-20-1") }, { "LockedInfo", true } } },
        { 103, { { "B_Code", QStringLiteral("2-1-2-5") }, { "Code", QStringLiteral("1-2") }, { "LockedInfo", true } } },
        { 104, { { "B_Code", QStringLiteral("1-2-") }, { "Code", QStringLiteral("") }, { "LockedInfo", true } } },
        { 111, { { "B_Code", QStringLiteral("1-2-7") }, { "LockedInfo", true } } } });
    tree.ReplaceChildB_CodePrefix(node(100), QStringLiteral("1-2"), QStringLiteral("1-3"));
    const auto bCode = [this](int id) { return bill(id)->B_Code()->AsString(); };
    const auto locked = [this](int id) { return bill(id)->LockedInfo()->AsBoolean(); };
    EXPECT_EQ(bCode(100), QStringLiteral("1-2")); // the node itself is not renamed
    EXPECT_EQ(bCode(101), QStringLiteral("1-3-5"));
    EXPECT_EQ(bCode(102), QStringLiteral("1-20-1"));
    EXPECT_EQ(bCode(103), QStringLiteral("2-1-2-5"));
    EXPECT_EQ(bCode(104), QStringLiteral("1-3-"));
    EXPECT_EQ(bCode(111), QStringLiteral("1-2-7")); // outside the branch
    for (const auto& [id, expected] : std::map<int, bool> {
             { 100, true }, { 101, false }, { 102, true }, { 103, true }, { 104, false }, { 111, true } })
        EXPECT_EQ(locked(id), expected) << id;
    EXPECT_FALSE(bill(102)->Modified());

    tree.ReplaceChildCodePrefix(node(100), QStringLiteral("1-2"), QStringLiteral("9"));
    EXPECT_EQ(bill(101)->Code()->AsString(), QStringLiteral("9-5"));
    EXPECT_EQ(bill(103)->Code()->AsString(), QStringLiteral("1-2")); // no "-" after the prefix
    EXPECT_EQ(bill(102)->Code()->AsString(), QStringLiteral("1-20-1"));

    log.clear();
    tree.ReplaceChildCodePrefix(node(100), QStringLiteral("9"), QStringLiteral("9"));
    tree.ReplaceChildCodePrefix(node(100), QString(), QStringLiteral("1"));
    tree.ReplaceChildCodePrefix(node(100), QStringLiteral("9"), QString());
    tree.ReplaceChildCodePrefix(nullptr, QStringLiteral("9"), QStringLiteral("8"));
    EXPECT_TRUE(log.isEmpty());
}

// ---- the measurement tree

TEST_F(BillsTreeFixture, TheMeasurementTreeFollowsAndRecalculatesThroughTheCompileTree)
{
    open();
    linkMeasureTree();
    EXPECT_NE(dynamic_cast<TMeasureBillsIDTreeNode*>(measure.FindNode(104)), nullptr);
    EXPECT_EQ(shape(measure.Root()), shape());

    auto* measured = dynamic_cast<TMeasureBillsIDTreeNode*>(measure.FindNode(103));
    ASSERT_TRUE(measured->UpLevel());
    EXPECT_EQ(log, (QStringList { "calc 100", "calc 1" }));
    EXPECT_EQ(shape(), shape(measure.Root()));
    EXPECT_EQ(shape(), QStringLiteral("1[100[101 102[104]] 103 110[111]] 2[200] 3 500"));

    log.clear();
    EXPECT_TRUE(measure.DeleteNode(measure.FindNode(104)));
    EXPECT_EQ(log, QStringList { "calc 102" });
    EXPECT_EQ(tree.FindNode(104), nullptr);
    EXPECT_EQ(shape(), shape(measure.Root()));
    measure.Unlink();
}

// A locked node goes only once the tender is unlocked (the measurement tree
// asks the compile tree); a tree showing a read-only view takes no node and
// lets none go, whatever the locks.
TEST_F(BillsTreeFixture, ALockedNodeWaitsForTheUnlockAndAReadOnlyViewTakesNoChange)
{
    open({ { 103, { { "LockedInfo", true } } }, { 101, { { "LockedInfo", true } } } });
    linkMeasureTree();
    bool unlocked = false;
    tree.IsUnlocked = [&unlocked] { return unlocked; };

    for (TBillsIDTree* each : std::initializer_list<TBillsIDTree*> { &tree, &measure }) {
        EXPECT_EQ(TBillsIDTree::DeleteRefusalOf(each->FindNode(103)).rule, TBillsRule::Locked);
        EXPECT_FALSE(each->DeleteNode(each->FindNode(103)));
    }
    EXPECT_NE(tree.FindNode(103), nullptr);

    unlocked = true;
    EXPECT_EQ(TBillsIDTree::DeleteRefusalOf(measure.FindNode(103)).rule, TBillsRule::None);
    EXPECT_TRUE(measure.DeleteNode(measure.FindNode(103)));
    EXPECT_EQ(tree.FindNode(103), nullptr);

    bool readOnly = true;
    measure.IsReadOnlyView = [&readOnly] { return readOnly; };
    for (const int id : { 101, 104, 110 })
        EXPECT_EQ(TBillsIDTree::DeleteRefusalOf(measure.FindNode(id)).rule, TBillsRule::ReadOnlyView) << id;
    const QString before = shape();
    EXPECT_FALSE(measure.DeleteNode(measure.FindNode(104)));
    EXPECT_FALSE(measure.CanAdd(100, 101));
    measure.SetSelectedIndex(measure.FindNode(101)->FlatIndex());
    EXPECT_EQ(measure.Add(100, 101), nullptr);
    EXPECT_EQ(shape(), before);
    // The compile tree's own view is not read-only.
    EXPECT_TRUE(tree.CanAdd(100, 101));

    readOnly = false;
    EXPECT_TRUE(measure.DeleteNode(measure.FindNode(104)));
    EXPECT_EQ(tree.FindNode(104), nullptr);
    measure.Unlink();
}

// A demote that would make a leaf the parent says what the leaf would lose:
// its own figures, or what was measured on a change bill without any.
TEST_F(BillsTreeFixture, ADemoteRefusedBelowALeafSaysWhatItWouldLose)
{
    open({ { 101, { { "AddDealQuantity", 2.0 }, { "AddDealTotalPrice", 60.0 } } } });
    EXPECT_EQ(BillsMoveRefusal(node(102), TBillsChange::DownLevel).Message(),
        QStringLiteral(
            "“b101”已计量：降级“b102”会使它成为“b102”的上级项，它已计量的数量与金额将被子项合计取代，不允许。"));
    EXPECT_EQ(BillsMoveRefusal(node(103), TBillsChange::DownLevel).rule, TBillsRule::None)
        << "102 has children already";
}

// The same commands go once the tender is unlocked; a read-only view takes
// none of them, however free the rows. Each refusal names the row it keeps.
TEST_F(BillsTreeFixture, LockedRowsMoveOnceUnlockedAndAReadOnlyViewMovesNothing)
{
    open({ { 101, { { "LockedInfo", true }, { "OrgTotalPrice", 20.0 } } }, { 111, { { "LockedInfo", true } } } });
    bool unlocked = false;
    tree.IsUnlocked = [&unlocked] { return unlocked; };

    const TBillsRefusal passed = BillsMoveRefusal(node(102), TBillsChange::UpMove);
    EXPECT_EQ(passed.rule, TBillsRule::Locked);
    EXPECT_EQ(passed.kept, node(101));
    EXPECT_EQ(passed.Message(), QStringLiteral("“b101”已被锁定，须先解锁：上移“b102”会改变它的位置。"));
    EXPECT_EQ(BillsMoveRefusal(node(102), TBillsChange::DownLevel).kept, node(101));
    EXPECT_FALSE(node(102)->CanDownLevel());
    const TBillsRefusal below = BillsMoveRefusal(node(110), TBillsChange::UpMove);
    EXPECT_EQ(below.kept, node(111));
    EXPECT_EQ(below.Message(), QStringLiteral("“b111”已被锁定，须先解锁：它在“b110”之下，会随之移动。"));

    unlocked = true;
    for (const TBillsChange move : { TBillsChange::UpMove, TBillsChange::DownLevel })
        EXPECT_FALSE(BillsMoveRefusal(node(102), move)) << int(move);
    EXPECT_FALSE(BillsMoveRefusal(node(110), TBillsChange::UpMove));
    ASSERT_TRUE(node(102)->UpMove());
    EXPECT_EQ(shape(), QStringLiteral("1[100[102[104] 101 103] 110[111]] 2[200] 3 500"));

    bool readOnly = true;
    tree.IsReadOnlyView = [&readOnly] { return readOnly; };
    const QString before = shape();
    for (const TBillsChange move :
        { TBillsChange::UpMove, TBillsChange::DownMove, TBillsChange::UpLevel, TBillsChange::DownLevel })
        EXPECT_EQ(BillsMoveRefusal(node(103), move).rule, TBillsRule::ReadOnlyView) << int(move);
    EXPECT_FALSE(node(103)->UpMove());
    EXPECT_FALSE(node(103)->DownLevel());
    EXPECT_FALSE(node(111)->UpLevel());
    EXPECT_EQ(shape(), before);
}

// What the commands say of a move: the rules of change keep a row only from
// a move its place allows; a move the place alone forbids (the first child
// up, the last one down, level 1 promoted, a chapter demoted, a row locked in
// level) is no refusal to name, whatever lock lies in the branch.
TEST_F(BillsTreeFixture, AMoveIsRefusedForItsRowsOnlyWhereItsPlaceAllowsIt)
{
    open(
        { { 101, { { "LockedInfo", true }, { "Price", 100.0 }, { "OrgQuantity", 10.0 }, { "OrgTotalPrice", 1000.0 } } },
            { 110, { { "LockedLevel", true } } }, { 111, { { "LockedInfo", true } } } });
    tree.IsUnlocked = [] { return false; };
    const struct {
        const char* name;
        int id;
        TBillsChange move;
        TBillsRule rule;
        int kept;
    } cases[] = {
        { "a bill passing a locked one", 102, TBillsChange::UpMove, TBillsRule::Locked, 101 },
        { "a bill making a locked one its parent", 102, TBillsChange::DownLevel, TBillsRule::Locked, 101 },
        { "a locked bill moving down", 101, TBillsChange::DownMove, TBillsRule::Locked, 101 },
        { "the first child up", 101, TBillsChange::UpMove, TBillsRule::None, 0 },
        { "the last child down", 103, TBillsChange::DownMove, TBillsRule::None, 0 },
        { "level 1 promoted over a locked bill", 100, TBillsChange::UpLevel, TBillsRule::None, 0 },
        { "a chapter demoted", 2, TBillsChange::DownLevel, TBillsRule::None, 0 },
        { "a row locked in level over a locked bill", 110, TBillsChange::UpMove, TBillsRule::None, 0 },
        { "a free move", 103, TBillsChange::UpMove, TBillsRule::None, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TBillsRefusal refusal = node(c.id)->MoveRefusal(c.move);
        EXPECT_EQ(refusal.rule, c.rule);
        EXPECT_EQ(refusal.kept, c.kept ? node(c.kept) : nullptr);
    }
    EXPECT_EQ(BillsMoveRefusal(node(100), TBillsChange::UpLevel).rule, TBillsRule::Locked)
        << "the gate alone does not know the place";
}

// Why its place keeps a row from a promote, a demote or a move, said for
// the row whatever lock lies around it, each in that order: a top-level item
// stays at the top and a row of level 1 below it, a row locked in level
// keeps its level and its place, a first child has nothing to go below or
// above, a last child nothing to go below. The reason of a row locked in
// level says it is locked only while its lock holds, and never to unlock.
TEST_F(BillsTreeFixture, APlaceThatKeepsARowSaysWhy)
{
    open({ { 102, { { "LockedLevel", true }, { "LockedInfo", true } } }, { 110, { { "LockedLevel", true } } },
        { 103, { { "LockedInfo", true } } } });
    bool unlocked = false;
    tree.IsUnlocked = [&unlocked] { return unlocked; };
    const struct {
        const char* name;
        int id;
        TBillsChange move;
        TBillsRule rule;
        const char* text;
    } cases[] = {
        { "a chapter promoted", 1, TBillsChange::UpLevel, TBillsRule::TopLevel, "“b1”已在最上层，不能升级。" },
        { "a chapter demoted", 2, TBillsChange::DownLevel, TBillsRule::TopLevel,
            "“b2”为顶层项目，须留在最上层，不能降级。" },
        { "level 1 locked in level promoted", 110, TBillsChange::UpLevel, TBillsRule::TopLevel,
            "“b110”须留在顶层项目“b1”之下，不能升级。" },
        { "level 1 locked in level demoted", 110, TBillsChange::DownLevel, TBillsRule::LevelLocked,
            "“b110”的层级在开始计量后已固定，不能降级。" },
        { "a locked bill promoted", 102, TBillsChange::UpLevel, TBillsRule::LevelLocked,
            "“b102”已被锁定，且开始计量后层级已固定，解锁后也不能升级。" },
        { "a first child demoted", 101, TBillsChange::DownLevel, TBillsRule::FirstChild,
            "“b101”前面没有同级项目可作它的上级，不能降级。" },
        { "a bill promoted out of a locked one", 104, TBillsChange::UpLevel, TBillsRule::None, "" },
        { "a bill locked in its information only", 103, TBillsChange::DownLevel, TBillsRule::None, "" },
        { "a move up", 103, TBillsChange::UpMove, TBillsRule::None, "" },
        { "a move down", 101, TBillsChange::DownMove, TBillsRule::None, "" },
        { "a first child moved up", 101, TBillsChange::UpMove, TBillsRule::FirstChild,
            "“b101”已是同级的第一项，不能上移。" },
        { "a last child moved down", 103, TBillsChange::DownMove, TBillsRule::LastChild,
            "“b103”已是同级的最后一项，不能下移。" },
        { "a first chapter moved up", 1, TBillsChange::UpMove, TBillsRule::FirstChild,
            "“b1”已是同级的第一项，不能上移。" },
        { "a locked bill moved down", 102, TBillsChange::DownMove, TBillsRule::LevelLocked,
            "“b102”已被锁定，且开始计量后位置已固定，解锁后也不能下移。" },
        { "a last child locked in level moved up", 110, TBillsChange::UpMove, TBillsRule::LevelLocked,
            "“b110”的位置在开始计量后已固定，不能上移。" },
        { "a last child locked in level moved down", 110, TBillsChange::DownMove, TBillsRule::LevelLocked,
            "“b110”的位置在开始计量后已固定，不能下移。" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TBillsRefusal refusal = node(c.id)->PlaceRefusal(c.move);
        EXPECT_EQ(refusal.rule, c.rule);
        EXPECT_EQ(refusal.Message(), QString::fromUtf8(c.text));
        EXPECT_EQ(refusal.kept, refusal ? node(c.id) : nullptr);
    }
    EXPECT_FALSE(node(102)->CanDownLevel());
    EXPECT_FALSE(node(102)->CanDownMove());
    EXPECT_FALSE(node(101)->CanUpMove());
    EXPECT_EQ(node(103)->MoveRefusal(TBillsChange::DownLevel).rule, TBillsRule::Locked) << "the gate's to say";

    unlocked = true;
    EXPECT_EQ(node(102)->PlaceRefusal(TBillsChange::DownLevel).Message(),
        QStringLiteral("“b102”的层级在开始计量后已固定，不能降级。"));
    EXPECT_EQ(node(102)->PlaceRefusal(TBillsChange::UpMove).Message(),
        QStringLiteral("“b102”的位置在开始计量后已固定，不能上移。"));
    EXPECT_FALSE(node(102)->DownLevel());
    EXPECT_FALSE(node(102)->UpMove());
    EXPECT_EQ(shape(), QStringLiteral("1[100[101 102[104] 103] 110[111]] 2[200] 3 500"));
}

// No row goes below a leaf that is measured, nor below a locked one with
// figures of its own while the tender is locked: the leaf would become a
// parent whose own figures its children's sums replace. A locked leaf
// without figures of its own takes rows and keeps its lock. A parent takes
// rows as before; a chapter selected takes them as its last children, so its
// own state decides.
TEST_F(BillsTreeFixture, ALeafMeasuredOrLockedTakesNoChild)
{
    open(
        { { 101, { { "LockedInfo", true }, { "Price", 100.0 }, { "OrgQuantity", 10.0 }, { "OrgTotalPrice", 1000.0 } } },
            { 111, { { "AddDealTotalPrice", 4.0 } } }, { 500, { { "LockedInfo", true }, { "TotalPrice", 30.0 } } },
            { 103, { { "LockedInfo", true } } } });
    bool unlocked = false;
    tree.IsUnlocked = [&unlocked] { return unlocked; };

    const TBillsRefusal locked = tree.AddRefusalOf(101, -1);
    EXPECT_EQ(locked.rule, TBillsRule::Locked);
    EXPECT_EQ(locked.kept, node(101));
    EXPECT_EQ(locked.Message(),
        QStringLiteral(
            "“b101”已被锁定，须先解锁：在它下面添加子项会使它成为上级项，它的数量、单价与金额将被子项合计取代。"));
    EXPECT_EQ(tree.AddRefusalOf(500, -1).Message(),
        QStringLiteral("“b500”已被锁定，须先解锁：在它下面添加子项会使它成为上级项，它的金额将被子项合计取代。"));
    EXPECT_EQ(tree.Add(101, -1), nullptr);
    EXPECT_EQ(tree.AddRefusalOf(111, -1).rule, TBillsRule::Measured);
    EXPECT_FALSE(tree.CanAdd(111, -1));
    EXPECT_TRUE(tree.CanAdd(100, 101));
    EXPECT_TRUE(tree.CanAdd(-1, -1));
    // With the locked top-level 500 selected, an add asked anywhere goes below it.
    tree.SetSelectedIndex(node(500)->FlatIndex());
    EXPECT_FALSE(tree.CanAdd(100, 101));
    EXPECT_EQ(tree.Add(100, 101), nullptr);
    EXPECT_EQ(shape(), QStringLiteral("1[100[101 102[104] 103] 110[111]] 2[200] 3 500"));
    // A node put exactly where it is asked is asked of that parent.
    EXPECT_EQ(tree.AddNodeWithID(101, -1, -1), nullptr);
    const TndIDTreeNode* placed = tree.AddNodeWithID(100, 101, -1);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetParentID(), 100);
    // The locked leaf 103 holds no figures of its own.
    EXPECT_FALSE(tree.AddRefusalOf(103, -1));
    const TndIDTreeNode* below = tree.AddNodeWithID(103, -1, -1);
    ASSERT_NE(below, nullptr);
    EXPECT_EQ(below->GetParentID(), 103);
    EXPECT_TRUE(bill(103)->LockedInfo()->AsBoolean());
    EXPECT_EQ(bill(103)->B_Code()->AsString(), QStringLiteral("b103"));

    unlocked = true;
    tree.SetSelectedIndex(-1);
    EXPECT_FALSE(tree.AddRefusalOf(101, -1));
    EXPECT_EQ(tree.AddRefusalOf(111, -1).rule, TBillsRule::Measured);
    tree.SetSelectedIndex(node(101)->FlatIndex());
    EXPECT_NE(tree.Add(101, -1), nullptr);
}

// A new code renames the rows below that begin with the old one: while a
// lock keeps one of them, the code is refused and no row is renamed; the
// lock ticks take no change while the tender is locked; a read-only view
// takes no value at all.
TEST_F(BillsTreeFixture, ANewCodeLeavesLockedRowsBelowAsTheyAre)
{
    open({ { 102, { { "Code", QStringLiteral("1-2") } } },
        { 104, { { "Code", QStringLiteral("1-2-1") }, { "LockedInfo", true } } } });
    bool unlocked = false;
    tree.IsUnlocked = [&unlocked] { return unlocked; };

    const TBillsRefusal renamed = BillsEditRefusal(node(102), QStringLiteral("Code"), QStringLiteral("1-3"));
    EXPECT_EQ(renamed.rule, TBillsRule::Locked);
    EXPECT_EQ(renamed.kept, node(104));
    EXPECT_FALSE(BillsEditRefusal(node(102), QStringLiteral("Code"), QStringLiteral("1-2")));
    EXPECT_FALSE(BillsEditRefusal(node(102), QStringLiteral("Name"), QStringLiteral("x")));
    EXPECT_FALSE(tree.ReplaceChildCodePrefix(node(102), QStringLiteral("1-2"), QStringLiteral("1-3")));
    EXPECT_EQ(bill(104)->Code()->AsString(), QStringLiteral("1-2-1"));
    EXPECT_TRUE(bill(104)->LockedInfo()->AsBoolean());
    EXPECT_EQ(BillsEditRefusal(node(103), QStringLiteral("LockedInfo"), QStringLiteral("False")).rule,
        TBillsRule::LockColumn);

    unlocked = true;
    EXPECT_FALSE(BillsEditRefusal(node(102), QStringLiteral("Code"), QStringLiteral("1-3")));
    EXPECT_FALSE(BillsEditRefusal(node(103), QStringLiteral("LockedInfo"), QStringLiteral("False")));
    EXPECT_TRUE(tree.ReplaceChildCodePrefix(node(102), QStringLiteral("1-2"), QStringLiteral("1-3")));
    EXPECT_EQ(bill(104)->Code()->AsString(), QStringLiteral("1-3-1"));

    tree.IsReadOnlyView = [] { return true; };
    EXPECT_EQ(
        BillsEditRefusal(node(103), QStringLiteral("MemoStr"), QStringLiteral("x")).rule, TBillsRule::ReadOnlyView);
}

// A linked tree repeats a move its partner made: its own rules are not
// asked again, so the two never part.
TEST_F(BillsTreeFixture, ALinkedTreeRepeatsAMoveWhateverItsOwnRulesSay)
{
    open();
    linkMeasureTree();
    measure.IsReadOnlyView = [] { return true; };
    ASSERT_TRUE(node(102)->UpMove());
    ASSERT_TRUE(node(103)->DownLevel());
    EXPECT_EQ(shape(), QStringLiteral("1[100[102[104] 101[103]] 110[111]] 2[200] 3 500"));
    EXPECT_EQ(shape(measure.Root()), shape());
    measure.Unlink();
}
