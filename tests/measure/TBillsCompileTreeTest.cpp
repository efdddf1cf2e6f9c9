// The ledger's tree commands: standard library nodes, signed contract bills,
// code renumbering, expanding and the JSON export; every route that adds rows
// below a row (library, signed contract bills, block paste, batch insert)
// against the ledger's rules of change.

#include "tests/measure/LedgerFixture.h"
#include "tests/support/QtPrinters.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndField.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndMemoryProvider.h"
#include "dataset/TndValue.h"
#include "measure/ledger/TBillsBatchInsert.h"
#include "measure/ledger/TBillsClipboard.h"
#include "platform/QmError.h"
#include "project/records/LedgerTemplateItems.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>

using Kind = IUserInteraction::Kind;

namespace
{

// A standard bill library as its pane holds it: records with ID, ParentID,
// NextID, Code, B_Code, Name, Unit and StaticID, and a tree over them.
class Library
{
public:
    Library()
    {
        const std::pair<const char*, TndFieldType> fields[] = {
            { "ID", TndFieldType::Integer },
            { "ParentID", TndFieldType::Integer },
            { "NextID", TndFieldType::Integer },
            { "Code", TndFieldType::String },
            { "B_Code", TndFieldType::String },
            { "Name", TndFieldType::String },
            { "Unit", TndFieldType::String },
            { "StaticID", TndFieldType::Integer },
        };
        for (const auto& [name, type] : fields) {
            TndField* field = m_set.Fields().Add();
            field->SetFieldName(QString::fromLatin1(name));
            field->SetDataType(type);
        }
        m_set.SetProvider(&m_provider);
        m_set.Open();
        m_view.SetDataSet(&m_set);
        m_tree.SetKeyFieldName(QStringLiteral("ID"));
        m_tree.SetParentFieldName(QStringLiteral("ParentID"));
        m_tree.SetNextSiblingFieldName(QStringLiteral("NextID"));
    }

    // Appends a node as the last child of parent (-1: top level).
    void add(int id, int parent, const char* code, const char* bCode, const char* name, int staticID = 0,
        const char* unit = "")
    {
        for (int i = 0; i < m_set.RecordCount(); ++i) {
            TndDataRecord* other = m_set.Records(i);
            if (other->ValueByName(QStringLiteral("ParentID"))->AsInteger() == parent
                && other->ValueByName(QStringLiteral("NextID"))->AsInteger() == -1)
                other->ValueByName(QStringLiteral("NextID"))->SetAsInteger(id);
        }
        TndDataRecord* record = m_set.AddRecord(true);
        record->ValueByName(QStringLiteral("ID"))->SetAsInteger(id);
        record->ValueByName(QStringLiteral("ParentID"))->SetAsInteger(parent);
        record->ValueByName(QStringLiteral("NextID"))->SetAsInteger(-1);
        record->ValueByName(QStringLiteral("Code"))->SetAsString(QString::fromUtf8(code));
        record->ValueByName(QStringLiteral("B_Code"))->SetAsString(QString::fromUtf8(bCode));
        record->ValueByName(QStringLiteral("Name"))->SetAsString(QString::fromUtf8(name));
        record->ValueByName(QStringLiteral("Unit"))->SetAsString(QString::fromUtf8(unit));
        record->ValueByName(QStringLiteral("StaticID"))->SetAsInteger(staticID);
        record->EndUpdate();
    }

    const TndIDTreeNode* node(int id)
    {
        if (!m_tree.Active()) {
            m_view.Open();
            m_tree.SetDataView(&m_view);
            m_tree.SetActive(true);
        }
        return m_tree.FindNode(id);
    }

private:
    TndMemoryProvider m_provider;
    TndDataSet m_set;
    TndDataView m_view;
    TndIDTree m_tree;
};

// The library used below:
//   1 [1] 清单合计 (StaticID 1)
//     2 [1-2] 第200章 路基
//       3 [1-2-9] 新项目节
//         4 bill 203-1 挖方 (m3)
//           5 bill 203-1-a 挖土方 (m3)
//   7 [7] 价格调整 (StaticID 7)
//     8 [7-1] 材料价差调整 (StaticID 54)
void fillLibrary(Library& library)
{
    library.add(1, -1, "1", "", "清单合计", 1);
    library.add(2, 1, "1-2", "", "第200章 路基");
    library.add(3, 2, "1-2-9", "", "新项目节");
    library.add(4, 3, "", "203-1", "挖方", 0, "m3");
    library.add(5, 4, "", "203-1-a", "挖土方", 0, "m3");
    library.add(7, -1, "7", "", "价格调整", 7);
    library.add(8, 7, "7-1", "", "材料价差调整", 54);
}

// 1 [1]
//   100 [1-2] 第200章 路基
//     101 [1-2-1]
//     102 [1-2-10]
//   110 [1-3]  Price 5
// 7 [7]
LedgerRows libraryLedger()
{
    LedgerRows rows;
    rows.add(1, -1, QStringLiteral("1"), {}, QStringLiteral("合计"));
    rows.add(100, 1, QStringLiteral("1-2"), {}, QStringLiteral("第200章 路基"));
    rows.add(101, 100, QStringLiteral("1-2-1"), {});
    rows.add(102, 100, QStringLiteral("1-2-10"), {});
    rows.add(110, 1, QStringLiteral("1-3"), {}).with("Price", 5.0);
    rows.add(7, -1, QStringLiteral("7"), {});
    return rows;
}

void select(LedgerTender& tender, int id)
{
    tender.compile->Tree().SetSelectedIndex(tender.compile->Tree().FindNode(id)->FlatIndex());
}

} // namespace

