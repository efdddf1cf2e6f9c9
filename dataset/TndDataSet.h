#pragma once

#include "dataset/TndBracketGuard.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndField.h"
#include "dataset/TndIndex.h"
#include "dataset/TndTypes.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class IndDataSetView;
class IndProvider;

// The in-memory table: field definitions, records, sorted indexes and the
// views that show it. It loads every record at once through its provider,
// keeps its own account of new, changed and deleted records, and writes them
// back on Save. Its events carry the business rules of the data modules.
class TndDataSet
{
public:
    explicit TndDataSet(const QString& name = QString());
    virtual ~TndDataSet();
    TndDataSet(const TndDataSet&) = delete;
    TndDataSet& operator=(const TndDataSet&) = delete;

    const QString& Name() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    // ---- open state
    bool Active() const { return m_active; }
    // Opening loads every record through the provider (EndDataSet "No
    // provider" without one; "Can not load data" when the load fails, and the
    // data set stays closed). Closing discards records and changes.
    void SetActive(bool active);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    // Loads everything again (changes are discarded); views refresh.
    void Refresh();
    // EndDataSet "Cannot perform this operation on a closed dataset" unless
    // open or loading.
    void CheckActive() const;
    bool IsLoading() const { return m_loading; }
    const QString& Filter() const { return m_filter; }
    void SetFilter(const QString& filter) { m_filter = filter; }
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool filtered);

    IndProvider* Provider() const { return m_provider; }
    void SetProvider(IndProvider* provider);
    // A bound provider is being destroyed: close and forget it.
    void ProviderDestroyed();

    TndFieldList& Fields() { return m_fields; }
    const TndFieldList& Fields() const { return m_fields; }
    TndIndexList& IndexList() { return m_indexes; }
    const TndIndexList& IndexList() const { return m_indexes; }

    // ---- records
    int RecordCount() const { return static_cast<int>(m_records.size()); }
    TndDataRecord* Records(int index) const
    {
        return index >= 0 && index < RecordCount() ? m_records[index].get() : nullptr;
    }
    int IndexOfRecord(const TndDataRecord* record) const;
    std::vector<TndDataRecord*> GetRecordList() const;

    // A record of the record class (OnGetRecordClass may choose it), not added.
    std::unique_ptr<TndDataRecord> CreateRecord();
    // Adds a record; with beginUpdate its edit bracket stays open and its
    // EndUpdate commits the add (Cancel drops it). nullptr when a handler
    // refused the add.
    TndDataRecord* AddRecord(bool beginUpdate = false);
    bool DeleteRecord(TndDataRecord* record) { return InternalDeleteRecord(record, true); }
    // Every record goes: stored ones to the deleted list, new ones are
    // dropped. No delete events fire.
    void DeleteAll();
    // Proposes values for the next added record: each value's NewValue, for
    // the add handlers to read. names are ";"-separated; values is one value
    // or a QVariantList.
    void SetNewRecordValues(const QString& fieldNames, const QVariant& values);
    bool HasChanges() const { return !m_changed.empty() || !m_deleted.empty(); }

    // ---- definitions and search
    TndField* FindField(const QString& fieldName) const { return m_fields.FindField(fieldName); }
    int FieldCount() const { return m_fields.Count(); }
    bool HasKeyFields() const;
    // EndIndex "Index '%s' exists" for a name in use.
    TndIndex* AddIndex(const QString& name, const QString& fieldNames);
    TndIndex* FindIndex(const QString& name) const { return m_indexes.FindIndex(name); }
    // The first record in the order of the named index whose leading keys
    // equal the values (one value or a QVariantList).
    TndDataRecord* FindKey(const QString& indexName, const QVariant& keyValues) const;
    // Through an index whose leading keys are these fields, else by a scan in
    // record order (texts compare exactly).
    TndDataRecord* Locate(const QString& fieldNames, const QVariant& values) const;
    // The result fields of the located record (one value or a QVariantList);
    // Null when there is none.
    QVariant Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields) const;

    // ---- bulk work
    // While in update, indexes and views are not maintained per record; the
    // outermost EndUpdate sorts every index afresh and refreshes the views.
    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();
    bool InUpdate() const { return m_updateCount > 0; }
    using UpdateGuard = TndBracketGuard<&TndDataSet::BeginUpdate, &TndDataSet::EndUpdate>;
    // While disabled, views do not pass row changes on to their listeners.
    void DisableControls() { ++m_controlsDisabled; }
    void EnableControls();
    bool ControlsDisabled() const { return m_controlsDisabled > 0; }
    using ControlsGuard = TndBracketGuard<&TndDataSet::DisableControls, &TndDataSet::EnableControls>;

    // ---- saving
    // Writes the deleted and changed records through the provider. Every
    // record mark and list is updated only after the provider committed; when
    // it fails, a failure dump is written and the provider's exception
    // propagates with everything left as it was.
    void Save();
    // The folder of the failure dumps ("Log/" beside the program unless set).
    static QString FailureDumpFolder();
    static void SetFailureDumpFolder(const QString& folder);

    // ---- the stream form of the definitions
    QByteArray FieldListData() const;
    void ReadFieldListData(const QByteArray& data);
    QByteArray IndexListData() const;
    void ReadIndexListData(const QByteArray& data);
    // Both as named binary properties ("FieldListData", "IndexListData").
    QByteArray SaveDefinitions() const;
    void LoadDefinitions(const QByteArray& data);

    // ---- views
    // EndDataSet "The parameter is not a DataView" for nullptr; a view is
    // added once.
    void AddView(IndDataSetView* view);
    void RemoveView(IndDataSetView* view);
    const std::vector<IndDataSetView*>& Views() const { return m_views; }
    void NotifyViews(TndDataRecord* record, TndValue* value, TndNotifyKind kind);
    // The view editing, inserting or deleting a record gets that record's
    // events first.
    void SetRouting(IndDataSetView* view, TndDataRecord* record);
    void ClearRouting() { SetRouting(nullptr, nullptr); }
    IndDataSetView* RoutedView() const { return m_routedView; }
    TndDataRecord* RoutedRecord() const { return m_routedRecord; }
    IndDataSetView* RoutedViewFor(const TndDataRecord* record) const
    {
        return m_routedView && m_routedRecord == record ? m_routedView : nullptr;
    }
    // Set while EndUpdate refreshes the views: they keep their current row.
    bool RefreshInProgress() const { return m_refreshing; }

    // ---- offered to records, values, views and providers
    void ReindexRecord(TndDataRecord* record)
    {
        if (!InUpdate() && record->m_dirtyIndexes != 0)
            m_indexes.AddRecord(record);
    }
    void UnindexRecord(TndDataRecord* record);
    // Kinds RecordAdded and RecordChanged put the record on the changed list,
    // RecordDeleted takes it off; the views are told unless in update.
    void RecordChanged(TndDataRecord* record, TndValue* value, TndNotifyKind kind)
    {
        if (kind != TndNotifyKind::RecordDeleted && (m_loading || record->m_inChangedList) && InUpdate())
            return; // nothing to record, nobody to tell
        recordChanged(record, value, kind);
    }
    // Repaints the lookup columns that show the field (deferred while the
    // record or the data set is in update); nullptr flushes what waits.
    void RefreshLookups(TndField* field, TndDataRecord* record)
    {
        if ((field && !field->LookupUsers().empty()) || !m_pendingLookups.empty())
            refreshLookups(field, record);
    }
    // Drops a record being added, or puts back the backup of another.
    void CancelRecord(TndDataRecord* record);
    // Adds a created record: the add events, then the indexes and the views.
    // Returns its position, or -1 when it was refused (the record is gone).
    int InternalAddRecord(std::unique_ptr<TndDataRecord> record, bool beginUpdate);
    // With free false a deleted new record stays allocated for the caller
    // until the data set closes; it is never freed while in use.
    bool InternalDeleteRecord(TndDataRecord* record, bool free);
    // Marks a created record as new and proposes the pending values to it.
    void InitNewRecord(TndDataRecord* record);
    void DispatchAfterRecordChanged(TndDataRecord* record)
    {
        if (!m_loading && !record->m_eventLock && (m_routedView || AfterRecordChanged))
            dispatchAfterRecordChanged(record);
    }

    const std::vector<std::unique_ptr<TndDataRecord>>& DeletedRecords() const { return m_deleted; }
    const std::vector<TndDataRecord*>& ChangedRecords() const { return m_changed; }
    void ClearDeleted();
    void ClearChanged();
    void ClearData(bool clearFields);
    void FetchFieldDefs();
    // An index is going away: views ordered by it fall back to record order.
    void IndexRemoved(const QString& indexName);
    // The field list is clearing its definitions.
    void FieldsClearing();

    // ---- events
    TndAllowRecordEvent BeforeAddRecord;
    TndRecordEvent AfterAddRecord;
    TndAllowRecordEvent BeforeDeleteRecord;
    TndRecordEvent AfterDeleteRecord;
    TndRecordEvent AfterRecordChanged;
    TndAllowValueEvent BeforeValueChange;
    TndValueEvent AfterValueChanged;
    TndRecordEvent BeforeRecordUpdate;
    TndRecordEvent AfterRecordUpdated;
    TndNotifyEvent AfterClose;
    TndNotifyEvent AfterOpen;
    TndOnProgressEvent OnProgress; // declared for the data modules; never raised
    TndGetRecordClass OnGetRecordClass;

