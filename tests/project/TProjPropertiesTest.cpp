/*
 * Drives TProjProperties and the free function GetAuditStatusText against the ProjProperties
 * table. Tests put rows in with insert or call setters, then look from both sides: the object's
 * typed getters, and the raw rows or stored(). Load ties an object to a database and has to come
 * before setters and SaveAll. Many setters write through at once, whereas the contract and road
 * records and the payment digits wait in memory for SaveAll. A second object, named again, is
 * loaded where a test must show that a value came from the table and not from memory.
 */
#include "project/properties/TProjProperties.h"

#include "platform/SqlDatabase.h"
#include "tests/project/PropertyFixtures.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"

#include <functional>
#include <gtest/gtest.h>

namespace
{

const QString kTable = QStringLiteral("ProjProperties");

class TProjPropertiesTest : public testing::Test
{
protected:
    ScriptedInteraction ui;
    SqlDatabase db = makeMainDatabase();

    // Asks the inquiry for the next id, so a test can add any number of rows without choosing ids
    // that might collide.
    void insert(const QString& name, const QString& value)
    {
        insertPropertyRow(db, kTable, props().NextID(), name, value);
    }
    // Reads through a new inquiry on each call. A null value becomes nullopt while a stored empty
    // text stays an empty string, which lets a test tell a key that was never written from one
    // that was written empty.
    std::optional<QString> stored(const QString& name)
    {
        TPropertyInquiry inquiry(db, kTable);
        const QVariant value = inquiry.ReadValue(name);
        return value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
    }
    // Creates the inquiry on the first call and returns the same one for the rest of the test.
    TPropertyInquiry& props()
    {
        if (!m_inquiry)
            m_inquiry = std::make_unique<TPropertyInquiry>(db, kTable);
        return *m_inquiry;
    }

private:
    // Declared after db, so it is destroyed before the database it was built on.
    std::unique_ptr<TPropertyInquiry> m_inquiry;
};

} // namespace

TEST(GetAuditStatusText, NamesTheStatus)
{
    // Status -1 is the one whose text depends on the phase count: with no phase it reads 原报, with
    // 1 or 5 phases 批复. Status 0 reads 原报 even with 3 phases, and a positive status puts its
    // number in front of 审, so 12 gives "12 审".
    const struct {
        int status;
        int phaseCount;
        const char* text;
    } cases[] = {
        { -1, 0, "原报" },
        { -1, 1, "批复" },
        { -1, 5, "批复" },
        { 0, 0, "原报" },
        { 0, 3, "原报" },
        { 1, 1, "1 审" },
        { 12, 4, "12 审" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << "/" << c.phaseCount);
        EXPECT_EQ(GetAuditStatusText(c.status, c.phaseCount), QString::fromUtf8(c.text));
    }
}

TEST_F(TProjPropertiesTest, ANewTenderReadsTheDefaults)
{
    TProjProperties p;
    p.Load(db);
    EXPECT_EQ(p.QuantityDigit(), 3);
    EXPECT_EQ(p.PriceDigit(), 2);
    EXPECT_EQ(p.TotalPriceDigit(), 0);
    EXPECT_EQ(p.QuantityFormat(), QStringLiteral("0.###"));
    EXPECT_EQ(p.PriceFormat(), QStringLiteral("0.##"));
    EXPECT_EQ(p.TotalPriceFormat(), QStringLiteral("0"));
    EXPECT_EQ(p.PriceDigitMin(), 0);
    EXPECT_FALSE(p.DealPayAloneDigit());
    EXPECT_EQ(p.GetAuditStatus(), -1);
    // Follows from the two defaults together: status -1 with a phase count of 0 gives 原报.
    EXPECT_EQ(p.GetAuditStatusText(), QStringLiteral("原报"));
    EXPECT_EQ(p.GetAuditCompany(), QString());
    EXPECT_EQ(p.GetFinalAuditCount(), 0);
    EXPECT_EQ(p.PhaseCount(), 0);
    EXPECT_FALSE(p.LockedLedgerData());
    EXPECT_EQ(p.ContractPrice(), 0);
    EXPECT_EQ(p.SubsistStart(), 0);
    EXPECT_FALSE(p.ShowPriceChange());
    // Not every switch is off by default. This one, ShowOverRange and the two report state
    // switches read True when no row exists, so a missing row must not simply be taken as False.
    EXPECT_TRUE(p.ShowBGLCode());
    EXPECT_FALSE(p.ShowDesignQuantity());
    EXPECT_FALSE(p.ShowAlias());
    EXPECT_TRUE(p.ShowOverRange());
    EXPECT_FALSE(p.ShowApprovalCode());
    EXPECT_FALSE(p.ShowReportShading());
    EXPECT_TRUE(p.ReportShowState());
    EXPECT_TRUE(p.ReportShowStateWithoutReply());
    EXPECT_EQ(p.ReportShowStateText(), QStringLiteral("标段未批复"));
    EXPECT_EQ(p.Contract().ProjectName, QString());
    EXPECT_EQ(p.Road().LaneCount, 0);
    EXPECT_EQ(p.Baseline(), QString());
    EXPECT_EQ(p.UpdateFlag(), 0);
    EXPECT_FALSE(p.HasUnlockInfoPassword());
    // Reading writes nothing.
    EXPECT_TRUE(propertyRows(db, kTable).isEmpty());
}

