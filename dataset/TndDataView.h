#pragma once

#include "dataset/IndDataSetView.h"
#include "dataset/TndTypes.h"
#include "dataset/TndViewColumn.h"
#include "dataset/TndViewRecordList.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class IndDataViewListener;
class TndIndex;
class TndLogicalExprs;

QM_DECLARE_ERROR(EndDataView, EQmError);

// A window onto a data set: its records in the order of one of its indexes
// (or in record order), cut to a key range, filtered by an expression and a
// handler, with a current row, columns that turn values into display and
// edit texts, and listeners (grids, trees) that it keeps informed.
//
// Edits made through the view (cell texts, inserted and deleted records) go
// to the data set with this view's handlers seeing the record's events first.
// Every change of the data set reaches the view, which re-places the changed
// record, keeps its current row and tells its listeners.
//
// A detail view follows a master view: with MasterDataView set, an index
// whose leading key fields are KeyField, and MasterField naming a field of
// the master's records, it shows the records whose first key equals the
// master's current record's MasterField.
class TndDataView final : public IndDataSetView
{
public:
    explicit TndDataView(const QString& name = QString());
    ~TndDataView();
    TndDataView(const TndDataView&) = delete;
    TndDataView& operator=(const TndDataView&) = delete;

    const QString& Name() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }

    // ---- set-up
    // Properties set in a batch between BeginLoading and Loaded take effect
    // together: Active waits for Loaded (an error opening then is swallowed,
    // as when a form is read).
    void BeginLoading() { m_loading = true; }
    void Loaded();

    bool Active() const { return m_active; }
    // Opening opens the data set, makes one column per field when there are
    // none, orders by the index, filters, ranges to the master and resets the
    // current row to 0. Closing empties the view.
    void SetActive(bool active);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }

    TndDataSet* DataSet() const { return m_dataSet; }
    void SetDataSet(TndDataSet* dataSet);
    const QString& IndexName() const { return m_indexName; }
    // The view's order; an unknown name gives the data set's record order.
    void SetIndexName(const QString& indexName);
    TndIndex* Index() const { return m_index; }

    // The filter takes effect at the next rebuild (Refilter).
    const QString& Filter() const { return m_filter; }
    void SetFilter(const QString& filter) { m_filter = filter; }
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool filtered);
    void Refilter();

    TndViewColumnList& Columns() { return *m_columns; }
    const TndViewColumnList& Columns() const { return *m_columns; }
    void SetColumns(const TndViewColumnList& columns) { m_columns->Assign(columns); }
    int ColumnCount() const { return m_columns->Count(); }
    TndViewColumn* GetColumn(int index) const { return m_columns->Items(index); }
    TndViewColumn* FindColumn(const QString& fieldName) const { return m_columns->FindColumn(fieldName); }

    TndDataView* MasterDataView() const { return m_master; }
    // EndDataView "Circular master view" when the view would follow itself.
    void SetMasterDataView(TndDataView* master);
    const QString& MasterField() const { return m_masterField; }
    void SetMasterField(const QString& fieldName) { m_masterField = fieldName; }
    const QString& KeyField() const { return m_keyField; }
    void SetKeyField(const QString& fieldNames) { m_keyField = fieldNames; }
    const std::vector<TndDataView*>& Details() const { return m_details; }

    // ---- records
    int RecordCount() const { return m_active ? m_rows.Count() : 0; }
    // nullptr outside 0..RecordCount-1.
    TndDataRecord* Records(int row) const { return m_active ? m_rows.Items(row) : nullptr; }
    int IndexOfRecord(const TndDataRecord* record) const;

    // ---- cells
    // The value under a cell: the record's value of the column's field, or
    // for a lookup column the result field of the found lookup record
    // (notFound when the key finds none). nullptr when there is no value.
    TndValue* GetCellValue(int row, int col, bool& notFound) const;
    QString GetDisplayText(int row, int col) const;
    QString GetEditText(int row, int col) const;
    // Stores a typed text into the cell's value (OnSetText may change or
    // refuse it); typing into a lookup cell whose key finds nothing raises
    // OnNeedLookupRecord instead.
    void SetCellText(int row, int col, const QString& text);
    // The text of a value by the column's display or edit format.
    QString FormatValue(const TndViewColumn* column, const TndValue* value, bool display) const;

    // ---- editing
    // Adds a record to the data set and puts it at row index of this view
    // (appended without an index); BeforeSortAddedRecord then sets its sort
    // keys. With beginUpdate the record's edit bracket stays open. nullptr
    // when a handler refused the add.
    TndDataRecord* InsertRecord(int index, bool beginUpdate = false);
    TndDataRecord* AddRecord(bool beginUpdate = false) { return InsertRecord(RecordCount(), beginUpdate); }
    // Deletes through the data set with this view's handlers first. The record
    // object itself stays allocated (the data set keeps it).
    bool DeleteRecord(TndDataRecord* record);
    // The records of two rows trade their key values; the current row follows
    // its record. -1 without an index.
    int ExchangeRecords(int row1, int row2);
    void SetNewRecordValues(const QString& fieldNames, const QVariant& values);

    // ---- current row
    int CurrentIndex() const { return m_currentIndex; }
    void SetCurrentIndex(int row);
    TndDataRecord* Current() const { return Records(m_currentIndex); }
    // True when a current record exists afterwards.
    bool GotoRecord(const TndDataRecord* record);
    // The record to make current when the current row is next checked.
    void SetPendingGoto(TndDataRecord* record) { m_pendingGoto = record; }

    // ---- ranges
    // Keeps the records whose leading keys lie between low and high
    // (inclusive; as many keys as given, at most the index's). EndDataView
    // "Can not set range without an index", "Parameter number not matched".
    void SetRange(const QVariantList& low, const QVariantList& high);
    void ApplyRange();
    const QVariant& RangeLow() const { return m_rangeLow; }
    const QVariant& RangeHigh() const { return m_rangeHigh; }

    // ---- listeners
    void AddListener(IndDataViewListener* listener);
    void RemoveListener(IndDataViewListener* listener);
    // Tells the listeners that a lookup column's cells must be repainted.
    void NotifyInvalidateColumn(const QString& fieldName);

    // Called by the master view when its current record changed.
    void MasterRecordChanged(TndDataRecord* record);
    // Re-places one record after a change; its row, or -1 when it is not (or
    // no longer) in the view.
    int PlaceRecord(TndDataRecord* record, const TndValue* value = nullptr);

    // ---- IndDataSetView
    void DataSetChanged(TndDataRecord* record, TndValue* value, TndNotifyKind kind) override;
    void DataSetDestroyed() override;
    void IndexRemoved(const QString& indexName) override;
    void ControlsEnabled() override;
    void RoutedRecordDropped(TndDataRecord* record) override;
    void RoutedBeforeAddRecord(TndDataRecord* record, bool& allow) override;
    void RoutedAfterAddRecord(TndDataRecord* record) override;
    void RoutedBeforeDeleteRecord(TndDataRecord* record, bool& allow) override;
    void RoutedAfterDeleteRecord(TndDataRecord* record) override;
    void RoutedBeforeValueChange(TndValue* value, const QVariant& newValue, bool& allow) override;
    void RoutedAfterValueChanged(TndValue* value) override;
    void RoutedAfterRecordChanged(TndDataRecord* record) override;
    bool HasAfterValueChanged() const override { return static_cast<bool>(AfterValueChanged); }

    // ---- events
    using ViewEvent = std::function<void(TndDataView* view)>;
    using GetTextEvent = std::function<void(
        QString& text, TndDataRecord* record, TndValue* value, TndViewColumn* column, bool displayText)>;
    using SetTextEvent = std::function<void(
        QString& text, TndDataRecord* record, TndValue* value, TndViewColumn* column, bool& allow)>;
    using NeedLookupRecordEvent
        = std::function<void(TndDataRecord* record, TndViewColumn* column, const QString& newText)>;
    using CustomSortEvent = std::function<void(std::vector<TndDataRecord*>& records)>;

    TndAllowRecordEvent BeforeAddRecord;
    // After the view inserted a record, before it is sorted: set its sort keys.
    TndRecordEvent BeforeSortAddedRecord;
    TndRecordEvent AfterAddRecord;
    TndAllowRecordEvent BeforeDeleteRecord;
    TndRecordEvent AfterDeleteRecord;
    TndAllowValueEvent BeforeValueChange;
    TndValueEvent AfterValueChanged;
    TndRecordEvent AfterRecordChanged;
    ViewEvent AfterClose;
    ViewEvent AfterOpen;
    TndAllowRecordEvent OnFilterRecord;
    // Around a change of the current row; BeforeCurrentChange runs at most
    // once between two OnCurrentChanged.
    TndRecordEvent BeforeCurrentChange;
    TndRecordEvent OnCurrentChanged;
    GetTextEvent OnGetText;
    SetTextEvent OnSetText;
    NeedLookupRecordEvent OnNeedLookupRecord;
    CustomSortEvent OnCustomSort;

