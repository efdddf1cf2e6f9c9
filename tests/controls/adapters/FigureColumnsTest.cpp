// Every grid column bound to a number field shows its figures whole, and the
// row-number column its numbers, in both bindings, without a frame asking:
// at the top of a long list and scrolled to its end.

#include "controls/adapters/TKxGridDBA.h"
#include "controls/adapters/TndGridDBA.h"
#include "controls/grid/model/TKxGridGeometry.h"
#include "controls/grid/paint/DrawGridCellText.h"
#include "dataset/TndViewColumn.h"
#include "dataset/recordset/TRecordField.h"
#include "dataset/recordset/TRecordSet.h"
#include "tests/controls/adapters/AdapterTestSupport.h"
#include "tests/support/DrawnCellTexts.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Shots.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>

namespace
{

constexpr int kRecords = 20'000;
constexpr double kQuantity = 1'234'567.89;
constexpr double kAmount = 12'345'678'901.23;
const QString kQuantityFormat = QStringLiteral("#,##0.000");
const QString kAmountFormat = QStringLiteral("#,##0.00");

// The big figures go into the first and the last records, small ones
// between them.
bool holdsBigFigures(int record)
{
    return record < 3 || record >= kRecords - 3;
}

// The cells of the rows in view, row numbers included, that draw their text
// as "#" marks in the plain or the bold font; a line "col,row text" each.
std::string marksInView(TKXGrid& grid)
{
    QStringList marked;
    const int last = TKxGridGeometry(grid).GetLastVisibleCoord(false, false).y();
    for (int col = 0; col < grid.ColCount(); ++col)
        for (int row = std::max(grid.TopRow(), grid.FixedRowCount()); row <= last; ++row) {
            QString text = grid.GetDisplayTextAt(col, row);
            if (text.isEmpty() && col == grid.RowNumberCol())
                text = grid.RowNumberText(row);
            if (!grid.IsRowVisible(row) || text.isEmpty())
                continue;
            const QRect cell = TKxGridGeometry(grid).CellRectToClient(CellBlock(col, row)).adjusted(1, 1, 0, 0);
            QFont font = grid.CellTextFont(col, row);
            const bool plain = FitGridCellText(QFontMetrics(font), GridCellTextWidth(cell, 2), text) == text;
            font.setBold(true);
            const bool bold = FitGridCellText(QFontMetrics(font), GridCellTextWidth(cell, 2), text) == text;
            if (!plain || !bold)
                marked << QStringLiteral("%1,%2 %3").arg(col).arg(row).arg(text);
        }
    return marked.join(QLatin1Char('\n')).toStdString();
}

// The grid shows the big figures whole at the top and at the end of the
// list, the row numbers up to "20000" too, and leaves the text column as
// wide as it was set.
void expectFiguresWhole(TKXGrid& grid, int quantityCol, int amountCol, int textCol, const QString& shot)
{
    QApplication::processEvents();
    const int first = grid.FixedRowCount();
    EXPECT_EQ(grid.GetDisplayTextAt(quantityCol, first), QStringLiteral("1,234,567.890"));
    EXPECT_EQ(grid.GetDisplayTextAt(amountCol, first), QStringLiteral("12,345,678,901.23"));
    EXPECT_EQ(marksInView(grid), "");
    saveShot(*grid.window(), shot + QStringLiteral("-top"));

    const int lastRecordRow = first + kRecords - 1;
    grid.SetCurRow(lastRecordRow);
    grid.MakeCellVisible(QPoint(quantityCol, lastRecordRow));
    QApplication::processEvents();
    ASSERT_LE(lastRecordRow, TKxGridGeometry(grid).GetLastVisibleCoord(false, false).y()) << "the end is in view";
    EXPECT_EQ(grid.RowNumberText(lastRecordRow), QStringLiteral("20000"));
    EXPECT_EQ(grid.GetDisplayTextAt(amountCol, lastRecordRow), QStringLiteral("12,345,678,901.23"));
    EXPECT_EQ(marksInView(grid), "");
    EXPECT_EQ(grid.GetColWidths(textCol), 60) << "a text column is not widened";
    saveShot(*grid.window(), shot + QStringLiteral("-end"));
}

// Each binding's grid columns: ID 40, Name 60, Qty 60, Amount 60 pixels.
void setColumns(TndGridColumnList& columns, const QStringList& fields)
{
    columns.BeginUpdate();
    for (const QString& field : fields) {
        TndGridColumn* column = columns.Add();
        column->SetFieldName(field);
        column->SetWidth(field == QLatin1String("ID") ? 40 : 60);
        column->SetAlignment(field == QLatin1String("Name") ? Qt::AlignLeft : Qt::AlignRight);
    }
    columns.EndUpdate();
}

// A bill code of twelve digits and a short one in a text column of 60
// pixels: the long one is drawn whole, in a smaller font that fits the cell,
// never as "#" marks; the short one in the column's own font; the column
// keeps its width.
void expectCodesWhole(TKXGrid& grid, int codeCol, const QFont& columnFont, const QString& shot)
{
    QApplication::processEvents();
    const int first = grid.FixedRowCount();
    ASSERT_EQ(grid.GetDisplayTextAt(codeCol, first), QStringLiteral("010101001001"));
    ASSERT_GT(QFontMetrics(columnFont).horizontalAdvance(QStringLiteral("010101001001")),
        CellTextAreaWidth(grid, codeCol, first))
        << "the code is wider than its cell";
    const QList<TDrawnCellText> code = DrawnCellTexts(grid, codeCol, first);
    ASSERT_EQ(code.size(), 1);
    EXPECT_EQ(code[0].Text, QStringLiteral("010101001001"));
    EXPECT_LE(code[0].Width, CellTextAreaWidth(grid, codeCol, first));
    EXPECT_LT(code[0].FontPixels, QFontInfo(columnFont).pixelSize());

    const QList<TDrawnCellText> shortCode = DrawnCellTexts(grid, codeCol, first + 1);
    ASSERT_EQ(shortCode.size(), 1);
    EXPECT_EQ(shortCode[0].Text, QStringLiteral("203001"));
    EXPECT_EQ(shortCode[0].FontPixels, QFontInfo(columnFont).pixelSize()) << "a code that fits keeps the font";
    EXPECT_EQ(grid.GetColWidths(codeCol), 60);
    saveShot(*grid.window(), shot);
}

} // namespace

