// The totals objects of a page (page, grand and bill totals) and the items of
// active areas.
#include "printcom/draw/PageDrawState.h"
#include "printcom/formula/TPrintComFormula.h"
#include "printcom/template/PrintComUtils.h"
#include "printcom/template/TPrintCom.h"

#include <algorithm>

namespace
{

// A null field or a row outside the field's values yields an invalid QVariant, so pageSum can pass
// a layout row's Source straight in.
QVariant valueAt(const TFieldRec* field, int row)
{
    return field && row >= 0 && row < field->ValueCount ? field->Values.at(row) : QVariant();
}

} // namespace

// Layout rows and field rows are counted differently: pageLayoutRows gives a half-open range of
// layout rows, of which those of kind Data count, and their Source is the index into the field's
// values. A null field or a cross table sums to 0.
double TPrintCom::pageSum(const TFieldRec* field, const TPageDrawState& s) const
{
    if (!field || CrossTab.Mode)
        return 0;
    double sum = 0;
    const auto [first, end] = pageLayoutRows(s);
    for (int row = first; row < end; ++row) {
        const TLayoutRow& layoutRow = m_plan.RowLayout[size_t(row)];
        if (layoutRow.Kind == LayoutRowKind::Data)
            sum += ReportNumber(valueAt(field, layoutRow.Source));
    }
    return sum;
}

// Adds rows begin to end - 1, clipped to the values present: with a ValueCount of 5, a range of 3
// to 9 adds rows 3 and 4. An empty range gives 0.
double TPrintCom::fieldSum(const TFieldRec* field, int begin, int end) const
{
    double sum = 0;
    if (!field || CrossTab.Mode)
        return 0;
    for (int i = std::max(0, begin); i < std::min(end, field->ValueCount); ++i)
        sum += ReportNumber(field->Values.at(i));
    return sum;
}

// Finds the bill whose last data page is this page, or -1. entriesBefore counts the page entries
// used up before bill b, so its data ends at entry entriesBefore + dataPages, which pageOfEntry
// turns into a page number.
int TPrintCom::billEndingOnPage(int page) const
{
    const TPagePlan& p = m_plan;
    int entriesBefore = 0;
    for (size_t b = 0; b < p.BillRowSpans.size(); ++b) {
        const int dataPages = billPages(int(b));
        if (pageOfEntry(entriesBefore + dataPages) == page)
            return int(b);
        // BillLastEntries can put a bill's end past its data pages, and the next bill counts from
        // there. Bills of 2 and 3 data pages are tested at entries 2 and 5, but at 2 and 7 when
        // BillLastEntries[0] is 4.
        entriesBefore = b < p.BillLastEntries.size() ? p.BillLastEntries[b] : entriesBefore + dataPages;
    }
    return -1;
}

// The spans of the bills ahead add up to this bill's first row: spans of 3, 4 and 2 put bill 1 at
// rows 3 to 6. The bill must be an index into BillRowSpans, so a -1 from billEndingOnPage has to
// be filtered out first.
double TPrintCom::billSum(const TFieldRec* field, int bill) const
{
    int begin = 0;
    for (int b = 0; b < bill; ++b)
        begin += m_plan.BillRowSpans[size_t(b)];
    return fieldSum(field, begin, begin + m_plan.BillRowSpans[size_t(bill)]);
}

QString TPrintCom::TotalText(const TSumRec& sum, double value) const
{
    if (sum.Capital)
        return AddAffixes(sum.ShowInfo, ConvertCap(value));
    return SumText(value, sum.ShowInfo);
}

// Drawing a grand or bill total also zeroes its shift in s.Place.Bands. drawAreas adds both shifts
// to the areas that move with totals, so it has to run after this on the same state to see the
// change.
void TPrintCom::drawTotals(TPageDrawState& s) const
{
    const bool last = s.Page == m_plan.PageCount;
    const bool masterDetail = !m_lists.MasterKeyFields.isEmpty();
    const int bill = masterDetail && !CrossTab.Mode ? billEndingOnPage(s.Page) : -1;
    TTemplateBands& bands = s.Place.Bands;
    for (const auto& sumObject : m_lists.Sums) {
        const TSumRec& sum = *sumObject;
        if (!sum.Visible)
            continue;
        TPixelRect rect = sum.Rect;
        QString text;
        TCellNumber number;
        bool figure = false;
        int dy = bands.Flow.FlowShift;
        if (sum.Field) {
            double value = 0;
            if (sum.SumType == 0) {
                value = pageSum(sum.Field, s);
            } else if (sum.SumType == 1) {
                if (!last)
                    continue;
                bands.GrandTotalShift = 0;
                value = fieldSum(sum.Field, 0, sum.Field->ValueCount);
            } else if (sum.SumType == 2) {
                if (bill < 0)
                    continue;
                bands.BillTotalShift = 0;
                value = billSum(sum.Field, bill);
            }
            text = TotalText(sum, value);
            figure = !sum.Capital;
            if (!sum.Capital)
                number = PrintedNumber(text, sum.ShowInfo.Prefix, sum.ShowInfo.Suffix, sum.ShowInfo.ThousandSep);
        } else {
            if (sum.SumType == 1) {
                if (!last)
                    continue;
                // Sums are drawn in list order: a bill total earlier in the list has already
                // zeroed BillTotalShift, and this caption then moves by FlowShift alone.
                dy += bands.BillTotalShift;
                bands.GrandTotalShift = 0;
            } else if (sum.SumType == 2) {
                if (bill < 0)
                    continue;
                bands.BillTotalShift = 0;
            }
            text = sum.ShowInfo.Prefix + sum.Name
                + (sum.Param ? ValueToText(sum.Param->DataType, sum.Param->Value) : QString()) + sum.ShowInfo.Suffix;
        }
        rect.Top += dy;
        rect.Bottom += dy;
        TBorderRec border = sum.Border;
        if (s.exporting())
            applyFrame(border, sum.Pos.LeftPercent == 0, sum.Pos.RightPercent == 100, sum.Pos.TopLayer == 1, false);
        TFontRec font = sum.Font;
        raiseContentDisplay(font, text, sum.Field, sum.Param, sum.ShowInfo, s);
        emitCell(s, rect, text, font, sum.Align, sum.ShowInfo, border, number, figure);
    }
    endGroup(s);
}

