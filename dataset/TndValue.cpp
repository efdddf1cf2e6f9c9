#include "dataset/TndValue.h"

#include "dataset/IndDataSetView.h"
#include "dataset/TndConvert.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndField.h"

#include <bit>
#include <memory>
#include <optional>

namespace
{

constexpr qsizetype kMemoMaxLength = 65535;

qint64 low16(qint64 value, TndFieldType type)
{
    const auto bits = static_cast<quint16>(static_cast<quint64>(value) & 0xFFFF);
    return type == TndFieldType::Word ? static_cast<qint64>(bits) : static_cast<qint64>(static_cast<qint16>(bits));
}

qint64 low32(qint64 value)
{
    return static_cast<qint32>(static_cast<quint32>(static_cast<quint64>(value) & 0xFFFFFFFFu));
}

// Currency to integer, ties to even, exactly.
qint64 currencyToInteger(qint64 scaled)
{
    qint64 quotient = scaled / TndCurrency::kScale;
    const qint64 remainder = scaled % TndCurrency::kScale;
    const qint64 twice = 2 * (remainder < 0 ? -remainder : remainder);
    if (twice > TndCurrency::kScale || (twice == TndCurrency::kScale && quotient % 2 != 0))
        quotient += scaled < 0 ? -1 : 1;
    return quotient;
}

qint64 variantToInteger(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (ndIsIntegerVariant(value))
        return value.toLongLong();
    if (ndIsBcdVariant(value)) {
        if (const auto i = value.value<TndBcd>().toInt64())
            return *i;
    } else if (ndIsTextVariant(value)) {
        return ndStrToInt(value.toString());
    } else if (const auto d = ndVariantToDouble(value)) {
        if (const auto i = ndRoundHalfEven(*d))
            return *i;
    }
    throw EConvertError(ndInvalidIntegerText(ndVariantToText(value)));
}

double variantToDouble(const QVariant& value)
{
    if (const auto d = ndVariantToDouble(value))
        return *d;
    throw EConvertError(ndInvalidFloatText(ndVariantToText(value)));
}

TndCurrency variantToCurrency(const QVariant& value)
{
    if (ndIsIntegerVariant(value))
        return TndCurrency::fromScaled(value.toLongLong() * TndCurrency::kScale);
    if (ndIsTextVariant(value))
        return ndStrToCurr(value.toString());
    if (ndIsBcdVariant(value)) {
        if (const auto c = value.value<TndBcd>().toCurrency())
            return *c;
    } else if (const auto d = ndVariantToDouble(value)) {
        if (const auto c = ndTryFloatToCurr(*d))
            return *c;
    }
    throw EConvertError(ndInvalidFloatText(ndVariantToText(value)));
}

double variantToDateTime(const QVariant& value)
{
    if (ndIsTextVariant(value)) {
        const QString text = value.toString();
        if (const auto d = ndTryStrToFloat(text))
            return *d;
        return ndStrToDateTime(text);
    }
    if (const auto d = ndVariantToDouble(value))
        return *d;
    throw EConvertError(ndInvalidDateTimeText(ndVariantToText(value)));
}

bool variantToBoolean(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    if (ndIsTextVariant(value))
        return ndStrToBool(value.toString());
    if (const auto d = ndVariantToDouble(value))
        return *d != 0;
    throw EConvertError(ndInvalidBooleanText(ndVariantToText(value)));
}

} // namespace

static_assert(sizeof(TndValue) == 16, "a record holds one value per field: keep values small");

// What a value holds outside its block goes with it.
void TndValue::releaseOwned()
{
    if (m_hasStored || m_hasNew)
        record()->DataSet()->m_valueExtras.remove(this);
    if (m_ownsText)
        delete m_text;
}

const QString& TndValue::emptyText()
{
    static const QString empty;
    return empty;
}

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
    if (m_hasText)
        data.text = *m_text;
    else
        data.integer = m_integer;
    return data;
}

void TndValue::mismatch(const QString& valueText) const
{
    const TndDataSet* dataSet = record()->DataSet();
    throw EndDataSet(QStringLiteral("Type mismached, can not assign value [%1] to field [%2.%3]")
                         .arg(valueText, dataSet ? dataSet->Name() : QString(), FieldName()));
}