protected:
    virtual void InternalOpen();
    virtual void InternalSave();

private:
    friend class TndValue;
    friend class TndDataRecord;

    // The record whose closed update bracket is being announced, and its
    // values as they were when the bracket opened.
    struct ClosedUpdate {
        const TndDataRecord* record = nullptr;
        const TndDataRecord* before = nullptr;
    };
    ClosedUpdate m_closedUpdate;

    // Whether a change of a value of the record runs handlers: the editing
    // view's or the data set's value events, unless the data set loads or one
    // of the record's own handlers runs.
    bool valueHandlersRun(const TndDataRecord* record) const
    {
        return !m_loading && !record->m_eventLock && (m_routedView || BeforeValueChange || AfterValueChanged);
    }
    void recordChanged(TndDataRecord* record, TndValue* value, TndNotifyKind kind);
    void refreshLookups(TndField* field, TndDataRecord* record);
    void dispatchAfterRecordChanged(TndDataRecord* record);
    bool dispatchBeforeRecord(TndDataRecord* record, bool adding);
    void dispatchAfterRecord(TndDataRecord* record, bool adding);
    void applyProposedValues(TndDataRecord* record);
    std::unique_ptr<TndDataRecord> takeOut(TndDataRecord* record);
    void detach(std::unique_ptr<TndDataRecord> record);
    void writeFailureDump() const;

    QString m_name;
    int m_tag = 0;
    std::vector<std::unique_ptr<TndDataRecord>> m_records;
    TndIndexList m_indexes;
    TndFieldList m_fields;
    bool m_active = false;
    TndRecordClass m_recordClass;
    IndProvider* m_provider = nullptr;
    bool m_fieldsMadeAtLoad = false;
    bool m_loading = false;
    int m_updateCount = 0;
    std::vector<IndDataSetView*> m_views;
    int m_controlsDisabled = 0;
    std::vector<TndField*> m_pendingLookups;
    QString m_pendingNames;
    QVariant m_pendingValues;
    bool m_refreshing = false;
    QString m_filter;
    bool m_filtered = false;
    IndDataSetView* m_routedView = nullptr;
    TndDataRecord* m_routedRecord = nullptr;
    std::vector<std::unique_ptr<TndDataRecord>> m_deleted;
    std::vector<TndDataRecord*> m_changed;
    // Deleted new records and cancelled adds, kept until the data set clears
    // so that no pointer a handler still holds dangles.
    std::vector<std::unique_ptr<TndDataRecord>> m_detached;
    // The old values of the changes under way, the innermost last (OldValue).
    std::vector<std::pair<const TndValue*, const TndValueData*>> m_oldValues;
};
