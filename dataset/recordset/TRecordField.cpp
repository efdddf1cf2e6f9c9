/*
 * Converts values to a field's type, formats them as text and reads them back as native types. The
 * field stores no value itself: reads go through AsVariant to the owner's FieldValue, writes
 * through SetAsVariant to its SetFieldValue. The typed getters give zero or false for null and
 * raise EDatabaseError when the value cannot be read as asked. Typed text enters by SetText and
 * shown text leaves by textOf, where OnSetText and OnGetText can step in.
 */
#include "dataset/recordset/TRecordField.h"

#include "dataset/TndConvert.h"
#include "dataset/TndFormat.h"
#include "dataset/recordset/TRecordSet.h"

#include <climits>
#include <cmath>

namespace
{

// The first message names the field by its caption, the second by its field name. This never
// returns, so callers have no return after it.
[[noreturn]] void invalidValue(const TRecordField& field, const QVariant& value, const char* kind)
{
    const QString text = ndVariantToText(value);
    throw EDatabaseError(
        QStringLiteral("“%1”不是字段“%2”的有效%3。").arg(text, field.DisplayName(), QString::fromUtf8(kind)),
        QStringLiteral("'%1' is not a valid value for field '%2'").arg(text, field.FieldName()));
}

bool isIntegerField(TndFieldType type)
{
    return ndIsIntegerType(type);
}

// Currency and FMTBcd count as floats here, so they share the conversion, formatting and
// typed-character rules of Float.
bool isFloatField(TndFieldType type)
{
    return type == TndFieldType::Float || ndIsCurrencyType(type) || type == TndFieldType::FMTBcd;
}

} // namespace

TRecordField::TRecordField(TRecordSet& owner, const QString& fieldName, TFieldKind kind, TndFieldType type, int size)
    : m_owner(owner)
    , m_fieldName(fieldName)
    , m_kind(kind)
    , m_type(type)
    , m_size(size)
{
}

QVariant TRecordField::Convert(const QVariant& value) const
{
    if (ndIsNull(value))
        return {};
    const bool text = ndIsTextVariant(value);
    // Blank text means no value for a number, date or Boolean, so two spaces give null and not an
    // error. A text type goes on to its own branch, which keeps the spaces.
    if (text && !ndIsTextType(m_type) && value.toString().trimmed().isEmpty())
        return {};
    if (ndIsTextType(m_type)) {
        QString result = ndVariantToText(value);
        return result.isEmpty() ? QVariant() : QVariant(result);
    }
    if (isIntegerField(m_type)) {
        if (value.metaType().id() == QMetaType::Bool)
            return qint32(value.toBool() ? 1 : 0);
        if (ndIsIntegerVariant(value)) {
            // Compared as 64 bits before narrowing: 3000000000 raises the error where a plain cast
            // would change the value.
            const qint64 n = value.toLongLong();
            if (n < INT_MIN || n > INT_MAX)
                invalidValue(*this, value, "整数");
            return qint32(n);
        }
        // Text that does not parse as an integer is refused at once and never reaches the rounding
        // below.
        if (text) {
            if (const std::optional<qint32> n = ndTryStrToInt(value.toString()))
                return *n;
            invalidValue(*this, value, "整数");
        }
        const std::optional<double> number = ndVariantToDouble(value);
        const std::optional<qint64> rounded = number ? ndRoundHalfEven(*number) : std::nullopt;
        if (!rounded || *rounded < INT_MIN || *rounded > INT_MAX)
            invalidValue(*this, value, "整数");
        return qint32(*rounded);
    }
    if (isFloatField(m_type) || m_type == TndFieldType::DateTime) {
        std::optional<double> number;
        if (text)
            number = m_type == TndFieldType::DateTime ? ndTryStrToDateTime(value.toString())
                                                      : ndTryStrToFloat(value.toString());
        else
            number = ndVariantToDouble(value);
        // Infinity and NaN are refused along with unreadable input, so a number or date field
        // takes finite values only.
        if (!number || !std::isfinite(*number))
            invalidValue(*this, value, m_type == TndFieldType::DateTime ? "日期" : "数值");
        return *number;
    }
    if (m_type == TndFieldType::Boolean) {
        if (value.metaType().id() == QMetaType::Bool)
            return value.toBool();
        if (text) {
            if (const std::optional<bool> b = ndTryStrToBool(value.toString()))
                return *b;
            invalidValue(*this, value, "逻辑值");
        }
        // A number other than zero is true, so 0.5 converts to true.
        if (const std::optional<double> number = ndVariantToDouble(value))
            return *number != 0;
        invalidValue(*this, value, "逻辑值");
    }
    // Types without a branch above keep the value as it came, unchecked.
    return value;
}

