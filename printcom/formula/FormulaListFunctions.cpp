// List and tree operations of report formulas on field columns (900s).
#include "printcom/formula/FormulaFunctions.h"

#include <QHash>
#include <QSet>

using namespace FormulaValue;

namespace
{
using Args = std::vector<TOperandValues>;

// Keeps the first row of each run of equal neighbours in source. Mode 0 writes those source values
// to target, mode 3 keeps target's own values at the same rows. With source A, A, B and target 1,
// 2, 3, mode 0 gives A, B and mode 3 gives 1, 3.
void shrink(const Args& args)
{
    if (args.size() != 3 || !args[0].isField() || !args[1].isField())
        return;
    const TFieldRec& source = *args[0].field();
    TFieldRec& target = *args[1].field();
    const int mode = ArgInt(args[2]);
    QVector<QVariant> out;
    for (int i = 0; i < source.ValueCount; ++i) {
        if (i > 0 && same(source.Values.at(i), source.Values.at(i - 1)))
            continue;
        if (mode == 0)
            out.push_back(source.Values.at(i));
        else if (mode == 3 && i < target.ValueCount)
            out.push_back(target.Values.at(i));
    }
    // Any other mode leaves target as it was; without this test it would be emptied.
    if (mode == 0 || mode == 3)
        StoreFieldValues(target, out);
}

// The row count is the length of the second operand, not its value, so a number constant gives one
// row. All earlier values of the column are replaced.
void addNull(const Args& args)
{
    if (args.size() != 2 || !args[0].isField())
        return;
    TFieldRec& target = *args[0].field();
    StoreFieldValues(target, QVector<QVariant>(std::max(0, args[1].length()), emptyOf(target.DataType)));
}

// The rows of a tree given by ID, parent ID and next-sibling ID columns in
// depth-first order, each with its level (1 for top-level rows). Walks
// without recursion; a row whose parent is itself is refused, rows caught in
// a cycle are left out.
struct TreeRow {
    int row;
    int level;
    bool hasChildren;
};

// IDs are matched as texts, so a number 5 and a text "5" are the same ID. With IDs 1, 2, 3,
// parents 0, 1, 1 and the next-sibling ID 3 on row 2, the result is 1 at level 1, then 2 and 3 at
// level 2.
std::vector<TreeRow> treeOrder(const TFieldRec& ids, const TFieldRec& parents, const TFieldRec& nexts)
{
    const int rows = std::min({ ids.ValueCount, parents.ValueCount, nexts.ValueCount });
    QHash<QString, int> rowOfId;
    for (int i = 0; i < rows; ++i) {
        // Two empty cells are equal as well, so a row with neither ID nor parent also raises the
        // error.
        if (toText(ids.Values.at(i)) == toText(parents.Values.at(i)))
            throw EPrintComError(QStringLiteral("加入节点的逻辑关系不正确"));
        // For a duplicate ID the later row replaces the earlier one, and links then lead to the
        // later row.
        rowOfId.insert(toText(ids.Values.at(i)), i);
    }
    // Children of each parent, first child first along the next-sibling links.
    QHash<QString, QVector<int>> childrenOf;
    // Rows that a sibling link points to are reached from the head of their chain, so only the
    // remaining rows may start one.
    QSet<int> pointedTo;
    for (int i = 0; i < rows; ++i) {
        const auto next = rowOfId.constFind(toText(nexts.Values.at(i)));
        if (next != rowOfId.constEnd())
            pointedTo.insert(*next);
    }
    for (int i = 0; i < rows; ++i) {
        if (pointedTo.contains(i))
            continue;
        // A parent that is not among the IDs puts the chain at the top level, under the empty key.
        // Only the head's parent is read; the siblings linked after it go wherever the head goes.
        const QString parent
            = rowOfId.contains(toText(parents.Values.at(i))) ? toText(parents.Values.at(i)) : QString();
        // Ends the walk when a sibling chain runs back into itself.
        QSet<int> seen;
        for (int r = i; r >= 0 && !seen.contains(r);) {
            seen.insert(r);
            childrenOf[parent].push_back(r);
            const auto next = rowOfId.constFind(toText(nexts.Values.at(r)));
            r = next == rowOfId.constEnd() ? -1 : *next;
        }
    }
    std::vector<TreeRow> order;
    std::vector<std::pair<int, int>> stack; // row, level
    const QVector<int> tops = childrenOf.value(QString());
    // Pushed in reverse, because the stack hands out its last entry first.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
        stack.emplace_back(*it, 1);
    QSet<int> visited;
    while (!stack.empty()) {
        const auto [row, level] = stack.back();
        stack.pop_back();
        // A row is listed more than once when two chains lead to the same sibling; the first visit
        // decides its place and level.
        if (visited.contains(row))
            continue;
        visited.insert(row);
        const QVector<int> children = childrenOf.value(toText(ids.Values.at(row)));
        order.push_back({ row, level, !children.isEmpty() });
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.emplace_back(*it, level + 1);
    }
    return order;
}

void rearrange(TFieldRec& field, const std::vector<int>& rows)
{
    QVector<QVariant> out;
    // A row past the end of a short column becomes null, so the columns stay aligned with one
    // entry per listed row.
    for (int row : rows)
        out.push_back(row < field.ValueCount ? field.Values.at(row) : QVariant());
    StoreFieldValues(field, out);
}

// least must be 5 or more, because indexes 2 to 4 are read right after the size test.
bool treeArgs(const Args& args, size_t least)
{
    return args.size() >= least && args[2].isField() && args[3].isField() && args[4].isField();
}

// Puts every column from args[2] on into tree order. The order is worked out in full before a
// column is moved, since the ID, parent and sibling columns are themselves among those rearranged.
void sortTreeChapter(const Args& args)
{
    if (!treeArgs(args, 7) || !args[5].isField() || !args[6].isField())
        return;
    const QString rootId = toText(args[1].first());
    const TFieldRec& ids = *args[2].field();
    std::vector<int> rows;
    for (const TreeRow& r : treeOrder(ids, *args[3].field(), *args[4].field()))
        rows.push_back(r.row);
    // The root row is dropped only if it leads the order; its descendants stay.
    if (!rows.empty() && toText(ids.Values.at(rows.front())) == rootId)
        rows.erase(rows.begin());
    // A column passed twice must be permuted once, as a second pass would shuffle rows already in
    // order.
    QSet<TFieldRec*> done;
    for (size_t k = 2; k < args.size(); ++k)
        if (TFieldRec* field = args[k].field(); field && !done.contains(field)) {
            done.insert(field);
            rearrange(*field, rows);
        }
}

// Sorts the columns as sortTreeChapter does and writes to args[5], for each kept row, the ID of
// the chapter it belongs to. Modes 1 and 2 leave out the chapter rows themselves, other modes keep
// them.
void treeChapterInsert(const Args& args)
{
    if (!treeArgs(args, 6) || !args[5].isField())
        return;
    const int mode = ArgInt(args[0]);
    const QString rootId = toText(args[1].first());
    const TFieldRec& ids = *args[2].field();
    std::vector<TreeRow> order = treeOrder(ids, *args[3].field(), *args[4].field());
    // Under a root row, its children are the chapters.
    int chapterLevel = 1;
    if (!order.empty() && toText(ids.Values.at(order.front().row)) == rootId) {
        order.erase(order.begin());
        chapterLevel = 2;
    }
    std::vector<int> rows;
    QVector<QVariant> chapterOf;
    std::vector<TreeRow> taken;
    QVariant chapter;
    for (const TreeRow& r : order) {
        // After a root was removed, chapterLevel is 2, and a further top-level row at level 1
        // starts a chapter too.
        const bool starts = r.level <= chapterLevel;
        if (starts)
            chapter = ids.Values.at(r.row);
        if (starts && (mode == 1 || mode == 2))
            continue;
        rows.push_back(r.row);
        chapterOf.push_back(chapter);
        taken.push_back(r);
    }
    TFieldRec* extra = args.size() > 6 ? args[6].field() : nullptr;
    // args[5] is marked as done beforehand because it receives chapterOf instead of its own
    // rearranged values.
    QSet<TFieldRec*> done = { args[5].field() };
    for (size_t k = 2; k < args.size(); ++k)
        if (TFieldRec* field = args[k].field(); field && !done.contains(field)) {
            done.insert(field);
            rearrange(*field, rows);
        }
    StoreFieldValues(*args[5].field(), chapterOf);
    if (extra && (mode == 2 || mode == 3)) {
        // This has to follow the rearranging, so that index i means the same row in taken and in
        // extra. Mode 3 stores the level, mode 2 puts 0 in rows with children and leaves the
        // others.
        for (size_t i = 0; i < taken.size() && int(i) < extra->ValueCount; ++i) {
            if (mode == 3)
                extra->Values[int(i)] = taken[i].level;
            else if (taken[i].hasChildren)
                extra->Values[int(i)] = 0.0;
        }
    }
}

// Looks up each key of keysB in keysA and copies the value found there. Keys a, b, a with values
// 1, 2, 3, looked up for a, c into a target 9, 9, 9, give 1, 9.
void refCopy(const Args& args)
{
    if (args.size() != 4)
        return;
    for (const TOperandValues& a : args)
        if (!a.isField())
            return;
    const TFieldRec& keysA = *args[0].field();
    const TFieldRec& valuesA = *args[1].field();
    const TFieldRec& keysB = *args[2].field();
    TFieldRec& target = *args[3].field();
    QHash<QString, int> firstOf;
    // Running backwards lets the first row of a repeated key overwrite the later ones.
    for (int i = keysA.ValueCount - 1; i >= 0; --i)
        firstOf.insert(toText(keysA.Values.at(i)), i);
    // Starting from the old values keeps unmatched rows as they were; rows added by the resize are
    // null.
    QVector<QVariant> out = FieldValues(target);
    out.resize(keysB.ValueCount);
    for (int i = 0; i < keysB.ValueCount; ++i) {
        const auto found = firstOf.constFind(toText(keysB.Values.at(i)));
        if (found != firstOf.constEnd() && *found < valuesA.ValueCount)
            out[i] = valuesA.Values.at(*found);
    }
    StoreFieldValues(target, out);
}

// Copies a value only in rows whose key equals args[2] at that row. A single value there is
// compared with every row, a shorter column goes on with its last value.
void refCopyEx1(const Args& args)
{
    if (args.size() != 4 || !args[0].isField() || !args[1].isField() || !args[3].isField())
        return;
    const TFieldRec& keys = *args[0].field();
    const TFieldRec& values = *args[1].field();
    QVector<QVariant> out = FieldValues(*args[3].field());
    out.resize(keys.ValueCount);
    for (int i = 0; i < keys.ValueCount; ++i)
        if (same(keys.Values.at(i), args[2].at(i)) && i < values.ValueCount)
            out[i] = values.Values.at(i);
    StoreFieldValues(*args[3].field(), out);
}

void joinData(const Args& args)
{
    if (args.size() < 5 || !args[0].isField())
        return;
    TFieldRec& target = *args[0].field();
    const int mode = ArgInt(args[2]);
    // Each round stores its result before the next begins, so when args[3] is the target column
    // itself, the next column is appended to what is already joined. The first operand that is no
    // field ends the list.
    for (size_t k = 4; k < args.size() && args[k].isField(); ++k) {
        const TFieldRec& field = *args[k].field();
        const int n = std::max(field.ValueCount, target.ValueCount);
        QVector<QVariant> out(n);
        for (int i = 0; i < n; ++i) {
            const QVariant base = args[3].at(i);
            const QVariant value = args[k].at(i);
            if (mode == 0) {
                out[i] = add(add(base, args[1].at(i)), value);
            } else {
                // Zero counts as absent here. With separator "," the texts "3" and "5" give "3,5",
                // "3" and "0" give "3", and "0" and "5" give ",5". A text that is no number makes
                // toNumber throw.
                QVariant joined = toNumber(base) != 0 ? base : QVariant(QString());
                if (toNumber(value) != 0)
                    joined = add(add(joined, args[1].at(i)), value);
                out[i] = joined;
            }
        }
        StoreFieldValues(target, out);
    }
}

// The operands are laid out by two counts: args[5] holds n, the n parameters follow, then m and
// the m target fields. With n = 2 the parameters are args[6] and args[7], m is args[8] and the
// targets start at args[9].
void sqlFunction(const Args& args, IFormulaOwner* owner)
{
    if (args.size() < 8 || !owner || ArgInt(args[0]) >= 5)
        return;
    const int n = ArgInt(args[5]);
    if (n < 0 || int(args.size()) < 7 + n)
        return;
    QVariantList params;
    for (int i = 0; i < n; ++i)
        params.push_back(args[6 + i].first());
    const int m = ArgInt(args[6 + n]);
    if (m < 0 || int(args.size()) < 7 + n + m)
        return;
    const QList<QVariantList> columns = owner->RunFormulaQuery(toText(args[4].first()), params);
    // If the query returns fewer than m columns, the remaining targets keep their values.
    for (int j = 0; j < m && j < columns.size(); ++j)
        if (TFieldRec* field = args[7 + n + j].field())
            StoreFieldValues(*field, QVector<QVariant>(columns.at(j).begin(), columns.at(j).end()));
}
} // namespace

// Only code 901 fills result; the other codes write straight into the fields passed to them, and
// an unknown code does nothing.
void RunListFunction(int code, std::vector<TOperandValues>& args, QVector<QVariant>& result, IFormulaOwner* owner)
{
    switch (code) {
    case 901:
        result = { args.size() == 1 && args[0].isField() ? args[0].field()->ValueCount : 0 };
        break;
    case 903:
        shrink(args);
        break;
    case 904:
        addNull(args);
        break;
    case 906:
        treeChapterInsert(args);
        break;
    case 907:
        sortTreeChapter(args);
        break;
    case 908:
        refCopy(args);
        break;
    case 909:
        sqlFunction(args, owner);
        break;
    case 910:
        joinData(args);
        break;
    case 911:
        refCopyEx1(args);
        break;
    default:
        break;
    }
}
