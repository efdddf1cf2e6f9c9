/*
 * Drives the Excel imports that write into an open tender: flat ledgers and bill lists placed
 * below a chosen node, unit prices matched by code, and contract bills. Most tests write a small
 * workbook, run an importer on it and compare text snapshots of the ledger tree or the contract
 * list with the expected rows. Refusals are checked from two sides, the message and the unchanged
 * data; some arrive as an error shown through the scripted user interface, others as an exception.
 * That interface also records the progress events, whose order and values the gauge tests examine.
 * The list that thins out contract bills is tested on its own, without a tender.
 */
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "exchange/excel/TBillsPriceExcelImport.h"
#include "exchange/excel/TDEI_GclBills.h"
#include "exchange/excel/TDealBillsExcelImport.h"
#include "exchange/excel/TPlaneFxBillsExcelImport.h"
#include "exchange/excel/Tdei_CustomBills.h"
#include "measure/contract/TContractModules.h"
#include "measure/contract/TDealBillsData.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "platform/QmError.h"
#include "project/properties/TProjProperties.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TProjectData.h"
#include "tests/exchange/excel/ExcelTender.h"
#include "tests/exchange/excel/XlsxFixture.h"
#include "tests/support/ListedTender.h"
#include "tests/support/QtPrinters.h"

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

using Kind = IUserInteraction::Kind;

namespace
{

// Makes a text cell from a UTF-8 literal. A default QVariant() is used beside it for an empty
// cell, which is how the sheets leave out a level, a code or a figure.
QVariant t(const char* text)
{
    return QString::fromUtf8(text);
}

// Adds lookups by project code and text snapshots to the tender fixture. The snapshots are plain
// string lists, so one comparison covers content, order and nesting together.
class NodeImports : public ExcelTender
{
protected:
    // The ledger item with that work-breakdown code.
    int itemID(const char* code) const
    {
        // Scans in record order and returns the first match. The codes asked for belong to the
        // template's ledger, which a new tender starts with.
        TndDataSet& set = bills().nddBills();
        for (int i = 0; i < set.RecordCount(); ++i) {
            auto* r = static_cast<TBillsRecord*>(set.Records(i));
            if (r->Code()->AsString() == QString::fromLatin1(code))
                return r->ID()->AsInteger();
        }
        // The failure is recorded but the test runs on with -1, an ID meant to match no item.
        ADD_FAILURE() << "no item " << code;
        return -1;
    }

    // The subtree below a node of the compile tree, one line per node:
    // indentation by depth, then B_Code, Name and OrgQuantity.
    QStringList subtree(int id) const
    {
        // The node itself is not listed: its children stand at depth 0 without indentation, their
        // children at two spaces, and so on. Price and amount are not part of a line, so tests
        // that care about them read the bills directly.
        QStringList lines;
        const TndIDTree& tree = TLedgerModules::Of(*tender)->CompileData().Tree();
        // A lambda cannot name itself, so it receives itself as the first argument; the explicit
        // void return type lets it be called inside its own body.
        const auto walk = [&](auto& self, const TndIDTreeNode* node, int depth) -> void {
            for (const TndIDTreeNode* child : node->Children()) {
                const TndDataRecord* r = child->GetRecord();
                lines << QString(depth * 2, u' ')
                        + QStringList({ r->ValueByName(QStringLiteral("B_Code"))->AsString(),
                                          r->ValueByName(QStringLiteral("Name"))->AsString(),
                                          r->ValueByName(QStringLiteral("OrgQuantity"))->AsString() })
                              .join(u'|');
                self(self, child, depth + 1);
            }
        };
        walk(walk, tree.FindNode(id), 0);
        return lines;
    }

    // The bills whose parent is the node, in record order.
    std::vector<TBillsRecord*> billsBelow(int id) const
    {
        // Looks at direct children only and reads ParentID from the records, so it does not depend
        // on the compile tree.
        std::vector<TBillsRecord*> rows;
        TndDataSet& set = bills().nddBills();
        for (int i = 0; i < set.RecordCount(); ++i) {
            auto* r = static_cast<TBillsRecord*>(set.Records(i));
            if (r->ParentID()->AsInteger() == id)
                rows.push_back(r);
        }
        return rows;
    }

