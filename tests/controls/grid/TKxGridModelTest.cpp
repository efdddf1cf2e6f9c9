/*
 * Checks the grid model without a window: how cells are made and classed, sizes, the path of a
 * written or read text, hooks against events, merged areas, and what row and column changes move.
 * The GridModel fixture holds a 10 x 10 grid; recordTextEvents() hangs handlers on it that append
 * to a log, so a test compares the order of the stages as a list of strings. Setup writes that
 * should stay out of the log come before that call. Cells() makes a missing cell while FindCell()
 * only looks, and the checks on creation and freeing rest on that difference.
 */
#include "controls/grid/model/TKxGridModel.h"
#include "controls/grid/cells/TKxProEditCell.h"
#include "controls/grid/cells/TKxProFixedCell.h"
#include "controls/grid/model/TSelection.h"
#include "controls/grid/model/TkxCell.h"
#include "tests/controls/grid/GridPrinters.h"

#include <QBuffer>
#include <QDataStream>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// Two cell classes of a test's own, to see which one a position gets.
class ColumnCell : public TKxProEditCell
{
public:
    using TKxProEditCell::TKxProEditCell;
    // The descriptor is a function-local static, so there is one per class and tests may compare
    // its address. It names the parent class and the function that makes a cell of this type.
    static const TkxCellClass& Class()
    {
        static const TkxCellClass cellClass("ColumnCell", &TKxProEditCell::Class(), &TkxCellClass::Make<ColumnCell>);
        return cellClass;
    }
    // Without this override a ColumnCell would report its parent's descriptor and the checks could
    // not tell the two apart.
    const TkxCellClass& ClassType() const override { return Class(); }
};

// Stands for the class of a row in the precedence cases.
class RowCell : public TKxProEditCell
{
public:
    using TKxProEditCell::TKxProEditCell;
    static const TkxCellClass& Class()
    {
        static const TkxCellClass cellClass("RowCell", &TKxProEditCell::Class(), &TkxCellClass::Make<RowCell>);
        return cellClass;
    }
    const TkxCellClass& ClassType() const override { return Class(); }
};

// Given to a single position, and in one test to the fixed cells.
class OwnCell : public TKxProEditCell
{
public:
    using TKxProEditCell::TKxProEditCell;
    static const TkxCellClass& Class()
    {
        static const TkxCellClass cellClass("OwnCell", &TKxProEditCell::Class(), &TkxCellClass::Make<OwnCell>);
        return cellClass;
    }
    const TkxCellClass& ClassType() const override { return Class(); }
};

// A 10 x 10 grid with every event recorded in order.
class GridModel : public testing::Test
{
protected:
    // The counts include the fixed row and column, so data cells run from 1 to 9.
    GridModel()
    {
        grid.SetColCount(10);
        grid.SetRowCount(10);
    }

    // Only text events are logged, and only from this call on. The refuse flag is read when the
    // event fires, so a test may set it afterwards.
    void recordTextEvents()
    {
        grid.OnCellTextChanging = [this](TKxGridModel*, const QPoint& c, QString& v, bool& accept) {
            // The text goes in last, so a percent sign followed by a digit in it is not taken for
            // the place marker of a later arg().
            log.push_back(QStringLiteral("changing %1,%2 %3").arg(c.x()).arg(c.y()).arg(v));
            accept = !refuse;
        };
        grid.OnSetCellText = [this](TKxGridModel*, const QPoint& c, QString& v, bool) {
            log.push_back(QStringLiteral("set %1,%2 %3").arg(c.x()).arg(c.y()).arg(v));
        };
        grid.OnCellTextChanged = [this](TKxGridModel*, int col, int row) {
            log.push_back(QStringLiteral("changed %1,%2").arg(col).arg(row));
        };
    }

    TKxGridModel grid;
    std::vector<QString> log;
    // Makes the recorded OnCellTextChanging handler turn the write down.
    bool refuse = false;
};

} // namespace

TEST_F(GridModel, NewGridHasTheDocumentedShape)
{
    TKxGridModel fresh;
    EXPECT_EQ(fresh.ColCount(), 5);
    EXPECT_EQ(fresh.RowCount(), 5);
    EXPECT_EQ(fresh.FixedColCount(), 1);
    EXPECT_EQ(fresh.FixedRowCount(), 1);
    EXPECT_EQ(fresh.GetColWidths(0), 40);
    EXPECT_EQ(fresh.GetColWidths(1), 73);
    EXPECT_EQ(fresh.GetRowHeights(0), 19);
    EXPECT_EQ(fresh.GetRowHeights(3), 19);
    EXPECT_EQ(fresh.LeftCol(), 1);
    EXPECT_EQ(fresh.TopRow(), 1);
    EXPECT_EQ(fresh.Selection().GetCurrent(), QPoint(1, 1));
    EXPECT_TRUE(fresh.HasOption(TGridOption::goFixedRowShowNo));
    EXPECT_FALSE(fresh.HasOption(TGridOption::goCellNotMaintainData));
}

