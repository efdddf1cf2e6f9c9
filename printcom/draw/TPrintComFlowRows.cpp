// The flow rows of a page: data rows, group-total rows, merged and wrapped
// cells and the blank rows after the data.
#include "printcom/draw/PageDrawState.h"
#include "printcom/draw/PrintComDraw.h"
#include "printcom/draw/ReportFonts.h"
#include "printcom/formula/FormulaValue.h"
#include "printcom/template/PrintComUtils.h"
#include "printcom/template/TPrintCom.h"

#include <QFontMetricsF>
#include <algorithm>
#include <limits>

namespace
{

QVariant valueAt(const TFieldRec* field, int row)
{
    return field && row >= 0 && row < field->ValueCount ? field->Values.at(row) : QVariant();
}

} // namespace

// Covers slots a to b (b excluded) in snaked column k. Both edges are rounded from the band's top,
// so neighbours share an edge and errors do not add up: with a row height of 20.4 the edges fall
// at 20, 41 and 61.
TPixelRect TPrintCom::rowCell(const TPageDrawState& s, const TPixelRect& objectRect, int a, int b, int k) const
{
    const TFlowBand& flow = s.Place.Bands.Flow;
    TPixelRect r = snakedColumn(objectRect, flow.Rect, k);
    r.Top = flow.Rect.Top + RoundEven(a * flow.RowHeight);
    r.Bottom = flow.Rect.Top + RoundEven(b * flow.RowHeight);
    return r;
}

// WrapStarts holds each row's first slot and a closing end. With {0, 3, 4, 6}, slot 2 belongs to
// row 0 and slot 3 to row 1. Without wrapping, one slot is one row.
int TPrintCom::layoutRowOfSlot(int slot) const
{
    const intArray& starts = m_plan.WrapStarts;
    if (starts.empty())
        return slot;
    return int(std::upper_bound(starts.begin(), starts.end(), slot) - starts.begin()) - 1;
}

// Returns the rows that start on the page, the end excluded. With starts {0, 3, 4, 6} and slots 2
// to 4, the result is {1, 2}: row 0 runs over from the page before and is not counted again. The
// searches stop before the closing end entry.
std::pair<int, int> TPrintCom::pageLayoutRows(const TPageDrawState& s) const
{
    const intArray& starts = m_plan.WrapStarts;
    const int rows = int(m_plan.RowLayout.size());
    if (starts.empty())
        return { std::min(s.FirstRow, rows), std::clamp(s.EndRow, std::min(s.FirstRow, rows), rows) };
    const auto firstStart = std::lower_bound(starts.begin(), starts.end() - 1, s.FirstRow);
    const auto endStart = std::lower_bound(firstStart, starts.end() - 1, s.EndRow);
    return { int(firstStart - starts.begin()), int(endStart - starts.begin()) };
}

void TPrintCom::pageRowRange(TPageDrawState& s) const
{
    const int n = std::max(1, Settings.ColumnsPerPage);
    const int r = std::max(1, GetRowsPerPage());
    const int perPage = r * n;
    // Empty pages use up no rows and are taken out of the page number. With 20 rows, 2 columns and
    // 95 rows in all, page 3 runs from 80 to min(120, 95) = 95. On an empty page both ends meet.
    s.FirstRow = (s.Page - s.EmptyBefore - 1) * perPage;
    s.EndRow = std::min((s.Page - s.EmptyBefore - s.EmptyHere) * perPage, s.TotalRows);
    // In continuous display a page may hold more rows than its nominal capacity, so the end is the
    // start plus the bill's own row count.
    if (Settings.ContinuousDisplay && m_plan.BillRowSpans.size() > 1)
        s.EndRow = (s.Page - s.EmptyBefore - s.EmptyHere - 1) * perPage + s.TotalRows;
}