// ---------------------------------------------------------------- reading

QString TndValue::AsString() const
{
    if (m_isNull)
        return QString();
    switch (DataType()) {
    case TndFieldType::String:
    case TndFieldType::Memo:
    case TndFieldType::WideString:
    case TndFieldType::FMTBcd:
        return RawText();
    case TndFieldType::Smallint:
    case TndFieldType::Integer:
    case TndFieldType::Word:
        return QString::number(m_integer);
    case TndFieldType::Boolean:
        return ndBoolToStr(m_integer != 0);
    case TndFieldType::Float:
        return ndFloatToStr(m_real);
    case TndFieldType::Currency:
    case TndFieldType::BCD:
        return ndCurrToStr(TndCurrency::fromScaled(m_integer));
    case TndFieldType::DateTime:
        return ndDateTimeToStr(m_real);
    default:
        return QString();
    }
}

qint32 TndValue::AsInteger() const
{
    if (m_isNull)
        return 0;
    switch (DataType()) {
    case TndFieldType::Smallint:
    case TndFieldType::Integer:
    case TndFieldType::Word:
        return static_cast<qint32>(m_integer);
    case TndFieldType::Float:
        if (const auto rounded = ndRoundHalfEven(m_real))
            return static_cast<qint32>(low32(*rounded));
        break;
    case TndFieldType::Currency:
    case TndFieldType::BCD:
        return static_cast<qint32>(low32(currencyToInteger(m_integer)));
    case TndFieldType::FMTBcd:
        if (const auto bcd = TndBcd::fromString(RawText()))
            if (const auto rounded = bcd->toInt64())
                return static_cast<qint32>(low32(*rounded));
        break;
    default:
        break;
    }
    mismatch(QStringLiteral("0"));
}

double TndValue::AsFloat() const
{
    if (m_isNull)
        return 0.0;
    switch (DataType()) {
    case TndFieldType::String:
    case TndFieldType::Memo:
    case TndFieldType::WideString:
        return RawText().isEmpty() ? 0.0 : ndStrToFloat(RawText());
    case TndFieldType::Smallint:
    case TndFieldType::Integer:
    case TndFieldType::Word:
        return static_cast<double>(m_integer);
    case TndFieldType::Boolean:
        return ndStrToFloat(ndBoolToStr(m_integer != 0)); // a conversion error, as the system gives
    case TndFieldType::Float:
        return m_real;
    case TndFieldType::Currency:
    case TndFieldType::BCD:
        return TndCurrency::fromScaled(m_integer).toDouble();
    case TndFieldType::FMTBcd:
        if (const auto bcd = TndBcd::fromString(RawText()))
            return bcd->toDouble();
        break;
    default:
        break;
    }
    mismatch(QStringLiteral("0"));
}

TndCurrency TndValue::AsCurrency() const
{
    if (m_isNull)
        return TndCurrency();
    switch (DataType()) {
    case TndFieldType::Float:
        if (const auto currency = ndTryFloatToCurr(m_real))
            return *currency;
        break;
    case TndFieldType::Currency:
    case TndFieldType::BCD:
        return TndCurrency::fromScaled(m_integer);
    case TndFieldType::FMTBcd:
        if (const auto bcd = TndBcd::fromString(RawText()))
            if (const auto currency = bcd->toCurrency())
                return *currency;
        break;
    default:
        break;
    }
    mismatch(QStringLiteral("0"));
}

double TndValue::AsDateTime() const
{
    if (m_isNull)
        return 0.0;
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
    return TndBcd::fromString(RawText()).value_or(TndBcd());
}

