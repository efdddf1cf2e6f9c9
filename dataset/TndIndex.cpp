/*
 * Keeps the records of a data set in the order of chosen key fields and searches that order by
 * value. An index copies the keys of a record into an entry of m_keys, while m_order holds the
 * order word, record and entry number in sorted sequence; the word is compared first and the
 * stored keys settle ties. Records get in together through Sort, or singly through MarkDirty
 * followed by AddRecord, which passes over unmarked records. Searches turn variants into the same
 * key parts and bisect m_order. The list gives each index a slot from 0 to 63, the bit number
 * under which records keep their placed and dirty marks.
 */
#include "dataset/TndIndex.h"

#include "dataset/TndBcd.h"
#include "dataset/TndConvert.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndField.h"
#include "dataset/TndStream.h"
#include "dataset/TndTextOrder.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace
{

using KeyPart = TndIndex::KeyPart;
using Kind = KeyPart::Kind;

// An empty text leaves the part as constructed, which is also what a null value gives, so blank
// and null keys sort together. The prefix is taken before the text is moved into the part.
KeyPart textPart(QString text)
{
    KeyPart part;
    if (!text.isEmpty()) {
        const TndTextPrefix prefix = ndTextPrefix(text);
        part.kind = Kind::Text;
        part.prefix = prefix.bytes;
        part.prefixLength = prefix.length;
        part.prefixWhole = prefix.whole;
        part.text = std::move(text);
    }
    return part;
}

KeyPart integerPart(qint64 value)
{
    KeyPart part;
    part.kind = Kind::Integer;
    part.integer = value;
    return part;
}

KeyPart realPart(double value)
{
    KeyPart part;
    part.kind = Kind::Real;
    part.real = value;
    return part;
}

// The decimal is kept as text and parsed again whenever it is compared.
KeyPart decimalPart(const TndBcd& value)
{
    KeyPart part;
    part.kind = Kind::Decimal;
    part.text = value.toString();
    return part;
}

// A number as an integer part when it is a whole number in range.
KeyPart numberPart(double value)
{
    // The bound lies under 2^63 (about 9.22e18), so the cast cannot overflow. 3.0 becomes the
    // integer 3, while 3.5, NaN and the infinities stay real.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e18)
        return integerPart(static_cast<qint64>(value));
    return realPart(value);
}

// Integers and Booleans place as integers (true 1, false 0).
bool isIntegralOrBool(const QVariant& value)
{
    return ndIsIntegerVariant(value) || value.metaType().id() == QMetaType::Bool;
}

// A key part for a variant of unknown field type.
KeyPart genericPart(const QVariant& value)
{
    if (ndIsNull(value))
        return KeyPart();
    // Booleans must be told apart here, since true is to be placed as 1 and false as 0.
    if (isIntegralOrBool(value))
        return integerPart(value.metaType().id() == QMetaType::Bool ? (value.toBool() ? 1 : 0) : value.toLongLong());
    if (ndIsTextVariant(value))
        return textPart(value.toString());
    if (ndIsBcdVariant(value))
        return decimalPart(value.value<TndBcd>());
    if (const auto d = ndVariantToDouble(value))
        return realPart(*d);
    return textPart(value.toString());
}

// A NaN on either side makes both comparisons false and so counts as equal to any number.
int sign(long double a, long double b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Gives kinds that differ a common number to compare by. Texts and empty parts would give 0 here,
// so callers settle those first. A decimal that does not parse counts as a default TndBcd.
long double numberOf(const KeyPart& part)
{
    switch (part.kind) {
    case Kind::Integer:
        return static_cast<long double>(part.integer);
    case Kind::Real:
        return part.real;
    case Kind::Decimal:
        return TndBcd::fromString(part.text).value_or(TndBcd()).toDouble();
    default:
        return 0;
    }
}

// With atBlanks, semicolons and white space both separate and empty pieces vanish. Without it only
// semicolons separate and empty pieces stay, so "A;;B" gives three names and a name with a blank
// inside remains whole.
QStringList splitNames(const QString& names, bool atBlanks)
{
    static const QRegularExpression separators(QStringLiteral("[;\\s]+"));
    QStringList parts = atBlanks ? names.split(separators, Qt::SkipEmptyParts) : names.split(QLatin1Char(';'));
    for (QString& part : parts)
        part = part.trimmed();
    return parts;
}

} // namespace

// ---------------------------------------------------------------- definition

TndIndex::TndIndex(TndIndexList* indexList)
    : m_indexList(indexList)
{
}

// Clear reaches into the placed records to take back their bits, so those records must still exist
// when an index is destroyed.
TndIndex::~TndIndex()
{
    Clear();
    if (TndDataSet* dataSet = DataSet())
        dataSet->IndexRemoved(m_name);
}

TndDataSet* TndIndex::DataSet() const
{
    return m_indexList ? m_indexList->DataSet() : nullptr;
}

// Names are unique within the list without regard to case, and a clash throws before m_name
// changes. An index without a list takes any name.
void TndIndex::SetName(const QString& name)
{
    if (m_indexList) {
        for (int i = 0; i < m_indexList->Count(); ++i) {
            const TndIndex* other = m_indexList->Items(i);
            if (other != this && other->Name().compare(name, Qt::CaseInsensitive) == 0)
                throw EndIndex(QStringLiteral("Index \"%1\" exists").arg(name));
        }
    }
    m_name = name;
}

// Stores the names, resolves them and re-sorts at once if the data set is active. An unknown field
// throws before the sort, leaving the index with no key fields.
void TndIndex::SetFieldNames(const QString& fieldNames)
{
    m_fieldNames = fieldNames;
    resolveKeyFields(true);
    if (TndDataSet* dataSet = DataSet(); dataSet && dataSet->Active())
        Sort();
}

// Turns the field names into field pointers in key order. A single unknown name drops all of them,
// since a shorter key would give another order; raise decides whether that throws or just leaves
// the index without keys.
void TndIndex::resolveKeyFields(bool raise) const
{
    m_keyFields.clear();
    m_keyOfField.clear();
    const TndDataSet* dataSet = DataSet();
    // Marked as resolved before the lookup can fail, so a missing field is not searched for again
    // on each call but only once the version of the field list has changed.
    m_resolved = true;
    m_resolvedVersion = dataSet ? dataSet->Fields().Version() : 0;
    if (!dataSet)
        return;
    const TndFieldList& fields = dataSet->Fields();
    for (const QString& name : splitNames(m_fieldNames, true)) {
        TndField* field = fields.FindField(name);
        if (!field) {
            m_keyFields.clear();
            if (raise)
                throw EndIndex(QStringLiteral("Can not find field '%1'").arg(name));
            return;
        }
        m_keyFields.push_back(field);
    }
    // One flag for each field position, so that KeyContains needs no search. Fields A, B, C with
    // the key "C;A" give true, false, true. Fields are matched by name, not by pointer.
    m_keyOfField.assign(fields.Count(), false);
    for (int i = 0; i < fields.Count(); ++i) {
        for (const TndField* key : m_keyFields) {
            if (key->FieldName().compare(fields.Items(i)->FieldName(), Qt::CaseInsensitive) == 0)
                m_keyOfField[i] = true;
        }
    }
}

// Call this before touching m_keyFields: the pointers in it belong to one version of the field
// list and are looked up afresh when that moves on. It does not re-sort, so m_keyWidth may differ
// from the new number of key fields until the next Sort.
void TndIndex::ensureResolved() const
{
    const TndDataSet* dataSet = DataSet();
    if (!m_resolved || (dataSet && dataSet->Fields().Version() != m_resolvedVersion))
        resolveKeyFields(false);
}

int TndIndex::KeyCount() const
{
    ensureResolved();
    return static_cast<int>(m_keyFields.size());
}

TndField* TndIndex::KeyFields(int keyNo) const
{
    ensureResolved();
    return keyNo >= 0 && keyNo < static_cast<int>(m_keyFields.size()) ? m_keyFields[keyNo] : nullptr;
}

bool TndIndex::IsKeyField(const QString& fieldName) const
{
    ensureResolved();
    return std::any_of(m_keyFields.begin(), m_keyFields.end(),
        [&](const TndField* field) { return field->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0; });
}

// True when the names are the leading key fields in the same order. An index on A, B, C matches
// "A" and "A;B", but neither "B" nor "B;A".
bool TndIndex::MatchesFields(const QString& fieldNames) const
{
    ensureResolved();
    const QStringList names = splitNames(fieldNames, false);
    if (names.size() > static_cast<qsizetype>(m_keyFields.size()))
        return false;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (m_keyFields[i]->FieldName().compare(names[i], Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

bool TndIndex::KeyContains(const TndField* field) const
{
    ensureResolved();
    // Positions in m_keyOfField mean something only for this data set's own fields, so a field of
    // another list is refused before its position is used.
    if (!field || field->FieldList() != &DataSet()->Fields())
        return false;
    const int index = field->Index();
    return index >= 0 && index < static_cast<int>(m_keyOfField.size()) && m_keyOfField[index];
}

// ---------------------------------------------------------------- keys

KeyPart TndIndex::keyOfValue(const TndDataRecord* record, int keyNo) const
{
    const TndField* field = m_keyFields[keyNo];
    // The value at the field's position is tried first as the short way. It counts only if it
    // really belongs to the field; otherwise the value list is searched.
    const TndValue* value = record->Values(field->Index());
    if (!value || value->Field() != field)
        value = record->ValueList().Find(field);
    if (!value || value->IsNull())
        return KeyPart();
    switch (field->DataType()) {
    case TndFieldType::String:
    case TndFieldType::Memo:
    case TndFieldType::WideString:
        return textPart(value->RawText());
    case TndFieldType::Smallint:
    case TndFieldType::Integer:
    case TndFieldType::Word:
    case TndFieldType::Boolean:
    case TndFieldType::Currency: // scaled by 10000, as the search values are
    case TndFieldType::BCD:
        return integerPart(value->RawInteger());
    case TndFieldType::Float:
    case TndFieldType::DateTime:
        return realPart(value->RawReal());
    case TndFieldType::FMTBcd: {
        KeyPart part;
        part.kind = Kind::Decimal;
        part.text = value->RawText();
        return part;
    }
    // Fields of other types give empty keys, so records tie on them and the following keys or the
    // arrival order decide.
    default:
        return KeyPart();
    }
}

// Brings a search value into the form keyOfValue stores for that field, so that like is compared
// with like. A value that does not convert falls back to its generic form; as a text it then sorts
// after the numbers and matches none of them.
KeyPart TndIndex::keyOfVariant(const QVariant& value, int keyNo) const
{
    // This test also guards the access to m_keyFields further down, as keyNo may be past the last
    // key field.
    if (ndIsNull(value) || keyNo >= static_cast<int>(m_keyFields.size()))
        return genericPart(value);
    // An empty text counts as an empty key for numeric fields too, and so finds the records
    // without a value.
    if (ndIsTextVariant(value) && value.toString().isEmpty())
        return KeyPart();
    const TndFieldType type = m_keyFields[keyNo]->DataType();
    if (ndIsTextType(type))
        return textPart(ndVariantToText(value));
    // Stored currency keys are scaled integers, so the search value has to be scaled as well: the
    // integer 5 becomes 50000.
    if (ndIsCurrencyType(type)) {
        std::optional<TndCurrency> currency;
        if (ndIsIntegerVariant(value))
            currency = TndCurrency::fromScaled(value.toLongLong() * TndCurrency::kScale);
        else if (ndIsTextVariant(value))
            currency = ndTryStrToCurr(value.toString());
        else if (ndIsBcdVariant(value))
            currency = value.value<TndBcd>().toCurrency();
        else if (const auto d = ndVariantToDouble(value))
            currency = ndTryFloatToCurr(*d);
        return currency ? integerPart(currency->scaled) : genericPart(value);
    }
    if (type == TndFieldType::FMTBcd) {
        std::optional<TndBcd> bcd;
        if (ndIsBcdVariant(value))
            bcd = value.value<TndBcd>();
        else if (isIntegralOrBool(value))
            bcd = TndBcd::fromInt64(value.toLongLong());
        else if (ndIsTextVariant(value))
            bcd = TndBcd::fromString(value.toString());
        else if (const auto d = ndVariantToDouble(value))
            bcd = TndBcd::fromDouble(*d);
        return bcd ? decimalPart(*bcd) : genericPart(value);
    }
    // Text given for a numeric field. Integers are tried first because a double could not hold all
    // digits of a large one; "2.0" then becomes the integer 2 through numberPart. A date is tried
    // only after both number forms have failed.
    if (ndIsTextVariant(value)) {
        const QString text = value.toString();
        if (const auto i = ndTryStrToInt64(text))
            return integerPart(*i);
        if (const auto d = ndTryStrToFloat(text))
            return numberPart(*d);
        if (type == TndFieldType::DateTime) {
            if (const auto d = ndTryStrToDateTime(text))
                return realPart(*d);
        }
        return textPart(text);
    }
    if (type == TndFieldType::Float || type == TndFieldType::DateTime) {
        if (const auto d = ndVariantToDouble(value))
            return realPart(*d);
    }
    if (isIntegralOrBool(value))
        return genericPart(value);
    // A fraction searched for in an integer field stays real: 3.5 then falls between the keys 3
    // and 4 instead of being rounded onto one of them.
    if (const auto d = ndVariantToDouble(value))
        return numberPart(*d);
    return genericPart(value);
}

// A list supplies one key for each leading key field and its surplus values are dropped; any other
// variant supplies the first key alone. With two key fields, a list of three values gives two
// keys. An index without key fields gives none, which the searches report as nothing found.
TndIndex::SearchKeys TndIndex::searchKeys(const QVariant& keyValues) const
{
    ensureResolved();
    SearchKeys keys;
    const int keyCount = static_cast<int>(m_keyFields.size());
    if (keyValues.metaType().id() == QMetaType::QVariantList) {
        const QVariantList list = keyValues.toList();
        const int n = std::min(static_cast<int>(list.size()), keyCount);
        for (int i = 0; i < n; ++i)
            keys.push_back(keyOfVariant(list[i], i));
    } else if (keyCount > 0) {
        keys.push_back(keyOfVariant(keyValues, 0));
    }
    return keys;
}

int TndIndex::compareParts(const KeyPart& a, const KeyPart& b) const
{
    // Empty values last, in either direction.
    if (a.kind == Kind::Empty || b.kind == Kind::Empty) {
        if (a.kind == b.kind)
            return 0;
        return a.kind == Kind::Empty ? 1 : -1;
    }
    int result;
    // Differing prefixes decide at once. If they agree and both hold their whole text, only the
    // lengths are left to tell; the full comparison is needed just when a text runs on past its
    // prefix.
    if (a.kind == Kind::Text && b.kind == Kind::Text) {
        if (a.prefix != b.prefix)
            result = a.prefix < b.prefix ? -1 : 1;
        else if (a.prefixWhole && b.prefixWhole)
            result = a.prefixLength < b.prefixLength ? -1 : (a.prefixLength > b.prefixLength ? 1 : 0);
        else
            result = ndCompareText(a.text, b.text);
    } else if (a.kind == Kind::Integer && b.kind == Kind::Integer)
        result = a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0);
    else if (a.kind == Kind::Text || b.kind == Kind::Text)
        result = a.kind == Kind::Text ? 1 : -1; // numbers before texts
    else if (a.kind == Kind::Decimal && b.kind == Kind::Decimal)
        result = TndBcd::fromString(a.text).value_or(TndBcd()).compare(TndBcd::fromString(b.text).value_or(TndBcd()));
    else
        result = sign(numberOf(a), numberOf(b));
    return m_descend ? -result : result;
}

// compareParts with the common cases (two integers, two texts whose first
// bytes differ) decided here.
inline int TndIndex::compareFast(const KeyPart& a, const KeyPart& b) const
{
    // The result must agree with compareParts, including the reversal when descending, because
    // Sort and the searches use both on the same order. Equal prefixes prove nothing yet and go on
    // to compareParts.
    if (a.kind == b.kind) {
        const int direction = m_descend ? -1 : 1;
        if (a.kind == Kind::Text && a.prefix != b.prefix)
            return a.prefix < b.prefix ? -direction : direction;
        if (a.kind == Kind::Integer)
            return a.integer < b.integer ? -direction : (a.integer > b.integer ? direction : 0);
    }
    return compareParts(a, b);
}

// A 64-bit word whose order agrees with compareParts wherever two words
// differ. The first key of an index holds texts or numbers throughout (by its
// field's type, taken at the last sort): texts give their first eight
// code-page bytes, numbers their double value in an order-keeping form, and
// the other kind (only ever a search value) goes before or after them all, as
// numbers go before texts. Empty keys last; the rest reversed when descending.
quint64 TndIndex::orderWord(const KeyPart& part) const
{
    constexpr quint64 emptyWord = ~quint64(0);
    constexpr quint64 lastWord = emptyWord - 1; // the highest for a key that is not empty
    if (part.kind == Kind::Empty)
        return emptyWord;
    quint64 word;
    if (part.kind == Kind::Text) {
        word = m_textWords ? part.prefix : lastWord;
    } else if (m_textWords) {
        word = 0;
    } else {
        // Large integers may round to the same double: 9007199254740992 and 9007199254740993 share
        // one word. That does no harm, since rounding never reverses an order and equal words are
        // settled by the stored keys.
        double number = static_cast<double>(numberOf(part));
        if (number == 0)
            number = 0; // -0 equals 0
        // Traced in hex, 1.0 has the bits 3FF0... and becomes BFF0..., -1.0 has BFF0... and
        // becomes 400F..., and -2.0 has C000... and becomes 3FFF..., so -2 < -1 < 1 holds for the
        // unsigned words.
        std::memcpy(&word, &number, sizeof word);
        // Negative numbers have their bits reversed, positive ones their sign
        // bit set: the words then run in numeric order.
        word = (word >> 63) ? ~word : (word | (quint64(1) << 63));
        // Without the cap, a NaN whose bits below the sign are all set would get the word reserved
        // for empty keys.
        word = std::min(word, lastWord);
    }
    // The subtraction mirrors the range from 0 to lastWord onto itself, so a capped word cannot
    // reach emptyWord and empty keys stay last when descending.
    return m_descend ? lastWord - word : word;
}

int TndIndex::comparePlaced(const Placed& placed, quint64 word, const KeyPart* keys, int count) const
{
    // The entry's keys are read only when the words tie, which spares a visit to m_keys on the
    // other steps of a search.
    if (placed.word != word)
        return placed.word < word ? -1 : 1;
    return compareEntry(placed.entry, keys, count);
}

// Compares only the first count keys, so a search with fewer values than key fields matches a
// whole group of records. The count must not exceed m_keyWidth, the number of keys stored for an
// entry.
int TndIndex::compareEntry(quint32 entry, const KeyPart* keys, int count) const
{
    const KeyPart* placed = keysOf(entry);
    for (int k = 0; k < count; ++k) {
        if (const int c = compareFast(placed[k], keys[k]))
            return c;
    }
    return 0;
}

// First position in [from, to) whose key k is not below the key (the keys
// before k being equal throughout the range).
int TndIndex::lowerBound(int from, int to, int keyNo, const KeyPart& key) const
{
    // The order word covers the first key only. Later keys are sorted merely within a run of equal
    // earlier keys, so for them the range has to be such a run.
    if (keyNo == 0) {
        const quint64 word = orderWord(key);
        return m_order.PartitionPoint(
            from, to, [&](const Placed& placed) { return comparePlaced(placed, word, &key, 1) < 0; });
    }
    return m_order.PartitionPoint(
        from, to, [&](const Placed& placed) { return compareFast(keysOf(placed.entry)[keyNo], key) < 0; });
}

// The end of the run that lowerBound begins. For the keys 10, 20, 20, 30 and the value 20,
// lowerBound gives 1 and this gives 3, a run of two.
int TndIndex::upperBound(int from, int to, int keyNo, const KeyPart& key) const
{
    if (keyNo == 0) {
        const quint64 word = orderWord(key);
        return m_order.PartitionPoint(
            from, to, [&](const Placed& placed) { return comparePlaced(placed, word, &key, 1) <= 0; });
    }
    return m_order.PartitionPoint(
        from, to, [&](const Placed& placed) { return compareFast(keysOf(placed.entry)[keyNo], key) <= 0; });
}

// The first position whose leading keys are not below the given ones.
int TndIndex::firstAtOrAfter(const KeyPart* keys, int count) const
{
    // At least one key is needed here; the searches return early when they have none.
    const quint64 word = orderWord(keys[0]);
    return m_order.PartitionPoint(
        0, RecordCount(), [&](const Placed& placed) { return comparePlaced(placed, word, keys, count) < 0; });
}

// The first position whose leading keys are above the given ones: where a
// record with those keys goes, so that equal keys keep their arrival order.
int TndIndex::firstAfter(const KeyPart* keys, int count) const
{
    const quint64 word = orderWord(keys[0]);
    return m_order.PartitionPoint(
        0, RecordCount(), [&](const Placed& placed) { return comparePlaced(placed, word, keys, count) <= 0; });
}

// Reads the record's present value, not the copy in m_keys, so the two may differ while the record
// is marked dirty.
QVariant TndIndex::GetKeyValue(const TndDataRecord* record, int keyNo) const
{
    const TndField* field = KeyFields(keyNo);
    if (!field || !record)
        return QVariant();
    const TndValue* value = record->ValueList().Find(field);
    return value ? value->AsVariant() : QVariant();
}

// The record number breaks ties between records with equal keys.
int TndIndex::CompareRecords(const TndDataRecord* a, const TndDataRecord* b) const
{
    if (const int c = CompareKeys(a, b))
        return c;
    return CompareRecordNo(a, b);
}

int TndIndex::CompareKeys(const TndDataRecord* a, const TndDataRecord* b) const
{
    const int keyCount = KeyCount();
    for (int k = 0; k < keyCount; ++k) {
        if (const int c = compareCurrent(a, b, k))
            return c;
    }
    return 0;
}

// Key k of two records by their current values, as keyOfValue and
// compareParts would order them, without copying texts.
int TndIndex::compareCurrent(const TndDataRecord* a, const TndDataRecord* b, int keyNo) const
{
    const TndField* field = m_keyFields[keyNo];
    if (!ndIsTextType(field->DataType()))
        return compareParts(keyOfValue(a, keyNo), keyOfValue(b, keyNo));
    const auto textOf = [field](const TndDataRecord* record) -> QStringView {
        const TndValue* value = record->Values(field->Index());
        if (!value || value->Field() != field)
            value = record->ValueList().Find(field);
        return !value || value->IsNull() ? QStringView() : QStringView(value->RawText());
    };
    const QStringView textA = textOf(a);
    const QStringView textB = textOf(b);
    if (textA.isEmpty() || textB.isEmpty()) // empty keys last, in either direction
        return textA.isEmpty() == textB.isEmpty() ? 0 : (textA.isEmpty() ? 1 : -1);
    const int c = ndCompareText(textA, textB);
    return m_descend ? -c : c;
}

// No field type is consulted: the texts "10" and "9" compare as texts, and a text comes after a
// number. The index's direction still applies.
int TndIndex::CompareValues(const QVariant& a, const QVariant& b) const
{
    return compareParts(genericPart(a), genericPart(b));
}

int TndIndex::CompareRecordNo(const TndDataRecord* a, const TndDataRecord* b) const
{
    return a->RecordNo() < b->RecordNo() ? -1 : (a->RecordNo() > b->RecordNo() ? 1 : 0);
}

// ---------------------------------------------------------------- maintenance

void TndIndex::MarkDirty(TndDataRecord* record)
{
    // Only sets the mark. The record stays at its old place with its old stored keys until
    // AddRecord moves it.
    record->m_dirtyIndexes |= quint64(1) << m_slot;
}

bool TndIndex::IsDirty(const TndDataRecord* record) const
{
    return (record->m_dirtyIndexes >> m_slot) & 1;
}

// The first slots keep their entry number in the record itself, higher ones in a map. Test the
// record's placed bit first: for a record not in the index, the map throws and the record's own
// field may hold an old number.
quint32 TndIndex::entryOf(const TndDataRecord* record) const
{
    if (m_slot < TndDataRecord::kOwnIndexEntries)
        return record->m_indexEntries[m_slot];
    return m_entryOfRecord.at(record);
}

// A free entry for a record entering the index, its keys still to be set.
quint32 TndIndex::takeEntry(TndDataRecord* record)
{
    quint32 entry;
    if (!m_freeEntries.empty()) {
        entry = m_freeEntries.back();
        m_freeEntries.pop_back();
    } else {
        // The new number is the old size of m_entryChunks, so that vector and m_keys must grow
        // together. The keys of entry e start at e * m_keyWidth; with two keys, entry 3 owns
        // m_keys[6] and m_keys[7].
        entry = static_cast<quint32>(m_entryChunks.size());
        m_entryChunks.push_back(0);
        m_keys.resize(m_keys.size() + static_cast<size_t>(m_keyWidth));
    }
    if (m_slot < TndDataRecord::kOwnIndexEntries)
        record->m_indexEntries[m_slot] = entry;
    else
        m_entryOfRecord[record] = entry;
    record->m_placedIndexes |= quint64(1) << m_slot;
    return entry;
}

// The entry must already be out of m_order, because the next takeEntry may hand it to another
// record. Resetting the keys also lets go of their texts.
void TndIndex::freeEntry(quint32 entry, TndDataRecord* record)
{
    record->m_placedIndexes &= ~(quint64(1) << m_slot);
    if (m_slot >= TndDataRecord::kOwnIndexEntries)
        m_entryOfRecord.erase(record);
    for (int k = 0; k < m_keyWidth; ++k)
        m_keys[static_cast<size_t>(entry) * m_keyWidth + k] = KeyPart();
    m_freeEntries.push_back(entry);
}

void TndIndex::Clear()
{
    const quint64 bit = quint64(1) << m_slot;
    // The placed bits have to go first, as m_order is the only way from here to the records that
    // carry them. Dirty marks are left alone.
    m_order.ForEach([bit](const Placed& placed) { placed.record->m_placedIndexes &= ~bit; });
    m_order.Clear();
    m_keys.clear();
    m_entryChunks.clear();
    m_freeEntries.clear();
    m_entryOfRecord.clear();
    m_lastPlaced = nullptr;
}

// Rebuilds the index from the data set's records, taking over any change of key fields or
// direction. Afterwards no record of the data set is dirty for this index.
void TndIndex::Sort()
{
    Clear();
    ensureResolved();
    TndDataSet* dataSet = DataSet();
    if (!dataSet)
        return;
    const quint64 bit = quint64(1) << m_slot;
    const int count = dataSet->RecordCount();
    const int width = static_cast<int>(m_keyFields.size());
    // The key width and the kind of order word are fixed here until the next Sort. Stored entries
    // and words depend on them, which is why AddRecord sorts afresh when the number of key fields
    // has changed.
    m_keyWidth = width;
    m_textWords = width > 0 && ndIsTextType(m_keyFields[0]->DataType());
    // Entry i belongs to record i: the keys are written once, in record
    // order, and only the entry numbers are sorted.
    m_keys.resize(static_cast<size_t>(count) * width);
    m_entryChunks.resize(count);
    std::vector<Placed> order(count);
    const bool ownEntries = m_slot < TndDataRecord::kOwnIndexEntries;
    if (!ownEntries)
        m_entryOfRecord.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        TndDataRecord* record = dataSet->Records(i);
        for (int k = 0; k < width; ++k)
            m_keys[static_cast<size_t>(i) * width + k] = keyOfValue(record, k);
        // The word stays 0 for now; it is worked out from the stored keys once they are all
        // written.
        order[i] = { 0, record, static_cast<quint32>(i) };
        if (ownEntries)
            record->m_indexEntries[m_slot] = static_cast<quint32>(i);
        else
            m_entryOfRecord.emplace(record, static_cast<quint32>(i));
        record->m_placedIndexes |= bit;
        record->m_dirtyIndexes &= ~bit;
    }
    for (Placed& placed : order)
        placed.word = wordOfEntry(placed.entry);
    if (width > 0) {
        // Equal keys keep the record order.
        std::sort(order.begin(), order.end(), [&](const Placed& a, const Placed& b) {
            if (a.word != b.word)
                return a.word < b.word;
            const KeyPart* ka = keysOf(a.entry);
            const KeyPart* kb = keysOf(b.entry);
            for (int k = 0; k < width; ++k) {
                if (const int c = compareFast(ka[k], kb[k]))
                    return c < 0;
            }
            // std::sort is not stable, so the tie has to be broken explicitly. Entry numbers equal
            // record positions at this point, which makes them fit for it.
            return a.entry < b.entry;
        });
    }
    m_order.Assign(order.data(), order.size());
}

std::vector<TndDataRecord*> TndIndex::GetRecordList() const
{
    std::vector<TndDataRecord*> list;
    GetRecordList(list);
    return list;
}

void TndIndex::GetRecordList(std::vector<TndDataRecord*>& list) const
{
    list.clear();
    list.reserve(static_cast<size_t>(RecordCount()));
    m_order.ForEach([&](const Placed& placed) { list.push_back(placed.record); });
}

int TndIndex::IndexOfRecord(const TndDataRecord* record) const
{
    // The placed bit has to be tested before entryOf may be asked.
    if (!record || !((record->m_placedIndexes >> m_slot) & 1))
        return -1;
    // Spares the search right after AddRecord. The remembered position holds only while the order
    // stands still, so AddRecord, RemoveRecord and Clear all drop m_lastPlaced.
    if (record == m_lastPlaced)
        return m_lastPosition;
    return positionOfEntry(entryOf(record));
}

// Searches by the keys stored in the entry, not by the record's present values, so a record is
// found at its old place even after its fields have changed. Its stored keys must therefore not be
// overwritten before this call.
int TndIndex::positionOfEntry(quint32 entry) const
{
    // Within its chunk, among the entries of its order word.
    const quint64 word = wordOfEntry(entry);
    const quint32 chunk = m_entryChunks[entry];
    const auto isEntry = [entry](const Placed& placed) { return placed.entry == entry; };
    const int position = m_order.SearchIn(
        chunk, [word](const Placed& placed) { return placed.word < word; }, isEntry);
    // Keys that do not order themselves (NaN) may defeat the search.
    return position >= 0 ? position
                         : m_order.SearchIn(
                             chunk, [](const Placed&) { return false; }, isEntry);
}

// Places a new record or moves one whose keys changed, and returns its position, or -1 if it was
// not marked dirty. With the keys 10, 20, 30, changing 10 to 25 takes the record out at 0, leaving
// 20, 30, and puts it back at 1.
int TndIndex::AddRecord(TndDataRecord* record)
{
    if (!IsDirty(record))
        return -1;
    m_lastPlaced = nullptr;
    ensureResolved();
    if (m_keyFields.empty() || static_cast<int>(m_keyFields.size()) != m_keyWidth) {
        // Nothing to place by: the whole index is sorted afresh instead.
        Sort();
        // Sort takes its records from the data set, so the result is -1 for a record that is not
        // in there.
        return IndexOfRecord(record);
    }
    quint32 entry;
    int from = -1;
    if ((record->m_placedIndexes >> m_slot) & 1) {
        entry = entryOf(record);
        // The old place is looked up and erased while the old keys are still stored, and before
        // the new place is sought, so the new position does not count the record itself.
        from = positionOfEntry(entry);
        if (from >= 0)
            m_order.EraseAt(from);
    } else {
        entry = takeEntry(record);
    }
    // The pointer is taken only after takeEntry, which may resize m_keys and move its contents.
    KeyPart* keys = &m_keys[static_cast<size_t>(entry) * m_keyWidth];
    for (int k = 0; k < m_keyWidth; ++k)
        keys[k] = keyOfValue(record, k);
    const int position = firstAfter(keys, m_keyWidth);
    m_order.Insert(position, { orderWord(keys[0]), record, entry });
    record->m_dirtyIndexes &= ~(quint64(1) << m_slot);
    m_lastPlaced = record;
    m_lastPosition = position;
    // The position the record came from, or -1 if it has just entered the index.
    m_lastFrom = from;
    return position;
}

void TndIndex::RemoveRecord(TndDataRecord* record)
{
    if (!record || !((record->m_placedIndexes >> m_slot) & 1))
        return;
    m_lastPlaced = nullptr;
    // Removing the last record empties the storage altogether instead of keeping its entries on
    // the free list.
    if (RecordCount() == 1) {
        Clear();
        return;
    }
    const quint32 entry = entryOf(record);
    const int position = positionOfEntry(entry);
    if (position >= 0)
        m_order.EraseAt(position);
    // Freed last, since freeEntry wipes the keys that positionOfEntry searches by.
    freeEntry(entry, record);
}

// ---------------------------------------------------------------- search

int TndIndex::FindKeyIndex(const QVariant& keyValues) const
{
    const SearchKeys keys = searchKeys(keyValues);
    // Entries hold only as many keys as there were at the last Sort, whatever the key fields are
    // now.
    const int n = std::min(static_cast<int>(keys.size()), m_keyWidth);
    if (n == 0 || RecordCount() == 0)
        return -1;
    const int first = firstAtOrAfter(keys.data(), n);
    // The bisection gives the place where the keys would go, so the record there still has to be
    // checked. Among 10, 20, 30 a search for 25 stops at 2, finds 30 and returns -1.
    return first < RecordCount() && compareEntry(m_order.At(first).entry, keys.data(), n) == 0 ? first : -1;
}

int TndIndex::FindLastKeyIndex(const QVariant& keyValues) const
{
    const SearchKeys keys = searchKeys(keyValues);
    const int n = std::min(static_cast<int>(keys.size()), m_keyWidth);
    if (n == 0 || RecordCount() == 0)
        return -1;
    // The position before the first greater key is the last match, if there is one: for 10, 20,
    // 20, 30 and the value 20, after is 3 and the result 2.
    const int after = firstAfter(keys.data(), n);
    return after > 0 && compareEntry(m_order.At(after - 1).entry, keys.data(), n) == 0 ? after - 1 : -1;
}

TndDataRecord* TndIndex::FindKey(const QVariant& keyValues) const
{
    return Records(FindKeyIndex(keyValues));
}

// Narrows the run key by key and reports how the values lie to it; last asks for the end of a run,
// or the lower neighbour, instead of the start or upper one. For the records (1,10), (1,20),
// (2,5), the values 1, 15 give Between at 1, or 0 with last; 1, 5 give Found at 0, or 1 with last.
TndNearestState TndIndex::FindNearest(const QVariant& keyValues, int& position, bool last) const
{
    position = -1;
    const SearchKeys keys = searchKeys(keyValues);
    const int n = std::min(static_cast<int>(keys.size()), m_keyWidth);
    // The run of records whose first k keys equal the values: a node of the
    // key tree, whose children are the distinct values of key k in the run.
    int from = 0;
    int to = RecordCount();
    if (n == 0 || to == 0)
        return TndNearestState::Empty;
    for (int k = 0; k < n; ++k) {
        const KeyPart& key = keys[k];
        const bool deeper = k > 0;
        if (compareParts(key, keysOf(m_order.At(from).entry)[k]) < 0) {
            if (deeper) { // below the first child: the parent's run stands
                position = last ? to - 1 : from;
                return TndNearestState::Found;
            }
            position = last ? -1 : 0;
            return TndNearestState::Below;
        }
        if (compareParts(key, keysOf(m_order.At(to - 1).entry)[k]) > 0) {
            // Without last this is one past the run, which equals RecordCount() when the run
            // reaches the end of the index.
            position = last ? to - 1 : to;
            return TndNearestState::Above;
        }
        const int equalFrom = lowerBound(from, to, k, key);
        const int equalTo = upperBound(equalFrom, to, k, key);
        // The tests against both ends of the run have already passed, so a missing key has a
        // neighbour on either side within it.
        if (equalFrom == equalTo) { // between two children: after the run of the lower one
            position = last ? equalFrom - 1 : equalFrom;
            return TndNearestState::Between;
        }
        from = equalFrom;
        to = equalTo;
    }
    position = last ? to - 1 : from;
    return TndNearestState::Found;
}

// Swaps the key values of two records rather than their places. Both sets are read before either
// record is written, as the first assignment would otherwise overwrite values still needed.
// Neither record may be null.
int TndIndex::ExchangeRecords(TndDataRecord* a, TndDataRecord* b)
{
    const int keyCount = KeyCount();
    std::vector<QVariant> keysA;
    std::vector<QVariant> keysB;
    for (int k = 0; k < keyCount; ++k) {
        keysA.push_back(GetKeyValue(a, k));
        keysB.push_back(GetKeyValue(b, k));
    }
    const auto assign = [&](TndDataRecord* record, const std::vector<QVariant>& keys) {
        record->BeginUpdate();
        for (int k = 0; k < keyCount; ++k)
            record->ValueList().FindOrCreate(KeyFields(k))->SetAsVariant(keys[k]);
        record->EndUpdate();
    };
    assign(a, keysB);
    assign(b, keysA);
    return IndexOfRecord(a);
}

// ---------------------------------------------------------------- stream

void TndIndex::WriteData(TndStreamWriter& writer) const
{
    writer.writeListBegin();
    writer.writeName(QStringLiteral("Name"));
    writer.writeString(m_name);
    writer.writeName(QStringLiteral("FieldNames"));
    writer.writeString(m_fieldNames);
    writer.writeListEnd();
}

void TndIndex::ReadData(TndStreamReader& reader)
{
    reader.readListBegin();
    while (!reader.endOfList()) {
        const QString name = reader.readName();
        // The value is read before the name is tested, so an unknown name is skipped together with
        // its value and the reader stands at the next name.
        const QVariant value = reader.readValue();
        if (name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
            SetName(value.toString());
        else if (name.compare(QLatin1String("FieldNames"), Qt::CaseInsensitive) == 0)
            SetFieldNames(value.toString());
        else if (name.compare(QLatin1String("Descend"), Qt::CaseInsensitive) == 0)
            SetDescend(value.toBool());
        else if (name.compare(QLatin1String("SortNullToLast"), Qt::CaseInsensitive) == 0)
            SetSortNullToLast(value.toBool());
    }
    reader.readListEnd();
}

// ---------------------------------------------------------------- the list

TndIndexList::~TndIndexList()
{
    DestroyAll();
}

TndIndex* TndIndexList::Add()
{
    // Each index needs a bit of its own in the 64-bit marks of the records. This check also
    // guarantees that the loop below finds a free slot.
    if (~m_usedSlots == 0)
        throw EndIndex(QStringLiteral("Too many indexes"));
    int slot = 0;
    // The lowest free slot is taken, which favours the slots whose entry numbers are kept in the
    // records themselves.
    while ((m_usedSlots >> slot) & 1)
        ++slot;
    auto index = std::make_unique<TndIndex>(this);
    index->m_slot = slot;
    m_usedSlots |= quint64(1) << slot;
    m_indexes.push_back(std::move(index));
    return m_indexes.back().get();
}

void TndIndexList::Delete(TndIndex* index)
{
    const auto it = std::find_if(m_indexes.begin(), m_indexes.end(),
        [index](const std::unique_ptr<TndIndex>& item) { return item.get() == index; });
    if (it == m_indexes.end())
        return;
    // Noted now, because the index is gone by the time its marks are cleared. A pointer not in
    // this list has already been turned away.
    const quint64 bit = quint64(1) << index->m_slot;
    // Taken out of the list before it is destroyed, since its destructor calls the data set, which
    // then no longer meets it in the list.
    std::unique_ptr<TndIndex> owned = std::move(*it);
    m_indexes.erase(it);
    owned.reset();
    if (m_dataSet) {
        // Destroying the index clears only the placed bits. Dirty bits left behind would pass to
        // the next index given this slot.
        for (int i = 0; i < m_dataSet->RecordCount(); ++i)
            m_dataSet->Records(i)->m_dirtyIndexes &= ~bit;
    }
    m_usedSlots &= ~bit;
}

TndIndex* TndIndexList::FindIndex(const QString& name) const
{
    // An unnamed index is never found by name.
    if (name.isEmpty())
        return nullptr;
    for (const auto& index : m_indexes) {
        if (index->Name().compare(name, Qt::CaseInsensitive) == 0)
            return index.get();
    }
    return nullptr;
}

// If several indexes begin with these fields, the one added first is returned.
TndIndex* TndIndexList::FindByFields(const QString& fieldNames) const
{
    for (const auto& index : m_indexes) {
        if (index->MatchesFields(fieldNames))
            return index.get();
    }
    return nullptr;
}

void TndIndexList::AddRecord(TndDataRecord* record)
{
    for (const auto& index : m_indexes)
        index->AddRecord(record);
}

void TndIndexList::RemoveRecord(TndDataRecord* record)
{
    for (const auto& index : m_indexes)
        index->RemoveRecord(record);
    // The record leaves without marks, so AddRecord passes over it until it is marked again.
    record->m_dirtyIndexes = 0;
}

void TndIndexList::Sort()
{
    for (const auto& index : m_indexes)
        index->Sort();
}

void TndIndexList::Clear()
{
    for (const auto& index : m_indexes)
        index->Clear();
}

// Each index is popped before it is destroyed at the end of its turn, so the list is already
// without it when its destructor calls the data set.
void TndIndexList::DestroyAll()
{
    while (!m_indexes.empty()) {
        std::unique_ptr<TndIndex> index = std::move(m_indexes.back());
        m_indexes.pop_back();
    }
    m_usedSlots = 0;
}

// Marks the record in the indexes whose key contains the field, or in all of them when the
// record's m_indexAll is set. Nothing moves until AddRecord is called.
void TndIndexList::MarkChanged(TndDataRecord* record, const TndField* field)
{
    for (const auto& index : m_indexes) {
        if (record->m_indexAll || index->KeyContains(field))
            index->MarkDirty(record);
    }
}