    QStringList dealBills() const
    {
        // One line per contract bill, "ID|B_Code|TotalPrice", in record order. The IDs show the
        // numbering from 0 as well as which bills were kept.
        QStringList rows;
        TndDataSet& set = TDealBillsModule::Of(*tender)->Data().nddDealBills();
        for (int i = 0; i < set.RecordCount(); ++i) {
            const TndDataRecord* r = set.Records(i);
            rows << QStringList({ r->ValueByName(QStringLiteral("ID"))->AsString(),
                                    r->ValueByName(QStringLiteral("B_Code"))->AsString(),
                                    r->ValueByName(QStringLiteral("TotalPrice"))->AsString() })
                        .join(u'|');
        }
        return rows;
    }
};

// Shows how rows become nodes. The two 203-1-a rows of K0段 share code and price, so they become
// one bill of 10 + 2.5 = 12.5. The two 204-1 rows differ in price, 6.0 against 6.5, and stay
// apart. Row 6 names 路基工程 again and joins the existing node; having no second level, its bill
// hangs directly below it.
TEST_F(NodeImports, AFlatSheetBuildsLevelsFromMergedCellsUnderTheSelectedNode)
{
    const QString path = file(QStringLiteral("flat.xlsx"));
    // Row 1 the header; "第1层" merged over rows 2 to 5, "第2层" over 2-3 and
    // 4-5; the same level-1 name again in row 6; row 7 without a level-1 name.
    writeXlsx(path,
        {
            { t("第1层"), t("第2层"), t("清单号"), t("清单名称"), t("单位"), t("数量"), t("单价"), t("第4层") },
            { QVariant(), QVariant(), t("203-1-a"), t("挖土方"), t("m3"), 10.0, 8.0 },
            { QVariant(), QVariant(), t("203-1-a"), t("挖土方"), t("m3"), 2.5, 8.0 },
            { QVariant(), QVariant(), t("204-1"), t("填方"), t("m3"), 7.0, 6.0 },
            { QVariant(), QVariant(), t("204-1"), t("填方"), t("m3"), 1.0, 6.5 },
            { t("路基工程"), QVariant(), t("205-1"), t("碎石"), t("m3"), 3.0, 50.0 },
            { QVariant(), t("无名"), t("999-1"), t("跳过的行"), t("m3"), 3.0, 50.0 },
        },
        { { 1, 0, 4, 0, QStringLiteral("路基工程") }, { 1, 1, 2, 1, QStringLiteral("K0段") },
            { 3, 1, 4, 1, QStringLiteral("K1段") } });
    // The merged ranges above count from 0 as first row, first column, last row, last column: { 1,
    // 0, 4, 0 } covers sheet rows 2 to 5 of the first column.
    const int parent = itemID("1-2-2");
    TPlaneFxBillsExcelImport importer(*tender);
    importer.ParentID = parent;
    importer.ImportFile(path);
    EXPECT_EQ(subtree(parent),
        QStringList({ "|路基工程|", "  |K0段|", "    203-1-a|挖土方|12.5", "  |K1段|", "    204-1|填方|7",
            "    204-1|填方|1", "  205-1|碎石|3" }))
        << subtree(parent).join(u'\n').toStdString();
    // The last row has a level-2 name but no level-1 name, so it has no place in the tree and its
    // bill must not turn up elsewhere in the ledger either.
    EXPECT_EQ(billByCode(QStringLiteral("999-1")), nullptr);
}

// The .xls counterpart of the test above, read from a stored file. A merged range keeps its text
// in the first cell only, so the four later bills reach 路基工程 just because the import carries the
// range's value down to them.
TEST_F(NodeImports, AFlatXlsSheetWithMergedLevelCellsImportsWhole)
{
    // Made by python3-xlwt (see fixtures/make_flat_ledger_xls.py): 路基工程
    // merged over five bills, K0段 over the first two, K1段 over the rest.
    const int parent = itemID("1-2-2");
    TPlaneFxBillsExcelImport importer(*tender);
    importer.ParentID = parent;
    importer.ImportFile(QStringLiteral(QM_EXCEL_FIXTURES "/flat_ledger_merged.xls"));
    EXPECT_EQ(subtree(parent),
        QStringList({ "|路基工程|", "  |K0段|", "    203-1-a|挖土方|10", "    203-1-b|挖石方|5", "  |K1段|",
            "    204-1|填方|7", "    205-1|碎石|3", "    206-1|砂砾|4" }))
        << subtree(parent).join(u'\n').toStdString();
}

TEST_F(NodeImports, AFlatSheetWithoutLevelsIsRefusedAndKeepsTheLedger)
{
    // Taken before the import, so that the comparison at the end also notices added nodes that no
    // bill followed.
    const QStringList before = ledgerRows();
    const QString path = file(QStringLiteral("nolevel.xlsx"));
    // The header has code and name but no "第…层" column, so there is nothing to build levels from.
    writeXlsx(path, { { t("清单号"), t("清单名称") }, { t("203-1-a"), t("挖土方") } });
    TPlaneFxBillsExcelImport importer(*tender);
    importer.ParentID = itemID("1-2-2");
    importer.ImportFile(path);
    // This refusal is shown to the user and not thrown; the comparison with the whole list also
    // proves that it is shown just once.
    EXPECT_EQ(ui.texts(Kind::Error), QStringList({ "导入的Excel格式有误！" }));
    EXPECT_EQ(ledgerRows(), before);
}

// A row without a code but with a name opens a heading, and the coded rows below it nest by their
// code prefixes: 203, then 203-1, then 203-1-a. 204-1 has no 204 in the sheet, so it goes directly
// below the heading. The empty row between them adds nothing and does not end the list.
TEST_F(NodeImports, ABillsListNestsByCodeUnderTheSelectedNodeAfterItsChildren)
{
    const int parent = itemID("1-2");
    const QStringList before = subtree(parent);
    const QString path = file(QStringLiteral("gcl.xlsx"));
    writeXlsx(path,
        {
            { t("编号"), t("名称"), t("单位"), t("数量"), t("单价") },
            { QVariant(), t("第100章至700章清单") },
            { t("203"), t("挖方") },
            { t("203-1"), t("路基挖方") },
            { t("203-1-a"), t("挖土方"), t("m3"), 120.5, 8.0 },
            { QVariant(), QVariant() },
            { t("204-1"), t("填方"), t("m3"), 30.0, 6.0 },
        });
    TDEI_GclBills(*tender).ImportFileToParent(path, parent);
    // Starting from the old children and appending proves both that they are untouched and that
    // the new rows come after them.
    QStringList expected = before;
    expected << "|第100章至700章清单|"
             << "  203|挖方|"
             << "    203-1|路基挖方|"
             << "      203-1-a|挖土方|120.5"
             << "  204-1|填方|30";
    EXPECT_EQ(subtree(parent), expected) << subtree(parent).join(u'\n').toStdString();
}

// Both imports below a node ask the ledger's rules of change for that node
// before they write: a leaf item that is measured, or locked with figures
// of its own while the tender is locked, would become a parent whose own
// figures the sums of the new rows replace, so the import names it and
// writes nothing. Once the tender is unlocked the locked item takes the
// rows as before.
TEST_F(NodeImports, AMeasuredOrLockedItemTakesNoImportedRows)
{
    const QString flat = file(QStringLiteral("flat.xlsx"));
    writeXlsx(flat,
        { { t("第1层"), t("清单号"), t("清单名称"), t("数量") }, { t("新分部"), t("203-1-a"), t("挖土方"), 5.0 } });
    const QString gcl = file(QStringLiteral("gcl.xlsx"));
    writeXlsx(gcl, { { t("编号"), t("名称") }, { t("204-1"), t("填方"), t("m3"), 30.0, 6.0 } });
    // Both imports are wrapped in the same signature, so every state below is tried against each
    // of them with the same expectations.
    const struct {
        const char* name;
        std::function<void(int parentID)> run;
    } imports[] = {
        { "导入台账(平面结构)至项目节",
            [&](int parentID) {
                TPlaneFxBillsExcelImport importer(*tender);
                importer.ParentID = parentID;
                importer.ImportFile(flat);
            } },
        { "导入工程量清单至项目节", [&](int parentID) { TDEI_GclBills(*tender).ImportFileToParent(gcl, parentID); } },
    };
    const int parent = itemID("1-2-2");
    // The reference stays usable through the refusals because they leave the records alone; the
    // states below change this one item.
    TBillsRecord& item = bill(parent);
    const QString label = QStringLiteral("“%1 %2”").arg(item.Code()->AsString(), item.Name()->AsString());
    // The states are applied one after the other to the same item and are not undone in between,
    // so each has to set whatever its refusal depends on.
    const struct {
        const char* name;
        std::function<void()> set;
        QString refusal;
    } states[] = {
        { "measured", [&] { item.HisHasMeasure()->SetAsBoolean(true); },
            label
                + QStringLiteral(
                    "已计量，不能在它下面添加子项：它将成为上级项，已计量的数量与金额将被子项合计取代。") },
        { "locked with an amount of its own while the tender is locked",
            [&] {
                // The flag left by the state before must go, or the import would refuse the item
                // as measured and never come to the lock.
                item.HisHasMeasure()->SetAsBoolean(false);
                item.OrgTotalPrice()->SetAsFloat(500);
                item.LockedInfo()->SetAsBoolean(true);
                // With a first period the tender counts as locked, which the item's own lock needs
                // to take effect.
                tender->Properties().SetPhaseCount(1);
            },
            label
                + QStringLiteral("已被锁定，须先解锁：在它下面添加子项会使它成为上级项，它的金额将被子项合计取代。") },
    };
    // In the second import's turn the item is still locked with its amount of 500 when it is
    // marked measured again. The expected text is then still the measured one, so that reason is
    // reported ahead of the lock.
    for (const auto& import : imports) {
        for (const auto& state : states) {
            SCOPED_TRACE(std::string(import.name) + ", " + state.name);
            state.set();
            const QStringList before = ledgerRows();
            try {
                import.run(parent);
                // Reached only if the import returned without throwing, which would mean that the
                // rule was not asked.
                ADD_FAILURE() << "the rows went below it";
            } catch (const EQmError& error) {
                EXPECT_EQ(error.userMessage(), state.refusal);
            }
            // Compared after the exception, since rows written before the check would show here.
            EXPECT_EQ(ledgerRows(), before);
        }
    }
    // The last state left the item locked but not measured, so unlocking the tender is enough to
    // let both imports through.
    tender->Unlocked = true;
    for (const auto& import : imports) {
        SCOPED_TRACE(std::string(import.name) + ", unlocked");
        // The second import finds an item that already has children from the first, so only growth
        // is checked, not an exact number of rows.
        const int rows = ledgerRows().size();
        import.run(parent);
        EXPECT_GT(ledgerRows().size(), rows);
    }
}

// An item priced 10 × 100 before period 1 takes the imported rows and is a
// parent at once: its figures, and those of every row above it, are its
// rows' sums, with no price or quantity of its own left beside them, and the
// user is told once; 台账计算 and a reopen keep it so. 7-1 材料价差调整, whose
// amount the material adjustment computes, takes no imported row and says why.
TEST_F(NodeImports, AnItemWithFiguresOfItsOwnBecomesTheSumOfTheImportedRows)
{
    const QString flat = file(QStringLiteral("flat.xlsx"));
    writeXlsx(flat,
        { { t("第1层"), t("清单号"), t("清单名称"), t("单位"), t("数量"), t("单价") },
            { t("新分部"), t("203-1-a"), t("挖土方"), t("m3"), 5.0, 8.25 } });
    const QString gcl = file(QStringLiteral("gcl.xlsx"));
    writeXlsx(gcl,
        { { t("编号"), t("名称"), t("单位"), t("数量"), t("单价") }, { t("204-1"), t("填方"), t("m3"), 30.5, 6.0 },
            { t("204-2"), t("借土填方"), t("m3"), 1200.0, 65.0 } });
    // Each import gets an item of its own, so the second does not meet a node that the first has
    // already turned into a parent.
    const struct {
        const char* name;
        const char* item;
        std::function<void(int parentID)> run;
    } imports[] = {
        { "导入台账(平面结构)至项目节", "1-2-3",
            [&](int parentID) {
                TPlaneFxBillsExcelImport importer(*tender);
                importer.ParentID = parentID;
                importer.ImportFile(flat);
            } },
        { "导入工程量清单至项目节", "1-2-2",
            [&](int parentID) { TDEI_GclBills(*tender).ImportFileToParent(gcl, parentID); } },
    };
    // Looks the module up at each call and keeps no reference, so it still works after the tender
    // has been closed and opened again further down.
    const auto compile = [this]() -> TBillsCompileData& { return TLedgerModules::Of(*tender)->CompileData(); };
    // Checks one item and then climbs through its ancestors. An ASSERT inside a lambda leaves only
    // the lambda, so a failure here does not stop the calling test.
    const auto expectRowsSums = [&](int id) {
        const TndIDTreeNode* item = compile().Tree().FindNode(id);
        ASSERT_TRUE(item->GetHasChildren());
        // Figures of its own left on a parent would stand beside the sum of its rows, so all three
        // have to be zero.
        for (const char* own : { "Price", "OrgQuantity", "Quantity" })
            EXPECT_EQ(bill(id).ValueByName(QLatin1String(own))->AsFloat(), 0) << own;
        // Ends when Parent() is null. At each level the amount is compared with the direct
        // children alone; as every level is checked, the sums hold all the way up.
        for (const TndIDTreeNode* n = item; n; n = n->Parent()) {
            double sum = 0;
            for (const TndIDTreeNode* child : n->Children())
                sum += bill(child->ID()).TotalPrice()->AsFloat();
            EXPECT_EQ(bill(n->ID()).TotalPrice()->AsFloat(), sum) << bill(n->ID()).Code()->AsString().toStdString();
        }
    };
    for (const auto& import : imports) {
        SCOPED_TRACE(import.name);
        const int item = itemID(import.item);
        bill(item).Price()->SetAsFloat(100);
        bill(item).OrgQuantity()->SetAsFloat(10);
        compile().CalculateAll();
        // Makes sure that the item really has 10 × 100 = 1000 of its own, since otherwise nothing
        // would be replaced and the notice below would not be due.
        ASSERT_EQ(bill(item).TotalPrice()->AsFloat(), 1000);
        // Drops the messages of the previous pass, so that the count below belongs to this import.
        ui.clear();
        import.run(item);
        expectRowsSums(item);
        EXPECT_EQ(ui.texts(Kind::Info)
                      .count(QStringLiteral("“%1 %2”已成为上级项，它原有的数量、单价与金额已由其子项合计取代。")
                                 .arg(QString::fromLatin1(import.item), bill(item).Name()->AsString())),
            1)
            << ui.texts(Kind::Info).join(u'\n').toStdString();
        // The import has to leave the same figures as a full calculation, so the check is repeated
        // after one.
        compile().CalculateAll();
        expectRowsSums(item);
    }
    // The two bills give 30.5 × 6 = 183 and 1200 × 65 = 78000, together 78183; nothing of the
    // earlier 1000 remains in it.
    EXPECT_DOUBLE_EQ(bill(itemID("1-2-2")).TotalPrice()->AsFloat(), 78'183);

    // Taken after the successful imports, so the refusals on 7-1 are measured against the ledger
    // as it now stands.
    const QStringList before = ledgerRows();
    for (const auto& import : imports) {
        SCOPED_TRACE(std::string(import.name) + " onto 7-1");
        try {
            import.run(itemID("7-1"));
            ADD_FAILURE() << "the rows went below it";
        } catch (const EQmError& error) {
            EXPECT_EQ(error.userMessage(),
                QStringLiteral("“7-1 材料价差调整”的金额由材料调差计算得到，不能在它下面添加子项。"));
        }
        EXPECT_EQ(ledgerRows(), before);
    }

    tender->SaveProject();
    // The ID is kept as a number because records and tree nodes go away with the tender, while the
    // ID is saved and finds the same item after the reopen.
    const int item = itemID("1-2-2");
    tender.reset();
    tender = OpenListedTender(QStringLiteral("一标段.mtf"), QStringLiteral("一标段"));
    expectRowsSums(item);
}

// Follows codes from the price sheet to the bills. 203-1-A matches 203-1-a regardless of case and
// reaches both bills of that code. Its price 8.126 is rounded to 8.13 first, and the amounts
// follow from that: 10 × 8.13 = 81.3 gives 81, 4 × 8.13 = 32.52 gives 33. "205-1号" is no valid
// code, so 205-1 stays without price and amount.
TEST_F(NodeImports, UnitPricesReachEveryBillOfTheirCode)
{
    const QString levels = file(QStringLiteral("levels.xlsx"));
    writeXlsx(levels,
        { { t("第1层"), t("清单号"), t("清单名称"), t("单位"), t("数量") },
            { t("甲"), t("203-1-a"), t("挖土方"), t("m3"), 10.0 }, { t("乙"), t("203-1-a"), t("挖土方"), t("m3"), 4.0 },
            { t("乙"), t("204-1."), t("填方"), t("m3"), 2.0 }, { t("乙"), t("205-1"), t("碎石"), t("m3"), 2.0 } });
    TPlaneFxBillsExcelImport flat(*tender);
    flat.ParentID = itemID("1-2-2");
    flat.ImportFile(levels);

    const QString path = file(QStringLiteral("prices.xlsx"));
    // The header is spread over two rows: the code column is named in the first, the price column
    // in the second, and the price title only begins with 单价.
    writeXlsx(path,
        { { t("子目号"), t("名称") }, { QVariant(), QVariant(), t("单价(元)") }, { t("203-1-A"), t("挖土方"), 8.126 },
            { t("204-1."), t("填方"), 6.0 }, { t("205-1号"), t("碎石"), 50.0 } });
    TBillsPriceExcelImport importer(*tender);
    importer.ImportFile(path);
    TndDataSet& set = bills().nddBills();
    // Rows without a B_Code, such as project items and the new level nodes, are left out, so the
    // list holds just the imported bills in record order.
    QStringList priced;
    for (int i = 0; i < set.RecordCount(); ++i) {
        auto* r = static_cast<TBillsRecord*>(set.Records(i));
        if (!r->B_Code()->AsString().isEmpty())
            priced << r->B_Code()->AsString() + QLatin1Char('=') + r->Price()->AsString() + QLatin1Char('/')
                    + r->OrgTotalPrice()->AsString();
    }
    EXPECT_EQ(priced, QStringList({ "203-1-a=8.13/81", "203-1-a=8.13/33", "204-1.=6/12", "205-1=/" }));
}

// The price import says what it did: how many bills took a price, or why
// none did; a sheet that matches nothing changes no price.
TEST_F(NodeImports, UnitPricesSayHowManyBillsTookAPriceOrWhyNone)
{
    // The ledger gets three bills with two codes, which lets the result text tell bills from
    // codes: a sheet with both codes prices 3 bills but matches 2 codes.
    const QString levels = file(QStringLiteral("levels.xlsx"));
    writeXlsx(levels,
        { { t("第1层"), t("清单号"), t("清单名称"), t("单位"), t("数量") },
            { t("甲"), t("203-1-a"), t("挖土方"), t("m3"), 10.0 }, { t("乙"), t("203-1-a"), t("挖土方"), t("m3"), 4.0 },
            { t("乙"), t("204-1"), t("填方"), t("m3"), 2.0 } });
    TPlaneFxBillsExcelImport flat(*tender);
    flat.ParentID = itemID("1-2-2");
    flat.ImportFile(levels);

    // In the first sheet 203-1-A and 203-1-a are one code, so the sheet counts two matching codes
    // and one unknown. The others cover three separate reasons for pricing nothing: no code
    // matches, the price column is missing, or no cell holds a valid code.
    const struct {
        const char* what;
        std::vector<std::vector<QVariant>> rows;
        int priced;
        const char* text;
    } cases[] = {
        { "two codes of the ledger, one of them on two bills, and one it lacks",
            { { t("清单编号"), t("单价") }, { t("203-1-A"), 9.0 }, { t("204-1"), 7.0 }, { t("999-9"), 1.0 },
                { t("203-1-a"), 9.0 } },
            3,
            "已导入清单单价：3条台账清单设置了单价（表中2个清单编号与台账相符）。\n"
            "表中另有1个清单编号在台账中没有找到，未导入。" },
        { "codes the ledger lacks", { { t("清单编号"), t("单价") }, { t("888-1"), 1.0 }, { t("888-2"), 2.0 } }, 0,
            "Excel表中的2个清单编号与本标段台账的清单均不相符，未设置任何清单单价。" },
        { "no price column", { { t("清单编号"), t("名称") }, { t("203-1-a"), t("挖土方") } }, 0,
            "Excel表中没有找到清单编号列或单价列，未设置任何清单单价。\n"
            "（表头须有“清单编号”或“子目号”列，以及以“单价”开头的列。）" },
        { "no valid code", { { t("子目号"), t("单价") }, { t("二〇三"), 1.0 } }, 0,
            "Excel表中没有有效的清单编号，未设置任何清单单价。" },
    };
    // The sheets run against the same tender in this order; only the first sets prices, and the
    // later ones must leave 9 and 7 in place.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = file(QStringLiteral("prices.xlsx"));
        writeXlsx(path, c.rows);
        TBillsPriceExcelImport importer(*tender);
        importer.ImportFile(path);
        // The number is asked for separately from the text, so a wrong count and a wrong wording
        // show up as different failures.
        EXPECT_EQ(importer.PricedBills(), c.priced);
        EXPECT_EQ(importer.ResultText(), QString::fromUtf8(c.text));
        // The prices of the first sheet stay through the others.
        EXPECT_EQ(billByCode(QStringLiteral("203-1-a"))->Price()->AsFloat(), 9.0);
        EXPECT_EQ(billByCode(QStringLiteral("204-1"))->Price()->AsFloat(), 7.0);
    }
}

// A bill with rows below it is a parent, whose price and amount are its
// rows' sums: the price import sets none on it, also where a leaf of the
// same code elsewhere takes one, and its end names the codes it left so;
// after the ledger's calculation the parent still has no price and its
// amount is its rows' sum.
TEST_F(NodeImports, UnitPricesLeaveParentsAndNameTheirCodes)
{
    const QVariant none;
    // Builds code 203-1 twice: as a parent of two bills below 1-2-2 and as a leaf with quantity 5
    // below 1-2-3. 204-1 exists as a parent only. The level column decides the nesting here, so a
    // bill can have rows below it.
    writeXlsx(file(QStringLiteral("ledger.xlsx")),
        { { t("层次编号"), t("项目节编号"), t("清单编号"), t("名称"), t("单位"), t("数量") },
            { t("1"), t("1"), none, t("第100章至700章清单合计") }, { t("1.2"), t("1-2"), none, t("第200章 路基") },
            { t("1.2.2"), t("1-2-2"), none, t("挖方路基") }, { t("1.2.2.1"), none, t("203-1"), t("挖方"), t("m3") },
            { t("1.2.2.1.1"), none, t("203-1-a"), t("挖土方"), t("m3"), 10.0 },
            { t("1.2.2.1.2"), none, t("203-1-b"), t("挖石方"), t("m3"), 4.0 },
            { t("1.2.2.2"), none, t("204-1"), t("填方"), t("m3") },
            { t("1.2.2.2.1"), none, t("204-1-a"), t("填土方"), t("m3"), 3.0 },
            { t("1.2.3"), t("1-2-3"), none, t("填方路基") },
            { t("1.2.3.1"), none, t("203-1"), t("挖方"), t("m3"), 5.0 } });
    Tdei_CustomBills(*tender).ImportFileWithOptions(file(QStringLiteral("ledger.xlsx")), true, false);
    // A code alone cannot tell the two 203-1 bills apart, so the search also requires that the
    // bill has rows below it.
    const auto parentOf = [this](const char* code) {
        TndDataSet& set = bills().nddBills();
        for (int i = 0; i < set.RecordCount(); ++i) {
            auto* r = static_cast<TBillsRecord*>(set.Records(i));
            if (r->B_Code()->AsString() == QLatin1String(code) && !billsBelow(r->ID()->AsInteger()).empty())
                return r;
        }
        ADD_FAILURE() << "no parent " << code;
        // The cast gives this return the same type as the one in the loop, which the lambda's
        // deduced return type needs.
        return static_cast<TBillsRecord*>(nullptr);
    };
    TBillsRecord* cut = parentOf("203-1");
    TBillsRecord* fill = parentOf("204-1");
    // Both pointers are used through all the cases, so the test stops here if either parent is
    // missing. They stay valid because the price imports change figures and add no records.
    ASSERT_TRUE(cut && fill);

    // In the first sheet three codes match and three bills take a price: the leaf 203-1, 203-1-a
    // and 204-1-a. The parent 203-1 is named although its leaf was priced. The second sheet prices
    // only that leaf and names the parents in the sheet's order, 204-1 before 203-1. The last
    // matches a code and still prices nothing.
    const struct {
        const char* what;
        std::vector<std::vector<QVariant>> rows;
        int priced;
        const char* text;
    } cases[] = {
        { "a parent's code, which a leaf has too, its rows' codes and one the ledger lacks",
            { { t("清单编号"), t("单价") }, { t("203-1"), 50.0 }, { t("203-1-A"), 8.0 }, { t("204-1-a"), 6.0 },
                { t("999-9"), 1.0 } },
            3,
            "已导入清单单价：3条台账清单设置了单价（表中3个清单编号与台账相符）。\n"
            "台账中清单203-1为上级项（其下有子项，单价与金额由子项合计得出），上级项未设置单价。\n"
            "表中另有1个清单编号在台账中没有找到，未导入。" },
        { "the codes of parents alone", { { t("清单编号"), t("单价") }, { t("204-1"), 7.0 }, { t("203-1"), 50.0 } }, 1,
            "已导入清单单价：1条台账清单设置了单价（表中2个清单编号与台账相符）。\n"
            "台账中清单204-1、203-1为上级项（其下有子项，单价与金额由子项合计得出），上级项未设置单价。" },
        { "the code of a parent without a leaf of its code", { { t("清单编号"), t("单价") }, { t("204-1"), 7.0 } }, 0,
            "表中1个清单编号与台账相符，但未设置任何清单单价。\n"
            "台账中清单204-1为上级项（其下有子项，单价与金额由子项合计得出），上级项未设置单价。" },
    };
    // Prices add up over the cases, as all of them run on one ledger; the figures after the loop
    // come from the three sheets together.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = file(QStringLiteral("prices.xlsx"));
        writeXlsx(path, c.rows);
        TBillsPriceExcelImport importer(*tender);
        importer.ImportFile(path);
        EXPECT_EQ(importer.PricedBills(), c.priced);
        EXPECT_EQ(importer.ResultText(), QString::fromUtf8(c.text));
        // The ledger was calculated: the parents have no price of their
        // own and their amounts are their rows' sums.
        for (TBillsRecord* parent : { cut, fill }) {
            // The test does not calculate by itself, so a stale sum here would mean that the
            // import ended without doing so.
            EXPECT_EQ(parent->Price()->AsFloat(), 0) << parent->B_Code()->AsString().toStdString();
            double sum = 0;
            for (const TBillsRecord* row : billsBelow(parent->ID()->AsInteger()))
                sum += row->TotalPrice()->AsFloat();
            EXPECT_EQ(parent->TotalPrice()->AsFloat(), sum) << parent->B_Code()->AsString().toStdString();
        }
    }
    EXPECT_EQ(billByCode(QStringLiteral("203-1-a"))->Price()->AsFloat(), 8.0);
    // 203-1-a gives 10 × 8 = 80 and 203-1-b has no price, so the parent amounts to 80 and not to
    // 14 × 50 from its own code's price.
    EXPECT_EQ(cut->TotalPrice()->AsFloat(), 80.0);
    // 3 × 6 = 18 from the one row below; the price 7 offered for 204-1 has no effect.
    EXPECT_EQ(fill->TotalPrice()->AsFloat(), 18.0);
    // The leaf takes 5 × 50 = 250. It is reached through its parent item, because a search by code
    // would stop at the first 203-1.
    EXPECT_EQ(bill(billsBelow(itemID("1-2-3")).front()->ID()->AsInteger()).TotalPrice()->AsFloat(), 250.0)
        << "the leaf 203-1 took the price";
}