// Codes made of digits in a text column of either binding.
TEST(FigureColumns, ALongCodeOfDigitsInATextColumnIsDrawnWholeNotAsMarks)
{
    const QStringList codes { QStringLiteral("010101001001"), QStringLiteral("203001") };
    ItemsTable items;
    for (int i = 0; i < codes.size(); ++i)
        items.provider.rows.push_back({ i + 1, codes[i], QStringLiteral("清单%1").arg(i + 1), 2.5, 10.0 });
    items.open(0);
    ShownGrid dataViewGrid { 2, 2, QSize(480, 200) };
    TndGridDBA dataViewAdapter;
    setColumns(dataViewAdapter.Columns(), { QStringLiteral("Code"), QStringLiteral("Name") });
    dataViewAdapter.SetGrid(dataViewGrid.grid);
    dataViewAdapter.SetDataView(&items.view);
    expectCodesWhole(*dataViewGrid.grid, dataViewAdapter.VisibleIndexOfField(QStringLiteral("Code")) + 1,
        dataViewAdapter.Columns().FindColumn(QStringLiteral("Code"))->Font(),
        QStringLiteral("adapter-code-column-dataview"));

    TRecordSet bills { QStringLiteral("bills") };
    bills.AddFieldDef(QStringLiteral("ID"), TndFieldType::Integer);
    bills.AddFieldDef(QStringLiteral("Code"), TndFieldType::WideString, 40);
    bills.SetIndexFieldNames(QStringLiteral("ID"));
    bills.Open();
    for (int i = 0; i < codes.size(); ++i)
        bills.InsertRecord({ i + 1, codes[i] });
    bills.First();
    ShownGrid recordSetGrid { 2, 2, QSize(480, 200) };
    TKxGridDBA recordSetAdapter;
    setColumns(recordSetAdapter.Columns(), { QStringLiteral("ID"), QStringLiteral("Code") });
    recordSetAdapter.SetGrid(recordSetGrid.grid);
    recordSetAdapter.SetDataSet(&bills);
    expectCodesWhole(*recordSetGrid.grid, recordSetAdapter.GridColOfField(QStringLiteral("Code")),
        recordSetAdapter.Columns().FindColumn(QStringLiteral("Code"))->Font(),
        QStringLiteral("adapter-code-column-recordset"));
}

