// The bands and active areas of one page, page kinds and anchored objects.
#include "printcom/layout/TPagePlacement.h"
#include "printcom/template/PrintComUtils.h"
#include "printcom/template/TPrintCom.h"

#include <algorithm>

namespace
{

// Adding b - 1 before the division rounds up, so ceilDiv(7, 3) is 9 / 3 = 3. A divisor of zero or
// less gives 0 instead of a division by zero.
int ceilDiv(int a, int b)
{
    return b <= 0 ? 0 : (a + b - 1) / b;
}

// The band keeps its own height, read before Rect is replaced, and takes the full page width.
void stackDown(TBand& band, const TPixelRect& page, int top)
{
    const int height = band.Rect.height();
    band.Rect = { page.Left, top, page.Right, top + height };
}

// Mirror of stackDown: the bottom edge is given and the top follows from the height the band
// already has.
void stackUp(TBand& band, const TPixelRect& page, int bottom)
{
    const int height = band.Rect.height();
    band.Rect = { page.Left, bottom - height, page.Right, bottom };
}

} // namespace

// Entries are 1-based and each fills one column of a page: with two columns, entries 3 and 4 give
// page 2.
int TPrintCom::pageOfEntry(int entry) const
{
    return ceilDiv(entry, std::max(1, Settings.ColumnsPerPage));
}

// The order of the tests sets the priority: the report's last page is ReportLast even when it also
// ends a bill, and page 1 is BillLast when a bill ends there. Cross-tabs are sent to their own
// method and never yield First.
int TPrintCom::PageKind(int pageNo) const
{
    const TPagePlan& p = m_plan;
    if (pageNo < 0 || pageNo > p.PageCount)
        return PageKindCode::Outside;
    if (CrossTab.Mode)
        return crossPageKind(pageNo);
    if (pageNo == p.PageCount)
        return PageKindCode::ReportLast;
    if (!m_lists.MasterKeyFields.isEmpty()) {
        for (const int entry : p.BillLastEntries) {
            const int last = pageOfEntry(entry);
            if (last == pageNo)
                return PageKindCode::BillLast;
            // Last pages do not decrease from bill to bill, so once one lies past pageNo no later
            // bill can match.
            if (last > pageNo)
                break;
        }
    }
    return pageNo == 1 ? PageKindCode::First : PageKindCode::Other;
}

// Skips the groups that end before pageNo, then judges the page by the first group that reaches
// it. A group's pages run across the column pages first and then down the rows, as crossPageTable
// writes them.
int TPrintCom::crossPageKind(int pageNo) const
{
    const TPagePlan& p = m_plan;
    const int C = std::max(1, CrossTab.ColumnsPerPage);
    int before = 0;
    for (size_t g = 0; g < p.BillLastEntries.size(); ++g) {
        const int last = pageOfEntry(p.BillLastEntries[g]);
        if (pageNo > last) {
            before = last;
            continue;
        }
        if (pageNo == p.PageCount)
            return PageKindCode::ReportLast;
        if (pageNo == last)
            return PageKindCode::BillLast;
        // The group's final columnPages pages show its last block of rows. With last 6 and two
        // column pages, page 5 is CrossLastRow, while page 6 was already returned as BillLast.
        const int columnPages = p.Cross.ColumnPages(int(g), C);
        if (pageNo > last - columnPages && pageNo > before)
            return PageKindCode::CrossLastRow;
        return PageKindCode::Other;
    }
    return pageNo == p.PageCount ? PageKindCode::ReportLast : PageKindCode::Other;
}

// A hidden area still gets a place in LayoutAreas, only with no height. Area types without a case
// here are never shown.
bool TPrintCom::IsAreaShownOnPage(int pageNo, int areaType) const
{
    // Type 11 is tested before the page kind, because page 1 can also end a bill or the report and
    // PageKind would then not return First.
    if (areaType == 11)
        return pageNo == 1;
    const int kind = PageKind(pageNo);
    switch (areaType) {
    case 0:
        return true;
    case 1:
        return kind == PageKindCode::BillLast || kind == PageKindCode::ReportLast;
    case 2:
        return kind == PageKindCode::BillLast || kind == PageKindCode::CrossLastRow || kind == PageKindCode::ReportLast;
    case 10:
        return kind == PageKindCode::ReportLast;
    default:
        return false;
    }
}

// Resolves the name against the bands and areas of the page being laid out, so the result includes
// what has been stacked on that page so far.
std::optional<TAnchorArea> TPrintCom::placedAnchor(const QString& name, const TPagePlacement& place) const
{
    return anchorArea(name, place.Bands, [&place](const TActiveAreaRec& area) { return place.areaOf(area); });
}

