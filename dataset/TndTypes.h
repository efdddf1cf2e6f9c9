#pragma once

// Small shared types of the in-memory data set: field type codes, the
// currency amount, notification kinds, event signatures and exceptions.

#include "platform/QmError.h"

#include <QVariant>
#include <functional>
#include <memory>

class TndDataRecord;
class TndDataSet;
class TndValue;

// Raised by the data set, its records, values and field definitions.
QM_DECLARE_ERROR(EndDataSet, EQmError);
// Raised by indexes and index definitions.
QM_DECLARE_ERROR(EndIndex, EQmError);

// The field type codes; the numbers are the stored codes and no others are
// accepted.
enum class TndFieldType : quint8 {
    Unknown = 0,
    String = 1,
    Smallint = 2,
    Integer = 3,
    Word = 4,
    Boolean = 5,
    Float = 6,
    Currency = 7,
    BCD = 8,
    DateTime = 11,
    Memo = 16,
    WideString = 24,
    FMTBcd = 37,
};

// True for String, Memo and WideString: the types that hold text.
inline bool ndIsTextType(TndFieldType type)
{
    return type == TndFieldType::String || type == TndFieldType::Memo || type == TndFieldType::WideString;
}
inline bool ndIsIntegerType(TndFieldType type)
{
    return type == TndFieldType::Smallint || type == TndFieldType::Integer || type == TndFieldType::Word;
}
inline bool ndIsCurrencyType(TndFieldType type)
{
    return type == TndFieldType::Currency || type == TndFieldType::BCD;
}

// A currency amount held exactly: the value times 10000 in 64 bits.
struct TndCurrency {
    qint64 scaled = 0;

    static constexpr qint64 kScale = 10000;
    static constexpr TndCurrency fromScaled(qint64 scaled) { return TndCurrency { scaled }; }
    double toDouble() const { return static_cast<double>(scaled) / kScale; }
    friend constexpr bool operator==(TndCurrency a, TndCurrency b) { return a.scaled == b.scaled; }
    friend constexpr auto operator<=>(TndCurrency a, TndCurrency b) { return a.scaled <=> b.scaled; }
};

// What a data set tells its views.
enum class TndNotifyKind {
    RecordAdded = 0, // sender: the added record
    RecordChanged = 1, // sender: the changed record (and the changed value when one value changed)
    RecordDeleted = 2, // sender: the deleted record, no longer in the list
    ActiveChanged = 3, // the data set opened or closed
    DataChanged = 4, // everything may have changed
};

// Event signatures. A Before... event can veto by clearing allow.
using TndAllowRecordEvent = std::function<void(TndDataRecord* record, bool& allow)>;
using TndRecordEvent = std::function<void(TndDataRecord* record)>;
using TndAllowValueEvent = std::function<void(TndValue* value, const QVariant& newValue, bool& allow)>;
using TndValueEvent = std::function<void(TndValue* value)>;
using TndNotifyEvent = std::function<void(TndDataSet* sender)>;
using TndOnProgressEvent = std::function<void(int progress)>;

// The "class" of the records a data set creates: a factory. ndRecordClass<T>()
// names a record class derived from TndDataRecord.
using TndRecordClass = std::unique_ptr<TndDataRecord> (*)(TndDataSet* dataSet);
using TndGetRecordClass = std::function<void(TndRecordClass& recordClass)>;

template <class Record> std::unique_ptr<TndDataRecord> ndCreateRecord(TndDataSet* dataSet)
{
    return std::make_unique<Record>(dataSet);
}
template <class Record> constexpr TndRecordClass ndRecordClass()
{
    return &ndCreateRecord<Record>;
}

// Null in the data set's sense: an empty QVariant or one holding nullptr.
inline bool ndIsNull(const QVariant& value)
{
    return !value.isValid() || value.metaType().id() == QMetaType::Nullptr;
}
