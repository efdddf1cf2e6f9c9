/*
 * Holds the column definitions of a data set: their types, sizes, typeable characters and order.
 * Adding or clearing fields, or changing a field's column name or type, raises the list's version
 * and drops its cached layout, so name searches and value layouts are rebuilt on next use. Lookup
 * columns register with a field and are told before the field or its data set goes. Definitions
 * can also be saved to a stream and read back as name and value pairs.
 */
#include "dataset/TndField.h"

#include "dataset/IndProvider.h"
#include "dataset/TndConvert.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndStream.h"

#include <algorithm>

namespace
{

TndCharSet charsOf(const char* chars)
{
    TndCharSet set;
    // The cast keeps a character above 127 from becoming a negative number and so an index outside
    // the set.
    for (const char* c = chars; *c; ++c)
        set.set(static_cast<unsigned char>(*c));
    return set;
}

bool isSupportedType(int code)
{
    // Must stay in step with TndFieldType, because SetDataType casts an accepted code straight to
    // it.
    return (code >= 1 && code <= 8) || code == 11 || code == 16 || code == 24 || code == 37;
}

} // namespace

TndField::TndField(TndFieldList* fieldList)
    : m_fieldList(fieldList)
{
    m_defaultChars.set();
}

TndField::~TndField()
{
    // Iterates over a copy, since a user that answers by calling RemoveLookupUser would change the
    // list during the loop.
    const std::vector<IndLookupUser*> users = m_lookupUsers;
    for (IndLookupUser* user : users)
        user->LookupFieldDestroyed();
}

TndDataSet* TndField::DataSet() const
{
    return m_fieldList ? m_fieldList->DataSet() : nullptr;
}

void TndField::SetFieldName(const QString& fieldName)
{
    // The name is not stored on this path; it only tells the provider which column to fetch.
    if (m_needProcessName) {
        FetchDefIfNeeded(fieldName);
        return;
    }
    m_fieldName = fieldName;
    m_name = fieldName;
    if (m_fieldList)
        m_fieldList->FieldRenamed();
}

void TndField::SetDataType(int code)
{
    // Checked before anything is assigned, so a refused code leaves the field as it was.
    if (!isSupportedType(code))
        throw EndDataSet(QStringLiteral("Do not support data type '%1'").arg(code));
    m_dataType = static_cast<TndFieldType>(code);
    switch (m_dataType) {
    case TndFieldType::String:
    case TndFieldType::WideString:
        // Overwrites an earlier size, so SetDataSize has to come after SetDataType.
        m_dataSize = 255;
        break;
    case TndFieldType::Memo:
        m_dataSize = 4000;
        break;
    case TndFieldType::Smallint:
    case TndFieldType::Integer:
    case TndFieldType::Word:
        m_typeChars = charsOf("+-0123456789");
        break;
    case TndFieldType::Float:
        m_typeChars = charsOf("+-0123456789Ee.");
        break;
    case TndFieldType::Currency:
    case TndFieldType::BCD:
    case TndFieldType::FMTBcd:
        m_typeChars = charsOf("+-0123456789.");
        break;
    default:
        break;
    }
    // The type decides whether the field has a text slot, so the layout must be rebuilt although
    // no name changed.
    if (m_fieldList)
        m_fieldList->FieldRenamed();
}

int TndField::DataSize() const
{
    switch (m_dataType) {
    case TndFieldType::Smallint:
    case TndFieldType::Word:
        return 2;
    case TndFieldType::Integer:
        return 4;
    case TndFieldType::Boolean:
        return 1;
    case TndFieldType::Float:
    case TndFieldType::Currency:
    case TndFieldType::BCD:
    case TndFieldType::DateTime:
        return 8;
    case TndFieldType::FMTBcd:
        return 34;
    default:
        // Only here does SetDataSize have an effect; an Integer reports 4 whatever was set.
        return m_dataSize;
    }
}

bool TndField::IsProcessChar(QChar c) const
{
    // The test for codes above 255 comes first because the bitset ends there and its test would
    // throw. With a type set the rule turns round: an Integer field takes '5' but refuses 'E' and
    // everything above 255.
    if (m_typeChars.none())
        return c.unicode() > 255 || m_defaultChars.test(c.unicode());
    return c.unicode() <= 255 && m_typeChars.test(c.unicode());
}

void TndField::FetchDefIfNeeded(const QString& fieldName)
{
    TndDataSet* dataSet = DataSet();
    if (!dataSet || !dataSet->Provider() || !m_needProcessName)
        return;
    // Cleared before the call, so that a provider which names this field through SetFieldName gets
    // the name stored instead of coming back here.
    m_needProcessName = false;
    dataSet->Provider()->FetchFieldDef(fieldName);
}

void TndField::AddLookupUser(IndLookupUser* user)
{
    // A user registered twice would be notified twice.
    if (user && std::find(m_lookupUsers.begin(), m_lookupUsers.end(), user) == m_lookupUsers.end())
        m_lookupUsers.push_back(user);
}

void TndField::RemoveLookupUser(IndLookupUser* user)
{
    m_lookupUsers.erase(std::remove(m_lookupUsers.begin(), m_lookupUsers.end(), user), m_lookupUsers.end());
}

