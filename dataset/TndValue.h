#pragma once

#include "dataset/TndBcd.h"
#include "dataset/TndField.h"
#include "dataset/TndTypes.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <new>
#include <optional>
#include <vector>

// The data of one value: a number for the fixed-size types (integers and
// Booleans, currency times 10000, floats and day numbers) or a text for the
// text types (FMTBcd keeps its exact decimal text).
struct TndValueData {
    union {
        qint64 integer = 0;
        double real;
    };
    QString text;
    bool isNull = true;
};

// The typed value of one field in one record. Every assignment runs the
// change protocol: no change fires nothing; the before-change handlers (the
// editing view's, then the data set's) may veto; the value is stored; the
// after-change handlers run with OldValue readable; the record learns of the
// change (indexes, changed list, views).
//
// A value takes 16 bytes, as a record holds one per field and a table loads
// whole: its data in place (a number, or its text for the text types and
// FMTBcd), its position and its flags. Its record and field are those of the
// block its value list made it in (TndValueList), whose texts also live in
// that block. Its stored and proposed values, rarely present, live with its
// record, and its old value on the stack of the change under way.
class TndValue
{
public:
    TndValue(const TndValue&) = delete;
    TndValue& operator=(const TndValue&) = delete;

    TndField* Field() const { return block()->fields[m_position]; }
    TndDataRecord* DataRecord() const { return block()->record; }
    TndFieldType DataType() const { return Field()->DataType(); }
    const QString& FieldName() const { return Field()->FieldName(); }
    int DataSize() const { return Field()->DataSize(); }
    int FieldIndex() const { return Field()->Index(); }
    bool IsNull() const { return m_isNull; }

    // Typed access. A null value reads as empty text, Null, or zero. A getter
    // or setter that does not serve the field's type raises EndDataSet "Type
    // mismached, can not assign value [..] to field [DataSet.Field]".
    QString AsString() const;
    void SetAsString(const QString& text); // empty text assigns null
    qint32 AsInteger() const;
    void SetAsInteger(qint32 value);
    double AsFloat() const;
    void SetAsFloat(double value);
    TndCurrency AsCurrency() const;
    void SetAsCurrency(TndCurrency value);
    double AsDateTime() const; // a day number
    void SetAsDateTime(double dayNumber);
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    // Text types give QString, integer types int, Boolean bool, Float,
    // Currency, BCD and DateTime double (DateTime as its day number), FMTBcd
    // a TndBcd; null gives an empty QVariant.
    QVariant AsVariant() const;
    void SetAsVariant(const QVariant& value);
    TndBcd AsBCD() const;
    void SetAsBCD(const TndBcd& value);
    QString AsWideString() const { return AsString(); }
    void SetAsWideString(const QString& text) { SetAsString(text); }
    double AsExtended() const { return AsFloat(); }

    // The data before the change under way (only inside after-change
    // handlers), as last loaded or saved, and as proposed for a record being
    // added. Null when absent.
    QVariant OldValue() const;
    QVariant StoredValue() const;
    QVariant NewValue() const;

    // Assigns null through the change protocol.
    void Clear();
    // Copies data and null state directly, without the change protocol.
    void CopyFrom(const TndValue& other);

    // The raw data (for indexes and providers): the number of the fixed-size
    // types (Currency and BCD times 10000) and the text of the text types and
    // FMTBcd.
    qint64 RawInteger() const { return m_hasText ? 0 : m_integer; }
    double RawReal() const { return m_hasText ? 0.0 : m_real; }
    const QString& RawText() const { return m_hasText ? *m_text : s_emptyText; }
    // Set by every store into this value.
    bool IsStored() const { return m_storedFlag; }
    bool HasStoredValue() const { return m_hasStored; }
    void DropStoredValue()
    {
        if (m_hasStored)
            dropStoredValue();
    }
    // Proposes a value for a record being added; the next assignment drops it.
    void SetNewValue(const QVariant& value);
    // The next store counts as a change even when the data is equal (loading).
    void SetForceChange(bool force) { m_forceChange = force; }
    // Sets the null flag directly (loading through TndDataRecord::LoadValue).
    void SetNullFlag(bool isNull);

    // Loading: the value takes the data as the setter of the same name
    // converts it, stored directly; nothing is compared, kept, vetoed or
    // told, as nothing of it counts while the data set loads. Outside a load
    // each runs its setter with the full change protocol.
    void LoadString(QString text);
    void LoadInteger(qint32 value);
    void LoadFloat(double value);
    void LoadBoolean(bool value);
    void LoadDateTime(double dayNumber);

    // Cell editing by a view: the view takes the data to compare with, keeps
    // the stored value, runs its own handler, then assigns the text as
    // SetAsString would, tested against the data taken before.
    TndValueData CurrentData() const;
    void KeepStoredValue();
    void AssignTextComparedTo(const QString& text, const TndValueData& before);
    // Raises EndDataSet, naming the text, when this is a number value and
    // a typed text other than an empty one cannot be read as its number: a
    // figure never becomes 0 or empty without a word. The view checks every
    // typed text so; a handler that reworks a figure's text checks first.
    void CheckTypedNumber(const QString& text) const;