TEST(FigureColumns, TheNumberFieldsOfADataViewAreShownWholeAtTheTopAndAtTheEnd)
{
    ItemsTable items;
    for (int i = 0; i < kRecords; ++i) {
        const bool big = holdsBigFigures(i);
        items.provider.rows.push_back({ i + 1, QStringLiteral("C%1").arg(i + 1),
            QStringLiteral("路基土石方工程%1").arg(i + 1), big ? kQuantity : 2.5, big ? kAmount : 10.0 });
    }
    items.open(0);
    items.view.FindColumn(QStringLiteral("Qty"))->SetDisplayFormat(kQuantityFormat);
    items.view.FindColumn(QStringLiteral("Price"))->SetDisplayFormat(kAmountFormat);
    ShownGrid shown { 2, 2, QSize(480, 300) };
    TndGridDBA dba;
    setColumns(dba.Columns(),
        { QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Qty"), QStringLiteral("Price") });
    dba.SetGrid(shown.grid);
    dba.SetDataView(&items.view);
    expectFiguresWhole(*shown.grid, dba.VisibleIndexOfField(QStringLiteral("Qty")) + 1,
        dba.VisibleIndexOfField(QStringLiteral("Price")) + 1, dba.VisibleIndexOfField(QStringLiteral("Name")) + 1,
        QStringLiteral("adapter-figure-columns-dataview"));
}

TEST(FigureColumns, TheNumberFieldsOfARecordSetAreShownWholeAtTheTopAndAtTheEnd)
{
    TRecordSet items { QStringLiteral("items") };
    items.AddFieldDef(QStringLiteral("ID"), TndFieldType::Integer);
    items.AddFieldDef(QStringLiteral("Name"), TndFieldType::WideString, 40);
    items.AddFieldDef(QStringLiteral("Qty"), TndFieldType::Float);
    items.AddFieldDef(QStringLiteral("Amount"), TndFieldType::Currency);
    items.SetIndexFieldNames(QStringLiteral("ID"));
    items.Open();
    items.FindField(QStringLiteral("Qty"))->SetDisplayFormat(kQuantityFormat);
    items.FindField(QStringLiteral("Amount"))->SetDisplayFormat(kAmountFormat);
    for (int i = 0; i < kRecords; ++i) {
        const bool big = holdsBigFigures(i);
        items.InsertRecord(
            { i + 1, QStringLiteral("路基土石方工程%1").arg(i + 1), big ? kQuantity : 2.5, big ? kAmount : 10.0 });
    }
    items.First();
    ShownGrid shown { 2, 2, QSize(480, 300) };
    TKxGridDBA dba;
    setColumns(dba.Columns(),
        { QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Qty"), QStringLiteral("Amount") });
    dba.SetGrid(shown.grid);
    dba.SetDataSet(&items);
    expectFiguresWhole(*shown.grid, dba.GridColOfField(QStringLiteral("Qty")),
        dba.GridColOfField(QStringLiteral("Amount")), dba.GridColOfField(QStringLiteral("Name")),
        QStringLiteral("adapter-figure-columns-recordset"));
}

// Which fields hold figures: the number types, and a text shown with a
// number format; never a Boolean or a date.
TEST(FigureColumns, FieldsOfNumberTypesOrWithANumberFormatShowFigures)
{
    const QString none;
    const QString digits = QStringLiteral("0.00");
    const struct {
        TndFieldType type;
        QString format;
        bool figures;
    } cases[] = {
        { TndFieldType::Float, none, true },
        { TndFieldType::Currency, none, true },
        { TndFieldType::BCD, none, true },
        { TndFieldType::FMTBcd, none, true },
        { TndFieldType::Integer, none, true },
        { TndFieldType::Smallint, none, true },
        { TndFieldType::Word, none, true },
        { TndFieldType::String, none, false },
        { TndFieldType::WideString, none, false },
        { TndFieldType::String, digits, true },
        { TndFieldType::WideString, digits, true },
        { TndFieldType::Memo, none, false },
        { TndFieldType::Boolean, none, false },
        { TndFieldType::DateTime, QStringLiteral("yyyy-mm-dd"), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " " << c.format.toStdString());
        EXPECT_EQ(FieldShowsFigures(c.type, c.format), c.figures);
    }
}
