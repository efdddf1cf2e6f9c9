/*
 * Runs the edit life of one record. A changed value reaches ValueChanged, which marks it for the
 * indexes and numbers it by first change; outside a bracket the record is re-indexed and announced
 * at once, inside one that waits for the outermost EndUpdate, which reports the record as a whole.
 * The bracket rests on a backup record and on level counters shared with TndDataSet, which carries
 * out cancels and takes back records still being added.
 */
#include "dataset/TndDataRecord.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndField.h"

#include <QScopeGuard>
#include <algorithm>

TndDataRecord::TndDataRecord(TndDataSet* dataSet)
    : m_dataSet(dataSet)
    , m_values(this)
{
}

TndDataRecord::~TndDataRecord() = default;

TndValue* TndDataRecord::ValueByName(const QString& fieldName) const
{
    const TndField* field = m_dataSet ? m_dataSet->Fields().FindField(fieldName) : nullptr;
    if (field) {
        // The position is only a shortcut. The Field() check rejects a value list that is out of
        // step with the field list, and Find then searches for the value.
        TndValue* value = m_values.Items(field->Index());
        if (value && value->Field() == field)
            return value;
        if ((value = m_values.Find(field)))
            return value;
    }
    // Values of fields that are not (or no longer) in the data set's list.
    for (int i = 0; i < m_values.Count(); ++i) {
        TndValue* value = m_values.Items(i);
        if (value->Field() != field && value->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return value;
    }
    return nullptr;
}

QVariant TndDataRecord::GetFieldValues(const QString& fieldNames) const
{
    const auto valueOf = [this](const QString& name) {
        const TndValue* value = ValueByName(name.trimmed());
        if (!value)
            throw EndDataSet(QStringLiteral("Can not find field '%1'").arg(name.trimmed()));
        return value->AsVariant();
    };
    if (!fieldNames.contains(QLatin1Char(';')))
        return valueOf(fieldNames);
    QVariantList values;
    for (const QString& name : fieldNames.split(QLatin1Char(';')))
        values.append(valueOf(name));
    return values;
}

void TndDataRecord::CreateValues()
{
    m_values.CreateFor(m_dataSet->Fields());
    AfterInitValues();
}

std::vector<TndValue*> TndDataRecord::AssignedValues() const
{
    std::vector<TndValue*> assigned;
    for (int i = 0; i < m_values.Count(); ++i) {
        TndValue* value = m_values.Items(i);
        if (value->m_assignOrder > 0)
            assigned.push_back(value);
    }
    std::sort(assigned.begin(), assigned.end(),
        [](const TndValue* a, const TndValue* b) { return a->m_assignOrder < b->m_assignOrder; });
    return assigned;
}

void TndDataRecord::noteAssigned(TndValue* value)
{
    // 0 means unassigned, so only the first change takes a number: changing A, B and A again
    // leaves A with 1 and B with 2, and AssignedValues lists A before B.
    if (value->m_assignOrder == 0)
        value->m_assignOrder = ++m_assignCount;
}

void TndDataRecord::ValueChanged(TndValue* value)
{
    TndDataSet* dataSet = m_dataSet;
    if (dataSet->IsLoading())
        return;
    if (dataSet->IndexList().Count() > 0)
        dataSet->IndexList().MarkChanged(this, value->Field());
    m_indexAll = false;
    m_modified = true;
    noteAssigned(value);
    // A record outside the data set (created and not yet added, or taken
    // out) is neither placed nor announced: nobody may keep a pointer to it.
    // Its marks stay, so adding it places it.
    if (m_recordNo < 0)
        return;
    if (!InUpdate())
        dataSet->ReindexRecord(this);
    if (!InUpdate()) {
        dataSet->RecordChanged(this, value, TndNotifyKind::RecordChanged);
        dataSet->DispatchAfterRecordChanged(this);
    }
    dataSet->RefreshLookups(value->Field(), this);
}

void TndDataRecord::LoadFieldValue(int fieldIndex, const QVariant& column)
{
    TndValue* value = Values(fieldIndex);
    if (!value)
        throw EndDataSet(QStringLiteral("Can not find field %1").arg(fieldIndex));
    // The force flag is raised only for a null value receiving a non-null column. The guard lowers
    // it even when the setter throws, so it can't reach a later assignment.
    struct ClearForce {
        TndValue* value;
        ~ClearForce() { value->SetForceChange(false); }
    } clearForce { value };
    const bool columnNull = ndIsNull(column);
    if (value->IsNull() && !columnNull)
        value->SetForceChange(true);
    if (columnNull)
        value->Clear();
    else
        value->SetAsVariant(column);
}

TndValue* TndDataRecord::LoadValue(TndField* field, const QVariant& newValue, bool isNull)
{
    TndValue* value = m_values.FindOrCreate(field);
    struct ClearForce {
        TndValue* value;
        ~ClearForce() { value->SetForceChange(false); }
    } clearForce { value };
    // Has to be tested before SetNullFlag, which overwrites the state it reads.
    if (value->IsNull() && !isNull)
        value->SetForceChange(true);
    value->SetNullFlag(isNull);
    value->SetAsVariant(newValue);
    return value;
}

void TndDataRecord::MarkStored()
{
    m_isNew = false;
    m_modified = false;
    if (m_dataSet->IsLoading() || m_valueExtras.empty())
        return; // values keep no stored value while their data set loads
    for (ValueExtra& extra : m_valueExtras) {
        const_cast<TndValue*>(extra.value)->m_hasStored = false;
        extra.stored = TndValueData();
    }
    // An entry can carry a stored and a proposed value. With the stored half gone, it stays only
    // where m_hasNew says the proposed half is still in use.
    std::erase_if(m_valueExtras, [](const ValueExtra& extra) { return !extra.value->m_hasNew; });
}

TndDataRecord::ValueExtra* TndDataRecord::findExtra(const TndValue* value)
{
    for (ValueExtra& extra : m_valueExtras) {
        if (extra.value == value)
            return &extra;
    }
    return nullptr;
}

TndDataRecord::ValueExtra& TndDataRecord::extraOf(const TndValue* value)
{
    if (ValueExtra* extra = findExtra(value))
        return *extra;
    // The reference points into a vector: adding or dropping another extra can invalidate it, so
    // don't hold it across such a call.
    return m_valueExtras.emplace_back(ValueExtra { value, TndValueData(), QVariant() });
}

void TndDataRecord::dropExtra(const TndValue* value)
{
    std::erase_if(m_valueExtras, [value](const ValueExtra& extra) { return extra.value == value; });
}

void TndDataRecord::MarkSaved()
{
    MarkStored();
    for (int i = 0; i < m_values.Count(); ++i)
        m_values.Items(i)->m_assignOrder = 0;
    m_assignCount = 0;
}

void TndDataRecord::BeginUpdate()
{
    // A record still being added needs no backup: its cancel drops it.
    if (m_updateLevel == 0 && m_pendingNewLevel == 0) {
        m_backup = m_dataSet->CreateRecord();
        const TndFieldList& fields = m_dataSet->Fields();
        // Equal counts suggest the usual layout, so the copies are made in one go and paired by
        // position. The loop still checks each pair's field and falls back to FindOrCreate where
        // they differ.
        const bool inFieldOrder = m_values.Count() == fields.Count();
        if (inFieldOrder)
            m_backup->m_values.CreateFor(fields);
        for (int i = 0; i < m_values.Count(); ++i) {
            const TndValue* value = m_values.Items(i);
            TndValue* copy = inFieldOrder && m_backup->m_values.Items(i)->Field() == value->Field()
                ? m_backup->m_values.Items(i)
                : m_backup->m_values.FindOrCreate(value->Field());
            copy->CopyFrom(*value);
        }
    }
    ++m_updateLevel;
    // Called after the backup is complete and the level raised, so changes made by the handler
    // belong to the bracket and a cancel undoes them.
    if (m_updateLevel == 1 && !m_dataSet->IsLoading() && m_dataSet->BeforeRecordUpdate)
        m_dataSet->BeforeRecordUpdate(this);
}

void TndDataRecord::EndUpdate()
{
    if (m_updateLevel == 0)
        return;
    --m_updateLevel;
    TndDataSet* dataSet = m_dataSet;
    if (m_updateLevel == 0 && m_cancelled) {
        dataSet->CancelRecord(this); // may drop this record
        return;
    }
    std::unique_ptr<TndDataRecord> before;
    // Moved to a local so that the old values last through the announcements below, while a
    // handler that opens a new bracket on this record can fill m_backup afresh.
    if (m_updateLevel == 0)
        before = std::move(m_backup);
    if (m_modified && m_updateLevel == 0 && m_recordNo >= 0) {
        // A handler may close another record's bracket meanwhile. Keeping the outer pair and
        // putting it back, also on an exception, lets ChangedInClosedUpdate answer for the right
        // record again.
        const TndDataSet::ClosedUpdate outer = dataSet->m_closedUpdate;
        dataSet->m_closedUpdate = { this, before.get() };
        const auto restore = qScopeGuard([dataSet, outer] { dataSet->m_closedUpdate = outer; });
        dataSet->ReindexRecord(this);
        dataSet->RecordChanged(this, nullptr, TndNotifyKind::RecordChanged);
        dataSet->DispatchAfterRecordChanged(this);
        dataSet->RefreshLookups(nullptr, this);
    }
    // With AddRecord(true) the pending level is 1. The add's own EndUpdate goes from 2 to 1 and
    // leaves it pending; the caller's goes from 1 to 0 and commits the add.
    if (m_updateLevel < m_pendingNewLevel)
        m_pendingNewLevel = 0;
    if (m_updateLevel == 0 && !dataSet->IsLoading() && dataSet->AfterRecordUpdated)
        dataSet->AfterRecordUpdated(this);
    if (m_updateLevel == 0 && dataSet->RoutedRecord() == this)
        dataSet->ClearRouting();
}

bool TndDataRecord::ChangedInClosedUpdate(const TndField* field) const
{
    const TndDataSet::ClosedUpdate& closed = m_dataSet->m_closedUpdate;
    if (closed.record != this || !closed.before)
        return true;
    const TndValue* now = m_values.Find(field);
    const TndValue* then = closed.before->m_values.Find(field);
    if (!now || !then)
        return true;
    // Null flags decide first: two nulls are equal whatever raw content they still hold.
    if (now->IsNull() || then->IsNull())
        return now->IsNull() != then->IsNull();
    // The number's bits (a real's included) or the text.
    return now->RawInteger() != then->RawInteger() || now->RawText() != then->RawText();
}

void TndDataRecord::Cancel()
{
    if (m_updateLevel == 0)
        throw EndDataSet(QStringLiteral("Please call BeginUpdate before Cancel"));
    m_cancelled = true;
    // One of the record's handlers is running and its callers still work with the record, so only
    // the mark is set.
    if (m_eventLock)
        return; // the outermost EndUpdate carries it out
    // Closes all nested levels at once: after a cancel at level 3, the EndUpdate calls still due
    // on a restored record find level 0 and return.
    m_updateLevel = 0;
    m_dataSet->CancelRecord(this); // may drop this record
}

void TndDataRecord::restoreFromBackup()
{
    if (!m_backup) {
        // Opened while being added: every value was null then.
        for (int i = 0; i < m_values.Count(); ++i)
            m_values.Items(i)->SetNullFlag(true);
        return;
    }
    for (int i = 0; i < m_backup->m_values.Count(); ++i) {
        const TndValue* saved = m_backup->m_values.Items(i);
        m_values.FindOrCreate(saved->Field())->CopyFrom(*saved);
    }
}
