/*
 * Checks the gather that goes by texts and not by the tree: leaves of the same bill number, name
 * and unit add up to one item across tenders, which then reaches a main tender through an .sgfg
 * file or a workbook. The fixture gathers two small tenders into cache, loads data from it and
 * collects unmatched items in fails. The import tests open the tender made by addMainTender and
 * compare its quantities, where a 9 on bill 104 is the mark of an untouched stage. The price test
 * also runs TstgGclGatherControl, which issues the warnings.
 */
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "exchange/excel/ExcelSheet.h"
#include "gather/subcontract/StgFields.h"
#include "gather/subcontract/TstgGclFailList.h"
#include "gather/subcontract/TstgGclGather.h"
#include "gather/subcontract/TstgGclGatherControl.h"
#include "gather/subcontract/TstgGclGatherData.h"
#include "gather/subcontract/TstgGclSubGatherFileHelper.h"
#include "gather/subcontract/TstgSubGatherImporter.h"
#include "platform/SqlDatabase.h"
#include "project/tender/ITenderDataHooks.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tests/exchange/excel/XlsxFixture.h"
#include "tests/gather/subcontract/StgFixture.h"

#include <QMap>

using namespace stg;

namespace
{

using Kind = IUserInteraction::Kind;

// Makes a row with its code in the first text field and without bill number, unit or price; gcl
// fills the bill number instead. The fields are positional, so the empty braces must stay in
// place.
StgBill xmj(int id, int parent, const QString& code, const QString& name)
{
    return { id, parent, code, {}, name, {}, 0 };
}

StgBill gcl(int id, int parent, const QString& bCode, const QString& name, const QString& units, double price)
{
    return { id, parent, {}, bCode, name, units, price };
}

class TstgGcl : public StgFixture
{
protected:
    // The order matters: the tenders exist before Execute, OnProgress is set before it to hear
    // their names, and data is loaded from the finished cache. The importer and the hint handler
    // are not owned by the fixture, so the destructor has to withdraw them.
    TstgGcl()
    {
        // Row numbers follow this list, so 挖土方 in m3 is row 4. The 99 is measured on bill 100,
        // which has a child, and must not be gathered.
        first = AddTender(QStringLiteral("分包甲"),
            { xmj(1, -1, "1", "第一部分"), gcl(100, 1, "204-2", "碎石垫层", "", 0),
                gcl(101, 100, "204-2-a", "厚10cm", "m2", 8), gcl(102, 1, "203-1-a", "挖土方", "m3", 10),
                gcl(103, 1, "203-1-a", "挖土方", "m2", 10), xmj(104, 1, "1-9", "无清单的项目节") },
            { { 101, 6 }, { 102, 2 }, { 103, 1 }, { 100, 99 } });
        second = AddTender(QStringLiteral("分包乙"),
            { xmj(1, -1, "1", "第一部分"), gcl(100, 1, "203-1-a", "挖土方", "m3", 12) }, { { 100, 3 } });
        folder = AddFolder(QStringLiteral("文件夹"));
        TstgSubTenderFileGatherGcl gather(cache);
        gather.OnProgress = [this](const QString& name) { progress << name; };
        gather.Execute({ first, folder, second });
        data.LoadFromCache(cache);
        InstallSubGatherImporter();
        TstgGclFailList::SetHintHandler([this](const TstgGclFailList& list) {
            for (int i = 0; i < list.Count(); ++i)
                fails << list.Item(i).B_Code;
        });
    }
    // The hint handler captures this; left installed, it would write to the fails of a destroyed
    // fixture at the next hint.
    ~TstgGcl() override
    {
        TstgGclFailList::SetHintHandler({});
        installSubGatherImporter(nullptr);
    }

    // A main tender: two leaves with the same texts, one that differs from the
    // gathered item in letter case, and a measure that the import clears.
    int addMainTender()
    {
        return AddTender(QStringLiteral("总包"),
            { xmj(1, -1, "1", "第一部分"), gcl(102, 1, "203-1-a", "挖土方", "m3", 11),
                gcl(103, 1, "203-1-a", "挖土方", "m3", 11), gcl(104, 1, "204-2-A", "厚10cm", "m2", 8),
                gcl(105, 1, "203-1-a", "挖土方", "m2", 11) },
            { { 104, 9 } });
    }

