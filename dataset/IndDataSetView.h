#pragma once

// What a data set needs of a view that shows it (the data view implements
// it). The data set keeps plain pointers to its registered views, calls them
// in registration order, and routes the events of the record a view is
// editing, inserting or deleting to that view first.

#include "dataset/TndTypes.h"

#include <QString>
#include <QVariant>

class IndDataSetView
{
public:
    // The data set changed. For RecordAdded, RecordChanged and RecordDeleted
    // record is the record concerned; for a RecordChanged caused by one value
    // (not by the close of an edit bracket) value is that value, else nullptr.
    // For ActiveChanged and DataChanged both are nullptr.
    virtual void DataSetChanged(TndDataRecord* record, TndValue* value, TndNotifyKind kind) = 0;
    // The data set is being destroyed: the view forgets it.
    virtual void DataSetDestroyed() = 0;
    // An index of the data set is being destroyed: a view ordered by it falls
    // back to the data set's order.
    virtual void IndexRemoved(const QString& indexName) = 0;
    // EnableControls brought the disabled count back to 0: every row may have
    // changed.
    virtual void ControlsEnabled() = 0;
    // The routed record, a record being added, was cancelled and dropped: the
    // view takes it out of its own list (the record is about to be freed).
    virtual void RoutedRecordDropped(TndDataRecord* record) = 0;

    // The view's own handlers for the record routed to it; each runs before
    // the data set's handler of the same name.
    virtual void RoutedBeforeAddRecord(TndDataRecord* record, bool& allow) = 0;
    virtual void RoutedAfterAddRecord(TndDataRecord* record) = 0;
    virtual void RoutedBeforeDeleteRecord(TndDataRecord* record, bool& allow) = 0;
    virtual void RoutedAfterDeleteRecord(TndDataRecord* record) = 0;
    virtual void RoutedBeforeValueChange(TndValue* value, const QVariant& newValue, bool& allow) = 0;
    virtual void RoutedAfterValueChanged(TndValue* value) = 0;
    virtual void RoutedAfterRecordChanged(TndDataRecord* record) = 0;
    // Whether the view has an after-change handler that may read OldValue.
    virtual bool HasAfterValueChanged() const = 0;

    virtual ~IndDataSetView() = default;
};