TEST_F(GridModel, CellsAreMadeOnceWithTheirPositionsClass)
{
    TkxCell* cell = grid.Cells(2, 3);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(grid.Cells(2, 3), cell);
    EXPECT_EQ(&cell->ClassType(), &TKxProEditCell::Class());
    EXPECT_EQ(&grid.Cells(0, 3)->ClassType(), &TKxProFixedCell::Class());
    // Nobody has asked for (4, 4) through Cells(), so there is nothing to find, and looking does
    // not make a cell.
    EXPECT_EQ(grid.FindCell(4, 4), nullptr);
    // Beyond the counts a cell is made all the same.
    EXPECT_EQ(grid.Cells(40, 50)->GetCoord(), QPoint(40, 50));
}

// One row of the precedence table: which classes are set, which position is asked, and what must
// come out.
struct ClassCase {
    const char* name;
    bool colClass;
    bool rowClass;
    bool ownClass;
    QPoint at;
    // A pointer to the Class() function rather than to a descriptor, so no descriptor is needed
    // while the table itself is being set up.
    const TkxCellClass& (*expected)();
};

class ClassPrecedence : public GridModel, public testing::WithParamInterface<ClassCase>
{
};

// The classes go on column 2, row 3 and cell (2, 3), which all meet at (2, 3). GetCellClass() is
// asked first and then a cell is really made, as both must give the same answer.
TEST_P(ClassPrecedence, CellBeforeFixedBeforeColumnBeforeRow)
{
    const ClassCase& c = GetParam();
    if (c.colClass)
        grid.SetColCellClass(2, &ColumnCell::Class());
    if (c.rowClass)
        grid.SetRowCellClass(3, &RowCell::Class());
    if (c.ownClass)
        grid.SetCellClass(2, 3, &OwnCell::Class());
    EXPECT_EQ(grid.GetCellClass(c.at.x(), c.at.y()).Name(), c.expected().Name());
    EXPECT_EQ(grid.Cells(c.at.x(), c.at.y())->ClassType().Name(), c.expected().Name());
}

// FixedWinsOverRow looks at (0, 3), where the class of row 3 meets the fixed column. The last case
// looks at column 3, beside the column that was given a class.
INSTANTIATE_TEST_SUITE_P(Cases, ClassPrecedence,
    testing::Values(ClassCase { "Default", false, false, false, { 2, 3 }, &TKxProEditCell::Class },
        ClassCase { "RowOnly", false, true, false, { 2, 3 }, &RowCell::Class },
        ClassCase { "ColumnWinsOverRow", true, true, false, { 2, 3 }, &ColumnCell::Class },
        ClassCase { "OwnWinsOverBoth", true, true, true, { 2, 3 }, &OwnCell::Class },
        ClassCase { "FixedWinsOverRow", false, true, false, { 0, 3 }, &TKxProFixedCell::Class },
        ClassCase { "ColumnClassLeavesOtherRows", true, false, false, { 3, 3 }, &TKxProEditCell::Class }),
    [](const testing::TestParamInfo<ClassCase>& param) { return std::string(param.param.name); });

TEST_F(GridModel, ChangingAClassRecreatesExistingCellsWithTheirText)
{
    TkxCell* old = grid.Cells(2, 4);
    old->SetText(QStringLiteral("台账"));
    old->SetTextAlign(5);
    grid.Cells(2, 5); // exists, empty
    // Started after the writes above, so that the log holds only what the class change itself
    // causes.
    recordTextEvents();
    grid.SetColCellClass(2, &ColumnCell::Class());
    // The cell must be looked up again: an object cannot change its class, so the old pointer no
    // longer stands for this position.
    TkxCell* fresh = grid.FindCell(2, 4);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(&fresh->ClassType(), &ColumnCell::Class());
    EXPECT_EQ(fresh->GetText(), QStringLiteral("台账"));
    EXPECT_EQ(fresh->GetTextAlign(), 5); // the table keeps it by position
    EXPECT_EQ(&grid.FindCell(2, 5)->ClassType(), &ColumnCell::Class());
    EXPECT_TRUE(log.empty()) << "re-creation writes inside an update bracket";
    // Positions without a cell take the class when first asked for.
    EXPECT_EQ(grid.FindCell(2, 7), nullptr);
    EXPECT_EQ(&grid.Cells(2, 7)->ClassType(), &ColumnCell::Class());
}