TEST(CompileTree, WorkBreakdownItemsFromTheLibraryMergeIntoTheirPlace)
{
    ScriptedInteraction ui;
    Library library;
    fillLibrary(library);
    LedgerTender tender;
    tender.open(libraryLedger());
    TCompileBillsIDTree& tree = tender.compile->Tree();

    tender.compile->InsertStandardBills(library.node(3), 0);
    const TndIDTreeNode* section = tree.FindNode(100);
    ASSERT_EQ(section->GetChildCount(), 3);
    const TndIDTreeNode* inserted = section->GetChild(1); // between 1-2-1 and 1-2-10
    EXPECT_GE(inserted->ID(), 100);
    EXPECT_EQ(tender.text(inserted->ID(), "Code"), QStringLiteral("1-2-9"));
    EXPECT_EQ(tender.text(inserted->ID(), "Name"), QStringLiteral("新项目节"));

    // The same node again: everything matches, nothing is added, and the
    // user hears that it is there, named with its place.
    tender.compile->InsertStandardBills(library.node(3), 0);
    EXPECT_EQ(section->GetChildCount(), 3);
    EXPECT_EQ(ui.texts(Kind::Info),
        QStringList { QStringLiteral("“1-2-9 新项目节”已在“1-2 第200章 路基”之下，未重复添加。") });

    // A library node with the fixed ID 54 becomes node 54.
    ASSERT_EQ(tree.FindNode(54), nullptr);
    tender.compile->InsertStandardBills(library.node(8), 0);
    ASSERT_NE(tree.FindNode(54), nullptr);
    EXPECT_EQ(tree.FindNode(54)->Parent()->ID(), 7);
    EXPECT_EQ(tender.text(54, "Name"), QStringLiteral("材料价差调整"));

    // Nothing matches at the top: nothing is inserted, and the user hears
    // that the ledger lacks the top-level item, which the library never adds.
    Library other;
    other.add(1, -1, "9", "", "其他工程", 0);
    other.add(2, 1, "9-1", "", "其他项目节", 0);
    other.add(3, 2, "9-1-1", "", "零星工程", 0);
    const int count = tree.GetCount();
    const struct {
        int node;
        const char* refusal;
    } missingTop[] = {
        { 3, "台账中没有顶层项目“9 其他工程”，不能添加其下的“9-1-1 零星工程”：项目节清单不添加顶层项目。" },
        { 2, "台账中没有顶层项目“9 其他工程”，不能添加其下的“9-1 其他项目节”：项目节清单不添加顶层项目。" },
        { 1, "台账中没有顶层项目“9 其他工程”，项目节清单不添加顶层项目。" },
    };
    for (const auto& c : missingTop) {
        SCOPED_TRACE(c.node);
        try {
            tender.compile->InsertStandardBills(other.node(c.node), 0);
            ADD_FAILURE() << "no refusal";
        } catch (const EQmError& error) {
            EXPECT_EQ(error.userMessage(), QString::fromUtf8(c.refusal));
        }
        EXPECT_EQ(tree.GetCount(), count);
    }
    tender.compile->InsertStandardBills(nullptr, 0);
    tender.compile->InsertStandardBills(library.node(3), 2);
    EXPECT_EQ(tree.GetCount(), count);
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
}

TEST(CompileTree, LibraryItemsAreRefusedBelowNodesWithPriceOrQuantity)
{
    Library library;
    library.add(1, -1, "1", "", "合计", 1);
    library.add(2, 1, "1-3", "", "节点110");
    library.add(3, 2, "1-3-1", "", "不可添加");
    LedgerTender tender;
    tender.open(libraryLedger());
    tender.set(110, "Name", QStringLiteral("节点110"));
    try {
        tender.compile->InsertStandardBills(library.node(3), 0);
        FAIL() << "no exception";
    } catch (const EQmError& error) {
        EXPECT_EQ(error.userMessage(), QStringLiteral("“1-3 节点110”有单价或数量，不能在它下面添加子项。"));
    }
    EXPECT_EQ(tender.compile->Tree().FindNode(110)->GetChildCount(), 0);
}

