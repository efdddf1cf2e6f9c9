// The shipped 项目节清单 over a tender made from the ledger template, as a
// new tender is made: every item of the library goes in below its section at
// its place in code order, or, being one of the template's own rows, is said
// to be there already; nothing is refused and nothing doubles. The ledger
// keeps right sums through 台账计算 and a save.

#include "tests/measure/LedgerFixture.h"
#include "tests/support/QtPrinters.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndDataView.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "dataset/TndViewColumn.h"
#include "measure/ledger/TLedgerModules.h"
#include "platform/QmError.h"
#include "project/options/TStandardBillsData.h"
#include "project/options/TStandardLib.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TMeasureBaseRecord.h"
#include "project/util/UtilityLib.h"

#include <QStringList>
#include <vector>

using Kind = IUserInteraction::Kind;

namespace
{

QString libraryText(const TndIDTreeNode* node, const char* field)
{
    const TndDataRecord* record = node->GetRecord();
    const TndValue* value = record ? record->ValueByName(QLatin1String(field)) : nullptr;
    return value ? value->AsString() : QString();
}

QString ledgerText(const TndIDTreeNode* node, const char* field)
{
    const TndValue* value = node->GetRecord()->ValueByName(QLatin1String(field));
    return value ? value->AsString() : QString();
}

// The library's nodes in tree order.
std::vector<const TndIDTreeNode*> libraryNodes(const TStandardLib& library)
{
    std::vector<const TndIDTreeNode*> nodes;
    const TndIDTree& tree = library.Data().Tree();
    for (int i = 0; i < tree.GetCount(); ++i)
        nodes.push_back(tree.GetItem(i));
    return nodes;
}

// The ledger's children of parent (the top level for none) with the code
// and name of the library node: what a user would take for that item.
std::vector<const TndIDTreeNode*> ledgerRowsLike(
    const TCompileBillsIDTree& tree, const TndIDTreeNode* parent, const TndIDTreeNode* libraryNode)
{
    std::vector<const TndIDTreeNode*> rows;
    for (const TndIDTreeNode* child : (parent ? parent : tree.Root())->Children()) {
        if (ledgerText(child, "Code") == libraryText(libraryNode, "Code")
            && ledgerText(child, "Name") == libraryText(libraryNode, "Name"))
            rows.push_back(child);
    }
    return rows;
}

// The ledger row standing for the library node: found down the library path
// by code and name; nullptr when the ledger lacks a row of the path.
const TndIDTreeNode* ledgerRowOf(const TCompileBillsIDTree& tree, const TndIDTreeNode* libraryNode)
{
    std::vector<const TndIDTreeNode*> path;
    for (const TndIDTreeNode* n = libraryNode; n; n = n->Parent())
        path.insert(path.begin(), n);
    const TndIDTreeNode* row = nullptr;
    for (const TndIDTreeNode* step : path) {
        const std::vector<const TndIDTreeNode*> rows = ledgerRowsLike(tree, row, step);
        if (rows.empty())
            return nullptr;
        row = rows.front();
    }
    return row;
}

class ShippedXmLibrary : public ::testing::Test
{
protected:
    ShippedXmLibrary()
    {
        library.Open(QStringLiteral(QM_XM_LIB));
        record = newTenderFile(QStringLiteral("{XMLIB}"));
        tender = std::make_unique<TProjectData>();
        tender->Open(record);
    }

    TBillsCompileData& compile() const { return TLedgerModules::Of(*tender)->CompileData(); }
    TCompileBillsIDTree& tree() const { return compile().Tree(); }

    // Every item of the library double-clicked in tree order, with no word
    // asked for.
    void insertEveryItem()
    {
        for (const TndIDTreeNode* node : libraryNodes(library))
            compile().InsertStandardBills(node, 0);
        ui.clear();
    }

    // Types into a cell of the ledger's view as the grid does.
    void type(int id, const char* field, const QString& text)
    {
        TndDataView& view = compile().ndvBillsCompile();
        const int row = view.IndexOfRecord(TLedgerModules::Of(*tender)->BillsData().FindRecord(id));
        view.SetCellText(row, view.FindColumn(QString::fromLatin1(field))->Index(), text);
    }
    // A bill with its price and quantity below the item, the item selected
    // as the grid selects it.
    void addBill(const TndIDTreeNode* item, const QString& bCode, const QString& price, const QString& quantity)
    {
        tree().SetSelectedIndex(item->FlatIndex());
        const int id = tree().Add(item->ID(), -1)->ID();
        type(id, "B_Code", bCode);
        type(id, "Name", bCode);
        type(id, "Price", price);
        type(id, "OrgQuantity", quantity);
    }

