// Every gather kind of the bills gather on one tender whose ledger has each
// fixed item a kind starts at: which table a kind fills, which items it
// reads and the rows it adds, row by row.

#include "dataset/TndDataSet.h"
#include "reports/memory/TrmBillsGatherData.h"
#include "tests/reports/memory_multi/MultiTenderFixture.h"

namespace
{

// The ledger (price × quantity, contract and change quantities):
//   1 第一部分
//     1-1 路基 > 203-1 挖方 10 × 5 (2 + 1)
//     204-1 填方 4 × 10 (5), a bill among the work items
//     1-2 桥梁 > 403-1 钢筋 2 × 10 (4)
//   2 第二部分 > 2-1 隧道 > 503-1 洞身 100 × 2 (1)
//   3 第三部分 > 3-1 绿化 > 701-1 植树 5 × 4 (4)
//   fixed items 21, 40, 47 and 48, each over one bill
// and one change order with one bill. Tender 2 has the same ledger.
class BillsGatherKinds : public MultiTender
{
protected:
    BillsGatherKinds()
    {
        const QList<LedgerRow> ledger { { 1, -1, "1", nullptr, "第一部分", nullptr },
            { 101, 1, "1-1", nullptr, "路基", nullptr }, { 201, 101, nullptr, "203-1", "挖方", "m3", 10, 5, 2, 1 },
            { 202, 1, nullptr, "204-1", "填方", "m3", 4, 10, 5 }, { 102, 1, "1-2", nullptr, "桥梁", nullptr },
            { 203, 102, nullptr, "403-1", "钢筋", "kg", 2, 10, 4 }, { 2, -1, "2", nullptr, "第二部分", nullptr },
            { 111, 2, "2-1", nullptr, "隧道", nullptr }, { 211, 111, nullptr, "503-1", "洞身", "m", 100, 2, 1 },
            { 3, -1, "3", nullptr, "第三部分", nullptr }, { 121, 3, "3-1", nullptr, "绿化", nullptr },
            { 221, 121, nullptr, "701-1", "植树", "株", 5, 4, 4 },
            { 21, -1, nullptr, nullptr, "土地征用及拆迁补偿", nullptr },
            { 231, 21, nullptr, "801-1", "征地", "亩", 1000, 2, 1 }, { 40, -1, nullptr, nullptr, "计日工", nullptr },
            { 240, 40, nullptr, "101-1", "劳务", "工日", 100, 3, 1 }, { 47, -1, nullptr, nullptr, "拆迁", nullptr },
            { 247, 47, nullptr, "802-1", "拆房", "m2", 50, 2, 2 }, { 48, -1, nullptr, nullptr, "迁改", nullptr },
            { 248, 48, nullptr, "803-1", "改线", "处", 500, 1 } };
        addTender(1, QStringLiteral("一标段"), ledger,
            { QStringLiteral("INSERT INTO BGL (ID, Code, Name, TotalPrice, CreatePhaseID) "
                             "VALUES (1, 'BG-1', '涵洞变更', 30, 1)"),
                QStringLiteral("INSERT INTO BGBills (ID, BGID, B_Code, Name, Units, Price, Quantity, TotalPrice) "
                               "VALUES (1, 1, '203-1', '挖方', 'm3', 10, 3, 30)") });
        addTender(2, QStringLiteral("二标段"), ledger); // the same ledger, for a tender in a design role
        module = std::make_unique<TrmBillsGatherData>(manager);
        module->Settings = [] { return TBillsGatherSettings {}; };
    }

    // The selection of tender 1, then tender 2 in the role.
    QList<const TSelectProject*> withTender2As(bool TSelectProject::*role)
    {
        for (int i : { 0, 1 }) {
            m_entries[i] = TSelectProject {};
            m_entries[i].ProjectID = i + 1;
            m_entries[i].IsTender = true;
        }
        m_entries[1].*role = true;
        return { &m_entries[0], &m_entries[1] };
    }

