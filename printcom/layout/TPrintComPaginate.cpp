// The page plan: consistency of the fetched columns, master/detail
// matching, group totals, wrapped rows and the rows of every page.
#include "printcom/draw/PrintComDraw.h"
#include "printcom/draw/ReportFonts.h"
#include "printcom/formula/FormulaValue.h"
#include "printcom/template/PrintComUtils.h"
#include "printcom/template/TPrintCom.h"

#include <QFontMetricsF>
#include <algorithm>
#include <unordered_map>

namespace
{

// A null field or a row outside 0 to ValueCount - 1 gives an invalid QVariant, so callers need no
// range check of their own.
QVariant valueAt(const TFieldRec* field, int row)
{
    return field && row >= 0 && row < field->ValueCount ? field->Values.at(row) : QVariant();
}

// The length of a decides how many keys are compared, so b must have at least as many;
// dataConsistent checks this for the key lists. An empty a matches everything.
bool sameTuple(const QList<TFieldRec*>& a, int rowA, const QList<TFieldRec*>& b, int rowB)
{
    for (qsizetype k = 0; k < a.size(); ++k) {
        if (!FormulaValue::same(valueAt(a.at(k), rowA), valueAt(b.at(k), rowB)))
            return false;
    }
    return true;
}

// The value an inserted empty flow row holds for a field of the type.
QVariant emptyRowValue(int dataType)
{
    if ((dataType >= ValueType::Byte && dataType <= ValueType::Double) || dataType == ValueType::Date
        || dataType == ValueType::DateTime)
        return 0;
    // An empty Bool is the text FALSE, not a boolean variant.
    if (dataType == ValueType::Bool)
        return QStringLiteral("FALSE");
    if (dataType == ValueType::Char || dataType == ValueType::String)
        return QString();
    return {};
}

// Rebuilds every field from a list of (source row or -1 for an empty row)
// entries; empty rows take values from the caller.
template <class EmptyValue>
void rebuildFields(const QList<TFieldRec*>& fields, const std::vector<int>& sources, EmptyValue emptyValue)
{
    for (TFieldRec* field : fields) {
        // The new column is built apart because valueAt still reads the old Values, and a source
        // row may be needed after its old position has been passed.
        QVector<QVariant> values;
        values.reserve(qsizetype(sources.size()));
        for (size_t i = 0; i < sources.size(); ++i)
            values << (sources[i] >= 0 ? valueAt(field, sources[i]) : emptyValue(field, int(i)));
        field->Values = std::move(values);
        field->ValueCount = int(field->Values.size());
        field->SpareCount = 0;
    }
}

} // namespace

// ---- pagination ---------------------------------------------------------------

bool TPrintCom::dataConsistent() const
{
    // An empty list counts as consistent: the predicate, and with it fields.first(), is then never
    // evaluated.
    auto sameCounts = [](const QList<TFieldRec*>& fields) {
        return std::all_of(fields.begin(), fields.end(),
            [&](const TFieldRec* f) { return f->ValueCount == fields.first()->ValueCount; });
    };
    const TTemplateLists& l = m_lists;
    if (!sameCounts(l.FlowFields) || !sameCounts(l.BillFields))
        return false;
    if (l.MasterKeyFields.isEmpty())
        return true;
    if (l.MasterKeyFields.size() != l.DetailKeyFields.size())
        return false;
    // Keys pair up by position, so master key k must have the same type as detail key k.
    for (qsizetype k = 0; k < l.MasterKeyFields.size(); ++k) {
        if (l.MasterKeyFields.at(k)->DataType != l.DetailKeyFields.at(k)->DataType)
            return false;
    }
    return true;
}

int TPrintCom::rowPitch() const
{
    return RoundEven(Bands.Flow.RowHeight - 0.5);
}

// Sums the areas' pixel heights by type and derives the rows that fit a page. Only type 0 is
// subtracted, since those areas stand on every page: room 500, areas 60 and pitch 30 give 440 / 30
// = 14 rows.
void TPrintCom::computeAreaHeights()
{
    m_plan.AreaHeights.fill(0);
    for (const auto& area : m_lists.Areas) {
        if (area->AreaType >= 0 && area->AreaType < 12)
            m_plan.AreaHeights[size_t(area->AreaType)] += RoundEven(area->Height * Settings.PixelsPerUnit);
    }
    m_plan.Pitch = rowPitch();
    const int room = Bands.Totals.Rect.Top - Bands.ColumnHead.Rect.Bottom;
    m_plan.RowsPerPage = m_plan.Pitch > 0 ? (room - m_plan.AreaHeights[0]) / m_plan.Pitch : 0;
}