TEST_F(TProjPropertiesTest, LoadFillsTheDigitGroups)
{
    // One table content and the digits Load must derive from it. The three arrays share the order
    // quantity, amount, price, which differs from the order in which the getters are usually
    // listed, so new cases need care here.
    struct DigitCase {
        const char* name;
        QList<QPair<QString, QString>> rows;
        int project[3]; // quantity, amount, price
        // Takes over the project digits unless a key ending in 1 overrides one of them. With
        // QuantityDigit1 = 1 and TotalPriceDigit1 = 3 over the project's 3, 0, 2 the result is 1,
        // 3, 2: the price, having no override, is still the project's.
        int common[3];
        // Quantity and amount follow the project, but the price stays at 3 in all cases, even
        // where PRICEDIGIT is 1.
        int material[3];
        int dealPayAmount; // the digits payment amounts round with
        // True when the payment group has the project group as its parent. Only the two cases that
        // store DEALPAYALONEDIGIT as True expect it to be detached.
        bool dealPayFollowsProject;
    };
    // The payment cases show which setting wins. A stored DEALPAYTPDIGIT of 2 has no effect while
    // the alone flag is False, so amounts use the project's 0; with the flag True they use 2. With
    // the flag True and no digit stored, the project's amount digits are taken as the start value,
    // 1 in that case. Text that is no whole number, such as "x" or "2.5", counts as absent and
    // gives the default.
    const DigitCase cases[] = {
        { "defaults", {}, { 3, 0, 2 }, { 3, 0, 2 }, { 3, 0, 3 }, 0, true },
        { "tender digits", { { "QUANTITYDIGIT", "4" }, { "TOTALPRICEDIGIT", "2" }, { "PRICEDIGIT", "1" } }, { 4, 2, 1 },
            { 4, 2, 1 }, { 4, 2, 3 }, 2, true },
        { "common digits of their own", { { "QuantityDigit1", "1" }, { "TotalPriceDigit1", "3" } }, { 3, 0, 2 },
            { 1, 3, 2 }, { 3, 0, 3 }, 0, true },
        { "payment digits ignored while following the tender",
            { { "DEALPAYTPDIGIT", "2" }, { "DEALPAYALONEDIGIT", "False" } }, { 3, 0, 2 }, { 3, 0, 2 }, { 3, 0, 3 }, 0,
            true },
        { "payment digits of their own", { { "DEALPAYTPDIGIT", "2" }, { "DEALPAYALONEDIGIT", "True" } }, { 3, 0, 2 },
            { 3, 0, 2 }, { 3, 0, 3 }, 2, false },
        { "payment digits alone default to the tender's amount digits",
            { { "TOTALPRICEDIGIT", "1" }, { "DEALPAYALONEDIGIT", "True" } }, { 3, 1, 2 }, { 3, 1, 2 }, { 3, 1, 3 }, 1,
            false },
        { "unreadable digits give the defaults",
            { { "QUANTITYDIGIT", "x" }, { "PRICEDIGIT", "2.5" }, { "QUANTITYDIGIT1", "" } }, { 3, 0, 2 }, { 3, 0, 2 },
            { 3, 0, 3 }, 0, true },
    };
    for (const DigitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so rows of the previous case have to go before the next
        // one inserts its own.
        db.exec(QStringLiteral("DELETE FROM ProjProperties"));
        for (const auto& row : c.rows)
            insert(row.first, row.second);
        TProjProperties p;
        p.Load(db);
        const TDecimalManager& m = p.DecimalManager();
        // Index 1 is the amount and index 2 the price, matching the order of the arrays in
        // DigitCase.
        const auto expectGroup = [](const TCalcDecimal& group, const int(&digits)[3]) {
            EXPECT_EQ(group.Quantity().Digits(), digits[0]);
            EXPECT_EQ(group.TotalPrice().Digits(), digits[1]);
            EXPECT_EQ(group.Price().Digits(), digits[2]);
        };
        expectGroup(m.ProjectDecimal(), c.project);
        expectGroup(m.CommonDecimal(), c.common);
        expectGroup(m.GLDecimal(), c.material);
        // Checks the digits that really apply, not the group's own setting: while the group
        // follows the project, its own setting may hold 2 and the effective value still be 0.
        EXPECT_EQ(m.DealPayDecimal().TotalPrice().GetEffectiveDigits(), c.dealPayAmount);
        EXPECT_EQ(m.DealPayDecimal().Parent() == &m.ProjectDecimal(), c.dealPayFollowsProject);
        EXPECT_EQ(m.DealPayDecimal().GetRoundingDigits().totalPrice, c.dealPayAmount);
        // The payment group defines digits for amounts alone; quantity and price remain unset in
        // every case, whether it follows the project or not.
        EXPECT_FALSE(m.DealPayDecimal().Quantity().IsSet());
        EXPECT_FALSE(m.DealPayDecimal().Price().IsSet());
        EXPECT_EQ(p.QuantityFormat(), TDecimal::GetFormatString(c.project[0]));
        EXPECT_EQ(p.TotalPriceFormat(), TDecimal::GetFormatString(c.project[1]));
        EXPECT_EQ(p.PriceFormat(), TDecimal::GetFormatString(c.project[2]));
        // The manager's own rounding digits are those of the project group, so neither the
        // overrides of the common group nor the payment digits may show up here.
        const RoundingDigits digits = m.GetRoundingDigits();
        EXPECT_EQ(digits.quantity, c.project[0]);
        EXPECT_EQ(digits.totalPrice, c.project[1]);
        EXPECT_EQ(digits.price, c.project[2]);
    }
}

