#pragma once

class TRecordField;
class TRecordSet;

// What a grid or a tree keeps of a record set: it hears when the record set
// opened or closed, when its rows or position changed and when a field of
// the current record changed, and it can make any row of the record set the
// one the fields read (its active record) without moving the cursor. Every
// row of the record set is reachable that way; the buffer count is kept for
// the user of the link, which sizes it to the rows it shows.
class TRecordSetLink
{
public:
    TRecordSetLink() = default;
    virtual ~TRecordSetLink();
    TRecordSetLink(const TRecordSetLink&) = delete;
    TRecordSetLink& operator=(const TRecordSetLink&) = delete;

    TRecordSet* RecordSet() const { return m_recordSet; }
    // Tells ActiveChanged when the link's activity changes.
    void SetRecordSet(TRecordSet* recordSet);
    // A record set is linked and open.
    bool Active() const;
    int RecordCount() const;
    int BufferCount() const { return m_bufferCount; }
    void SetBufferCount(int count) { m_bufferCount = count < 0 ? 0 : count; }
    // The row (0-based) the fields read; -1 without an open record set.
    int ActiveRecord() const;
    void SetActiveRecord(int row);

protected:
    // The record set was opened or closed, or another one linked.
    virtual void ActiveChanged() { }
    // Rows, order or position changed: anything shown may be stale.
    virtual void DataSetChanged() { }
    // A field of the current record changed in the edit buffer (nullptr:
    // the record as a whole).
    virtual void RecordChanged(TRecordField* field) { (void)field; }

private:
    friend class TRecordSet;

    TRecordSet* m_recordSet = nullptr;
    int m_bufferCount = 0;
};