QVariant TndValue::AsVariant() const
{
    if (m_isNull)
        return QVariant();
    switch (DataType()) {
    case TndFieldType::String:
    case TndFieldType::Memo:
    case TndFieldType::WideString:
        return RawText();
    case TndFieldType::Smallint:
    case TndFieldType::Integer:
    case TndFieldType::Word:
        return QVariant(static_cast<int>(RawInteger()));
    case TndFieldType::Boolean:
        return QVariant(RawInteger() != 0);
    case TndFieldType::Float:
    case TndFieldType::DateTime:
        return QVariant(RawReal());
    case TndFieldType::Currency:
    case TndFieldType::BCD:
        return QVariant(TndCurrency::fromScaled(RawInteger()).toDouble());
    case TndFieldType::FMTBcd:
        return TndBcd::fromString(RawText()).value_or(TndBcd()).toVariant();
    default:
        return QVariant();
    }
}

QVariant TndValue::VariantOf(const TndValueData& data) const
{
    if (data.isNull)
        return QVariant();
    switch (DataType()) {
    case TndFieldType::String:
    case TndFieldType::Memo:
    case TndFieldType::WideString:
        return data.text;
    case TndFieldType::Smallint:
    case TndFieldType::Integer:
    case TndFieldType::Word:
        return QVariant(static_cast<int>(data.integer));
    case TndFieldType::Boolean:
        return QVariant(data.integer != 0);
    case TndFieldType::Float:
    case TndFieldType::DateTime:
        return QVariant(data.real);
    case TndFieldType::Currency:
    case TndFieldType::BCD:
        return QVariant(TndCurrency::fromScaled(data.integer).toDouble());
    case TndFieldType::FMTBcd:
        return TndBcd::fromString(data.text).value_or(TndBcd()).toVariant();
    default:
        return QVariant();
    }
}

QVariant TndValue::OldValue() const
{
    const auto& changes = record()->DataSet()->m_oldValues;
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
        if (it->first == this)
            return it->second ? VariantOf(*it->second) : QVariant();
    }
    return QVariant();
}

QVariant TndValue::StoredValue() const
{
    if (!m_hasStored)
        return AsVariant();
    return VariantOf(record()->DataSet()->m_valueExtras.value(this).stored);
}

QVariant TndValue::NewValue() const
{
    return m_hasNew ? record()->DataSet()->m_valueExtras.value(this).newValue : QVariant();
}

// ---------------------------------------------------------------- writing

TndValueData TndValue::textData(QString text) const
{
    TndValueData data;
    data.text = std::move(text);
    data.isNull = false;
    return data;
}

TndValueData TndValue::dataFromText(const QString& text) const
{
    TndValueData data;
    data.isNull = false;
    const TndFieldType type = DataType();
    switch (type) {
    case TndFieldType::String:
    case TndFieldType::WideString: {
        const int size = Field()->DataSize();
        return textData(size > 0 && text.size() > size ? text.left(size) : text);
    }
    case TndFieldType::Memo:
        return textData(text.size() > kMemoMaxLength ? text.left(kMemoMaxLength) : text);
    case TndFieldType::Smallint:
    case TndFieldType::Word:
    case TndFieldType::Integer: {
        const auto value = ndTryStrToInt(text);
        if (!value)
            mismatch(text);
        data.integer = type == TndFieldType::Integer ? *value : low16(*value, type);
        return data;
    }
    case TndFieldType::Boolean:
        data.integer = text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ? 1 : 0;
        return data;
    case TndFieldType::Float: {
        const auto value = ndTryStrToFloat(text);
        if (!value)
            mismatch(text);
        data.real = *value;
        return data;
    }
    case TndFieldType::Currency:
    case TndFieldType::BCD:
        data.integer = ndStrToCurr(text).scaled;
        return data;
    case TndFieldType::DateTime:
        data.real = ndStrToDateTime(text);
        return data;
    case TndFieldType::FMTBcd: {
        const auto value = TndBcd::fromString(text);
        if (!value)
            mismatch(text);
        return textData(value->toString());
    }
    default:
        mismatch(text);
    }
}

TndValueData TndValue::dataFromInteger(qint64 value) const
{
    TndValueData data;
    data.isNull = false;
    const TndFieldType type = DataType();
    switch (type) {
    case TndFieldType::Smallint:
    case TndFieldType::Word:
        data.integer = low16(value, type);
        return data;
    case TndFieldType::Integer:
        data.integer = low32(value);
        return data;
    case TndFieldType::Float:
    case TndFieldType::DateTime:
        data.real = static_cast<double>(value);
        return data;
    case TndFieldType::Currency:
    case TndFieldType::BCD:
        data.integer = value * TndCurrency::kScale;
        return data;
    case TndFieldType::FMTBcd:
        return textData(TndBcd::fromInt64(value).toString());
    default:
        mismatch(QString::number(value));
    }
}

