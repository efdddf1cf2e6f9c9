/*
 * Runs gathers over fake tenders and checks the database that TrpgGatherData holds afterwards. A
 * test fills set.tenders by tender ID, gather() runs TProjGather over a selection of them, and the
 * callback hands the run to WriteGather(). The tables are then read back with SQL through
 * data.Connection(). Leaf bills are priced at 10, so expected amounts follow from the quantity
 * given to smallTender(). An ID taken out of the set stands for a tender that cannot be opened.
 */
#include "gather/project/TrpgGatherData.h"
#include "gather/project/TProjGather.h"
#include "gather/project/TrpgGatherRows.h"
#include "platform/SqlDatabase.h"
#include "tests/gather/project/FakeGatherTender.h"
#include "tests/support/ListedTender.h"
#include "tests/support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace
{

class TrpgGatherDataTest : public testing::Test
{
protected:
    void SetUp() override { PrepareTenderFolders(); }

    // Gathers the tenders of the set into data.
    void gather(
        TrpgGatherData& data, const QList<TGatherProjInfo>& tenders, std::optional<QStringList> types = std::nullopt)
    {
        // The result reaches data only through this callback, so a run that throws before calling
        // it has written nothing to data.
        TProjGather run(0, 0, [&](TProjGather& done) { data.WriteGather(done); });
        run.Opener = set.opener();
        run.Run(tenders, types);
    }

    // Lists only tables with the r_ prefix, so a table like DealBills, which a test creates
    // itself, does not show up.
    QStringList gatherTables(TrpgGatherData& data)
    {
        QStringList names;
        for (const QString& name : data.Connection().tableNames())
            if (name.startsWith(QStringLiteral("r_")))
                names << name;
        return names;
    }

    // A query without a value comes back as an invalid QVariant, which converts to 0 or an empty
    // string. Where the existence of a row matters, count rows instead of expecting 0.
    QVariant scalar(TrpgGatherData& data, const QString& sql, const QVariantList& params = {})
    {
        return data.Connection().scalar(sql, params).value_or(QVariant());
    }

    // Members are constructed before SetUp() runs, so home already exists when
    // PrepareTenderFolders() is called.
    TempProgramFolder home;
    FakeTenderSet set;
};

// One chapter with a single leaf bill at price 10, and a pay item of the same amount:
// smallTender(3) gives 30 for both. Tenders with the quantities 1, 2 and 3 therefore add up to 60.
FakeTenderData smallTender(double quantity, int changeOrderID = 1)
{
    FakeTenderData data;
    data.top = { node(bills(2, QStringLiteral("2"), {}, QStringLiteral("第200章")),
        { node(bills(301, {}, QStringLiteral("203-1-a"), QStringLiteral("挖土方"), 10, quantity)) }) };
    data.payItems = { { 1, QStringLiteral("本期完成计量"), 0, false, quantity * 10 } };
    data.extras.ChangeOrders = { { changeOrderID, QStringLiteral("BG-01"), QStringLiteral("变更一"), 500 } };
    data.extras.Properties = { { 1, QStringLiteral("ContractPrice"), QStringLiteral("1000") } };
    return data;
}

TEST_F(TrpgGatherDataTest, ThreeTendersAndTwoSpecialTypesGiveTheirTables)
{
    // The quantity equals the ID, so the ordinary tenders 1 to 3 bring 10, 20 and 30, while 40 and
    // 50 belong to the special tenders and must stay out of the total of 60.
    for (int id = 1; id <= 5; ++id)
        set.tenders[id] = smallTender(id, 7); // every change order has ID 7
    TrpgGatherData data;
    gather(data,
        { entry(1, QStringLiteral("一标")), entry(2, QStringLiteral("二标")), entry(3, QStringLiteral("三标")),
            entry(4, QStringLiteral("概算"), 1), entry(5, QStringLiteral("设计"), 2) },
        QStringList { QStringLiteral("概算"), QStringLiteral("设计") });

    const QStringList tables = gatherTables(data);
    // contains() compares case-sensitively, so this list fixes the exact spelling of the table
    // names, r_Projproperties_Gather included.
    for (const char* name : { "r_GatherProj", "r_Bills", "r_Bills_Gather", "r_Bills_Proj1", "r_Bills_Proj2",
             "r_Bills_Proj3", "r_Bills_TransProj", "r_Bills_SProj1", "r_Bills_SProj2", "r_BGL_TransProj",
             "r_DealPay_Gather", "r_DealPay_Proj1", "r_DealPay_Proj3", "r_DealPay_TransProj", "r_DealPay_SProj1",
             "r_DealPay_SProj2", "r_ProjProperties_TransProj", "r_Projproperties_Gather" })
        EXPECT_TRUE(tables.contains(QString::fromLatin1(name))) << name;
    // Tenders 4 and 5 have special types, so they get SProj tables and do not continue the Proj
    // numbering.
    EXPECT_FALSE(tables.contains(QStringLiteral("r_Bills_Proj4")));

    // Two nodes and the total row per tender.
    EXPECT_EQ(scalar(data, QStringLiteral("SELECT group_concat(DISTINCT ProjID) FROM r_Bills_TransProj")).toString(),
        QStringLiteral("0,1,2"));
    EXPECT_EQ(scalar(data, QStringLiteral("SELECT count(*) FROM r_Bills_TransProj")).toInt(), 9);
    EXPECT_DOUBLE_EQ(
        scalar(data, QStringLiteral("SELECT TotalPrice_Rc FROM r_Bills_Gather WHERE ID = 2")).toDouble(), 60);
    // Type 2 is tender 5, hence 5 x 10 = 50. The condition ID >= 101 finds the leaf without fixing
    // the ID it has in the gather, whereas the chapter is addressed by its own ID 2.
    EXPECT_DOUBLE_EQ(
        scalar(data,
            QStringLiteral("SELECT TotalPrice FROM r_Bills_SProj2 WHERE ID >= 101 AND ProjID = -3 AND ProjType = 2"))
            .toDouble(),
        50);
    // Special tenders share the project ID -3 and are told apart by ProjType, so two of them give
    // two rows.
    EXPECT_EQ(scalar(data, QStringLiteral("SELECT count(*) FROM r_GatherProj WHERE ID = -3")).toInt(), 2);
    // The special tenders' change orders share ID 7 and still both arrive.
    EXPECT_EQ(
        scalar(data, QStringLiteral("SELECT count(*) FROM r_BGL_TransProj WHERE ID = 7 AND ProjID = -3")).toInt(), 2);
    EXPECT_EQ(scalar(data, QStringLiteral("SELECT Name FROM r_ProjProperties_Gather WHERE ID = 0")).toString(),
        QStringLiteral("CONTRACTPRICE"));
    EXPECT_DOUBLE_EQ(
        scalar(data, QStringLiteral("SELECT AddTotalPrice FROM r_DealPay_Gather WHERE ID = 1")).toDouble(), 60);
    EXPECT_EQ(scalar(data, QStringLiteral("SELECT count(*) FROM r_DealPay_TransProj")).toInt(), 3);
}

TEST_F(TrpgGatherDataTest, DesignQuantityTextsAndPrices)
{
    // The amount is 10 x 10 = 100, and DgnPrice1 is that amount divided by the first design
    // quantity: 100 / 2.5 = 40. A first quantity of 0 gives price 0 and an empty text even though
    // the second is 3; a second quantity of 0 drops the slash.
    const struct {
        double dgn1;
        double dgn2;
        const char* text;
        double price1;
    } cases[] = { { 12, 3, "12/3", 100.0 / 12 }, { 12, 0, "12", 100.0 / 12 }, { 0, 3, "", 0 },
        { 2.5, 0.125, "2.5/0.125", 40 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        set.tenders.clear();
        FakeTenderData data = smallTender(10);
        data.top[0].children[0].row.Design[TProjCalc::DgnQuantity1] = c.dgn1;
        data.top[0].children[0].row.Design[TProjCalc::DgnQuantity2] = c.dgn2;
        set.tenders[1] = data;
        TrpgGatherData db;
        gather(db, { entry(1, QStringLiteral("一标")) });
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT DgnQuantity FROM r_Bills_Proj1 WHERE ID >= 101")).toString(),
            QString::fromUtf8(c.text));
        EXPECT_DOUBLE_EQ(
            scalar(db, QStringLiteral("SELECT DgnPrice1 FROM r_Bills_Proj1 WHERE ID >= 101")).toDouble(), c.price1);
    }
    EXPECT_EQ(TrpgBillsCalcData::PairText(1e20, 0), QStringLiteral("1E+20"));
    // In binary the sum is slightly more than 0.3, and those trailing digits must not reach the
    // text.
    EXPECT_EQ(TrpgBillsCalcData::PairText(0.1 + 0.2, 0), QStringLiteral("0.3"));
}

TEST_F(TrpgGatherDataTest, SecondGatherLeavesNoStaleTableAndReplacesTheFile)
{
    for (int id = 1; id <= 3; ++id)
        set.tenders[id] = smallTender(id);
    TrpgGatherData data;
    data.Connection().exec(QStringLiteral("CREATE TABLE DealBills (ID INT, Name TEXT)"));
    data.Connection().execute(QStringLiteral("INSERT INTO DealBills VALUES (1, '合同清单')"));
    // The second gather changes the file behind this object but not the object, so code holding a
    // reference to the connection can keep it.
    SqlDatabase* connection = &data.Connection();
    gather(
        data, { entry(1, QStringLiteral("一标")), entry(2, QStringLiteral("二标")), entry(3, QStringLiteral("三标")) });
    const QString first = data.FileName();
    gather(data, { entry(2, QStringLiteral("二标")) });

    EXPECT_FALSE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(data.FileName()));
    EXPECT_EQ(&data.Connection(), connection);
    const QStringList tables = gatherTables(data);
    EXPECT_FALSE(tables.contains(QStringLiteral("r_Bills_Proj2")));
    EXPECT_FALSE(tables.contains(QStringLiteral("r_DealPay_Proj3")));
    // Only the second run counts: one tender with two nodes and its total row.
    EXPECT_EQ(scalar(data, QStringLiteral("SELECT count(*) FROM r_Bills_TransProj")).toInt(), 3);
    // Tables that are not the gather's travel with the database.
    EXPECT_EQ(scalar(data, QStringLiteral("SELECT Name FROM DealBills")).toString(), QStringLiteral("合同清单"));
}

