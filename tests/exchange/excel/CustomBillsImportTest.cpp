#include "dataset/TndValue.h"
#include "exchange/excel/Tdei_CustomBills.h"
#include "measure/ledger/TBillsData.h"
#include "project/records/TBillsRecord.h"
#include "tests/exchange/excel/ExcelTender.h"
#include "tests/exchange/excel/XlsxFixture.h"
#include "tests/support/QtPrinters.h"

#include <QFile>

using Kind = IUserInteraction::Kind;

namespace
{

QVariant t(const char* text)
{
    return QString::fromUtf8(text);
}

class CustomBillsImport : public ExcelTender
{
protected:
    void import(const QString& path, bool withLevelCode, bool onlyXmj = false)
    {
        Tdei_CustomBills importer(*tender);
        importer.ImportFileWithOptions(path, withLevelCode, onlyXmj);
    }

    // The message of an import that must be refused, which always ends by
    // saying that the ledger is left as it was; empty when it was taken.
    QString refusalOf(const QString& path, bool withLevelCode)
    {
        try {
            import(path, withLevelCode);
        } catch (const EExcelFile& error) {
            const QString message = error.userMessage();
            EXPECT_TRUE(message.endsWith(QStringLiteral("未能导入，原数据未作改变。"))) << message.toStdString();
            return message;
        }
        ADD_FAILURE() << "the sheet was taken";
        return {};
    }
};

TEST_F(CustomBillsImport, HeaderTestsPickTheRightMostMatchAndTheCodeColumns)
{
    ExcelRow header;
    for (const char* text :
        { "层次编号", "项目节编号", "数量", "清单子目号", "清单名称", "清单数量", "名称", " 单位 " })
        header.cells.push_back({ QString::fromUtf8(text) });
    const Tdei_CustomBills::Columns cols = Tdei_CustomBills::ReadHeader(header);
    EXPECT_EQ(cols.levelCode, 0);
    EXPECT_EQ(cols.code, 1);
    EXPECT_EQ(cols.quantity, 5); // "数量" (C) and "清单数量" (F): F
    EXPECT_EQ(cols.bCode, 3);
    EXPECT_EQ(cols.name, 6); // "清单名称" is no name column
    EXPECT_EQ(cols.units, 7);
    EXPECT_EQ(cols.price, -1);
}

TEST_F(CustomBillsImport, LevelCodesBuildTheTreeAndKeepTheTemplatesFixedNodes)
{
    const QString path = file(QStringLiteral("ledger.xlsx"));
    writeXlsx(path,
        {
            { t("层次编号"), t("项目节编号"), t("数量"), t("清单编号"), t("名称"), t("清单数量"), t("单价"),
                t("备注") },
            { t("1"), t("1"), QVariant(), QVariant(), t("第100章至700章清单合计") },
            { t("1.1"), t("1-1"), QVariant(), QVariant(), t("第100章 总则") },
            { t("1.1.1"), QVariant(), 99.0, t("101-1"), t("保险费"), 2.0, 1000.125, t("按实") },
            { t("1.1.2"), QVariant(), QVariant(), t("101-2"), t("保险费2"), 3.0, 10.0 },
            { t("1.1.2"), QVariant(), QVariant(), t("101-2"), t("竣工文件"), 4.0, 10.0 },
            { QVariant(), QVariant(), QVariant(), t("999"), t("无层次编号的行") },
            { t("2"), t("1"), QVariant(), QVariant(), t("第100章至700章清单合计") },
            { t("3"), t("7"), QVariant(), QVariant(), t("价格调整") },
        });
    import(path, true);
    EXPECT_EQ(ledgerRows(),
        QStringList({ "1|-1|1||第100章至700章清单合计", "101|1|1-1||第100章 总则", "102|101||101-1|保险费",
            "103|101||101-2|竣工文件", "104|-1|1||第100章至700章清单合计", "7|-1|7||价格调整" }))
        << ledgerRows().join(u'\n').toStdString();
    TBillsRecord& insurance = bill(102);
    EXPECT_EQ(insurance.B_Code()->AsString(), QStringLiteral("101-1"));
    EXPECT_DOUBLE_EQ(insurance.OrgQuantity()->AsFloat(), 2); // from "清单数量", not "数量"
    EXPECT_DOUBLE_EQ(insurance.Price()->AsFloat(), 1000.13); // the tender's price digits
    // The ledger was calculated: 2 × 1000.13 with the new tender's amount
    // digits (whole yuan).
    EXPECT_DOUBLE_EQ(insurance.OrgTotalPrice()->AsFloat(), 2000);
    EXPECT_EQ(insurance.MemoStr()->AsString(), QStringLiteral("按实"));
    EXPECT_DOUBLE_EQ(bill(103).OrgQuantity()->AsFloat(), 4); // the later row of a level code wins
}

// While the ledger is written the caption names each node by its
// work-breakdown code, else its item code, and the gauge goes on to the end.
TEST_F(CustomBillsImport, WritingTheLedgerNamesEachNodeAndMovesTheGauge)
{
    const QString path = file(QStringLiteral("ledger.xlsx"));
    writeXlsx(path,
        {
            { t("层次编号"), t("项目节编号"), t("清单编号"), t("名称") },
            { t("1"), t("1"), QVariant(), t("第100章至700章清单合计") },
            { t("1.1"), t("1-1"), QVariant(), t("第100章 总则") },
            { t("1.1.1"), QVariant(), t("101-1"), t("保险费") },
            { t("1.1.2"), QVariant(), QVariant(), t("竣工文件") },
        });
    ui.clear();
    import(path, true);
    QStringList captions;
    QList<int> gauge;
    bool writing = false;
    for (const ScriptedInteraction::Progress& p : ui.progress()) {
        writing = writing || p.text == QStringLiteral("写入读取的Excel数据");
        if (writing && p.what == QStringLiteral("update") && !p.text.isEmpty()) {
            captions << p.text;
            gauge << p.value;
        }
    }
    EXPECT_EQ(captions,
        QStringList({ "写入读取的Excel数据", "写入读取的Excel数据 1", "写入读取的Excel数据 1-1",
            "写入读取的Excel数据 101-1", "写入读取的Excel数据 竣工文件" }));
    EXPECT_EQ(gauge, QList<int>({ 60, 70, 80, 90, 100 }));
}

TEST_F(CustomBillsImport, AMissingLevelCodeColumnIsRefusedAndKeepsTheLedger)
{
    const QStringList before = ledgerRows();
    const QString path = file(QStringLiteral("nolevels.xlsx"));
    writeXlsx(path, { { t("项目节编号"), t("名称") }, { t("1"), t("第100章至700章清单合计") } });
    import(path, true);
    EXPECT_EQ(ledgerRows(), before);
    ASSERT_EQ(ui.texts(Kind::Error).size(), 1);
    EXPECT_TRUE(ui.texts(Kind::Error)[0].startsWith(QStringLiteral("导入的Excel格式有误！")));
}

TEST_F(CustomBillsImport, ItemisedBillsGoUnderTheTemplatesItems)
{
    const QString path = file(QStringLiteral("itemised.xlsx"));
    writeXlsx(path,
        {
            { t("项目节编号"), t("清单子目号"), t("名称"), t("单位"), t("工程量"), t("单价") },
            { t("1-2-2"), QVariant(), t("挖方路基") },
            { QVariant(), t("203-1-a"), t("挖土方"), t("m3"), 1520.756, 8.25 },
        });
    import(path, false);
    TBillsRecord* earth = billByCode(QStringLiteral("203-1-a"));
    ASSERT_NE(earth, nullptr);
    const TBillsRecord& item = bill(earth->ParentID()->AsInteger());
    EXPECT_EQ(item.Code()->AsString(), QStringLiteral("1-2-2"));
    EXPECT_DOUBLE_EQ(earth->OrgQuantity()->AsFloat(), 1520.756);
    EXPECT_EQ(bill(54).Name()->AsString(), QStringLiteral("材料价差调整")); // template nodes stay
    EXPECT_GE(earth->ID()->AsInteger(), 101);
}

// An itemised bill stands under the work item of the file's rows above it.
// A bill before any work item of the file has none (the template's last
// item is the claims the ledger deducts), and a bill right after one of the
// template's fixed items would sit on that item: either refuses the file,
// naming the first such row and what it needs; the ledger stays as it was.
TEST_F(CustomBillsImport, AnItemisedBillWithoutAWorkItemOfItsOwnRefusesTheFile)
{
    const QVariant none;
    struct Case {
        const char* what;
        std::vector<std::vector<QVariant>> rows;
        const char* row;
        const char* message;
    };
    const Case cases[] = {
        { "a plain bill list without 项目节编号",
            { { t("清单编号"), t("名称"), t("单位"), t("单价"), t("数量") },
                { t("101-1"), t("保险费"), t("总额"), 50000.0, 1.0 },
                { t("203-1-a"), t("挖土方"), t("m3"), 8.25, 1520.0 } },
            "Excel表第2行：", "清单“101-1 保险费”之前没有项目节行" },
        { "bills before the first work item",
            { { t("项目节编号"), t("清单子目号"), t("名称"), t("单位"), t("工程量"), t("单价") },
                { none, t("203-1-a"), t("挖土方"), t("m3"), 1520.0, 8.25 }, { t("1-2-2"), none, t("挖方路基") },
                { none, t("203-1-b"), t("挖石方"), t("m3"), 10.0, 20.0 } },
            "Excel表第2行：", "清单“203-1-a 挖土方”之前没有项目节行" },
        { "a bill after an item without a code",
            { { t("项目节编号"), t("清单子目号"), t("名称"), t("单位"), t("工程量"), t("单价") },
                { none, none, t("其他费用项目") }, { none, t("999-1"), t("临时用地"), t("亩"), 3.0, 2000.0 } },
            "Excel表第3行：", "清单“999-1 临时用地”之前没有项目节行" },
        { "a bill on the deduction",
            { { t("项目节编号"), t("清单子目号"), t("名称"), t("单位"), t("工程量"), t("单价") },
                { t("1-2-2"), none, t("挖方路基") }, { none, t("203-1-a"), t("挖土方"), t("m3"), 1520.0, 8.25 },
                { t("11"), none, t("发包人索赔（扣减）") }, { none, t("999-2"), t("罚款"), t("项"), 1.0, 500.0 } },
            "Excel表第5行：", "清单“999-2 罚款”将直接放在台账模板的固定项目“11 发包人索赔（扣减）”之下" },
        { "a bill on the daywork total",
            { { t("项目节编号"), t("清单子目号"), t("名称"), t("单位"), t("工程量"), t("单价") },
                { t("4"), none, t("计日工合计") }, { none, t("101"), t("普工"), t("工日"), 100.0, 150.0 } },
            "Excel表第3行：", "清单“101 普工”将直接放在台账模板的固定项目“4 计日工合计”之下" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = ledgerRows();
        const QString path = file(QStringLiteral("nowork.xlsx"));
        writeXlsx(path, c.rows);
        const QString message = refusalOf(path, false);
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.row) + QString::fromUtf8(c.message)))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("项目节编号"))) << message.toStdString();
        EXPECT_EQ(ledgerRows(), before);
    }
}