QString TRecordField::FormatValue(const QVariant& value, bool display) const
{
    if (ndIsNull(value))
        return {};
    if (isFloatField(m_type)) {
        // Without a display format the display text is the same general form as the edit text.
        if (display && !m_displayFormat.isEmpty())
            return TndFormat::formatFloat(m_displayFormat, value.toDouble());
        return ndFloatToStr(value.toDouble());
    }
    if (m_type == TndFieldType::DateTime) {
        if (display && !m_displayFormat.isEmpty())
            return TndFormat::formatDateTime(m_displayFormat, value.toDouble());
        return ndDateTimeToStr(value.toDouble());
    }
    return ndVariantToText(value);
}

bool TRecordField::IsNull() const
{
    return ndIsNull(AsVariant());
}

QVariant TRecordField::AsVariant() const
{
    return m_owner.FieldValue(*this);
}

QString TRecordField::AsString() const
{
    return FormatValue(AsVariant(), false);
}

qint32 TRecordField::AsInteger() const
{
    const QVariant value = AsVariant();
    if (ndIsNull(value))
        return 0;
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (ndIsIntegerVariant(value))
        return value.toInt();
    // Unlike in Convert, text that is no integer still gets a try as a double below, and the error
    // comes only if that fails too.
    if (ndIsTextVariant(value)) {
        if (const std::optional<qint32> n = ndTryStrToInt(value.toString()))
            return *n;
    }
    const std::optional<double> number = ndVariantToDouble(value);
    const std::optional<qint64> rounded = number ? ndRoundHalfEven(*number) : std::nullopt;
    if (!rounded || *rounded < INT_MIN || *rounded > INT_MAX)
        invalidValue(*this, value, "整数");
    return qint32(*rounded);
}

double TRecordField::AsFloat() const
{
    const QVariant value = AsVariant();
    if (ndIsNull(value))
        return 0;
    if (const std::optional<double> number = ndVariantToDouble(value))
        return *number;
    if (const std::optional<double> number = ndTryStrToFloat(value.toString()))
        return *number;
    invalidValue(*this, value, "数值");
}

bool TRecordField::AsBoolean() const
{
    const QVariant value = AsVariant();
    if (ndIsNull(value))
        return false;
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    if (const std::optional<double> number = ndVariantToDouble(value))
        return *number != 0;
    if (const std::optional<bool> b = ndTryStrToBool(value.toString()))
        return *b;
    invalidValue(*this, value, "逻辑值");
}

double TRecordField::AsDateTime() const
{
    // Dates are held as day numbers, so the float reading serves; a null date gives 0.
    return AsFloat();
}

QVariant TRecordField::OldValue() const
{
    return m_owner.StoredValue(*this);
}

void TRecordField::SetAsVariant(const QVariant& value)
{
    m_owner.SetFieldValue(*this, value);
}

QString TRecordField::textOf(bool display) const
{
    QString text = FormatValue(AsVariant(), display);
    // The handler gets the finished text, empty for a null value, and can replace it. The cast is
    // needed because handlers take a non-const field.
    if (OnGetText)
        OnGetText(const_cast<TRecordField&>(*this), text, display);
    return text;
}

void TRecordField::SetText(const QString& text)
{
    // With a handler set nothing is assigned here: a handler that does not assign leaves the value
    // as it was.
    if (OnSetText)
        OnSetText(*this, text);
    else
        SetAsVariant(text);
}

bool TRecordField::IsValidChar(QChar c) const
{
    // Judges one character without its place in the text: 1-2 passes sign by sign and is left for
    // the conversion to judge.
    if (isIntegerField(m_type))
        return c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-');
    if (isFloatField(m_type))
        return c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.')
            || c == QLatin1Char('e') || c == QLatin1Char('E');
    return true;
}
