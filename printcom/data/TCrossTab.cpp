/*
 * Arranges flow rows into cross tables made of row indexes, and maps report pages onto them. Build
 * makes typed sort keys once, derives the sorted distinct row and column tuples of each group,
 * then places every flow row in the grid by binary search, with -1 marking an empty place. Totals
 * are appended to the fields as extra values and referred to by index like ordinary rows. The
 * paging methods read only the table sizes, so Build has to run first.
 */
#include "printcom/data/TCrossTab.h"

#include "printcom/formula/FormulaValue.h"
#include "printcom/template/TPrintCom.h"

#include <algorithm>

namespace
{
using FormulaValue::isEmpty;
using FormulaValue::toNumber;

// A range test: it relies on the numeric types lying together between Byte and Double.
bool numericType(int dataType)
{
    return dataType >= ValueType::Byte && dataType <= ValueType::Double;
}

QVariant valueOf(const TCrossContentRec* object, int row)
{
    const TFieldRec* field = object->Content.Field;
    if (!field || row < 0 || row >= field->ValueCount)
        return {};
    return field->Values.at(row);
}

// The sort key of one head value, made once per row: numeric fields compare
// as numbers, others as variants (empty first, numbers, then texts).
struct SortKey {
    int kind = 0; // 0 empty, 1 number, 2 text
    double number = 0;
    QString text;
};

// The kind decides first, so number and text are compared only with their own sort. Text is
// compared by character code, case-sensitively and without regard to locale.
int compareKeys(const SortKey& a, const SortKey& b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    if (a.kind == 1)
        return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    if (a.kind == 2)
        return QString::compare(a.text, b.text);
    return 0;
}

SortKey keyOf(const TCrossContentRec* head, int row)
{
    const QVariant v = valueOf(head, row);
    const TFieldRec* field = head->Content.Field;
    SortKey key;
    if (field && numericType(field->DataType)) {
        key.kind = 1;
        // In a numeric field an empty value counts as 0, so empty and 0 fall into the same row or
        // column. In other fields empty is a kind of its own and sorts first.
        key.number = isEmpty(v) ? 0 : v.toDouble();
    } else if (isEmpty(v)) {
        key.kind = 0;
    } else if (FormulaValue::isText(v)) {
        key.kind = 2;
        key.text = v.toString();
    } else {
        key.kind = 1;
        key.number = toNumber(v);
    }
    return key;
}

// Sort keys of the heads for rows [0, rows): [head][row].
class HeadKeys
{
public:
    HeadKeys(const QList<TCrossContentRec*>& heads, int rows)
    {
        for (const TCrossContentRec* head : heads) {
            std::vector<SortKey> keys(size_t(std::max(0, rows)));
            for (int r = 0; r < rows; ++r)
                keys[size_t(r)] = keyOf(head, r);
            m_keys.push_back(std::move(keys));
        }
    }
    // The first head dominates and later ones only break ties. Both rows must lie below the row
    // count given to the constructor.
    int compare(int a, int b) const
    {
        for (const std::vector<SortKey>& keys : m_keys) {
            const int c = compareKeys(keys[size_t(a)], keys[size_t(b)]);
            if (c != 0)
                return c;
        }
        return 0;
    }

private:
    std::vector<std::vector<SortKey>> m_keys;
};

// The rows representing each distinct tuple of a group, in sorted order.
intArray representatives(const HeadKeys& keys, const TCrossTab::RowSpan& group)
{
    intArray rows(size_t(std::max(0, group.End - group.Begin)));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = group.Begin + int(i);
    // Stability makes the lowest flow row represent its tuple. For rows 4 to 7 holding B, A, B, A
    // the sorted order is 5, 7, 4, 6, and the representatives are 5 and 4.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return keys.compare(a, b) < 0; });
    intArray distinct;
    for (size_t i = 0; i < rows.size(); ++i)
        if (i == 0 || keys.compare(rows[i], rows[i - 1]) != 0)
            distinct.push_back(rows[i]);
    return distinct;
}

// The representatives must be sorted by these same keys for the binary search to work. Gives the
// position in the list, or -1 when the tuple is absent.
int indexOfTuple(const HeadKeys& keys, const intArray& reps, int row)
{
    const auto it
        = std::lower_bound(reps.begin(), reps.end(), row, [&](int rep, int r) { return keys.compare(rep, r) < 0; });
    return it != reps.end() && keys.compare(*it, row) == 0 ? int(it - reps.begin()) : -1;
}

// Appends a value to a field and gives its index.
int appendValue(TFieldRec* field, const QVariant& value)
{
    const int at = field->ValueCount;
    SetValueCount(*field, at + 1);
    field->Values[at] = value;
    return at;
}

// Indexes of -1, used for fillers and empty cells, are skipped, as are empty values.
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
    // 23 rows at 10 per page give 32 / 10 = 3 pages; no rows give 0, and so does a page size of 0
    // or less.
    return b <= 0 ? 0 : (a + b - 1) / b;
}
} // namespace

