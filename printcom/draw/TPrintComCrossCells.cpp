// The cells of a cross-tab page: row heads, column heads, labels, row totals
// and the cells, each in its row and column slots.
#include "printcom/draw/PageDrawState.h"
#include "printcom/formula/FormulaValue.h"
#include "printcom/template/PrintComUtils.h"
#include "printcom/template/TPrintCom.h"

#include <algorithm>

namespace
{

int ceilDiv(int a, int b)
{
    // Rounds up for positive a: 5 by 2 gives 6 / 2 = 3. A divisor of zero or less gives 0 instead
    // of a division fault.
    return b <= 0 ? 0 : (a + b - 1) / b;
}

using TCrossLabelEvent = std::function<void(int, double&, double&, bool&, int)>;

// The object as the label event places it across at a column value, where
// the page places it; nullopt when the event hides it there.
std::optional<TCrossContentRec> shownAtColumn(
    const TPageDrawState& s, const TCrossLabelEvent& event, const TCrossContentRec& object, int columnValue)
{
    TCrossContentRec shown = object;
    shown.Content.Rect = s.Place.rectOf(object.Content);
    if (event) {
        bool show = true;
        // The event receives references into the copy, so its new percentages hold for this column
        // value alone. It changes Pos and not AvgPos, so crossCell ignores the change where a
        // totals cell uses AvgPos.
        event(columnValue, shown.Content.Pos.LeftPercent, shown.Content.Pos.RightPercent, show, object.EventTag);
        if (!show)
            return std::nullopt;
    }
    return shown;
}

} // namespace

// Where a cross-tab page sits: its group, row page and column page, and the
// slots it shows.
struct TCrossPage {
    // Stays -1 when no group contains the page; drawCrossCells then draws nothing.
    int Group = -1;
    int RowFirst = 0; // row representatives [RowFirst, RowEnd)
    int RowEnd = 0;
    int ColFirst = 0; // column entries [ColFirst, ColEnd)
    int ColEnd = 0;
    bool LastColumnPage = false;
    int EmptyRows = 0; // empty row slots drawn below the data
    int TotalsColumn = -1; // the group's totals column entry, -1 without
};

TCrossPage TPrintCom::crossPage(const TPageDrawState& s) const
{
    const TCrossTab& t = m_plan.Cross;
    const int r = std::max(1, GetRowsPerPage());
    const int c = std::max(1, CrossTab.ColumnsPerPage);
    // The 1-based position among the cross-tab pages, once the empty pages counted in s are taken
    // off. The loop subtracts the pages of each group it passes, until x falls within one.
    int x = s.Page - s.EmptyBefore - s.EmptyHere;
    TCrossPage page;
    for (size_t g = 0; g < t.CrossRows.size(); ++g) {
        const int rowPages = t.RowPages(int(g), r);
        const int colPages = t.ColumnPages(int(g), c);
        if (x > rowPages * colPages) {
            x -= rowPages * colPages;
            continue;
        }
        // Column pages advance first, then row pages. With 3 column pages and x = 5, l is 4 % 3 +
        // 1 = 2 and m is 5 / 3 rounded up = 2: the second column page of the second row page.
        const int l = (x - 1) % std::max(1, colPages) + 1;
        const int m = ceilDiv(x, std::max(1, colPages));
        const int rows = int(t.CrossRows[g].size());
        const int cols = int(t.CrossCols[g].size());
        page.Group = int(g);
        page.RowFirst = (m - 1) * r;
        // The last page of a group may be short: with 10 rows per page, m = 2 and 14 rows, the
        // range is [10, 14).
        page.RowEnd = std::min(m * r, rows);
        page.ColFirst = (l - 1) * c;
        page.ColEnd = std::min(l * c, cols);
        page.LastColumnPage = l == colPages;
        return page;
    }
    return page;
}

