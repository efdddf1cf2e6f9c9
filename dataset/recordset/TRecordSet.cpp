// The record set's set-up, open state, fields, order, links and the notices
// of its view. Moving and searching are in TRecordSetPosition.cpp; editing,
// applying and the field values in TRecordSetEditing.cpp.

#include "dataset/recordset/TRecordSet.h"

#include "dataset/TndConvert.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndField.h"
#include "dataset/TndIndex.h"
#include "dataset/TndValue.h"
#include "dataset/recordset/TRecordField.h"
#include "dataset/recordset/TRecordSetLink.h"
#include "dataset/recordset/TRecordStore.h"

#include <algorithm>

namespace
{

// Splits a semicolon list: " ID ; ;Name" gives ID and Name. Parts made of spaces survive the split
// and become empty only by trimming, so they are removed afterwards.
QStringList splitNames(const QString& names)
{
    QStringList list = names.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& name : list)
        name = name.trimmed();
    list.removeAll(QString());
    return list;
}

} // namespace

// The store is held by shared pointer because a clone takes over its source's store. The view
// belongs to this record set alone, which gives each cursor its own position, order and filter
// over the same rows.
TRecordSet::TRecordSet(const QString& name)
    : m_name(name)
    , m_store(std::make_shared<TRecordStore>(name))
    , m_view(std::make_unique<TndDataView>(name))
{
    m_view->AddListener(this);
}

TRecordSet::~TRecordSet()
{
    // Links, details and clones hold plain pointers to this record set, so they are cleared before
    // it goes. Detail views also let go of m_view here, as it is freed at the end.
    for (TRecordSetLink* link : m_links)
        link->m_recordSet = nullptr;
    m_links.clear();
    for (TRecordSet* detail : m_details) {
        detail->m_master = nullptr;
        detail->m_view->SetMasterDataView(nullptr);
    }
    if (m_master)
        std::erase(m_master->m_details, this);
    // A clone still keeps the store alive through its shared pointer. With no source left it acts
    // as an owner, so its own Close will also close the store.
    for (TRecordSet* clone : m_clones)
        clone->m_cloneSource = nullptr;
    if (m_cloneSource)
        std::erase(m_cloneSource->m_clones, this);
    // Removed before the view is freed, so the view's teardown cannot call back into an object
    // that is half destroyed.
    m_view->RemoveListener(this);
    m_view.reset();
}

// ---- set-up ---------------------------------------------------------------------

void TRecordSet::SetTable(SqlDatabase* connection, const QString& tableName)
{
    // A clone is refused even when closed, because the store it would change is its source's too.
    if (Active() || m_cloneSource)
        throw EDatabaseError(QStringLiteral("数据集已打开，无法更换数据表。"),
            QStringLiteral("Can not change the table of an open or cloned record set"));
    m_store->SetTable(connection, tableName);
}

void TRecordSet::AddFieldDef(const QString& name, TndFieldType type, int size)
{
    if (Active() || m_cloneSource)
        throw EDatabaseError(QStringLiteral("数据集已打开，无法增加字段。"),
            QStringLiteral("Can not add a field on an open or cloned record set"));
    m_store->AddFieldDef(name, type, size);
}

TRecordField& TRecordSet::AddLookupField(const QString& name, const QString& keyFields, TRecordSet& lookupDataSet,
    const QString& lookupKeyFields, const QString& lookupResultField)
{
    if (Active())
        throw EDatabaseError(QStringLiteral("数据集已打开，无法增加字段。"),
            QStringLiteral("Can not add a field on an open record set"));
    // WideString is a placeholder until makeFields takes the type of the result field at opening.
    // The lookup record set is kept by plain pointer and is not owned.
    auto field = std::make_unique<TRecordField>(*this, name, TFieldKind::Lookup, TndFieldType::WideString, 0);
    field->KeyFields = keyFields;
    field->LookupDataSet = &lookupDataSet;
    field->LookupKeyFields = lookupKeyFields;
    field->LookupResultField = lookupResultField;
    field->m_index = FieldCount();
    m_fields.push_back(std::move(field));
    // The reference outlives later additions and reopening, since the list moves the owning
    // pointers and not the fields.
    return *m_fields.back();
}

