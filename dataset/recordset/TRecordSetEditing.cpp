// The record set's edit buffer, its states and the writing of rows:
// field values, Edit, Insert, Post, Cancel, Delete and the apply.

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
#include "platform/SqlDatabase.h"

#include <algorithm>

namespace
{

// A stored value in the record set's canonical form.
QVariant canonicalOf(const TndValue* value)
{
    // A missing value and a stored null both come out as an invalid QVariant, so sameValue treats
    // them as equal and callers need a single null test.
    if (!value || value->IsNull())
        return {};
    const TndFieldType type = value->DataType();
    if (ndIsTextType(type))
        return value->AsString();
    if (ndIsIntegerType(type))
        return value->AsInteger();
    if (type == TndFieldType::Boolean)
        return value->AsBoolean();
    // Whatever is not text, integer or Boolean is read as a number here, which is why sameValue
    // has a direct comparison for doubles.
    return value->AsFloat();
}

// Decides whether an assignment or a post changes anything: two nulls are equal, and a null
// differs from every real value. Without it, unchanged columns would be written and OnChange would
// fire for nothing.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (ndIsNull(a) || ndIsNull(b))
        return ndIsNull(a) && ndIsNull(b);
    // Canonical numbers of one field compare directly.
    if (a.metaType().id() == QMetaType::Double && b.metaType().id() == QMetaType::Double)
        return a.toDouble() == b.toDouble();
    return ndVariantsEqual(a, b);
}

} // namespace

// ---- field values ---------------------------------------------------------------

QVariant TRecordSet::FieldValue(const TRecordField& field) const
{
    if (!Active())
        return {};
    if (field.FieldKind() == TFieldKind::Lookup)
        return lookupValue(field);
    // The column in the shared rows, which is also the index into m_buffer and m_bufferSet.
    const int column = field.m_storeIndex;
    const int current = m_view->CurrentIndex();
    // m_readRow below 0 means that no link chose a row. When a link has chosen another row, the
    // buffer is bypassed, so a grid can paint row 3 from the store while row 5 is being edited.
    const bool readsCurrent = m_readRow < 0 || m_readRow == current;
    const TndDataRecord* record = nullptr;
    if (readsCurrent && (m_state == TRecordSetState::Edit || m_state == TRecordSetState::Insert)) {
        // A set column wins even when it was set to null. An unset one falls back to the edited
        // row, or to null while inserting, since a new row has nothing stored yet.
        if (m_bufferSet[column])
            return m_buffer[column];
        if (m_state == TRecordSetState::Insert)
            return {};
        record = m_editRecord;
    } else {
        record = readsCurrent ? CurrentRecord() : RecordAt(m_readRow);
    }
    return record ? canonicalOf(record->Values(column)) : QVariant();
}

// Like FieldValue for data fields, but past the edit buffer: in edit state it still gives what the
// row held before the edit, and in insert state nothing. It ignores m_readRow as well.
QVariant TRecordSet::StoredValue(const TRecordField& field) const
{
    if (!Active() || m_state == TRecordSetState::Insert)
        return {};
    if (field.FieldKind() == TFieldKind::Lookup)
        return lookupValue(field);
    const TndDataRecord* record = m_state == TRecordSetState::Edit ? m_editRecord : CurrentRecord();
    return record ? canonicalOf(record->Values(field.m_storeIndex)) : QVariant();
}

void TRecordSet::SetFieldValue(TRecordField& field, const QVariant& value)
{
    checkActive();
    if (m_state != TRecordSetState::Edit && m_state != TRecordSetState::Insert)
        throw EDatabaseError(QStringLiteral("数据集不在编辑或插入状态，不能修改字段“%1”。").arg(field.DisplayName()),
            QStringLiteral("Dataset not in edit or insert mode"));
    if (field.ReadOnly())
        throw EDatabaseError(QStringLiteral("字段“%1”不能修改。").arg(field.DisplayName()),
            QStringLiteral("Field '%1' cannot be modified").arg(field.FieldName()));
    // A lookup field has no column of its own to buffer; the assignment is turned into assignments
    // to its key fields.
    if (field.FieldKind() == TFieldKind::Lookup) {
        setLookupValue(field, value);
        return;
    }
    // Conversion comes before the buffer is touched, so a value the field refuses leaves the
    // earlier one in place.
    const QVariant converted = field.Convert(value);
    const int column = field.m_storeIndex;
    // The value to compare with is the buffered one if set, else the stored one. In insert state
    // an unset column counts as null, so assigning null to it changes nothing.
    QVariant old;
    if (m_bufferSet[column])
        old = m_buffer[column];
    else if (m_state == TRecordSetState::Edit && m_editRecord)
        old = canonicalOf(m_editRecord->Values(column));
    if (sameValue(old, converted))
        return;
    // The buffer is filled before OnChange fires, so the handler reads the new value. If it
    // assigns that same value again, the comparison above ends the call, and the event does not
    // repeat endlessly.
    m_buffer[column] = converted;
    m_bufferSet[column] = 1;
    m_modified = true;
    if (field.OnChange)
        field.OnChange(field);
    tellRecordChanged(&field);
}

