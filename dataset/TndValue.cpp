/*
 * Reads, assigns and loads the value of one field in one record, converting between the field's
 * type and the type asked for. A setter turns its argument into raw data, tests it against the
 * present data and passes a real change to changeAfterTest; assignNumber and assignText store in
 * place when no handler runs. changeAfterTest keeps the stored value, asks the before handlers,
 * stores, tells the after handlers, then the record. The Load methods skip those steps while the
 * data set loads and otherwise call the setters. Stored and proposed values share one extra entry
 * kept by the record, and m_hasStored and m_hasNew tell whether it is worth looking up.
 */
#include "dataset/TndValue.h"

#include "dataset/IndDataSetView.h"
#include "dataset/TndConvert.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndField.h"
#include "dataset/TndValueConversion.h"

#include <bit>
#include <memory>
#include <optional>

// The 8-byte union, two 16-bit numbers, two bools and one byte of bit flags make 15 bytes, padded
// to 16. One more pointer or 32-bit field would break the limit.
static_assert(sizeof(TndValue) == 16, "a record holds one value per field: keep values small");

// What a value holds outside its block goes with it.
void TndValue::releaseOwned()
{
    // One call serves both flags, as the stored and the proposed value lie in the same extra
    // entry.
    if (m_hasStored || m_hasNew)
        record()->dropExtra(this);
    if (m_ownsText)
        delete m_text;
}

// RawText returns a reference, so a value that holds a number needs a lasting empty text to refer
// to. Constant initialization makes it usable before other static objects are built.
constinit const QString TndValue::s_emptyText;

// Switches the storage between a number and a text, leaving it zero. A
// value made for a number field that now holds text owns its text.
void TndValue::setHoldsText(bool text)
{
    if (text == m_hasText)
        return;
    if (m_hasText) {
        if (m_ownsText)
            delete m_text;
        else
            m_text->clear(); // the slot stays with the block
        // The number about to be written shares its bytes with the text pointer, so the way back
        // to the block's slot is lost here. A later switch to text therefore allocates a text of
        // its own.
        m_ownsText = false;
    }
    if (text) {
        m_text = new QString();
        m_ownsText = true;
        block()->someOwn = true;
    } else {
        m_integer = 0;
    }
    m_hasText = text;
}

TndValueData TndValue::CurrentData() const
{
    TndValueData data;
    data.isNull = m_isNull;
    // Copying the integer member also carries floats and day numbers, whose bits lie in the same
    // union.
    if (m_hasText)
        data.text = *m_text;
    else
        data.integer = m_integer;
    return data;
}

void TndValue::mismatch(const QString& valueText) const
{
    const TndDataSet* dataSet = record()->DataSet();
    // Passing the three texts in one arg call replaces the markers in a single pass, so a value
    // text that itself contains "%2" is shown unchanged.
    throw EndDataSet(QStringLiteral("Type mismached, can not assign value [%1] to field [%2.%3]")
                         .arg(valueText, dataSet ? dataSet->Name() : QString(), FieldName()));
}

// ---------------------------------------------------------------- reading

// The getters read their own type at once, and every other through the
// conversion table.
QString TndValue::AsString() const
{
    if (m_isNull)
        return QString();
    if (m_hasText && ndIsTextType(DataType()))
        return *m_text;
    // Both forms are handed over; the one this value does not hold reads as 0 or as empty text.
    return conversion().asString(RawInteger(), RawText());
}

qint32 TndValue::AsInteger() const
{
    if (m_isNull)
        return 0;
    // The storage is tested as well as the type: a value made for a text field still holds text
    // after the field's type changed, until the next store switches it.
    if (!m_hasText && DataType() == TndFieldType::Integer)
        return static_cast<qint32>(m_integer);
    if (const auto value = conversion().asInteger(RawInteger(), RawText()))
        return *value;
    mismatch(QStringLiteral("0"));
}

double TndValue::AsFloat() const
{
    if (m_isNull)
        return 0.0;
    if (!m_hasText && DataType() == TndFieldType::Float)
        return m_real;
    if (const auto value = conversion().asFloat(RawInteger(), RawText()))
        return *value;
    mismatch(QStringLiteral("0"));
}

TndCurrency TndValue::AsCurrency() const
{
    if (m_isNull)
        return TndCurrency();
    if (const auto value = conversion().asCurrency(RawInteger(), RawText()))
        return *value;
    mismatch(QStringLiteral("0"));
}

