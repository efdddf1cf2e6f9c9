// The lists of the price-margin page: the measured bill items gathered by
// code, their occurrences with each one's price margin, the materials of the
// current occurrence's bill and what an edited material quantity moves.

#include "measure/materials/TPriceMarginBillsData.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "measure/materials/TDetailGLData.h"
#include "measure/materials/TMaterialModules.h"
#include "measure/materials/TProjectGLData.h"
#include "measure/measurement/MeasureKind.h"
#include "measure/measurement/TStageData.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TDetailGLRecord.h"
#include "project/records/TProjectGLRecord.h"
#include "project/records/TStageRecord.h"
#include "tests/measure/MaterialFixture.h"
#include "tests/support/QtPrinters.h"

#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>

using Kind = IUserInteraction::Kind;

namespace
{

// Expected values are rounded with these digits, so they must agree with those of the fixture's
// tender; a quantity typed as 7.12345 becomes 7.123 under them.
const RoundingDigits kDigits { 3, 3, 0 };

int intValue(const TndDataRecord* record, const char* field)
{
    return integerOf(record->ValueByName(QLatin1String(field)));
}

double floatValue(const TndDataRecord* record, const char* field)
{
    return floatOf(record->ValueByName(QLatin1String(field)));
}

// Holds one generated tender and gives access to the lists under test; gtest builds it anew for
// each test, so edits do not leak from one to the next. The checks work out margins from the
// material rows and compare them with the stage record and the shown occurrence, which must agree
// after a change.
class PriceMarginLists : public testing::Test
{
protected:
    // The margins must be calculated before Refresh, because the occurrences show the stage's
    // margin as it stands when they are gathered.
    void SetUp() override
    {
        fixture.open();
        fixture.materials().CalculatePriceMargin();
        lists().Refresh();
    }

    TPriceMarginBillsData& lists() { return fixture.module().PriceMarginBills(); }

    // The stage's price margin of a bill (0 without a record).
    double stageMargin(int billsID)
    {
        const TStageRecord* record = fixture.stage().FindRecord(billsID);
        return record ? floatOf(record->PM_TotalPrice()) : 0.0;
    }

    // The price margin of a bill worked out from its rows.
    double expectedMargin(int billsID)
    {
        // Adds quantity times price difference over the bill's materials, multiplies by the
        // gathered quantity and rounds once at the end. Materials of 2 at 1.5 and 4 at 0.5 give 5,
        // and a gathered quantity of 10 makes 50; rounding row by row could give another total.
        double sum = 0;
        for (const TDetailGLRecord* row : fixture.rows().GetBillsMaterials(billsID))
            sum += floatOf(row->Quantity()) * floatOf(row->Material()->ValidDeltaPrice());
        return RoundTotalPrice(kDigits, fixture.storedGatherQuantity(billsID) * sum);
    }

    // Makes current the first occurrence of a measured bill with a material
    // outside its risk range; false when there is none.
    bool selectAdjustedOccurrence()
    {
        TndDataView& groups = lists().ndvGclBills();
        TndDataView& details = lists().ndvDetailGclBills();
        for (int g = 0; g < groups.RecordCount(); ++g) {
            // Changing the current item changes the occurrences shown in details, so their count
            // is read only after this.
            groups.SetCurrentIndex(g);
            for (int d = 0; d < details.RecordCount(); ++d) {
                details.SetCurrentIndex(d);
                const int billsID = lists().CurrentBillsID();
                // Nothing measured means a margin of 0 whatever the materials, so an edit there
                // would move nothing.
                if (fixture.storedGatherQuantity(billsID) == 0)
                    continue;
                // Returning from inside the loops leaves both views on the occurrence found; the
                // tests go on from that position.
                for (const TDetailGLRecord* row : fixture.rows().GetBillsMaterials(billsID))
                    if (floatOf(row->Material()->ValidDeltaPrice()) != 0)
                        return true;
            }
        }
        return false;
    }