QVariant TRecordSet::lookupValue(const TRecordField& field) const
{
    if (!field.LookupDataSet || !field.LookupDataSet->Active())
        return {};
    QVariantList keys;
    // The key values come from this record set's own fields. With KeyFields "A;B" a list of two
    // values is passed on, with "A" the bare value.
    for (const QString& name : field.KeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        keys.append(FieldByName(name).AsVariant());
    if (keys.isEmpty())
        return {};
    return field.LookupDataSet->Lookup(
        field.LookupKeyFields, keys.size() == 1 ? keys.front() : QVariant(keys), field.LookupResultField);
}

// Runs the lookup backwards: searches the lookup record set by its result field, takes that
// record's key values and assigns them to the key fields here.
void TRecordSet::setLookupValue(TRecordField& field, const QVariant& value)
{
    const QStringList keyNames = field.KeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (ndIsNull(value) || (ndIsTextVariant(value) && value.toString().isEmpty())) {
        for (const QString& name : keyNames)
            FieldByName(name).Clear();
        return;
    }
    const QVariant key = field.LookupDataSet
        ? field.LookupDataSet->Lookup(field.LookupResultField, value, field.LookupKeyFields)
        : QVariant();
    // Thrown before any key field is assigned, so a text that is not found leaves the record's
    // keys as they were.
    if (ndIsNull(key))
        throw EDatabaseError(
            QStringLiteral("“%1”不是字段“%2”的可选值。").arg(ndVariantToText(value), field.DisplayName()),
            QStringLiteral("'%1' is not a value of lookup field '%2'").arg(ndVariantToText(value), field.FieldName()));
    // One key field comes back as a bare value, several as a list; both are brought to a list in
    // the order of KeyFields.
    const QVariantList keys = keyNames.size() == 1 ? QVariantList { key } : key.toList();
    for (qsizetype i = 0; i < keyNames.size() && i < keys.size(); ++i)
        FieldByName(keyNames[i]).SetAsVariant(keys[i]);
}

void TRecordSet::clearBuffer()
{
    // Resets the entries but keeps the sizes, because field access indexes both vectors by column
    // without checking.
    std::fill(m_buffer.begin(), m_buffer.end(), QVariant());
    std::fill(m_bufferSet.begin(), m_bufferSet.end(), 0);
    m_modified = false;
}

// ---- states ---------------------------------------------------------------------

void TRecordSet::CheckBrowseMode()
{
    checkActive();
    // Details go first, while the master still stands on the record their rows belong to. The call
    // recurses, so details of details are settled before them.
    for (TRecordSet* detail : m_details)
        if (detail->Active())
            detail->CheckBrowseMode();
    // An untouched buffer is cancelled, not posted: an Insert in which nobody changed a value
    // leaves no row behind when the cursor moves on.
    if (m_state == TRecordSetState::Edit || m_state == TRecordSetState::Insert) {
        if (m_modified)
            Post();
        else
            Cancel();
    }
}

void TRecordSet::Edit()
{
    checkActive();
    if (m_state == TRecordSetState::Edit || m_state == TRecordSetState::Insert)
        return;
    // With no row to edit the call becomes an insert, so the insert events fire in place of
    // BeforeEdit and AfterEdit, and the state ends as Insert.
    if (RecordCount() == 0) {
        Insert();
        return;
    }
    // This cursor is not editing at this point, so what gets posted or cancelled here are the
    // edits of its details.
    CheckBrowseMode();
    checkCanModify();
    if (!fire(BeforeEdit))
        throw EAbort();
    clearBuffer();
    // The row itself is kept, not its position, so the edit stays with it when a post through
    // another cursor reorders the rows.
    m_editRecord = CurrentRecord();
    // Back to the current row; with another row chosen, FieldValue would read past the buffer.
    m_readRow = -1;
    setState(TRecordSetState::Edit);
    tellRecordChanged(nullptr);
    fire(AfterEdit);
}

void TRecordSet::Insert()
{
    beginInsert(false);
}

void TRecordSet::Append()
{
    beginInsert(true);
}

void TRecordSet::beginInsert(bool append)
{
    checkActive();
    CheckBrowseMode();
    checkCanModify();
    if (!fire(BeforeInsert))
        throw EAbort();
    fire(BeforeScroll);
    // Append differs from Insert only in where the cursor stands meanwhile. The store is given no
    // position at the post, and the cursor then goes to wherever the new row landed.
    if (append && RecordCount() > 0)
        gotoRow(RecordCount() - 1);
    clearBuffer();
    m_editRecord = nullptr;
    m_readRow = -1;
    setState(TRecordSetState::Insert);
    // A detail's new row belongs to its master's current record.
    if (m_master && m_master->Active() && m_master->RecordCount() > 0 && !m_view->KeyField().isEmpty()) {
        // The view's key field takes the master's value straight in the buffer, so neither the
        // ReadOnly test nor OnChange of SetFieldValue comes into play. It is set before
        // OnNewRecord, whose handler can therefore read or replace it.
        const TRecordField* key = FindField(m_view->KeyField());
        const TRecordField* masterField = m_master->FindField(m_masterField);
        if (key && masterField && key->FieldKind() == TFieldKind::Data) {
            m_buffer[key->m_storeIndex] = key->Convert(masterField->AsVariant());
            m_bufferSet[key->m_storeIndex] = 1;
        }
    }
    try {
        fire(OnNewRecord);
    } catch (...) {
        // A throwing handler must not leave the cursor in insert state; the exception itself goes
        // on unchanged.
        clearBuffer();
        setState(TRecordSetState::Browse);
        throw;
    }
    // Defaults from the master and from OnNewRecord do not count as a change, so CheckBrowseMode
    // drops a record holding nothing else. They stay marked as set, though, and are written if the
    // record is posted.
    m_modified = false;
    tellDataSetChanged();
    fire(AfterInsert);
    fire(AfterScroll);
}

void TRecordSet::InsertRecord(const QVariantList& values)
{
    Insert();
    int next = 0;
    for (const QVariant& value : values) {
        // Only data fields take values. With fields ID, a lookup and Name, the values {7, "x"} go
        // to ID and Name; values beyond the last data field are ignored.
        while (next < FieldCount() && Fields(next)->FieldKind() != TFieldKind::Data)
            ++next;
        if (next >= FieldCount())
            break;
        Fields(next++)->SetAsVariant(value);
    }
    // Nothing typed is still a record the caller asked for.
    m_modified = true;
    Post();
}

void TRecordSet::Post()
{
    // postEdit and postInsert clear the buffer only after the store has taken the values. A
    // duplicate key therefore leaves state and buffer in place, to be corrected or cancelled.
    checkActive();
    if (m_state != TRecordSetState::Edit && m_state != TRecordSetState::Insert)
        return;
    if (!fire(BeforePost))
        throw EAbort();
    // The handler may have cancelled the edit itself.
    if (m_state == TRecordSetState::Edit)
        postEdit();
    else if (m_state == TRecordSetState::Insert)
        postInsert();
    else
        return;
    tellDataSetChanged();
    fire(AfterPost);
}

void TRecordSet::postEdit()
{
    // A local copy, since m_editRecord is cleared before the cursor is sent back to the row.
    TndDataRecord* record = m_editRecord;
    // Another cursor over the same rows may have deleted the row during the edit; this must be
    // known before its values are read.
    if (!m_store->Contains(record))
        throw EDatabaseError(QStringLiteral("该记录已被删除，修改无法保存。"), QStringLiteral("Record was deleted"));
    std::vector<std::pair<int, QVariant>> values;
    bool keyChanged = false;
    const std::vector<int>& keys = m_store->KeyFields();
    for (size_t column = 0; column < m_bufferSet.size(); ++column) {
        // Columns set back to their stored value are skipped: 5 changed to 7 and then to 5 again
        // is marked as set, yet writes nothing.
        if (!m_bufferSet[column] || sameValue(m_buffer[column], canonicalOf(record->Values(int(column)))))
            continue;
        values.emplace_back(int(column), m_buffer[column]);
        if (std::find(keys.begin(), keys.end(), int(column)) != keys.end())
            keyChanged = true;
    }
    if (keyChanged)
        checkKeyUnique(values, record);
    {
        QuietScope quiet(*this);
        m_store->WriteRecord(record, values);
    }
    clearBuffer();
    m_editRecord = nullptr;
    setState(TRecordSetState::Browse);
    // The new values may have moved the row in this cursor's order, so it is looked for by record,
    // not by its old position.
    gotoRecord(record);
    m_bof = m_eof = RecordCount() == 0;
}

void TRecordSet::postInsert()
{
    // Nulls are left out, as an absent column already stands for null. A key column left out this
    // way is caught by checkKeyUnique.
    std::vector<std::pair<int, QVariant>> values;
    for (size_t column = 0; column < m_bufferSet.size(); ++column)
        if (m_bufferSet[column] && !ndIsNull(m_buffer[column]))
            values.emplace_back(int(column), m_buffer[column]);
    checkKeyUnique(values, nullptr);
    TndDataRecord* record = nullptr;
    {
        QuietScope quiet(*this);
        record = m_store->AddRecord(values);
    }
    clearBuffer();
    setState(TRecordSetState::Browse);
    gotoRecord(record);
    m_bof = m_eof = RecordCount() == 0;
}

void TRecordSet::checkKeyUnique(const std::vector<std::pair<int, QVariant>>& values, const TndDataRecord* self) const
{
    // Builds the key the row would have after the write: stored values of self, overlaid with the
    // given ones. For a key of two columns stored as (1, 2), with 3 given for the second, it
    // searches for (1, 3).
    const std::vector<int>& keys = m_store->KeyFields();
    // Rows held in memory only, or without a key, may repeat values freely.
    if (keys.empty() || m_store->InMemory())
        return;
    QVariantList key;
    for (int column : keys) {
        QVariant value;
        if (self)
            value = canonicalOf(self->Values(column));
        for (const auto& [field, given] : values)
            if (field == column)
                value = given;
        const QString name = m_store->Data().Fields().Items(column)->FieldName();
        if (ndIsNull(value))
            throw EDatabaseError(QStringLiteral("字段“%1”必须有值。").arg(name),
                QStringLiteral("Field '%1' must have a value").arg(name));
        key.append(value);
    }
    const TndIndex* index = m_store->Data().FindIndex(m_store->KeyIndexName());
    if (!index)
        return;
    const int first = index->FindKeyIndex(QVariant(key));
    const int last = first < 0 ? -1 : index->FindLastKeyIndex(QVariant(key));
    // The positions first to last hold the records with this key; with no hit both are -1 and the
    // loop does not run. The row being changed is no duplicate of itself, while for an insert self
    // is nullptr and any hit counts.
    for (int p = first; p >= 0 && p <= last; ++p) {
        if (index->Records(p) == self)
            continue;
        QStringList texts;
        for (const QVariant& value : key)
            texts.append(ndVariantToText(value));
        throw EDatabaseError(QStringLiteral("关键字重复：%1。").arg(texts.join(QStringLiteral(", "))),
            QStringLiteral("Key violation in '%1'").arg(m_store->Name()));
    }
}

void TRecordSet::Cancel()
{
    // Does nothing outside edit and insert, so EmptyDataSet can call it whatever the state. A new
    // row exists only in the buffer until its post, so dropping the buffer is enough to undo it.
    if (m_state != TRecordSetState::Edit && m_state != TRecordSetState::Insert)
        return;
    clearBuffer();
    m_editRecord = nullptr;
    m_readRow = -1;
    setState(TRecordSetState::Browse);
    m_bof = m_eof = RecordCount() == 0;
    tellDataSetChanged();
    fire(AfterCancel);
}

void TRecordSet::Delete()
{
    checkActive();
    // A row not yet posted is simply dropped: AfterCancel fires, and none of the delete events.
    if (m_state == TRecordSetState::Insert) {
        Cancel();
        return;
    }
    if (RecordCount() == 0)
        throw EDatabaseError(QStringLiteral("数据集中没有记录，无法删除。"),
            QStringLiteral("Cannot perform this operation on an empty dataset"));
    checkCanModify();
    if (!fire(BeforeDelete))
        throw EAbort();
    fire(BeforeScroll);
    // Picked before the edit state is left, because m_editRecord is cleared just below. The
    // pending changes are dropped, not posted, as their row is going away.
    TndDataRecord* record = m_state == TRecordSetState::Edit ? m_editRecord : CurrentRecord();
    if (m_state == TRecordSetState::Edit) {
        clearBuffer();
        m_editRecord = nullptr;
        setState(TRecordSetState::Browse);
    }
    {
        QuietScope quiet(*this);
        m_readRow = -1;
        // The row under edit may already have been deleted through another cursor. Then only the
        // state is tidied, and the closing notices and events still follow.
        if (m_store->Contains(record))
            m_view->DeleteRecord(record);
    }
    m_bof = m_eof = RecordCount() == 0;
    tellDataSetChanged();
    fire(AfterDelete);
    fire(AfterScroll);
}

void TRecordSet::WriteRowValue(TndDataRecord* row, TRecordField& field, const QVariant& value)
{
    checkActive();
    checkCanModify();
    // The field must belong to this very record set, as its column number is used on this store's
    // rows; even a clone's field is refused.
    if (field.FieldKind() != TFieldKind::Data || &field.DataSet() != this)
        throw EDatabaseError(QStringLiteral("字段“%1”不能写入。").arg(field.DisplayName()),
            QStringLiteral("Field '%1' is no data field of '%2'").arg(field.FieldName(), m_name));
    if (!m_store->Contains(row))
        throw EDatabaseError(QStringLiteral("该记录已被删除，修改无法保存。"), QStringLiteral("Record was deleted"));
    const QVariant converted = field.Convert(value);
    // An equal value ends the call without a write and without a notice to the links.
    if (sameValue(converted, canonicalOf(row->Values(field.m_storeIndex))))
        return;
    if (m_store->KeyIsField(field.m_storeIndex))
        checkKeyUnique({ { field.m_storeIndex, converted } }, row);
    {
        QuietScope quiet(*this);
        m_store->WriteValue(row, field.m_storeIndex, converted);
    }
    // The cursor's own edit buffer is left alone. If it is editing this row and has the same
    // column set, the buffered value replaces this one at the post.
    tellDataSetChanged();
}

// ---- applying -------------------------------------------------------------------

bool TRecordSet::HasChanges() const
{
    // The account of changes belongs to the store, which clones share, so their posts count here
    // too. Values still in an edit buffer do not.
    return m_store->HasChanges();
}

int TRecordSet::ChangeCount() const
{
    return m_store->ChangeCount();
}

void TRecordSet::ApplyUpdates()
{
    checkActive();
    // Posting must come first, as only posted values reach the store. The static form does not do
    // this itself and takes the stores as they stand.
    CheckBrowseMode();
    ApplyUpdates({ this });
}

void TRecordSet::ApplyUpdates(const std::vector<TRecordSet*>& recordSets)
{
    std::vector<TRecordStore*> stores;
    for (TRecordSet* set : recordSets) {
        if (!set || !set->Active())
            continue;
        // A record set and its clones have one store; listing it once keeps its changes from being
        // written twice.
        if (std::find(stores.begin(), stores.end(), set->m_store.get()) == stores.end())
            stores.push_back(set->m_store.get());
    }
    SqlDatabase* db = nullptr;
    for (const TRecordStore* store : stores) {
        // Only stores with something to write for a database decide which one is used. If none
        // has, db stays null and no transaction is opened.
        if (store->InMemory() || !store->HasChanges())
            continue;
        if (db && db != store->Connection())
            throw EDatabaseError(QStringLiteral("不同数据库的数据不能在一个事务中保存。"),
                QStringLiteral("Record sets of different databases in one apply"));
        db = store->Connection();
    }
    if (db) {
        try {
            SqlTransaction transaction(*db);
            for (TRecordStore* store : stores)
                store->WriteChanges();
            transaction.commit();
        } catch (const EDatabaseError&) {
            // Must precede the EQmError handler, which would otherwise catch this derived type too
            // and wrap its message a second time.
            throw;
        } catch (const EQmError& error) {
            // Other failures are turned into EDatabaseError, so a caller has one type to catch for
            // a failed apply.
            throw EDatabaseError(QStringLiteral("保存数据失败：%1").arg(error.userMessage()), error.detail());
        } catch (const std::exception& error) {
            throw EDatabaseError(QStringLiteral("保存数据失败。"), QString::fromLocal8Bit(error.what()));
        }
    }
    // Only once the database holds everything do the rows count as stored.
    for (TRecordStore* store : stores)
        store->MarkApplied();
}

void TRecordSet::EmptyDataSet()
{
    checkActive();
    // A pending edit is dropped, not posted, and before the rows go: m_editRecord would otherwise
    // point to a row that no longer exists.
    Cancel();
    {
        QuietScope quiet(*this);
        if (m_store->InMemory())
            m_store->Clear();
        else
            m_store->Data().DeleteAll();
    }
    // A row chosen by a link is gone as well, so reading returns to the current record, of which
    // there is none.
    m_readRow = -1;
    m_bof = m_eof = true;
    tellDataSetChanged();
}