// An anchor name that resolves to nothing falls back to a default TAnchorArea instead of failing.
// Left and right are percentages of the anchor's width in both modes.
TPixelRect TPrintCom::placeAnchored(
    const QString& areaName, bool percentMode, const TPosInfoRec& pos, const TPagePlacement& place) const
{
    const TAnchorArea area = placedAnchor(areaName, place).value_or(TAnchorArea());
    const TPixelRect& a = area.Rect;
    TPixelRect r;
    r.Left = a.Left + RoundEven(a.width() * pos.LeftPercent / 100);
    r.Right = a.Left + RoundEven(a.width() * pos.RightPercent / 100);
    if (percentMode) {
        // In percent mode LayerSpan is the bottom edge, not a length: TopLayer 10 and LayerSpan 60
        // in an area 200 high give offsets 20 and 120.
        r.Top = a.Top + RoundEven(pos.TopLayer * a.height() / 100);
        r.Bottom = a.Top + RoundEven(pos.LayerSpan * a.height() / 100);
    } else {
        // Layers count from 1: TopLayer 2 and LayerSpan 1 with a layer height of 20 run from
        // offset 20 to 40.
        r.Top = a.Top + RoundEven((pos.TopLayer - 1) * area.LayerHeight);
        r.Bottom = a.Top + RoundEven((pos.TopLayer + pos.LayerSpan - 1) * area.LayerHeight);
    }
    return r;
}

// Each call reads the edge its neighbour has just received, so the order matters: the heads go
// down from the page top, the feet go up from the bottom, and the totals end where the column foot
// starts.
void TPrintCom::stackBands(TTemplateBands& b) const
{
    const TPixelRect& page = Settings.PageRect;
    stackDown(b.Title, page, page.Top);
    stackDown(b.TableHead, page, b.Title.Rect.Bottom);
    stackDown(b.ColumnHead, page, b.TableHead.Rect.Bottom);
    stackUp(b.TableFoot, page, page.Bottom);
    stackUp(b.ColumnFoot, page, b.TableFoot.Rect.Top);
    const int totals = RoundEven(b.TotalsHeight * Settings.PixelsPerUnit);
    b.Totals.Rect = { page.Left, b.ColumnFoot.Rect.Top - totals, page.Right, b.ColumnFoot.Rect.Top };
}

void TPrintCom::placeAreaItems(const TActiveAreaRec& area, const TPixelRect& a, TPagePlacement& place) const
{
    // The layer height stays unrounded and only the final edges are rounded, so errors do not add
    // up over the layers. An area without layers gets 0, which puts its items at its top edge.
    const double layer = area.Layers > 0 ? area.Height / area.Layers * Settings.PixelsPerUnit : 0;
    auto placeItem = [&](const void* record, const TPosInfoRec& pos) {
        // Rects is keyed by the record's address, so a lookup must use the same object.
        TPixelRect& r = place.Rects[record];
        r.Top = a.Top + RoundEven(layer * (pos.TopLayer - 1));
        // Only the bottom is limited to the area, which cuts off an item that spans more layers
        // than the area has.
        r.Bottom = std::min(a.Bottom, a.Top + RoundEven(layer * (pos.TopLayer + pos.LayerSpan - 1)));
        r.Left = a.Left + RoundEven(a.width() * pos.LeftPercent / 100);
        r.Right = a.Left + RoundEven(a.width() * pos.RightPercent / 100);
    };
    for (const TAreaItem& item : area.Items) {
        if (item.Text)
            placeItem(item.Text.get(), item.Text->Pos);
        else if (item.Sum)
            placeItem(item.Sum.get(), item.Sum->Pos);
        else if (item.Column)
            placeItem(item.Column.get(), item.Column->Pos);
    }
}

TPagePlacement TPrintCom::LayoutAreas(int pageNo) const
{
    TPagePlacement place;
    // The bands are copied because stacking and shifting differ from page to page; the template's
    // own Bands stay as they are.
    place.Bands = Bands;
    place.Bands.Flow.RowsPerPage = GetRowsPerPage(); // the page's rows are the run's
    stackBands(place.Bands);
    ComputeSumShifts(place.Bands);
    int upperSum = 0;
    int lowerSum = 0;
    for (const auto& area : m_lists.Areas) {
        const bool shown = IsAreaShownOnPage(pageNo, area->AreaType);
        // A hidden area is placed with height 0, so whatever is anchored to it closes up against
        // its neighbour.
        const int height = shown ? RoundEven(area->Height * Settings.PixelsPerUnit) : 0;
        const QString& neighbourName = !area->UpperArea.isEmpty() ? area->UpperArea : area->LowerArea;
        // An area without a neighbour gets no placement and takes no room from the flow.
        if (neighbourName.isEmpty())
            continue;
        const TAnchorArea neighbour = placedAnchor(neighbourName, place).value_or(TAnchorArea());
        TPixelRect r;
        r.Left = neighbour.Rect.Left;
        r.Right = neighbour.Rect.Right;
        // An area below a band above the flow pushes the flow rows down; any
        // other takes its height from the flow band's bottom.
        if (!area->UpperArea.isEmpty()) {
            r.Top = neighbour.Rect.Bottom;
            r.Bottom = r.Top + height;
        } else {
            r.Bottom = neighbour.Rect.Top;
            r.Top = r.Bottom - height;
        }
        if (!area->UpperArea.isEmpty() && neighbour.Rect.Bottom <= place.Bands.ColumnHead.Rect.Bottom)
            upperSum += height;
        else
            lowerSum += height;
        // The neighbour's movement flags are handed on, so an area anchored to another area
        // follows the totals or the flow as that one does. The entry is stored before the next
        // anchor is resolved.
        place.Areas[area.get()] = TAreaPlacement { r, neighbour.MovesWithTotals, neighbour.MovesWithFlow };
        if (shown)
            placeAreaItems(*area, r, place);
    }
    for (const auto& pageNoObject : m_lists.PageNos) {
        TPixelRect r = placeAnchored(pageNoObject->AreaName, pageNoObject->PercentMode, pageNoObject->Pos, place);
        // A page number spanning layers past its band's last would run into
        // the margin (off the sheet on the last page): it ends with its band.
        if (const auto area = placedAnchor(pageNoObject->AreaName, place)) {
            r.Bottom = std::min(r.Bottom, area->Rect.Bottom);
            // If the object starts below its band, the top is pulled up to the bottom edge so that
            // the rectangle never turns upside down.
            r.Top = std::min(r.Top, r.Bottom);
        }
        place.Rects[pageNoObject.get()] = r;
    }
    for (const auto& shape : m_lists.Shapes)
        place.Rects[shape.get()] = placeAnchored(shape->AreaName, shape->PercentMode, shape->Pos, place);
    // The flow band needs both finished height sums, and the column objects after it need the
    // FlowShift it sets.
    placeFlowBand(place, upperSum, lowerSum);
    placeColumnObjects(place);
    placeStripCaptions(place);
    return place;
}