void TndField::WriteData(TndStreamWriter& writer) const
{
    writer.writeListBegin();
    writer.writeName(QStringLiteral("Name"));
    writer.writeString(m_name);
    writer.writeName(QStringLiteral("FieldName"));
    writer.writeString(m_fieldName);
    writer.writeName(QStringLiteral("DataType"));
    writer.writeInteger(static_cast<int>(m_dataType));
    // Has to follow DataType, since reading the type resets the size: a String of 50 becomes 255
    // and then 50 again.
    writer.writeName(QStringLiteral("DataSize"));
    writer.writeInteger(DataSize());
    writer.writeName(QStringLiteral("IsKey"));
    writer.writeBoolean(m_isKey);
    // Follows FieldName, so that a new field being read stores its name while the flag is still
    // false, rather than asking the provider.
    writer.writeName(QStringLiteral("NeedProcessName"));
    writer.writeBoolean(m_needProcessName);
    writer.writeName(QStringLiteral("Precision"));
    writer.writeInteger(m_precision);
    writer.writeName(QStringLiteral("Size"));
    writer.writeInteger(m_size);
    writer.writeListEnd();
}

void TndField::ReadData(TndStreamReader& reader)
{
    reader.readListBegin();
    while (!reader.endOfList()) {
        const QString name = reader.readName();
        // Read before the name is examined, so an unknown property is consumed and skipped.
        const QVariant value = reader.readValue();
        const auto is
            = [&](const char* property) { return name.compare(QLatin1String(property), Qt::CaseInsensitive) == 0; };
        if (is("NeedProcessName"))
            m_needProcessName = value.toBool();
        else if (is("IsKey"))
            m_isKey = value.toBool();
        else if (is("Name"))
            SetName(value.toString());
        else if (is("DataSize"))
            SetDataSize(value.toInt());
        else if (is("DataType"))
            SetDataType(value.toInt());
        else if (is("FieldName"))
            SetFieldName(value.toString());
        else if (is("Precision"))
            SetPrecision(value.toInt());
        else if (is("Size"))
            SetSize(value.toInt());
    }
    reader.readListEnd();
}

TndFieldList::TndFieldList(TndDataSet* dataSet)
    : m_dataSet(dataSet)
{
}

TndFieldList::~TndFieldList()
{
    Destroy();
}

void TndFieldList::TellLookupUsersDataSetGoes()
{
    for (const auto& field : m_fields) {
        const std::vector<IndLookupUser*> users = field->LookupUsers();
        for (IndLookupUser* user : users)
            user->LookupDataSetDestroyed();
    }
}

void TndFieldList::Destroy()
{
    // Users are told while the fields still exist. Clear then finds no data set and skips
    // FieldsClearing. A second call, as from the destructor, finds an empty list.
    TellLookupUsersDataSetGoes();
    m_dataSet = nullptr; // the data set is going too
    Clear();
}

TndField* TndFieldList::Add()
{
    if (m_dataSet && m_dataSet->Active())
        throw EndDataSet(QStringLiteral("Can not add a field on a active dataset"));
    int largest = 0;
    // Cuts off the five letters of "Field" and reads the rest as a number, or 0 if it is none.
    // Field1 and Field7 lead to Field8, so gaps are not filled.
    for (const auto& field : m_fields)
        largest = std::max(largest, ndTryStrToInt(QStringView(field->Name()).mid(5)).value_or(0));
    auto field = std::make_unique<TndField>(this);
    field->m_name = QStringLiteral("Field%1").arg(m_fields.empty() ? 1 : largest + 1);
    // Stays true because fields are only appended, and removed only all together.
    field->m_index = static_cast<int>(m_fields.size());
    m_fields.push_back(std::move(field));
    ++m_version;
    m_layout.reset();
    return m_fields.back().get();
}

TndField* TndFieldList::FindField(const QString& fieldName) const
{
    if (fieldName.isEmpty())
        return nullptr;
    // Cached indexes hold for one version of the list; after a change they could point to the
    // wrong field.
    if (m_cacheVersion != m_version) {
        m_nameCache.clear();
        m_cacheVersion = m_version;
    }
    const auto cached = m_nameCache.constFind(fieldName);
    if (cached != m_nameCache.constEnd())
        return cached.value() >= 0 ? m_fields[cached.value()].get() : nullptr;
    int found = -1;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i]->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0) {
            found = static_cast<int>(i);
            break;
        }
    }
    // Misses are kept too, as -1. The cap bounds the memory taken by differing spellings; names
    // beyond it are still found by the scan.
    if (m_nameCache.size() < 4096)
        m_nameCache.insert(fieldName, found);
    return found >= 0 ? m_fields[found].get() : nullptr;
}

TndField* TndFieldList::Items(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_fields[index].get();
}

void TndFieldList::Clear()
{
    // Told first, while pointers to the fields are still valid.
    if (m_dataSet)
        m_dataSet->FieldsClearing();
    m_fields.clear();
    ++m_version;
    m_layout.reset();
}

TndFieldList::Layout TndFieldList::ValueLayout() const
{
    if (!m_layout) {
        auto layout = std::make_shared<ValueLayoutData>();
        layout->fields.reserve(m_fields.size());
        layout->textSlots.reserve(m_fields.size());
        for (const auto& field : m_fields) {
            layout->fields.push_back(field.get());
            // Text slots are numbered in field order: Integer, String, FMTBcd gives -1, 0, 1 and a
            // textCount of 2.
            layout->textSlots.push_back(ndHoldsText(field->DataType()) ? layout->textCount++ : -1);
        }
        m_layout = std::move(layout);
    }
    return m_layout;
}

void TndFieldList::FieldRenamed()
{
    ++m_version;
    // Drops only the list's own reference; records holding the old layout keep it.
    m_layout.reset();
}