void TCrossTab::Build(const Objects& objects, const TCrossTabSettings& settings, std::vector<RowSpan> groups)
{
    if (objects.RowHeads.isEmpty() || objects.ColumnHeads.isEmpty())
        throw EPrintComError(QStringLiteral("交叉表缺少行标题或列标题，无法排版。"));
    if (groups.empty()) {
        // Read before any total is appended, because appendValue raises ValueCount.
        const TFieldRec* first = objects.RowHeads.first()->Content.Field;
        groups.push_back({ 0, first ? first->ValueCount : 0 });
    }
    int rows = 0;
    for (const RowSpan& group : groups)
        rows = std::max(rows, group.End);
    const HeadKeys rowKeys(objects.RowHeads, rows);
    const HeadKeys columnKeys(objects.ColumnHeads, rows);
    CrossRows.clear();
    CrossCols.clear();
    CrossCells.clear();
    for (const RowSpan& group : groups) {
        intArray rowReps = representatives(rowKeys, group);
        intArray cols = representatives(columnKeys, group);
        intBioArray cells(rowReps.size(), intArray(cols.size(), -1));
        for (int j = group.Begin; j < group.End; ++j) {
            const int k = indexOfTuple(rowKeys, rowReps, j);
            const int l = indexOfTuple(columnKeys, cols, j);
            if (k >= 0 && l >= 0)
                cells[size_t(k)][size_t(l)] = j; // a later row with the same pair wins
        }
        if (settings.HorizontalSum) {
            if (settings.HorizontalFill && settings.ColumnsPerPage > 0) {
                const int p = settings.ColumnsPerPage;
                // Pads so that the totals column lands last on its page. With 5 columns per page
                // and 7 columns, 5 - 2 - 1 = 2 fillers make 9, and the total is the 10th. The grid
                // rows get the same padding to stay aligned with the column list.
                const int fillers = p - int(cols.size()) % p - 1;
                cols.insert(cols.end(), size_t(std::max(0, fillers)), -1);
                for (intArray& row : cells)
                    row.insert(row.end(), size_t(std::max(0, fillers)), -1);
            }
            int totalsIndex = -1;
            for (TCrossContentRec* head : objects.ColumnHeads) {
                TFieldRec* field = head->Content.Field;
                if (!field)
                    continue;
                // SumType 100 adds up the head's own values over the distinct columns; otherwise
                // the fixed RowValue is shown.
                const QVariant value = head->SumType == 100 ? QVariant(sumOf(field, cols)) : head->RowValue;
                totalsIndex = appendValue(field, value);
            }
            cols.push_back(totalsIndex);
            for (size_t k = 0; k < rowReps.size(); ++k) {
                int rowTotal = -1;
                for (TCrossContentRec* cell : objects.Cells) {
                    TFieldRec* field = cell->Content.Field;
                    if (!field)
                        continue;
                    // The row's total index is pushed after this loop, so each cell object sums
                    // the same original cells. For indexes 3, -1, 7 with values 10 and 5 the total
                    // is 15. Other sum types append nothing.
                    if (cell->SumType == 1 || cell->SumType == 3)
                        rowTotal = appendValue(field, sumOf(field, cells[k]));
                    else if (cell->SumType == 0)
                        rowTotal = appendValue(field, cell->RowValue);
                }
                cells[k].push_back(rowTotal);
            }
        }
        CrossRows.push_back(std::move(rowReps));
        CrossCols.push_back(std::move(cols));
        CrossCells.push_back(std::move(cells));
    }
}

int TCrossTab::RowPages(int g, int rowsPerPage) const
{
    return ceilDiv(int(CrossRows.at(size_t(g)).size()), rowsPerPage);
}

// Filler columns and the totals column count as columns here.
int TCrossTab::ColumnPages(int g, int columnsPerPage) const
{
    return ceilDiv(int(CrossCols.at(size_t(g)).size()), columnsPerPage);
}

// Extra pages, as MapPage may be told of, are not included.
int TCrossTab::PageCount(int rowsPerPage, int columnsPerPage) const
{
    int pages = 0;
    for (size_t g = 0; g < CrossRows.size(); ++g)
        pages += RowPages(int(g), rowsPerPage) * ColumnPages(int(g), columnsPerPage);
    return pages;
}

int TCrossTab::MapPage(
    int page, int displayOrder, int rowsPerPage, int columnsPerPage, const std::vector<bool>& extraAfter) const
{
    if (displayOrder == 0)
        return page;
    int before = 0; // pages of the groups before
    for (size_t g = 0; g < CrossRows.size(); ++g) {
        const bool extra = g < extraAfter.size() && extraAfter[g];
        const int columns = ColumnPages(int(g), columnsPerPage);
        int rows = RowPages(int(g), rowsPerPage) + (extra ? 1 : 0);
        const int size = rows * columns;
        // Pages are 1-based, so the last page of a group equals before + size and still belongs to
        // it.
        if (page > before + size) {
            before += size;
            continue;
        }
        // Keeps the divisions below from a zero divisor.
        if (rows <= 0 || columns <= 0)
            return page;
        // c is the column page and d the row page within it, both from 0. With 2 row pages and 3
        // column pages, report pages 1 to 6 draw stored pages 1, 4, 2, 5, 3, 6.
        const int c = (page - before - 1) / rows;
        const int d = (page - before - 1) % rows;
        // With an extra page, the last row page and the extra page are stored as a pair per column
        // page, after all earlier row pages. For 2 row pages plus the extra one and 2 column
        // pages, report pages 1 to 6 draw 1, 3, 4, 2, 5, 6.
        if (extra && d >= rows - 2)
            return before + columns * (rows - 2) + d + 2 * c - rows + 3;
        return before + columns * d + c + 1;
    }
    // A page beyond the last group is returned unchanged.
    return page;
}
