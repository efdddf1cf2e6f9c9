// The materials of the price adjustment: the valid price difference, the
// adjustment of a period from the measured bills, the analysis of the used
// quantity, the summary, the save into GLPrice, the edit rules of the
// material grid and what the periods carry.

#include "measure/materials/TProjectGLData.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndViewColumn.h"
#include "measure/materials/TDetailGLData.h"
#include "measure/materials/TMaterialModules.h"
#include "measure/measurement/MeasureKind.h"
#include "platform/SqlDatabase.h"
#include "project/records/TDetailGLRecord.h"
#include "project/records/TProjectGLRecord.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "tests/measure/MaterialFixture.h"
#include "tests/support/QtPrinters.h"

#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>

using Kind = IUserInteraction::Kind;

namespace
{

// ---- the valid price difference ----------------------------------------------------

struct DeltaCase {
    // Goes to SCOPED_TRACE, so a failing row of the table is named in the test output.
    const char* what;
    double basePrice;
    // A percentage of the base price: 5 on a base price of 100 allows a difference of 5 either
    // way.
    double riskRange;
    double infoPrice;
    // Expected information price minus base price, rounded to three decimals and signed, so a fall
    // in price is negative.
    double deltaPrice;
    // Expected part of the difference outside the range. It keeps the sign of the difference and
    // is 0 on the edges themselves.
    double validDeltaPrice;
};

// The allowance is taken off towards zero: 108 against 100 gives 8 - 5 = 3, and 90 gives -10 + 5 =
// -5. In the row with 33.333 the allowance is 1.66665, so 2.667 - 1.66665 = 1.00035 is stored as
// 1. The last row uses 9.9375 because -0.0625 is exact in binary, a true half that must become
// -0.063 and not -0.062.
const DeltaCase kDeltaCases[] = {
    { "inside the range, above", 100, 5, 104, 4, 0 },
    { "beyond the range, above", 100, 5, 108, 8, 3 },
    { "beyond the range, below", 100, 5, 90, -10, -5 },
    { "inside the range, below", 100, 5, 96.5, -3.5, 0 },
    { "on the upper edge", 100, 5, 105, 5, 0 },
    { "on the lower edge", 100, 5, 95, -5, 0 },
    { "no change", 100, 5, 100, 0, 0 },
    { "zero base price: no range", 0, 5, 12.3456, 12.346, 12.346 },
    { "no risk range", 50, 0, 49.5, -0.5, -0.5 },
    { "rounded to three decimals", 33.333, 5, 36, 2.667, 1 },
    { "a negative half rounds away from zero", 10, 0, 9.9375, -0.063, -0.063 },
};

TEST(MaterialDelta, ValidDifferenceIsThePartBeyondTheRiskRange)
{
    // Quantities and unit prices get three decimals, total prices none. The same digits are
    // spelled out in the tests below, so a change to the generated tender's digits has to be
    // followed there.
    const RoundingDigits digits { 3, 3, 0 };
    for (const DeltaCase& c : kDeltaCases) {
        SCOPED_TRACE(c.what);
        const TMaterialDelta delta = TProjectGLData::CalcDelta(c.basePrice, c.riskRange, c.infoPrice, digits);
        // EXPECT_DOUBLE_EQ tolerates a few units in the last place, as a rounded result need not
        // have the same bits as the literal in the table.
        EXPECT_DOUBLE_EQ(delta.deltaPrice, c.deltaPrice);
        EXPECT_DOUBLE_EQ(delta.validDeltaPrice, c.validDeltaPrice);
    }
}

// ---- a period with materials -------------------------------------------------------

double gatherCurrent(TProjectGLData& materials, int row)
{
    // The row picks a line of the summary: kGatherAdjustment for the price adjustment,
    // kGatherSaving for the saving. CurTotalPrice is the share of the viewed period.
    return floatOf(materials.nddGather().Records(row)->ValueByName(QStringLiteral("CurTotalPrice")));
}

// Reads the other summary columns by name: PreTotalPrice before the viewed period, EndTotalPrice
// up to its end and AddTotalPrice over the periods up to the last one.
double gatherValue(TProjectGLData& materials, int row, const char* column)
{
    return floatOf(materials.nddGather().Records(row)->ValueByName(QLatin1String(column)));
}

// Every test gets its own tender, but the fixture does not open it: each test calls fixture.open()
// before it touches materials or rows. The accessors of the fixture are asked again after a
// reopen, so that no reference from before it is used.
class Materials : public testing::Test
{
protected:
    // The default of one period lets TEST_F construct the class without arguments; a derived
    // fixture passes a larger count.
    explicit Materials(int periods = 1)
        : fixture(MaterialTender::Spec(periods))
    {
    }

