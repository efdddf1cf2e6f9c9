/*
 * Keeps a list of record pointers as the rows of a view and holds it in step with a data set.
 * Whole rebuilds run through keepRange, which takes the records in order, cuts them to the range
 * and filters them, and then finishRebuild, which sorts and resets the current row. Single changes
 * arrive in DataSetChanged and are re-placed by PlaceRecord, which tries to avoid searching the
 * rows. A change of the current row goes through currentChanged to the detail views, whose ranges
 * are set from the new record, and so on down the chain. The index has to be looked up before rows
 * are built or a range is set.
 */
#include "dataset/TndDataView.h"

#include "dataset/IndDataViewListener.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndFormat.h"
#include "dataset/TndIndex.h"
#include "dataset/TndLogicalExprs.h"
#include "dataset/TndValue.h"

#include <QVarLengthArray>
#include <algorithm>
#include <climits>

#include "dataset/TndDataViewRouting.h"

// The filter expressions get a function that reads m_dataSet at the time of the call, because the
// data set is attached after construction and can be replaced.
TndDataView::TndDataView(const QString& name)
    : m_name(name)
    , m_columns(std::make_unique<TndViewColumnList>(this))
    , m_filterExprs(std::make_unique<TndLogicalExprs>([this] { return static_cast<const TndDataSet*>(m_dataSet); }))
{
}

TndDataView::~TndDataView()
{
    // The links to master and details are plain pointers held on both sides, so both sides are cut
    // here. The details keep their rows but no longer have a master to follow.
    if (m_master)
        std::erase(m_master->m_details, this);
    for (TndDataView* detail : m_details)
        detail->m_master = nullptr;
    tellListeners([](IndDataViewListener* l) { l->ClearDataView(); });
    if (m_dataSet)
        m_dataSet->RemoveView(this);
    // The column list was given a pointer to this view, so it goes while the other members still
    // exist.
    m_columns.reset();
}

template <class Call> void TndDataView::tellListeners(Call call)
{
    // A listener may remove itself (or another) while being told.
    const QVarLengthArray<IndDataViewListener*, 8> listeners(m_listeners.begin(), m_listeners.end());
    // The loop runs over the copy but checks the live list before each call, so a listener removed
    // meanwhile is not called. One added meanwhile is first told at the next event.
    for (IndDataViewListener* listener : listeners) {
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
            call(listener);
    }
}

bool TndDataView::controlsDisabled() const
{
    return m_dataSet && m_dataSet->ControlsDisabled();
}

// ---------------------------------------------------------------- set-up

void TndDataView::Loaded()
{
    // Cleared first, or SetActive below would merely store its argument again.
    m_loading = false;
    m_columns->ResolveFields();
    // With m_index null, a non-empty name gets past SetIndexName's test for no change, so the
    // index is looked up now even though the name was given earlier.
    const QString indexName = m_indexName;
    m_indexName.clear();
    m_index = nullptr;
    SetIndexName(indexName);
    if (m_streamedActive) {
        // As when a form is read: a view that cannot open stays closed.
        try {
            SetActive(true);
        } catch (const std::exception&) {
        }
    }
}

void TndDataView::SetActive(bool active)
{
    if (m_loading) {
        m_streamedActive = active;
        return;
    }
    if (!m_dataSet || active == m_active)
        return;
    if (active) {
        // Set before the data set opens, so that a nested SetActive(true) returns at once. It is
        // taken back if Open throws.
        m_active = true;
        try {
            if (!m_dataSet->Active())
                m_dataSet->Open();
        } catch (...) {
            m_active = false;
            throw;
        }
        if (m_columns->Count() == 0) {
            for (int i = 0; i < m_dataSet->FieldCount(); ++i)
                m_columns->Add()->SetFieldName(m_dataSet->Fields().Items(i)->FieldName());
            m_columnsMadeAtOpen = true;
        } else {
            // The data set may have made its fields anew since the columns were given.
            m_columns->ResolveFields();
        }
        // closeView dropped the index pointer, so it is looked up by name again, before rebuild
        // reads it. The master comes after the rebuild, since its range needs both the index and
        // an active view.
        m_index = m_dataSet->FindIndex(m_indexName);
        rebuild();
        if (hasMaster())
            MasterRecordChanged(m_master->Current());
        if (AfterOpen)
            AfterOpen(this);
    } else {
        closeView();
    }
    tellListeners([](IndDataViewListener* l) { l->ActiveChanged(); });
}