TEST(CompileTree, LibraryBillsMergeUnderTheLeafWorkBreakdownItem)
{
    ScriptedInteraction ui;
    Library library;
    fillLibrary(library);
    LedgerTender tender;
    tender.open(libraryLedger());
    TCompileBillsIDTree& tree = tender.compile->Tree();

    select(tender, 101);
    tender.compile->InsertStandardBills(library.node(5), 1);
    const TndIDTreeNode* item = tree.FindNode(101);
    ASSERT_EQ(item->GetChildCount(), 1);
    const TndIDTreeNode* bill = item->GetChild(0);
    EXPECT_EQ(tender.text(bill->ID(), "B_Code"), QStringLiteral("203-1"));
    EXPECT_EQ(tender.text(bill->ID(), "Units"), QStringLiteral("m3"));
    ASSERT_EQ(bill->GetChildCount(), 1);
    EXPECT_EQ(tender.text(bill->GetChild(0)->ID(), "B_Code"), QStringLiteral("203-1-a"));

    // From a bill below the item, the same bills match: the user hears that
    // the bill is there already.
    select(tender, bill->GetChild(0)->ID());
    tender.compile->InsertStandardBills(library.node(5), 1);
    EXPECT_EQ(item->GetChildCount(), 1);
    EXPECT_EQ(bill->GetChildCount(), 1);
    EXPECT_EQ(
        ui.texts(Kind::Info), QStringList { QStringLiteral("“203-1-a 挖土方”已在“203-1 挖方”之下，未重复添加。") });

    struct Case {
        int selected;
        const char* message;
    };
    const Case cases[] = {
        { 100, "当前节点下不可添加工程量清单！" }, // work-breakdown items below
        { 110, "“1-3 节点110”有单价或数量，不能在它下面添加子项。" }, // the item has a price
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        select(tender, c.selected);
        const int count = tree.GetCount();
        for (const bool fromLibrary : { true, false }) {
            try {
                if (fromLibrary)
                    tender.compile->InsertStandardBills(library.node(5), 1);
                else
                    tender.compile->AddGclFromRecord(tender.record(bill->ID()));
                ADD_FAILURE() << "no exception";
            } catch (const EQmError& error) {
                EXPECT_EQ(error.userMessage(), QString::fromUtf8(c.message));
            }
        }
        EXPECT_EQ(tree.GetCount(), count);
    }
}

TEST(CompileTree, SignedContractBillsAreAppendedUnderTheItem)
{
    LedgerTender tender(RoundingDigits { 3, 2, 0 });
    tender.open(libraryLedger());
    TndDataSet contract;
    for (const char* name : { "B_Code", "Name", "Units" }) {
        TndField* field = contract.Fields().Add();
        field->SetFieldName(QString::fromLatin1(name));
        field->SetDataType(TndFieldType::String);
    }
    TndField* price = contract.Fields().Add();
    price->SetFieldName(QStringLiteral("Price"));
    price->SetDataType(TndFieldType::Float);
    TndMemoryProvider provider;
    contract.SetProvider(&provider);
    contract.Open();
    TndDataRecord* signedBill = contract.AddRecord(true);
    signedBill->ValueByName(QStringLiteral("B_Code"))->SetAsString(QStringLiteral("401-2"));
    signedBill->ValueByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("钢筋"));
    signedBill->ValueByName(QStringLiteral("Units"))->SetAsString(QStringLiteral("kg"));
    signedBill->ValueByName(QStringLiteral("Price"))->SetAsFloat(5.678);
    signedBill->EndUpdate();

    select(tender, 102);
    tender.compile->AddGclFromRecord(*signedBill);
    tender.compile->AddGclFromRecord(*signedBill);
    const TndIDTreeNode* item = tender.compile->Tree().FindNode(102);
    ASSERT_EQ(item->GetChildCount(), 2);
    const int id = item->GetChild(1)->ID();
    EXPECT_EQ(tender.text(id, "B_Code"), QStringLiteral("401-2"));
    EXPECT_EQ(tender.text(id, "Name"), QStringLiteral("钢筋"));
    EXPECT_EQ(tender.text(id, "Units"), QStringLiteral("kg"));
    EXPECT_DOUBLE_EQ(tender.number(id, "Price"), 5.68);
    EXPECT_EQ(tender.compile->GetLeafXmjParentID(id), 102);
}

TEST(CompileTree, LeafWorkBreakdownItemOfEachNode)
{
    LedgerTender tender;
    LedgerRows rows;
    rows.add(1, -1, QStringLiteral("1"), {});
    rows.add(100, 1, QStringLiteral("1-1"), {});
    rows.add(101, 100, {}, QStringLiteral("101"));
    rows.add(102, 101, {}, QStringLiteral("101-a"));
    rows.add(2, -1, {}, QStringLiteral("999"));
    tender.open(rows);
    const std::pair<int, int> cases[]
        = { { 1, 1 }, { 100, 100 }, { 101, 100 }, { 102, 100 }, { 2, -1 }, { 12345, -1 } };
    for (const auto& [id, expected] : cases)
        EXPECT_EQ(tender.compile->GetLeafXmjParentID(id), expected) << id;
}

