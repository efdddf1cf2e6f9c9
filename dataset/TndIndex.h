#pragma once

#include "dataset/TndChunkedList.h"
#include "dataset/TndTypes.h"

#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariant>
#include <memory>
#include <unordered_map>
#include <vector>

class TndField;
class TndIndexList;
class TndStreamReader;
class TndStreamWriter;

// Where FindNearest placed the key values.
enum class TndNearestState {
    Below = 0, // before every key
    Found = 1, // equal keys exist (or the walk stopped below the first level)
    Between = 2, // between two keys
    Above = 3, // after every key
    Empty = 4, // the index holds no record
};

// The records of a data set sorted by one or more key fields. Equal keys keep
// the order in which the records were placed (record order after a full
// sort). Empty keys (null or empty text) sort after all others, whatever
// Descend says. Texts compare by their code-page bytes, letter case counting.
// Each placed record keeps the key values it was placed with, so searches
// stay consistent while a changed record waits on the dirty list.
//
// Each placed record owns an entry holding those key values. The order is a
// chunked list of small items (an order word of the first key, the record, the
// entry number), so that re-placing a record moves a few of them within one
// chunk rather than shifting everything after it; the keys themselves never
// move, and most comparisons are settled by the order words alone.
class TndIndex
{
public:
    explicit TndIndex(TndIndexList* indexList);
    ~TndIndex();
    TndIndex(const TndIndex&) = delete;
    TndIndex& operator=(const TndIndex&) = delete;

    TndIndexList* IndexList() const { return m_indexList; }
    TndDataSet* DataSet() const;

    const QString& Name() const { return m_name; }
    // EndIndex 'Index "name" exists' when another index has the name.
    void SetName(const QString& name);
    const QString& FieldNames() const { return m_fieldNames; }
    // Stores the ";"-separated names and resolves them (EndIndex "Can not find
    // field '%s'", leaving no key fields); sorts when the data set is open.
    void SetFieldNames(const QString& fieldNames);
    bool Descend() const { return m_descend; }
    void SetDescend(bool descend) { m_descend = descend; }
    bool SortNullToLast() const { return m_sortNullToLast; }
    void SetSortNullToLast(bool value) { m_sortNullToLast = value; }

    int KeyCount() const;
    TndField* KeyFields(int keyNo) const;

    int RecordCount() const { return m_order.Count(); }
    TndDataRecord* Records(int position) const
    {
        return position >= 0 && position < RecordCount() ? m_order.At(position).record : nullptr;
    }
    int IndexOfRecord(const TndDataRecord* record) const;
    std::vector<TndDataRecord*> GetRecordList() const;
    // Copies the sorted records into list.
    void GetRecordList(std::vector<TndDataRecord*>& list) const;

    // A key field has that FieldName (ignoring case).
    bool IsKeyField(const QString& fieldName) const;
    // The ";"-separated names are the leading key fields, in order.
    bool MatchesFields(const QString& fieldNames) const;
    // Whether a change of this field moves records in this index.
    bool KeyContains(const TndField* field) const;

    // Search by the leading keys; keyValues is one value or a QVariantList
    // (only its first KeyCount items count).
    int FindKeyIndex(const QVariant& keyValues) const;
    int FindLastKeyIndex(const QVariant& keyValues) const;
    TndDataRecord* FindKey(const QVariant& keyValues) const;
    // Places the key values among the keys; position is set as the view's
    // ranges need it (see TndNearestState).
    TndNearestState FindNearest(const QVariant& keyValues, int& position, bool last) const;
    // The two records trade their key values; returns a's new position.
    int ExchangeRecords(TndDataRecord* a, TndDataRecord* b);

    // Puts the record on the dirty list: the next AddRecord re-places it.
    void MarkDirty(TndDataRecord* record);
    bool IsDirty(const TndDataRecord* record) const;

    QVariant GetKeyValue(const TndDataRecord* record, int keyNo) const;
    // By the records' current key values, then by record number.
    int CompareRecords(const TndDataRecord* a, const TndDataRecord* b) const;
    // By the records' current key values alone: 0 when every key is equal.
    int CompareKeys(const TndDataRecord* a, const TndDataRecord* b) const;
    int CompareValues(const QVariant& a, const QVariant& b) const;
    int CompareRecordNo(const TndDataRecord* a, const TndDataRecord* b) const;

    // Rebuilds from the data set's record list.
    void Sort();
    // Re-places a record on the dirty list; -1 for one that is not.
    int AddRecord(TndDataRecord* record);
    // The position the record placed last was taken from (-1 when it was not
    // placed before), while no other change followed; false for any other
    // record. Views use it to find the record's old row quickly.
    bool LastMoveFrom(const TndDataRecord* record, int& from) const
    {
        from = m_lastFrom;
        return record && record == m_lastPlaced;
    }
    void RemoveRecord(TndDataRecord* record);
    void Clear();

    // The index's entry in "IndexListData".
    void WriteData(TndStreamWriter& writer) const;
    void ReadData(TndStreamReader& reader);