TEST_F(GridModel, SetFixedCellClassLeavesExistingCells)
{
    TkxCell* header = grid.Cells(3, 0);
    grid.SetFixedCellClass(&OwnCell::Class());
    EXPECT_EQ(grid.FindCell(3, 0), header);
    EXPECT_EQ(&grid.Cells(4, 0)->ClassType(), &OwnCell::Class());
    // Null brings back the built-in class for fixed cells made from here on.
    grid.SetFixedCellClass(nullptr);
    EXPECT_EQ(&grid.Cells(5, 0)->ClassType(), &TKxProFixedCell::Class());
}

TEST_F(GridModel, SizesAfterSetDefault)
{
    grid.SetColWidths(2, 100);
    grid.SetColWidths(3, 0);
    // A new default replaces a width set by hand, so 100 becomes 60, but a column at width 0 stays
    // at 0.
    grid.SetDefaultColWidth(60);
    EXPECT_EQ(grid.GetColWidths(2), 60);
    EXPECT_EQ(grid.GetColWidths(3), 0);
    EXPECT_EQ(grid.GetColWidths(0), 40) << "fixed columns keep their own width";
    grid.SetRowHeights(4, 30);
    grid.SetDefaultRowHeight(25);
    EXPECT_EQ(grid.GetRowHeights(4), 25);
    EXPECT_EQ(grid.GetRowHeights(0), 19);
    // Zero is not taken as a default width; 60 remains.
    grid.SetDefaultColWidth(0);
    EXPECT_EQ(grid.DefaultColWidth(), 60);
}

TEST_F(GridModel, SizeEventsFireAlsoWhileUpdating)
{
    std::vector<std::pair<int, int>> changes;
    grid.OnColWidthChange = [&](TKxGridModel*, int index, int value) { changes.emplace_back(index, value); };
    grid.SetColWidths(2, 100);
    // Setting the same width again is no change and adds no event.
    grid.SetColWidths(2, 100);
    {
        // An update bracket silences text events, but size events still come through, so { 3, 50 }
        // is expected in the list.
        TKxGridModel::UpdateGuard update(grid);
        grid.SetColWidths(3, 50);
    }
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>> { { 2, 100 }, { 3, 50 } }));
}

// ---- the text pipeline

TEST_F(GridModel, WriteRunsChangingSetChangedInOrder)
{
    recordTextEvents();
    // Replaces the recording handler with one that edits the text in place. It leaves the accept
    // flag alone and the write still goes through, so the flag arrives as true.
    grid.OnCellTextChanging = [this](TKxGridModel*, const QPoint&, QString& v, bool&) {
        log.push_back(QStringLiteral("changing ") + v);
        v = v.trimmed();
    };
    grid.Cells(2, 3)->SetText(QStringLiteral(" 12 "));
    // The first entry still has the blanks; the later stages and the store get the trimmed text.
    EXPECT_EQ(log,
        (std::vector<QString> {
            QStringLiteral("changing  12 "), QStringLiteral("set 2,3 12"), QStringLiteral("changed 2,3") }));
    EXPECT_EQ(grid.Cells(2, 3)->StoredText(), QStringLiteral("12"));
}

TEST_F(GridModel, RefusedWriteChangesNothing)
{
    grid.Cells(2, 3)->SetText(QStringLiteral("old"));
    recordTextEvents();
    refuse = true;
    grid.Cells(2, 3)->SetText(QStringLiteral("new"));
    // Refusal ends the pipeline at its first stage: neither set nor changed follows.
    EXPECT_EQ(log, (std::vector<QString> { QStringLiteral("changing 2,3 new") }));
    EXPECT_EQ(grid.Cells(2, 3)->GetText(), QStringLiteral("old"));
}

TEST_F(GridModel, CanModifyGuardsTheWrite)
{
    grid.OnCellCanModify = [](TKxGridModel*, const QPoint& c, bool& allow) { allow = c.x() != 4; };
    recordTextEvents();
    grid.Cells(4, 2)->SetText(QStringLiteral("x"));
    // The question whether the cell may be modified comes before OnCellTextChanging, so not even a
    // changing entry is logged.
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(grid.Cells(4, 2)->IsEmpty());
}