TEST(CompileTree, RenumberingNumbersEveryChildAndKeepsBillCodes)
{
    LedgerTender tender;
    LedgerRows rows;
    rows.add(1, -1, QStringLiteral("1"), {});
    rows.add(100, 1, QStringLiteral("1-2"), {});
    rows.add(101, 100, QStringLiteral("1-2-7"), {});
    rows.add(102, 101, QStringLiteral("x"), {});
    rows.add(103, 100, {}, QStringLiteral("203-1"));
    rows.add(104, 100, QStringLiteral("1-2-4"), {});
    tender.open(rows);
    tender.compile->RenumberChildCodes(tender.compile->Tree().FindNode(100));
    EXPECT_EQ(tender.text(101, "Code"), QStringLiteral("1-2-1"));
    EXPECT_EQ(tender.text(102, "Code"), QStringLiteral("1-2-1-1"));
    EXPECT_EQ(tender.text(103, "Code"), QString());
    EXPECT_EQ(tender.text(103, "B_Code"), QStringLiteral("203-1"));
    EXPECT_EQ(tender.text(104, "Code"), QStringLiteral("1-2-3"));
}

TEST(CompileTree, ExpandCommands)
{
    LedgerTender tender;
    LedgerRows rows;
    rows.add(1, -1, QStringLiteral("1"), {});
    rows.add(100, 1, QStringLiteral("1-1"), {});
    rows.add(101, 100, {}, QStringLiteral("101"));
    rows.add(110, 1, QStringLiteral("1-2"), {});
    rows.add(111, 110, QStringLiteral("1-2-1"), {}, QStringLiteral("K12+345.6"));
    rows.add(2, -1, QStringLiteral("2"), {});
    rows.add(200, 2, QStringLiteral("2-1"), {});
    tender.open(rows);
    const TCompileBillsIDTree& tree = tender.compile->Tree();
    const auto expanded = [&](int id) { return tree.FindNode(id)->Expanded(); };

    tender.compile->ExpandToLeafXmj();
    EXPECT_TRUE(expanded(1));
    EXPECT_FALSE(expanded(100)); // parent of a bill
    EXPECT_TRUE(expanded(110));
    EXPECT_TRUE(expanded(2));

    tender.compile->ExpandToPegNodes();
    EXPECT_TRUE(expanded(1));
    EXPECT_FALSE(expanded(100));
    EXPECT_TRUE(expanded(110));
    EXPECT_FALSE(expanded(2));

    tender.compile->ExpandToLevel(1);
    EXPECT_TRUE(expanded(1));
    EXPECT_FALSE(expanded(100));
    EXPECT_FALSE(expanded(110));
}

TEST(CompileTree, JsonExportParsesBackInTreeOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bills.json"));
    {
        LedgerTender empty;
        empty.open(LedgerRows());
        empty.compile->ExportJson(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("[]\r\n"));
    }

    LedgerTender tender;
    LedgerRows rows;
    rows.add(1, -1, QStringLiteral("1"), {}, QStringLiteral("合计 \"全部\""));
    rows.add(100, 1, QStringLiteral("1-1"), {}, QStringLiteral("路基\\路面"));
    rows.add(101, 100, {}, QStringLiteral("203-1")).with("Units", QStringLiteral("m3"));
    rows.add(110, 1, QStringLiteral("1-2"), {});
    rows.add(2, -1, QStringLiteral("2"), {});
    tender.open(rows);
    tender.compile->ExportJson(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.count("\r\n"), 11); // "[{", then per node its fields and "},{" ... "}]"

    QJsonParseError error;
    const QJsonArray nodes = QJsonDocument::fromJson(bytes, &error).array();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    ASSERT_EQ(nodes.size(), 5);
    struct Expected {
        int id, pid, order, level, leaf;
        const char* path;
    };
    const Expected expected[] = {
        { 1, -1, 1, 1, 0, "1" },
        { 100, 1, 1, 2, 0, "1-100" },
        { 101, 100, 1, 3, 1, "1-100-101" },
        { 110, 1, 2, 2, 1, "1-110" },
        { 2, -1, 2, 1, 1, "2" },
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject node = nodes[i].toObject();
        EXPECT_EQ(node[QStringLiteral("id")].toInt(), expected[i].id);
        EXPECT_EQ(node[QStringLiteral("pid")].toInt(), expected[i].pid);
        EXPECT_EQ(node[QStringLiteral("order")].toInt(), expected[i].order);
        EXPECT_EQ(node[QStringLiteral("level")].toInt(), expected[i].level);
        EXPECT_EQ(node[QStringLiteral("is_leaf")].toInt(), expected[i].leaf);
        EXPECT_EQ(node[QStringLiteral("full_path")].toString(), QString::fromLatin1(expected[i].path));
    }
    EXPECT_EQ(nodes[0].toObject()[QStringLiteral("name")].toString(), QStringLiteral("合计 \"全部\""));
    EXPECT_EQ(nodes[1].toObject()[QStringLiteral("name")].toString(), QStringLiteral("路基\\路面"));
    EXPECT_EQ(nodes[2].toObject()[QStringLiteral("b_code")].toString(), QStringLiteral("203-1"));
    EXPECT_EQ(nodes[2].toObject()[QStringLiteral("unit")].toString(), QStringLiteral("m3"));
}

