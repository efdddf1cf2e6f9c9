/*
 * Checks the contract summary built from a selection of tenders. A plain tender gives one row,
 * taking its contract data from the project properties and its amount from the ledger; a tender
 * marked MultiContract gives one row for each ledger node that carries a contract code. A total
 * row closes the table. The fixture writes four tenders, and each test passes a selection straight
 * to the module, without going through a data type of the manager.
 */
#include "dataset/TndDataSet.h"
#include "reports/memory/TrmDealInfosData.h"
#include "tests/reports/memory_multi/MultiTenderFixture.h"

namespace
{

// Gives the SQL statements that set up a tender's contract properties. The old CONTRACTPRICE is
// deleted before the new one is inserted, so a single row of that name remains. The price is
// formatted by QString::arg with its default six significant digits, so use amounts that fit, such
// as 5000 or 700.
QStringList propertiesOf(const char* dealIndex, const char* dealName, double contractPrice)
{
    return { QStringLiteral("INSERT INTO ProjProperties (ID, Name, PropValue) VALUES (90, 'DEALINDEX', '%1'), "
                            "(91, 'DEALNAME', '%2'), (92, 'CNAME', '路桥公司'), (93, 'DEALTYPE', '施工')")
                 .arg(QString::fromUtf8(dealIndex), QString::fromUtf8(dealName)),
        QStringLiteral("DELETE FROM ProjProperties WHERE Name = 'CONTRACTPRICE'"),
        QStringLiteral("INSERT INTO ProjProperties (ID, Name, PropValue) VALUES (94, 'CONTRACTPRICE', '%1')")
            .arg(contractPrice) };
}

// Extra fields that turn a ledger node into a contract. The payable amount is gathered less cut,
// so 1000 and 100 leave 900, while 400 and 400 leave 0.
QVariantMap contractOf(const char* code, double gathered, double cut, double paid)
{
    return { { "DealCode", QString::fromUtf8(code) }, { "DealCompany", QStringLiteral("分包一队") },
        { "DealType", QStringLiteral("分包") }, { "AddGatherTotalPrice", gathered }, { "AddCutTotalPrice", cut },
        { "AddPayTotalPrice", paid } };
}

class DealInfos : public MultiTender
{
protected:
    DealInfos()
        : module(manager)
    {
        addTender(1, QStringLiteral("一标段"),
            { { 1, -1, "1", nullptr, "第一部分", nullptr }, { 201, 1, nullptr, "203-1", "挖土方", "m3", 10, 100 } },
            propertiesOf("HT-01", "一标段合同", 5000));
        addTender(2, QStringLiteral("二标段"),
            { { 1, -1, "1", nullptr, "第一部分", nullptr }, { 201, 1, nullptr, "203-1", "挖土方", "m3", 12, 50 } },
            propertiesOf("HT-02", "二标段合同", 700));
        // The two contracts are nested: FB-2 lies under FB-1, and the single bill of 10 × 40 = 400
        // lies under both.
        addTender(3, QStringLiteral("多合同"),
            { { 1, -1, "1", nullptr, "路基工程", nullptr, 0, 0, 0, 0, contractOf("FB-1", 1000, 100, 450) },
                { 101, 1, "1-1", nullptr, "土方", nullptr, 0, 0, 0, 0, contractOf("FB-2", 400, 400, 0) },
                { 201, 101, nullptr, "203-1", "挖土方", "m3", 10, 40 } });
        addTender(4, QStringLiteral("无合同编号"), { { 1, -1, "1", nullptr, "第一部分", nullptr } });
    }

    // Plain tenders come first and multi-contract ones after them, and the tests' row numbers rely
    // on this order. The pointers returned stay valid as long as the fixture lives.
    QList<const TSelectProject*> multi(const QList<int>& plain, const QList<int>& multiContract)
    {
        QList<const TSelectProject*> selection = select(plain);
        for (int id : multiContract) {
            auto& entry = m_multi.emplace_back(std::make_unique<TSelectProject>());
            entry->ProjectID = id;
            entry->IsTender = true;
            entry->MultiContract = true;
            selection.append(entry.get());
        }
        return selection;
    }

    TrmDealInfosData module;

private:
    // Held by pointer so that growth of the vector does not move entries whose addresses were
    // already handed out.
    std::vector<std::unique_ptr<TSelectProject>> m_multi;
};

TEST_F(DealInfos, PlainTendersGiveOneRowEachAndTheTotal)
{
    const TndDataSet* table = module.GetDataSet(select({ 1, 2 }));
    ASSERT_EQ(table->RecordCount(), 3);
    EXPECT_EQ(textAt(*table, 0, "DealCode"), QStringLiteral("HT-01"));
    EXPECT_EQ(textAt(*table, 0, "DealName"), QStringLiteral("一标段合同"));
    EXPECT_EQ(textAt(*table, 0, "DealCompany"), QStringLiteral("路桥公司"));
    EXPECT_DOUBLE_EQ(floatAt(*table, 0, "ContractPrice"), 5000);
    // 10 × 100 from the ledger, independent of the contract price of 5000 in the properties.
    EXPECT_DOUBLE_EQ(floatAt(*table, 0, "DealTotalPrice"), 1000);
    EXPECT_TRUE(isNullAt(*table, 0, "PayPercent")) << "nothing payable yet";
    EXPECT_EQ(textAt(*table, 2, "DealType"), QStringLiteral("合计"));
    // 1000 from the first tender plus 12 × 50 = 600 from the second.
    EXPECT_DOUBLE_EQ(floatAt(*table, 2, "DealTotalPrice"), 1600);
    EXPECT_DOUBLE_EQ(floatAt(*table, 2, "ContractPrice"), 5700);
}

TEST_F(DealInfos, MultiContractTenderGivesARowPerContractNode)
{
    const TndDataSet* table = module.GetDataSet(multi({ 1 }, { 3, 4 }));
    // The plain tender, the parent and the child contract, then the total;
    // the tender without contract codes adds nothing.
    ASSERT_EQ(table->RecordCount(), 4);
    EXPECT_EQ(textAt(*table, 1, "DealCode"), QStringLiteral("FB-1"));
    EXPECT_EQ(textAt(*table, 1, "DealName"), QStringLiteral("路基工程"));
    EXPECT_DOUBLE_EQ(floatAt(*table, 1, "PayTotalPrice"), 900);
    EXPECT_DOUBLE_EQ(floatAt(*table, 1, "PayingTotalPrice"), 450);
    EXPECT_DOUBLE_EQ(floatAt(*table, 1, "PayPercent"), 50);
    EXPECT_EQ(textAt(*table, 2, "DealCode"), QStringLiteral("FB-2"));
    EXPECT_TRUE(isNullAt(*table, 2, "PayPercent")) << "payments equal to deductions leave nothing payable";
    // The total's percentage comes from its own sums: 450 / (1400 - 500).
    EXPECT_DOUBLE_EQ(floatAt(*table, 3, "PayTotalPrice"), 900);
    EXPECT_DOUBLE_EQ(floatAt(*table, 3, "PayPercent"), 50);
    // The bill of 400 counts once for the parent contract and once for the child, next to 1000
    // from the plain tender.
    EXPECT_DOUBLE_EQ(floatAt(*table, 3, "DealTotalPrice"), 1000 + 400 + 400);
}

} // namespace
