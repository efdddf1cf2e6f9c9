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
#include "project/records/TDetailGLRecord.h"
#include "project/records/TProjectGLRecord.h"
#include "project/records/TStageRecord.h"
#include "tests/measure/MaterialFixture.h"
#include "tests/support/QtPrinters.h"

#include <QSet>
#include <gtest/gtest.h>

using Kind = IUserInteraction::Kind;

namespace
{

const RoundingDigits kDigits { 3, 3, 0 };

int intValue(const TndDataRecord* record, const char* field)
{
    return integerOf(record->ValueByName(QLatin1String(field)));
}

double floatValue(const TndDataRecord* record, const char* field)
{
    return floatOf(record->ValueByName(QLatin1String(field)));
}

class PriceMarginLists : public testing::Test
{
protected:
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
            groups.SetCurrentIndex(g);
            for (int d = 0; d < details.RecordCount(); ++d) {
                details.SetCurrentIndex(d);
                const int billsID = lists().CurrentBillsID();
                if (fixture.storedGatherQuantity(billsID) == 0)
                    continue;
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
    for (const GeneratedBill& bill : fixture.generated.bills)
        leaves += bill.isLeaf && !bill.bCode.isEmpty();
    EXPECT_EQ(details.RecordCount(), leaves) << "every leaf bill once";
    int margins = 0;
    for (int i = 0; i < details.RecordCount(); ++i) {
        const TndDataRecord* detail = details.Records(i);
        const int billsID = intValue(detail, "RelaBillsID");
        SCOPED_TRACE(billsID);
        EXPECT_TRUE(groupIDs.contains(intValue(detail, "BillsID")));
        EXPECT_EQ(floatValue(detail, "CurGatherQuantity"), fixture.storedGatherQuantity(billsID));
        EXPECT_EQ(floatValue(detail, "PM_TotalPrice"), stageMargin(billsID));
        EXPECT_EQ(floatValue(detail, "PM_TotalPrice"), expectedMargin(billsID));
        margins += floatValue(detail, "PM_TotalPrice") != 0;
    }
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
    while (floatOf(static_cast<TDetailGLRecord*>(materials.Records(row))->Material()->ValidDeltaPrice()) == 0)
        ++row;
    auto* edited = static_cast<TDetailGLRecord*>(materials.Records(row));
    TProjectGLRecord& material = *edited->Material();
    const int quantityColumn = materials.FindColumn(QStringLiteral("Quantity"))->Index();

    materials.SetCellText(row, quantityColumn, QStringLiteral("7.12345"));
    EXPECT_EQ(floatOf(edited->Quantity()), 7.123) << "rounded to the quantity digits";
    double sum = 0;
    for (const TDetailGLRecord* use : fixture.rows().GetMaterialBills(integerOf(material.ID())))
        sum += floatOf(use->Quantity()) * fixture.storedGatherQuantity(integerOf(use->BillsID()));
    EXPECT_EQ(floatOf(material.PM_Quantity()), RoundQuantity(kDigits, sum));
    EXPECT_EQ(floatOf(material.PM_TotalPrice()),
        RoundTotalPrice(kDigits, floatOf(material.PM_Quantity()) * floatOf(material.ValidDeltaPrice())));
    EXPECT_EQ(stageMargin(billsID), expectedMargin(billsID));
    EXPECT_EQ(floatValue(lists().ndvDetailGclBills().Current(), "PM_TotalPrice"), stageMargin(billsID));
    EXPECT_EQ(floatValue(fixture.materials().nddGather().Records(TProjectGLData::kGatherAdjustment), "CurTotalPrice"),
        RoundTotalPrice(kDigits, fixture.materials().GetPriceMarginTotal()));

    // A text that is no number counts 0; the deleted row takes its share
    // with it.
    materials.SetCellText(row, quantityColumn, QStringLiteral("abc"));
    EXPECT_EQ(floatOf(edited->Quantity()), 0);
    materials.SetCellText(row, quantityColumn, QStringLiteral("3"));
    const double withRow = stageMargin(billsID);
    ASSERT_TRUE(materials.DeleteRecord(edited));
    EXPECT_EQ(stageMargin(billsID), expectedMargin(billsID));
    EXPECT_NE(stageMargin(billsID), withRow);
    EXPECT_EQ(floatValue(lists().ndvDetailGclBills().Current(), "PM_TotalPrice"), stageMargin(billsID));
    EXPECT_TRUE(fixture.ui.texts(Kind::Error).isEmpty());
}

TEST_F(PriceMarginLists, MaterialsAttachToTheCurrentOccurrencesBill)
{
    ASSERT_GT(lists().ndvDetailGclBills().RecordCount(), 0);
    const int billsID = lists().CurrentBillsID();
    const int before = lists().ndvDetailGL().RecordCount();
    std::vector<TProjectGLRecord*> missing;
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
    lists().CheckDuplicateMaterials({ missing.front() });
    EXPECT_EQ(fixture.ui.texts(Kind::Info).size(), 1);
    EXPECT_EQ(lists().ndvDetailGL().RecordCount(), before + int(missing.size()));
}

} // namespace