TPixelRect TPrintCom::crossCell(
    const TPageDrawState& s, const TCrossContentRec& object, int rowSlot, int colSlot, bool totals) const
{
    const TContentRec& c = object.Content;
    // The alternative position needs both a totals column and an object with SumAvgOccupy set;
    // otherwise the totals cell lies in its slot like any other.
    const TPosInfoRec& pos = totals && object.SumAvgOccupy ? c.AvgPos : c.Pos;
    const TPixelRect own = s.Place.rectOf(c);
    TPixelRect r = own;
    // A slot of -1 leaves that direction as the page places it. Row heads pass no column slot,
    // column heads no row slot, and values pass both.
    if (rowSlot >= 0) {
        const TFlowBand& flow = s.Place.Bands.Flow;
        const int top = flow.Rect.Top + RoundEven(rowSlot * flow.RowHeight);
        // The height is the difference of two rounded edges, not a rounded RowHeight, so rows meet
        // without gaps and the error does not build up. At 20.4 the edges are 0, 20, 41 and 61,
        // giving heights of 20, 21 and 20.
        const int height = RoundEven((rowSlot + 1) * flow.RowHeight) - RoundEven(rowSlot * flow.RowHeight);
        r.Top = top + RoundEven(height * c.TopPercent / 100);
        r.Bottom = top + RoundEven(height * c.BottomPercent / 100);
    }
    if (colSlot >= 0) {
        const double width = CrossTab.ColumnWidth;
        const int left = own.Left;
        // Slots are measured from the object's own left edge. With ColumnWidth 80, slot 2 and
        // LeftPercent 50, the cell starts (2 + 0.5) * 80 = 200 pixels to the right of it.
        r.Left = left + RoundEven((colSlot + pos.LeftPercent / 100) * width);
        int right = left + RoundEven((colSlot + pos.RightPercent / 100) * width);
        // An edge that ends within 2 pixels of the object's right side, or past it, is put exactly
        // on it, which closes the gap left by rounding. With own.Right at 600, 599 and 610 both
        // become 600, while 590 stays.
        if (own.Right - right <= 2)
            right = own.Right;
        r.Right = std::min(right, own.Right);
    }
    return r;
}

void TPrintCom::emitCrossCell(TPageDrawState& s, const TCrossContentRec& object, const TPixelRect& cell, QString text,
    int fieldId, bool totals, const TCellNumber& number, bool figure) const
{
    // Kept for comparison at the end: the print event may replace the text, and a replaced text no
    // longer counts as a figure that must stay on one line.
    const QString asFormatted = text;
    const TContentRec& c = object.Content;
    TFontRec font = c.Font;
    if (OnFlowDataPrintEvent)
        OnFlowDataPrintEvent(text, font, fieldId, cell, s.Painter);
    TBorderRec border = totals && c.SpecialWhenSum ? c.SpecialBorder : c.Border;
    // The special border keeps its own colour and style, but its right side takes the width of the
    // report frame.
    if (totals && c.SpecialWhenSum)
        border.Width[TBorderRec::Right] = FrameBorder.Width[TBorderRec::Right];
    const QList<int>& columns = s.ExportColumns;
    // The frame is found from the exported grid: a cell that reaches the first or last column edge
    // gets that side. Top and bottom are not set here.
    if (s.exporting() && !columns.isEmpty())
        applyFrame(border, cell.Left <= columns.first(), cell.Right >= columns.last(), false, false);
    // Runs after the print event, so it works with the text and font that the event left.
    if (c.Field)
        raiseContentDisplay(font, text, c.Field, nullptr, c.ShowInfo, s);
    emitCell(s, cell, text, font, c.Align, c.ShowInfo, border, number, figure && text == asFormatted);
}

QList<TCrossContentRec*> TPrintCom::crossRole(int role) const
{
    // Roles used below: 0 row heads, 1 column heads, 2 values, 3 labels across, 4 labels down, 5
    // row totals. A role without objects gives an empty list, so callers can loop without a check.
    const auto it = m_lists.CrossTabRoles.find(role);
    return it == m_lists.CrossTabRoles.end() ? QList<TCrossContentRec*>() : it->second;
}

