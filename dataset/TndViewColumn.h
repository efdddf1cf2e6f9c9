#pragma once

#include "dataset/TndField.h"

#include <QString>
#include <memory>
#include <vector>

class TndDataSet;
class TndDataView;
class TndViewColumnList;

// One column of a data view: the field it shows and its display and edit
// formats. With LookupDataSet, KeyFields, LookupKeyFields and
// LookupResultField all set (and the result field found) it is a lookup
// column: it shows the result field of the lookup data set's record whose
// LookupKeyFields equal the row's KeyFields.
class TndViewColumn final : public IndLookupUser
{
public:
    explicit TndViewColumn(TndViewColumnList* list);
    ~TndViewColumn();
    TndViewColumn(const TndViewColumn&) = delete;
    TndViewColumn& operator=(const TndViewColumn&) = delete;

    TndViewColumnList* Collection() const { return m_list; }
    TndDataView* View() const;
    int Index() const;

    const QString& FieldName() const { return m_fieldName; }
    // Stores the name and resolves the field in the view's data set.
    void SetFieldName(const QString& fieldName);
    // The field of the view's data set; nullptr without a data set or field.
    TndField* Field() const { return m_field; }
    void ResolveField();

    const QString& DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString& format) { m_displayFormat = format; }
    const QString& EditFormat() const { return m_editFormat; }
    void SetEditFormat(const QString& format) { m_editFormat = format; }

    const QString& KeyFields() const { return m_keyFields; }
    void SetKeyFields(const QString& fieldNames);
    TndDataSet* LookupDataSet() const { return m_lookupDataSet; }
    void SetLookupDataSet(TndDataSet* dataSet);
    const QString& LookupKeyFields() const { return m_lookupKeyFields; }
    void SetLookupKeyFields(const QString& fieldNames);
    const QString& LookupResultField() const { return m_lookupResultFieldName; }
    void SetLookupResultField(const QString& fieldName);
    // The resolved result field of the lookup data set.
    TndField* LookupResult() const { return m_lookupResult; }
    bool IsLookup() const { return m_lookupResult != nullptr; }

    // Copies FieldName, DisplayFormat and EditFormat (not the lookup settings).
    void Assign(const TndViewColumn& other);
    // The FieldName, or a default name when it is empty.
    QString GetDisplayName() const;

    // IndLookupUser
    void LookupResultChanged() override;
    void LookupFieldDestroyed() override;
    void LookupDataSetDestroyed() override;

private:
    void resolveLookup();
    void unregisterLookup();

    TndViewColumnList* m_list;
    QString m_fieldName;
    TndField* m_field = nullptr;
    QString m_displayFormat;
    QString m_editFormat;
    TndField* m_lookupResult = nullptr;
    QString m_keyFields;
    QString m_lookupKeyFields;
    QString m_lookupResultFieldName;
    TndDataSet* m_lookupDataSet = nullptr;
};

// The columns of a data view, owned.
class TndViewColumnList
{
public:
    explicit TndViewColumnList(TndDataView* owner)
        : m_owner(owner)
    {
    }
    ~TndViewColumnList();
    TndViewColumnList(const TndViewColumnList&) = delete;
    TndViewColumnList& operator=(const TndViewColumnList&) = delete;

    TndDataView* Owner() const { return m_owner; }
    TndViewColumn* Add();
    int Count() const { return static_cast<int>(m_columns.size()); }
    // nullptr outside 0..Count-1.
    TndViewColumn* Items(int index) const
    {
        return index >= 0 && index < Count() ? m_columns[static_cast<size_t>(index)].get() : nullptr;
    }
    int IndexOf(const TndViewColumn* column) const;
    // The first column whose FieldName equals the name ignoring case.
    TndViewColumn* FindColumn(const QString& fieldName) const;
    // Becomes a copy of the other list: one column per column, each assigned.
    void Assign(const TndViewColumnList& other);
    void Delete(int index);
    void Clear();
    // Every column resolves its field in the view's data set again.
    void ResolveFields();
    void Update() { }

private:
    TndDataView* m_owner;
    std::vector<std::unique_ptr<TndViewColumn>> m_columns;
};
