#include "dataset/TndValue.h"

#include "dataset/IndDataSetView.h"
#include "dataset/TndConvert.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndField.h"

#include <memory>

namespace {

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

bool isIntegralVariant(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isBcdVariant(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<TndBcd>();
}

qint64 variantToInteger(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (isIntegralVariant(value))
        return value.toLongLong();
    if (isBcdVariant(value)) {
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
    if (isIntegralVariant(value))
        return TndCurrency::fromScaled(value.toLongLong() * TndCurrency::kScale);
    if (ndIsTextVariant(value))
        return ndStrToCurr(value.toString());
    if (isBcdVariant(value)) {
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

TndValue::TndValue(TndDataRecord* record, TndField* field) : m_field(field), m_record(record) {}

TndFieldType TndValue::DataType() const
{
    return m_field->DataType();
}

const QString& TndValue::FieldName() const
{
    return m_field->FieldName();
}

int TndValue::DataSize() const
{
    return m_field->DataSize();
}

int TndValue::FieldIndex() const
{
    return m_field->Index();
}

TndValue::Extra& TndValue::extra()
{
    if (!m_extra)
        m_extra = std::make_unique<Extra>();
    return *m_extra;
}

void TndValue::mismatch(const QString& valueText) const
{
    const TndDataSet* dataSet = m_record ? m_record->DataSet() : nullptr;
    throw EndDataSet(QStringLiteral("Type mismached, can not assign value [%1] to field [%2.%3]")
                         .arg(valueText, dataSet ? dataSet->Name() : QString(), FieldName()));
}

// ---------------------------------------------------------------- reading

QString TndValue::AsString() const
{
    if (m_data.isNull)
        return QString();
    switch (DataType()) {
    case TndFieldType::String:
    case TndFieldType::Memo:
    case TndFieldType::WideString:
    case TndFieldType::FMTBcd:
        return m_data.text;
    case TndFieldType::Smallint:
    case TndFieldType::Integer:
    case TndFieldType::Word:
        return QString::number(m_data.integer);
    case TndFieldType::Boolean:
        return ndBoolToStr(m_data.integer != 0);
    case TndFieldType::Float:
        return ndFloatToStr(m_data.real);
    case TndFieldType::Currency:
    case TndFieldType::BCD:
        return ndCurrToStr(TndCurrency::fromScaled(m_data.integer));
    case TndFieldType::DateTime:
        return ndDateTimeToStr(m_data.real);
    default:
        return QString();
    }
}

qint32 TndValue::AsInteger() const
{
    if (m_data.isNull)
        return 0;
    switch (DataType()) {
    case TndFieldType::Smallint:
    case TndFieldType::Integer:
    case TndFieldType::Word:
        return static_cast<qint32>(m_data.integer);
    case TndFieldType::Float:
        if (const auto rounded = ndRoundHalfEven(m_data.real))
            return static_cast<qint32>(low32(*rounded));
        break;
    case TndFieldType::Currency:
    case TndFieldType::BCD:
        return static_cast<qint32>(low32(currencyToInteger(m_data.integer)));
    case TndFieldType::FMTBcd:
        if (const auto bcd = TndBcd::fromString(m_data.text))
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
    if (m_data.isNull)
        return 0.0;
    switch (DataType()) {
    case TndFieldType::String:
    case TndFieldType::Memo:
    case TndFieldType::WideString:
        return m_data.text.isEmpty() ? 0.0 : ndStrToFloat(m_data.text);
    case TndFieldType::Smallint:
    case TndFieldType::Integer:
    case TndFieldType::Word:
        return static_cast<double>(m_data.integer);
    case TndFieldType::Boolean:
        return ndStrToFloat(ndBoolToStr(m_data.integer != 0)); // a conversion error, as the system gives
    case TndFieldType::Float:
        return m_data.real;
    case TndFieldType::Currency:
    case TndFieldType::BCD:
        return TndCurrency::fromScaled(m_data.integer).toDouble();
    case TndFieldType::FMTBcd:
        if (const auto bcd = TndBcd::fromString(m_data.text))
            return bcd->toDouble();
        break;
    default:
        break;
    }
    mismatch(QStringLiteral("0"));
}

TndCurrency TndValue::AsCurrency() const
{
    if (m_data.isNull)
        return TndCurrency();
    switch (DataType()) {
    case TndFieldType::Float:
        if (const auto currency = ndTryFloatToCurr(m_data.real))
            return *currency;
        break;
    case TndFieldType::Currency:
    case TndFieldType::BCD:
        return TndCurrency::fromScaled(m_data.integer);
    case TndFieldType::FMTBcd:
        if (const auto bcd = TndBcd::fromString(m_data.text))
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
    if (m_data.isNull)
        return 0.0;
    if (DataType() != TndFieldType::DateTime)
        mismatch(ndDateTimeToStr(0.0));
    return m_data.real;
}

bool TndValue::AsBoolean() const
{
    if (m_data.isNull)
        return false;
    if (DataType() != TndFieldType::Boolean)
        mismatch(ndBoolToStr(false));
    return m_data.integer != 0;
}

TndBcd TndValue::AsBCD() const
{
    if (m_data.isNull)
        return TndBcd();
    if (DataType() != TndFieldType::FMTBcd)
        mismatch(QStringLiteral("0"));
    return TndBcd::fromString(m_data.text).value_or(TndBcd());
}

QVariant TndValue::AsVariant() const
{
    return VariantOf(m_data);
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
    return m_extra && m_extra->hasOld ? VariantOf(m_extra->old) : QVariant();
}

QVariant TndValue::StoredValue() const
{
    return m_extra && m_extra->hasStored ? VariantOf(m_extra->stored) : AsVariant();
}

QVariant TndValue::NewValue() const
{
    return m_extra && m_extra->hasNew ? m_extra->newValue : QVariant();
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
        const int size = m_field->DataSize();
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
    setData(dataFromInteger(value));
}

void TndValue::SetAsFloat(double value)
{
    setData(dataFromFloat(value));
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
        if (isBcdVariant(value)) {
            SetAsBCD(value.value<TndBcd>());
        } else if (isIntegralVariant(value)) {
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
    m_data = other.m_data;
}

void TndValue::DropStoredValue()
{
    if (m_extra && m_extra->hasStored) {
        m_extra->hasStored = false;
        m_extra->stored = TndValueData();
    }
}

void TndValue::SetNewValue(const QVariant& value)
{
    Extra& e = extra();
    e.newValue = value;
    e.hasNew = true;
}

void TndValue::SetNullFlag(bool isNull)
{
    if (isNull && !m_data.isNull)
        m_data = TndValueData();
    m_data.isNull = isNull;
}

// ---------------------------------------------------------------- the change protocol

bool TndValue::isChange(const TndValueData& newData, const TndValueData& before) const
{
    if (m_forceChange)
        return true;
    if (newData.isNull)
        return !m_data.isNull;
    if (m_data.isNull || m_record->DataSet()->IsLoading())
        return true;
    // A null comparison copy holds zero data, as a freshly cleared value does.
    if (ndIsTextType(DataType()) || DataType() == TndFieldType::FMTBcd)
        return newData.text != before.text;
    return newData.integer != before.integer; // compares the raw bits of floats too
}

void TndValue::setData(TndValueData&& newData)
{
    if (m_extra && m_extra->hasNew) {
        m_extra->hasNew = false;
        m_extra->newValue = QVariant();
    }
    if (!isChange(newData, m_data))
        return;
    changeAfterTest(std::move(newData));
}

void TndValue::KeepStoredValue()
{
    TndDataSet* dataSet = m_record->DataSet();
    if (dataSet->IsLoading() || m_record->IsNew() || (m_extra && m_extra->hasStored))
        return;
    Extra& e = extra();
    e.stored = m_data;
    e.hasStored = true;
}

void TndValue::AssignTextComparedTo(const QString& text, const TndValueData& before)
{
    TndValueData newData = text.isEmpty() ? TndValueData() : dataFromText(text);
    if (m_extra && m_extra->hasNew) {
        m_extra->hasNew = false;
        m_extra->newValue = QVariant();
    }
    if (!isChange(newData, before))
        return;
    changeAfterTest(std::move(newData));
}

void TndValue::changeAfterTest(TndValueData&& newData)
{
    TndDataSet* dataSet = m_record->DataSet();
    KeepStoredValue();

    const bool dispatch = !dataSet->IsLoading() && !m_record->IsEventLocked();
    if (dispatch) {
        IndDataSetView* view = dataSet->RoutedViewFor(m_record);
        if (view || dataSet->BeforeValueChange) {
            const QVariant newVariant = VariantOf(newData);
            bool allow = true;
            TndDataRecord::EventLock lock(m_record);
            if (view)
                view->RoutedBeforeValueChange(this, newVariant, allow);
            if (allow && dataSet->BeforeValueChange)
                dataSet->BeforeValueChange(this, newVariant, allow);
            if (!allow)
                return;
        }
        // Only an after-change handler can read the old value.
        if ((view && view->HasAfterValueChanged()) || dataSet->AfterValueChanged) {
            Extra& e = extra();
            e.old = m_data;
            e.hasOld = true;
        }
    }

    storeData(std::move(newData));

    if (dispatch) {
        struct DropOld {
            TndValue* value;
            ~DropOld()
            {
                if (value->m_extra && value->m_extra->hasOld) {
                    value->m_extra->hasOld = false;
                    value->m_extra->old = TndValueData();
                }
            }
        } dropOld{this};
        IndDataSetView* view = dataSet->RoutedViewFor(m_record);
        if (view || dataSet->AfterValueChanged) {
            TndDataRecord::EventLock lock(m_record);
            if (view)
                view->RoutedAfterValueChanged(this);
            if (dataSet->AfterValueChanged)
                dataSet->AfterValueChanged(this);
        }
    }

    m_record->ValueChanged(this);
}

void TndValue::storeData(TndValueData&& newData)
{
    if (newData.isNull)
        m_data = TndValueData();
    else
        m_data = std::move(newData);
    m_storedFlag = true;
}

// ---------------------------------------------------------------- the value list

TndValueList::~TndValueList()
{
    Clear();
}

TndValue* TndValueList::Find(const TndField* field) const
{
    if (field && field->Index() >= 0 && field->Index() < m_blockCount && m_block[field->Index()].Field() == field)
        return m_block + field->Index();
    for (int i = 0; i < Count(); ++i) {
        if (Items(i)->Field() == field)
            return Items(i);
    }
    return nullptr;
}

TndValue* TndValueList::FindOrCreate(TndField* field)
{
    if (TndValue* value = Find(field))
        return value;
    m_extra.push_back(std::make_unique<TndValue>(m_record, field));
    return m_extra.back().get();
}

void TndValueList::CreateFor(const TndFieldList& fields)
{
    Clear();
    const int count = fields.Count();
    if (count == 0)
        return;
    std::allocator<TndValue> allocator;
    m_block = allocator.allocate(count);
    for (int i = 0; i < count; ++i)
        std::construct_at(m_block + i, m_record, fields.Items(i));
    m_blockCount = count;
}

void TndValueList::Clear()
{
    m_extra.clear();
    if (m_block) {
        std::destroy_n(m_block, m_blockCount);
        std::allocator<TndValue>().deallocate(m_block, m_blockCount);
        m_block = nullptr;
        m_blockCount = 0;
    }
}