TEST_F(TProjPropertiesTest, LoadReadsStoredValuesWhateverTheirNameCase)
{
    // The names below mix upper, lower and camel case on purpose, since lookups must not depend on
    // the case in which a row was stored.
    insert(QStringLiteral("PHASECOUNT"), QStringLiteral("2"));
    insert(QStringLiteral("lockedledgerdata"), QStringLiteral("True"));
    insert(QStringLiteral("ContractPrice"), QStringLiteral("123456789.12"));
    insert(QStringLiteral("PROJECTNAME"), QStringLiteral("某高速公路"));
    insert(QStringLiteral("CNAME_2"), QStringLiteral("第二承包人"));
    insert(QStringLiteral("LOADLENGTH"), QStringLiteral("12.5"));
    insert(QStringLiteral("LANECOUNT"), QStringLiteral("4"));
    insert(QStringLiteral("STARTPEG"), QStringLiteral("K0+000"));
    insert(QStringLiteral("SHOWBGLCODE"), QStringLiteral("False"));
    insert(QStringLiteral("REPORTSHOWSTATETEXT"), QStringLiteral("未批复"));
    insert(QStringLiteral("BASELINE"), QStringLiteral("2020-01-01"));
    insert(QStringLiteral("UPDATEFLAG"), QStringLiteral("7"));
    insert(QStringLiteral("AUDITSTATUS"), QStringLiteral("-1"));

    TProjProperties p;
    p.Load(db);
    EXPECT_EQ(p.PhaseCount(), 2);
    EXPECT_TRUE(p.LockedLedgerData());
    // An exact comparison: the stored text has to parse to the very double that the literal
    // denotes, so a detour through a shorter number format would fail here.
    EXPECT_EQ(p.ContractPrice(), 123456789.12);
    EXPECT_EQ(p.Contract().ProjectName, QStringLiteral("某高速公路"));
    EXPECT_EQ(p.Contract().CName_2, QStringLiteral("第二承包人"));
    EXPECT_EQ(p.Road().LoadLength, 12.5);
    EXPECT_EQ(p.Road().LaneCount, 4);
    EXPECT_EQ(p.Road().StartPeg, QStringLiteral("K0+000"));
    EXPECT_FALSE(p.ShowBGLCode());
    EXPECT_EQ(p.ReportShowStateText(), QStringLiteral("未批复"));
    EXPECT_EQ(p.Baseline(), QStringLiteral("2020-01-01"));
    EXPECT_EQ(p.UpdateFlag(), 7);
    // Needs two of the rows above: status -1 reads 批复 only because PHASECOUNT is 2. With no phase
    // it would read 原报.
    EXPECT_EQ(p.GetAuditStatusText(), QStringLiteral("批复"));
}