namespace
{

// The ledger's rows in tree order (ID below its parent's ID) and its total:
// what a refused route must leave as it was.
QString ledgerState(const LedgerTender& tender)
{
    const TCompileBillsIDTree& tree = tender.compile->Tree();
    QStringList rows;
    double total = 0;
    for (int i = 0; i < tree.GetCount(); ++i) {
        const TndIDTreeNode* node = tree.GetItem(i);
        rows << QStringLiteral("%1<%2").arg(node->ID()).arg(node->GetParentID());
        if (!node->Parent())
            total += tender.number(node->ID(), "TotalPrice");
    }
    return rows.join(QLatin1Char(' ')) + QStringLiteral(" total %1").arg(total);
}

// The user's message of a route: empty when it went on.
QString refusalOf(const std::function<void()>& route)
{
    try {
        route();
    } catch (const EQmError& error) {
        return error.userMessage();
    }
    return {};
}

// A route that adds rows below the selected ledger row.
struct BelowRoute {
    const char* name;
    // Adds below the node of the ID, which it selects.
    std::function<void(LedgerTender&, int id)> run;
    // Whether a price or quantity of the row refuses it too.
    bool pricedRefuses;
};

const QString kBridge = QStringLiteral("“1-2 桥梁”");

// The states of the row 110 "1-2 桥梁", an item without rows of its own:
// what they refuse (empty: every route goes on as before), and which of its
// own figures the user is told its rows' sum replaced where a route goes on.
struct BelowState {
    const char* name;
    std::function<void(LedgerTender&, RecordingStageLink&)> set;
    QString refusal;
    QString replaced = {};
};

// Row 110 holds an amount of its own, typed (CalcType 1), and the ledger's
// chapter 1 and total hold it too.
void ownAmount(LedgerTender& tender, double amount)
{
    tender.set(110, "OrgTotalPrice", amount);
    tender.set(110, "TotalPrice", amount);
    tender.set(110, "CalcType", 1);
    for (const char* field : { "OrgTotalPrice", "TotalPrice" })
        tender.set(1, field, tender.number(1, field) + amount);
}

// A parent's figures are its rows' sums at once, with no price, change
// price or quantity of its own beside them (nor a lock of a change price),
// and so are those of every row above it.
void expectRowsSums(const LedgerTender& tender, int id)
{
    const TndIDTreeNode* parent = tender.compile->Tree().FindNode(id);
    for (const char* own : { "Price", "NewPrice", "OrgQuantity", "MisQuantity", "OthQuantity", "Quantity" })
        EXPECT_EQ(tender.number(id, own), 0) << own << " of " << id;
    EXPECT_EQ(tender.number(id, "CalcType"), 0);
    EXPECT_FALSE(tender.record(id).ValueByName(QStringLiteral("LockedNewPrice"))->AsBoolean());
    for (const TndIDTreeNode* n = parent; n; n = n->Parent()) {
        for (const char* amount : { "OrgTotalPrice", "MisTotalPrice", "OthTotalPrice", "TotalPrice" }) {
            double sum = 0;
            for (const TndIDTreeNode* child : n->Children())
                sum += tender.number(child->ID(), amount);
            EXPECT_EQ(tender.number(n->ID(), amount), sum) << amount << " of " << n->ID();
        }
    }
}

std::vector<BelowState> belowStates()
{
    const auto lockedWhile = [](bool unlocked) {
        return [unlocked](LedgerTender& tender, RecordingStageLink&) {
            tender.set(110, "LockedInfo", true);
            tender.owner.phaseCount = 1;
            tender.owner.unlocked = unlocked;
        };
    };
    // Locked with figures of its own: 10 × 100, or an amount alone.
    const auto lockedWithFigures = [lockedWhile](std::vector<std::pair<const char*, double>> figures) {
        return [lockedWhile, figures](LedgerTender& tender, RecordingStageLink& stage) {
            for (const auto& [field, value] : figures)
                tender.set(110, field, value);
            lockedWhile(false)(tender, stage);
        };
    };
    const QString lockedRefusal
        = kBridge + QStringLiteral("已被锁定，须先解锁：在它下面添加子项会使它成为上级项，它的%1将被子项合计取代。");
    return {
        { "an unlocked, unmeasured item", [](LedgerTender&, RecordingStageLink&) {}, {} },
        { "a locked item without figures of its own", lockedWhile(false), {} },
        { "a locked item of 10 × 100",
            lockedWithFigures({ { "Price", 100.0 }, { "OrgQuantity", 10.0 }, { "OrgTotalPrice", 1000.0 } }),
            lockedRefusal.arg(QStringLiteral("数量、单价与金额")) },
        { "a locked item with an amount alone", lockedWithFigures({ { "OrgTotalPrice", 500.0 } }),
            lockedRefusal.arg(QStringLiteral("金额")) },
        { "the locked item of 10 × 100 after 解锁",
            [lockedWhile](LedgerTender& tender, RecordingStageLink& stage) {
                tender.set(110, "Price", 100.0);
                tender.set(110, "OrgQuantity", 10.0);
                lockedWhile(true)(tender, stage);
            },
            {}, QStringLiteral("数量与单价") },
        { "an item with an amount of its own alone",
            [](LedgerTender& tender, RecordingStageLink&) { ownAmount(tender, 500); }, {}, QStringLiteral("金额") },
        // A change price (变更单价) typed in a period, which the next
        // period locked, and 解锁 given.
        { "an item with a locked change price after 解锁",
            [lockedWhile](LedgerTender& tender, RecordingStageLink& stage) {
                tender.set(110, "NewPrice", 8.0);
                tender.set(110, "LockedNewPrice", true);
                lockedWhile(true)(tender, stage);
            },
            {}, QStringLiteral("单价") },
        { "a measured item", [](LedgerTender& tender, RecordingStageLink&) { tender.set(110, "HisHasMeasure", true); },
            kBridge
                + QStringLiteral(
                    "已计量，不能在它下面添加子项：它将成为上级项，已计量的数量与金额将被子项合计取代。") },
        { "a read-only view", [](LedgerTender&, RecordingStageLink& stage) { stage.readOnly = true; },
            QStringLiteral("当前查看的计量数据为只读（往期、非最新一轮审核或已审批的期），不能修改。") },
        { "a priced item", [](LedgerTender& tender, RecordingStageLink&) { tender.set(110, "Price", 5.0); }, {},
            QStringLiteral("单价") },
    };
}

// The library's paths 1 / 1-2 桥梁 / 1-2-1 新项目节 / bill 203-1 / 203-1-a
// and 7 价格调整 / 7-1 材料价差调整 / 7-1-1 新项目节.
void fillBelowLibrary(Library& library)
{
    library.add(1, -1, "1", "", "", 1);
    library.add(2, 1, "1-2", "", "桥梁");
    library.add(3, 2, "1-2-1", "", "新项目节");
    library.add(4, 2, "", "203-1", "挖方", 0, "m3");
    library.add(5, 4, "", "203-1-a", "挖土方", 0, "m3");
    library.add(7, -1, "7", "", "价格调整", 7);
    library.add(8, 7, "7-1", "", "材料价差调整", 54);
    library.add(9, 8, "7-1-1", "", "新项目节");
}

// The routes that add rows below the selected row of the ledger of
// standardLedger(), over the library of fillBelowLibrary.
std::vector<BelowRoute> belowRoutes(Library& library)
{
    const auto pasteAsChild = [](int copied, int rowCount) {
        return [copied, rowCount](LedgerTender& tender, int id) {
            const QByteArray block
                = TBillsClipboard(*tender.bills).CopyBlock(tender.compile->Tree().FindNode(copied), rowCount);
            TBillsClipboard(*tender.bills).Paste(tender.compile->Tree().FindNode(id), BillsPasteMode::Child, block);
        };
    };
    return {
        { "a block pasted as its child", pasteAsChild(101, 1), false },
        // 1-1 with its five bills: the block's own parent takes its sums
        // from its bills, not from the block.
        { "a block of an item with its bills pasted as its child", pasteAsChild(100, 6), false },
        { "批量插入子项",
            [](LedgerTender& tender, int) {
                TBillsBatchInsert(*tender.compile)
                    .Apply(TBillsBatchInsert::Mode::Child, QStringLiteral("1"),
                        { { 1, QStringLiteral("K0+100"), {}, { 3.0 } } },
                        { { QStringLiteral("203-1"), QStringLiteral("挖方"), QStringLiteral("m3"), 2, {} } });
            },
            true },
        { "a signed contract bill",
            [](LedgerTender& tender, int) { tender.compile->AddGclFromRecord(tender.record(101)); }, true },
        { "a library bill",
            [&library](LedgerTender& tender, int) { tender.compile->InsertStandardBills(library.node(5), 1); }, true },
        // The library's new item below the row: 1-2-1, or 7-1-1.
        { "a library item",
            [&library](LedgerTender& tender, int id) {
                tender.compile->InsertStandardBills(library.node(id == kLedgerMaterialAdjustment ? 9 : 3), 0);
            },
            true },
    };
}

} // namespace

