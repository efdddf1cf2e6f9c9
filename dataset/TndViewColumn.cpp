/*
 * Ties the columns of a data view to fields by name. A column finds its own field in the view's
 * data set, and a lookup column also finds a result field in another data set and registers with
 * it to hear of changes and destruction. Fields and data sets are held as plain pointers, so the
 * names must be resolved again when the fields are replaced. The list owns the columns and passes
 * such a request on to each of them.
 */
#include "dataset/TndViewColumn.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"

TndViewColumn::TndViewColumn(TndViewColumnList* list)
    : m_list(list)
{
}

TndViewColumn::~TndViewColumn()
{
    // The result field keeps a pointer to this column, which would dangle if the column went
    // without removing it.
    unregisterLookup();
}

TndDataView* TndViewColumn::View() const
{
    return m_list ? m_list->Owner() : nullptr;
}

int TndViewColumn::Index() const
{
    return m_list ? m_list->IndexOf(this) : -1;
}

void TndViewColumn::SetFieldName(const QString& fieldName)
{
    m_fieldName = fieldName;
    ResolveField();
}

void TndViewColumn::ResolveField()
{
    const TndDataView* view = View();
    const TndDataSet* dataSet = view ? view->DataSet() : nullptr;
    // Without a list, a data set or a matching field the pointer becomes null, so no earlier field
    // lingers.
    m_field = dataSet ? dataSet->FindField(m_fieldName) : nullptr;
}

void TndViewColumn::SetKeyFields(const QString& fieldNames)
{
    // A name that differs only in case counts as unchanged: the old spelling stays and nothing is
    // resolved.
    if (fieldNames.compare(m_keyFields, Qt::CaseInsensitive) == 0)
        return;
    m_keyFields = fieldNames;
    resolveLookup();
}

void TndViewColumn::SetLookupDataSet(TndDataSet* dataSet)
{
    // The same data set is resolved again when its fields went with a close
    // and came back with a new open.
    if (dataSet == m_lookupDataSet && (m_lookupResult || !dataSet))
        return;
    unregisterLookup();
    m_lookupDataSet = dataSet;
    resolveLookup();
}

void TndViewColumn::SetLookupKeyFields(const QString& fieldNames)
{
    if (fieldNames.compare(m_lookupKeyFields, Qt::CaseInsensitive) == 0)
        return;
    m_lookupKeyFields = fieldNames;
    resolveLookup();
}

void TndViewColumn::SetLookupResultField(const QString& fieldName)
{
    if (fieldName.compare(m_lookupResultFieldName, Qt::CaseInsensitive) == 0)
        return;
    m_lookupResultFieldName = fieldName;
    resolveLookup();
}

void TndViewColumn::unregisterLookup()
{
    // Clearing the pointer afterwards makes a second call harmless.
    if (m_lookupResult)
        m_lookupResult->RemoveLookupUser(this);
    m_lookupResult = nullptr;
}

void TndViewColumn::resolveLookup()
{
    // The old registration goes first, so emptying any one setting turns the column back into a
    // plain one. The key names only have to be non-empty; they are not looked up here.
    unregisterLookup();
    if (!m_lookupDataSet || m_keyFields.isEmpty() || m_lookupKeyFields.isEmpty() || m_lookupResultFieldName.isEmpty())
        return;
    m_lookupResult = m_lookupDataSet->FindField(m_lookupResultFieldName);
    if (m_lookupResult)
        m_lookupResult->AddLookupUser(this);
}

void TndViewColumn::Assign(const TndViewColumn& other)
{
    if (&other == this)
        return;
    m_displayFormat = other.m_displayFormat;
    m_editFormat = other.m_editFormat;
    // The name is resolved in this column's own view, which may have another data set than the
    // source.
    SetFieldName(other.m_fieldName);
}

QString TndViewColumn::GetDisplayName() const
{
    if (!m_fieldName.isEmpty())
        return m_fieldName;
    return QStringLiteral("TndViewColumn");
}

void TndViewColumn::LookupResultChanged()
{
    if (TndDataView* view = View())
        view->NotifyInvalidateColumn(m_fieldName);
}

void TndViewColumn::LookupFieldDestroyed()
{
    // The field is going away, so it is only forgotten, not asked to remove this user. The data
    // set is kept, which lets SetLookupDataSet with the same one resolve again.
    m_lookupResult = nullptr;
}

void TndViewColumn::LookupDataSetDestroyed()
{
    // A result field still held is called here, so it must still exist at this point.
    unregisterLookup();
    m_lookupDataSet = nullptr;
}

// ---------------------------------------------------------------- the list

TndViewColumnList::~TndViewColumnList() = default;

TndViewColumn* TndViewColumnList::Add()
{
    // Each column is allocated on its own, so its address stays the same when the vector grows;
    // result fields hold that address.
    m_columns.push_back(std::make_unique<TndViewColumn>(this));
    return m_columns.back().get();
}

int TndViewColumnList::IndexOf(const TndViewColumn* column) const
{
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].get() == column)
            return static_cast<int>(i);
    }
    return -1;
}

TndViewColumn* TndViewColumnList::FindColumn(const QString& fieldName) const
{
    for (const auto& column : m_columns) {
        if (column->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return column.get();
    }
    return nullptr;
}

void TndViewColumnList::Assign(const TndViewColumnList& other)
{
    // Clearing first would destroy the very columns to be copied.
    if (&other == this)
        return;
    Clear();
    for (const auto& column : other.m_columns)
        Add()->Assign(*column);
}

void TndViewColumnList::Delete(int index)
{
    // An index out of range is ignored. Erasing destroys the column, which also ends its lookup
    // registration.
    if (index >= 0 && index < Count())
        m_columns.erase(m_columns.begin() + index);
}

void TndViewColumnList::Clear()
{
    m_columns.clear();
}

void TndViewColumnList::ResolveFields()
{
    for (const auto& column : m_columns)
        column->ResolveField();
}
