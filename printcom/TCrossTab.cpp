/*
 * Arranges the flat rows of report fields into a cross table and works out how its pages are
 * counted and ordered. For each group, Build sorts the distinct head tuples into row and column
 * lists and fills a matrix between them; all three hold indexes into the fields' values, with -1
 * for nothing there, not the values themselves. Totals are appended to the fields as new values,
 * so Build changes the objects it is given. The page methods read only the sizes Build left, so it
 * has to run first.
 */
#include "printcom/TCrossTab.h"

#include "printcom/FormulaValue.h"
#include "printcom/TPrintCom.h"

#include <algorithm>

namespace
{
using FormulaValue::isEmpty;
using FormulaValue::toNumber;

bool numericType(int dataType)
{
    // Relies on the numeric types lying next to each other in ValueType, from Byte to Double.
    return dataType >= ValueType::Byte && dataType <= ValueType::Double;
}

QVariant valueOf(const TCrossContentRec* object, int row)
{
    const TFieldRec* field = object->Content.Field;
    // Filler and empty cells carry -1, which gives an empty value here instead of an access
    // outside the list.
    if (!field || row < 0 || row >= field->ValueCount)
        return {};
    return field->Values.at(row);
}

// Orders two values of one head field: as numbers for numeric fields, else
// as variants (texts as texts, empty first).
int compareValues(const TCrossContentRec* object, const QVariant& a, const QVariant& b)
{
    const TFieldRec* field = object->Content.Field;
    if (field && numericType(field->DataType)) {
        // An empty value sorts as 0, so a tie in this order does not prove that two values are the
        // same; sameTuple decides that.
        const double x = isEmpty(a) ? 0 : a.toDouble();
        const double y = isEmpty(b) ? 0 : b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return FormulaValue::compare(a, b);
}

int compareTuples(const QList<TCrossContentRec*>& heads, int a, int b)
{
    // The first head weighs most; later heads only break ties.
    for (const TCrossContentRec* head : heads) {
        const int c = compareValues(head, valueOf(head, a), valueOf(head, b));
        if (c != 0)
            return c;
    }
    return 0;
}

bool sameTuple(const QList<TCrossContentRec*>& heads, int a, int b)
{
    for (const TCrossContentRec* head : heads)
        if (!FormulaValue::same(valueOf(head, a), valueOf(head, b)))
            return false;
    return true;
}

// The rows representing each distinct tuple of a group, in sorted order.
intArray representatives(const QList<TCrossContentRec*>& heads, const TCrossTab::RowSpan& group)
{
    // A group whose end lies before its begin gives no rows.
    intArray rows(size_t(std::max(0, group.End - group.Begin)));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = group.Begin + int(i);
    // The sort is stable, so the earliest row of a tuple represents it. Rows 0 to 3 holding B, A,
    // B, A sort to 1, 3, 0, 2 and leave 1 and 0.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return compareTuples(heads, a, b) < 0; });
    intArray distinct;
    for (size_t i = 0; i < rows.size(); ++i)
        if (i == 0 || !sameTuple(heads, rows[i], rows[i - 1]))
            distinct.push_back(rows[i]);
    return distinct;
}

int indexOfTuple(const QList<TCrossContentRec*>& heads, const intArray& reps, int row)
{
    // reps are sorted by tuple: binary search, then equality by variants
    const auto it = std::lower_bound(
        reps.begin(), reps.end(), row, [&](int rep, int r) { return compareTuples(heads, rep, r) < 0; });
    // lower_bound finds the start of the run that ties in the order; the run is then searched for
    // the tuple that is really the same. It needs the same comparison that sorted reps.
    for (auto at = it; at != reps.end() && compareTuples(heads, *at, row) == 0; ++at)
        if (sameTuple(heads, *at, row))
            return int(at - reps.begin());
    return -1;
}

// Appends a value to a field and gives its index.
int appendValue(TFieldRec* field, const QVariant& value)
{
    // The old count is the new value's index, so it is taken before the field grows.
    const int at = field->ValueCount;
    SetValueCount(*field, at + 1);
    field->Values[at] = value;
    return at;
}

double sumOf(const TFieldRec* field, const intArray& rows)
{
    double total = 0;
    for (int row : rows)
        if (row >= 0 && row < field->ValueCount && !isEmpty(field->Values.at(row)))
            total += toNumber(field->Values.at(row));
    return total;
}

int ceilDiv(int a, int b)
{
    // Seven rows at three per page give 9 / 3 = 3 pages. A page size of zero or less gives no
    // pages instead of a division by zero.
    return b <= 0 ? 0 : (a + b - 1) / b;
}
} // namespace

void TCrossTab::Build(const Objects& objects, const TCrossTabSettings& settings, std::vector<RowSpan> groups)
{
    if (objects.RowHeads.isEmpty() || objects.ColumnHeads.isEmpty())
        throw EPrintComError(QStringLiteral("交叉表缺少行标题或列标题，无法排版。"));
    // Without groups the whole table is one, as long as the first row head's field. The length is
    // taken before any totals are appended, so they do not become rows.
    if (groups.empty()) {
        const TFieldRec* first = objects.RowHeads.first()->Content.Field;
        groups.push_back({ 0, first ? first->ValueCount : 0 });
    }
    CrossRows.clear();
    CrossCols.clear();
    CrossCells.clear();
    for (const RowSpan& group : groups) {
        intArray rows = representatives(objects.RowHeads, group);
        intArray cols = representatives(objects.ColumnHeads, group);
        // One line per row tuple, one column per column tuple; pairs that no row fills stay -1.
        intBioArray cells(rows.size(), intArray(cols.size(), -1));
        for (int j = group.Begin; j < group.End; ++j) {
            const int k = indexOfTuple(objects.RowHeads, rows, j);
            const int l = indexOfTuple(objects.ColumnHeads, cols, j);
            if (k >= 0 && l >= 0)
                cells[size_t(k)][size_t(l)] = j; // a later row with the same pair wins
        }
        if (settings.HorizontalSum) {
            if (settings.HorizontalFill && settings.ColumnsPerPage > 0) {
                const int p = settings.ColumnsPerPage;
                // Pads the columns so that the totals column falls last on its page. With 5 per
                // page, 7 columns get 2 fillers and the total is the tenth; 9 columns get none.
                const int fillers = p - int(cols.size()) % p - 1;
                cols.insert(cols.end(), size_t(std::max(0, fillers)), -1);
                // The cells take the same fillers, since a cell is found by its column's position.
                for (intArray& row : cells)
                    row.insert(row.end(), size_t(std::max(0, fillers)), -1);
            }
            int totalsIndex = -1;
            for (TCrossContentRec* head : objects.ColumnHeads) {
                TFieldRec* field = head->Content.Field;
                if (!field)
                    continue;
                // Type 100 adds up the head's own values, each distinct column once; other types
                // show the fixed RowValue.
                const QVariant value = head->SumType == 100 ? QVariant(sumOf(field, cols)) : head->RowValue;
                totalsIndex = appendValue(field, value);
            }
            // One index stands for all column heads, the one from the last head with a field, so
            // it fits each of them only when their fields hold equally many values.
            cols.push_back(totalsIndex);
            for (size_t k = 0; k < rows.size(); ++k) {
                int rowTotal = -1;
                for (TCrossContentRec* cell : objects.Cells) {
                    TFieldRec* field = cell->Content.Field;
                    if (!field)
                        continue;
                    // Types 1 and 3 sum the row, type 0 puts in the fixed value and other types
                    // append nothing. The total's index joins the row only after this loop, so no
                    // sum includes a total.
                    if (cell->SumType == 1 || cell->SumType == 3)
                        rowTotal = appendValue(field, sumOf(field, cells[k]));
                    else if (cell->SumType == 0)
                        rowTotal = appendValue(field, cell->RowValue);
                }
                cells[k].push_back(rowTotal);
            }
        }
        CrossRows.push_back(std::move(rows));
        CrossCols.push_back(std::move(cols));
        CrossCells.push_back(std::move(cells));
    }
}

int TCrossTab::RowPages(int g, int rowsPerPage) const
{
    return ceilDiv(int(CrossRows.at(size_t(g)).size()), rowsPerPage);
}

int TCrossTab::ColumnPages(int g, int columnsPerPage) const
{
    return ceilDiv(int(CrossCols.at(size_t(g)).size()), columnsPerPage);
}

int TCrossTab::PageCount(int rowsPerPage, int columnsPerPage) const
{
    int pages = 0;
    // Groups do not share pages. Seven rows by four columns, at three rows and two columns per
    // page, take 3 * 2 = 6 pages.
    for (size_t g = 0; g < CrossRows.size(); ++g)
        pages += RowPages(int(g), rowsPerPage) * ColumnPages(int(g), columnsPerPage);
    return pages;
}

// Turns a page number counted down the rows first into the number counted across the columns
// first, both from 1. Display order 0 is already the latter and passes through.
int TCrossTab::MapPage(
    int page, int displayOrder, int rowsPerPage, int columnsPerPage, const std::vector<bool>& extraAfter) const
{
    if (displayOrder == 0)
        return page;
    int before = 0; // pages of the groups before
    for (size_t g = 0; g < CrossRows.size(); ++g) {
        const bool extra = g < extraAfter.size() && extraAfter[g];
        const int columns = ColumnPages(int(g), columnsPerPage);
        // A group flagged in extraAfter has one more page below each column block.
        int rows = RowPages(int(g), rowsPerPage) + (extra ? 1 : 0);
        const int size = rows * columns;
        if (page > before + size) {
            before += size;
            continue;
        }
        // Keeps the division below from a zero row count.
        if (rows <= 0 || columns <= 0)
            return page;
        // c is the column block and d the row block, both from 0.
        const int c = (page - before - 1) / rows;
        const int d = (page - before - 1) % rows;
        // The last row block and the extra page are numbered in pairs, each extra page right after
        // its own column's last page. With two column blocks and three row blocks including the
        // extra, pages 1 to 6 map to 1, 3, 4, 2, 5, 6.
        if (extra && d >= rows - 2)
            return before + columns * (rows - 2) + d + 2 * c - rows + 3;
        // With two row blocks and three column blocks, page 2 has c = 0 and d = 1 and becomes 3 *
        // 1 + 0 + 1 = 4.
        return before + columns * d + c + 1;
    }
    // A page past the last group is returned unchanged.
    return page;
}
