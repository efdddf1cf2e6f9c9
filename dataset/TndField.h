#pragma once

#include "dataset/TndTypes.h"

#include <QHash>
#include <QString>
#include <bitset>
#include <memory>
#include <vector>

class TndFieldList;
class TndStreamReader;
class TndStreamWriter;

// A lookup column of a view that shows a field of this data set's records.
// The field tells it when its values changed and when it goes away.
class IndLookupUser
{
public:
    // A value of the field changed: the column must be repainted.
    virtual void LookupResultChanged() = 0;
    // The field is being destroyed: the column forgets its result field.
    virtual void LookupFieldDestroyed() = 0;
    // The field list of the lookup data set is being destroyed: the column
    // forgets its lookup data set.
    virtual void LookupDataSetDestroyed() = 0;

    virtual ~IndLookupUser() = default;
};

// Values of these types keep their data as text: the text types, and FMTBcd
// its exact decimal text.
inline bool ndHoldsText(TndFieldType type)
{
    return ndIsTextType(type) || type == TndFieldType::FMTBcd;
}

// The characters that may be typed into a cell, as 8-bit codes.
using TndCharSet = std::bitset<256>;

// One field definition of a data set.
class TndField
{
public:
    explicit TndField(TndFieldList* fieldList);
    ~TndField();
    TndField(const TndField&) = delete;
    TndField& operator=(const TndField&) = delete;

    TndFieldList* FieldList() const { return m_fieldList; }
    TndDataSet* DataSet() const;
    // Position in the field list: the index of this field's value in every record.
    int Index() const { return m_index; }

    const QString& Name() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    // The column name; lookups by name ignore letter case. Sets Name too.
    // With NeedProcessName set, the provider's definition of that column is
    // fetched instead.
    const QString& FieldName() const { return m_fieldName; }
    void SetFieldName(const QString& fieldName);

    TndFieldType DataType() const { return m_dataType; }
    // Accepts the codes of TndFieldType only, else raises EndDataSet "Do not
    // support data type '%d'". String and WideString get DataSize 255, Memo
    // 4000; the numeric types fill the type character set.
    void SetDataType(int code);
    void SetDataType(TndFieldType type) { SetDataType(static_cast<int>(type)); }
    // The maximum characters of text types; the fixed size of the others.
    int DataSize() const;
    void SetDataSize(int size) { m_dataSize = size; }
    int Precision() const { return m_precision; }
    void SetPrecision(int precision) { m_precision = precision; }
    // Scale of BCD and FMTBcd columns.
    int Size() const { return m_size; }
    void SetSize(int size) { m_size = size; }

    // The column belongs to the storage table's key.
    bool IsKey() const { return m_isKey; }
    void SetIsKey(bool isKey) { m_isKey = isKey; }
    // Take name, type and size from the provider's storage before opening.
    bool NeedProcessName() const { return m_needProcessName; }
    void SetNeedProcessName(bool need) { m_needProcessName = need; }
    // A secret column (a password, a key) is left out of failure dumps.
    bool IsSecret() const { return m_isSecret; }
    void SetSecret(bool secret) { m_isSecret = secret; }

    const TndCharSet& DefaultCharSet() const { return m_defaultChars; }
    const TndCharSet& TypeCharSet() const { return m_typeChars; }
    void SetTypeCharSet(const TndCharSet& chars) { m_typeChars = chars; }
    // Whether the character may be typed into a cell of this field: it must be
    // in the type character set when that is not empty; otherwise any is.
    bool IsProcessChar(QChar c) const;

    // With a provider and NeedProcessName set: clears the flag and lets the
    // provider copy the storage column's definition into this field.
    void FetchDefIfNeeded(const QString& fieldName);

    void AddLookupUser(IndLookupUser* user);
    void RemoveLookupUser(IndLookupUser* user);
    const std::vector<IndLookupUser*>& LookupUsers() const { return m_lookupUsers; }

    // The field's entry in "FieldListData".
    void WriteData(TndStreamWriter& writer) const;
    void ReadData(TndStreamReader& reader);

private:
    friend class TndFieldList;

    TndFieldList* m_fieldList;
    int m_index = -1;
    int m_dataSize = 0;
    QString m_fieldName;
    TndFieldType m_dataType = TndFieldType::Unknown;
    bool m_isKey = false;
    QString m_name;
    bool m_needProcessName = false;
    bool m_isSecret = false;
    TndCharSet m_defaultChars;
    TndCharSet m_typeChars;
    std::vector<IndLookupUser*> m_lookupUsers;
    int m_size = 0;
    int m_precision = 0;
};

// The ordered field definitions of a data set, owned.
class TndFieldList
{
public:
    explicit TndFieldList(TndDataSet* dataSet);
    ~TndFieldList();
    TndFieldList(const TndFieldList&) = delete;
    TndFieldList& operator=(const TndFieldList&) = delete;

    TndDataSet* DataSet() const { return m_dataSet; }
    // A new definition at the end, named "Field<n>" after the largest number
    // among the names. On an open data set raises EndDataSet "Can not add a
    // field on a active dataset".
    TndField* Add();
    // The first field whose FieldName equals the name ignoring case; nullptr
    // for an empty name or none.
    TndField* FindField(const QString& fieldName) const;
    int Count() const { return static_cast<int>(m_fields.size()); }
    TndField* Items(int index) const;
    void Clear();
    // The data set is being destroyed: lookup columns forget it, then every
    // definition is freed.
    void Destroy();
    // The data set is going: every lookup column on one of its fields
    // forgets it, before closing frees the fields that were made at load.
    void TellLookupUsersDataSetGoes();

    // Changes whenever a field is added, removed or renamed.
    quint32 Version() const { return m_version; }

    // The definitions in list order as they are now, for records to lay out
    // their values by: it stays as it is, for as long as a holder keeps it,
    // whatever happens to the list afterwards.
    struct ValueLayoutData {
        std::vector<TndField*> fields;
        // Per field: its place among the fields that hold text (ndHoldsText),
        // or -1.
        std::vector<int> textSlots;
        int textCount = 0;
    };
    using Layout = std::shared_ptr<const ValueLayoutData>;
    Layout ValueLayout() const;

private:
    friend class TndField;
    void FieldRenamed();

    TndDataSet* m_dataSet;
    std::vector<std::unique_ptr<TndField>> m_fields;
    quint32 m_version = 0;
    // Exact spellings already looked up, to their field index.
    mutable QHash<QString, int> m_nameCache;
    mutable quint32 m_cacheVersion = 0;
    mutable Layout m_layout; // dropped whenever a definition is added, removed or changed
};