// The same bills under work items of the file's own import, and the
// tender's 0号台账 total is their sum; a plain list is pointed to the
// contract bills import.
TEST_F(CustomBillsImport, ItemisedBillsUnderTheFilesWorkItemsAddToTheLedgerTotal)
{
    const QString path = file(QStringLiteral("items.xlsx"));
    const QVariant none;
    writeXlsx(path,
        {
            { t("项目节编号"), t("清单编号"), t("名称"), t("单位"), t("单价"), t("数量") },
            { t("1-1-1"), none, t("通则") },
            { none, t("101-1"), t("保险费"), t("总额"), 50000.0, 1.0 },
            { t("1-2-2"), none, t("挖方路基") },
            { none, t("203-1-a"), t("挖土方"), t("m3"), 8.0, 1500.0 },
            { t("4-1"), none, t("劳务") },
            { none, t("101"), t("普工"), t("工日"), 150.0, 100.0 },
        });
    import(path, false);
    EXPECT_EQ(
        bill(billByCode(QStringLiteral("101"))->ParentID()->AsInteger()).Name()->AsString(), QStringLiteral("劳务"));
    EXPECT_DOUBLE_EQ(bills().GetBillsTotal(BillsAmount::TotalPrice), 50000 + 12000 + 15000);
    try {
        writeXlsx(path, { { t("清单编号"), t("名称") }, { t("203-1-a"), t("挖土方") } });
        import(path, false);
        ADD_FAILURE() << "the sheet was taken";
    } catch (const EExcelFile& error) {
        EXPECT_TRUE(error.userMessage().contains(QStringLiteral("“导入签约合同清单Excel”")))
            << error.userMessage().toStdString();
    }
    EXPECT_DOUBLE_EQ(bills().GetBillsTotal(BillsAmount::TotalPrice), 50000 + 12000 + 15000);
}

