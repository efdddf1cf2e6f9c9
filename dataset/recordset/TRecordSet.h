#pragma once

#include "dataset/IndDataViewListener.h"
#include "dataset/TndBracketGuard.h"
#include "dataset/TndTypes.h"
#include "platform/QmError.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class SqlDatabase;
class TndDataRecord;
class TndDataSet;
class TndDataView;
class TndIndex;
class TRecordField;
class TRecordSetLink;
class TRecordStore;

// A fault of the record set's data: a state that does not allow the call, a
// value its field cannot take, a missing field or record, a duplicate key, a
// failed apply. Kept apart from other failures (a handler's own exception
// passes through unchanged), so that callers can tell the two.
QM_DECLARE_ERROR(EDatabaseError, EQmError);

enum class TRecordSetState { Inactive, Browse, Edit, Insert };

// Options of Locate.
enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };

// A place in a record set: a row it showed. Valid while the row is in the
// record set and no apply or reload freed rows since it was taken.
struct TRecordBookmark {
    const TndDataRecord* record = nullptr;
    quint64 generation = 0;
    bool IsNull() const { return record == nullptr; }
    friend bool operator==(const TRecordBookmark&, const TRecordBookmark&) = default;
};

// A cursor over cached rows, as the data modules of dialogs and small tables
// use it. The rows come from a table of a SQLite database, loaded whole, or
// are held in memory only; a record set and its clones share them. The
// cursor has a current record and a state:
//   browse: fields read the current row;
//   edit:   fields read and write an edit buffer over the current row;
//   insert: fields read and write the buffer of a new row.
// Post writes the buffer into the rows, Cancel drops it; every cursor over
// the same rows sees a post at once. Apply writes every change made since
// the last apply to the table by primary key, in one transaction: a failure
// leaves the table and the cached rows as they were.
//
// Events, in the order they fire:
//   Append/Insert: BeforeInsert, BeforeScroll, (insert state) OnNewRecord,
//                  AfterInsert, AfterScroll;
//   Edit:          BeforeEdit, (edit state) AfterEdit;
//   Post:          BeforePost, (row written, browse state) AfterPost;
//   Cancel:        (browse state) AfterCancel;
//   Delete:        BeforeDelete, BeforeScroll, (row deleted) AfterDelete,
//                  AfterScroll;
//   moves:         BeforeScroll, (moved) AfterScroll;
//   field values:  OnChange of the field when its buffer value changed.
// A Before… event that clears allow aborts the call with EAbort (silent);
// the state is then what the handler left. Moving or inserting posts a
// pending edit first, and so does a master record set for its details.
class TRecordSet : private IndDataViewListener
{
public:
    explicit TRecordSet(const QString& name = QString());
    virtual ~TRecordSet();
    TRecordSet(const TRecordSet&) = delete;
    TRecordSet& operator=(const TRecordSet&) = delete;

    const QString& Name() const { return m_name; }

    // ---- where the rows come from (before opening)
    // A table of a database; its columns become the fields and its key the
    // key by which changes are applied.
    void SetTable(SqlDatabase* connection, const QString& tableName);
    // A field of a record set held in memory only.
    void AddFieldDef(const QString& name, TndFieldType type, int size = 0);
    // A lookup field (see TRecordField), made before opening.
    TRecordField& AddLookupField(const QString& name, const QString& keyFields, TRecordSet& lookupDataSet,
        const QString& lookupKeyFields, const QString& lookupResultField);
    // This record set becomes a second cursor over the rows of source
    // (opened when source is open), with fields of its own; index, filter
    // and master are its own too.
    void CloneCursor(TRecordSet& source);

