// The change-order picker's arithmetic: the orders it offers a bill, what it
// proposes on a tick, the quantities it refuses and when it closes.

#include "measure/changes/TBGLPickRules.h"
#include "measure/changes/IChangeOrderOwner.h"
#include "measure/changes/TBGLData.h"
#include "measure/changes/TBGLSelectInfo.h"
#include "platform/SqlDatabase.h"
#include "project/storage/TUpdateDB.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"

#include <gtest/gtest.h>

namespace
{

// Checks the rules behind choosing change orders for a bill. Candidates reads orders and bills
// from a TBGLData opened on an in-memory database and returns what can still be drawn, while
// Propose, Accepts, IsOverRange and CheckClose work on plain numbers passed in. The owner only
// supplies digits and a phase, with no ledger and a web service that fails. Most comparisons
// depend on rounding to two decimals, so the cases sit close to those limits.
class Owner final : public IChangeOrderOwner
{
public:
    RoundingDigits ChangeOrderDigits() const override { return { 2, 2, 0 }; }
    int ViewedPhase() const override { return 1; }
    std::optional<TLedgerBillInfo> FindLedgerBill(const QString&) const override { return std::nullopt; }
    int PostGetInfoJson(const QString&, const QStringList&, QString&) override { return -1; }
};

// Orders BG-1 .. BG-5 with change bills of 203-1 挖土方 m3 at 10 (one at a
// price that differs after rounding, one in other letters, one used up).
class PickRules : public testing::Test
{
protected:
    PickRules()
        : db(SqlDatabase::openMemory())
        , data(owner)
    {
        EXPECT_TRUE(TUpdateProjectDB().Update(db));
        // BG-2 is inserted before BG-1 so that the expected order cannot come from the order of
        // insertion. Its bill matches despite the unit M3 and the price 10.004, which rounds to
        // 10.00, whereas 10.01 stays different. What is left is quantity less used quantity: 0 for
        // BG-4 and 20 - 18 = 2 for BG-5.
        db.exec(QStringLiteral(
            "INSERT INTO BGL (ID, Code, Name, TotalPrice, CreatePhaseID, ExecutionRate, IsCloud, WebID) VALUES "
            "(2, 'BG-2', '二', 0, 1, 0, 0, 0), (1, 'BG-1', '一', 0, 1, 0, 0, 0), (3, 'BG-3', '三', 0, 1, 0, 0, 0),"
            "(4, 'BG-4', '四', 0, 1, 0, 0, 0), (5, 'BG-5', '五', 0, 1, 0, 0, 0);"
            "INSERT INTO BGBills (ID, BGID, B_Code, Name, Units, Price, Quantity, TotalPrice, UsedQuantity) VALUES "
            "(10, 2, '203-1', '挖土方', 'M3', 10.004, 5, 0, 0),"
            "(11, 1, '203-1', '挖土方', 'm3', 10, 5, 0, 0),"
            "(12, 3, '203-1', '挖土方', 'm3', 10.01, 50, 0, 0),"
            "(13, 4, '203-1', '挖土方', 'm3', 10, 20, 0, 20),"
            "(14, 5, '203-1', '挖土方', 'm3', 10, 20, 0, 18),"
            "(15, 5, '204-1', '填方', 'm3', 10, 20, 0, 0);"));
        data.Open(db);
    }

    // Describes the bill that the fixture's rows are matched against, by code, name, unit and
    // price. The quantity is the bill's own change and defaults to 0.
    TBGLSelectInfo selection(double quantity = 0) const
    {
        return TBGLSelectInfo(
            QStringLiteral("203-1"), QStringLiteral("挖土方"), QStringLiteral("m3"), 10, false, quantity);
    }

    QStringList offered(const TBGLSelectInfo& info, bool includeZero) const
    {
        QStringList lines;
        for (const TBGLCandidate& c : rules.Candidates(data, info, includeZero))
            lines << QStringLiteral("%1 %2").arg(c.code).arg(c.available);
        return lines;
    }

    ScriptedInteraction ui;
    Owner owner;
    SqlDatabase db;
    TBGLData data;
    // The same digits as the owner's, so the rules round as the data does.
    TBGLPickRules rules { RoundingDigits { 2, 2, 0 } };
};

} // namespace

