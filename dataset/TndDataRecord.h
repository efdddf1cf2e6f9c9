#pragma once

#include "dataset/TndBracketGuard.h"
#include "dataset/TndTypes.h"
#include "dataset/TndValue.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class TndField;

// One record of a data set: its values in field order, its state (new,
// modified, cancelled) and its edit bracket (BeginUpdate/EndUpdate/Cancel
// with a backup copy). Record classes of the data modules derive from it and
// override AfterInitValues to keep direct references to their values.
class TndDataRecord
{
public:
    explicit TndDataRecord(TndDataSet* dataSet);
    virtual ~TndDataRecord();
    TndDataRecord(const TndDataRecord&) = delete;
    TndDataRecord& operator=(const TndDataRecord&) = delete;

    TndDataSet* DataSet() const { return m_dataSet; }
    // Position in the data set's record list; -1 until placed.
    int RecordNo() const { return m_recordNo; }

    // The value at a field index; nullptr outside the range.
    TndValue* Values(int fieldIndex) const { return m_values.Items(fieldIndex); }
    const TndValueList& ValueList() const { return m_values; }
    TndValueList& ValueList() { return m_values; }
    // The first value whose field's FieldName equals the name ignoring case;
    // nullptr when there is none.
    TndValue* ValueByName(const QString& fieldName) const;
    // One name: the value's AsVariant. Several ";"-separated names: a
    // QVariantList of them in order. A name that is no field raises EndDataSet
    // "Can not find field '%s'".
    QVariant GetFieldValues(const QString& fieldNames) const;

    // One value per field definition, then AfterInitValues.
    void CreateValues();

    // The edit bracket. The outermost BeginUpdate keeps a backup of every
    // value; the outermost EndUpdate re-indexes the record and tells the views
    // once; Cancel puts the backup back (a record still being added is dropped
    // instead and must not be used afterwards).
    void BeginUpdate();
    void EndUpdate();
    void Cancel();
    bool InUpdate() const { return m_updateLevel > 0; }
    // While the close of an update bracket is announced (a change of the
    // record without a value): whether the field's value differs from what it
    // held when the bracket opened. True whenever that is not known: outside
    // such an announcement, for a record being added, for a value made inside
    // the bracket.
    bool ChangedInClosedUpdate(const TndField* field) const;
    int UpdateLevel() const { return m_updateLevel; }
    using UpdateGuard = TndBracketGuard<&TndDataRecord::BeginUpdate, &TndDataRecord::EndUpdate>;

    // Added and never stored (the save writes it with INSERT).
    bool IsNew() const { return m_isNew; }
    // A value changed since the record was last loaded or saved.
    bool Modified() const { return m_modified; }
    // The values changed since the record was last loaded or saved, each once,
    // in order of first change.
    std::vector<TndValue*> AssignedValues() const;

    // Called by the change protocol after a value was stored: marks the record
    // for re-indexing, records the change and tells the views.
    virtual void ValueChanged(TndValue* value);

    // Loading: sets a value from a storage column (a null QVariant is a null
    // column). Raises EndDataSet "Can not find field %d" for an index the
    // record has no value for.
    void LoadFieldValue(int fieldIndex, const QVariant& column);
    // Finds or creates the value of the field and sets it.
    TndValue* LoadValue(TndField* field, const QVariant& value, bool isNull);
    // Not new, not modified, no stored values kept.
    void MarkStored();
    // MarkStored, then the assigned values are forgotten.
    void MarkSaved();

    // State the data set and its views work with.
    bool IsEventLocked() const { return m_eventLock; }
    bool IsCancelled() const { return m_cancelled; }
    // Above 0 while the record is being added: the bracket level at which the
    // add commits (INT_MAX: when the add itself is over).
    int PendingNewLevel() const { return m_pendingNewLevel; }
    void SetPendingNewLevel(int level) { m_pendingNewLevel = level; }
    bool IsPendingNew() const { return m_pendingNewLevel > 0; }

    // Holds the record's event lock for its lifetime: the record's events do
    // not fire while one of its own handlers runs.
    class EventLock
    {
    public:
        explicit EventLock(TndDataRecord* record)
            : m_record(record)
        {
            m_record->m_eventLock = true;
        }
        ~EventLock() { m_record->m_eventLock = false; }
        EventLock(const EventLock&) = delete;
        EventLock& operator=(const EventLock&) = delete;

    private:
        TndDataRecord* m_record;
    };

protected:
    // Called once the values exist; record classes take their references here.
    virtual void AfterInitValues() { }

private:
    friend class TndDataSet;
    friend class TndIndex;
    friend class TndIndexList;
    friend class TndValue;

    void noteAssigned(TndValue* value);
    void restoreFromBackup();

    // What the record's values keep apart from themselves, because few have
    // it: their stored and proposed values.
    struct ValueExtra {
        const TndValue* value;
        TndValueData stored;
        QVariant newValue;
    };
    ValueExtra* findExtra(const TndValue* value);
    // The value's extra, added when it has none.
    ValueExtra& extraOf(const TndValue* value);
    void dropExtra(const TndValue* value);

    int m_recordNo = -1;
    TndDataSet* m_dataSet;
    int m_updateLevel = 0;
    int m_pendingNewLevel = 0;
    int m_assignCount = 0;
    quint64 m_dirtyIndexes = 0; // one bit per index slot: waiting to be re-placed
    quint64 m_placedIndexes = 0; // one bit per index slot: in that index
    // Where the record's keys sit in the first indexes (by index slot) that
    // hold it; further indexes keep that themselves.
    static constexpr int kOwnIndexEntries = 4;
    quint32 m_indexEntries[kOwnIndexEntries] = {};
    bool m_eventLock = false;
    bool m_cancelled = false;
    bool m_isNew = false;
    bool m_modified = false;
    bool m_indexAll = false;
    bool m_inChangedList = false;
    std::unique_ptr<TndDataRecord> m_backup;
    std::vector<ValueExtra> m_valueExtras; // outlives m_values, whose values release theirs
    TndValueList m_values;
};