void TPrintCom::drawCrossEmptyRows(
    TPageDrawState& s, const TCrossPage& page, const TCrossContentRec& object, int colSlot) const
{
    for (int e = 0; e < page.EmptyRows; ++e) {
        // Empty slots follow the data directly: with 7 data rows and 3 empty ones they are 7, 8
        // and 9. They have no text but carry the object's border, which continues the grid
        // downwards.
        const TPixelRect cell = crossCell(s, object, page.RowEnd - page.RowFirst + e, colSlot, false);
        emitCell(s, cell, {}, object.Content.Font, 4, TShowInfoRec(), object.Content.Border);
    }
}

void TPrintCom::drawCrossFillerColumns(TPageDrawState& s, const TCrossPage& page, const TCrossContentRec& object) const
{
    const int c = std::max(1, CrossTab.ColumnsPerPage);
    // Only the last column page can be short. With 4 entries and room for 6, slots 4 and 5 are
    // filled with empty bordered cells; on earlier pages the condition stops the loop at once.
    for (int slot = page.ColEnd - page.ColFirst; page.LastColumnPage && slot < c; ++slot) {
        const TPixelRect cell = crossCell(s, object, -1, slot, false);
        emitCell(s, cell, {}, object.Content.Font, 4, TShowInfoRec(), object.Content.Border);
    }
}

void TPrintCom::drawCrossRowHeads(TPageDrawState& s, const TCrossPage& page) const
{
    const intArray& rows = m_plan.Cross.CrossRows[size_t(page.Group)];
    for (const TCrossContentRec* object : crossRole(0)) {
        if (!object->Visible)
            continue;
        for (int i = page.RowFirst; i < page.RowEnd; ++i) {
            const int first = i;
            const QString text = RowValueText(object->Content, rows[size_t(i)]);
            // Combined heads swallow following rows with the same text: A, A, B gives one cell
            // over slots 0 and 1, then one for B. Moving i here makes the outer loop go on after
            // the run. A run stops at the page end, so its text appears again on the next page.
            while (object->Content.Combine && i + 1 < page.RowEnd
                && RowValueText(object->Content, rows[size_t(i) + 1]) == text)
                ++i;
            TPixelRect cell = crossCell(s, *object, first - page.RowFirst, -1, false);
            // The top comes from the first row of the run and the bottom from the last, so the
            // merged cell covers their exact slots.
            cell.Bottom = crossCell(s, *object, i - page.RowFirst, -1, false).Bottom;
            emitCrossCell(s, *object, cell, text, object->Content.Field ? object->Content.Field->ID : -1, false);
        }
        drawCrossEmptyRows(s, page, *object, -1);
    }
}

void TPrintCom::drawCrossColumnHeads(TPageDrawState& s, const TCrossPage& page) const
{
    const intArray& cols = m_plan.Cross.CrossCols[size_t(page.Group)];
    const TFlowBand& flow = s.Place.Bands.Flow;
    for (const TCrossContentRec* object : crossRole(1)) {
        if (!object->Visible)
            continue;
        // A negative entry has no source row to read, so its head is empty.
        auto textOf
            = [&](int j) { return cols[size_t(j)] < 0 ? QString() : RowValueText(object->Content, cols[size_t(j)]); };
        for (int j = page.ColFirst; j < page.ColEnd; ++j) {
            // TotalsColumn is an index into the whole group, as j is, so the two compare directly.
            // Without SumShow the column gets no cell from this object, not even an empty one.
            const bool totals = j == page.TotalsColumn;
            if (totals && !object->SumShow)
                continue;
            const int first = j;
            const QString text = textOf(j);
            // A run must not reach the totals column, whose cell may use another position and
            // border, nor an entry without a source row. Both tests on the next entry come before
            // its text is read.
            while (object->Content.Combine && !totals && j + 1 < page.ColEnd && j + 1 != page.TotalsColumn
                && cols[size_t(j) + 1] >= 0 && textOf(j + 1) == text)
                ++j;
            TPixelRect cell = crossCell(s, *object, -1, first - page.ColFirst, totals);
            cell.Right = crossCell(s, *object, -1, j - page.ColFirst, totals).Right;
            // A head placed at or below the bottom of the flow band moves with the flow; one above
            // it stays.
            if (s.Place.rectOf(object->Content).Top >= flow.Rect.Bottom) {
                cell.Top += flow.FlowShift;
                cell.Bottom += flow.FlowShift;
            }
            // After a merge j is past first, so the event is raised only for a head that covers
            // one column. It may change the top and bottom edges, as doubles that are rounded back
            // to pixels.
            if (OnCrossTabColShow && first == j) {
                double top = cell.Top;
                double bottom = cell.Bottom;
                bool show = true; // not used: a column head is always drawn
                OnCrossTabColShow(cols[size_t(j)], top, bottom, show, object->EventTag);
                cell.Top = RoundEven(top);
                cell.Bottom = RoundEven(bottom);
            }
            emitCrossCell(s, *object, cell, text, object->Content.Field ? object->Content.Field->ID : -1, totals);
        }
        drawCrossFillerColumns(s, page, *object);
    }
}