    static QMap<int, double> dealQuantities(TProjectData& tender)
    {
        QMap<int, double> quantities;
        for (const TStageDealQuantity& row : tender.DataHooks()->ViewedStageDealQuantities()) {
            // Zeros are left out, so a bill the import has cleared is missing from the map just
            // like one that was never measured.
            if (row.DealQuantity != 0)
                quantities.insert(row.BillsID, row.DealQuantity);
        }
        return quantities;
    }

    TstgGatherGclCacheData cache;
    TstgGclGatherData data;
    QStringList progress;
    QStringList fails;
    int first = 0;
    int second = 0;
    int folder = 0;
};

TEST_F(TstgGcl, SameNumberNameAndUnitGiveOneItemAtTheFirstPrice)
{
    EXPECT_EQ(progress, QStringList({ "分包甲", "分包乙" })); // the folder is skipped
    ASSERT_EQ(cache.Items().size(), 3u); // the parent 204-2 and the work item give nothing
    const TstgGatherGcl& earth = *cache.Items()[1];
    EXPECT_EQ(earth.Units, QStringLiteral("m3"));
    EXPECT_DOUBLE_EQ(earth.Price, 10);
    // 2 from the first tender and 3 from the second; the price stays 10 although the second tender
    // has 12.
    EXPECT_DOUBLE_EQ(earth.StageData.DealQuantity, 5);
    ASSERT_EQ(earth.SubTenderStages.Items().size(), 2u);
    EXPECT_EQ(earth.SubTenderStages.Items()[1]->TenderID, second);
    EXPECT_EQ(earth.SubTenderStages.Items()[0]->Details[0].SerialNo, 4);
    // Another unit is another item.
    EXPECT_EQ(cache.Items()[2]->Units, QStringLiteral("m2"));
    EXPECT_DOUBLE_EQ(cache.Items()[2]->StageData.DealQuantity, 1);
}

// Bills of one number, name and unit priced apart stay one item at the
// first price, with every quantity and amount; the warning names the item
// with each price and the tenders and rows that carry it.
TEST_F(TstgGcl, BillsOfOneNumberAtTwoPricesStayOneItemAndAreNamed)
{
    EXPECT_EQ(PriceDifferencesText(cache).split(QStringLiteral("\r\n")).mid(1),
        QStringList({ "203-1-a 挖土方 m3：分包标段[分包甲] 第4行 单价 10；分包标段[分包乙] 第2行 单价 12" }));

    const auto measure = [](int id, double deal, double amount) {
        StgMeasure m { id, deal };
        m.dealAmount = amount;
        return m;
    };
    // Two rows of 850 in one tender, under two work items; the other tender
    // at 910, or at 850 as well.
    const int own = AddTender(QStringLiteral("分包丙"),
        { xmj(1, -1, "1", "第一部分"), xmj(100, 1, "1-1", "K0段"), gcl(101, 100, "203-1-a", "挖土方", "m3", 850),
            xmj(102, 1, "1-2", "K1段"), gcl(103, 102, "203-1-a", "挖土方", "m3", 850) },
        { measure(101, 6, 5100), measure(103, 4, 3400) });
    // The first tender brings 6 + 4 = 10 at 850, an amount of 8500, in rows 3 and 5 of its ledger.
    // An empty warning stands for none expected.
    const struct {
        const char* tender;
        double price;
        const char* warning;
    } cases[] = {
        { "分包丁", 910,
            "以下清单的编号、名称、单位相同而单价不同，汇总结果合为一行，数量相加，单价取最先汇总的一个，请核对：\r\n"
            "203-1-a 挖土方 m3：分包标段[分包丙] 第3、5行 单价 850；分包标段[分包丁] 第2行 单价 910" },
        { "分包戊", 850, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        const int other = AddTender(QString::fromUtf8(c.tender),
            { xmj(1, -1, "1", "第一部分"), gcl(100, 1, "203-1-a", "挖土方", "m3", c.price) },
            { measure(100, 10, c.price * 10) });
        // Messages of the case before would otherwise mix into this comparison. The control is new
        // in each round for the same reason: its items must come from this run alone.
        ui.clear();
        TstgGclGatherControl control;
        control.SetIDs({ own, other });
        control.Execute();
        ASSERT_EQ(control.Cache().Items().size(), 1u);
        const TstgGatherGcl& earth = *control.Cache().Items()[0];
        EXPECT_DOUBLE_EQ(earth.Price, 850);
        EXPECT_DOUBLE_EQ(earth.StageData.DealQuantity, 20);
        // Amounts are summed and not worked out from the first price: at 910 the total is 8500 +
        // 9100 = 17600, whereas 20 at 850 would be 17000.
        EXPECT_DOUBLE_EQ(earth.StageData.DealTotalPrice, 8500 + c.price * 10);
        EXPECT_EQ(ui.texts(Kind::Warning), c.warning[0] ? QStringList({ c.warning }) : QStringList());
    }
}

TEST_F(TstgGcl, TheViewShowsTheItemsInBillsNumberOrder)
{
    TndDataView& view = data.ndvGatherGcl();
    ASSERT_EQ(view.RecordCount(), 3);
    EXPECT_EQ(textOf(view.Records(0), "B_Code"), QStringLiteral("203-1-a"));
    EXPECT_EQ(textOf(view.Records(1), "B_Code"), QStringLiteral("203-1-a"));
    EXPECT_EQ(textOf(view.Records(2), "B_Code"), QStringLiteral("204-2-a"));
    // The stored order stays the order of creation.
    EXPECT_EQ(textOf(data.nddGatherGcl().Records(0), "B_Code"), QStringLiteral("204-2-a"));
    // The record is taken from the stored order, where index 1 is 挖土方 in m3. Its two detail rows
    // are one per tender.
    ASSERT_TRUE(view.GotoRecord(data.nddGatherGcl().Records(1)));
    EXPECT_EQ(data.ndvBillsDetail().RecordCount(), 2);
}

TEST_F(TstgGcl, AnSgfgGoesToTheFirstLeafOfTheSameTextsAndListsTheRest)
{
    const QString sgfg = GetExePath() + QStringLiteral("汇总.sgfg");
    TstgGclSubGatherFileHelper::ExportGatherData(data, sgfg);
    ASSERT_EQ(TstgGclSubGatherFileHelper::ReadRows(sgfg).size(), 3u);
    const auto tender = OpenListed(addMainTender());
    tender->ImportGclSubGatherFile(sgfg);
    // 103 has the same texts as 102 and stays empty, so the 5 is not entered twice. Price takes no
    // part in the match: the item has 10, the bill 11. The old 9 on 104 is cleared although no
    // item matched that bill.
    EXPECT_EQ(dealQuantities(*tender), (QMap<int, double>({ { 102, 5 }, { 105, 1 } })));
    EXPECT_EQ(fails, QStringList({ "204-2-a" })); // differs in letter case
}

// A figure no number can be, or a quantity the tender's digits cannot hold,
// refuses the whole file naming the file and the row; nothing changes.
TEST_F(TstgGcl, AnSgfgWithAFigureBeyondTheDigitsOrNoNumberChangesNothing)
{
    // The whole assignment is given because one case spoils the price, which refuses the file just
    // as a bad quantity does.
    const struct {
        const char* set; // SQL, on the first row of 挖土方 m3
        const char* message;
    } cases[] = {
        { "DealQuantity = 1e300", "数量超出允许范围" },
        { "DealQuantity = 9e999", "超出允许范围" }, // infinity
        { "DealQuantity = 'NaN'", "第2行" },
        { "Price = 'abc'", "单价“abc”不是数字" },
    };
    const int main = addMainTender();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        const QString sgfg = GetExePath() + QStringLiteral("汇总.sgfg");
        TstgGclSubGatherFileHelper::ExportGatherData(data, sgfg);
        {
            SqlDatabase db = SqlDatabase::open(sgfg, SqlDatabase::Mode::ReadWrite);
            // Row 2 has to be the m3 item, the second one created. If the export order changed,
            // the cases would spoil another row without notice.
            ASSERT_EQ(db.scalar(QStringLiteral("SELECT B_Code || Units FROM Bills WHERE rowid = 2")).value(),
                QVariant(QStringLiteral("203-1-am3")));
            db.exec(QStringLiteral("UPDATE Bills SET %1 WHERE rowid = 2").arg(QLatin1String(c.set)));
        }
        const auto tender = OpenListed(main);
        try {
            tender->ImportGclSubGatherFile(sgfg);
            ADD_FAILURE() << "the file was taken";
        } catch (const EQmError& error) {
            const QString message = error.userMessage();
            EXPECT_TRUE(message.contains(QStringLiteral("“汇总.sgfg”第2行"))) << message.toStdString();
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.message))) << message.toStdString();
        }
        EXPECT_EQ(dealQuantities(*tender), (QMap<int, double>({ { 104, 9 } })));
    }
}

