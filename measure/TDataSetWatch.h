#pragma once

#include "dataset/IndDataSetView.h"

#include <functional>

class TndDataSet;
class TndValue;

// Tells its handler whenever a data set changes, for a module that keeps
// something derived from another module's data: the handler gets the value
// when exactly one value changed, nullptr when anything may have changed
// (records added or deleted, a reload, a closed update bracket, the data set
// going away). For a closed update bracket it also gets the record, whose
// ChangedInClosedUpdate tells during the call which of its values changed.
// It registers as a view of the data set for its lifetime and changes
// nothing itself.
class TDataSetWatch final : public IndDataSetView
{
public:
    using Handler = std::function<void(const TndValue* value, const TndDataRecord* closedUpdate)>;

    TDataSetWatch(TndDataSet* dataSet, Handler handler);
    ~TDataSetWatch() override;
    TDataSetWatch(const TDataSetWatch&) = delete;
    TDataSetWatch& operator=(const TDataSetWatch&) = delete;

    void DataSetChanged(TndDataRecord* record, TndValue* value, TndNotifyKind kind) override;
    void DataSetDestroyed() override;
    void IndexRemoved(const QString&) override { }
    void ControlsEnabled() override;
    void RoutedRecordDropped(TndDataRecord*) override;
    void RoutedBeforeAddRecord(TndDataRecord*, bool&) override { }
    void RoutedAfterAddRecord(TndDataRecord*) override { }
    void RoutedBeforeDeleteRecord(TndDataRecord*, bool&) override { }
    void RoutedAfterDeleteRecord(TndDataRecord*) override { }
    void RoutedBeforeValueChange(TndValue*, const QVariant&, bool&) override { }
    void RoutedAfterValueChanged(TndValue*) override { }
    void RoutedAfterRecordChanged(TndDataRecord*) override { }
    bool HasAfterValueChanged() const override { return false; }

private:
    TndDataSet* m_dataSet;
    Handler m_handler;
};