void TPrintCom::drawCrossLabels(TPageDrawState& s, const TCrossPage& page) const
{
    const intArray& cols = m_plan.Cross.CrossCols[size_t(page.Group)];
    for (const TCrossContentRec* object : crossRole(3)) {
        if (!object->Visible)
            continue;
        // Numbering starts again on each page and counts only the columns shown, because a hidden
        // one leaves before serial++. With a start of 1, three columns of which the middle is
        // hidden are numbered 1 and 2.
        int serial = object->StartSerialNo;
        for (int j = page.ColFirst; j < page.ColEnd; ++j) {
            const std::optional<TCrossContentRec> shown
                = shownAtColumn(s, OnCrossTabLabelShow, *object, cols[size_t(j)]);
            if (!shown)
                continue;
            const QString number = object->HasSerialNo ? QString::number(serial++) : QString();
            const QString text = object->Content.ShowInfo.Prefix + number + object->Content.ShowInfo.Suffix;
            // The event's copy decides where the label goes; the original object supplies the
            // font, border and alignment.
            emitCrossCell(s, *object, crossCell(s, *shown, -1, j - page.ColFirst, false), text, -1, false);
        }
        drawCrossFillerColumns(s, page, *object);
    }
    const int r = std::max(1, GetRowsPerPage());
    for (const TCrossContentRec* object : crossRole(4)) {
        if (!object->Visible)
            continue;
        for (int n = 0; n < page.RowEnd - page.RowFirst; ++n) {
            // Unlike the labels across, these numbers run on over the row pages of a group.
            // RowFirst is a multiple of r, so with r = 10, RowFirst = 20, a start of 1 and n = 3
            // the label is 24.
            const int serial = object->StartSerialNo + (page.RowFirst / r) * r + n;
            const QString number = object->HasSerialNo ? QString::number(serial) : QString();
            const QString text = object->Content.ShowInfo.Prefix + number + object->Content.ShowInfo.Suffix;
            emitCrossCell(s, *object, crossCell(s, *object, n, -1, false), text, -1, false);
        }
        drawCrossEmptyRows(s, page, *object, -1);
    }
}

void TPrintCom::drawCrossRowTotals(TPageDrawState& s, const TCrossPage& page) const
{
    const intBioArray& cells = m_plan.Cross.CrossCells[size_t(page.Group)];
    for (const TCrossContentRec* object : crossRole(5)) {
        if (!object->Visible)
            continue;
        const TFieldRec* field = object->Content.Field;
        for (int i = page.RowFirst; i < page.RowEnd; ++i) {
            double sum = 0;
            const intArray& row = cells[size_t(i)];
            // The sum covers the row's columns in the whole group, not just those on this page, so
            // each column page shows the same total. Negative entries and rows past the field's
            // values add nothing.
            for (size_t j = 0; j < row.size(); ++j) {
                // The totals column holds a sum already.
                if (int(j) != page.TotalsColumn && field && row[j] >= 0 && row[j] < field->ValueCount)
                    sum += ReportNumber(field->Values.at(row[j]));
            }
            const TShowInfoRec& show = object->Content.ShowInfo;
            // A total of zero prints as an empty cell. PrintedNumber then finds no figure in the
            // text, so a workbook gets no number either.
            const QString text = sum == 0 ? QString() : AddAffixes(show, NumberText(sum, show));
            emitCrossCell(s, *object, crossCell(s, *object, i - page.RowFirst, -1, false), text, -1, false,
                PrintedNumber(text, show.Prefix, show.Suffix, show.ThousandSep), true);
        }
        drawCrossEmptyRows(s, page, *object, -1);
    }
}