void TPrintCom::drawFlowRows(TPageDrawState& s) const
{
    const TPagePlan& p = m_plan;
    const int n = std::max(1, Settings.ColumnsPerPage);
    const int r = std::max(1, GetRowsPerPage());
    // A reference on purpose: drawPage reads the FlowShift set here to place the feet.
    TFlowBand& flow = s.Place.Bands.Flow;
    pageRowRange(s);
    int blankRows = 0;
    if (Settings.MoveEmptyRowsUp) {
        // The rows used on this page: with 20 rows a page, page 2 ending at row 27 gives 7. For a
        // row height of 20 and a band from 100 to 500, the shift is 140 + 100 - 500 = -260 plus
        // the base shift, which pulls the feet up to the last row.
        int d = s.EndRow - r * (s.Page - s.EmptyBefore - s.EmptyHere - 1);
        if (Settings.ContinuousDisplay && p.BillRowSpans.size() > 1)
            d = r + s.TotalRows - s.Place.RowsWithAreas;
        flow.FlowShift = RoundEven(d * flow.RowHeight) + flow.Rect.Top + flow.BaseFlowShift - flow.Rect.Bottom;
    } else {
        flow.FlowShift = flow.BaseFlowShift;
        if (Settings.ShowEmptyRows)
            blankRows = p.PageRows[size_t(s.Page - 1)] < 1 ? s.Place.RowsWithAreas
                                                           : (s.Page - s.EmptyBefore) * r * n - s.EndRow;
    }
    // For each flow object, the slot where its open merged or wrapped cell begins; drawFlowSlot
    // moves it on as cells are closed.
    std::vector<int> starts(m_lists.FlowObjects.size(), 0);
    if (p.PageRows[size_t(s.Page - 1)] > 0) {
        for (int i = s.FirstRow; i < s.EndRow; ++i)
            drawFlowSlot(s, i, starts);
    }
    const bool emptyPage = p.PageRows[size_t(s.Page - 1)] < 1;
    for (int j = 0; j < blankRows; ++j) {
        // Blank rows follow the data, or start at the top of an empty page. An index past the rows
        // that the areas leave free is skipped.
        const int index = emptyPage ? j : s.TotalRows + j - s.FirstRow;
        if (index < 0 || index >= s.Place.RowsWithAreas)
            continue;
        const int slot = index % r;
        const int k = index / r;
        for (const auto& object : m_lists.FlowObjects) {
            const TPixelRect cell = rowCell(s, s.Place.rectOf(*object), slot, slot + 1, k);
            emitCell(s, cell, {}, object->Font, 4, object->ShowInfo, exportBorder(*object, cell, k, s));
        }
    }
}

// A merged cell ends when its own field or that of an object before it in MergeObjects changes.
// With A before B, a change in A also ends B's cell, but a change in B leaves A's open. An object
// not in the list is tested against all of them.
bool TPrintCom::mergeBreaks(const TContentRec& object, int row, int next) const
{
    const QList<TContentRec*>& merge = m_lists.MergeObjects;
    const qsizetype own = merge.indexOf(const_cast<TContentRec*>(&object));
    const qsizetype last = own < 0 ? merge.size() - 1 : own;
    for (qsizetype i = 0; i <= last; ++i) {
        const TFieldRec* field = merge.at(i)->Field;
        if (field && !FormulaValue::same(valueAt(field, row), valueAt(field, next)))
            return true;
    }
    return false;
}

