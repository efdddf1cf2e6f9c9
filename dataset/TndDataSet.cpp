/*
 * Keeps a table's records in memory and moves them between lists as they are loaded, added,
 * deleted and saved. Opening lets the provider fill m_records with events silenced, then sorts the
 * indexes once. Later adds and deletes run the before handlers, change the list, and bring
 * handlers, indexes and views up to date. m_records, m_deleted and m_detached own their records,
 * while m_changed and the indexes only point at them, so code that removes a record must keep
 * those in step. Save hands the changes to the provider and forgets them only once they are
 * reported as written.
 */
#include "dataset/TndDataSet.h"

#include "dataset/IndDataSetView.h"
#include "dataset/IndProvider.h"
#include "dataset/TndConvert.h"

#include <QVarLengthArray>
#include <algorithm>
#include <climits>

namespace
{

int valueCount(const QVariant& values)
{
    // A list counts its elements and anything else counts as one value: the list {7, 2} gives 2
    // and fits the names "A;B", a plain 7 gives 1. Callers compare this with the number of names
    // before they use valueAt.
    return values.metaType().id() == QMetaType::QVariantList ? static_cast<int>(values.toList().size()) : 1;
}

QVariant valueAt(const QVariant& values, int i)
{
    return values.metaType().id() == QMetaType::QVariantList ? values.toList().value(i) : values;
}

QStringList splitFieldNames(const QString& fieldNames)
{
    QStringList names = fieldNames.split(QLatin1Char(';'));
    for (QString& name : names)
        name = name.trimmed();
    return names;
}

} // namespace

TndDataSet::TndDataSet(const QString& name)
    : m_name(name)
    , m_indexes(this)
    , m_fields(this)
    , m_recordClass(ndRecordClass<TndDataRecord>())
{
}

TndDataSet::~TndDataSet()
{
    // Told first: closing frees the fields made at load, and a lookup column
    // that only lost its field would keep this address and take a new data
    // set made in the same place for this one.
    m_fields.TellLookupUsersDataSetGoes();
    // The provider is unlinked before the close, so it can't reach a data set that is being taken
    // down.
    if (m_provider)
        m_provider->ClearDataSet();
    m_provider = nullptr;
    SetActive(false);
    // The views have just heard of the close through m_views. The list is then emptied and a copy
    // walked, so a view that removes itself in DataSetDestroyed doesn't disturb the loop.
    const std::vector<IndDataSetView*> views = m_views;
    m_views.clear();
    for (IndDataSetView* view : views)
        view->DataSetDestroyed();
    // SetActive(false) returns at once when the data set is already closed, so whatever records
    // remain are released here, before the fields and indexes go.
    ClearData(false);
    m_routedView = nullptr;
    m_routedRecord = nullptr;
    m_pendingLookups.clear();
    m_fields.Destroy();
    m_indexes.DestroyAll();
}

// ---------------------------------------------------------------- open state