// A hand-made sheet numbers its own work items 1, 2, 3 …: an item whose code
// is that of a fixed item of the template, or lies below one (11-1), would
// put its bills on that fixed item, where the ledger counts them as a claim,
// a price adjustment or not at all (the deduction turns 10,000 into
// -10,000). The file is refused, naming the first such bill row, its item
// and the fixed item; the ledger stays as it was.
TEST_F(CustomBillsImport, ABillWhoseItemsCodeReachesAFixedItemRefusesTheFile)
{
    const QVariant none;
    const std::vector<QVariant> header { t("项目节编号"), t("清单编号"), t("名称"), t("单位"), t("数量"), t("单价") };
    const std::vector<QVariant> bill { none, t("203-1-a"), t("挖土方"), t("m3"), 10.0, 1000.0 };
    struct Case {
        const char* what;
        std::vector<const char*> items; // code and name of each item, each followed by the bill
        const char* message;
    };
    const Case cases[] = {
        { "the deduction's code", { "11", "扣款" },
            "Excel表第3行：清单“203-1-a 挖土方”所属项目节“11 扣款”的项目节编号落在台账模板的固定项目"
            "“11 发包人索赔（扣减）”之下" },
        { "the deduction's name in ASCII brackets", { "11", "发包人索赔(扣减)" },
            "Excel表第3行：清单“203-1-a 挖土方”所属项目节“11 发包人索赔(扣减)”的项目节编号落在台账模板的固定项目"
            "“11 发包人索赔（扣减）”之下" },
        { "a sub-item of the deduction", { "11-1", "扣款" },
            "Excel表第3行：清单“203-1-a 挖土方”所属项目节“11-1 扣款”的项目节编号落在台账模板的固定项目"
            "“11 发包人索赔（扣减）”之下" },
        { "items numbered 1, 2, 4, 7, 11",
            { "1", "土方工程", "2", "石方工程", "4", "排水工程", "7", "防护工程", "11", "绿化工程" },
            "Excel表第3行：清单“203-1-a 挖土方”所属项目节“1 土方工程”的项目节编号落在台账模板的固定项目"
            "“1 第100章至700章清单合计”之下" },
        { "a sub-item of the price adjustment", { "7-3", "其他调差" },
            "Excel表第3行：清单“203-1-a 挖土方”所属项目节“7-3 其他调差”的项目节编号落在台账模板的固定项目"
            "“7 价格调整”之下" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<QVariant>> rows { header };
        for (size_t i = 0; i + 1 < c.items.size(); i += 2) {
            rows.push_back({ t(c.items[i]), none, t(c.items[i + 1]) });
            rows.push_back(bill);
        }
        const QStringList before = ledgerRows();
        const QString path = file(QStringLiteral("numbered.xlsx"));
        writeXlsx(path, rows);
        const QString message = refusalOf(path, false);
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.message))) << message.toStdString();
        EXPECT_EQ(ledgerRows(), before);
    }
}

// Work items of the file's own below the template's chapters and daywork
// (a sub-item of a chapter's item, a chapter of its own, another kind of
// daywork) take their bills, and the ledger counts every one of them.
TEST_F(CustomBillsImport, BillsOfTheFilesOwnItemsBelowTheChaptersAndTheDayworkImport)
{
    const QVariant none;
    writeXlsx(file(QStringLiteral("own.xlsx")),
        {
            { t("项目节编号"), t("清单编号"), t("名称"), t("单位"), t("数量"), t("单价") },
            { t("1-2-2-1"), none, t("K0+000～K1+000挖方") },
            { none, t("203-1-a"), t("挖土方"), t("m3"), 10.0, 1000.0 },
            { t("1-8"), none, t("第800章 房建工程") },
            { none, t("801-1"), t("房建"), t("总额"), 1.0, 20000.0 },
            { t("4-4"), none, t("其他计日工") },
            { none, t("104"), t("安全员"), t("工日"), 10.0, 300.0 },
            // Priced rows without a bill code below the chapters and the
            // daywork are leaves the ledger counts as well.
            { t("1-9"), none, t("第900章 其他工程"), t("总额"), 1.0, 5000.0 },
            { t("4-5"), none, t("夜间施工"), t("工日"), 2.0, 400.0 },
        });
    import(file(QStringLiteral("own.xlsx")), false);
    EXPECT_EQ(bill(billByCode(QStringLiteral("203-1-a"))->ParentID()->AsInteger()).Code()->AsString(),
        QStringLiteral("1-2-2-1"));
    EXPECT_EQ(
        bill(billByCode(QStringLiteral("801-1"))->ParentID()->AsInteger()).Code()->AsString(), QStringLiteral("1-8"));
    EXPECT_DOUBLE_EQ(bills().GetBillsTotal(BillsAmount::TotalPrice), 10000 + 20000 + 3000 + 5000 + 800);
}