TEST_F(PickRules, OffersMatchingBillsInOrderOfTheirChangeOrders)
{
    // BG-3 differs in price after rounding; BG-4 is used up; 204-1 is
    // another bill.
    EXPECT_EQ(offered(selection(), false),
        (QStringList { QStringLiteral("BG-1 5"), QStringLiteral("BG-2 5"), QStringLiteral("BG-5 2") }));
    // Including zeros brings back BG-4, which is used up, but not BG-3, whose price does not
    // match.
    EXPECT_EQ(offered(selection(), true),
        (QStringList {
            QStringLiteral("BG-1 5"), QStringLiteral("BG-2 5"), QStringLiteral("BG-4 0"), QStringLiteral("BG-5 2") }));

    // What the bill already takes from an order is available to it again.
    TBGLSelectInfo taking = selection(5);
    // BG-4 has 0 left plus the 3 taken by this bill, and BG-5 has 2 + 2 = 4. BG-4 is therefore
    // offered without asking for zeros. The lower case bg-4 still finds its order here.
    taking.SetBGLCodeText(QStringLiteral("bg-4;BG-5"));
    taking.SetBGLNumText(QStringLiteral("3;2"));
    EXPECT_EQ(offered(taking, false),
        (QStringList {
            QStringLiteral("BG-1 5"), QStringLiteral("BG-2 5"), QStringLiteral("BG-4 3"), QStringLiteral("BG-5 4") }));
}

TEST_F(PickRules, ProposalsOnATick)
{
    struct Case {
        const char* what;
        bool fixed;
        double change;
        double chosen;
        double available;
        double proposed;
    };
    // In fixed mode the proposal is the missing part, change less chosen, limited by what is
    // available: 8 - 5 = 3 of 5. The missing part is rounded, so 1.005 - 0.333 = 0.672 gives 0.67.
    // For negative changes the value nearer to zero wins: -5 rather than -8, then -8 + 5 = -3
    // rather than -5. Free mode ignores both the change and what was chosen.
    const Case cases[] = {
        { "fixed, first of two orders of 5 for 8", true, 8, 0, 5, 5 },
        { "fixed, second of them", true, 8, 5, 5, 3 },
        { "fixed, nothing missing any more", true, 8, 8, 5, 0 },
        { "fixed, missing part rounded", true, 1.005, 0.333, 5, 0.67 },
        { "free mode takes all available", false, 0, 3, 5, 5 },
        { "negative change takes the larger", true, -8, 0, -5, -5 },
        { "negative change, remaining is larger", true, -8, -5, -5, -3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(rules.Propose(c.fixed, c.change, c.chosen, c.available), c.proposed);
    }
}

TEST_F(PickRules, TypedQuantitiesLieBetweenZeroAndAvailable)
{
    struct Case {
        double available;
        double typed;
        bool accepted;
        bool red;
    };
    // Accepting and marking red are separate questions. Accepts rounds first, so 5.004 passes as
    // 5.00, while the red mark compares the raw figures. Red means going beyond the available
    // quantity in its own direction, so a wrong sign or an exhausted order is refused without red.
    // With a negative quantity available the range runs from it up to 0.
    const Case cases[] = {
        { 5, 5, true, false },
        { 5, 5.004, true, true }, // equal after rounding, red before
        { 5, 5.01, false, true },
        { 5, 0, true, false },
        { 5, -1, false, false }, // less than nothing
        { 0, 1, false, false }, // an exhausted order
        { 0, 0, true, false },
        { -5, -5, true, false },
        { -5, -6, false, true },
        { -5, 1, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.available << " / " << c.typed);
        EXPECT_EQ(rules.Accepts(c.available, c.typed), c.accepted);
        EXPECT_EQ(TBGLPickRules::IsOverRange(c.available, c.typed), c.red);
    }
}

TEST_F(PickRules, ClosingNeedsATickAndTheTotal)
{
    // The missing tick is reported first, even though the totals 0 and 0 agree. An empty optional
    // means that the picker may close.
    EXPECT_EQ(rules.CheckClose(false, 0, 0), QStringLiteral("请选择变更令！"));
    EXPECT_EQ(rules.CheckClose(true, 7, 8), QStringLiteral("所选变更令的变更数量合计必须等于清单的变更数量"));
    // Totals compare after rounding to the quantity digits: 0.1 + 0.2.
    EXPECT_EQ(rules.CheckClose(true, 0.1 + 0.2, 0.3), std::nullopt);
    EXPECT_EQ(rules.CheckClose(true, 8, 8), std::nullopt);
}