// The price import shows its own caption; a workbook whose sheets span far
// more cells than they hold (a value at BJ65536 on another sheet, or at
// IV65536 on the active one) imports as .xls as it does as .xlsx.
TEST_F(NodeImports, UnitPricesImportAlikeFromXlsAndXlsxWhateverTheSheetsSpan)
{
    // These are the pairs read from the sheet, in its order, so the test does not depend on
    // whether the ledger has such bills. One list for four files means that format and span may
    // make no difference.
    const std::vector<std::pair<QString, double>> expected { { QStringLiteral("0101"), 9667.63 },
        { QStringLiteral("101-1-a"), 125000.5 }, { QStringLiteral("203-1-a"), 8.25 },
        { QStringLiteral("204-1-b"), 6.4 } };
    for (const char* name : { "far_other_sheet.gnumeric.xls", "far_other_sheet.gnumeric.xlsx",
             "stray_cell.gnumeric.xls", "stray_cell.gnumeric.xlsx" }) {
        SCOPED_TRACE(name);
        // Without this the first progress event would still be that of the file before.
        ui.clear();
        TBillsPriceExcelImport importer(*tender);
        importer.ImportFile(QStringLiteral(QM_XLS_FIXTURES "/") + QLatin1String(name));
        EXPECT_EQ(importer.Prices(), expected);
        EXPECT_TRUE(ui.texts(Kind::Error).isEmpty()) << ui.texts(Kind::Error).join(u'\n').toStdString();
        // An assertion that stops the test, because first() on an empty list is not allowed.
        ASSERT_FALSE(ui.progress().isEmpty());
        EXPECT_EQ(ui.progress().first().text, QStringLiteral("导入Excel清单单价"));
    }
}