    MaterialTender fixture;
};

TEST_F(PriceMarginLists, RefreshGathersTheMeasuredBillsWithTheirMargins)
{
    const TndDataSet& groups = lists().nddGclBills();
    const TndDataSet& details = lists().nddDetailGclBills();
    ASSERT_GT(groups.RecordCount(), 0);
    QSet<int> groupIDs;
    for (int i = 0; i < groups.RecordCount(); ++i)
        groupIDs.insert(intValue(groups.Records(i), "ID"));

    int leaves = 0;
    // Leaf bills without a code are left out of the expected count, since items are gathered by
    // code.
    for (const GeneratedBill& bill : fixture.generated.bills)
        leaves += bill.isLeaf && !bill.bCode.isEmpty();
    EXPECT_EQ(details.RecordCount(), leaves) << "every leaf bill once";
    int margins = 0;
    for (int i = 0; i < details.RecordCount(); ++i) {
        const TndDataRecord* detail = details.Records(i);
        // RelaBillsID is the bill in the tree, BillsID the gathered item the occurrence belongs
        // to.
        const int billsID = intValue(detail, "RelaBillsID");
        SCOPED_TRACE(billsID);
        EXPECT_TRUE(groupIDs.contains(intValue(detail, "BillsID")));
        EXPECT_EQ(floatValue(detail, "CurGatherQuantity"), fixture.storedGatherQuantity(billsID));
        EXPECT_EQ(floatValue(detail, "PM_TotalPrice"), stageMargin(billsID));
        EXPECT_EQ(floatValue(detail, "PM_TotalPrice"), expectedMargin(billsID));
        margins += floatValue(detail, "PM_TotalPrice") != 0;
    }
    // Guards the comparisons above: they would also hold if every margin were 0.
    EXPECT_GT(margins, 0);

    // The first item, its occurrences, and the materials of the first one.
    const TndDataRecord* first = lists().ndvGclBills().Current();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(lists().ndvGclBills().CurrentIndex(), 0);
    TndDataView& shown = lists().ndvDetailGclBills();
    ASSERT_GT(shown.RecordCount(), 0);
    EXPECT_EQ(shown.CurrentIndex(), 0);
    for (int i = 0; i < shown.RecordCount(); ++i)
        EXPECT_EQ(intValue(shown.Records(i), "BillsID"), intValue(first, "ID"));
    const int billsID = lists().CurrentBillsID();
    EXPECT_EQ(lists().ndvDetailGL().RecordCount(), int(fixture.rows().GetBillsMaterials(billsID).size()));
    ASSERT_NE(lists().GetMeasureTree(), nullptr);
    EXPECT_NE(lists().GetMeasureTree()->FindNode(billsID), nullptr);
}

TEST_F(PriceMarginLists, AnEditedMaterialQuantityMovesItsMaterialAndTheBillsMargin)
{
    ASSERT_TRUE(selectAdjustedOccurrence());
    const int billsID = lists().CurrentBillsID();
    TndDataView& materials = lists().ndvDetailGL();
    ASSERT_GT(materials.RecordCount(), 0);
    int row = 0;
    // Needs no bound: the helper has just found a material with a price difference among this
    // bill's rows.
    while (floatOf(static_cast<TDetailGLRecord*>(materials.Records(row))->Material()->ValidDeltaPrice()) == 0)
        ++row;
    auto* edited = static_cast<TDetailGLRecord*>(materials.Records(row));
    TProjectGLRecord& material = *edited->Material();
    const int quantityColumn = materials.FindColumn(QStringLiteral("Quantity"))->Index();

    // Goes through the view, as a cell edit does. One write has to reach the row's rounded
    // quantity, the material's quantity and total, the stage's margin, the shown occurrence and
    // the gathered adjustment, with no call to CalculatePriceMargin or Refresh in between.
    materials.SetCellText(row, quantityColumn, QStringLiteral("7.12345"));
    EXPECT_EQ(floatOf(edited->Quantity()), 7.123) << "rounded to the quantity digits";
    double sum = 0;
    // The material may be used by other bills too, so its quantity is summed over every row that
    // uses it, each times its bill's gathered quantity.
    for (const TDetailGLRecord* use : fixture.rows().GetMaterialBills(integerOf(material.ID())))
        sum += floatOf(use->Quantity()) * fixture.storedGatherQuantity(integerOf(use->BillsID()));
    EXPECT_EQ(floatOf(material.PM_Quantity()), RoundQuantity(kDigits, sum));
    // The total comes from the quantity already rounded, not from the raw sum; leaving out the
    // first rounding can change the result.
    EXPECT_EQ(floatOf(material.PM_TotalPrice()),
        RoundTotalPrice(kDigits, floatOf(material.PM_Quantity()) * floatOf(material.ValidDeltaPrice())));
    EXPECT_EQ(stageMargin(billsID), expectedMargin(billsID));
    EXPECT_EQ(floatValue(lists().ndvDetailGclBills().Current(), "PM_TotalPrice"), stageMargin(billsID));
    EXPECT_EQ(floatValue(fixture.materials().nddGather().Records(TProjectGLData::kGatherAdjustment), "CurTotalPrice"),
        RoundTotalPrice(kDigits, fixture.materials().GetPriceMarginTotal()));

    // A text that is no number is refused and the quantity kept; the
    // deleted row takes its share with it.
    const double quantity = floatOf(edited->Quantity());
    EXPECT_THROW(materials.SetCellText(row, quantityColumn, QStringLiteral("abc")), EndDataSet);
    EXPECT_EQ(floatOf(edited->Quantity()), quantity);
    // A quantity of 3 gives the row a share in the margin, kept in withRow, so that the deletion
    // has something to take away.
    materials.SetCellText(row, quantityColumn, QStringLiteral("3"));
    const double withRow = stageMargin(billsID);
    // The edited row must not be used after this; the later checks go by the bill's ID.
    ASSERT_TRUE(materials.DeleteRecord(edited));
    EXPECT_EQ(stageMargin(billsID), expectedMargin(billsID));
    EXPECT_NE(stageMargin(billsID), withRow);
    EXPECT_EQ(floatValue(lists().ndvDetailGclBills().Current(), "PM_TotalPrice"), stageMargin(billsID));
    EXPECT_TRUE(fixture.ui.texts(Kind::Error).isEmpty());
}

// A material quantity of a bill the digits cannot hold, or one that makes
// its material's adjustment beyond them, is refused and changes nothing.
TEST_F(PriceMarginLists, MaterialQuantitiesBeyondTheTendersDigitsAreRefused)
{
    ASSERT_TRUE(selectAdjustedOccurrence());
    TndDataView& materials = lists().ndvDetailGL();
    int row = 0;
    while (floatOf(static_cast<TDetailGLRecord*>(materials.Records(row))->Material()->ValidDeltaPrice()) == 0)
        ++row;
    auto* edited = static_cast<TDetailGLRecord*>(materials.Records(row));
    TProjectGLRecord& material = *edited->Material();
    const int quantityColumn = materials.FindColumn(QStringLiteral("Quantity"))->Index();
    // Both texts are numbers, so unlike abc they raise no exception: one error message is shown
    // and the old values stay.
    for (const char* text : { "6222021234567890123", "999999999999" }) {
        SCOPED_TRACE(text);
        const double quantity = floatOf(edited->Quantity());
        const double adjustment = floatOf(material.PM_TotalPrice());
        fixture.ui.clear();
        materials.SetCellText(row, quantityColumn, QString::fromLatin1(text));
        const QStringList errors = fixture.ui.texts(Kind::Error);
        EXPECT_EQ(errors.size(), 1);
        // value(0) gives an empty string for an empty list, so a missing message fails the test
        // without reading out of range.
        EXPECT_TRUE(errors.value(0).contains(QStringLiteral("超出允许范围"))) << errors.value(0).toStdString();
        EXPECT_EQ(floatOf(edited->Quantity()), quantity);
        EXPECT_EQ(floatOf(material.PM_TotalPrice()), adjustment);
    }
}

TEST_F(PriceMarginLists, MaterialsAttachToTheCurrentOccurrencesBill)
{
    ASSERT_GT(lists().ndvDetailGclBills().RecordCount(), 0);
    const int billsID = lists().CurrentBillsID();
    const int before = lists().ndvDetailGL().RecordCount();
    std::vector<TProjectGLRecord*> missing;
    // Collects those of the materials 1 to 6 that the bill does not have yet, since only new ones
    // are expected to be added without a message.
    for (int id = 1; id <= 6; ++id) {
        bool attached = false;
        for (const TDetailGLRecord* row : fixture.rows().GetBillsMaterials(billsID))
            attached = attached || integerOf(row->GLID()) == id;
        if (!attached)
            missing.push_back(&fixture.material(id));
    }
    ASSERT_FALSE(missing.empty());

    lists().CheckDuplicateMaterials(missing);
    EXPECT_TRUE(fixture.ui.messages().isEmpty());
    EXPECT_EQ(lists().ndvDetailGL().RecordCount(), before + int(missing.size()));
    // The material is attached by now: a second request gives one info message and adds no row.
    lists().CheckDuplicateMaterials({ missing.front() });
    EXPECT_EQ(fixture.ui.texts(Kind::Info).size(), 1);
    EXPECT_EQ(lists().ndvDetailGL().RecordCount(), before + int(missing.size()));
}

TEST_F(PriceMarginLists, ApplyingToTheSameBillsCopiesTheMaterialsAndMovesEveryMaterialConcerned)
{
    // The generated ledger gives every bill its own code: a second measured
    // bill takes the code, name, unit and price of a first one, so that the
    // item is measured under two work-breakdown items.
    TMeasureBillsIDTree& tree = *lists().GetMeasureTree();
    QList<TBillsRecord*> measured;
    for (int i = 0; i < tree.GetCount() && measured.size() < 2; ++i) {
        auto* node = static_cast<TMeasureBillsIDTreeNode*>(tree.GetItem(i));
        TBillsRecord* bills = node->GetBillsRecord();
        // Both bills need materials and a gathered quantity, since a bill that lacks either has a
        // margin of 0 and would not show whether the copy moved it.
        if (!node->GetHasChildren() && bills && !textOf(bills->B_Code()).isEmpty()
            && fixture.storedGatherQuantity(node->ID()) != 0 && !fixture.rows().GetBillsMaterials(node->ID()).empty())
            measured << bills;
    }
    ASSERT_EQ(measured.size(), 2);
    for (const char* name : { "B_Code", "Name", "Units", "Price" })
        measured[1]
            ->ValueByName(QLatin1String(name))
            ->SetAsVariant(measured[0]->ValueByName(QLatin1String(name))->AsVariant());
    // Items are gathered by code, so the changed fields only take effect after gathering again.
    lists().Refresh();

    TndDataView& groups = lists().ndvGclBills();
    TndDataView& details = lists().ndvDetailGclBills();
    // -1 stands for not found; a shared item is required, a single one is checked only if there is
    // one.
    int single = -1;
    int shared = -1;
    for (int g = 0; g < groups.RecordCount(); ++g) {
        groups.SetCurrentIndex(g);
        if (details.RecordCount() == 1 && single < 0)
            single = g;
        if (details.RecordCount() > 1 && shared < 0)
            shared = g;
    }
    ASSERT_GE(shared, 0) << "an item measured under two work-breakdown items";

    // One occurrence: nothing moves.
    if (single >= 0) {
        groups.SetCurrentIndex(single);
        const int before = fixture.rows().nddDetailGL().RecordCount();
        lists().ApplyToSameBills();
        EXPECT_EQ(fixture.rows().nddDetailGL().RecordCount(), before);
    }

    groups.SetCurrentIndex(shared);
    // ApplyToSameBills copies from the current occurrence, so the first one is the source and the
    // rest are the targets.
    details.SetCurrentIndex(0);
    const int source = lists().CurrentBillsID();
    ASSERT_FALSE(fixture.rows().GetBillsMaterials(source).empty());
    QList<int> others;
    int measuredOther = -1;
    for (int d = 1; d < details.RecordCount(); ++d) {
        others << intValue(details.Records(d), "RelaBillsID");
        // A measured target is needed: with a gathered quantity of 0 the extra material would have
        // no share to lose.
        if (measuredOther < 0 && fixture.storedGatherQuantity(others.back()) != 0)
            measuredOther = others.back();
    }
    ASSERT_GE(measuredOther, 0);
    // A measured occurrence takes a material the first lacks: applying
    // takes it away again, and that material must lose the bill's share.
    QSet<int> sourceMaterials;
    for (const TDetailGLRecord* row : fixture.rows().GetBillsMaterials(source))
        sourceMaterials.insert(integerOf(row->GLID()));
    int takenAway = 0;
    for (int id = 1; id <= 6 && !takenAway; ++id)
        if (!sourceMaterials.contains(id))
            takenAway = id;
    ASSERT_NE(takenAway, 0);
    fixture.rows().AddMaterials(measuredOther, { &fixture.material(takenAway) });
    for (TDetailGLRecord* row : fixture.rows().GetBillsMaterials(measuredOther))
        if (integerOf(row->GLID()) == takenAway)
            row->Quantity()->SetAsFloat(2.5);
    // The quantity was set on the record, so the margins are worked out again here; the material
    // then carries the share that applying has to remove.
    fixture.materials().CalculatePriceMargin();
    details.SetCurrentIndex(0);

    lists().ApplyToSameBills();

    // Sorted pairs of material and quantity, so that two bills compare equal whatever the order of
    // their rows.
    const auto materialsOf = [&](int billsID) {
        QList<QPair<int, double>> list;
        for (const TDetailGLRecord* row : fixture.rows().GetBillsMaterials(billsID))
            list << qMakePair(integerOf(row->GLID()), floatOf(row->Quantity()));
        std::sort(list.begin(), list.end());
        return list;
    };
    for (int billsID : others) {
        SCOPED_TRACE(billsID);
        EXPECT_EQ(materialsOf(billsID), materialsOf(source));
        EXPECT_EQ(stageMargin(billsID), expectedMargin(billsID));
        // Looked up by bill in the whole set, not through the view, which shows only the current
        // item's occurrences.
        const TndDataRecord* occurrence
            = fixture.module().PriceMarginBills().nddDetailGclBills().FindKey(QStringLiteral("idxRelaBills"), billsID);
        ASSERT_NE(occurrence, nullptr);
        EXPECT_EQ(floatValue(occurrence, "PM_TotalPrice"), stageMargin(billsID));
    }
    // Every material concerned carries exactly what its rows say.
    QSet<int> concerned = sourceMaterials;
    // The source has no row of this material, so looping over the source's materials alone would
    // miss a share left behind.
    concerned.insert(takenAway);
    for (int glID : concerned) {
        SCOPED_TRACE(glID);
        double sum = 0;
        for (const TDetailGLRecord* use : fixture.rows().GetMaterialBills(glID))
            sum += floatOf(use->Quantity()) * fixture.storedGatherQuantity(integerOf(use->BillsID()));
        EXPECT_EQ(floatOf(fixture.material(glID).PM_Quantity()), RoundQuantity(kDigits, sum));
    }
    EXPECT_EQ(floatValue(fixture.materials().nddGather().Records(TProjectGLData::kGatherAdjustment), "CurTotalPrice"),
        RoundTotalPrice(kDigits, fixture.materials().GetPriceMarginTotal()));
}

} // namespace