    std::unique_ptr<TrmBillsGatherData> module;

private:
    TSelectProject m_entries[2];
};

// The amount a table's rows are read by.
const char* amountColumnOf(const QString& table)
{
    if (table == QLatin1String("cdsProjectBills"))
        return "P_TotalPrice";
    if (table == QLatin1String("cdsProjectGclBills"))
        return "P_AddGatherTotalPrice";
    if (table == QLatin1String("cdsBGLFlow"))
        return "TotalPrice";
    return "AddGatherTotalPrice";
}

// The table's name, then one line per row: its code, name and amount.
QStringList outline(const TndDataSet& table)
{
    QStringList lines { table.Name() };
    const char* amount = amountColumnOf(table.Name());
    const bool flow = table.Name() == QLatin1String("cdsBGLFlow");
    for (int r = 0; r < table.RecordCount(); ++r) {
        const QString code = flow                  ? textAt(table, r, "MergeBGLCode")
            : textAt(table, r, "B_Code").isEmpty() ? textAt(table, r, "Code")
                                                   : textAt(table, r, "B_Code");
        lines << QStringLiteral("%1 %2 %3").arg(code, textAt(table, r, "Name")).arg(floatAt(table, r, amount));
    }
    return lines;
}

// A kind, then its table and rows (see outline).
struct KindCase {
    int kind;
    QStringList rows;
};

TEST_F(BillsGatherKinds, EachKindFillsItsTableWithTheItemsItReads)
{
    const KindCase cases[] = {
        { 0,
            { "cdsFxBills", "1 第一部分 58", "1-1 路基 30", "203-1 挖方 30", "1-2 桥梁 8", "403-1 钢筋 8",
                "204-1 填方 20", "2 第二部分 100", "2-1 隧道 100", "503-1 洞身 100", "3 第三部分 20", "3-1 绿化 20",
                "701-1 植树 20", " 土地征用及拆迁补偿 1000", "801-1 征地 1000", " 计日工 100", "101-1 劳务 100",
                " 拆迁 100", "802-1 拆房 100", " 迁改 0", "803-1 改线 0" } },
        { 1,
            { "cdsFxBills", "1 第一部分 58", "1-1 路基 30", "2 第二部分 100", "2-1 隧道 100", "3 第三部分 20",
                "3-1 绿化 20", " 土地征用及拆迁补偿 1000", " 计日工 100", " 拆迁 100", " 迁改 0" } },
        // The lists of bills take the leaves the ledger counts as bills:
        // the third part stands where the shipped template keeps its
        // provisional sums (3), so 701-1 is a bill of none of them.
        { 2,
            { "cdsGclBills", "101-1 劳务 100", "203-1 挖方 30", "204-1 填方 20", "403-1 钢筋 8", "503-1 洞身 100",
                "801-1 征地 1000", "802-1 拆房 100", "803-1 改线 0" } },
        { 3,
            { "cdsProjectBills", "1 第一部分 58", "1-1 路基 30", "2 第二部分 100", "2-1 隧道 100", "3 第三部分 20",
                "3-1 绿化 20", " 土地征用及拆迁补偿 1000", " 计日工 100", " 拆迁 100", " 迁改 0" } },
        { 4,
            { "cdsEstimateBills", "1 第一部分 58", "1-1 路基 30", "2 第二部分 100", "2-1 隧道 100", "3 第三部分 20",
                "3-1 绿化 20", " 土地征用及拆迁补偿 1000", " 计日工 100", " 拆迁 100", " 迁改 0",
                " 公路基本造价 1378" } },
        { 5,
            { "cdsEstimateBills", "1 第一部分 58", "1-1 路基 30", "2 第二部分 100", "2-1 隧道 100", "3 第三部分 20",
                "3-1 绿化 20", " 土地征用及拆迁补偿 1000", " 计日工 100", " 拆迁 100", " 迁改 0",
                " 公路基本造价 1378" } },
        // Kinds 6 and 9 close on the shipped template's daywork (2) and
        // provisional sums (3), here the second and third parts: their
        // bills show in those rows, not among the bills.
        { 6,
            { "cdsProjectGclBills", "101-1 劳务 100", "203-1 挖方 30", "204-1 填方 20", "403-1 钢筋 8",
                "801-1 征地 1000", "802-1 拆房 100", "803-1 改线 0", " 小计 1258", " 变更引起调整合计 0",
                " 工程项目调价合计 0", " 工程项目索赔合计 0", " 发包人索赔（扣减） 0", " 计日工支出合计 100",
                " 暂列金额合计 20", " 暂估价调整合计 0", " 奖励合计 0", " 金额合计 178", " 设备费 0" } },
        // Kinds 7 and 8 read the chapters, the children of the template's
        // item 1, here the first part's work items up to its first bill;
        // kind 11 reads the template's item 1 and everything below it, kind
        // 12 its children with their bills and kind 13 the whole ledger.
        { 7, { "cdsFxBills", "1-1 路基 30", " 金额合计 30" } },
        { 8, { "cdsFxBills", "1-1 路基 30" } },
        { 9,
            { "cdsProjectGclBills", "101-1 劳务 100", "203-1 挖方 30", "204-1 填方 20", "403-1 钢筋 8",
                "801-1 征地 1000", "802-1 拆房 100", "803-1 改线 0", " 第100章至900章清单合计 1258", " 计日工合计 100",
                " 暂列金额合计 20", " 其他类别费用合计 -1200", " 金额合计 178" } },
        { 10, { "cdsBGLFlow", "  0", "BG-1 挖方 30" } },
        { 11,
            { "cdsProjectBills", "1 第一部分 58", "1-1 路基 30", "203-1 挖方 30", "1-2 桥梁 8", "403-1 钢筋 8",
                "204-1 填方 20", " 金额合计 58", " 金额总计：58.00 0" } },
        { 12, { "cdsFxBills", "1-1 路基 30", "203-1 挖方 30", "1-2 桥梁 8", "403-1 钢筋 8", "204-1 填方 20" } },
        { 13,
            { "cdsFxBills", "1 第一部分 58", "1-1 路基 30", "203-1 挖方 30", "1-2 桥梁 8", "403-1 钢筋 8",
                "204-1 填方 20", "2 第二部分 100", "2-1 隧道 100", "503-1 洞身 100", "3 第三部分 20", "3-1 绿化 20",
                "701-1 植树 20", " 土地征用及拆迁补偿 1000", "801-1 征地 1000", " 计日工 100", "101-1 劳务 100",
                " 拆迁 100", "802-1 拆房 100", " 迁改 0", "803-1 改线 0" } },
        { 14,
            { "cdsProjectGclBills", "101-1 劳务 100", "203-1 挖方 30", "204-1 填方 20", "403-1 钢筋 8",
                "503-1 洞身 100", "801-1 征地 1000", "802-1 拆房 100", "803-1 改线 0", " 合计 1358" } },
        { 15,
            { "cdsEstimateBills", " 土地征用及拆迁补偿 1000", "801-1 征地 1000", " 土地征用及拆迁补偿费用合计 1000" } },
        { 16,
            { "cdsFxBills", "1 第一部分 58", "1-1 路基 30", "203-1 挖方 30", "1-2 桥梁 8", "403-1 钢筋 8",
                "204-1 填方 20", "2 第二部分 100", "2-1 隧道 100", "503-1 洞身 100", "3 第三部分 20", "3-1 绿化 20",
                "701-1 植树 20", " 土地征用及拆迁补偿 1000", "801-1 征地 1000", " 计日工 100", "101-1 劳务 100",
                " 拆迁 100", "802-1 拆房 100", " 迁改 0", "803-1 改线 0", " 公路基本造价 1378" } },
        { 17,
            { "cdsEstimateBills", "1 第一部分 58", "1-1 路基 30", "2 第二部分 100", "2-1 隧道 100", "3 第三部分 20",
                "3-1 绿化 20", " 土地征用及拆迁补偿 1000", " 计日工 100", " 拆迁 100", " 迁改 0" } },
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.kind);
        const TndDataSet* table = module->GetDataSet(c.kind, select({ 1 }));
        ASSERT_TRUE(table);
        EXPECT_EQ(outline(*table), c.rows);
    }
    EXPECT_EQ(module->GetDataSet(18, select({ 1 })), nullptr);
}