// Works with two row counts: the run's RowsPerPage sizes the band's rectangle, while fit counts
// the rows that the areas shown on this page leave room for.
void TPrintCom::placeFlowBand(TPagePlacement& place, int upperSum, int lowerSum) const
{
    TFlowBand& flow = place.Bands.Flow;
    const TPixelRect& page = Settings.PageRect;
    const int top = place.Bands.ColumnHead.Rect.Bottom + upperSum;
    const int bottom = place.Bands.Totals.Rect.Top - lowerSum;
    // The lower limit of 1 keeps the division below defined when the row height rounds to no
    // pitch.
    const int pitch = std::max(1, rowPitch());
    const int fit = (bottom - top) / pitch;
    flow.Rect = { page.Left, top, page.Right, top + RoundEven(flow.RowsPerPage * flow.RowHeight) };
    const int columns = std::max(1, Settings.ColumnsPerPage);
    if (m_lists.Areas.empty()) {
        place.RowsWithAreas = flow.RowsPerPage * columns;
        flow.FlowShift = flow.BaseFlowShift = 0;
        return;
    }
    // The shift is the gap between the end of the fitting rows and the end of the room. With top
    // 100, bottom 500 and row height 30.4, the pitch is 30, fit is 13, the rows end at 495 and the
    // shift is -5, which moves objects up.
    flow.FlowShift = flow.BaseFlowShift = top + RoundEven(fit * flow.RowHeight) - bottom;
    place.RowsWithAreas = fit * columns;
}

// Gives each object the rectangle of its column on this page, then adds the shifts of the area
// that holds the column. Must run after placeFlowBand.
void TPrintCom::placeColumnObjects(TPagePlacement& place) const
{
    const TTemplateBands& bands = place.Bands;
    auto follow = [&](const void* object, const TColumnRec* column) {
        // An object without a column gets no entry in Rects.
        if (!column)
            return;
        TPixelRect rect = place.rectOf(*column);
        if (const TActiveAreaRec* area = FindAreaOfColumn(column->ID)) {
            const TAreaPlacement placed = place.areaOf(*area);
            // The two flags are independent, so an area that has both moves by the sum of all
            // three shifts.
            if (placed.MovesWithTotals)
                moveDown(rect, bands.GrandTotalShift + bands.BillTotalShift);
            if (placed.MovesWithFlow)
                moveDown(rect, bands.Flow.FlowShift);
        }
        place.Rects[object] = rect;
    };
    for (const auto& object : m_lists.BillObjects)
        follow(object.get(), object->Column);
    for (const auto& object : m_lists.FlowObjects)
        follow(object.get(), object->Column);
    for (const auto& object : m_lists.CrossTabs)
        follow(&object->Content, object->Content.Column);
}

void TPrintCom::placeStripCaptions(TPagePlacement& place) const
{
    // A strip stands from the column heads' top to the column foots' bottom.
    const int top = place.Bands.ColumnHead.Rect.Top;
    const int bottom = place.Bands.ColumnFoot.Rect.Bottom;
    for (const auto& strip : m_lists.VerticalColumns) {
        // The strip itself divides the height between the two edges among its captions.
        for (const auto& head : strip->HeadItems)
            place.Rects[head.get()] = strip->ItemRectBetween(*head, top, bottom);
    }
}

// Both edges move by the same amount, so the height is kept; a negative dy moves the rectangle up.
void TPrintCom::moveDown(TPixelRect& rect, int dy)
{
    rect.Top += dy;
    rect.Bottom += dy;
}