void TRecordSet::CloneCursor(TRecordSet& source)
{
    if (&source == this)
        return;
    Close();
    if (m_cloneSource)
        std::erase(m_cloneSource->m_clones, this);
    // Clones hang on the owner of the store, never on another clone: if B is a clone of A, cloning
    // B makes A the source. Close relies on this to reach all clones from one list.
    TRecordSet* root = source.m_cloneSource ? source.m_cloneSource : &source;
    m_store = root->m_store;
    m_cloneSource = root;
    root->m_clones.push_back(this);
    // Data fields describe the columns of the former store and are made anew at opening. Lookup
    // fields are this record set's own and stay.
    std::erase_if(m_fields, [](const auto& field) { return field->FieldKind() == TFieldKind::Data; });
    if (source.Active())
        Open();
}

// ---- open state -----------------------------------------------------------------

void TRecordSet::Open()
{
    if (Active())
        return;
    // The order matters: makeFields reads the columns of the open store, and openView needs both.
    // The state is Browse before links and handlers are told, so they find the record set ready to
    // read.
    m_store->Open();
    makeFields();
    openView();
    setState(TRecordSetState::Browse);
    m_bof = true;
    m_eof = RecordCount() == 0;
    m_readRow = -1;
    tellActiveChanged();
    fire(AfterOpen);
    fire(AfterScroll);
}

void TRecordSet::Close()
{
    if (!Active())
        return;
    // A pending edit is cancelled, not posted, and while the view is still open.
    if (m_state == TRecordSetState::Edit || m_state == TRecordSetState::Insert)
        Cancel();
    {
        // The view's own closing notice must not reach storeClosed from here; it is called once
        // below, after the master is detached.
        QuietScope quiet(*this);
        m_view->Close();
        m_view->SetMasterDataView(nullptr);
    }
    storeClosed();
    if (!m_cloneSource) {
        // Only the owner closes the store, and its clones close first because they stand on the
        // same rows. The list is copied since closing a clone tells its links, and their code may
        // change the list.
        const std::vector<TRecordSet*> clones = m_clones;
        for (TRecordSet* clone : clones)
            clone->Close();
        m_store->Close();
    }
}

void TRecordSet::SetActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

void TRecordSet::storeClosed()
{
    // Both Close and the view's notice lead here, so the second call must do nothing; otherwise
    // links would be told twice.
    if (m_state == TRecordSetState::Inactive)
        return;
    clearBuffer();
    m_editRecord = nullptr;
    setState(TRecordSetState::Inactive);
    m_readRow = -1;
    // With both ends set, a loop that runs until the end stops at once on a closed record set.
    m_bof = m_eof = true;
    tellActiveChanged();
}

void TRecordSet::makeFields()
{
    // Rebuilds the list with data fields first and lookups after them, so a lookup added before
    // the first opening moves behind the columns and its Index changes.
    const TndDataSet& rows = m_store->Data();
    std::vector<std::unique_ptr<TRecordField>> data;
    std::vector<std::unique_ptr<TRecordField>> lookups;
    for (auto& field : m_fields)
        (field->FieldKind() == TFieldKind::Data ? data : lookups).push_back(std::move(field));
    m_fields.clear();
    // Fields are made from the columns only when there are none yet. Kept ones are reused, so
    // their labels, formats, handlers and any pointers to them survive closing and reopening.
    if (data.empty()) {
        for (int i = 0; i < rows.FieldCount(); ++i) {
            const TndField* column = rows.Fields().Items(i);
            data.push_back(std::make_unique<TRecordField>(
                *this, column->FieldName(), TFieldKind::Data, column->DataType(), column->DataSize()));
        }
    }
    // Fields kept from an earlier open find their column again by name.
    for (auto& field : data) {
        const TndField* column = rows.FindField(field->FieldName());
        if (!column)
            throw EDatabaseError(QStringLiteral("找不到字段“%1”。").arg(field->FieldName()),
                QStringLiteral("Field '%1' not found").arg(field->FieldName()));
        field->m_storeIndex = column->Index();
        field->m_type = column->DataType();
        field->m_size = column->DataSize();
        m_fields.push_back(std::move(field));
    }
    // The lookup record set needs its fields by now for the type to be found; otherwise the lookup
    // keeps the type it had.
    for (auto& field : lookups) {
        if (const TRecordField* result
            = field->LookupDataSet ? field->LookupDataSet->FindField(field->LookupResultField) : nullptr)
            field->m_type = result->DataType();
        m_fields.push_back(std::move(field));
    }
    for (int i = 0; i < FieldCount(); ++i)
        m_fields[i]->m_index = i;
    m_plans.clear();
    // Sized by the store's columns and not by m_fields, because lookup fields have no column.
    m_buffer.assign(static_cast<size_t>(rows.FieldCount()), QVariant());
    m_bufferSet.assign(static_cast<size_t>(rows.FieldCount()), 0);
}