    // ---- open state
    void Open();
    // Cancels a pending edit. Closing the record set that made the rows
    // closes its clones.
    void Close();
    void SetActive(bool active);
    bool Active() const { return m_state != TRecordSetState::Inactive; }
    TRecordSetState State() const { return m_state; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool CanModify() const { return Active() && !m_readOnly; }

    // ---- fields
    int FieldCount() const { return static_cast<int>(m_fields.size()); }
    TRecordField* Fields(int index) const;
    // nullptr when there is none (letter case ignored).
    TRecordField* FindField(const QString& name) const;
    // EDatabaseError when there is none.
    TRecordField& FieldByName(const QString& name) const;

    // ---- order, filter, range, master
    // Orders by the ";"-separated fields (an index of the rows is made).
    const QString& IndexFieldNames() const { return m_indexFieldNames; }
    void SetIndexFieldNames(const QString& fieldNames);
    // Orders by a named index made with AddIndex.
    const QString& IndexName() const { return m_indexName; }
    void SetIndexName(const QString& name);
    // A named index of the rows, shared with the clones.
    void AddIndex(const QString& name, const QString& fieldNames);
    // A filter expression such as "PhaseID = 3"; in force while Filtered.
    const QString& Filter() const { return m_filter; }
    void SetFilter(const QString& filter);
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool filtered);
    // Keeps the rows whose leading index keys lie between low and high.
    void SetRange(const QVariantList& low, const QVariantList& high);
    void CancelRange();
    // A detail: shows the rows whose first index field equals masterField of
    // the master's current record; a row inserted here takes that value.
    void SetMasterSource(TRecordSet* master, const QString& masterField);
    TRecordSet* MasterSource() const { return m_master; }

    // ---- position
    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    // 1-based; 0 when there is no current record.
    int RecNo() const;
    void SetRecNo(int recNo);
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    // Moves by distance records within the first and the last; returns the
    // distance moved.
    int MoveBy(int distance);
    // Goes to the first record whose fields (";"-separated) hold the values
    // (one value or a QVariantList); false, and no move, when none does.
    bool Locate(const QString& fieldNames, const QVariant& values, int options = 0);
    // Goes to the first record whose leading keys of the current index hold
    // the values.
    bool FindKey(const QVariantList& keyValues);
    // The result fields of the first record (of this cursor's rows) whose
    // key fields hold the values; null when there is none. Does not move.
    QVariant Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields) const;

    // ---- bookmarks
    TRecordBookmark GetBookmark() const;
    bool BookmarkValid(const TRecordBookmark& bookmark) const;
    // EDatabaseError "Record not found" for an invalid bookmark.
    void GotoBookmark(const TRecordBookmark& bookmark);

    // ---- editing
    void Edit();
    void Insert();
    void Append();
    // Inserts a record with the values (in field order; fewer values leave
    // the rest null) and posts it.
    void InsertRecord(const QVariantList& values = {});
    void AppendRecord(const QVariantList& values = {}) { InsertRecord(values); }
    void Post();
    void Cancel();
    void Delete();
    // Posts a pending edit.
    void CheckBrowseMode();
    // The edit buffer holds a change.
    bool Modified() const { return m_modified; }

    // Writes a value into one of this record set's rows without moving the
    // cursor and without this record set's events, as a post of that one
    // field: every cursor over the rows sees it at once. For bookkeeping a
    // module does on rows nobody edits through this cursor.
    void WriteRowValue(TndDataRecord* row, TRecordField& field, const QVariant& value);

    // ---- applying
    bool HasChanges() const;
    int ChangeCount() const;
    // Writes every change of the rows since the last apply to the table in
    // one transaction (a savepoint inside the caller's); on failure the
    // table and the cached rows stay as they were and EDatabaseError
    // carries the database's message. A pending edit is posted first.
    void ApplyUpdates();
    // The same for several record sets over tables of one database, in one
    // transaction.
    static void ApplyUpdates(const std::vector<TRecordSet*>& recordSets);
    // Every row goes, without a trace in the account (a memory record set's
    // "empty").
    void EmptyDataSet();

    // ---- links (grids, trees) and their buffer row
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_controlsDisabled > 0; }
    using ControlsGuard = TndBracketGuard<&TRecordSet::DisableControls, &TRecordSet::EnableControls>;
    // The row (0-based) that the fields read: the current row unless a link
    // chose another one.
    int ActiveRecord() const;
    void SetActiveRecord(int row);
    // The stored row at a position of this cursor (nullptr outside).
    TndDataRecord* RecordAt(int row) const;
    TndDataRecord* CurrentRecord() const;
    // Every row this record set shares with its clones, whatever its own
    // filter, range or order.
    const TndDataSet& Rows() const;

    // ---- events
    using Event = std::function<void(TRecordSet& dataSet)>;
    using AllowEvent = std::function<void(TRecordSet& dataSet, bool& allow)>;
    Event AfterOpen;
    AllowEvent BeforeInsert;
    Event OnNewRecord;
    Event AfterInsert;
    AllowEvent BeforeEdit;
    Event AfterEdit;
    AllowEvent BeforePost;
    Event AfterPost;
    Event AfterCancel;
    AllowEvent BeforeDelete;
    Event AfterDelete;
    Event BeforeScroll;
    Event AfterScroll;

