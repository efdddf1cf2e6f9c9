#pragma once

#include "dataset/TndTypes.h"

#include <QString>
#include <QVariant>
#include <functional>

class TRecordSet;

// What a field of a record set stands for: a column of its rows, or a
// lookup that reads a result field of another record set by key.
enum class TFieldKind { Data, Lookup };

// One field of a record set. It reads and writes the record set's active
// record: in browse state the stored row, while editing or inserting the
// record set's edit buffer. Values are held in their canonical form (text,
// integer, float, Boolean, day number); an assignment the field's type cannot
// take raises EDatabaseError.
class TRecordField
{
public:
    TRecordField(TRecordSet& owner, const QString& fieldName, TFieldKind kind, TndFieldType type, int size);
    TRecordField(const TRecordField&) = delete;
    TRecordField& operator=(const TRecordField&) = delete;

    TRecordSet& DataSet() const { return m_owner; }
    const QString& FieldName() const { return m_fieldName; }
    // The caption of the field: its display label, else its name.
    QString DisplayName() const { return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel; }
    void SetDisplayLabel(const QString& label) { m_displayLabel = label; }
    TFieldKind FieldKind() const { return m_kind; }
    TndFieldType DataType() const { return m_type; }
    // The maximum characters of a text field.
    int Size() const { return m_size; }
    bool IsBlob() const { return m_type == TndFieldType::Memo; }
    // Position in the record set's field list.
    int Index() const { return m_index; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // The pattern of the display text of numbers (see TndFormat); empty for
    // the general form.
    const QString& DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString& format) { m_displayFormat = format; }

    // ---- a lookup field
    // The result field of the lookup record set's record whose
    // LookupKeyFields equal this record set's KeyFields.
    TRecordSet* LookupDataSet = nullptr;
    QString KeyFields;
    QString LookupKeyFields;
    QString LookupResultField;

    // ---- the value of the active record
    bool IsNull() const;
    QVariant AsVariant() const;
    QString AsString() const;
    qint32 AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    double AsDateTime() const;
    // The value as the row holds it, before the pending edit (null while
    // inserting).
    QVariant OldValue() const;
    // Each converts the value to the field's type; empty text assigns null.
    void SetAsVariant(const QVariant& value);
    void SetAsString(const QString& text) { SetAsVariant(text); }
    void SetAsInteger(qint32 value) { SetAsVariant(value); }
    void SetAsFloat(double value) { SetAsVariant(value); }
    void SetAsBoolean(bool value) { SetAsVariant(value); }
    void Clear() { SetAsVariant(QVariant()); }

    // The edit text (OnGetText may change it).
    QString Text() const { return textOf(false); }
    QString EditText() const { return textOf(false); }
    // The display text: the display format for numbers (OnGetText may change it).
    QString DisplayText() const { return textOf(true); }
    // Assigns typed text: OnSetText when set, else the field's own conversion.
    void SetText(const QString& text);
    // Whether the character may be typed into the field.
    bool IsValidChar(QChar c) const;

    // The value converted to this field's type; EDatabaseError when it
    // cannot be.
    QVariant Convert(const QVariant& value) const;
    // The text of a canonical value (display: with the display format).
    QString FormatValue(const QVariant& value, bool display) const;

    // ---- events
    // The field's value in the edit buffer changed.
    std::function<void(TRecordField& field)> OnChange;
    // Replaces the conversion of typed text: the handler assigns the value.
    std::function<void(TRecordField& field, const QString& text)> OnSetText;
    // May change the text shown; displayText tells display from edit text.
    std::function<void(TRecordField& field, QString& text, bool displayText)> OnGetText;

private:
    friend class TRecordSet;
    QString textOf(bool display) const;

    TRecordSet& m_owner;
    QString m_fieldName;
    QString m_displayLabel;
    TFieldKind m_kind;
    TndFieldType m_type;
    int m_size;
    int m_index = -1;
    int m_storeIndex = -1; // the column in the rows; -1 for a lookup
    bool m_visible = true;
    bool m_readOnly = false;
    QString m_displayFormat;
};