TEST_F(TrpgGatherDataTest, FailedGatherLeavesThePreviousDatabaseAsItWas)
{
    set.tenders[1] = smallTender(1);
    set.tenders[2] = smallTender(2);
    TrpgGatherData data;
    gather(data, { entry(1, QStringLiteral("一标")), entry(2, QStringLiteral("二标")) });
    const QString file = data.FileName();
    // The second tender can no longer be opened.
    set.tenders.erase(2);
    EXPECT_THROW(
        gather(data, { entry(1, QStringLiteral("一标")), entry(2, QStringLiteral("二标")) }), EProjGatherError);
    EXPECT_EQ(data.FileName(), file);
    EXPECT_EQ(scalar(data, QStringLiteral("SELECT count(*) FROM r_GatherProj")).toInt(), 2);
    // A single file in the folder shows that the failed run left no second database beside the old
    // one.
    const QDir temp(QFileInfo(file).absolutePath());
    EXPECT_EQ(temp.entryList(QDir::Files).size(), 1)
        << temp.entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
}

// The added tables hold rows of zeros, one for the chapter and one for the leaf; they are not
// empty.
TEST_F(TrpgGatherDataTest, MissingSpecialTablesAreAddedWithZeroRows)
{
    set.tenders[1] = smallTender(4);
    TrpgGatherData data;
    gather(data, { entry(1, QStringLiteral("一标")) }, QStringList { QStringLiteral("概算") });
    // ProjType is the one-based position in this list, so 设计 becomes SProj2 and 预算 becomes SProj3.
    data.EnsureSpecialTables({ QStringLiteral("概算"), QStringLiteral("设计"), QStringLiteral("预算") });

    EXPECT_EQ(
        scalar(data, QStringLiteral("SELECT count(*) FROM r_Bills_SProj3 WHERE ProjID = -3 AND ProjType = 3")).toInt(),
        2);
    EXPECT_EQ(scalar(data,
                  QStringLiteral("SELECT count(*) FROM r_Bills_SProj2 WHERE TotalPrice = 0 AND DgnQuantity = ''"
                                 " AND ZoneDealQuantity IS NULL"))
                  .toInt(),
        2);
    EXPECT_FALSE(gatherTables(data).contains(QStringLiteral("r_DealPay_SProj2")));
}

} // namespace
