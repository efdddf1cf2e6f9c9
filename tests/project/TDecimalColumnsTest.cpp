/*
 * Checks that grid columns take their number format from the decimal setting they are bound to and
 * keep following it. A setting keeps a list of registered columns and pushes its format to them
 * whenever its digits or its parent change. TDecimalManager's BindColumns spreads the columns of
 * five views over the quantity, price and amount settings by field name. The tests therefore look
 * both at the formats the columns show and at the length of the lists, which also count columns
 * that were not found.
 */
#include "dataset/TndDataView.h"
#include "project/properties/TDecimal.h"
#include "project/properties/TDecimalManager.h"
#include "tests/support/QtPrinters.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace
{

TndViewColumn* addColumn(TndDataView& view, const QString& fieldName)
{
    TndViewColumn* column = view.Columns().Add();
    column->SetFieldName(fieldName);
    return column;
}

void addColumns(TndDataView& view, const QStringList& fieldNames)
{
    for (const QString& name : fieldNames)
        addColumn(view, name);
}

// "display/edit" of a view's column.
QString formats(const TndDataView& view, const QString& fieldName)
{
    // A column that is absent gives its own text, so a misspelt field name cannot pass for a
    // column without a format, which gives "/".
    const TndViewColumn* column = view.FindColumn(fieldName);
    if (!column)
        return QStringLiteral("<no column>");
    return column->DisplayFormat() + u'/' + column->EditFormat();
}

} // namespace

TEST(TDecimalColumns, RegisteredColumnsFollowTheDigits)
{
    TndDataView view;
    TndViewColumn* a = addColumn(view, QStringLiteral("A"));
    TndViewColumn* b = addColumn(view, QStringLiteral("B"));
    TDecimal decimal;
    decimal.RegisterColumn(a);
    decimal.RegisterColumn(nullptr); // a column the view did not have
    decimal.RegisterColumn(a);
    decimal.SetDigits(2);
    EXPECT_EQ(formats(view, QStringLiteral("A")), QStringLiteral("0.##/0.##"));
    EXPECT_EQ(formats(view, QStringLiteral("B")), QStringLiteral("/"));
    // The list keeps what it was given: column A twice and the null entry between, without
    // removing duplicates.
    EXPECT_EQ(decimal.Columns().size(), 3u);

    // With a parent, the direct parent's format is shown.
    TDecimal parent;
    parent.SetDigits(0);
    // Linking reformats the columns at once, without a new call of SetDigits.
    decimal.SetParent(&parent);
    EXPECT_EQ(formats(view, QStringLiteral("A")), QStringLiteral("0/0"));
    // The parent was declared after the child and is destroyed before it, so the link is also
    // undone in time here.
    decimal.SetParent(nullptr);
    EXPECT_EQ(formats(view, QStringLiteral("A")), QStringLiteral("0.##/0.##"));

    // Clearing only ends the link. Column A keeps the format it had, and the 4 digits set below
    // reach B alone.
    decimal.ClearColumns();
    decimal.RegisterColumn(b);
    decimal.SetDigits(4);
    EXPECT_EQ(formats(view, QStringLiteral("A")), QStringLiteral("0.##/0.##"));
    EXPECT_EQ(formats(view, QStringLiteral("B")), QStringLiteral("0.####/0.####"));
}

class BindColumnsTest : public testing::Test
{
protected:
    // Members are destroyed in reverse order, so the manager, which holds pointers to columns,
    // goes before the views.
    TndDataView materials, gather, marginBills, marginMaterials, payment;
    TDecimalManager manager;

    void SetUp() override
    {
        addColumns(materials,
            { "ID", "BasePrice", "InfoPrice", "DeltaPrice", "ValidDeltaPrice", "PM_Quantity", "UsedQuantity",
                "PAL_UsedQuantity", "PM_TotalPrice", "UsedTotalPrice", "PAL_UsedTotalPrice", "PAL_DeltaPrice",
                "PAL_Total" });
        addColumns(gather, { "CurTotalPrice", "PreTotalPrice", "EndTotalPrice", "AddTotalPrice" });
        addColumns(marginBills, { "PM_TotalPrice" });
        // The current item's materials lack PM_PreTotalPrice.
        addColumns(marginMaterials, { "Quantity", "PM_CurTotalPrice", "PM_EndTotalPrice" });
        addColumns(payment, { "Name", "CurTotalPrice", "EndTotalPrice", "TotalPrice", "StartPrice", "RangePrice" });

        // The tender's digits as loading sets them: 4 for quantities, 1 for
        // amounts, 2 for prices; materials price with 3; payments alone with 2.
        TCalcDecimal& project = manager.ProjectDecimal();
        project.Quantity().SetDigits(4);
        project.TotalPrice().SetDigits(1);
        project.Price().SetDigits(2);
        TCalcDecimal& gl = manager.GLDecimal();
        gl.Quantity().SetDigits(4);
        gl.TotalPrice().SetDigits(1);
        gl.Price().SetDigits(3);
        manager.DealPayDecimal().TotalPrice().SetDigits(2);
        // Links the payment digits to the tender's. The payment columns then show 1 digit, not the
        // 2 set just above, which come into use only when payments stand alone.
        manager.SetDealPayAlone(false);
    }
    // The order has to match the fields of the struct, because the views are told apart by
    // position alone.
    TDecimalColumnViews views() { return { &materials, &gather, &marginBills, &marginMaterials, &payment }; }
};