void TndDataView::closeView()
{
    // From here on RecordCount gives 0 and Records gives nullptr, also for AfterClose. The range
    // bounds are kept, so reopening with the same index applies them again.
    m_active = false;
    m_currentIndex = 0;
    m_rows.Clear();
    m_index = nullptr;
    // Columns that were given by the caller survive closing; the ones made at opening are made
    // afresh next time, perhaps for other fields.
    if (m_columnsMadeAtOpen) {
        m_columns->Clear();
        m_columnsMadeAtOpen = false;
    }
    // A closed data set may have freed its fields: drop the links to them.
    m_columns->ResolveFields();
    if (AfterClose)
        AfterClose(this);
}

void TndDataView::SetDataSet(TndDataSet* dataSet)
{
    if (dataSet == m_dataSet)
        return;
    // Closing comes while the old data set is still attached, because SetActive does nothing
    // without one. The view is not reopened on the new data set.
    if (m_active)
        SetActive(false);
    if (m_dataSet)
        m_dataSet->RemoveView(this);
    m_dataSet = dataSet;
    if (!m_loading)
        m_columns->ResolveFields();
    if (m_dataSet)
        m_dataSet->AddView(this);
    tellListeners([](IndDataViewListener* l) { l->RefreshGrid(); });
}

void TndDataView::SetIndexName(const QString& indexName)
{
    // A repeated name is ignored if it is empty or its index was found. A name that found nothing
    // before is looked up again, as the index may exist by now.
    if (indexName.compare(m_indexName, Qt::CaseInsensitive) == 0 && (indexName.isEmpty() || m_index))
        return;
    m_indexName = indexName;
    if (m_loading && !m_dataSet)
        return;
    m_index = m_dataSet ? m_dataSet->FindIndex(m_indexName) : nullptr;
    // Range bounds are keys of the former index: they go with it. A detail
    // view takes its master's record again in the new order.
    m_rangeLow = QVariant();
    m_rangeHigh = QVariant();
    if (m_active) {
        rebuild();
        if (hasMaster())
            MasterRecordChanged(m_master->Current());
    }
    tellListeners([](IndDataViewListener* l) { l->RefreshGrid(); });
}

void TndDataView::SetFiltered(bool filtered)
{
    // There is no test for an unchanged value: setting the same state again still rebuilds the
    // rows.
    m_filtered = filtered;
    rebuild();
    tellListeners([](IndDataViewListener* l) { l->RefreshGrid(); });
}

void TndDataView::Refilter()
{
    // Two full rebuilds, the second of which prepares the current filter text. The view ends up
    // filtered even if it was not before.
    SetFiltered(false);
    SetFiltered(true);
}

void TndDataView::SetMasterDataView(TndDataView* master)
{
    if (master == m_master)
        return;
    // Walks up from the new master. If B follows A, making B the master of A meets A at the second
    // step and throws. Nothing has been changed by then, so the old master stays. A loop would let
    // row changes call each other round without end.
    for (const TndDataView* p = master; p; p = p->m_master) {
        if (p == this)
            throw EndDataView(QStringLiteral("Circular master view"));
    }
    if (m_master)
        std::erase(m_master->m_details, this);
    m_master = master;
    if (m_master)
        m_master->m_details.push_back(this);
    if (m_active && hasMaster())
        MasterRecordChanged(m_master->Current());
}

bool TndDataView::hasMaster() const
{
    // A master alone is not enough: without a found index that matches KeyField the view ignores
    // its master.
    return m_master && m_index && !m_keyField.trimmed().isEmpty() && m_index->MatchesFields(m_keyField);
}