    // The variant of some data of this value's type.
    QVariant VariantOf(const TndValueData& data) const;

    // The conversions of each field type (TndValueConversion.h).
    struct Conversion;

private:
    friend class TndDataRecord;
    friend class TndValueList;

    // What precedes the first value of a block: the values' record and
    // fields, and what the block holds.
    struct Block {
        TndDataRecord* record;
        TndField* const* fields; // the field of the value at each position
        TndFieldList::Layout layout; // keeps fields valid when it is shared
        int count; // values
        int textCount; // text slots after the values
        bool someOwn = false; // a value held (or holds) something outside the block
    };

    TndValue(int position, QString* text)
        : m_position(static_cast<quint16>(position))
        , m_hasText(text != nullptr)
    {
        if (text)
            m_text = text;
        else
            m_integer = 0;
    }
    ~TndValue()
    {
        if (m_hasStored || m_hasNew || m_ownsText)
            releaseOwned();
    }
    void releaseOwned();
    // The block is not part of the value: reaching it leaves the value as it is.
    Block* block() const
    {
        return std::launder(reinterpret_cast<Block*>(
            const_cast<char*>(reinterpret_cast<const char*>(this - m_position)) - sizeof(Block)));
    }
    TndDataRecord* record() const { return block()->record; }
    static const QString s_emptyText;
    static bool holdsText(TndFieldType type) { return ndHoldsText(type); }
    void assignNumber(qint64 bits);
    void assignText(QString text);
    void setHoldsText(bool text);
    const Conversion& conversion() const;
    TndValueData dataFromText(const QString& text) const;
    TndValueData textData(QString text) const;
    // Assigns converted data, or raises the type-mismatch error with the
    // assigned value's text when the type took none.
    template <class Text> void assignConverted(std::optional<TndValueData>&& data, Text mismatchText)
    {
        if (!data)
            mismatch(mismatchText());
        setData(std::move(*data));
    }
    template <class Text> void loadConverted(std::optional<TndValueData>&& data, Text mismatchText)
    {
        if (!data)
            mismatch(mismatchText());
        loadData(std::move(*data));
    }
    [[noreturn]] void mismatch(const QString& valueText) const;

    void dropNewValue();
    void dropStoredValue();
    bool loading() const;
    bool loadsNumber(TndFieldType type) const;
    void loadNumber(qint64 bits);
    void loadData(TndValueData&& data);
    void setData(TndValueData&& newData);
    bool isChange(const TndValueData& newData, const TndValueData& before) const;
    bool isChangeFromCurrent(const TndValueData& newData) const;
    void changeAfterTest(TndValueData&& newData);
    void storeData(TndValueData&& newData);

    union {
        qint64 m_integer;
        double m_real;
        QString* m_text; // when m_hasText: a slot of the block, or owned (m_ownsText)
    };
    quint16 m_position; // in the block
    quint16 m_assignOrder = 0; // position in the record's assigned values, 0 when not there
    bool m_isNull = true;
    bool m_hasText = false;
    bool m_forceChange : 1 = false;
    bool m_storedFlag : 1 = false;
    bool m_hasStored : 1 = false; // a stored value waits in the data set
    bool m_hasNew : 1 = false; // a proposed value waits in the data set
    bool m_ownsText : 1 = false; // holds text without a slot (its field became a text type)
};

// The values of one record, one per field definition in field order, owned.
// The values of the field definitions share one block with a header and the
// record's texts; a value made on demand for another field has a block of
// its own.
class TndValueList
{
public:
    explicit TndValueList(TndDataRecord* record)
        : m_record(record)
    {
    }
    ~TndValueList();
    TndValueList(const TndValueList&) = delete;
    TndValueList& operator=(const TndValueList&) = delete;

    // The value of the field, created (null) and appended when there is none.
    TndValue* FindOrCreate(TndField* field);
    TndValue* Find(const TndField* field) const;
    int Count() const { return m_blockCount + static_cast<int>(m_extra.size()); }
    // nullptr outside 0..Count-1.
    TndValue* Items(int index) const
    {
        if (index >= 0 && index < m_blockCount)
            return m_block + index;
        if (index >= m_blockCount && index < Count())
            return m_extra[index - m_blockCount];
        return nullptr;
    }
    void Clear();

    // Creates one value per field definition, in one allocation; the list
    // must be empty.
    void CreateFor(const TndFieldList& fields);

private:
    static TndValue* createBlock(TndDataRecord* record, int count, TndField* const* fields, const int* textSlots,
        int textCount, TndFieldList::Layout layout);
    static void destroyBlock(TndValue* first);

    TndDataRecord* m_record;
    TndValue* m_block = nullptr;
    int m_blockCount = 0;
    std::vector<TndValue*> m_extra; // each the only value of its block
};