// Every priced row of an itemised sheet counts in the ledger's total as the
// sheet has it, below 第100章至700章清单合计 or 计日工合计; else the file is
// refused, naming the first such row, and the ledger stays as it was: a
// priced row on or below another fixed item (the deduction would turn its
// amount negative), an item numbered past the template (12, and 011, "１１",
// "11." as the deduction's code), first or after bills, a priced item whose
// own amount its bills replace, a row a later one replaces.
TEST_F(CustomBillsImport, APricedRowThatTheLedgersTotalWouldNotCountAsTheSheetHasItRefusesTheFile)
{
    using Rows = std::vector<std::vector<QVariant>>;
    const QVariant none;
    const std::vector<QVariant> header { t("项目节编号"), t("清单编号"), t("名称"), t("单位"), t("数量"), t("单价") };
    // Rows 2 and 3: a bill of 10,000 under a chapter's item.
    const Rows good { { t("1-2-2"), none, t("挖方路基") }, { none, t("203-1-a"), t("挖土方"), t("m3"), 10.0, 1000.0 } };
    const std::vector<QVariant> other { none, t("999-1"), t("其他"), t("项"), 1.0, 10000.0 };
    const auto after = [&](Rows rows) {
        rows.insert(rows.begin(), good.begin(), good.end());
        return rows;
    };
    const auto before = [&](Rows rows) {
        rows.insert(rows.end(), good.begin(), good.end());
        return rows;
    };
    struct Case {
        const char* what;
        Rows rows;
        const char* message;
    };
    const Case cases[] = {
        { "a priced item below the deduction", after({ { t("11-1"), none, t("罚款"), t("项"), 10.0, 1000.0 } }),
            "Excel表第4行：项目节“11-1 罚款”填有单价或数量，它的项目节编号落在台账模板的固定项目“11 "
            "发包人索赔（扣减）”之下" },
        { "a priced item below the claims", after({ { t("9-1"), none, t("索赔明细"), t("项"), 1.0, 5000.0 } }),
            "Excel表第4行：项目节“9-1 索赔明细”填有单价或数量，它的项目节编号落在台账模板的固定项目“9 索赔”之下" },
        { "a priced item below the material adjustment",
            after({ { t("7-1-1"), none, t("钢材调差"), t("t"), 2.0, 300.0 } }),
            "Excel表第4行：项目节“7-1-1 钢材调差”填有单价或数量，它的项目节编号落在台账模板的固定项目“7-1 "
            "材料价差调整”之下" },
        { "figures on the deduction itself",
            after({ { t("11"), none, t("发包人索赔（扣减）"), t("项"), 1.0, 5000.0 } }),
            "Excel表第4行：项目节“11 发包人索赔（扣减）”填有单价或数量，它是台账模板的固定项目" },
        { "an item numbered past the template after a bill", after({ { t("12"), none, t("其他工程") }, other }),
            "Excel表第5行：清单“999-1 其他”所属项目节“12 其他工程”的项目节编号不在台账模板的第100章至700章清单合计"
            "或计日工合计之下" },
        { "an item numbered past the template first", before({ { t("12"), none, t("其他工程") }, other }),
            "Excel表第3行：清单“999-1 其他”所属项目节“12 其他工程”的项目节编号不在台账模板的第100章至700章清单合计"
            "或计日工合计之下" },
        { "a priced item numbered past the template",
            before({ { t("12"), none, t("其他工程"), t("总额"), 1.0, 10000.0 } }),
            "Excel表第2行：项目节“12 其他工程”填有单价或数量，它的项目节编号不在台账模板的第100章至700章清单合计"
            "或计日工合计之下" },
        // A row with a code of its own never goes under the work item of
        // the bills before it, whose code does not head its own.
        { "a priced item numbered past the template after a bill",
            after({ { t("12"), none, t("其他费用"), t("总额"), 1.0, 10000.0 } }),
            "Excel表第4行：项目节“12 其他费用”填有单价或数量，它的项目节编号不在台账模板的第100章至700章清单合计"
            "或计日工合计之下" },
        { "a number cell 12 as a priced item's code after a bill",
            after({ { 12.0, none, t("其他费用"), t("总额"), 1.0, 10000.0 } }),
            "Excel表第4行：项目节“12 其他费用”填有单价或数量，它的项目节编号不在台账模板的第100章至700章清单合计"
            "或计日工合计之下" },
        { "a priced item with the deduction's code padded after a daywork bill",
            after({ { t("4-1"), none, t("劳务") }, { none, t("0101"), t("普工"), t("工日"), 10.0, 100.0 },
                { t("011"), none, t("扣款"), t("项"), 1.0, 5000.0 } }),
            "Excel表第6行：项目节“011 扣款”填有单价或数量，它的项目节编号不在台账模板的第100章至700章清单合计"
            "或计日工合计之下" },
        { "the deduction's code with a leading zero", after({ { t("011"), none, t("扣款") }, other }),
            "Excel表第5行：清单“999-1 其他”所属项目节“011 扣款”的项目节编号落在台账模板的固定项目"
            "“11 发包人索赔（扣减）”之下" },
        { "the deduction's code in full-width digits", after({ { t("１１"), none, t("扣款") }, other }),
            "Excel表第5行：清单“999-1 其他”所属项目节“１１ 扣款”的项目节编号落在台账模板的固定项目"
            "“11 发包人索赔（扣减）”之下" },
        { "the deduction's code with a trailing point", after({ { t("11."), none, t("扣款") }, other }),
            "Excel表第5行：清单“999-1 其他”所属项目节“11. 扣款”的项目节编号落在台账模板的固定项目"
            "“11 发包人索赔（扣减）”之下" },
        { "a number cell 7.1 as the item's code", after({ { 7.1, none, t("调差") }, other }),
            "Excel表第5行：清单“999-1 其他”所属项目节“7.1 调差”的项目节编号不在台账模板的第100章至700章清单合计"
            "或计日工合计之下" },
        { "a priced item with bills below it",
            after({ { t("1-2-3"), none, t("填方路基"), t("m3"), 100.0, 10.0 }, other }),
            "Excel表第4行：项目节“1-2-3 填方路基”填有单价和数量，其下又有清单或子项" },
        { "the same bill twice under one item", after({ { none, t("203-1-a"), t("挖土方"), t("m3"), 5.0, 1000.0 } }),
            "Excel表第3行：清单“203-1-a 挖土方”与第4行落在0号台账的同一节点上" },
    };
    const auto sheet = [&](Rows rows) {
        rows.insert(rows.begin(), header);
        return rows;
    };
    writeXlsx(file(QStringLiteral("good.xlsx")), sheet(good));
    import(file(QStringLiteral("good.xlsx")), false);
    const QStringList ledger = ledgerRows();
    ASSERT_DOUBLE_EQ(bills().GetBillsTotal(BillsAmount::TotalPrice), 10000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = file(QStringLiteral("priced.xlsx"));
        writeXlsx(path, sheet(c.rows));
        const QString message = refusalOf(path, false);
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.message))) << message.toStdString();
        EXPECT_EQ(ledgerRows(), ledger);
        EXPECT_DOUBLE_EQ(bills().GetBillsTotal(BillsAmount::TotalPrice), 10000);
    }
}

