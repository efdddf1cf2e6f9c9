// The layout rows of a page plan and the rows of every page.
#include "printcom/draw/PageDrawState.h"
#include "printcom/draw/PrintComDraw.h"
#include "printcom/draw/ReportFonts.h"
#include "printcom/formula/FormulaValue.h"
#include "printcom/template/PrintComUtils.h"
#include "printcom/template/TPrintCom.h"

#include <QFontMetricsF>
#include <algorithm>

namespace
{

// Used to count pages: 45 rows at 20 to a page need 3. A page size of zero or less counts as no
// pages.
int ceilDiv(int a, int b)
{
    return b <= 0 ? 0 : (a + b - 1) / b;
}

// The first field can stand for the whole list because Paginate stops early when the counts
// differ.
int firstCount(const QList<TFieldRec*>& fields)
{
    return fields.isEmpty() ? 0 : fields.first()->ValueCount;
}

// Returns a reference to avoid copying a variant per row; the static none gives the reference
// something to point to when there is no such value. The reference holds only while the field's
// Values are unchanged.
const QVariant& valueAt(const TFieldRec* field, int row)
{
    static const QVariant none;
    return field && row >= 0 && row < field->ValueCount ? field->Values.at(row) : none;
}

// Variant equality of judge values without copies for the common kinds.
bool sameJudge(const QVariant& a, const QVariant& b)
{
    const int type = a.typeId();
    if (type == b.typeId()) {
        if (type == QMetaType::QString) {
            const auto& x = *static_cast<const QString*>(a.constData());
            const auto& y = *static_cast<const QString*>(b.constData());
            // A null string goes on to FormulaValue::same, because QString's own == treats null
            // and empty as equal.
            if (!x.isNull() && !y.isNull())
                return x == y;
        } else if (type == QMetaType::Double) {
            // Doubles are compared exactly, so the smallest difference starts a new group.
            return *static_cast<const double*>(a.constData()) == *static_cast<const double*>(b.constData());
        }
    }
    return FormulaValue::same(a, b);
}

double numberOf(const QVariant& value)
{
    // Doubles skip the text and empty checks in ReportNumber, since sums call this for every row
    // and group.
    if (value.typeId() == QMetaType::Double)
        return *static_cast<const double*>(value.constData());
    return ReportNumber(value);
}

// Planned rows of r rows over pages of R: R each, the last the rest.
void appendPages(intArray& pages, int rows, int rowsPerPage)
{
    // 45 rows at 20 give 20, 20, 5, and 40 rows give 20, 20 with no short page. Zero rows add
    // nothing, so a caller that reads pages.back() afterwards must pass at least one.
    const int count = ceilDiv(rows, rowsPerPage);
    for (int i = 0; i < count; ++i)
        pages.push_back(i + 1 < count ? rowsPerPage : rows - (count - 1) * rowsPerPage);
}

} // namespace

// Empty values and text that is not a number count as 0, so one such cell does not stop a sum.
// Text is trimmed before it is tested.
double ReportNumber(const QVariant& value)
{
    if (FormulaValue::isEmpty(value))
        return 0;
    if (FormulaValue::isText(value)) {
        const QString text = value.toString().trimmed();
        return IsNumberText(text) ? text.toDouble() : 0;
    }
    return value.toDouble();
}

// Picks the layout kind from the fields present and lists the rows in drawing order, still without
// page breaks. A cross-tab is kind 5 whether or not there are bill fields.
void TPrintCom::buildRowLayout()
{
    TPagePlan& p = m_plan;
    const TTemplateLists& l = m_lists;
    p.RowLayout.clear();
    if (l.FlowFields.isEmpty()) {
        if (l.BillFields.isEmpty())
            return;
        p.LayoutKind = 3;
        const int bills = firstCount(l.BillFields);
        p.RowLayout.reserve(size_t(bills));
        for (int i = 0; i < bills; ++i)
            p.RowLayout.push_back({ LayoutRowKind::Data, 0, i, 0 });
        return;
    }
    p.LayoutKind = CrossTab.Mode ? 5 : (l.BillFields.isEmpty() ? 2 : 4);
    if (l.Groups.empty())
        layoutPlainRows();
    else
        layoutGroupedRows();
    if (CrossTab.Mode)
        buildCrossTab();
}