// Where drawTotals skips an object, this returns 0 and the item is still printed. Type 1 gives the
// whole field's sum on whichever page the area appears. Type 2 without bills gives that sum on the
// last page and 0 before it.
double TPrintCom::areaSum(const TSumRec& item, const TPageDrawState& s) const
{
    if (!item.Field || CrossTab.Mode)
        return 0;
    switch (item.SumType) {
    case 0:
        return pageSum(item.Field, s);
    case 1:
        return fieldSum(item.Field, 0, item.Field->ValueCount);
    case 2: {
        if (m_plan.BillRowSpans.empty())
            return s.Page == m_plan.PageCount ? fieldSum(item.Field, 0, item.Field->ValueCount) : 0;
        const int bill = billEndingOnPage(s.Page);
        return bill >= 0 ? billSum(item.Field, bill) : 0;
    }
    default:
        return 0;
    }
}

void TPrintCom::drawAreas(TPageDrawState& s) const
{
    for (const auto& area : m_lists.Areas) {
        if (!IsAreaShownOnPage(s.Page, area->AreaType))
            continue;
        const TTemplateBands& bands = s.Place.Bands;
        const TAreaPlacement placed = s.Place.areaOf(*area);
        // The shifts are independent and add up: with a GrandTotalShift of -20, a BillTotalShift
        // of 0 and a FlowShift of 50, an area that moves with both goes down 30.
        int dy = 0;
        if (placed.MovesWithTotals)
            dy += bands.GrandTotalShift + bands.BillTotalShift;
        if (placed.MovesWithFlow)
            dy += bands.Flow.FlowShift;
        for (const TAreaItem& item : area->Items)
            drawAreaItem(s, placed.Rect, item, dy);
    }
    endGroup(s);
}

void TPrintCom::drawAreaItem(TPageDrawState& s, const TPixelRect& area, const TAreaItem& item, int dy) const
{
    auto moved = [dy](TPixelRect r) {
        r.Top += dy;
        r.Bottom += dy;
        return r;
    };
    const bool left = s.exporting();
    if (item.Text) {
        const TTextRec& t = *item.Text;
        bool figure = false;
        const QString text = PageValueText(s, t.DefaultValue, t.Field, t.Param, t.ShowInfo, &figure);
        TBorderRec border = t.Border;
        if (left)
            applyFrame(border, t.Pos.LeftPercent == 0, t.Pos.RightPercent == 100, false, false);
        emitCell(s, moved(s.Place.rectOf(t)), text, t.Font, t.Align, t.ShowInfo, border,
            PageValueNumber(text, t.Field, t.Param, t.ShowInfo), figure);
    } else if (item.Sum) {
        const TSumRec& sum = *item.Sum;
        const TShowInfoRec& show = sum.ShowInfo;
        const QString text = SumText(areaSum(sum, s), show);
        TBorderRec border = sum.Border;
        if (left)
            applyFrame(border, sum.Pos.LeftPercent == 0, sum.Pos.RightPercent == 100, false, false);
        emitCell(s, moved(s.Place.rectOf(sum)), text, sum.Font, sum.Align, show, border,
            PrintedNumber(text, show.Prefix, show.Suffix, show.ThousandSep), true);
    } else if (item.Column) {
        const TColumnRec& column = *item.Column;
        if (s.exporting() && !column.ExcelOutput)
            return;
        const int n = column.Divided && Settings.ColumnsPerPage > 1 ? Settings.ColumnsPerPage : 1;
        for (int k = 0; k < n; ++k) {
            const TPixelRect own = s.Place.rectOf(column);
            // The area's rectangle arrives unmoved, and dy is applied to the finished part by
            // moved, so the shift counts once.
            const TPixelRect rect = n > 1 ? snakedColumn(own, area, k) : own;
            TBorderRec border = column.Border;
            // Of the n repeats, just the first can touch the left edge of the page frame and just
            // the last the right one.
            if (left)
                applyFrame(border, column.Pos.LeftPercent == 0 && k == 0, column.Pos.RightPercent == 100 && k == n - 1,
                    false, false);
            emitCell(s, moved(rect), column.Content, column.Font, column.Align, TShowInfoRec(), border);
        }
    }
}