void TRecordSet::openView()
{
    // Rows, order and filter are set before the view opens, master and range after it. Range,
    // filter and master are remembered while closed, so reopening puts them back.
    QuietScope quiet(*this);
    m_view->SetDataSet(&m_store->Data());
    applyIndex();
    m_view->SetFilter(m_filter);
    m_view->SetFiltered(m_filtered);
    m_view->Open();
    if (m_master) {
        m_view->SetMasterField(m_masterField);
        m_view->SetMasterDataView(m_master->m_view.get());
    }
    if (m_hasRange)
        m_view->SetRange(m_rangeLow, m_rangeHigh);
}

void TRecordSet::applyIndex()
{
    // An index name wins over field names; for field names the store supplies the index. With
    // neither, the view gets an empty index name.
    QString indexName = m_indexName;
    if (indexName.isEmpty() && !m_indexFieldNames.isEmpty())
        indexName = m_store->IndexForFields(m_indexFieldNames);
    const TndIndex* index = indexName.isEmpty() ? nullptr : m_store->Data().FindIndex(indexName);
    // Raised before the view is touched, so an unknown name leaves its current order in place.
    if (!indexName.isEmpty() && !index)
        throw EDatabaseError(
            QStringLiteral("找不到索引“%1”。").arg(indexName), QStringLiteral("Index '%1' not found").arg(indexName));
    // A detail follows its master through the first field of its order.
    m_view->SetKeyField(index && index->KeyCount() > 0 ? index->KeyFields(0)->FieldName() : QString());
    m_view->SetIndexName(indexName);
}

void TRecordSet::checkActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("数据集未打开，无法执行该操作。"),
            QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TRecordSet::checkCanModify() const
{
    if (m_readOnly)
        throw EDatabaseError(
            QStringLiteral("数据集是只读的，不能修改。"), QStringLiteral("Cannot modify a read-only dataset"));
}

void TRecordSet::setState(TRecordSetState state)
{
    m_state = state;
}

bool TRecordSet::fire(const AllowEvent& event)
{
    // Starts true, so a step goes ahead when there is no handler or the handler leaves the flag
    // alone.
    bool allow = true;
    if (event)
        event(*this, allow);
    return allow;
}

void TRecordSet::fire(const Event& event)
{
    if (event)
        event(*this);
}

// ---- fields ---------------------------------------------------------------------

TRecordField* TRecordSet::Fields(int index) const
{
    return index >= 0 && index < FieldCount() ? m_fields[index].get() : nullptr;
}