// Without bills, a row whose first field holds no valid value becomes Blank. With bills, every row
// inside a span is Data, even an inserted empty one, and rows past the last span get no layout
// row.
void TPrintCom::layoutPlainRows()
{
    TPagePlan& p = m_plan;
    const TFieldRec* first = m_lists.FlowFields.first();
    const int rows = first->ValueCount;
    p.RowLayout.reserve(size_t(rows));
    if (p.BillRowSpans.empty()) {
        for (int i = 0; i < rows; ++i) {
            const bool noValue = !first->Values.at(i).isValid();
            p.RowLayout.push_back({ noValue ? LayoutRowKind::Blank : LayoutRowKind::Data, 0, i, 0 });
        }
        return;
    }
    int source = 0;
    for (int span : p.BillRowSpans) {
        for (int i = 0; i < span; ++i)
            p.RowLayout.push_back({ LayoutRowKind::Data, 0, source++, 0 });
    }
}

// Adds up each group while walking the rows and emits a total row when its judge value changes.
// Judge values A, A, B with amounts 1, 2, 5 give data 0, data 1, total 3, data 2, total 5.
void TPrintCom::layoutGroupedRows()
{
    TPagePlan& p = m_plan;
    const auto& groups = m_lists.Groups;
    const int rows = firstCount(m_lists.FlowFields);
    const int count = int(groups.size());
    p.GroupSums.assign(size_t(count), {});
    if (rows == 0)
        return;
    std::vector<double> running(size_t(count), 0);
    auto close = [&](int g) {
        p.GroupSums[size_t(g)].push_back(running[size_t(g)]);
        running[size_t(g)] = 0;
        // The total row refers to its sum by index, which is the last position after the push
        // above.
        p.RowLayout.push_back({ LayoutRowKind::GroupTotal, g, int(p.GroupSums[size_t(g)].size()) - 1, 0 });
    };
    p.RowLayout.reserve(size_t(rows) * 2);
    // Row 0 is entered ahead of the loop, because each later row is compared with the one before
    // it.
    for (int g = 0; g < count; ++g)
        running[size_t(g)] = numberOf(valueAt(groups[size_t(g)]->SumField, 0));
    p.RowLayout.push_back({ LayoutRowKind::Data, 0, 0, 0 });
    for (int d = 1; d < rows; ++d) {
        // Groups are handled from the last to the first, so when several change at one row the
        // higher index prints its total first.
        for (int g = count - 1; g >= 0; --g) {
            const TFieldRec* judge = groups[size_t(g)]->JudgeField;
            // The group is closed before row d is added, so the new amount goes into the next sum.
            // A group without a judge field closes only once, at the end.
            if (judge && !sameJudge(valueAt(judge, d), valueAt(judge, d - 1)))
                close(g);
            running[size_t(g)] += numberOf(valueAt(groups[size_t(g)]->SumField, d));
        }
        p.RowLayout.push_back({ LayoutRowKind::Data, 0, d, 0 });
    }
    // The last sum of every group is still open here, since no later row can close it.
    for (int g = count - 1; g >= 0; --g)
        close(g);
}

// Collects the cross-tab objects by role and gives each bill's rows as one group; a role that is
// not present becomes an empty list.
void TPrintCom::buildCrossTab()
{
    TPagePlan& p = m_plan;
    TCrossTab::Objects objects;
    auto role = [this](int r) {
        const auto it = m_lists.CrossTabRoles.find(r);
        return it == m_lists.CrossTabRoles.end() ? QList<TCrossContentRec*>() : it->second;
    };
    objects.RowHeads = role(0);
    objects.ColumnHeads = role(1);
    objects.Cells = role(2);
    p.CrossGroups.clear();
    int begin = 0;
    for (int span : p.BillRowSpans) {
        // The ranges are half-open and follow on from each other: spans 3 and 2 give 0 to 3 and 3
        // to 5.
        p.CrossGroups.push_back({ begin, begin + span });
        begin += span;
    }
    p.Cross.Build(objects, CrossTab, p.CrossGroups);
}