// By level codes a row with the code and name of one of the template's fixed
// items takes that item's ID, and the ledger's total counts the item on its
// own: nested under another item (9 索赔 by "1.2" under the chapters) its
// amount would count twice, or as the deduction under an item of the user's.
// Such a row refuses the file, naming it; in their places the fixed items
// import, 7-1 材料价差调整 under 7 价格调整 among them.
TEST_F(CustomBillsImport, AFixedItemNestedByItsLevelCodeUnderAnotherRefusesTheFile)
{
    using Rows = std::vector<std::vector<QVariant>>;
    const QVariant none;
    const Rows good {
        { t("层次编号"), t("项目节编号"), t("清单编号"), t("名称"), t("单位"), t("数量"), t("单价") },
        { t("1"), t("1"), none, t("第100章至700章清单合计") },
        { t("1.1"), t("1-1"), none, t("第100章 总则") },
        { t("1.1.1"), none, t("101-1"), t("保险费"), t("总额"), 1.0, 10000.0 },
        { t("4"), t("4"), none, t("计日工合计") },
        { t("7"), t("7"), none, t("价格调整") },
        { t("7.1"), t("7-1"), none, t("材料价差调整") },
    };
    writeXlsx(file(QStringLiteral("levels.xlsx")), good);
    import(file(QStringLiteral("levels.xlsx")), true);
    EXPECT_EQ(bill(54).ParentID()->AsInteger(), 7);
    const QStringList ledger = ledgerRows();
    ASSERT_DOUBLE_EQ(bills().GetBillsTotal(BillsAmount::TotalPrice), 10000);
    struct Case {
        const char* what;
        Rows rows; // after the good rows
        const char* message;
    };
    const Case cases[] = {
        { "the claims under the chapters",
            { { t("1.2"), t("9"), none, t("索赔") },
                { t("1.2.1"), none, t("901"), t("索赔款"), t("项"), 1.0, 5000.0 } },
            "Excel表第8行：项目节“9 索赔”是台账模板的固定项目，只能放在第一级（层次编号中不含“.”）；层次编号“1.2”"
            "却把它放在项目节“1 第100章至700章清单合计”之下" },
        { "the daywork under the chapters",
            { { t("1.2"), t("4"), none, t("计日工合计") },
                { t("1.2.1"), none, t("101"), t("普工"), t("工日"), 5.0, 100.0 } },
            "Excel表第8行：项目节“4 计日工合计”是台账模板的固定项目" },
        { "the deduction under an item of the user's",
            { { t("20"), t("20"), none, t("其他项目") }, { t("20.1"), t("11"), none, t("发包人索赔（扣减）") },
                { t("20.1.1"), none, t("999"), t("罚款"), t("项"), 1.0, 500.0 } },
            "Excel表第9行：项目节“11 发包人索赔（扣减）”是台账模板的固定项目，只能放在第一级（层次编号中不含“.”）；"
            "层次编号“20.1”却把它放在项目节“20 其他项目”之下" },
        { "the claims nested after their own place",
            { { t("9"), t("9"), none, t("索赔") }, { t("1.2"), t("9"), none, t("索赔") } },
            "Excel表第9行：项目节“9 索赔”是台账模板的固定项目" },
        { "the material adjustment under the claims",
            { { t("9"), t("9"), none, t("索赔") }, { t("9.1"), t("7-1"), none, t("材料价差调整") } },
            "Excel表第9行：项目节“7-1 材料价差调整”是台账模板的固定项目，只能放在项目节“7 价格调整”之下；"
            "层次编号“9.1”却把它放在项目节“9 索赔”之下" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rows rows = good;
        rows.insert(rows.end(), c.rows.begin(), c.rows.end());
        const QString path = file(QStringLiteral("nested.xlsx"));
        writeXlsx(path, rows);
        const QString message = refusalOf(path, true);
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.message))) << message.toStdString();
        EXPECT_EQ(ledgerRows(), ledger);
        EXPECT_DOUBLE_EQ(bills().GetBillsTotal(BillsAmount::TotalPrice), 10000);
    }
}