void TndDataView::AddListener(IndDataViewListener* listener)
{
    // Null and repeated listeners are ignored, so one RemoveListener is enough to undo several
    // adds.
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void TndDataView::RemoveListener(IndDataViewListener* listener)
{
    std::erase(m_listeners, listener);
}

void TndDataView::NotifyInvalidateColumn(const QString& fieldName)
{
    tellListeners([&fieldName](IndDataViewListener* l) { l->InvalidateColumn(fieldName); });
}

// ---------------------------------------------------------------- building the list

bool TndDataView::filterActive() const
{
    // Filtered with neither a text nor a handler counts as no filter, which lets keepRange copy
    // the rows in one block.
    return m_filtered && (!m_filter.isEmpty() || OnFilterRecord);
}

bool TndDataView::acceptRecord(TndDataRecord* record)
{
    bool accepted = true;
    if (m_filtered && !m_filter.isEmpty())
        accepted = m_filterExprs->Evaluate(record);
    // The handler comes last and receives the expression's verdict, which it can overturn either
    // way.
    if (m_filtered && OnFilterRecord)
        OnFilterRecord(record, accepted);
    return accepted;
}

void TndDataView::fillFromOrder(std::vector<TndDataRecord*>& records) const
{
    if (m_index) {
        m_index->GetRecordList(records);
    } else {
        records.clear();
        records.reserve(static_cast<size_t>(m_dataSet->RecordCount()));
        for (int i = 0; i < m_dataSet->RecordCount(); ++i)
            records.push_back(m_dataSet->Records(i));
    }
}

void TndDataView::rebuild()
{
    if (!m_active)
        return;
    try {
        if (m_filtered)
            m_filterExprs->Prepare(m_filter);
        // The range stays in force: a detail view keeps to its master's
        // record when it is filtered again or re-ordered.
        keepRange();
    } catch (...) {
        // A filter that fails keeps nothing; the view is left consistent.
        finishRebuild(false);
        throw;
    }
    // Without a filter the listeners are not told here; SetFiltered, SetIndexName and SetActive
    // tell them once they are done.
    finishRebuild(m_filtered);
}

void TndDataView::finishRebuild(bool tell)
{
    // Sorting comes first, so that row 0, and with it the details, belongs to the final order.
    customSort();
    resetCurrentRow();
    if (tell) {
        tellListeners([](IndDataViewListener* l) { l->RefreshGrid(); });
        if (!controlsDisabled())
            tellListeners([](IndDataViewListener* l) { l->RecordChanged(-1); });
    }
}

int TndDataView::rangeStart(bool forPlacing) const
{
    if (!m_rangeLow.isValid())
        return 0;
    int position = -1;
    const TndNearestState state = m_index->FindNearest(m_rangeLow, position, false);
    // Below means the range opens at the front of the index. Slicing takes that as 0 and placing
    // as -1; placing tests start <= n with n at least 0, so both let the first record in.
    if (state == TndNearestState::Below)
        return forPlacing ? -1 : 0;
    return position;
}

int TndDataView::rangeEnd(bool forPlacing) const
{
    if (m_rangeLow.isValid()) {
        int position = -1;
        // A low bound found Above leaves nothing to show. An end of -1 lies before position 0, so
        // both the slice and the placing test come out empty.
        if (m_index->FindNearest(m_rangeLow, position, false) == TndNearestState::Above)
            return -1;
    }
    // With 5 records and no high bound this gives 5 for placing and 4 for slicing; position 4, the
    // last, is inside either way.
    if (!m_rangeHigh.isValid())
        return forPlacing ? m_index->RecordCount() : m_index->RecordCount() - 1;
    int position = -1;
    // The flag is true here and false for the low bound. When both bounds are equal, as a master
    // sets them, it is the one thing that tells the two ends of the range apart.
    m_index->FindNearest(m_rangeHigh, position, true);
    return position;
}

void TndDataView::keepRange()
{
    // The order is read into a buffer kept between rebuilds; the view's list
    // is then filled from it, so that large lists are not allocated afresh.
    std::vector<TndDataRecord*> source = std::move(m_orderBuffer);
    // Both buffers are moved into locals, so a filter handler that sets off another rebuild works
    // on vectors of its own and cannot overwrite the list being read here.
    std::vector<char> verdicts = std::move(m_verdictBuffer);
    fillFromOrder(source);
    m_rows.Clear();
    int start = 0;
    int end = static_cast<int>(source.size()) - 1;
    if (m_index && (m_rangeLow.isValid() || m_rangeHigh.isValid())) {
        start = std::max(rangeStart(false), 0);
        end = std::min(rangeEnd(false), end);
    }
    try {
        if (start <= end && !filterActive()) {
            m_rows.Assign(source.data() + start, static_cast<size_t>(end - start + 1));
        } else if (start <= end) {
            const size_t count = static_cast<size_t>(end - start + 1);
            TndDataRecord* const* first = source.data() + start;
            // Without an expression the verdicts start as accepted and the handler alone decides,
            // the same as in acceptRecord.
            if (!m_filter.isEmpty())
                m_filterExprs->EvaluateMany(first, count, verdicts);
            else
                verdicts.assign(count, 1);
            // kept is at most i, and first points at or behind the front of source, so a write
            // does not hit a record still to be read. With start 3 and verdicts 0, 1, 1, source[4]
            // goes to source[0] and source[5] to source[1], giving 2 rows.
            size_t kept = 0;
            for (size_t i = 0; i < count; ++i) {
                bool accepted = verdicts[i] != 0;
                if (OnFilterRecord)
                    OnFilterRecord(first[i], accepted);
                // The accepted records gather at the front of the buffer.
                if (accepted)
                    source[kept++] = first[i];
            }
            m_rows.Assign(source.data(), kept);
        }
    } catch (...) {
        // Rows are emptied rather than left half filtered; the callers then reset the current row
        // and pass the error on.
        m_rows.Clear();
        m_orderBuffer = std::move(source);
        throw;
    }
    m_orderBuffer = std::move(source);
    m_verdictBuffer = std::move(verdicts);
}

void TndDataView::ApplyRange()
{
    if (!m_active)
        return;
    try {
        // Unlike rebuild, this uses the filter as it was last prepared, and it tells the listeners
        // whether or not a filter is on.
        keepRange();
    } catch (...) {
        finishRebuild(true);
        throw;
    }
    finishRebuild(true);
}

void TndDataView::SetRange(const QVariantList& low, const QVariantList& high)
{
    if (!m_active)
        return;
    if (!m_index)
        throw EndDataView(QStringLiteral("Can not set range without an index"));
    if (low.size() != high.size())
        throw EndDataView(QStringLiteral("Parameter number not matched"));
    // Surplus keys are dropped: three values for an index of two keys set a range on the first
    // two. On a closed view nothing is stored at all.
    const qsizetype n = std::min<qsizetype>(low.size(), m_index->KeyCount());
    m_rangeLow = QVariant(low.mid(0, n));
    m_rangeHigh = QVariant(high.mid(0, n));
    if (m_dataSet->RecordCount() > 0) {
        ApplyRange();
    } else {
        // There is nothing to slice. Going through -1 makes SetCurrentIndex(0) count as a change,
        // so the details and handlers still hear of it.
        m_currentIndex = -1;
        SetCurrentIndex(0);
    }
}

void TndDataView::MasterRecordChanged(TndDataRecord* record)
{
    if (!m_active || !hasMaster())
        return;
    if (!record) {
        // No master record: only records with an empty first key would show.
        SetRange({ QVariant() }, { QVariant() });
        return;
    }
    if (m_masterField.isEmpty())
        return;
    // A master value of 42 gives the bounds {42} and {42}, hence the records whose first key is
    // 42. If the master's record has no value of that name, the former range stays.
    if (const TndValue* value = record->ValueByName(m_masterField)) {
        const QVariant key = value->AsVariant();
        SetRange({ key }, { key });
    }
}

void TndDataView::customSort()
{
    if (OnCustomSort) {
        std::vector<TndDataRecord*> records = m_rows.ToVector();
        // The handler works on a copy that then replaces the rows, so records it removes from the
        // vector leave the view.
        OnCustomSort(records);
        m_rows.Assign(records);
    }
}

// ---------------------------------------------------------------- current row

void TndDataView::resetCurrentRow()
{
    // During the data set's refresh after bulk work the row stays; it is only
    // corrected afterwards.
    if (m_dataSet && m_dataSet->RefreshInProgress())
        return;
    // Row 0 may hold another record although the number is the same; passing through -1 forces the
    // change events.
    m_currentIndex = -1;
    SetCurrentIndex(0);
}

void TndDataView::fireBeforeCurrentChange(TndDataRecord* record)
{
    if (m_beforeCurrentFired)
        return;
    // Set before the handler runs, so a handler that moves the row does not call itself. It stays
    // set until currentChanged, which lets DataSetChanged announce a change early without
    // SetCurrentIndex announcing it twice.
    m_beforeCurrentFired = true;
    if (BeforeCurrentChange)
        BeforeCurrentChange(record);
}

void TndDataView::SetCurrentIndex(int row)
{
    // The row is not checked against the count; one outside it leaves Current() null. The old
    // record is announced before the index moves, the new one after.
    if (m_active && row != m_currentIndex) {
        fireBeforeCurrentChange(Current());
        m_currentIndex = row;
        currentChanged();
    }
    if (m_active) {
        // Read after the handlers have run, as they may have moved the row again. Listeners are
        // told even if the row did not change.
        const int current = m_currentIndex;
        tellListeners([current](IndDataViewListener* l) { l->GotoRecord(current); });
    }
}

void TndDataView::currentChanged()
{
    TndDataRecord* current = Current();
    // A copy, because a handler further down may attach or detach detail views during the loop.
    const std::vector<TndDataView*> details = m_details;
    for (TndDataView* detail : details)
        detail->MasterRecordChanged(current);
    if (OnCurrentChanged)
        OnCurrentChanged(current);
    m_beforeCurrentFired = false;
}

void TndDataView::validateCurrent(bool notify)
{
    if (RecordCount() == 0) {
        // An empty view has current row -1, which placeIndexed relies on when the first record
        // comes back. A pending record stays pending.
        SetCurrentIndex(-1);
        return;
    }
    if (m_pendingGoto) {
        const int row = IndexOfRecord(m_pendingGoto);
        // Forgotten before the row is set, so a check made from within the handlers does not go
        // there again.
        m_pendingGoto = nullptr;
        if (row >= 0) {
            m_currentIndex = -1;
            SetCurrentIndex(row);
            return;
        }
        // A pending record that left the view: the usual rules apply.
    }
    // If row 4 was current and the last of 5 rows went, 4 >= 4 moves it to row 3. When the row
    // number still fits, notify covers the case of another record standing in it.
    if (m_currentIndex >= RecordCount())
        SetCurrentIndex(RecordCount() - 1);
    else if (m_currentIndex < 0)
        SetCurrentIndex(0);
    else if (notify)
        currentChanged();
}

bool TndDataView::GotoRecord(const TndDataRecord* record)
{
    // A record that is not in the view clears the current row instead of leaving the old one.
    SetCurrentIndex(IndexOfRecord(record));
    return Current() != nullptr;
}

// ---------------------------------------------------------------- finding and placing

int TndDataView::findRow(const TndDataRecord* record) const
{
    if (!record || !m_active)
        return -1;
    return m_rows.IndexOf(record);
}

int TndDataView::IndexOfRecord(const TndDataRecord* record) const
{
    return findRow(record);
}

int TndDataView::PlaceRecord(TndDataRecord* record, const TndValue* value)
{
    // A result of -1 does not prove that the record is absent: the shortcut below returns it too
    // when nothing had to move.
    if (!m_active || !record)
        return -1;
    // A change that cannot move the record or change the filter's verdict
    // leaves it where it is.
    if (m_index && value && !m_index->KeyContains(value->Field()) && !filterActive())
        return -1;
    if (m_index)
        return placeIndexed(record);

    // Without an index a record keeps its row while it is accepted. One that is newly accepted
    // goes to the end, whatever its place in the data set, until the next rebuild.
    const int oldRow = findRow(record);
    const bool accepted = acceptRecord(record);
    if (oldRow >= 0) {
        if (accepted)
            return oldRow;
        m_rows.Delete(oldRow);
        return -1;
    }
    if (!accepted)
        return -1;
    m_rows.Append(record);
    return m_rows.Count() - 1;
}

bool TndDataView::followsIndex() const
{
    // When this holds, the rows are one unbroken stretch of the index, so a row is the index
    // position less the start of the range. The shortcuts below rest on that.
    return !filterActive() && !OnCustomSort;
}

int TndDataView::rowBeforeMove(const TndDataRecord* record, int movedFrom, int rangeFirst) const
{
    // A view that shows its stretch of the index as it is had the record at
    // the index position it came from.
    if (movedFrom >= 0 && followsIndex() && m_rows.Items(movedFrom - rangeFirst) == record)
        return movedFrom - rangeFirst;
    // The guess did not hold the record, so the rows are searched. When it does hold, a range from
    // 3 and an old position of 7 give row 4 without a search.
    return findRow(record);
}

int TndDataView::placeIndexed(TndDataRecord* record)
{
    // The index already has the record at its new position n, while m_rows still shows the former
    // state.
    const int n = m_index->IndexOfRecord(record);
    const int start = rangeStart(true);
    const int end = rangeEnd(true);
    int movedFrom = -1;
    if (!m_index->LastMoveFrom(record, movedFrom))
        movedFrom = -1;
    const int oldRow = rowBeforeMove(record, movedFrom, std::max(start, 0));
    const bool inRange = n >= 0 && start <= n && n <= end;
    // The range is tested first, so filter handlers are not asked about records outside it.
    if (!inRange || !acceptRecord(record)) {
        if (oldRow >= 0)
            m_rows.Delete(oldRow);
        return -1;
    }
    int row = oldRow;
    // A custom order may depend on values that are not keys, so with a handler the record is taken
    // out and sorted in anew.
    const bool inPlace = oldRow >= 0 && !OnCustomSort && isInPlace(record, oldRow, n, movedFrom);
    if (!inPlace) {
        // Taken out first, because the new row is counted without the record. Moving A behind C in
        // A B C D leaves B C D, the insert row is 2, and the result is B C A D.
        if (oldRow >= 0)
            m_rows.TakeForMove(oldRow);
        if (m_rows.IsEmpty()) {
            m_rows.Append(record);
            row = 0;
            // The view was empty: its first record becomes the current one.
            if (m_currentIndex == -1)
                m_currentIndex = 0;
            if (m_currentIndex == 0)
                validateCurrent(true);
        } else {
            row = sortedInsertRow(record, n, std::max(start, 0));
            m_rows.Insert(row, record);
            if (OnCustomSort) {
                customSort();
                row = findRow(record);
            }
        }
    }
    if (!controlsDisabled())
        tellListeners([](IndDataViewListener* l) { l->RecordChanged(-1); });
    return row;
}

bool TndDataView::isInPlace(const TndDataRecord* record, int row, int indexPosition, int movedFrom) const
{
    const TndDataRecord* before = m_rows.Items(row - 1);
    const TndDataRecord* after = m_rows.Items(row + 1);
    // A record that moved within the index: the neighbour on the side it
    // moved to, now at the place it left, lies between its old and its new
    // place, so the row is no longer right.
    if (movedFrom >= 0 && movedFrom != indexPosition) {
        // Say A moves behind B in the index A B C, which becomes B A C. A came from position 0 and
        // is still in row 0 with B after it; B now stands at position 0, so the row is wrong.
        const TndDataRecord* passed = movedFrom < indexPosition ? after : before;
        if (passed && passed == m_index->Records(movedFrom))
            return false;
    }
    // Neighbours that are the index's own neighbours settle it at once.
    if ((!before || before == m_index->Records(indexPosition - 1))
        && (!after || after == m_index->Records(indexPosition + 1)))
        return true;
    // Where hidden records lie between the rows, the keys of the neighbours decide.
    return (!before || beforeInIndex(before, record, indexPosition))
        && (!after || !beforeInIndex(after, record, indexPosition));
}

bool TndDataView::beforeInIndex(const TndDataRecord* other, const TndDataRecord* record, int position) const
{
    // position has to be the present index position of record. With equal keys, one at 4 comes
    // before one at 6.
    if (const int c = m_index->CompareKeys(other, record))
        return c < 0;
    // Equal keys keep the order in which the index took them.
    return m_index->IndexOfRecord(other) < position;
}

int TndDataView::sortedInsertRow(TndDataRecord* record, int indexPosition, int rangeFirst) const
{
    // A view that shows the whole of its stretch of the index has each
    // record at its index position, counted from the stretch: the record
    // before the place is then the index's record before it.
    const int guess = indexPosition - rangeFirst;
    if (followsIndex() && guess >= 0 && guess <= m_rows.Count()
        && (guess == 0 ? indexPosition == rangeFirst : m_rows.Items(guess - 1) == m_index->Records(indexPosition - 1))
        && (guess == m_rows.Count() || m_rows.Items(guess) == m_index->Records(indexPosition + 1)))
        return guess;
    if (!beforeInIndex(m_rows.First(), record, indexPosition))
        return 0;
    if (beforeInIndex(m_rows.Last(), record, indexPosition))
        return m_rows.Count();
    if (!OnCustomSort) {
        // The rows follow the index: a binary search finds the place.
        return m_rows.LowerBound(record, [this, indexPosition](const TndDataRecord* other, const TndDataRecord* r) {
            return beforeInIndex(other, r, indexPosition);
        });
    }
    // A custom order: right after the nearest record before it in the index
    // that the view shows.
    for (int p = indexPosition - 1; p >= 0; --p) {
        // If the record before is hidden and the one before that stands in row 7, the new row is
        // 8. With none of them shown, the record goes to the front.
        const int row = m_rows.IndexOf(m_index->Records(p));
        if (row >= 0)
            return row + 1;
    }
    return 0;
}

void TndDataView::checkCurrentAfterPlacing(int rememberedRow, const TndDataRecord* rememberedRecord)
{
    // A snapshot in m_insertRow or m_insertRecord takes precedence over the caller's remembered
    // state when it concerns the current row. It serves for one check and is then cleared.
    const bool snapshot = m_insertRow != -1 || m_insertRecord != nullptr;
    bool validate;
    if (snapshot && m_currentIndex == m_insertRow)
        validate = Current() != m_insertRecord;
    else
        validate = m_currentIndex == rememberedRow && Current() != rememberedRecord;
    if (validate)
        validateCurrent(true);
    m_insertRow = -1;
    m_insertRecord = nullptr;
}

// ---------------------------------------------------------------- the data set's notifications

void TndDataView::DataSetChanged(TndDataRecord* record, TndValue* value, TndNotifyKind kind)
{
    const bool needsRecord = kind == TndNotifyKind::RecordAdded || kind == TndNotifyKind::RecordChanged
        || kind == TndNotifyKind::RecordDeleted;
    if (needsRecord && !record)
        throw EndDataView(QStringLiteral("RecordChanged needs a sender"));
    if (!m_active)
        return;
    // Taken before anything is placed, since placing can shift other records into the current row.
    const int rememberedRow = m_currentIndex;
    const TndDataRecord* rememberedRecord = Current();
    int row = -1;
    switch (kind) {
    case TndNotifyKind::RecordAdded:
    case TndNotifyKind::RecordChanged:
        row = PlaceRecord(record, kind == TndNotifyKind::RecordChanged ? value : nullptr);
        checkCurrentAfterPlacing(rememberedRow, rememberedRecord);
        break;
    case TndNotifyKind::RecordDeleted: {
        // Fired while the record still has its row. validateCurrent(true) then reaches
        // currentChanged even if another row was deleted, which clears the flag set here.
        fireBeforeCurrentChange(nullptr);
        const int at = findRow(record);
        if (at >= 0)
            m_rows.Delete(at);
        validateCurrent(true);
        break;
    }
    case TndNotifyKind::ActiveChanged:
        // Closing the data set closes the view, but opening it does not open the view.
        if (!m_dataSet->Active())
            SetActive(false);
        break;
    case TndNotifyKind::DataChanged: {
        fireBeforeCurrentChange(Current());
        // A refresh after bulk work keeps the current row; the record in it
        // may be another one now, and the details must follow that.
        const bool keptRow = m_dataSet->RefreshInProgress();
        ApplyRange();
        validateCurrent(keptRow && Current() != rememberedRecord);
        break;
    }
    }
    if (!controlsDisabled())
        tellListeners([row](IndDataViewListener* l) { l->RecordChanged(row); });
}

void TndDataView::DataSetDestroyed()
{
    // The view has to close while m_dataSet is still set, as SetActive returns at once without it.
    if (m_active)
        SetActive(false);
    m_dataSet = nullptr;
    m_index = nullptr;
    m_columns->ResolveFields();
    tellListeners([](IndDataViewListener* l) { l->RefreshGrid(); });
}

void TndDataView::IndexRemoved(const QString& indexName)
{
    if (!indexName.isEmpty() && m_indexName.compare(indexName, Qt::CaseInsensitive) == 0) {
        // Dropped first so that the old index is not used again. The empty name then clears the
        // range and rebuilds in record order.
        m_index = nullptr;
        SetIndexName(QString());
    }
}

void TndDataView::ControlsEnabled()
{
    // One event with row -1 stands in for those held back while the controls were disabled.
    tellListeners([](IndDataViewListener* l) { l->RecordChanged(-1); });
}

void TndDataView::RoutedRecordDropped(TndDataRecord* record)
{
    const int row = findRow(record);
    if (row < 0)
        return;
    m_rows.Delete(row);
    if (m_insertRecord == record)
        m_insertRecord = nullptr;
    // With row 5 current, dropping row 3 shifts another record into row 5, so the details must be
    // told. Dropping row 7 changes nothing for them.
    validateCurrent(row <= m_currentIndex);
    if (!controlsDisabled())
        tellListeners([](IndDataViewListener* l) { l->RecordChanged(-1); });
}

void TndDataView::RoutedBeforeAddRecord(TndDataRecord* record, bool& allow)
{
    // An empty std::function throws when called, hence the test here and in the forwarders below.
    // Without a handler, allow keeps the caller's value.
    if (BeforeAddRecord)
        BeforeAddRecord(record, allow);
}

void TndDataView::RoutedAfterAddRecord(TndDataRecord* record)
{
    if (AfterAddRecord)
        AfterAddRecord(record);
}

void TndDataView::RoutedBeforeDeleteRecord(TndDataRecord* record, bool& allow)
{
    if (BeforeDeleteRecord)
        BeforeDeleteRecord(record, allow);
}

void TndDataView::RoutedAfterDeleteRecord(TndDataRecord* record)
{
    if (AfterDeleteRecord)
        AfterDeleteRecord(record);
}

void TndDataView::RoutedBeforeValueChange(TndValue* value, const QVariant& newValue, bool& allow)
{
    // The new value is passed as const: a handler can refuse the change through allow but not
    // alter the value here.
    if (BeforeValueChange)
        BeforeValueChange(value, newValue, allow);
}

void TndDataView::RoutedAfterValueChanged(TndValue* value)
{
    if (AfterValueChanged)
        AfterValueChanged(value);
}

void TndDataView::RoutedAfterRecordChanged(TndDataRecord* record)
{
    if (AfterRecordChanged)
        AfterRecordChanged(record);
}