// Every route that adds rows below a row asks the ledger's rules of change
// for that row first: a leaf that is measured, or locked with figures of its
// own while the tender is locked, never becomes a parent, and a read-only
// view takes no row. A locked leaf without figures of its own takes the rows
// and keeps its lock. A refused route names the row and the figures it would
// lose and leaves the ledger as it was; the routes that add bills to an item
// refuse an item with its own price as well. Where a route goes on, the row
// is a parent at once: its figures and those above it are its rows' sums,
// no price or quantity of its own stays, and where it had figures of its
// own the user is told once that its rows' sum replaced them.
TEST(CompileTree, EveryRouteBelowARowAsksTheLedgersRulesFirst)
{
    ScriptedInteraction ui;
    Library library;
    fillBelowLibrary(library);
    const std::vector<BelowRoute> routes = belowRoutes(library);
    for (const BelowRoute& route : routes) {
        for (const BelowState& state : belowStates()) {
            SCOPED_TRACE(std::string(route.name) + ", " + state.name);
            LedgerTender tender;
            RecordingStageLink stage;
            tender.owner.stage = &stage;
            tender.open(standardLedger().set(110, "Name", QStringLiteral("桥梁")));
            select(tender, 110);
            state.set(tender, stage);
            const QString before = ledgerState(tender);
            const bool priced = QString::fromUtf8(state.name).contains(QStringLiteral("10 × 100"))
                || QString::fromUtf8(state.name) == QStringLiteral("a priced item");
            const QString expected = priced && route.pricedRefuses && state.refusal.isEmpty()
                ? kBridge + QStringLiteral("有单价或数量，不能在它下面添加子项。")
                : state.refusal;
            const bool locked = tender.record(110).ValueByName(QStringLiteral("LockedInfo"))->AsBoolean();
            ui.clear();

            EXPECT_EQ(refusalOf([&] { route.run(tender, 110); }), expected);
            if (expected.isEmpty()) {
                EXPECT_TRUE(tender.compile->Tree().FindNode(110)->GetHasChildren()) << "the rows went below it";
                EXPECT_EQ(tender.text(110, "Code"), QStringLiteral("1-2"));
                EXPECT_EQ(tender.text(110, "Name"), QStringLiteral("桥梁"));
                EXPECT_EQ(tender.record(110).ValueByName(QStringLiteral("LockedInfo"))->AsBoolean(), locked);
                expectRowsSums(tender, 110);
                EXPECT_EQ(ui.texts(Kind::Info),
                    state.replaced.isEmpty()
                        ? QStringList()
                        : QStringList { kBridge
                            + QStringLiteral("已成为上级项，它原有的%1已由其子项合计取代。").arg(state.replaced) });
            } else {
                EXPECT_EQ(ledgerState(tender), before);
            }
        }
    }
}