double TndValue::AsDateTime() const
{
    if (m_isNull)
        return 0.0;
    // Only a DateTime field serves here; a Float field raises the mismatch although it holds a
    // double too.
    if (DataType() != TndFieldType::DateTime)
        mismatch(ndDateTimeToStr(0.0));
    return m_real;
}

bool TndValue::AsBoolean() const
{
    if (m_isNull)
        return false;
    if (DataType() != TndFieldType::Boolean)
        mismatch(ndBoolToStr(false));
    return m_integer != 0;
}

TndBcd TndValue::AsBCD() const
{
    if (m_isNull)
        return TndBcd();
    if (DataType() != TndFieldType::FMTBcd)
        mismatch(QStringLiteral("0"));
    // A text that does not parse reads as a default TndBcd and raises nothing.
    return TndBcd::fromString(RawText()).value_or(TndBcd());
}

QVariant TndValue::AsVariant() const
{
    return m_isNull ? QVariant() : conversion().asVariant(RawInteger(), RawText());
}

QVariant TndValue::VariantOf(const TndValueData& data) const
{
    return data.isNull ? QVariant() : conversion().asVariant(data.integer, data.text);
}

QVariant TndValue::OldValue() const
{
    const auto& changes = record()->DataSet()->m_oldValues;
    // Searched from the newest entry, so when changes of the same value are nested, the innermost
    // one answers. The entries point to data on the stack of changeAfterTest and are valid only
    // while it runs.
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
        if (it->first == this)
            return it->second ? VariantOf(*it->second) : QVariant();
    }
    return QVariant();
}

QVariant TndValue::StoredValue() const
{
    // Without a kept value, the current data is taken as the stored data.
    if (!m_hasStored)
        return AsVariant();
    const TndDataRecord::ValueExtra* extra = record()->findExtra(this);
    return extra ? VariantOf(extra->stored) : AsVariant();
}

QVariant TndValue::NewValue() const
{
    const TndDataRecord::ValueExtra* extra = m_hasNew ? record()->findExtra(this) : nullptr;
    return extra ? extra->newValue : QVariant();
}

// ---------------------------------------------------------------- writing

TndValueData TndValue::textData(QString text) const
{
    TndValueData data;
    data.text = std::move(text);
    // Fresh data starts as null, so the flag must be cleared or the text would be stored as null.
    data.isNull = false;
    return data;
}

TndValueData TndValue::dataFromText(const QString& text) const
{
    auto data = conversion().fromText(*this, text);
    if (!data)
        mismatch(text);
    return std::move(*data);
}

void TndValue::SetAsString(const QString& text)
{
    if (m_hasText && !text.isEmpty()) {
        const TndFieldType type = DataType();
        if (ndIsTextType(type)) {
            // The limit counts QString's UTF-16 units, not code-page bytes: with a DataSize of 10,
            // a text of 12 units keeps its first 10. A DataSize of 0 means no cut.
            const qsizetype limit = type == TndFieldType::Memo ? ndMemoMaxLength : Field()->DataSize();
            assignText(limit > 0 && text.size() > limit ? text.left(limit) : text);
            return;
        }
    }
    setData(text.isEmpty() ? TndValueData() : dataFromText(text));
}

void TndValue::SetAsInteger(qint32 value)
{
    switch (DataType()) {
    case TndFieldType::Integer:
        assignNumber(value);
        return;
    case TndFieldType::Currency:
    case TndFieldType::BCD:
        // Widened before multiplying: 12 becomes 120000, while 2147483647 times 10000 would
        // overflow 32 bits but fits in 64.
        assignNumber(qint64(value) * TndCurrency::kScale);
        return;
    default:
        assignConverted(conversion().fromInteger(value), [value] { return QString::number(value); });
    }
}

void TndValue::SetAsFloat(double value)
{
    switch (DataType()) {
    case TndFieldType::Float:
        assignNumber(std::bit_cast<qint64>(value));
        return;
    case TndFieldType::Currency:
    case TndFieldType::BCD:
        if (const auto currency = ndTryFloatToCurr(value)) {
            assignNumber(currency->scaled);
            return;
        }
        // An amount that ndTryFloatToCurr refuses goes on to the general conversion below, which
        // decides between data and the mismatch error.
        break;
    default:
        break;
    }
    assignConverted(conversion().fromFloat(*this, value), [value] { return ndFloatToStr(value); });
}