void TPrintCom::drawCrossValues(TPageDrawState& s, const TCrossPage& page) const
{
    const intArray& cols = m_plan.Cross.CrossCols[size_t(page.Group)];
    const intBioArray& cells = m_plan.Cross.CrossCells[size_t(page.Group)];
    for (const TCrossContentRec* object : crossRole(2)) {
        if (!object->Visible)
            continue;
        for (int i = page.RowFirst; i < page.RowEnd; ++i) {
            for (int j = page.ColFirst; j < page.ColEnd; ++j) {
                const bool totals = j == page.TotalsColumn;
                if (totals && !object->SumShow)
                    continue;
                const intArray& row = cells[size_t(i)];
                // A row may hold fewer entries than there are columns. The missing ones count as
                // -1 and give an empty cell that still has its border.
                const int flowRow = j < int(row.size()) ? row[size_t(j)] : -1;
                bool figure = false;
                const QString text = flowRow < 0 ? QString() : RowValueText(object->Content, flowRow, &figure);
                // The label event also places the values, so a value can follow the label above it
                // or be hidden at the same column value.
                const std::optional<TCrossContentRec> shown
                    = shownAtColumn(s, OnCrossTabLabelShow, *object, cols[size_t(j)]);
                if (!shown)
                    continue;
                const TPixelRect cell = crossCell(s, *shown, i - page.RowFirst, j - page.ColFirst, totals);
                // The number is worked out from the text only when exporting, since a canvas needs
                // just the text; the figure flag is passed in either case.
                emitCrossCell(s, *object, cell, text, object->Content.Field ? object->Content.Field->ID : -1, totals,
                    s.exporting() ? RowValueNumber(object->Content, text) : TCellNumber(), figure);
            }
        }
        // A value object is one column wide, so its empty rows are drawn for each column slot of
        // the page in turn.
        for (int j = page.ColFirst; j < page.ColEnd; ++j)
            drawCrossEmptyRows(s, page, *object, j - page.ColFirst);
    }
}

void TPrintCom::drawCrossCells(TPageDrawState& s) const
{
    // crossPage gives the group and the row and column ranges. EmptyRows and TotalsColumn are
    // filled in below and must be set before the draw methods, which all read them from page.
    TCrossPage page = crossPage(s);
    if (page.Group < 0)
        return;
    const int r = std::max(1, GetRowsPerPage());
    const int dataRows = page.RowEnd - page.RowFirst;
    // Empty rows fill the page up to the smaller of its capacity and the rows that fit beside the
    // other areas. With r = 10, RowsWithAreas = 8 and 5 data rows, 3 are added; a full page gives
    // 0, not a negative count.
    page.EmptyRows = Settings.ShowEmptyRows ? std::max(0, std::min(r, s.Place.RowsWithAreas) - dataRows) : 0;
    // With a horizontal sum the totals are the last column entry of the group, so they appear on
    // its last column page. Otherwise -1 matches no column index.
    page.TotalsColumn = CrossTab.HorizontalSum ? int(m_plan.Cross.CrossCols[size_t(page.Group)].size()) - 1 : -1;
    drawCrossRowHeads(s, page);
    drawCrossColumnHeads(s, page);
    drawCrossLabels(s, page);
    drawCrossRowTotals(s, page);
    drawCrossValues(s, page);
}
