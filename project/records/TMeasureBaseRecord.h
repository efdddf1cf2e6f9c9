#pragma once

// The records of the busiest tables keep a direct reference to each of their
// column values, taken once when the record's values are created, so that a
// recalculation reads and writes columns without looking them up by name.
// Each record class lists its columns once (an X-macro); the list gives the
// column enumeration, the reference table and one accessor per column.

#include "dataset/TndDataRecord.h"

#include <QString>
#include <array>
#include <span>
#include <vector>

class TndDataSet;
class TndValue;

// The base of the record classes: a data set record with the four writes
// that store a value only when it differs, so that a recalculation that
// produces the stored value leaves the record unmarked. A nullptr value (a
// column the data set does not have) is left alone.
class TMeasureBaseRecord : public TndDataRecord
{
public:
    explicit TMeasureBaseRecord(TndDataSet* dataSet)
        : TndDataRecord(dataSet)
    {
    }

    static void UpdateBooleanValue(TndValue* value, bool b);
    // Writes unless AsFloat is exactly x.
    static void UpdateFloatValue(TndValue* value, double x);
    static void UpdateIntegerValue(TndValue* value, int n);
    // Texts compare with letter case.
    static void UpdateStringValue(TndValue* value, const QString& s);
};

// The column positions of one record class in the data sets it is used with.
// A data set's columns are resolved by name once and then reused for every
// record of that data set until its field definitions change; a record then
// takes its value references by position.
class TRecordColumnMap
{
public:
    explicit TRecordColumnMap(std::span<const char* const> names);

    // refs[k] := the record's value of column k, nullptr when the record's
    // data set has no column of that name (names compare ignoring case).
    void Resolve(const TndDataRecord& record, std::span<TndValue*> refs) const;

private:
    struct Entry {
        const TndDataSet* dataSet = nullptr;
        // The data set's field names when the entry was made, by position.
        std::vector<QString> fieldNames;
        // Per column its field index, -1 when missing.
        std::vector<int> indexes;
    };

    const Entry& entryFor(const TndDataSet& dataSet) const;
    static bool matches(const Entry& entry, const TndDataSet& dataSet);

    std::vector<QString> m_names;
    // The few data sets seen last, the most recent first.
    mutable std::vector<Entry> m_entries;
};

// clang-format off
// Helpers for the column lists of the record classes.
#define QM_RECORD_COLUMN_ENUM(name) name,
#define QM_RECORD_COLUMN_NAME(name) #name,
#define QM_RECORD_COLUMN_ACCESSOR(name) \
    TndValue* name() const { return m_columns[static_cast<size_t>(Column::name)]; }

// Declares, inside a record class, the column enumeration, the column names,
// one accessor per column and the reference table. LIST is the class's
// X-macro of column names.
#define QM_RECORD_COLUMNS(LIST)                                                              \
public:                                                                                      \
    enum class Column { LIST(QM_RECORD_COLUMN_ENUM) Count };                                 \
    static constexpr size_t ColumnCount = static_cast<size_t>(Column::Count);                \
    static constexpr std::array<const char*, ColumnCount> ColumnNames{                       \
        LIST(QM_RECORD_COLUMN_NAME)};                                                        \
    /* The name of a column, as the table names it. */                                       \
    static QString ColumnName(Column column)                                                 \
    {                                                                                        \
        return QString::fromLatin1(ColumnNames[static_cast<size_t>(column)]);                \
    }                                                                                        \
    /* The value of a column; nullptr when the data set lacks it. */                         \
    TndValue* Value(Column column) const { return m_columns[static_cast<size_t>(column)]; }  \
    LIST(QM_RECORD_COLUMN_ACCESSOR)                                                          \
                                                                                             \
private:                                                                                     \
    std::array<TndValue*, ColumnCount> m_columns{};                                          \
                                                                                             \
public:
// clang-format on