// A number (or the bits of a double) into a value of a type that holds
// numbers. The change protocol, stored in place when no handler runs.
void TndValue::assignNumber(qint64 bits)
{
    if (m_hasNew)
        dropNewValue();
    TndDataRecord* owner = record();
    TndDataSet* dataSet = owner->m_dataSet;
    // Doubles are compared by their bits, so 0.0 and -0.0 count as different, and a NaN with the
    // same bits as no change.
    if (!m_forceChange && !m_isNull && !m_hasText && m_integer == bits && !dataSet->m_loading)
        return; // no change
    if (m_hasText || dataSet->valueHandlersRun(owner)) {
        TndValueData data;
        data.isNull = false;
        data.integer = bits;
        changeAfterTest(std::move(data));
        return;
    }
    // Must come before the overwrite, as it copies the current data.
    if (!m_hasStored && !owner->m_isNew)
        KeepStoredValue();
    m_integer = bits;
    m_isNull = false;
    m_storedFlag = true;
    owner->ValueChanged(this);
}

// A text that is not empty into a value of a text type, cut to its length
// already: the change protocol, stored in place when no handler runs.
void TndValue::assignText(QString text)
{
    if (m_hasNew)
        dropNewValue();
    TndDataRecord* owner = record();
    TndDataSet* dataSet = owner->m_dataSet;
    // Reading m_text relies on the callers having checked m_hasText; for a number the union would
    // hold no pointer.
    if (!m_forceChange && !m_isNull && *m_text == text && !dataSet->m_loading)
        return; // no change
    if (dataSet->valueHandlersRun(owner)) {
        changeAfterTest(textData(std::move(text)));
        return;
    }
    if (!m_hasStored && !owner->m_isNew)
        KeepStoredValue();
    *m_text = std::move(text);
    m_isNull = false;
    m_storedFlag = true;
    owner->ValueChanged(this);
}

void TndValue::SetAsCurrency(TndCurrency value)
{
    assignConverted(conversion().fromCurrency(value), [value] { return ndCurrToStr(value); });
}

void TndValue::SetAsDateTime(double dayNumber)
{
    if (DataType() != TndFieldType::DateTime)
        mismatch(ndDateTimeToStr(dayNumber));
    assignNumber(std::bit_cast<qint64>(dayNumber));
}

void TndValue::SetAsBoolean(bool value)
{
    if (DataType() != TndFieldType::Boolean)
        mismatch(ndBoolToStr(value));
    assignNumber(value ? 1 : 0);
}

void TndValue::SetAsBCD(const TndBcd& value)
{
    if (DataType() != TndFieldType::FMTBcd)
        mismatch(value.toString());
    // Compared as text with the present data, so a change is a difference in the decimal text.
    setData(textData(value.toString()));
}

void TndValue::SetAsVariant(const QVariant& value)
{
    if (ndIsNull(value))
        Clear();
    else
        conversion().assignVariant(*this, value);
}

void TndValue::Clear()
{
    setData(TndValueData());
}

void TndValue::CopyFrom(const TndValue& other)
{
    // The storage kind is switched first, so that the matching union member is written. Stored and
    // proposed values stay as they are, and the record is not told.
    setHoldsText(other.m_hasText);
    if (m_hasText)
        *m_text = *other.m_text;
    else
        m_integer = other.m_integer;
    m_isNull = other.m_isNull;
}

void TndValue::dropStoredValue()
{
    m_hasStored = false;
    // A proposed value still needs the shared entry, so then only its stored half is reset.
    if (m_hasNew)
        record()->extraOf(this).stored = TndValueData();
    else
        record()->dropExtra(this);
}

void TndValue::SetNewValue(const QVariant& value)
{
    record()->extraOf(this).newValue = value;
    m_hasNew = true;
    block()->someOwn = true;
}

void TndValue::dropNewValue()
{
    if (!m_hasNew)
        return;
    m_hasNew = false;
    if (m_hasStored)
        record()->extraOf(this).newValue = QVariant();
    else
        record()->dropExtra(this);
}

void TndValue::SetNullFlag(bool isNull)
{
    // Turning null also zeroes the data, so clearing the flag later reveals 0 or an empty text and
    // not the former content.
    if (isNull && !m_isNull) {
        if (m_hasText)
            m_text->clear();
        else
            m_integer = 0;
    }
    m_isNull = isNull;
}

// ---------------------------------------------------------------- loading