// While the bills are written the gauge goes on to the end and the caption
// names the bill written; a long list moves the gauge in steps, not once per
// bill.
TEST_F(NodeImports, WritingABillsListMovesTheGaugeNamingTheBills)
{
    // 300 bills are far more than the steps the gauge may take, so an update for each bill would
    // break the upper bound below.
    std::vector<std::vector<QVariant>> rows { { t("编号"), t("名称"), t("单位"), t("数量"), t("单价") } };
    for (int i = 1; i <= 300; ++i)
        rows.push_back({ QVariant(QStringLiteral("101-%1").arg(i)), t("子目"), t("m3"), 2.0, 3.0 });
    const QString path = file(QStringLiteral("gcl.xlsx"));
    writeXlsx(path, rows);
    ui.clear();
    TDEI_GclBills(*tender).ImportFileToParent(path, itemID("1-2"));

    const QList<ScriptedInteraction::Progress>& progress = ui.progress();
    // Finds the moment when writing begins: that event has the bare caption, while the later ones
    // add the code of a bill after it.
    const auto writing = std::find_if(progress.begin(), progress.end(),
        [](const ScriptedInteraction::Progress& p) { return p.text == QStringLiteral("写入读取的Excel数据"); });
    ASSERT_NE(writing, progress.end());
    // Starts with the value at which writing begins, so the first step is compared with it too.
    QList<int> gauge { writing->value };
    // Stops at the first event that is not an update, such as the closing of the window. Updates
    // without text are skipped because they name no bill.
    for (auto p = writing + 1; p != progress.end() && p->what == QStringLiteral("update"); ++p) {
        if (p->text.isEmpty())
            continue;
        EXPECT_TRUE(p->text.startsWith(QStringLiteral("写入读取的Excel数据 101-"))) << p->text.toStdString();
        // Strictly greater: a caption may change only together with a step of the gauge.
        EXPECT_GT(p->value, gauge.last());
        gauge << p->value;
    }
    EXPECT_EQ(gauge.last(), 100);
    EXPECT_GE(gauge.size(), 20);
    // The opening value and at most 40 steps, against 300 bills written.
    EXPECT_LE(gauge.size(), 41);
}