// 7-1 材料价差调整 holds the amount the material adjustment computes, which
// a parent's sum would replace: no row of a sheet goes below it, with or
// without figures, by its item code (7-1-1; 7-1 split into 7-1-1 and 7-1-2;
// a row without a code after 7-1) or by its level code (7.1.1 under 7.1,
// an item or a bill). The file is refused, naming the first such row and
// what to mend, and the whole ledger stays as it was, also once saved and
// opened again.
TEST_F(CustomBillsImport, NoRowOfASheetGoesBelowTheMaterialAdjustment)
{
    using Rows = std::vector<std::vector<QVariant>>;
    const QVariant none;
    const std::vector<QVariant> itemised { t("项目节编号"), t("清单编号"), t("名称"), t("单位"), t("数量"), t("单价") };
    const std::vector<QVariant> levels { t("层次编号"), t("项目节编号"), t("清单编号"), t("名称"), t("单位"), t("数量"),
        t("单价") };
    // Rows 2 and 3: 203-1-a 10 × 100 under 1-2-2.
    const Rows cut { { t("1-2-2"), none, t("挖方路基") }, { none, t("203-1-a"), t("挖土方"), t("m3"), 10.0, 100.0 } };
    // Rows 2 to 6 by level codes: the same bill, 7 and 7-1 in their places.
    const Rows leveled { { t("1"), t("1"), none, t("第100章至700章清单合计") },
        { t("1.2"), t("1-2"), none, t("第200章 路基") }, { t("1.2.2"), t("1-2-2"), none, t("挖方路基") },
        { t("1.2.2.1"), none, t("203-1-a"), t("挖土方"), t("m3"), 10.0, 100.0 },
        { t("7"), t("7"), none, t("价格调整") }, { t("7.1"), t("7-1"), none, t("材料价差调整") } };
    const QString why = QStringLiteral("将落在“7-1 材料价差调整”之下：“7-1 材料价差调整”的金额由材料调差计算得到，"
                                       "不能在它下面添加子项。");
    const QString end = QStringLiteral("未能导入，原数据未作改变。");
    struct Case {
        const char* what;
        bool withLevelCode;
        Rows rows; // after the rows of 203-1-a
        QString message;
    };
    const Case cases[] = {
        { "7-1-1 without figures", false, { { t("7-1-1"), none, t("钢材调差") } },
            QStringLiteral("Excel表第4行：项目节“7-1-1 钢材调差”") + why
                + QStringLiteral("请删去该行，或改正它的项目节编号。") + end },
        { "7-1 split into 7-1-1 and 7-1-2", false,
            { { t("7-1"), none, t("材料价差调整") }, { t("7-1-1"), none, t("钢材调差") },
                { t("7-1-2"), none, t("水泥调差") } },
            QStringLiteral("Excel表第5行：项目节“7-1-1 钢材调差”") + why
                + QStringLiteral("请删去该行，或改正它的项目节编号。") + end },
        { "a row without a code after 7-1", false,
            { { t("7-1"), none, t("材料价差调整") }, { none, none, t("其他调差") } },
            QStringLiteral("Excel表第5行：“其他调差”") + why + QStringLiteral("请删去该行，或改正它的项目节编号。")
                + end },
        { "7.1.1 under 7.1", true, { { t("7.1.1"), t("7-1-1"), none, t("钢材调差") } },
            QStringLiteral("Excel表第8行：项目节“7-1-1 钢材调差”") + why
                + QStringLiteral("请删去该行，或改正它的层次编号“7.1.1”。") + end },
        { "a priced bill 7.1.1 under 7.1", true, { { t("7.1.1"), none, t("999-1"), t("钢材"), t("t"), 2.0, 300.0 } },
            QStringLiteral("Excel表第8行：清单“999-1 钢材”") + why
                + QStringLiteral("请删去该行，或改正它的层次编号“7.1.1”。") + end },
    };
    const auto sheet = [&](const Case& c) {
        Rows rows { c.withLevelCode ? levels : itemised };
        const Rows& first = c.withLevelCode ? leveled : cut;
        rows.insert(rows.end(), first.begin(), first.end());
        rows.insert(rows.end(), c.rows.begin(), c.rows.end());
        return rows;
    };
    // The ledger of the good rows alone, as its file holds it.
    writeXlsx(file(QStringLiteral("good.xlsx")), sheet({ "good", false, {}, {} }));
    import(file(QStringLiteral("good.xlsx")), false);
    ASSERT_DOUBLE_EQ(bills().GetBillsTotal(BillsAmount::TotalPrice), 1000);
    saveAndReopen();
    const QStringList ledger = wholeLedger();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = file(QStringLiteral("material.xlsx"));
        writeXlsx(path, sheet(c));
        EXPECT_EQ(refusalOf(path, c.withLevelCode), c.message);
        EXPECT_EQ(wholeLedger(), ledger);
    }
    saveAndReopen();
    EXPECT_EQ(wholeLedger(), ledger);
    EXPECT_EQ(bill(54).ParentID()->AsInteger(), 7);
    EXPECT_DOUBLE_EQ(bills().GetBillsTotal(BillsAmount::TotalPrice), 1000);
}