inline bool TndValue::loading() const
{
    return record()->DataSet()->IsLoading();
}

// A number goes straight into a loading value that holds numbers and has no
// proposed value to drop.
inline bool TndValue::loadsNumber(TndFieldType type) const
{
    // A proposed value has to be dropped first and a text storage switched first; both are left to
    // the slower path.
    if (m_hasNew || m_hasText)
        return false;
    const Block* owner = block();
    return owner->fields[m_position]->DataType() == type && owner->record->DataSet()->IsLoading();
}

inline void TndValue::loadNumber(qint64 bits)
{
    m_integer = bits;
    m_isNull = false;
    m_storedFlag = true;
}

void TndValue::LoadString(QString text)
{
    if (!loading()) {
        SetAsString(text);
        return;
    }
    if (m_hasNew)
        dropNewValue();
    if (text.isEmpty()) { // null, as SetAsString makes it
        // A value that is null already is left untouched, its stored flag included.
        if (!m_isNull)
            storeData(TndValueData());
        return;
    }
    const TndFieldType type = DataType();
    if (ndIsTextType(type)) {
        const qsizetype limit = type == TndFieldType::Memo ? ndMemoMaxLength : Field()->DataSize();
        if (limit > 0 && text.size() > limit)
            text.truncate(limit);
        if (m_hasText) {
            *m_text = std::move(text);
            m_isNull = false;
            m_storedFlag = true;
            return;
        }
        // Reached when the value was made for a number field whose type is now text; storeData
        // switches the storage.
        storeData(textData(std::move(text)));
        return;
    }
    storeData(dataFromText(text));
}

void TndValue::LoadInteger(qint32 value)
{
    if (loadsNumber(TndFieldType::Integer))
        loadNumber(value);
    else if (!loading())
        SetAsInteger(value);
    else
        loadConverted(conversion().fromInteger(value), [value] { return QString::number(value); });
}

void TndValue::LoadFloat(double value)
{
    if (loadsNumber(TndFieldType::Float))
        loadNumber(std::bit_cast<qint64>(value));
    else if (!loading())
        SetAsFloat(value);
    else
        loadConverted(conversion().fromFloat(*this, value), [value] { return ndFloatToStr(value); });
}

void TndValue::LoadBoolean(bool value)
{
    if (loadsNumber(TndFieldType::Boolean))
        loadNumber(value ? 1 : 0);
    else
        SetAsBoolean(value); // the same while loading, or the mismatch
}

void TndValue::LoadDateTime(double dayNumber)
{
    if (loadsNumber(TndFieldType::DateTime))
        loadNumber(std::bit_cast<qint64>(dayNumber));
    else
        SetAsDateTime(dayNumber); // the same while loading, or the mismatch
}

void TndValue::loadData(TndValueData&& data)
{
    if (m_hasNew)
        dropNewValue();
    storeData(std::move(data));
}

// ---------------------------------------------------------------- the change protocol

bool TndValue::isChange(const TndValueData& newData, const TndValueData& before) const
{
    if (m_forceChange)
        return true;
    // The null state tested is the value's own, not that of before; only the contents are compared
    // with before.
    if (newData.isNull)
        return !m_isNull;
    if (m_isNull || record()->DataSet()->IsLoading())
        return true;
    // A null comparison copy holds zero data, as a freshly cleared value does.
    if (holdsText(DataType()))
        return newData.text != before.text;
    return newData.integer != before.integer; // compares the raw bits of floats too
}

// isChange against the current data, without copying it.
bool TndValue::isChangeFromCurrent(const TndValueData& newData) const
{
    if (m_forceChange)
        return true;
    if (newData.isNull)
        return !m_isNull;
    if (m_isNull || record()->DataSet()->IsLoading())
        return true;
    if (m_hasText)
        return newData.text != *m_text;
    return newData.integer != m_integer;
}

void TndValue::setData(TndValueData&& newData)
{
    if (m_hasNew)
        dropNewValue();
    if (!isChangeFromCurrent(newData))
        return;
    changeAfterTest(std::move(newData));
}

void TndValue::KeepStoredValue()
{
    // Only the first change keeps data: loaded as 5, then set to 7 and to 9, the stored value
    // stays 5. New records and loading keep none.
    if (m_hasStored || record()->IsNew())
        return;
    TndDataSet* dataSet = record()->DataSet();
    if (dataSet->IsLoading())
        return;
    record()->extraOf(this).stored = CurrentData();
    m_hasStored = true;
    block()->someOwn = true;
}