// 101-1 goes because 101-1-a continues it, and the row 说明 goes because it is no bill code. 102补
// stays, so a contract code may carry such a suffix. The IDs 0 and 1 number the kept bills, not
// the sheet's rows. The spaces in the header 清 单 编 号 do not keep the column from being found.
TEST_F(NodeImports, ContractBillsKeepTheMostDetailedCodesInSheetOrder)
{
    const QString path = file(QStringLiteral("deal.xlsx"));
    writeXlsx(path,
        { { t("清 单 编 号"), t("名称"), t("单位"), t("单价"), t("数量"), t("合价") },
            { t("101-1"), t("保险费"), t("总额"), 100.0, 1.0, 100.0 },
            { t("101-1-a"), t("建筑工程一切险"), t("总额"), 80.0, 1.0, 80.0 }, { t("说明"), t("不是清单") },
            { t("102补"), t("补充清单"), t("项"), 5.0, 2.0, 10.0 } });
    TDealBillsExcelImport(*tender).ImportFile(path);
    EXPECT_EQ(dealBills(), QStringList({ "0|101-1-a|80", "1|102补|10" }));

    const QString bad = file(QStringLiteral("nototal.xlsx"));
    // Without a 合价 column the sheet is refused with a message, and the list of the import before
    // has to survive.
    writeXlsx(bad, { { t("清单编号"), t("名称"), t("单位"), t("单价"), t("数量") }, { t("201-1"), t("x") } });
    TDealBillsExcelImport(*tender).ImportFile(bad);
    EXPECT_EQ(ui.texts(Kind::Error), QStringList({ "导入的Excel格式有误！" }));
    EXPECT_EQ(dealBills(), QStringList({ "0|101-1-a|80", "1|102补|10" }));
}