private:
    class Routing;

    bool hasMaster() const;
    bool filterActive() const;
    bool acceptRecord(TndDataRecord* record);
    void fillFromOrder(std::vector<TndDataRecord*>& records) const;
    void rebuild();
    void finishRebuild(bool tell);
    void keepRange();
    void resetCurrentRow();
    void customSort();
    void currentChanged();
    void validateCurrent(bool notify);
    void fireBeforeCurrentChange(TndDataRecord* record);
    void checkCurrentAfterPlacing(int rememberedRow, const TndDataRecord* rememberedRecord);
    int rangeStart(bool forPlacing) const;
    int rangeEnd(bool forPlacing) const;
    bool followsIndex() const;
    int rowBeforeMove(const TndDataRecord* record, int movedFrom, int rangeFirst) const;
    int placeIndexed(TndDataRecord* record);
    int sortedInsertRow(TndDataRecord* record, int indexPosition, int rangeFirst) const;
    bool isInPlace(const TndDataRecord* record, int row, int indexPosition, int movedFrom) const;
    bool beforeInIndex(const TndDataRecord* other, const TndDataRecord* record, int position) const;
    int findRow(const TndDataRecord* record) const;
    void moveRecord(int from, int to);
    void setText(TndValue* value, TndDataRecord* rowRecord, TndViewColumn* column, QString& text);
    void closeView();
    bool controlsDisabled() const;
    template <class Call> void tellListeners(Call call);

    QString m_name;
    bool m_active = false;
    bool m_loading = false;
    bool m_streamedActive = false;
    TndViewRecordList m_rows;
    std::vector<TndDataRecord*> m_orderBuffer; // kept between rebuilds
    std::vector<char> m_verdictBuffer;
    QString m_indexName;
    TndIndex* m_index = nullptr;
    TndDataSet* m_dataSet = nullptr;
    std::unique_ptr<TndViewColumnList> m_columns;
    bool m_filtered = false;
    QVariant m_rangeLow; // invalid: no bound; else a QVariantList of keys
    QVariant m_rangeHigh;
    std::vector<IndDataViewListener*> m_listeners;
    int m_currentIndex = -1;
    QString m_masterField;
    QString m_keyField;
    TndDataView* m_master = nullptr;
    std::vector<TndDataView*> m_details;
    std::unique_ptr<TndLogicalExprs> m_filterExprs;
    QString m_filter;
    TndDataRecord* m_pendingGoto = nullptr;
    bool m_beforeCurrentFired = false;
    int m_insertRow = -1;
    TndDataRecord* m_insertRecord = nullptr;
    bool m_columnsMadeAtOpen = false;
};