TndValueData TndValue::dataFromFloat(double value) const
{
    TndValueData data;
    data.isNull = false;
    const TndFieldType type = DataType();
    switch (type) {
    case TndFieldType::String:
    case TndFieldType::Memo:
    case TndFieldType::WideString:
    case TndFieldType::Boolean:
        return dataFromText(ndFloatToStr(value));
    case TndFieldType::Smallint:
    case TndFieldType::Word:
    case TndFieldType::Integer: {
        const auto rounded = ndRoundHalfEven(value);
        if (!rounded)
            mismatch(ndFloatToStr(value));
        data.integer = type == TndFieldType::Integer ? low32(*rounded) : low16(*rounded, type);
        return data;
    }
    case TndFieldType::Float:
        data.real = value;
        return data;
    case TndFieldType::Currency:
    case TndFieldType::BCD: {
        const auto currency = ndTryFloatToCurr(value);
        if (!currency)
            mismatch(ndFloatToStr(value));
        data.integer = currency->scaled;
        return data;
    }
    case TndFieldType::FMTBcd: {
        const auto bcd = TndBcd::fromDouble(value);
        if (!bcd)
            mismatch(ndFloatToStr(value));
        return textData(bcd->toString());
    }
    default:
        mismatch(ndFloatToStr(value));
    }
}

void TndValue::SetAsString(const QString& text)
{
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
        assignNumber(qint64(value) * TndCurrency::kScale);
        return;
    default:
        setData(dataFromInteger(value));
    }
}

void TndValue::SetAsFloat(double value)
{
    if (DataType() == TndFieldType::Float)
        assignNumber(std::bit_cast<qint64>(value));
    else
        setData(dataFromFloat(value));
}

// A number (or the bits of a double) into a value that holds numbers.
void TndValue::assignNumber(qint64 bits)
{
    dropNewValue();
    if (!m_forceChange && !m_isNull && !m_hasText && m_integer == bits && !record()->DataSet()->IsLoading())
        return; // no change
    TndValueData data;
    data.isNull = false;
    data.integer = bits;
    changeAfterTest(std::move(data));
}

void TndValue::SetAsCurrency(TndCurrency value)
{
    TndValueData data;
    data.isNull = false;
    switch (DataType()) {
    case TndFieldType::Float:
        data.real = value.toDouble();
        break;
    case TndFieldType::Currency:
    case TndFieldType::BCD:
        data.integer = value.scaled;
        break;
    case TndFieldType::FMTBcd:
        data = textData(TndBcd::fromCurrency(value).toString());
        break;
    default:
        mismatch(ndCurrToStr(value));
    }
    setData(std::move(data));
}

void TndValue::SetAsDateTime(double dayNumber)
{
    if (DataType() != TndFieldType::DateTime)
        mismatch(ndDateTimeToStr(dayNumber));
    TndValueData data;
    data.isNull = false;
    data.real = dayNumber;
    setData(std::move(data));
}

void TndValue::SetAsBoolean(bool value)
{
    if (DataType() != TndFieldType::Boolean)
        mismatch(ndBoolToStr(value));
    TndValueData data;
    data.isNull = false;
    data.integer = value ? 1 : 0;
    setData(std::move(data));
}

void TndValue::SetAsBCD(const TndBcd& value)
{
    if (DataType() != TndFieldType::FMTBcd)
        mismatch(value.toString());
    setData(textData(value.toString()));
}