// Which bills of a list are kept: a code continued by a later one ("101-1"
// by "101-1-a") goes, of several it continues the one read first, a repeated
// code stays as often as it comes, and case counts.
TEST(DealBillList, KeepsTheMostDetailedBillsInTheOrderRead)
{
    // A code continues another when it begins with that code and a hyphen. So 101-10 does not
    // continue 101-1. For 101-1, 101, 101-1-a the last continues both, and 101-1 goes as the one
    // read first. Each added code removes at most one: after 101-1 twice, 101-1-a leaves one of
    // them. A shorter code read later removes nothing and is itself kept.
    const struct {
        QStringList added;
        QStringList kept;
    } cases[] = {
        { { "101-1", "101-1-a", "101-1-b" }, { "101-1-a", "101-1-b" } },
        { { "101", "101-1", "101-1-a", "102" }, { "101-1-a", "102" } },
        { { "101-1", "101-10", "101-1-a" }, { "101-10", "101-1-a" } },
        { { "101-1", "101-1", "101-1-a" }, { "101-1", "101-1-a" } },
        { { "101-1", "101", "101-1-a" }, { "101", "101-1-a" } },
        { { "101", "101-1", "101-2" }, { "101-1", "101-2" } },
        { { "A-1", "a-1-b" }, { "A-1", "a-1-b" } },
        { { "101-", "101--a", "-1", "-1-2" }, { "101--a", "-1-2" } },
        { { "101-1-a", "101-1" }, { "101-1-a", "101-1" } },
        { {}, {} },
    };
    for (const auto& c : cases) {
        TDealBillList list;
        for (const QString& code : c.added) {
            // The list takes ownership of each bill, so a new one is made for every code.
            auto bill = std::make_unique<TDealBill>();
            bill->B_Code = code;
            list.Add(std::move(bill));
        }
        QStringList kept;
        for (int i = 0; i < list.Count(); ++i)
            kept << list.Items(i).B_Code;
        // Compares the order too, since removing a bill must not move the others.
        EXPECT_EQ(kept, c.kept) << c.added.join(u' ').toStdString();
    }
}

// Many random codes of few parts give the bills the scan of every earlier
// bill keeps, in its order: the list checked against that scan.
TEST(DealBillList, KeepsWhatAScanOfEveryEarlierBillKeeps)
{
    // The fixed seed gives the same codes on each run with the same standard library, so a failure
    // can be repeated.
    std::mt19937 random(7);
    const auto part = [&random] { return QString::number(std::uniform_int_distribution<int>(1, 3)(random)); };
    TDealBillList list;
    std::vector<QString> scanned;
    // One to four parts of the values 1 to 3 allow only 3 + 9 + 27 + 81 = 120 different codes, so
    // 1000 draws bring many repeats and continuations.
    for (int i = 0; i < 1000; ++i) {
        QString code = part();
        for (int depth = std::uniform_int_distribution<int>(0, 3)(random); depth > 0; --depth)
            code += u'-' + part();
        // The plain rule as reference: the first kept code that the new one continues. The hyphen
        // belongs to the prefix, or 1-1 would count as continued by a code such as 1-12.
        const auto earlier = std::find_if(
            scanned.begin(), scanned.end(), [&](const QString& kept) { return code.startsWith(kept + u'-'); });
        if (earlier != scanned.end())
            scanned.erase(earlier);
        // Added at the end whether or not an earlier code went, which keeps the reading order.
        scanned.push_back(code);
        auto bill = std::make_unique<TDealBill>();
        bill->B_Code = code;
        bill->Quantity = i;
        list.Add(std::move(bill));
    }
    // Checked before the loop, which uses the list's positions to index the scanned codes.
    ASSERT_EQ(list.Count(), int(scanned.size()));
    for (int i = 0; i < list.Count(); ++i)
        ASSERT_EQ(list.Items(i).B_Code, scanned[size_t(i)]) << i;
}