void TndValue::CheckTypedNumber(const QString& text) const
{
    const TndFieldType type = DataType();
    if (text.isEmpty())
        return;
    bool readable = true;
    // Boolean, DateTime and text fields pass unchecked; FMTBcd is checked as a float.
    if (ndIsIntegerType(type))
        readable = ndTryStrToInt(text).has_value();
    else if (ndIsCurrencyType(type))
        readable = ndTryStrToCurr(text).has_value();
    else if (type == TndFieldType::Float || type == TndFieldType::FMTBcd)
        readable = ndTryStrToFloat(text).has_value();
    if (!readable)
        throw EndDataSet(ndNotANumberText());
}

void TndValue::AssignTextComparedTo(const QString& text, const TndValueData& before)
{
    // Converted before the proposed value is dropped, so a text that raises the mismatch leaves
    // that proposal in place.
    TndValueData newData = text.isEmpty() ? TndValueData() : dataFromText(text);
    dropNewValue();
    if (!isChange(newData, before))
        return;
    changeAfterTest(std::move(newData));
}

void TndValue::changeAfterTest(TndValueData&& newData)
{
    TndDataRecord* owner = record();
    TndDataSet* dataSet = owner->DataSet();
    if (!m_hasStored && !owner->IsNew())
        KeepStoredValue();

    // A record whose events are locked still stores the change but runs no handlers. The locks
    // below thus keep a handler that assigns to the same record from setting off further events.
    const bool dispatch = !dataSet->IsLoading() && !owner->IsEventLocked();
    if (!dataSet->valueHandlersRun(owner)) {
        storeData(std::move(newData)); // nobody to ask or tell
        owner->ValueChanged(this);
        return;
    }
    // The old value lives here while the after-change handlers may read it.
    std::optional<TndValueData> old;
    if (dispatch) {
        IndDataSetView* view = dataSet->RoutedViewFor(owner);
        if (view || dataSet->BeforeValueChange) {
            const QVariant newVariant = VariantOf(newData);
            bool allow = true;
            TndDataRecord::EventLock lock(owner);
            if (view)
                view->RoutedBeforeValueChange(this, newVariant, allow);
            // The data set's handler is asked only when the view has not vetoed.
            if (allow && dataSet->BeforeValueChange)
                dataSet->BeforeValueChange(this, newVariant, allow);
            if (!allow)
                return;
        }
        // Copied only when an after handler may read it, and after the before handlers ran, so it
        // is the data that storeData is about to replace.
        if ((view && view->HasAfterValueChanged()) || dataSet->AfterValueChanged)
            old = CurrentData();
    }

    storeData(std::move(newData));

    if (dispatch) {
        IndDataSetView* view = dataSet->RoutedViewFor(owner);
        if (view || dataSet->AfterValueChanged) {
            struct OldValueScope {
                std::vector<std::pair<const TndValue*, const TndValueData*>>& changes;
                OldValueScope(std::vector<std::pair<const TndValue*, const TndValueData*>>& list, const TndValue* value,
                    const std::optional<TndValueData>& old)
                    : changes(list)
                {
                    // Without a copy the entry holds nullptr, which OldValue reads as an empty
                    // variant.
                    changes.emplace_back(value, old ? &*old : nullptr);
                }
                // Removing the entry in a destructor also covers a handler that throws; otherwise
                // the list would keep a pointer to a dead stack variable.
                ~OldValueScope() { changes.pop_back(); }
            } scope(dataSet->m_oldValues, this, old);
            TndDataRecord::EventLock lock(owner);
            if (view)
                view->RoutedAfterValueChanged(this);
            if (dataSet->AfterValueChanged)
                dataSet->AfterValueChanged(this);
        }
    }

    // Told last, so the record sees the value as the after handlers left it.
    owner->ValueChanged(this);
}

void TndValue::storeData(TndValueData&& newData)
{
    // The field's present type decides the storage, so a value follows its field's type at the
    // next store.
    const bool text = holdsText(DataType());
    if (text != m_hasText)
        setHoldsText(text);
    m_isNull = newData.isNull;
    if (m_hasText) {
        if (newData.isNull)
            m_text->clear();
        else
            *m_text = std::move(newData.text);
    } else {
        // Null is stored as zero, which the comparisons and raw getters rely on.
        m_integer = newData.isNull ? 0 : newData.integer;
    }
    m_storedFlag = true;
}