// Item codes typed with full-width digits, padded with zeros or ended by a
// point are read as the codes they show, and their bills land under the
// template's items.
TEST_F(CustomBillsImport, ItemCodesInFullWidthDigitsPaddedOrWithATrailingPointLandAsTheirNumbers)
{
    const QVariant none;
    writeXlsx(file(QStringLiteral("codes.xlsx")),
        {
            { t("项目节编号"), t("清单编号"), t("名称"), t("单位"), t("数量"), t("单价") },
            { t("１－２－２"), none, t("挖方路基") },
            { none, t("203-1-a"), t("挖土方"), t("m3"), 10.0, 1000.0 },
            { t("01-02-03."), none, t("填方路基") },
            { none, t("204-1-a"), t("填土方"), t("m3"), 20.0, 100.0 },
        });
    import(file(QStringLiteral("codes.xlsx")), false);
    const TBillsRecord& cut = bill(billByCode(QStringLiteral("203-1-a"))->ParentID()->AsInteger());
    EXPECT_EQ(cut.Code()->AsString(), QStringLiteral("1-2-2"));
    EXPECT_EQ(bill(cut.ParentID()->AsInteger()).Code()->AsString(), QStringLiteral("1-2"));
    EXPECT_EQ(bill(billByCode(QStringLiteral("204-1-a"))->ParentID()->AsInteger()).Code()->AsString(),
        QStringLiteral("1-2-3"));
    EXPECT_DOUBLE_EQ(bills().GetBillsTotal(BillsAmount::TotalPrice), 10000 + 2000);
}

TEST_F(CustomBillsImport, OnlyItemsSkipsBillRows)
{
    const QString path = file(QStringLiteral("only.xlsx"));
    writeXlsx(path, { { t("项目节编号"), t("清单子目号"), t("名称") }, { QVariant(), t("203-1-a"), t("挖土方") } });
    import(path, false, true);
    EXPECT_EQ(billByCode(QStringLiteral("203-1-a")), nullptr);
}