TEST_F(TProjPropertiesTest, SettersWriteAtOnceAndReadBackTyped)
{
    using Setter = std::function<void(TProjProperties&)>;
    using Check = std::function<void(TProjProperties&)>;
    // Each entry pairs a setter with the one row it must produce and a check of the value. A new
    // property whose setter writes at once can be covered by adding an entry. PHASEINDEX is
    // checked by reading the key by name.
    const struct {
        // The name exactly as the setter must store it, in upper case.
        const char* key;
        Setter set;
        // The stored form of the value: booleans as True or False, and doubles as plain decimals,
        // so 1e7 must become 10000000 and not a text with an exponent.
        const char* text;
        // Runs twice, on the object that was set and on one loaded afterwards, so it may use only
        // what both can answer.
        Check check;
    } cases[] = {
        { "PHASECOUNT", [](auto& p) { p.SetPhaseCount(3); }, "3", [](auto& p) { EXPECT_EQ(p.PhaseCount(), 3); } },
        { "CONTRACTPRICE", [](auto& p) { p.SetContractPrice(98765.43); }, "98765.43",
            [](auto& p) { EXPECT_EQ(p.ContractPrice(), 98765.43); } },
        { "STARTEDSUBSIST", [](auto& p) { p.SetStartedSubsist(-0.125); }, "-0.125",
            [](auto& p) { EXPECT_EQ(p.StartedSubsist(), -0.125); } },
        { "MATERIALSUBSIST", [](auto& p) { p.SetMaterialSubsist(1e7); }, "10000000",
            [](auto& p) { EXPECT_EQ(p.MaterialSubsist(), 1e7); } },
        { "SUBSISTSTART", [](auto& p) { p.SetSubsistStart(2); }, "2", [](auto& p) { EXPECT_EQ(p.SubsistStart(), 2); } },
        { "ZJJLPRETEXT", [](auto& p) { p.SetZJJLPreText(QStringLiteral("计'量-")); }, "计'量-",
            [](auto& p) { EXPECT_EQ(p.ZJJLPreText(), QStringLiteral("计'量-")); } },
        { "SHOWPRICECHANGE", [](auto& p) { p.SetShowPriceChange(true); }, "True",
            [](auto& p) { EXPECT_TRUE(p.ShowPriceChange()); } },
        { "SHOWBGLCODE", [](auto& p) { p.SetShowBGLCode(false); }, "False",
            [](auto& p) { EXPECT_FALSE(p.ShowBGLCode()); } },
        { "SHOWDESIGNQUANTITY", [](auto& p) { p.SetShowDesignQuantity(true); }, "True",
            [](auto& p) { EXPECT_TRUE(p.ShowDesignQuantity()); } },
        { "SHOWALIAS", [](auto& p) { p.SetShowAlias(true); }, "True", [](auto& p) { EXPECT_TRUE(p.ShowAlias()); } },
        { "SHOWREPORTSHADING", [](auto& p) { p.SetShowReportShading(true); }, "True",
            [](auto& p) { EXPECT_TRUE(p.ShowReportShading()); } },
        { "REPORTSHADING", [](auto& p) { p.SetReportShading(QStringLiteral("1;2")); }, "1;2",
            [](auto& p) { EXPECT_EQ(p.ReportShading(), QStringLiteral("1;2")); } },
        { "REPORTSHOWSTATE", [](auto& p) { p.SetReportShowState(false); }, "False",
            [](auto& p) { EXPECT_FALSE(p.ReportShowState()); } },
        { "REPORTSHOWSTATEWITHOUTREPLY", [](auto& p) { p.SetReportShowStateWithoutReply(false); }, "False",
            [](auto& p) { EXPECT_FALSE(p.ReportShowStateWithoutReply()); } },
        { "REPORTSHOWSTATETEXT", [](auto& p) { p.SetReportShowStateText(QString()); }, "",
            [](auto& p) { EXPECT_EQ(p.ReportShowStateText(), QString()); } },
        { "SHOWOVERRANGE", [](auto& p) { p.SetShowOverRange(false); }, "False",
            [](auto& p) { EXPECT_FALSE(p.ShowOverRange()); } },
        { "SHOWAPPROVALCODE", [](auto& p) { p.SetShowApprovalCode(true); }, "True",
            [](auto& p) { EXPECT_TRUE(p.ShowApprovalCode()); } },
        { "QUANTITYDIGIT", [](auto& p) { p.SetQuantityDigit(5); }, "5",
            [](auto& p) {
                EXPECT_EQ(p.QuantityDigit(), 5);
                // The format has to change together with the digits, without another Load: 5
                // digits give five # signs after the point.
                EXPECT_EQ(p.QuantityFormat(), QStringLiteral("0.#####"));
            } },
        { "TOTALPRICEDIGIT", [](auto& p) { p.SetTotalPriceDigit(2); }, "2",
            [](auto& p) {
                EXPECT_EQ(p.TotalPriceDigit(), 2);
                EXPECT_EQ(p.TotalPriceFormat(), QStringLiteral("0.##"));
            } },
        { "PRICEDIGIT", [](auto& p) { p.SetPriceDigit(0); }, "0",
            [](auto& p) {
                EXPECT_EQ(p.PriceDigit(), 0);
                // With 0 digits the decimal point disappears as well.
                EXPECT_EQ(p.PriceFormat(), QStringLiteral("0"));
            } },
        { "PRICEDIGITMIN", [](auto& p) { p.SetPriceDigitMin(1); }, "1",
            [](auto& p) { EXPECT_EQ(p.PriceDigitMin(), 1); } },
        { "BASELINE", [](auto& p) { p.SetBaseline(QStringLiteral("2021-03-01")); }, "2021-03-01",
            [](auto& p) { EXPECT_EQ(p.Baseline(), QStringLiteral("2021-03-01")); } },
        { "DEADLINE", [](auto& p) { p.SetDeadline(QStringLiteral("2023-12-31")); }, "2023-12-31",
            [](auto& p) { EXPECT_EQ(p.Deadline(), QStringLiteral("2023-12-31")); } },
        { "UPDATEFLAG", [](auto& p) { p.SetUpdateFlag(9); }, "9", [](auto& p) { EXPECT_EQ(p.UpdateFlag(), 9); } },
        { "AUDITCOMPANY", [](auto& p) { p.SetAuditCompany(QStringLiteral("监理")); }, "监理",
            [](auto& p) { EXPECT_EQ(p.GetAuditCompany(), QStringLiteral("监理")); } },
        { "AUDITSTATUS", [](auto& p) { p.SetAuditStatus(2); }, "2",
            [](auto& p) {
                EXPECT_EQ(p.GetAuditStatus(), 2);
                EXPECT_EQ(p.GetAuditStatusText(), QStringLiteral("2 审"));
            } },
        { "FINALAUDITCOUNT", [](auto& p) { p.SetFinalAuditCount(4); }, "4",
            [](auto& p) { EXPECT_EQ(p.GetFinalAuditCount(), 4); } },
        { "PHASEINDEX", [](auto& p) { p.SetPhaseIndex(6); }, "6",
            [](auto& p) { EXPECT_EQ(p.ReadInteger(QStringLiteral("PhaseIndex"), 0), 6); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // An empty table makes the id of the single expected row 1 in each case.
        db.exec(QStringLiteral("DELETE FROM ProjProperties"));
        TProjProperties p;
        p.Load(db);
        c.set(p);
        // Checked before any reload, so the setter must have updated the object itself and not
        // just the table.
        c.check(p);
        // Compares the whole table, so a setter that touched a second key or added a duplicate row
        // would fail too. For PHASECOUNT the expected row is "1|PHASECOUNT|3".
        EXPECT_EQ(propertyRows(db, kTable),
            QStringList({ QStringLiteral("1|%1|%2").arg(QString::fromLatin1(c.key), QString::fromUtf8(c.text)) }));
        TProjProperties again;
        again.Load(db);
        c.check(again);
    }
}

TEST_F(TProjPropertiesTest, ReloadSkipsTheTimeGroupAndUpdateFlag)
{
    TProjProperties p;
    p.Load(db);
    // These rows are written behind the object's back after Load, so the object can learn of them
    // only through Reload.
    insert(QStringLiteral("PHASECOUNT"), QStringLiteral("1"));
    insert(QStringLiteral("QUANTITYDIGIT"), QStringLiteral("2"));
    insert(QStringLiteral("BASELINE"), QStringLiteral("2020-01-01"));
    insert(QStringLiteral("UPDATEFLAG"), QStringLiteral("3"));
    p.Reload();
    EXPECT_EQ(p.PhaseCount(), 1);
    EXPECT_EQ(p.QuantityDigit(), 2);
    // Reload has to pass the new digits on to the decimal manager too; otherwise values would be
    // rounded with the old 3 digits while the getter reports 2.
    EXPECT_EQ(p.DecimalManager().ProjectDecimal().Quantity().Digits(), 2);
    // The rows for both keys exist, yet Reload leaves these two values as Load found them. Code
    // that needs a changed baseline or update flag has to load the properties anew.
    EXPECT_EQ(p.Baseline(), QString());
    EXPECT_EQ(p.UpdateFlag(), 0);
}

TEST_F(TProjPropertiesTest, SaveAllWritesContractRoadPaymentDigitsAndComplete)
{
    TProjProperties p;
    p.Load(db);
    // Contract() and Road() hand out the records themselves, so these assignments change the
    // object in memory and reach the table with SaveAll.
    p.Contract().ProjectName = QStringLiteral("O'Neil 路");
    p.Contract().SDate_2 = QStringLiteral("2022-05-06");
    p.Road().LoadLength = 33.25;
    p.Road().LoadLevel = 2;
    p.Road().DealPhase = QStringLiteral("一期");
    p.SetDealPayAloneDigit(true);
    // Sets the payment group's own amount digits, which apply because the flag in the line above
    // has detached the group from the project.
    p.DecimalManager().DealPayDecimal().TotalPrice().SetDigits(2);
    // The flag alone writes nothing.
    EXPECT_EQ(stored(QStringLiteral("DealPayAloneDigit")), std::nullopt);
    p.SaveAll();

    EXPECT_EQ(stored(QStringLiteral("ProjectName")), QStringLiteral("O'Neil 路"));
    EXPECT_EQ(stored(QStringLiteral("SDate_2")), QStringLiteral("2022-05-06"));
    // BLegal was never assigned, but SaveAll writes the records completely: the row exists with an
    // empty text. A key without a row would give nullopt and fail the comparison.
    EXPECT_EQ(stored(QStringLiteral("BLegal")), QString());
    EXPECT_EQ(stored(QStringLiteral("LoadLength")), QStringLiteral("33.25"));
    EXPECT_EQ(stored(QStringLiteral("LoadLevel")), QStringLiteral("2"));
    EXPECT_EQ(stored(QStringLiteral("DealPhase")), QStringLiteral("一期"));
    EXPECT_EQ(stored(QStringLiteral("DealPayAloneDigit")), QStringLiteral("True"));
    EXPECT_EQ(stored(QStringLiteral("DealPayTPDigit")), QStringLiteral("2"));
    EXPECT_EQ(stored(QStringLiteral("Complete")), QStringLiteral("True"));
    // 19 contract keys, 6 road keys, 2 payment digit keys and Complete.
    EXPECT_EQ(propertyRows(db, kTable).size(), 28);

    TProjProperties again;
    again.Load(db);
    EXPECT_EQ(again.Contract().ProjectName, QStringLiteral("O'Neil 路"));
    EXPECT_EQ(again.Road().LoadLength, 33.25);
    EXPECT_TRUE(again.DealPayAloneDigit());
    // 1.005 has no exact binary form and is held as a value slightly below it, so rounding the raw
    // double to 2 digits would give 1.00. The expected 1.01 requires rounding by the decimal
    // value. It also shows that the 2 payment digits were reloaded.
    EXPECT_DOUBLE_EQ(again.DecimalManager().DealPayDecimal().TotalPrice().RoundValue(1.005), 1.01);
}

TEST_F(TProjPropertiesTest, SaveAllKeepsThePaymentDigitsOnceAPeriodExists)
{
    // This row makes the difference from the previous test. With a phase count of 0 SaveAll writes
    // the payment digits; with 1 it must leave them alone, as this test expects.
    insert(QStringLiteral("PHASECOUNT"), QStringLiteral("1"));
    insert(QStringLiteral("DEALPAYALONEDIGIT"), QStringLiteral("False"));
    insert(QStringLiteral("DEALPAYTPDIGIT"), QStringLiteral("1"));
    TProjProperties p;
    p.Load(db);
    // The object now holds True and 3 in memory while the table holds False and 1, so a write by
    // SaveAll could not go unnoticed.
    p.SetDealPayAloneDigit(true);
    p.DecimalManager().DealPayDecimal().TotalPrice().SetDigits(3);
    p.SaveAll();
    EXPECT_EQ(stored(QStringLiteral("DealPayAloneDigit")), QStringLiteral("False"));
    EXPECT_EQ(stored(QStringLiteral("DealPayTPDigit")), QStringLiteral("1"));
    // The rest of the save still takes place; just the two payment digit keys are left out.
    EXPECT_EQ(stored(QStringLiteral("Complete")), QStringLiteral("True"));
}

TEST_F(TProjPropertiesTest, DealPayAloneDigitRebindsAtOnce)
{
    insert(QStringLiteral("TOTALPRICEDIGIT"), QStringLiteral("0"));
    // Loaded even though no alone flag is stored, and kept ready until the group is detached.
    insert(QStringLiteral("DEALPAYTPDIGIT"), QStringLiteral("2"));
    TProjProperties p;
    p.Load(db);
    // The reference is held across both switches, so changing the flag has to alter this very
    // group and not replace it with a new one.
    TCalcDecimal& pay = p.DecimalManager().DealPayDecimal();
    EXPECT_DOUBLE_EQ(pay.TotalPrice().RoundValue(7.456), 7);
    p.SetDealPayAloneDigit(true);
    // 7.456 now rounds with the group's own 2 digits to 7.46; before, the project's 0 digits gave
    // 7.
    EXPECT_DOUBLE_EQ(pay.TotalPrice().RoundValue(7.456), 7.46);
    p.SetDealPayAloneDigit(false);
    // Following the project again brings back its 0 digits at once, with no save or reload
    // between.
    EXPECT_DOUBLE_EQ(pay.TotalPrice().RoundValue(7.456), 7);
}

TEST_F(TProjPropertiesTest, UseBeforeLoadIsRefused)
{
    TProjProperties p;
    // Without Load there is no database to write to, so the call throws instead of changing the
    // value in memory only.
    EXPECT_THROW(p.SetPhaseCount(1), EProjProperties);
    // Throws although it only reads, unlike PhaseCount below, which answers with its initial
    // value.
    EXPECT_THROW(p.GetAuditStatus(), EProjProperties);
    EXPECT_THROW(p.SaveAll(), EProjProperties);
    // Also shows that the refused SetPhaseCount(1) left no trace in the object.
    EXPECT_EQ(p.PhaseCount(), 0);
}

TEST_F(TProjPropertiesTest, UnlockPasswordIsStoredAsAHashAndChecked)
{
    TProjProperties p;
    p.Load(db);
    // With no password stored there is nothing to compare, so whatever text is given passes.
    EXPECT_TRUE(p.CheckUnlockInfoPassword(QStringLiteral("anything")));

    p.SetUnlockInfoPassword(QStringLiteral("Abc123"));
    const QString text = stored(QStringLiteral("UnlockInfoPassword")).value_or(QString());
    EXPECT_TRUE(text.startsWith(QStringLiteral("pbkdf2-sha256$")));
    // Ignores case, so the password may not appear in the stored text in changed case either.
    EXPECT_FALSE(text.contains(QStringLiteral("Abc123"), Qt::CaseInsensitive));
    EXPECT_TRUE(p.HasUnlockInfoPassword());
    EXPECT_TRUE(p.CheckUnlockInfoPassword(QStringLiteral("Abc123")));
    // The comparison is case sensitive: one letter in another case is refused.
    EXPECT_FALSE(p.CheckUnlockInfoPassword(QStringLiteral("abc123")));

    // The hash survives a reopen and is left as it is by checks and saves.
    TProjProperties again;
    again.Load(db);
    EXPECT_TRUE(again.CheckUnlockInfoPassword(QStringLiteral("Abc123")));
    // SaveAll converts plain passwords, so it has to recognise a text that is already a hash.
    // Hashing it again would lock out the real password.
    again.SaveAll();
    EXPECT_EQ(stored(QStringLiteral("UnlockInfoPassword")), text);

    // An empty password removes the protection: the row stays with an empty text, and checks pass
    // as they do when no password was ever set.
    again.SetUnlockInfoPassword(QString());
    EXPECT_EQ(stored(QStringLiteral("UnlockInfoPassword")), QString());
    EXPECT_FALSE(again.HasUnlockInfoPassword());
    EXPECT_TRUE(again.CheckUnlockInfoPassword(QString()));
}

TEST_F(TProjPropertiesTest, APlainPasswordOfAnOlderVersionIsMigratedOnItsFirstMatch)
{
    insert(QStringLiteral("UNLOCKINFOPASSWORD"), QStringLiteral("Old123"));
    TProjProperties p;
    p.Load(db);
    EXPECT_TRUE(p.HasUnlockInfoPassword());
    EXPECT_FALSE(p.CheckUnlockInfoPassword(QStringLiteral("old123")));
    // A failed check must not convert anything, so the plain text is still in the table.
    EXPECT_EQ(stored(QStringLiteral("UnlockInfoPassword")), QStringLiteral("Old123"));

    // The check itself has a side effect here: on a match it replaces the stored plain text with
    // the hash.
    EXPECT_TRUE(p.CheckUnlockInfoPassword(QStringLiteral("Old123")));
    const QString migrated = stored(QStringLiteral("UnlockInfoPassword")).value_or(QString());
    EXPECT_TRUE(migrated.startsWith(QStringLiteral("pbkdf2-sha256$")));
    EXPECT_FALSE(migrated.contains(QStringLiteral("Old123")));
    // The old row was updated in place. A second row under the same name would leave the plain
    // text behind.
    EXPECT_EQ(propertyRows(db, kTable).size(), 1);

    // From now on only the hash is compared: the stored text itself no longer unlocks.
    TProjProperties again;
    again.Load(db);
    EXPECT_TRUE(again.CheckUnlockInfoPassword(QStringLiteral("Old123")));
    EXPECT_FALSE(again.CheckUnlockInfoPassword(migrated));
    EXPECT_EQ(stored(QStringLiteral("UnlockInfoPassword")), migrated);
}

TEST_F(TProjPropertiesTest, SaveAllMigratesAPlainPasswordBeforeTheTenderLeaves)
{
    insert(QStringLiteral("UNLOCKINFOPASSWORD"), QStringLiteral("Old123"));
    TProjProperties p;
    p.Load(db);
    // No password is entered in this test. SaveAll can build the hash from the stored text alone,
    // so the conversion does not have to wait for a matching check.
    p.SaveAll();
    const QString text = stored(QStringLiteral("UnlockInfoPassword")).value_or(QString());
    EXPECT_TRUE(text.startsWith(QStringLiteral("pbkdf2-sha256$")));
    EXPECT_FALSE(text.contains(QStringLiteral("Old123")));
    // The user's password remains the same; only its stored form has changed.
    EXPECT_TRUE(p.CheckUnlockInfoPassword(QStringLiteral("Old123")));
}
