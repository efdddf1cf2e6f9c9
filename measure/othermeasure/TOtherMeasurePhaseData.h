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
class TndViewColumn;

// The other measurement items measured period by period (其他计量, table
// OtherMeasurePhase of the main database): each item's amount of the viewed
// period and stage (Cur), before the period (Pre), to its end (End) and to
// date (Add). The amounts of every period and stage are kept in
// OMPhaseDetail, with one row per item and period for stage -1 repeating the
// stage saved last.
class TOtherMeasurePhaseData
{
public:
    explicit TOtherMeasurePhaseData(IOtherMeasureOwner& owner);
    ~TOtherMeasurePhaseData();
    TOtherMeasurePhaseData(const TOtherMeasurePhaseData&) = delete;
    TOtherMeasurePhaseData& operator=(const TOtherMeasurePhaseData&) = delete;

    // Loads the items, adds the indexes, opens the view (deleted items
    // hidden) and loads the viewed stage's amounts.
    void Open(SqlDatabase& connection);
    void Close();
    bool IsOpen() const;
    // Writes the items, then, while the viewed stage may be measured, the
    // stage's and the period's (stage -1) rows of OMPhaseDetail in one
    // transaction.
    void Save();
    // Every item's Pre, Cur and End := its OMPhaseDetail row of the viewed
    // period and stage (0 without one), with the amount rule off.
    void LoadPhaseDetail();
    // "全部计算": End := Pre + Cur, rounded; Add := End.
    void CalculateAll();
    // Deleted items are hidden while set (set from creation).
    void SetHideDeleted(bool hide);
    bool HideDeleted() const { return m_hideDeleted; }

    // Why deleting the item would be refused, naming it by code and name: an
    // amount measured in an earlier period, or added in another period or
    // stage than the viewed one. Empty when it may go; the delete refuses
    // with the same text, and the page asks this before its question.
    QString DeleteRefusal(const TndDataRecord& item) const;

    TndDataSet& nddPhase() const { return *m_items; }
    TndDataView& ndvPhase() const { return *m_view; }

private:
    void bindEvents();
    void writePhaseDetail();
    void afterValueChanged(TndValue* value);
    void updateTotals(TndDataRecord& item);
    void beforeAddRecord(TndDataRecord* record);
    void beforeDeleteRecord(TndDataRecord* record, bool& allow);
    void setText(QString& text, TndDataRecord* record, TndValue* value, bool& allow);

    IOtherMeasureOwner& m_owner;
    SqlDatabase* m_connection = nullptr;
    std::unique_ptr<TndADOProvider> m_provider;
    std::unique_ptr<TndDataSet> m_items;
    std::unique_ptr<TndDataView> m_view;
    bool m_hideDeleted = true;
};
