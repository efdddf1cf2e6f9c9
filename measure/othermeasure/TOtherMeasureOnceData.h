#pragma once

#include <QString>
#include <memory>

class IOtherMeasureOwner;
class SqlDatabase;
class TndADOProvider;
class TndDataRecord;
class TndDataSet;
class TndDataView;
class TndValue;

// The one-off other measurement items with a date (table OtherMeasureOnce of
// the main database).
class TOtherMeasureOnceData
{
public:
    explicit TOtherMeasureOnceData(IOtherMeasureOwner& owner);
    ~TOtherMeasureOnceData();
    TOtherMeasureOnceData(const TOtherMeasureOnceData&) = delete;
    TOtherMeasureOnceData& operator=(const TOtherMeasureOnceData&) = delete;

    // Loads the items, adds the indexes and opens the view in serial order.
    void Open(SqlDatabase& connection);
    void Close();
    bool IsOpen() const;
    void Save();

    // Why deleting the item would be refused, naming it by code and name: an
    // amount from an earlier period. Empty when it may go; the delete
    // refuses with the same text, and the page asks this before its question.
    QString DeleteRefusal(const TndDataRecord& item) const;

    TndDataSet& nddOnce() const { return *m_items; }
    TndDataView& ndvOnce() const { return *m_view; }

private:
    void afterAddRecord(TndDataRecord* record);
    void beforeDeleteRecord(TndDataRecord* record, bool& allow);
    void setText(QString& text, TndDataRecord* record, TndValue* value, bool& allow);

    IOtherMeasureOwner& m_owner;
    std::unique_ptr<TndADOProvider> m_provider;
    std::unique_ptr<TndDataSet> m_items;
    std::unique_ptr<TndDataView> m_view;
};