TEST_F(BindColumnsTest, GivesEachColumnTheFormatOfItsSetting)
{
    manager.BindColumns(views());
    const struct {
        const TndDataView* view;
        const char* field;
        const char* format;
    } cases[] = {
        { &materials, "BasePrice", "0.###" },
        { &materials, "ValidDeltaPrice", "0.###" },
        { &materials, "PM_Quantity", "0.####" },
        { &materials, "PAL_UsedQuantity", "0.####" },
        { &materials, "PM_TotalPrice", "0.#" },
        { &materials, "PAL_Total", "0.#" },
        { &gather, "CurTotalPrice", "0.#" },
        { &gather, "AddTotalPrice", "0.#" },
        { &marginBills, "PM_TotalPrice", "0.#" },
        { &marginMaterials, "Quantity", "0.####" },
        { &marginMaterials, "PM_EndTotalPrice", "0.#" },
        // Payments follow the tender's amount digits while not alone.
        { &payment, "CurTotalPrice", "0.#" },
        { &payment, "RangePrice", "0.#" },
        // Columns of no setting are left alone.
        { &materials, "ID", "" },
        { &payment, "Name", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // One expected format serves for both display and editing, which a setting changes
        // together.
        const QString format = QString::fromLatin1(c.format);
        EXPECT_EQ(formats(*c.view, QString::fromLatin1(c.field)), format + u'/' + format);
    }
    // The missing PM_PreTotalPrice is an empty entry after the material,
    // gather and margin-bills columns.
    const auto& amountColumns = manager.GLDecimal().TotalPrice().Columns();
    // Five columns of the materials, four of the gather view and one of the margin bills fill
    // entries 0 to 9. The three of the margin materials follow, the missing one first at entry 10,
    // which makes 13.
    ASSERT_EQ(amountColumns.size(), 13u);
    EXPECT_EQ(amountColumns[10], nullptr);
    EXPECT_EQ(std::count(amountColumns.begin(), amountColumns.end(), nullptr), 1);
}

TEST_F(BindColumnsTest, BoundColumnsFollowLaterChanges)
{
    manager.BindColumns(views());
    // One setting serves columns in two views, so both have to change without binding again.
    manager.GLDecimal().Quantity().SetDigits(2);
    EXPECT_EQ(formats(materials, QStringLiteral("UsedQuantity")), QStringLiteral("0.##/0.##"));
    EXPECT_EQ(formats(marginMaterials, QStringLiteral("Quantity")), QStringLiteral("0.##/0.##"));

    // The payment setting falls back on its own 2 digits, and its bound columns must follow the
    // switch as they follow a change of digits.
    manager.SetDealPayAlone(true);
    EXPECT_EQ(formats(payment, QStringLiteral("TotalPrice")), QStringLiteral("0.##/0.##"));
    manager.SetDealPayAlone(false);
    EXPECT_EQ(formats(payment, QStringLiteral("TotalPrice")), QStringLiteral("0.#/0.#"));
}

TEST_F(BindColumnsTest, BindingAgainClearsOnlyTheMaterialPrices)
{
    manager.BindColumns(views());
    manager.BindColumns(views());
    // The price list is emptied before it is filled, so it holds its four columns once. The others
    // grow with each call: 4 quantity columns become 8 and 5 payment columns become 10.
    EXPECT_EQ(manager.GLDecimal().Price().Columns().size(), 4u);
    EXPECT_EQ(manager.GLDecimal().Quantity().Columns().size(), 8u);
    EXPECT_EQ(manager.DealPayDecimal().TotalPrice().Columns().size(), 10u);
    EXPECT_EQ(formats(materials, QStringLiteral("InfoPrice")), QStringLiteral("0.###/0.###"));
}

TEST_F(BindColumnsTest, MissingViewsContributeNoColumns)
{
    TDecimalColumnViews some;
    // The other four pointers stay null.
    some.dealPayment = &payment;
    manager.BindColumns(some);
    EXPECT_TRUE(manager.GLDecimal().Price().Columns().empty());
    // A missing view adds nothing at all, unlike a missing column in a view that exists, which
    // leaves a null entry.
    EXPECT_TRUE(manager.GLDecimal().TotalPrice().Columns().empty());
    EXPECT_EQ(manager.DealPayDecimal().TotalPrice().Columns().size(), 5u);
    EXPECT_EQ(formats(payment, QStringLiteral("StartPrice")), QStringLiteral("0.#/0.#"));
}