// A kind, a design role of tender 2 and the group that role fills; a role
// the kind does not take (group null) leaves tender 2 gathered as usual.
struct RoleCase {
    int kind;
    bool TSelectProject::*role;
    const char* group;
};

TEST_F(BillsGatherKinds, EachKindGivesTheDesignRolesItTakesTheirGroups)
{
    using P = TSelectProject;
    const RoleCase cases[] = {
        { 4, &P::PreliminaryDesign, "PDTotalPrice" },
        { 4, &P::ConstructionDesign, "CDDTotalPrice" },
        { 4, &P::Feasibility, "PASTotalPrice" },
        { 4, &P::ApprovedEstimate, nullptr },
        { 5, &P::PreliminaryDesign, nullptr },
        { 5, &P::ConstructionDesign, nullptr },
        { 5, &P::Feasibility, nullptr },
        { 5, &P::ApprovedEstimate, "ABTotalPrice" },
        { 15, &P::PreliminaryDesign, "PDTotalPrice" },
        { 15, &P::ApprovedEstimate, nullptr },
        { 17, &P::ConstructionDesign, "CDDTotalPrice" },
        { 17, &P::Feasibility, "PASTotalPrice" },
        { 17, &P::ApprovedEstimate, nullptr },
        { 0, &P::PreliminaryDesign, nullptr },
        { 3, &P::ConstructionDesign, nullptr },
        { 7, &P::Feasibility, nullptr },
        { 11, &P::ApprovedEstimate, nullptr },
        { 16, &P::PreliminaryDesign, nullptr },
    };
    for (const RoleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << (c.group ? c.group : "-"));
        const TndDataSet* alone = module->GetDataSet(c.kind, select({ 1 }));
        ASSERT_TRUE(alone);
        const double own = floatAt(*alone, 0, "TotalPrice");
        ASSERT_NE(own, 0);
        const TndDataSet* table = module->GetDataSet(c.kind, withTender2As(c.role));
        ASSERT_TRUE(table);
        if (c.group) {
            EXPECT_DOUBLE_EQ(floatAt(*table, 0, "TotalPrice"), own) << "the design tender adds nothing";
            EXPECT_DOUBLE_EQ(floatAt(*table, 0, c.group), own);
        } else {
            EXPECT_DOUBLE_EQ(floatAt(*table, 0, "TotalPrice"), 2 * own);
        }
    }
}

} // namespace