TRecordField* TRecordSet::FindField(const QString& name) const
{
    // Case and outer spaces of the name asked for are ignored, and the first match in list order
    // wins.
    for (const auto& field : m_fields)
        if (field->FieldName().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return field.get();
    return nullptr;
}

TRecordField& TRecordSet::FieldByName(const QString& name) const
{
    if (TRecordField* field = FindField(name))
        return *field;
    throw EDatabaseError(
        QStringLiteral("找不到字段“%1”。").arg(name), QStringLiteral("Field '%1' not found").arg(name));
}

// Gives column numbers in the store, not positions in m_fields. Lookup fields are refused because
// their m_storeIndex is -1, and a list with no names, such as ";", is refused as well.
std::vector<int> TRecordSet::storeFields(const QString& fieldNames) const
{
    std::vector<int> fields;
    for (const QString& name : splitNames(fieldNames)) {
        const TRecordField& field = FieldByName(name);
        if (field.FieldKind() != TFieldKind::Data)
            throw EDatabaseError(QStringLiteral("字段“%1”不能用于查找。").arg(name),
                QStringLiteral("Field '%1' is no data field").arg(name));
        fields.push_back(field.m_storeIndex);
    }
    if (fields.empty())
        throw EDatabaseError(QStringLiteral("没有指定字段。"), QStringLiteral("No fields given"));
    return fields;
}

// ---- order, filter, range, master ---------------------------------------------

void TRecordSet::SetIndexFieldNames(const QString& fieldNames)
{
    if (Active())
        CheckBrowseMode();
    m_indexFieldNames = fieldNames;
    // The two ways to name an order exclude each other, as applyIndex would otherwise prefer the
    // old index name. While closed this is all that happens; openView applies the order later.
    m_indexName.clear();
    if (!Active())
        return;
    // Remembered as a record and not as a row number, since the same record sits at another row in
    // the new order.
    const TndDataRecord* current = CurrentRecord();
    {
        QuietScope quiet(*this);
        applyIndex();
        // The view loses its range when its order changes, so the kept bounds are set again,
        // before the cursor looks for its record.
        if (m_hasRange)
            m_view->SetRange(m_rangeLow, m_rangeHigh);
        gotoRecord(current);
    }
    tellDataSetChanged();
}

void TRecordSet::SetIndexName(const QString& name)
{
    if (Active())
        CheckBrowseMode();
    m_indexName = name;
    // Cleared so that an empty name means no index rather than falling back to the earlier field
    // names.
    m_indexFieldNames.clear();
    if (!Active())
        return;
    const TndDataRecord* current = CurrentRecord();
    {
        QuietScope quiet(*this);
        applyIndex();
        if (m_hasRange)
            m_view->SetRange(m_rangeLow, m_rangeHigh);
        gotoRecord(current);
    }
    tellDataSetChanged();
}

void TRecordSet::AddIndex(const QString& name, const QString& fieldNames)
{
    // The index goes into the shared store, so clones of this record set can use it too.
    m_store->AddIndex(name, fieldNames);
}

void TRecordSet::SetFilter(const QString& filter)
{
    if (Active())
        CheckBrowseMode();
    m_filter = filter;
    // With filtering off the text is only kept; SetFiltered or the next opening hands it to the
    // view.
    if (Active() && m_filtered)
        SetFiltered(true);
}

void TRecordSet::SetFiltered(bool filtered)
{
    if (Active())
        CheckBrowseMode();
    m_filtered = filtered;
    if (!Active())
        return;
    {
        QuietScope quiet(*this);
        // The text is handed over each time, which lets SetFilter apply a new one by calling this
        // method again.
        m_view->SetFilter(m_filter);
        m_view->SetFiltered(filtered);
    }
    // The set of rows may have changed, so the record set reports its beginning, and its end too
    // when no row passes.
    m_bof = true;
    m_eof = RecordCount() == 0;
    tellDataSetChanged();
}

void TRecordSet::SetRange(const QVariantList& low, const QVariantList& high)
{
    checkActive();
    CheckBrowseMode();
    {
        QuietScope quiet(*this);
        // The view takes the bounds before they are stored, so if it raises, the remembered range
        // is still the earlier one.
        m_view->SetRange(low, high);
    }
    m_rangeLow = low;
    m_rangeHigh = high;
    m_hasRange = true;
    m_bof = true;
    m_eof = RecordCount() == 0;
    tellDataSetChanged();
}

void TRecordSet::CancelRange()
{
    m_hasRange = false;
    m_rangeLow.clear();
    m_rangeHigh.clear();
    // While closed, forgetting the bounds is enough, as openView sets a range only when m_hasRange
    // is true.
    if (!Active())
        return;
    CheckBrowseMode();
    {
        QuietScope quiet(*this);
        // A view drops its range with its order: the order is set anew.
        const TndDataRecord* current = CurrentRecord();
        // applyIndex names the same index as before, so the empty name comes first to make this a
        // real change of order.
        m_view->SetIndexName(QString());
        applyIndex();
        gotoRecord(current);
    }
    tellDataSetChanged();
}

void TRecordSet::SetMasterSource(TRecordSet* master, const QString& masterField)
{
    // Walks up from the new master: if A already follows B, giving B the master A meets B on the
    // way and is refused, as is a record set named as its own master. Nothing has been changed at
    // that point.
    for (const TRecordSet* p = master; p; p = p->m_master)
        if (p == this)
            throw EDatabaseError(QStringLiteral("主从关系不能循环。"), QStringLiteral("Circular master source"));
    if (m_master)
        std::erase(m_master->m_details, this);
    m_master = master;
    m_masterField = masterField;
    if (m_master)
        m_master->m_details.push_back(this);
    // While closed only the relation is recorded; openView connects the views.
    if (!Active())
        return;
    CheckBrowseMode();
    {
        QuietScope quiet(*this);
        m_view->SetMasterField(masterField);
        m_view->SetMasterDataView(m_master ? m_master->m_view.get() : nullptr);
        if (!m_master)
            m_view->ApplyRange();
    }
    tellDataSetChanged();
}

// ---- links ------------------------------------------------------------------------

int TRecordSet::ActiveRecord() const
{
    if (!Active())
        return -1;
    // A row set by SetActiveRecord stands in for the view's row without moving the view.
    // CurrentRecord does not follow it and keeps giving the view's own record.
    return m_readRow >= 0 ? m_readRow : m_view->CurrentIndex();
}

void TRecordSet::SetActiveRecord(int row)
{
    // Naming the cursor's own row ends the override: with the cursor on 3, SetActiveRecord(7)
    // makes ActiveRecord 7, and SetActiveRecord(3) stores -1, so it follows the cursor again.
    m_readRow = Active() && row != m_view->CurrentIndex() ? row : -1;
}

TndDataRecord* TRecordSet::RecordAt(int row) const
{
    return Active() ? m_view->Records(row) : nullptr;
}

TndDataRecord* TRecordSet::CurrentRecord() const
{
    return Active() ? m_view->Current() : nullptr;
}

const TndDataSet& TRecordSet::Rows() const
{
    return m_store->Data();
}

void TRecordSet::DisableControls()
{
    // Calls nest, so each needs its own EnableControls before links hear of changes again.
    ++m_controlsDisabled;
}

void TRecordSet::EnableControls()
{
    // A surplus call is ignored, which keeps the count from going below zero.
    if (m_controlsDisabled == 0)
        return;
    // Only the outermost call tells the links, and it does so whether or not a notice was held
    // back.
    if (--m_controlsDisabled == 0) {
        m_missedNotice = false;
        tellDataSetChanged();
    }
}

void TRecordSet::addLink(TRecordSetLink* link)
{
    // A link registered twice would be told twice, so a second registration is ignored. Links are
    // not owned.
    if (std::find(m_links.begin(), m_links.end(), link) == m_links.end())
        m_links.push_back(link);
}

void TRecordSet::removeLink(TRecordSetLink* link)
{
    std::erase(m_links, link);
}

void TRecordSet::tellDataSetChanged()
{
    // A held-back notice is only marked, not queued: one later notice about the whole data set
    // covers any number of them.
    if (m_controlsDisabled > 0 || m_quiet > 0) {
        m_missedNotice = true;
        return;
    }
    // Links may come and go while they are being told, so the loop runs over a copy. Looking each
    // one up in the live list skips a link that was removed meanwhile and may no longer exist.
    const std::vector<TRecordSetLink*> links = m_links;
    for (TRecordSetLink* link : links)
        if (std::find(m_links.begin(), m_links.end(), link) != m_links.end())
            link->DataSetChanged();
}

void TRecordSet::tellRecordChanged(TRecordField* field)
{
    // Dropped without a mark, since EnableControls sends the wider DataSetChanged in any case.
    if (m_controlsDisabled > 0)
        return;
    const std::vector<TRecordSetLink*> links = m_links;
    for (TRecordSetLink* link : links)
        if (std::find(m_links.begin(), m_links.end(), link) != m_links.end())
            link->RecordChanged(field);
}

void TRecordSet::tellActiveChanged()
{
    // Sent even while controls are disabled, so links do not go on treating a closed record set as
    // open.
    const std::vector<TRecordSetLink*> links = m_links;
    for (TRecordSetLink* link : links)
        if (std::find(m_links.begin(), m_links.end(), link) != m_links.end())
            link->ActiveChanged();
}

// ---- the view's notices -------------------------------------------------------------

void TRecordSet::ActiveChanged()
{
    // The rows were closed under the cursor (the record set that made them
    // closed them).
    if (!m_view->Active() && m_quiet == 0)
        storeClosed();
}

// Another cursor added, removed or changed rows: an end this cursor ran
// into may have rows behind it now, and its next move must reach them.
void TRecordSet::RefreshGrid()
{
    // During this record set's own operations the calling method sets the ends and tells the links
    // itself, once it is done.
    if (m_quiet > 0)
        return;
    m_bof = m_eof = RecordCount() == 0;
    tellDataSetChanged();
}

void TRecordSet::RecordChanged(int)
{
    if (m_quiet > 0)
        return;
    // One test sets both ends: with rows left neither holds, with none both do. The row number is
    // not used, as links are told to reread everything.
    m_bof = m_eof = RecordCount() == 0;
    tellDataSetChanged();
}

void TRecordSet::GotoRecord(int)
{
    if (m_quiet > 0)
        return;
    // Another cursor's change moved this one (a deleted row, a master's move).
    m_readRow = -1;
    m_bof = m_eof = RecordCount() == 0;
    tellDataSetChanged();
}