void TndValue::SetAsVariant(const QVariant& value)
{
    if (ndIsNull(value)) {
        Clear();
        return;
    }
    switch (DataType()) {
    case TndFieldType::String:
    case TndFieldType::Memo:
    case TndFieldType::WideString:
        SetAsString(ndVariantToText(value));
        return;
    case TndFieldType::Smallint:
    case TndFieldType::Integer:
    case TndFieldType::Word:
        setData(dataFromInteger(variantToInteger(value)));
        return;
    case TndFieldType::Boolean:
        SetAsBoolean(variantToBoolean(value));
        return;
    case TndFieldType::Float:
        SetAsFloat(variantToDouble(value));
        return;
    case TndFieldType::Currency:
    case TndFieldType::BCD:
        SetAsCurrency(variantToCurrency(value));
        return;
    case TndFieldType::DateTime:
        SetAsDateTime(variantToDateTime(value));
        return;
    case TndFieldType::FMTBcd:
        if (ndIsBcdVariant(value)) {
            SetAsBCD(value.value<TndBcd>());
        } else if (ndIsIntegerVariant(value)) {
            SetAsBCD(TndBcd::fromInt64(value.toLongLong()));
        } else if (ndIsTextVariant(value)) {
            setData(dataFromText(value.toString()));
        } else {
            setData(dataFromFloat(variantToDouble(value)));
        }
        return;
    default:
        mismatch(ndVariantToText(value));
    }
}

void TndValue::Clear()
{
    setData(TndValueData());
}

void TndValue::CopyFrom(const TndValue& other)
{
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
    auto& extras = record()->DataSet()->m_valueExtras;
    if (m_hasNew)
        extras[this].stored = TndValueData();
    else
        extras.remove(this);
}

void TndValue::SetNewValue(const QVariant& value)
{
    record()->DataSet()->m_valueExtras[this].newValue = value;
    m_hasNew = true;
    block()->someOwn = true;
}

void TndValue::dropNewValue()
{
    if (!m_hasNew)
        return;
    m_hasNew = false;
    auto& extras = record()->DataSet()->m_valueExtras;
    if (m_hasStored)
        extras[this].newValue = QVariant();
    else
        extras.remove(this);
}

void TndValue::SetNullFlag(bool isNull)
{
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
        if (!m_isNull)
            storeData(TndValueData());
        return;
    }
    const TndFieldType type = DataType();
    if (ndIsTextType(type)) {
        const qsizetype limit = type == TndFieldType::Memo ? kMemoMaxLength : Field()->DataSize();
        if (limit > 0 && text.size() > limit)
            text.truncate(limit);
        if (m_hasText) {
            *m_text = std::move(text);
            m_isNull = false;
            m_storedFlag = true;
            return;
        }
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
        loadData(dataFromInteger(value));
}

void TndValue::LoadFloat(double value)
{
    if (loadsNumber(TndFieldType::Float))
        loadNumber(std::bit_cast<qint64>(value));
    else if (!loading())
        SetAsFloat(value);
    else
        loadData(dataFromFloat(value));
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
    if (m_hasStored || record()->IsNew())
        return;
    TndDataSet* dataSet = record()->DataSet();
    if (dataSet->IsLoading())
        return;
    dataSet->m_valueExtras[this].stored = CurrentData();
    m_hasStored = true;
    block()->someOwn = true;
}

void TndValue::AssignTextComparedTo(const QString& text, const TndValueData& before)
{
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

    const bool dispatch = !dataSet->IsLoading() && !owner->IsEventLocked();
    if (!dispatch || (!dataSet->RoutedView() && !dataSet->BeforeValueChange && !dataSet->AfterValueChanged)) {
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
            if (allow && dataSet->BeforeValueChange)
                dataSet->BeforeValueChange(this, newVariant, allow);
            if (!allow)
                return;
        }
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
                    changes.emplace_back(value, old ? &*old : nullptr);
                }
                ~OldValueScope() { changes.pop_back(); }
            } scope(dataSet->m_oldValues, this, old);
            TndDataRecord::EventLock lock(owner);
            if (view)
                view->RoutedAfterValueChanged(this);
            if (dataSet->AfterValueChanged)
                dataSet->AfterValueChanged(this);
        }
    }

    owner->ValueChanged(this);
}

void TndValue::storeData(TndValueData&& newData)
{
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
        m_integer = newData.isNull ? 0 : newData.integer;
    }
    m_storedFlag = true;
}