    // Every value of every material, for comparisons of whole states.
    QStringList snapshot()
    {
        QStringList lines;
        // Asks the fixture at each call, so the same helper works before and after saveAndReopen.
        const TndDataSet& set = fixture.materials().nddProjectGL();
        for (int i = 0; i < set.RecordCount(); ++i) {
            // The separator keeps neighbouring values apart; without it "1" and "23" would read
            // the same as "12" and "3".
            QString line;
            for (int f = 0; f < set.FieldCount(); ++f)
                line += set.Records(i)->Values(f)->AsString() + QLatin1Char('|');
            lines << line;
        }
        // Sorted so that two states compare equal when only the order of the rows differs, for
        // instance after loading them again.
        lines.sort();
        return lines;
    }

    // Owns the tender, the recorded user messages in ui and the helpers that type into the grid
    // the way a user would.
    MaterialTender fixture;
};

TEST_F(Materials, PriceMarginCalculationTakesTheMeasuredBillsOfTheViewedStage)
{
    fixture.open();
    TProjectGLData& materials = fixture.materials();
    // The loops over the IDs 1 to 6 here and in the other tests rest on this count.
    ASSERT_EQ(materials.nddProjectGL().RecordCount(), 6);
    materials.CalculatePriceMargin();

    const RoundingDigits digits { 3, 3, 0 };
    double total = 0;
    int adjusted = 0;
    for (int id = 1; id <= 6; ++id) {
        SCOPED_TRACE(id);
        TProjectGLRecord& m = fixture.material(id);
        // The expected figures are worked out again from the stored inputs of the record, so the
        // test does not depend on particular generated prices.
        const TMaterialDelta delta
            = TProjectGLData::CalcDelta(floatOf(m.BasePrice()), floatOf(m.RiskRange()), floatOf(m.InfoPrice()), digits);
        EXPECT_EQ(floatOf(m.DeltaPrice()), delta.deltaPrice);
        EXPECT_EQ(floatOf(m.ValidDeltaPrice()), delta.validDeltaPrice);
        // The order of rounding matters: the quantity sum is rounded first, multiplied by the
        // already rounded valid difference, and only then is the product rounded. A quantity of
        // 12.346 at a valid difference of 3 gives 37.038 and so 37.
        const double quantity = RoundQuantity(digits, fixture.expectedQuantitySum(id));
        EXPECT_EQ(floatOf(m.PM_Quantity()), quantity);
        EXPECT_EQ(floatOf(m.PM_TotalPrice()), RoundTotalPrice(digits, quantity * delta.validDeltaPrice));
        total += floatOf(m.PM_TotalPrice());
        // Counts the materials with a real amount. If all of them were 0, the comparisons above
        // would hold without proving anything.
        if (floatOf(m.PM_TotalPrice()) != 0)
            ++adjusted;
    }
    EXPECT_GE(adjusted, 2) << "the generated prices leave some materials outside their risk range";
    // An exact comparison is possible because the amounts added up are whole numbers, which a
    // double adds without error at this size.
    EXPECT_EQ(materials.GetPriceMarginTotal(), total);
    EXPECT_EQ(gatherCurrent(materials, TProjectGLData::kGatherAdjustment), RoundTotalPrice(digits, total));
    // The tender has a single period, so nothing comes before it, and the totals up to this period
    // and up to the last one are the same amount.
    EXPECT_EQ(gatherValue(materials, 0, "PreTotalPrice"), 0);
    EXPECT_EQ(gatherValue(materials, 0, "EndTotalPrice"), RoundTotalPrice(digits, total));
    EXPECT_EQ(gatherValue(materials, 0, "AddTotalPrice"), RoundTotalPrice(digits, total));
    EXPECT_EQ(
        materials.nddGather().Records(0)->ValueByName(QStringLiteral("Name"))->AsString(), QStringLiteral("材料调差"));
}

TEST_F(Materials, BillsOutsideTheMeasurementCountNothing)
{
    fixture.open();
    TProjectGLData& materials = fixture.materials();
    // A material used only by a bill that is not measured, and a row whose
    // bill was removed from the ledger.
    TProjectGLRecord& fresh = fixture.appendMaterial();
    fixture.typeMaterial(fresh, "Code", QStringLiteral("70"));
    fixture.typeMaterial(fresh, "BasePrice", QStringLiteral("100"));
    fixture.typeMaterial(fresh, "InfoPrice", QStringLiteral("150"));
    // Looks for a leaf bill whose stored gathered quantity is 0, meaning that nothing of it was
    // measured.
    int unmeasured = -1;
    for (const GeneratedBill& bill : fixture.generated.bills)
        if (bill.isLeaf && fixture.storedGatherQuantity(bill.id) == 0) {
            unmeasured = bill.id;
            break;
        }
    // Without such a bill the rest would check nothing, so the test stops here.
    ASSERT_GT(unmeasured, 0);
    fixture.rows().AddMaterials(unmeasured, { &fresh });
    // No bill of the ledger has this ID. The row must be passed over in the quantity sum without
    // disturbing the calculation.
    fixture.rows().AddMaterials(999999, { &fresh });
    // Both rows of the new material get a quantity, so a sum of 0 below can only come from the
    // bills and not from empty rows.
    for (TDetailGLRecord* row : fixture.rows().GetMaterialBills(integerOf(fresh.ID())))
        row->Quantity()->SetAsFloat(2.5);

    materials.CalculatePriceMargin();
    // 150 - 100 = 50. No risk range was typed for the new material, so the whole difference is
    // valid.
    EXPECT_EQ(floatOf(fresh.ValidDeltaPrice()), 50);
    EXPECT_EQ(floatOf(fresh.PM_Quantity()), 0);
    EXPECT_EQ(floatOf(fresh.PM_TotalPrice()), 0);
    // The sum for one unit of the bill does not ask whether the bill is measured: 2.5 of the
    // material at a valid difference of 50 gives 125.
    EXPECT_EQ(fixture.rows().BillsMaterialDeltaSum(unmeasured), 2.5 * 50);
}

TEST_F(Materials, UsedQuantityGivesTheConsumptionAnalysis)
{
    fixture.open();
    TProjectGLData& materials = fixture.materials();
    materials.CalculatePriceMargin();
    const RoundingDigits digits { 3, 3, 0 };
    // Takes the first material with both an adjusted quantity and a price difference, so that no
    // term of the formulas below drops out as 0.
    TProjectGLRecord* chosen = nullptr;
    for (int id = 1; id <= 6 && !chosen; ++id)
        if (floatOf(fixture.material(id).PM_Quantity()) != 0 && floatOf(fixture.material(id).DeltaPrice()) != 0)
            chosen = &fixture.material(id);
    ASSERT_NE(chosen, nullptr);
    TProjectGLRecord& m = *chosen;

    // The extra decimals show that the analysis works with the rounded 12.346 and not with the
    // typed text. No call to CalculatePriceMargin follows, so the edit itself has to refresh the
    // figures.
    fixture.typeMaterial(m, "UsedQuantity", QStringLiteral("12.34567"));
    EXPECT_EQ(floatOf(m.UsedQuantity()), 12.346) << "rounded to the quantity digits";
    const double info = floatOf(m.InfoPrice());
    const double base = floatOf(m.BasePrice());
    const double adjusted = floatOf(m.PM_Quantity());
    EXPECT_EQ(floatOf(m.UsedTotalPrice()), RoundTotalPrice(digits, info * 12.346));
    // Positive when less was used than the measured bills account for, negative when more was
    // used.
    EXPECT_EQ(floatOf(m.PAL_UsedQuantity()), RoundQuantity(digits, adjusted - 12.346));
    EXPECT_EQ(floatOf(m.PAL_UsedTotalPrice()), RoundTotalPrice(digits, floatOf(m.PAL_UsedQuantity()) * base));
    // The sign is turned round because a price above the base price reduces the saving on
    // everything that was used.
    EXPECT_EQ(floatOf(m.PAL_DeltaPrice()), RoundTotalPrice(digits, -12.346 * floatOf(m.DeltaPrice())));
    // The adjusted quantity at base price less the used quantity at information price. With 20
    // adjusted, 12 used, a base price of 100 and an information price of 108 this is 2000 - 1296 =
    // 704, the same as 8 * 100 - 12 * 8 from the two parts above.
    EXPECT_EQ(floatOf(m.PAL_Total()), RoundTotalPrice(digits, adjusted * base - 12.346 * info));
    // The saving is the value of the quantity difference and of the price
    // difference on what was used, up to the rounding of each.
    EXPECT_NEAR(floatOf(m.PAL_Total()), floatOf(m.PAL_UsedTotalPrice()) + floatOf(m.PAL_DeltaPrice()), 1.0);

    // Sums over all six materials, as the summary does, and not just over the one that was edited.
    double saving = 0;
    for (int id = 1; id <= 6; ++id)
        saving += floatOf(fixture.material(id).PAL_Total());
    EXPECT_EQ(gatherCurrent(materials, TProjectGLData::kGatherSaving), RoundTotalPrice(digits, saving));
    EXPECT_EQ(
        materials.nddGather().Records(3)->ValueByName(QStringLiteral("Name"))->AsString(), QStringLiteral("节余金额"));
}

// A price or quantity the material digits cannot hold, or one whose
// adjustment, analysis or summary sums they cannot hold, is refused with its
// message; no material changes, and what is saved holds no such figure.
TEST_F(Materials, FiguresBeyondTheTendersDigitsAreRefusedAndNeverStored)
{
    // The adjustment is calculated before the extreme figures are set up, so the refusals are
    // tested against a tender that already carries regular amounts.
    fixture.open();
    TProjectGLData& materials = fixture.materials();
    materials.CalculatePriceMargin();
    // A material of no bill, priced at 1e9 over a base price of 0, and
    // another whose saving is near the bound.
    TProjectGLRecord& m = fixture.appendMaterial();
    // The code has to come first: any other field typed into a row without a code is refused and
    // the row is dropped.
    fixture.typeMaterial(m, "Code", QStringLiteral("70"));
    fixture.typeMaterial(m, "BasePrice", QStringLiteral("0"));
    fixture.typeMaterial(m, "InfoPrice", QStringLiteral("1000000000"));
    // Set directly on the record to bring the summary near its limit without typing a matching
    // quantity. It leaves room for a further -5e13 but not for -2e14, which the last refused case
    // and the accepted entry at the end rely on.
    fixture.material(2).PAL_Total()->SetAsFloat(-900000000000000);
    // The preparation must go through without a message, or the cases would not start from the
    // intended state.
    ASSERT_TRUE(fixture.ui.texts(IUserInteraction::Kind::Error).isEmpty());
    // The last two cases differ in where they fail. 2000000 at 1e9 is 2e15, too large for the
    // amount of the material itself. 200000 gives 2e14, which the material could hold, but added
    // to the -9e14 of material 2 the saving in the summary reaches -1.1e15.
    const struct {
        const char* note;
        const char* column;
        const char* text;
        const char* message;
    } cases[] = {
        { "an account number as the information price", "InfoPrice", "6222021234567890123", "单价超出允许范围" },
        { "an account number as the base price", "BasePrice", "6222021234567890123", "单价超出允许范围" },
        { "an account number as the quantity used", "UsedQuantity", "6222021234567890123", "数量超出允许范围" },
        { "an account number as the risk range", "RiskRange", "6222021234567890123", "单价超出允许范围" },
        { "a risk range of 1e200", "RiskRange", "1e200", "单价超出允许范围" },
        { "a risk range far below zero", "RiskRange", "-6222021234567890123", "单价超出允许范围" },
        { "a quantity used whose amount does not fit", "UsedQuantity", "2000000", "金额超出允许范围" },
        { "a quantity used whose saving the summary cannot take", "UsedQuantity", "200000", "金额超出允许范围" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        // Taken afresh for each case. As every refusal must restore the old state, all cases start
        // from the same material.
        const QStringList before = snapshot();
        // Drops the message of the case before, so that exactly one error can be expected.
        fixture.ui.clear();
        fixture.typeMaterial(m, c.column, QString::fromUtf8(c.text));
        const QStringList errors = fixture.ui.texts(IUserInteraction::Kind::Error);
        EXPECT_EQ(errors.size(), 1);
        // Only the beginning is compared, which tells a price, a quantity and an amount apart and
        // leaves the rest of the message open.
        EXPECT_TRUE(errors.value(0).startsWith(QString::fromUtf8(c.message))) << errors.value(0).toStdString();
        // Covers the typed field too: the refused figure itself must be gone, not just what would
        // have been derived from it.
        EXPECT_EQ(snapshot(), before);
    }
    // What the summary can take is taken.
    fixture.ui.clear();
    // 50000 at 1e9 is 5e13, and the summary moves from -9e14 to -9.5e14, still within its limit.
    fixture.typeMaterial(m, "UsedQuantity", QStringLiteral("50000"));
    EXPECT_TRUE(fixture.ui.messages().isEmpty());
    EXPECT_EQ(floatOf(m.UsedTotalPrice()), 50000000000000.0);
    // The material belongs to no bill, so its adjusted quantity is 0 and the saving is the whole
    // used amount with a minus sign.
    EXPECT_EQ(floatOf(m.PAL_Total()), -50000000000000.0);
}

TEST_F(Materials, SaveAndReopenKeepPricesAdjustmentAndEarlierUse)
{
    TProjectData& tender = fixture.open();
    TProjectGLData& materials = fixture.materials();
    // What earlier periods used comes with the period's price rows.
    tender.GetConnection().execute(QStringLiteral("UPDATE GLPrice SET PreUsedQuantity = 7, PreUsedTotalPrice = 700"));
    // The UPDATE went past the records in memory, so they have to be read again. This comes before
    // the typing below, so the edits are made on the freshly loaded prices.
    materials.LoadPhasePrices();
    EXPECT_EQ(floatOf(fixture.material(2).PreUsedQuantity()), 7);
    // One material gets a new price and another a used quantity, so both kinds of input have to
    // survive the reopen.
    fixture.typeMaterial(fixture.material(2), "InfoPrice", QStringLiteral("9999.12345"));
    fixture.typeMaterial(fixture.material(3), "UsedQuantity", QStringLiteral("4.5"));
    materials.CalculatePriceMargin();
    EXPECT_EQ(floatOf(fixture.material(2).InfoPrice()), 9999.123);
    // Taken after the calculation, so it also holds the derived figures.
    const QStringList before = snapshot();

    fixture.saveAndReopen();
    // Compares every field, while the loop below looks into the table itself. Together they show
    // that the figures were stored and not just worked out alike a second time.
    EXPECT_EQ(snapshot(), before);
    for (int id = 1; id <= 6; ++id) {
        SCOPED_TRACE(id);
        const TProjectGLRecord& m = fixture.material(id);
        // The period number is the second argument. Some columns of GLPrice are named differently
        // from the record fields, such as PM_Quantity0 for PM_Quantity and PM_TotalPrice_F for
        // PM_TotalPrice.
        EXPECT_EQ(fixture.glPrice(id, 1, QStringLiteral("InfoPrice")).toDouble(), floatOf(m.InfoPrice()));
        EXPECT_EQ(fixture.glPrice(id, 1, QStringLiteral("PM_Quantity0")).toDouble(), floatOf(m.PM_Quantity()));
        EXPECT_EQ(fixture.glPrice(id, 1, QStringLiteral("PM_TotalPrice_F")).toDouble(), floatOf(m.PM_TotalPrice()));
        // Saving must leave the use of earlier periods as it was loaded and not reset it or add
        // the current use to it.
        EXPECT_EQ(fixture.glPrice(id, 1, QStringLiteral("PreUsedQuantity")).toDouble(), 7);
        EXPECT_EQ(fixture.glPrice(id, 1, QStringLiteral("PreUsedTotalPrice")).toDouble(), 700);
    }
    EXPECT_TRUE(fixture.ui.texts(Kind::Error).isEmpty())
        << fixture.ui.texts(Kind::Error).join(QLatin1Char('\n')).toStdString();
}

TEST_F(Materials, LastBillsQuantityFollowsTheViewedStageAtSave)
{
    TProjectData& tender = fixture.open();
    fixture.materials().CalculatePriceMargin();
    // The column is checked in the database, so the rows have to be written before the SELECT
    // runs.
    tender.SaveMainData();
    SqlStatement rows
        = tender.GetConnection().prepare(QStringLiteral("SELECT BillsID, LastBillsQuantity FROM DetailGL"));
    int measured = 0;
    while (rows.step()) {
        const double gather = fixture.storedGatherQuantity(int(rows.int64(0)));
        // The column holds a whole number, so the gathered quantity is rounded before the
        // comparison. In the default rounding mode nearbyint takes a half to the even neighbour:
        // 2.5 becomes 2 and 3.5 becomes 4.
        EXPECT_EQ(rows.int64(1), qint64(std::nearbyint(gather))) << rows.int64(0);
        measured += gather != 0;
    }
    // At least one row must belong to a measured bill, or the loop would only have compared zeros.
    EXPECT_GT(measured, 0);
}

// ---- the edit rules of the material grid -------------------------------------------

TEST_F(Materials, NewMaterialNeedsAUniqueCodeFirst)
{
    fixture.open();
    TProjectGLData& materials = fixture.materials();
    TndDataSet& set = materials.nddProjectGL();

    TProjectGLRecord& named = fixture.appendMaterial();
    EXPECT_EQ(integerOf(named.ID()), 7) << "the largest ID + 1";
    EXPECT_EQ(integerOf(named.CreatePhaseID()), 1) << "the number of periods";
    // A name typed before the code is refused and takes the row out of the data set, so the
    // reference is not used after this.
    fixture.typeMaterial(named, "Name", QStringLiteral("水泥"));
    EXPECT_EQ(
        fixture.ui.texts(Kind::Error), QStringList { QStringLiteral("编号不可为空，请先填写编号，再填写其他信息。") });
    EXPECT_EQ(set.RecordCount(), 6) << "the new row goes again";

    struct CodeCase {
        const char* text;
        const char* error;
    };
    // A text without a number is treated like 0 or an empty code, while 3 is a valid number that
    // another material already has.
    const CodeCase cases[] = {
        { "0", "编号不可为0或空。" },
        { "abc", "编号不可为0或空。" },
        { "", "编号不可为0或空。" },
        { "3", "编号不可重复。" },
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.text);
        fixture.ui.clear();
        // Each refused code removes its row, so every case needs a new one and the count is back
        // at 6 afterwards.
        TProjectGLRecord& row = fixture.appendMaterial();
        fixture.typeMaterial(row, "Code", QString::fromUtf8(c.text));
        EXPECT_EQ(fixture.ui.texts(Kind::Error), QStringList { QString::fromUtf8(c.error) });
        EXPECT_EQ(set.RecordCount(), 6);
    }

    fixture.ui.clear();
    TProjectGLRecord& coded = fixture.appendMaterial();
    fixture.typeMaterial(coded, "Code", QStringLiteral("8"));
    fixture.typeMaterial(coded, "Name", QStringLiteral("水泥"));
    fixture.typeMaterial(coded, "BasePrice", QStringLiteral("456.78951"));
    fixture.typeMaterial(coded, "RiskRange", QStringLiteral("4"));
    // A text that is no number fails in the conversion of the field and throws; it does not reach
    // the user interaction, so the check for no messages below still holds.
    EXPECT_THROW(fixture.typeMaterial(coded, "InfoPrice", QStringLiteral("abc")), EndDataSet);
    fixture.typeMaterial(coded, "InfoPrice", QString());
    EXPECT_TRUE(fixture.ui.messages().isEmpty());
    EXPECT_EQ(set.RecordCount(), 7);
    EXPECT_EQ(integerOf(coded.Code()), 8);
    EXPECT_EQ(floatOf(coded.BasePrice()), 456.79) << "rounded to three price decimals: 456.790";
    EXPECT_EQ(floatOf(coded.InfoPrice()), 0) << "a text that is no number is refused, an empty one is 0";
    EXPECT_EQ(floatOf(coded.DeltaPrice()), -456.79);
    // 4 % of 456.79 is 18.2716, which leaves -438.5184 and rounded -438.518.
    EXPECT_EQ(floatOf(coded.ValidDeltaPrice()), -438.518) << "-456.79 + 4 % of 456.79";
    EXPECT_EQ(fixture.displayMaterial(coded, "PM_Quantity"), QString()) << "a zero shows blank";
    EXPECT_EQ(
        materials.ndvProjectGL().FindColumn(QStringLiteral("BasePrice"))->DisplayFormat(), QStringLiteral("0.###"))
        << "the material price digits";

    // A material in use keeps its code and stays.
    fixture.typeMaterial(fixture.material(1), "Code", QStringLiteral("1"));
    EXPECT_TRUE(fixture.ui.messages().isEmpty()) << "its own code is no change";
    // Bills use material 1, so a different code is refused and the old one comes back.
    fixture.typeMaterial(fixture.material(1), "Code", QStringLiteral("99"));
    EXPECT_EQ(fixture.ui.texts(Kind::Error), QStringList { QStringLiteral("工料已被应用，不可修改编号。") });
    EXPECT_EQ(integerOf(fixture.material(1).Code()), 1);
    fixture.ui.clear();
    // The view reports the refusal by returning false as well as by a message that names the code
    // and the material.
    EXPECT_FALSE(materials.ndvProjectGL().DeleteRecord(&fixture.material(1)));
    EXPECT_EQ(fixture.ui.texts(Kind::Error),
        QStringList { QStringLiteral("工料“1 %1”已被应用，不可删除。").arg(textOf(fixture.material(1).Name())) });
    // No bill was given this material, which is what allows the deletion. Its reference is not
    // used afterwards.
    EXPECT_TRUE(materials.ndvProjectGL().DeleteRecord(&coded)) << "an unused material can go";
}

TEST_F(Materials, APriceChangeRecalculatesTheMaterialAndItsBills)
{
    fixture.open();
    TProjectGLData& materials = fixture.materials();
    materials.CalculatePriceMargin();
    TProjectGLRecord& m = fixture.material(1);
    // After these three entries CalculatePriceMargin is not called again: the edits alone must
    // bring the differences, the amount and the summary up to date.
    fixture.typeMaterial(m, "BasePrice", QStringLiteral("100"));
    fixture.typeMaterial(m, "RiskRange", QStringLiteral("5"));
    fixture.typeMaterial(m, "InfoPrice", QStringLiteral("108"));
    EXPECT_EQ(floatOf(m.DeltaPrice()), 8);
    // 108 - 100 = 8, less the allowance of 5 % of 100, leaves 3.
    EXPECT_EQ(floatOf(m.ValidDeltaPrice()), 3);
    const double quantity = RoundQuantity({ 3, 3, 0 }, fixture.expectedQuantitySum(1));
    // With a quantity of 0 the amount would be 0 whatever the price, and the check below would say
    // nothing.
    ASSERT_NE(quantity, 0);
    EXPECT_EQ(floatOf(m.PM_Quantity()), quantity);
    EXPECT_EQ(floatOf(m.PM_TotalPrice()), RoundTotalPrice({ 3, 3, 0 }, quantity * 3));
    EXPECT_EQ(gatherCurrent(materials, 0), RoundTotalPrice({ 3, 3, 0 }, materials.GetPriceMarginTotal()));
}

// ---- the rows of a bill ------------------------------------------------------------

TEST_F(Materials, AttachingMaterialsToABillListsThoseItHasAlready)
{
    fixture.open();
    TDetailGLData& rows = fixture.rows();
    const int billsID = integerOf(rows.nddDetailGL().Records(0)->ValueByName(QStringLiteral("BillsID")));
    // The list is a copy of the row pointers, so it still describes the bill as it was after a row
    // has been added.
    const std::vector<TDetailGLRecord*> own = rows.GetBillsMaterials(billsID);
    ASSERT_FALSE(own.empty());
    TProjectGLRecord* attached = own.front()->Material();
    ASSERT_NE(attached, nullptr);
    // Materials the bill does not have yet; one of them is needed to show that the rest of a mixed
    // selection still goes in.
    std::vector<TProjectGLRecord*> others;
    for (int id = 1; id <= 6; ++id) {
        bool has = false;
        for (const TDetailGLRecord* row : own)
            has = has || integerOf(row->GLID()) == id;
        if (!has)
            others.push_back(&fixture.material(id));
    }
    ASSERT_FALSE(others.empty());
    const int rowCount = rows.nddDetailGL().RecordCount();

    // One material the bill already has and one it lacks: the first is skipped and reported, the
    // second is added in the same call.
    rows.AddMaterials(billsID, { attached, others.front() });
    // A notice and not an error, as the call does part of what was asked.
    EXPECT_EQ(fixture.ui.texts(Kind::Info),
        QStringList { QStringLiteral("以下工料已添加至该清单，请勿重复添加：\n编号：%1 名称：%2")
                          .arg(integerOf(attached->Code()))
                          .arg(textOf(attached->Name())) });
    EXPECT_EQ(rows.nddDetailGL().RecordCount(), rowCount + 1);
    // The new row comes last in the list of the bill.
    const TDetailGLRecord* added = rows.GetBillsMaterials(billsID).back();
    EXPECT_EQ(integerOf(added->ID()), rowCount + 1) << "the largest ID + 1";
    EXPECT_EQ(integerOf(added->GLID()), integerOf(others.front()->ID()));
    EXPECT_EQ(integerOf(added->Code()), integerOf(others.front()->Code()));
    EXPECT_EQ(integerOf(added->CreatePhaseID()), 1);
    // The row must point at the very record of the material, because prices and names are read
    // through this link.
    EXPECT_EQ(added->Material(), others.front());
}

TEST_F(Materials, ApplyingMaterialsToAnotherBillReplacesItsRows)
{
    fixture.open();
    TDetailGLData& rows = fixture.rows();
    const TndDataSet& set = rows.nddDetailGL();
    const int source = integerOf(set.Records(0)->ValueByName(QStringLiteral("BillsID")));
    // Any bill with rows of its own other than the source will do, so that there is something to
    // replace.
    int target = -1;
    for (int i = 0; i < set.RecordCount() && target < 0; ++i)
        if (integerOf(set.Records(i)->ValueByName(QStringLiteral("BillsID"))) != source)
            target = integerOf(set.Records(i)->ValueByName(QStringLiteral("BillsID")));
    const std::vector<TDetailGLRecord*> model = rows.GetBillsMaterials(source);
    // Compares material, code and quantity only. The bill ID is left out because it has to differ
    // between the two bills, and the sorting makes the order irrelevant.
    const auto describe = [](const std::vector<TDetailGLRecord*>& list) {
        QStringList lines;
        for (const TDetailGLRecord* row : list)
            lines << QStringLiteral("%1 %2 %3").arg(textOf(row->GLID()), textOf(row->Code()), textOf(row->Quantity()));
        lines.sort();
        return lines;
    };

    rows.ReplaceBillsMaterials(target, model);
    // Equal lists also mean that the former rows of the target bill are gone, not just that new
    // ones were added.
    EXPECT_EQ(describe(rows.GetBillsMaterials(target)), describe(model));
    EXPECT_EQ(describe(rows.GetBillsMaterials(source)), describe(model)) << "the model bill keeps its rows";
    for (const TDetailGLRecord* row : rows.GetBillsMaterials(target))
        EXPECT_NE(row->Material(), nullptr);
    // A bill whose own rows are given keeps them.
    rows.ReplaceBillsMaterials(source, rows.GetBillsMaterials(source));
    // Here the given rows are the ones to be replaced. Clearing the bill before reading the list
    // would leave pointers to removed rows, and model points at the same rows, so they have to be
    // still there.
    EXPECT_EQ(describe(rows.GetBillsMaterials(source)), describe(model));
}

// ---- locks -----------------------------------------------------------------------

TEST_F(Materials, SubmittedMaterialsAndBillRowsAreLocked)
{
    TProjectData& tender = fixture.open();
    // Calculate, save, then lock: the lock is applied to a tender whose adjustment is already
    // stored.
    fixture.materials().CalculatePriceMargin();
    tender.SaveMainData();
    tender.LockForSubmit();

    // A material with an adjusted quantity took part in the calculation of period 1, which is what
    // locks it.
    TProjectGLRecord* locked = nullptr;
    for (int id = 1; id <= 6 && !locked; ++id)
        if (floatOf(fixture.material(id).PM_Quantity()) != 0)
            locked = &fixture.material(id);
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(integerOf(locked->LockedPhaseID()), 1) << "taken over from the lock statement";
    const double base = floatOf(locked->BasePrice());
    fixture.typeMaterial(*locked, "BasePrice", QStringLiteral("1"));
    fixture.typeMaterial(*locked, "Name", QStringLiteral("改名"));
    // Two refused entries give the same message twice, once for the base price and once for the
    // name.
    EXPECT_EQ(fixture.ui.texts(Kind::Error),
        QStringList(2, QStringLiteral("该工料在第1期已进行调差计算，不可修改基础数据。")));
    EXPECT_EQ(floatOf(locked->BasePrice()), base);
    fixture.ui.clear();
    fixture.typeMaterial(*locked, "UsedQuantity", QStringLiteral("3"));
    EXPECT_TRUE(fixture.ui.messages().isEmpty()) << "the used quantity is no base data";

    TDetailGLData& rows = fixture.rows();
    TDetailGLRecord* lockedRow = nullptr;
    // The data set hands out its general record type, hence the cast to reach LockedPhaseID.
    for (int i = 0; i < rows.nddDetailGL().RecordCount() && !lockedRow; ++i) {
        auto* row = static_cast<TDetailGLRecord*>(rows.nddDetailGL().Records(i));
        if (integerOf(row->LockedPhaseID()) == 1)
            lockedRow = row;
    }
    ASSERT_NE(lockedRow, nullptr);
    const double quantity = floatOf(lockedRow->Quantity());
    // Set on the field directly and not through the grid, so the lock has to hold in the data set
    // itself: the old quantity comes back and a message is recorded.
    lockedRow->Quantity()->SetAsFloat(quantity + 1);
    EXPECT_EQ(floatOf(lockedRow->Quantity()), quantity);
    EXPECT_FALSE(rows.nddDetailGL().DeleteRecord(lockedRow));
    // Both messages have gathered since the last clear, in the order of the two attempts. The
    // outer parentheses keep the commas inside the braces from splitting the macro argument.
    EXPECT_EQ(fixture.ui.texts(Kind::Error),
        (QStringList { QStringLiteral("当前调差工料已被锁定，不可修改数量。"),
            QStringLiteral("调差工料“%1 %2”已被锁定，不可删除。")
                .arg(textOf(lockedRow->Code()), textOf(lockedRow->Material()->Name())) }));
    const int billsID = integerOf(lockedRow->BillsID());
    const size_t before = rows.GetBillsMaterials(billsID).size();
    // An empty list would otherwise clear the bill. One locked row is enough for the whole
    // replacement to be left undone.
    rows.ReplaceBillsMaterials(billsID, {});
    EXPECT_EQ(rows.GetBillsMaterials(billsID).size(), before) << "a bill with a locked row keeps its rows";
}

// ---- several periods ---------------------------------------------------------------

class MaterialPeriods : public Materials
{
protected:
    // Two periods are the least that gives an earlier period to go back to.
    MaterialPeriods()
        : Materials(2)
    {
    }
};

TEST_F(MaterialPeriods, AnEarlierPeriodShowsTheTotalUpToTheLastPeriod)
{
    TProjectData& tender = fixture.open();
    // A tender opens on its last period, here the second.
    ASSERT_EQ(tender.PhaseIndex(), 2);
    TProjectGLData& materials = fixture.materials();
    materials.CalculatePriceMargin();
    const double lastTotal = materials.GetPriceMarginTotal();
    // With a total of 0 the columns of period 1 could not be told apart below.
    ASSERT_NE(lastTotal, 0);
    tender.SaveMainData();

    tender.SwitchPhase(1);
    ASSERT_EQ(tender.PhaseIndex(), 1);
    const RoundingDigits digits { 3, 3, 0 };
    EXPECT_EQ(gatherCurrent(materials, 0), 0) << "period 1 has no adjustment of its own";
    EXPECT_EQ(gatherValue(materials, 0, "EndTotalPrice"), 0);
    // EndTotalPrice stops at the viewed period, while this column runs on to the last one, so
    // looking back from period 1 still shows the adjustment of period 2.
    EXPECT_EQ(gatherValue(materials, 0, "AddTotalPrice"), RoundTotalPrice(digits, lastTotal));
    // An invalid QVariant stands for no stored value, which differs from a stored 0.
    EXPECT_EQ(fixture.glPrice(1, 1, QStringLiteral("PM_TotalPrice_F")), QVariant()) << "history is never written";
}

TEST_F(Materials, ANewPeriodCarriesTheAdjustmentBeforeIt)
{
    TProjectData& tender = fixture.open();
    TProjectGLData& materials = fixture.materials();
    materials.CalculatePriceMargin();
    // Kept by value, as the records themselves change with the new period. Material id is found at
    // index id - 1.
    QList<double> margins;
    for (int id = 1; id <= 6; ++id)
        margins << floatOf(fixture.material(id).PM_TotalPrice());
    const double total = materials.GetPriceMarginTotal();
    tender.SaveMainData();
    tender.LockForSubmit();

    // The period is added, then viewed, and only then filled, so that InitNewPhaseData works on
    // the new period.
    tender.AddPhase();
    tender.SwitchPhase(2);
    tender.InitNewPhaseData();
    for (int id = 1; id <= 6; ++id) {
        SCOPED_TRACE(id);
        // What was the current amount of period 1 becomes the amount before period 2, material by
        // material, and the current amount starts again at 0.
        EXPECT_EQ(floatOf(fixture.material(id).PM_PreTotalPrice()), margins[id - 1]);
        EXPECT_EQ(floatOf(fixture.material(id).PM_TotalPrice()), 0);
    }
    EXPECT_EQ(gatherValue(materials, 0, "PreTotalPrice"), RoundTotalPrice({ 3, 3, 0 }, total));
    EXPECT_EQ(gatherCurrent(materials, 0), 0);
    // A calculation in the new period must leave the carried amount alone, and the reopen shows
    // that it was stored.
    materials.CalculatePriceMargin();
    fixture.saveAndReopen();
    // Reads the tender and the materials through the fixture again and not through the references
    // taken before the reopen.
    EXPECT_EQ(fixture.tender->PhaseIndex(), 2);
    EXPECT_EQ(gatherValue(fixture.materials(), 0, "PreTotalPrice"), RoundTotalPrice({ 3, 3, 0 }, total));
}

} // namespace