    // Every row as "ID<parent code name units amount" in tree order.
    QStringList ledgerState() const
    {
        QStringList rows;
        for (int i = 0; i < tree().GetCount(); ++i) {
            const TndIDTreeNode* node = tree().GetItem(i);
            rows << QStringLiteral("%1<%2 %3 %4 %5 %6")
                        .arg(node->ID())
                        .arg(node->GetParentID())
                        .arg(ledgerText(node, "Code"), ledgerText(node, "Name"), ledgerText(node, "Units"),
                            ledgerText(node, "TotalPrice"));
        }
        return rows;
    }

    double amountOf(const TndIDTreeNode* node) const
    {
        return node->GetRecord()->ValueByName(QStringLiteral("TotalPrice"))->AsFloat();
    }

    ScriptedInteraction ui;
    InstalledLedger installed;
    TStandardLib library;
    TTenderListRecord record;
    std::unique_ptr<TProjectData> tender;
};

} // namespace

// Each item of the library in turn, as a user double-clicks them: the
// template's own rows (the total, its chapters and sections, 计日工 and 价格
// 调整 with theirs) are said to be there already, naming their place; every
// finer item goes in below its section, between the codes around it, with
// the library's name and unit. A second round finds every item there.
TEST_F(ShippedXmLibrary, EveryItemGoesInAtItsPlaceOrIsSaidToBeThereAlready)
{
    const std::vector<const TndIDTreeNode*> items = libraryNodes(library);
    ASSERT_FALSE(items.empty());
    int inserted = 0;
    for (const TndIDTreeNode* item : items) {
        const QString label = libraryText(item, "Code") + QLatin1Char(' ') + libraryText(item, "Name");
        SCOPED_TRACE(label.toStdString());
        ui.clear();
        const bool templateRow = ledgerRowOf(tree(), item) != nullptr;
        // The template's rows are the library's upper levels; its finer
        // items are the fourth level below the sections.
        EXPECT_EQ(templateRow, item->GetLevel() < 3);
        const int count = tree().GetCount();
        try {
            compile().InsertStandardBills(item, 0);
        } catch (const EQmError& error) {
            ADD_FAILURE() << "refused: " << error.userMessage().toStdString();
            continue;
        }
        EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
        const TndIDTreeNode* row = ledgerRowOf(tree(), item);
        ASSERT_NE(row, nullptr) << "the item is in the ledger";
        const TndIDTreeNode* parent = row->Parent();
        EXPECT_EQ(ledgerRowsLike(tree(), parent, item).size(), 1u) << "one row for the item";
        if (templateRow) {
            EXPECT_EQ(tree().GetCount(), count);
            const QString where = parent
                ? QStringLiteral("已在“%1 %2”之下").arg(ledgerText(parent, "Code"), ledgerText(parent, "Name"))
                : QStringLiteral("已在台账中");
            EXPECT_EQ(ui.texts(Kind::Info), QStringList { QStringLiteral("“%1”%2，未重复添加。").arg(label, where) });
            continue;
        }
        ++inserted;
        EXPECT_EQ(tree().GetCount(), count + 1);
        EXPECT_TRUE(ui.messages().isEmpty());
        ASSERT_NE(parent, nullptr);
        EXPECT_EQ(parent, ledgerRowOf(tree(), item->Parent())) << "below its section";
        EXPECT_GE(row->ID(), 100);
        EXPECT_TRUE(ledgerText(row, "B_Code").isEmpty());
        EXPECT_EQ(ledgerText(row, "Units"), libraryText(item, "Unit"));
        // In code order among the section's items.
        const TndIDTreeNode* before = row->GetPrevSibling();
        const TndIDTreeNode* after = row->GetNextSibling();
        const QString code = ledgerText(row, "Code");
        if (before)
            EXPECT_LT(CompareCode(ledgerText(before, "Code"), code, QLatin1Char('-')), 0);
        if (after)
            EXPECT_GT(CompareCode(ledgerText(after, "Code"), code, QLatin1Char('-')), 0);
    }
    EXPECT_GT(inserted, 0);

    // A second round: every item is there, once.
    const QStringList state = ledgerState();
    for (const TndIDTreeNode* item : items) {
        ui.clear();
        EXPECT_NO_THROW(compile().InsertStandardBills(item, 0));
        EXPECT_EQ(ui.texts(Kind::Info).size(), 1) << libraryText(item, "Code").toStdString();
    }
    EXPECT_EQ(ledgerState(), state);
}