// An import shows the progress window from the start to the end: loading,
// the rows read in steps, the writing; it closes also when the sheet is
// refused.
TEST_F(NodeImports, AContractBillImportReportsItsProgress)
{
    std::vector<std::vector<QVariant>> rows { { t("清单编号"), t("名称"), t("单位"), t("单价"), t("数量"),
        t("合价") } };
    // Codes from 101-1 to 101-400 have no continuation among them (101-10 does not continue
    // 101-1), so all 400 rows must arrive.
    for (int i = 1; i <= 400; ++i)
        rows.push_back({ QVariant(QStringLiteral("101-%1").arg(i)), t("子目"), t("m3"), 2.0, 3.0, 6.0 });
    const QString path = file(QStringLiteral("deal.xlsx"));
    writeXlsx(path, rows);
    ui.clear();
    TDealBillsExcelImport(*tender).ImportFile(path);
    ASSERT_EQ(dealBills().size(), 400);

    const QList<ScriptedInteraction::Progress>& progress = ui.progress();
    // One event to open and one to close are the least possible, and the code below cuts off both
    // ends.
    ASSERT_GE(progress.size(), 2);
    EXPECT_EQ(progress.first().what, QStringLiteral("show"));
    EXPECT_EQ(progress.first().text, QStringLiteral("导入Excel数据"));
    EXPECT_EQ(progress.last().what, QStringLiteral("close"));
    QList<int> gauge;
    QStringList texts;
    // Leaves out the first and last events, which are checked above, so that the rest has to
    // consist of updates only.
    for (const ScriptedInteraction::Progress& p : progress.mid(1, progress.size() - 2)) {
        EXPECT_EQ(p.what, QStringLiteral("update"));
        gauge << p.value;
        if (!p.text.isEmpty())
            texts << p.text;
    }
    EXPECT_TRUE(std::is_sorted(gauge.begin(), gauge.end())) << gauge.size();
    // The opening event carries the gauge's full range, and the last update has to reach it.
    EXPECT_EQ(gauge.last(), progress.first().value);
    EXPECT_EQ(texts, QStringList({ "读取Excel文件", "读取Excel数据", "写入读取的Excel数据" }));
    // The rows move the gauge in many small steps, not once per row.
    const int rowsFrom = std::find_if(progress.begin(), progress.end(), [](const auto& p) {
        return p.text == QStringLiteral("读取Excel数据");
    })->value;
    // Counts only the values strictly between the start of row reading and the end, so neither the
    // caption changes at the start nor the final value pass for row steps.
    const auto rowSteps
        = std::count_if(gauge.begin(), gauge.end(), [&](int v) { return v > rowsFrom && v < gauge.last(); });
    EXPECT_GE(rowSteps, 20);
    EXPECT_LT(rowSteps, 100);

    // The same window has to be closed when the import fails, so the events of the successful run
    // are removed first.
    ui.clear();
    // The price cell holds words instead of a number, and it comes after 400 good rows, so the
    // refusal happens late in the reading.
    rows.push_back({ t("101-999"), t("子目"), t("m3"), t("两元"), 3.0, 6.0 });
    writeXlsx(path, rows);
    EXPECT_THROW(TDealBillsExcelImport(*tender).ImportFile(path), EExcelFile);
    ASSERT_FALSE(ui.progress().isEmpty());
    EXPECT_EQ(ui.progress().first().what, QStringLiteral("show"));
    EXPECT_EQ(ui.progress().last().what, QStringLiteral("close"));
    // Still the 400 bills of the first import: none were lost, and none of the refused sheet were
    // added.
    EXPECT_EQ(dealBills().size(), 400);
}

// A contract bill list whose amounts are =ROUND(数量*单价,0), saved by
// LibreOffice and gnumeric: each amount is the result the file keeps.
TEST_F(NodeImports, ContractBillsTakeTheAmountsTheirFormulasGive)
{
    // The files are imported one after another into one tender and the expected list stays at four
    // bills with IDs from 0, so each import replaces the list and does not append to it.
    for (const char* name : { "contract_bills.lo.xls", "contract_bills.gnumeric.xls", "contract_bills.lo.xlsx" }) {
        SCOPED_TRACE(name);
        TDealBillsExcelImport(*tender).ImportFile(QStringLiteral(QM_XLS_FIXTURES "/") + QLatin1String(name));
        EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
        EXPECT_EQ(
            dealBills(), QStringList({ "0|0101|19550558", "1|101-1-a|125001", "2|203-1-a|125652", "3|204-1-b|62720" }));
    }
}

// An amount whose formula gives an error refuses the sheet as letters do,
// naming the cells; nothing is taken.
TEST_F(NodeImports, ContractBillsWithAnErrorForAnAmountAreRefusedNamingTheCell)
{
    // Taken once for both files, because neither of them may change the list.
    const QStringList before = dealBills();
    for (const char* name : { "contract_bills_errors.lo.xls", "contract_bills_errors.lo.xlsx" }) {
        SCOPED_TRACE(name);
        try {
            TDealBillsExcelImport(*tender).ImportFile(QStringLiteral(QM_XLS_FIXTURES "/") + QLatin1String(name));
            ADD_FAILURE() << "the sheet was taken";
        } catch (const EExcelFile& error) {
            // Both bad cells must be in the one message, so the import gathers them and does not
            // stop at the first.
            EXPECT_TRUE(error.userMessage().contains(QStringLiteral("第4行F列“#DIV/0!”")))
                << error.userMessage().toStdString();
            EXPECT_TRUE(error.userMessage().contains(QStringLiteral("第5行F列“#REF!”")))
                << error.userMessage().toStdString();
        }
        EXPECT_EQ(dealBills(), before);
    }
}

// A row whose figures the tender's digits cannot hold refuses the whole
// sheet of each import, naming the row; nothing is taken.
TEST_F(NodeImports, FiguresBeyondTheTendersDigitsRefuseTheSheet)
{
    // Keeps the sheet, the import to run and the expected part of the message together, so that
    // one loop can serve three different importers.
    struct Case {
        const char* what;
        std::vector<std::vector<QVariant>> rows;
        std::function<void(const QString&)> import;
        const char* message;
    };
    // Looks the parent up at each run; the refusals between the runs leave the item in place.
    const auto flat = [this](const QString& path) {
        TPlaneFxBillsExcelImport importer(*tender);
        importer.ParentID = itemID("1-2-2");
        importer.ImportFile(path);
    };
    const auto deal = [this](const QString& path) { TDealBillsExcelImport(*tender).ImportFile(path); };
    const auto prices = [this](const QString& path) { TBillsPriceExcelImport(*tender).ImportFile(path); };
    const std::vector<QVariant> flatHeader { t("第1层"), t("清单号"), t("清单名称"), t("单位"), t("单价"), t("数量") };
    const std::vector<QVariant> dealHeader { t("清单编号"), t("名称"), t("单位"), t("单价"), t("数量"), t("合价") };
    // In each sheet a row that fits comes before the one that does not, so an import that wrote as
    // it read would leave the first behind. Figures may also fit singly and fail as a product:
    // 1e10 × 1e6 = 1e16 is beyond the range for an amount.
    const Case cases[] = {
        { "a flat sheet's price",
            { flatHeader, { t("甲"), t("203-1"), t("挖土方"), t("m3"), 1.0, 1.0 },
                { t("甲"), t("203-2"), t("填方"), t("m3"), 1e200, 1.0 } },
            flat, "单价超出允许范围" },
        { "a flat sheet's amount",
            { flatHeader, { t("甲"), t("203-1"), t("挖土方"), t("m3"), 1.0, 1.0 },
                { t("甲"), t("203-2"), t("填方"), t("m3"), 1e10, 1e6 } },
            flat, "金额超出允许范围" },
        { "a contract bill's total",
            { dealHeader, { t("101-1"), t("保险费"), t("总额"), 1.0, 1.0, 1.0 },
                { t("101-2"), t("x"), t("项"), 1.0, 1.0, 1e200 } },
            deal, "金额超出允许范围" },
        { "a contract bill's quantity",
            { dealHeader, { t("101-1"), t("保险费"), t("总额"), 1.0, 1.0, 1.0 },
                { t("101-2"), t("x"), t("项"), 1.0, 1e200, 1.0 } },
            deal, "数量超出允许范围" },
        { "a unit price",
            { { t("子目号"), t("名称"), t("单价") }, { t("203-1-a"), t("挖土方"), 8.0 },
                { t("204-1"), t("填方"), -1e200 } },
            prices, "单价超出允许范围" },
        { "a unit price whose amount does not fit",
            { { t("子目号"), t("名称"), t("单价") }, { t("203-1-a"), t("挖土方"), 8.0 },
                { t("209-1"), t("巨量"), 1e10 } },
            prices, "清单“209-1”：金额超出允许范围" },
    };
    // A bill of a large quantity, whose price alone fits.
    const QString large = file(QStringLiteral("large.xlsx"));
    // Its amount is 1 × 1e6 and fits. The last case offers the price 1e10 for this code, which
    // would make 1e16, so the refusal comes from the quantity already in the ledger.
    writeXlsx(large, { flatHeader, { t("甲"), t("209-1"), t("巨量"), t("m3"), 1.0, 1e6 } });
    flat(large);
    // A failed preparation would make the last case pass or fail for another reason, so the test
    // stops here.
    ASSERT_TRUE(ui.texts(Kind::Error).isEmpty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both snapshots are taken for each import, although it writes to only one of them, so an
        // effect on the other would show as well.
        const QStringList ledger = subtree(1);
        const QStringList contract = dealBills();
        const QString path = file(QStringLiteral("huge.xlsx"));
        writeXlsx(path, c.rows);
        try {
            c.import(path);
            ADD_FAILURE() << "the sheet was taken";
        } catch (const EExcelFile& error) {
            const QString message = QString::fromUtf8(c.message);
            // A message that begins with 清 names the ledger's bill and is looked for as it stands.
            // The others have to name sheet row 3, the second row below the header, where each
            // case puts its bad figure.
            const QString where = message.startsWith(u'清') ? message : QStringLiteral("第3行：") + message;
            EXPECT_TRUE(error.userMessage().contains(where)) << error.userMessage().toStdString();
        }
        EXPECT_EQ(subtree(1), ledger);
        EXPECT_EQ(dealBills(), contract);
    }
}