void TndDataSet::CheckActive() const
{
    // Loading counts as open because m_active is set only after InternalOpen succeeds, yet records
    // have to be added before that.
    if (!m_active && !m_loading)
        throw EndDataSet(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TndDataSet::SetActive(bool active)
{
    if (active == m_active)
        return;
    if (active) {
        if (!m_provider)
            throw EndDataSet(QStringLiteral("No provider"));
        FetchFieldDefs();
        InternalOpen();
        // Set only when the load has succeeded: an exception from the provider leaves the data set
        // closed, with neither AfterOpen nor the view notice sent.
        m_active = true;
        if (AfterOpen)
            AfterOpen(this);
    } else {
        ClearData(true);
        m_active = false;
        if (AfterClose)
            AfterClose(this);
    }
    NotifyViews(nullptr, nullptr, TndNotifyKind::ActiveChanged);
}

void TndDataSet::InternalOpen()
{
    m_fieldsMadeAtLoad = m_fields.Count() == 0;
    struct LoadingScope {
        bool& flag;
        explicit LoadingScope(bool& f)
            : flag(f)
        {
            flag = true;
        }
        ~LoadingScope() { flag = false; }
    } loading(m_loading);
    // A Load that returns false is turned into an exception, so both kinds of failure take the
    // same way out: the partly loaded data is cleared and the caller gets the error.
    try {
        m_provider->SetFilter(m_filtered && !m_filter.isEmpty() ? m_filter : QString());
        if (!m_provider->Load())
            throw EndDataSet(QStringLiteral("Can not load data"));
    } catch (...) {
        ClearData(true);
        throw;
    }
    // Records added during the load skip index placement, so the indexes are built here in one
    // pass.
    m_indexes.Sort();
}

void TndDataSet::Refresh()
{
    if (!m_active)
        return;
    if (!m_provider)
        throw EndDataSet(QStringLiteral("No provider"));
    // The field definitions stay and only records go. Pointers to records taken before a refresh,
    // including those to deleted and detached ones, are invalid from here on.
    ClearData(false);
    try {
        InternalOpen();
    } catch (...) {
        // The load failed and cleared everything: the data set is closed.
        m_active = false;
        NotifyViews(nullptr, nullptr, TndNotifyKind::ActiveChanged);
        throw;
    }
    NotifyViews(nullptr, nullptr, TndNotifyKind::DataChanged);
}

void TndDataSet::SetFiltered(bool filtered)
{
    m_filtered = filtered;
    // Reloads an open data set, because the provider applies the filter while loading. On a closed
    // one Refresh does nothing, and the flag takes effect at the next open.
    Refresh();
}

void TndDataSet::SetProvider(IndProvider* provider)
{
    if (provider == m_provider)
        return;
    if (m_provider)
        m_provider->ClearDataSet();
    m_provider = provider;
    if (m_provider)
        m_provider->SetDataSet(this);
}

void TndDataSet::ProviderDestroyed()
{
    Close();
    m_provider = nullptr;
}

void TndDataSet::FetchFieldDefs()
{
    for (int i = 0; i < m_fields.Count(); ++i) {
        TndField* field = m_fields.Items(i);
        field->FetchDefIfNeeded(field->FieldName());
    }
}

void TndDataSet::ClearData(bool clearFields)
{
    // The indexes, m_changed and the routing hold plain pointers to records, so they are emptied
    // before the three owning lists free them.
    m_indexes.Clear();
    m_changed.clear();
    ClearRouting();
    m_deleted.clear();
    m_records.clear();
    m_detached.clear();
    if (clearFields && m_fieldsMadeAtLoad) {
        m_fields.Clear();
        m_fieldsMadeAtLoad = false;
    }
}

void TndDataSet::FieldsClearing()
{
    // These are plain field pointers and would dangle once the fields are freed.
    m_pendingLookups.clear();
}

// ---------------------------------------------------------------- records

int TndDataSet::IndexOfRecord(const TndDataRecord* record) const
{
    if (!record)
        return -1;
    // The record's number is only a hint and is checked against the list. A deleted record keeps
    // its old number: after record 3 is deleted, the next one moves to 3, and the pointer
    // comparison tells them apart. The record must still be allocated, since its number is read.
    const int no = record->RecordNo();
    if (no >= 0 && no < RecordCount() && m_records[no].get() == record)
        return no;
    for (int i = 0; i < RecordCount(); ++i) {
        if (m_records[i].get() == record)
            return i;
    }
    return -1;
}

std::vector<TndDataRecord*> TndDataSet::GetRecordList() const
{
    std::vector<TndDataRecord*> list;
    list.reserve(m_records.size());
    for (const auto& record : m_records)
        list.push_back(record.get());
    return list;
}

std::unique_ptr<TndDataRecord> TndDataSet::CreateRecord()
{
    if (OnGetRecordClass)
        OnGetRecordClass(m_recordClass);
    return m_recordClass(this);
}

void TndDataSet::InitNewRecord(TndDataRecord* record)
{
    record->m_recordNo = -1;
    record->m_isNew = !m_loading;
    record->m_indexAll = !m_loading;
    record->m_modified = false;
    record->CreateValues();
    // Needs the values made by CreateValues, as each proposal is looked up in the record's value
    // list.
    applyProposedValues(record);
}

TndDataRecord* TndDataSet::AddRecord(bool beginUpdate)
{
    CheckActive();
    std::unique_ptr<TndDataRecord> owned = CreateRecord();
    TndDataRecord* record = owned.get();
    // Has to be set before a bracket opens: BeginUpdate then makes no backup, and a cancel drops
    // the record instead of restoring it.
    record->m_pendingNewLevel = beginUpdate ? 1 : INT_MAX;
    InitNewRecord(record);
    int position;
    try {
        position = InternalAddRecord(std::move(owned), beginUpdate);
    } catch (...) {
        if (!beginUpdate)
            record->m_pendingNewLevel = 0;
        throw;
    }
    if (position < 0)
        return nullptr;
    if (!beginUpdate)
        record->m_pendingNewLevel = 0;
    return record;
}

int TndDataSet::InternalAddRecord(std::unique_ptr<TndDataRecord> owned, bool beginUpdate)
{
    TndDataRecord* record = owned.get();
    if (beginUpdate)
        record->BeginUpdate();
    // Loaded records go straight to the end of the list: no handlers, no index placement and no
    // notice to the views.
    if (m_loading) {
        record->m_recordNo = RecordCount();
        m_records.push_back(std::move(owned));
        return record->m_recordNo;
    }
    // With beginUpdate this makes the level 2, so the EndUpdate below leaves 1 and the add is not
    // announced here. Without it the level falls from 1 to 0, and the record is indexed and
    // announced as RecordAdded at once.
    record->BeginUpdate(); // the add's own bracket
    try {
        if (dispatchBeforeRecord(record, true) && !record->m_cancelled) {
            record->m_recordNo = RecordCount();
            m_records.push_back(std::move(owned));
            dispatchAfterRecord(record, true);
            if (!record->m_cancelled) {
                record->EndUpdate();
                if (!record->InUpdate()) {
                    ReindexRecord(record);
                    RecordChanged(record, nullptr, TndNotifyKind::RecordAdded);
                }
                return record->m_recordNo;
            }
            owned = takeOut(record); // cancelled by an after-add handler
        }
    } catch (...) {
        // The push_back above empties owned, which is how the two cases are told apart. An
        // exception from the closing EndUpdate is swallowed so that the caller gets the first one.
        if (owned) {
            detach(std::move(owned)); // never added
        } else { // in the list: close the add's own bracket
            try {
                record->EndUpdate();
            } catch (...) {
            }
        }
        throw;
    }
    // Reached when a before handler refused the add or a handler cancelled it. The view and the
    // routing let go of the record, which is then parked in m_detached rather than freed, so
    // pointers still held by callers stay valid until ClearData.
    if (IndDataSetView* view = RoutedViewFor(record))
        view->RoutedRecordDropped(record);
    if (m_routedRecord == record)
        ClearRouting();
    detach(std::move(owned));
    return -1;
}

std::unique_ptr<TndDataRecord> TndDataSet::takeOut(TndDataRecord* record)
{
    const int position = IndexOfRecord(record);
    if (position < 0)
        return nullptr;
    std::unique_ptr<TndDataRecord> owned = std::move(m_records[position]);
    m_records.erase(m_records.begin() + position);
    record->m_recordNo = -1;
    // Closes the gap in the numbering: taking out record 2 of 0 to 4 turns 3 and 4 into 2 and 3.
    for (int i = position; i < RecordCount(); ++i)
        m_records[i]->m_recordNo = i;
    // Goes to the indexes directly and not through UnindexRecord, so the record leaves them even
    // during a bulk update.
    m_indexes.RemoveRecord(record);
    if (record->m_inChangedList) {
        m_changed.erase(std::find(m_changed.begin(), m_changed.end(), record));
        record->m_inChangedList = false;
    }
    return owned;
}

void TndDataSet::detach(std::unique_ptr<TndDataRecord> record)
{
    if (record)
        m_detached.push_back(std::move(record));
}

bool TndDataSet::InternalDeleteRecord(TndDataRecord* record, bool free)
{
    CheckActive();
    if (!record)
        return false;
    if (!dispatchBeforeRecord(record, false))
        return false;
    // Asked only after the before handlers, which may have added or removed records and so shifted
    // the position.
    const int position = IndexOfRecord(record);
    if (position < 0)
        throw EndDataSet(QStringLiteral("Delete record error: Error index is %1").arg(record->RecordNo()));
    std::unique_ptr<TndDataRecord> owned = std::move(m_records[position]);
    m_records.erase(m_records.begin() + position);
    UnindexRecord(record);
    for (int i = position; i < RecordCount(); ++i)
        m_records[i]->m_recordNo = i;
    RecordChanged(record, nullptr, TndNotifyKind::RecordDeleted);
    // Files the record in a destructor so that it finds its new owner even when an after handler
    // throws. Until then owned keeps it alive for the notice and the handlers.
    struct Keep {
        TndDataSet* dataSet;
        std::unique_ptr<TndDataRecord>& owned;
        ~Keep()
        {
            // Stored records wait in the deleted list for the save; new ones
            // are no longer the data set's, but stay allocated until it clears.
            if (!owned)
                return;
            if (owned->IsNew())
                dataSet->detach(std::move(owned));
            else
                dataSet->m_deleted.push_back(std::move(owned));
        }
    } keep { this, owned };
    dispatchAfterRecord(record, false);
    Q_UNUSED(free);
    return true;
}

void TndDataSet::DeleteAll()
{
    // Bulk path: no before or after handlers run and the views get a single DataChanged. The
    // per-record marks are reset by hand because the indexes and m_changed are emptied as a whole.
    m_indexes.Clear();
    for (auto& record : m_records) {
        record->m_inChangedList = false;
        record->m_dirtyIndexes = 0;
        if (record->IsNew())
            detach(std::move(record));
        else
            m_deleted.push_back(std::move(record));
    }
    m_records.clear();
    m_changed.clear();
    NotifyViews(nullptr, nullptr, TndNotifyKind::DataChanged);
}

void TndDataSet::SetNewRecordValues(const QString& fieldNames, const QVariant& values)
{
    m_pendingNames = fieldNames;
    m_pendingValues = values;
}

void TndDataSet::applyProposedValues(TndDataRecord* record)
{
    if (m_pendingNames.isEmpty())
        return;
    // Taken out before anything is checked, so the proposals serve one record only, even when a
    // mismatch raises an error.
    const QString names = std::exchange(m_pendingNames, QString());
    const QVariant values = std::exchange(m_pendingValues, QVariant());
    const QStringList fieldNames = splitFieldNames(names);
    const int count = valueCount(values);
    if (fieldNames.size() != count)
        throw EndDataSet(QStringLiteral("Fields do not match values"));
    for (int i = 0; i < count; ++i) {
        const TndField* field = FindField(fieldNames[i]);
        if (!field)
            throw EndDataSet(QStringLiteral("Can not find field '%1'").arg(fieldNames[i]));
        QVariant proposed = valueAt(values, i);
        // Empty text is proposed as null. For "ID; NAME" with {5, ""}, ID is offered 5, while NAME
        // is skipped as long as it is still null, because the comparison below finds no
        // difference.
        if (ndIsTextVariant(proposed) && proposed.toString().isEmpty())
            proposed = QVariant();
        TndValue* value = record->ValueList().Find(field);
        if (value && !ndVariantsEqual(proposed, value->AsVariant()))
            value->SetNewValue(proposed);
    }
}

// ---------------------------------------------------------------- event dispatch

bool TndDataSet::dispatchBeforeRecord(TndDataRecord* record, bool adding)
{
    bool allow = true;
    // A nested add or delete of a record whose own handler is running is allowed without asking
    // anyone.
    if (m_loading || record->m_eventLock)
        return allow;
    IndDataSetView* view = RoutedViewFor(record);
    const TndAllowRecordEvent& handler = adding ? BeforeAddRecord : BeforeDeleteRecord;
    if (!view && !handler)
        return allow;
    // While the lock is held, a Cancel on this record only sets its mark, which InternalAddRecord
    // checks after the handlers return.
    TndDataRecord::EventLock lock(record);
    if (view) {
        if (adding)
            view->RoutedBeforeAddRecord(record, allow);
        else
            view->RoutedBeforeDeleteRecord(record, allow);
    }
    // The routed view is asked first, and its refusal keeps the data set's own handler from
    // running.
    if (allow && handler)
        handler(record, allow);
    return allow;
}

void TndDataSet::dispatchAfterRecord(TndDataRecord* record, bool adding)
{
    if (m_loading || record->m_eventLock)
        return;
    IndDataSetView* view = RoutedViewFor(record);
    const TndRecordEvent& handler = adding ? AfterAddRecord : AfterDeleteRecord;
    if (!view && !handler)
        return;
    TndDataRecord::EventLock lock(record);
    if (view) {
        if (adding)
            view->RoutedAfterAddRecord(record);
        else
            view->RoutedAfterDeleteRecord(record);
    }
    if (handler)
        handler(record);
}

void TndDataSet::dispatchAfterRecordChanged(TndDataRecord* record)
{
    if (m_loading || record->m_eventLock)
        return;
    IndDataSetView* view = RoutedViewFor(record);
    if (!view && !AfterRecordChanged)
        return;
    TndDataRecord::EventLock lock(record);
    if (view)
        view->RoutedAfterRecordChanged(record);
    if (AfterRecordChanged)
        AfterRecordChanged(record);
}

// ---------------------------------------------------------------- maintenance

void TndDataSet::UnindexRecord(TndDataRecord* record)
{
    // During a bulk update the indexes are left as they are, since the closing EndUpdate sorts
    // them. ClearDeleted therefore has to check for records still placed.
    if (InUpdate())
        return;
    m_indexes.RemoveRecord(record);
}

void TndDataSet::recordChanged(TndDataRecord* record, TndValue* value, TndNotifyKind kind)
{
    if (kind == TndNotifyKind::RecordAdded || kind == TndNotifyKind::RecordChanged) {
        // The flag mirrors membership in m_changed and spares a search for duplicates. A deleted
        // record leaves the list, so a save meets it only among the deleted ones. This bookkeeping
        // also runs in a bulk update, when just the view notice is held back.
        if (!m_loading && !record->m_inChangedList) {
            m_changed.push_back(record);
            record->m_inChangedList = true;
        }
    } else if (kind == TndNotifyKind::RecordDeleted && record->m_inChangedList) {
        m_changed.erase(std::find(m_changed.begin(), m_changed.end(), record));
        record->m_inChangedList = false;
    }
    if (!InUpdate())
        NotifyViews(record, value, kind);
}

void TndDataSet::refreshLookups(TndField* field, TndDataRecord* record)
{
    // A field is queued once, however often it changes. While a bulk update or the record's
    // bracket is open it just waits, and a later call outside them, with or without a field, tells
    // the users.
    if (field && !field->LookupUsers().empty()
        && std::find(m_pendingLookups.begin(), m_pendingLookups.end(), field) == m_pendingLookups.end())
        m_pendingLookups.push_back(field);
    if (m_pendingLookups.empty())
        return;
    if (record ? (InUpdate() || record->InUpdate()) : InUpdate())
        return;
    // The queue is emptied first and each user list copied, so a user that reacts by changing
    // values or unregistering doesn't disturb these loops.
    const std::vector<TndField*> pending = std::exchange(m_pendingLookups, {});
    for (TndField* pendingField : pending) {
        const std::vector<IndLookupUser*> users = pendingField->LookupUsers();
        for (IndLookupUser* user : users)
            user->LookupResultChanged();
    }
}

void TndDataSet::CancelRecord(TndDataRecord* record)
{
    if (record->m_pendingNewLevel > 0) {
        // The local owner keeps the record alive while the view and the routing let go of it. A
        // record not in the list yields nothing here, which detach ignores.
        std::unique_ptr<TndDataRecord> owned = takeOut(record);
        if (IndDataSetView* view = RoutedViewFor(record))
            view->RoutedRecordDropped(record);
        if (m_routedRecord == record)
            ClearRouting();
        detach(std::move(owned));
        return;
    }
    record->restoreFromBackup();
    // Without this reset the next bracket on the record would end as a cancel too.
    record->m_cancelled = false;
    record->m_backup.reset();
}

void TndDataSet::EndUpdate()
{
    if (m_updateCount > 0)
        --m_updateCount;
    if (m_updateCount > 0)
        return;
    // Sorted before the views hear of it, so that they find the indexes in order. A call without
    // an open bulk update also gets this far and refreshes everything.
    m_indexes.Sort();
    {
        struct Refreshing {
            bool& flag;
            explicit Refreshing(bool& f)
                : flag(f)
            {
                flag = true;
            }
            ~Refreshing() { flag = false; }
        } refreshing(m_refreshing);
        NotifyViews(nullptr, nullptr, TndNotifyKind::DataChanged);
    }
    RefreshLookups(nullptr, nullptr);
}

void TndDataSet::EnableControls()
{
    if (m_controlsDisabled == 0)
        return;
    // Calls nest: after two disables only the second enable tells the views, and surplus enables
    // are ignored above.
    if (--m_controlsDisabled == 0) {
        const std::vector<IndDataSetView*> views = m_views;
        for (IndDataSetView* view : views)
            view->ControlsEnabled();
    }
}

// ---------------------------------------------------------------- views

void TndDataSet::AddView(IndDataSetView* view)
{
    if (!view)
        throw EndDataSet(QStringLiteral("The parameter is not a DataView"));
    if (std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void TndDataSet::RemoveView(IndDataSetView* view)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
    // The routing would otherwise keep pointing at a view that has left.
    if (m_routedView == view)
        ClearRouting();
}

void TndDataSet::NotifyViews(TndDataRecord* record, TndValue* value, TndNotifyKind kind)
{
    if (m_views.empty())
        return;
    // A view may leave while being told; the copy stays on the stack.
    const QVarLengthArray<IndDataSetView*, 8> views(m_views.begin(), m_views.end());
    for (IndDataSetView* view : views)
        view->DataSetChanged(record, value, kind);
}

void TndDataSet::SetRouting(IndDataSetView* view, TndDataRecord* record)
{
    m_routedView = view;
    m_routedRecord = record;
}

void TndDataSet::IndexRemoved(const QString& indexName)
{
    const std::vector<IndDataSetView*> views = m_views;
    for (IndDataSetView* view : views)
        view->IndexRemoved(indexName);
}

// ---------------------------------------------------------------- definitions and search

bool TndDataSet::HasKeyFields() const
{
    for (int i = 0; i < m_fields.Count(); ++i) {
        if (m_fields.Items(i)->IsKey())
            return true;
    }
    return false;
}

TndIndex* TndDataSet::AddIndex(const QString& name, const QString& fieldNames)
{
    if (FindIndex(name))
        throw EndIndex(QStringLiteral("Index '%1' exists").arg(name));
    TndIndex* index = m_indexes.Add();
    try {
        index->SetName(name);
        index->SetFieldNames(fieldNames);
    } catch (...) {
        m_indexes.Delete(index); // no half-made index stays behind
        throw;
    }
    return index;
}

TndDataRecord* TndDataSet::FindKey(const QString& indexName, const QVariant& keyValues) const
{
    CheckActive();
    const TndIndex* index = FindIndex(indexName);
    if (!index)
        throw EndDataSet(QStringLiteral("Can not find index '%1'").arg(indexName));
    return index->FindKey(keyValues);
}

TndDataRecord* TndDataSet::Locate(const QString& fieldNames, const QVariant& values) const
{
    CheckActive();
    // A matching index answers alone, also when it finds nothing. Without one, the records are
    // scanned in list order and the first match wins.
    if (const TndIndex* index = m_indexes.FindByFields(fieldNames))
        return index->FindKey(values);
    const QStringList names = splitFieldNames(fieldNames);
    const int count = valueCount(values);
    if (names.size() != count)
        throw EndDataSet(QStringLiteral("Fields do not match values"));
    std::vector<const TndField*> fields;
    std::vector<QVariant> wanted;
    for (int i = 0; i < count; ++i) {
        const TndField* field = FindField(names[i]);
        if (!field)
            throw EndDataSet(QStringLiteral("Can not find field '%1'").arg(names[i]));
        fields.push_back(field);
        wanted.push_back(valueAt(values, i));
    }
    for (const auto& record : m_records) {
        bool match = true;
        for (size_t i = 0; i < fields.size() && match; ++i) {
            const TndValue* value = record->ValueList().Find(fields[i]);
            if (!value) {
                match = false;
            } else if (ndIsTextType(fields[i]->DataType())) {
                // Text fields compare as exact text: a wanted 7 becomes "7" and doesn't match
                // "007", which ndVariantsEqual would read as the number 7.
                match = ndVariantToText(wanted[i]) == value->AsString();
            } else {
                match = ndVariantsEqual(wanted[i], value->AsVariant());
            }
        }
        if (match)
            return record.get();
    }
    return nullptr;
}

QVariant TndDataSet::Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields) const
{
    CheckActive();
    const TndDataRecord* record = Locate(keyFields, keyValues);
    // No matching record gives a null variant; several result names give a list of values in their
    // order.
    return record ? record->GetFieldValues(resultFields) : QVariant();
}

// ---------------------------------------------------------------- saving

void TndDataSet::Save()
{
    InternalSave();
}

void TndDataSet::InternalSave()
{
    // Close every open edit bracket first (commits adds, carries out
    // cancels), so that no edit still inside a bracket is left out.
    if (m_active) {
        // Collected first because closing a bracket runs handlers that may add or delete records,
        // which would upset a loop over m_records. For the same reason each record is checked
        // again before its turn.
        std::vector<TndDataRecord*> open;
        for (const auto& record : m_records) {
            if (record->InUpdate())
                open.push_back(record.get());
        }
        for (TndDataRecord* record : open) {
            if (IndexOfRecord(record) < 0 || !record->InUpdate())
                continue;
            // Lets one EndUpdate close a bracket of any depth: a record at level 3 is set to 1 and
            // ends at 0, which also commits a pending add.
            record->m_updateLevel = 1;
            record->EndUpdate();
        }
    }
    // With nothing to write the save ends quietly, even on a closed data set or without a
    // provider.
    if (m_deleted.empty() && m_changed.empty())
        return;
    CheckActive();
    if (!m_provider)
        throw EndDataSet(QStringLiteral("No provider"));
    TndSaveResult result;
    try {
        result = m_provider->Save();
    } catch (...) {
        writeFailureDump();
        throw;
    }
    // Any other result, like an exception, leaves the deleted and changed lists as they are, so
    // the next save offers the same records again.
    if (result != TndSaveResult::Written)
        return;
    for (TndDataRecord* record : m_changed)
        record->MarkSaved();
    ClearDeleted();
    ClearChanged();
}

void TndDataSet::ClearDeleted()
{
    // A record deleted during bulk work may still sit in an index.
    for (const auto& record : m_deleted) {
        // Has to happen before the list frees the records, or the index would keep a dangling
        // pointer.
        if (record->m_placedIndexes != 0)
            m_indexes.RemoveRecord(record.get());
    }
    m_deleted.clear();
}

void TndDataSet::ClearChanged()
{
    // Flags and list go together: a flag left set would keep the record's next change out of
    // m_changed and so out of the next save.
    for (TndDataRecord* record : m_changed)
        record->m_inChangedList = false;
    m_changed.clear();
}
