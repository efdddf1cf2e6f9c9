// The record set's position: moving, searching by fields and keys, and
// bookmarks.

#include "dataset/recordset/TRecordSet.h"

#include "dataset/TndConvert.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndField.h"
#include "dataset/TndIndex.h"
#include "dataset/TndValue.h"
#include "dataset/recordset/TRecordField.h"
#include "dataset/recordset/TRecordStore.h"

#include <algorithm>

namespace
{

// Cuts a ";"-separated list into clean names: "A; B; ;" gives "A" and "B". Parts holding only
// blanks become empty by the trimming, so they are removed after it.
QStringList splitNames(const QString& names)
{
    QStringList list = names.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& name : list)
        name = name.trimmed();
    list.removeAll(QString());
    return list;
}

} // namespace

// ---- position -------------------------------------------------------------------

int TRecordSet::RecordCount() const
{
    return Active() ? m_view->RecordCount() : 0;
}

int TRecordSet::RecNo() const
{
    if (!Active())
        return 0;
    const int row = m_view->CurrentIndex();
    // Counts from 1; 0 means closed or no current row.
    return row >= 0 && row < RecordCount() ? row + 1 : 0;
}

void TRecordSet::SetRecNo(int recNo)
{
    // Going through MoveBy brings its events and its clamping: in 5 rows, from record 2,
    // SetRecNo(10) asks for a move of 8 and ends on record 5 with m_eof set.
    MoveBy(recNo - RecNo());
}

void TRecordSet::gotoRow(int row)
{
    // Reset even when the cursor already stands on the row, since the test below may skip the
    // move.
    m_readRow = -1;
    if (row != m_view->CurrentIndex()) {
        // The view moves inside the quiet scope; the moves below call tellDataSetChanged
        // themselves once m_bof and m_eof hold their new values.
        QuietScope quiet(*this);
        m_view->SetCurrentIndex(row);
    }
}

void TRecordSet::gotoRecord(const TndDataRecord* record)
{
    // A record this view does not show gives a negative row, and the position stays as it was.
    const int row = m_view->IndexOfRecord(record);
    if (row >= 0)
        gotoRow(row);
}

void TRecordSet::First()
{
    checkActive();
    CheckBrowseMode();
    fire(BeforeScroll);
    // Row -1 stands for "no row" in an empty set; Last gets the same -1 from RecordCount() - 1.
    gotoRow(RecordCount() > 0 ? 0 : -1);
    m_bof = true;
    // Both flags are set together only when there is no row at all.
    m_eof = RecordCount() == 0;
    tellDataSetChanged();
    fire(AfterScroll);
}

void TRecordSet::Last()
{
    checkActive();
    CheckBrowseMode();
    fire(BeforeScroll);
    gotoRow(RecordCount() - 1);
    m_eof = true;
    m_bof = RecordCount() == 0;
    tellDataSetChanged();
    fire(AfterScroll);
}

// Moves by a signed distance, clamped to the rows there are, and returns the signed number of rows
// really moved. Both scroll events fire even when nothing moves, but the links are told only of a
// real move.
int TRecordSet::MoveBy(int distance)
{
    checkActive();
    CheckBrowseMode();
    fire(BeforeScroll);
    const int count = RecordCount();
    const int current = m_view->CurrentIndex();
    int moved = 0;
    if (count == 0) {
        m_bof = m_eof = true;
    } else if (distance > 0 && !m_eof) {
        // With 5 rows and row 3 current, a distance of 4 aims at row 7, lands on row 4 and returns
        // 1; as 7 > 4, m_eof is set. A distance of 1 lands on row 4 as well but leaves m_eof
        // false: only a step beyond the last row sets it.
        const int target = std::min(current + distance, count - 1);
        moved = target - current;
        m_eof = current + distance > count - 1;
        m_bof = false;
    } else if (distance < 0 && !m_bof) {
        // The mirror case: from row 2, a distance of -2 reaches row 0 without m_bof, a distance of
        // -3 reaches it and sets m_bof.
        const int target = std::max(current + distance, 0);
        moved = target - current;
        m_bof = current + distance < 0;
        m_eof = false;
    }
    if (moved != 0) {
        gotoRow(current + moved);
        tellDataSetChanged();
    }
    fire(AfterScroll);
    return moved;
}

QVariantList TRecordSet::splitValues(const QVariant& values, int count) const
{
    // A single value may come bare and is wrapped into a list of one; a list must hold exactly one
    // value for each field.
    QVariantList list = values.metaType().id() == QMetaType::QVariantList ? values.toList() : QVariantList { values };
    if (list.size() != count)
        throw EDatabaseError(QStringLiteral("字段与值的个数不一致。"), QStringLiteral("Fields do not match values"));
    return list;
}