// Checks first, then changes the data, then plans. Inconsistent columns end the call quietly with
// LayoutKind 0 and the state unchanged. The exceptions for row height and room also come before
// any column is changed.
void TPrintCom::Paginate()
{
    if (m_state == State::Paginated)
        throw EPrintComError(QStringLiteral("报表“%1”的数据已经分页，请重新取数后再分页。").arg(Settings.TemplateName));
    m_plan.LayoutKind = 0;
    if (!dataConsistent())
        return;
    computeAreaHeights();
    const bool hasRows = !m_lists.FlowFields.isEmpty();
    if (hasRows && m_plan.Pitch <= 0)
        throw EPrintComError(QStringLiteral("报表“%1”的流水行高为 0，无法分页。").arg(Settings.TemplateName));
    if (hasRows && GetRowsPerPage() <= 0)
        throw EPrintComError(
            QStringLiteral("报表“%1”的流水区域容不下一行（每页行数为 0），无法分页。").arg(Settings.TemplateName));
    // From here the fetched columns change: a second pagination needs a new fetch.
    m_state = State::Paginated;
    // This also drops the heights and RowsPerPage computed for the checks, so computeAreaHeights
    // has to run again before the layout.
    m_plan = TPagePlan();
    removeOrphanDetailRuns();
    // The formulas run between the two row changes: orphan rows are already gone, and the empty
    // rows for bills without details are not yet inserted.
    for (const auto& formula : m_lists.Formulas) {
        if (formula->Compiled)
            formula->Calculate();
    }
    matchMasterDetail();
    computeAreaHeights();
    buildRowLayout();
    buildPageTable();
}

// Treats neighbouring detail rows with equal keys as one run and compares only its first row with
// the bills. With detail keys A, A, X, B and bills A and B, rows 0, 1 and 3 are kept.
void TPrintCom::removeOrphanDetailRuns()
{
    const TTemplateLists& l = m_lists;
    if (l.MasterKeyFields.isEmpty() || l.FlowFields.isEmpty())
        return;
    const int rows = l.FlowFields.first()->ValueCount;
    if (rows <= 1)
        return;
    const int bills = l.BillFields.isEmpty() ? 0 : l.BillFields.first()->ValueCount;
    std::vector<int> kept;
    kept.reserve(size_t(rows));
    bool removed = false;
    for (int start = 0; start < rows;) {
        int end = start + 1;
        while (end < rows && sameTuple(l.DetailKeyFields, end, l.DetailKeyFields, start))
            ++end;
        bool matched = false;
        for (int b = 0; b < bills && !matched; ++b)
            matched = sameTuple(l.DetailKeyFields, start, l.MasterKeyFields, b);
        for (int r = start; r < end; ++r) {
            if (matched)
                kept.push_back(r);
        }
        removed = removed || !matched;
        start = end;
    }
    // The list of kept rows holds no -1, so the callback for empty rows is never used here.
    if (removed)
        rebuildFields(l.FlowFields, kept, [](TFieldRec*, int) { return QVariant(); });
}

// Walks bills and detail rows together in one pass, and next never goes back, so details must
// follow the bill order. Bills A, B, C with details A, A, C give sources 0, 1, -1, 2 and spans 2,
// 1, 1, with only B marked as empty.
void TPrintCom::matchMasterDetail()
{
    const TTemplateLists& l = m_lists;
    m_plan.BillRowSpans.clear();
    m_plan.EmptyBills.clear();
    if (l.MasterKeyFields.isEmpty() || l.FlowFields.isEmpty())
        return;
    const int rows = l.FlowFields.first()->ValueCount;
    const int bills = l.BillFields.isEmpty() ? 0 : l.BillFields.first()->ValueCount;
    std::vector<int> sources;
    std::vector<int> billOfEmpty; // per output row: the bill of an inserted row
    // Each bill inserts at most one row, so this is the largest size possible.
    sources.reserve(size_t(rows + bills));
    int next = 0;
    for (int b = 0; b < bills; ++b) {
        int span = 0;
        while (next < rows && sameTuple(l.DetailKeyFields, next, l.MasterKeyFields, b)) {
            sources.push_back(next++);
            billOfEmpty.push_back(-1);
            ++span;
        }
        if (span == 0) {
            sources.push_back(-1);
            billOfEmpty.push_back(b);
            span = 1;
        }
        m_plan.BillRowSpans.push_back(span);
        // The span alone cannot tell an inserted row from a single real one; the negative source
        // can.
        m_plan.EmptyBills.push_back(sources.back() < 0 && span == 1);
    }
    // Rows left over (out of bill order) stay in the columns, outside every bill.
    for (; next < rows; ++next) {
        sources.push_back(next);
        billOfEmpty.push_back(-1);
    }
    std::unordered_map<const TFieldRec*, const TFieldRec*> masterOf;
    for (qsizetype k = 0; k < l.DetailKeyFields.size(); ++k)
        masterOf[l.DetailKeyFields.at(k)] = l.MasterKeyFields.at(k);
    rebuildFields(l.FlowFields, sources, [&](TFieldRec* field, int i) {
        const auto master = masterOf.find(field);
        // An inserted row takes its bill's key values, so it still matches that bill. The callback
        // runs only for sources of -1, and those rows have a bill index in billOfEmpty.
        if (master != masterOf.end())
            return valueAt(master->second, billOfEmpty[size_t(i)]);
        return emptyRowValue(field->DataType);
    });
}