TEST_F(CustomBillsImport, AWorkbookThatCannotBeReadKeepsTheLedger)
{
    const QStringList before = ledgerRows();
    const QString path = file(QStringLiteral("broken.xlsx"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("PK\x03\x04 broken");
    f.close();
    EXPECT_THROW(import(path, true), EExcelFile);
    EXPECT_EQ(ledgerRows(), before);
    EXPECT_EQ(ui.progress().last().what, QStringLiteral("close"));
}

TEST_F(CustomBillsImport, TheXlsFixtureImportsByLevelCodes)
{
    import(QStringLiteral(QM_EXCEL_FIXTURES "/ledger.xls"), true);
    TBillsRecord* earth = billByCode(QStringLiteral("203-1-a"));
    ASSERT_NE(earth, nullptr);
    EXPECT_DOUBLE_EQ(earth->OrgQuantity()->AsFloat(), 1520.75);
    EXPECT_EQ(bill(1).Name()->AsString(), QStringLiteral("第100章至700章清单合计"));
}

TEST_F(CustomBillsImport, LettersInANumberColumnRefuseTheSheetNamingTheCellsAndKeepTheLedger)
{
    const char* texts[] = { "abc", "1,2O0", "12x", "1,5", "12.5m", "12.5元", "nan" };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const QStringList before = ledgerRows();
        const QString path = file(QStringLiteral("letters.xlsx"));
        // The bad text once in the quantity (F3) and once in the price (E4).
        writeXlsx(path,
            {
                { t("层次编号"), t("项目节编号"), t("清单编号"), t("名称"), t("单位"), t("单价"), t("数量") },
                { t("1"), t("1"), QVariant(), t("第100章至700章清单合计") },
                { t("1.1"), QVariant(), t("101-1"), t("保险费"), t("总额"), 100.0, t(text) },
                { t("1.2"), QVariant(), t("101-2"), t("临时道路"), t("km"), t(text), 2.0 },
            });
        try {
            import(path, true);
            ADD_FAILURE() << "the sheet was taken";
        } catch (const EExcelFile& error) {
            const QString bad = QString::fromUtf8(text);
            EXPECT_TRUE(error.userMessage().contains(QStringLiteral("第3行G列“%1”").arg(bad)))
                << error.userMessage().toStdString();
            EXPECT_TRUE(error.userMessage().contains(QStringLiteral("第4行F列“%1”").arg(bad)))
                << error.userMessage().toStdString();
        }
        EXPECT_EQ(ledgerRows(), before);
    }
}

// A row whose figures the tender's digits cannot hold (a price, a quantity,
// or the amount they make) refuses the sheet, naming the row; the ledger
// stays as it was.
TEST_F(CustomBillsImport, FiguresBeyondTheTendersDigitsRefuseTheSheetNamingTheRow)
{
    struct Case {
        const char* what;
        QVariant price;
        QVariant quantity;
        QVariant misQuantity;
        const char* message;
    };
    const Case cases[] = {
        { "a price of 1e200", 1e200, 1.0, QVariant(), "单价超出允许范围" },
        { "a quantity of 1e200", 1.0, t("1e200"), QVariant(), "数量超出允许范围" },
        { "a negative quantity of a component", 1.0, 1.0, -1e200, "数量超出允许范围" },
        { "an amount of 1e10 × 1e6", t("1e10"), 1e6, QVariant(), "金额超出允许范围" },
        { "quantities that fit but whose sum does not", 1.0, 6e11, 6e11, "数量超出允许范围" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = ledgerRows();
        const QString path = file(QStringLiteral("huge.xlsx"));
        writeXlsx(path,
            {
                { t("层次编号"), t("项目节编号"), t("清单编号"), t("名称"), t("单位"), t("单价"), t("数量"),
                    t("设计错漏数量") },
                { t("1"), t("1"), QVariant(), t("第100章至700章清单合计") },
                { t("1.1"), QVariant(), t("101-1"), t("保险费"), t("总额"), 100.0, 1.0 },
                { t("1.2"), QVariant(), t("101-2"), t("临时道路"), t("km"), c.price, c.quantity, c.misQuantity },
            });
        try {
            import(path, true);
            ADD_FAILURE() << "the sheet was taken";
        } catch (const EExcelFile& error) {
            EXPECT_TRUE(error.userMessage().contains(QStringLiteral("第4行：%1").arg(QString::fromUtf8(c.message))))
                << error.userMessage().toStdString();
            EXPECT_FALSE(error.userMessage().contains(QStringLiteral("第3行"))) << error.userMessage().toStdString();
        }
        EXPECT_EQ(ledgerRows(), before);
    }
}

// Bills whose own figures fit but whose item's sum the tender's digits cannot
// hold (two of 1e8 x 6e6 under one item: 1.2e15 in whole yuan) refuse the
// sheet, naming the item and the sum; the ledger stays as it was.
TEST_F(CustomBillsImport, AnItemsSumBeyondTheTendersDigitsRefusesTheSheetNamingTheItem)
{
    struct Case {
        const char* what;
        bool withLevelCode;
        std::vector<std::vector<QVariant>> rows;
        const char* item;
    };
    const Case cases[] = {
        { "by level codes", true,
            { { t("层次编号"), t("项目节编号"), t("清单编号"), t("名称"), t("单位"), t("单价"), t("数量") },
                { t("1"), t("1"), QVariant(), t("第100章至700章清单合计") },
                { t("1.1"), t("1-1"), QVariant(), t("路基工程") },
                { t("1.1.1"), QVariant(), t("203-1"), t("挖土方"), t("m3"), 1e8, 6e6 },
                { t("1.1.2"), QVariant(), t("203-2"), t("填土方"), t("m3"), 1e8, 6e6 } },
            "项目节“1-1 路基工程”的金额合计将为1200000000000000。金额超出允许范围" },
        { "under the template's items", false,
            { { t("项目节编号"), t("清单子目号"), t("名称"), t("单位"), t("工程量"), t("单价") },
                { t("1-2-2"), QVariant(), t("挖方路基") }, { QVariant(), t("203-1"), t("挖土方"), t("m3"), 6e6, 1e8 },
                { QVariant(), t("203-2"), t("填土方"), t("m3"), 6e6, 1e8 } },
            "的金额合计将为1200000000000000。金额超出允许范围" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = ledgerRows();
        const QString path = file(QStringLiteral("sums.xlsx"));
        writeXlsx(path, c.rows);
        try {
            import(path, c.withLevelCode);
            ADD_FAILURE() << "the sheet was taken";
        } catch (const EExcelFile& error) {
            EXPECT_TRUE(error.userMessage().contains(QString::fromUtf8(c.item))) << error.userMessage().toStdString();
            EXPECT_TRUE(error.userMessage().contains(QStringLiteral("未能导入，原数据未作改变")))
                << error.userMessage().toStdString();
        }
        EXPECT_EQ(ledgerRows(), before);
    }
}

TEST_F(CustomBillsImport, FullWidthDigitsReadAsTheNumberTheyShow)
{
    const QString path = file(QStringLiteral("fullwidth.xlsx"));
    writeXlsx(path,
        {
            { t("层次编号"), t("项目节编号"), t("清单编号"), t("名称"), t("单位"), t("单价"), t("数量") },
            { t("1"), t("1"), QVariant(), t("第100章至700章清单合计") },
            { t("1.1"), QVariant(), t("101-1"), t("保险费"), t("总额"), t("１００"), t("１２.５") },
        });
    import(path, true);
    TBillsRecord* bill = billByCode(QStringLiteral("101-1"));
    ASSERT_NE(bill, nullptr);
    EXPECT_DOUBLE_EQ(bill->OrgQuantity()->AsFloat(), 12.5);
    EXPECT_DOUBLE_EQ(bill->Price()->AsFloat(), 100.0);
}

TEST(CellCodes, ItemCodesReadAsTheLedgerTemplateWritesThem)
{
    const std::pair<const char*, const char*> cases[] = {
        { "11", "11" },
        { " 011 ", "11" },
        { "１１", "11" },
        { "11.", "11" },
        { "11．", "11" },
        { "１－２－０２.", "1-2-2" },
        { "0", "0" },
        { "1-00", "1-0" },
        { "7.1", "7.1" }, // a dotted number is no code of the itemised format
        { "1-2-a01", "1-2-a01" },
        { "", "" },
    };
    for (const auto& [text, code] : cases)
        EXPECT_EQ(TDetailExcelImport::ItemCodeOfCell(QString::fromUtf8(text)), QString::fromUtf8(code)) << text;
}

TEST(CellNumbers, OnlyPlainOrFullWidthNumbersAreNumbers)
{
    const std::pair<const char*, std::optional<double>> cases[] = {
        { "12.5", 12.5 },
        { " -3 ", -3.0 },
        { "1.5E-07", 1.5e-7 },
        { "１２.５", 12.5 },
        { "１２．５", 12.5 },
        { "－２", -2.0 },
        { "", std::nullopt },
        { "abc", std::nullopt },
        { "1,200", std::nullopt },
        { "1,5", std::nullopt },
        { "nan", std::nullopt },
        { "inf", std::nullopt },
        { "12.5元", std::nullopt },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(TDetailExcelImport::ParseCellNumber(QString::fromUtf8(text)), expected) << text;
}

} // namespace