TEST_F(TstgGcl, AWorkbookImportsItsRowsAndSkipsRowsWithoutNumber)
{
    const QString book = GetExePath() + QStringLiteral("汇总.xlsx");
    // The titles stand in an order of their own with 备注 among them, so columns must be found by
    // title. The bill number is trimmed before matching. The row without a number is not reported
    // as failed, and the m2 row matches with 0, which the map leaves out.
    writeXlsx(book,
        { { "名称", "清单编号", "单位", "备注", "单价", "合同计量" }, { "挖土方", " 203-1-a ", "m3", "", 11.0, 7.5 },
            { "无编号", "", "m3", "", 1.0, 1.0 }, { "挖土方", "203-1-a", "m2", "", 11.0, 0.0 },
            { "不存在", "999-1", "m", "", 1.0, 2.0 } });
    const auto tender = OpenListed(addMainTender());
    tender->ImportGclSubGatherExcel(book);
    EXPECT_EQ(dealQuantities(*tender), (QMap<int, double>({ { 102, 7.5 } })));
    EXPECT_EQ(fails, QStringList({ "999-1" }));
}

TEST_F(TstgGcl, LettersInAQuantityRefuseTheWorkbookAndChangeNothing)
{
    const QString book = GetExePath() + QStringLiteral("汇总.xlsx");
    // The first data row is good and would fit bill 102. It must not be applied either, so every
    // figure has to be read before the stage is changed.
    writeXlsx(book,
        { { "名称", "清单编号", "单位", "备注", "单价", "合同计量" }, { "挖土方", "203-1-a", "m3", "", 11.0, 7.5 },
            { "挖土方", "203-1-a", "m2", "", 11.0, "abc" } });
    const auto tender = OpenListed(addMainTender());
    EXPECT_THROW(tender->ImportGclSubGatherExcel(book), EExcelFile);
    EXPECT_EQ(dealQuantities(*tender), (QMap<int, double>({ { 104, 9 } })));
}

TEST_F(TstgGcl, AWorkbookWithoutTheTitlesChangesNothing)
{
    const QString book = GetExePath() + QStringLiteral("汇总.xlsx");
    // 合同计量 is missing here, so there is no quantity to take. This ends in an error message,
    // whereas a bad figure throws EExcelFile.
    writeXlsx(book, { { "清单编号", "名称", "单位", "单价" }, { "203-1-a", "挖土方", "m3", 11.0 } });
    const auto tender = OpenListed(addMainTender());
    tender->ImportGclSubGatherExcel(book);
    EXPECT_EQ(ui.texts(Kind::Error), QStringList({ "导入的Excel格式有误！" }));
    EXPECT_EQ(dealQuantities(*tender), (QMap<int, double>({ { 104, 9 } })));
}

} // namespace