// Sets Lines on each layout row to the highest line count among its wrapped objects. Total and
// blank rows keep one line. placeRowsOnPages later limits the count to a page.
void TPrintCom::measureWrappedLines()
{
    TPagePlan& p = m_plan;
    const QList<TContentRec*>& wrapped = m_lists.WrappedFlowObjects;
    if (wrapped.isEmpty())
        return;
    // Metrics are built once per object and share its index, so the row loop does not create fonts
    // again.
    std::vector<QFontMetricsF> metrics;
    for (const TContentRec* object : wrapped)
        metrics.emplace_back(ReportFont(object->Font, std::max(1, object->Font.Size)));
    for (TLayoutRow& row : p.RowLayout) {
        row.Lines = 1;
        if (row.Kind != LayoutRowKind::Data)
            continue;
        for (qsizetype k = 0; k < wrapped.size(); ++k) {
            const TContentRec* object = wrapped.at(k);
            // The column's rectangle, where there is one, decides the wrapping width instead of
            // the object's own.
            const TPixelRect rect = object->Column ? object->Column->Rect : object->Rect;
            bool figure = false;
            const QString text = RowValueText(*object, row.Source, &figure);
            // A figure keeps one line: it shrinks instead.
            const int lines
                = figure ? 1 : int(WrapLines(rect, Settings.CellPadding, true, metrics[size_t(k)], text).size());
            row.Lines = std::max(row.Lines, lines);
        }
    }
}

// Rows go on the pages whole: a row of several lines that would cross the
// end of a page (or of a snaking column) starts on the next one, after blank
// rows that fill the rest; a row taller than a page takes one page alone and
// its text shrinks to fit. Every bill also starts on a new page: blank rows
// fill its last page.
void TPrintCom::placeRowsOnPages()
{
    TPagePlan& p = m_plan;
    p.BillSlots.clear();
    const bool wrapped = !m_lists.WrappedFlowObjects.isEmpty();
    // Without bills or wrapped objects the rows can simply be cut every page length, so the layout
    // stays as it is.
    if (p.BillRowSpans.empty() && !wrapped)
        return;
    const int r = std::max(1, GetRowsPerPage());
    intArray ends; // the first source after each bill
    int end = 0;
    for (const int span : p.BillRowSpans)
        ends.push_back(end += span);
    std::vector<TLayoutRow> placed;
    placed.reserve(p.RowLayout.size() + size_t(r) * (ends.size() + 1));
    int bill = 0;
    int slots = 0; // slots of the current bill (of the report without bills)
    auto fill = [&](int fillers) {
        placed.insert(placed.end(), size_t(fillers), TLayoutRow { LayoutRowKind::Blank, 0, 0, 1 });
        slots += fillers;
    };
    auto closeBill = [&]() {
        // The slots are recorded before the page fill, but they include blanks put in earlier
        // where a wrapped row did not fit.
        p.BillSlots.push_back(slots);
        // The outer modulo avoids a whole blank page after a full one: with r = 10, 23 slots need
        // 7 fillers and 20 need none.
        fill((r - slots % r) % r);
        slots = 0;
    };
    for (TLayoutRow row : p.RowLayout) {
        // Only data rows carry a flow index in Source. A total row holds a sum index there, so it
        // stays with the bill being filled.
        if (row.Kind == LayoutRowKind::Data && !ends.empty()) {
            // The last bill is never closed here; it takes all remaining rows and is closed after
            // the loop.
            while (bill + 1 < int(ends.size()) && row.Source >= ends[size_t(bill)]) {
                closeBill();
                ++bill;
            }
        }
        if (wrapped) {
            row.Lines = std::min(std::max(1, row.Lines), r);
            // slots % r is the room already used on the current page: with r = 10, 8 used slots
            // and a row of 3 lines, 2 blanks come first.
            if (slots % r + row.Lines > r)
                fill(r - slots % r);
        }
        placed.push_back(row);
        slots += std::max(1, row.Lines);
    }
    while (int(p.BillSlots.size()) < int(ends.size()))
        closeBill();
    p.RowLayout = std::move(placed);
}

void TPrintCom::computeWrapStarts()
{
    TPagePlan& p = m_plan;
    p.WrapStarts.clear();
    if (m_lists.WrappedFlowObjects.isEmpty())
        return;
    p.WrapStarts.reserve(p.RowLayout.size() + 1);
    int start = 0;
    for (const TLayoutRow& row : p.RowLayout) {
        p.WrapStarts.push_back(start);
        start += std::max(1, row.Lines);
    }
    p.WrapStarts.push_back(start);
}