    // A comparable key value. A text keeps its first code-page bytes in
    // prefix, so that most comparisons need not look at the text itself.
    struct KeyPart {
        enum class Kind : quint8 { Empty, Integer, Real, Text, Decimal };
        Kind kind = Kind::Empty;
        quint8 prefixLength = 0;
        bool prefixWhole = true;
        union {
            qint64 integer = 0;
            double real;
            quint64 prefix;
        };
        QString text; // Text, or the exact decimal text of Decimal
    };

private:
    friend class TndIndexList;

    void resolveKeyFields(bool raise) const;
    void ensureResolved() const;
    KeyPart keyOfValue(const TndDataRecord* record, int keyNo) const;
    int compareCurrent(const TndDataRecord* a, const TndDataRecord* b, int keyNo) const;
    KeyPart keyOfVariant(const QVariant& value, int keyNo) const;
    using SearchKeys = QVarLengthArray<KeyPart, 4>;
    SearchKeys searchKeys(const QVariant& keyValues) const;
    int compareParts(const KeyPart& a, const KeyPart& b) const;
    int compareFast(const KeyPart& a, const KeyPart& b) const;
    // An entry in the order: the order word of its first key, which settles
    // most comparisons without looking at the keys, its record and its number.
    struct Placed {
        quint64 word;
        TndDataRecord* record;
        quint32 entry;
    };
    quint64 orderWord(const KeyPart& part) const;
    quint64 wordOfEntry(quint32 entry) const { return m_keyWidth > 0 ? orderWord(keysOf(entry)[0]) : 0; }
    const KeyPart* keysOf(quint32 entry) const { return &m_keys[static_cast<size_t>(entry) * m_keyWidth]; }
    int compareEntry(quint32 entry, const KeyPart* keys, int count) const;
    int comparePlaced(const Placed& placed, quint64 word, const KeyPart* keys, int count) const;
    int positionOfEntry(quint32 entry) const;
    int lowerBound(int from, int to, int keyNo, const KeyPart& key) const;
    int upperBound(int from, int to, int keyNo, const KeyPart& key) const;
    int firstAtOrAfter(const KeyPart* keys, int count) const;
    int firstAfter(const KeyPart* keys, int count) const;
    quint32 entryOf(const TndDataRecord* record) const;
    quint32 takeEntry(TndDataRecord* record);
    void freeEntry(quint32 entry, TndDataRecord* record);

    TndIndexList* m_indexList;
    QString m_fieldNames;
    QString m_name;
    bool m_descend = false;
    bool m_sortNullToLast = true;
    int m_slot = -1; // bit of the records' dirty marks
    // The key fields, resolved from the names against the field list's version.
    mutable std::vector<TndField*> m_keyFields;
    mutable std::vector<bool> m_keyOfField; // by field index
    mutable quint32 m_resolvedVersion = 0;
    mutable bool m_resolved = false;
    // Tells each entry which chunk of the order holds it.
    struct EntryHook {
        TndIndex* index;
        void operator()(Placed placed, quint32 chunk) const { index->m_entryChunks[placed.entry] = chunk; }
    };
    TndChunkedList<Placed, EntryHook> m_order { EntryHook { this } }; // entries in index order
    std::vector<KeyPart> m_keys; // m_keyWidth parts per entry
    int m_keyWidth = 0;
    bool m_textWords = false; // the order words hold texts (see orderWord)
    std::vector<quint32> m_entryChunks; // by entry
    std::vector<quint32> m_freeEntries;
    // The entries of placed records in an index whose slot is beyond those a
    // record keeps itself (TndDataRecord::kOwnIndexEntries).
    std::unordered_map<const TndDataRecord*, quint32> m_entryOfRecord;
    // The record placed last and its position, until the order changes again:
    // the views ask for it right after.
    const TndDataRecord* m_lastPlaced = nullptr;
    int m_lastPosition = -1;
    int m_lastFrom = -1;
};

// The indexes of a data set, owned.
class TndIndexList
{
public:
    explicit TndIndexList(TndDataSet* dataSet)
        : m_dataSet(dataSet)
    {
    }
    ~TndIndexList();
    TndIndexList(const TndIndexList&) = delete;
    TndIndexList& operator=(const TndIndexList&) = delete;

    TndDataSet* DataSet() const { return m_dataSet; }
    TndIndex* Add();
    // Destroys an index of this list.
    void Delete(TndIndex* index);
    int Count() const { return static_cast<int>(m_indexes.size()); }
    TndIndex* Items(int index) const { return index >= 0 && index < Count() ? m_indexes[index].get() : nullptr; }
    TndIndex* FindIndex(const QString& name) const;
    TndIndex* FindByFields(const QString& fieldNames) const;
    void AddRecord(TndDataRecord* record);
    // Every index removes the record, which leaves every dirty list.
    void RemoveRecord(TndDataRecord* record);
    void Sort();
    void Clear();
    void DestroyAll();
    // A value of the record changed: the indexes whose key holds the field
    // (every index for a record not yet indexed) mark it dirty.
    void MarkChanged(TndDataRecord* record, const TndField* field);

private:
    TndDataSet* m_dataSet;
    std::vector<std::unique_ptr<TndIndex>> m_indexes;
    quint64 m_usedSlots = 0;
};