bool TRecordSet::rowMatches(
    const TndDataRecord* record, const std::vector<int>& fields, const QVariantList& values, int options) const
{
    for (size_t i = 0; i < fields.size(); ++i) {
        const TndValue* value = record->Values(fields[i]);
        if (!value)
            return false;
        const QVariant& wanted = values[static_cast<qsizetype>(i)];
        // A null matches only a null. Two nulls settle this field, so the comparisons below always
        // have a value on both sides.
        if (ndIsNull(wanted) || value->IsNull()) {
            if (ndIsNull(wanted) != value->IsNull())
                return false;
            continue;
        }
        if (ndIsTextType(value->DataType())) {
            // The search options loosen text fields only. With loPartialKey the wanted text is a
            // prefix: "AB" finds "ABC", but "ABC" does not find "AB".
            const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            const QString text = value->AsString();
            const QString key = ndVariantToText(wanted);
            if ((options & loPartialKey) ? !text.startsWith(key, cs) : text.compare(key, cs) != 0)
                return false;
        } else if (!ndVariantsEqual(value->AsVariant(), wanted)) {
            return false;
        }
    }
    return true;
}

// Works out once how a field list is searched and keeps the plan in m_plans for later calls. The
// kept plan is found by the exact text and options, so "A;B" and "A; B" get a plan each.
const TRecordSet::SearchPlan& TRecordSet::planFor(const QString& fieldNames, int options) const
{
    for (const SearchPlan& plan : m_plans)
        if (plan.options == options && plan.fieldNames == fieldNames)
            return plan;
    SearchPlan plan;
    plan.fieldNames = fieldNames;
    plan.options = options;
    plan.fields = storeFields(fieldNames);
    const TndDataSet& rows = m_store->Data();
    // The leading fields an index can search: all of them, or those before
    // the first text compared loosely.
    int usable = static_cast<int>(plan.fields.size());
    // With any option set, the index serves only up to the first text field: number, text, number
    // gives usable = 1, and a leading text field gives 0, which means scanning the rows.
    if (options != 0) {
        usable = 0;
        while (usable < static_cast<int>(plan.fields.size())
            && !ndIsTextType(rows.Fields().Items(plan.fields[usable])->DataType()))
            ++usable;
    }
    // Tries the longest run of leading fields first, for A;B;C the lists "A;B;C", "A;B" and "A". A
    // shorter index only yields more candidates, as findRow compares every field again.
    for (int k = usable; k >= 1 && !plan.index; --k) {
        QStringList names;
        for (int i = 0; i < k; ++i)
            names.append(rows.Fields().Items(plan.fields[i])->FieldName());
        plan.index = rows.IndexList().FindByFields(names.join(QLatin1Char(';')));
        plan.keyCount = plan.index ? k : 0;
    }
    // With the whole table key given, at most one row can match, so findRow can spare the search
    // for the last candidate.
    plan.unique = plan.index && plan.index->Name() == m_store->KeyIndexName()
        && plan.keyCount == static_cast<int>(m_store->KeyFields().size());
    m_plans.push_back(std::move(plan));
    return m_plans.back();
}

// Finds the first matching row in the view's order, or -1. The values must be as many as the
// plan's fields, which splitValues ensures for the callers here.
int TRecordSet::findRow(const SearchPlan& plan, const QVariantList& values) const
{
    if (!plan.index) {
        // Walks the view itself, so the first match is already the topmost one.
        for (int row = 0; row < m_view->RecordCount(); ++row)
            if (rowMatches(m_view->Records(row), plan.fields, values, plan.options))
                return row;
        return -1;
    }
    // The candidates share the leading keys; the first of them in this
    // cursor's order that holds every value wins.
    const QVariant keys = plan.keyCount == 1 ? values.front() : QVariant(values.mid(0, plan.keyCount));
    // A single key is passed bare, several as a list. The index positions found here are not rows
    // of the view.
    const int first = plan.index->FindKeyIndex(keys);
    if (first < 0)
        return -1;
    const int last = plan.unique ? first : plan.index->FindLastKeyIndex(keys);
    int best = -1;
    for (int p = first; p <= last; ++p) {
        const TndDataRecord* record = plan.index->Records(p);
        // The index vouches for the leading keyCount fields only; the others are checked here.
        if (!rowMatches(record, plan.fields, values, plan.options))
            continue;
        // Candidates come in index order, so each is looked up in the view and the smallest row
        // kept: rows 12, 4 and -1 give 4, the -1 being a record the view does not show.
        const int row = m_view->IndexOfRecord(record);
        if (row >= 0 && (best < 0 || row < best))
            best = row;
    }
    return best;
}