// Turns the layout rows into planned rows per page entry and counts the pages. An empty layout
// leaves zero pages.
void TPrintCom::buildPageTable()
{
    TPagePlan& p = m_plan;
    p.PageRows.clear();
    p.BillLastEntries.clear();
    p.PageCount = 0;
    p.TotalRows = 0;
    if (p.RowLayout.empty())
        return;
    computeAreaHeights();
    const int R = std::max(1, GetRowsPerPage());
    const int pitch = std::max(1, p.Pitch);
    // Areas of types 0, 1 and 2 all stand on a bill's last page, so their heights are taken off
    // here; the report's last page also loses type 10 below.
    const int room
        = Bands.Totals.Rect.Top - Bands.ColumnHead.Rect.Bottom - p.AreaHeights[0] - p.AreaHeights[1] - p.AreaHeights[2];
    p.LastBillRows = room / pitch;
    p.LastPageRows = (room - p.AreaHeights[10]) / pitch;
    if (CrossTab.Mode) {
        crossPageTable();
    } else if (p.LayoutKind == 3) {
        // With bill rows only, each bill gets an entry of its own.
        p.PageRows.assign(p.RowLayout.size(), 1);
        p.TotalRows = int(p.RowLayout.size());
    } else {
        // The order is fixed: placing needs the measured lines, and the starts must include the
        // blank rows that placing inserts.
        measureWrappedLines();
        placeRowsOnPages();
        computeWrapStarts();
        p.TotalRows = p.WrapStarts.empty() ? int(p.RowLayout.size()) : p.WrapStarts.back();
        if (p.BillRowSpans.empty()) {
            appendPages(p.PageRows, p.TotalRows, R);
            // The closing areas need room that a fuller last page lacks, so they move to an extra
            // entry without rows: with a limit of 12, a last entry of 15 is followed by 0.
            if (p.LastPageRows < p.PageRows.back())
                p.PageRows.push_back(0);
        } else {
            const int bills = int(p.BillRowSpans.size());
            for (int b = 0; b < bills; ++b) {
                appendPages(p.PageRows, std::max(1, p.BillSlots[size_t(b)]), R);
                const int limit = b + 1 == bills ? p.LastPageRows : p.LastBillRows;
                // The extra entry is -1 instead of 0 when the bill has only its inserted empty
                // row.
                if (p.PageRows.back() > limit)
                    p.PageRows.push_back(p.EmptyBills[size_t(b)] ? -1 : 0);
                // Taking the size after the push gives a 1-based entry number, and it counts the
                // extra page if one was added.
                p.BillLastEntries.push_back(int(p.PageRows.size()));
            }
        }
    }
    const int N = std::max(1, Settings.ColumnsPerPage);
    for (int& entry : p.PageRows)
        entry *= N;
    // N entries share a page, the same mapping as in pageOfEntry: 5 entries in two columns make 3
    // pages.
    p.PageCount = ceilDiv(int(p.PageRows.size()), N);
}

// Writes the entries across the column pages first, then down the rows. A group of 25 rows with R
// = 10 and two column pages gives 10, 10, 10, 10, 5, 5. crossPageKind relies on this order to find
// the last block of rows.
void TPrintCom::crossPageTable()
{
    TPagePlan& p = m_plan;
    const int R = std::max(1, GetRowsPerPage());
    const int C = std::max(1, CrossTab.ColumnsPerPage);
    for (size_t g = 0; g < p.Cross.CrossRows.size(); ++g) {
        const int rows = int(p.Cross.CrossRows[g].size());
        const int columnPages = p.Cross.ColumnPages(int(g), C);
        // For cross-tabs the total counts cells, rows times columns of each group, not layout
        // rows.
        p.TotalRows += rows * int(p.Cross.CrossCols[g].size());
        for (int m = 0; m < ceilDiv(rows, R); ++m) {
            for (int c = 0; c < columnPages; ++c)
                p.PageRows.push_back(std::min(R, rows - m * R));
        }
        p.BillLastEntries.push_back(int(p.PageRows.size()));
    }
}