// Bills of a flat sheet whose own figures fit but whose group's sum, or the
// sum of the ledger's items they go below, the tender's digits cannot hold
// refuse the sheet naming the item and the sum; the ledger stays as it was.
TEST_F(NodeImports, AFlatSheetWhoseSumsGoBeyondTheDigitsIsRefusedNamingTheItem)
{
    // The header puts price before quantity, so 1e8 in the rows below is the price and 6e6 the
    // quantity.
    const std::vector<QVariant> header { t("第1层"), t("清单号"), t("清单名称"), t("单位"), t("单价"), t("数量") };
    struct Case {
        const char* what;
        std::vector<std::vector<QVariant>> rows;
        const char* message;
    };
    // One bill amounts to 1e8 × 6e6 = 6e14, which fits; two make 1.2e15, which does not. In one
    // group the sum fails at 甲. In two groups each group fits, and the sum fails only at the
    // selected item 1-2-2, so the check has to go on above the new rows.
    const Case cases[] = {
        { "two bills in one group",
            { header, { t("甲"), t("203-1"), t("挖土方"), t("m3"), 1e8, 6e6 },
                { t("甲"), t("203-2"), t("填土方"), t("m3"), 1e8, 6e6 } },
            "“甲”的金额合计将为1200000000000000。金额超出允许范围" },
        { "two groups below the selected item",
            { header, { t("甲"), t("203-1"), t("挖土方"), t("m3"), 1e8, 6e6 },
                { t("乙"), t("203-2"), t("填土方"), t("m3"), 1e8, 6e6 } },
            "项目节“1-2-2" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList ledger = subtree(1);
        const QString path = file(QStringLiteral("sums.xlsx"));
        writeXlsx(path, c.rows);
        TPlaneFxBillsExcelImport importer(*tender);
        importer.ParentID = itemID("1-2-2");
        try {
            importer.ImportFile(path);
            ADD_FAILURE() << "the sheet was taken";
        } catch (const EExcelFile& error) {
            const QString message = error.userMessage();
            // The message has three duties: to name the item, to give the reason and to say that
            // the data was left unchanged.
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.message))) << message.toStdString();
            EXPECT_TRUE(message.contains(QStringLiteral("金额超出允许范围"))) << message.toStdString();
            EXPECT_TRUE(message.contains(QStringLiteral("原数据未作改变"))) << message.toStdString();
        }
        // The groups are new nodes, so one written before the sum was checked would appear in this
        // comparison.
        EXPECT_EQ(subtree(1), ledger);
    }
}

// Latin letters, digits and hyphens pass in either case, and so does a dot at the end, as in
// 203-1. and 101-1a. An empty text, a space inside the code or a Chinese character before or after
// it makes the code invalid.
TEST_F(NodeImports, BillCodesAreCheckedAsTheSheetsHoldThem)
{
    const struct {
        const char* code;
        bool valid;
    } cases[] = { { "101-1", true }, { "203-1.", true }, { "Ab-9", true }, { "", false }, { "10 1", false },
        { "101补", false }, { "补101", false }, { "101-1a.", true } };
    for (const auto& c : cases)
        EXPECT_EQ(TDetailExcelImport::IsValidBillItemCode(QString::fromUtf8(c.code)), c.valid) << c.code;
}

// A large workbook moves the gauge while the file is read, in a few growing
// steps before its rows are taken in, not only once it is read.
TEST_F(NodeImports, TheGaugeMovesWhileALargeWorkbookIsRead)
{
    // With 2500 rows and a different name in each, the file is large enough for the reading itself
    // to report steps; the smaller sheets above are checked only for their row steps.
    std::vector<std::vector<QVariant>> rows { { t("清单编号"), t("名称"), t("单位"), t("单价"), t("数量"),
        t("合价") } };
    for (int i = 1; i <= 2500; ++i)
        rows.push_back({ QVariant(QStringLiteral("101-%1").arg(i)), QVariant(QStringLiteral("子目%1").arg(i)), t("m3"),
            2.0, 3.0, 6.0 });
    const QString path = file(QStringLiteral("large.xlsx"));
    writeXlsx(path, rows);
    ui.clear();
    TDealBillsExcelImport(*tender).ImportFile(path);
    ASSERT_EQ(dealBills().size(), 2500);

    const QList<ScriptedInteraction::Progress>& progress = ui.progress();
    // Gives the position of the first event with that text, or the number of events when there is
    // none.
    const auto textAt = [&](const char* text) {
        return std::find_if(progress.begin(), progress.end(), [&](const ScriptedInteraction::Progress& p) {
            return p.text == QString::fromUtf8(text);
        }) - progress.begin();
    };
    const qsizetype reading = textAt("读取Excel文件");
    const qsizetype read = textAt("读取Excel数据");
    // Rules out a missing caption. Together with the next line this also covers the reading
    // caption, whose position must lie before this one.
    ASSERT_LT(read, progress.size());
    ASSERT_LT(reading, read);
    QList<int> gauge;
    // Takes the events from the reading caption up to, but without, the one that announces the
    // rows.
    for (qsizetype i = reading; i < read; ++i) {
        EXPECT_EQ(progress[i].what, QStringLiteral("update"));
        gauge << progress[i].value;
    }
    // The first value is the starting point, so one is subtracted to count steps.
    EXPECT_GE(gauge.size() - 1, 3) << "steps while the file is read";
    EXPECT_EQ(gauge.first(), 0);
    // With greater_equal, adjacent_find looks for a neighbour that is not larger than the one
    // before; finding none means that the values rise strictly. A repeated value would fail here,
    // unlike in the sorted check for the smaller import.
    EXPECT_TRUE(std::adjacent_find(gauge.begin(), gauge.end(), std::greater_equal<int>()) == gauge.end())
        << "each step moves the gauge on";
    // Reading may use up its share of the gauge but not go past the point where the rows begin, or
    // the gauge would jump back.
    EXPECT_LE(gauge.last(), progress[read].value);
}

} // namespace