bool TRecordSet::Locate(const QString& fieldNames, const QVariant& values, int options)
{
    checkActive();
    CheckBrowseMode();
    const SearchPlan& plan = planFor(fieldNames, options);
    // The plan comes first because its field count tells how many values there must be.
    const int row = findRow(plan, splitValues(values, static_cast<int>(plan.fields.size())));
    // A failed search leaves the cursor, m_bof and m_eof alone and fires no scroll event, though
    // CheckBrowseMode has run by then.
    if (row < 0)
        return false;
    fire(BeforeScroll);
    gotoRow(row);
    // A found row clears both flags, even when it is the first or the last.
    m_bof = m_eof = false;
    tellDataSetChanged();
    fire(AfterScroll);
    return true;
}

// Searches by the view's current index, not by field names, and moves to the first match in index
// order that the view shows.
bool TRecordSet::FindKey(const QVariantList& keyValues)
{
    checkActive();
    CheckBrowseMode();
    const TndIndex* index = m_view->Index();
    if (!index)
        throw EDatabaseError(QStringLiteral("数据集没有索引，无法按关键字查找。"), QStringLiteral("No index active"));
    // Surplus values are dropped and fewer search by the leading keys: three values on an index of
    // two keys use the first two.
    const int n = std::min(static_cast<int>(keyValues.size()), index->KeyCount());
    const QVariant keys = QVariant(keyValues.mid(0, n));
    const int first = index->FindKeyIndex(keys);
    const int last = first < 0 ? -1 : index->FindLastKeyIndex(keys);
    // When nothing is found, first and last are both -1 and the loop does not start.
    for (int p = first; p >= 0 && p <= last; ++p) {
        const int row = m_view->IndexOfRecord(index->Records(p));
        if (row < 0)
            continue;
        fire(BeforeScroll);
        gotoRow(row);
        m_bof = m_eof = false;
        tellDataSetChanged();
        fire(AfterScroll);
        return true;
    }
    return false;
}

// Reads fields of a matching row without moving the cursor or firing scroll events; an invalid
// QVariant means closed or not found.
QVariant TRecordSet::Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields) const
{
    if (!Active())
        return {};
    const SearchPlan& plan = planFor(keyFields, 0);
    // A search without a match hands -1 to RecordAt, and the null test below ends the lookup.
    const TndDataRecord* record = RecordAt(findRow(plan, splitValues(keyValues, static_cast<int>(plan.fields.size()))));
    if (!record)
        return {};
    QVariantList results;
    for (const QString& name : splitNames(resultFields)) {
        const TRecordField& field = FieldByName(name);
        // Only data fields are read from the stored row. Any other kind gives an invalid QVariant
        // but keeps its place in the results.
        const TndValue* value = field.FieldKind() == TFieldKind::Data ? record->Values(field.m_storeIndex) : nullptr;
        results.append(value && !value->IsNull() ? field.Convert(value->AsVariant()) : QVariant());
    }
    // One result field comes back as the bare value, several as a list in the order asked.
    return results.size() == 1 ? results.front() : QVariant(results);
}

// ---- bookmarks ------------------------------------------------------------------

TRecordBookmark TRecordSet::GetBookmark() const
{
    // A null bookmark is given while a row is being inserted.
    if (!Active() || m_state == TRecordSetState::Insert)
        return {};
    return { CurrentRecord(), m_store->Generation() };
}

bool TRecordSet::BookmarkValid(const TRecordBookmark& bookmark) const
{
    // The generation is compared before the record is looked up, because a pointer of an older
    // generation may belong to a freed row. A row that this view does not show is not valid
    // either.
    return Active() && !bookmark.IsNull() && bookmark.generation == m_store->Generation()
        && m_view->IndexOfRecord(bookmark.record) >= 0;
}

void TRecordSet::GotoBookmark(const TRecordBookmark& bookmark)
{
    checkActive();
    CheckBrowseMode();
    // Tested after CheckBrowseMode, so that the bookmark is judged against the rows as that call
    // leaves them.
    if (!BookmarkValid(bookmark))
        throw EDatabaseError(QStringLiteral("记录不存在。"), QStringLiteral("Record not found"));
    fire(BeforeScroll);
    gotoRecord(bookmark.record);
    m_bof = m_eof = false;
    tellDataSetChanged();
    fire(AfterScroll);
}