// 7-1 材料价差调整 holds the amount the material price adjustment computes:
// no route takes a row below it, locked or not, nor does a demote of the
// row after it, and each says why, naming it, changing nothing.
TEST(CompileTree, TheMaterialAdjustmentTakesNoRowBelowIt)
{
    ScriptedInteraction ui;
    Library library;
    fillBelowLibrary(library);
    std::vector<BelowRoute> routes = belowRoutes(library);
    routes.push_back({ "插入 + 降级 of the row after it",
        [](LedgerTender& tender, int id) {
            auto* next = static_cast<TBillsIDTreeNode*>(tender.compile->Tree().FindNode(id)->GetNextSibling());
            if (!next->DownLevel())
                throw EQmError(next->MoveRefusal(TBillsChange::DownLevel).Message());
        },
        false });
    const QString why = QStringLiteral("“7-1 材料价差调整”的金额由材料调差计算得到，不能在它下面添加子项");
    const struct {
        const char* name;
        int phaseCount;
        bool unlocked;
    } locks[] = { { "before period 1", 0, false }, { "while locked", 1, false }, { "after 解锁", 1, true } };
    for (const BelowRoute& route : routes) {
        for (const auto& lock : locks) {
            SCOPED_TRACE(std::string(route.name) + ", " + lock.name);
            LedgerTender tender;
            tender.open(standardLedger()
                            .set(kLedgerMaterialAdjustment, "Name", QStringLiteral("材料价差调整"))
                            .set(kLedgerMaterialAdjustment, "LockedInfo", lock.phaseCount > 0)
                            .add(130, 7, QStringLiteral("7-2"), {}, QStringLiteral("价格指数调差")));
            tender.owner.phaseCount = lock.phaseCount;
            tender.owner.unlocked = lock.unlocked;
            select(tender, kLedgerMaterialAdjustment);
            const QString before = ledgerState(tender);
            const bool demote = QString::fromUtf8(route.name).contains(QStringLiteral("降级"));
            EXPECT_EQ(refusalOf([&] { route.run(tender, kLedgerMaterialAdjustment); }),
                why
                    + (demote ? QStringLiteral("：降级“7-2 价格指数调差”会使它成为“7-2 价格指数调差”的上级项。")
                              : QStringLiteral("。")));
            EXPECT_EQ(ledgerState(tender), before);
        }
    }
}