void TPrintCom::drawFlowSlot(TPageDrawState& s, int i, std::vector<int>& starts) const
{
    const TPagePlan& p = m_plan;
    const int r = std::max(1, GetRowsPerPage());
    const int slot = (i - s.FirstRow) % r;
    const int k = (i - s.FirstRow) / r;
    const int row = layoutRowOfSlot(i);
    const TLayoutRow& layoutRow = p.RowLayout[size_t(row)];
    // A cell cannot run on into the next snaked column or page, so open cells are closed at the
    // last slot of either.
    const bool pageEnd = i == s.EndRow - 1 || slot == r - 1;
    // Rows given up to the areas are not drawn: with 36 of 40 rows left, the last four slots
    // before EndRow are hidden. Their start slots are still kept up to date below.
    const bool shown
        = i < s.EndRow + s.Place.RowsWithAreas - r * std::max(1, Settings.ColumnsPerPage) || Settings.ContinuousDisplay;
    if (layoutRow.Kind == LayoutRowKind::GroupTotal) {
        // A total row cuts through every column, so the next cells begin below it. The modulo
        // returns to slot 0 after the last slot of a column.
        std::fill(starts.begin(), starts.end(), (slot + 1) % r);
        if (shown)
            drawGroupTotal(s, layoutRow, slot, k);
        return;
    }
    const bool wrapped = !p.WrapStarts.empty();
    const int source = layoutRow.Kind == LayoutRowKind::Data ? layoutRow.Source : -1;
    for (size_t j = 0; j < m_lists.FlowObjects.size(); ++j) {
        const TContentRec& object = *m_lists.FlowObjects[j];
        const TPixelRect objectRect = s.Place.rectOf(object);
        TPixelRect cell;
        int firstLine = 0;
        int lastLine = -1;
        if (wrapped) {
            const int rowStart = p.WrapStarts[size_t(row)];
            const bool lastSlot = i == p.WrapStarts[size_t(row) + 1] - 1;
            if (!lastSlot && !pageEnd)
                continue;
            cell = rowCell(s, objectRect, starts[j], slot + 1, k);
            firstLine = std::max(0, i - (slot - starts[j]) - rowStart);
            // A row's last slot shows the rest of its text: a row taller
            // than a page has more lines than slots, and its cell shrinks them.
            lastLine = lastSlot ? std::numeric_limits<int>::max() : i - rowStart;
        } else if (object.Combine) {
            const int next = i + 1;
            const bool nextIsData
                = next < int(p.RowLayout.size()) && p.RowLayout[size_t(next)].Kind == LayoutRowKind::Data;
            // The cell stays open while the next row is data with the same merge values. A total
            // row or the end of the data closes it.
            if (!pageEnd && nextIsData && source >= 0 && !mergeBreaks(object, source, p.RowLayout[size_t(next)].Source))
                continue;
            cell = rowCell(s, objectRect, starts[j], slot + 1, k);
        } else {
            cell = rowCell(s, objectRect, slot, slot + 1, k);
            const int height = cell.height();
            const int top = cell.Top;
            // The percentages let objects share one row's height: 50 to 100 in a row 40 high takes
            // the lower 20.
            cell.Top = top + RoundEven(height * object.TopPercent / 100);
            cell.Bottom = top + RoundEven(height * object.BottomPercent / 100);
        }
        // Reached only when a cell has been closed; the continue statements above leave the start
        // where it was, and so the cell grows.
        starts[j] = (slot + 1) % r;
        if (shown)
            emitFlowCell(s, object, cell, source, k, firstLine, lastLine);
    }
}

void TPrintCom::drawGroupTotal(TPageDrawState& s, const TLayoutRow& row, int slot, int k) const
{
    const TGroupRec& group = *m_lists.Groups[size_t(row.Group)];
    const douArray& sums = m_plan.GroupSums[size_t(row.Group)];
    // In a total row Source is an index into the group's sums, not a data row.
    const double sum = row.Source < int(sums.size()) ? sums[size_t(row.Source)] : 0;
    // The subtotal reads like the column it totals (its decimals and
    // thousands separators), not like a bare number.
    TShowInfoRec format = group.ShowInfo;
    if (const TContentRec* column = group.SumField ? FindFlowObjectByFieldID(group.SumField->ID) : nullptr) {
        format.Precision = column->ShowInfo.Precision;
        format.ThousandSep = column->ShowInfo.ThousandSep;
    }
    emitCell(s, rowCell(s, group.GroupRect, slot, slot + 1, k), group.GroupContent, group.Font, group.GroupAlign,
        group.ShowInfo, group.Border);
    const QString text = AddAffixes(group.ShowInfo, NumberText(sum, format));
    // The separator must be the one the text was grouped with, the column's where there is one;
    // with another, PrintedNumber would refuse the text.
    emitCell(s, rowCell(s, group.Rect, slot, slot + 1, k), text, group.Font, group.Align, group.ShowInfo, group.Border,
        PrintedNumber(text, group.ShowInfo.Prefix, group.ShowInfo.Suffix, format.ThousandSep), true);
}

