// The grouping of measured bills for gathered certificates.

#include "measure/certificates/TmgZJJLManager.h"
#include "tests/measure/CertificateFixture.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace
{

// Each test gets its own Grouping, so no groups carry over from one test to another. The
// constructor follows a fixed order: the ledger is written and described first, then the tender is
// opened, and quantities are measured last, on the open tender.
class Grouping : public testing::Test
{
protected:
    Grouping()
    {
        tender.writeLedger(certificateLedger());
        describeCertificateLedger(tender);
        tender.open();
        measureCertificateLedger(tender);
    }

    MeasureTender tender;
    // Declared after the tender so that it is destroyed first; its details hand back the tender's
    // own nodes.
    TmgZJJLManager groups;
};

} // namespace

TEST_F(Grouping, LikeBillsUnderOneNodeShareAGroupAndPricesCompareExactly)
{
    for (int id : { 122, 123, 124, 126 })
        groups.AddBillsNode(tender.node(id), tender.node(121));
    // Four bills give three groups: 122 and 123 merge into the first, and the other two stand
    // alone.
    ASSERT_EQ(groups.GetCount(), 3);
    const TmgZJJL* first = groups.GetItem(0);
    EXPECT_EQ(first->B_Code(), QStringLiteral("401-1"));
    EXPECT_EQ(first->Name(), QStringLiteral("混凝土"));
    EXPECT_EQ(first->Units(), QStringLiteral("m3"));
    EXPECT_EQ(first->Price(), 12.5);
    ASSERT_EQ(first->GetDetailCount(), 2);
    EXPECT_EQ(first->GetDetail(0)->BillsNode(), tender.node(122));
    EXPECT_EQ(first->GetDetail(1)->BillsNode(), tender.node(123));
    EXPECT_EQ(first->BGLCodes(), QStringLiteral("BG-3;BG-4"));
    // This price is only 0.00000001 above the 12.5 of the first group, yet it opens a group of its
    // own, so no rounding or tolerance may enter the comparison.
    EXPECT_EQ(groups.GetItem(1)->Price(), 12.50000001);
    EXPECT_EQ(groups.GetItem(1)->GetDetailCount(), 1);
    EXPECT_EQ(groups.GetItem(2)->B_Code(), QStringLiteral("402-1-a"));
    // An index equal to the count gives null, so a caller can probe past the end.
    EXPECT_EQ(groups.GetItem(3), nullptr);
}

TEST_F(Grouping, TheSameBillUnderAnotherNodeMakesAnotherGroup)
{
    groups.AddBillsNode(tender.node(122), tender.node(121));
    // Bills 122 and 123 share code, name, unit and price, as the test above shows, so the node
    // passed second is all that separates them here.
    groups.AddBillsNode(tender.node(123), tender.node(120));
    EXPECT_EQ(groups.GetCount(), 2);
    EXPECT_EQ(groups.FindGroup(
                  QStringLiteral("401-1"), QStringLiteral("混凝土"), QStringLiteral("m3"), 12.5, tender.node(120)),
        groups.GetItem(1));
    // Letter case counts.
    EXPECT_EQ(groups.FindGroup(
                  QStringLiteral("401-1"), QStringLiteral("混凝土"), QStringLiteral("M3"), 12.5, tender.node(120)),
        nullptr);
}

TEST_F(Grouping, ABillAddedTwiceStaysOneDetail)
{
    groups.AddBillsNode(tender.node(122), tender.node(121));
    groups.AddBillsNode(tender.node(122), tender.node(121));
    ASSERT_EQ(groups.GetCount(), 1);
    EXPECT_EQ(groups.GetItem(0)->GetDetailCount(), 1);
    EXPECT_EQ(groups.GetItem(0)->BGLCodes(), QStringLiteral("BG-3"));
}

TEST_F(Grouping, ManyDetailsStayDistinct)
{
    // Past a few details the group keeps a set of its bills.
    groups.AddBillsNode(tender.node(112), tender.node(1));
    TmgZJJL& group = *groups.GetItem(0);
    // Bill 112 is already in the group, so the first round adds nine details and the later rounds
    // add none: 1 + 9 = 10. AddDetail hands back the existing detail for a bill it already holds.
    // Calling it directly skips the matching done by AddBillsNode.
    for (int round = 0; round < 3; ++round)
        for (int id : { 112, 113, 115, 118, 122, 123, 124, 126, 213, 111 })
            EXPECT_EQ(group.AddDetail(tender.node(id))->BillsNode(), tender.node(id));
    EXPECT_EQ(group.GetDetailCount(), 10);
    // Ten bills yield three codes, because a code shared by several bills is listed once.
    EXPECT_EQ(group.BGLCodes(), QStringLiteral("BG-1;BG-3;BG-4"));
}

TEST_F(Grouping, StationsAndDrawingComeFromTheNearestNodeAbove)
{
    groups.AddBillsNode(tender.node(118), tender.node(117));
    groups.AddBillsNode(tender.node(213), tender.node(212));
    const TmgZJJL* road = groups.GetItem(0);
    EXPECT_EQ(road->BeginPegs(), QStringLiteral("K1+000"));
    EXPECT_EQ(road->EndPegs(), QStringLiteral("K2+000"));
    EXPECT_EQ(road->DrawingCode(), QStringLiteral("S-1"));
    const TmgZJJL* tunnel = groups.GetItem(1);
    // Nothing above this bill supplies a value, so the texts are empty. Qt treats a null and an
    // empty QString as equal, so either would pass.
    EXPECT_EQ(tunnel->BeginPegs(), QString());
    EXPECT_EQ(tunnel->EndPegs(), QString());
    EXPECT_EQ(tunnel->DrawingCode(), QString());
    // A nearer drawing number wins.
    putBills(tender, 117, { { "DrawingCode", QStringLiteral("S-9") } });
    // The search starts at the given node itself: 117 now answers with its own S-9, while 116
    // still gets S-1.
    EXPECT_EQ(TmgZJJL::FindDrawingCode(tender.node(117)), QStringLiteral("S-9"));
    EXPECT_EQ(TmgZJJL::FindDrawingCode(tender.node(116)), QStringLiteral("S-1"));
}