TEST_F(GridModel, UpdateBracketStoresWithoutEvents)
{
    recordTextEvents();
    QString adapterSaw;
    grid.SetAdapterSetCellText([&](TKxGridModel*, const QPoint&, QString& v, bool) { adapterSaw = v; });
    {
        TKxGridModel::UpdateGuard update(grid);
        TKxGridModel::UpdateGuard nested(grid);
        grid.Cells(2, 3)->SetText(QStringLiteral("quiet"));
    }
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(adapterSaw.isEmpty());
    EXPECT_EQ(grid.Cells(2, 3)->StoredText(), QStringLiteral("quiet"));
    EXPECT_FALSE(grid.IsUpdating());
    grid.EndUpdate(); // never below zero
    // Had the extra EndUpdate() taken the count to -1, this call would only bring it back to 0 and
    // IsUpdating() would be false.
    grid.BeginUpdate();
    EXPECT_TRUE(grid.IsUpdating());
}

TEST_F(GridModel, NotMaintainedDataLivesInTheAdapter)
{
    // With this option a data cell keeps no text of its own and the value only travels through the
    // events; a cell of the fixed row still stores its caption.
    grid.SetOptions(grid.Options() | TGridOption::goCellNotMaintainData);
    recordTextEvents();
    grid.Cells(2, 3)->SetText(QStringLiteral("数量"));
    grid.Cells(2, 0)->SetText(QStringLiteral("设计数量"));
    EXPECT_TRUE(grid.Cells(2, 3)->StoredText().isEmpty());
    EXPECT_EQ(grid.Cells(2, 0)->StoredText(), QStringLiteral("设计数量"));
    // Entry 0 is the changing event of the same write.
    EXPECT_EQ(log[1], QStringLiteral("set 2,3 数量"));
}

TEST_F(GridModel, ReadingGoesThroughAdapterThenEvent)
{
    grid.Cells(2, 3)->SetText(QStringLiteral("stored"));
    // The adapter receives the stored text and edits it; OnGetCellText then continues on the
    // adapter's result. The flag tells whether the text is wanted for display.
    grid.SetAdapterGetCellText([](TKxGridModel*, const QPoint&, QString& v, bool display) {
        v = (display ? QStringLiteral("adapter-display:") : QStringLiteral("adapter:")) + v;
    });
    EXPECT_EQ(grid.Cells(2, 3)->GetText(), QStringLiteral("adapter:stored"));
    grid.OnGetCellText = [](TKxGridModel*, const QPoint&, QString& v, bool) { v += QStringLiteral("+event"); };
    EXPECT_EQ(grid.Cells(2, 3)->GetDisplayText(), QStringLiteral("adapter-display:stored+event"));
    // A position without a cell starts from an empty text, passes the same stages, and is not
    // given a cell by being read.
    EXPECT_EQ(grid.GetDisplayTextAt(5, 5), QStringLiteral("adapter-display:+event"));
    EXPECT_EQ(grid.FindCell(5, 5), nullptr);
}