TBorderRec TPrintCom::exportBorder(
    const TContentRec& object, const TPixelRect& cell, int k, const TPageDrawState& s) const
{
    TBorderRec border = object.Border;
    if (!s.exporting())
        return border;
    const QList<int>& columns = s.ExportColumns;
    // The columns are sorted, so their ends are the outer edges of the grid, and a cell that
    // reaches one gets the frame on that side.
    const bool first = !columns.isEmpty() && cell.Left <= columns.first();
    const bool last = !columns.isEmpty() && cell.Right >= columns.last();
    applyFrame(border, first, last, false, false);
    if (object.Column)
        applySnakeRule(border, k);
    return border;
}

QString TPrintCom::wrappedText(
    const TPageDrawState& s, const TContentRec& object, const QString& text, int firstLine, int lastLine) const
{
    const QFontMetricsF metrics(ReportFont(object.Font, std::max(1, object.Font.Size)));
    const TPixelRect rect = object.Column ? s.Place.rectOf(*object.Column) : object.Rect;
    const QStringList lines = WrapLines(rect, Settings.CellPadding, true, metrics, text);
    // A text shorter than its row has no lines left for a continued cell, which then stays blank.
    if (firstLine >= lines.size())
        return {};
    // Widened before the sum because lastLine may be the largest int, and adding 1 to it would
    // overflow. mid() stops at the last line.
    return lines.mid(firstLine, qsizetype(lastLine) - firstLine + 1).join(QLatin1Char('|'));
}

void TPrintCom::emitFlowCell(TPageDrawState& s, const TContentRec& object, const TPixelRect& cell, int source, int k,
    int firstLine, int lastLine) const
{
    const TFieldRec* field = object.Field;
    // Grid needs the rectangle alone, so values are not formatted and the print events do not fire
    // in that pass.
    if (s.Mode == TDrawMode::Grid) {
        emitCell(s, cell, {}, object.Font, object.Align, object.ShowInfo, object.Border);
        return;
    }
    if (field && field->DataType == ValueType::Blob) {
        if (source >= 0)
            emitPicture(
                s, cell, valueAt(field, source).toString(), object.Align, exportBorder(object, cell, k, s), true);
        return;
    }
    bool figure = false;
    QString text = source >= 0 ? RowValueText(object, source, &figure) : QString();
    // Only the workbook modes keep a figure's number.
    const TCellNumber number = s.exporting() ? RowValueNumber(object, text) : TCellNumber();
    TFontRec font = object.Font;
    if (OnFlowDataPrintEvent) {
        const QString formatted = text;
        OnFlowDataPrintEvent(text, font, field ? field->ID : -1, cell, s.Painter);
        figure = figure && text == formatted;
    }
    if (field)
        raiseContentDisplay(font, text, field, nullptr, object.ShowInfo, s);
    // The cell's own options: drawing never changes the template's object.
    TShowInfoRec show = object.ShowInfo;
    const QList<TContentRec*>& wrapped = m_lists.WrappedFlowObjects;
    // A figure is never broken over lines.
    if (!figure && lastLine >= 0 && std::find(wrapped.begin(), wrapped.end(), &object) != wrapped.end()) {
        text = wrappedText(s, object, text, firstLine, lastLine);
        if (s.exporting() && text.contains(QLatin1Char('|'))) {
            // The sheet has to show the lines the report broke, so the cell wraps and is not
            // shrunk onto one line.
            show.Shrink = false;
            show.WrapText = true;
        }
    }
    emitCell(s, cell, text, font, object.Align, show, exportBorder(object, cell, k, s), number, figure);
}