private:
    friend class TRecordField;
    friend class TRecordSetLink;

    // The value a field reads, and an assignment through the edit buffer.
    QVariant FieldValue(const TRecordField& field) const;
    QVariant StoredValue(const TRecordField& field) const;
    void SetFieldValue(TRecordField& field, const QVariant& value);
    QVariant lookupValue(const TRecordField& field) const;
    void setLookupValue(TRecordField& field, const QVariant& value);

    void checkActive() const;
    void checkCanModify() const;
    void makeFields();
    void openView();
    void applyIndex();
    void setState(TRecordSetState state);
    bool fire(const AllowEvent& event);
    void fire(const Event& event);
    void gotoRow(int row);
    void gotoRecord(const TndDataRecord* record);
    void beginInsert(bool append);
    void postEdit();
    void postInsert();
    void checkKeyUnique(const std::vector<std::pair<int, QVariant>>& values, const TndDataRecord* self) const;
    void clearBuffer();
    bool rowMatches(
        const TndDataRecord* record, const std::vector<int>& fields, const QVariantList& values, int options) const;
    // How a search by these fields goes: their columns and the index whose
    // leading keys the first keyCount of them are (nullptr: a scan).
    struct SearchPlan {
        QString fieldNames;
        int options = 0;
        std::vector<int> fields;
        const TndIndex* index = nullptr;
        int keyCount = 0;
        bool unique = false; // the index of the table's key, all of it given
    };
    const SearchPlan& planFor(const QString& fieldNames, int options) const;
    // The row of the first record of this cursor that holds the values; -1
    // when none does.
    int findRow(const SearchPlan& plan, const QVariantList& values) const;
    QVariantList splitValues(const QVariant& values, int count) const;
    std::vector<int> storeFields(const QString& fieldNames) const;
    void storeClosed();

    // Holds the cursor quiet for its lifetime: the view's notices of the
    // cursor's own call do not reach the links one by one.
    void beginQuiet() { ++m_quiet; }
    void endQuiet() { --m_quiet; }
    using QuietScope = TndBracketGuard<&TRecordSet::beginQuiet, &TRecordSet::endQuiet>;

    // Links hear of changes unless controls are disabled or one of this
    // cursor's own calls will tell them at its end.
    void addLink(TRecordSetLink* link);
    void removeLink(TRecordSetLink* link);
    void tellDataSetChanged();
    void tellRecordChanged(TRecordField* field);
    void tellActiveChanged();

    // IndDataViewListener: the rows changed under the cursor.
    void ClearDataView() override { }
    void ActiveChanged() override;
    void RefreshGrid() override;
    void RecordChanged(int row) override;
    void InvalidateColumn(const QString&) override { }
    void GotoRecord(int row) override;
    int GetCurRecordIndex() override { return -1; }
    void SetCurRecordIndex(int) override { }

    QString m_name;
    std::shared_ptr<TRecordStore> m_store;
    TRecordSet* m_cloneSource = nullptr;
    std::vector<TRecordSet*> m_clones;
    std::unique_ptr<TndDataView> m_view;
    std::vector<std::unique_ptr<TRecordField>> m_fields;
    TRecordSetState m_state = TRecordSetState::Inactive;
    bool m_readOnly = false;

    QString m_indexFieldNames;
    QString m_indexName;
    QString m_filter;
    bool m_filtered = false;
    QVariantList m_rangeLow;
    QVariantList m_rangeHigh;
    bool m_hasRange = false;
    TRecordSet* m_master = nullptr;
    QString m_masterField;
    std::vector<TRecordSet*> m_details;

    bool m_bof = true;
    bool m_eof = true;
    // The edit buffer: per field of the rows, whether it was set and to what.
    TndDataRecord* m_editRecord = nullptr;
    std::vector<QVariant> m_buffer;
    std::vector<char> m_bufferSet;
    bool m_modified = false;

    int m_readRow = -1;
    int m_controlsDisabled = 0;
    int m_quiet = 0; // inside an own call: the links are told at its end
    bool m_missedNotice = false;
    std::vector<TRecordSetLink*> m_links;
    mutable std::vector<SearchPlan> m_plans; // made again at every open
};