// A library bill that the ledger already has below the item is entered, not
// added again; the first new bill then goes below it. A bill matched so that
// is measured, or locked with figures of its own while the tender is locked,
// never becomes a parent: the insert names it and adds nothing. Unmeasured
// and unlocked, or locked without figures of its own, it takes the new bill.
TEST(CompileTree, ALibraryBillNeverGoesBelowALockedOrMeasuredBillItMatches)
{
    Library library;
    fillLibrary(library);
    const QString dug = QStringLiteral("“203-1 挖方”");
    const struct {
        const char* name;
        std::function<void(LedgerTender&)> set;
        QString refusal;
    } cases[] = {
        { "a matched bill as it is", [](LedgerTender&) {}, {} },
        { "locked without figures of its own",
            [](LedgerTender& tender) {
                tender.set(130, "LockedInfo", true);
                tender.owner.phaseCount = 1;
            },
            {} },
        { "locked with figures of its own while the tender is locked",
            [](LedgerTender& tender) {
                tender.set(130, "Price", 100.0);
                tender.set(130, "OrgQuantity", 10.0);
                tender.set(130, "OrgTotalPrice", 1000.0);
                tender.set(130, "LockedInfo", true);
                tender.owner.phaseCount = 1;
            },
            dug
                + QStringLiteral(
                    "已被锁定，须先解锁：在它下面添加子项会使它成为上级项，它的数量、单价与金额将被子项合计取代。") },
        { "measured", [](LedgerTender& tender) { tender.set(130, "AddDealQuantity", 4.0); },
            dug
                + QStringLiteral(
                    "已计量，不能在它下面添加子项：它将成为上级项，已计量的数量与金额将被子项合计取代。") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LedgerTender tender;
        tender.open(standardLedger().add(130, 110, {}, QStringLiteral("203-1"), QStringLiteral("挖方")));
        select(tender, 110);
        c.set(tender);
        const QString before = ledgerState(tender);
        EXPECT_EQ(refusalOf([&] { tender.compile->InsertStandardBills(library.node(5), 1); }), c.refusal);
        const TndIDTreeNode* matched = tender.compile->Tree().FindNode(130);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(ledgerState(tender), before);
            continue;
        }
        EXPECT_EQ(tender.compile->Tree().FindNode(110)->GetChildCount(), 1) << "203-1 is not added twice";
        ASSERT_EQ(matched->GetChildCount(), 1);
        EXPECT_EQ(tender.text(matched->GetChild(0)->ID(), "B_Code"), QStringLiteral("203-1-a"));
    }
}

// Rows placed after or before a row go below its parent, which has children
// already: a locked or measured neighbour takes them while the tender is
// locked; a read-only view takes none.
TEST(CompileTree, RowsBesideALockedOrMeasuredBillGoWhereTheViewTakesRows)
{
    const struct {
        const char* name;
        std::function<void(LedgerTender&, int id)> run;
    } routes[] = {
        { "a block pasted after it",
            [](LedgerTender& tender, int id) {
                const QByteArray block
                    = TBillsClipboard(*tender.bills).CopyBlock(tender.compile->Tree().FindNode(101), 1);
                TBillsClipboard(*tender.bills).Paste(tender.compile->Tree().FindNode(id), BillsPasteMode::After, block);
            } },
        { "a block pasted before it",
            [](LedgerTender& tender, int id) {
                const QByteArray block
                    = TBillsClipboard(*tender.bills).CopyBlock(tender.compile->Tree().FindNode(101), 1);
                TBillsClipboard(*tender.bills)
                    .Paste(tender.compile->Tree().FindNode(id), BillsPasteMode::Before, block);
            } },
        { "批量插入后项",
            [](LedgerTender& tender, int) {
                TBillsBatchInsert(*tender.compile)
                    .Apply(TBillsBatchInsert::Mode::After, QStringLiteral("1"),
                        { { 1, QStringLiteral("K0+100"), {}, { 3.0 } } },
                        { { QStringLiteral("203-1"), QStringLiteral("挖方"), QStringLiteral("m3"), 2, {} } });
            } },
    };
    for (const auto& route : routes) {
        for (const int id : { 103, 104 }) { // locked, measured
            for (const bool readOnly : { false, true }) {
                SCOPED_TRACE(std::string(route.name) + (id == 103 ? ", locked" : ", measured")
                    + (readOnly ? ", read-only view" : ""));
                LedgerTender tender;
                RecordingStageLink stage;
                stage.readOnly = readOnly;
                tender.owner.stage = &stage;
                tender.owner.phaseCount = 1;
                tender.open(standardLedger());
                select(tender, id);
                const QString before = ledgerState(tender);
                const int children = tender.compile->Tree().FindNode(100)->GetChildCount();
                EXPECT_EQ(refusalOf([&] { route.run(tender, id); }),
                    readOnly
                        ? QStringLiteral("当前查看的计量数据为只读（往期、非最新一轮审核或已审批的期），不能修改。")
                        : QString());
                if (readOnly)
                    EXPECT_EQ(ledgerState(tender), before);
                else
                    EXPECT_EQ(tender.compile->Tree().FindNode(100)->GetChildCount(), children + 1);
            }
        }
    }
}