// The total keeps its fixed ID 1 whatever its name: a ledger whose total the
// user renamed still takes the library's items below its sections, and the
// library's 材料价差调整 is the ledger's node 54, taking nothing below it.
TEST_F(ShippedXmLibrary, FixedIDsMatchTheLedgersFixedRowsWhateverTheirNames)
{
    TndIDTreeNode* total = tree().FindNode(1);
    ASSERT_NE(total, nullptr);
    TMeasureBaseRecord::UpdateStringValue(
        static_cast<TBillsIDTreeNode*>(total)->GetBillsRecord()->Name(), QStringLiteral("清单合计"));
    const TndIDTreeNode* softSoil = nullptr;
    const TndIDTreeNode* materials = nullptr;
    for (const TndIDTreeNode* item : libraryNodes(library)) {
        if (libraryText(item, "Name") == QStringLiteral("软土地基处理"))
            softSoil = item;
        if (libraryText(item, "Name") == QStringLiteral("材料价差调整"))
            materials = item;
    }
    ASSERT_NE(softSoil, nullptr);
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(libraryText(softSoil->Parent()->Parent()->Parent(), "StaticID"), QStringLiteral("1"));
    EXPECT_EQ(libraryText(materials, "StaticID"), QStringLiteral("54"));
    EXPECT_FALSE(materials->GetHasChildren()) << "nothing is offered below 7-1";

    compile().InsertStandardBills(softSoil, 0);
    const TndIDTreeNode* section = total->GetChild(1)->GetChild(3);
    EXPECT_EQ(ledgerText(section, "Code"), QStringLiteral("1-2-4"));
    ASSERT_EQ(section->GetChildCount(), 1);
    EXPECT_EQ(ledgerText(section->GetChild(0), "Name"), QStringLiteral("软土地基处理"));

    ui.clear();
    compile().InsertStandardBills(materials, 0);
    EXPECT_EQ(
        ui.texts(Kind::Info), QStringList { QStringLiteral("“7-1 材料价差调整”已在“7 价格调整”之下，未重复添加。") });
    EXPECT_EQ(tree().FindNode(54)->GetChildCount(), 0);
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
}

// With every item in and bills priced below some of them, each parent is the
// sum of its rows, 台账计算 changes no figure, and a save and reopen brings
// back every row where it was with its amounts.
TEST_F(ShippedXmLibrary, TheLedgerKeepsItsSumsThroughACalculationAndAReopen)
{
    insertEveryItem();
    const auto item = [this](const char* code) {
        for (int i = 0; i < tree().GetCount(); ++i) {
            if (ledgerText(tree().GetItem(i), "Code") == QLatin1String(code))
                return static_cast<const TndIDTreeNode*>(tree().GetItem(i));
        }
        ADD_FAILURE() << "no row " << code;
        return static_cast<const TndIDTreeNode*>(nullptr);
    };
    const struct {
        const char* item;
        const char* bCode;
        const char* price;
        const char* quantity;
    } bills[] = {
        { "1-2-4-1", "205-1-a", "12.5", "100" }, // 1250
        { "1-2-4-1", "205-1-d", "8", "30.5" }, // 244
        { "1-2-2-1", "203-1-a", "4.2", "1000" }, // 4200
        { "1-4-9-3", "411-5-a", "1500", "2" }, // 3000
        { "1-2-8", "210-1", "10", "10" }, // 100, below a section without finer items
        { "4-1", "101", "150", "3" }, // 450, 计日工
    };
    for (const auto& bill : bills) {
        const TndIDTreeNode* at = item(bill.item);
        ASSERT_NE(at, nullptr);
        addBill(
            at, QString::fromLatin1(bill.bCode), QString::fromLatin1(bill.price), QString::fromLatin1(bill.quantity));
    }
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty()) << ui.texts(Kind::Error).join(u'\n').toStdString();
    const struct {
        const char* code;
        double amount;
    } sums[]
        = { { "1-2-4-1", 1494 }, { "1-2-4", 1494 }, { "1-2", 5794 }, { "1-4", 3000 }, { "1", 8794 }, { "4", 450 } };
    for (const auto& sum : sums) {
        SCOPED_TRACE(sum.code);
        ASSERT_NE(item(sum.code), nullptr);
        EXPECT_EQ(amountOf(item(sum.code)), sum.amount);
    }

    const QStringList before = ledgerState();
    compile().CalculateAll();
    EXPECT_EQ(ledgerState(), before) << "台账计算 changes nothing";
    tender->SaveProject();
    tender.reset();

    tender = std::make_unique<TProjectData>();
    tender->Open(record);
    EXPECT_FALSE(tender->IsNewFile());
    EXPECT_EQ(ledgerState(), before);
    EXPECT_EQ(amountOf(item("1")), 8794);
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
}