TEST_F(GridModel, AValueIsStoredAsPlainText)
{
    // Numbers, large or small, must come out in full digits without an exponent; the string 1e5 is
    // already text and stays as it is.
    const struct {
        QVariant value;
        const char* text;
    } cases[] = {
        { QVariant(600000.0), "600000" },
        { QVariant(1e12), "1000000000000" },
        { QVariant(-0.5f), "-0.5" },
        { QVariant(0.00005), "0.00005" },
        { QVariant(42), "42" },
        { QVariant(QStringLiteral("1e5")), "1e5" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        grid.Cells(2, 3)->SetValue(c.value);
        EXPECT_EQ(grid.Cells(2, 3)->StoredText(), QLatin1String(c.text));
    }
}

TEST_F(GridModel, CellValueChangedWhenTextChangedIsUnassigned)
{
    TkxCell* sender = nullptr;
    grid.OnCellValueChanged = [&](TkxCell* cell) { sender = cell; };
    grid.Cells(2, 3)->SetText(QStringLiteral("a"));
    EXPECT_EQ(sender, grid.Cells(2, 3));
    sender = nullptr;
    // An assigned OnCellTextChanged takes the place of OnCellValueChanged, even when it does
    // nothing.
    grid.OnCellTextChanged = [](TKxGridModel*, int, int) {};
    grid.Cells(2, 3)->SetText(QStringLiteral("b"));
    EXPECT_EQ(sender, nullptr);
}

// ---- hooks against events

TEST_F(GridModel, DrawCellEventBeatsTheHookAndStartsFalse)
{
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    int hookCalls = 0;
    // The hook finds the flag already true and leaves it so, which gives the true result below.
    grid.SetAdapterDrawCell([&](QPainter&, const QRect&, const QPoint&, TKxGridModel*, TKxCustomDrawStage, bool& d) {
        ++hookCalls;
        EXPECT_TRUE(d);
    });
    EXPECT_TRUE(grid.DoDrawCell(painter, QRect(), { 1, 1 }, TKxCustomDrawStage::cdPrePaint));
    EXPECT_EQ(hookCalls, 1);
    // Once the event is assigned the hook is not called, and the flag starts false, so a handler
    // that does nothing turns the default drawing off.
    grid.OnDrawCell = [](QPainter&, const QRect&, const QPoint&, TKxGridModel*, TKxCustomDrawStage, bool&) {};
    EXPECT_FALSE(grid.DoDrawCell(painter, QRect(), { 1, 1 }, TKxCustomDrawStage::cdPrePaint));
    EXPECT_EQ(hookCalls, 1);
}

TEST_F(GridModel, CanEditNeedsEventAndHook)
{
    struct Case {
        bool event;
        bool hook;
    };
    // A refusal from either side is enough to block editing; only the first of the four
    // combinations allows it.
    for (const Case c : { Case { true, true }, Case { true, false }, Case { false, true }, Case { false, false } }) {
        grid.OnCellCanEdit = [c](TKxGridModel*, const QPoint&, bool& allow) { allow = c.event; };
        grid.SetAdapterCellCanEdit([c](TKxGridModel*, const QPoint&, bool& allow) { allow = c.hook; });
        EXPECT_EQ(grid.Cells(2, 2)->CanEdit(), c.event && c.hook);
    }
}

TEST_F(GridModel, AcceptKeyHookRunsBeforeTheEventOnTheSameAnswer)
{
    std::vector<QString> order;
    // The hook may replace the key: U+3002, the ideographic full stop, becomes a plain point, and
    // both the event and the caller then see the point.
    grid.SetAdapterCanEditAcceptKey([&](QChar& key, bool& accept) {
        order.push_back(QStringLiteral("hook"));
        if (key == QChar(0x3002))
            key = QLatin1Char('.');
        accept = key != QLatin1Char('x');
    });
    grid.OnCanEditAcceptKey = [&](QChar& key, bool& accept) {
        order.push_back(QStringLiteral("event ") + key);
        // The event finds the hook's answer in the flag and combines it with its own; assigning
        // its own part alone would overturn a refusal by the hook.
        accept = accept && key != QLatin1Char('y');
    };
    QChar stop(0x3002);
    EXPECT_TRUE(grid.Cells(2, 2)->CanAcceptKey(stop));
    EXPECT_EQ(stop, QLatin1Char('.'));
    QChar x(QLatin1Char('x'));
    EXPECT_FALSE(grid.Cells(2, 2)->CanAcceptKey(x));
    // The event runs for x as well, though the hook has already refused it.
    EXPECT_EQ(order,
        (std::vector<QString> {
            QStringLiteral("hook"), QStringLiteral("event ."), QStringLiteral("hook"), QStringLiteral("event x") }));
}

TEST_F(GridModel, LockNotifySilencesOnlyTheAdapterHook)
{
    int hook = 0;
    int event = 0;
    grid.SetAdapterCurrentChanged([&](TKxGridModel*, int, int) { ++hook; });
    grid.OnCurrentChanged = [&](TKxGridModel*, int, int) { ++event; };
    grid.SetCurRow(3);
    grid.LockNotify();
    grid.SetCurRow(4);
    grid.UnlockNotify();
    grid.UnlockNotify(); // not below zero
    grid.SetCurRow(5);
    // Rows 3 and 5 reach the hook while row 4 falls inside the lock; the event sees all three.
    EXPECT_EQ(hook, 2);
    EXPECT_EQ(event, 3);
    EXPECT_FALSE(grid.IsNotifyLocked());
}

TEST_F(GridModel, CurrentChangingCanRefuse)
{
    grid.OnCurrentChanging = [](TKxGridModel*, const QPoint& p, bool& allow) { allow = p.y() != 6; };
    grid.SetCurRow(6);
    // The refused move leaves the current row at its starting value 1.
    EXPECT_EQ(grid.GetCurRow(), 1);
    grid.SetCurRow(7);
    EXPECT_EQ(grid.GetCurRow(), 7);
}

// ---- merged areas

TEST_F(GridModel, MergingAbsorbsOverlappingAreas)
{
    grid.Cells(3, 3)->SetText(QStringLiteral("gone"));
    // This call and the next build { 2, 2, 4, 4 }, which covers (3, 3) and its text.
    grid.Cells(2, 2)->SetWidth(2);
    grid.Cells(2, 2)->SetHeight(2);
    grid.Cells(1, 1)->SetColor(TColors::RGB(196, 202, 251));
    grid.Cells(1, 1)->SetWidth(2);
    // Width 2 alone gives { 1, 1, 3, 2 }, which misses the older area. Height 2 makes it { 1, 1,
    // 3, 3 }, which reaches (2, 2), so the two grow into { 1, 1, 4, 4 } under the head (1, 1).
    grid.Cells(1, 1)->SetHeight(2);
    ASSERT_EQ(grid.Unions().Count(), 1);
    EXPECT_EQ(grid.Unions().Item(0).Rect, (TGridRect { 1, 1, 4, 4 }));
    EXPECT_EQ(grid.Cells(1, 1)->GetWidth(), 3);
    EXPECT_EQ(grid.FindCell(3, 3), nullptr) << "cells under the head are freed";
    // The head's colour, set before the merge, has spread to the positions under it.
    EXPECT_EQ(grid.CellColors().GetValue(3, 3), TColors::RGB(196, 202, 251));
    EXPECT_EQ(grid.GetUnionHead(3, 2), QPoint(1, 1));
    // A cell inside an area that is not its head changes nothing.
    grid.Cells(2, 2)->SetWidth(5);
    EXPECT_EQ(grid.Unions().Item(0).Rect, (TGridRect { 1, 1, 4, 4 }));
    // 1 x 1 on the head removes the area.
    grid.Cells(1, 1)->SetCellRect({ 1, 1, 2, 2 });
    EXPECT_EQ(grid.Unions().Count(), 0);
}

TEST_F(GridModel, MergingIsClippedToTheGrid)
{
    // Columns and rows run from 0 to 9, so the exclusive ends are cut from 20 to 10.
    grid.Cells(8, 8)->SetCellRect({ 8, 8, 20, 20 });
    ASSERT_EQ(grid.Unions().Count(), 1);
    EXPECT_EQ(grid.Unions().Item(0).Rect, (TGridRect { 8, 8, 10, 10 }));
}

// One insertion or deletion of rows at an index, with the merged area before and after it. Right
// and Bottom are exclusive.
struct AreaCase {
    const char* name;
    bool insert;
    int index;
    int count;
    TGridRect before;
    TGridRect after; // empty: the area is gone
};

class AreasOnRowChanges : public GridModel, public testing::WithParamInterface<AreaCase>
{
};

// The area is laid from its own top-left cell, which makes that cell the head.
TEST_P(AreasOnRowChanges, MoveStretchOrShrink)
{
    const AreaCase& c = GetParam();
    grid.Cells(c.before.Left, c.before.Top)->SetCellRect(c.before);
    if (c.insert)
        grid.InsertRows(c.index, c.count);
    else
        grid.DeleteRows(c.index, c.count);
    if (c.after.IsEmpty()) {
        EXPECT_EQ(grid.Unions().Count(), 0);
    } else {
        ASSERT_EQ(grid.Unions().Count(), 1);
        EXPECT_EQ(grid.Unions().Item(0).Rect, c.after);
    }
}

// Inserting at the area's first row pushes all of it down, while inserting at its exclusive Bottom
// (index 3 for { 1, 1, 3, 3 }) leaves it alone; between the two it stretches. In DeleteOverTopCuts
// rows 1 and 2 go from an area on rows 2 to 4, so the old rows 3 and 4 remain and become 1 and 2.
INSTANTIATE_TEST_SUITE_P(Cases, AreasOnRowChanges,
    testing::Values(AreaCase { "InsertAboveMoves", true, 2, 2, { 1, 3, 3, 5 }, { 1, 5, 3, 7 } },
        AreaCase { "InsertInsideStretches", true, 2, 2, { 1, 1, 3, 3 }, { 1, 1, 3, 5 } },
        AreaCase { "InsertBelowStays", true, 3, 2, { 1, 1, 3, 3 }, { 1, 1, 3, 3 } },
        AreaCase { "InsertAtStartMoves", true, 1, 1, { 1, 1, 3, 3 }, { 1, 2, 3, 4 } },
        AreaCase { "DeleteAboveMovesBack", false, 1, 2, { 1, 4, 3, 6 }, { 1, 2, 3, 4 } },
        AreaCase { "DeleteInsideShrinks", false, 3, 1, { 1, 2, 3, 5 }, { 1, 2, 3, 4 } },
        AreaCase { "DeleteOverTopCuts", false, 1, 2, { 1, 2, 3, 5 }, { 1, 1, 3, 3 } },
        AreaCase { "DeleteAllOfItFrees", false, 2, 3, { 1, 2, 3, 4 }, {} }),
    [](const testing::TestParamInfo<AreaCase>& param) { return std::string(param.param.name); });

TEST_F(GridModel, CellsAndSizesMoveWhilePositionKeyedTablesStay)
{
    grid.Cells(1, 5)->SetText(QStringLiteral("五"));
    grid.Cells(1, 5)->SetColor(TColors::RGB(253, 253, 167));
    grid.Cells(1, 5)->SetTextAlign(5);
    grid.SetCellClass(1, 5, &OwnCell::Class());
    grid.SetRowHeights(5, 40);
    // Two rows put in at 2 move the old row 5 to 7. The cell object, its text and the row height
    // go along; colour, alignment and cell class are looked up by position and stay at (1, 5).
    grid.InsertRows(2, 2);
    EXPECT_EQ(grid.RowCount(), 12);
    ASSERT_NE(grid.FindCell(1, 7), nullptr);
    EXPECT_EQ(grid.FindCell(1, 7)->GetText(), QStringLiteral("五"));
    EXPECT_EQ(grid.FindCell(1, 7)->GetRow(), 7);
    EXPECT_EQ(grid.GetRowHeights(7), 40);
    EXPECT_EQ(grid.CellColors().GetValue(1, 5), TColors::RGB(253, 253, 167));
    EXPECT_EQ(grid.CellColors().GetValue(1, 7), TColors::clWindow);
    EXPECT_EQ(grid.TextAligns().GetValue(1, 5), 5);
    EXPECT_EQ(grid.GetCellClass(1, 5).Name(), OwnCell::Class().Name());
    EXPECT_EQ(&grid.FindCell(1, 7)->ClassType(), &OwnCell::Class()) << "the cell object keeps its class";
    grid.DeleteCols(1, 1);
    // Column 2 had no cells, so nothing takes the place of the deleted ones when it moves into
    // column 1.
    EXPECT_EQ(grid.FindCell(1, 7), nullptr) << "column 1's cells went";
    EXPECT_EQ(grid.ColCount(), 9);
}

TEST_F(GridModel, InsertAndDeleteBounds)
{
    // Columns are not added at index ColCount(), but rows are added at RowCount(): the first
    // leaves 10, the second gives 11.
    grid.InsertCols(grid.ColCount(), 1);
    EXPECT_EQ(grid.ColCount(), 10);
    grid.InsertRows(grid.RowCount(), 1);
    EXPECT_EQ(grid.RowCount(), 11);
    // A count of 0 or a negative index does nothing.
    grid.InsertRows(3, 0);
    grid.InsertRows(-1, 2);
    EXPECT_EQ(grid.RowCount(), 11);
    TKxGridModel small;
    small.SetRowCount(3);
    // Only row 2 is left from index 2 on, so a count of 3 removes just that one.
    small.DeleteRows(2, 3);
    EXPECT_EQ(small.RowCount(), 2);
}

TEST_F(GridModel, InsertedRowsVisibleFlagResetsAfterInsertion)
{
    // The flag serves one insertion and then returns to true, so it has to be set again before
    // each insertion that should stay hidden.
    grid.SetInsertedRowsVisible(false);
    grid.InsertRows(3, 1);
    EXPECT_FALSE(grid.IsRowVisible(3));
    EXPECT_EQ(grid.HiddenRowCount(), 1);
    EXPECT_TRUE(grid.InsertedRowsVisible());
    grid.SetRowVisible(3, true);
    EXPECT_EQ(grid.GetRowHeights(3), grid.DefaultRowHeight());
}

TEST_F(GridModel, HiddenRowsKeepTheirHeightAndMoveWithTheirRow)
{
    grid.SetRowHeights(4, 33);
    grid.SetRowVisible(4, false);
    // A hidden row reports height 0, but the 33 is kept and comes back when the row is shown, by
    // then under index 6.
    EXPECT_EQ(grid.GetRowHeights(4), 0);
    grid.InsertRows(1, 2);
    EXPECT_FALSE(grid.IsRowVisible(6));
    grid.SetRowVisible(6, true);
    EXPECT_EQ(grid.GetRowHeights(6), 33);
    // The flags apply to rows 2, 3 and 4 in turn, so 2 and 4 end hidden; row 6 is visible again by
    // now.
    grid.SetRowsVisible(2, { false, true, false });
    EXPECT_EQ(grid.HiddenRowCount(), 2);
}

TEST_F(GridModel, FixedColCountOnARunningGridInsertsColumns)
{
    TKxGridModel running;
    running.Cells(1, 2)->SetText(QStringLiteral("a"));
    running.SetCurCol(2);
    // Outside loading, a new fixed column is put in at index 1. Data column 1 becomes 2 and the
    // current column moves from 2 to 3, so both stay with the same content.
    running.SetFixedColCount(2);
    EXPECT_EQ(running.ColCount(), 6);
    EXPECT_EQ(running.GetCurCol(), 3);
    EXPECT_EQ(running.GetColWidths(1), running.DefaultFixedColWidth());
    EXPECT_EQ(running.FindCell(2, 2)->GetText(), QStringLiteral("a"));
    // Going back removes a column again, and the text returns to column 1.
    running.SetFixedColCount(1);
    EXPECT_EQ(running.ColCount(), 5);
    EXPECT_EQ(running.FindCell(1, 2)->GetText(), QStringLiteral("a"));
}

TEST_F(GridModel, FixedRowCountWhileLoadingSetsItAsIs)
{
    TKxGridModel loading;
    loading.BeginLoading();
    // Between BeginLoading() and EndLoading() existing rows turn into fixed ones and none are
    // inserted, so the count stays 5. The top row and the current row move to 3, the first data
    // row left.
    loading.SetFixedRowCount(3);
    loading.EndLoading();
    EXPECT_EQ(loading.RowCount(), 5);
    EXPECT_EQ(loading.TopRow(), 3);
    EXPECT_EQ(loading.GetCurRow(), 3);
    EXPECT_EQ(loading.GetRowHeights(2), loading.DefaultFixedRowHeight());
}

TEST_F(GridModel, ShrinkingFreesTheCellsBeyond)
{
    // Called only to make the cell, as is the next line.
    grid.Cells(2, 1);
    grid.Cells(8, 8);
    grid.SetColCount(5);
    EXPECT_EQ(grid.FindCell(8, 8), nullptr);
    EXPECT_NE(grid.FindCell(2, 1), nullptr);
    grid.SetRowCount(3);
    // The one cell left lies in row 1, though the grid still has a row 2.
    EXPECT_EQ(grid.CellRows().HighBound(), 1);
    EXPECT_EQ(grid.Selection().GetBounds(), (TGridRect { 1, 1, 2, 2 }));
}

TEST_F(GridModel, ClearCellsLeavesCaptions)
{
    grid.Cells(2, 0)->SetText(QStringLiteral("名称"));
    grid.Cells(2, 3)->SetText(QStringLiteral("土方"));
    grid.GetGridRow(3)->SetState(7);
    // Clearing empties the data cells and also sets the state of their rows back to 0.
    grid.ClearCells();
    EXPECT_EQ(grid.Cells(2, 0)->GetText(), QStringLiteral("名称"));
    EXPECT_TRUE(grid.Cells(2, 3)->IsEmpty());
    EXPECT_EQ(grid.GetGridRow(3)->State(), 0);
}

TEST_F(GridModel, CellStreamRoundTripsTextsAndMerges)
{
    grid.Cells(1, 0)->SetText(QStringLiteral("0号台账合同"));
    grid.Cells(1, 0)->SetWidth(3);
    grid.Cells(2, 4)->SetText(QStringLiteral("K12+300"));
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        grid.WriteCells(out);
    }
    TKxGridModel copy;
    // The receiving grid gets the same size first, so the merged caption and the cell at (2, 4)
    // fall inside it.
    copy.SetColCount(10);
    copy.SetRowCount(10);
    QDataStream in(bytes);
    copy.ReadCells(in);
    EXPECT_EQ(copy.Cells(1, 0)->GetText(), QStringLiteral("0号台账合同"));
    EXPECT_EQ(copy.Cells(1, 0)->GetWidth(), 3);
    EXPECT_EQ(copy.Cells(2, 4)->GetText(), QStringLiteral("K12+300"));
    EXPECT_TRUE(copy.Cells(3, 4)->IsEmpty());
}

TEST_F(GridModel, LinksAreKeptOnce)
{
    QObject a;
    QObject b;
    grid.AddLink(&a);
    grid.AddLink(&a);
    grid.AddLink(&b);
    EXPECT_EQ(grid.LinkCount(), 2);
    grid.RemoveLink(&a);
    // Adding the first object twice kept one entry, so one removal is enough and the second object
    // moves to index 0.
    EXPECT_EQ(grid.GetLink(0), &b);
}

TEST_F(GridModel, FontFollowsTheGridUnlessSetOnTheCell)
{
    TkxCell* follower = grid.Cells(2, 2);
    TkxCell* own = grid.Cells(3, 2);
    QFont bold(QStringLiteral("宋体"), 12);
    bold.setBold(true);
    own->SetFont(bold);
    QFont next(QStringLiteral("宋体"), 10);
    grid.SetFont(next);
    // A new grid font reaches cells without a font of their own, even those made before the
    // change.
    EXPECT_EQ(follower->Font(), next);
    EXPECT_TRUE(own->Font().bold());
}
